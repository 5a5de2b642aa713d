// Worked values of one pixel: fetch, skip test, modulation, opaque store and
// the mix of every destination format, through the table's own routines.

#include "graphics/swraster/xe_raster_pixel.h"
#include "raster_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace FrameworkX;
using namespace rastertest;

namespace
{

// Vertex colour channels in 16.16.
struct Vx
{
    // All four channels default to zero, so a case that gives no vertex colour passes alpha 0 and
    // black to every vertex.
    int32_t a = 0, r = 0, g = 0, b = 0;
};
constexpr Vx V8(int a, int r, int g, int b)
{
    // Moves each 8-bit value into the integer part with a zero fraction, e.g. V8(255, ...) gives
    // alpha 0xFF0000.
    return {a << 16, r << 16, g << 16, b << 16};
}
// Full-intensity vertex colour, used where a case needs the vertex factor to leave the texel
// unchanged.
constexpr Vx kWhiteV = V8(255, 255, 255, 255);

// One row of the tables below: a fill entry, the inputs of one pixel and the value pixel 0 must
// hold afterwards.
struct PixelCase
{
    const char* what;
    // Entry of gTriangleFillTable; Check reads its bits 0x60 to tell 32-bit from 16-bit
    // destinations.
    unsigned index;
    // Copied into all four texture words, so bilinear filtering only mixes equal texels.
    uint32_t texel;
    // Written to all four destination pixels; 16-bit cases keep only its low 16 bits.
    uint32_t dest;
    // Compared with pixel 0 only; the other three are checked against dest.
    uint32_t expected;
    uint32_t color = 0xFFFFFFFF; // ARGB drawing colour, read only by colour routines
    // Copied into all three vertices, so the colour is the same across the triangle.
    Vx vertex = {};
    bool midway = false; // bilinear between four equal texels instead of on a centre
};

// Draws pixel (0, 0) of a 2x2 destination with constant u, v and colours
// through the table entry; the other three pixels must stay as they were.
void Check(const PixelCase& c)
{
    EnsureTable();
    // Picks the destination width from bits 0x60 of the entry: 0x38 & 0x60 is 0x20, below 0x40, so
    // 32-bit pixels; 0x50 & 0x60 is 0x40, so 16-bit pixels.
    const bool wide = (c.index & 0x60) < 0x40;
    uint32_t tex[4] = {c.texel, c.texel, c.texel, c.texel};
    // A 1-texel texture normally; the midway case uses a 2x2 texture of four words so that
    // bilinear weights are spread over four texels.
    SpanTexture st{tex, c.midway ? 2 : 1, c.midway ? 4u : 1u};
    // Splits the packed ARGB drawing colour into alpha, red, green and blue values of 0..255.
    SpanColor sc{int(c.color >> 24), int((c.color >> 16) & 255), int((c.color >> 8) & 255),
                 int(c.color & 255)};
    SpanClip clip{0, 0, 2, 2};
    FixedVertex rec[3] = {};
    // In 16.16, 0x8000 is 0.5, the centre of texel 0, and 0x10000 is 1.0, the corner where four
    // texels of the 2x2 texture meet.
    const int32_t uv = c.midway ? 0x10000 : 0x8000;
    for (FixedVertex& r : rec)
    {
        r.u = r.v = uv;
        r.alpha = c.vertex.a;
        r.red = c.vertex.r;
        r.green = c.vertex.g;
        r.blue = c.vertex.b;
    }
    // Vertices at (0,0), (1,0) and (0,1) in 16.16 make a triangle one pixel on a side, so only
    // pixel (0,0) is meant to be written.
    rec[1].x = 1 << 16;
    rec[2].y = 1 << 16;

    // snprintf truncates a long description to fit the 96 bytes rather than overrunning.
    char label[96];
    std::snprintf(label, sizeof label, "%s (entry 0x%02X)", c.what, c.index);
    if (wide)
    {
        uint32_t dest[4] = {c.dest, c.dest, c.dest, c.dest};
        // The row step of 8 is two 4-byte pixels, matching the 2x2 destination.
        gTriangleFillTable[c.index](rec, dest, 8, &st, &sc, &clip);
        EXPECT_EQ(dest[0], c.expected) << label << std::hex << " got 0x" << dest[0];
        // The three untouched pixels show the fill wrote nothing outside pixel (0,0).
        EXPECT_TRUE(dest[1] == c.dest && dest[2] == c.dest && dest[3] == c.dest) << label;
    }
    else
    {
        uint16_t dest[4];
        for (uint16_t& d : dest)
            d = uint16_t(c.dest);
        // Here the row step is 4: two 2-byte pixels.
        gTriangleFillTable[c.index](rec, dest, 4, &st, &sc, &clip);
        EXPECT_EQ(dest[0], c.expected) << label << std::hex << " got 0x" << dest[0];
        EXPECT_TRUE(dest[1] == c.dest && dest[2] == c.dest && dest[3] == c.dest) << label;
    }
}

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
// Alpha a over white colour channels, e.g. White(8) is 0x08FFFFFF.
constexpr uint32_t White(uint32_t a)
{
    return (a << 24) | 0xFFFFFF;
}
// Alpha a over black colour channels, e.g. Black(128) is 0x80000000.
constexpr uint32_t Black(uint32_t a)
{
    return a << 24;
}
// Shared texel for the modulation cases; its alpha is 255, so only colour factors change the
// result.
constexpr uint32_t kTexel = Argb(255, 200, 100, 50);
// Wrappers so the expected 565 and 555 words can be written as uint32_t fields of PixelCase.
constexpr uint32_t W565(uint32_t r, uint32_t g, uint32_t b)
{
    return Word565(r, g, b);
}
constexpr uint32_t W555(uint32_t r, uint32_t g, uint32_t b)
{
    return Word555(r, g, b);
}

} // namespace

