// The framework on its own: a 1024x768 window running fixed 10 ms updates
// with something moving on it. Alt+Enter switches to full screen and back;
// the window position and the volumes are kept in the settings store between
// runs; a second copy brings the first window forward and ends; the close
// button ends the program.
//
// Keys: Up/Down the effects volume, Page Up/Page Down the music volume, M
// mutes, Escape closes; a mouse click plays a sound. Over the window the
// mouse shows a cursor the display draws itself (an arrow made in code).
// At start two resource groups of generated images load on the loading
// thread behind a progress bar.
//
//   XE_FRAMEDEMO_UPDATES=N  runs N updates and exits (with
//                           SDL_VIDEODRIVER=offscreen it needs no screen),
//                           printing what ran.
//   XE_FRAMEDEMO_SCRIPT=F   hands the input of script F to the window as if a
//                           user made it, through the test driver on the real
//                           clock (app/framework/xe_input_script.h): one line,
//                           then its wait in updates. Its own lines:
//                             await-loaded [N]  waits up to N updates (1000)
//                                               for the loading thread's end
//                             await-raise N     waits up to N updates for a
//                                               second copy to raise the window
//                             place X Y         moves the window, as a drag does
//                             pace N            waits N updates and tells how
//                                               long they took
//                           The program ends with the script (exit 1 when an
//                           await ran out). tools/framedemo/scripted-run.sh
//                           runs demo.script with a second copy and a rerun.
//   XE_TEST_SCRIPT=F        runs under the test driver on its own clock, as the
//                           game's tests do; its state waits see the
//                           coordinator state 1 while loading and 3 after, and
//                           the number of clicks as the level state.
//
// Every fact worth checking is printed on standard output as a line starting
// "framedemo: " (and kept in the run log).

#include "app/core/xe_common.h"
#include "app/core/xe_log.h"
#include "app/framework/xe_app_base.h"
#include "app/framework/xe_input_script.h"
#include "app/framework/xe_test_driver.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_sys_font.h"
#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/sanitizer_excuses.h"
#include "platform/settings_store.h"
#include "platform/window.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The generated pictures are big enough that the loading bar is seen to fill;
// they are shown as small tiles.
constexpr int kTileSize = 512;
constexpr int kTileShown = 72;

class FrameDemo;

// The whole screen: a ball bouncing off the edges, a sweeping bar and a
// few lines about the state of the application.
class DemoScreen : public Widget
{
public:
    explicit DemoScreen(FrameDemo* app);

    void Update() override;
    void Draw(Graphics* g) override;
    void KeyDown(int key) override;
    void MouseDown(int x, int y, int clickCount) override;

private:
    FrameDemo* mApp;
    double mX = 100;
    double mY = 150;
    double mDX = 3.1;
    double mDY = 2.3;
    int mTicks = 0;
    std::unique_ptr<SysFont> mFont;
    std::unique_ptr<SysFont> mBigFont;
};

class FrameDemo : public LumoAppBase, public XeTestStateSource
{
public:
    FrameDemo()
    {
        mCompanyName = "Xenthora";
        mProdName = "FrameDemo";
        mTitle = "Framework Demo";
        mRegistryPath = "Xenthora\\FrameDemo";
        mWidth = kWidth;
        mHeight = kHeight;
        mFullScreenBits = 32;
        mIsWindowed = true; // the first run starts in a window
        mAutoStartLoadingThread = true;
        if (const char* n = std::getenv("XE_FRAMEDEMO_UPDATES"))
            mUpdateLimit = std::max(1, std::atoi(n));
    }

    // A line of its own on standard output, also kept in the run log.
    void Report(const std::string& text)
    {
        std::printf("framedemo: %s\n", text.c_str());
        std::fflush(stdout);
        if (mLog)
            LogLine("FrameDemo: " + text);
    }

