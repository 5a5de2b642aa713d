/*
 * Routes mouse, key and focus events, modality and redraws through the root of the widget tree.
 * Points are hit-tested under the current base flags. A press sets a capture widget, which then
 * gets the drags and releases until its last button bit is cleared. Modal pushes save the previous
 * modal, focus and below-modal change on a stack, and strip hover, capture or focus from widgets
 * behind the new modal. RenderDirty redraws only dirty, visible top-level widgets, then the
 * overlays they queued, and records the screen area covered.
 */
#include "widgets/xe_widget_manager.h"

#include "graphics/xe_dd_image.h"
#include "graphics/xe_graphics.h"
#include "platform/window.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_app_host.h"

#include <algorithm>

namespace FrameworkX
{

using platform::VK_CONTROL;
using platform::VK_TAB;

// Turns a click count into one button's capture bit: negative counts give 2, a count of 3 gives 4,
// and every other count (0, 1, 2) gives 1. A double click therefore shares the bit of a single
// click.
int ClickCountButtonBit(int clickCount)
{
    if (clickCount < 0)
        return 2;
    if (clickCount == 3)
        return 4;
    return 1;
}

WidgetManager::WidgetManager(WidgetAppHost* app) : mApp(app)
{
    // The manager is the root of its own tree, so it points mManager at itself.
    mManager = this;
}

WidgetManager::~WidgetManager() = default;

WidgetAppHost* WidgetManager::App() const
{
    return mApp ? mApp : GetWidgetAppHost();
}

int WidgetManager::GetBaseFlags() const
{
    // Without application focus, the default flags pass through the unfocused change. For example,
    // a change that removes WGF_UPDATE would stop updates while the application lacks focus.
    return mHasFocus ? mDefaultFlags : mUnfocusedChange.Apply(mDefaultFlags);
}

void WidgetManager::InitLayerFlags(LayerFlags* flags) const
{
    // With no modal widget, every widget counts as above it, so the whole walk uses mAbove.
    // Otherwise a walk starts on mBelow, which is the base flags further changed by the
    // below-modal change.
    flags->mReachedModal = mModalWidget == nullptr;
    flags->mAbove = GetBaseFlags();
    flags->mBelow = mBelowModalChange.Apply(flags->mAbove);
}

// --- Coordinates and hit tests ---------------------------------------------

void WidgetManager::SetCoordinateMapping(const Rect& window, const Rect& game)
{
    // The logical size counts the game rect's offset twice: a game rect at x 10 with width 800
    // gives a width of 820.
    mWidth = game.mWidth + 2 * game.mX;
    mHeight = game.mHeight + 2 * game.mY;
    mWindowRect = window;
    mGameRect = game;
}

// Scales the offset from the window corner by the game/window size ratio, using 64-bit math so the
// product cannot overflow, then adds the game origin. With window x 0 and width 400, and game x 0
// and width 800, a mouse x of 100 maps to 200.
void WidgetManager::MapMouseCoords(int* x, int* y) const
{
    // Until a mapping is set there is nothing to scale by.
    if (mWindowRect.mWidth <= 0 || mWindowRect.mHeight <= 0)
        return;
    *x = static_cast<int>(static_cast<long long>(*x - mWindowRect.mX) * mGameRect.mWidth /
                              mWindowRect.mWidth +
                          mGameRect.mX);
    *y = static_cast<int>(static_cast<long long>(*y - mWindowRect.mY) * mGameRect.mHeight /
                              mWindowRect.mHeight +
                          mGameRect.mY);
}

Widget* WidgetManager::FindWidgetAt(int x, int y, int* localX, int* localY)
{
    bool found = false;
    return FindChildAt(x, y, GetBaseFlags(), &found, localX, localY);
}

Widget* WidgetManager::FindEnabledWidgetAt(int x, int y, int* localX, int* localY)
{
    Widget* w = FindWidgetAt(x, y, localX, localY);
    // A disabled widget still blocks the point: the result is null, not the widget behind it.
    return w && w->mDisabled ? nullptr : w;
}

// --- Hover, capture, buttons -----------------------------------------------

void WidgetManager::EnterWidget(Widget* widget)
{
    // mIsOver is set before MouseEnter runs, so the handler already sees the hover. The hand
    // cursor changes only for widgets that ask for it.
    widget->mIsOver = true;
    widget->MouseEnter();
    if (widget->mHandCursor)
        widget->SetHandCursor(true);
}

void WidgetManager::LeaveWidget(Widget* widget)
{
    widget->mIsOver = false;
    widget->MouseLeave();
    if (widget->mHandCursor)
        widget->SetHandCursor(false);
}

void WidgetManager::ClearHover()
{
    if (Widget* w = mOverWidget)
    {
        // The hover is cleared before MouseLeave runs, so the manager no longer reports the widget
        // as hovered inside the handler.
        mOverWidget = nullptr;
        LeaveWidget(w);
    }
}

void WidgetManager::MouseMove(int x, int y)
{
    const bool moved = x != mLastMouseX || y != mLastMouseY;
    // The point is kept even when nothing is hit; RefreshHover and ReleaseButtons reuse it later.
    mLastMouseX = x;
    mLastMouseY = y;
    int lx = 0;
    int ly = 0;
    Widget* w = FindEnabledWidgetAt(x, y, &lx, &ly);
    // When the hovered widget changes, the old one is left before the new one is entered, and the
    // new one gets a move even at an unchanged point. The same widget gets a move only when the
    // point changed.
    if (w != mOverWidget)
    {
        ClearHover();
        mOverWidget = w;
        if (w)
        {
            EnterWidget(w);
            w->MouseMove(lx, ly);
        }
    }
    else if (moved && w)
        w->MouseMove(lx, ly);
}

void WidgetManager::MouseMotion(int x, int y)
{
    // While any button bit is held, motion becomes a drag for the capture instead of hover
    // tracking.
    if (mCaptureButtons != 0)
        MouseDrag(x, y);
    else
    {
        mMouseInWindow = true;
        MouseMove(x, y);
    }
}

void WidgetManager::MouseDrag(int x, int y)
{
    mMouseInWindow = true;
    mLastMouseX = x;
    mLastMouseY = y;
    // During a drag, only the capture may stay hovered.
    if (mOverWidget && mOverWidget != mCaptureWidget)
        ClearHover();
    Widget* capture = mCaptureWidget;
    if (!capture)
        return;
    const Point p = capture->GetScreenPos();
    capture->MouseDrag(x - p.mX, y - p.mY);
    Widget* under = FindEnabledWidgetAt(x, y, nullptr, nullptr);
    // The capture counts as hovered only while the enabled widget under the point is the capture
    // itself. Leaving it clears the hover, and coming back enters it again.
    if (under && under == capture)
    {
        if (!mOverWidget)
        {
            mOverWidget = capture;
            EnterWidget(capture);
        }
    }
    else
        ClearHover();
}

void WidgetManager::MouseDown(int x, int y, int clickCount)
{
    // Hover is updated first, so the pressed widget is also the hovered one.
    MouseMove(x, y);
    // A press outside the popup removes it before the hit test, so the same press reaches whatever
    // lay under the popup.
    if (mPopup && !mPopup->ContainsPoint(x, y))
        RemovePopup();
    int lx = 0;
    int ly = 0;
    Widget* w = FindEnabledWidgetAt(x, y, &lx, &ly);
    if (mCaptureWidget)
    {
        // Another button is still held: the press goes to the capture, in its
        // own coordinates.
        w = mCaptureWidget;
        const Point p = w->GetScreenPos();
        lx = x - p.mX;
        ly = y - p.mY;
    }
    // Bits accumulate, and a press on empty space still sets its bit with a null capture. Until
    // that button is released, motion counts as a drag that reaches no widget.
    mCaptureButtons |= ClickCountButtonBit(clickCount);
    mCaptureWidget = w;
    if (!w)
        return;
    if (w->TakesFocusOnClick())
        SetFocusWidget(w);
    w->mIsDown = true;
    w->MouseDown(lx, ly, clickCount);
}

void WidgetManager::MouseUp(int x, int y, int clickCount)
{
    const int bit = ClickCountButtonBit(clickCount);
    Widget* capture = mCaptureWidget;
    // Only the capture hears the release, and only for a bit it holds. Releasing a bit that is not
    // held just clears that bit.
    if (capture && (mCaptureButtons & bit))
    {
        mCaptureButtons &= ~bit;
        if (mCaptureButtons == 0)
            mCaptureWidget = nullptr;
        capture->mIsDown = false;
        capture->MouseUp(x - capture->mX, y - capture->mY, clickCount);
    }
    else
        mCaptureButtons &= ~bit;
    // Hover is recomputed afterwards, because a capture keeps hover off other widgets while it
    // lasts.
    MouseMove(x, y);
}

void WidgetManager::ReleaseButtons(Widget* widget, int mask)
{
    // Replays a release for each held bit in the order 1, 2, 4, each with a click count that maps
    // back to that bit (1, -1, 3), at the last known mouse point.
    static const int kBits[3] = {1, 2, 4};
    static const int kCounts[3] = {1, -1, 3};
    for (int i = 0; i < 3; ++i)
    {
        if (!(mask & kBits[i]))
            continue;
        widget->mIsDown = false;
        widget->MouseUp(mLastMouseX - widget->mX, mLastMouseY - widget->mY, kCounts[i]);
    }
}

void WidgetManager::ReleaseMouseCapture()
{
    if (mCaptureWidget && mCaptureButtons != 0)
    {
        Widget* capture = mCaptureWidget;
        const int mask = mCaptureButtons;
        // Capture state is cleared before any MouseUp runs, so the handlers see no capture in
        // progress.
        mCaptureButtons = 0;
        mCaptureWidget = nullptr;
        ReleaseButtons(capture, mask);
    }
}

void WidgetManager::MouseLeftWindow()
{
    mMouseInWindow = false;
    ClearHover();
}

void WidgetManager::RefreshHover()
{
    // While captured, hover is cleared only when the point no longer hits the capture. Without a
    // capture, the last point is replayed as a move, which picks up widgets that moved under a
    // still mouse.
    if (mCaptureWidget)
    {
        if (mOverWidget &&
            FindEnabledWidgetAt(mLastMouseX, mLastMouseY, nullptr, nullptr) != mCaptureWidget)
            ClearHover();
    }
    else if (mMouseInWindow)
        MouseMove(mLastMouseX, mLastMouseY);
}

void WidgetManager::MouseWheel(int delta)
{
    if (mFocusWidget)
        mFocusWidget->MouseWheel(delta);
}

// --- Keys and focus --------------------------------------------------------

void WidgetManager::KeyDown(int key)
{
    // Keys outside 0..KEY_COUNT-1 are still delivered but not tracked.
    if (key >= 0 && key < KEY_COUNT)
        mKeyDown[key] = true;
    if (mFocusWidget)
        mFocusWidget->KeyDown(key);
}

void WidgetManager::KeyUp(int key)
{
    if (key >= 0 && key < KEY_COUNT)
        mKeyDown[key] = false;
    // The release of Tab with Control held is swallowed, matching CharTyped, which sends that Tab
    // to the default tab widget instead of the focus.
    if (key == VK_TAB && mKeyDown[VK_CONTROL])
        return;
    if (mFocusWidget)
        mFocusWidget->KeyUp(key);
}

void WidgetManager::CharTyped(char c)
{
    if (c == '\t' && mKeyDown[VK_CONTROL])
    {
        if (mDefaultTabWidget)
            mDefaultTabWidget->CharTyped(c);
        return;
    }
    if (mFocusWidget)
        mFocusWidget->CharTyped(c);
}

void WidgetManager::SetFocusWidget(Widget* widget)
{
    if (widget == mFocusWidget)
        return;
    // The old focus always hears OnFocusLost, even while the application is unfocused. Only a
    // widget attached to this manager may take focus; any other widget, or null, leaves no focus.
    if (mFocusWidget)
        mFocusWidget->OnFocusLost();
    if (widget && widget->mManager == this)
    {
        mFocusWidget = widget;
        // Without application focus, the widget is told later, by OnAppFocusGained.
        if (mHasFocus)
            widget->OnFocusGained();
    }
    else
        mFocusWidget = nullptr;
}

void WidgetManager::OnAppFocusGained()
{
    if (mHasFocus)
        return;
    mHasFocus = true;
    if (mFocusWidget)
        mFocusWidget->OnFocusGained();
}

void WidgetManager::OnAppFocusLost()
{
    if (!mHasFocus)
        return;
    // Held keys are released to the focus widget while mHasFocus is still true, before the focus
    // goes.
    for (int key = 0; key < KEY_COUNT; ++key)
        if (mKeyDown[key])
            KeyUp(key);
    mHasFocus = false;
    if (mFocusWidget)
        mFocusWidget->OnFocusLost();
}

// Drops every manager reference to the widget: hover, capture (with releases for its held
// buttons), focus and modal.
void WidgetManager::ReleaseWidget(Widget* widget)
{
    if (!widget)
        return;
    if (widget == mOverWidget)
        ClearHover();
    if (widget == mCaptureWidget)
    {
        const int mask = mCaptureButtons;
        mCaptureWidget = nullptr;
        mCaptureButtons = 0;
        ReleaseButtons(widget, mask);
    }
    if (widget == mFocusWidget)
    {
        mFocusWidget = nullptr;
        widget->OnFocusLost();
    }
    if (widget == mModalWidget)
        mModalWidget = nullptr;
}

// --- Modality and popup ----------------------------------------------------

void WidgetManager::ApplyModal(const FlagChange& belowChange, Widget* widget)
{
    mModalWidget = widget;
    mBelowModalChange = belowChange;
    // Hover and capture are stripped from widgets behind the modal only when the below change
    // removes WGF_MOUSE. Focus is stripped only when it removes WGF_FOCUS. The modal's own
    // children come after it in a pre-order walk, so they are not behind it.
    if (belowChange.mRemove & WGF_MOUSE)
    {
        if (mOverWidget && IsBehind(mOverWidget, widget))
            ClearHover();
        if (mCaptureWidget && IsBehind(mCaptureWidget, widget))
        {
            Widget* capture = mCaptureWidget;
            const int mask = mCaptureButtons;
            mCaptureWidget = nullptr;
            mCaptureButtons = 0;
            ReleaseButtons(capture, mask);
        }
    }
    if ((belowChange.mRemove & WGF_FOCUS) && mFocusWidget && IsBehind(mFocusWidget, widget))
    {
        Widget* focus = mFocusWidget;
        mFocusWidget = nullptr;
        focus->OnFocusLost();
    }
}

void WidgetManager::PushModal(Widget* widget, const FlagChange& belowChange)
{
    // Saves what the pop restores: the modal being covered, the current focus and the current
    // below change.
    mModalStack.push_back({widget, mModalWidget, mFocusWidget, mBelowModalChange});
    ApplyModal(belowChange, widget);
}

void WidgetManager::PushModalDefault(Widget* widget)
{
    PushModal(widget, mDefaultModalChange);
}

void WidgetManager::PopModal(Widget* widget)
{
    // Only the topmost modal can be popped; popping any other widget does nothing.
    if (mModalStack.empty() || mModalStack.back().mWidget != widget)
        return;
    // Entries whose saved modal widget went away are unwound together.
    while (!mModalStack.empty())
    {
        const ModalStackEntry entry = mModalStack.back();
        ApplyModal(entry.mPrevBelowChange, entry.mPrevModal);
        // Focus comes back only when applying the older modal left none, for example when the
        // popped modal had taken it.
        if (!mFocusWidget)
        {
            mFocusWidget = entry.mPrevFocus;
            if (mFocusWidget)
                mFocusWidget->OnFocusGained();
        }
        const bool onlyOne = mModalStack.size() == 1;
        mModalStack.pop_back();
        // Example: with entries [A saving null, B saving null], popping B applies a null modal and
        // goes on. A's entry is then applied too, and the stack ends empty.
        if (entry.mPrevModal || onlyOne)
            break;
    }
}

void WidgetManager::RemovePopup()
{
    if (Widget* popup = mPopup)
    {
        mPopup = nullptr;
        RemoveChild(popup);
    }
}

// --- Passes ----------------------------------------------------------------

bool WidgetManager::RunUpdatePass()
{
    LayerFlags flags;
    InitLayerFlags(&flags);
    ++mUpdateCount;
    // The pass number is stamped before the walk begins.
    mLastUpdatePass = mUpdateCount;
    UpdateTree(&flags);
    return mDirty;
}

bool WidgetManager::RunUpdatePassF(float scaleFactor)
{
    LayerFlags flags;
    InitLayerFlags(&flags);
    // The scaled pass does not advance the pass count.
    UpdateFTree(&flags, scaleFactor);
    return mDirty;
}

void WidgetManager::QueueOverlay(Widget* widget)
{
    // Every overlay queued here has priority 0, and the minimum is lowered to match so the next
    // drain picks it up.
    mOverlays.emplace_back(widget, 0);
    mMinOverlayPriority = std::min(mMinOverlayPriority, 0);
}

void WidgetManager::DrawPendingOverlays(int maxPriority)
{
    if (!mRenderGraphics)
        return; // only inside a redraw pass
    const bool is3D = DDImage::Is3DTarget(mScreenImage);
    // Each round draws all overlays at the lowest priority, then finds the next lowest. Rounds
    // stop when none remain or when the next priority reaches maxPriority. Example: priorities 0,
    // 0, 5 with maxPriority 3 draw both 0s, then return with the 5 still queued and the minimum
    // set to 5.
    for (;;)
    {
        int lowest = INT_MAX;
        // Index loop: an overlay may queue another while it draws.
        for (size_t i = 0; i < mOverlays.size(); ++i)
        {
            Widget* w = mOverlays[i].first;
            const int priority = mOverlays[i].second;
            if (!w)
                continue;
            if (priority == mMinOverlayPriority)
            {
                Graphics g(*mRenderGraphics);
                g.Translate(-mGameRect.mX, -mGameRect.mY);
                g.Translate(w->mX, w->mY);
                g.SetFastStretch(!is3D);
                g.SetLinearBlend(is3D);
                // The slot is cleared before drawing, so an overlay queued again during its own
                // draw is kept as a new entry.
                mOverlays[i].first = nullptr;
                w->DrawOverlayLayer(&g, priority);
                // Any drawn overlay counts the whole screen as redrawn.
                if (mScreenImage)
                    mRedrawnArea = Rect(0, 0, mScreenImage->GetWidth(), mScreenImage->GetHeight());
            }
            else
                lowest = std::min(lowest, priority);
        }
        mMinOverlayPriority = lowest;
        if (lowest == INT_MAX)
        {
            mOverlays.clear();
            return;
        }
        if (lowest >= maxPriority)
            return;
    }
}

namespace
{
// Where a widget drawn at (x, y) may have drawn: its place and those of its
// visible children, which need not lie inside it.
Rect DrawnPlace(const Widget* widget, int x, int y)
{
    Rect place(x, y, widget->mWidth, widget->mHeight);
    for (const Widget* child : widget->mChildren)
        if (child->mVisible)
            place = place.Cover(DrawnPlace(child, x + child->mX, y + child->mY));
    return place;
}
} // namespace

bool WidgetManager::RenderDirty()
{
    mRedrawnArea = Rect();
    LayerFlags flags;
    InitLayerFlags(&flags);
    int dirtyCount = 0;
    for (Widget* child : mChildren)
        if (child->mDirty)
            ++dirtyCount;
    // Only overlays queued during this pass's draws are drawn.
    mOverlays.clear();
    mMinOverlayPriority = INT_MAX;

    Graphics g(mScreenImage);
    // The pass's state is put back however the drawing ends.
    struct PassScope
    {
        WidgetManager* manager;
        DDImage* surfaceImage;
        bool locked;
        ~PassScope()
        {
            if (locked)
                surfaceImage->UnlockSurface();
            manager->mRenderGraphics = nullptr;
        }
    } pass{this, dynamic_cast<DDImage*>(mScreenImage), false};
    mRenderGraphics = &g;
    pass.locked = pass.surfaceImage && pass.surfaceImage->LockSurface();

    bool drawn = false;
    if (dirtyCount > 0)
    {
        const bool is3D = App()->Is3DActive();
        Graphics g2(g);
        g2.Translate(-mGameRect.mX, -mGameRect.mY);
        for (Widget* child : mChildren)
        {
            // The modal mark is raised when the walk reaches the modal, even if the modal is clean
            // or hidden, so widgets after it draw with mAbove.
            if (child == mModalWidget)
                flags.mReachedModal = true;
            // Dirty widgets are redrawn in list order, so lower z-orders draw first. A hidden
            // dirty widget keeps its mark.
            if (!child->mDirty || !child->mVisible)
                continue;
            // Each widget gets its own copy, so its translation and blend settings do not carry
            // over to the next sibling.
            Graphics copy(g2);
            copy.SetFastStretch(!is3D);
            copy.SetLinearBlend(is3D);
            copy.Translate(child->mX, child->mY);
            child->DrawTree(&flags, &copy);
            child->mDirty = false;
            drawn = true;
            // The redrawn area is in screen coordinates, hence the game rect offset.
            mRedrawnArea = mRedrawnArea.Cover(
                DrawnPlace(child, child->mX - mGameRect.mX, child->mY - mGameRect.mY));
        }
    }
    // Queued overlays are drawn last, above every widget, whatever their priority.
    DrawPendingOverlays(INT_MAX);
    // Overlays alone do not make the result true; they show up only in mRedrawnArea.
    return drawn;
}

} // namespace FrameworkX
