/*
 * Tests the text reveal's word wrap, its letter-by-letter reveal, its drawing and its word-prefix
 * lookup. Two fonts feed the wrap. One measures each candidate line through StringWidth and
 * records what it is asked to draw. The other is an image font read from a blank strip and a
 * widths file, so the same cases check the wrap both by measuring and by adding widths letter by
 * letter. Each test calls SetText, then Start with a length in updates, then Update, and reads the
 * public fields mLines, mLine, mLetters and mRevealState.
 */
#include "level/mv_text_reveal.h"

#include "graphics/xe_font.h"
#include "graphics/xe_font_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_font.h"
#include "graphics/xe_memory_image.h"

#include "../support/xe_recording_image.h"
#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

namespace
{

// Every character 10 pixels wide; keeps what it is asked to draw.
class FixedFont : public FrameworkX::Font
{
public:
    // One record per DrawString call, so the draw test can check each line's text and the point it
    // was placed at.
    struct Drawn
    {
        int x, y;
        std::string text;
    };
    std::vector<Drawn> mDrawn;

    // The draw test's baselines come from these numbers: y 10 + 15 - 2 = 23, and the next line is
    // 20 lower at 43.
    FixedFont()
    {
        mAboveBaseline = 15;
        mTopPadding = 2;
        mLineHeight = 20;
    }
    // Each byte is 10 pixels wide, so a width of 60 holds six letters and a width of 50 holds
    // five.
    int StringWidth(const std::string& text) override { return 10 * int(text.size()); }
    void DrawString(FrameworkX::Graphics*, int x, int y, const std::string& text,
                    const FrameworkX::Color&, const FrameworkX::Rect&) override
    {
        mDrawn.push_back({x, y, text});
    }
    Font* Clone() override { return new FixedFont(*this); }
};

// The same widths as an image font, whose widths the wrap adds up letter by
// letter instead of measuring each candidate line.
class StripFont
{
public:
    // Members are destroyed in reverse order, so the font goes before the strip it points into and
    // the directory holding its widths file.
    xetest::TempDir mDir;
    std::unique_ptr<FrameworkX::MemoryImage> mStrip;
    std::unique_ptr<FrameworkX::ImageFont> mFont;

    StripFont()
    {
        const std::string glyphs = "abcdefghijklmnopqrstuvwxyz";
        const int w = int(glyphs.size()) * 10;
        // The strip is 26 glyphs of 10 pixels, 260 wide and 12 high. Only the widths matter here,
        // so every pixel is white.
        std::vector<uint32_t> white(size_t(w) * 12, 0xFFFFFFFFu);
        mStrip = std::make_unique<FrameworkX::MemoryImage>();
        mStrip->SetBits(white.data(), w, 12, true);
        std::string widths = "10 9\n"; // the space's advance, the ascent
        // Every letter advances 10, the same as the fixed font, so both fonts must produce the
        // same lines.
        for (char c : glyphs)
            widths += std::string(1, c) + " 10\n";
        EXPECT_TRUE(xetest::WriteFileBytes(mDir / "widths.txt", widths));
        mFont = std::make_unique<FrameworkX::ImageFont>(mStrip.get(), mDir / "widths.txt");
        EXPECT_TRUE(mFont->mSharedData->mLoaded);
    }
};

} // namespace

TEST(TextReveal, WrapsAtWordsLineFeedsAndOverWideWords)
{
    struct Case
    {
        const char* name;
        std::string text;
        int width;
        Lines lines;
    };
    // Worked case: at width 50 the word "abcdefghij" is cut into "abcde" and "fghij", and "xy"
    // starts a new line. At width 0, one letter still goes on each line, so the wrap always moves
    // on.
    const Case cases[] = {
        {"two words, room for one", "hello world", 60, {"hello", "world"}},
        {"two words, room for both", "hello world", 110, {"hello world"}},
        {"a word as wide as the width fits", "exactly", 70, {"exactly"}},
        {"blanks at the break are dropped", "aaa     bbb", 50, {"aaa", "bbb"}},
        {"trailing blanks are dropped", "abc  ", 200, {"abc"}},
        {"a line feed ends the line", "one\ntwo three", 200, {"one", "two three"}},
        {"two line feeds leave an empty line", "a\n\nb", 200, {"a", "", "b"}},
        {"a closing line feed adds no line", "abc\n", 200, {"abc"}},
        {"an over-wide word is cut by letters", "abcdefghij xy", 50, {"abcde", "fghij", "xy"}},
        {"an over-wide word after a line",
         "ab verylongword cd",
         60,
         {"ab", "verylo", "ngword", "cd"}},
        {"the line feed after an over-wide word ends its line",
         "toolongword\nnext",
         50,
         {"toolo", "ngwor", "d", "next"}},
        {"a word that fits only alone ends at its line feed", "  abcde \nfg", 50, {"abcde", "fg"}},
        {"no room at all still moves on", "ab", 0, {"a", "b"}},
    };
    FixedFont fixed;
    StripFont strip;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case runs on both fonts, and the failure message names the path that broke.
        for (FrameworkX::Font* font : {static_cast<FrameworkX::Font*>(&fixed),
                                       static_cast<FrameworkX::Font*>(strip.mFont.get())})
        {
            MvTextReveal reveal;
            reveal.SetText(c.text, font, c.width);
            EXPECT_EQ(reveal.mLines, c.lines) << (font == &fixed ? "measured" : "added up");
            EXPECT_EQ(reveal.mText, c.text);
        }
    }
}

