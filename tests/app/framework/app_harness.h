#pragma once
// Test tools for the application base: a manual clock installed for a
// scope, an application that counts its presents instead of showing them
// and can be given a window or not, and a widget that records its input
// and can make updates and draws take time.

#include "app/framework/xe_app_base.h"
#include "platform/clock.h"
#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/window.h"
#include "resources/xe_music_interface.h"
#include "support/xe_test_support.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace xetest
{

// Replaces the process clock for the object's lifetime.
class ClockScope
{
public:
    ClockScope() { platform::SetClockSource(&mClock); }
    ~ClockScope() { platform::SetClockSource(nullptr); }
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;

    platform::ManualClock mClock;
};

// An application without window or display unless a test builds one. It is
// its own main thread, counts presents and can make them take time.
class TestApp : public FrameworkX::LumoAppBase
{
public:
    TestApp()
    {
        mAutoStartLoadingThread = false;
        mPrimaryThreadId = std::this_thread::get_id();
        mWidth = 1024;
        mHeight = 768;
        mWidgetManager->SetCoordinateMapping(FrameworkX::Rect(0, 0, 1024, 768),
                                             FrameworkX::Rect(0, 0, 1024, 768));
    }
    ~TestApp() override { mWidgetManager->RemoveAllChildren(false, true); }

    void PresentScreen(const FrameworkX::Rect* rect) override
    {
        ++mPresents;
        if (mOnPresent)
            mOnPresent();
        if (mRealPresent)
            LumoAppBase::PresentScreen(rect);
    }

    // Screen-mode requests are recorded instead of rebuilding a window,
    // unless a test wants the real thing.
    void ChangeScreenMode(bool windowed, bool use3D, bool force) override
    {
        if (mRealModes)
        {
            LumoAppBase::ChangeScreenMode(windowed, use3D, force);
            return;
        }
        if (mForcedFullscreen)
            windowed = false;
        mModeRequests.push_back(windowed);
        mIsWindowed = windowed;
    }

    // Feeds records through the window procedure, then runs the message step
    // until the queue is empty.
    void Deliver(const std::vector<platform::MessageRecord>& records)
    {
        for (const platform::MessageRecord& r : records)
            WindowProc(r);
        while (ProcessNextMessage())
        {
        }
    }

    int mPresents = 0;
    std::function<void()> mOnPresent;
    bool mRealPresent = false;
    bool mRealModes = false;
    std::vector<bool> mModeRequests;
};

// A full-screen widget that records what reaches it. Each update can take
// time and mark it dirty; each draw can take time.
class ProbeWidget : public FrameworkX::Widget
{
public:
    explicit ProbeWidget(platform::ManualClock* clock = nullptr) : mClock(clock)
    {
        Resize(0, 0, 1024, 768);
    }

    void Update() override
    {
        ++mUpdates;
        if (mClock && mUpdateMs)
            mClock->AdvanceMs(mUpdateMs);
        if (mDirtyEachUpdate)
            MarkDirty();
        if (mOnUpdate)
            mOnUpdate();
    }
    void UpdateF(float updatesPerFrame) override { mFractions.push_back(updatesPerFrame); }
    void Draw(FrameworkX::Graphics*) override
    {
        ++mDraws;
        if (mClock && mDrawMs)
            mClock->AdvanceMs(mDrawMs);
    }
    void KeyDown(int key) override { mLog.push_back("down " + std::to_string(key)); }
    void KeyUp(int key) override { mLog.push_back("up " + std::to_string(key)); }
    void CharTyped(char c) override
    {
        mLog.push_back("char " + std::to_string(static_cast<unsigned char>(c)));
    }
    void MouseDown(int x, int y, int count) override
    {
        mLog.push_back("mousedown " + std::to_string(x) + "," + std::to_string(y) + " " +
                       std::to_string(count));
    }
    void MouseUp(int x, int y, int count) override
    {
        mLog.push_back("mouseup " + std::to_string(x) + "," + std::to_string(y) + " " +
                       std::to_string(count));
    }

    void MarkDirty()
    {
        if (mParent)
            mParent->InvalidateChild(this);
        else
            mDirty = true;
    }

    platform::ManualClock* mClock;
    int mUpdateMs = 0;
    int mDrawMs = 0;
    bool mDirtyEachUpdate = true;
    int mUpdates = 0;
    int mDraws = 0;
    std::vector<float> mFractions;
    std::vector<std::string> mLog;
    std::function<void()> mOnUpdate;
};

// Sets a flag when deleted.
class Tracked : public FrameworkX::Widget
{
public:
    explicit Tracked(bool* deleted) : mDeleted(deleted) {}
    ~Tracked() override { *mDeleted = true; }

private:
    bool* mDeleted;
};

// The application as a program starts it, windowed unless told otherwise.
class WindowedApp : public FrameworkX::LumoAppBase
{
public:
    explicit WindowedApp(bool windowed = true)
    {
        mCompanyName = "Xenthora";
        mProdName = "FrameTest";
        mTitle = "Frame Test";
        mRegistryPath = "Xenthora\\MorvessaTn";
        mWidth = 1024;
        mHeight = 768;
        mFullScreenBits = 32;
        mIsWindowed = windowed;
        mAutoStartLoadingThread = false;
    }
    ~WindowedApp() override { mWidgetManager->RemoveAllChildren(false, true); }

    void LoadRegistrySettings() override
    {
        const bool windowed = mIsWindowed;
        FrameworkX::LumoAppBase::LoadRegistrySettings();
        mIsWindowed = windowed;
    }
    // The music module lies beside the game, not beside the tests: music
    // stays off here (the demo's run covers it).
    std::unique_ptr<FrameworkX::MusicInterface> CreateMusicInterface() override
    {
        return std::make_unique<FrameworkX::MusicInterface>();
    }
    void RaiseWindow(uintptr_t wParam, intptr_t lParam) override
    {
        ++mRaises;
        FrameworkX::LumoAppBase::RaiseWindow(wParam, lParam);
    }

    void Deliver(const std::vector<platform::MessageRecord>& records)
    {
        for (const platform::MessageRecord& r : records)
            WindowProc(r);
        while (ProcessNextMessage())
        {
        }
    }

    int mRaises = 0;
};

class RealWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        if (!platform::Window::VideoAvailable(&error))
            GTEST_SKIP() << error;
        mOldDir = platform::CurrentDirectory();
    }
    void TearDown() override
    {
        platform::display_test::Reset();
        platform::device3d_test::Reset();
        platform::SetCurrentDirectory(mOldDir);
    }

    ScopedUserFolders mFolders;
    std::string mOldDir;
};

} // namespace xetest
