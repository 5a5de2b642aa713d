/*
 * Tests the script-facing image and font handles, which look resources up by id and forward
 * queries to what they find. The fixture registers a 100 x 50 sheet cut into a 4 x 2 grid and a
 * gridless 30 x 20 image in a FakeResources under string ids. Each test builds handles from those
 * ids and compares their answers with the image or font behind them. Failed lookups and empty
 * handles must throw a std::exception, and ThrownBy turns that into its message so the
 * expectations can compare text.
 */
#include "graphics/xe_memory_image.h"
#include "widgets/xe_font_wrap.h"
#include "widgets/xe_image_wrap.h"

#include "resource_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

using FrameworkX::Rect;

namespace
{

// Returns the what() text of a std::exception thrown by f, or a fixed marker when f returns
// normally, so a missing throw shows up as a text mismatch. Exceptions not derived from
// std::exception are not caught.
std::string ThrownBy(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "(nothing thrown)";
}

// 100 x 50 in 4 columns and 2 rows: 25 x 25 cels.
struct ScriptHandles : ::testing::Test
{
    ScriptHandles()
    {
        sheet.Allocate(100, 50);
        sheet.mCols = 4;
        sheet.mRows = 2;
        plain.Allocate(30, 20);
        // The map holds raw pointers to the fixture's own members, which live as long as each test
        // body.
        resources.mImages["SHEET"] = &sheet;
        resources.mImages["PLAIN"] = &plain;
    }
    FrameworkX::MemoryImage sheet;
    FrameworkX::MemoryImage plain;
    xetest::FakeResources resources;
};

TEST_F(ScriptHandles, ImageByIdAndItsCels)
{
    XeImageWrap wrap("SHEET");
    EXPECT_EQ(wrap.GetImage(), &sheet);
    EXPECT_EQ(wrap.GetWidth(), 100);
    EXPECT_EQ(wrap.GetHeight(), 50);
    EXPECT_EQ(wrap.GetNumCells(), 8);
    EXPECT_EQ(wrap.GetCelWidth(), 25);
    EXPECT_EQ(wrap.GetCelHeight(), 25);
    // Cels are numbered row by row over 4 columns: cel 5 is column 5 % 4 = 1 and row 5 / 4 = 1,
    // giving x 25 and y 25.
    EXPECT_EQ(wrap.GetCelRect(5), Rect(25, 25, 25, 25));
    // The two-argument form takes column then row: column 3 and row 1 give x 75 and y 25.
    EXPECT_EQ(wrap.GetCelRect(3, 1), Rect(75, 25, 25, 25));
    EXPECT_EQ(wrap.GetAnimCel(40), 0); // no animation
    EXPECT_EQ(wrap.GetAnimCelRect(40), Rect(0, 0, 25, 25));

    // Copies share the pointer; an image without a grid is one cel.
    XeImageWrap copy = wrap;
    // SetImage rebinds only the copy, so the next check proves the original still holds the sheet.
    copy.SetImage("PLAIN");
    EXPECT_EQ(wrap.GetImage(), &sheet);
    EXPECT_EQ(copy.GetNumCells(), 1);
    EXPECT_EQ(copy.GetCelRect(0), Rect(0, 0, 30, 20));
}

TEST_F(ScriptHandles, AnimatedCel)
{
    sheet.mAnimation = new FrameworkX::ImageAnimation;
    sheet.mAnimation->mAnimType = FrameworkX::ImageAnimation::ANIM_LOOP;
    sheet.mAnimation->mFrameDelay = 10;
    // The expected cel is read from the image itself rather than computed. This checks only that
    // the handle forwards time 35 to the image and reaches a cel other than 0.
    sheet.mAnimation->Build(8, 0, 0);
    XeImageWrap wrap("SHEET");
    const int cel = sheet.GetAnimCel(35);
    EXPECT_NE(cel, 0);
    EXPECT_EQ(wrap.GetAnimCel(35), cel);
    EXPECT_EQ(wrap.GetAnimCelRect(35), sheet.GetCelRect(cel));
}

TEST_F(ScriptHandles, MissingImages)
{
    struct Case
    {
        const char* name;
        std::function<void()> call;
        std::string text;
    } cases[] = {
        {"unknown id", [] { XeImageWrap w("NOPE"); }, "Image resource not found: NOPE"},
        {"entry without an image", [] { XeImageWrap w(xetest::FakeResources::kEmptyId); },
         std::string("XeImageWrap :: XeImageWrap(): Could not load image from ") +
             xetest::FakeResources::kEmptyId},
        {"SetImage of an unknown id", [] { XeImageWrap().SetImage("NOPE"); },
         "Image resource not found: NOPE"},
        // A handle that holds nothing answers with an error, not a crash.
        {"query without an image", [] { XeImageWrap().GetWidth(); },
         "XeImageWrap :: GetWidth(): no image"},
        {"cel of no image", [] { XeImageWrap().GetCelRect(5); },
         "XeImageWrap :: GetCelRect(): no image"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ThrownBy(c.call), c.text);
    }

    // SetImage of an entry without an image stores null without throwing.
    XeImageWrap wrap("SHEET");
    // The constructor throws for this same id; SetImage does not.
    wrap.SetImage(xetest::FakeResources::kEmptyId);
    EXPECT_EQ(wrap.GetImage(), nullptr);
}

TEST(ScriptHandlesUnselected, NoManagerFindsNothing)
{
    // Outside the fixture no manager is selected, so both handle kinds fail as for an unknown id.
    ASSERT_EQ(GetHandleResourceManager(), nullptr);
    EXPECT_EQ(ThrownBy([] { XeImageWrap w("SHEET"); }), "Image resource not found: SHEET");
    EXPECT_EQ(ThrownBy([] { XeFontWrap f("BODY"); }), "Font resource not found: BODY");
}

// Advances by the character and what came before it, so the order in which
// the handle passes them on shows.
class KerningFont : public FrameworkX::Font
{
public:
    // Each metric differs so each getter's forwarding is identifiable. Line spacing is expected to
    // be height plus gap, 12 + 3 = 15.
    KerningFont()
    {
        mAboveBaseline = 9;
        mTopPadding = 2;
        mLineHeight = 12;
        mLineGap = 3;
    }
    int StringWidth(const std::string& text) override { return 7 * int(text.size()); }
    int CharWidth(char c) override { return c == 'W' ? 11 : 7; }
    int CharWidthKern(char c, char previous) override
    {
        // Only 'A' after 'V' is kerned, 7 - 2 = 5. The reversed pair gives 7, so swapped arguments
        // would show.
        return CharWidth(c) - (c == 'A' && previous == 'V' ? 2 : 0);
    }
    Font* Clone() override { return new KerningFont(*this); }
};

TEST_F(ScriptHandles, FontByIdForwards)
{
    KerningFont font;
    resources.mFonts["BODY"] = &font;
    XeFontWrap wrap("BODY");
    EXPECT_EQ(wrap.mFont, &font);
    EXPECT_EQ(wrap.GetHeight(), 12);
    EXPECT_EQ(wrap.GetAscent(), 9);
    EXPECT_EQ(wrap.GetAscentPadding(), 2);
    EXPECT_EQ(wrap.GetLineSpacing(), 15);
    EXPECT_EQ(wrap.StringWidth("abc"), 21);
    EXPECT_EQ(wrap.CharWidth('W'), 11);
    EXPECT_EQ(wrap.CharWidthKern('A', 'V'), 5);
    EXPECT_EQ(wrap.CharWidthKern('V', 'A'), 7);

    EXPECT_EQ(ThrownBy([&] { wrap.SetFont("NOPE"); }), "Font resource not found: NOPE");
    EXPECT_EQ(wrap.mFont, &font); // a failed lookup keeps the font
    EXPECT_EQ(ThrownBy([] { XeFontWrap().StringWidth("x"); }),
              "XeFontWrap :: StringWidth(): no font");
}

} // namespace