    // The replay of XE_FRAMEDEMO_SCRIPT: the driver on the real clock, with
    // this program's own lines.
    bool RunScript(const std::string& path, std::string* error)
    {
        XeTestDriver::Options options;
        options.mScriptPath = path;
        options.mRealClock = true;
        options.mTracePrefix = "framedemo: script: ";
        options.mOwnCommands = {
            {"await-loaded", 0, 1}, {"await-raise", 1, 1}, {"place", 2, 2}, {"pace", 1, 1}};
        options.mOwnCommand = [this](const ScriptStep& step) { return OwnCommand(step); };
        auto driver = std::make_unique<XeTestDriver>(std::move(options));
        if (!driver->Load(error))
            return false;
        StartTestDriver(std::move(driver));
        return true;
    }

    ScriptHost::OwnWait OwnCommand(const ScriptStep& step)
    {
        ScriptHost::OwnWait wait;
        if (step.command == "await-loaded")
        {
            wait.mUntil = [this] { return mLoadingCompletionHandled.load(); };
            wait.mTimeout = step.numbers.empty() ? 1000 : int(std::max(1LL, step.numbers[0]));
            wait.mName = "the loading thread";
        }
        else if (step.command == "await-raise")
        {
            wait.mUntil = [this] { return mRaised; };
            wait.mTimeout = int(std::max(1LL, step.numbers[0]));
            wait.mName = "a second copy";
            Report(FormatString("awaiting a second copy (up to %d updates)", wait.mTimeout));
        }
        else if (step.command == "place")
        {
            // The window hears of the move as of a drag.
            mHWnd->SetFramePosition(int(step.numbers[0]), int(step.numbers[1]));
            int x = 0, y = 0;
            mHWnd->GetFramePosition(&x, &y);
            Report(FormatString("window moved to (%d, %d)", x, y));
        }
        else if (step.command == "pace")
        {
            // The pace of the updates against the clock.
            const int from = mUpdateCount;
            const int count = int(std::max(1LL, step.numbers[0]));
            const uint32_t start = platform::TimeMs();
            wait.mUntil = [this, from, count, start]
            {
                if (mUpdateCount - from < count)
                    return false;
                const uint32_t ms = platform::TimeMs() - start;
                Report(FormatString("%d updates in %u ms: %.1f a second", count, ms,
                                    ms > 0 ? count * 1000.0 / ms : 0.0));
                return true;
            };
            wait.mTimeout = count + 1;
        }
        return wait;
    }

    int CoordinatorState() const override { return mLoadingCompletionHandled ? 3 : 1; }
    int LevelState() const override { return mClicks; }

    // The log is opened once this copy knows it is the only one, so that a
    // second copy never empties the first one's log.
    void BeforeWindowHook() override
    {
        const std::string folder = platform::UserDataFolder();
        if (folder.empty())
            return;
        const std::string dir = folder + "/Xenthora/FrameDemo";
        platform::MakeDirectories(dir);
        mRunLog = std::make_unique<XeLog>(dir + "/log.txt", true);
        mLog = mRunLog.get();
    }

    ~FrameDemo() override
    {
        // The loading thread reads this object's members.
        StopLoadingThread();
        if (mScreen)
        {
            mWidgetManager->RemoveChild(mScreen.get());
            mScreen.reset();
        }
        mArrow.reset();
        mLog = nullptr;
    }

    void InitHook() override
    {
        int x = 0, y = 0;
        mHWnd->GetFramePosition(&x, &y);
        Report(FormatString("window %dx%d, %s at (%d, %d); the game draws %dx%d",
                            mHWnd->ClientWidth(), mHWnd->ClientHeight(),
                            mWindowedNow ? "windowed" : "full screen", x, y, mDDInterface->mWidth,
                            mDDInterface->mHeight));
        Report(FormatString("fixed updates every %d ms (%d a second)", mFrameTime,
                            1000 / std::max(mFrameTime, 1)));
        mScreen = std::make_unique<DemoScreen>(this);
        mWidgetManager->AddChild(mScreen.get());
        mWidgetManager->SetFocusWidget(mScreen.get());
        MakeArrowCursor();
        PrepareResources();
        LoadClickSound();
        // Pictures left by earlier runs are not reported as new.
        ListScreenshots(false);
        mStartTime = platform::TimeMs();
    }

