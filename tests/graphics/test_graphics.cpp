/*
 * Verifies the Graphics drawing context by recording the calls it makes on a destination image:
 * truncated translation, clipping of rectangles, images and lines, the colour, mode and flags
 * passed to each slot, the source-rectangle checks, scaling, the choice of blit for a transform,
 * and the push/pop state stack. RecordingImage logs each call as text together with the colour,
 * mode, clip and flag it received, so most tests compare Texts() with expected strings. The
 * GraphicsPixels fixture repeats a few of these rules on MemoryImage pixels. The 3D-target hook is
 * static and is set back to nullptr after the test that sets it.
 */
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"

#include "../support/xe_recording_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

using xetest::RecordingImage;
using xetest::RectText;

using Texts = std::vector<std::string>;

TEST(Graphics, TranslationTruncatesTheSumTowardZero)
{
    struct Case
    {
        float tx, ty;
        int x, y;
        const char* expected;
    } cases[] = {
        {10.7f, -0.7f, 0, 0, "FillRect 10,0,5,5"},  // -0.7 truncates to 0, not -1
        {0.6f, 0.6f, 20, 20, "FillRect 20,20,5,5"}, // 20.6
        {-0.5f, 0, 20, 20, "FillRect 19,20,5,5"},   // 19.5
        {-20.5f, 0, 0, 0, "FillRect 0,0,0,0"},      // wholly clipped: still one call
    };
    for (const Case& c : cases)
    {
        RecordingImage dest(100, 100);
        Graphics g(&dest);
        g.TranslateF(c.tx, c.ty);
        g.FillRect(c.x, c.y, 5, 5);
        EXPECT_EQ(dest.Texts(), Texts{c.expected}) << c.tx << "," << c.ty;
    }

    // Two fractional steps add up before truncation.
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.TranslateF(0.6f, 0);
    g.TranslateF(0.6f, 0);
    g.Translate(2, 3);
    g.FillRect(0, 0, 1, 1);
    // 0.6 + 0.6 + 2 = 3.2 truncates to 3; truncating each step on its own would give 2.
    EXPECT_EQ(dest.Texts(), Texts{"FillRect 3,3,1,1"});
}

TEST(Graphics, FillsAndOutlines)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.SetColor(Color(1, 2, 3, 4));
    g.SetDrawMode(DRAWMODE_ADDITIVE);

    // Whole outline (11 x 11) inside the clip: one call of the slot.
    g.SetClipRect(0, 0, 11, 11);
    // DrawRect covers width + 1 by height + 1 pixels, so a 10 x 10 outline needs the 11 x 11 clip
    // to reach the image's own DrawRect.
    g.DrawRect(0, 0, 10, 10);
    EXPECT_EQ(dest.Texts(), Texts{"DrawRect 0,0,10,10"});
    EXPECT_EQ(dest.mCalls[0].mColor, Color(1, 2, 3, 4));
    EXPECT_EQ(dest.mCalls[0].mMode, DRAWMODE_ADDITIVE);

    // One pixel less: four clipped fills; right and bottom fall outside.
    dest.mCalls.clear();
    g.SetClipRect(0, 0, 10, 10);
    g.DrawRect(Rect(0, 0, 10, 10));
    // The four fills are the top, bottom, left and right edges, each one pixel thick and clipped;
    // the bottom edge at y = 10 and the right edge at x = 10 end up with zero size.
    EXPECT_EQ(dest.Texts(), (Texts{"FillRect 0,0,10,1", "FillRect 0,10,10,0", "FillRect 0,1,1,9",
                                   "FillRect 10,1,0,9"}));

    // A fully transparent colour draws nothing at all.
    dest.mCalls.clear();
    g.SetColor(Color(255, 255, 255, 0));
    g.FillRect(0, 0, 5, 5);
    g.DrawRect(0, 0, 5, 5);
    EXPECT_TRUE(dest.mCalls.empty());
}