// Covers entries that store the texel or vertex colour outright and the vertex-alpha limits: an
// integer part of 8 or less draws nothing, 8.5 and 240.0 mix at their integer part, and anything
// above 240.0 is stored opaque.
TEST(RasterPixels, OpaqueStoresAndUntexturedVertexColours)
{
    // White at weight 8 over black gives 0x07 per channel and at weight 240 gives 0xEF, which
    // fixes the mix weight at the integer part of the 16.16 alpha.
    const PixelCase cases[] = {
        {"texel packed to 565", 0x50, Argb(0x12, 255, 128, 64), 0, W565(31, 32, 8)},
        {"texel packed to 555", 0x70, Argb(0x12, 255, 128, 64), 0, W555(31, 16, 8)},
        {"texel stored opaque", 0x10, Argb(0x12, 255, 128, 64), 0, 0xFFFF8040},
        {"shared with 32-bit RGB", 0x30, Argb(0x12, 255, 128, 64), 0, 0xFFFF8040},
        {"vertex alpha 8.0 draws nothing",
         0x04,
         0,
         0xFF204060,
         0xFF204060,
         kWhite,
         {8 << 16, 255 << 16, 0, 0}},
        {"vertex alpha 8.5 mixes at 8",
         0x24,
         0,
         kBlack,
         0xFF070707,
         kWhite,
         {8 << 16 | 0x8000, 255 << 16, 255 << 16, 255 << 16}},
        {"vertex alpha 240.0 mixes at 240",
         0x24,
         0,
         kBlack,
         0xFFEFEFEF,
         kWhite,
         {240 << 16, 255 << 16, 255 << 16, 255 << 16}},
        {"vertex alpha 240.5 is opaque",
         0x24,
         0,
         kBlack,
         kWhite,
         kWhite,
         {240 << 16 | 0x8000, 255 << 16, 255 << 16, 255 << 16}},
        {"ARGB keeps the fraction of red",
         0x04,
         0,
         kBlack,
         0xFF010000,
         kWhite,
         {240 << 16, 0x1FD70, 0, 0}},
        {"565 vertex colour", 0x44, 0, 0, W565(25, 12, 3), kWhite, V8(255, 200, 50, 30)},
        {"555 vertex colour keeps bit 15 clear", 0x64, 0, 0x8000, W555(25, 6, 3), kWhite,
         V8(255, 200, 50, 30)},
        {"555 at exactly 240.0 keeps nothing",
         0x64,
         0,
         0x7FFF,
         W555(29, 29, 29),
         kWhite,
         {240 << 16, 255 << 16, 255 << 16, 255 << 16}},
        {"555 above 240.0 is opaque",
         0x64,
         0,
         0,
         W555(31, 31, 31),
         kWhite,
         {240 << 16 | 1, 255 << 16, 255 << 16, 255 << 16}},
        {"vertex alpha 0 still mixes (RGB)", 0x34, kWhite, kWhite, 0xFFFEFEFE, kWhite,
         V8(0, 255, 255, 255)},
    };
    // Each case runs on a fresh 2x2 destination, so one case cannot affect the next.
    for (const PixelCase& c : cases)
        Check(c);
}

