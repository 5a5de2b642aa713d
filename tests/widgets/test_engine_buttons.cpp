/*
 * Tests three engine widgets: the image or plain button, the hyperlink and the edit field. They
 * cover how each draws its looks, fades with its alpha, follows its mover and answers input.
 * ButtonLog and AlphaFont record listener calls and text draws as strings, so a test compares
 * whole logs. Strip and PatternStrip build cel images for the buttons. Render draws a widget, and
 * RenderWith draws a reference with plain Graphics calls so the two pixel vectors can be compared.
 * ButtonScreen puts one button on a 200 x 200 manager that an input harness drives.
 */
#include "widgets/widget_harness.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"
#include "widgets/xe_widget_edit.h"
#include "widgets/xe_widget_hlink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace FrameworkX;
using xetest::Fill;
using xetest::Render;
using xetest::WidgetInputHarness;

namespace
{

using Log = std::vector<std::string>;

// Every target is filled with this colour first, so a pixel still equal to it shows that nothing
// was drawn there.
constexpr uint32_t kBackground = 0x102030;

// Each callback is logged as "<event> <id>" in call order, so a test checks both the order and
// which events never came.
class ButtonLog : public ButtonListener
{
public:
    Log mLog;
    void ButtonPressed(int id) override { mLog.push_back("pressed " + std::to_string(id)); }
    void ButtonClicked(int id) override { mLog.push_back("clicked " + std::to_string(id)); }
    void ButtonHoverStart(int id) override { mLog.push_back("start " + std::to_string(id)); }
    void ButtonHoverEnd(int id) override { mLog.push_back("end " + std::to_string(id)); }
};

// Six pixels a character, ascent 12, height 14; logs what it draws as
// "<text>@<x>,<y> <aarrggbb>".
class AlphaFont : public Font
{
public:
    // The expected label positions in the tests below are worked out from these two metrics.
    explicit AlphaFont(Log* log) : mLog(log)
    {
        mAboveBaseline = 12;
        mLineHeight = 14;
    }
    int StringWidth(const std::string& text) override { return 6 * static_cast<int>(text.size()); }
    void DrawString(Graphics*, int x, int y, const std::string& text, const Color& color,
                    const Rect&) override
    {
        // Twelve bytes hold eight hex digits and the terminator; %08x keeps leading zeros, so
        // alpha 0 logs as "00ff0000".
        char argb[12];
        std::snprintf(argb, sizeof argb, "%08x", color.ToInt());
        mLog->push_back(text + "@" + std::to_string(x) + "," + std::to_string(y) + " " + argb);
    }
    // The copy shares mLog, so a cloned font logs into the same vector.
    Font* Clone() override { return new AlphaFont(*this); }

private:
    Log* mLog;
};

// A strip of cels of one colour each, side by side (or in a grid of rows).
void Strip(MemoryImage& image, int celW, int celH, const std::vector<uint32_t>& colours,
           int rows = 1)
{
    // Integer division: four colours in two rows give two columns, and a count not divisible by
    // rows drops the remainder.
    const int cols = static_cast<int>(colours.size()) / rows;
    image.Allocate(celW * cols, celH * rows);
    // Pixels get opaque alpha and the colour of their cel, row-major: in a 2 x 2 grid of 4-pixel
    // cels, pixel (5, 1) is in cel 1 and pixel (1, 5) in cel 2.
    for (int y = 0; y < celH * rows; ++y)
        for (int x = 0; x < celW * cols; ++x)
            image.GetBits()[y * celW * cols + x] =
                0xFF000000u | colours[static_cast<size_t>((y / celH) * cols + x / celW)];
    // The grid size is what the button splits into cels; the two refresh calls come only after
    // every pixel has been written.
    image.mCols = cols;
    image.mRows = rows;
    image.MarkBitsChanged();
    image.UpdateAlphaFlags();
}

// Pixels of a w x h target after draw.
std::vector<uint32_t> RenderWith(int w, int h, const std::function<void(Graphics&)>& draw)
{
    // The target starts as kBackground, the same fill the tests pass to Render, so untouched
    // pixels match on both sides.
    MemoryImage target;
    Fill(target, w, h, {kBackground});
    Graphics g(&target);
    draw(g);
    std::vector<uint32_t> out(target.GetBits(), target.GetBits() + w * h);
    // Alpha is masked off so results compare with the 0xRRGGBB constants and with Render's output.
    for (uint32_t& p : out)
        p &= 0xFFFFFFu;
    return out;
}

// Colours without alpha; Strip adds the opaque byte.
constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, S = 0x808080, Y = 0xFFFF00;

// --- XeWidgetButton -------------------------------------------------------------

TEST(XeWidgetButton, CelCountGivesTheLooks)
{
    // A 4x4 button drawn on black; the colour at (0, 0) and at (1, 1) tells
    // the look and whether it was shifted.
    struct Case
    {
        const char* name;
        std::vector<uint32_t> cels;
        int rows;
        // Expected colours at (0, 0) for each state; pressedAt00 is 0 where the pressed look is
        // drawn one pixel right and down, leaving the black background at the corner.
        uint32_t idle, hovered, pressed, pressedAt00, disabled;
    };
    // For example, two cels have no pressed look, so pressed shows the hover cel shifted: (0, 0)
    // stays 0 and (1, 1) is G, while three cels give B at both.
    const Case cases[] = {
        {"one cel: the whole image", {R}, 1, R, R, R, 0, R},
        {"two: normal and hover; pressed shows hover shifted", {R, G}, 1, R, G, G, 0, R},
        {"three: also pressed", {R, G, B}, 1, R, G, B, B, R},
        {"four: also disabled", {R, G, B, S}, 1, R, G, B, B, S},
        {"four in a 2 x 2 grid", {R, G, B, S}, 2, R, G, B, B, S},
        {"five: the fifth is not a look", {R, G, B, S, Y}, 1, R, G, B, B, S},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryImage strip;
        Strip(strip, 4, 4, c.cels, c.rows);
        ButtonLog listener;
        XeWidgetButton button(&strip, 1, &listener);
        // The image constructor sets only the normal image; every look is a cel of it.
        EXPECT_EQ(button.mNormalImage, &strip);
        EXPECT_EQ(button.mOverImage, nullptr);
        button.mWidth = 4;
        button.mHeight = 4;
        // The state flags are set directly, without input, and each render is on a black
        // background.
        auto look = [&](bool over, bool down, bool disabled)
        {
            button.mIsOver = over;
            button.mIsDown = down;
            button.mDisabled = disabled;
            return Render(button, 4, 4, 0);
        };
        EXPECT_EQ(look(false, false, false)[0], c.idle);
        EXPECT_EQ(look(true, false, false)[0], c.hovered);
        const std::vector<uint32_t> pressed = look(true, true, false);
        EXPECT_EQ(pressed[0], c.pressedAt00);
        // Index 5 is (1, 1) in a 4-wide target.
        EXPECT_EQ(pressed[5], c.pressed);
        EXPECT_EQ(look(false, false, true)[0], c.disabled);
    }
}

TEST(XeWidgetButton, SetImageCelsAndMissingImages)
{
    MemoryImage strip;
    Strip(strip, 4, 4, {R, G, B, S});
    ButtonLog listener;
    XeWidgetButton button(&listener, 3);
    EXPECT_EQ(button.mNormalImage, nullptr);
    // Arguments are the normal, over and disabled cel numbers in 4-pixel steps: 3 gives x 12, 0
    // gives x 0 and 1 gives x 4.
    button.SetImageCels(&strip, 3, 0, 1);
    EXPECT_EQ(button.mNormalCel, Rect(12, 0, 4, 4));
    EXPECT_EQ(button.mOverCel, Rect(0, 0, 4, 4));
    EXPECT_EQ(button.mDisabledCel, Rect(4, 0, 4, 4));
    EXPECT_EQ(button.mDownCel, Rect(8, 0, 4, 4)); // always cel 2

    // Thrown, so that a script's request is a script error.
    for (int form = 0; form < 2; ++form)
    {
        // Both the constructor and SetImageCels must fail on a null image with the same message.
        try
        {
            if (form == 0)
                XeWidgetButton(nullptr, 1, &listener);
            else
                button.SetImageCels(nullptr, 0, 1, 3);
            ADD_FAILURE() << "no error for form " << form;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ(std::string(e.what()), "Assertion failed in xe_widget_button: pBtnImg");
        }
    }

    // An image narrower than its grid has empty cels: one look, no crash.
    MemoryImage narrow;
    // The strip is 2 pixels wide but claims 3 columns, and the button is expected to get
    // zero-width cels.
    Strip(narrow, 1, 4, {R, G});
    narrow.mCols = 3;
    XeWidgetButton single(&narrow, 1, &listener);
    EXPECT_EQ(single.mNormalCel.mWidth, 0);
    EXPECT_EQ(single.mOverCel.mWidth, 0);
}

// Half alpha worked for the image look: red over kBackground gives ((255 + 16) / 2, 32 / 2, 48 /
// 2) = 0x871018; the plain face 0xD4 gives 0x727a82 the same way.
TEST(XeWidgetButton, AlphaScalesEverythingAndZeroDrawsNothing)
{
    // A 40x20 button with the label "ab" (12 wide): x 14, y (12 + 20 - 2 -
    // 1) / 2 = 14.
    struct Case
    {
        const char* name;
        bool image;
        float alpha;
        Log label;
        uint32_t at1010; // the face, or the red look over the background
    };
    const Case cases[] = {
        {"image look, opaque", true, 1.0f, {"ab@14,14 ff000000"}, R},
        {"image look, half", true, 0.5f, {"ab@14,14 7f000000"}, 0x871018},
        {"image look, none: not even the label", true, 0.0f, {}, kBackground},
        {"plain look, opaque", false, 1.0f, {"ab@14,14 ff000000"}, 0xD4D4D4},
        {"plain look, half", false, 0.5f, {"ab@14,14 7f000000"}, 0x727a82},
        {"plain look, none: not even the label", false, 0.0f, {}, kBackground},
        {"below zero: nothing", false, -0.5f, {}, kBackground},
        {"above one: drawn at 255", true, 1.5f, {"ab@14,14 ff000000"}, R},
    };
    MemoryImage red;
    Fill(red, 40, 20, {R});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Log log;
        AlphaFont font(&log);
        ButtonLog listener;
        // With an image the button uses its cels; with only a listener and id it draws its plain
        // look.
        std::unique_ptr<XeWidgetButton> made(c.image ? new XeWidgetButton(&red, 1, &listener)
                                                     : new XeWidgetButton(&listener, 1));
        XeWidgetButton& button = *made;
        button.mWidth = 40;
        button.mHeight = 20;
        button.mLabel = "ab";
        button.SetFont(&font);
        // The alpha is set outright, with no fade in progress.
        button.mAlpha.SetCurrent(c.alpha);
        const std::vector<uint32_t> px = Render(button, 40, 20, kBackground);
        EXPECT_EQ(log, c.label);
        const uint32_t got = px[10 * 40 + 10];
        // Each channel may differ by 2 to absorb rounding in the blend.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF),
                        static_cast<int>((c.at1010 >> shift) & 0xFF), 2)
                << std::hex << got;
    }
}

