// The strip entry: flags, strip order, conversion to fixed point, fans.
// The fill table is replaced by probes that record what each entry receives.

#include "raster_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace FrameworkX;
using namespace rastertest;

namespace
{

// V fills in texture coordinates 0 and colour 0 unless given; a colour of 0 reaches the fill as
// transparent black, not as the draw colour.
TriangleVertex V(float x, float y, float u = 0, float v = 0, uint32_t color = 0)
{
    return Vertex(x, y, u, v, color);
}

// A 64 by 64 target of 32-bit pixels, so one row is 64 * 4 = 256 bytes, the pitch passed with it
// throughout.
uint32_t gDest[64 * 64];

// The defaults draw untextured, white, point-sampled and with vertex colours, clipped to the whole
// 64 by 64 target in format code 0x8888.
void Draw(const std::vector<TriangleVertex>& v, MemoryImage* texture = nullptr,
          Color color = Color::White, bool bilinear = false, bool vertexColor = true,
          Rect clip = Rect(0, 0, 64, 64), int format = 0x8888)
{
    RasterizeTriangleStrip(clip, color, v.data(), int(v.size()), texture, gDest, 64 * 4, format,
                           bilinear, vertexColor);
}

// Positions of a recorded triangle in whole pixels.
std::vector<int> Xs(const RecordedFill& f)
{
    // Records hold 16.16 fixed point, so shifting right by 16 gives the whole pixel, e.g. 10 *
    // 65536 >> 16 = 10; only the three corners of the recorded triangle are read.
    return {f.records[0].x >> 16, f.records[1].x >> 16, f.records[2].x >> 16};
}

} // namespace

TEST(RasterStrip, StripOrderAndShortStrips)
{
    ProbeTable probes;
    // The x coordinates are ten times the vertex index, so Xs names the vertices each triangle
    // used.
    std::vector<TriangleVertex> v = {V(0, 0), V(10, 1), V(20, 2), V(30, 3), V(40, 4)};

    // Triangle i takes vertices i, i+1 and i+2, and every odd triangle swaps its last two, so with
    // five vertices the second is recorded as (10, 30, 20); counts below three, including 0 and
    // -1, draw nothing.
    struct Case
    {
        int count;
        std::vector<std::vector<int>> triangles;
    } cases[] = {
        {3, {{0, 10, 20}}},
        {4, {{0, 10, 20}, {10, 30, 20}}},
        {5, {{0, 10, 20}, {10, 30, 20}, {20, 30, 40}}},
        {2, {}},
        {0, {}},
        {-1, {}},
    };
    for (const Case& c : cases)
    {
        RecordedFills().clear();
        // A fresh texture per case, so mUpdates counts the alpha update of this one call.
        TestTexture tex(4, 4);
        RasterizeTriangleStrip(Rect(0, 0, 64, 64), Color::White, v.data(), c.count, &tex, gDest,
                               256, 0x8888, false, false);
        ASSERT_EQ(RecordedFills().size(), c.triangles.size()) << c.count;
        for (size_t i = 0; i < c.triangles.size(); ++i)
            EXPECT_EQ(Xs(RecordedFills()[i]), c.triangles[i]) << c.count << " #" << i;
        // The alpha flags are brought up to date even when nothing is drawn.
        EXPECT_EQ(tex.mUpdates, 1) << c.count;
    }
}

