// The puzzle host over a level and its application object.

#include "puzzles/contraptions/mv_level_puzzle_host.h"

#include "app/core/xe_common.h"
#include "app/core/xe_log.h"
#include "app/core/xe_puzzle_random.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "level/xe_box_services.h"
#include "level/xe_level_dialogs.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "platform/random.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_particle_init_info.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_manager.h"

#include <stdexcept>

namespace
{

// Turns the level's services pointer into a reference, throwing when mGobj is null; the
// constructor calls it while initialising, so a host without services is never built.
XeLevelHost& ServicesOf(XeLevelPlayData& level)
{
    if (!level.mGobj)
        throw std::runtime_error("MvLevelPuzzleHost: the level has no services");
    return *level.mGobj;
}

} // namespace

// The host keeps references to the level and to the object behind its mGobj, so both must outlive
// the host.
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
    // Looked up through a BoxServices wrapper over the level's services; a null result becomes a
    // ResourceManagerException naming the id, so callers never get a null image back.
    if (FrameworkX::Image* image = BoxServices(&mServices).BoxImage(id))
        return image;
    throw FrameworkX::ResourceManagerException("Image resource not found: " + id);
}

FrameworkX::Font* MvLevelPuzzleHost::PuzzleFont(const std::string& id)
{
    // As with images, a missing font throws with its id instead of returning null.
    if (FrameworkX::Font* font = BoxServices(&mServices).BoxFont(id))
        return font;
    throw FrameworkX::ResourceManagerException("Font resource not found: " + id);
}

std::string MvLevelPuzzleHost::PuzzleString(const std::string& id)
{
    // No check here: whatever BoxString gives for an unknown id is passed straight back.
    return BoxServices(&mServices).BoxString(id);
}

void MvLevelPuzzleHost::PuzzlePlaySfx(const std::string& id)
{
    BoxServices(&mServices).BoxPlaySfx(id);
}

void MvLevelPuzzleHost::PuzzleChangeCursor(int cursor)
{
    // The cursor goes to the application-wide widget host, not the level.
    FrameworkX::GetWidgetAppHost()->ChangeCursor(cursor);
}

int MvLevelPuzzleHost::PuzzleProfileInt(const std::string& key, int missing)
{
    const TiXmlDocument* profile = mServices.LevelProfiles().get_current_profile();
    // value starts as missing, and missing is returned when there is no current profile or get_int
    // does not report kRead, so a key that is absent or unreadable yields the caller's default.
    int value = missing;
    if (!profile || XeXmlData::get_int(*profile, key, value) != XeXmlData::kRead)
        return missing;
    return value;
}

void MvLevelPuzzleHost::PuzzleSetProfileInt(const std::string& key, int value)
{
    // With no current profile the write is silently dropped.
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
    // A newline is appended so each call makes one line of the log.
    mServices.LevelLog().WriteString(text + "\n");
}

int MvLevelPuzzleHost::PuzzleRand()
{
    // The platform's rand; the number lock draws its starting wheel digits from this one.
    return platform::Rand();
}

int MvLevelPuzzleHost::PuzzleNextRandom()
{
    // A separate source from PuzzleRand: the framework's puzzle random sequence.
    return FrameworkX::NextPuzzleRandom();
}

// --- Looping sounds and music ----------------------------------------------------------------

int MvLevelPuzzleHost::PuzzlePlayLoopingSfx(const std::string& id)
{
    return mServices.LevelSound().PlayLoopingSfx(id);
}

void MvLevelPuzzleHost::PuzzleSetLoopingSfxVolume(int volume, int time)
{
    mServices.LevelSound().SetLoopingSfxVolume(volume, time);
}

void MvLevelPuzzleHost::PuzzleFadeoutLoopingSfx(int time)
{
    mServices.LevelSound().FadeoutLoopingSfx(time);
}

