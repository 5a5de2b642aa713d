// The main window with its display, the window procedure that queues the
// interesting messages, and the message step that hands them one at a time to
// the widget tree between updates and draws; the screen-mode switches and the
// developer keys that act on them.

#include "app/framework/xe_app_base.h"
#include "app/framework/xe_test_driver.h"

#include "app/core/xe_common.h"
#include "app/core/xe_perf_timer.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_graphics.h"
#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/instance.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_image_lib.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

namespace FrameworkX
{

using namespace platform;

// Places the window frame inside the work area. A preferredX of -1 centres the frame horizontally
// and puts its top at 0.382 of the spare height. For example, a 1920x1080 area at 0,0 and an
// 800x600 frame give x = 560 and y = int(0.382*480) = 183. Any other preferred position is kept at
// least 4 pixels inside each edge. In that case preferredY is used as well.
Point ComputeWindowPosition(const Rect& work, int width, int height, int preferredX, int preferredY)
{
    Point p;
    if (preferredX == -1)
    {
        p.mX = work.mX + (work.mWidth - width) / 2;
        p.mY = work.mY + int(0.382 * (work.mHeight - height));
        return p;
    }
    const int right = work.mX + work.mWidth;
    const int bottom = work.mY + work.mHeight;
    // The left and top limits are applied first and the right and bottom checks after. With right
    // = 1920 and width 800, a preferred x of 1500 gives 1500+800 >= 1916, so x becomes 1920-4-800
    // = 1116.
    p.mX = std::max(preferredX, work.mX + 4);
    p.mY = std::max(preferredY, work.mY + 4);
    if (p.mX + width >= right - 4)
        p.mX = right - 4 - width;
    if (p.mY + height >= bottom - 4)
        p.mY = bottom - 4 - height;
    return p;
}

// --- Building the window and the display ------------------------------------------

void LumoAppBase::BuildWindow()
{
    // The widget manager's screen image is cleared before the old window is destroyed. It is set
    // again from the new display in FinishBuildWindow or Switch3D.
    if (mHWnd)
    {
        mWidgetManager->mScreenImage = nullptr;
        mHWnd.reset();
    }
    std::string error;
    if (mIsWindowed)
    {
        // The window is created at the client size. Once its border sizes are known, the whole
        // frame, borders included, is placed with ComputeWindowPosition.
        mHWnd = Window::Create(mTitle, mWidth, mHeight, false, &error);
        if (mHWnd)
        {
            int left, top, right, bottom;
            mHWnd->GetBorders(&left, &top, &right, &bottom);
            // If no work area can be measured, an origin rectangle 8 pixels larger than the frame
            // is used. Centring in it puts the frame at x = 4, y = int(0.382*8) = 3.
            Rect work(0, 0, mWidth + left + right + 8, mHeight + top + bottom + 8);
            int wx, wy, ww, wh;
            if (Window::GetWorkArea(&wx, &wy, &ww, &wh))
                work = Rect(wx, wy, ww, wh);
            const Point p = ComputeWindowPosition(work, mWidth + left + right,
                                                  mHeight + top + bottom, mPreferredX, mPreferredY);
            mHWnd->SetFramePosition(p.mX, p.mY);
        }
        // mWindowedNow records the mode actually built, and InitDisplay initialises the display
        // for it. mIsWindowed stays the requested mode that ChangeScreenMode sets.
        mWindowedNow = true;
    }
    else
    {
        mHWnd = Window::Create(mTitle, mWidth, mHeight, true, &error);
        if (mHWnd)
            mHWnd->Show();
        mWindowedNow = false;
    }
    // If no window could be created, the user is told, with the text from Window::Create appended,
    // and the process is ended with code 1.
    if (!mHWnd)
    {
        ShowErrorPopup(
            GetPropertyTextOr("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") +
            error);
        EndProcess(1);
    }
    // Only an instance that holds the mutex watches for other instances, under a name built from
    // mProdName followed by "Notify".
    if (mMutex && mMutex->IsHeld())
        mHWnd->WatchInstance(mMutex.get(), mProdName + "Notify");

    // The display interface is made once and kept across rebuilds, so the stored Is3D setting is
    // read only on the first build.
    if (!mDDInterface)
    {
        mDDInterface = std::make_unique<DDInterface>(this);
        bool is3D = false;
        // When a stored setting exists, a pending auto-enable request is consumed and turned into
        // a 3D test, as is a stored true. The display then starts in the stored mode. With no
        // stored setting, mIs3D is left as the interface set it.
        if (ReadRegBool("Is3D", is3D))
        {
            if (mAutoEnable3D)
            {
                mAutoEnable3D = false;
                mTest3D = true;
            }
            if (is3D)
                mTest3D = true;
            mDDInterface->mIs3D = is3D;
        }
    }

    const int result = InitDisplay();
    // A windowed display that rejects the desktop colour depth switches to full screen. If
    // windowed mode was itself the fallback from a failed full screen, no mode is left and the
    // process ends. SetWindowedMode rebuilds the window through BuildWindow again, which is why
    // this call returns straight after it.
    if (mWindowedNow && result == DDInterface::RESULT_INVALID_COLORDEPTH)
    {
        if (mWindowedFallback)
        {
            ShowErrorPopup(GetPropertyTextOr("PLEASE_SET_COLOR_DEPTH",
                                             "Please set your desktop color depth to 16 bit."));
            EndProcess(1);
        }
        mForcedFullscreen = true;
        SetWindowedMode(false);
        return;
    }
    // A full screen that could not take exclusive control or change the display mode falls back to
    // windowed. mWindowedFallback then blocks Alt+Enter and turns a later colour-depth failure
    // into an exit.
    if (!mWindowedNow && (result == DDInterface::RESULT_EXCLUSIVE_FAIL ||
                          result == DDInterface::RESULT_DISPCHANGE_FAIL))
    {
        mWindowedFallback = true;
        SetWindowedMode(true);
    }
    else if (result == DDInterface::RESULT_3D_FAIL || (result != 0 && mDDInterface->mIs3D))
    {
        // The window's own set-up (focus, images, timer) still has to run
        // after the display fell back to 2D.
        Switch3D(false, true);
    }
    else if (result != 0)
    {
        // Any other failure in 2D ends the process. The message names the result code and adds the
        // interface's own error text.
        ShowErrorPopup(
            GetPropertyTextOr("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") +
            DDInterface::ResultToString(result) + " " + mDDInterface->mErrorString);
        EndProcess(1);
    }
    FinishBuildWindow();
}

// Brings the app state in line with a freshly built window. Focus is read from the window, a
// minimised state is cleared (unmuting when focus loss mutes), images are rebuilt for the new
// display and the frame timer is restarted. It does nothing if the window or the display interface
// is missing.
void LumoAppBase::FinishBuildWindow()
{
    if (!mHWnd || !mDDInterface)
        return;
    const bool wasActive = mActive;
    // FocusStep acts only on a change of mActive && !mMinimized against mHasFocus, so it is called
    // here only when one of those inputs moved.
    mActive = mHWnd->HasInputFocus();
    mMinimizedRaw = false;
    if (mMinimized)
    {
        if (mMuteOnLostFocus)
            Unsilence(true);
        mMinimized = false;
        FocusStep();
    }
    else if (mActive != wasActive)
        FocusStep();
    ReinitAllImages();
    mWidgetManager->mScreenImage = mDDInterface->GetScreenImage();
    mWidgetManager->InvalidateTree();
    // Timer 100 fires every mFrameTime milliseconds, clamped to at least 1 ms. The WM_TIMER
    // messages queued from it drive the mouse-inside check in ProcessNextMessage.
    mHWnd->SetTimer(100, uint32_t(std::max(mFrameTime, 1)));
    UpdatePowerSaving();
}

// Initialises the display for the current window in the mode actually built and returns the
// interface's result code, which is 0 on success. The refresh rate is copied even on failure. The
// mouse mapping is set and the after-hook called only on success.
int LumoAppBase::InitDisplay()
{
    BeforeDisplayInitHook();
    FreeAllImageExtras();
    const int result = mDDInterface->Init(mHWnd.get(), mWindowedNow);
    mRefreshRate = int(mDDInterface->mRefreshRate);
    if (result != 0)
        return result;
    const int dw = mDDInterface->mDisplayWidth;
    const int dh = mDDInterface->mDisplayHeight;
    // The game area is centred in the app size. With mWidth 800, mHeight 600 and a 640x480 display
    // it starts at (80,60). A display larger than the app gives negative offsets.
    mMouseMapGame = Rect((mWidth - dw) / 2, (mHeight - dh) / 2, dw, dh);
    mWidgetManager->SetCoordinateMapping(mDDInterface->mPresentationRect, mMouseMapGame);
    AfterDisplayInitHook();
    return 0;
}

// --- Screen modes ----------------------------------------------------------------------

void LumoAppBase::ChangeScreenMode(bool windowed, bool use3D, bool force)
{
    // A forced full screen overrides any windowed request. When the mode is unchanged and no
    // rebuild is forced, only the 3D setting is applied, on the live display. Otherwise the flag
    // is set without applying it, and the InitDisplay inside BuildWindow uses it for the new
    // window.
    if (mForcedFullscreen)
        windowed = false;
    if (windowed == mIsWindowed && !force)
    {
        Switch3D(use3D, true);
        return;
    }
    Switch3D(use3D, false);
    mIsWindowed = windowed;
    BuildWindow();
    if (mHWnd)
    {
        mHWnd->Show();
        mHWnd->Raise();
    }
    // The sound manager is given the new window and mode after every rebuild.
    if (mSoundManager)
        mSoundManager->AttachWindow(mHWnd.get(), mIsWindowed);
}

void LumoAppBase::SetWindowedMode(bool windowed)
{
    // Keeps the current 3D state and rebuilds only if the windowed state actually changes.
    ChangeScreenMode(windowed, Is3DActive(), false);
}

void LumoAppBase::RebuildScreenMode()
{
    // Forces a full rebuild in the current mode, even though nothing changed.
    ChangeScreenMode(mIsWindowed, Is3DActive(), true);
}

// Sets the interface's 3D flag, and does nothing when there is no interface or the flag already
// matches. With apply false only the flag changes, for a caller that initialises the display next.
// A failed switch to 3D retries as 2D through recursion. A failed 2D init ends the process.
// m3DChangedThisSession records any change, even one that is later undone.
void LumoAppBase::Switch3D(bool on, bool apply)
{
    if (!mDDInterface || mDDInterface->mIs3D == on)
        return;
    m3DChangedThisSession = true;
    mDDInterface->mIs3D = on;
    if (!apply)
        return;
    const int result = InitDisplay();
    if (on && result != 0)
    {
        Switch3D(false, apply);
        return;
    }
    if (result != 0)
    {
        ShowErrorPopup(
            GetPropertyTextOr("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") +
            DDInterface::ResultToString(result) + " " + mDDInterface->mErrorString);
        EndProcess(1);
    }
    ReinitAllImages();
    mWidgetManager->mScreenImage = mDDInterface->GetScreenImage();
    mWidgetManager->InvalidateTree();
}

// Without a test object no test has passed.
bool LumoAppBase::Is3DTestPassed()
{
    return mDDInterface && mDDInterface->mD3DTester &&
           mDDInterface->mD3DTester->mFailureReason.empty();
}

bool LumoAppBase::Is3DTestClean()
{
    // Clean means passed with no warning. Is3DTestPassed has already shown the tester exists
    // before mWarning is read.
    return Is3DTestPassed() && mDDInterface->mD3DTester->mWarning.empty();
}

bool LumoAppBase::DesktopTooSmallForWindow() const
{
    // The client area of a maximised window: the usable desktop less the
    // caption. A desktop that cannot be measured is taken as big enough.
    int x, y, width, height;
    if (!Window::GetWorkArea(&x, &y, &width, &height))
        return false;
    int left = 0, top = 0, right = 0, bottom = 0;
    if (mHWnd)
        mHWnd->GetBorders(&left, &top, &right, &bottom);
    // The app is too small for the desktop when its width reaches the work-area width, or its
    // height reaches the work-area height less the caption. A 768-pixel-high app fits an 800-pixel
    // area with a 30-pixel caption (768 < 770) but not with a 40-pixel one. Without a window the
    // caption is taken as 0.
    return mWidth >= width || mHeight >= height - top;
}

void LumoAppBase::RestoreDisplay()
{
    // The one-second test subtracts unsigned 32-bit values, so it still holds when TimeMs wraps.
    const uint32_t t = TimeMs();
    const bool minimized = mHWnd && mHWnd->IsMinimized();
    // An inactive window retries once a second; an inactive full screen waits
    // until the game is activated again.
    if (!(mActive || (mWindowedNow && t - mLastRestoreAttempt > 1000)) || minimized || mMinimized)
        return;
    mLastRestoreAttempt = t;
    // The screen image is dropped before any attempt. It is set again only when init succeeds here
    // or in a mode switch.
    mWidgetManager->mScreenImage = nullptr;

    // A windowed app that no longer fits the desktop goes full screen, unless full screen has
    // already failed.
    if (mIsWindowed && DesktopTooSmallForWindow())
    {
        if (mWindowedFallback)
        {
            // Full screen failed before: nothing is left to switch to.
            ShowErrorPopup(GetPropertyTextOr("PLEASE_SET_COLOR_DEPTH",
                                             "Please set your desktop color depth to 16 bit."));
            CloseApp();
        }
        else
        {
            mForcedFullscreen = true;
            SetWindowedMode(false);
        }
        return;
    }

    const int result = InitDisplay();
    if (mIsWindowed && result == DDInterface::RESULT_INVALID_COLORDEPTH)
    {
        // An inactive window does not switch away on a colour-depth failure. It is tried again on
        // a later call.
        if (!mActive)
            return;
        SetWindowedMode(false);
        mForcedFullscreen = true;
    }
    else if (result == DDInterface::RESULT_3D_FAIL)
        Switch3D(false, true);
    else if (result == 0)
    {
        // On success the images and the widget tree are rebuilt for the restored surface. Any
        // other failure is tried again on the next call.
        ReinitAllImages();
        mWidgetManager->mScreenImage = mDDInterface->GetScreenImage();
        mWidgetManager->InvalidateTree();
    }
}

// --- Window procedure --------------------------------------------------------------------

void LumoAppBase::PumpWindowMessages()
{
    // Messages are polled in a batch. When a test driver is attached it sees them first, and then
    // they go to WindowProc in order.
    if (!mHWnd)
        return;
    std::vector<MessageRecord> records;
    mHWnd->PollMessages(records);
    if (mTestDriver)
        mTestDriver->MessagesPolled(records);
    for (const MessageRecord& r : records)
    {
        // Messages taken after the close began are dropped.
        if (mShutdown)
            break;
        WindowProc(r);
    }
}

// Filters raw window messages. Paint, session end, instance notify and Alt characters are handled
// at once, and the other listed kinds are queued for ProcessNextMessage. A true result tells the
// caller the message was taken, so no default handling applies.
bool LumoAppBase::WindowProc(const MessageRecord& r)
{
    const uint32_t msg = r.message;
    switch (msg)
    {
    case WM_PAINT:
        if (!mInitialized || mHidden)
            return false;
        // Outside the main loop a paint is only reported as handled. Inside it the current screen
        // is presented again.
        if (mInMainLoop)
            PresentScreen(nullptr);
        return true;
    case WM_ENDSESSION:
        mSessionEnded = true;
        CloseApp();
        return false;
    case WM_INSTANCE_NOTIFY:
        RaiseWindow(r.wParam, r.lParam);
        return true;
    case WM_SYSCHAR:
        // Alt+Enter and Alt+R mean something to the game: no default
        // handling (a menu mnemonic, a beep) for them.
        return IsAltShortcutKey(int(r.wParam));
    case WM_ACTIVATEAPP:
        // mActive changes at once so RestoreDisplay sees it. The message is still queued so that
        // FocusStep runs in order with the other input.
        mActive = r.wParam != 0;
        break;
    case WM_MOVE:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_DISPLAYCHANGE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_MOUSEWHEEL:
        break;
    default:
        // The mouse range runs from move to middle-button up, which covers the left and right
        // down, up and double-click codes and the middle down and up that ProcessNextMessage
        // decodes.
        if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONUP)
            break;
        return false;
    }

