#include "graphics/xe_graphics.h"

#include "graphics/xe_font_data.h"
#include "graphics/xe_image_font.h"
#include "graphics/xe_memory_image.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

// Every glyph of the test font is 10 pixels wide and 12 high, with its
// baseline 9 rows down; its place on the strip tells which character it is.
const std::string kGlyphs = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789^.\xE9";
constexpr int kAdvance = 10;
constexpr int kAscent = 9;
constexpr int kLineSpacing = 12;

// Records every glyph blit instead of drawing it.
class RecordingImage : public Image
{
public:
    struct Glyph
    {
        char c;
        int x;
        int baseline;
        Color color;
    };
    std::vector<Glyph> mGlyphs;

    RecordingImage()
    {
        mWidth = 2000;
        mHeight = 1000;
    }

    void Blit(Image*, int x, int y, const Rect& src, const Color& color, int) override
    {
        mGlyphs.push_back({kGlyphs[static_cast<size_t>(src.mX / kAdvance)], x, y + kAscent, color});
    }
};

// One letter per colour in the pictures below.
char ColorCode(const Color& c)
{
    static const std::map<uint32_t, char> codes = {
        {0x000000, 'k'}, {0xFF0000, 'r'}, {0x00FF00, 'g'}, {0x0000FF, 'b'}, {0xFFFFFF, 'w'}};
    auto it = codes.find(c.ToInt() & 0xFFFFFF);
    return it == codes.end() ? '?' : it->second;
}

// What was drawn, as lines of text: a glyph at pen x lands in column x / 10
// of the line its baseline belongs to; the colours form a second picture.
struct Picture
{
    std::vector<std::string> mText;
    std::vector<std::string> mColors;
};

Picture Draw(const RecordingImage& image, int firstBaseline, int left = 0)
{
    Picture p;
    for (const auto& g : image.mGlyphs)
    {
        const size_t line = static_cast<size_t>((g.baseline - firstBaseline) / kLineSpacing);
        const size_t column = static_cast<size_t>((g.x - left) / kAdvance);
        if (p.mText.size() <= line)
        {
            p.mText.resize(line + 1);
            p.mColors.resize(line + 1);
        }
        p.mText[line].resize(std::max(p.mText[line].size(), column + 1), ' ');
        p.mColors[line].resize(p.mText[line].size(), ' ');
        p.mText[line][column] = g.c;
        p.mColors[line][column] = ColorCode(g.color);
    }
    return p;
}

using Lines = std::vector<std::string>;

class GraphicsText : public ::testing::Test
{
protected:
    xetest::TempDir mDir;
    std::unique_ptr<MemoryImage> mStrip;
    std::unique_ptr<ImageFont> mFont;
    RecordingImage mDest;
    Graphics mGraphics{&mDest};

    void SetUp() override
    {
        const int w = static_cast<int>(kGlyphs.size()) * kAdvance;
        std::vector<uint32_t> white(static_cast<size_t>(w) * 12, 0xFFFFFFFFu);
        mStrip = std::make_unique<MemoryImage>();
        mStrip->SetBits(white.data(), w, 12, true);
        // Space advance and ascent, then each glyph with its width.
        std::string widths = "10 9\n";
        for (char c : kGlyphs)
            widths += std::string(1, c) + " 10\n";
        ASSERT_TRUE(xetest::WriteFileBytes(mDir / "widths.txt", widths));
        mFont = std::make_unique<ImageFont>(mStrip.get(), mDir / "widths.txt");
        ASSERT_TRUE(mFont->mSharedData->mLoaded);
        ASSERT_EQ(mFont->GetAscent(), kAscent);
        ASSERT_EQ(mFont->GetLineSpacing(), kLineSpacing);
        ASSERT_EQ(mFont->GetDescent(), 3);
        mGraphics.SetFont(mFont.get());
        mGraphics.SetColor(Color(0, 0, 0));
    }
};