    // Writes a small manifest with two groups of generated tiles into the
    // data folder and counts what the loading thread will load.
    void PrepareResources()
    {
        const std::string folder = platform::UserDataFolder();
        if (folder.empty())
            return;
        const std::string dir = folder + "/Xenthora/FrameDemo/demo_resources";
        platform::MakeDirectories(dir);
        std::string manifest = "<ResourceManifest>\n";
        int n = 0;
        for (const char* group : {"Tiles", "Sprites"})
        {
            manifest += std::string("<Resources id=\"") + group + "\">\n<SetDefaults path=\"" +
                        dir + "\" idprefix=\"IMG_\"/>\n";
            for (int i = 0; i < 6; ++i, ++n)
            {
                const std::string name = FormatString("tile%02d", n);
                ImageLib::Image image;
                image.Allocate(kTileSize, kTileSize);
                const double red = 40 + n * 17, green = 200 - n * 13, blue = 90 + n * 11;
                for (int y = 0; y < kTileSize; ++y)
                    for (int x = 0; x < kTileSize; ++x)
                    {
                        // Rings around the centre, a different spacing per tile.
                        const double d = std::hypot(x - kTileSize / 2.0, y - kTileSize / 2.0);
                        const double shade = 0.65 + 0.35 * std::sin(d / (4.0 + n));
                        image.mBits[y * kTileSize + x] = 0xFF000000u | uint32_t(red * shade) << 16 |
                                                         uint32_t(green * shade) << 8 |
                                                         uint32_t(blue * shade);
                    }
                std::string error;
                if (!ImageLib::WritePng(dir + "/" + name + ".png", &image, &error))
                {
                    Report(error);
                    return;
                }
                manifest += "<Image id=\"" + name + "\" path=\"" + name + ".png\"/>\n";
                mTileIds.push_back("IMG_" + name);
            }
            manifest += "</Resources>\n";
            mGroups.push_back(group);
        }
        manifest += "</ResourceManifest>\n";
        const std::string file = dir + "/resources.xml";
        if (!platform::AtomicWriteFile(file, manifest.data(), manifest.size()) ||
            !mResourceManager->ParseManifest(file))
        {
            Report(mResourceManager->ErrorText());
            mGroups.clear();
            return;
        }
        CountLoadingTasks(mGroups);
        Report(FormatString("%d images in %zu groups to load on the loading thread",
                            mNumLoadingThreadTasks.load(), mGroups.size()));
    }

    // The click sound, from a game folder above the program or else the
    // repository's own: a build folder may lie anywhere.
    void LoadClickSound()
    {
        std::vector<std::string> games;
        std::string dir = platform::ProgramFolder();
        for (int up = 0; up < 5 && !dir.empty(); ++up)
        {
            games.push_back(dir + "/game");
            const size_t slash = dir.find_last_of('/');
            dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
        }
        games.push_back(XE_SOURCE_DIR "/game");
        for (const std::string& game : games)
        {
            // Sounds are named without their extension.
            const std::string path = game + "/sounds/MvSFX_ButtonClicked";
            if (platform::FileExists(path + ".wav"))
            {
                mClickSound = mSoundManager->LoadSoundByName(path);
                if (mClickSound < 0)
                    Report("the click sound did not load: " + path);
                return;
            }
        }
        Report("no game/sounds folder above the program or in " XE_SOURCE_DIR
               "; clicks stay silent");
    }

    // No title screen to wait for: the pass starts at once, a group at a time
    // so that each one's end can be told.
    void LoadingThreadProc() override
    {
        for (const std::string& group : mGroups)
        {
            const uint32_t start = platform::TimeMs();
            if (!LoadResourceGroups({group}))
                return;
            Report(FormatString("loading thread: group %s loaded in %u ms, progress %.2f",
                                group.c_str(), platform::TimeMs() - start,
                                LoadingProgressFraction()));
        }
        mTilesLoaded = !mGroups.empty();
    }