    // While a system box is up the window keeps nothing of what arrives.
    if (mSystemPopupShown)
        return false;

    const bool keyDown = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    const bool keyUp = msg == WM_KEYUP || msg == WM_SYSKEYUP;
    if (keyDown || keyUp)
    {
        // Ctrl and Alt are tracked from the raw stream before queuing, so the async debug handler
        // sees the modifiers as they are now, not when the queue reaches them.
        if (r.wParam == uintptr_t(VK_CONTROL))
            mCtrlDown = keyDown;
        else if (r.wParam == uintptr_t(VK_MENU))
            mAltDown = keyDown;
        // A key taken by the async debug handler is neither queued nor seen by the widgets.
        if (keyDown && HandleDebugKeyAsync(int(r.wParam), mCtrlDown, mAltDown))
            return true;
    }

    // Once a close is last in the queue nothing more is added. Back-to-back timer ticks collapse
    // to one, so timer, timer queues one tick, while timer, key, timer keeps both. Only one
    // display change waits at a time.
    bool queue = true;
    if (!mMessageQueue.empty() && mMessageQueue.back().message == WM_CLOSE)
        queue = false;
    else if (msg == WM_TIMER && !mMessageQueue.empty() && mMessageQueue.back().message == WM_TIMER)
        queue = false;
    else if (msg == WM_DISPLAYCHANGE)
    {
        for (const MessageRecord& q : mMessageQueue)
            if (q.message == WM_DISPLAYCHANGE)
                queue = false;
    }
    if (queue)
        mMessageQueue.push_back(r);

