// Developer tool: the shell dialogs on their own. A framework application
// window of 1024x768 over a bare screen opens the options panel in its menu
// form; its Credits button opens the credits dialog over it. The data tables,
// strings, palette, fonts, interface pictures, sounds and music come from the
// demo's game folder; the log, the profiles and the settings go to a scratch
// per-user folder (XDG_DATA_HOME, XDG_CONFIG_HOME).
//
//   shelldemo [--credits-dialog] [--game <folder>]
//   XE_SHELLDEMO_SCRIPT=<file> shelldemo ...
//
// --credits-dialog opens the credits dialog directly, without the panel.
// --game names the game folder (the repository's game/ by default).
// Escape closes the program, and so does the dialog it opened once it has
// gone (the panel's or the credits dialog's Done).
//
// Every event worth checking is a line "shelldemo: [update] text" on the
// standard output, also kept in the run log (so a script can wait for it):
// a button clicked, a check box toggled, a slider moved with its value and
// whether its thumb is still held, a sound played (by its resource id), a
// music asked for (by name), a volume or screen mode the panel set, and a
// dialog opened or closed. With a script the window's own input is ignored:
// the test driver replays the script's lines (app/framework/xe_input_script.h)
// on its own clock, saves screenshots where the script asks (relative names
// in the folder the program was started in) and closes the program when the
// script ends; the exit code is then 1 when the script failed. Two lines of
// its own address the controls of the dialog on top by id, so that a script
// outlives changes of layout and pictures; each waits until the control is
// shown and enabled (up to TIMEOUT updates, 500 by default):
//   click-control ID [TIMEOUT]             clicks the control's centre
//   drag-slider ID PERCENT [TIMEOUT]       drags the slider's thumb to the
//                                          spot of that value and lets go

#include "app/core/xe_common.h"
#include "app/core/xe_log.h"
#include "app/core/xe_string.h"
#include "app/framework/xe_app_base.h"
#include "app/framework/xe_input_script.h"
#include "app/framework/xe_test_driver.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_data_owner.h"
#include "gamedata/xe_profile_manager.h"
#include "graphics/xe_color.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "platform/files.h"
#include "platform/sanitizer_excuses.h"
#include "platform/window.h"
#include "resources/player/xe_sound_player.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_resource_manager.h"
#include "screens/vu_credits_widget.h"
#include "screens/vu_options_widget.h"
#include "scripting/xe_script_app.h"
#include "shell_watch.h"
#include "widgets/xe_dialog.h"
#include "widgets/xe_engine_dialogs.h"
#include "widgets/xe_slider.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The resource groups the panel and the credits dialog draw and play from
// (the credits pictures are in the common group).
const char* const kGroups[] = {"Fonts", "Interface", "SoundEffects", "Common"};

