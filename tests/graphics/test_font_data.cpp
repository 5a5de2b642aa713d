/*
 * Checks how FontData reads font descriptors through DescParser: the effect of each command on the
 * layers, the single error popup and the stop on a failing command, colour forms, image lookup
 * beside the descriptor, and the older strip-plus-widths format. Descriptor texts live in gFiles
 * and are served by ServeFile, popups go to gReports through CollectReport, and the fixture
 * installs both hooks plus an image loader in SetUp and clears the static hooks in TearDown. Load
 * stores a text under a path and parses it into a new FontData; results are then read from
 * mLayersByName, mCharRemap, the defines and the popups.
 */
#include "graphics/xe_font_data.h"

#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

using namespace FrameworkX;

namespace
{

// Descriptor texts served by path, error popups collected, glyph sheets made
// in code: any image name gives a 64 x 16 sheet of four colours, unless it
// contains "missing".
std::map<std::string, std::string> gFiles;
std::vector<std::string> gReports;

bool ServeFile(const std::string& path, std::string& bytes)
{
    // Unknown paths return false, which FontData treats as a missing file and reports with no
    // popup.
    auto it = gFiles.find(path);
    if (it == gFiles.end())
        return false;
    bytes = it->second;
    return true;
}

void CollectReport(const std::string& text)
{
    gReports.push_back(text);
}

class FontDescriptors : public ::testing::Test
{
protected:
    DefaultImageRegistryHost mHost;
    // Every file name the image loader is asked for, in order; an image already held by the shared
    // registry adds no entry, which the palette test relies on.
    std::vector<std::string> mImageRequests;

    void SetUp() override
    {
        gFiles.clear();
        gReports.clear();
        // Both hooks are static, so TearDown has to clear them before another test runs.
        DescParser::SetFileLoader(&ServeFile);
        FontData::SetErrorReporter(&CollectReport);
        mHost.GetSharedImages().SetFileLoader(
            [this](const std::string& file) -> MemoryImage*
            {
                mImageRequests.push_back(file);
                if (file.find("missing") != std::string::npos)
                    return nullptr;
                // 64 x 16 pixels cycling through four opaque greys (0, 0x40, 0x80 and 0xC0 per
                // channel), so the sheet has very few colours; the palette test expects a palette
                // on it.
                std::vector<uint32_t> bits(64 * 16);
                for (size_t i = 0; i < bits.size(); ++i)
                    bits[i] = 0xFF000000u | static_cast<uint32_t>(i % 4) * 0x404040u;
                auto* image = new MemoryImage(&mHost);
                image->SetBits(bits.data(), 64, 16, true);
                return image;
            });
    }

    void TearDown() override
    {
        DescParser::SetFileLoader(nullptr);
        FontData::SetErrorReporter(nullptr);
    }

    // Returns the FontData even when parsing failed, so callers check mLoaded.
    std::unique_ptr<FontData> Load(const std::string& text,
                                   const std::string& path = "fonts/test.txt")
    {
        gFiles[path] = text;
        auto data = std::make_unique<FontData>();
        // Load is expected to return true even when the descriptor fails or is missing; only
        // mLoaded shows success, and false is reserved for a second Load on the same object.
        EXPECT_TRUE(data->Load(&mHost, path));
        return data;
    }