TEST(Graphics, ClipRectangles)
{
    RecordingImage dest(100, 80);
    Graphics g(&dest);
    // A new context clips to the whole image.
    EXPECT_EQ(g.mClip, Rect(0, 0, 100, 80));

    g.TranslateF(10.9f, 5);
    g.SetClipRect(-20, 0, 200, 30); // translated, then cut to the image
    // The translation truncates to (10, 5), so the clip covers x -10..190 and y 5..35; cut to the
    // 100 x 80 image, that leaves (0, 5, 100, 30).
    EXPECT_EQ(g.mClip, Rect(0, 5, 100, 30));
    g.ClipRect(0, 0, 500, 500); // never widens
    // The request is translated to start at (10, 5) and intersected with the current clip, giving
    // (10, 5, 90, 30).
    EXPECT_EQ(g.mClip, Rect(10, 5, 90, 30));
    g.ClipRect(0, 40, 5, 5); // disjoint: empty
    // (0, 40) translates to (10, 45), below the clip's bottom at 35, so the intersection becomes
    // an all-zero rectangle.
    EXPECT_EQ(g.mClip, Rect(0, 0, 0, 0));
    g.FillRect(0, 0, 50, 50);
    g.DrawImage(&dest, 0, 0);
    // With an empty clip, FillRect still makes one empty call, but DrawImage makes none.
    EXPECT_EQ(dest.Texts(), Texts{"FillRect 0,0,0,0"});

    // A context without an image clips everything away.
    Graphics measuring;
    EXPECT_EQ(measuring.mClip, Rect(0, 0, 0, 0));
    // With no image, these draws make no call and must not fail.
    measuring.DrawImage(&dest, 0, 0);
    measuring.DrawLine(0, 0, 5, 5);
}

TEST(Graphics, ImageDrawingClipsAndShiftsTheSource)
{
    RecordingImage img(20, 20);
    struct Case
    {
        const char* name;
        std::function<void(Graphics&)> draw;
        Texts expected;
    };
    // Partial draws, traced: at (-3, -2) with source (4, 4, 10, 10), 3 columns and 2 rows are cut,
    // leaving source (7, 6, 7, 8) at (0, 0); at x = 95, only 5 of the 10 columns fit in the
    // 100-wide image.
    const std::vector<Case> cases = {
        {"whole, left cut",
         [&](Graphics& g) { g.DrawImage(&img, -5, 0); },
         {"Blit 0,0 src 5,0,15,20"}},
        {"whole, outside", [&](Graphics& g) { g.DrawImage(&img, -20, 0); }, {}},
        {"part, top-left cut",
         [&](Graphics& g) { g.DrawImage(&img, -3, -2, Rect(4, 4, 10, 10)); },
         {"Blit 0,0 src 7,6,7,8"}},
        {"part, right cut",
         [&](Graphics& g) { g.DrawImage(&img, 95, 0, Rect(0, 0, 10, 10)); },
         {"Blit 95,0 src 0,0,5,10"}},
        // Mirrored: what is cut on one side of the destination comes from the
        // other side of the source.
        {"flipped, left cut",
         [&](Graphics& g) { g.DrawImageFlipped(&img, -3, 0, Rect(0, 0, 10, 10)); },
         {"BlitMirror 0,0 src 0,0,7,10"}},
        {"flipped, right cut",
         [&](Graphics& g) { g.DrawImageFlipped(&img, 95, 0, Rect(0, 0, 10, 10)); },
         {"BlitMirror 95,0 src 5,0,5,10"}},
        {"stretched",
         [&](Graphics& g) { g.DrawImageStretched(&img, Rect(1, 2, 40, 30), Rect(0, 0, 20, 20)); },
         {"BlitStretched 1,2,40,30 src 0,0,20,20"}},
        {"stretched mirror",
         [&](Graphics& g)
         { g.DrawImageStretchedFlipped(&img, Rect(1, 2, 40, 30), Rect(0, 0, 20, 20), true); },
         {"BlitStretchedMirror 1,2,40,30 src 0,0,20,20"}},
        {"float",
         [&](Graphics& g) { g.DrawImageF(&img, 1.25f, -0.5f); },
         {"BlitF 1.25,-0.5 src 0,0,20,20"}},
        {"rotated",
         [&](Graphics& g) { g.DrawImageRotated(&img, 3, 4, 0.5, 10, 10); },
         {"BlitRotated 3,4 src 0,0,20,20 angle 0.5 centre 10,10"}},
    };
    for (const Case& c : cases)
    {
        RecordingImage dest(100, 100);
        Graphics g(&dest);
        c.draw(g);
        EXPECT_EQ(dest.Texts(), c.expected) << c.name;
    }
}