// Texel values multiplied by the drawing colour, the vertex colour, or both, and the alpha limits
// that decide skip, mix or opaque store for each.
TEST(RasterPixels, ColourModulation)
{
    // With both colours, the drawing colour acts twice, once in the colour factor and once in the
    // weight, so 128 alpha darkens more than in the drawing-colour-only case.
    const PixelCase cases[] = {
        // Texel (255; 200, 100, 50) over black 32-bit RGB.
        {"colour: mix", 0x32, kTexel, kBlack, 0xFF621800, Argb(128, 255, 128, 0)},
        {"vertex colour: opaque", 0x34, kTexel, kBlack, 0xFFC7320C, kWhite, V8(255, 255, 128, 64)},
        {"both: drawing colour applied twice", 0x36, kTexel, kBlack, 0xFF2F0200,
         Argb(128, 255, 128, 0), V8(255, 255, 128, 64)},
        {"both: opaque", 0x36, kTexel, kBlack, 0xFFC56231, Argb(254, 255, 255, 255), kWhiteV},
        {"alpha 254 darkens by k/256", 0x32, kWhite, kBlack, 0xFFFEFEFE, Argb(254, 255, 255, 255)},
        {"colour alpha 241 is opaque", 0x32, kWhite, kBlack, 0xFFFEFEFE, Argb(241, 255, 255, 255)},
        {"colour alpha 240 mixes", 0x32, kWhite, kBlack, 0xFFEDEDED, Argb(240, 255, 255, 255)},
        {"both: opaque from 249", 0x36, kWhite, kBlack, 0xFFFCFCFC, Argb(249, 255, 255, 255),
         kWhiteV},
        {"both: mixed at 248", 0x36, kWhite, kBlack, 0xFFEAEAEA, Argb(248, 255, 255, 255), kWhiteV},
        {"both: no weight at 22", 0x36, kWhite, kWhite, 0xFFFEFEFE, Argb(22, 255, 255, 255),
         kWhiteV},
        {"untextured both: opaque from 241", 0x26, 0, kBlack, 0xFFFEFEFE, Argb(241, 255, 255, 255),
         kWhiteV},
        {"untextured both: mixed at 240", 0x26, 0, kBlack, 0xFFEDEDED, Argb(240, 255, 255, 255),
         kWhiteV},
        {"untextured both: nothing at 8", 0x26, 0, kBlack, kBlack, Argb(8, 255, 255, 255), kWhiteV},
        // A channel a hair below zero reads as 0xFFFF.
        {"wrapped red modulator",
         0x34,
         kTexel,
         kBlack,
         0xFFFF320C,
         kWhite,
         {255 << 16, -1, 128 << 16, 64 << 16}},
        {"wrapped alpha is opaque",
         0x34,
         kTexel,
         kBlack,
         0xFFC7320C,
         kWhite,
         {-1, 255 << 16, 128 << 16, 64 << 16}},
        // ARGB: no weight over a destination alpha of 0 leaves the pixel.
        {"ARGB zero weight over zero alpha", 0x12, kWhite, 0x00102030, 0x00102030,
         Argb(1, 255, 255, 255)},
        {"ARGB zero weight over opaque white", 0x12, kWhite, kWhite, 0xFEFEFEFE,
         Argb(1, 255, 255, 255)},
    };
    // The last two cases show that a zero weight leaves an ARGB pixel whose alpha is 0 untouched
    // but turns opaque white into 0xFEFEFEFE.
    for (const PixelCase& c : cases)
        Check(c);
}