    void LoadingThreadCompleted() override
    {
        std::string drawn;
        for (double f : mBarFractions)
            drawn += FormatString("%s%.2f", drawn.empty() ? "" : ", ", f);
        Report(FormatString("loading done: %d of %d images loaded on the loading thread; the "
                            "progress bar, drawn at %s, gives way to the tiles",
                            mCompletedLoadingThreadTasks.load(), mNumLoadingThreadTasks.load(),
                            drawn.empty() ? "no frame" : drawn.c_str()));
    }

    // An arrow, white with a dark outline. The display centres a cursor image
    // on the mouse, so the arrow's tip is the centre of a 48 by 48 image.
    void MakeArrowCursor()
    {
        constexpr int size = 48;
        constexpr int tip = size / 2;
        mArrow = std::make_unique<MemoryImage>();
        mArrow->Allocate(size, size);
        uint32_t* bits = mArrow->GetBits();
        const uint32_t dark = 0xFF202030u;
        const uint32_t light = 0xFFF0F0FFu;
        const auto at = [&](int x, int y) -> uint32_t& { return bits[(tip + y) * size + tip + x]; };
        // The head: a triangle 16 rows high.
        for (int y = 0; y < 16; ++y)
        {
            const int width = y * 2 / 3 + 1;
            for (int x = 0; x < width; ++x)
                at(x, y) = (x == 0 || x == width - 1 || y == 15) ? dark : light;
        }
        // The stem below it.
        for (int y = 15; y < 22; ++y)
            for (int x = 3; x < 7; ++x)
                at(x, y) = (x == 3 || x == 6 || y == 21) ? dark : light;
        mArrow->MarkBitsChanged();
        SetCursorImage(0, mArrow.get());
        UseCustomCursors(true);
        ChangeCursor(0);
    }

    void FixedUpdate() override
    {
        LumoAppBase::FixedUpdate();
        if (mPreferredX != mReportedX || mPreferredY != mReportedY)
        {
            mReportedX = mPreferredX;
            mReportedY = mPreferredY;
            Report(FormatString("window position (%d, %d) noted for the next run", mPreferredX,
                                mPreferredY));
        }
        if (mCursorDrawCheck >= 0 && mDrawCount > mCursorDrawCheck)
            CheckCursorDrawn();
        // Screenshots taken on PRINTSCREEN, told once written.
        if (mUpdateCount % 10 == 0)
            ListScreenshots(true);
        if (mUpdateLimit > 0 && mUpdateCount >= mUpdateLimit)
            CloseApp();
    }

    // --- Reports of what the framework did ---------------------------------------

    void LoadRegistrySettings() override
    {
        // What the last run left, read before this run marks itself running.
        int inProgress = 0, x = 0, y = 0, music = 0, effects = 0;
        const bool unfinished = ReadRegInt("InProgress", inProgress) && inProgress != 0;
        const bool position = ReadRegInt("PreferredX", x) && ReadRegInt("PreferredY", y);
        const bool volumes = ReadRegInt("MusicVolume", music) && ReadRegInt("SfxVolume", effects);
        LumoAppBase::LoadRegistrySettings();
        const std::string where = platform::SettingsStore::DefaultPath();
        if (position || volumes)
            Report(FormatString("settings read from a previous run (%s): %s", where.c_str(),
                                DescribeSettings().c_str()) +
                   (unfinished ? "; that run did not close cleanly" : ""));
        else
            Report(FormatString("no settings from a previous run (%s): defaults %s", where.c_str(),
                                DescribeSettings().c_str()));
        mSettingsFromEarlierRun = position || volumes;
    }

    void SaveRegistrySettings() override
    {
        LumoAppBase::SaveRegistrySettings();
        // Saved at the close and again as the program ends: told once.
        const std::string text = DescribeSettings();
        if (text != mLastSavedSettings)
            Report("settings written: " + text);
        mLastSavedSettings = text;
    }

    std::string DescribeSettings()
    {
        return FormatString("window at (%d, %d), music %d%%, effects %d%%, %s", mPreferredX,
                            mPreferredY, int(std::lround(GetMusicLevel() * 100)),
                            int(std::lround(GetEffectsLevel() * 100)),
                            mIsWindowed ? "windowed" : "full screen");
    }

