/*
 * Keeps a widget's children in a list ordered by z-order, and walks it to update, draw, hit-test
 * and invalidate the tree. InsertByZOrder keeps lower mZOrder earlier, so earlier children are
 * drawn first and hit-tested last. Attaching to or detaching from a manager carries mManager
 * through the subtree, and detaching clears the manager's pointers to the departing widget. Update
 * walks track mWalkPos so a child removed or moved during its visit does not derail the walk, and
 * FlagWordsScope applies each container's flag change only for its own subtree. Invalidation marks
 * mDirty up the parent chain, and only a container with no parent spreads it to overlapping
 * siblings.
 */
#include "widgets/xe_widget_container.h"

#include "graphics/xe_graphics.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>

namespace FrameworkX
{

namespace
{

// Restores a walk's two flag words however the walk ends.
class FlagWordsScope
{
public:
    // The change is applied to both flag words for the duration of the scope; the destructor puts
    // back the saved words on any exit, early return or exception.
    FlagWordsScope(LayerFlags* flags, const FlagChange& change)
        : mFlags(flags), mAbove(flags->mAbove), mBelow(flags->mBelow)
    {
        flags->mAbove = change.Apply(flags->mAbove);
        flags->mBelow = change.Apply(flags->mBelow);
    }
    ~FlagWordsScope()
    {
        mFlags->mAbove = mAbove;
        mFlags->mBelow = mBelow;
    }
    FlagWordsScope(const FlagWordsScope&) = delete;
    FlagWordsScope& operator=(const FlagWordsScope&) = delete;

private:
    LayerFlags* mFlags;
    int mAbove;
    int mBelow;
};

} // namespace

WidgetContainer::WidgetContainer() : mWalkPos(mChildren.end()) {}

WidgetContainer::~WidgetContainer() = default;

Rect WidgetContainer::GetBounds()
{
    return Rect(mX, mY, mWidth, mHeight);
}

bool WidgetContainer::OverlapsWidget(WidgetContainer* other)
{
    return GetBounds().Intersects(other->GetBounds());
}

// From start, forward past lower z-orders; before the first child of equal
// z-order (or before the first child of the list). Meeting a higher z-order,
// or the end, searches backwards for the last child not above the widget.
void WidgetContainer::InsertByZOrder(Widget* widget, ChildList::iterator start)
{
    const int z = widget->mZOrder;
    ChildList::iterator it = start;
    while (it != mChildren.end() && (*it)->mZOrder < z)
        ++it;
    if (it != mChildren.end() && (it == mChildren.begin() || (*it)->mZOrder == z))
    {
        mChildren.insert(it, widget);
        return;
    }
    // Example: with children at z 0, 0, 1, 2, inserting z 1 from the end steps back past the 2 and
    // lands after the existing 1, giving 0, 0, 1, new, 2; starting from the beginning stops before
    // the first 1, giving 0, 0, new, 1, 2.
    while (it != mChildren.begin())
    {
        ChildList::iterator prev = std::prev(it);
        if ((*prev)->mZOrder <= z)
            break;
        it = prev;
    }
    mChildren.insert(it, widget);
}

void WidgetContainer::LeaveWalkPos(ChildList::iterator pos)
{
    // When the walk is on the child being taken out, it steps to the next child, and the flag
    // tells the walk loop not to step again.
    if (mWalkPos == pos)
    {
        ++mWalkPos;
        mWalkDisturbed = true;
    }
}

void WidgetContainer::AddChild(Widget* widget)
{
    // A null widget, or one that is already a child, is ignored.
    if (!widget || HasChild(widget))
        return;
    // A widget lives in one list only: a second parent would keep a pointer
    // to it after the first one removed and deleted it.
    if (widget->mParent)
        widget->mParent->RemoveChild(widget);
    InsertByZOrder(widget, mChildren.end());
    // The manager is set before the attach hook so that the hook and the widget's children see it.
    widget->mManager = mManager;
    widget->mParent = this;
    if (mManager)
    {
        widget->OnAttachedToManager(mManager);
        widget->InvalidateFully();
        mManager->RefreshHover();
    }
    Invalidate();
}

void WidgetContainer::DetachStep(Widget* widget)
{
    WidgetManager* manager = widget->mManager;
    // A widget never attached to a manager has nothing to release, so its subtree is not walked.
    if (!manager)
        return;
    // Children are detached first, deepest widgets before their parents.
    for (Widget* child : widget->mChildren)
        widget->DetachStep(child);
    manager->ReleaseWidget(widget);
    // Nothing else drops it: a stale pointer would take the next Ctrl+Tab.
    if (manager->mDefaultTabWidget == widget)
        manager->mDefaultTabWidget = nullptr;
    // The modal stack keeps saved modal and focus widgets; a removed one is set to null rather
    // than left dangling.
    for (ModalStackEntry& e : manager->mModalStack)
    {
        if (e.mPrevModal == widget)
            e.mPrevModal = nullptr;
        if (e.mPrevFocus == widget)
            e.mPrevFocus = nullptr;
    }
    widget->OnDetachedFromManager(manager);
    // This runs while mParent is still set, so InvalidateFully reaches the parent and repaints the
    // area the widget covered.
    widget->InvalidateChildFully(widget);
    widget->mManager = nullptr;
}

void WidgetContainer::RemoveChild(Widget* widget)
{
    ChildList::iterator it = std::find(mChildren.begin(), mChildren.end(), widget);
    // A widget that is not a child is neither detached nor touched.
    if (it == mChildren.end())
        return;
    DetachStep(widget);
    widget->mParent = nullptr;
    // The detach hooks may have changed the list: look the child up again.
    it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it == mChildren.end())
        return;
    LeaveWalkPos(it);
    mChildren.erase(it);
}

