/*
 * Checks that CreateSystemFont maps requested face names onto installed families and falls back
 * when a face is unknown. It also checks that metrics are reproducible, that widths are plain sums
 * of per-byte advances, and that CP1252 bytes become the right code points. The remaining tests
 * check that coverage bitmaps line up with those advances, stay inside a clipped target, show a
 * full underline row, and render the same from several threads. The Open helper records a failure
 * with the error text itself, so tests only need ASSERT_TRUE on what it returns.
 */
#include "platform/fonts.h"
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;

namespace
{

// 12 points at 96 dpi.
const int kTwelvePoint = 16;

// Builds a FontRequest from the arguments and opens it; EXPECT_TRUE is used because a fatal
// assertion cannot be used in a function that returns a value, so a null font is returned to the
// caller.
std::unique_ptr<SystemFont> Open(const std::string& face, int px = kTwelvePoint, bool bold = false,
                                 bool underline = false)
{
    FontRequest r;
    r.face = face;
    r.pixelHeight = px;
    r.bold = bold;
    r.underline = underline;
    std::string error;
    std::unique_ptr<SystemFont> font = CreateSystemFont(r, &error);
    EXPECT_TRUE(font) << face << ": " << error;
    return font;
}

// Total coverage of a bitmap; zero means nothing was drawn.
int Sum(const Coverage& c)
{
    int s = 0;
    for (uint8_t v : c.pixels)
        s += v;
    return s;
}

TEST(SystemFont, FaceMapAndFallback)
{
    struct Case
    {
        const char* face;
        const char* mapped;
        const char* family; // of the file actually opened
    } cases[] = {
        {"Tahoma", "DejaVu Sans", "DejaVu Sans"},
        {"tahoma", "DejaVu Sans", "DejaVu Sans"},
        {"Arial", "DejaVu Sans", "DejaVu Sans"},
        {"Arial Unicode MS", "DejaVu Sans", "DejaVu Sans"},
        {"Courier New", "DejaVu Sans Mono", "DejaVu Sans Mono"},
        {"No Such Face Anywhere", "No Such Face Anywhere", "DejaVu Sans"},
    };
    for (const Case& c : cases)
    {
        // The mapped name is compared separately from the opened family, because an unknown face
        // maps to itself yet still opens the DejaVu Sans fallback; Request() must keep the face as
        // asked, not as mapped.
        EXPECT_EQ(MapFaceName(c.face), c.mapped) << c.face;
        std::unique_ptr<SystemFont> font = Open(c.face);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->FamilyName(), c.family) << c.face;
        EXPECT_EQ(font->Request().face, c.face);
    }
}

TEST(SystemFont, MetricsOfTwelvePointAreStableAndPlausible)
{
    std::unique_ptr<SystemFont> a = Open("Tahoma");
    std::unique_ptr<SystemFont> b = Open("Tahoma");
    ASSERT_TRUE(a && b);
    const FontMetrics& m = a->Metrics();
    // DejaVu Sans's Windows ascent and descent are 1901 and 483 of 2048 units.
    EXPECT_EQ(m.ascent, 15);
    // With 16 pixels to the em, 16 × 1901 / 2048 ≈ 14.85 and 16 × 483 / 2048 ≈ 3.77 give 15 and 4,
    // so height is 19 and internal leading is 3.
    EXPECT_EQ(m.descent, 4);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_EQ(m.internalLeading, m.height - kTwelvePoint);
    EXPECT_GE(m.externalLeading, 0);

    // A second font opened from the same request must match the first in metrics, widths and
    // pixels.
    const FontMetrics& n = b->Metrics();
    EXPECT_EQ(n.ascent, m.ascent);
    EXPECT_EQ(n.descent, m.descent);
    EXPECT_EQ(n.height, m.height);
    EXPECT_EQ(n.externalLeading, m.externalLeading);
    EXPECT_EQ(a->StringWidth("The quick brown fox"), b->StringWidth("The quick brown fox"));
    EXPECT_EQ(a->RenderLine("Fox").pixels, b->RenderLine("Fox").pixels);
}

