// The framework on its own: a 1024x768 window running fixed 10 ms updates
// with something moving on it. Alt+Enter switches to full screen and back;
// the window position and the volumes are kept in the settings store between
// runs; a second copy brings the first window forward and ends; the close
// button ends the program.
//
// Keys: Up/Down the effects volume, Page Up/Page Down the music volume, M
// mutes, Space plays an effect, Escape closes.
//
//   XE_FRAMEDEMO_UPDATES=N  runs N updates and exits (with
//                           SDL_VIDEODRIVER=offscreen it needs no screen),
//                           printing what ran.

#include "app/core/xe_common.h"
#include "app/core/xe_log.h"
#include "app/framework/xe_app_base.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_sys_font.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/window.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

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
        mAutoStartLoadingThread = false;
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
        if (mScreen)
        {
            mWidgetManager->RemoveChild(mScreen.get());
            mScreen.reset();
        }
        mLog = nullptr;
    }

    void InitHook() override
    {
        LogLine("FrameDemo: started " + std::string(mIsWindowed ? "windowed" : "full screen"));
        mScreen = std::make_unique<DemoScreen>(this);
        mWidgetManager->AddChild(mScreen.get());
        mWidgetManager->SetFocusWidget(mScreen.get());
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
        LogLine(FormatString("FrameDemo: %d updates, %d frames presented", mUpdateCount,
                             mDrawCount.load()));
    }

    int mUpdateLimit = 0;
    std::unique_ptr<XeLog> mRunLog;
    std::unique_ptr<DemoScreen> mScreen;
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

    g->SetFont(mBigFont.get());
    g->SetColor(Color(255, 255, 255));
    g->DrawString("Framework demo", 20, 20 + mBigFont->GetAscent());
    g->SetFont(mFont.get());
    g->SetColor(Color(200, 210, 230));
    const int line = mFont->GetLineSpacing();
    int y = 70 + mFont->GetAscent();
    const std::string lines[] = {
        FormatString("updates %d   frames %d   %s%s", mApp->mUpdateCount, mApp->mDrawCount.load(),
                     mApp->mWindowedNow ? "windowed" : "full screen",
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

} // namespace

int main()
{
    FrameDemo app;
    app.Initialize();
    app.Run();
    if (app.mUpdateLimit > 0)
        std::printf("framedemo: %d updates, %d frames presented, %s\n", app.mUpdateCount,
                    app.mDrawCount.load(), app.mWindowedNow ? "windowed" : "full screen");
    return 0;
}
