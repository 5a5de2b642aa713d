/*
 * Tests the image font by serving descriptors from an in-memory map and glyph sheets built from
 * file names, then measuring strings and recording the blits that drawing makes. SetUp installs
 * the descriptor loader, a silent error reporter and a sheet loader. TearDown takes the first two
 * away again, so each test starts from an empty descriptor map. MakeFont puts one character list
 * and one rectangle split in front of each test's body, so every layer made by FixedLayer reads
 * the same six 10 x 12 glyphs. Tests read the shared data and live layers directly to check which
 * sheet a blit came from.
 */
#include "graphics/xe_image_font.h"

#include "graphics/xe_font_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace FrameworkX;

namespace
{

// Descriptor text keyed by path. SetUp clears it, so entries written by one test never reach the
// next.
std::map<std::string, std::string> gDescriptors;

// File loader for DescParser. It copies the stored text into bytes and returns true, or returns
// false for a path that is not in the map.
bool ServeDescriptor(const std::string& path, std::string& bytes)
{
    auto it = gDescriptors.find(path);
    if (it == gDescriptors.end())
        return false;
    bytes = it->second;
    return true;
}

// Discards every message, so descriptors that fail on purpose, such as the one holding Nonsense,
// print nothing.
void IgnoreReport(const std::string&) {}

// A destination that records every blit instead of drawing it.
class RecordingImage : public Image
{
public:
    // One captured Blit call, with every argument kept for later checks.
    struct BlitCall
    {
        Image* source;
        int x, y;
        Rect src;
        Color color;
        int mode;
    };
    std::vector<BlitCall> mBlits;

    // Wide enough that the pool test's 4096 glyphs of 10 pixels, reaching x 40960, all land inside
    // the image.
    RecordingImage()
    {
        mWidth = 100000;
        mHeight = 1000;
    }

    // Only records the call; no pixel is written.
    void Blit(Image* image, int x, int y, const Rect& src, const Color& color, int mode) override
    {
        mBlits.push_back({image, x, y, src, color, mode});
    }
};

// Glyph sheets are made in code: "<w>x<h>.png" gives an opaque w x h sheet.
class ImageFonts : public ::testing::Test
{
protected:
    // Owns the registry and the shared image map that the fonts load their sheets through.
    DefaultImageRegistryHost mHost;

    void SetUp() override
    {
        gDescriptors.clear();
        DescParser::SetFileLoader(&ServeDescriptor);
        FontData::SetErrorReporter(&IgnoreReport);
        // The sheet loader takes the size from the path, so "fonts/60x12.png" gives 720 opaque
        // white pixels. A path that does not match the pattern yields nullptr.
        mHost.GetSharedImages().SetFileLoader(
            [this](const std::string& file) -> MemoryImage*
            {
                int w = 0, h = 0;
                if (std::sscanf(file.c_str(), "fonts/%dx%d", &w, &h) != 2)
                    return nullptr;
                std::vector<uint32_t> bits(static_cast<size_t>(w) * h, 0xFFFFFFFFu);
                auto* image = new MemoryImage(&mHost);
                image->SetBits(bits.data(), w, h, true);
                return image;
            });
    }

    void TearDown() override
    {
        // Both loaders are static, so they are reset here. The sheet loader lives on mHost and
        // goes away with it.
        DescParser::SetFileLoader(nullptr);
        FontData::SetErrorReporter(nullptr);
    }

    // A layer whose glyphs A..D, V and the byte 0xE9 are 10 wide and 12 high
    // side by side on a 60 x 12 sheet, each advancing by 10.
    static std::string FixedLayer(const std::string& name, const std::string& sheet = "60x12")
    {
        // For FixedLayer("Main") this gives a layer on the 60x12 sheet, with Chars mapped onto
        // Rects, widths of 10 for all six characters and an ascent of 9.
        return "CreateLayer " + name + "; LayerSetImage " + name + " '" + sheet + ".png';\n" +
               "LayerSetImageMap " + name + " Chars Rects;\n" + "LayerSetCharWidths " + name +
               " Chars (10 10 10 10 10 10); LayerSetAscent " + name + " 9;\n";
    }

