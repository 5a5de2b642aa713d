/*
 * Tests the level's timed effects (the info line, the help box and the picture and glow effects)
 * by starting each one, advancing it frame by frame with Step, and then checking its mover
 * position, its phase in mState, its alpha and what Draw leaves in mTarget's calls and in
 * mServices' text and sound logs. Effects are built with two null leading arguments and run on
 * their own, unattached to any level. The shown tests read mState 0 as unstarted, 2 as fully shown
 * and 3 as fading out before IsDone.
 */
#include "level/xe_level_effects.h"

#include "graphics/xe_memory_image.h"
#include "level/xe_text_contrast.h"

#include "box_services_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace boxtest;

namespace
{

// One fixed update and one drawn frame covering it.
void Step(XeEffect& e, int n = 1)
{
    // Each pass is one fixed Update followed by Move with a step of 1.0, so n counts whole frames;
    // a fade-in finishes after 30 of them.
    for (int i = 0; i < n; ++i)
    {
        e.Update();
        e.Move(1.0f);
    }
}

class LevelEffects : public BoxTest
{
protected:
    LevelEffects()
    {
        // The cases below depend on these metrics: a 20 pixel text height (so a one-line band is
        // 20 + 12 = 32), 10 pixels a character, and text drawn 15 below the line's top.
        mServices.AddFont("line", 20, 15);
        // Two stacked 400 x 300 cels: a help box placed below its anchor blits the second one,
        // from source y 300.
        mServices.AddImage("help", 400, 300, 2);
    }
};

} // namespace

TEST_F(LevelEffects, InfoLineIsCentredAtSixtyOrWrapsFromTheMargin)
{
    struct Case
    {
        size_t length; // 10 pixels a character, on a level 1024 wide
        bool wrap;
        int x;
        int bandHeight; // the text's height + 12
    };
    // Worked: 96 characters are 960 px, which leaves 64 and centres at 32. 97 are 970 px, which
    // leaves 54, so the text wraps from x 30 into 1024 - 60 = 964 px, and its two lines give a
    // band of 2 x 20 + 12 = 52.
    const Case cases[] = {
        {0, false, 512, 32},   // empty: nothing to centre, still one band
        {20, false, 412, 32},  // (1024 - 200) / 2 + 0.5
        {96, false, 32, 32},   // 64 px to spare: still one centred line
        {97, true, 30, 52},    // 54 px to spare: wraps into 964 px, two lines
        {5000, true, 30, 714}, // 53 lines, the band clipped at the bottom
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        XeEffectInfoText line(nullptr, nullptr, "line", std::string(c.length, 'x'));
        // Starting plays the slide-in sound once, so the five cases add up to the five sounds
        // checked at the end.
        line.Start(100);
        EXPECT_EQ(line.mWrap, c.wrap);
        EXPECT_EQ(static_cast<int>(line.mMover.GetPos().x), c.x);
        // The line's top stays at y 60 whether it wraps or not.
        EXPECT_EQ(line.mMover.GetPos().y, 60.0f);

        Step(line, 30); // faded in
        mTarget.mCalls.clear();
        mServices.mTexts.clear();
        line.Draw(&mG);
        ASSERT_FALSE(mTarget.mCalls.empty());
        // The band spans the full width and starts at y 54, six pixels above the text.
        EXPECT_EQ(mTarget.mCalls[0].mText, "FillRect 0,54,1024," + std::to_string(c.bandHeight));
        if (c.length > 0)
        {
            ASSERT_FALSE(mServices.mTexts.empty());
            EXPECT_EQ(mServices.mTexts[0].x, c.x);
            EXPECT_EQ(mServices.mTexts[0].y, 60 + 15);
        }
    }
    // An empty line still starts and still plays its sound.
    EXPECT_EQ(mServices.Sfx(), std::vector<std::string>(5, "MvSFX_gen_InformationSlidesIn"));
}

TEST_F(LevelEffects, InfoLineLastsFadeInShowAndFadeOut)
{
    struct Case
    {
        int showTime;
        int lifetime;
    };
    // A show time of 0 or less ends its phase at once rather than never.
    const Case cases[] = {{100, 170}, {1, 71}, {0, 71}, {-5, 71}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.showTime);
        XeEffectInfoText line(nullptr, nullptr, "line", "Hello");
        line.Start(c.showTime);
        Step(line, 30);
        EXPECT_EQ(line.mState, 2);
        EXPECT_EQ(line.mAlpha.GetVal(), 255.0f);
        // This stops one frame short of the end, while the line is still fading out.
        Step(line, c.lifetime - 1 - 30);
        EXPECT_FALSE(line.IsDone());
        EXPECT_EQ(line.mState, 3);
        Step(line);
        EXPECT_TRUE(line.IsDone());
        EXPECT_EQ(line.mAlpha.GetVal(), 0.0f);
        mTarget.mCalls.clear();
        line.Draw(&mG);
        EXPECT_TRUE(mTarget.mCalls.empty());
    }
}