TEST(SystemFont, HeightRequests)
{
    std::unique_ptr<SystemFont> reference = Open("Tahoma");
    ASSERT_TRUE(reference);
    // A zero height and a negative height of the same magnitude must both give the same metrics as
    // the 16-pixel default.
    for (int px : {0, -kTwelvePoint})
    {
        std::unique_ptr<SystemFont> font = Open("Tahoma", px);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->Metrics().height, reference->Metrics().height) << px;
    }
    std::string error;
    FontRequest huge;
    huge.face = "Tahoma";
    huge.pixelHeight = 100000;
    // An absurd height is refused outright, and the error text must say why.
    EXPECT_FALSE(CreateSystemFont(huge, &error));
    EXPECT_FALSE(error.empty());
}

TEST(SystemFont, WidthIsTheSumOfAdvancesWithoutKerning)
{
    std::unique_ptr<SystemFont> font = Open("Arial");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->StringWidth(""), 0);
    // Pairs a kerning font would tighten.
    for (const std::string text : {"AV", "AVAWAY To.", "Yo, LT", "caf\xE9 \x80"})
    {
        // Each byte is cast to unsigned char so that 0xE9 and 0x80 look up their own advances
        // instead of negative values.
        int sum = 0;
        for (char c : text)
            sum += font->CharAdvance(static_cast<unsigned char>(c));
        EXPECT_EQ(font->StringWidth(text), sum) << text;
        EXPECT_GT(sum, 0);
    }
    std::unique_ptr<SystemFont> bold = Open("Arial", kTwelvePoint, true);
    ASSERT_TRUE(bold);
    // Bold is expected to widen the advances of the same text.
    EXPECT_GT(bold->StringWidth("Hello world"), font->StringWidth("Hello world"));
}

TEST(SystemFont, Cp1252Mapping)
{
    struct Case
    {
        unsigned char byte;
        uint32_t code;
    } cases[] = {
        {0x41, 0x41},   {0x80, 0x20AC}, {0x81, 0x81}, {0x85, 0x2026}, {0x92, 0x2019},
        {0x9F, 0x0178}, {0xA0, 0xA0},   {0xE9, 0xE9}, {0xFF, 0xFF},
    };
    // 0x81 is a byte CP1252 leaves unassigned and must come back unchanged, while 0x80, 0x85, 0x92
    // and 0x9F take their CP1252 characters.
    for (const Case& c : cases)
        EXPECT_EQ(Cp1252ToUnicode(c.byte), c.code) << int(c.byte);
}

TEST(SystemFont, CoverageLiesWhereTheGlyphsAre)
{
    std::unique_ptr<SystemFont> font = Open("Tahoma");
    ASSERT_TRUE(font);
    const std::string text = "H\xE9 .";
    Coverage c = font->RenderLine(text);
    ASSERT_EQ(c.width, font->StringWidth(text));
    ASSERT_EQ(c.height, font->Metrics().height);
    ASSERT_EQ(c.pixels.size(), size_t(c.width) * c.height);

    // Coverage summed over each character's advance span.
    int x = 0;
    // One sum per byte of text, taken over the columns between its pen position and the next,
    // across every row.
    std::vector<int> spans;
    for (char ch : text)
    {
        int adv = font->CharAdvance(static_cast<unsigned char>(ch));
        int s = 0;
        for (int y = 0; y < c.height; ++y)
            for (int i = x; i < x + adv; ++i)
                s += c.pixels[size_t(y) * c.width + i];
        spans.push_back(s);
        x += adv;
    }
    EXPECT_GT(spans[0], 0); // H
    EXPECT_GT(spans[1], 0); // e acute, a byte above 0x7F
    EXPECT_EQ(spans[2], 0); // blank
    EXPECT_GT(spans[3], 0); // full stop
    // Fully covered pixels exist in the stem of the H.
    bool full = false;
    for (int y = 0; y < c.height; ++y)
        full = full || c.pixels[size_t(y) * c.width + 2] == 255;
    EXPECT_TRUE(full);

    // The euro sign is not the missing-glyph box of U+0080.
    EXPECT_NE(font->RenderLine("\x80").pixels, font->RenderLine("\x81").pixels);
    EXPECT_GT(Sum(font->RenderLine("\x80")), 0);
    // An empty line has zero width, so its bitmap holds no pixels at all.
    EXPECT_EQ(font->RenderLine("").pixels.size(), 0u);
}

