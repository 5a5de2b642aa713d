/*
 * Tests the widget tree: z-ordered child lists, the update walk, invalidation and redraw, layout
 * and drawing helpers, hit testing, mouse capture, focus, modality, and key, wheel and cursor
 * handling. WidgetTree owns LoggingWidgets under one manager mapped one-to-one over 200 x 200.
 * Each LoggingWidget appends lines beginning with its name to a shared log, and Take drains that
 * log, so each check compares only the events since the previous Take. Input tests feed platform
 * messages through WidgetInputHarness; the rest call manager and widget methods directly.
 */
#include "widgets/widget_harness.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "widgets/xe_widget_app_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace FrameworkX;
using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using platform::WM_MOUSEMOVE;
using platform::WM_RBUTTONDOWN;
using platform::WM_RBUTTONUP;
using xetest::LoggingFont;
using xetest::LoggingWidget;
using xetest::WidgetInputHarness;

namespace
{

using Log = std::vector<std::string>;

// A manager with named top-level widgets, owned by the fixture.
class WidgetTree
{
public:
    // An identity mapping, so mouse coordinates equal manager coordinates throughout the tests.
    WidgetTree() { mManager.SetCoordinateMapping(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200)); }
    // The destructor body runs before the members are destroyed, so every widget is detached and
    // deferred deletes are flushed before mWidgets frees the widgets and before the manager goes.
    ~WidgetTree()
    {
        mManager.RemoveAllChildren(false, true);
        GetDefaultWidgetAppHost().FlushDeferredDeletes();
    }

    // Creates the widget without attaching it; tests use such widgets as references that are not
    // in the tree.
    LoggingWidget* Make(const std::string& name, int x, int y, int w, int h, int z = 0)
    {
        mWidgets.emplace_back(new LoggingWidget(&mLog, name, x, y, w, h));
        mWidgets.back()->mZOrder = z;
        return mWidgets.back().get();
    }
    LoggingWidget* Add(WidgetContainer* parent, const std::string& name, int x, int y, int w, int h,
                       int z = 0)
    {
        LoggingWidget* widget = Make(name, x, y, w, h, z);
        parent->AddChild(widget);
        return widget;
    }

    // The swap leaves mLog empty, so the next Take returns only newer lines.
    Log Take()
    {
        Log out;
        out.swap(mLog);
        return out;
    }

    WidgetManager mManager;
    Log mLog;
    std::vector<std::unique_ptr<LoggingWidget>> mWidgets;
};

// Concatenates the children's names in list order, where the first name is the bottom of the
// drawing order.
std::string Order(WidgetContainer& c)
{
    std::string s;
    for (Widget* w : c.mChildren)
        s += static_cast<LoggingWidget*>(w)->mName;
    return s;
}

// --- Z-order ---------------------------------------------------------------

