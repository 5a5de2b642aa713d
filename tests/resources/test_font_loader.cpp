/*
 * Tests font loading through a ResourceManager that uses a FontLoader as its font host. Each test
 * writes a resource manifest into a temporary directory, parses it, loads a group and then checks
 * either the fonts that result or the errors. Descriptor errors reach gReported through FontData's
 * error reporter, which SetUp clears and installs and TearDown detaches. One test loads the demo
 * game fonts and checks their metrics, kerning, layers and drawing. The other loads one broken
 * descriptor per group and checks both the manager's error text and the reported message with its
 * line and command.
 */
#include "resources/xe_font_loader.h"

#include "graphics/xe_font_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_font.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_sys_font.h"
#include "platform/fonts.h"
#include "resources/xe_resource_manager.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

// Collects every message FontData reports during a test. It lives at file scope because the
// reporter is a plain function pointer with no context argument.
std::vector<std::string> gReported;

void Report(const std::string& text)
{
    gReported.push_back(text);
}

// The shipped game fonts are found relative to the test data folder, while kBroken holds
// descriptors that are built to fail.
const std::string kGameFonts = std::string(XE_TEST_DATA_DIR) + "/../game/fonts/";
const std::string kBroken = std::string(XE_TEST_DATA_DIR) + "/graphics/fonts/";

class FontLoading : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so mManager goes before mLoader and the host pointer
    // it holds stays valid until then.
    xetest::TempDir mDir;
    FontLoader mLoader;
    ResourceManager mManager;

    void SetUp() override
    {
        gReported.clear();
        // The reporter is installed before anything loads, so every descriptor message of the test
        // is captured.
        FontData::SetErrorReporter(&Report);
        mManager.SetFontHost(&mLoader);
    }
    // Detaching stops fonts loaded outside this fixture from appending to gReported.
    void TearDown() override { FontData::SetErrorReporter(nullptr); }

    // Reads a manifest of the given groups (written with ' for ").
    bool Parse(std::string groups)
    {
        // For example, <Font id='BODY'/> becomes <Font id="BODY"/>, so manifests can be written in
        // C++ literals without escaped quotes.
        std::replace(groups.begin(), groups.end(), '\'', '"');
        const std::string file = mDir / "resources.xml";
        // This is EXPECT rather than ASSERT because fatal gtest assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(
            xetest::WriteFileBytes(file, "<ResourceManifest>" + groups + "</ResourceManifest>"));
        // The parse result is returned so that each test can ASSERT on it and print ErrorText.
        return mManager.ParseManifest(file);
    }
};