// ARGB blending uses destination alpha in both the stored alpha and the colour, as in the
// red-over-half-blue case where alpha 128 over 128 stores 191.
TEST(RasterPixels, BlendingInto32BitArgb)
{
    // Alpha 8 or less skips the pixel, 9 to 239 mix, and 240 or more store the texel with alpha
    // 255.
    const PixelCase cases[] = {
        {"alpha 8 is skipped", 0x18, White(8), 0xFF102030, 0xFF102030},
        {"alpha 9 over opaque black", 0x18, White(9), kBlack, Argb(255, 8, 8, 8)},
        {"alpha 9 over nothing", 0x18, White(9), 0, Argb(8, 227, 227, 227)},
        {"alpha 239 mixes", 0x18, White(239), kBlack, Argb(255, 238, 238, 238)},
        {"alpha 240 stores", 0x18, Argb(240, 18, 52, 86), 0x12345678, Argb(255, 18, 52, 86)},
        {"alpha 255 stores", 0x18, Argb(255, 18, 52, 86), 0x12345678, Argb(255, 18, 52, 86)},
        {"red over opaque blue", 0x18, Argb(128, 255, 0, 0), Argb(255, 0, 0, 255),
         Argb(255, 127, 0, 127)},
        {"red over nothing", 0x18, Argb(128, 255, 0, 0), 0, Argb(127, 254, 0, 0)},
        {"red over half blue", 0x18, Argb(128, 255, 0, 0), Argb(128, 0, 0, 255),
         Argb(191, 169, 0, 84)},
        {"black over white", 0x18, Black(128), kWhite, Argb(255, 127, 127, 127)},
        {"colour alpha 255: 240 mixes", 0x1A, White(240), kBlack, Argb(255, 237, 237, 236),
         Argb(255, 255, 255, 254)},
        {"colour alpha 255: 241 stores", 0x1A, White(241), kBlack, Argb(255, 254, 254, 253),
         Argb(255, 255, 255, 254)},
        {"factor 0 over white is left", 0x1A, White(200), kWhite, kWhite, Argb(0, 255, 255, 255)},
        {"factor 0 over half white is left", 0x1A, White(200), Argb(128, 255, 255, 255),
         Argb(128, 255, 255, 255), Argb(0, 255, 255, 255)},
        {"factor 0 over nothing is left", 0x1A, White(200), 0x00102030, 0x00102030,
         Argb(0, 255, 255, 255)},
        {"vertex factor 0 over nothing is left", 0x1C, White(200), 0x00102030, 0x00102030, kWhite,
         V8(0, 255, 255, 255)},
        // The source term equals A: 256 * A / A would not fit a channel.
        {"bilinear tint held at 255", 0x1B, kWhite, 0, Argb(48, 255, 255, 255),
         Argb(50, 255, 255, 255)},
        {"bilinear opaque at a centre", 0x19, kWhite, 0, 0xFFFDFDFD},
        {"bilinear opaque midway", 0x19, kWhite, 0, 0xFFFBFBFB, kWhite, {}, true},
    };
    // The bilinear cases show filtering of opaque white yields 0xFD channels at a centre and 0xFB
    // midway, not full 0xFF.
    for (const PixelCase& c : cases)
        Check(c);
}