// The screen under the dialogs: one flat colour. It holds the keyboard
// focus (no control of the dialogs takes it on a click), so Escape comes
// here; a modal dialog over it takes the keys while it is up.
class BareScreen : public Widget
{
public:
    explicit BareScreen(LumoAppBase& app) : mApp(app) { Resize(0, 0, kWidth, kHeight); }
    void Draw(Graphics* g) override
    {
        g->SetColor(Color(28, 34, 46));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    void KeyDown(int key) override;

private:
    LumoAppBase& mApp;
};

class ShellApp;

// Effect ids from the resource manager, each request told.
class TracedSoundIds : public XeSoundIdSource
{
public:
    TracedSoundIds(ResourceManager& resources, ShellApp& app) : mResources(resources), mApp(app) {}
    int GetSoundOrThrow(const std::string& resourceId) override;

private:
    ResourceManager& mResources;
    ShellApp& mApp;
};

// Music ids from the data tables, each request told by name.
class TracedMusicIds : public XeMusicIdSource
{
public:
    TracedMusicIds(MvDataManager& data, ShellApp& app) : mData(data), mApp(app) {}
    int GetMusicId(const std::string& name) override;

private:
    MvDataManager& mData;
    ShellApp& mApp;
};

class ShellApp : public LumoAppBase,
                 public MvDataOwner,
                 public ScriptAppServices,
                 public XeDialogHost,
                 public XeLevelHost
{
public:
    ShellApp(const std::string& gameFolder, bool creditsOnly)
        : mGameFolder(gameFolder), mCreditsOnly(creditsOnly),
          mWatch([this](Widget* w) { return Classify(w); },
                 [this](const std::string& line) { Report(line); }, [this] { Scan(); })
    {
        mCompanyName = "Xenthora";
        mProdName = "ShellDemo";
        mTitle = "Shell dialogs demo";
        mRegistryPath = "Xenthora\\ShellDemo";
        mWidth = kWidth;
        mHeight = kHeight;
        mFullScreenBits = 32;
        mIsWindowed = true;
        mAutoStartLoadingThread = false;
        // As the game: the screens move their animations in the fractional
        // updates between fixed ones.
        mVSyncUpdates = true;
        // Runs beside the game and beside other copies of itself.
        mOnlyAllowOneCopyToRun = false;
        mCmdLineParsed = true;
        mDataManager.SetOwner(this);
        SetScriptAppServices(this);
    }

    ~ShellApp() override
    {
        if (mScreen)
        {
            mWidgetManager->RemoveChild(mScreen.get());
            mScreen->RemoveAllChildren(true, false);
        }
        ProcessDeferredDeletes();
        mScreen.reset();
        mResourceManager->UnloadGroup("");
        if (mMusicInterface)
            mMusicInterface->UnloadAllTracks();
        mSoundPlayer.SetServices(XeSoundServices());
        if (GetScriptAppServices() == this)
            SetScriptAppServices(nullptr);
        LumoAppBase::mLog = nullptr;
    }

    // One event: on the standard output with the update it came in, and in
    // the run log.
    void Report(const std::string& text)
    {
        if (!mTracing)
            return;
        std::printf("shelldemo: [%5d] %s\n", mUpdateCount.load(), text.c_str());
        std::fflush(stdout);
        LogLine("ShellDemo: " + text);
    }

    bool Failed() const { return mFailed; }

    // The replay of XE_SHELLDEMO_SCRIPT on the driver's clock.
    bool RunScript(const std::string& path, std::string* error)
    {
        XeTestDriver::Options options;
        options.mScriptPath = path;
        options.mTracePrefix = "shelldemo: script: ";
        options.mOwnCommands = {{"click-control", 1, 2}, {"drag-slider", 2, 3}};
        options.mOwnCommand = [this](const ScriptStep& step) { return ControlCommand(step); };
        auto driver = std::make_unique<XeTestDriver>(std::move(options));
        if (!driver->Load(error))
            return false;
        StartTestDriver(std::move(driver));
        return true;
    }

    // click-control and drag-slider: a wait for the control that then gives
    // the window the mouse records a person's hand would.
    ScriptHost::OwnWait ControlCommand(const ScriptStep& step)
    {
        const int id = int(step.numbers[0]);
        const bool drag = step.command == "drag-slider";
        const double value = drag ? double(step.numbers[1]) / 100 : 0;
        ScriptHost::OwnWait wait;
        const size_t timeoutAt = drag ? 2 : 1;
        wait.mTimeout = step.numbers.size() > timeoutAt ? int(step.numbers[timeoutAt]) : 500;
        wait.mName = FormatString("control %d of the dialog on top", id);
        wait.mUntil = [this, id, drag, value]
        {
            Widget* top = mWatch.Top();
            Widget* control = top ? shelldemo::WidgetWatch::FindUsableControl(top, id) : nullptr;
            auto* slider = dynamic_cast<Slider*>(control);
            if (!control || (drag && !slider))
                return false;
            const Point at = control->GetScreenPos();
            std::string line;
            if (!drag)
                line = FormatString("click %d %d", at.mX + control->mWidth / 2,
                                    at.mY + control->mHeight / 2);
            else
            {
                // From the thumb's middle to where it lies at that value.
                const int thumb = slider->mThumbImage ? slider->mThumbImage->GetWidth() : 0;
                const int y = at.mY + slider->mHeight / 2;
                const int x = at.mX + slider->GetThumbX() + thumb / 2;
                const int to = at.mX + int((slider->mWidth - thumb) * value) + thumb / 2;
                line = FormatString("drag %d %d %d %d 2", x, y, to, y);
            }
            std::vector<ScriptStep> steps;
            std::string error;
            if (!ParseScript(line, "control", steps, &error))
                return false;
            for (const ScriptStep& s : steps)
                for (const platform::MessageRecord& r : s.records)
                    mTestDriver->PostRecord(r);
            return true;
        };
        return wait;
    }

    // --- Framework slots -----------------------------------------------------

    // Relative resource and data paths are the game folder's.
    bool VetoDirectoryChange(const std::string&) override { return true; }
    void BeforeInitHook() override
    {
        if (!platform::SetCurrentDirectory(mGameFolder))
            Fail("cannot enter the game folder " + mGameFolder);
    }

    void InitHook() override
    {
        if (mFailed)
            return;
        try
        {
            Start();
        }
        catch (const std::exception& e)
        {
            Fail(e.what());
        }
    }

    void FixedUpdate() override
    {
        LumoAppBase::FixedUpdate();
        mSoundPlayer.Update();
        Scan();
        // Nothing is left to show once the first dialog has gone.
        if (mTracing && !mShutdown && mScreen && mScreen->mChildren.empty())
            Close(mCreditsOnly ? "the credits dialog has gone" : "the options panel has gone");
    }

    void Close(const std::string& why)
    {
        Report(why + ": closing");
        CloseApp();
    }

    // Told when the level changes: the focus handling sets the same levels
    // again as the window gains the mouse.
    void SetEffectsLevel(double volume) override
    {
        LumoAppBase::SetEffectsLevel(volume);
        ReportLevel("effects", volume, mToldEffects);
    }
    void SetMusicLevel(double volume) override
    {
        LumoAppBase::SetMusicLevel(volume);
        ReportLevel("music", volume, mToldMusic);
    }
    void ChangeScreenMode(bool windowed, bool use3D, bool force) override
    {
        Report(FormatString("screen mode asked: %s, 3D %s", windowed ? "windowed" : "full screen",
                            use3D ? "on" : "off"));
        LumoAppBase::ChangeScreenMode(windowed, use3D, force);
    }

    void BeforeExitHook() override
    {
        if (mFailed)
            return;
        Report(FormatString("at the end: effects %.2f, music %.2f, %s, profile ShowHints %d",
                            GetEffectsLevel(), GetMusicLevel(),
                            mWindowedNow ? "windowed" : "full screen",
                            GetCurrentProfileDataBool(mProfiles, "ShowHints") ? 1 : 0));
        SaveAllProfiles();
    }

    // --- MvDataOwner, ScriptAppServices --------------------------------------
    std::string GetPropertyText(const std::string& id) override
    {
        return LumoAppBase::GetPropertyText(id);
    }
    MusicInterface* GetMusicInterface() override { return mMusicInterface.get(); }
    void LogLine(const std::string& line) override { LumoAppBase::LogLine(line); }
    void WriteLog(const std::string& text) override { mLog.WriteString(text); }
    void PlaySoundById(int id) override
    {
        Report("sound " + SoundName(id));
        LumoAppBase::PlaySoundById(id);
    }

    // --- XeDialogHost: the data manager's palette and strings ---------------
    Color DialogPaletteColor(int n) override { return mDataManager.GetColor(unsigned(n)); }
    std::string DialogString(const std::string& key) override
    {
        return mDataManager.GetString(key);
    }
    int DialogScreenWidth() override { return mWidth; }
    int DialogScreenHeight() override { return mHeight; }
    WidgetManager* DialogWidgetManager() override { return mWidgetManager.get(); }

    // --- XeLevelHost ---------------------------------------------------------
    XeGobj* LevelGobj() override { return nullptr; }
    LumoAppBase& LevelApp() override { return *this; }
    XeLog& LevelLog() override { return mLog; }
    TiXmlDocument& LevelConfig() override { return mCfg; }
    XeProfileManager& LevelProfiles() override { return mProfiles; }
    MvDataManager& LevelData() override { return mDataManager; }
    XeSoundPlayer& LevelSound() override { return mSoundPlayer; }
    XeLua* LevelLua() override { return nullptr; }
    XeDialogHost& LevelDialogHost() override { return *this; }
    void SaveAllProfiles() override
    {
        try
        {
            mProfiles.save_profiles(ScratchFolder() + "profiles", "\\");
        }
        catch (const std::exception& e)
        {
            Report(std::string("the profiles were not saved: ") + e.what());
        }
    }
    std::string LevelSaveFolder() override { return ScratchFolder() + "saves"; }
    // No level runs here; the panel's level form as the game makes it.
    Widget* NewInGameMenu(XeLevelPlayData& level) override
    {
        auto* menu = new VuOptionsWidget(this, &level, true);
        menu->Resize(0, 0, level.mWidth, level.mHeight);
        menu->Open();
        return menu;
    }

    // The resource id of a loaded sound.
    std::string SoundName(int id) const
    {
        const auto it = mSoundNames.find(id);
        return it == mSoundNames.end() ? "#" + std::to_string(id) : it->second;
    }

private:
    static std::string ScratchFolder() { return AppDataDirectory(); }

    void ReportLevel(const char* which, double volume, double& told)
    {
        if (!mTracing || volume == told)
            return;
        told = volume;
        Report(FormatString("%s volume set to %.2f", which, volume));
    }

    void Fail(const std::string& why)
    {
        std::fprintf(stderr, "shelldemo: %s\n", why.c_str());
        LumoAppBase::LogLine("ShellDemo: " + why);
        mFailed = true;
        mCloseRequested = true;
    }

    // The scratch folder, the log, the profiles, the properties and data
    // tables, the groups, the sound player and the screen; then the dialog.
    void Start()
    {
        const std::string scratch = ScratchFolder();
        // Never the game folder: the profiles and the log go elsewhere.
        if (scratch.empty())
            throw std::runtime_error("no per-user data folder (XDG_DATA_HOME, HOME)");
        for (const char* sub : {"", "profiles", "saves"})
            if (!platform::MakeDirectories(scratch + sub))
                throw std::runtime_error("cannot make the folder " + scratch + sub);
        mLog.Open(XeUtf8ToWide(scratch + "log.txt"), false, false);
        if (!mLog.is_open())
            throw std::runtime_error("cannot open the log " + scratch + "log.txt");
        LumoAppBase::mLog = &mLog;

        if (!LoadProperties("properties\\default.xml"))
            throw std::runtime_error("cannot read " + mGameFolder + "/properties/default.xml");
        mDataManager.LoadData("\\");
        mProfiles.load_profiles(scratch + "profiles", "\\");
        std::vector<TiXmlDocument*> profiles;
        mProfiles.get_all_profiles(profiles);
        AddAllProfileDefaults(profiles);

        if (!mResourceManager->ParseManifest("properties\\resources.xml"))
            throw std::runtime_error(mResourceManager->ErrorText());
        for (const char* group : kGroups)
            if (!mResourceManager->LoadGroup(group))
                throw std::runtime_error(std::string("group ") + group + ": " +
                                         mResourceManager->ErrorText());
        NameSounds("properties/resources.xml");

        mSoundIds = std::make_unique<TracedSoundIds>(*mResourceManager, *this);
        mMusicIds = std::make_unique<TracedMusicIds>(mDataManager, *this);
        XeSoundServices services;
        services.mSoundManager = mSoundManager.get();
        services.mMusic = mMusicInterface.get();
        services.mSoundIds = mSoundIds.get();
        services.mMusicIds = mMusicIds.get();
        mSoundPlayer.SetServices(services);

        mScreen = std::make_unique<BareScreen>(*this);
        mWidgetManager->AddChild(mScreen.get());
        mWidgetManager->SetFocusWidget(mScreen.get());
        mToldEffects = GetEffectsLevel();
        mToldMusic = GetMusicLevel();
        mTracing = true;
        Report(FormatString("ready: game folder %s, scratch folder %s", mGameFolder.c_str(),
                            scratch.c_str()));
        OpenFirstDialog();
        Scan();
    }

    // As the main menu opens the panel: sized to the screen, opened, a child
    // of the screen. The credits dialog alone is opened as the panel opens
    // it, over the screen instead.
    void OpenFirstDialog()
    {
        if (mCreditsOnly)
        {
            auto* credits = new VuCreditsWidget(this);
            credits->Resize(0, 0, mScreen->mWidth, mScreen->mHeight);
            credits->Layout();
            mScreen->AddChild(credits);
            return;
        }
        auto* panel = new VuOptionsWidget(this, nullptr, false);
        panel->Resize(0, 0, mScreen->mWidth, mScreen->mHeight);
        panel->Open();
        mScreen->AddChild(panel);
    }

    // Sound ids to their resource ids, from the manifest's sound entries
    // that loaded.
    void NameSounds(const std::string& manifest)
    {
        TiXmlDocument doc;
        if (!doc.LoadFile(manifest.c_str()))
            return;
        for (TiXmlElement* group = doc.RootElement() ? doc.RootElement()->FirstChildElement()
                                                     : nullptr;
             group; group = group->NextSiblingElement())
        {
            std::string prefix;
            for (TiXmlElement* e = group->FirstChildElement(); e; e = e->NextSiblingElement())
            {
                const char* id = e->Attribute("id");
                if (std::strcmp(e->Value(), "SetDefaults") == 0)
                    prefix = e->Attribute("idprefix") ? e->Attribute("idprefix") : "";
                else if (std::strcmp(e->Value(), "Sound") == 0 && id)
                {
                    const int n = mResourceManager->FindSoundId(prefix + id);
                    if (n >= 0)
                        mSoundNames[n] = prefix + id;
                }
            }
        }
    }

    shelldemo::DialogKind Classify(Widget* w)
    {
        shelldemo::DialogKind kind;
        if (dynamic_cast<VuOptionsWidget*>(w))
        {
            kind.mName = "options panel";
            kind.mPrefix = "options";
            kind.mControls = {{VuOptionsWidget::kSfxSlider, "effects volume"},
                              {VuOptionsWidget::kMusicSlider, "music volume"},
                              {VuOptionsWidget::kWindowedBox, "windowed"},
                              {VuOptionsWidget::k3DBox, "3D"},
                              {VuOptionsWidget::kCursorBox, "custom cursors"},
                              {VuOptionsWidget::kHintsBox, "hints"},
                              {VuOptionsWidget::kSecondButton, "Credits"},
                              {VuOptionsWidget::kDoneButton, "Done"}};
        }
        else if (dynamic_cast<VuCreditsWidget*>(w))
        {
            kind.mName = "credits dialog";
            kind.mPrefix = "credits";
            kind.mControls = {{VuCreditsWidget::kDoneId, "Done"}};
        }
        else if (auto* d = dynamic_cast<Dialog*>(w))
        {
            kind.mName = "dialog " + std::to_string(d->mId);
            kind.mPrefix = kind.mName;
            kind.mControls = {{Dialog::ID_YES, "yes"}, {Dialog::ID_NO, "no"}};
        }
        return kind;
    }

    void Scan()
    {
        if (mTracing)
            mWatch.Scan(*mWidgetManager);
    }

    std::string mGameFolder;
    bool mCreditsOnly;
    bool mFailed = false;
    bool mTracing = false;
    double mToldEffects = -1;
    double mToldMusic = -1;
    XeLog mLog;
    TiXmlDocument mCfg;
    XeProfileManager mProfiles;
    MvDataManager mDataManager;
    XeSoundPlayer mSoundPlayer;
    std::unique_ptr<TracedSoundIds> mSoundIds;
    std::unique_ptr<TracedMusicIds> mMusicIds;
    std::map<int, std::string> mSoundNames;
    std::unique_ptr<BareScreen> mScreen;
    shelldemo::WidgetWatch mWatch;
};

int TracedSoundIds::GetSoundOrThrow(const std::string& resourceId)
{
    const int id = mResources.GetSoundOrThrow(resourceId);
    mApp.Report("sound " + resourceId);
    return id;
}

int TracedMusicIds::GetMusicId(const std::string& name)
{
    const int id = mData.GetMusicId(name);
    mApp.Report("music " + name + (id < 0 ? " (no such music)" : ""));
    return id;
}

void BareScreen::KeyDown(int key)
{
    if (key == platform::VK_ESCAPE)
        static_cast<ShellApp&>(mApp).Close("Escape");
    else
        Widget::KeyDown(key);
}

std::string DefaultGameFolder()
{
    return std::string(XE_SOURCE_DIR) + "/game";
}

} // namespace

int main(int argc, char** argv)
{
    bool creditsOnly = false;
    std::string game = DefaultGameFolder();
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--credits-dialog")
            creditsOnly = true;
        else if (arg == "--game" && i + 1 < argc)
            game = argv[++i];
        else
        {
            std::fprintf(stderr, "usage: [XE_SHELLDEMO_SCRIPT=<file>] shelldemo [--credits-dialog] "
                                 "[--game <folder>]\n");
            return 2;
        }
    }
    // The folder is entered after the script is read: both may be relative.
    if (!game.empty() && game[0] != '/')
        game = platform::CurrentDirectory() + "/" + game;

    int exitCode = 1;
    {
        ShellApp app(game, creditsOnly);
        const char* script = std::getenv("XE_SHELLDEMO_SCRIPT");
        if (script && *script && !app.mTestDriver)
        {
            std::string error;
            if (!app.RunScript(script, &error))
            {
                std::fprintf(stderr, "shelldemo: %s\n", error.c_str());
                return 2;
            }
        }
        app.Initialize();
        if (!app.Failed())
            app.Run();
        exitCode = app.Failed() ? 1 : app.TestExitCode();
    }
    std::printf("shelldemo: exit %d\n", exitCode);
    return exitCode;
}
