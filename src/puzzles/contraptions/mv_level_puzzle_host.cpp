// The puzzle host over a level and its application object.

#include "puzzles/contraptions/mv_level_puzzle_host.h"

#include "app/core/xe_common.h"
#include "app/core/xe_log.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "level/xe_box_services.h"
#include "level/xe_level_dialogs.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "platform/random.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_widget_app_host.h"

#include <stdexcept>

namespace
{

XeLevelHost& ServicesOf(XeLevelPlayData& level)
{
    if (!level.mGobj)
        throw std::runtime_error("MvLevelPuzzleHost: the level has no services");
    return *level.mGobj;
}

} // namespace

MvLevelPuzzleHost::MvLevelPuzzleHost(XeLevelPlayData& level)
    : mLevel(level), mServices(ServicesOf(level))
{
}

FrameworkX::Widget& MvLevelPuzzleHost::PuzzleLevel()
{
    return mLevel;
}

MvCustomData& MvLevelPuzzleHost::PuzzleLevelData()
{
    return mLevel.mCsData;
}

FrameworkX::Image* MvLevelPuzzleHost::PuzzleImage(const std::string& id)
{
    if (FrameworkX::Image* image = BoxServices(&mServices).BoxImage(id))
        return image;
    throw FrameworkX::ResourceManagerException("Image resource not found: " + id);
}

FrameworkX::Font* MvLevelPuzzleHost::PuzzleFont(const std::string& id)
{
    if (FrameworkX::Font* font = BoxServices(&mServices).BoxFont(id))
        return font;
    throw FrameworkX::ResourceManagerException("Font resource not found: " + id);
}

std::string MvLevelPuzzleHost::PuzzleString(const std::string& id)
{
    return BoxServices(&mServices).BoxString(id);
}

void MvLevelPuzzleHost::PuzzlePlaySfx(const std::string& id)
{
    BoxServices(&mServices).BoxPlaySfx(id);
}

void MvLevelPuzzleHost::PuzzleChangeCursor(int cursor)
{
    FrameworkX::GetWidgetAppHost()->ChangeCursor(cursor);
}

int MvLevelPuzzleHost::PuzzleProfileInt(const std::string& key, int missing)
{
    const TiXmlDocument* profile = mServices.LevelProfiles().get_current_profile();
    int value = missing;
    if (!profile || XeXmlData::get_int(*profile, key, value) != XeXmlData::kRead)
        return missing;
    return value;
}

void MvLevelPuzzleHost::PuzzleSetProfileInt(const std::string& key, int value)
{
    if (TiXmlDocument* profile = mServices.LevelProfiles().get_current_profile())
        XeXmlData::set_int(*profile, key, value);
}

void MvLevelPuzzleHost::PuzzleOkDlg(const std::string& header, const std::string& body,
                                    int dialogId, FrameworkX::DialogListener* listener)
{
    MakeOkDlg(mServices, header, body, dialogId, listener);
}

void MvLevelPuzzleHost::PuzzleCloseDialog(int dialogId)
{
    FrameworkX::GetWidgetAppHost()->CloseDialogById(dialogId);
}

void MvLevelPuzzleHost::PuzzleDeferDelete(FrameworkX::Widget* widget)
{
    FrameworkX::GetWidgetAppHost()->DeferWidgetDelete(widget);
}

void MvLevelPuzzleHost::PuzzleLog(const std::string& text)
{
    mServices.LevelLog().WriteString(text + "\n");
}

int MvLevelPuzzleHost::PuzzleRand()
{
    return platform::Rand();
}

int MvLevelPuzzleHost::PuzzleNextRandom()
{
    return FrameworkX::NextRandom();
}

void MvLevelPuzzleHost::PuzzleShowInfo(const std::string& text, unsigned flags, int showTime)
{
    mLevel.ShowInfo(text, flags, showTime);
}