TEST_F(LevelEffects, InfoLineFadesItsBandAndText)
{
    mServices.mColors = {Color(10, 20, 30)};
    XeEffectInfoText line(nullptr, nullptr, "line", "Hello");
    line.Start(100);
    Step(line, 15); // half way in
    line.Draw(&mG);
    ASSERT_EQ(mTarget.mCalls.size(), 1u);
    // The band's alpha peaks at 160 and the text's at 255, so 15 of the 30 fade-in frames gives 80
    // and about 127.
    EXPECT_EQ(mTarget.mCalls[0].mColor.mAlpha, 80);
    ASSERT_EQ(mServices.mTexts.size(), 1u);
    EXPECT_NEAR(mServices.mTexts[0].alpha, 127, 1);

    Step(line, 15);
    mTarget.mCalls.clear();
    mServices.mTexts.clear();
    line.Draw(&mG);
    EXPECT_EQ(mTarget.mCalls[0].mColor.mAlpha, 160);
    EXPECT_EQ(mServices.mTexts[0].alpha, 255);
}

TEST_F(LevelEffects, UnstartedInfoLineDrawsNothingAndIsNeverDone)
{
    XeEffectInfoText line(nullptr, nullptr, "line", "Hello");
    // Without Start, a thousand frames leave it in phase 0, silent, undrawn and never done.
    Step(line, 1000);
    line.Draw(&mG);
    EXPECT_EQ(line.mState, 0);
    EXPECT_FALSE(line.IsDone());
    EXPECT_TRUE(mTarget.mCalls.empty());
    EXPECT_TRUE(mServices.mSounds.empty());
}

TEST_F(LevelEffects, InfoLineWithoutItsFontDrawsNothing)
{
    XeEffectInfoText line(nullptr, nullptr, "no such font", "Hello");
    line.Start(10);
    line.Draw(&mG);
    EXPECT_TRUE(mTarget.mCalls.empty());
    // The timing runs without the font: 30 + 10 + 40 = 80 frames reach done.
    Step(line, 80);
    EXPECT_TRUE(line.IsDone());
}

