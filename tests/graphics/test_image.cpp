/*
 * Tests how ImageAnimation turns a frame count and delays into a time-to-cel lookup, and how Image
 * derives cel rectangles, copies its layout and breaks outlines into fills. Each animation is set
 * up through its public fields and then Build, which must run before CelForTime or GetAnimCel give
 * meaningful cels. Image tests set width, height and grid directly and check the rectangles
 * returned. FillRecorder overrides FillRect so that shapes drawn by the base class show up as the
 * rectangles they are made of.
 */
#include "graphics/xe_image.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace FrameworkX;

namespace
{

// One table row: the animation settings given to Build, then pairs of a time and the cel
// CelForTime must return for it.
struct AnimCase
{
    const char* name;
    int type;
    int frames;
    int delay;
    std::vector<int> perFrame;
    std::vector<int> frameMap;
    int beginDelay;
    int endDelay;
    std::vector<std::pair<int, int>> timeToCel;
};

// Negative times wrap from the end of the cycle: in pingpong 4x10 the cycle is 60 long, so -1 acts
// as 59 (map position 5, cel 1) and -25 as 35 (position 3, cel 3); in once, times past the end
// hold the last cel.
TEST(ImageAnimation, CelForTimeTable)
{
    using A = ImageAnimation;
    // clang-format off
    const std::vector<AnimCase> cases = {
        {"pingpong 4x10", A::ANIM_PINGPONG, 4, 10, {}, {}, 0, 0,
         {{0, 0}, {35, 3}, {55, 1}, {59, 1}, {60, 0}, {-1, 1}, {-25, 3}, {INT_MIN, 1}}},
        {"once 3x5", A::ANIM_ONCE, 3, 5, {}, {}, 0, 0,
         {{0, 0}, {5, 1}, {10, 2}, {14, 2}, {15, 2}, {1000, 2}, {-1, 2}}},
        {"loop 3x5", A::ANIM_LOOP, 3, 5, {}, {}, 0, 0, {{15, 0}, {16, 0}, {20, 1}, {-1, 2}}},
        {"none wraps too", A::ANIM_NONE, 2, 1, {}, {}, 0, 0, {{3, 1}, {4, 0}}},
        {"zero delay counts as 1", A::ANIM_LOOP, 4, 0, {}, {}, 0, 0, {{2, 2}, {5, 1}}},
        {"per-frame 0,20 of 3", A::ANIM_LOOP, 3, 5, {0, 20}, {}, 0, 0,
         {{4, 0}, {5, 1}, {24, 1}, {25, 2}, {30, 0}, {-1, 2}}},
        {"frame map 2,0,1", A::ANIM_LOOP, 5, 10, {}, {2, 0, 1}, 0, 0,
         {{0, 2}, {10, 0}, {25, 1}, {30, 2}}},
        {"once holds last map entry", A::ANIM_ONCE, 5, 10, {}, {2, 0, 1}, 0, 0, {{99, 1}}},
        // The end delay lands on the last map position: cel 1 on the way back.
        {"pingpong begin 7 end 9", A::ANIM_PINGPONG, 3, 10, {}, {}, 7, 9,
         {{6, 0}, {7, 1}, {16, 1}, {17, 2}, {26, 2}, {27, 1}, {35, 1}, {36, 0}}},
    };
    // clang-format on
    for (const AnimCase& c : cases)
    {
        ImageAnimation anim;
        anim.mAnimType = c.type;
        anim.mFrameDelay = c.delay;
        anim.mPerFrameDelays = c.perFrame;
        anim.mFrameMap = c.frameMap;
        // Build must follow the field assignments, since it reads the type, delays and map to
        // produce the final table.
        anim.Build(c.frames, c.beginDelay, c.endDelay);
        for (const auto& tc : c.timeToCel)
            EXPECT_EQ(anim.CelForTime(tc.first), tc.second) << c.name << " at time " << tc.first;
    }
}

TEST(ImageAnimation, BuildFillsMapDelaysAndTotal)
{
    ImageAnimation pingpong;
    pingpong.mAnimType = ImageAnimation::ANIM_PINGPONG;
    pingpong.mFrameDelay = 10;
    pingpong.mFrameMap = {7, 7}; // replaced
    pingpong.Build(4, 0, 0);
    // Pingpong walks up and back without repeating either end, so 4 frames become 6 map positions
    // of 10 each, 60 in total.
    EXPECT_EQ(pingpong.mFrameMap, (std::vector<int>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(pingpong.mFrameCount, 6);
    EXPECT_EQ(pingpong.mTotalTime, 60);

    ImageAnimation perFrame;
    perFrame.mAnimType = ImageAnimation::ANIM_LOOP;
    perFrame.mFrameDelay = 5;
    perFrame.mPerFrameDelays = {0, 20};
    perFrame.Build(3, 0, 0);
    // Zero entries take the shared delay and missing ones are appended with it, giving 5 + 20 + 5
    // = 30.
    EXPECT_EQ(perFrame.mPerFrameDelays, (std::vector<int>{5, 20, 5}));
    EXPECT_EQ(perFrame.mTotalTime, 30);

    ImageAnimation empty;
    empty.Build(0, 0, 0);
    // With no frames Build still leaves one position, so every time maps to cel 0.
    EXPECT_EQ(empty.mFrameCount, 1);
    EXPECT_EQ(empty.CelForTime(12345), 0);
}

TEST(Image, CelRects)
{
    Image img;
    img.mWidth = 100;
    img.mHeight = 60;
    img.mCols = 4;
    img.mRows = 3;
    EXPECT_EQ(img.GetCelWidth(), 25);
    EXPECT_EQ(img.GetCelHeight(), 20);
    EXPECT_EQ(img.GetCelRect(0), Rect(0, 0, 25, 20));
    // Cels run row by row: cel 5 in a 4-column grid is column 1, row 1, so it starts at 25, 20.
    EXPECT_EQ(img.GetCelRect(5), Rect(25, 20, 25, 20));
    EXPECT_EQ(img.GetCelRect(11), Rect(75, 40, 25, 20));
    EXPECT_EQ(img.GetCelRect(3, 2), Rect(75, 40, 25, 20));
    // Cels far outside the grid stay far outside the image instead of wrapping.
    EXPECT_EQ(img.GetCelRect(INT_MAX), Rect(75, INT_MAX, 25, 20));
    EXPECT_EQ(img.GetCelRect(INT_MIN), Rect(0, INT_MIN, 25, 20));
    EXPECT_EQ(img.GetCelRect(INT_MAX, INT_MIN), Rect(INT_MAX, INT_MIN, 25, 20));
    // Without an animation every time shows cel 0.
    EXPECT_EQ(img.GetAnimCel(12345), 0);
    EXPECT_EQ(img.GetAnimCelRect(-7), Rect(0, 0, 25, 20));

    img.mAnimation = new ImageAnimation;
    img.mAnimation->mAnimType = ImageAnimation::ANIM_LOOP;
    img.mAnimation->mFrameDelay = 10;
    img.mAnimation->Build(12, 0, 0);
    // At time 50 with 10 per frame the loop is on cel 5, the same rectangle as above.
    EXPECT_EQ(img.GetAnimCelRect(50), Rect(25, 20, 25, 20));
}

TEST(Image, CelGridBelowOneNeverDividesByZero)
{
    Image bad;
    bad.mWidth = 100;
    bad.mHeight = 60;
    bad.mCols = 0;
    bad.mRows = -2;
    // Columns and rows below one count as one, so the cel is the whole 100 by 60 image and cel 3
    // sits three rows down at y 180.
    EXPECT_EQ(bad.GetCelWidth(), 100);
    EXPECT_EQ(bad.GetCelRect(3), Rect(0, 180, 100, 60));

    // Both the copy constructor and CopyCelLayout store the clamped grid of 1 by 1, not the raw
    // values.
    Image copy(bad);
    Image target;
    target.CopyCelLayout(bad);
    for (const Image* img : {&copy, &target})
    {
        EXPECT_EQ(img->mCols, 1);
        EXPECT_EQ(img->mRows, 1);
    }
}

TEST(Image, CopiesOwnTheirAnimation)
{
    Image src;
    src.mWidth = 8;
    src.mHeight = 4;
    src.mCols = 2;
    src.mDrawn = true;
    src.mFilePath = "images/a.png";
    src.mAnimation = new ImageAnimation;
    src.mAnimation->mFrameDelay = 3;
    src.mAnimation->Build(2, 0, 0);

    // The copies are checked after the source's animation is changed and deleted, so they must
    // hold their own animation objects.
    Image copy(src);
    Image layout;
    layout.mAnimation = new ImageAnimation; // replaced
    layout.CopyCelLayout(src);
    src.mAnimation->mFrameDelay = 99;
    delete src.mAnimation;
    src.mAnimation = nullptr;

    // Copying keeps the size and grid but not the drawn flag or file path.
    EXPECT_FALSE(copy.mDrawn);
    EXPECT_TRUE(copy.mFilePath.empty());
    EXPECT_EQ(copy.mWidth, 8);
    EXPECT_EQ(copy.mCols, 2);
    for (const Image* img : {&copy, &layout})
    {
        ASSERT_NE(img->mAnimation, nullptr);
        EXPECT_EQ(img->mAnimation->mFrameDelay, 3);
        EXPECT_EQ(img->GetAnimCel(4), 1);
    }
    // Copying a layout without animation removes the target's.
    layout.CopyCelLayout(src);
    EXPECT_EQ(layout.mAnimation, nullptr);
}

class FillRecorder : public Image
{
public:
    std::vector<Rect> mFills;
    void FillRect(const Rect& rect, const Color&, int) override { mFills.push_back(rect); }
};

TEST(Image, OutlinesAndSpansAreDrawnAsFills)
{
    FillRecorder img;
    // The outline covers width + 1 and height + 1 pixels: full rows at y 20 and y 23, then the two
    // sides between them, two rows high.
    img.DrawRect(Rect(10, 20, 5, 3), Color::White, DRAWMODE_NORMAL);
    EXPECT_EQ(img.mFills, (std::vector<Rect>{Rect(10, 20, 6, 1), Rect(10, 23, 6, 1),
                                             Rect(10, 21, 1, 2), Rect(15, 21, 1, 2)}));
    img.mFills.clear();
    // Each span holds a row, a start x and a width, and becomes a fill one pixel high.
    const ScanSpan spans[] = {{4, 2, 7}, {5, -1, 3}};
    img.FillSpans(spans, 2, Color::White, DRAWMODE_ADDITIVE);
    EXPECT_EQ(img.mFills, (std::vector<Rect>{Rect(2, 4, 7, 1), Rect(-1, 5, 3, 1)}));
    // The base kind draws nothing itself and fills no polygon.
    EXPECT_FALSE(img.FillPolygon3D(nullptr, 0, nullptr, Color::White, 0, 0, 0, false));
}

} // namespace
