#pragma once
// The root class of the widget tree: an ordered list of child widgets kept
// sorted by z-order, the bounds, the dirty mark and the per-widget pass-flag
// change; the tree operations, the update and draw walks, the hit test and
// the rules that spread dirty marks among top-level widgets. The tree holds
// pointers only: widgets are owned by whoever created them.

#include "graphics/xe_geometry.h"

#include <list>

namespace FrameworkX
{

class Graphics;
class Widget;
class WidgetManager;

// Pass flags carried by every update, draw and hit-test walk.
enum WidgetPassFlags
{
    WGF_UPDATE = 0x01,     // Update and UpdateF run
    WGF_INVALIDATE = 0x02, // the widget marks itself dirty every update pass
    WGF_DRAW = 0x04,       // Draw runs
    WGF_CLIP = 0x08,       // drawing is clipped to the bounds (when mClip)
    WGF_MOUSE = 0x10,      // the subtree takes part in hit tests
    WGF_FOCUS = 0x20,      // focus may stay when a modal widget is applied
};

struct FlagChange
{
    int mAdd = 0;
    int mRemove = 0;

    constexpr FlagChange() = default;
    constexpr FlagChange(int add, int remove) : mAdd(add), mRemove(remove) {}
    constexpr int Apply(int flags) const { return (flags | mAdd) & ~mRemove; }
};

// The flag state of one walk: mAbove for the modal widget and everything met
// after it, mBelow for everything met before it.
struct LayerFlags
{
    int mAbove = 0;
    int mBelow = 0;
    bool mReachedModal = false;

    int Current() const { return mReachedModal ? mAbove : mBelow; }
};

struct Margins
{
    int mLeft = 0;
    int mTop = 0;
    int mRight = 0;
    int mBottom = 0;
};

class WidgetContainer
{
public:
    using ChildList = std::list<Widget*>;

    // Drawing order: first drawn first (lowest); non-decreasing in mZOrder.
    ChildList mChildren;
    WidgetManager* mManager = nullptr;
    WidgetContainer* mParent = nullptr;
    // The child at the walk position was removed or moved during the walk.
    bool mWalkDisturbed = false;
    // The child the running update walk visits; end() outside a walk.
    ChildList::iterator mWalkPos;
    int mLastUpdatePass = 0;
    int mUpdateCount = 0;
    bool mDirty = false;
    // Relative to the parent (to the manager's origin for top-level widgets).
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    // Does not cover its bounds fully: widgets below are redrawn with it.
    bool mTranslucent = false;
    bool mClip = true;
    FlagChange mFlagChange;
    // Deferred overlays of lower priority are drawn before this widget.
    int mPriority = 0;
    int mZOrder = 0;

    WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    // Does not detach from the parent or the manager.
    virtual ~WidgetContainer();

    virtual Rect GetBounds();
    // Strict: touching edges do not overlap.
    virtual bool OverlapsWidget(WidgetContainer* other);
    virtual void AddChild(Widget* widget);
    virtual void RemoveChild(Widget* widget);
    virtual bool HasChild(Widget* widget);
    virtual void ReleaseWidget(Widget* widget);
    virtual void RemoveAllChildren(bool deleteThem, bool recursive);
    virtual void SetFocusWidget(Widget* widget);
    // a is met before b in a pre-order walk from here (a lies behind b).
    virtual bool IsBehind(Widget* a, Widget* b);
    virtual void InvalidateTree();
    virtual void MoveChildToTop(Widget* widget);
    virtual void MoveChildToBottom(Widget* widget);
    virtual void MoveChildBehind(Widget* child, Widget* reference);
    virtual void MoveChildInFront(Widget* child, Widget* reference);
    virtual Point GetScreenPos();
    virtual void InvalidateChild(Widget* child);
    virtual void Invalidate();
    virtual void InvalidateChildFully(Widget* child);
    virtual void InvalidateFully();
    virtual void OnAttachedToManager(WidgetManager* manager);
    virtual void OnDetachedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateTree(LayerFlags* flags);
    virtual void UpdateF(float scaleFactor);
    virtual void UpdateFTree(LayerFlags* flags, float scaleFactor);
    virtual void Draw(Graphics* g);
    virtual void DrawTree(LayerFlags* flags, Graphics* g);
    virtual void BroadcastDisplayChange();
    virtual void OnDisplayChange();

    // The deepest visible, mouse-visible widget that accepts the point (in
    // this container's coordinates); null when none. found, outX and outY
    // may be null.
    Widget* FindChildAt(int x, int y, int flags, bool* found, int* outX, int* outY);

protected:
    // Inserts by z-order, searching from start (see the .cpp).
    void InsertByZOrder(Widget* widget, ChildList::iterator start);
    // Steps the update walk past the child when it stands on it.
    void LeaveWalkPos(ChildList::iterator pos);
    // Drops the widget's manager references, recursively, before removal.
    void DetachStep(Widget* widget);
    // The visible siblings of a top-level child that must be redrawn with it.
    void SpreadToSiblingsAbove(Widget* child, ChildList::iterator pos);

private:
    template <typename Visit> void WalkChildren(LayerFlags* flags, Visit visit);
};

} // namespace FrameworkX