    // The raw minimised flag from WM_SIZE is set immediately. mMinimized changes only when
    // ProcessNextMessage reaches the message.
    if (msg == WM_SIZE)
        mMinimizedRaw = r.wParam == SIZE_MINIMIZED;
    else if (msg == WM_CLOSE)
    {
        // Returning true keeps the default close away. The app closes only when the queued close
        // is processed.
        CloseRequestedHook();
        return true;
    }
    // Alt+F4 alone gets the default handling, which closes the window. Here
    // no system does that for us unless a window manager took the keys
    // first (it then sends the close itself): the close is queued as the
    // window's close button queues it.
    if (msg == WM_SYSKEYDOWN && r.wParam == uintptr_t(VK_F4))
    {
        // This queues a close unless one is already last in the queue.
        WindowProc({WM_CLOSE, 0, 0});
        return false;
    }
    // Other system key downs are reported handled, and every other queued message returns false.
    return msg == WM_SYSKEYDOWN;
}

// Releases the window's mouse capture unless a button other than the one being released is still
// captured. The bits are 1 left, 2 right and 4 middle. For example, a capture of 3 while left is
// released gives 3 & ~1 = 2, so the capture stays.
void LumoAppBase::ReleaseCaptureIfIdle(int buttonBit)
{
    if ((mWidgetManager->mCaptureButtons & ~buttonBit) == 0 && mHWnd)
        mHWnd->SetCapture(false);
}