    std::unique_ptr<ImageFont> MakeFont(const std::string& body)
    {
        // CreateHorzSpanRectList cuts the 60-wide strip into six rects of 10, so the character at
        // index i starts at x = 10 * i: 'A' at 0, 'D' at 30, 0xE9 at 50.
        gDescriptors["fonts/f.txt"] = "Define Chars ('A' 'B' 'C' 'D' 'V' '\xE9');\n"
                                      "CreateHorzSpanRectList Rects (0 0 60 12) "
                                      "(10 10 10 10 10 10);\n" +
                                      body;
        auto font = std::make_unique<ImageFont>(&mHost, "fonts/f.txt");
        // EXPECT rather than ASSERT, so a font that fails to load is still returned and the
        // caller's checks can run.
        EXPECT_TRUE(font->mSharedData->mLoaded);
        return font;
    }

    // at() needs the exact key. Callers pass capitals ("MAIN" for a layer created as Main) because
    // that is the key the tests find the layer under.
    static MemoryImage* LayerImage(ImageFont& font, const std::string& name)
    {
        return font.mSharedData->mLayersByName.at(name)->mGlyphImage.GetImage();
    }
};

TEST_F(ImageFonts, FixedAdvanceWidthsAndPositions)
{
    auto font = MakeFont(FixedLayer("Main"));
    EXPECT_EQ(font->StringWidth("ABCD"), 40);
    EXPECT_EQ(font->CharWidth('B'), 10);
    EXPECT_EQ(font->StringWidth(""), 0);
    EXPECT_EQ(font->GetAscent(), 9);
    EXPECT_EQ(font->GetHeight(), 12); // the glyph depth when no height is set
    // Descent is the height 12 minus the ascent 9.
    EXPECT_EQ(font->GetDescent(), 3);

    RecordingImage dest;
    Graphics g(&dest);
    // Shifts every blit 5 pixels right without changing the rects reported in drawn.
    g.Translate(5, 0);
    std::list<Rect> drawn;
    int width = -1;
    font->DrawStringFull(&g, 100, 50, "ABCD", Color(10, 20, 30), Rect(), &drawn, &width);
    EXPECT_EQ(width, 40);
    // One rect per glyph, 10 wide each: x 100, 110, 120, 130 and top 50 - 9 = 41.
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn.front(), Rect(100, 41, 10, 12)); // y is the baseline
    EXPECT_EQ(drawn.back(), Rect(130, 41, 10, 12));
    ASSERT_EQ(dest.mBlits.size(), 4u);
    EXPECT_EQ(dest.mBlits[0].source, LayerImage(*font, "MAIN"));
    EXPECT_EQ(dest.mBlits[0].x, 105); // the context's translation applies
    // 'D' is the fourth glyph, so its source starts at x 30 on the sheet.
    EXPECT_EQ(dest.mBlits[3].src, Rect(30, 0, 10, 12));
    EXPECT_EQ(dest.mBlits[3].color, Color(10, 20, 30));
    // What drawing changed in the context is put back.
    EXPECT_FALSE(g.GetColorizeImages());
    // Opaque black is the colour the context held before drawing.
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
}