TEST(SystemFont, RenderingIsClippedToTheTarget)
{
    std::unique_ptr<SystemFont> font = Open("Tahoma");
    ASSERT_TRUE(font);
    // The pitch is wider than the width, so bytes 20 to 31 of each row are padding that clipping
    // must never touch; the offsets include positions wholly off the target on every side.
    const int w = 20, h = 10, pitch = 32;
    std::vector<uint8_t> buffer(size_t(pitch) * h, 0);
    CoverageTarget target{buffer.data(), w, h, pitch};
    for (int x : {-30, -5, 3, 15, 1000})
        for (int top : {-12, -4, 0, 6, 50})
            font->RenderText("Wg\xC9!", target, x, top);
    bool any = false;
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < pitch; ++i)
        {
            if (i >= w)
            {
                EXPECT_EQ(buffer[size_t(y) * pitch + i], 0) << i << "," << y;
            }
            any = any || buffer[size_t(y) * pitch + i] != 0;
        }
    EXPECT_TRUE(any);
}

TEST(SystemFont, UnderlineCoversARowAcrossTheText)
{
    std::unique_ptr<SystemFont> plain = Open("Tahoma");
    std::unique_ptr<SystemFont> under = Open("Tahoma", kTwelvePoint, false, true);
    ASSERT_TRUE(plain && under);
    // Counts rows in which every pixel is fully covered; in "mum" the gaps between strokes keep
    // any glyph row from being full, so only an underline can make one.
    auto fullRows = [](const Coverage& c)
    {
        int rows = 0;
        for (int y = 0; y < c.height; ++y)
        {
            bool all = true;
            for (int x = 0; x < c.width; ++x)
                all = all && c.pixels[size_t(y) * c.width + x] == 255;
            rows += all;
        }
        return rows;
    };
    EXPECT_EQ(fullRows(plain->RenderLine("mum")), 0);
    EXPECT_GE(fullRows(under->RenderLine("mum")), 1);
}

TEST(SystemFont, FontsWorkFromSeveralThreads)
{
    std::unique_ptr<SystemFont> shared = Open("Tahoma");
    ASSERT_TRUE(shared);
    // The text includes the CP1252 bytes 0xE9, 0x93 and 0x94, so the threads also exercise the
    // byte-to-code-point path.
    const std::string text = "Loading thread \xE9t\xE9 \x93quoted\x94";
    Coverage expected = shared->RenderLine(text);
    const int kThreads = 4;
    Thread threads[kThreads];
    bool same[kThreads] = {};
    for (int i = 0; i < kThreads; ++i)
        threads[i].Start(
            [&, i]
            {
                // Each thread opens and measures a font of its own size while it repeatedly
                // renders through the shared font; each thread writes only its own slot of same,
                // and the slots are read after every join.
                std::unique_ptr<SystemFont> own = CreateSystemFont({"Courier New", 13 + i});
                bool ok = own && own->StringWidth(text) > 0;
                for (int k = 0; k < 20 && ok; ++k)
                    ok = shared->RenderLine(text).pixels == expected.pixels;
                same[i] = ok;
            });
    for (Thread& t : threads)
        t.Join();
    for (bool ok : same)
        EXPECT_TRUE(ok);
}

} // namespace