// Takes one queued message and delivers it to the widget tree, and returns whether more remain, so
// a caller can loop until false. The record is copied and popped before handling, so handlers that
// queue or clear messages do not see this entry.
bool LumoAppBase::ProcessNextMessage()
{
    if (mMessageQueue.empty())
        return false;
    const MessageRecord r = mMessageQueue.front();
    mMessageQueue.pop_front();
    WidgetManager* wm = mWidgetManager.get();
    const int key = int(r.wParam);

    switch (r.message)
    {
    case WM_ACTIVATEAPP:
        if (!mHidden && !mShutdown)
        {
            FocusStep();
            // A full-screen game coming back is redrawn completely.
            if (mActive && !mIsWindowed)
                wm->InvalidateTree();
        }
        break;
    case WM_MOVE:
        // Only the position of a plain windowed frame is remembered. The next BuildWindow then
        // places the window there through ComputeWindowPosition.
        if (mIsWindowed && mHWnd && !mHWnd->IsMinimized() && !mHWnd->IsMaximized() &&
            !mHWnd->IsFullScreen())
            mHWnd->GetFramePosition(&mPreferredX, &mPreferredY);
        break;
    case WM_SIZE:
    {
        const bool minimized = r.wParam == SIZE_MINIMIZED;
        // Muting follows minimisation only on a change of state and never once shutdown has begun.
        // FocusStep below runs in every case.
        if (!mShutdown && minimized != mMinimized)
        {
            mMinimized = minimized;
            if (minimized)
            {
                if (mMuteOnLostFocus)
                    Silence(true);
            }
            else
            {
                if (mMuteOnLostFocus)
                    Unsilence(true);
                wm->InvalidateTree();
            }
        }
        FocusStep();
        // Maximising the window is taken as a request for full screen.
        if (r.wParam == SIZE_MAXIMIZED)
            SetWindowedMode(false);
        break;
    }
    case WM_DISPLAYCHANGE:
        wm->BroadcastDisplayChange();
        wm->InvalidateTree();
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        mLastInputTime = mTimerTick;
        // Alt+Enter toggles the mode unless either fallback has pinned it. Held keys are then
        // cleared so the widget table does not keep Alt or Enter down after the rebuild.
        if (r.message == WM_SYSKEYDOWN && key == VK_RETURN && !mForcedFullscreen &&
            !mWindowedFallback)
        {
            SetWindowedMode(!mIsWindowed);
            ForgetHeldKeys();
            break;
        }
        // Ctrl+Alt+D reads the widget manager's key table, not mCtrlDown or mAltDown. The D itself
        // still goes on to the widgets.
        if (key == 'D' && wm->IsKeyDown(VK_CONTROL) && wm->IsKeyDown(VK_MENU))
        {
            PlayMenuCommandSound();
            mDebugKeys = !mDebugKeys;
            LogLine(mDebugKeys ? "LumoAppBase: developer keys on"
                               : "LumoAppBase: developer keys off");
        }
        // A developer key that returns true is kept from the widgets. Keys that return false fall
        // through to KeyDown.
        if (mDebugKeys && HandleDebugKey(key))
            break;
        wm->KeyDown(key);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // The picture is taken on release: desktops act on the press.
        if (key == VK_SNAPSHOT)
            TakeScreenshot();
        mLastInputTime = mTimerTick;
        wm->KeyUp(key);
        break;
    case WM_CHAR:
        mLastInputTime = mTimerTick;
        // Only the low byte of the character code is passed on.
        wm->CharTyped(char(r.wParam & 0xFF));
        break;
    case WM_MOUSEWHEEL:
        // The signed high word is divided by WHEEL_DELTA, so a delta of -240 with WHEEL_DELTA 120
        // gives -2. A partial step truncates to 0.
        wm->MouseWheel(SignedHighWord(r.wParam) / WHEEL_DELTA);
        break;
    case WM_TIMER:
        // Each tick handled here sets mTimerTick, which later input copies as its time. It also
        // polls whether the mouse is over the presentation area, so leaving the window is noticed
        // without a mouse message.
        if (mInMainLoop && !mHidden)
        {
            mTimerTick = TimeMs();
            bool inside = false;
            if (mHWnd && mHWnd->IsMouseInside())
            {
                int mx = 0, my = 0;
                mHWnd->GetMousePosition(&mx, &my);
                int pw = mWidth, ph = mHeight;
                if (mDDInterface && mDDInterface->mInitialized)
                {
                    pw = mDDInterface->mPresentationRect.mWidth;
                    ph = mDDInterface->mPresentationRect.mHeight;
                }
                // Once the display is up the test uses the presentation rectangle's size at the
                // origin. Before that it uses the app size.
                inside = Rect(0, 0, pw, ph).Contains(mx, my);
            }
            if (inside != mMouseInWindow)
            {
                if (!inside)
                    wm->MouseLeftWindow();
                mMouseInWindow = inside;
                ApplyCursor();
            }
        }
        break;
    default:
        if (r.message >= WM_MOUSEMOVE && r.message <= WM_MBUTTONUP && !mHidden)
        {
            // The client coordinates are the signed 16-bit halves of lParam. They are mapped to
            // game coordinates before any widget sees them.
            int x = SignedLowWord(uintptr_t(r.lParam));
            int y = SignedHighWord(uintptr_t(r.lParam));
            wm->MapMouseCoords(&x, &y);
            mLastInputTime = mTimerTick;
            wm->MouseMotion(x, y);
            if (!mMouseInWindow)
            {
                mMouseInWindow = true;
                ApplyCursor();
            }
            // Every press captures the mouse. The count encodes the button and the clicks: 1 and 2
            // for a left single and double, -1 and -2 for right, and 3 for middle.
            const auto down = [&](int count)
            {
                if (mHWnd)
                    mHWnd->SetCapture(true);
                wm->MouseDown(x, y, count);
            };
            switch (r.message)
            {
            case WM_LBUTTONDOWN:
                down(1);
                break;
            case WM_LBUTTONDBLCLK:
                down(2);
                break;
            case WM_RBUTTONDOWN:
                down(-1);
                break;
            case WM_RBUTTONDBLCLK:
                down(-2);
                break;
            case WM_MBUTTONDOWN:
                down(3);
                break;
            case WM_LBUTTONUP:
                ReleaseCaptureIfIdle(1);
                wm->MouseUp(x, y, 1);
                break;
            case WM_RBUTTONUP:
                ReleaseCaptureIfIdle(2);
                wm->MouseUp(x, y, -1);
                break;
            case WM_MBUTTONUP:
                ReleaseCaptureIfIdle(4);
                wm->MouseUp(x, y, 3);
                break;
            default:
                break;
            }
        }
        break;
    }

    // A close takes effect only when it reaches the front, so earlier input is delivered first.
    // mManualShutdown marks the close as coming through the queue, unlike the session-end path,
    // which calls CloseApp directly.
    if (r.message == WM_CLOSE)
    {
        mManualShutdown = true;
        CloseApp();
    }
    return !mMessageQueue.empty();
}