TEST(Graphics, ColourModeAndFlagsReachTheSlots)
{
    RecordingImage img(10, 10);
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.SetColor(Color(10, 20, 30, 128));
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.ClipRect(1, 1, 50, 50);

    g.DrawImage(&img, 0, 0); // not colourised: white
    g.SetColorizeImages(true);
    g.SetFastStretch(true);
    g.SetLinearBlend(true);
    g.DrawImageStretched(&img, Rect(0, 0, 5, 5), Rect(0, 0, 10, 10));
    g.DrawImageWithMatrix(&img, Matrix3x3(), Rect(0, 0, 10, 10), 0, 0);
    g.FillRect(0, 0, 1, 1); // fills always use the colour

    // Four calls: the plain blit, the stretch, the matrix draw and the fill.
    ASSERT_EQ(dest.mCalls.size(), 4u);
    EXPECT_EQ(dest.mCalls[0].mColor, Color::White);
    for (size_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ(dest.mCalls[i].mColor, Color(10, 20, 30, 128)) << i;
        EXPECT_EQ(dest.mCalls[i].mMode, DRAWMODE_ADDITIVE) << i;
    }
    // The slot receives the context clip, here (1, 1, 50, 50) after intersection with the 100 x
    // 100 image.
    EXPECT_EQ(dest.mCalls[1].mClip, Rect(1, 1, 50, 50));
    EXPECT_TRUE(dest.mCalls[1].mFlag); // fast stretch
    EXPECT_TRUE(dest.mCalls[2].mFlag); // linear blend
}

// A source rectangle that is not wholly inside the image would be read out of
// bounds; every image operation refuses it.
TEST(Graphics, SourceOutsideTheImageDrawsNothing)
{
    RecordingImage img(20, 20);
    using Draw = std::function<void(Graphics&, const Rect&)>;
    // One entry per image operation, called with the source under test; the scaled DrawImage entry
    // sets a 2x scale first so that DrawImage's stretched path is covered too.
    const std::vector<std::pair<const char*, Draw>> ops = {
        {"DrawImage", [&](Graphics& g, const Rect& s) { g.DrawImage(&img, 0, 0, s); }},
        {"DrawImage scaled",
         [&](Graphics& g, const Rect& s)
         {
             g.SetScale(2, 2, 0, 0);
             g.DrawImage(&img, 0, 0, s);
         }},
        {"DrawImageFlipped",
         [&](Graphics& g, const Rect& s) { g.DrawImageFlipped(&img, 0, 0, s); }},
        {"DrawImageStretched",
         [&](Graphics& g, const Rect& s) { g.DrawImageStretched(&img, Rect(0, 0, 30, 30), s); }},
        {"DrawImageStretchedFlipped", [&](Graphics& g, const Rect& s)
         { g.DrawImageStretchedFlipped(&img, Rect(0, 0, 30, 30), s, true); }},
        {"DrawImageF", [&](Graphics& g, const Rect& s) { g.DrawImageF(&img, 0.5f, 0.5f, s); }},
        {"DrawImageRotated",
         [&](Graphics& g, const Rect& s) { g.DrawImageRotated(&img, 0, 0, 1.0, 5, 5, &s); }},
        {"DrawImageRotatedF",
         [&](Graphics& g, const Rect& s) { g.DrawImageRotatedF(&img, 0, 0, 1.0, 5, 5, &s); }},
        {"DrawImageWithMatrix",
         [&](Graphics& g, const Rect& s) { g.DrawImageWithMatrix(&img, Matrix3x3(), s, 9, 9); }},
        {"DrawImageTransformed",
         [&](Graphics& g, const Rect& s)
         {
             Transform2D t;
             t.RotateRad(1);
             g.DrawImageTransformed(&img, t, s, 30, 30);
         }},
        {"DrawImageTransformedF",
         [&](Graphics& g, const Rect& s)
         {
             Transform2D t;
             t.Translate(5, 0);
             t.Scale(2, 2); // complex: the matrix path
             g.DrawImageTransformedF(&img, t, s, 30, 30);
         }},
        {"DrawNineSlice",
         [&](Graphics& g, const Rect& s) { g.DrawNineSlice(Rect(0, 0, 60, 60), s, &img); }},
    };
    const Rect bad[] = {
        Rect(10, 0, 11, 20), // past the right edge
        Rect(0, 5, 20, 16),  // past the bottom edge
        Rect(-1, 0, 5, 5),   // negative x
        Rect(0, -1, 5, 5),   // negative y
        Rect(5, 5, -2, 5),   // negative width
        Rect(5, 5, 5, -2),   // negative height
    };
    for (const auto& op : ops)
    {
        for (const Rect& s : bad)
        {
            RecordingImage dest(100, 100);
            Graphics g(&dest);
            op.second(g, s);
            EXPECT_TRUE(dest.mCalls.empty()) << op.first << " src " << RectText(s);
        }
        RecordingImage dest(100, 100);
        Graphics g(&dest);
        op.second(g, Rect(0, 0, 20, 20)); // the whole image is fine
        EXPECT_FALSE(dest.mCalls.empty()) << op.first;
    }
}