// For 32-bit RGB the destination's top byte takes no part: mixed pixels come out with 0xFF there,
// and skipped pixels keep all four bytes.
TEST(RasterPixels, BlendingInto32BitRgb)
{
    // White 128 over white gives 0xFD, not 0xFF, so the mix loses a little at full intensity.
    const PixelCase cases[] = {
        {"alpha 8 leaves all four bytes", 0x38, White(8), 0x12345678, 0x12345678},
        {"alpha 239 mixes", 0x38, White(239), 0, 0xFFEEEEEE},
        {"alpha 240 stores", 0x38, White(240), 0, 0xFFFFFFFF},
        {"black 239 over white", 0x38, Black(239), kWhite, 0xFF0F0F0F},
        {"white 128 over white", 0x38, White(128), 0x00FFFFFF, 0xFFFDFDFD},
        {"top byte takes no part", 0x38, White(128), 0x7FFFFFFF, 0xFFFDFDFD},
        {"black 100 over white", 0x38, Black(100), kWhite, 0xFF9A9A9A},
        {"white 100 over black", 0x38, White(100), kBlack, 0xFF636363},
        {"240 and 255 store alike", 0x38, Argb(240, 18, 52, 86), 0, 0xFF123456},
        {"colour alpha 255: 240 mixes", 0x3A, White(240), kBlack, 0xFFEDEDEC,
         Argb(255, 255, 255, 254)},
        {"colour alpha 255: 241 stores", 0x3A, White(241), kBlack, 0xFFFEFEFD,
         Argb(255, 255, 255, 254)},
        {"factor 0 leaves all four bytes", 0x3A, White(200), Argb(0, 255, 1, 0), Argb(0, 255, 1, 0),
         Argb(0, 255, 255, 255)},
        {"tint 250 nearest", 0x3A, kWhite, 0, 0xFFFEFEFE, Argb(250, 255, 255, 255)},
        {"tint 250 bilinear", 0x3B, kWhite, 0, 0xFFF6F6F6, Argb(250, 255, 255, 255)},
        {"bilinear opaque", 0x39, kWhite, 0, 0xFFFDFDFD},
        {"wrapped vertex alpha is opaque",
         0x3C,
         White(100),
         0,
         0xFFFEFEFE,
         kWhite,
         {-1, 255 << 16, 255 << 16, 255 << 16}},
        {"wrapped vertex alpha, bilinear",
         0x3D,
         kWhite,
         0,
         0xFFFFFFFF,
         kWhite,
         {-1, 255 << 16, 255 << 16, 255 << 16}},
    };
    // The wrapped vertex alpha of -1 reads as a large value and so stores opaquely, nearest or
    // bilinear.
    for (const PixelCase& c : cases)
        Check(c);
}

// 565 destinations: channels are widened from 5 and 6 bits, mixed and packed again, so white over
// white at weight 128 drops to 29, 60, 29.
TEST(RasterPixels, BlendingInto565)
{
    // All-ones 565 word, used as white.
    const uint32_t w = 0xFFFF;
    const PixelCase cases[] = {
        {"alpha 8 is skipped", 0x58, White(8), 0x1234, 0x1234},
        {"alpha 9 over white", 0x58, White(9), w, W565(30, 61, 30)},
        {"alpha 239 over black", 0x58, White(239), 0, W565(29, 59, 29)},
        {"alpha 240 stores", 0x58, White(240), 0, w},
        {"black 239 over white", 0x58, Black(239), w, W565(1, 3, 1)},
        {"white 128 over white", 0x58, White(128), w, W565(29, 60, 29)},
        {"white 239 over white", 0x58, White(239), w, W565(30, 62, 30)},
        {"vertex 255: 240 mixes", 0x5C, White(240), 0, W565(29, 59, 29), kWhite, kWhiteV},
        {"vertex 255: 241 stores", 0x5C, White(241), 0, w, kWhite, kWhiteV},
        {"f 253: 243 stores", 0x5E, White(243), 0, w, Argb(255, 255, 255, 254), kWhiteV},
        {"f 253: 242 mixes", 0x5E, White(242), 0, W565(29, 58, 29), Argb(255, 255, 255, 254),
         kWhiteV},
        {"factor 0 is left", 0x5A, White(200), w, w, Argb(0, 255, 255, 255)},
        {"A = 8", 0x5A, kWhite, w, W565(29, 60, 29), Argb(9, 255, 255, 255)},
        {"bilinear 240 at a centre mixes", 0x59, White(240), w, W565(30, 62, 30)},
        {"bilinear opaque midway", 0x59, kWhite, 0, W565(31, 62, 31), kWhite, {}, true},
        {"bilinear opaque at a centre", 0x59, kWhite, 0, w},
    };
    for (const PixelCase& c : cases)
        Check(c);
}

