/*
 * Tests the slider, the scroll bar and its arrow buttons, the list widget with a linked column,
 * the check box and the hyperlink. ControlLog turns every listener call of these controls into a
 * string. Screen wraps a 200x200 WidgetManager and a WidgetInputHarness, resets the shared app
 * host's cursor and owns widgets built with Make. BarScreen and ListScreen add fixed layouts to
 * it, and BarScreen::Hold steps update passes and records when the value moves. The remaining
 * tests set fields directly and read rendered pixels or the font's text log.
 */
#include "widgets/widget_harness.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "widgets/xe_checkbox.h"
#include "widgets/xe_hyperlink.h"
#include "widgets/xe_list_widget.h"
#include "widgets/xe_scrollbar.h"
#include "widgets/xe_slider.h"
#include "widgets/xe_widget_app_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace FrameworkX;
using xetest::Fill;
using xetest::LoggingFont;
using xetest::Render;
using xetest::WidgetInputHarness;

namespace
{

using Log = std::vector<std::string>;

// %g prints at most six significant digits without trailing zeros, so 0.51 logs as "0.51" and 1 as
// "1", and tiny floating-point error does not show in the log.
std::string Num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Logs every listener call of the controls.
class ControlLog : public ButtonListener,
                   public SliderListener,
                   public ScrollListener,
                   public ListListener,
                   public CheckboxListener
{
public:
    Log mLog;

    void ButtonClicked(int id) override { mLog.push_back("clicked " + std::to_string(id)); }
    void SliderValueChanged(int id, double value) override
    {
        mLog.push_back("slider " + std::to_string(id) + " " + Num(value));
    }
    void ScrollPositionChanged(int id, double position) override
    {
        mLog.push_back("scroll " + std::to_string(id) + " " + Num(position));
    }
    void ListItemClicked(int id, int index, int count) override
    {
        mLog.push_back("item " + std::to_string(id) + " " + std::to_string(index) + " " +
                       std::to_string(count));
    }
    void ListRemoved(int id) override { mLog.push_back("removed " + std::to_string(id)); }
    void ListHighlightChanged(int id, int oldIndex, int newIndex) override
    {
        mLog.push_back("hilite " + std::to_string(id) + " " + std::to_string(oldIndex) + " " +
                       std::to_string(newIndex));
    }
    void CheckboxToggled(int id, bool state) override
    {
        mLog.push_back("check " + std::to_string(id) + " " + std::to_string(state));
    }

    // Returns the entries so far and leaves mLog empty, so the next comparison sees only what
    // later steps logged.
    Log Take()
    {
        Log out;
        out.swap(mLog);
        return out;
    }
};

// A 200x200 manager fed by input scripts (WidgetInputHarness::Run).
class Screen
{
public:
    // The default app host is shared by all tests; setting its cursor to pointer gives each test's
    // cursor checks a known start.
    Screen() : mHarness(mManager)
    {
        mManager.SetCoordinateMapping(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
        GetDefaultWidgetAppHost().mCursor = CURSOR_POINTER;
    }
    // The body runs before the members are destroyed: the children leave the tree before mWidgets
    // frees them. Clearing mWidgetManager keeps the shared host from pointing at this manager
    // after it is gone; ColumnAndScrollBarFollowTheList sets it.
    ~Screen()
    {
        mManager.RemoveAllChildren(false, true);
        GetDefaultWidgetAppHost().mWidgetManager = nullptr;
    }

    // A widget that lives as long as the screen and leaves the tree first.
    template <typename T, typename... Args> T* Make(Args&&... args)
    {
        // The unique_ptr keeps the widget alive until ~Screen has removed it from the manager.
        mWidgets.emplace_back(new T(std::forward<Args>(args)...));
        return static_cast<T*>(mWidgets.back().get());
    }

    void Run(const std::string& script) { mHarness.Run(script); }

    static int Cursor() { return GetDefaultWidgetAppHost().mCursor; }

    WidgetManager mManager;
    WidgetInputHarness mHarness;
    ControlLog mListener;
    std::vector<std::unique_ptr<Widget>> mWidgets;
};

// Each channel within one.
bool Near(uint32_t a, uint32_t b)
{
    // Compares the blue, green and red bytes only; the top byte is ignored.
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

// --- Slider -------------------------------------------------------------------

TEST(Slider, ValueFromDragsAndClicks)
{
    // The slider lies at (10, 10), 110 long; the thumb is 10 long, so the
    // value is the thumb's offset over 100.
    struct Case
    {
        const char* name;
        bool horizontal;
        int thumbLength;
        const char* script;
        Log reports;
        double value;
    };
    // Value = (thumb start − 10) / 100. A click at 65 centres the 10-long thumb there: start 60,
    // value 0.5, reported on release. Dragging from 15 (on the thumb) reports 0.5 and 0.51, clamps
    // at 1; the move to 310 leaves 1 and logs nothing, and the release logs 1 again. A thumb 110
    // long has no travel, so only the release reports 0.
    const Case cases[] = {
        {"click beside the thumb: it jumps, the release reports",
         true,
         10,
         "d 65 15; u 65 15",
         {"slider 3 0.5"},
         0.5},
        {"drag: every change, then the release",
         true,
         10,
         "d 15 15; m 65 15; m 66 15; m 300 15; m 310 15; u 310 15",
         {"slider 3 0.5", "slider 3 0.51", "slider 3 1", "slider 3 1"},
         1.0},
        {"drag below 0 changes nothing", true, 10, "d 15 15; m 5 15; u 5 15", {"slider 3 0"}, 0.0},
        {"vertical",
         false,
         10,
         "d 15 65; u 15 65; d 15 65; m 15 40; u 15 40",
         {"slider 3 0.5", "slider 3 0.25", "slider 3 0.25"},
         0.25},
        {"a thumb as long as the track stays put",
         true,
         110,
         "d 50 15; m 90 15; u 90 15",
         {"slider 3 0"},
         0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Screen s;
        MemoryImage track;
        MemoryImage thumb;
        Fill(track, 30, 4, {0xFF0000});
        if (c.horizontal)
            Fill(thumb, c.thumbLength, 6, {0x00FF00});
        else
            Fill(thumb, 6, c.thumbLength, {0x00FF00});
        // Made through the screen so it is removed from the manager before it is freed.
        Slider& slider = *s.Make<Slider>(&track, &thumb, 3, &s.mListener);
        slider.mHorizontal = c.horizontal;
        if (c.horizontal)
            slider.Resize(10, 10, 110, 10);
        else
            slider.Resize(10, 10, 10, 110);
        s.mManager.AddChild(&slider);
        s.Run(c.script);
        EXPECT_EQ(s.mListener.mLog, c.reports);
        EXPECT_DOUBLE_EQ(slider.mValue, c.value);
        // Every script ends with a release, which must end the drag and give the pointer cursor
        // back.
        EXPECT_FALSE(slider.mDragging);
        EXPECT_EQ(Screen::Cursor(), CURSOR_POINTER);
    }
}

TEST(Slider, CursorShowsTheThumb)
{
    Screen s;
    MemoryImage thumb;
    Fill(thumb, 10, 6, {0x00FF00});
    // A null track image is accepted; only the thumb matters for the cursor.
    Slider& slider = *s.Make<Slider>(nullptr, &thumb, 3, &s.mListener);
    slider.Resize(10, 10, 110, 10);
    s.mManager.AddChild(&slider);
    s.Run("m 15 15");
    EXPECT_EQ(Screen::Cursor(), CURSOR_DRAGGING);
    s.Run("m 50 15");
    EXPECT_EQ(Screen::Cursor(), CURSOR_POINTER);
    s.Run("m 15 15; d 15 15; m 150 150"); // left while dragging: it stays
    EXPECT_EQ(Screen::Cursor(), CURSOR_DRAGGING);
    s.Run("u 150 150");
    EXPECT_EQ(Screen::Cursor(), CURSOR_POINTER);

    // SetValue clamps to 0..1.
    slider.SetValue(-1);
    EXPECT_EQ(slider.mValue, 0);
    slider.SetValue(2);
    EXPECT_EQ(slider.mValue, 1);
}

TEST(Slider, DrawsTrackEndsTiledMiddleAndThumb)
{
    MemoryImage track;
    MemoryImage thumb;
    // A 30-wide track in three colours: 10-pixel left end, middle and right end.
    Fill(track, 30, 4, {0xFF0000, 0x00FF00, 0x0000FF});
    Fill(thumb, 5, 2, {0xFFFF00});
    Slider slider(&track, &thumb, 1, nullptr);
    slider.mWidth = 35;
    slider.mHeight = 6;
    slider.SetValue(1);
    // At width 35 the two ends take 10 each and the middle is tiled across the 15 between, as the
    // expected row shows. The 4-high track centred in 6 fills rows 1..4 and the 2-high thumb rows
    // 2..3. Value 1 puts the 5-wide thumb at 35 − 5 = 30.
    const std::vector<uint32_t> px = Render(slider, 35, 6);
    std::string row; // the track's first row (y 1), which the thumb misses
    for (int x = 0; x < 35; ++x)
    {
        const uint32_t p = px[35 + x];
        row += p == 0xFF0000 ? 'R' : p == 0x00FF00 ? 'G' : p == 0x0000FF ? 'B' : '?';
    }
    EXPECT_EQ(row, "RRRRRRRRRRGGGGGGGGGGGGGGGBBBBBBBBBB");
    EXPECT_EQ(px[0], 0x102030u);           // the track is centred: row 0 stays
    EXPECT_EQ(px[3 * 35 + 32], 0xFFFF00u); // thumb at x 30, y 2..3
}

// --- Scroll bar ----------------------------------------------------------------

TEST(Scrollbar, ThumbGeometry)
{
    // A 120-long bar with 10-pixel buttons: the track is 100.
    struct Case
    {
        bool horizontal;
        double max, page, value;
        int size, position;
        bool disabled;
    };
    // The thumb is track × page / max long: 100 × 10 / 100 = 10. It starts after the 10-pixel
    // arrow at 10 + value / (max − page) × (track − thumb), so 90 gives 100 and 45 gives 55. With
    // max 1000 the 1-pixel result is raised to 8. Max equal to page fills the track; max below
    // page gives no thumb; both disable the bar and its arrows.
    const Case cases[] = {
        {false, 10, 10, 0, 100, 10, true},  // fills the track, at its start
        {false, 100, 10, 0, 10, 10, false}, // 100 pixels for 100, 10 shown
        {false, 100, 10, 90, 10, 100, false},
        {false, 100, 10, 45, 10, 55, false},
        {true, 100, 10, 90, 10, 100, false},
        {false, 1000, 10, 0, 8, 10, false}, // never shorter than 8
        {false, 5, 10, 0, 0, 10, true},     // less than a page: no thumb
        {false, 0, 0, 0, 100, 10, true},    // nothing at all
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.max << "/" << c.page << "@" << c.value
                                        << (c.horizontal ? " horizontal" : ""));
        // Orientation is set before the resize and page before maximum, in the order BarScreen
        // uses too.
        ScrollbarWidget bar(6, nullptr);
        bar.SetHorizontal(c.horizontal);
        if (c.horizontal)
            bar.ResizeScrollbar(0, 0, 120, 10);
        else
            bar.ResizeScrollbar(0, 0, 10, 120);
        bar.SetPageSize(c.page);
        bar.SetMaxValue(c.max);
        bar.SetValue(c.value);
        EXPECT_EQ(bar.GetTrackSize(), 100);
        EXPECT_EQ(bar.GetThumbSize(), c.size);
        EXPECT_EQ(bar.GetThumbPosition(), c.position);
        EXPECT_EQ(bar.mDisabled, c.disabled);
        EXPECT_EQ(bar.mUpButton->mDisabled, c.disabled);
        EXPECT_EQ(bar.mDownButton->mDisabled, c.disabled);
        // The down (or right) arrow sits in the last 10 pixels of the 120.
        EXPECT_EQ(bar.mDownButton->GetBounds(),
                  c.horizontal ? Rect(110, 0, 10, 10) : Rect(0, 110, 10, 10));
    }
}

TEST(Scrollbar, ReportsAndClamping)
{
    struct Case
    {
        const char* name;
        double start;
        std::function<void(ScrollbarWidget&)> act;
        Log reports;
        double value;
    };
    // The value is kept within 0..max − page, here 0..90. A clamped SetValue reports twice, as the
    // expected logs show. Lowering max to 40 pulls 50 back to 40 − 10 = 30 with one report; a
    // larger max leaves 50 alone. GoToBottom goes to 90.
    const Case cases[] = {
        {"inside", 0, [](ScrollbarWidget& b) { b.SetValue(50); }, {"scroll 6 50"}, 50},
        {"beyond max - page: reported twice",
         0,
         [](ScrollbarWidget& b) { b.SetValue(200); },
         {"scroll 6 90", "scroll 6 90"},
         90},
        {"below 0: reported twice",
         50,
         [](ScrollbarWidget& b) { b.SetValue(-5); },
         {"scroll 6 0", "scroll 6 0"},
         0},
        {"a smaller maximum pulls the value back once",
         50,
         [](ScrollbarWidget& b) { b.SetMaxValue(40); },
         {"scroll 6 30"},
         30},
        {"a larger one changes nothing",
         50,
         [](ScrollbarWidget& b) { b.SetMaxValue(200); },
         {},
         50},
        {"to the bottom", 0, [](ScrollbarWidget& b) { b.GoToBottom(); }, {"scroll 6 90"}, 90},
        {"a thumb that fills the track cannot be moved",
         0,
         [](ScrollbarWidget& b)
         {
             b.SetMaxValue(10);
             b.SetThumbPosition(50);
         },
         {},
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControlLog log;
        ScrollbarWidget bar(6, &log);
        bar.ResizeScrollbar(0, 0, 10, 120);
        bar.SetPageSize(10);
        bar.SetMaxValue(100);
        // Set directly so the starting value produces no report.
        bar.mValue = c.start;
        c.act(bar);
        EXPECT_EQ(log.mLog, c.reports);
        EXPECT_EQ(bar.mValue, c.value);
    }

    ScrollbarWidget bar(6, nullptr);
    bar.SetPageSize(10);
    bar.SetMaxValue(100);
    // max − page is 90; the expected results count 89 as the bottom and 88 as not.
    bar.SetValue(89);
    EXPECT_TRUE(bar.AtBottom());
    bar.SetValue(88);
    EXPECT_FALSE(bar.AtBottom());
}

TEST(Scrollbar, HidesWhileNothingScrolls)
{
    ScrollbarWidget bar(6, nullptr);
    EXPECT_TRUE(bar.mVisible);
    // Max and page are both 0 here, so nothing scrolls and the bar and both arrows hide.
    bar.SetInvisibleIfNoScroll(true);
    EXPECT_FALSE(bar.mVisible || bar.mUpButton->mVisible || bar.mDownButton->mVisible);
    bar.SetPageSize(10);
    bar.SetMaxValue(100);
    EXPECT_TRUE(bar.mVisible && bar.mUpButton->mVisible && bar.mDownButton->mVisible);
    EXPECT_FALSE(bar.mDisabled);
    bar.SetMaxValue(10);
    EXPECT_FALSE(bar.mVisible || bar.mUpButton->mVisible || bar.mDownButton->mVisible);
}

// A bar at (0, 0, 10, 120) in a manager, max 100, page 10.
class BarScreen : public Screen
{
public:
    // The arrows cover y 0..9 and 110..119 and the track y 10..109; at value 0 the thumb covers
    // 10..19.
    BarScreen() : mBar(6, &mListener)
    {
        mBar.ResizeScrollbar(0, 0, 10, 120);
        mBar.SetPageSize(10);
        mBar.SetMaxValue(100);
        mManager.AddChild(&mBar);
    }
    ~BarScreen() { mManager.RemoveAllChildren(false, true); }

    // Runs n update passes; the pass numbers (from 1) after which the value
    // changed, with the new value.
    std::map<int, double> Hold(int n)
    {
        std::map<int, double> changes;
        for (int i = 1; i <= n; ++i)
        {
            const double before = mBar.mValue;
            mManager.RunUpdatePass();
            if (mBar.mValue != before)
                changes[i] = mBar.mValue;
        }
        return changes;
    }

    ScrollbarWidget mBar;
};

TEST(Scrollbar, ArrowRepeatsFromThe25thUpdate)
{
    BarScreen s;
    // (5, 115) is on the down arrow.
    s.Run("m 5 115; d 5 115");
    EXPECT_EQ(s.mBar.mValue, 1); // the press steps at once
    // After the immediate step the first repeat waits until pass 25, then comes every pass.
    EXPECT_EQ(s.Hold(27), (std::map<int, double>{{25, 2}, {26, 3}, {27, 4}}));
    s.Run("m 50 50"); // off the arrow: no more steps
    EXPECT_TRUE(s.Hold(5).empty());
    // Back on the arrow with the button still down, the repeat resumes at once, with no new
    // 25-pass wait.
    s.Run("m 5 115");
    EXPECT_EQ(s.Hold(2), (std::map<int, double>{{1, 5}, {2, 6}}));
    s.Run("u 5 115");
    EXPECT_TRUE(s.Hold(30).empty());

    s.Run("m 5 5; d 5 5; u 5 5"); // the up arrow
    EXPECT_EQ(s.mBar.mValue, 5);
}

TEST(Scrollbar, TrackPagesUntilTheThumbReachesTheMouse)
{
    // A press after the thumb pages forward by 10 and sets mPressMode 2; one before it sets 1; 0
    // means no track press.
    BarScreen s;
    // The thumb covers 10..19; the press at 100 lies after it.
    s.Run("m 5 100; d 5 100");
    EXPECT_EQ(s.mBar.mValue, 10);
    EXPECT_EQ(s.mBar.mPressMode, 2);
    // First repeat at the 25th update, then every 5th, until the thumb
    // (at value 90: 100..109) is under the mouse.
    EXPECT_EQ(s.Hold(100),
              (std::map<int, double>{
                  {25, 20}, {30, 30}, {35, 40}, {40, 50}, {45, 60}, {50, 70}, {55, 80}, {60, 90}}));
    // Paging stopped once the thumb reached 100..109 under the mouse, so the mode has gone back to
    // 0.
    EXPECT_EQ(s.mBar.mPressMode, 0);
    s.Run("u 5 100");

    s.Run("m 5 30; d 5 30"); // before the thumb: one page back
    // At value 90 the thumb covers 100..109, so a press at 30 lies before it and pages back to 80.
    EXPECT_EQ(s.mBar.mValue, 80);
    EXPECT_EQ(s.mBar.mPressMode, 1);
    s.Run("u 5 30");
    EXPECT_EQ(s.mBar.mPressMode, 0);
}

TEST(Scrollbar, ThumbDrag)
{
    BarScreen s;
    // The press at 15 grabs the thumb at 10..19 and the move drags it 45 pixels.
    s.Run("m 5 15; d 5 15; m 5 60");
    // Thumb moved by 45 of a 90-pixel travel: half of max - page.
    EXPECT_EQ(s.mBar.mValue, 45);
    EXPECT_TRUE(s.mBar.mThumbDragging);
    s.Run("m 5 500");
    // Dragging far past the end clamps at max − page.
    EXPECT_EQ(s.mBar.mValue, 90);
    // After the release, moving the mouse no longer moves the value.
    s.Run("u 5 500; m 5 60");
    EXPECT_FALSE(s.mBar.mThumbDragging);
    EXPECT_EQ(s.mBar.mValue, 90);
}

TEST(Scrollbar, DrawShowsThePagingSide)
{
    ScrollbarWidget bar(6, nullptr);
    bar.ResizeScrollbar(0, 0, 10, 120);
    bar.SetPageSize(10);
    bar.SetMaxValue(100);
    bar.SetValue(40); // thumb at 50..59
    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        bar.mPressMode = mode;
        const std::vector<uint32_t> px = Render(bar, 10, 120);
        // y 30 lies before the thumb and y 80 after it; only the side of the current press mode is
        // drawn dark.
        EXPECT_EQ(px[30 * 10 + 5], mode == 1 ? 0x303030u : 0xE8E8E8u);
        EXPECT_EQ(px[55 * 10 + 5], 0xD4D4D4u); // thumb face
        EXPECT_EQ(px[52 * 10 + 1], 0xFFFFFFu); // its light edge
        EXPECT_EQ(px[80 * 10 + 5], mode == 2 ? 0x303030u : 0xE8E8E8u);
    }
}

TEST(Scrollbar, ArrowButtonsPoint)
{
    // 10x10 arrows: rows of 1, 3, 5, 7 pixels; the tip pixel and the end of
    // the widest row.
    struct Case
    {
        const char* name;
        int id, type;
        bool horizontal, pressed, disabled;
        int tipX, tipY, baseX, baseY;
        uint32_t colour;
    };
    // Type 1 points up whatever the id; type 3 points left even on a vertical button. Pressed
    // shifts the arrow one pixel right and down. Disabled arrows draw grey 0x848484.
    const Case cases[] = {
        {"up", 0, 0, false, false, false, 4, 3, 1, 6, 0},
        {"down", 1, 0, false, false, false, 4, 6, 1, 3, 0},
        {"down, pressed: one pixel right and down", 1, 0, false, true, false, 5, 7, 2, 4, 0},
        {"type 1 points up whatever the id", 1, 1, false, false, false, 4, 3, 1, 6, 0},
        {"left", 0, 0, true, false, false, 3, 4, 6, 1, 0},
        {"right", 1, 0, true, false, false, 6, 4, 3, 1, 0},
        {"type 3 is horizontal, left", 1, 3, false, false, false, 3, 4, 6, 1, 0},
        {"disabled arrows are grey", 1, 0, false, false, true, 4, 6, 1, 3, 0x848484},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScrollbuttonWidget button(nullptr, c.id);
        button.mWidth = 10;
        button.mHeight = 10;
        button.mArrowType = c.type;
        button.mHorizontal = c.horizontal;
        button.mIsDown = button.mIsOver = c.pressed;
        button.mDisabled = c.disabled;
        const std::vector<uint32_t> px = Render(button, 10, 10);
        EXPECT_EQ(px[c.tipY * 10 + c.tipX], c.colour);
        EXPECT_EQ(px[c.baseY * 10 + c.baseX], c.colour);
        // Beside the tip the face shows.
        const int sideX = c.horizontal || c.type == 3 ? c.tipX : c.tipX - 1;
        const int sideY = c.horizontal || c.type == 3 ? c.tipY - 1 : c.tipY;
        EXPECT_EQ(px[sideY * 10 + sideX], 0xD4D4D4u);
    }
}

// --- List ---------------------------------------------------------------------

// A list (id 5) with a linked column (id 7), both logging to one listener.
class Columns
{
public:
    // mFont is declared first, so both lists receive a built font. Linking runs both ways, and the
    // tests below show changes made through either list reaching the other.
    Columns() : mFont(nullptr), mList(5, &mFont, &mLog), mColumn(7, &mFont, &mLog)
    {
        mList.mChild = &mColumn;
        mColumn.mParent = &mList;
    }

    LoggingFont mFont;
    ControlLog mLog;
    ListWidget mList;
    ListWidget mColumn;
};

TEST(ListWidget, SortedInsertionAndLinkedColumns)
{
    Columns c;
    c.mList.SetColorAt(ListWidget::COLOR_TEXT, Color(255, 0, 0));
    // AddLine with true returns the sorted insertion index: "c" goes before "m", a second "m"
    // after the first, and "B" before "c" by byte value.
    EXPECT_EQ(c.mList.AddLine("m", true), 0);
    EXPECT_EQ(c.mList.AddLine("t", true), 1);
    EXPECT_EQ(c.mList.AddLine("c", true), 0);
    EXPECT_EQ(c.mList.AddLine("m", true), 2);    // after the equal line
    EXPECT_EQ(c.mList.AddLine("B", true), 0);    // byte order: capitals first
    // Added through the column, the line is appended at 5, and every other row shows "-" in the
    // list that did not supply its text.
    EXPECT_EQ(c.mColumn.AddLine("x", false), 5); // appended; the text goes in the column
    EXPECT_EQ(c.mList.mLines, (std::vector<std::string>{"B", "c", "m", "m", "t", "-"}));
    EXPECT_EQ(c.mColumn.mLines, (std::vector<std::string>{"-", "-", "-", "-", "-", "x"}));
    // Each line takes the colour of the list it was added through.
    EXPECT_EQ(c.mColumn.mLineColors[0], Color(255, 0, 0));
    EXPECT_EQ(c.mColumn.mLineColors[5], Color(0, 0, 0));
    EXPECT_EQ(c.mList.GetLineIdx("m"), 2);
    EXPECT_EQ(c.mList.GetLineIdx("zz"), -1);

    c.mList.SetColor("t", Color(0, 0, 255));
    EXPECT_EQ(c.mColumn.mLineColors[4], Color(0, 0, 255));
    c.mList.SetLineColor(99, Color(1, 1, 1)); // outside: ignored

    // The expected lines show -1 changes nothing, while removing row 1 through the column also
    // removes "c" from the list.
    c.mList.RemoveLine(-1);
    c.mColumn.RemoveLine(1);
    EXPECT_EQ(c.mList.mLines, (std::vector<std::string>{"B", "m", "m", "t", "-"}));
    EXPECT_EQ(c.mColumn.mLines.size(), 5u);
    // The selection is mirrored into the linked column.
    c.mList.SetSelect(2);
    EXPECT_EQ(c.mColumn.mSelectIdx, 2);
    // RemoveAll through the column also clears the list's lines and colours and resets its
    // selection to -1.
    c.mColumn.RemoveAll();
    EXPECT_TRUE(c.mList.mLines.empty() && c.mList.mLineColors.empty());
    EXPECT_EQ(c.mList.mSelectIdx, -1);
    EXPECT_TRUE(c.mLog.mLog.empty()); // none of this is reported
}

TEST(ListWidget, Sort)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> lines, column;
        bool ascending, fromChild;
        int minKey;
        std::vector<std::string> sorted, sortedColumn;
    };
    // With a minimum key length of 3, "9", "10" and "100" sort as numbers. Equal list keys are
    // ordered by the column's key, or the column's key leads when mSortFromChild is set. Every
    // row's column entry moves with its line, and equal keys keep their order.
    const Case cases[] = {
        {"descending reverses distinct keys",
         {"b", "a", "c"},
         {"1", "2", "3"},
         false,
         false,
         0,
         {"c", "b", "a"},
         {"3", "1", "2"}},
        {"byte order, shorter first",
         {"9", "100", "10"},
         {"", "", ""},
         true,
         false,
         0,
         {"10", "100", "9"},
         {"", "", ""}},
        {"padded keys sort as numbers",
         {"9", "100", "10"},
         {"", "", ""},
         true,
         false,
         3,
         {"9", "10", "100"},
         {"", "", ""}},
        {"the column's key follows",
         {"a", "a", "b"},
         {"2", "1", "0"},
         true,
         false,
         0,
         {"a", "a", "b"},
         {"1", "2", "0"}},
        {"or leads",
         {"a", "a", "b"},
         {"2", "1", "0"},
         true,
         true,
         0,
         {"b", "a", "a"},
         {"0", "1", "2"}},
        {"equal keys keep their order",
         {"x", "x", "x"},
         {"", "", ""},
         true,
         false,
         0,
         {"x", "x", "x"},
         {"", "", ""}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Columns c;
        for (size_t i = 0; i < k.lines.size(); ++i)
        {
            c.mList.AddLine(k.lines[i], false);
            c.mColumn.SetLine(static_cast<int>(i), k.column[i]);
            // Colours travel with their lines.
            c.mList.SetLineColor(static_cast<int>(i), Color(static_cast<int>(i), 0, 0));
        }
        c.mList.mMinSortKeyLength = k.minKey;
        c.mList.mSortFromChild = k.fromChild;
        c.mList.Sort(k.ascending);
        EXPECT_EQ(c.mList.mLines, k.sorted);
        EXPECT_EQ(c.mColumn.mLines, k.sortedColumn);
        for (size_t i = 0; i < k.lines.size(); ++i)
        {
            // The red channel gives where line i started; the text found there must be the text
            // now at i.
            const size_t from = static_cast<size_t>(c.mList.mLineColors[i].mRed);
            EXPECT_EQ(k.lines[from], c.mList.mLines[i]);
            EXPECT_EQ(c.mColumn.mLineColors[i].mRed, c.mList.mLineColors[i].mRed);
        }
    }
}

// A list at (0, 0, 100, 48) with lines "l0".."l19", its column beside it and
// a scroll bar (id 6) that the list listens to.
class ListScreen : public Screen
{
public:
    // Lines sit at y 4 + 10 × index from the top row shown, so the page is (48 − 8) / 10 = 4
    // lines. The list is the bar's listener, and 20 lines give the bar max 20.
    ListScreen()
        : mFont(nullptr), mList(5, &mFont, &mListener), mColumn(7, &mFont, nullptr), mBar(6, &mList)
    {
        mList.mChild = &mColumn;
        mColumn.mParent = &mList;
        mList.mScrollbar = &mBar;
        mBar.ResizeScrollbar(100, 0, 10, 48);
        mList.Resize(0, 0, 100, 48);
        mColumn.Resize(110, 0, 50, 48);
        for (int i = 0; i < 20; ++i)
            mList.AddLine("l" + std::to_string(i), false);
        mManager.AddChild(&mList);
        mManager.AddChild(&mColumn);
        mManager.AddChild(&mBar);
        mManager.SetFocusWidget(&mList);
    }
    ~ListScreen() { mManager.RemoveAllChildren(false, true); }