TEST(Graphics, ScaleStretchesPlainImageDrawing)
{
    RecordingImage img(10, 10);
    struct Case
    {
        float translateX, sx, sy, originX;
        int x;
        Rect src;
        const char* expected;
    } cases[] = {
        {100, 2, 2, 0, 5, Rect(0, 0, 10, 10), "BlitStretched 110,0,20,20 src 0,0,10,10"},
        // floor((13 - 10) * 1.5) + 10 = 14; ceil(3 * 1.5) = 5.
        {0, 1.5f, 1.5f, 10, 13, Rect(2, 2, 3, 3), "BlitStretched 14,0,5,5 src 2,2,3,3"},
        // Left of the origin: floor(-4.5) = -5.
        {0, 1.5f, 1, 10, 7, Rect(0, 0, 10, 10), "BlitStretched 5,0,15,10 src 0,0,10,10"},
    };
    for (const Case& c : cases)
    {
        RecordingImage dest(300, 300);
        Graphics g(&dest);
        g.TranslateF(c.translateX, 0);
        // The scale origin is fixed in the translation current at SetScale; a position p becomes
        // floor((p - origin) * s) + origin and a size w becomes ceil(w * s), so in the first case
        // origin 100 and p = 105 give 110, with width 20.
        g.SetScale(c.sx, c.sy, c.originX, 0);
        g.TranslateF(7, 0); // later translation does not move the origin
        g.DrawImage(&img, c.x - 7, 0, c.src);
        EXPECT_EQ(dest.Texts(), Texts{c.expected}) << c.expected;
    }

    // The whole-image form takes the same path; the stretched forms ignore the scale.
    RecordingImage dest(300, 300);
    Graphics g(&dest);
    g.SetScale(2, 2, 0, 0);
    g.DrawImage(&img, 1, 1);
    g.DrawImageStretched(&img, Rect(0, 0, 10, 10), Rect(0, 0, 10, 10));
    // Whole-image DrawImage at (1, 1) with scale 2 about 0 gives (2, 2, 20, 20).
    EXPECT_EQ(dest.Texts(), (Texts{"BlitStretched 2,2,20,20 src 0,0,10,10",
                                   "BlitStretched 0,0,10,10 src 0,0,10,10"}));
}

// Hook that reports every image as a 3D target.
bool AlwaysA3DTarget(const Image*)
{
    return true;
}