// 555 destinations: a mixed write always clears bit 15, while a skipped pixel keeps it.
TEST(RasterPixels, BlendingInto555)
{
    // All-ones 555 word; 0xFFFF as dest carries bit 15 as well.
    const uint32_t w = 0x7FFF;
    const PixelCase cases[] = {
        {"alpha 9 over white", 0x78, White(9), w, W555(30, 30, 30)},
        {"alpha 239 over black", 0x78, White(239), 0, W555(29, 29, 29)},
        {"alpha 240 stores", 0x78, White(240), 0, w},
        {"black 239 over white", 0x78, Black(239), w, W555(1, 1, 1)},
        {"white 128 over white", 0x78, White(128), w, W555(29, 29, 29)},
        {"white 239 over white", 0x78, White(239), w, W555(30, 30, 30)},
        {"bit 15 is cleared", 0x78, White(128), 0x8000, W555(15, 15, 15)},
        {"skipped pixel keeps bit 15", 0x78, White(8), 0x8000, 0x8000},
        {"colour alpha 255: 240 mixes", 0x7A, White(240), 0, W555(29, 29, 29),
         Argb(255, 255, 255, 254)},
        {"colour alpha 255: 241 stores", 0x7A, White(241), 0, w, Argb(255, 255, 255, 254)},
        {"f 253: 243 stores", 0x7E, White(243), 0, w, Argb(255, 255, 255, 254), kWhiteV},
        {"f 253: 242 mixes", 0x7E, White(242), 0, W555(29, 29, 29), Argb(255, 255, 255, 254),
         kWhiteV},
        {"factor 0 over white is left", 0x7A, White(200), 0xFFFF, 0xFFFF, Argb(0, 255, 255, 255)},
        {"factor 0 over black", 0x7A, White(200), 0, 0, Argb(0, 255, 255, 255)},
        {"A = 8", 0x7A, kWhite, w, W555(29, 29, 29), Argb(9, 255, 255, 255)},
        {"bilinear 240 at a centre mixes", 0x79, White(240), w, W555(30, 30, 30)},
        {"bilinear opaque midway", 0x79, kWhite, 0, w, kWhite, {}, true},
        {"bilinear keeps the weight", 0x79, Argb(255, 128, 128, 128), 0, W555(15, 15, 15)},
        {"nearest stores at full strength", 0x78, Argb(255, 128, 128, 128), 0, W555(16, 16, 16)},
    };
    // The last two cases show bilinear filtering of a 128 grey stores 15 where nearest stores 16.
    for (const PixelCase& c : cases)
        Check(c);
}