bool WidgetContainer::HasChild(Widget* widget)
{
    return std::find(mChildren.begin(), mChildren.end(), widget) != mChildren.end();
}

void WidgetContainer::ReleaseWidget(Widget*) {}

void WidgetContainer::RemoveAllChildren(bool deleteThem, bool recursive)
{
    // Each pass takes the current front child, so children added or removed by the hooks are still
    // handled until the list is empty.
    while (!mChildren.empty())
    {
        Widget* child = mChildren.front();
        RemoveChild(child);
        // Grandchildren are removed after the child has left this container, so they are detached
        // from the manager first along with it.
        if (recursive)
            child->RemoveAllChildren(deleteThem, recursive);
        if (deleteThem)
            delete child;
    }
}

void WidgetContainer::SetFocusWidget(Widget*) {}

namespace
{

// 0: neither met yet, 1: a met first, 2: b met first.
int PreOrderFirst(WidgetContainer* from, Widget* a, Widget* b)
{
    // Pre-order: each child is checked before its own descendants, in list order.
    for (Widget* child : from->mChildren)
    {
        if (child == a)
            return 1;
        if (child == b)
            return 2;
        if (int r = PreOrderFirst(child, a, b))
            return r;
    }
    return 0;
}

} // namespace

bool WidgetContainer::IsBehind(Widget* a, Widget* b)
{
    // False both when b is met first and when neither widget is in the tree.
    return PreOrderFirst(this, a, b) == 1;
}

void WidgetContainer::InvalidateTree()
{
    Invalidate();
    for (Widget* child : mChildren)
    {
        // Marking the child dirty first makes its own Invalidate return at once in
        // InvalidateChild, so the whole-tree pass does no sibling spreading for each child.
        child->mDirty = true;
        child->InvalidateTree();
    }
}

void WidgetContainer::MoveChildToTop(Widget* widget)
{
    ChildList::iterator it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it == mChildren.end())
        return;
    LeaveWalkPos(it);
    mChildren.erase(it);
    // Reinserted from the end, the child goes after every child of equal z-order.
    InsertByZOrder(widget, mChildren.end());
    widget->OnZOrderChanged();
}

void WidgetContainer::MoveChildToBottom(Widget* widget)
{
    ChildList::iterator it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it == mChildren.end())
        return;
    LeaveWalkPos(it);
    mChildren.erase(it);
    // Reinserted from the start, the child goes before every child of equal z-order.
    InsertByZOrder(widget, mChildren.begin());
    widget->OnZOrderChanged();
}

void WidgetContainer::MoveChildBehind(Widget* child, Widget* reference)
{
    ChildList::iterator it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end())
        return;
    LeaveWalkPos(it);
    mChildren.erase(it);
    // The search starts at the reference, but z-order wins: a child of higher z-order than the
    // reference still goes after it. A missing reference starts at the end, which acts like
    // MoveChildToTop.
    InsertByZOrder(child, std::find(mChildren.begin(), mChildren.end(), reference));
    child->OnZOrderChanged();
}

void WidgetContainer::MoveChildInFront(Widget* child, Widget* reference)
{
    ChildList::iterator it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end())
        return;
    LeaveWalkPos(it);
    mChildren.erase(it);
    ChildList::iterator ref = std::find(mChildren.begin(), mChildren.end(), reference);
    // Starting just after the reference puts the child in front of it; a missing reference starts
    // at the end.
    InsertByZOrder(child, ref == mChildren.end() ? ref : std::next(ref));
    child->OnZOrderChanged();
}