TEST(Graphics, TransformedDrawingPicksTheSimplestBlit)
{
    RecordingImage img(10, 10);
    // The expected strings put the image centre at (110, 70) after the context translation:
    // identity places the 10 x 10 image at 105, 65, and a 2 x 3 scale places a 20 x 30 stretch at
    // 100, 55; translating before scaling scales the translation too, so 5 becomes 10 in the
    // matrix.
    struct Case
    {
        const char* name;
        std::function<void(Transform2D&)> build;
        bool floatForm;
        bool target3D;
        const char* expected;
    };
    // Context translation (10, 20), drawn at (100, 50): the centre of the
    // 10 x 10 image goes there.
    const std::vector<Case> cases = {
        {"identity", [](Transform2D&) {}, false, false, "Blit 105,65 src 0,0,10,10"},
        {"translate", [](Transform2D& t) { t.Translate(3, 4); }, false, false,
         "Blit 108,69 src 0,0,10,10"},
        {"translate float", [](Transform2D& t) { t.Translate(3, 4); }, true, false,
         "BlitF 108.5,69.5 src 0,0,10,10"},
        {"rotate", [](Transform2D& t) { t.RotateRad(0.5f); }, false, false,
         "BlitRotated 105,65 src 0,0,10,10 angle 0.5 centre 5,5"},
        {"rotate float", [](Transform2D& t) { t.RotateRad(0.5f); }, true, false,
         "BlitRotated 105.5,65.5 src 0,0,10,10 angle 0.5 centre 5,5"},
        // Pre-translation moves the centre of rotation, post-translation the position.
        {"translate rotate translate",
         [](Transform2D& t)
         {
             t.Translate(2, 0);
             t.RotateRad(0.5f);
             t.Translate(1, 1);
         },
         true, false, "BlitRotated 108.5,66.5 src 0,0,10,10 angle 0.5 centre 3,5"},
        {"scale", [](Transform2D& t) { t.Scale(2, 3); }, false, false,
         "BlitStretched 100,55,20,30 src 0,0,10,10"},
        {"scale then translate",
         [](Transform2D& t)
         {
             t.Scale(2, 3);
             t.Translate(4, 0);
         },
         true, false, "BlitStretched 104,55,20,30 src 0,0,10,10"},
        {"mirror", [](Transform2D& t) { t.Scale(-1, 1); }, false, false,
         "BlitMirror 105,65 src 0,0,10,10"},
        {"mirror float", [](Transform2D& t) { t.Scale(-1, 1); }, true, false,
         "BlitMirror 105,65 src 0,0,10,10"},
        {"mirror and stretch",
         [](Transform2D& t)
         {
             t.Scale(-1, 1);
             t.Scale(2, 2);
         },
         false, false, "BlitStretchedMirror 100,60,20,20 src 0,0,10,10"},
        {"complex",
         [](Transform2D& t)
         {
             t.Translate(5, 0);
             t.Scale(2, 2);
         },
         false, false, "BlitMatrix 110,70 src 0,0,10,10 m 2,0,10,0,2,0"},
        {"3D target float", [](Transform2D& t) { t.Translate(3, 4); }, true, true,
         "BlitMatrix 110,70 src 0,0,10,10 m 1,0,3,0,1,4"},
        {"3D target integer", [](Transform2D& t) { t.Translate(3, 4); }, false, true,
         "Blit 108,69 src 0,0,10,10"},
    };
    for (const Case& c : cases)
    {
        // With this hook, only the float form switches to the matrix blit; the integer form still
        // uses Blit.
        Graphics::SetIs3DTargetTest(c.target3D ? &AlwaysA3DTarget : nullptr);
        RecordingImage dest(400, 300);
        Graphics g(&dest);
        g.Translate(10, 20);
        Transform2D t;
        c.build(t);
        if (c.floatForm)
            g.DrawImageTransformedF(&img, t, 100, 50);
        else
            g.DrawImageTransformed(&img, t, 100, 50);
        EXPECT_EQ(dest.Texts(), Texts{c.expected}) << c.name;
    }
    // Reset so later tests see the default classification.
    Graphics::SetIs3DTargetTest(nullptr);

    // A source part is centred by its own size.
    RecordingImage dest(400, 300);
    Graphics g(&dest);
    // A 4 x 6 part is centred on (50, 50) by half of its own size: 50 - 2 = 48 and 50 - 3 = 47.
    g.DrawImageTransformed(&img, Transform2D(), Rect(2, 2, 4, 6), 50, 50);
    EXPECT_EQ(dest.Texts(), Texts{"Blit 48,47 src 2,2,4,6"});
}

