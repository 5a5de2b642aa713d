/*
 * Tests ButtonWidget: the order of listener calls under scripted mouse input, hover-alpha fading
 * across update passes, which image cel is drawn for each state, the plain framed look with its
 * label, and font ownership. ButtonLog turns each listener call into a short string, so a whole
 * call sequence is checked with one vector comparison. ButtonFixture gives each table row a fresh
 * manager and button, fed by WidgetInputHarness, so no row's state reaches the next. The drawing
 * tests skip the manager: they set the state fields directly, render into a small pixel buffer and
 * read back chosen pixels.
 */
#include "widgets/widget_harness.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "widgets/xe_button_widget.h"
#include "widgets/xe_widget_app_host.h"

#include <gtest/gtest.h>

#include <functional>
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

// Each override appends "verb id". In every expected log "count" is followed by "pressed", so the
// ButtonPressed entry comes from forwarding to the base ButtonPressedWithCount.
class ButtonLog : public ButtonListener
{
public:
    Log mLog;
    // Off by default, so the other tests' expected logs hold no move entries; only
    // HoverMovesAreInButtonCoordinates turns it on.
    bool mLogMoves = false;

    void ButtonPressedWithCount(int id, int count) override
    {
        mLog.push_back("count " + std::to_string(id) + " " + std::to_string(count));
        ButtonListener::ButtonPressedWithCount(id, count);
    }
    void ButtonPressed(int id) override { mLog.push_back("pressed " + std::to_string(id)); }
    void ButtonClicked(int id) override { mLog.push_back("clicked " + std::to_string(id)); }
    void ButtonHeld(int id) override { mLog.push_back("held " + std::to_string(id)); }
    void ButtonHoverStart(int id) override { mLog.push_back("start " + std::to_string(id)); }
    void ButtonHoverEnd(int id) override { mLog.push_back("end " + std::to_string(id)); }
    void ButtonHoverMove(int id, int x, int y) override
    {
        if (mLogMoves)
            mLog.push_back("move " + std::to_string(id) + " " + std::to_string(x) + "," +
                           std::to_string(y));
    }
};