    static FontLayer& Layer(FontData& data, const std::string& name)
    {
        // at throws for an unknown name; layer names are stored upper-cased, as the lookups of
        // MAIN and COPY after CreateLayer Main and Copy show.
        return *data.mLayersByName.at(name);
    }
};

const char kLayerWithImage[] = "CreateLayer Main;\nLayerSetImage Main 'glyphs.png';\n";

// Expected popup: descriptor path, message and line, then the command text, joined with CRLF; the
// path is fixed to Load's default.
std::string Popup(const std::string& message, int line, const std::string& command)
{
    return "Font Descriptor Error in fonts/test.txt\r\n" + message + " on Line " +
           std::to_string(line) + ":\r\n\r\n" + command;
}

TEST_F(FontDescriptors, FailingCommandsReportOnePopupAndStopTheFile)
{
    // Definitions of ten copies of the one before: A5 would hold a million values.
    std::string growing = "Define A0 (1 2 3 4 5 6 7 8 9 10)";
    for (int i = 1; i <= 5; ++i)
    {
        growing += ";\nDefine A" + std::to_string(i) + " (";
        for (int k = 0; k < 10; ++k)
            growing += "A" + std::to_string(i - 1) + " ";
        growing += ")";
    }
    // The last Define, of A5, is the one expected to fail, so its text alone is the reported
    // command.
    const std::string lastGrowing = growing.substr(growing.rfind('\n') + 1);
    struct Case
    {
        const char* body; // after a layer "Main" with a 64 x 16 image, lines 1-2
        const char* message;
        const char* command;
    } cases[] = {
        {"Bogus 1", "Unknown Command", "Bogus 1"},
        {"LayerSetAscent Main", "Invalid Number of Parameters", "LayerSetAscent Main"},
        {"Define 5 (1 2)", "Invalid Paramater Type", "Define 5 (1 2)"},
        {"Define -x 1", "Invalid Paramater Type", "Define -x 1"},
        {"LayerSetDrawMode Main 2", "Invalid Paramater Type", "LayerSetDrawMode Main 2"},
        {"LayerSetAscent Main (3)", "Invalid Paramater Type", "LayerSetAscent Main (3)"},
        {"LayerSetAscent Main 1x", "Invalid Paramater Type", "LayerSetAscent Main 1x"},
        {"LayerSetColorMult Main (1 0 0)", "Invalid Paramater Type",
         "LayerSetColorMult Main (1 0 0)"},
        {"LayerSetOffset Main (1 2 3)", "Invalid Paramater Type", "LayerSetOffset Main (1 2 3)"},
        {"CreateLayer main", "Layer Already Exists", "CreateLayer main"},
        {"CreateLayer Other;\nLayerSetImageMap Other ('a') ((0 0 1 1))", "Layer image not set",
         "LayerSetImageMap Other ('a') ((0 0 1 1))"},
        {"LayerSetImage Main 'missing.png'", "Failed to Load Image",
         "LayerSetImage Main 'missing.png'"},
        {"LayerSetImageMap Main ('a' 'b') ((49 0 16 16) (0 0 1 1))",
         "Image rectangle out of bounds",
         "LayerSetImageMap Main ('a' 'b') ((49 0 16 16) (0 0 1 1))"},
        {"LayerSetImageMap Main ('a') ((0 0 64 17))", "Image rectangle out of bounds",
         "LayerSetImageMap Main ('a') ((0 0 64 17))"},
        {"LayerSetImageMap Main ('a') ((10 0 -5 4))", "Image rectangle out of bounds",
         "LayerSetImageMap Main ('a') ((10 0 -5 4))"},
        {"SetCharMap ('a' 'b') ('c')", "List Size Mismatch", "SetCharMap ('a' 'b') ('c')"},
        {"SetCharMap (a) ('c')", "Unable to Dereference \"a\"", "SetCharMap (a) ('c')"},
        {"LayerSetCharWidths Main Nowhere (1)", "Unable to Dereference \"Nowhere\"",
         "LayerSetCharWidths Main Nowhere (1)"},
        {"Define L (1 Unknown)", "Unable to Dereference \"Unknown\"", "Define L (1 Unknown)"},
        {growing.c_str(), "Definitions Expand Too Far", lastGrowing.c_str()},
        // Sizes and advances no font can have.
        {"LayerSetCharWidths Main ('a' 'b') (3 -2147483648)", "Invalid Paramater Type",
         "LayerSetCharWidths Main ('a' 'b') (3 -2147483648)"},
        {"SetDefaultPointSize -3", "Invalid Paramater Type", "SetDefaultPointSize -3"},
        {"LayerSetPointSize Main -1", "Invalid Paramater Type", "LayerSetPointSize Main -1"},
        {"LayerPointRange Main 14 8", "Invalid Paramater Type", "LayerPointRange Main 14 8"},
        {"LayerPointRange Main -2 -1", "Invalid Paramater Type", "LayerPointRange Main -2 -1"},
        {"LayerPointRange Main 0 -5", "Invalid Paramater Type", "LayerPointRange Main 0 -5"},
        // Images outside the descriptor's folder.
        {"LayerSetImage Main '../glyphs.png'", "Image path outside the font folder",
         "LayerSetImage Main '../glyphs.png'"},
        {"LayerSetImage Main 'sub/../../glyphs.png'", "Image path outside the font folder",
         "LayerSetImage Main 'sub/../../glyphs.png'"},
        {"LayerSetImage Main '..\\\\glyphs.png'", "Image path outside the font folder",
         "LayerSetImage Main '..\\\\glyphs.png'"},
        {"LayerSetImage Main '/tmp/glyphs.png'", "Image path outside the font folder",
         "LayerSetImage Main '/tmp/glyphs.png'"},
        {"LayerSetImage Main 'C:glyphs.png'", "Image path outside the font folder",
         "LayerSetImage Main 'C:glyphs.png'"},
    };
    for (const Case& c : cases)
    {
        gReports.clear();
        // The command after the failing one never runs.
        auto data = Load(std::string(kLayerWithImage) + c.body + ";\nSetDefaultPointSize 9;");
        EXPECT_FALSE(data->mLoaded) << c.body;
        // SetDefaultPointSize 9 never ran, so the default size stays 0.
        EXPECT_EQ(data->mDefaultSize, 0) << c.body;
        ASSERT_FALSE(gReports.empty()) << c.body;
        int line = 3 + static_cast<int>(std::count(c.body, c.body + strlen(c.body), '\n'));
        // Dereference errors are followed by the command's own type error.
        EXPECT_EQ(gReports[0], Popup(c.message, line, c.command)) << c.body;
        EXPECT_LE(gReports.size(), 2u) << c.body;
    }
}

TEST_F(FontDescriptors, PopupNamesTheFirstLineOfACommandSpanningLines)
{
    auto data = Load("CreateLayer A;\n\n  LayerSetHeight\n    Nothing 3;");
    EXPECT_FALSE(data->mLoaded);
    // An unknown layer is reported, then the command's type error.
    ASSERT_EQ(gReports.size(), 2u);
    EXPECT_EQ(gReports[0], Popup("Undefined Layer", 3, "LayerSetHeight\nNothing 3"));
    EXPECT_EQ(gReports[1], Popup("Invalid Paramater Type", 3, "LayerSetHeight\nNothing 3"));

    // A missing file fails without a popup.
    gReports.clear();
    FontData missing;
    // Load still returns true; only mLoaded is false.
    EXPECT_TRUE(missing.Load(&mHost, "fonts/none.txt"));
    EXPECT_FALSE(missing.mLoaded);
    EXPECT_TRUE(gReports.empty());
    // Loading twice is refused.
    auto loaded = Load("SetDefaultPointSize 12");
    EXPECT_TRUE(loaded->mLoaded);
    EXPECT_FALSE(loaded->Load(&mHost, "fonts/test.txt"));
}

TEST_F(FontDescriptors, CommandNamesIgnoreCaseAndSetTheLayer)
{
    // Command names match in any case, while layer names are upper-cased, so 'main', 'MAIN' and
    // 'Main' reach the same layer; each layer command is used once so that every field can be
    // checked below.
    auto data = Load("define Rects ((0 0 10 12) (10 0 6 12));\n"
                     "createlayer main; layersetimage MAIN 'glyphs.png';\n"
                     "LAYERSETIMAGEMAP main ('A' 'B') Rects;\n"
                     "LayerSetCharWidths Main ('A' 'B') (11 7);\n"
                     "LayerSetCharOffsets Main ('A' \"B\") ((1 -2) (0 3));\n"
                     "LayerSetCharOrders Main ('A') (5);\n"
                     "LayerSetKerningPairs Main ('AB' 'BA') (-2 0x1FE);\n"
                     "LayerPointRange Main 8 14; LayerSetPointSize Main 10;\n"
                     "LayerSetDrawMode Main 1; LayerSetSpacing Main 2; LayerSetBaseOrder Main -1;\n"
                     "LayerSetOffset Main (3 4); LayerSetAscent Main 9; LayerSetHeight Main 13;\n"
                     "LayerRequireTags Main ('bold'); LayerExcludeTags Main ('Small');\n"
                     "CreateLayerFrom Copy Main; SetDefaultPointSize 10;");
    ASSERT_TRUE(data->mLoaded) << (gReports.empty() ? "" : gReports[0]);
    EXPECT_TRUE(gReports.empty());
    FontLayer& main = Layer(*data, "MAIN");
    EXPECT_EQ(main.mOwner, data.get());
    EXPECT_NE(main.mGlyphImage.GetImage(), nullptr);
    // The rectangles come from the definition Rects, given in place of a literal list.
    EXPECT_EQ(main.mChars['A'].mSourceRect, Rect(0, 0, 10, 12));
    EXPECT_EQ(main.mChars['B'].mSourceRect, Rect(10, 0, 6, 12));
    EXPECT_EQ(main.mChars['A'].mAdvance, 11);
    EXPECT_EQ(main.mChars['A'].mDrawOffset.mY, -2);
    EXPECT_EQ(main.mChars['B'].mDrawOffset.mY, 3);
    EXPECT_EQ(main.mChars['A'].mDrawOrder, 5);
    EXPECT_EQ(main.mChars['A'].mKernAfter[uint8_t('B')], -2);
    EXPECT_EQ(main.mChars['B'].mKernAfter[uint8_t('A')], -2); // low 8 bits of 0x1FE
    EXPECT_EQ(main.mChars['A'].mKernAfter[uint8_t('A')], 0);
    // Offsets set after the map do not change the depth it measured.
    EXPECT_EQ(main.mGlyphDepth, 12);
    EXPECT_EQ(main.mSizeMin, 8);
    EXPECT_EQ(main.mSizeMax, 14);
    EXPECT_EQ(main.mNativeSize, 10);
    // Draw mode 1 gives DRAWMODE_ADDITIVE.
    EXPECT_EQ(main.mBlendMode, DRAWMODE_ADDITIVE);
    EXPECT_EQ(main.mExtraSpacing, 2);
    EXPECT_EQ(main.mOrderBase, -1);
    EXPECT_EQ(main.mLayerOffset.mX, 3);
    EXPECT_EQ(main.mLayerAscent, 9);
    EXPECT_EQ(main.mLayerHeight, 13);
    // Tags are stored upper-cased.
    EXPECT_EQ(main.mNeedTags, std::vector<std::string>{"BOLD"});
    EXPECT_EQ(main.mRejectTags, std::vector<std::string>{"SMALL"});
    FontLayer& copy = Layer(*data, "COPY");
    EXPECT_NE(&copy, &main);
    EXPECT_EQ(copy.mChars['B'].mAdvance, 7);
    // CreateLayerFrom copies the character settings into a new layer that keeps using the same
    // glyph image.
    EXPECT_EQ(copy.mGlyphImage.GetImage(), main.mGlyphImage.GetImage());
    EXPECT_EQ(data->mDefaultSize, 10);
}

TEST_F(FontDescriptors, ColoursInThreeForms)
{
    // An eight-digit hex value carries alpha in its top byte and a six-digit one is opaque; a list
    // of four reals is clamped to 0..1 and scaled to 0..255 rounding down, so 0.5 gives 127.
    struct Case
    {
        const char* value;
        Color expected;
    } cases[] = {
        {"0x80FF0000", Color(255, 0, 0, 128)},
        {"0xFF0000", Color(255, 0, 0, 255)},
        {"(1 0.5 0 1)", Color(255, 127, 0, 255)},
        {"(2 -1 1.5 0.5)", Color(255, 0, 255, 127)}, // clamped to the channel range
    };
    for (const Case& c : cases)
    {
        auto data = Load(std::string("CreateLayer L;\n") + "LayerSetColorAdd L " + c.value + ";");
        ASSERT_TRUE(data->mLoaded) << c.value;
        EXPECT_EQ(Layer(*data, "L").mTintAdd, c.expected) << c.value;
        // Setting the additive tint leaves the multiplying tint white.
        EXPECT_EQ(Layer(*data, "L").mTintMult, Color::White);
    }
}

TEST_F(FontDescriptors, PairedListsApplyValidItemsOnly)
{
    // Lengths that differ set nothing.
    auto mismatch = Load(std::string(kLayerWithImage) +
                         "LayerSetImageMap Main ('a' 'b' 'c') ((0 0 4 4) (4 0 4 4));");
    EXPECT_FALSE(mismatch->mLoaded);
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_EQ(gReports[0], Popup("List Size Mismatch", 3,
                                 "LayerSetImageMap Main ('a' 'b' 'c') ((0 0 4 4) (4 0 4 4))"));
    EXPECT_EQ(Layer(*mismatch, "MAIN").mChars['a'].mSourceRect, Rect());

    // An invalid item is skipped, the rest applied, and the command fails.
    gReports.clear();
    auto skipped = Load("CreateLayer L; LayerSetCharWidths L ('a' 'bb' 'c') (1 2 3);");
    EXPECT_FALSE(skipped->mLoaded);
    EXPECT_EQ(Layer(*skipped, "L").mChars['a'].mAdvance, 1);
    EXPECT_EQ(Layer(*skipped, "L").mChars['c'].mAdvance, 3);
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_NE(gReports[0].find("Invalid Paramater Type on Line 1"), std::string::npos);

    // A rectangle ending exactly at the right edge is inside; rectangles
    // before a failing one stay applied.
    gReports.clear();
    auto edge = Load(std::string(kLayerWithImage) +
                     "LayerSetImageMap Main ('x' 'y' 'z') ((48 0 16 16) (0 0 8 10) (49 0 16 16));");
    EXPECT_FALSE(edge->mLoaded);
    EXPECT_EQ(Layer(*edge, "MAIN").mChars['x'].mSourceRect, Rect(48, 0, 16, 16));
    EXPECT_EQ(Layer(*edge, "MAIN").mChars['y'].mSourceRect, Rect(0, 0, 8, 10));
    EXPECT_EQ(Layer(*edge, "MAIN").mChars['z'].mSourceRect, Rect());
    EXPECT_EQ(Layer(*edge, "MAIN").mGlyphDepth, 0); // never measured
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_NE(gReports[0].find("Image rectangle out of bounds"), std::string::npos);
}

TEST_F(FontDescriptors, HorizontalSpanListsAndDefinitions)
{
    // Each width in the second list becomes a rectangle at the running x, with the first list's y
    // and height: x is 10, then 10 + 3 = 13, with widths 3 and 4; the 99 does not appear in the
    // result.
    auto data = Load("CreateHorzSpanRectList Row (10 20 99 8) (3 4);\n"
                     "define Alias Row; Define Word 'it''s';");
    ASSERT_TRUE(data->mLoaded);
    EXPECT_EQ(DescParser::FormatValue(data->GetDefine("row")), "((10, 20, 3, 8), (13, 20, 4, 8))");
    EXPECT_EQ(DescParser::FormatValue(data->GetDefine("ALIAS")),
              "((10, 20, 3, 8), (13, 20, 4, 8))");
    // A plain Define keeps the quoted token as written, doubled quote included.
    EXPECT_EQ(DescParser::FormatValue(data->GetDefine("Word")), "'it''s'");

    // A first list of three values is refused, and no definition is made.
    auto bad = Load("CreateHorzSpanRectList Row (10 20 99) (3 4);");
    EXPECT_FALSE(bad->mLoaded);
    EXPECT_EQ(bad->GetDefine("Row"), nullptr);
}

TEST_F(FontDescriptors, BytesAboveAsciiIndexTheTables)
{
    // Bytes above 0x7F in quoted text index the remap, kerning and width tables by their unsigned
    // value.
    auto data = Load("SetCharMap ('\xE9' '\xFF') ('e' '\x80');\n"
                     "CreateLayer L; LayerSetKerningPairs L ('\xE9\xE8' '\xFF\x80') (-3 4);\n"
                     "LayerSetCharWidths L ('\xFC') (9);");
    ASSERT_TRUE(data->mLoaded) << (gReports.empty() ? "" : gReports[0]);
    EXPECT_EQ(data->mCharRemap[0xE9], 'e');
    EXPECT_EQ(data->mCharRemap[0xFF], 0x80);
    // Characters not named in SetCharMap map to themselves.
    EXPECT_EQ(data->mCharRemap[uint8_t('e')], 'e');
    const FontLayer& layer = Layer(*data, "L");
    EXPECT_EQ(layer.mChars[0xE9].mKernAfter[0xE8], -3);
    EXPECT_EQ(layer.mChars[0xFF].mKernAfter[0x80], 4);
    EXPECT_EQ(layer.mChars[0xFC].mAdvance, 9);
}

TEST_F(FontDescriptors, ImagesAreFoundBesideTheDescriptorAndPalettised)
{
    // Image names resolve against the descriptor's folder, with a leading './' dropped.
    auto data = Load("CreateLayer A; LayerSetImage A './img/sheet.png';\n"
                     "CreateLayer B; LayerSetImage B Name; Define Name 'x';",
                     "fonts/sub/desc.txt");
    // "Name" is no definition yet when used: it is read as written.
    ASSERT_TRUE(data->mLoaded);
    ASSERT_EQ(mImageRequests.size(), 2u);
    EXPECT_EQ(mImageRequests[0], "fonts/sub/img/sheet.png");
    EXPECT_EQ(mImageRequests[1], "fonts/sub/Name");
    MemoryImage* image = Layer(*data, "A").mGlyphImage.GetImage();
    ASSERT_NE(image, nullptr);
    // The four-colour sheet made in SetUp comes back with a palette.
    EXPECT_NE(image->mPalette, nullptr);

    // A second font gets the same shared image without loading it again.
    auto again = Load("CreateLayer A; LayerSetImage A 'img/SHEET.png';", "fonts/sub/desc.txt");
    // Naming the file in another case still finds the shared image.
    EXPECT_EQ(Layer(*again, "A").mGlyphImage.GetImage(), image);
    EXPECT_EQ(mImageRequests.size(), 2u);

    // A name that leaves the folder is refused before anything is read.
    auto outside =
        Load("CreateLayer A; LayerSetImage A '../sub/img/sheet.png';", "fonts/sub/desc.txt");
    EXPECT_FALSE(outside->mLoaded);
    EXPECT_EQ(mImageRequests.size(), 2u);
}

TEST_F(FontDescriptors, SizesAndAdvancesAtTheirLimitsAreAccepted)
{
    // Boundary values that must be accepted: -1 as either end of a point range, equal ends, size
    // 0, and the largest int as an advance; compare the refused values in the failing-commands
    // cases.
    for (const char* body :
         {"LayerPointRange L -1 -1", "LayerPointRange L 12 12", "LayerPointRange L 16 -1",
          "LayerPointRange L -1 9", "LayerSetPointSize L 0", "SetDefaultPointSize 0",
          "LayerSetCharWidths L ('a' 'b') (0 2147483647)"})
    {
        auto data = Load(std::string("CreateLayer L;\n") + body + ";");
        EXPECT_TRUE(data->mLoaded) << body << ": " << (gReports.empty() ? "" : gReports[0]);
    }
}

TEST_F(FontDescriptors, LegacyStripWithWidthsFile)
{
    xetest::TempDir dir;
    // The first line gives the space advance (4) and the ascent (11); each later pair is a
    // character and its width, pairs may share a line or be split by tabs, and a character with no
    // width ends the list.
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "widths.txt", "4 11\r\na 5\nb 6 c\t7\n\xE9 3\nd"));
    MemoryImage strip(&mHost);
    // A 21 x 14 strip: the widths 5 + 6 + 7 + 3 = 21 fill it exactly, and every glyph is 14 high.
    strip.Allocate(21, 14);

    FontData data;
    ASSERT_TRUE(data.LoadLegacy(&strip, dir / "widths.txt"));
    EXPECT_TRUE(data.mLoaded);
    EXPECT_FALSE(data.LoadLegacy(&strip, dir / "widths.txt"));
    const FontLayer& layer = *data.mLayersByName.at("");
    EXPECT_EQ(layer.mGlyphImage.GetImage(), &strip);
    EXPECT_EQ(layer.mLayerAscent, 11);
    EXPECT_EQ(layer.mGlyphDepth, 14);
    EXPECT_EQ(layer.mChars[' '].mAdvance, 4);
    EXPECT_EQ(layer.mChars['a'].mSourceRect, Rect(0, 0, 5, 14));
    // Source x accumulates the widths: b starts at 5, c at 11, and the last glyph at 18.
    EXPECT_EQ(layer.mChars['b'].mSourceRect, Rect(5, 0, 6, 14));
    EXPECT_EQ(layer.mChars['c'].mSourceRect, Rect(11, 0, 7, 14));
    EXPECT_EQ(layer.mChars[0xE9].mSourceRect, Rect(18, 0, 3, 14));
    EXPECT_EQ(layer.mChars['d'].mAdvance, 0); // no width: the list ends
    // Lower-case letters only: upper case is drawn with them.
    EXPECT_EQ(data.mCharRemap[uint8_t('A')], 'a');
    EXPECT_EQ(data.mCharRemap[uint8_t('C')], 'c');
    EXPECT_EQ(data.mCharRemap[uint8_t('D')], 'D');
    EXPECT_EQ(data.mCharRemap[uint8_t('a')], 'a');

    FontData missing;
    // A missing widths file makes LoadLegacy return false, unlike Load.
    EXPECT_FALSE(missing.LoadLegacy(&strip, dir / "none.txt"));
    EXPECT_FALSE(missing.mLoaded);

    // A width below 0 would move the pen back: the file is refused.
    for (const char* widths : {"4 11\na 5\nb -6\nc 7", "-4 11\na 5"})
    {
        ASSERT_TRUE(xetest::WriteFileBytes(dir / "negative.txt", widths));
        FontData negative;
        EXPECT_FALSE(negative.LoadLegacy(&strip, dir / "negative.txt")) << widths;
        EXPECT_FALSE(negative.mLoaded) << widths;
    }
}

} // namespace