TEST(Graphics, ClipLine)
{
    struct Case
    {
        double x1, y1, x2, y2;
        bool kept;
        double ex1, ey1, ex2, ey2;
    } cases[] = {
        {10, 10, 20, 20, true, 10, 10, 20, 20},
        {-10, 0, 10, 20, true, 0, 10, 10, 20},   // cut at the left edge
        {10, 20, -10, 0, true, 0, 10, 10, 20},   // same line, points ordered by x
        {-10, 0, -1, 5, false, 0, 0, 0, 0},      // wholly left
        {90, 0, 110, 20, true, 90, 0, 99, 9},    // right edge is exclusive: x = 99
        {100, 0, 100, 5, false, 0, 0, 0, 0},     // on the right edge itself
        {50, -10, 50, 150, true, 50, 0, 50, 99}, // vertical, cut at top and bottom
        {0, 100, 10, 120, false, 0, 0, 0, 0},    // wholly below
        {-10, 50, 50, -10, true, 40, 0, 0, 40},  // cut at the left and the top
    };
    // The clip is the 100 x 100 image; the right and bottom edges are exclusive, so cut points
    // land on 99.
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    for (const Case& c : cases)
    {
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        // ClipLine rewrites its four arguments in place; the endpoints are checked only when it
        // returns true.
        const bool kept = g.ClipLine(x1, y1, x2, y2);
        EXPECT_EQ(kept, c.kept) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        if (kept)
        {
            EXPECT_DOUBLE_EQ(x1, c.ex1);
            EXPECT_DOUBLE_EQ(y1, c.ey1);
            EXPECT_DOUBLE_EQ(x2, c.ex2);
            EXPECT_DOUBLE_EQ(y2, c.ey2);
        }
    }

    // DrawLine translates without truncating and draws only what is left.
    g.TranslateF(0.5f, 0.25f);
    g.DrawLine(1, 2, 3, 4);
    g.DrawLine(-50, -50, -10, -10);
    EXPECT_EQ(dest.Texts(), Texts{"DrawLine 1.5,2.25,3.5,4.25"});
}

// Compares the listed state fields one by one under the given label, so a field that PushState,
// PopState or copying misses shows up with its name.
void ExpectSameState(const GraphicsState& a, const GraphicsState& b, const char* where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(a.mImage, b.mImage);
    EXPECT_EQ(a.mTranslateX, b.mTranslateX);
    EXPECT_EQ(a.mTranslateY, b.mTranslateY);
    EXPECT_EQ(a.mScaleX, b.mScaleX);
    EXPECT_EQ(a.mScaleY, b.mScaleY);
    EXPECT_EQ(a.mScaleOriginX, b.mScaleOriginX);
    EXPECT_EQ(a.mScaleOriginY, b.mScaleOriginY);
    EXPECT_EQ(a.mClip, b.mClip);
    EXPECT_EQ(a.mColor, b.mColor);
    EXPECT_EQ(a.mFont, b.mFont);
    EXPECT_EQ(a.mDrawMode, b.mDrawMode);
    EXPECT_EQ(a.mColorizeImages, b.mColorizeImages);
    EXPECT_EQ(a.mFastStretch, b.mFastStretch);
    EXPECT_EQ(a.mColorTags, b.mColorTags);
    EXPECT_EQ(a.mLinearBlend, b.mLinearBlend);
}

// Sets each of these fields to a value that depends on n, so states built with different n differ
// in all of them; odd and even n flip the flags, and the font pointer is a made-up address used
// only for comparison here.
void ChangeEverything(Graphics& g, int n)
{
    g.TranslateF(1.5f * n, 2.5f * n);
    g.SetScale(1.0f + n, 2.0f + n, 3, 4);
    g.ClipRect(n, n, 50, 50);
    g.SetColor(Color(n, 2 * n, 3 * n, 4 * n));
    g.SetFont(reinterpret_cast<Font*>(static_cast<uintptr_t>(0x1000 * n)));
    g.SetDrawMode(n % 2);
    g.SetColorizeImages(n % 2 == 1);
    g.SetFastStretch(n % 2 == 1);
    g.mColorTags = n % 2 == 0;
    g.SetLinearBlend(n % 2 == 1);
}

TEST(Graphics, StateStack)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    // A new context starts with opaque black, colour tags on and no font.
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_TRUE(g.mColorTags);
    EXPECT_EQ(g.GetFont(), nullptr);

    ChangeEverything(g, 1);
    // Copying g into a GraphicsState keeps only the state fields: a snapshot to compare against
    // after each pop.
    const GraphicsState first = g;
    g.PushState();
    ChangeEverything(g, 2);
    const GraphicsState second = g;
    g.PushState();
    ChangeEverything(g, 3);

    g.PopState();
    ExpectSameState(g, second, "first pop");
    g.PopState();
    ExpectSameState(g, first, "second pop");
    g.PopState(); // underflow: nothing
    ExpectSameState(g, first, "third pop");

    {
        // The scope pushes when it is built and pops when it ends, so the fourth change is undone.
        GraphicsStateScope scope(&g);
        ChangeEverything(g, 4);
    }
    ExpectSameState(g, first, "after scope");

    // Copies take the current state and start with an empty stack.
    g.PushState();
    ChangeEverything(g, 5);
    Graphics copy(g);
    const GraphicsState fifth = g;
    ExpectSameState(copy, fifth, "copy");
    copy.PopState();
    ExpectSameState(copy, fifth, "copy pop");
    std::unique_ptr<Graphics> clone(g.Clone());
    ExpectSameState(*clone, fifth, "clone");
    clone->PopState();
    ExpectSameState(*clone, fifth, "clone pop");
    // g itself still holds the state pushed before the fifth change, so its pop restores the first
    // state.
    g.PopState();
    ExpectSameState(g, first, "original pop");
}