// A two-cel image of 100 x 40 (cels of 50 x 40) whose pixels all differ, so
// a blit, a stretch and a nine-part box of it all look different.
void PatternStrip(MemoryImage& image)
{
    // Red runs with x within a cel (x % 50 * 5), green with y (y * 6), and blue is 0x40 in the
    // first cel and 0xC0 in the second. No two pixels are alike, so any misplaced source pixel
    // shows.
    image.Allocate(100, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            image.GetBits()[y * 100 + x] = 0xFF000000u | uint32_t(x % 50 * 5) << 16 |
                                           uint32_t(y * 6) << 8 | (x < 50 ? 0x40u : 0xC0u);
    // Two columns make two 50 x 40 cels; mRows is left as allocated.
    image.mCols = 2;
    image.MarkBitsChanged();
    image.UpdateAlphaFlags();
}

TEST(XeWidgetButton, LooksAreStretchedAsNinePartBoxesAndPressedFallsBackShifted)
{
    MemoryImage strip;
    PatternStrip(strip);
    const Rect normal(0, 0, 50, 40);
    const Rect over(50, 0, 50, 40);
    struct Case
    {
        const char* name;
        int w, h;
        bool over, down;
        std::function<void(Graphics&)> reference;
        const char* label; // "ab" with colour 0 black, colour 1 red
    };
    // Label positions: at 50 x 40, x (50 - 12) / 2 = 19 and y (12 + 40 - 3) / 2 = 24; at 80 x 30,
    // x 34 and y 19. The pressed fallback adds one to each.
    const Case cases[] = {
        {"the cel's size: drawn as it is", 50, 40, false, false,
         [&](Graphics& g) { g.DrawImage(&strip, 0, 0, normal); }, "ab@19,24 ff000000"},
        {"80 x 30: a nine-part box of the 50 x 40 cel", 80, 30, false, false,
         [&](Graphics& g) { g.DrawNineSlice(Rect(0, 0, 80, 30), normal, &strip); },
         "ab@34,19 ff000000"},
        {"hovered: the over cel, stretched", 80, 30, true, false,
         [&](Graphics& g) { g.DrawNineSlice(Rect(0, 0, 80, 30), over, &strip); },
         "ab@34,19 ffff0000"},
        {"pressed without a down look: the over look one pixel right and down", 80, 30, true, true,
         [&](Graphics& g) { g.DrawNineSlice(Rect(1, 1, 80, 30), over, &strip); },
         "ab@35,20 ffff0000"},
        {"the same at the cel's size", 50, 40, true, true,
         [&](Graphics& g) { g.DrawImage(&strip, 1, 1, over); }, "ab@20,25 ffff0000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Log log;
        AlphaFont font(&log);
        ButtonLog listener;
        XeWidgetButton button(&strip, 1, &listener);
        button.mWidth = c.w;
        button.mHeight = c.h;
        button.mLabel = "ab";
        button.SetFont(&font);
        // The highlight colour is red, so the logged colour tells whether the label was drawn as
        // hovered.
        button.SetColorAt(ButtonWidget::COLOR_LABEL_HILITE, Color(255, 0, 0));
        button.mIsOver = c.over;
        button.mIsDown = c.down;
        // The target is two pixels larger than the button, so the shifted look stays inside and
        // the border must match the reference too.
        EXPECT_EQ(Render(button, c.w + 2, c.h + 2, kBackground),
                  RenderWith(c.w + 2, c.h + 2, c.reference));
        EXPECT_EQ(log, (Log{c.label}));
    }

    // Without a down look and without an over look the normal look moves.
    ButtonLog listener;
    XeWidgetButton button(&strip, 1, &listener);
    // An empty over cel leaves no over look, so the pressed fallback shifts the normal cel.
    button.mOverCel = Rect();
    button.mWidth = 80;
    button.mHeight = 30;
    button.mIsOver = button.mIsDown = true;
    EXPECT_EQ(Render(button, 82, 32, kBackground),
              RenderWith(82, 32,
                         [&](Graphics& g)
                         { g.DrawNineSlice(Rect(1, 1, 80, 30), normal, &strip); }));
}

// A manager of 200 x 200 with one engine button at (20, 20, 40, 20).
class ButtonScreen
{
public:
    // Members are built in declaration order, so mManager exists before mInput is given it.
    ButtonScreen() : mButton(&mListener, 7), mInput(mManager)
    {
        mManager.SetCoordinateMapping(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
        mButton.Resize(20, 20, 40, 20);
        mManager.AddChild(&mButton);
        // The host's cursor is shared by every test, so it is reset to see whether entering the
        // button changes it.
        GetDefaultWidgetAppHost().mCursor = CURSOR_POINTER;
    }
    // Members are destroyed in reverse order, mButton before mManager, so the button is taken off
    // the manager first.
    ~ButtonScreen() { mManager.RemoveAllChildren(false, true); }

    WidgetManager mManager;
    ButtonLog mListener;
    XeWidgetButton mButton;
    WidgetInputHarness mInput;
};

TEST(XeWidgetButton, FadeLastsItsTimeAndClicksStillWork)
{
    ButtonScreen s;
    s.mButton.StartAlphaFade(255, 0, 20);
    // After 19 of the 20 fade updates some alpha remains, and a click inside (20..60, 20..40)
    // still reaches the listener.
    s.mInput.Run("U 19; m 30 30; d 30 30; u 30 30");
    EXPECT_GT(XeFadeAlpha(s.mButton.mAlpha), 0);
    // Cleared so the check below sees that the final step alone marks the button dirty.
    s.mButton.mDirty = false;
    s.mInput.Run("U 1");
    EXPECT_EQ(XeFadeAlpha(s.mButton.mAlpha), 0);
    EXPECT_TRUE(s.mButton.mDirty); // the last step of the fade is redrawn
    EXPECT_EQ(Render(s.mButton, 40, 20), std::vector<uint32_t>(40 * 20, kBackground));
    // Entering tells the listener nothing; leaving does.
    s.mInput.Run("m 100 100");
    // No "start 7" is logged for entering, but "end 7" is logged for leaving.
    EXPECT_EQ(s.mListener.mLog, (Log{"pressed 7", "clicked 7", "end 7"}));
}

TEST(XeWidgetButton, FollowsItsMover)
{
    struct Case
    {
        const char* name;
        XeVector2d target;
        int time;
        std::vector<int> xs; // after each update
    };
    // The first case moves 15 pixels in 5 updates, 3 each, then holds at 35.
    const Case cases[] = {
        {"three pixels an update", XeVector2d(35, 20), 5, {23, 26, 29, 32, 35, 35}},
        // Slower than half a pixel an update: resetting the mover to the
        // rounded position would keep it where it is.
        {"a quarter of a pixel an update", XeVector2d(22, 20), 8, {20, 21, 21, 21, 21, 22, 22, 22}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ButtonScreen s;
        s.mButton.mMover.SetupMove(c.target, XE_AMM_LINEAR, c.time);
        std::vector<int> xs;
        for (size_t i = 0; i < c.xs.size(); ++i)
        {
            s.mManager.RunUpdatePass();
            xs.push_back(s.mButton.mX);
            EXPECT_EQ(s.mButton.mY, 20);
            EXPECT_EQ(s.mButton.mWidth, 40);
        }
        EXPECT_EQ(xs, c.xs);
        EXPECT_FALSE(s.mButton.mMover.IsMoving());
    }

    // Placing the button places the mover: the next move starts there.
    ButtonScreen s;
    // The move starts at the new place: one of two updates toward 110 gives 105, not a value
    // measured from x 20.
    s.mButton.Resize(100, 50, 40, 20);
    s.mButton.mMover.SetupMove(XeVector2d(110, 50), XE_AMM_LINEAR, 2);
    s.mInput.Run("U 1");
    EXPECT_EQ(s.mButton.mX, 105);
}

TEST(XeWidgetButton, EnteringOnlySetsTheHandCursor)
{
    for (bool hand : {false, true})
    {
        SCOPED_TRACE(hand);
        ButtonScreen s;
        s.mButton.mHandCursor = hand;
        // Cleared so the check below shows that entering alone asks for no redraw.
        s.mButton.mDirty = false;
        s.mInput.Run("m 30 30");
        EXPECT_EQ(GetDefaultWidgetAppHost().mCursor, hand ? CURSOR_HAND : CURSOR_POINTER);
        EXPECT_TRUE(s.mListener.mLog.empty());
        EXPECT_FALSE(s.mButton.mDirty);
    }
}

// --- XeWidgetHyperlink ------------------------------------------------------------

TEST(XeWidgetHyperlink, UnderlineSizeBelowOneShowsOnlyWhileHovered)
{
    struct Case
    {
        const char* name;
        int underline;
        bool over;
        int justify;
        float alpha;
        const char* label;
        std::vector<uint32_t> rows; // at x 10 (x 2 when left-aligned), y 15..18
    };
    // 40 x 20, "link" 24 wide: centred at x 8; baseline (12 + 20) / 2 - 1 =
    // 15; the underline from 15 + 3.
    constexpr uint32_t K = kBackground;
    // Blue is the normal colour and red the hover colour. The underline row is y 18, and size 2
    // adds y 19, which lies inside the 24-high target. At alpha 0 the label is still drawn, with
    // alpha 00, but no underline shows.
    const Case cases[] = {
        {"size 0, not hovered: none", 0, false, 0, 1, "link@8,15 ff0000ff", {K, K, K, K}},
        {"size 0, hovered: one line", 0, true, 0, 1, "link@8,15 ffff0000", {K, K, K, R}},
        {"size 2: two lines either way", 2, false, 0, 1, "link@8,15 ff0000ff", {K, K, K, B}},
        {"left-aligned", 1, true, 2, 1, "link@0,15 ffff0000", {K, K, K, R}},
        {"faded out", 1, true, 0, 0, "link@8,15 00ff0000", {K, K, K, K}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Log log;
        AlphaFont font(&log);
        ButtonLog listener;
        // A hyperlink defaults to the hand cursor, unlike the button.
        XeWidgetHyperlink link(2, &listener);
        EXPECT_TRUE(link.mHandCursor);
        link.mWidth = 40;
        link.mHeight = 20;
        link.mLabel = "link";
        link.SetFont(&font);
        link.mColor = Color(0, 0, 255);
        link.mOverColor = Color(255, 0, 0);
        link.mUnderlineSize = c.underline;
        // Justify 2 draws the label at x 0, so rows are sampled at x 2 instead of x 10.
        link.mLabelJustify = c.justify;
        link.mIsOver = c.over;
        link.mAlpha.SetCurrent(c.alpha);
        const std::vector<uint32_t> px = Render(link, 40, 24, kBackground);
        EXPECT_EQ(log, (Log{c.label}));
        std::vector<uint32_t> rows;
        for (int y = 15; y <= 18; ++y)
            rows.push_back(px[y * 40 + (c.justify == 2 ? 2 : 10)]);
        EXPECT_EQ(rows, c.rows);
        if (c.underline == 2)
        {
            EXPECT_EQ(px[19 * 40 + 10], B);
        }
    }
}

// --- XeWidgetEdit -----------------------------------------------------------------

TEST(XeWidgetEdit, AlphaReplacesTheAlphaOfEveryColour)
{
    struct Case
    {
        const char* name;
        float alpha;
        uint32_t face, outline;
        const char* text;
    };
    // Half alpha worked: the white face over kBackground gives 0x878f97, and black outline over
    // that face halves each channel to 0x43474b. The label logs alpha 80 here, where the button
    // logs 7f.
    const Case cases[] = {
        {"opaque", 1, 0xFFFFFF, 0x000000, "abc@4,17 ff000000"},
        // The outline is drawn over the face.
        {"half", 0.5f, 0x878f97, 0x43474b, "abc@4,17 80000000"},
        {"gone", 0, kBackground, kBackground, "abc@4,17 00000000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Log log;
        AlphaFont font(&log);
        XeWidgetEdit edit(nullptr);
        // A field made with a null listener gets id 2.
        EXPECT_EQ(edit.mId, 2);
        edit.SetFont(&font);
        edit.mWidth = 60;
        edit.mHeight = 24;
        edit.mString = "abc";
        // A see-through table colour is drawn at the fade's alpha too.
        edit.SetColorAt(EditWidget::COLOR_BKG, Color(255, 255, 255, 40));
        edit.mAlpha.SetCurrent(c.alpha);
        const std::vector<uint32_t> px = Render(edit, 60, 24, kBackground);
        // The face is sampled at (40, 12), inside the field, and the outline at the corner (0, 0).
        for (auto [got, want] : {std::pair(px[12 * 60 + 40], c.face), std::pair(px[0], c.outline)})
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF),
                            static_cast<int>((want >> shift) & 0xFF), 2)
                    << std::hex << got;
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0], c.text);
    }
}

TEST(XeWidgetEdit, GlidesAndKeepsBlinking)
{
    DefaultWidgetAppHost host;
    WidgetManager manager(&host);
    XeWidgetEdit edit(nullptr);
    xetest::FixedFont font;
    edit.SetFont(&font);
    edit.Resize(10, 10, 100, 24);
    manager.AddChild(&edit);
    manager.SetFocusWidget(&edit);
    // The mover is expected to start from this position, (20, 10).
    edit.Move(20, 10); // the mover starts where the field is put
    // 20 pixels on each axis over 4 updates is 5 each: three updates reach (35, 25), the fourth
    // (40, 30).
    edit.mMover.SetupMove(XeVector2d(40, 30), XE_AMM_LINEAR, 4);
    // With a delay of 2, three updates must leave the caret flipped from where it started.
    edit.mBlinkDelay = 2;
    const bool caret = edit.mCaretVisible;
    for (int i = 0; i < 3; ++i)
        manager.RunUpdatePass();
    EXPECT_EQ(edit.mX, 35);
    EXPECT_EQ(edit.mY, 25);
    EXPECT_EQ(edit.mWidth, 100);
    EXPECT_NE(edit.mCaretVisible, caret); // the field's own update ran
    manager.RunUpdatePass();
    EXPECT_EQ(edit.mX, 40);
    EXPECT_EQ(edit.mY, 30);
    // The edit is declared after the manager and is destroyed first, so it is removed before the
    // scope ends.
    manager.RemoveChild(&edit);
}

} // namespace