// A manager with one button at (20, 20, 40, 20) and a script of input steps:
// "m x y" move, "d"/"u" left down/up, "dd" left double click, "rd"/"ru" right,
// "md"/"mu" middle (all at x y), "U n" n update passes, "off" the window is
// deactivated, "disable"/"enable" the button.
class ButtonFixture
{
public:
    // Members are initialised in declaration order, so mButton gets an already built mListener and
    // mHarness an already built mManager; reordering the fields would hand them unconstructed
    // objects.
    ButtonFixture() : mButton(7, &mListener), mHarness(mManager)
    {
        // Identity mapping, so script coordinates are manager coordinates.
        mManager.SetCoordinateMapping(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
        // The button covers x 20..59 and y 20..39, so (30, 30) and (35, 35) are on it and (100,
        // 100) is off it.
        mButton.Resize(20, 20, 40, 20);
        mManager.AddChild(&mButton);
    }
    // mButton is destroyed before mManager; detaching it first leaves the manager no pointer to a
    // dead child.
    ~ButtonFixture() { mManager.RemoveAllChildren(false, true); }

    // The lambda returns true only for "disable" and "enable" and false for every other word.
    void Run(const std::string& script)
    {
        mHarness.Run(script,
                     [this](const std::string& op)
                     {
                         if (op == "disable")
                             mButton.SetDisabled(true);
                         else if (op == "enable")
                             mButton.SetDisabled(false);
                         else
                             return false;
                         return true;
                     });
    }

    WidgetManager mManager;
    ButtonLog mListener;
    ButtonWidget mButton;
    WidgetInputHarness mHarness;
};

TEST(ButtonWidget, ListenerCallsFollowTheMouse)
{
    struct Case
    {
        const char* name;
        const char* script;
        Log expected;
    };
    // In "held while pressed and hovered only" each update pass while down and over logs one held:
    // U 2 on the button gives two, U 2 off it gives none, and U 1 after coming back gives one
    // more. In "dragged off and back" the release after re-entry still clicks; in the deactivated
    // case the release logs nothing.
    const Case cases[] = {
        {"click", "m 30 30; d 30 30; u 30 30", {"start 7", "count 7 1", "pressed 7", "clicked 7"}},
        {"double click",
         "m 30 30; d 30 30; u 30 30; dd 30 30; u 30 30",
         {"start 7", "count 7 1", "pressed 7", "clicked 7", "count 7 2", "pressed 7", "clicked 7"}},
        {"right and middle buttons look the same",
         "m 30 30; rd 30 30; ru 30 30; md 30 30; mu 30 30",
         {"start 7", "count 7 1", "pressed 7", "clicked 7", "count 7 1", "pressed 7", "clicked 7"}},
        {"dragged off before the release",
         "m 30 30; d 30 30; m 100 100; u 100 100",
         {"start 7", "count 7 1", "pressed 7", "end 7"}},
        {"dragged off and back",
         "m 30 30; d 30 30; m 100 100; m 35 35; u 35 35",
         {"start 7", "count 7 1", "pressed 7", "end 7", "start 7", "clicked 7"}},
        {"window deactivated while held",
         "m 30 30; d 30 30; off; u 30 30",
         {"start 7", "count 7 1", "pressed 7"}},
        {"held while pressed and hovered only",
         "m 30 30; d 30 30; U 2; m 100 100; U 2; m 30 30; U 1; u 30 30; U 1",
         {"start 7", "count 7 1", "pressed 7", "held 7", "held 7", "end 7", "start 7", "held 7",
          "clicked 7"}},
        {"disabled: hover ends, presses reach nothing",
         "m 30 30; disable; d 30 30; u 30 30; U 1; enable",
         {"start 7", "end 7", "start 7"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new fixture per case, so hover, press and disabled state never carry over.
        ButtonFixture f;
        f.Run(c.script);
        EXPECT_EQ(f.mListener.mLog, c.expected);
    }
}

TEST(ButtonWidget, HoverMovesAreInButtonCoordinates)
{
    ButtonFixture f;
    f.mListener.mLogMoves = true;
    // The button's origin is (20, 20): (25, 30) reaches the listener as 5,10 and (26, 31) as 6,11.
    f.Run("m 25 30; m 26 31");
    EXPECT_EQ(f.mListener.mLog, (Log{"start 7", "move 7 5,10", "move 7 6,11"}));
}

TEST(ButtonWidget, HoverAlphaFades)
{
    struct Case
    {
        const char* name;
        double fadeIn;
        double fadeOut;
        const char* script;
        double alpha;
    };
    // Alpha rises by fadeIn each update pass while hovered, capped at 1 (ten passes of 0.1 reach
    // 1.0, nine stop at 0.9). With fadeOut 0.25 it falls 0.25 a pass from full (three passes give
    // 0.25, nine stop at 0). While held and dragged off it stays at 5 × 0.1 = 0.5; after the
    // release outside, two passes take it to 0.3.
    const Case cases[] = {
        {"ten steps of 0.1 reach full", 0.1, 0, "m 30 30; U 10", 1.0},
        {"nine do not", 0.1, 0, "m 30 30; U 9", 0.9},
        {"no fade-in keeps it at 0", 0, 0, "m 30 30; U 5", 0.0},
        {"no fade-out drops it on leaving", 0.1, 0, "m 30 30; U 10; m 100 100", 0.0},
        {"fade-out without fade-in starts from full", 0, 0.25, "m 30 30; U 3; m 100 100", 1.0},
        {"and falls by the speed", 0, 0.25, "m 30 30; m 100 100; U 3", 0.25},
        {"down to 0", 0, 0.25, "m 30 30; m 100 100; U 9", 0.0},
        {"pressed and dragged off: it stays", 0.1, 0.1, "m 30 30; U 5; d 30 30; m 100 100; U 5",
         0.5},
        {"released outside: it fades out", 0.1, 0.1,
         "m 30 30; U 5; d 30 30; m 100 100; u 100 100; U 2", 0.3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ButtonFixture f;
        // The speeds are set after construction and before the script, so every pass of the script
        // uses them.
        f.mButton.mFadeInSpeed = c.fadeIn;
        f.mButton.mFadeOutSpeed = c.fadeOut;
        f.Run(c.script);
        // The tolerance absorbs the rounding of repeated 0.1 steps, e.g. 10 × 0.1 is not exactly
        // 1.0 in binary.
        EXPECT_NEAR(f.mButton.mHoverAlpha, c.alpha, 1e-12);
    }
}

// Four 4x4 cels side by side: normal red, hover green, pressed blue,
// disabled grey.
class CelSheet
{
public:
    CelSheet()
    {
        // 16 wide across four colours gives cels at x 0, 4, 8 and 12, matching the Rects the tests
        // set.
        Fill(mSheet, 16, 4, {0xFF0000, 0x00FF00, 0x0000FF, 0x808080});
        Fill(mGreen, 4, 4, {0x00FF00});
    }

    MemoryImage mSheet;
    MemoryImage mGreen;
};

// The colour a button draws at two points of a 6x6 target that starts black.
struct Look
{
    uint32_t at00;
    uint32_t at11;
};

// The button is 6x6 but its cels are 4x4: px[0] is (0, 0) and px[7] is (1, 1), since a row holds 6
// pixels. A cel drawn offset by one leaves (0, 0) black yet still covers (1, 1).
Look DrawButton(ButtonWidget& button)
{
    const std::vector<uint32_t> px = Render(button, 6, 6, 0x000000);
    return {px[0], px[7]};
}

TEST(ButtonWidget, ImageLooks)
{
    constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, K = 0, S = 0x808080;
    struct Case
    {
        const char* name;
        bool over, down, disabled, inverted;
        bool withOver, withDown, withDisabled, overAsImage;
        Look look;
    };
    // The K at 00 marks the pressed fallbacks: with no pressed cel the hover or normal cel is
    // drawn one pixel down and right. Inverted swaps the normal and pressed looks; down but not
    // over shows the hover look; a disabled look wins over a press and falls back to normal when
    // missing.
    const Case cases[] = {
        {"idle", false, false, false, false, true, true, true, false, {R, R}},
        {"hovered", true, false, false, false, true, true, true, false, {G, G}},
        {"hovered, hover look as a whole image",
         true,
         false,
         false,
         false,
         true,
         true,
         true,
         true,
         {G, G}},
        {"pressed", true, true, false, false, true, true, true, false, {B, B}},
        {"pressed without a pressed look: hover look at 1,1",
         true,
         true,
         false,
         false,
         true,
         false,
         true,
         false,
         {K, G}},
        {"pressed with the normal look only: at 1,1",
         true,
         true,
         false,
         false,
         false,
         false,
         true,
         false,
         {K, R}},
        {"held but dragged off", false, true, false, false, true, true, true, false, {G, G}},
        {"inverted idle shows pressed", false, false, false, true, true, true, true, false, {B, B}},
        {"inverted held shows normal", true, true, false, true, false, true, true, false, {R, R}},
        {"disabled", false, false, true, false, true, true, true, false, {S, S}},
        {"disabled without its look", false, false, true, false, true, true, false, false, {R, R}},
        {"disabled and held is not pressed",
         true,
         true,
         true,
         false,
         true,
         true,
         true,
         false,
         {S, S}},
    };
    // One sheet and listener serve all cases; each case builds its own button so no cel or state
    // field carries over.
    CelSheet sheet;
    ButtonLog listener;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ButtonWidget button(1, &listener);
        button.mWidth = 6;
        button.mHeight = 6;
        button.mNormalImage = &sheet.mSheet;
        button.mNormalCel = Rect(0, 0, 4, 4);
        if (c.withOver)
        {
            if (c.overAsImage)
                button.mOverImage = &sheet.mGreen;
            else
                button.mOverCel = Rect(4, 0, 4, 4);
        }
        if (c.withDown)
            button.mDownCel = Rect(8, 0, 4, 4);
        if (c.withDisabled)
            button.mDisabledCel = Rect(12, 0, 4, 4);
        button.mIsOver = c.over;
        button.mIsDown = c.down;
        button.mDisabled = c.disabled;
        button.mInverted = c.inverted;
        const Look look = DrawButton(button);
        EXPECT_EQ(look.at00, c.look.at00);
        EXPECT_EQ(look.at11, c.look.at11);
    }
}

TEST(ButtonWidget, HalfFadedHoverBlendsOverTheNormalLook)
{
    CelSheet sheet;
    ButtonLog listener;
    ButtonWidget button(1, &listener);
    button.mWidth = 6;
    button.mHeight = 6;
    button.mNormalImage = &sheet.mSheet;
    button.mNormalCel = Rect(0, 0, 4, 4);
    button.mOverCel = Rect(4, 0, 4, 4);
    button.mHoverAlpha = 0.5;
    // At alpha 0.5, red 0xFF0000 under green 0x00FF00 mixes to about (128, 127, 0); the tolerance
    // of 3 covers rounding in the blend.
    const uint32_t mixed = DrawButton(button).at00;
    EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xFF), 128, 3);
    EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xFF), 127, 3);
    button.mHoverAlpha = 1; // full: the normal look is not drawn under it
    EXPECT_EQ(DrawButton(button).at00, 0x00FF00u);
}