TEST(RasterStrip, FlagsSelectTheEntry)
{
    ProbeTable probes;
    std::vector<TriangleVertex> tri = {V(1, 1), V(9, 2), V(3, 8)};
    // The opaque texture and the one with a single texel of alpha 0 both select the alpha entry
    // 0x18 below, so a fully transparent texel counts as alpha just as 0x80 does.
    TestTexture opaque(4, 4, 0xFF336699);
    TestTexture translucent(4, 4, 0x80336699);
    TestTexture holes(4, 4, 0xFF336699);
    holes.At(1, 1) = 0x00000000;

    struct Case
    {
        const char* what;
        MemoryImage* texture;
        Color color;
        bool bilinear;
        bool vertexColor;
        int format;
        // The probe's table index: the format picks 0x00 (0x8888, unknown codes and 0), 0x20
        // (0x888), 0x40 (0x565) or 0x60 (0x555), and the low bits are textured 0x10, alpha 0x08,
        // vertex colours 0x04, colour 0x02, bilinear 0x01; e.g. 565 with alpha and vertex colours
        // is 0x40 + 0x10 + 0x08 + 0x04 = 0x5C.
        unsigned index;
    } cases[] = {
        {"opaque", &opaque, Color::White, false, false, 0x8888, 0x10},
        {"opaque into RGB", &opaque, Color::White, false, false, 0x888, 0x30},
        {"opaque into 565", &opaque, Color::White, false, false, 0x565, 0x50},
        {"opaque into 555", &opaque, Color::White, false, false, 0x555, 0x70},
        {"unknown code", &opaque, Color::White, false, false, 0x1234, 0x10},
        {"code 0", &opaque, Color::White, false, false, 0, 0x10},
        {"opaque bilinear blends", &opaque, Color::White, true, false, 0x8888, 0x19},
        {"alpha", &translucent, Color::White, false, false, 0x8888, 0x18},
        {"transparent texels", &holes, Color::White, false, false, 0x8888, 0x18},
        {"alpha 254 colour", &opaque, Color(255, 255, 255, 254), false, false, 0x8888, 0x12},
        {"exact white is no colour", &opaque, Color(255, 255, 255, 255), false, false, 0x8888,
         0x10},
        {"565 alpha vertex colours", &translucent, Color::White, false, true, 0x565, 0x5C},
        {"untextured vertex colours bilinear", nullptr, Color::White, true, true, 0x8888, 0x05},
        {"untextured, no vertex colours", nullptr, Color(1, 2, 3, 4), false, false, 0x8888, 0x02},
        {"everything into 555", &translucent, Color(9, 9, 9, 9), true, true, 0x555, 0x7F},
    };
    // Bilinear on an opaque texture still selects 0x19, with the alpha bit set.
    for (const Case& c : cases)
    {
        RecordedFills().clear();
        Draw(tri, c.texture, c.color, c.bilinear, c.vertexColor, Rect(0, 0, 64, 64), c.format);
        ASSERT_EQ(RecordedFills().size(), 1u) << c.what;
        EXPECT_EQ(RecordedFills()[0].index, c.index) << c.what;
    }
}

TEST(RasterStrip, ConversionToFixedPoint)
{
    ProbeTable probes;
    TestTexture tex(64, 32);
    // Positions scale by 65536 and truncate (10.99999 gives 720895, which is 11 * 65536 - 1); u
    // and v scale by the texture's 64 by 32 texels first (u -0.1 gives -6.4 texels, v 1.0 gives
    // 32); each colour byte of 0x80FF4020 is shifted left by 16, e.g. alpha 0x80 = 128 gives
    // 8388608.
    std::vector<TriangleVertex> tri = {V(10.99999f, 20.5f, -0.1f, 1.0f, 0x80FF4020),
                                       V(30, 21, 1.0f, 0.25f, 0), V(12, 40, 0.5f, 0.5f, 0)};
    // The draw colour reaches the fill as plain bytes in f.color, apart from the per-vertex
    // values.
    Draw(tri, &tex, Color(10, 20, 30, 40), false, true);
    ASSERT_EQ(RecordedFills().size(), 1u);
    const RecordedFill& f = RecordedFills()[0];
    const FixedVertex& r = f.records[0];
    EXPECT_EQ(r.x, 11 * 65536 - 1);
    EXPECT_EQ(r.y, 20 * 65536 + 32768);
    EXPECT_EQ(r.u, -419430); // -6.4 texels, truncated toward zero
    EXPECT_EQ(r.v, 32 * 65536);
    EXPECT_EQ(f.records[1].u, 64 * 65536); // one past the last column
    EXPECT_EQ(r.alpha, 8388608);
    EXPECT_EQ(r.red, 16711680);
    EXPECT_EQ(r.green, 4194304);
    EXPECT_EQ(r.blue, 2097152);
    // A vertex colour of 0 is transparent black, not "no colour".
    EXPECT_EQ(f.records[1].alpha, 0);
    // The texture is described by its width, its texel count (64 * 32) and the image's own pixel
    // pointer, which the test compares by address.
    EXPECT_EQ(f.texture.width, 64);
    EXPECT_EQ(f.texture.texelCount, 64u * 32u);
    EXPECT_EQ(f.texture.bits, tex.Pixels().data());
    EXPECT_EQ(f.color.alpha, 40);
    EXPECT_EQ(f.color.red, 10);
    EXPECT_EQ(f.color.green, 20);
    EXPECT_EQ(f.color.blue, 30);
    EXPECT_EQ(f.clip.x0, 0);
    EXPECT_EQ(f.clip.x1, 64);

    // A texture without width has no texels and every u is 0.
    RecordedFills().clear();
    // With width 0 every u is multiplied by 0 and the texel count is 0 * 5.
    TestTexture empty(0, 5);
    Draw(tri, &empty);
    ASSERT_EQ(RecordedFills().size(), 1u);
    EXPECT_EQ(RecordedFills()[0].records[1].u, 0);
    EXPECT_EQ(RecordedFills()[0].texture.texelCount, 0u);
}