TEST(RasterPixels, BilinearFetch)
{
    using Raster::FetchBilinear;
    using Raster::FixedFloor;
    // FixedFloor rounds toward negative infinity, so -1 gives -0x10000 and -0x18000 gives
    // -0x20000.
    EXPECT_EQ(FixedFloor(0x18000), 0x10000);
    EXPECT_EQ(FixedFloor(0x7FFF), 0);
    EXPECT_EQ(FixedFloor(0), 0);
    EXPECT_EQ(FixedFloor(-1), -0x10000);
    EXPECT_EQ(FixedFloor(-0x10000), -0x10000);
    EXPECT_EQ(FixedFloor(-0x18000), -0x20000);

    // The cases below show that weights over four opaque whites sum short of full, that texels
    // outside the texture count as zero, and that a row index past the width runs on through the
    // flat texel array.
    const uint32_t red = Argb(255, 255, 0, 0), blue = Argb(255, 0, 0, 255);
    // 4 x 3 textures of opaque white with a few texels set (index, texel).
    auto texture = [](std::initializer_list<std::pair<int, uint32_t>> set)
    {
        // Twelve words make the 4x3 texture; index i is row i / 4, column i % 4.
        std::vector<uint32_t> t(12, kWhite);
        for (const auto& s : set)
            t[size_t(s.first)] = s.second;
        return t;
    };
    // Centre of texel i along one axis in 16.16, e.g. centre(2) is 0x28000.
    const auto centre = [](int i) { return uint32_t(i) * 0x10000 + 0x8000; };
    // u and v are unsigned here but FetchBilinear reads them as signed, as the negative-u and
    // far-above cases show.
    struct Case
    {
        const char* what;
        std::vector<uint32_t> bits;
        int width, height;
        uint32_t u, v;
        uint32_t expected;
    } cases[] = {
        {"opaque white centre", {kWhite}, 1, 1, 0x8000, 0x8000, Argb(254, 253, 253, 253)},
        {"coloured centre",
         {Argb(255, 200, 100, 50)},
         1,
         1,
         0x8000,
         0x8000,
         Argb(254, 198, 99, 49)},
        {"alpha 240 centre", {White(240)}, 1, 1, 0x8000, 0x8000, Argb(239, 238, 238, 238)},
        {"alpha 128 centre", {White(128)}, 1, 1, 0x8000, 0x8000, Argb(127, 126, 126, 126)},
        {"centre of another texel", texture({{6, Argb(255, 200, 100, 50)}}), 4, 3, centre(2),
         centre(1), Argb(254, 198, 99, 49)},
        {"midway between opaque whites", texture({}), 4, 3, 0x20000, 0x20000,
         Argb(252, 251, 251, 251)},
        {"2x2 middle",
         {red, Argb(255, 0, 255, 0), Argb(0, 0, 0, 255), kWhite},
         2,
         2,
         0x10000,
         0x10000,
         Argb(189, 125, 125, 62)},
        {"quarter from red to blue", texture({{0, red}, {1, blue}}), 4, 3, centre(0) + 0x4000,
         centre(0), Argb(254, 190, 0, 62)},
        {"top edge", texture({}), 4, 3, centre(1), 0, Argb(127, 126, 126, 126)},
        {"bottom edge", texture({}), 4, 3, centre(1), 3 * 0x10000, Argb(127, 126, 126, 126)},
        {"left edge reads the last texel of the row above", texture({{3, red}, {4, blue}}), 4, 3, 0,
         centre(1), Argb(254, 126, 0, 126)},
        {"left edge of row 0", texture({{0, blue}}), 4, 3, 0, centre(0), Argb(127, 0, 0, 126)},
        {"right edge of the last row", texture({{11, red}}), 4, 3, 4 * 0x10000, centre(2),
         Argb(127, 126, 0, 0)},
        {"flat index runs on into the next row", texture({{9, blue}}), 4, 3, centre(5), centre(1),
         Argb(254, 0, 0, 253)},
        {"far below", texture({}), 4, 3, centre(1), 40 * 0x10000, 0},
        {"far above", texture({}), 4, 3, centre(1), uint32_t(-40 * 0x10000), 0},
        {"negative u is signed", texture({{3, red}, {4, blue}}), 4, 3, uint32_t(-0x4000), centre(1),
         Argb(254, 190, 0, 62)},
        {"no texels", {kWhite}, 0, 0, 0x8000, 0x8000, 0},
    };
    // The far-below, far-above and no-texels cases return 0 because every sample lies outside the
    // texel count.
    for (const Case& c : cases)
    {
        // The third field is the texel count, width * height, which is 0 in the no-texels case.
        SpanTexture t{c.bits.data(), c.width, uint32_t(c.width * c.height)};
        uint32_t got = FetchBilinear(t, c.u, c.v);
        EXPECT_EQ(got, c.expected) << c.what << std::hex << " got 0x" << got;
    }
}

// Checks DivideBy against plain integer division for every divisor the ARGB mix can use.
TEST(RasterPixels, ReciprocalDivisionIsExact)
{
    // The ARGB mix divides numerators below 2^24 by 1..256 through a
    // reciprocal: all numerators up to 2^17, then a spread up to 2^24.
    for (uint32_t c = 1; c <= 256; ++c)
    {
        // Every numerator below 2^17: 131072 values per divisor.
        for (uint32_t n = 0; n < (1u << 17); ++n)
            ASSERT_EQ(Raster::DivideBy(n, c), n / c) << n << "/" << c;
        // A stride of 4093 gives about 4000 samples per divisor between 2^17 and 2^24.
        for (uint32_t n = 1u << 17; n < (1u << 24); n += 4093)
            ASSERT_EQ(Raster::DivideBy(n, c), n / c) << n << "/" << c;
        // The top 4096 numerators below 2^24 are checked one by one, where a reciprocal error
        // would be largest.
        for (uint32_t n = (1u << 24) - 4096; n < (1u << 24); ++n)
            ASSERT_EQ(Raster::DivideBy(n, c), n / c) << n << "/" << c;
    }
}