TEST_F(LevelEffects, HelpBoxStandsOnItsAnchor)
{
    struct Case
    {
        const char* name;
        float anchorX, anchorY;
        int left, top, right, bottom;
        bool mirrored, lower;
        float boxX, boxY;
        Rect text;
        const char* blit;
    };
    // The picture's cels are 400 x 300; the target is (500, 400).
    const Case cases[] = {
        {"pointer below", 199, 240, 17, 18, 18, 118, false, false, 301, 160,
         Rect(318, 178, 365, 164), "Blit 301,160 src 0,0,400,300"},
        {"pointer above", 199, 0, 17, 117, 18, 18, false, true, 301, 400, Rect(318, 517, 365, 165),
         "Blit 301,400 src 0,300,400,300"},
        // Mirrored, the anchor counts from the right edge: 500 - 201.
        {"mirrored", 199, 240, 17, 18, 18, 118, true, false, 299, 160, Rect(317, 178, 365, 164),
         "BlitMirror 299,160 src 0,0,400,300"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XeHelpEffect help(nullptr, nullptr, mServices.BoxImage("help"), mServices.BoxFont("line"),
                          c.anchorX, c.anchorY, c.left, c.top, c.right, c.bottom, "Look here", 500,
                          400, c.mirrored, c.lower);
        // Worked for "pointer below": the box sits at (500 - 199, 400 - 240) = (301, 160), and the
        // text rect starts after the margins at (318, 178), 400 - 17 - 18 = 365 wide and 300 - 18
        // - 118 = 164 high. Mirrored, the margins swap sides, so the text starts at x 299 + 18 =
        // 317.
        EXPECT_EQ(help.mMover.GetPos().x, c.boxX);
        EXPECT_EQ(help.mMover.GetPos().y, c.boxY);
        EXPECT_EQ(help.mTextRect, c.text);

        Step(help, 30);
        EXPECT_EQ(help.mState, 2);
        mServices.mTexts.clear();
        help.Draw(&mG);
        // Once shown, the box blits once at full alpha.
        EXPECT_EQ(TakeBlits(), std::vector<std::string>{std::string(c.blit) + " a255"});
        ASSERT_EQ(mServices.mTexts.size(), 1u);
        EXPECT_EQ(mServices.mTexts[0].x, c.text.mX);
        EXPECT_EQ(mServices.mTexts[0].y, c.text.mY + 15);
    }
}

TEST_F(LevelEffects, HelpBoxFadesInStaysAndFadesOutWhenDismissed)
{
    struct Case
    {
        int updatesBeforeDismiss;
        float alphaAtDismiss;
    };
    // Dismissed while fading in, it fades out from where it stands.
    const Case cases[] = {{10, 85.0f}, {30, 255.0f}, {500, 255.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.updatesBeforeDismiss);
        XeHelpEffect help(nullptr, nullptr, mServices.BoxImage("help"), mServices.BoxFont("line"),
                          199, 240, 17, 18, 18, 118, "Look", 500, 400, false, false);
        // Ten of the thirty fade-in frames give 255 x 10 / 30 = 85. Dismissal then fades out from
        // that value rather than from 255.
        Step(help, c.updatesBeforeDismiss);
        EXPECT_NEAR(help.mAlpha.GetVal(), c.alphaAtDismiss, 0.5f);
        help.Dismiss();
        EXPECT_EQ(help.mState, 3);
        // The fade-out also lasts 30 frames, so halfway through it the alpha is half its value at
        // dismissal.
        Step(help, 15);
        EXPECT_NEAR(help.mAlpha.GetVal(), c.alphaAtDismiss / 2, 0.5f);
        help.Draw(&mG);
        const auto blits = TakeBlits();
        ASSERT_EQ(blits.size(), 1u);
        // The blit carries the alpha truncated to an int.
        EXPECT_EQ(blits[0], "Blit 301,160 src 0,0,400,300 a" +
                                std::to_string(static_cast<int>(help.mAlpha.GetVal())));
        Step(help, 14);
        EXPECT_FALSE(help.IsDone());
        Step(help);
        EXPECT_TRUE(help.IsDone());
        EXPECT_EQ(help.mAlpha.GetVal(), 0.0f);
    }
}

// The help text reads on its bubble whatever colour the content paints it:
// the amber stays on a dark bubble and gives way to a darker ink on a light
// one, in every phase of the fade; the fade keeps the bubble's own colours.
TEST_F(LevelEffects, HelpTextReadsOnItsBubble)
{
    struct Case
    {
        const char* name;
        uint32_t bubble; // ARGB of the whole picture
        bool amber;      // the text keeps the help box's amber
    };
    const Case cases[] = {
        {"cream bubble", 0xFFF3E9D8u, false},
        {"dark slate bubble", 0xFF323844u, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FrameworkX::MemoryImage picture;
        picture.Allocate(400, 600);
        // Both cels are filled with one colour, so the bubble behind the text is known exactly.
        std::fill(picture.GetBits(), picture.GetBits() + 400 * 600, c.bubble);
        // Two rows split the 400 x 600 picture into the same 400 x 300 cels as "help".
        picture.mRows = 2;
        picture.MarkBitsChanged();
        XeHelpEffect help(nullptr, nullptr, &picture, mServices.BoxFont("line"), 199, 240, 17, 18,
                          18, 118, "Look behind the portrait", 500, 400, false, false);
        for (int updates : {10, 30})
        {
            // Frames 10 (still fading in) and 30 (fully shown) are checked.
            Step(help, updates == 10 ? 10 : 20);
            mServices.mTexts.clear();
            mTarget.mCalls.clear();
            help.Draw(&mG);
            ASSERT_EQ(mServices.mTexts.size(), 1u);
            const Color ink = mServices.mTexts[0].color;
            // The bubble's alpha byte is dropped so that only RGB is compared.
            const Color bubble((c.bubble >> 16) & 0xFF, (c.bubble >> 8) & 0xFF, c.bubble & 0xFF);
            EXPECT_GE(xetext::ContrastRatio(Color(ink.mRed, ink.mGreen, ink.mBlue), bubble),
                      xetext::kMinContrast);
            // The amber is (234, 181, 89); whichever ink is used must still meet kMinContrast
            // against the bubble.
            EXPECT_EQ(ink.mRed == 234 && ink.mGreen == 181 && ink.mBlue == 89, c.amber);
            ASSERT_FALSE(mTarget.mCalls.empty());
            const Color tint = mTarget.mCalls[0].mColor;
            if (updates == 10) // still fading in
            {
                // A white tint leaves the picture's colours as they are, so the fade-in changes
                // only alpha.
                EXPECT_EQ(Color(tint.mRed, tint.mGreen, tint.mBlue), Color(255, 255, 255));
            }
        }
    }
}

TEST_F(LevelEffects, HelpBoxWithoutPictureOrFontDrawsNothing)
{
    // With no picture or font nothing is drawn, but the phases still advance to shown.
    XeHelpEffect help(nullptr, nullptr, nullptr, nullptr, 199, 240, 17, 18, 18, 118, "Look", 500,
                      400, true, true);
    Step(help, 40);
    help.Draw(&mG);
    EXPECT_TRUE(mTarget.mCalls.empty());
    EXPECT_EQ(help.mState, 2);
}

TEST_F(LevelEffects, PictureEffectsRunTheirPhasesToDone)
{
    CelImage* image = mServices.AddImage("spark", 32, 32);
    XeImageEffect picture(nullptr, nullptr, image, XeVector2d(100, 100), 5, 10, 20);
    XeGlowEffect glow(nullptr, nullptr, image, XeVector2d(100, 100), 5, 10, 1000, 40);
    Step(picture, 6);
    Step(glow, 6);
    EXPECT_EQ(picture.mState, 2);
    glow.Draw(&mG);
    // Mid-phase, the glow blits its picture twice over itself.
    EXPECT_EQ(mTarget.mCalls.size(), 2u); // twice over itself while glowing
    Step(picture, 30);
    Step(glow, 34);
    EXPECT_TRUE(picture.IsDone());
    EXPECT_TRUE(glow.IsDone()); // its life ran out
    mTarget.mCalls.clear();
    picture.Draw(&mG);
    glow.Draw(&mG);
    EXPECT_TRUE(mTarget.mCalls.empty());
}