Point WidgetContainer::GetScreenPos()
{
    // The offsets are summed up the whole parent chain, the root's own position included.
    Point p{mX, mY};
    if (mParent)
    {
        Point q = mParent->GetScreenPos();
        p.mX += q.mX;
        p.mY += q.mY;
    }
    return p;
}

void WidgetContainer::SpreadToSiblingsAbove(Widget* child, ChildList::iterator pos)
{
    // Only visible siblings later in the list, that is above the child, and overlapping it are
    // invalidated.
    for (ChildList::iterator it = std::next(pos); it != mChildren.end(); ++it)
    {
        Widget* s = *it;
        if (s->mVisible && s->OverlapsWidget(child))
            InvalidateChild(s);
    }
}

void WidgetContainer::InvalidateChild(Widget* child)
{
    // An already dirty child stops here, which also ends the back-and-forth between two
    // overlapping siblings.
    if (child->mDirty)
        return;
    Invalidate();
    child->mDirty = true;
    // A container that has a parent only marks itself and the child; overlap spreading happens
    // only at the root.
    if (mParent)
        return;
    // A translucent child shows what lies beneath it, so the siblings below must be redrawn as
    // well.
    if (child->mTranslucent)
    {
        InvalidateChildFully(child);
        return;
    }
    ChildList::iterator pos = std::find(mChildren.begin(), mChildren.end(), child);
    if (pos != mChildren.end())
        SpreadToSiblingsAbove(child, pos);
}