// Turns activation and minimisation into one focus state and acts only on a change of it, so
// repeated calls do nothing. Losing focus also drops the mouse capture at both the window and the
// widget manager.
void LumoAppBase::FocusStep()
{
    const bool focused = mActive && !mMinimized;
    if (focused == mHasFocus)
        return;
    mHasFocus = focused;
    if (focused)
    {
        if (mMuteOnLostFocus)
            Unsilence(true);
        mWidgetManager->OnAppFocusGained();
        FocusGainedHook();
    }
    else
    {
        if (mMuteOnLostFocus)
            Silence(true);
        mWidgetManager->OnAppFocusLost();
        FocusLostHook();
        if (mHWnd)
            mHWnd->SetCapture(false);
        mWidgetManager->ReleaseMouseCapture();
    }
}

void LumoAppBase::ForgetHeldKeys()
{
    // Clears every key the widget manager holds as down, and the two modifier flags WindowProc
    // keeps.
    std::fill(std::begin(mWidgetManager->mKeyDown), std::end(mWidgetManager->mKeyDown), false);
    mCtrlDown = false;
    mAltDown = false;
}

void LumoAppBase::RaiseWindow(uintptr_t wParam, intptr_t)
{
    // Only a notification with wParam 0 raises the window. lParam is ignored.
    if (wParam == 0 && mHWnd)
        mHWnd->Raise();
}