TEST_F(GraphicsText, ColourTags)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool tags;
        const char* drawn;
        const char* colors;
        int width;
        char colorAfter;
    };
    const Case cases[] = {
        {"tag and oldclr", "^FF0000^red^oldclr^ back", true, "red back", "rrr kkkk", 80, 'k'},
        {"two carets are one", "a^^b", true, "a^b", "kkk", 30, 'k'},
        {"lower-case digits", "^00ff00^ab", true, "ab", "gg", 20, 'g'},
        {"other o-word is black", "^0000FF^a^oxxxxx^b", true, "ab", "bk", 20, 'k'},
        {"non-digits count as 0", "^FFzz00^a", true, "a", "r", 10, 'r'},
        {"short tag stops the text", "ab^FF00", true, "ab", "kk", 20, 'k'},
        {"tag at the very end stops", "ab^FF0000", true, "ab", "kk", 20, 'k'},
        {"tags off", "^FF0000^a", false, "^FF0000^a", "kkkkkkkkk", 90, 'k'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mDest.mGlyphs.clear();
        mGraphics.SetColor(Color(0, 0, 0));
        mGraphics.mColorTags = c.tags;
        EXPECT_EQ(mGraphics.DrawStringColor(c.text, 0, 20, -1), c.width);
        const Picture p = Draw(mDest, 20);
        ASSERT_EQ(p.mText.size(), 1u);
        EXPECT_EQ(p.mText[0], c.drawn);
        EXPECT_EQ(p.mColors[0], c.colors);
        // The last tag's colour stays.
        EXPECT_EQ(ColorCode(mGraphics.GetColor()), c.colorAfter);
        // Measuring alone gives the same width and leaves the colour.
        mGraphics.SetColor(Color(0, 0, 0));
        EXPECT_EQ(mGraphics.DrawTaggedString(c.text, 0, 0, -1, -1, false, 0, -1, 0xFFFFFFFF),
                  c.width);
        EXPECT_EQ(ColorCode(mGraphics.GetColor()), 'k');
    }
}

TEST_F(GraphicsText, TagsKeepTheAlphaAndOldColourComesFromTheCaller)
{
    mGraphics.SetColor(Color(0, 0, 0, 128));
    mGraphics.DrawStringColor("^FF0000^a^oldclr^b", 0, 20, 0x0000FF);
    ASSERT_EQ(mDest.mGlyphs.size(), 2u);
    EXPECT_EQ(mDest.mGlyphs[0].color, Color(255, 0, 0, 128));
    EXPECT_EQ(mDest.mGlyphs[1].color, Color(0, 0, 255, 128));
}

TEST_F(GraphicsText, PartOfATextAndJustification)
{
    struct Case
    {
        std::string text;
        int width;
        int justification;
        int offset;
        int length;
        int firstX;
        int result;
    };
    const Case cases[] = {
        {"abc", 100, -1, 0, -1, 100, 30},        // left
        {"abc", 100, 1, 0, -1, 170, 30},         // right
        {"abc", 100, 0, 0, -1, 135, 30},         // centre
        {"abc", 95, 0, 0, -1, 132, 30},          // 65 / 2 truncates
        {"abc", 25, 0, 0, -1, 98, 30},           // -5 / 2 truncates toward zero
        {"^FF0000^abc", 100, 0, 0, -1, 135, 30}, // tags take no room
        {"abcdef", 100, -1, 2, 3, 100, 30},      // "cde"
        {"abcdef", 100, -1, 4, 99, 100, 20},     // cut at the end
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
        mDest.mGlyphs.clear();
        EXPECT_EQ(mGraphics.DrawTaggedString(c.text, 100, 20, c.width, c.justification, true,
                                             c.offset, c.length, 0xFFFFFFFF),
                  c.result);
        ASSERT_FALSE(mDest.mGlyphs.empty());
        EXPECT_EQ(mDest.mGlyphs.front().x, c.firstX);
    }
    mDest.mGlyphs.clear();
    mGraphics.DrawTaggedString("abcdef", 0, 20, 100, -1, true, 2, 3, 0xFFFFFFFF);
    EXPECT_EQ(Draw(mDest, 20).mText, Lines{"cde"});
}

