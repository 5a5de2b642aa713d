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

#include "app/core/xe_common.h"
#include "app/core/xe_log.h"
#include "app/framework/xe_app_base.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_sys_font.h"
#include "platform/files.h"
#include "platform/folders.h"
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
#include <string>
#include <vector>

using namespace FrameworkX;

// Leaks inside the font service's own library, not ours to mend; without this
// a sanitizer build would fail every run.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\nleak:libX11\n";
}

namespace
{

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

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

class FrameDemo : public LumoAppBase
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
        LogLine("FrameDemo: started " + std::string(mIsWindowed ? "windowed" : "full screen"));
        mScreen = std::make_unique<DemoScreen>(this);
        mWidgetManager->AddChild(mScreen.get());
        mWidgetManager->SetFocusWidget(mScreen.get());
        MakeArrowCursor();
        PrepareResources();
        LoadClickSound();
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
                image.Allocate(48, 48);
                const uint32_t color = 0xFF000000u | uint32_t(40 + n * 17) << 16 |
                                       uint32_t(200 - n * 13) << 8 | uint32_t(90 + n * 11);
                std::fill(image.mBits, image.mBits + 48 * 48, color);
                std::string error;
                if (!ImageLib::WritePng(dir + "/" + name + ".png", &image, &error))
                {
                    LogLine("FrameDemo: " + error);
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
            LogLine("FrameDemo: " + mResourceManager->ErrorText());
            mGroups.clear();
            return;
        }
        CountLoadingTasks(mGroups);
    }

    // The click sound, looked for in the repository's game folder above the
    // program.
    void LoadClickSound()
    {
        std::string dir = platform::ProgramFolder();
        for (int up = 0; up < 5 && !dir.empty(); ++up)
        {
            // Sounds are named without their extension.
            const std::string path = dir + "/game/sounds/MvSFX_ButtonClicked";
            if (platform::FileExists(path + ".wav"))
            {
                mClickSound = mSoundManager->LoadSoundByName(path);
                if (mClickSound < 0)
                    LogLine("FrameDemo: the click sound did not load: " + path);
                return;
            }
            const size_t slash = dir.find_last_of('/');
            dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
        }
        LogLine("FrameDemo: no game/sounds folder above the program; clicks stay silent");
    }

    // No title screen to wait for: the pass starts at once.
    void LoadingThreadProc() override
    {
        if (LoadResourceGroups(mGroups))
            mTilesLoaded = true;
    }

    void LoadingThreadCompleted() override
    {
        LogLine(FormatString("FrameDemo: %d resources loaded on the loading thread",
                             mCompletedLoadingThreadTasks.load()));
    }

    // A 24 by 24 arrow, white with a dark outline, its tip at the top left
    // corner (the hot spot of a drawn cursor).
    void MakeArrowCursor()
    {
        mArrow = std::make_unique<MemoryImage>();
        mArrow->Allocate(24, 24);
        uint32_t* bits = mArrow->GetBits();
        const uint32_t dark = 0xFF202030u;
        const uint32_t light = 0xFFF0F0FFu;
        // The head: a triangle 16 rows high.
        for (int y = 0; y < 16; ++y)
        {
            const int width = y * 2 / 3 + 1;
            for (int x = 0; x < width; ++x)
                bits[y * 24 + x] = (x == 0 || x == width - 1 || y == 15) ? dark : light;
        }
        // The stem below it.
        for (int y = 15; y < 22; ++y)
            for (int x = 3; x < 7; ++x)
                bits[y * 24 + x] = (x == 3 || x == 6 || y == 21) ? dark : light;
        mArrow->MarkBitsChanged();
        SetCursorImage(0, mArrow.get());
        UseCustomCursors(true);
        ChangeCursor(0);
    }

    void FixedUpdate() override
    {
        LumoAppBase::FixedUpdate();
        if (mUpdateLimit > 0 && mUpdateCount >= mUpdateLimit)
            CloseApp();
    }

    void RaiseWindow(uintptr_t wParam, intptr_t lParam) override
    {
        LogLine("FrameDemo: a second copy asked this window to come forward");
        LumoAppBase::RaiseWindow(wParam, lParam);
    }

    void BeforeExitHook() override
    {
        LogLine(FormatString("FrameDemo: %d updates, %d frames presented", mUpdateCount.load(),
                             mDrawCount.load()));
    }

    int mUpdateLimit = 0;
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
                g->DrawImage(tile, x, kHeight - 100);
            x += 52;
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
        break;
    case platform::VK_DOWN:
        mApp->SetEffectsLevel(step(mApp->GetEffectsLevel(), -0.05));
        break;
    case platform::VK_PRIOR:
        mApp->SetMusicLevel(step(mApp->GetMusicLevel(), 0.05));
        break;
    case platform::VK_NEXT:
        mApp->SetMusicLevel(step(mApp->GetMusicLevel(), -0.05));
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

void DemoScreen::MouseDown(int, int, int)
{
    if (mApp->mClickSound >= 0)
        mApp->PlaySoundById(mApp->mClickSound);
}

} // namespace

int main()
{
    FrameDemo app;
    app.Initialize();
    app.Run();
    if (app.mUpdateLimit > 0)
        std::printf("framedemo: %d updates, %d frames presented, %s\n", app.mUpdateCount.load(),
                    app.mDrawCount.load(), app.mWindowedNow ? "windowed" : "full screen");
    return 0;
}