TEST(RasterStrip, ColourComponentsOutsideTheByteRangeAreHeld)
{
    ProbeTable probes;
    TestTexture tex(4, 4);
    // Each component is held to 0..255: 300 becomes 255, -5 becomes 0, 1000 becomes 255; the
    // result (255, 0, 128, 255) is not exact white, so the colour bit gives index 0x12.
    Draw({V(1, 1), V(9, 2), V(3, 8)}, &tex, Color(300, -5, 128, 1000), false, false);
    ASSERT_EQ(RecordedFills().size(), 1u);
    const SpanColor& c = RecordedFills()[0].color;
    EXPECT_EQ(c.red, 255);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, 128);
    EXPECT_EQ(c.alpha, 255);
    EXPECT_EQ(RecordedFills()[0].index, 0x12u);
}

TEST(RasterStrip, ClipBoundsAreInclusive)
{
    ProbeTable probes;
    // Rect takes a width and height, so the last column is 10 + 100 - 1 = 109 and the last row 20
    // + 50 - 1 = 69.
    const Rect clip(10, 20, 100, 50); // left 10, right 109, top 20, bottom 69
    // Returns the largest fixed-point x over every corner of every recorded triangle, INT32_MIN
    // when nothing was drawn.
    auto maxX = [&](float x)
    {
        RecordedFills().clear();
        std::vector<TriangleVertex> tri = {V(20, 30), V(x, 40), V(30, 60)};
        Draw(tri, nullptr, Color::White, false, true, clip);
        int32_t m = INT32_MIN;
        for (const RecordedFill& f : RecordedFills())
            for (const FixedVertex& r : f.records)
                m = std::max(m, r.x);
        return m;
    };
    // A corner exactly on the last column passes unchanged; one half a pixel beyond is cut back to
    // within 8 units of 1/65536 of that column.
    EXPECT_EQ(maxX(109.0f), 109 * 65536);
    EXPECT_LE(maxX(109.5f), 109 * 65536 + 8);
    EXPECT_GE(maxX(109.5f), 109 * 65536 - 8);

    RecordedFills().clear();
    // Every corner lies above the top row 20 (the highest at 19.9), so the triangle is rejected
    // without a fill.
    std::vector<TriangleVertex> above = {V(20, 19.5f), V(30, 19.9f), V(25, 10)};
    Draw(above, nullptr, Color::White, false, true, clip);
    EXPECT_TRUE(RecordedFills().empty());
}

