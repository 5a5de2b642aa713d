#include "widgets/widget_harness.h"

#include "graphics/xe_memory_image.h"
#include "platform/random.h"
#include "widgets/mv_widget_button.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace FrameworkX;
using xetest::Fill;
using xetest::LoggingFont;
using xetest::Render;
using xetest::WidgetInputHarness;

namespace
{

using Log = std::vector<std::string>;

constexpr uint32_t kBackground = 0x102030;
// The board's three swing frames, 40 x 20 each, and its highlight.
constexpr uint32_t kFrames[3] = {0x600000, 0x006000, 0x000060};
constexpr uint32_t kHighlight = 0x202020;

// The menu: hears hover and clicks; as the owner it gives the images and
// logs the sounds in the same list.
class Menu : public ButtonListener, public MvWidgetButtonHost
{
public:
    Menu()
    {
        mStrip.Allocate(120, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 120; ++x)
                mStrip.GetBits()[y * 120 + x] = 0xFF000000u | kFrames[x / 40];
        mStrip.mCols = 3;
        mStrip.MarkBitsChanged();
        mStrip.UpdateAlphaFlags();
        Fill(mHighlight, 40, 20, {kHighlight});
    }

    Image* FindButtonImage(const std::string& id) override
    {
        if (id == "MV_IMG_BOARD")
            return &mStrip;
        if (id == "MV_IMG_BOARD_HILITE")
            return &mHighlight;
        throw std::runtime_error("Image resource not found: " + id);
    }
    void PlayHoverSound(const std::string& id) override { mLog.push_back("sound " + id); }

    void ButtonPressed(int id) override { mLog.push_back("pressed " + std::to_string(id)); }
    void ButtonClicked(int id) override { mLog.push_back("clicked " + std::to_string(id)); }
    void ButtonHoverStart(int id) override { mLog.push_back("start " + std::to_string(id)); }
    void ButtonHoverEnd(int id) override { mLog.push_back("end " + std::to_string(id)); }