TEST(TextReveal, SetTextAppendsAndAnEmptyTextChangesNothing)
{
    FixedFont font;
    MvTextReveal reveal;
    // Width 20 holds two letters, so "ab cd" wraps to two lines. "ef" replaces mText but appends
    // its line, giving three lines of 20, a total height of 60.
    reveal.SetText("ab cd", &font, 20);
    reveal.SetText("", &font, 20);
    EXPECT_EQ(reveal.mText, "ab cd");
    EXPECT_EQ(reveal.mLines, (Lines{"ab", "cd"}));
    reveal.SetText("ef", &font, 20);
    EXPECT_EQ(reveal.mText, "ef");
    EXPECT_EQ(reveal.mLines, (Lines{"ab", "cd", "ef"}));
    EXPECT_EQ(reveal.TotalHeight(&font), 60);
    EXPECT_EQ(reveal.mRevealState, MvTextReveal::kNothing);
}

TEST(TextReveal, RevealsOneLetterPerUpdateLineByLine)
{
    FixedFont font;
    MvTextReveal reveal;
    // Five characters over five updates: one letter each; the blank at the
    // break is not typed, so the last of the four letters ends the reveal.
    reveal.SetText("ab cd", &font, 20);
    reveal.Start(5.0f);
    EXPECT_EQ(reveal.mRevealState, MvTextReveal::kRevealing);
    struct Step
    {
        int line, letters, state;
    };
    // When a line's last letter shows, mLine advances and mLetters resets to 0. Once mLine passes
    // the last line, the state is kShown, and further updates leave it there.
    const Step steps[] = {
        {0, 1, MvTextReveal::kRevealing}, {1, 0, MvTextReveal::kRevealing},
        {1, 1, MvTextReveal::kRevealing}, {2, 0, MvTextReveal::kShown},
        {2, 0, MvTextReveal::kShown},
    };
    for (const Step& s : steps)
    {
        reveal.Update(1.0f);
        EXPECT_EQ(reveal.mLine, s.line);
        EXPECT_EQ(reveal.mLetters, s.letters);
        EXPECT_EQ(reveal.mRevealState, s.state);
    }

    // Half an update per call: a letter every second call.
    reveal.Start(5.0f);
    // The unused half of an update carries over, so the letter appears on the second call.
    reveal.Update(0.5f);
    EXPECT_EQ(reveal.mLetters, 0);
    reveal.Update(0.5f);
    EXPECT_EQ(reveal.mLetters, 1);
}

TEST(TextReveal, EmptyLinesAndEmptyTextsDoNotStall)
{
    FixedFont font;
    MvTextReveal reveal;
    reveal.SetText("a\n\nb", &font, 200);
    reveal.Start(4.0f);
    for (int i = 0; i < 3; ++i)
        reveal.Update(1.0f);
    EXPECT_EQ(reveal.mRevealState, MvTextReveal::kShown);

    MvTextReveal empty;
    // A text with no lines becomes kShown at Start, and a later Update does not move mLine.
    empty.Start(1.0f);
    EXPECT_EQ(empty.mRevealState, MvTextReveal::kShown);
    empty.Update(1.0f);
    EXPECT_EQ(empty.mLine, 0);

    MvTextReveal blanks; // a text that wraps to no line at all
    blanks.SetText("   ", &font, 200);
    EXPECT_TRUE(blanks.mLines.empty());
    blanks.Start(3.0f);
    blanks.Update(1.0f);
    EXPECT_EQ(blanks.mRevealState, MvTextReveal::kShown);
}

TEST(TextReveal, DrawsTheShownLinesAndThePartOfTheCurrentOne)
{
    FixedFont font;
    xetest::RecordingImage dest(400, 300);
    FrameworkX::Graphics g(&dest);
    MvTextReveal reveal;
    reveal.SetText("ab cd ef", &font, 20);
    reveal.Draw(&g, &font, 5.6f, 10.4f);
    EXPECT_TRUE(font.mDrawn.empty()); // nothing before the start

    // Eight characters over eight updates give one letter per update. After three updates "ab" is
    // complete and one letter of "cd" shows. The x of 5.6 becomes 6.
    reveal.Start(8.0f);
    for (int i = 0; i < 3; ++i)
        reveal.Update(1.0f);
    reveal.Draw(&g, &font, 5.6f, 10.4f);
    // Baseline: ascent 15 + y 10 - padding 2; one line height further each.
    ASSERT_EQ(font.mDrawn.size(), 2u);
    EXPECT_EQ(font.mDrawn[0].text, "ab");
    EXPECT_EQ(font.mDrawn[0].x, 6);
    EXPECT_EQ(font.mDrawn[0].y, 23);
    EXPECT_EQ(font.mDrawn[1].text, "c");
    EXPECT_EQ(font.mDrawn[1].y, 43);
    // Draw sets its own font on the context and restores the earlier one, here none.
    EXPECT_EQ(g.GetFont(), nullptr); // the context is put back
}

TEST(TextReveal, WordPrefixEndsAtTheWordHoldingThePosition)
{
    struct Case
    {
        size_t pos;
        std::string prefix;
    };
    // Positions 0 to 2 lie in "ab" or the blank after it. Positions 3 and up, including 9, which
    // is past the end of the text, give the whole text.
    const Case cases[] = {{0, "ab"},    {1, "ab"},    {2, "ab"},
                          {3, "ab cd"}, {5, "ab cd"}, {9, "ab cd"}};
    for (const Case& c : cases)
        EXPECT_EQ(MvTextReveal::WordPrefix("ab cd", c.pos), c.prefix) << c.pos;
}