TEST_F(GraphicsText, WordWrap)
{
    struct Case
    {
        const char* name;
        std::string text;
        int width;
        int justification;
        Lines drawn;
        int lines; // of height
        int maxWidth;
    };
    const Case cases[] = {
        // The overflowing character counts in the widest line.
        {"two words", "abc def", 50, -1, {"abc", "def"}, 2, 60},
        {"trailing newline", "abc\n", 100, -1, {"abc"}, 2, 30},
        {"newline keeps leading spaces", "ab\n  cd", 100, -1, {"ab", "  cd"}, 2, 40},
        {"spaces after a break dropped", "ab   cd", 30, -1, {"ab", "cd"}, 2, 40},
        {"long word cut", "abcdefgh", 35, -1, {"abc", "def", "gh"}, 3, 30},
        {"empty line", "ab\n\ncd", 100, -1, {"ab", "", "cd"}, 3, 20},
        {"centred lines", "abc de", 50, 0, {" abc", " de"}, 2, 60},
        {"tags take no room", "^FF0000^abc ^00FF00^def", 50, -1, {"abc", "def"}, 2, 60},
        {"double caret measured once", "a^^b cd", 30, -1, {"a^b", "cd"}, 2, 40},
        {"cp1252 bytes", "\xE9t\xE9 \xE9t\xE9", 50, -1, {"\xE9t\xE9", "\xE9t\xE9"}, 2, 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mDest.mGlyphs.clear();
        mGraphics.SetColor(Color(0, 0, 0));
        int maxWidth = -7;
        const int height =
            mGraphics.DrawStringWordWrapped(c.text, 0, 20, c.width, -1, c.justification, &maxWidth);
        Lines drawn = Draw(mDest, 20).mText;
        drawn.resize(c.drawn.size());
        EXPECT_EQ(drawn, c.drawn);
        // From the first line's top (ascent minus padding) to the last one's
        // bottom.
        EXPECT_EQ(height, kAscent + (c.lines - 1) * kLineSpacing + 3);
        EXPECT_EQ(maxWidth, c.maxWidth);
        // Tags in the paragraph do not outlive it.
        EXPECT_EQ(ColorCode(mGraphics.GetColor()), 'k');

        int measuredWidth = 0;
        const size_t glyphs = mDest.mGlyphs.size();
        EXPECT_EQ(mGraphics.GetWordWrappedHeight(c.width, c.text, -1, &measuredWidth), height);
        EXPECT_EQ(measuredWidth, maxWidth);
        EXPECT_EQ(mDest.mGlyphs.size(), glyphs); // measuring draws nothing
    }
}

TEST_F(GraphicsText, WrappedTagsCarryOverLinesAndExplicitSpacingApplies)
{
    const int height =
        mGraphics.DrawStringWordWrapped("^FF0000^ab cd ^oldclr^ef", 0, 20, 30, 20, -1, nullptr);
    EXPECT_EQ(height, kAscent + 2 * 20 + 3);
    ASSERT_EQ(mDest.mGlyphs.size(), 6u);
    EXPECT_EQ(mDest.mGlyphs[2].baseline, 40);
    EXPECT_EQ(ColorCode(mDest.mGlyphs[2].color), 'r'); // the colour runs on
    EXPECT_EQ(ColorCode(mDest.mGlyphs[4].color), 'k');
    EXPECT_EQ(mDest.mGlyphs[4].baseline, 60);
}

TEST_F(GraphicsText, LinesOutOfViewAreSkippedButCounted)
{
    mGraphics.Translate(0, 5);
    mGraphics.SetClipRect(0, 10, 500, 30); // image rows 15..44
    const int height = mGraphics.DrawStringWordWrapped("ab cd ef gh ij", 0, 9, 20, -1, -1, nullptr);
    EXPECT_EQ(height, kAscent + 4 * kLineSpacing + 3);
    // Baselines at image rows 14, 26, 38, 50 and 62. A line is drawn when its
    // baseline lies from the clip's top to a line below its bottom, so the
    // first one is skipped although its lower rows would show; the last one
    // is drawn but falls outside the clip.
    std::vector<int> baselines;
    for (const auto& g : mDest.mGlyphs)
        if (baselines.empty() || baselines.back() != g.baseline)
            baselines.push_back(g.baseline);
    EXPECT_EQ(baselines, (std::vector<int>{26, 38, 50}));
}

TEST_F(GraphicsText, TextCallsWithoutAFontOrWithNothingToDraw)
{
    mGraphics.SetFont(nullptr);
    mGraphics.DrawString("abc", 0, 0); // tolerated
    mGraphics.SetFont(mFont.get());
    EXPECT_EQ(mGraphics.DrawWrappedLine("abc", 3, 2, 0, 0, 100, -1, 0), -1);
    EXPECT_EQ(mGraphics.DrawWrappedLine("abc", 1, 5, 0, 20, 100, -1, 0), 20);
    EXPECT_EQ(mGraphics.DrawTaggedString("abc", 0, 0, 100, -1, true, 7, -1, 0), 0);
    EXPECT_EQ(mGraphics.DrawStringWordWrapped("", 0, 20, 100, -1, -1, nullptr), kAscent - 12 + 3);
    EXPECT_EQ(Draw(mDest, 20).mText, Lines{"bc"});
}

} // namespace
