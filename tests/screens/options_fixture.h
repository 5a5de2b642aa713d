#pragma once
// A level host for the shell dialogs without game content: small pictures of
// known cel sizes, fonts whose characters are all 10 pixels wide, the
// dialogs' strings, an application that records the sounds it plays and the
// screen modes asked of it, and one player profile in memory.
//
// Pictures: box 30 x 30; slider track 100 x 10 (two cels), thumb 8 x 12;
// check box 16 x 16 (two cels); dialog button 90 x 30 (three cels). Fonts
// are 20 high with an ascent of 15.

#include "app/core/xe_log.h"
#include "app/core/xe_string.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "level/xe_level_dialogs.h"
#include "level/xe_level_host.h"
#include "resources/player/xe_sound_player.h"
#include "widgets/xe_widget_manager.h"

#include "../support/xe_test_support.h"
#include "../widgets/resource_fixture.h"

#include <tinyxml.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace optionstest
{

class TenFont : public FrameworkX::Font
{
public:
    TenFont()
    {
        mLineHeight = 20;
        mAboveBaseline = 15;
    }
    int StringWidth(const std::string& text) override { return 10 * int(text.size()); }
    void DrawString(FrameworkX::Graphics*, int, int, const std::string&, const FrameworkX::Color&,
                    const FrameworkX::Rect&) override
    {
    }
    Font* Clone() override { return new TenFont(*this); }
};

// Sounds by name, numbered in the order given.
class Resources : public xetest::FakeResources
{
public:
    int GetSoundOrThrow(const std::string& id) override
    {
        for (size_t i = 0; i < mSounds.size(); ++i)
            if (mSounds[i] == id)
                return int(i);
        return ResourceManager::GetSoundOrThrow(id);
    }
    std::vector<std::string> mSounds;
};

class OptionsApp : public FrameworkX::LumoAppBase
{
public:
    OptionsApp()
    {
        mAutoStartLoadingThread = false;
        mPrimaryThreadId = std::this_thread::get_id();
        mWidth = 1024;
        mHeight = 768;
    }
    ~OptionsApp() override { mWidgetManager->RemoveAllChildren(false, true); }

    void PlaySoundById(int id) override { mPlayed.push_back(id); }
    // Recorded; the wanted mode is taken as the framework would, without a
    // window to rebuild.
    void ChangeScreenMode(bool windowed, bool use3D, bool force) override
    {
        mModeCalls.push_back(std::string(windowed ? "windowed" : "full") + (use3D ? " 3D" : "") +
                             (force ? " force" : ""));
        mIsWindowed = windowed && !mForcedFullscreen;
        m3D = use3D;
    }
    bool Is3DActive() override { return m3D; }

    bool m3D = false;
    std::vector<int> mPlayed;
    std::vector<std::string> mModeCalls;
};

class OptionsHost : public XeLevelHost
{
public:
    OptionsHost() : mResources(InstallResources(mApp, mAppResources))
    {
        mResources.mSounds = {"MvSFX_ButtonClicked", "MvSFX_CheckBoxClicked", "MvSFX_SfxVolTest"};
        AddImage("MV_IMG_INTF_DIALOG_BOX", 30, 30, 1);
        AddImage("MV_IMG_INTF_SLIDER_BAR", 100, 10, 2);
        AddImage("MV_IMG_INTF_SLIDER_BUTTON", 8, 12, 1);
        AddImage("MV_IMG_INTF_CHECK_BOX", 16, 16, 2);
        AddImage("MV_IMG_INTF_DIALOG_BUTTON", 90, 30, 3);
        for (const char* id : {"MV_FONT_DLG_HEADER", "MV_FONT_OPTIONS_TXT", "MV_FONT_DLG_BUTTON",
                               "MV_FONT_DLG_TXT"})
            mResources.mFonts[id] = &mFont;
        SetStrings({{"MV_INTF_OPTIONS", "Options"},
                    {"MV_INTF_SFXVOL", "Effects"},
                    {"MV_INTF_MUSVOL", "Music"},
                    {"MV_INTF_WINMODE", "Windowed"},
                    {"MV_INTF_3DMODE", "3D"},
                    {"MV_INTF_HARDCUR", "Cursor"},
                    {"MV_INTF_HINTS", "Hints"},
                    {"MV_INTF_CREDITS", "Credits"},
                    {"MV_INTF_EXIT", "Leave the game"},
                    {"MV_INTF_DONE", "Done"},
                    {"MV_INTF_ARESURE", "Are you sure?"},
                    {"MV_INTF_QUIT_GAME", "Back to the menu?"},
                    {"MV_INTF_YES", "Yes"},
                    {"MV_INTF_NO", "No"},
                    {"MV_INTF_OK", "OK"}});
        mLog.Open(XeUtf8ToWide(mDir / "log.txt"), true, false);
        mApp.mLog = &mLog;
        mProfiles.create_profile("Ash", true);
        mProfiles.select_profile("Ash");
        AddProfileDefaults(*mProfiles.get_current_profile());
    }
    ~OptionsHost() override
    {
        mApp.mLog = nullptr;
        // The application's own manager comes back, and with it the handles'.
        mApp.mResourceManager = std::move(mAppResources);
    }

    XeGobj* LevelGobj() override { return nullptr; }
    FrameworkX::LumoAppBase& LevelApp() override { return mApp; }
    XeLog& LevelLog() override { return mLog; }
    TiXmlDocument& LevelConfig() override { return mCfg; }
    XeProfileManager& LevelProfiles() override { return mProfiles; }
    MvDataManager& LevelData() override { return mData; }
    XeSoundPlayer& LevelSound() override { return mSound; }
    XeDialogHost& LevelDialogHost() override { return mDialogHost; }
    XeLua* LevelLua() override { return nullptr; }
    void SaveAllProfiles() override { ++mProfileSaves; }
    std::string LevelSaveFolder() override { return mDir.Path(); }
    FrameworkX::Widget* NewInGameMenu(XeLevelPlayData&) override { return nullptr; }

    // The engine dialogs ask the application's manager, the screens the
    // handles' one: in the game they are the same, and here both are ours.
    static Resources& InstallResources(OptionsApp& app,
                                       std::unique_ptr<FrameworkX::ResourceManager>& original)
    {
        auto fake = std::make_unique<Resources>();
        Resources& resources = *fake;
        original = std::move(app.mResourceManager);
        app.mResourceManager = std::move(fake);
        return resources;
    }
    void AddImage(const std::string& id, int celW, int celH, int rows)
    {
        auto image = std::make_unique<FrameworkX::MemoryImage>();
        image->Allocate(celW, celH * rows);
        image->mRows = rows;
        mResources.mImages[id] = image.get();
        mImages[id] = std::move(image);
    }
    void SetStrings(const std::map<std::string, std::string>& strings)
    {
        std::string text = "<ResourceManifest><Resources>";
        for (const auto& s : strings)
            text += "<String id=\"" + s.first + "\" Value=\"" + s.second + "\"/>";
        xetest::WriteFileBytes(mDir / "strings.xml", text + "</Resources></ResourceManifest>");
        mData.LoadStrings(mDir / "strings.xml");
    }
    int ProfileInt(const std::string& key)
    {
        int value = -1;
        XeXmlData::get_int(*mProfiles.get_current_profile(), key, value);
        return value;
    }
    // The names of the sounds played since the last call.
    std::vector<std::string> TakeSounds()
    {
        std::vector<std::string> out;
        for (int id : mApp.mPlayed)
            out.push_back(mResources.mSounds[size_t(id)]);
        mApp.mPlayed.clear();
        return out;
    }

    xetest::TempDir mDir;
    // The images register with the application and go before it.
    OptionsApp mApp;
    std::unique_ptr<FrameworkX::ResourceManager> mAppResources;
    Resources& mResources; // the application's and the handles' manager
    TenFont mFont;
    std::map<std::string, std::unique_ptr<FrameworkX::MemoryImage>> mImages;
    XeLog mLog;
    TiXmlDocument mCfg;
    XeProfileManager mProfiles;
    MvDataManager mData;
    XeSoundPlayer mSound;
    XeLevelDialogHost mDialogHost{*this};
    int mProfileSaves = 0;
};

} // namespace optionstest