    void ChangeScreenMode(bool windowed, bool use3D, bool force) override
    {
        const bool before = mWindowedNow;
        LumoAppBase::ChangeScreenMode(windowed, use3D, force);
        if (mWindowedNow == before || !mDDInterface)
            return;
        if (!mWindowedNow)
        {
            const auto& r = mDDInterface->mPresentationRect;
            Report(FormatString("full screen on: the %dx%d picture on a %dx%d desktop, presented "
                                "at (%d, %d) %dx%d of its logical size",
                                mWidth, mHeight, mDDInterface->mDesktopWidth,
                                mDDInterface->mDesktopHeight, r.mX, r.mY, r.mWidth, r.mHeight));
        }
        else
        {
            int x = 0, y = 0;
            mHWnd->GetFramePosition(&x, &y);
            Report(FormatString("windowed again: %dx%d window at (%d, %d)", mHWnd->ClientWidth(),
                                mHWnd->ClientHeight(), x, y));
        }
    }

    // The display draws the arrow itself while the mouse is over the window.
    void ApplyCursor() override
    {
        LumoAppBase::ApplyCursor();
        const bool shown = mArrow && mDDInterface && mDDInterface->mCursorImage == mArrow.get();
        if (shown == mCursorShown)
            return;
        mCursorShown = shown;
        if (shown)
        {
            // Where the display draws it: at the pointer, which the message
            // step may not have seen move yet.
            Report(FormatString("custom cursor shown: the display draws the arrow at (%d, %d)",
                                mDDInterface->mCursorX.load(), mDDInterface->mCursorY.load()));
            mCursorDrawCheck = mDrawCount;
        }
        else
            Report("custom cursor hidden: the mouse is outside the window");
    }

    // Once a frame was presented after the cursor came: it was in that frame.
    void CheckCursorDrawn()
    {
        mCursorDrawCheck = -1;
        if (!mCursorShown || !mDDInterface)
            return;
        std::lock_guard<platform::RecursiveLock> lock(mDDInterface->mDisplayLock);
        if (mDDInterface->mHasCursorArea)
            Report(FormatString("custom cursor drawn on the presented screen at (%d, %d)",
                                mDDInterface->mCursorDrawnX.load(),
                                mDDInterface->mCursorDrawnY.load()));
    }

    void ReportClick(int x, int y)
    {
        const platform::AudioMixer* mixer = mSoundManager->DirectSound();
        if (mClickSound < 0)
            Report(FormatString("click at (%d, %d): no click sound", x, y));
        else if (!mixer)
            Report(
                FormatString("click at (%d, %d): no sound device, the sound stays silent", x, y));
        else
            Report(FormatString("click at (%d, %d): sound MvSFX_ButtonClicked played (%d "
                                "playing%s)",
                                x, y, mixer->PlayingCount(), IsSilenced() ? ", muted" : ""));
        ++mClicks;
    }

    void ReportVolumes()
    {
        Report(FormatString("volumes now music %d%%, effects %d%%",
                            int(std::lround(GetMusicLevel() * 100)),
                            int(std::lround(GetEffectsLevel() * 100))));
    }

    // New pictures in the screenshots folder, once they are written.
    void ListScreenshots(bool report)
    {
        WaitForScreenshots();
        const std::string folder = AppDataDirectory() + "screenshots";
        std::vector<platform::DirEntry> entries;
        if (!platform::ListDirectory(folder, "*.png", entries))
            return;
        std::vector<std::string> names;
        for (const platform::DirEntry& e : entries)
            names.push_back(e.name);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
        {
            if (!mKnownShots.insert(name).second || !report)
                continue;
            const std::string path = folder + "/" + name;
            Report(FormatString("screenshot written: %s (%lld bytes)", path.c_str(),
                                static_cast<long long>(platform::FileSize(path))));
        }
    }

    void RaiseWindow(uintptr_t wParam, intptr_t lParam) override
    {
        Report(FormatString("a second copy asked this window to come forward: raised at update %d",
                            mUpdateCount.load()));
        mRaised = true;
        LumoAppBase::RaiseWindow(wParam, lParam);
    }