TEST_F(ImageFonts, KerningBelongsToTheEarlierCharacterAndSpacingFallsBetween)
{
    auto font = MakeFont(FixedLayer("Main") +
                         "LayerSetKerningPairs Main ('AV') (-2); LayerSetSpacing Main 1;");
    // The pair AV adds -2, and spacing adds 1 between two characters but not after the last.
    EXPECT_EQ(font->StringWidth("AV"), 10 + 10 - 2 + 1);
    // No pair is defined for VA, so only the spacing applies.
    EXPECT_EQ(font->StringWidth("VA"), 10 + 10 + 1);
    EXPECT_EQ(font->StringWidth("A"), 10);
    // The second argument is the character before: V after A gets 10 - 2 + 1 = 9.
    EXPECT_EQ(font->CharWidthKern('V', 'A'), 9);

    RecordingImage dest;
    Graphics g(&dest);
    int width = 0;
    font->DrawStringFull(&g, 0, 0, "AVA", Color::White, Rect(), nullptr, &width);
    EXPECT_EQ(width, font->StringWidth("AVA"));
    ASSERT_EQ(dest.mBlits.size(), 3u);
    // The second glyph starts after A's advance and the AV kerning: 10 - 2 + 1 = 9.
    EXPECT_EQ(dest.mBlits[1].x, 9);
    // No kerning between V and A, so V adds 10 + 1.
    EXPECT_EQ(dest.mBlits[2].x, 9 + 11);
}

TEST_F(ImageFonts, LayersAreChosenByPointSizeAndTags)
{
    // Upto12 covers points 0 to 12, Any has an upper bound of -1 (still active at 13), and Bold
    // needs the tag "bold". Any drops out once "Thin" is present.
    auto font = MakeFont(FixedLayer("Upto12") + "LayerPointRange Upto12 0 12;\n" +
                         FixedLayer("Any") + "LayerPointRange Any 0 -1;\n" +
                         "LayerSetCharWidths Any ('A') (4);\n" + FixedLayer("Bold") +
                         "LayerRequireTags Bold ('bold'); LayerSetCharWidths Bold ('A') (30);\n" +
                         "LayerExcludeTags Any ('Thin');\n");
    // At 12, Upto12 and Any are active and Bold is not, so the widths 10 and 4 compete.
    font->SetPointSize(12);
    EXPECT_EQ(font->CharWidth('A'), 10); // the widest active layer
    font->SetPointSize(13);
    // At 13 only Any is left.
    EXPECT_EQ(font->CharWidth('A'), 4);

    EXPECT_TRUE(font->AddTag("bold"));
    EXPECT_TRUE(font->HasTag("BOLD"));
    EXPECT_TRUE(font->HasTag("bold"));
    // Tags compare without case, so this is a duplicate and is not added.
    EXPECT_FALSE(font->AddTag("BoLd"));
    // At 13 with the tag, Any (4) and Bold (30) are active.
    EXPECT_EQ(font->CharWidth('A'), 30);
    EXPECT_TRUE(font->RemoveTag("Bold"));
    EXPECT_FALSE(font->RemoveTag("bold"));
    EXPECT_TRUE(font->AddTag("thin"));
    // Bold lost its tag and Thin excludes Any, so no layer is active.
    EXPECT_EQ(font->CharWidth('A'), 0); // no layer left
    EXPECT_EQ(font->GetHeight(), 0);

    // A copy keeps size, tags and layers and shares the descriptor.
    std::unique_ptr<Font> copy(font->Clone());
    auto* imageCopy = static_cast<ImageFont*>(copy.get());
    EXPECT_EQ(imageCopy->mSharedData, font->mSharedData);
    // Both fonts now hold the one shared descriptor.
    EXPECT_EQ(font->mSharedData->mShareCount.load(), 2);
    EXPECT_TRUE(imageCopy->HasTag("THIN"));
    EXPECT_EQ(imageCopy->GetPointSize(), 13);
    // The copy keeps the shared data alive after the original is gone.
    font.reset();
    EXPECT_TRUE(imageCopy->RemoveTag("thin"));
    // Removing thin brings Any back at point size 13.
    EXPECT_EQ(imageCopy->CharWidth('A'), 4);
}