TEST(WidgetContainer, ZOrderInsertsAndMoves)
{
    struct Case
    {
        const char* name;
        // Children made as name:z pairs, added in order, then the operation.
        std::vector<std::pair<std::string, int>> children;
        std::function<void(WidgetTree&, std::map<std::string, LoggingWidget*>&)> op;
        const char* expected;
    };
    // In "behind a higher reference", S has z 1, so A cannot go behind it and lands at the end of
    // its own z 0 group, after B. With an unknown reference, A likewise goes to the end of its
    // group.
    const Case cases[] = {
        {"equal z keeps insertion order", {{"A", 0}, {"B", 0}, {"C", 0}}, nullptr, "ABC"},
        {"to bottom",
         {{"A", 0}, {"B", 0}, {"C", 0}},
         [](WidgetTree& t, auto& w) { t.mManager.MoveChildToBottom(w["C"]); },
         "CAB"},
        {"lower z goes first", {{"A", 0}, {"B", 0}, {"C", 0}, {"D", -1}}, nullptr, "DABC"},
        {"higher z stays above", {{"X", 1}, {"A", 0}, {"B", 0}}, nullptr, "ABX"},
        {"to top stops below higher z",
         {{"A", 0}, {"B", 0}, {"X", 1}},
         [](WidgetTree& t, auto& w) { t.mManager.MoveChildToTop(w["A"]); },
         "BAX"},
        // The reference has a higher z-order: A lands after its own z group.
        {"behind a higher reference",
         {{"A", 0}, {"B", 0}, {"R", 1}, {"S", 1}},
         [](WidgetTree& t, auto& w) { t.mManager.MoveChildBehind(w["A"], w["S"]); },
         "BARS"},
        {"behind an equal reference",
         {{"A", 0}, {"B", 0}, {"C", 0}},
         [](WidgetTree& t, auto& w) { t.mManager.MoveChildBehind(w["C"], w["B"]); },
         "ACB"},
        {"in front of",
         {{"A", 0}, {"B", 0}, {"C", 0}},
         [](WidgetTree& t, auto& w) { t.mManager.MoveChildInFront(w["A"], w["B"]); },
         "BAC"},
        {"in front of the last",
         {{"A", 0}, {"B", 0}, {"C", 0}},
         [](WidgetTree& t, auto& w) { t.mManager.MoveChildInFront(w["A"], w["C"]); },
         "BCA"},
        {"unknown reference inserts from the end",
         {{"A", 0}, {"B", 0}, {"C", 0}},
         [](WidgetTree& t, auto& w) { t.mManager.MoveChildBehind(w["A"], w["Z"]); },
         "BCA"},
        {"added twice stays once",
         {{"A", 0}, {"B", 0}},
         [](WidgetTree& t, auto& w) { t.mManager.AddChild(w["A"]); },
         "AB"},
        {"not a child: nothing",
         {{"A", 0}, {"B", 0}},
         [](WidgetTree& t, auto& w) { t.mManager.MoveChildToTop(w["Z"]); },
         "AB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WidgetTree t;
        std::map<std::string, LoggingWidget*> w;
        for (const auto& child : c.children)
            w[child.first] = t.Add(&t.mManager, child.first, 0, 0, 10, 10, child.second);
        // Z is made but never added, for the cases that need a widget that is not a child.
        w["Z"] = t.Make("Z", 0, 0, 10, 10);
        if (c.op)
            c.op(t, w);
        EXPECT_EQ(Order(t.mManager), c.expected);
    }
}

TEST(WidgetContainer, IsBehindFollowsDrawingOrder)
{
    WidgetTree t;
    LoggingWidget* a = t.Add(&t.mManager, "A", 0, 0, 10, 10);
    LoggingWidget* a1 = t.Add(a, "a1", 0, 0, 5, 5);
    LoggingWidget* b = t.Add(&t.mManager, "B", 0, 0, 10, 10);
    LoggingWidget* loose = t.Make("L", 0, 0, 1, 1);
    // Drawing order is depth-first: A, then its child a1, then B. So a1 is behind B, and a parent
    // is behind its own child. L, outside the tree, counts as in front of B.
    EXPECT_TRUE(t.mManager.IsBehind(a1, b)); // a child of a lower widget is drawn first
    EXPECT_FALSE(t.mManager.IsBehind(b, a1));
    EXPECT_TRUE(t.mManager.IsBehind(a, a1));
    EXPECT_TRUE(t.mManager.IsBehind(b, loose));
    EXPECT_FALSE(t.mManager.IsBehind(loose, b));
}

// --- Update walk -----------------------------------------------------------

TEST(WidgetContainer, UpdateWalkSurvivesChangesFromInsideUpdate)
{
    struct Case
    {
        const char* name;
        std::function<void(LoggingWidget* self, WidgetContainer* parent,
                           std::map<std::string, LoggingWidget*>& w)>
            bUpdate;
        const char* firstPass;
        const char* secondPass;
    };
    const Case cases[] = {
        {"removes itself",
         [](LoggingWidget* self, WidgetContainer* parent, auto&) { parent->RemoveChild(self); },
         "ABCD", "ACD"},
        // Visited again at the top, but Update runs once per pass.
        {"moves itself to the top",
         [](LoggingWidget* self, WidgetContainer* parent, auto&) { parent->MoveChildToTop(self); },
         "ABCD", "ACDB"},
        {"moves itself to the bottom",
         [](LoggingWidget* self, WidgetContainer* parent, auto&)
         { parent->MoveChildToBottom(self); },
         "ABCD", "BACD"},
        {"removes the next sibling",
         [](LoggingWidget*, WidgetContainer* parent, auto& w) { parent->RemoveChild(w["C"]); },
         "ABD", "ABD"},
        {"removes a visited sibling",
         [](LoggingWidget*, WidgetContainer* parent, auto& w) { parent->RemoveChild(w["A"]); },
         "ABCD", "BCD"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WidgetTree t;
        LoggingWidget* panel = t.Add(&t.mManager, "P", 0, 0, 100, 100);
        std::map<std::string, LoggingWidget*> w;
        for (const char* n : {"A", "B", "C", "D"})
            w[n] = t.Add(panel, n, 0, 0, 10, 10);
        // Each child has a child of its own: it must be walked exactly once too.
        for (const char* n : {"A", "B", "C", "D"})
            t.Add(w[n], std::string(n) + "k", 0, 0, 1, 1);
        // The operation runs only during B's first update; the second pass shows the order it left
        // behind.
        bool once = false;
        w["B"]->mOnUpdate = [&](LoggingWidget* self)
        {
            if (once)
                return;
            once = true;
            c.bUpdate(self, panel, w);
        };
        for (const char* expected : {c.firstPass, c.secondPass})
        {
            t.Take();
            t.mManager.RunUpdatePass();
            std::string updated;
            std::map<std::string, int> counts;
            // Only "update" lines count. A two-letter grandchild must come after its parent's
            // update, and each widget may update at most once per pass, even when it has moved
            // later in the list.
            for (const std::string& line : t.Take())
            {
                const std::string name = line.substr(0, line.find(' '));
                if (line.find(" update") == std::string::npos)
                    continue;
                ++counts[name];
                if (name.size() == 1 && name != "P")
                    updated += name;
                if (name.size() == 2)
                {
                    EXPECT_EQ(counts[name.substr(0, 1)], 1) << name << " walked without parent";
                }
            }
            EXPECT_EQ(updated, expected);
            for (const auto& kv : counts)
                EXPECT_EQ(kv.second, 1) << kv.first;
        }
    }
}

TEST(WidgetContainer, SelfRemovalWithDeferredDeleteIsSafe)
{
    WidgetManager manager;
    Log log;
    auto* panel = new LoggingWidget(&log, "P", 0, 0, 50, 50);
    auto* doomed = new LoggingWidget(&log, "X", 0, 0, 10, 10);
    auto* after = new LoggingWidget(&log, "Y", 0, 0, 10, 10);
    manager.AddChild(panel);
    panel->AddChild(doomed);
    panel->AddChild(after);
    // The widget removes itself and defers its own deletion from inside its update. The walk must
    // still reach Y, and the memory must be freed only at the flush.
    doomed->mOnUpdate = [](LoggingWidget* self)
    {
        self->mParent->RemoveChild(self);
        GetWidgetAppHost()->DeferWidgetDelete(self);
    };
    manager.RunUpdatePass();
    EXPECT_EQ(Order(*panel), "Y");
    EXPECT_EQ(log.back(), "Y update");
    GetDefaultWidgetAppHost().FlushDeferredDeletes(); // deleted after the pass
    EXPECT_TRUE(GetDefaultWidgetAppHost().mDeferred.empty());
    manager.RemoveAllChildren(true, true);
}

TEST(WidgetContainer, AddingToANewParentTakesItFromTheOld)
{
    WidgetTree t;
    LoggingWidget* a = t.Add(&t.mManager, "A", 0, 0, 50, 50);
    LoggingWidget* b = t.Add(&t.mManager, "B", 60, 0, 50, 50);
    LoggingWidget* c = t.Add(a, "C", 0, 0, 10, 10);
    // AddChild on the new parent also removes the widget from the old one; the manager pointer is
    // unchanged because both parents share it.
    b->AddChild(c);
    EXPECT_FALSE(a->HasChild(c));
    EXPECT_TRUE(b->HasChild(c));
    EXPECT_EQ(c->mParent, b);
    EXPECT_EQ(c->mManager, &t.mManager);
}

// --- Invalidation and redraw -----------------------------------------------

TEST(WidgetManager, TranslucentAndOpaqueInvalidation)
{
    struct Case
    {
        const char* name;
        const char* invalidate;
        bool midNoCoverStop;
        const char* dirty; // in list order
    };
    // Layout: B at 0..100, M at 10..60, G at 20..40 (translucent), T at 30..70, F at 80..90, H
    // hidden over everything. With M's cover stop off, invalidating G reaches B, and redrawing B
    // pulls in F, which overlaps B and lies above it. Invalidating M marks only the siblings above
    // it that overlap M: G and T.
    const Case cases[] = {
        // Mid covers Glass's area: nothing below Mid is redrawn.
        {"translucent stops at an opaque cover", "G", false, "MGT"},
        {"no cover stop looks further down", "G", true, "BMGTF"},
        // Opaque: only the overlapping siblings above; Glass pulls in its cover.
        {"opaque spreads upwards", "M", false, "MGT"},
        {"top widget alone", "F", false, "F"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WidgetTree t;
        std::map<std::string, LoggingWidget*> w;
        w["B"] = t.Add(&t.mManager, "B", 0, 0, 100, 100);
        w["M"] = t.Add(&t.mManager, "M", 10, 10, 50, 50);
        w["G"] = t.Add(&t.mManager, "G", 20, 20, 20, 20);
        w["T"] = t.Add(&t.mManager, "T", 30, 30, 40, 40);
        w["F"] = t.Add(&t.mManager, "F", 80, 80, 10, 10);
        w["H"] = t.Add(&t.mManager, "H", 0, 0, 100, 100);
        w["G"]->mTranslucent = true;
        w["H"]->SetVisible(false);
        w["M"]->mNoCoverStop = c.midNoCoverStop;
        MemoryImage screen;
        screen.Allocate(200, 200);
        t.mManager.mScreenImage = &screen;
        // The first render draws everything; the manager's own dirty flag is then cleared by hand,
        // so the later assertion sees only what Invalidate sets.
        t.mManager.RenderDirty(); // start clean
        for (Widget* child : t.mManager.mChildren)
            ASSERT_FALSE(child->mDirty && child->mVisible);
        t.mManager.mDirty = false;
        t.Take();

        w[c.invalidate]->Invalidate();
        std::string dirty;
        for (Widget* child : t.mManager.mChildren)
            if (child->mDirty && child->mVisible)
                dirty += static_cast<LoggingWidget*>(child)->mName;
        EXPECT_EQ(dirty, c.dirty);
        EXPECT_TRUE(t.mManager.mDirty);

        // The redraw draws exactly the dirty visible widgets, bottom first.
        EXPECT_TRUE(t.mManager.RenderDirty());
        std::string drawn;
        for (const std::string& line : t.Take())
            drawn += line.substr(0, line.find(' '));
        EXPECT_EQ(drawn, c.dirty);
        // With nothing left dirty, a second render draws nothing and returns false.
        EXPECT_FALSE(t.mManager.RenderDirty());
    }
}

TEST(WidgetManager, RedrawTranslatesAndClipsEachSubtree)
{
    WidgetTree t;
    MemoryImage screen;
    screen.Allocate(64, 64);
    t.mManager.SetCoordinateMapping(Rect(0, 0, 64, 64), Rect(0, 0, 64, 64));
    t.mManager.mScreenImage = &screen;
    LoggingWidget* panel = t.Add(&t.mManager, "P", 10, 10, 20, 20);
    LoggingWidget* child = t.Add(panel, "C", 5, 5, 4, 4);
    // The child fills far past its bounds: the clip keeps it inside them.
    child->mOnDraw = [](LoggingWidget*, Graphics* g)
    {
        g->SetColor(Color(255, 0, 0));
        g->FillRect(-100, -100, 300, 300);
    };
    t.mManager.RenderDirty();
    uint32_t* bits = screen.GetBits();
    auto red = [&](int x, int y) { return (bits[y * 64 + x] & 0xFFFFFF) == 0xFF0000; };
    // Panel at 10 plus child at 5 puts the child's 4 x 4 area at 15..18, so 15 and 18 are red
    // while 14 and 19 are not.
    EXPECT_TRUE(red(15, 15));
    EXPECT_TRUE(red(18, 18));
    EXPECT_FALSE(red(14, 15));
    EXPECT_FALSE(red(19, 18));
    EXPECT_FALSE(child->mDirty);
}

TEST(WidgetManager, OverlaysDrawBeforeHigherPriorityOrAtTheEnd)
{
    for (int priority : {0, 1})
    {
        SCOPED_TRACE(priority);
        WidgetTree t;
        MemoryImage screen;
        screen.Allocate(32, 32);
        t.mManager.mScreenImage = &screen;
        LoggingWidget* a = t.Add(&t.mManager, "A", 0, 0, 10, 10);
        LoggingWidget* b = t.Add(&t.mManager, "B", 0, 0, 10, 10);
        b->mPriority = priority;
        // A queues an overlay while it draws. With B at priority 0 the overlay waits until the
        // end; with B at priority 1 it is drawn before B. Either way the queue empties and the
        // minimum priority resets to INT_MAX.
        a->mOnDraw = [](LoggingWidget* self, Graphics*) { self->QueueOverlay(); };
        t.mManager.RenderDirty();
        const Log expected =
            priority ? Log{"A draw", "A overlay", "B draw"} : Log{"A draw", "B draw", "A overlay"};
        EXPECT_EQ(t.Take(), expected);
        EXPECT_TRUE(t.mManager.mOverlays.empty());
        EXPECT_EQ(t.mManager.mMinOverlayPriority, INT_MAX);
    }
}

TEST(Widget, ResizeAndVisibilityInvalidateAndRefreshHover)
{
    WidgetTree t;
    MemoryImage screen;
    screen.Allocate(200, 200);
    t.mManager.mScreenImage = &screen;
    LoggingWidget* back = t.Add(&t.mManager, "B", 0, 0, 100, 100);
    LoggingWidget* w = t.Add(&t.mManager, "W", 0, 0, 10, 10);
    t.mManager.MouseMotion(5, 5);
    t.mManager.RenderDirty();
    t.Take();

    // Resize and ResizeTo with the current bounds must neither mark the widget dirty nor log
    // anything.
    w->Resize(0, 0, 10, 10); // unchanged: nothing
    w->ResizeTo(Rect(0, 0, 10, 10));
    EXPECT_FALSE(w->mDirty);
    EXPECT_EQ(t.Take(), Log{});

    w->Move(20, 0); // the old area is redrawn and the hover re-evaluated
    EXPECT_TRUE(w->mDirty);
    EXPECT_TRUE(back->mDirty);
    // After the move, W no longer lies under the resting mouse at 5,5, so hover moves to B, which
    // gets its move at local 5,5.
    EXPECT_EQ(t.Take(), (Log{"W leave", "B enter", "B move 5,5"}));
    t.mManager.RenderDirty();
    t.Take();

    // Hiding redraws what it covered, not itself.
    back->SetVisible(false);
    // The mouse was over B, so hiding it sends a leave. The redraw covers only W, the part of B's
    // area still shown.
    EXPECT_EQ(t.Take(), Log{"B leave"});
    EXPECT_TRUE(t.mManager.RenderDirty());
    EXPECT_EQ(t.Take(), Log{"W draw"});
}

TEST(Widget, LayoutRelativeAppliesBitsInOrder)
{
    struct Case
    {
        const char* name;
        bool refIsParent;
        int flags, dx, dy;
        Rect expected;
    };
    // Parent 200x100; sibling reference at (50, 50, 30, 30); target starts
    // at (5, 5, 20, 10).
    const Case cases[] = {
        {"parent size", true, 0x1 | 0x2, 0, 0, Rect(5, 5, 200, 100)},
        {"absolute position", true, 0x10 | 0x20, 3, 4, Rect(3, 4, 20, 10)},
        {"centred in the parent", true, 0x100000 | 0x200000, 0, 0, Rect(90, 45, 20, 10)},
        {"right of and below", false, 0x400 | 0x200, 2, 1, Rect(82, 81, 20, 10)},
        {"left of, bottoms aligned", false, 0x800 | 0x8000, 0, 0, Rect(30, 70, 20, 10)},
        {"left edges, stretched right", false, 0x1000 | 0x10000, 0, 0, Rect(50, 5, 30, 10)},
        {"zero size first, then above", false, 0x40 | 0x80 | 0x100, 0, -2, Rect(5, 48, 0, 0)},
        {"no-effect bits", true, 0x4 | 0x8, 9, 9, Rect(5, 5, 20, 10)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Widget parent;
        parent.mWidth = 200;
        parent.mHeight = 100;
        Widget ref;
        ref.mX = 50;
        ref.mY = 50;
        ref.mWidth = 30;
        ref.mHeight = 30;
        Widget target;
        target.mX = 5;
        target.mY = 5;
        target.mWidth = 20;
        target.mHeight = 10;
        parent.AddChild(&target);
        // With refIsParent, the target is laid out against its own parent; otherwise against the
        // detached sibling at (50, 50, 30, 30).
        LayoutRelative(c.refIsParent ? static_cast<WidgetContainer*>(&parent) : &ref, &target,
                       c.flags, c.dx, c.dy);
        EXPECT_EQ(target.GetBounds(), c.expected);
        parent.RemoveChild(&target);
    }
}

TEST(Widget, DigitsAndDigitStrip)
{
    Widget w;
    // Zero counts as one digit, and -5 also as one, so the sign adds no digit.
    const std::pair<int, int> digits[] = {{0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {-5, 1}};
    for (const auto& d : digits)
        EXPECT_EQ(w.CountDigits(d.first), d.second) << d.first;

    // Ten cels two pixels wide, cel d coloured with red = 20 * (d + 1).
    MemoryImage strip;
    strip.Allocate(20, 1);
    for (int x = 0; x < 20; ++x)
        strip.GetBits()[x] = 0xFF000000u | static_cast<uint32_t>((x / 2 + 1) * 20 << 16);
    strip.MarkBitsChanged();
    for (const auto& c : {std::make_pair(1203, std::vector<int>{1, 2, 0, 3}),
                          std::make_pair(0, std::vector<int>{0})})
    {
        MemoryImage target;
        target.Allocate(16, 1);
        Graphics g(&target);
        w.DrawDigitStrip(&g, c.first, 1, 0, &strip, 1);
        const uint32_t* bits = target.GetBits();
        std::vector<int> shown;
        // The strip is drawn from x 1; each cel is 2 pixels wide plus one empty column, so cel
        // starts are sampled every 3 pixels. The red value turns back into a digit by rounding (r
        // + 10) / 20 - 1.
        for (int x = 1; x < 16; x += 3)
            if (bits[x] >> 24)
            {
                EXPECT_EQ(bits[x], bits[x + 1]) << "cel " << x;
                shown.push_back((static_cast<int>((bits[x] >> 16) & 0xFF) + 10) / 20 - 1);
            }
        EXPECT_EQ(shown, c.second) << c.first;
        EXPECT_EQ(bits[3] >> 24, 0u); // the spacing column stays empty
    }
}

TEST(Widget, TextHelpers)
{
    Log log;
    LoggingFont font(&log);
    Widget w;
    w.mWidth = 100;
    Graphics g;
    EXPECT_EQ(w.DrawCenteredLine(&g, 20, "abcd"), Rect()); // no font: nothing
    g.SetFont(&font);
    g.SetColor(Color(0, 0, 255));

    // The font logs "text@x,y colour". The 24-wide text centres in 100 at (100 - 24) / 2 = 38; the
    // rectangle's top, 12, lies 8 above the baseline of 20.
    EXPECT_EQ(w.DrawCenteredLine(&g, 20, "abcd"), Rect(38, 12, 24, 10));
    EXPECT_EQ(
        w.DrawCenteredLineShadowed(&g, 20, "abcd", Color(255, 0, 0), Color(0, 0, 0), Point{-2, 3}),
        Rect(36, 12, 26, 13));
    EXPECT_EQ(log, (Log{"abcd@38,20 0000ff", "abcd@36,23 000000", "abcd@38,20 ff0000"}));

    // Tags follow the widgets' setting; the context keeps its own.
    log.clear();
    g.mColorTags = false;
    // The tag switches "b" to green even though the context's tags are off, while "a" keeps the
    // red left by the shadowed call. The result 12 equals b's x of 6 plus one more 6-wide
    // character.
    EXPECT_EQ(w.DrawTextJustified(&g, "a^00ff00^b", 0, 5, 60, 2, true, 0, -1), 12);
    EXPECT_EQ(log, (Log{"a@0,5 ff0000", "b@6,5 00ff00"}));
    EXPECT_FALSE(g.mColorTags);
}

// --- Hit tests ---------------------------------------------------------------

TEST(WidgetManager, DeepestHitWinsAndDisabledBlocks)
{
    struct Case
    {
        const char* name;
        std::function<void(std::map<std::string, LoggingWidget*>&)> setup;
        int x, y;
        const char* any;     // FindWidgetAt
        const char* enabled; // FindEnabledWidgetAt
        int lx, ly;
    };
    auto none = [](auto&) {};
    // Layout: P at 0..150, C at 10..30 inside it, G at 15..20 inside C, and Q at 100..150 above P.
    // Local coordinates subtract every ancestor's offset, so 16,16 on G gives 1,1. Q's left margin
    // of 30 moves its hit area to x 130, so 120 falls through to P.
    const Case cases[] = {
        {"grandchild", none, 16, 16, "G", "G", 1, 1},
        {"child", none, 12, 12, "C", "C", 2, 2},
        {"parent", none, 50, 50, "P", "P", 50, 50},
        {"sibling above", none, 120, 120, "Q", "Q", 20, 20},
        {"nothing", none, 190, 10, "", "", 0, 0},
        {"mouse-invisible child: its children still hit",
         [](auto& w) { w["C"]->mMouseVisible = false; }, 16, 16, "G", "G", 1, 1},
        {"mouse-invisible child itself falls through",
         [](auto& w) { w["C"]->mMouseVisible = false; }, 12, 12, "P", "P", 12, 12},
        {"rejected point falls through", [](auto& w) { w["G"]->mAccepts = false; }, 16, 16, "C",
         "C", 6, 6},
        {"hidden child", [](auto& w) { w["C"]->SetVisible(false); }, 16, 16, "P", "P", 16, 16},
        {"disabled child blocks its parent", [](auto& w) { w["C"]->SetDisabled(true); }, 12, 12,
         "C", "", 0, 0},
        {"margins shrink the hit area", [](auto& w) { w["Q"]->mMargins.mLeft = 30; }, 120, 120, "P",
         "P", 120, 120},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WidgetTree t;
        std::map<std::string, LoggingWidget*> w;
        w["P"] = t.Add(&t.mManager, "P", 0, 0, 150, 150);
        w["C"] = t.Add(w["P"], "C", 10, 10, 20, 20);
        w["G"] = t.Add(w["C"], "G", 5, 5, 5, 5);
        w["Q"] = t.Add(&t.mManager, "Q", 100, 100, 50, 50);
        c.setup(w);
        int lx = -1;
        int ly = -1;
        Widget* any = t.mManager.FindWidgetAt(c.x, c.y, nullptr, nullptr);
        // A disabled hit stops the search: FindWidgetAt still returns C, but the enabled search
        // returns nothing rather than C's parent.
        Widget* enabled = t.mManager.FindEnabledWidgetAt(c.x, c.y, &lx, &ly);
        EXPECT_EQ(any ? static_cast<LoggingWidget*>(any)->mName : "", c.any);
        EXPECT_EQ(enabled ? static_cast<LoggingWidget*>(enabled)->mName : "", c.enabled);
        if (enabled)
        {
            EXPECT_EQ(lx, c.lx);
            EXPECT_EQ(ly, c.ly);
        }
    }
}

TEST(WidgetManager, PressOnDisabledWidgetReachesNothing)
{
    WidgetTree t;
    WidgetInputHarness input(t.mManager);
    LoggingWidget* below = t.Add(&t.mManager, "P", 0, 0, 100, 100);
    LoggingWidget* off = t.Add(&t.mManager, "D", 10, 10, 20, 20);
    off->SetDisabled(true);
    input.Feed({WidgetInputHarness::Mouse(WM_MOUSEMOVE, 15, 15),
                WidgetInputHarness::Mouse(WM_LBUTTONDOWN, 15, 15),
                WidgetInputHarness::Mouse(WM_LBUTTONUP, 15, 15)});
    // The disabled widget lies over P, yet neither gets hover or press events, so the log stays
    // empty.
    EXPECT_EQ(t.Take(), Log{});
    EXPECT_FALSE(below->mIsOver);
    // Enabled again under the resting mouse: hovered at once.
    off->SetDisabled(false);
    EXPECT_EQ(t.Take(), (Log{"D enter", "D move 5,5"}));
}

// --- Mouse capture -----------------------------------------------------------

TEST(WidgetManager, CaptureAcrossLeaveAndRelease)
{
    WidgetTree t;
    WidgetInputHarness input(t.mManager);
    t.Add(&t.mManager, "A", 0, 0, 50, 50);
    t.Add(&t.mManager, "B", 60, 0, 50, 50);
    using H = WidgetInputHarness;
    // The press captures the system mouse; the moves and the release below go to A even when they
    // are outside it.
    input.Feed({H::Mouse(WM_MOUSEMOVE, 10, 10), H::Mouse(WM_LBUTTONDOWN, 10, 10)});
    EXPECT_TRUE(input.mSystemCapture);
    input.Feed({H::Mouse(WM_MOUSEMOVE, 70, 10), H::Mouse(WM_MOUSEMOVE, 20, 20),
                H::Mouse(WM_MOUSEMOVE, 80, 10), H::Mouse(WM_LBUTTONUP, 80, 10)});
    EXPECT_FALSE(input.mSystemCapture);
    // A release outside is preceded by a drag at the release point. Only after the capture ends is
    // hover re-evaluated, so B is entered at local 80 - 60 = 20.
    const Log expected = {
        "A enter",      "A move 10,10", "A down 10,10 1",
        "A drag 70,10", "A leave", // dragged outside: hover lost, B not entered
        "A drag 20,20", "A enter", // back over it
        "A drag 80,10", "A leave",      "A drag 80,10",
        "A up 80,10 1", // released outside, still to A
        "B enter",      "B move 20,10",
    };
    EXPECT_EQ(t.Take(), expected);
}

TEST(WidgetManager, SecondButtonGoesToTheCaptureUntilBothAreUp)
{
    WidgetTree t;
    WidgetInputHarness input(t.mManager);
    LoggingWidget* a = t.Add(&t.mManager, "A", 0, 0, 50, 50);
    t.Add(&t.mManager, "B", 60, 0, 50, 50);
    using H = WidgetInputHarness;
    // The right press over B goes to A, which holds the capture. The capture lasts until neither
    // button is held.
    input.Feed({H::Mouse(WM_LBUTTONDOWN, 10, 10), H::Mouse(WM_RBUTTONDOWN, 70, 5)});
    t.Take();
    input.Feed(H::Mouse(WM_LBUTTONUP, 70, 5));
    EXPECT_TRUE(input.mSystemCapture); // right still held
    EXPECT_EQ(t.mManager.mCaptureWidget, a);
    input.Feed(H::Mouse(WM_RBUTTONUP, 70, 5));
    EXPECT_FALSE(input.mSystemCapture);
    EXPECT_EQ(t.mManager.mCaptureWidget, nullptr);
    EXPECT_FALSE(a->mIsDown);

    // The right press went to A in A's coordinates.
    t.Take();
    input.Feed({H::Mouse(WM_LBUTTONDOWN, 10, 10), H::Mouse(WM_RBUTTONDOWN, 70, 5)});
    // The log shows the right button as -1 and the left as 1. 70,5 is in A's coordinates, which
    // equal the screen's since A is at the origin.
    EXPECT_EQ(t.Take().back(), "A down 70,5 -1");
}

TEST(WidgetManager, RemovingTheCaptureReleasesItsButtons)
{
    WidgetTree t;
    WidgetInputHarness input(t.mManager);
    LoggingWidget* a = t.Add(&t.mManager, "A", 0, 0, 50, 50);
    input.Feed({WidgetInputHarness::Mouse(WM_LBUTTONDOWN, 10, 10),
                WidgetInputHarness::Mouse(WM_RBUTTONDOWN, 12, 10)});
    t.Take();
    t.mManager.RemoveChild(a);
    // Removal sends the hover leave, then a release for each held button at the last mouse point,
    // then clears the capture and the hover.
    EXPECT_EQ(t.Take(), (Log{"A leave", "A up 12,10 1", "A up 12,10 -1"}));
    EXPECT_EQ(t.mManager.mCaptureButtons, 0);
    EXPECT_EQ(t.mManager.mOverWidget, nullptr);
}

// --- Focus, modality, keys -----------------------------------------------------

TEST(WidgetManager, ModalPushAndPopRestoreFocus)
{
    WidgetTree t;
    WidgetInputHarness input(t.mManager);
    using H = WidgetInputHarness;
    LoggingWidget* field = t.Add(&t.mManager, "F", 0, 0, 50, 50);
    field->mWantsFocus = true;
    // mWantsFocus makes a click give the widget focus.
    input.Feed({H::Mouse(WM_LBUTTONDOWN, 5, 5), H::Mouse(WM_LBUTTONUP, 5, 5)});
    EXPECT_EQ(t.mManager.mFocusWidget, field);

    LoggingWidget* dialog = t.Add(&t.mManager, "D", 100, 100, 50, 50);
    t.Take();
    // Pushing the modal takes both hover and focus from the field below; PopModal later hands the
    // focus back.
    t.mManager.PushModalDefault(dialog);
    EXPECT_EQ(t.Take(), (Log{"F leave", "F blur"}));
    EXPECT_EQ(t.mManager.mFocusWidget, nullptr);

    // Below the modal widget nothing takes the mouse, but it still updates.
    input.Feed({H::Mouse(WM_LBUTTONDOWN, 5, 5), H::Mouse(WM_LBUTTONUP, 5, 5)});
    // Widgets below the modal ignore the mouse but still update.
    t.mManager.RunUpdatePass();
    EXPECT_EQ(t.Take(), (Log{"F update", "D update"}));
    input.Feed(H::Mouse(WM_LBUTTONDOWN, 110, 110));
    input.Feed(H::Mouse(WM_LBUTTONUP, 110, 110));
    EXPECT_EQ(t.Take(),
              (Log{"D enter", "D move 10,10", "D down 10,10 1", "D drag 10,10", "D up 10,10 1"}));

    t.mManager.PopModal(dialog);
    EXPECT_EQ(t.Take(), (Log{"F focus"}));
    EXPECT_EQ(t.mManager.mFocusWidget, field);
    EXPECT_EQ(t.mManager.mModalWidget, nullptr);
    EXPECT_TRUE(t.mManager.mModalStack.empty());
}

TEST(WidgetManager, PopModalUnwindsEntriesOfRemovedDialogs)
{
    WidgetTree t;
    LoggingWidget* field = t.Add(&t.mManager, "F", 0, 0, 50, 50);
    t.mManager.SetFocusWidget(field);
    LoggingWidget* first = t.Add(&t.mManager, "D1", 60, 0, 50, 50);
    LoggingWidget* second = t.Add(&t.mManager, "D2", 60, 60, 50, 50);
    t.mManager.PushModalDefault(first);
    t.mManager.PushModalDefault(second);
    // Only the topmost entry can be popped, so popping first here leaves both entries in place.
    t.mManager.PopModal(first); // not the last entry: nothing
    EXPECT_EQ(t.mManager.mModalStack.size(), 2u);
    t.mManager.RemoveChild(first);
    t.Take();
    // Popping second also unwinds the entry of first, which is no longer in the tree, and restores
    // focus from the bottom of the stack.
    t.mManager.PopModal(second);
    EXPECT_TRUE(t.mManager.mModalStack.empty());
    EXPECT_EQ(t.mManager.mModalWidget, nullptr);
    EXPECT_EQ(t.mManager.mBelowModalChange.mRemove, 0);
    EXPECT_EQ(t.mManager.mFocusWidget, field);
    EXPECT_EQ(t.Take(), Log{"F focus"});
}

TEST(WidgetManager, LosingAppFocusSendsKeyUpsForHeldKeys)
{
    WidgetTree t;
    WidgetInputHarness input(t.mManager);
    using H = WidgetInputHarness;
    LoggingWidget* field = t.Add(&t.mManager, "F", 0, 0, 50, 50);
    t.mManager.SetFocusWidget(field);
    input.Feed({H::Key('A', true), H::Key(platform::VK_SHIFT, true), H::Key('B', true),
                H::Key('B', false)});
    t.Take();
    input.Feed(H::Activate(false));
    // Key-ups go only to keys still held: Shift (16), then 'A' (65), in the order the log shows; B
    // was already released. Then the focus widget is blurred.
    EXPECT_EQ(t.Take(), (Log{"F keyup 16", "F keyup 65", "F blur"}));
    EXPECT_FALSE(t.mManager.IsKeyDown('A'));
    EXPECT_FALSE(t.mManager.mHasFocus);
    input.Feed(H::Activate(false)); // already inactive: nothing
    input.Feed(H::Activate(true));
    EXPECT_EQ(t.Take(), Log{"F focus"});
}

TEST(WidgetManager, TabTraversalAndCtrlTab)
{
    using platform::VK_CONTROL;
    using platform::VK_SHIFT;
    using platform::VK_TAB;
    using H = WidgetInputHarness;
    struct Case
    {
        const char* name;
        std::vector<platform::MessageRecord> input;
        bool defaultTab;
        Log expected;
    };
    // A's tab links lead to B (next) and Z (previous). Tab's key-down reaches A before the focus
    // moves, so the character and the key-up then go to B.
    const Case cases[] = {
        {"tab moves to the next",
         {H::Key(VK_TAB, true), H::Char(9), H::Key(VK_TAB, false)},
         false,
         {"A keydown 9", "A blur", "B focus", "B char 9", "B keyup 9"}},
        {"shift+tab moves to the previous",
         {H::Key(VK_SHIFT, true), H::Key(VK_TAB, true)},
         false,
         {"A keydown 16", "A keydown 9", "A blur", "Z focus"}},
        // The focus still moves; the character goes to the default-tab widget
        // and the Tab key-up is swallowed.
        {"ctrl+tab",
         {H::Key(VK_CONTROL, true), H::Key(VK_TAB, true), H::Char(9), H::Key(VK_TAB, false),
          H::Key(VK_CONTROL, false)},
         true,
         {"A keydown 17", "A keydown 9", "A blur", "B focus", "T char 9", "B keyup 17"}},
        {"ctrl+tab without a default-tab widget drops the character",
         {H::Key(VK_CONTROL, true), H::Key(VK_TAB, true), H::Char(9)},
         false,
         {"A keydown 17", "A keydown 9", "A blur", "B focus"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WidgetTree t;
        WidgetInputHarness input(t.mManager);
        LoggingWidget* a = t.Add(&t.mManager, "A", 0, 0, 10, 10);
        LoggingWidget* b = t.Add(&t.mManager, "B", 20, 0, 10, 10);
        LoggingWidget* z = t.Add(&t.mManager, "Z", 40, 0, 10, 10);
        LoggingWidget* tab = t.Add(&t.mManager, "T", 60, 0, 10, 10);
        a->mTabNext = b;
        a->mTabPrev = z;
        if (c.defaultTab)
            t.mManager.mDefaultTabWidget = tab;
        t.mManager.SetFocusWidget(a);
        t.Take();
        input.Feed(c.input);
        EXPECT_EQ(t.Take(), c.expected);
    }
}

TEST(WidgetManager, WheelNotchesGoToTheFocusWidget)
{
    WidgetTree t;
    WidgetInputHarness input(t.mManager);
    input.Feed(WidgetInputHarness::Wheel(120)); // no focus widget: nothing
    LoggingWidget* field = t.Add(&t.mManager, "F", 0, 0, 10, 10);
    t.mManager.SetFocusWidget(field);
    t.Take();
    // Each delta is divided by 120 and truncated toward zero: 240 gives 2, -120 gives -1, 119
    // gives 0, and -360 gives -3.
    for (int delta : {240, -120, 119, -360})
        input.Feed(WidgetInputHarness::Wheel(delta));
    EXPECT_EQ(t.Take(), (Log{"F wheel 2", "F wheel -1", "F wheel 0", "F wheel -3"}));
}

TEST(WidgetManager, MouseMappingIsIntegerAndMultipliesFirst)
{
    struct Case
    {
        Rect window, game;
        int x, y, ex, ey;
    };
    // The mapping is (x - window.x) * game.w / window.w + game.x, multiplied before dividing.
    // Traces: 1001 * 1024 / 2048 = 500; (131 - 128) * 1024 / 768 = 4; 512 * 960 / 1024 + 32 = 512;
    // -1 * 10 / 3 truncates to -3.
    const Case cases[] = {
        {Rect(0, 0, 2048, 1536), Rect(0, 0, 1024, 768), 1001, 1001, 500, 500},
        {Rect(128, 0, 768, 768), Rect(0, 0, 1024, 768), 131, 2, 4, 2},
        {Rect(0, 0, 1024, 768), Rect(32, 16, 960, 736), 512, 384, 512, 384},
        {Rect(0, 0, 3, 3), Rect(0, 0, 10, 10), -1, -1, -3, -3}, // truncates toward zero
        {Rect(), Rect(), 17, 23, 17, 23},                       // no mapping yet
    };
    for (const Case& c : cases)
    {
        WidgetManager m;
        // The fifth case sets no mapping, and coordinates must pass through unchanged.
        if (c.window.mWidth > 0)
            m.SetCoordinateMapping(c.window, c.game);
        int x = c.x;
        int y = c.y;
        m.MapMouseCoords(&x, &y);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
    }
    WidgetManager m;
    m.SetCoordinateMapping(Rect(0, 0, 1024, 768), Rect(32, 16, 960, 736));
    // The manager's size follows the window rectangle, not the smaller game rectangle.
    EXPECT_EQ(m.mWidth, 1024);
    EXPECT_EQ(m.mHeight, 768);
}

TEST(WidgetManager, HandCursorFollowsHover)
{
    struct RecordingHost : DefaultWidgetAppHost
    {
        std::vector<int> cursors;
        void ChangeCursor(int cursor) override { cursors.push_back(cursor); }
    } host;
    WidgetManager m(&host);
    Log log;
    LoggingWidget link(&log, "L", 0, 0, 10, 10);
    link.mHandCursor = true;
    m.AddChild(&link);
    // Hovering the link asks the host for the hand cursor; moving off it asks for the pointer
    // again.
    m.MouseMotion(5, 5);
    m.MouseMotion(50, 50);
    EXPECT_EQ(host.cursors, (std::vector<int>{CURSOR_HAND, CURSOR_POINTER}));
    // link lives on the stack, so it is detached before it and the manager go out of scope.
    m.RemoveChild(&link);
}

TEST(WidgetManager, PopupGoesAwayOnAPressOutsideIt)
{
    WidgetTree t;
    LoggingWidget* popup = t.Add(&t.mManager, "U", 0, 0, 20, 20);
    t.mManager.mPopup = popup;
    t.mManager.MouseDown(10, 10, 1);
    t.mManager.MouseUp(10, 10, 1);
    EXPECT_TRUE(t.mManager.HasChild(popup));
    // A press outside the popup removes it from the manager and clears mPopup; the earlier press
    // inside left it alone.
    t.mManager.MouseDown(50, 50, 1);
    EXPECT_FALSE(t.mManager.HasChild(popup));
    EXPECT_EQ(t.mManager.mPopup, nullptr);
}

} // namespace