    void HandOverToRunningInstance() override
    {
        Report("another copy is running: asked it to come forward; this copy exits with 0");
        LumoAppBase::HandOverToRunningInstance();
    }

    void CloseRequestedHook() override { Report("close button (WM_CLOSE): closing"); }

    void BeforeExitHook() override
    {
        ListScreenshots(true);
        const uint32_t ms = platform::TimeMs() - mStartTime;
        Report(FormatString("%d updates and %d frames presented in %u ms since the start",
                            mUpdateCount.load(), mDrawCount.load(), ms));
    }

    int mUpdateLimit = 0;
    bool mRaised = false;
    std::set<std::string> mKnownShots;
    bool mCursorShown = false;
    int mCursorDrawCheck = -1;
    int mReportedX = -1;
    int mReportedY = -1;
    bool mSettingsFromEarlierRun = false;
    std::string mLastSavedSettings;
    // The end of the start-up: the main loop's time counts from here.
    uint32_t mStartTime = 0;
    int mClicks = 0;
    // The fractions the loading bar was drawn at, each once.
    std::vector<double> mBarFractions;
    std::unique_ptr<XeLog> mRunLog;
    std::unique_ptr<DemoScreen> mScreen;
    std::unique_ptr<MemoryImage> mArrow;
    std::vector<std::string> mGroups;
    std::vector<std::string> mTileIds;
    std::atomic<bool> mTilesLoaded{false};
    int mClickSound = -1;
};

DemoScreen::DemoScreen(FrameDemo* app) : mApp(app)
{
    Resize(0, 0, kWidth, kHeight);
    mFont = std::make_unique<SysFont>(app, "Arial", 12);
    mBigFont = std::make_unique<SysFont>(app, "Arial", 28);
}

void DemoScreen::Update()
{
    ++mTicks;
    mX += mDX;
    mY += mDY;
    if (mX < 0 || mX > kWidth - 60)
        mDX = -mDX;
    if (mY < 120 || mY > kHeight - 60)
        mDY = -mDY;
    Invalidate();
}

void DemoScreen::Draw(Graphics* g)
{
    g->SetColor(Color(16, 24, 40));
    g->FillRect(0, 0, kWidth, kHeight);

    // One sweep of the bar per second of game time: 100 updates.
    const int sweep = (mTicks % 100) * (kWidth - 40) / 99;
    g->SetColor(Color(60, 90, 140));
    g->FillRect(20, kHeight - 40, kWidth - 40, 16);
    g->SetColor(Color(240, 200, 80));
    g->FillRect(20 + sweep - std::min(sweep, 30), kHeight - 40, std::min(sweep, 30) + 2, 16);

    const int hue = (mTicks / 2) % 256;
    g->SetColor(Color(255 - hue, 120 + hue / 2, hue));
    g->FillRect(int(mX), int(mY), 60, 60);
    g->SetColor(Color(255, 255, 255));
    g->DrawRect(int(mX), int(mY), 59, 59);

    // The loading bar until the loading thread's completion was handed
    // over, then the tiles it loaded.
    if (!mApp->mLoadingCompletionHandled)
    {
        const double fraction = mApp->LoadingProgressFraction();
        if (mApp->mBarFractions.empty() || mApp->mBarFractions.back() != fraction)
            mApp->mBarFractions.push_back(fraction);
        g->SetColor(Color(60, 60, 70));
        g->FillRect(20, kHeight - 80, 400, 20);
        g->SetColor(Color(90, 200, 120));
        g->FillRect(20, kHeight - 80, int(400 * fraction), 20);
    }
    else if (mApp->mTilesLoaded)
    {
        int x = 20;
        for (const std::string& id : mApp->mTileIds)
        {
            if (MemoryImage* tile = mApp->mResourceManager->GetImageOrThrow(id))
                g->DrawImageStretched(tile, Rect(x, kHeight - 124, kTileShown, kTileShown),
                                      Rect(0, 0, kTileSize, kTileSize));
            x += kTileShown + 4;
        }
    }

    g->SetFont(mBigFont.get());
    g->SetColor(Color(255, 255, 255));
    g->DrawString("Framework demo", 20, 20 + mBigFont->GetAscent());
    g->SetFont(mFont.get());
    g->SetColor(Color(200, 210, 230));
    const int line = mFont->GetLineSpacing();
    int y = 70 + mFont->GetAscent();
    const std::string lines[] = {
        FormatString("updates %d   frames %d   %s%s", mApp->mUpdateCount.load(),
                     mApp->mDrawCount.load(), mApp->mWindowedNow ? "windowed" : "full screen",
                     mApp->IsSilenced() ? "   (muted)" : ""),
        FormatString("music %d%%   effects %d%%", int(std::lround(mApp->GetMusicLevel() * 100)),
                     int(std::lround(mApp->GetEffectsLevel() * 100))),
        FormatString("settings %s   window position (%d, %d)   clicks %d   raised by a second "
                     "copy: %s",
                     mApp->mSettingsFromEarlierRun ? "from the previous run" : "defaults",
                     mApp->mPreferredX, mApp->mPreferredY, mApp->mClicks,
                     mApp->mRaised ? "yes" : "no"),
        "Alt+Enter: full screen / window.  Up/Down: effects.  PgUp/PgDn: music.  M: mute.  "
        "Esc: quit.",
    };
    for (const std::string& text : lines)
    {
        g->DrawString(text, 20, y);
        y += line;
    }
}