    MemoryImage mStrip;
    MemoryImage mHighlight;
    Log mLog;
};

// A diamond touching the middle of each side of the 40 x 20 board.
const std::vector<XeVector2d> kDiamond = {XeVector2d(20, 0), XeVector2d(40, 10), XeVector2d(20, 20),
                                          XeVector2d(0, 10)};

// A board of id 5 at (20, 20) in a 200 x 200 manager.
class Board
{
public:
    explicit Board(bool polygon, const std::string& sound = "MvSFX_ToolBoxOpens", int ticks = 8)
        : mButton(5, &mMenu, "MV_IMG_BOARD", ticks, sound, &mMenu, "MV_IMG_BOARD_HILITE"),
          mInput(mManager)
    {
        mManager.SetCoordinateMapping(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
        mButton.Resize(20, 20, 40, 20);
        if (polygon)
            mButton.mClickPoly = kDiamond;
        mManager.AddChild(&mButton);
    }
    ~Board() { mManager.RemoveAllChildren(false, true); }

    Menu mMenu;
    WidgetManager mManager;
    MvWidgetButton mButton;
    WidgetInputHarness mInput;
};

// Rand gives these numbers, then 0, until the end of the scope.
class RandSequence
{
public:
    explicit RandSequence(std::vector<int> numbers)
    {
        // The source is copied for every call: the position lives outside it.
        auto next = std::make_shared<size_t>(0);
        platform::SetRandSource([numbers, next]
                                { return *next < numbers.size() ? numbers[(*next)++] : 0; });
    }
    ~RandSequence() { platform::SetRandSource(nullptr); }
};

TEST(MvWidgetButton, PolygonGatesHoverAndClicks)
{
    // The board's corner (22, 22) lies in its rectangle but outside the
    // diamond; its middle (40, 30) inside.
    struct Case
    {
        const char* name;
        bool polygon;
        const char* sound;
        const char* script;
        Log expected;
    };
    const Case cases[] = {
        {"no polygon: entering hovers", false, "hover", "m 22 22", {"sound hover", "start 5"}},
        {"no sound id: none played", false, "", "m 22 22; m 100 100", {"start 5", "end 5"}},
        {"outside the polygon: neither hover nor click",
         true,
         "hover",
         "m 22 22; d 22 22; u 22 22; m 24 22",
         {}},
        {"into the polygon and out again",
         true,
         "hover",
         "m 22 22; m 40 30; m 41 30; m 22 22",
         {"sound hover", "start 5", "end 5"}},
        {"a click inside",
         true,
         "hover",
         "m 40 30; d 40 30; u 40 30",
         {"sound hover", "start 5", "pressed 5", "clicked 5"}},
        {"leaving the rectangle from inside",
         true,
         "hover",
         "m 40 30; m 100 100",
         {"sound hover", "start 5", "end 5"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Board b(c.polygon, c.sound);
        b.mInput.Run(c.script);
        EXPECT_EQ(b.mMenu.mLog, c.expected);
    }
}

TEST(MvWidgetButton, DrawsTheFrameFadeAndHighlight)
{
    struct Case
    {
        const char* name;
        float fade;
        bool animating;
        float frameValue;
        bool polygon;
        bool over;
        XeVector2d lastPoint;
        uint32_t middle; // the colour at (20, 10)
        const char* label;
    };
    const XeVector2d in(20, 10);
    const XeVector2d out(2, 2);
    // Label "ab" (12 wide) with ascent 8, height 10: at ((40 - 12) / 2, (20 -
    // 10) / 2 + 8); colour 1 is red here.
    const Case cases[] = {
        {"rest frame", 1, false, 0, true, false, in, kFrames[1], "ab@14,13 000000"},
        {"swinging: the nearest frame", 1, true, 1.6f, true, false, in, kFrames[2],
         "ab@14,13 000000"},
        {"swinging: rounded down", 1, true, 0.4f, true, false, in, kFrames[0], "ab@14,13 000000"},
        {"hovered inside the polygon: the highlight is added", 1, false, 0, true, true, in,
         kFrames[1] + kHighlight, "ab@14,13 ff0000"},
        {"hovered outside it: no highlight", 1, false, 0, true, true, out, kFrames[1],
         "ab@14,13 000000"},
        {"no polygon: no highlight", 1, false, 0, false, true, in, kFrames[1], "ab@14,13 ff0000"},
        {"not faded in: no images", 0, false, 0, true, true, in, kBackground, "ab@14,13 ff0000"},
        {"half faded", 0.5f, false, 0, false, false, in, 0x083f18, "ab@14,13 000000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Log labels;
        LoggingFont font(&labels, 8, 10);
        Board b(c.polygon);
        MvWidgetButton& board = b.mButton;
        board.mLabel = "ab";
        board.SetFont(&font);
        board.SetColorAt(ButtonWidget::COLOR_LABEL_HILITE, Color(255, 0, 0));
        board.mFade.SetCurrent(c.fade);
        board.mAnimating = c.animating;
        board.mFrameChgr.SetCurrent(c.frameValue);
        board.mIsOver = c.over;
        board.mLastPoint = c.lastPoint;
        const uint32_t got = Render(board, 40, 20, kBackground)[10 * 40 + 20];
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF),
                        static_cast<int>((c.middle >> shift) & 0xFF), 2)
                << std::hex << got;
        EXPECT_EQ(labels, (Log{c.label}));
    }
}

TEST(MvWidgetButton, FadesInOverTwentyUpdates)
{
    Board b(false);
    EXPECT_EQ(Render(b.mButton, 40, 20, kBackground)[0], kBackground);
    b.mButton.StartFadeIn();
    b.mInput.Run("U 10");
    EXPECT_EQ(XeFadeAlpha(b.mButton.mFade), 127);
    b.mButton.mDirty = false;
    b.mInput.Run("U 10");
    EXPECT_EQ(XeFadeAlpha(b.mButton.mFade), 255);
    EXPECT_TRUE(b.mButton.mDirty);
    EXPECT_EQ(Render(b.mButton, 40, 20, kBackground)[0], kFrames[1]);
}

TEST(MvWidgetButton, WobbleStopsPassingFrameOneOnceItsTimeIsUp)
{
    // Eight updates a frame. The first number sets the countdown (500 + n %
    // 100), the second the first swing's end (odd: the last frame).
    struct Case
    {
        const char* name;
        std::vector<int> rand;
        int stopsAt; // the update after which it no longer swings
    };
    const Case cases[] = {
        // Ends at 2 after update 9, then every 16 updates at 0 or 2: it is at
        // 0 after update 537, when the time is up, and passes 1 at 545.
        {"time up between the ends: waits for frame 1", {37, 1}, 545},
        // At 0 after update 9 and 489, so at 1.375 after update 500.
        {"time up while past frame 1: stops at once", {0, 0}, 500},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RandSequence rand(c.rand);
        Board b(false);
        b.mInput.Run("m 30 30; U 1; m 100 100");
        EXPECT_TRUE(b.mButton.mAnimating);
        int update = 1;
        int lowest = 9;
        int highest = -9;
        while (b.mButton.mAnimating && update < 1000)
        {
            const float value = b.mButton.mFrameChgr.GetVal();
            lowest = std::min(lowest, static_cast<int>(std::floor(value + 0.5f)));
            highest = std::max(highest, static_cast<int>(std::floor(value + 0.5f)));
            b.mInput.Run("U 1");
            ++update;
        }
        EXPECT_EQ(update, c.stopsAt);
        EXPECT_EQ(lowest, 0);
        EXPECT_EQ(highest, 2);
        EXPECT_EQ(static_cast<int>(b.mButton.mFrameChgr.GetVal()), 1);
        EXPECT_FALSE(b.mButton.mFrameChgr.IsChanging());
    }

    // Still hovered when the time is up: it stops and starts again.
    RandSequence rand({0, 0, 42, 1});
    Board b(false);
    b.mInput.Run("m 30 30; U 500");
    EXPECT_FALSE(b.mButton.mAnimating);
    b.mInput.Run("U 1");
    EXPECT_TRUE(b.mButton.mAnimating);
    EXPECT_EQ(b.mButton.mWobbleCountdown, 541);
    EXPECT_EQ(b.mButton.mFrameTarget, 2);
}

} // namespace