    LoggingFont mFont;
    ListWidget mList;
    ListWidget mColumn;
    ScrollbarWidget mBar;
};

TEST(ListWidget, HoverClickAndWheel)
{
    ListScreen s;
    EXPECT_EQ(s.mList.mPageSize, 4); // (48 - 8) / 10
    EXPECT_EQ(s.mBar.mMaxValue, 20);
    EXPECT_EQ(s.mBar.mPageSize, 4);

    s.Run("m 50 25; d 50 25; u 50 25");
    EXPECT_EQ(s.mListener.Take(), (Log{"hilite 5 -1 2", "item 5 2 1"}));
    EXPECT_EQ(s.mColumn.mHiliteIdx, 2);
    EXPECT_EQ(Screen::Cursor(), CURSOR_HAND);

    s.Run("w -1"); // five lines on; the column follows the list
    EXPECT_EQ(s.mList.mPosition, 5);
    EXPECT_EQ(s.mColumn.mPosition, 5);
    s.Run("m 50 26; rd 50 26; ru 50 26");
    EXPECT_EQ(s.mListener.Take(), (Log{"hilite 5 2 7", "item 5 7 1"}));

    s.Run("w -3"); // a step is five lines, however many notches
    EXPECT_EQ(s.mList.mPosition, 10);
    s.Run("w -1; w -1");
    EXPECT_EQ(s.mList.mPosition, 16); // max - page
    s.Run("w 1");
    EXPECT_EQ(s.mList.mPosition, 11);
    // From 11, three upward steps reach 0 and stop there.
    s.Run("w 1; w 1; w 1");
    EXPECT_EQ(s.mList.mPosition, 0);

    s.mList.mPosition = 0.5; // fractional: pixel row 10 is 0.6 of a line in
    s.Run("m 50 10");
    EXPECT_EQ(s.mList.mHiliteIdx, 1);
    s.Run("m 150 150; m 50 47"); // left; then below the last line shown
    EXPECT_EQ(s.mListener.Take(), (Log{"hilite 5 7 1", "hilite 5 1 -1", "hilite 5 -1 4"}));
    EXPECT_EQ(Screen::Cursor(), CURSOR_HAND);
    s.mList.mHandOverLines = false;
    s.Run("m 50 35");
    EXPECT_EQ(Screen::Cursor(), CURSOR_POINTER);

    s.mManager.RemoveChild(&s.mList);
    // The expected log shows removal moving the highlight from 4 to 3, then to -1, before the
    // removed report.
    EXPECT_EQ(s.mListener.Take(), (Log{"hilite 5 4 3", "hilite 5 3 -1", "removed 5"}));
}

TEST(ListWidget, ColumnAndScrollBarFollowTheList)
{
    for (bool withManager : {false, true})
    {
        SCOPED_TRACE(withManager);
        ListScreen s;
        Widget other;
        s.mManager.AddChild(&other);
        if (withManager)
            GetDefaultWidgetAppHost().mWidgetManager = &s.mManager;
        // Before this, the order is list, column, bar, other. With the host pointing at this
        // manager, the bar and column follow the list to the top; without it only the list moves.
        s.mManager.MoveChildToTop(&s.mList);
        std::vector<Widget*> order(s.mManager.mChildren.begin(), s.mManager.mChildren.end());
        if (withManager)
            EXPECT_EQ(order, (std::vector<Widget*>{&other, &s.mList, &s.mBar, &s.mColumn}));
        else
            EXPECT_EQ(order, (std::vector<Widget*>{&s.mColumn, &s.mBar, &other, &s.mList}));
        s.mManager.RemoveChild(&other);
    }
}

TEST(ListWidget, Draw)
{
    struct Case
    {
        const char* name;
        int justify;
        bool hiliteBar;
        Log text;
        bool barUnderHovered;
    };
    // Lines at y 4, 14, 24; baselines 8 lower. Line 0 red, 1 selected, 2
    // hovered.
    const Case cases[] = {
        {"left", 0, false, {"a@4,12 ff0000", "bb@4,22 ffffff", "c@4,32 00c000"}, false},
        {"centred", 1, false, {"a@27,12 ff0000", "bb@24,22 ffffff", "c@27,32 00c000"}, false},
        {"right", 2, true, {"a@50,12 ff0000", "bb@44,22 ffffff", "c@50,32 00c000"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Log log;
        LoggingFont font(&log);
        ListWidget list(5, &font, nullptr);
        list.Resize(0, 0, 60, 48);
        list.AddLine("a", false);
        list.AddLine("bb", false);
        list.AddLine("c", false);
        list.SetLineColor(0, Color(255, 0, 0));
        list.SetColorAt(ListWidget::COLOR_BKG, Color(1, 2, 3));
        list.SetSelect(1);
        list.mHiliteIdx = 2;
        list.mJustify = c.justify;
        list.mHiliteBar = c.hiliteBar;
        const std::vector<uint32_t> px = Render(list, 60, 48);
        EXPECT_EQ(log, c.text);
        EXPECT_EQ(px[0], 0xFFFFFFu);            // outline
        EXPECT_EQ(px[5 * 60 + 30], 0x010203u);  // background
        EXPECT_EQ(px[15 * 60 + 30], 0x000080u); // selection bar of line 1
        EXPECT_EQ(px[25 * 60 + 30], c.barUnderHovered ? 0x000080u : 0x010203u);
    }
    Log log;
    LoggingFont font(&log);
    ListWidget list(5, &font, nullptr);
    // An empty list is 16 wide; "abc" adds 3 × 6 = 18, giving 34. Two lines give 8 + 2 × 10 = 28
    // high.
    EXPECT_EQ(list.GetOptimalWidth(), 16);
    list.AddLine("abc", false);
    list.AddLine("a", false);
    EXPECT_EQ(list.GetOptimalWidth(), 34);
    EXPECT_EQ(list.GetOptimalHeight(), 28);
}

// --- Check box ----------------------------------------------------------------

TEST(Checkbox, AnyClickToggles)
{
    for (bool withListener : {true, false})
    {
        SCOPED_TRACE(withListener);
        Screen s;
        Checkbox& box =
            *s.Make<Checkbox>(nullptr, nullptr, 4, withListener ? &s.mListener : nullptr);
        box.Resize(10, 10, 12, 12);
        s.mManager.AddChild(&box);
        s.Run("m 15 15");
        EXPECT_EQ(Screen::Cursor(), CURSOR_HAND);
        // Left and right clicks both toggle the box.
        s.Run("d 15 15; u 15 15");
        EXPECT_TRUE(box.IsChecked());
        s.Run("rd 15 15; ru 15 15");
        EXPECT_FALSE(box.IsChecked());
        // The second argument decides the report: the first call logs nothing, the second logs
        // "check 4 0" even with no change of state.
        box.SetChecked(true, false);
        box.SetChecked(false, true);
        EXPECT_EQ(s.mListener.mLog,
                  withListener ? (Log{"check 4 1", "check 4 0", "check 4 0"}) : Log{});
    }
}

TEST(Checkbox, Looks)
{
    enum Kind
    {
        PLAIN,
        IMAGES,
        CELS,
        ONE_IMAGE
    };
    struct Case
    {
        const char* name;
        Kind kind;
        bool checked;
        uint32_t at00, at22;
    };
    // CELS passes only the unchecked image, so both cels come from that sheet and checked shows
    // its blue half. ONE_IMAGE passes only a checked image and draws nothing over the 0x102030
    // background.
    const Case cases[] = {
        {"plain box", PLAIN, false, 0xFFFFFF, 0x505050},
        {"plain box, checked: a cross", PLAIN, true, 0xFFFFFF, 0xFFFF00},
        {"two images", IMAGES, false, 0xFF0000, 0xFF0000},
        {"two images, checked", IMAGES, true, 0x00FF00, 0x00FF00},
        {"cels of the unchecked image", CELS, true, 0x0000FF, 0x0000FF},
        {"cels, unchecked", CELS, false, 0xFF0000, 0xFF0000},
        {"one image without cels draws nothing", ONE_IMAGE, true, 0x102030, 0x102030},
    };
    MemoryImage red, green, sheet;
    Fill(red, 6, 6, {0xFF0000});
    Fill(green, 6, 6, {0x00FF00});
    Fill(sheet, 12, 6, {0xFF0000, 0x0000FF});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Image* unchecked = c.kind == IMAGES ? &red : c.kind == CELS ? &sheet : nullptr;
        Image* checked = c.kind == IMAGES || c.kind == ONE_IMAGE ? &green : nullptr;
        Checkbox box(unchecked, checked, 4, nullptr);
        box.mWidth = 6;
        box.mHeight = 6;
        if (c.kind == CELS)
        {
            box.mUncheckedCel = Rect(0, 0, 6, 6);
            box.mCheckedCel = Rect(6, 0, 6, 6);
        }
        box.SetChecked(c.checked, false);
        const std::vector<uint32_t> px = Render(box, 6, 6);
        EXPECT_EQ(px[0], c.at00);
        // Lines may round a channel by one.
        EXPECT_TRUE(Near(px[2 * 6 + 2], c.at22)) << std::hex << px[2 * 6 + 2];
    }
}

// --- Hyperlink ----------------------------------------------------------------

TEST(Hyperlink, DrawsUnderlinedLabel)
{
    struct Case
    {
        bool over;
        int underline;
        const char* text;
        std::vector<uint32_t> rows; // x 10, y 15..18
    };
    // 40x20, "link" 24 wide: x 8; baseline (8 + 20) / 2 - 1 = 13; underline
    // from 13 + 3.
    const Case cases[] = {
        {false, 1, "link@8,13 0000ff", {0x102030, 0x0000FF, 0x102030, 0x102030}},
        {true, 2, "link@8,13 ff0000", {0x102030, 0xFF0000, 0xFF0000, 0x102030}},
        {true, 0, "link@8,13 ff0000", {0x102030, 0x102030, 0x102030, 0x102030}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Log log;
        LoggingFont font(&log);
        HyperlinkWidget link(nullptr, 2);
        link.mWidth = 40;
        link.mHeight = 20;
        link.mLabel = "link";
        link.SetFont(&font);
        link.mColor = Color(0, 0, 255);
        link.mOverColor = Color(255, 0, 0);
        link.mUnderlineSize = c.underline;
        link.mIsOver = c.over;
        const std::vector<uint32_t> px = Render(link, 40, 20);
        EXPECT_EQ(log, (Log{c.text}));
        std::vector<uint32_t> rows;
        for (int y = 15; y <= 18; ++y)
            rows.push_back(px[y * 40 + 10]);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(Hyperlink, HandCursorAndClick)
{
    Screen s;
    LoggingFont font(nullptr);
    HyperlinkWidget& link = *s.Make<HyperlinkWidget>(&s.mListener, 2);
    link.SetFont(&font);
    link.Resize(20, 20, 40, 20);
    s.mManager.AddChild(&link);
    // Hovering over the link shows the hand cursor.
    s.Run("m 30 30");
    EXPECT_EQ(Screen::Cursor(), CURSOR_HAND);
    // After the click and the move off the link, the cursor is back to pointer and exactly one
    // click was reported.
    s.Run("d 30 30; u 30 30; m 100 100");
    EXPECT_EQ(Screen::Cursor(), CURSOR_POINTER);
    EXPECT_EQ(s.mListener.mLog, (Log{"clicked 2"}));
}

} // namespace