void DemoScreen::KeyDown(int key)
{
    const auto step = [](double level, double by)
    { return std::min(1.0, std::max(0.0, std::round((level + by) * 100) / 100)); };
    switch (key)
    {
    case platform::VK_UP:
        mApp->SetEffectsLevel(step(mApp->GetEffectsLevel(), 0.05));
        mApp->ReportVolumes();
        break;
    case platform::VK_DOWN:
        mApp->SetEffectsLevel(step(mApp->GetEffectsLevel(), -0.05));
        mApp->ReportVolumes();
        break;
    case platform::VK_PRIOR:
        mApp->SetMusicLevel(step(mApp->GetMusicLevel(), 0.05));
        mApp->ReportVolumes();
        break;
    case platform::VK_NEXT:
        mApp->SetMusicLevel(step(mApp->GetMusicLevel(), -0.05));
        mApp->ReportVolumes();
        break;
    case 'M':
        if (mApp->mMuteCount - mApp->mAutoMuteCount > 0)
            mApp->Unsilence(false);
        else
            mApp->Silence(false);
        break;
    case platform::VK_ESCAPE:
        mApp->CloseApp();
        break;
    default:
        break;
    }
}

void DemoScreen::MouseDown(int x, int y, int)
{
    // Counted with or without its sound: the test driver waits on the count.
    if (mApp->mClickSound >= 0)
        mApp->PlaySoundById(mApp->mClickSound);
    mApp->ReportClick(x, y);
}

} // namespace

int main()
{
    int exitCode = 0;
    bool closeButton = false;
    {
        FrameDemo app;
        // Read before the application moves to its program folder.
        const char* scriptPath = std::getenv("XE_FRAMEDEMO_SCRIPT");
        if (scriptPath && *scriptPath && !app.mTestDriver)
        {
            std::string error;
            if (!app.RunScript(scriptPath, &error))
            {
                std::fprintf(stderr, "framedemo: %s\n", error.c_str());
                return 2;
            }
        }
        app.Initialize();
        app.Run();
        if (app.mUpdateLimit > 0)
            std::printf("framedemo: %d updates, %d frames presented, %s\n", app.mUpdateCount.load(),
                        app.mDrawCount.load(), app.mWindowedNow ? "windowed" : "full screen");
        exitCode = app.TestExitCode();
        closeButton = app.mManualShutdown;
    }
    std::printf("framedemo: closed cleanly%s; exit %d\n", closeButton ? " by the close button" : "",
                exitCode);
    std::fflush(stdout);
    return exitCode;
}