TEST(RasterStrip, ClippedPolygonIsDrawnAsAFanAroundItsFirstVertex)
{
    ProbeTable probes;
    // The triangle crosses the left and top edges; clipping leaves five corners, drawn as three
    // triangles around the first. The draw colour (200, 100, 50, 128) with vertex colours and no
    // texture gives index 0x06.
    std::vector<TriangleVertex> tri = {V(-10, -10, 0, 0, 0xFF102030), V(50, 5, 0, 0, 0x80FFFFFF),
                                       V(5, 50, 0, 0, 0x40000000)};
    Draw(tri, nullptr, Color(200, 100, 50, 128), false, true, Rect(0, 0, 100, 100));
    ASSERT_EQ(RecordedFills().size(), 3u);
    const FixedVertex first = RecordedFills()[0].records[0];
    for (size_t i = 0; i < 3; ++i)
    {
        const RecordedFill& f = RecordedFills()[i];
        EXPECT_EQ(f.index, 0x06u);
        // The shared vertex reaches every triangle of the fan unchanged.
        EXPECT_EQ(f.records[0].x, first.x);
        EXPECT_EQ(f.records[0].y, first.y);
        EXPECT_EQ(f.records[0].alpha, first.alpha);
        EXPECT_EQ(f.records[0].red, first.red);
        // Neighbouring triangles of the fan share an edge: the second corner of each is the third
        // corner of the one before.
        if (i > 0)
        {
            EXPECT_EQ(f.records[1].x, RecordedFills()[i - 1].records[2].x);
            EXPECT_EQ(f.records[1].y, RecordedFills()[i - 1].records[2].y);
        }
    }
    // (0, 1, 2), (0, 2, 3), (0, 3, 4): the first vertex is the cut on the top line.
    EXPECT_NEAR(first.x / 65536.0, 30, 1e-3);
    // The edge from (-10, -10) to (50, 5) meets y 0 at t = 10 / 15, at x = -10 + 60 * 2/3 = 30.
    EXPECT_NEAR(first.y / 65536.0, 0, 1e-3);
    // Triangle 0 continues with the uncut corner (50, 5), triangle 1 with (5, 50).
    EXPECT_EQ(RecordedFills()[0].records[1].x, 50 * 65536);
    EXPECT_EQ(RecordedFills()[1].records[1].x, 5 * 65536);
}

TEST(RasterStrip, TexturePixelsAreFetchedPerTriangleAndMissingPixelsDrawNothing)
{
    ProbeTable probes;
    TestTexture tex(4, 4);
    // Four strip vertices make two triangles, and the texture's pixels are fetched once for each.
    std::vector<TriangleVertex> quad = {V(1, 1), V(9, 1), V(1, 9), V(9, 9)};
    Draw(quad, &tex);
    EXPECT_EQ(RecordedFills().size(), 2u);
    EXPECT_EQ(tex.mGetBitsCalls, 2);

    RecordedFills().clear();
    // With the texture reporting no pixels, neither triangle is handed to a fill.
    tex.mNoBits = true;
    Draw(quad, &tex);
    EXPECT_TRUE(RecordedFills().empty());
}

TEST(RasterStrip, NonFiniteVerticesSkipOnlyTheirTriangles)
{
    ProbeTable probes;
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Six vertices make four triangles; triangle 2 (vertices 2, 3, 4) holds the NaN x and triangle
    // 3 (3, 4, 5) both the NaN and the infinite u, so only the first two are filled.
    std::vector<TriangleVertex> strip = {V(1, 1), V(9, 1),    V(1, 9),
                                         V(9, 9), V(nan, 12), V(20, 20, inf, 0)};
    Draw(strip);
    // Triangles 0 and 1 are whole; 2, 3 touch the NaN vertex or the infinite u.
    ASSERT_EQ(RecordedFills().size(), 2u);
}

TEST(RasterStrip, BadDestinationDrawsNothing)
{
    ProbeTable probes;
    std::vector<TriangleVertex> tri = {V(1, 1), V(9, 2), V(3, 8)};
    // A negative pitch, a null destination and a clip of width 0 are each refused before any fill.
    RasterizeTriangleStrip(Rect(0, 0, 64, 64), Color::White, tri.data(), 3, nullptr, gDest, -256,
                           0x8888, false, true);
    RasterizeTriangleStrip(Rect(0, 0, 64, 64), Color::White, tri.data(), 3, nullptr, nullptr, 256,
                           0x8888, false, true);
    RasterizeTriangleStrip(Rect(0, 0, 0, 64), Color::White, tri.data(), 3, nullptr, gDest, 256,
                           0x8888, false, true);
    EXPECT_TRUE(RecordedFills().empty());
}