TEST_F(ImageFonts, LowerOrderBucketsAreDrawnFirstOverTheWholeString)
{
    // Front comes first in the descriptor, but Back's lower order base puts
    // every one of its glyphs beneath Front's.
    auto font = MakeFont(FixedLayer("Front") + FixedLayer("Back", "60x13") +
                         "LayerSetBaseOrder Back -1;\n"
                         "LayerSetCharOrders Front ('D') (-200);\n");
    RecordingImage dest;
    Graphics g(&dest);
    font->DrawString(&g, 0, 20, "ABCD", Color::White, Rect());
    MemoryImage* front = LayerImage(*font, "FRONT");
    MemoryImage* back = LayerImage(*font, "BACK");
    // Lower order goes first. Front's D is at -200, every Back glyph at Back's base -1, and
    // Front's other glyphs at Front's base, so D is drawn first and A to C last.
    std::vector<Image*> expected = {front, back, back, back, back, front, front, front};
    std::vector<int> expectedX = {30, 0, 10, 20, 30, 0, 10, 20};
    ASSERT_EQ(dest.mBlits.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(dest.mBlits[i].source, expected[i]) << i;
        EXPECT_EQ(dest.mBlits[i].x, expectedX[i]) << i;
    }
}

TEST_F(ImageFonts, TintsAndDrawModes)
{
    auto font = MakeFont(FixedLayer("Plain") + "LayerSetColorMult Plain (1 1 1 1);\n" +
                         FixedLayer("Glow") + "LayerSetColorMult Glow (0.5 1 1 1);\n" +
                         "LayerSetColorAdd Glow (0.6 0 0 0); LayerSetDrawMode Glow 1;\n");
    RecordingImage dest;
    Graphics g(&dest);
    g.SetDrawMode(DRAWMODE_NORMAL);
    // One character and two layers give two blits, Plain's first.
    font->DrawString(&g, 0, 0, "A", Color(200, 10, 20, 128), Rect());
    ASSERT_EQ(dest.mBlits.size(), 2u);
    EXPECT_EQ(dest.mBlits[0].color, Color(200, 10, 20, 128));
    EXPECT_EQ(dest.mBlits[0].mode, DRAWMODE_NORMAL);
    // Multiplier 127, addend 153: 127 * 200 / 255 + 153 = 252.
    EXPECT_EQ(dest.mBlits[1].color, Color(252, 10, 20, 128));
    // Draw mode 1 on Glow is the additive mode.
    EXPECT_EQ(dest.mBlits[1].mode, DRAWMODE_ADDITIVE);
    // The context's draw mode is put back after drawing.
    EXPECT_EQ(g.GetDrawMode(), DRAWMODE_NORMAL);

    dest.mBlits.clear();
    font->DrawString(&g, 0, 0, "A", Color(255, 0, 0, 255), Rect());
    ASSERT_EQ(dest.mBlits.size(), 2u);
    // 127 + 153 goes past 255 and stops there.
    EXPECT_EQ(dest.mBlits[1].color, Color(255, 0, 0, 255));
}