TEST_F(FontLoading, DemoFontsLoadThroughTheManifest)
{
    // The group holds two descriptor fonts, a "!ref:" copy of TITLE with its own tags, two fonts
    // made from a width file plus an image strip, and two "!sys:" system fonts.
    ASSERT_TRUE(Parse("<Resources id='Fonts'>"
                      "<Font id='BODY' path='" +
                      kGameFonts +
                      "body.txt'/>"
                      "<Font id='TITLE' path='" +
                      kGameFonts +
                      "title.txt' tags='shadow'/>"
                      "<Font id='PLAIN' path='!ref:TITLE' tags='NoOutline'/>"
                      "<Font id='STRIP' path='" +
                      kGameFonts + "legacy_widths.txt' image='" + kGameFonts +
                      "legacy_strip.png'/>"
                      "<Font id='STACK' path='" +
                      kGameFonts + "stack_widths.txt' image='" + kGameFonts +
                      "stack_strip.png'/>"
                      "<Font id='SYS' path='!sys:Tahoma' size='10'/>"
                      "<Font id='SYSB' path='!sys:Tahoma' size='12' bold='1' shadow='1'/>"
                      "</Resources>"))
        << mManager.ErrorText();
    ASSERT_TRUE(mManager.LoadGroup("Fonts")) << mManager.ErrorText();
    // A clean load reports no descriptor error at all.
    EXPECT_TRUE(gReported.empty());

    auto* body = dynamic_cast<ImageFont*>(mManager.GetFontOrThrow("BODY"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetPointSize(), 11);
    EXPECT_GT(body->GetAscent(), 0);
    // Kerning pairs and the character map.
    EXPECT_EQ(body->StringWidth("AV"), body->CharWidth('A') + body->CharWidth('V') - 1);
    EXPECT_EQ(body->StringWidth("VA"), body->CharWidth('A') + body->CharWidth('V') - 1);
    // The character map sends these two bytes to the glyphs of 'a' and 'n', so the widths match.
    EXPECT_EQ(body->StringWidth("\xE1\xF1"), body->StringWidth("an"));
    EXPECT_GT(body->CharWidth('\xE9'), 0);

    // The glyph sheet is really there: text leaves pixels.
    MemoryImage page;
    page.Allocate(200, 40);
    Graphics g(&page);
    g.SetFont(body);
    g.SetColor(Color(255, 255, 255));
    g.DrawString("Hello", 4, 20);
    int inked = 0;
    const uint32_t* bits = page.GetBits();
    // The loop counts pixels whose top byte, the alpha, is non-zero over all 200 x 40 words; more
    // than 20 shows that glyphs were really drawn.
    for (int i = 0; i < 200 * 40; ++i)
        inked += (bits[i] >> 24) != 0;
    EXPECT_GT(inked, 20);

    auto* title = dynamic_cast<ImageFont*>(mManager.GetFontOrThrow("TITLE"));
    auto* plain = dynamic_cast<ImageFont*>(mManager.GetFontOrThrow("PLAIN"));
    ASSERT_TRUE(title && plain);
    // Live layers are only filled by Prepare, so the counts are read after it.
    title->Prepare();
    plain->Prepare();
    EXPECT_EQ(title->mLiveLayers.size(), 3u); // shadow, main, outline
    EXPECT_EQ(plain->mLiveLayers.size(), 2u); // the copy keeps the shadow tag
    // Preparing again at a new point size rebuilds the live layers, and here only one layer is
    // left.
    plain->SetPointSize(12);
    plain->Prepare();
    EXPECT_EQ(plain->mLiveLayers.size(), 1u);
    EXPECT_LT(plain->StringWidth("Title"), title->StringWidth("Title"));

    Font* strip = mManager.GetFontOrThrow("STRIP");
    EXPECT_GT(strip->StringWidth("abc"), 0);
    // The strip font gives upper and lower case the same width.
    EXPECT_EQ(strip->StringWidth("ABC"), strip->StringWidth("abc"));
    // The stack count's digits fit in the corner of a 48-pixel item.
    Font* stack = mManager.GetFontOrThrow("STACK");
    EXPECT_GT(stack->CharWidth('1'), 0);
    // The digits have no kerning, so the width of the pair is the plain sum.
    EXPECT_EQ(stack->StringWidth("12"), stack->CharWidth('1') + stack->CharWidth('2'));
    EXPECT_LT(stack->StringWidth("99"), 24);
    EXPECT_LT(stack->GetHeight(), 20);

    auto* sys = dynamic_cast<SysFont*>(mManager.GetFontOrThrow("SYS"));
    auto* sysBold = dynamic_cast<SysFont*>(mManager.GetFontOrThrow("SYSB"));
    ASSERT_TRUE(sys && sysBold);
    // The manifest's size 10 gives a pixel height of 13.
    EXPECT_EQ(sys->GetPixelHeight(), 13);
    EXPECT_FALSE(sys->mShadowed);
    EXPECT_TRUE(sysBold->mShadowed);
    // The bold attribute reaches the request made for the platform font.
    EXPECT_TRUE(sysBold->mGdiFont->Request().bold);
}

TEST_F(FontLoading, BrokenDescriptorsFailWithTheirMessage)
{
    // Each case holds a descriptor file, its expected message, the 1-based line of the error and
    // the command text that is echoed back.
    struct Case
    {
        const char* file;
        const char* message;
        int line;
        const char* command;
    };
    const Case cases[] = {
        {"unknown_command.txt", "Unknown Command", 3, "LayerFly Main"},
        {"parameter_count.txt", "Invalid Number of Parameters", 2, "CreateLayer Main Extra"},
        {"parameter_type.txt", "Invalid Paramater Type", 2, "Define 12 (1 2)"},
        {"list_size.txt", "List Size Mismatch", 4,
         "LayerSetImageMap Main ('a' 'b' 'c') ((0 0 1 1) (1 0 1 1))"},
        {"undefined_layer.txt", "Undefined Layer", 3, "LayerSetAscent Nobody 3"},
        {"layer_exists.txt", "Layer Already Exists", 3, "CreateLayer main"},
        {"missing_image.txt", "Failed to Load Image", 3, "LayerSetImage Main 'nowhere.png'"},
        {"no_image.txt", "Layer image not set", 3, "LayerSetImageMap Main ('a') ((0 0 1 1))"},
        {"rect_out_of_bounds.txt", "Image rectangle out of bounds", 4,
         "LayerSetImageMap Main ('a' 'b') ((0 0 8 8) (1 0 8 8))"},
        {"list_start.txt", "Unexpected List Start", 2, "Define Chars('a')"},
        {"list_end.txt", "Unexpected List End", 2, "Define Chars 'a')"},
        {"single_quotes.txt", "Unterminated Single Quotes", 2, "Define Chars ('a);\n"},
        {"double_quotes.txt", "Unterminated Double Quotes", 2, "Define Name \"abc;\n"},
        {"unterminated_list.txt", "Unterminated List", 2, "Define Chars ('a' 'b'"},
        {"missing_command.txt", "Missing Command", 2, "('a') Define"},
        {"dereference.txt", "Unable to Dereference \"Letters\"", 2, "Define Chars (Letters 'a')"},
    };
    // One group per file, and one for a descriptor that is not there.
    std::string groups;
    // Each file gets its own group, with group id and font id both set to the file name, so every
    // load fails on its own.
    for (const Case& c : cases)
        groups += "<Resources id='" + std::string(c.file) + "'><Font id='" + c.file + "' path='" +
                  kBroken + c.file + "'/></Resources>";
    groups +=
        "<Resources id='Absent'><Font id='ABSENT' path='" + kBroken + "absent.txt'/></Resources>";
    // Parsing still succeeds, since descriptors are only read when their group loads.
    ASSERT_TRUE(Parse(groups)) << mManager.ErrorText();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // The list is cleared per case, so gReported[0] is this case's first message.
        gReported.clear();
        const std::string path = kBroken + c.file;
        EXPECT_FALSE(mManager.LoadGroup(c.file));
        // The manager's error names only the path; the details go to the reporter.
        EXPECT_EQ(mManager.ErrorText(), "Failed to load font: " + path);
        // A font that fails to load is not kept as loaded.
        EXPECT_EQ(mManager.FindLoadedFont(c.file), nullptr);
        ASSERT_FALSE(gReported.empty());
        EXPECT_EQ(gReported[0], "Font Descriptor Error in " + path + "\r\n" + c.message +
                                    " on Line " + std::to_string(c.line) + ":\r\n\r\n" + c.command);
    }
    // A descriptor that is not there fails without a message.
    gReported.clear();
    EXPECT_FALSE(mManager.LoadGroup("Absent"));
    EXPECT_EQ(mManager.ErrorText(), "Failed to load font: " + kBroken + "absent.txt");
    EXPECT_TRUE(gReported.empty());
}

} // namespace