void WidgetContainer::Invalidate()
{
    if (mParent)
        mParent->InvalidateChild(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::InvalidateChildFully(Widget* child)
{
    InvalidateFully();
    child->mDirty = true;
    if (mParent)
        return;
    ChildList::iterator pos = std::find(mChildren.begin(), mChildren.end(), child);
    if (pos == mChildren.end())
        return;
    // Siblings below, nearest first, down to an opaque one covering the
    // child's visible area.
    const Rect visible = child->GetBounds().Intersection(Rect(0, 0, mWidth, mHeight));
    for (ChildList::iterator it = pos; it != mChildren.begin();)
    {
        --it;
        Widget* s = *it;
        if (!s->mVisible)
            continue;
        if (!s->mNoCoverStop && !s->mTranslucent && s->ContainsPoint(visible.mX, visible.mY) &&
            s->ContainsPoint(visible.mX + visible.mWidth - 1, visible.mY + visible.mHeight - 1))
        {
            // The covering sibling itself is redrawn, but nothing below it is.
            s->Invalidate();
            break;
        }
        // Other overlapping siblings are invalidated, and each of these may spread further.
        if (s->OverlapsWidget(child))
            InvalidateChild(s);
    }
    SpreadToSiblingsAbove(child, pos);
}

void WidgetContainer::InvalidateFully()
{
    if (mParent)
        mParent->InvalidateChildFully(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::OnAttachedToManager(WidgetManager* manager)
{
    for (Widget* child : mChildren)
    {
        // The manager is set before the hook so that the child's own children get it in turn.
        child->mManager = manager;
        child->OnAttachedToManager(manager);
        Invalidate();
    }
}

void WidgetContainer::OnDetachedFromManager(WidgetManager* manager)
{
    for (Widget* child : mChildren)
    {
        manager->ReleaseWidget(child);
        child->OnDetachedFromManager(manager);
        child->mManager = nullptr;
    }
    // The manager's popup pointer is dropped when this container is the popup.
    if (manager->mPopup == this)
        manager->mPopup = nullptr;
}

void WidgetContainer::Update()
{
    ++mUpdateCount;
}

// The restartable child walk: RemoveChild and the moves step mWalkPos past
// the child they take out of the list and set mWalkDisturbed, so the walk
// neither skips nor repeats the children around it.
template <typename Visit> void WidgetContainer::WalkChildren(LayerFlags* flags, Visit visit)
{
    // On any exit, exceptions included, mWalkPos returns to the end, so afterwards LeaveWalkPos
    // never matches a real child.
    struct EndWalk
    {
        WidgetContainer* c;
        ~EndWalk()
        {
            c->mWalkDisturbed = true;
            c->mWalkPos = c->mChildren.end();
        }
    } endWalk{this};
    WidgetManager* manager = mManager;
    mWalkPos = mChildren.begin();
    while (mWalkPos != mChildren.end())
    {
        // The flag is cleared before each visit; when the visit takes out the current child,
        // LeaveWalkPos has already moved mWalkPos to the next one.
        mWalkDisturbed = false;
        Widget* child = *mWalkPos;
        // Set on reaching the manager's modal widget, before it is visited, and left set for the
        // rest of the walk.
        if (manager && child == manager->mModalWidget)
            flags->mReachedModal = true;
        visit(child);
        if (!mWalkDisturbed)
            ++mWalkPos;
    }
}

void WidgetContainer::UpdateTree(LayerFlags* flags)
{
    FlagWordsScope scope(flags, mFlagChange);
    const int current = flags->Current();
    // Invalidation comes before the manager check, so it happens even for a widget without a
    // manager.
    if (current & WGF_INVALIDATE)
        Invalidate();
    WidgetManager* manager = mManager;
    if (!manager)
        return;
    // Compared with the manager's pass counter, so Update runs at most once per pass even when the
    // widget is reached twice.
    if ((current & WGF_UPDATE) && manager->mUpdateCount != mLastUpdatePass)
    {
        mLastUpdatePass = manager->mUpdateCount;
        Update();
    }
    WalkChildren(flags, [flags](Widget* child) { child->UpdateTree(flags); });
}

void WidgetContainer::UpdateF(float) {}

void WidgetContainer::UpdateFTree(LayerFlags* flags, float scaleFactor)
{
    FlagWordsScope scope(flags, mFlagChange);
    if (!mManager)
        return;
    if (flags->Current() & WGF_UPDATE)
        UpdateF(scaleFactor);
    WalkChildren(flags,
                 [flags, scaleFactor](Widget* child) { child->UpdateFTree(flags, scaleFactor); });
}

void WidgetContainer::Draw(Graphics*) {}

void WidgetContainer::DrawTree(LayerFlags* flags, Graphics* g)
{
    WidgetManager* manager = mManager;
    // When this container's priority exceeds mMinOverlayPriority, the manager draws its pending
    // overlays first, passing this priority.
    if (manager && mPriority > manager->mMinOverlayPriority)
        manager->DrawPendingOverlays(mPriority);
    FlagWordsScope scope(flags, mFlagChange);
    const int current = flags->Current();
    if (mClip && (current & WGF_CLIP))
        g->ClipRect(0, 0, mWidth, mHeight);
    // A childless container draws without saving the graphics state, since no child could see its
    // changes.
    if (mChildren.empty())
    {
        if (current & WGF_DRAW)
            Draw(g);
        return;
    }
    if (current & WGF_DRAW)
    {
        // The state scope keeps Draw's colour, font and clip changes from reaching the children.
        GraphicsStateScope state(g);
        Draw(g);
    }
    for (Widget* child : mChildren)
    {
        if (!child->mVisible)
            continue;
        if (manager && child == manager->mModalWidget)
            flags->mReachedModal = true;
        // Each child gets its own copy translated to its origin, so one child's translation never
        // moves the next.
        Graphics copy(*g);
        copy.Translate(child->mX, child->mY);
        child->DrawTree(flags, &copy);
        // Cleared after every drawn child, even when its draw flag was off; hidden children stay
        // dirty.
        child->mDirty = false;
    }
}

void WidgetContainer::BroadcastDisplayChange()
{
    OnDisplayChange();
    for (Widget* child : mChildren)
        child->BroadcastDisplayChange();
}

void WidgetContainer::OnDisplayChange() {}

Widget* WidgetContainer::FindChildAt(int x, int y, int flags, bool* found, int* outX, int* outY)
{
    // Children are tried from the last one, frontmost first.
    flags = mFlagChange.Apply(flags);
    WidgetManager* manager = mManager;
    bool belowModal = false;
    for (ChildList::reverse_iterator it = mChildren.rbegin(); it != mChildren.rend(); ++it)
    {
        Widget* c = *it;
        int childFlags = c->mFlagChange.Apply(flags);
        // Children listed before the modal widget get the manager's below-modal flag change.
        if (belowModal && manager)
            childFlags = manager->mBelowModalChange.Apply(childFlags);
        if ((childFlags & WGF_MOUSE) && c->mVisible)
        {
            const int lx = x - c->mX;
            const int ly = y - c->mY;
            bool inner = false;
            // Descendants are tried first, so a grandchild under the point wins over the child
            // itself.
            if (Widget* w = c->FindChildAt(lx, ly, childFlags, &inner, outX, outY))
            {
                if (found)
                    *found = true;
                return w;
            }
            // The inner bounds are tested in the parent's coordinates and AcceptsPoint in the
            // child's own. A child that is not mouse-visible is skipped here, though its children
            // were still tried above.
            if (c->mMouseVisible && c->GetInnerBounds().Contains(x, y) && c->AcceptsPoint(lx, ly))
            {
                if (outX)
                    *outX = lx;
                if (outY)
                    *outY = ly;
                if (found)
                    *found = true;
                return c;
            }
        }
        if (manager && c == manager->mModalWidget)
            belowModal = true;
    }
    // On a miss, found is set to false and the outputs are left untouched.
    if (found)
        *found = false;
    return nullptr;
}

} // namespace FrameworkX