bool LumoAppBase::CanRestoreWindow()
{
    return !mWindowDisabled;
}

// --- Developer keys and screenshots --------------------------------------------------------

bool LumoAppBase::IsAltShortcutKey(int character)
{
    // Only the low byte is lowercased, so carriage return and R in either case match.
    const int c = std::tolower(character & 0xFF);
    return c == '\r' || c == 'r';
}

// Developer keys, reached only while mDebugKeys is on. The result decides whether the key still
// goes to the widgets: F4 and F10 are kept from them, and the rest are passed on.
bool LumoAppBase::HandleDebugKey(int key)
{
    WidgetManager* wm = mWidgetManager.get();
    const bool shift = wm->IsKeyDown(VK_SHIFT);
    const bool ctrl = wm->IsKeyDown(VK_CONTROL);
    switch (key)
    {
    case 'R':
        if (wm->IsKeyDown(VK_MENU))
        {
            // No tunable constants are registered, so nothing is ever reloaded.
            ShowMessageBox("WARNING: No file changes detected.  Files parsed: \r\n  none",
                           "MODVAL WARNING!", MB_ICONWARNING);
            // The held-key table is cleared after the box, so Alt and R are not left down in it.
            std::fill(std::begin(wm->mKeyDown), std::end(wm->mKeyDown), false);
        }
        return false;
    case VK_F1 + 2: // F3
        if (shift)
        {
            // Shift+F3 cycles the overlay kind through 0, 1, 0 and forces the overlay on. Plain F3
            // toggles it. Turning it on restarts the frame count and the rate.
            mOverlayKind = mOverlayKind + 1 >= 2 ? 0 : mOverlayKind + 1;
            mShowOverlay = true;
        }
        else
            mShowOverlay = !mShowOverlay;
        wm->InvalidateTree();
        mOverlayLogPending = mShowOverlay;
        if (mShowOverlay)
        {
            mOverlayTimer.Start();
            mOverlayFrames = 0;
            mOverlayRate = 0;
            gFpsReset = true;
        }
        return false;
    case VK_F4:
        if (shift)
        {
            // Shift+F4 flips 3D on the live display and reports Is3DActive afterwards, which shows
            // the fallback when 3D init failed. Plain F4 shows video stats, and Alt+F4 does
            // nothing here.
            Switch3D(!Is3DActive(), true);
            ShowMessageBox(FormatString("3D-Mode: %s", Is3DActive() ? "ON" : "OFF"), "Mode Switch",
                           MB_OK);
        }
        else if (!mAltDown)
            ShowVideoStats();
        return true;
    case VK_F10:
        // Said in the log: a held or slowed game looks much like a hung one.
        if (ctrl)
        {
            // Ctrl+F10 sets quarter speed from any speed other than 0.25, and 1.0 from 0.25.
            // Shift+F10 resumes normal running and resets the update clock. Plain F10 sets
            // single-step mode.
            mSpeed = mSpeed == 0.25 ? 1.0 : 0.25;
            LogLine(FormatString("LumoAppBase: game speed %g", mSpeed));
        }
        else if (shift)
        {
            mSingleStepMode = 0;
            ResetUpdateClock();
            LogLine("LumoAppBase: running");
        }
        else
        {
            mSingleStepMode = 1;
            LogLine("LumoAppBase: one update, then holding");
        }
        return true;
    case VK_F10 + 1: // F11
        // F11 starts the tick profiler, or ends it and shows its report. The update clock is reset
        // at both ends.
        if (!TickProfiler::IsRunning())
        {
            ResetUpdateClock();
            TickProfiler::Begin();
        }
        else
        {
            TickProfiler::End();
            ShowMessageBox(TickProfiler::Report(), "Perf Results", MB_OK);
            ResetUpdateClock();
        }
        return false;
    case VK_F10 - 1: // F9
        // F9 dumps the images and still passes the key to the widgets.
        DumpImages();
        return false;
    default:
        return false;
    }
}

