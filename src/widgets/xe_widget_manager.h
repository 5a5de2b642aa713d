#pragma once
// The root of the widget tree and the only way input gets into it. It keeps
// the input state (hover, capture, focus, the modal widget and its stack, a
// popup, the keys held), counts the update passes and redraws the dirty
// top-level widgets into the screen image.

#include "widgets/xe_widget_container.h"

#include <climits>
#include <utility>
#include <vector>

namespace FrameworkX
{

class Image;
class Widget;
class WidgetAppHost;

struct ModalStackEntry
{
    Widget* mWidget = nullptr;    // pushed for
    Widget* mPrevModal = nullptr; // modal widget before the push
    Widget* mPrevFocus = nullptr; // focus widget before the push
    FlagChange mPrevBelowChange;  // below-modal change before the push
};

// The button bit of a signed click count: 2 right, 4 middle, else 1 left.
int ClickCountButtonBit(int clickCount);

class WidgetManager : public WidgetContainer
{
public:
    static constexpr int KEY_COUNT = 255;

    // Gets the Tab character typed while Ctrl is held.
    Widget* mDefaultTabWidget = nullptr;
    // The base Graphics of the running redraw pass.
    Graphics* mRenderGraphics = nullptr;
    // Null: the selected host (GetWidgetAppHost) at each call.
    WidgetAppHost* mApp = nullptr;
    Image* mScreenImage = nullptr;
    // Removed by a mouse press outside it.
    Widget* mPopup = nullptr;
    std::vector<std::pair<Widget*, int>> mOverlays;
    int mMinOverlayPriority = INT_MAX;
    // The part of the screen image the last RenderDirty drew: the places of
    // the widgets drawn and of their children, or all of it once an overlay
    // (which may draw anywhere) was drawn.
    Rect mRedrawnArea;
    // The application window is active.
    bool mHasFocus = true;
    Widget* mFocusWidget = nullptr;
    Widget* mCaptureWidget = nullptr;
    Widget* mOverWidget = nullptr;
    Widget* mModalWidget = nullptr;
    FlagChange mUnfocusedChange;
    FlagChange mBelowModalChange;
    FlagChange mDefaultModalChange{0, WGF_MOUSE | WGF_FOCUS};
    std::vector<ModalStackEntry> mModalStack;
    Rect mGameRect;
    Rect mWindowRect;
    bool mMouseInWindow = false;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    // Buttons held that belong to the capture: 1 left, 2 right, 4 middle.
    int mCaptureButtons = 0;
    bool mKeyDown[KEY_COUNT] = {};
    int mDefaultFlags = WGF_UPDATE | WGF_DRAW | WGF_CLIP | WGF_MOUSE | WGF_FOCUS;

    explicit WidgetManager(WidgetAppHost* app = nullptr);
    // Frees the modal stack and the overlays; the children are not deleted.
    ~WidgetManager() override;

    // Hover, capture, focus and modal references to the widget are dropped.
    void ReleaseWidget(Widget* widget) override;
    void SetFocusWidget(Widget* widget) override;

    WidgetAppHost* App() const;

    // Input from the application; mouse positions in game coordinates.
    void SetCoordinateMapping(const Rect& window, const Rect& game);
    void MapMouseCoords(int* x, int* y) const;
    void MouseMotion(int x, int y);
    void MouseDown(int x, int y, int clickCount);
    void MouseUp(int x, int y, int clickCount);
    // In notches.
    void MouseWheel(int delta);
    void MouseLeftWindow();
    // By Windows virtual-key number.
    void KeyDown(int key);
    void KeyUp(int key);
    void CharTyped(char c);
    void OnAppFocusGained();
    void OnAppFocusLost();
    void ReleaseMouseCapture();
    // Once per fixed update; the manager's own dirty mark.
    bool RunUpdatePass();
    bool RunUpdatePassF(float scaleFactor);
    // True when any widget was drawn.
    bool RenderDirty();

    // For widgets and dialogs.
    void RefreshHover();
    void MouseMove(int x, int y);
    void MouseDrag(int x, int y);
    void QueueOverlay(Widget* widget);
    void DrawPendingOverlays(int maxPriority);
    void PushModal(Widget* widget, const FlagChange& belowChange);
    void PushModalDefault(Widget* widget);
    void PopModal(Widget* widget);
    void RemovePopup();
    Widget* FindWidgetAt(int x, int y, int* localX, int* localY);
    // Null for a disabled widget (the point does not fall through it).
    Widget* FindEnabledWidgetAt(int x, int y, int* localX, int* localY);

    int GetBaseFlags() const;
    void InitLayerFlags(LayerFlags* flags) const;
    bool IsKeyDown(int key) const { return key >= 0 && key < KEY_COUNT && mKeyDown[key]; }

private:
    void EnterWidget(Widget* widget);
    void LeaveWidget(Widget* widget);
    // Clears the hover widget and tells it the mouse left.
    void ClearHover();
    void ReleaseButtons(Widget* widget, int mask);
    void ApplyModal(const FlagChange& belowChange, Widget* widget);
};

} // namespace FrameworkX