TEST_F(ImageFonts, NativeSizeScalesSheetMetricsMeasuringAndDrawing)
{
    auto font = MakeFont(FixedLayer("Main") +
                         "LayerSetPointSize Main 10; LayerSetCharWidths Main ('A') (7);\n"
                         "LayerSetCharOffsets Main ('B') ((2 -4)); SetDefaultPointSize 10;");
    MemoryImage* layerImage = LayerImage(*font, "MAIN");
    EXPECT_EQ(font->GetDefaultPointSize(), 10);
    EXPECT_EQ(font->CharWidth('A'), 7);
    // At the layer's own point size the sheet is used as it is.
    EXPECT_EQ(font->mLiveLayers.front().mGlyphSheet, layerImage); // one to one

    // Scale 15 / 10 = 1.5. Ascent becomes 9 * 1.5 = 13.5, cut to 13, and height becomes 12 * 1.5 =
    // 18.
    font->SetPointSize(15);
    EXPECT_EQ(font->CharWidth('A'), 10); // 7 * 15 / 10 truncated
    // B keeps the full width of 10, scaled to 15.
    EXPECT_EQ(font->CharWidth('B'), 15);
    EXPECT_EQ(font->GetAscent(), 13);
    EXPECT_EQ(font->GetHeight(), 18);
    const ActiveFontLayer& active = font->mLiveLayers.front();
    ASSERT_TRUE(active.mOwnsSheet);
    ASSERT_NE(active.mGlyphSheet, layerImage);
    // Glyphs laid out in character order at their scaled sizes.
    EXPECT_EQ(active.mGlyphRects[uint8_t('A')], Rect(0, 0, 15, 18));
    EXPECT_EQ(active.mGlyphRects[uint8_t('B')], Rect(15, 0, 15, 18));
    // Six glyphs of 15 each.
    EXPECT_EQ(active.mGlyphSheet->mWidth, 15 * 6);
    EXPECT_EQ(active.mGlyphSheet->mHeight, 18);
    // The opaque glyphs were drawn stretched into place over the blank sheet.
    const uint32_t* sheetBits = active.mGlyphSheet->GetBits();
    ASSERT_NE(sheetBits, nullptr);
    EXPECT_EQ(sheetBits[0] >> 24, 255u);
    // The last pixel of the 90 x 18 sheet, index 1619.
    EXPECT_EQ(sheetBits[18 * 90 - 1] >> 24, 255u);

    RecordingImage dest;
    Graphics g(&dest);
    font->DrawString(&g, 0, 30, "AB", Color::White, Rect());
    ASSERT_EQ(dest.mBlits.size(), 2u);
    EXPECT_EQ(dest.mBlits[0].source, active.mGlyphSheet);
    EXPECT_EQ(dest.mBlits[1].x, 10 + 3);                 // offset 2 scaled
    // The offset is -4, so the glyph moves up: 30 - 195 / 10 = 11 in integer arithmetic.
    EXPECT_EQ(dest.mBlits[1].y, 30 - (9 + 4) * 15 / 10); // ascent minus offset, scaled
    EXPECT_EQ(dest.mBlits[1].src, Rect(15, 0, 15, 18));

    // A copy gets its own sheet; the font's scale multiplies the point size.
    ImageFont copy(*font);
    EXPECT_NE(copy.mLiveLayers.front().mGlyphSheet, active.mGlyphSheet);
    EXPECT_EQ(copy.mLiveLayers.front().mGlyphSheet->mWidth, 15 * 6);
    copy.SetPointSize(10);
    copy.SetScale(0.5);
    // Point size 10 at scale 0.5 acts as 5: 7 * 5 / 10 = 3.5, cut to 3.
    EXPECT_EQ(copy.CharWidth('A'), 3);
}

TEST_F(ImageFonts, PoolLimitStopsQueueingAndMeasuring)
{
    auto font = MakeFont(FixedLayer("Main"));
    RecordingImage dest;
    Graphics g(&dest);
    std::list<Rect> drawn;
    int width = 0;
    font->DrawStringFull(&g, 0, 0, std::string(5000, 'A'), Color::White, Rect(), &drawn, &width);
    // The pool holds 4096 blits, so drawing stops there even though 5000 glyphs were asked for.
    EXPECT_EQ(dest.mBlits.size(), 4096u);
    EXPECT_EQ(drawn.size(), 4096u);
    // The reported width covers only the queued glyphs: 4096 * 10.
    EXPECT_EQ(width, 40960);
    EXPECT_EQ(font->StringWidth(std::string(5000, 'A')), 50000); // measuring has no pool

    // Two layers fill the pool halfway through the text.
    auto twoLayers = MakeFont(FixedLayer("One") + FixedLayer("Two"));
    dest.mBlits.clear();
    twoLayers->DrawStringFull(&g, 0, 0, std::string(3000, 'B'), Color::White, Rect(), nullptr,
                              &width);
    // Each character costs one blit per layer, so the pool fills at 2048 characters, which gives a
    // width of 2048 * 10.
    EXPECT_EQ(dest.mBlits.size(), 4096u);
    EXPECT_EQ(width, 20480);
}