namespace
{

// The system's menu-command sound has no counterpart on this platform: two
// short falling ticks, made once.
std::shared_ptr<const PcmData> MenuCommandSound()
{
    // Built once, on first use, as a function-local static. It holds 70 ms of mono 16-bit sound at
    // 44100 Hz, which is 3087 frames. The first 1543 frames are at 1760 Hz and the rest at 1318.5
    // Hz. Each half decays by exp(-90t) from its own start and is scaled by 9000.
    static const std::shared_ptr<const PcmData> sound = []
    {
        constexpr uint32_t rate = 44100;
        constexpr int frames = int(rate) * 70 / 1000;
        auto data = std::make_shared<PcmData>();
        data->format = MakePcmFormat(1, rate, 16);
        data->bytes.resize(size_t(frames) * 2);
        for (int i = 0; i < frames; ++i)
        {
            const bool second = i >= frames / 2;
            const double t = double(second ? i - frames / 2 : i) / rate;
            const double pitch = second ? 1318.5 : 1760.0;
            const double v = std::sin(2 * 3.14159265358979 * pitch * t) * std::exp(-t * 90);
            const auto sample = int16_t(std::lround(v * 9000));
            // Samples are stored little-endian, low byte first.
            data->bytes[size_t(i) * 2] = uint8_t(uint16_t(sample) & 0xFF);
            data->bytes[size_t(i) * 2 + 1] = uint8_t(uint16_t(sample) >> 8);
        }
        return std::shared_ptr<const PcmData>(std::move(data));
    }();
    return sound;
}

} // namespace

void LumoAppBase::PlayMenuCommandSound()
{
    AudioMixer* mixer = mSoundManager ? mSoundManager->DirectSound() : nullptr;
    if (!mixer)
        return;
    // The buffer is made again whenever the mixer changes, because it was created by the mixer
    // recorded in mMenuCommandMixer. Without a mixer, or after a failed create, nothing plays.
    if (!mMenuCommandSound || mMenuCommandMixer != mixer)
    {
        mMenuCommandSound.reset();
        mMenuCommandMixer = mixer;
        if (!AudioSucceeded(mixer->CreateSoundBuffer(MenuCommandSound(), &mMenuCommandSound)))
        {
            mMenuCommandSound.reset();
            return;
        }
    }
    // Played afresh from its start, not waited for.
    mMenuCommandSound->Stop();
    mMenuCommandSound->SetCurrentPosition(0);
    mMenuCommandSound->Play(0);
}

// Copies the current frame into out. It returns false when there is no interface or draw surface,
// or when the read fails.
bool LumoAppBase::CaptureScreen(ScreenPixels& out)
{
    if (!mDDInterface || !mDDInterface->mDrawSurface)
        return false;
    if (mDDInterface->mIs3D)
    {
        // A 3D frame lies in the device's target, not in the draw surface.
        std::lock_guard<DisplayLock> lock(mDDInterface->mDisplayLock);
        return mDDInterface->mD3DInterface->ReadFrame(out.mPixels, out.mWidth, out.mHeight);
    }
    // Registered before the display lock is taken, as every image is.
    DDImage reader(mDDInterface.get(), this);
    std::lock_guard<DisplayLock> lock(mDDInterface->mDisplayLock);
    // The draw surface is lent to the reader for the read and given back afterwards. The reader's
    // surface is cleared and marked not external first, so the reader holds no surface when it
    // goes out of scope.
    SurfacePtr surface = std::move(mDDInterface->mDrawSurface);
    reader.SetSurface(surface);
    // There is one element per surface pixel, so a 640x480 surface gives 307200 entries.
    out.mPixels.resize(size_t(reader.GetWidth()) * size_t(reader.GetHeight()));
    const bool read = reader.ReadSurfaceBits(out.mPixels.data());
    reader.mSurface.reset();
    reader.mExternalSurface = false;
    mDDInterface->mDrawSurface = surface;
    if (!read)
        return false;
    out.mWidth = reader.GetWidth();
    out.mHeight = reader.GetHeight();
    return true;
}