// The same rules on real pixels.
class GraphicsPixels : public ::testing::Test
{
protected:
    DefaultImageRegistryHost mHost;

    // Builds a MemoryImage from a row-major vector of w * h pixels.
    std::unique_ptr<MemoryImage> Make(int w, int h, const std::vector<uint32_t>& pixels)
    {
        auto img = std::make_unique<MemoryImage>(&mHost);
        img->SetBits(pixels.data(), w, h, true);
        return img;
    }

    static std::vector<uint32_t> BitsOf(MemoryImage& img)
    {
        const uint32_t* bits = img.GetBits();
        // Row-major copy of the whole image, for comparison with an expected vector.
        return std::vector<uint32_t>(bits, bits + size_t(img.mWidth) * img.mHeight);
    }
};

TEST_F(GraphicsPixels, ClippedBlitAndFill)
{
    const uint32_t K = 0xFF000000, R = 0xFFFF0000;
    auto dest = Make(8, 4, std::vector<uint32_t>(32, K));
    auto src = Make(4, 2,
                    {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, //
                     0xFF000005, 0xFF000006, 0xFF000007, 0xFF000008});
    Graphics g(dest.get());
    g.ClipRect(0, 0, 6, 4);
    g.DrawImage(src.get(), -1, 0);                   // the first column is cut off
    g.DrawImage(src.get(), 0, 0, Rect(2, 0, 3, 2));  // past the source's edge: nothing
    g.DrawImage(src.get(), 0, 2, Rect(-1, 0, 2, 2)); // negative source: nothing
    g.SetColor(Color(255, 0, 0));
    g.TranslateF(4.9f, 2.9f);
    // 4.9 and 2.9 truncate to 4 and 2; the clip's right edge at x = 6 and the image bottom at y =
    // 4 leave a 2 x 2 red square.
    g.FillRect(0, 0, 5, 5); // from (4, 2), cut by the clip at x = 6
    const std::vector<uint32_t> expected = {
        0xFF000002, 0xFF000003, 0xFF000004, K, K, K, K, K, //
        0xFF000006, 0xFF000007, 0xFF000008, K, K, K, K, K, //
        K,          K,          K,          K, R, R, K, K, //
        K,          K,          K,          K, R, R, K, K,
    };
    EXPECT_EQ(BitsOf(*dest), expected);
}

TEST_F(GraphicsPixels, NineSliceBox)
{
    // One pixel per piece of a 3 x 3 sheet, spread over a 5 x 4 box.
    auto sheet = Make(3, 3,
                      {0xFF000011, 0xFF000012, 0xFF000013, //
                       0xFF000021, 0xFF000022, 0xFF000023, //
                       0xFF000031, 0xFF000032, 0xFF000033});
    auto dest = Make(6, 5, std::vector<uint32_t>(30, 0xFF000000));
    Graphics g(dest.get());
    // Corners keep one pixel each, the top and bottom edges stretch to 3 pixels across, the side
    // edges to 2 down, and the centre fills 3 x 2; the sixth column and fifth row stay black.
    g.DrawNineSlice(Rect(0, 0, 5, 4), sheet.get());
    const uint32_t K = 0xFF000000;
    const std::vector<uint32_t> expected = {
        0xFF000011, 0xFF000012, 0xFF000012, 0xFF000012, 0xFF000013, K, //
        0xFF000021, 0xFF000022, 0xFF000022, 0xFF000022, 0xFF000023, K, //
        0xFF000021, 0xFF000022, 0xFF000022, 0xFF000022, 0xFF000023, K, //
        0xFF000031, 0xFF000032, 0xFF000032, 0xFF000032, 0xFF000033, K, //
        K,          K,          K,          K,          K,          K,
    };
    EXPECT_EQ(BitsOf(*dest), expected);
}

} // namespace
