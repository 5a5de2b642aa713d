// The main loop: a step machine that pumps the window messages, runs fixed
// updates of mFrameTime ms against the wall clock (or a fractional number of
// them per frame when frames are paced by the display's vertical sync), and
// draws and presents. Every time read here comes from platform::TimeMs and
// every wait goes through platform::SleepMs, so tests drive it on a clock of
// their own.

#include "app/framework/xe_app_base.h"

#include "app/core/xe_common.h"
#include "app/framework/xe_test_driver.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_sys_font.h"
#include "platform/clock.h"
#include "platform/screen_saver.h"
#include "resources/xe_music_interface.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>
#include <cmath>

namespace FrameworkX
{

// Atomic, so other threads may read or set them without a data race. Here gDisplayLost is set in
// PresentScreen, gScreenSaverIdle in ScreenSaverIdleCheck, and gFpsReset is cleared in
// RefreshOverlay.
std::atomic<bool> gDisplayLost{false};
std::atomic<bool> gScreenSaverIdle{false};
std::atomic<bool> gFpsReset{false};

// Returns at once if shutdown was already requested. The clocks are set just before the loop, so
// idle time and the reported seconds start here. The loading thread is waited for and joined only
// after the loop and the last deferred deletes.
void LumoAppBase::Run()
{
    if (mShutdown)
        return;
    StartCursorThread();
    if (mAutoStartLoadingThread)
        RestartLoadingThread();
    if (mHWnd)
    {
        mHWnd->Show();
        mHWnd->Raise();
    }
    mLastInputTime = platform::TimeMs();
    mTimerTick = mLastInputTime;
    const uint32_t start = mLastInputTime;
    mInMainLoop = true;
    if (mTestDriver)
        mTestDriver->BeforeFirstUpdate();
    RunMainLoop();
    ProcessDeferredDeletes();
    mInMainLoop = false;
    WaitForLoadingThread();
    mLoadingThread.Join();

    DebugPrintf("Seconds       = %g\r\n", double(platform::TimeMs() - start) / 1000.0);
    DebugPrintf("Sleep Count   = %d\r\n", mSleepCount);
    DebugPrintf("Update Count  = %d\r\n", mUpdateCount.load());
    DebugPrintf("Draw Count    = %d\r\n", mDrawCount.load());
    DebugPrintf("Draw Time     = %d\r\n", mDrawTime);
    DebugPrintf("Screen Blt    = %d\r\n", mScreenBltTime);
    // The average divides by draw plus present time, not wall time: 600 draws over 4000 ms gives
    // 150.
    if (mDrawTime + mScreenBltTime > 0)
        DebugPrintf("Avg FPS       = %d\r\n", mDrawCount * 1000 / (mDrawTime + mScreenBltTime));

    BeforeExitHook();
    SaveRegistrySettings();
}

void LumoAppBase::RunMainLoop()
{
    // mExitLoops is cleared on each pass. A step that finds it set returns false, which ends
    // AdvanceFrame, and the loop repeats until mShutdown.
    while (!mShutdown)
    {
        mExitLoops = false;
        AdvanceFrame();
    }
}

// Takes steps until one runs at least one update, then returns true. It returns false as soon as a
// step reports mExitLoops.
bool LumoAppBase::AdvanceFrame()
{
    for (;;)
    {
        bool updated = false;
        if (!AdvanceStep(&updated))
            return false;
        if (updated)
            return true;
    }
}

// mStepState drives the steps. It stays 0 while ProcessNextMessage finds messages, then moves to 1
// and 2, where the scheduler runs, and 3, which restarts at 0 on the next call. mStepDepth counts
// nested steps for ProcessDeferredDeletes.
bool LumoAppBase::AdvanceStep(bool* updated)
{
    if (updated)
        *updated = false;
    if (mExitLoops)
        return false;
    if (mStepState == 3)
        mStepState = 0;
    ++mStepDepth;
    if (mStepState == 0)
    {
        PumpWindowMessages();
        // What the cursor thread drew since the last present.
        if (mDDInterface && mDDInterface->mInitialized)
            mDDInterface->PresentPending();
        ShowQueuedPopups();
        if (!ProcessNextMessage())
            mStepState = 1;
    }
    else if (mSingleStepMode == 0)
    {
        const int before = mUpdateCount;
        TickScheduler(true);
        if (updated && mUpdateCount != before)
            *updated = true;
    }
    else if (mSingleStepMode == 2)
    {
        // In hold mode 2 a step only sleeps one frame and lets the driver act. Updates stay
        // stopped until mSingleStepMode changes.
        SleepShowingCursor(uint32_t(std::max(mFrameTime, 0)));
        if (mTestDriver)
            mTestDriver->WhileHeld();
        mStepState = 3;
    }
    else
    {
        // Any other nonzero mode runs exactly one update, a whole fractional update and a draw,
        // then falls into hold mode 2.
        mSingleStepMode = 2;
        StepUpdate();
        FractionalUpdate(1.0f);
        RenderFrame();
    }
    --mStepDepth;
    return true;
}

// Counts updates in periods of about one second of game time; with mFrameTime 10 a period is
// (10+999)/10 = 100 updates. A period that took 800 ms or less of wall time ran fast, three fast
// periods in a row set mVSyncBroken, and a slower period resets the run.
void LumoAppBase::VSyncDetector(uint32_t now)
{
    ++mVSyncPeriodUpdates;
    if (mVSyncPeriodUpdates < (mFrameTime + 999) / mFrameTime)
        return;
    if (now - mVSyncPeriodStart > 800)
        mVSyncFastPeriods = 0;
    else if (++mVSyncFastPeriods >= 3)
        mVSyncBroken = true;
    mVSyncPeriodStart = now;
    mVSyncPeriodUpdates = 0;
}

bool LumoAppBase::TickScheduler(bool allowSleep)
{
    if (mCloseRequested)
    {
        // A failure reported by another thread is shown before the close,
        // which would suppress it.
        ShowQueuedPopups();
        CloseApp();
    }

    // Vsync pacing applies only when enabled, the last draw was presented, vsync is not marked
    // broken, and the display is full-screen. Otherwise updates follow accumulated wall time.
    const bool vsyncTiming = mVSyncUpdates && !mLastDrawSkipped && !mVSyncBroken && !mWindowedNow;
    double frameMs;
    float updatesPerFrame;
    if (mVSyncUpdates)
    {
        // At 60 Hz with mFrameTime 10 and speed 1, frameMs is 16.67 and updates per frame are
        // 1000/600 = 1.667. Without vsync a frame is one update lasting mFrameTime/mSpeed ms.
        frameMs = 1000.0 / mRefreshRate / mSpeed;
        updatesPerFrame = float(1000.0 / double(mFrameTime * mRefreshRate));
    }
    else
    {
        frameMs = mFrameTime / mSpeed;
        updatesPerFrame = 1.0f;
    }

    // A speed of 0 or less runs neither updates nor draws here; only deferred deletes happen.
    if (mSpeed > 0)
    {
        const uint32_t now = platform::TimeMs();
        uint32_t slept = 0;
        // Under vsync pacing, wall time is added in RenderFrame after the present instead.
        if (!vsyncTiming)
            AccumulateUpdateTime();

        enum class Action
        {
            Update,
            CatchUp,
            Draw,
        } action = Action::Draw;
        if (mStepState == 1)
        {
            ++mUpdatesInRow;
            // After ceil(mSpeed*10) updates in a row (10 at speed 1), a draw is forced once
            // loading completion is handled, so catching up cannot hold off drawing for long.
            if (mUpdatesInRow >= int(std::ceil(mSpeed * 10)) && mLoadingCompletionHandled)
                action = Action::Draw;
            else if (vsyncTiming && !mHasPendingDraw)
                action = Action::Update;
            else
            {
                // With frameMs 10, 9.5 ms owed gives a draw, which sleeps, and 10 ms gives an
                // update. Under vsync, 0.75 of a frame is enough.
                const double threshold = std::floor(vsyncTiming ? 0.75 * frameMs : frameMs);
                action = threshold > mUpdateTimeAccum ? Action::Draw : Action::Update;
            }
        }
        else if (mStepState == 2)
            action = Action::CatchUp;

        bool refused = false;
        if (action == Action::Update)
        {
            if (mSpeed == 1.0)
                VSyncDetector(now);
            if (StepUpdate())
                mStepState = 2;
            else
            {
                // A refused update goes the way of a draw, so the loop keeps
                // pumping messages (and checking for the idle's end) instead
                // of retrying the update alone.
                refused = true;
                action = Action::Draw;
            }
            // Set even when the update is refused, so the following draw renders instead of only
            // sleeping.
            mHasPendingDraw = true;
        }
        if (action == Action::CatchUp)
        {
            mStepState = 3;
            // Carries the extra part of an update each frame owes. At 1.667 per frame the fraction
            // goes 0.667, then 1.333 (one extra update, leaving 0.333), then 1.0 (one extra,
            // leaving 0): 5 updates per 3 frames. Without vsync it adds nothing.
            mUpdateFraction += updatesPerFrame - 1;
            ProcessDeferredDeletes();
            while (mUpdateFraction >= 1)
            {
                ++mUpdatesInRow;
                if (!StepUpdate())
                    break;
                ProcessDeferredDeletes();
                mUpdateFraction -= 1;
            }
            FractionalUpdate(updatesPerFrame);
            ProcessDeferredDeletes();
            if (vsyncTiming)
                mUpdateTimeAccum = std::max(mUpdateTimeAccum - frameMs - 0.2, 0.0);
            else
                mUpdateTimeAccum -= frameMs;
        }
        else if (action == Action::Draw)
        {
            mStepState = 3;
            mUpdatesInRow = 0;
            int ms = 0;
            // With a draw pending it renders. Otherwise it sleeps the time still owed, truncated:
            // frameMs 10 with 7.4 ms owed sleeps 2 ms.
            if (mHasPendingDraw)
                RenderFrame();
            else
            {
                const double owed = frameMs - mUpdateTimeAccum;
                ms = int(owed);
                // Less than a millisecond to the next update is still a wait:
                // slept to the clock's next millisecond instead of spun.
                if (ms == 0 && owed > 0)
                    ms = 1;
            }
            // Refused updates owe nothing, yet nothing changes before the
            // next idle check: wait a frame rather than spin.
            if (refused)
                ms = std::max(ms, int(frameMs));
            if (ms > 0)
            {
                // A caller that may not sleep gets false, with mStepState already at 3.
                if (!allowSleep)
                    return false;
                ++mSleepCount;
                SleepShowingCursor(uint32_t(ms));
                slept = uint32_t(ms);
            }
        }

        if (mLoadingInProgress)
        {
            // While the loading thread works the main thread sleeps about
            // twice as long as it works.
            int extra = int32_t(platform::TimeMs() - slept - now) * 2 - int32_t(slept);
            extra = std::min(extra, 250);
            if (extra >= 0)
            {
                if (!allowSleep)
                    return false;
                SleepShowingCursor(uint32_t(extra));
            }
        }
    }

    ProcessDeferredDeletes();
    return true;
}

bool LumoAppBase::StepUpdate()
{
    // The only refusal: no update runs while the screen saver idle holds.
    if (gScreenSaverIdle)
        return false;
    if (mTestDriver)
        mTestDriver->BeforeUpdate();
    // The loading thread's completion is handled here on the main thread, once, before the update.
    // Power saving is re-decided because it depends on mLoadingCompletionHandled.
    if (mLoadingThreadDone && !mLoadingCompletionHandled)
    {
        platform::SetCurrentThreadPriority(platform::ThreadPriority::Normal);
        mLoadingCompletionHandled = true;
        mLoadingInProgress = false;
        UpdatePowerSaving();
        LoadingThreadCompleted();
    }
    FixedUpdate();
    if (mTestDriver)
        mTestDriver->AfterUpdate();
    return true;
}

void LumoAppBase::FixedUpdate()
{
    // mUpdateCount counts updates even while minimized, when widgets skip their pass; music and
    // the shared image purge run regardless.
    ++mUpdateCount;
    if (!mMinimized)
        mWidgetManager->RunUpdatePass();
    if (mMusicInterface)
        mMusicInterface->Update();
    PurgeUnusedSharedImages();
}

void LumoAppBase::FractionalUpdate(float updatesPerFrame)
{
    // Only vsync pacing hands the widgets a fraction of an update.
    if (mVSyncUpdates && !mMinimized)
        mWidgetManager->RunUpdatePassF(updatesPerFrame);
}

bool LumoAppBase::RenderFrame()
{
    // A skip clears the pending draw and sets mLastDrawSkipped, which turns vsync pacing off in
    // TickScheduler until a frame is presented again.
    const auto skip = [this]
    {
        mHasPendingDraw = false;
        mLastDrawSkipped = true;
        return false;
    };
    // A draw the driver asks for comes whatever the pacing says.
    const bool forced = mForceDraw;
    mForceDraw = false;
    if (gDisplayLost)
    {
        // While the display is lost, a whole-screen present is tried each time, and PresentScreen
        // retries the restore when it fails.
        PresentScreen(nullptr);
        return skip();
    }
    if (!forced && mTestDriver && !mTestDriver->MayPresent())
        return skip();
    if (mShowOverlay)
        RefreshOverlay();
    const uint32_t now = platform::TimeMs();
    if (now - mLastIdleCheck > 1000)
    {
        mLastIdleCheck = now;
        ScreenSaverIdleCheck(now);
    }
    if (gScreenSaverIdle)
        return skip();

    // Set while widgets render, so PresentScreen does nothing if reached from within.
    mInRenderDirty = true;
    const bool drew = mWidgetManager->RenderDirty();
    mInRenderDirty = false;
    if (drew)
        mRedrawnArea = mRedrawnArea.Cover(mWidgetManager->mRedrawnArea);

    // A present happens when widgets drew, a second has passed since the last one, or the cursor
    // changed. Unless forced, mNextDrawTime can still hold it back.
    const bool due = drew || now - mLastPresentTime >= 1000 || mCursorChanged;
    if (!forced && (!due || int32_t(now - mNextDrawTime) < 0))
        return skip();

    ++mDrawCount;
    mLastDrawSkipped = false;
    // mDrawTime counts only the widget render, measured from `now`.
    mDrawTime += int(platform::TimeMs() - now);
    if (mShowOverlay)
    {
        DrawOverlay();
        mRedrawnAll = true;
    }
    if (mWaitForVSync && mWindowedNow && mDDInterface)
    {
        // In a window with vsync wanted, presents are spaced one display period apart: a period of
        // 16 with 10 ms since the last present sleeps 6.
        const uint32_t period = mDDInterface->mMillisPerFrame;
        const uint32_t since = platform::TimeMs() - mLastPresentTime;
        if (since < period)
            platform::SleepMs(period - since);
    }
    const uint32_t t1 = platform::TimeMs();
    mLastPresentTime = t1;
    PresentScreen(mRedrawnAll ? nullptr : &mRedrawnArea);
    AccumulateUpdateTime();
    const uint32_t t2 = platform::TimeMs();
    mScreenBltTime += int(t2 - t1);
    if (mLoadingThreadStarted && !mLoadingThreadDone)
    {
        // While the loading thread runs, the next draw is set at least 50 ms after the last
        // target. A target of 1000 with 20 ms from `now` to t2 gives 1055, and a target already
        // past becomes t2.
        uint32_t next = mNextDrawTime + std::max<uint32_t>(t2 - now, 15) + 35;
        if (int32_t(next - t2) <= 0)
            next = t2;
        mNextDrawTime = next;
    }
    else
        mNextDrawTime = t2;
    mHasPendingDraw = false;
    mCursorChanged = false;
    if (mTestDriver)
        mTestDriver->FramePresented();
    return true;
}

void LumoAppBase::DrawFrameNow()
{
    mForceDraw = true;
    RenderFrame();
    mForceDraw = false;
}

void LumoAppBase::PresentScreen(const Rect* rect)
{
    // A null rect presents the whole screen. Nothing is sent during a widget render, at shutdown,
    // while idle, or without a display interface.
    if (mInRenderDirty || mShutdown || gScreenSaverIdle || !mDDInterface)
        return;
    // Whatever this present sends, the display sends all of the buffer
    // after a failure: what was drawn so far is accounted for.
    const bool presented = mDDInterface->Redraw(rect);
    mRedrawnArea = Rect();
    mRedrawnAll = false;
    if (presented)
    {
        gDisplayLost = false;
        mLastRestoreAttempt = 0;
        return;
    }
    // A failed Redraw marks the display lost and tries a restore; a success clears the flag and
    // the restore attempt time.
    gDisplayLost = true;
    RestoreDisplay();
}

void LumoAppBase::SleepShowingCursor(uint32_t ms)
{
    // The cursor thread may move the software cursor meanwhile, but only this
    // thread may show the screen: it looks at the end of each slice.
    while (ms > 0)
    {
        const uint32_t slice = std::min<uint32_t>(ms, kCursorPassMs);
        platform::SleepMs(slice);
        ms -= slice;
        if (mDDInterface && mDDInterface->mInitialized)
            mDDInterface->PresentPending();
    }
}

void LumoAppBase::ProcessDeferredDeletes()
{
    // A destructor may hand over further widgets: walk until nothing due is
    // left, taking each entry off the list before deleting its widget.
    for (auto it = mDeferredDeletes.begin(); it != mDeferredDeletes.end();)
    {
        // An entry is kept while the current mStepDepth is deeper than the depth it was queued at,
        // so it waits until the steps unwind to that depth.
        if (it->first < mStepDepth)
        {
            ++it;
            continue;
        }
        Widget* widget = it->second;
        mDeferredDeletes.erase(it);
        delete widget;
        // The walk restarts from the start because erase invalidated the iterator and the
        // destructor may have changed the list.
        it = mDeferredDeletes.begin();
    }
}

void LumoAppBase::AccumulateUpdateTime()
{
    const uint32_t now = platform::TimeMs();
    // The first call, while mLastAccumTime is 0, only sets the base. The int32 difference still
    // gives the small elapsed time across a wrap of the millisecond clock.
    if (mLastAccumTime == 0)
    {
        mLastAccumTime = now;
        return;
    }
    // The account is capped at 200 ms, so after a stall at most 20 updates of 10 ms are caught up.
    mUpdateTimeAccum = std::min(mUpdateTimeAccum + double(int32_t(now - mLastAccumTime)), 200.0);
    mLastAccumTime = now;
}

void LumoAppBase::ResetUpdateClock()
{
    // Drops any time owed, so the next updates count from now.
    mUpdateTimeAccum = 0;
    mLastAccumTime = platform::TimeMs();
}

PowerSavingAllowed AllowedPowerSaving(bool loadingCompletionHandled, bool windowed)
{
    PowerSavingAllowed a;
    // Monitor power saving is allowed once loading completion is handled; the screen saver
    // additionally requires a window.
    a.mMonitorPower = loadingCompletionHandled;
    a.mScreenSaver = loadingCompletionHandled && windowed;
    return a;
}

uint32_t ScreenSaverIdleTimeoutMs(uint32_t timeoutSeconds)
{
    // Two seconds less than the system timeout, but at least one second: 60 s gives 58000 ms, and
    // 2 s or less gives 1000.
    const int64_t ms = (int64_t(timeoutSeconds) - 2) * 1000;
    return ms < 1000 ? 1000u : uint32_t(ms);
}

ScreenSaverIdleStep DecideScreenSaverIdle(bool idle, bool active, uint32_t timeoutMs,
                                          uint32_t idleMs, bool running)
{
    ScreenSaverIdleStep step;
    // An inactive screen saver never makes the app idle. Before idling, the app idles once input
    // has stopped longer than the timeout, e.g. 60000 ms against 58000.
    if (!active)
        return step;
    if (idle)
    {
        // Input ends it, unless the screen saver still shows.
        step.mIdle = running || idleMs >= timeoutMs;
        step.mRedraw = !step.mIdle;
    }
    else
        step.mIdle = idleMs > timeoutMs;
    return step;
}

void LumoAppBase::UpdatePowerSaving()
{
    const PowerSavingAllowed a = AllowedPowerSaving(mLoadingCompletionHandled, mWindowedNow);
    // Bit 0 is the screen saver and bit 1 monitor power. The platform is told only when this value
    // changes.
    const int told = (a.mScreenSaver ? 1 : 0) | (a.mMonitorPower ? 2 : 0);
    if (told == mPowerSavingTold)
        return;
    mPowerSavingTold = told;
    platform::AllowScreenSaver(a.mScreenSaver, a.mMonitorPower);
}

void LumoAppBase::ScreenSaverIdleCheck(uint32_t now)
{
    UpdatePowerSaving();
    // The screen saver never starts over a full-screen game.
    if (!mWindowedNow)
        return;
    // Settings are reread at most every 10 s; 0 means they were never read.
    if (mLastScreenSaverRead == 0 || now - mLastScreenSaverRead > 10000)
    {
        mLastScreenSaverRead = now;
        platform::ScreenSaverSettings settings;
        platform::ReadScreenSaverSettings(settings);
        mScreenSaverActive = settings.mActive;
        mScreenSaverTimeoutMs = ScreenSaverIdleTimeoutMs(settings.mTimeoutSeconds);
    }
    // Input to any program counts, not only to this window.
    uint32_t desktopIdle = 0;
    if (platform::ReadDesktopIdleMs(&desktopIdle))
        mLastInputTime = now - desktopIdle;
    const int32_t since = int32_t(now - mLastInputTime);
    // An input time in the future counts as 0 ms idle.
    const uint32_t idleMs = since > 0 ? uint32_t(since) : 0;
    const ScreenSaverIdleStep step =
        DecideScreenSaverIdle(gScreenSaverIdle, mScreenSaverActive, mScreenSaverTimeoutMs, idleMs,
                              gScreenSaverIdle && platform::IsScreenSaverRunning());
    gScreenSaverIdle = step.mIdle;
    if (step.mRedraw)
        mWidgetManager->InvalidateTree();
}

// --- Developer overlay ---------------------------------------------------------------

void LumoAppBase::RefreshOverlay()
{
    if (!mDDInterface || !mDDInterface->mInitialized)
        return;
    // Kind 1 shows the mouse position and anything else the FPS. Each kind has its own font,
    // created once.
    const int kind = mOverlayKind == 1 ? 1 : 0;
    if (!mOverlayFonts[kind])
        mOverlayFonts[kind] = std::make_unique<SysFont>(this, "Tahoma", 8);
    Font* font = mOverlayFonts[kind].get();
    if (!mOverlayImage)
    {
        mOverlayImage = std::make_unique<DDImage>(mDDInterface.get(), this);
        // Allocated once, 50 px wide and 4 px taller than the font.
        mOverlayImage->Allocate(50, font->GetHeight() + 4);
    }
    std::string text;
    bool measured = true;
    if (kind == 0)
    {
        ++mOverlayFrames;
        const double elapsed = mOverlayTimer.Elapsed();
        // The FPS text changes about once a second: 57 frames in 1003 ms gives int(56.83 + 0.5) =
        // 57. Until then the image keeps its old text; a reset shows 0 and restarts the count.
        if (elapsed < 1000 && !gFpsReset)
            return;
        measured = !gFpsReset;
        mOverlayRate = gFpsReset ? 0 : int(mOverlayFrames * 1000 / elapsed + 0.5);
        gFpsReset = false;
        mOverlayFrames = 0;
        mOverlayTimer.Start();
        text = FormatString("FPS: %d", mOverlayRate);
    }
    else
        text = FormatString("%d,%d", mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
    // A pending log line waits for a measured rate rather than a reset's 0.
    if (mOverlayLogPending && measured)
    {
        mOverlayLogPending = false;
        LogLine("Overlay: " + text);
    }
    Graphics g(mOverlayImage.get());
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, mOverlayImage->GetWidth(), mOverlayImage->GetHeight());
    g.SetFont(font);
    g.SetColor(Color(255, 255, 255));
    g.DrawString(text, 2, font->GetAscent());
}

void LumoAppBase::DrawOverlay()
{
    Image* screen = mWidgetManager->mScreenImage;
    if (!mOverlayImage || !screen)
        return;
    Graphics g(screen);
    // Drawn 10 px in from the bottom-right corner of the screen image.
    g.DrawImage(mOverlayImage.get(), screen->GetWidth() - 10 - mOverlayImage->GetWidth(),
                screen->GetHeight() - 10 - mOverlayImage->GetHeight());
}

} // namespace FrameworkX