TEST_F(ImageFonts, BytesAboveAsciiAndRemappedCharacters)
{
    // The map sends 0xE0 to 'A' and 'a' to 0xE9. The pair of two 0xE9 characters kerns by -4.
    auto font = MakeFont(FixedLayer("Main") + "SetCharMap ('\xE0' 'a') ('A' '\xE9');\n" +
                         "LayerSetKerningPairs Main ('\xE9\xE9') (-4);");
    EXPECT_EQ(font->CharWidth('\xE9'), 10);
    // 10 + 10 - 4.
    EXPECT_EQ(font->StringWidth("\xE9\xE9"), 16);
    EXPECT_EQ(font->StringWidth("aa"), 16); // remapped to 0xE9 before measuring
    RecordingImage dest;
    Graphics g(&dest);
    font->DrawString(&g, 0, 20, "\xE0\xE9", Color::White, Rect());
    ASSERT_EQ(dest.mBlits.size(), 2u);
    EXPECT_EQ(dest.mBlits[0].src, Rect(0, 0, 10, 12));  // drawn as 'A'
    EXPECT_EQ(dest.mBlits[1].src, Rect(50, 0, 10, 12)); // 0xE9
}

TEST_F(ImageFonts, UnloadedDescriptorsAndLegacyFonts)
{
    // Nonsense is not a command, so the descriptor does not load.
    gDescriptors["fonts/bad.txt"] = "CreateLayer A; Nonsense;";
    ImageFont bad(&mHost, "fonts/bad.txt");
    EXPECT_FALSE(bad.mSharedData->mLoaded);
    EXPECT_TRUE(bad.mLiveLayers.empty());
    // With no live layers, measuring gives 0.
    EXPECT_EQ(bad.StringWidth("AB"), 0);
    RecordingImage dest;
    Graphics g(&dest);
    int width = -1;
    bad.DrawStringFull(&g, 0, 0, "AB", Color::White, Rect(), nullptr, &width);
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(dest.mBlits.empty());

    gDescriptors["fonts/defs.txt"] = "Define Size 12; Define Pair (1 'x');";
    ImageFont defs(&mHost, "fonts/defs.txt");
    // Define names match without case.
    EXPECT_EQ(defs.GetDefine("size"), "12");
    // A list define reads back as its items, comma separated, in parentheses.
    EXPECT_EQ(defs.GetDefine("PAIR"), "(1, x)");
    EXPECT_EQ(defs.GetDefine("none"), "");

    xetest::TempDir dir;
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "w.txt", "3 8 a 4 b 5"));
    MemoryImage strip(&mHost);
    strip.Allocate(9, 10);
    ImageFont legacy(&strip, dir / "w.txt");
    // The widths expected show a = 4, b = 5 and 3 for the space, with capitals measured as their
    // lower-case letters.
    EXPECT_EQ(legacy.StringWidth("ab BA"), 4 + 5 + 3 + 5 + 4);
    EXPECT_EQ(legacy.GetAscent(), 8);
    // The height comes from the strip, which is 10 high.
    EXPECT_EQ(legacy.GetHeight(), 10);
    legacy.DrawString(&g, 0, 8, "B", Color::White, Rect());
    ASSERT_EQ(dest.mBlits.size(), 1u);
    EXPECT_EQ(dest.mBlits[0].source, &strip);
    // b lies after a's 4 columns on the 9-wide strip.
    EXPECT_EQ(dest.mBlits[0].src, Rect(4, 0, 5, 10));
    // Baseline 8 minus ascent 8.
    EXPECT_EQ(dest.mBlits[0].y, 0);
}

} // namespace
