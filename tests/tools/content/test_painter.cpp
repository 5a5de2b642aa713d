// The content generator's painter: polygon coverage on tiny pictures, the
// masks' stored boxes, and source-over blending.

#include "../../../tools/content/painter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace content;

namespace
{

struct FillCase
{
    const char* mName;
    int mWidth;
    int mHeight;
    std::vector<Contour> mContours;
    std::vector<float> mCoverage; // row by row
};

void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.mName;
}

std::vector<FillCase> FillCases()
{
    const Contour square = RectContour(1, 1, 2, 2);
    const Contour clockwise = {{3, 1}, {3, 3}, {1, 3}, {1, 1}};
    // clang-format off
    const std::vector<float> middle = {
        0, 0, 0, 0,
        0, 1, 1, 0,
        0, 1, 1, 0,
        0, 0, 0, 0};
    return {
        {"SquareOnPixelEdges", 4, 4, {square}, middle},
        {"EitherWindingFillsTheSame", 4, 4, {clockwise}, middle},
        {"HalfPixelLeftAndRight", 4, 1, {RectContour(0.5, 0, 2, 1)}, {0.5f, 1, 0.5f, 0}},
        {"HalfPixelTopAndBottom", 1, 4, {RectContour(0, 0.5, 1, 2)}, {0.5f, 1, 0.5f, 0}},
        // The diagonal halves the pixels it crosses.
        {"Triangle", 2, 2, {{{0, 0}, {2, 0}, {0, 2}}}, {1, 0.5f, 0.5f, 0}},
        // A contour inside another cuts a hole.
        {"HoleByEvenOdd", 4, 4, {RectContour(0, 0, 4, 4), square}, {
            1, 1, 1, 1,
            1, 0, 0, 1,
            1, 0, 0, 1,
            1, 1, 1, 1}},
        {"ClippedAtTheTopLeft", 3, 3, {RectContour(-2, -2, 4, 4)}, {
            1, 1, 0,
            1, 1, 0,
            0, 0, 0}},
        {"ClippedAtTheBottomRight", 3, 3, {RectContour(2, 2, 9, 9)}, {
            0, 0, 0,
            0, 0, 0,
            0, 0, 1}},
        {"WhollyOutside", 2, 2, {RectContour(5, 5, 2, 2)}, {0, 0, 0, 0}},
        {"TwoPoints", 2, 2, {{{0, 0}, {2, 2}}}, {0, 0, 0, 0}},
        {"NoArea", 2, 2, {{{0, 0}, {1, 1}, {2, 2}}}, {0, 0, 0, 0}},
    };
    // clang-format on
}

class PolygonFills : public ::testing::TestWithParam<FillCase>
{
};

} // namespace

TEST_P(PolygonFills, CoverEachPixelByItsArea)
{
    const FillCase& c = GetParam();
    const Mask m = FillPolygon(c.mWidth, c.mHeight, c.mContours);
    ASSERT_EQ(m.Width(), c.mWidth);
    ASSERT_EQ(m.Height(), c.mHeight);
    for (int y = 0; y < c.mHeight; ++y)
        for (int x = 0; x < c.mWidth; ++x)
            EXPECT_FLOAT_EQ(m.At(x, y), c.mCoverage[size_t(y * c.mWidth + x)])
                << "pixel " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Cases, PolygonFills, ::testing::ValuesIn(FillCases()),
                         [](const ::testing::TestParamInfo<FillCase>& i)
                         { return std::string(i.param.mName); });

// Masks store only a box of their area: combining, growing and moving them
// must keep every covered pixel, wherever the boxes lie.
TEST(PainterMasks, KeepCoverageAcrossTheirBoxes)
{
    const Mask left = FillPolygon(8, 8, RectContour(0, 0, 1, 1));
    const Mask right = FillPolygon(8, 8, RectContour(7, 7, 1, 1));

    Mask both = left;
    both.Merge(right);
    EXPECT_EQ(both.At(0, 0), 1.0f);
    EXPECT_EQ(both.At(7, 7), 1.0f);
    EXPECT_EQ(both.At(4, 4), 0.0f);
    const Box ink = InkBox(both);
    EXPECT_EQ(ink.x0, 0);
    EXPECT_EQ(ink.y1, 8);

    // Growing by a disc of radius 1 takes the diagonals; at the corner the
    // part outside the picture is dropped.
    const Mask grown = Dilated(left, 1);
    EXPECT_EQ(grown.At(1, 1), 1.0f);
    EXPECT_EQ(grown.At(2, 0), 0.0f);
    EXPECT_EQ(grown.mX0, 0);

    // A shift past the edge loses what leaves; one back inside keeps it.
    EXPECT_TRUE(InkBox(Shifted(right, 1, 0)).x1 == 0);
    EXPECT_EQ(Shifted(right, -7, -7).At(0, 0), 1.0f);

    // Where the boxes do not meet, the intersection is empty and the
    // difference is the first mask whole.
    EXPECT_TRUE(InkBox(Intersect(left, right)).x1 == 0);
    EXPECT_EQ(Minus(left, right).At(0, 0), 1.0f);
    EXPECT_EQ(Minus(both, right).At(7, 7), 0.0f);
}

namespace
{

struct BlendCase
{
    const char* mName;
    uint32_t mDestination;
    Rgba mSource;
    uint32_t mResult;
};

void PrintTo(const BlendCase& c, std::ostream* os)
{
    *os << c.mName;
}

class SourceOver : public ::testing::TestWithParam<BlendCase>
{
};

} // namespace

TEST_P(SourceOver, BlendsStraightAlpha)
{
    const BlendCase& c = GetParam();
    Canvas canvas(1, 1);
    canvas.Set(0, 0, c.mDestination);
    canvas.Blend(0, 0, c.mSource);
    EXPECT_EQ(canvas.Get(0, 0), c.mResult) << std::hex << canvas.Get(0, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceOver,
    ::testing::Values(
        // On a clear pixel the colour keeps its own channels, whatever its alpha.
        BlendCase{"OntoClear", 0x00000000u, {200, 100, 50, 64}, 0x40C86432u},
        BlendCase{"OpaqueReplaces", 0xFF102030u, {1, 2, 3, 255}, 0xFF010203u},
        BlendCase{"ClearLeavesAlone", 0xFF102030u, {255, 255, 255, 0}, 0xFF102030u},
        BlendCase{"HalfBlackOnWhite", 0xFFFFFFFFu, {0, 0, 0, 128}, 0xFF7F7F7Fu},
        // Two half covers make three quarters, the colour weighted by them.
        BlendCase{"HalfOnHalf", 0x80FF0000u, {0, 0, 255, 128}, 0xC05500AAu}),
    [](const ::testing::TestParamInfo<BlendCase>& i) { return std::string(i.param.mName); });