TEST(ButtonWidget, PlainLookAndLabel)
{
    struct Case
    {
        const char* name;
        bool over, down, disabled, noFrame;
        int justify;
        uint32_t face, topLeft, bottomRight, innerShadowAt11;
        const char* label;
    };
    // 40x20 button, label "abcd" 24 wide: x = 8 centred, 16 right, 0 left;
    // y = (12 + 20 - 2 - 1) / 2 = 14. Label colour 1 is red here.
    constexpr uint32_t Face = 0xD4D4D4, W = 0xFFFFFF, K = 0, Sh = 0x848484, Bg = 0x102030;
    // Justify 0 centres, 1 right-aligns and 2 left-aligns. Pressed shifts the label by one pixel
    // each way (0 + 1, 14 + 1 gives 1,15) and swaps the light and dark edges, with the shadow at
    // (1, 1). The hover and held cases draw the label in COLOR_LABEL_HILITE, so the disabled and
    // held case shows the red label on an idle frame.
    const Case cases[] = {
        {"idle", false, false, false, false, 0, Face, W, K, Face, "abcd@8,14 000000"},
        {"hovered", true, false, false, false, 1, Face, W, K, Face, "abcd@16,14 ff0000"},
        {"pressed", true, true, false, false, 2, Face, K, W, Sh, "abcd@1,15 ff0000"},
        {"no frame", false, false, false, true, 0, Bg, Bg, Bg, Bg, "abcd@8,14 000000"},
        // The plain look has no colours of its own for a disabled button: it
        // draws as idle, even when held (only a disabled look tells).
        {"disabled", false, false, true, false, 0, Face, W, K, Face, "abcd@8,14 000000"},
        {"disabled and held", true, true, true, false, 0, Face, W, K, Face, "abcd@8,14 ff0000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Log log;
        // The log lines have the form "text@x,y colour", one per string drawn.
        LoggingFont font(&log, 12, 14); // ascent 12, height 14
        ButtonLog listener;
        ButtonWidget button(1, &listener);
        button.mWidth = 40;
        button.mHeight = 20;
        button.mLabel = "abcd";
        button.SetFont(&font);
        button.SetColorAt(ButtonWidget::COLOR_LABEL_HILITE, Color(255, 0, 0));
        button.mLabelJustify = c.justify;
        button.mIsOver = c.over;
        button.mIsDown = c.down;
        button.mDisabled = c.disabled;
        button.mNoFrame = c.noFrame;
        // No background is passed; the no-frame case expects 0x102030 where the frame would be,
        // the colour the render starts from.
        const std::vector<uint32_t> px = Render(button, 40, 20);
        auto at = [&](int x, int y) { return px[y * 40 + x]; };
        EXPECT_EQ(at(20, 10), c.face);
        EXPECT_EQ(at(0, 0), c.topLeft);
        EXPECT_EQ(at(39, 19), c.bottomRight);
        EXPECT_EQ(at(1, 1), c.innerShadowAt11);
        EXPECT_EQ(log, (Log{c.label}));
    }
}

TEST(ButtonWidget, FontsAreOwnedCopies)
{
    Log log;
    ButtonLog listener;
    ButtonWidget button(1, &listener);
    button.mWidth = 10;
    button.mHeight = 10;
    Graphics g;
    // With an empty label, drawing creates no font.
    button.Draw(&g);
    EXPECT_EQ(button.mFont, nullptr); // no label, no font made
    {
        LoggingFont font(&log, 12, 14);
        button.SetFont(&font);
        // SetFont keeps its own copy rather than the pointer it was given.
        EXPECT_NE(button.mFont, &font);
        button.SetFont(&font); // the old copy goes
    }
    button.mLabel = "x";
    button.Draw(&g);
    EXPECT_EQ(log.size(), 1u);

    ButtonWidget labelled(2, &listener);
    labelled.mLabel = "ok";
    labelled.Draw(&g);
    EXPECT_NE(labelled.mFont, nullptr); // made its own
}

} // namespace