void MvLevelPuzzleHost::RememberLevelMusic()
{
    // Only the first music change since the last restore records anything. For example, PlayMusic
    // A then PlayMusic B saves the level's music L once; the second call returns here, and a
    // restore brings back L, not A.
    if (mMusicChanged)
        return;
    mMusicChanged = true;
    const MusicQueueEntry* current = mServices.LevelSound().CurrentMusic();
    // No current music is kept as nullopt, which the restore reads as "the level was silent".
    mLevelMusic = current ? std::optional<MusicQueueEntry>(*current) : std::nullopt;
}

void MvLevelPuzzleHost::PuzzleClearMusic(int time)
{
    // The remembering must come before the change, or CurrentMusic would already be the puzzle's
    // music.
    RememberLevelMusic();
    mServices.LevelSound().ClearMusic(time);
}

void MvLevelPuzzleHost::PuzzlePlayMusic(const std::string& name, int delay, float fadeIn,
                                        float fadeOut, bool loop)
{
    RememberLevelMusic();
    mServices.LevelSound().PlayMusic(name, delay, fadeIn, fadeOut, loop);
}

void MvLevelPuzzleHost::PuzzleRestoreMusic()
{
    // Does nothing unless a change was made since the last restore; clearing the flag first makes
    // a second restore a no-op.
    if (!mMusicChanged)
        return;
    mMusicChanged = false;
    XeSoundPlayer& sound = mServices.LevelSound();
    if (!mLevelMusic)
    {
        // The level was silent: the puzzle's music goes, nothing comes back.
        sound.ClearMusic(kRestoreClearTime);
        return;
    }
    // The puzzle's music fades out at its own speed with the level's behind
    // it, which starts once that has ended (its first delay is long spent).
    const MusicQueueEntry level = *mLevelMusic;
    // Copied out before the reset, so the saved entry is empty once it is replayed.
    mLevelMusic.reset();
    sound.PlayMusic(level.mMusicName, 1, level.mFadeInSpeed, level.mFadeOutSpeed, level.mLoop);
}

// --- The level, the data tables and the widget manager -------------------------------------------

void MvLevelPuzzleHost::PuzzleShowInfo(const std::string& text, unsigned flags, int showTime)
{
    mLevel.ShowInfo(text, flags, showTime);
}

void MvLevelPuzzleHost::PuzzleScreenShake(float amplitude, int frames)
{
    mLevel.SetupScreenShake(amplitude, frames);
}

bool MvLevelPuzzleHost::PuzzleEmitterInfos(const std::string& id,
                                           std::vector<XeParticleInitInfo>& out)
{
    return mServices.LevelData().FindEmitterInfos(id, out);
}

FrameworkX::Color MvLevelPuzzleHost::PuzzlePaletteColor(int n)
{
    // A negative index gives white without consulting the data tables; any other index goes to
    // GetColor as unsigned.
    if (n < 0)
        return FrameworkX::Color::White;
    return mServices.LevelData().GetColor(static_cast<unsigned>(n));
}

int MvLevelPuzzleHost::PuzzleFrameTime()
{
    return mServices.LevelApp().mFrameTime;
}

FrameworkX::WidgetManager* MvLevelPuzzleHost::Manager()
{
    // Prefers the manager the level is attached to; otherwise the application's; null when there
    // is no application host either.
    if (mLevel.mManager)
        return mLevel.mManager;
    FrameworkX::WidgetAppHost* app = FrameworkX::GetWidgetAppHost();
    return app ? app->GetWidgetManager() : nullptr;
}

void MvLevelPuzzleHost::PuzzleSetFocus(FrameworkX::Widget* widget)
{
    // With no manager the focus request is ignored.
    if (FrameworkX::WidgetManager* manager = Manager())
        manager->SetFocusWidget(widget);
}

XeVector2d MvLevelPuzzleHost::PuzzleLastMousePos()
{
    FrameworkX::WidgetManager* manager = Manager();
    // No manager gives a zero vector.
    if (!manager)
        return {};
    // The manager keeps game coordinates; the level may lie anywhere in them.
    const FrameworkX::Point origin = mLevel.GetScreenPos();
    // Example: mouse at (500, 300) with the level's screen corner at (100, 50) gives (400, 250) in
    // level coordinates.
    return {float(manager->mLastMouseX - origin.mX), float(manager->mLastMouseY - origin.mY)};
}