// Writes the current frame to path as a PNG. The error pointer is written on a capture failure and
// also passed to WritePng, so it must be non-null.
bool LumoAppBase::SaveScreenImage(const std::string& path, std::string* error)
{
    ScreenPixels screen;
    if (!CaptureScreen(screen))
    {
        *error = "no screen to save in " + path;
        return false;
    }
    ImageLib::Image wrap;
    wrap.mWidth = screen.mWidth;
    wrap.mHeight = screen.mHeight;
    wrap.mBits = screen.mPixels.data();
    const bool ok = ImageLib::WritePng(path, &wrap, error);
    // The wrapper only borrows the pixel vector. Its pointer is cleared before the wrapper is
    // destroyed.
    wrap.mBits = nullptr;
    return ok;
}

void LumoAppBase::TakeScreenshot()
{
    // A spare buffer left by the writer is reused, so repeated shots need no fresh allocation. If
    // the capture fails nothing is queued and the buffer is freed.
    std::unique_ptr<ScreenPixels> shot;
    {
        std::lock_guard<std::mutex> lock(mScreenshotLock);
        shot = std::move(mSpareScreenPixels);
    }
    if (!shot)
        shot = std::make_unique<ScreenPixels>();
    if (!CaptureScreen(*shot))
        return;
    std::lock_guard<std::mutex> lock(mScreenshotLock);
    mScreenshotQueue.push_back({std::move(shot), AppDataDirectory() + "screenshots"});
    if (!mScreenshotWriter)
    {
        mScreenshotWriterStop = false;
        mScreenshotWriter = std::make_unique<Thread>();
        // The writer starts on the first shot and runs until JoinScreenshotWriter sets the stop
        // flag and the queue is empty. Starting it again after a join resets the stop flag.
        mScreenshotWriter->Start([this] { WriteScreenshots(); });
    }
    mScreenshotChanged.notify_all();
}

void LumoAppBase::WriteScreenshots()
{
    std::unique_lock<std::mutex> lock(mScreenshotLock);
    for (;;)
    {
        // The writer sleeps until there is work or a stop. Shots still queued are written even
        // after a stop, because it returns only when the queue is empty.
        mScreenshotChanged.wait(
            lock, [this] { return !mScreenshotQueue.empty() || mScreenshotWriterStop; });
        if (mScreenshotQueue.empty())
            return;
        QueuedScreenshot shot = std::move(mScreenshotQueue.front());
        mScreenshotQueue.pop_front();
        mScreenshotWriting = true;
        // The lock is released while the file is written, so TakeScreenshot can keep queuing.
        lock.unlock();

        CreateDirectoryTree(shot.mFolder);
        std::vector<DirEntry> entries;
        // The next number is one above the highest image_N.png present, not the count. With
        // image_001 and image_007 present, the new file is image_008.png. Numbers above 999 print
        // with more digits.
        int highest = 0;
        if (ListDirectory(shot.mFolder, "*.png", entries))
        {
            for (const DirEntry& e : entries)
            {
                int n = 0;
                if (std::sscanf(e.name.c_str(), "image_%d.png", &n) == 1)
                    highest = std::max(highest, n);
            }
        }
        const std::string file =
            shot.mFolder + "/" + FormatString("image_%3.3d.png", highest + 1);
        ImageLib::Image wrap;
        wrap.mWidth = shot.mPixels->mWidth;
        wrap.mHeight = shot.mPixels->mHeight;
        wrap.mBits = shot.mPixels->mPixels.data();
        // The file is written whole or not at all; a failure costs the
        // picture, never the game.
        std::string error;
        if (!ImageLib::WritePng(file, &wrap, &error))
            LogLine("Screenshot not saved: " + error);
        wrap.mBits = nullptr;

        // The lock is taken again before the spare and the writing flag are touched. Only one
        // spare is kept, and any other buffer is freed with the shot.
        lock.lock();
        // Written: the next shot may copy into these pixels.
        if (!mSpareScreenPixels)
            mSpareScreenPixels = std::move(shot.mPixels);
        mScreenshotWriting = false;
        // This wakes WaitForScreenshots, which waits for an empty queue with nothing being
        // written.
        mScreenshotChanged.notify_all();
    }
}

// Blocks until every queued shot is written. The writing flag covers the shot already taken off
// the queue but not yet saved.
void LumoAppBase::WaitForScreenshots()
{
    std::unique_lock<std::mutex> lock(mScreenshotLock);
    mScreenshotChanged.wait(
        lock, [this] { return mScreenshotQueue.empty() && !mScreenshotWriting; });
}

// The thread object is taken out under the lock and joined outside it, because the writer needs
// the lock to finish its pending shots.
void LumoAppBase::JoinScreenshotWriter()
{
    std::unique_ptr<Thread> writer;
    {
        std::lock_guard<std::mutex> lock(mScreenshotLock);
        writer = std::move(mScreenshotWriter);
        mScreenshotWriterStop = true;
        mScreenshotChanged.notify_all();
    }
    if (writer)
        writer->Join();
}

} // namespace FrameworkX
