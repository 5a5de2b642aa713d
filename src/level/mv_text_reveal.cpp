// The typewriter text. The wrap breaks a line before the first word whose
// end no longer fits the width, measured from the line's start (kerning
// included). Only word ends and blanks can change that measure, so only
// those are measured; for the image fonts, whose widths are sums of kerned
// advances, the measure grows by one advance per letter instead of measuring
// the line again. Two cases the plain scan cannot end are closed here: a
// line feed ends the line and is consumed, and a word wider than the width
// gets a line of its own, cut by letters when it alone is still too wide.

#include "level/mv_text_reveal.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_font.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

namespace
{

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The blanks a wrapped line may not begin with; a line feed is not one of
// them, it ends a line of its own.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

size_t WordEnd(const std::string& text, size_t pos)
{
    while (pos < text.size() && !IsWhite(text[pos]))
        ++pos;
    return pos;
}

// Widths of text[start, end) for growing ends since the last Begin.
class LineMeasure
{
public:
    LineMeasure(FrameworkX::Font* font, const std::string& text)
        : mFont(font), mText(text),
          mAdditive(font && typeid(*font) == typeid(FrameworkX::ImageFont))
    {
        if (!mAdditive)
            return;
        PairTable& table = Pairs();
        if (++table.mWrap == 0)
        {
            // After four billion wraps the numbers come round: start clean.
            std::fill(table.mEntries.begin(), table.mEntries.end(), PairWidth());
            table.mWrap = 1;
        }
        mPairs = table.mEntries.data();
        mWrap = table.mWrap;
    }

    void Begin(size_t start)
    {
        mStart = start;
        mEnd = start;
        mWidth = 0;
    }

    int WidthTo(size_t end)
    {
        if (!mFont)
            return 0;
        if (!mAdditive)
            return mFont->StringWidth(mText.substr(mStart, end - mStart));
        const char* text = mText.data();
        long long width = mWidth;
        char previous = mEnd == mStart ? 0 : text[mEnd - 1];
        for (; mEnd < end; ++mEnd)
        {
            width += Kerned(text[mEnd], previous);
            previous = text[mEnd];
        }
        mWidth = width;
        return Saturated();
    }

    // The width to the end of the word that begins at pos, which is set to
    // that end; one pass over the word for the image fonts.
    int WordWidth(size_t& pos)
    {
        if (!mFont || !mAdditive)
        {
            pos = WordEnd(mText, pos);
            return WidthTo(pos);
        }
        const char* text = mText.data();
        const size_t n = mText.size();
        long long width = mWidth;
        size_t k = mEnd;
        char previous = k == mStart ? 0 : text[k - 1];
        while (k < n && (k < pos || !IsWhite(text[k])))
        {
            width += Kerned(text[k], previous);
            previous = text[k];
            ++k;
        }
        mEnd = k;
        mWidth = width;
        pos = k;
        return Saturated();
    }

private:
    int Saturated() const
    {
        if (mWidth > INT_MAX)
            return INT_MAX;
        return mWidth < INT_MIN ? INT_MIN : static_cast<int>(mWidth);
    }

    // A text uses a few hundred letter pairs; asking the font for each
    // letter again would cost several times the wrap itself. The widths are
    // kept per pair for one wrap only: an entry counts when it carries this
    // wrap's number.
    struct PairWidth
    {
        uint32_t mWrap = 0;
        int mWidth = 0;
    };
    struct PairTable
    {
        std::vector<PairWidth> mEntries = std::vector<PairWidth>(65536);
        uint32_t mWrap = 0;
    };

    static PairTable& Pairs()
    {
        thread_local PairTable table;
        return table;
    }

    int Kerned(char c, char previous)
    {
        const unsigned pair =
            (static_cast<unsigned char>(previous) << 8) | static_cast<unsigned char>(c);
        PairWidth& entry = mPairs[pair];
        if (entry.mWrap != mWrap)
        {
            entry.mWrap = mWrap;
            entry.mWidth = mFont->CharWidthKern(c, previous);
        }
        return entry.mWidth;
    }

    PairWidth* mPairs = nullptr;
    uint32_t mWrap = 0;
    FrameworkX::Font* mFont;
    const std::string& mText;
    bool mAdditive;
    size_t mStart = 0;
    size_t mEnd = 0;
    long long mWidth = 0;
};

std::string TrimEnd(const std::string& text, size_t from, size_t to)
{
    while (to > from && IsWhite(text[to - 1]))
        --to;
    return text.substr(from, to - from);
}

size_t SkipBlanks(const std::string& text, size_t pos)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return pos;
}

void Wrap(const std::string& text, FrameworkX::Font* font, int width,
          std::vector<std::string>& lines)
{
    LineMeasure measure(font, text);
    const size_t n = text.size();
    size_t pos = 0;
    while (pos < n)
    {
        measure.Begin(pos);
        size_t i = pos;
        bool overflow = false;
        while (i < n && text[i] != '\n')
        {
            if (IsBlank(text[i]))
            {
                if (measure.WidthTo(i) > width)
                {
                    overflow = true;
                    break;
                }
                ++i;
                continue;
            }
            size_t end = i;
            if (measure.WordWidth(end) > width)
            {
                overflow = true;
                break;
            }
            i = end;
        }

        if (i == n)
        {
            std::string last = TrimEnd(text, pos, n);
            if (!last.empty())
                lines.push_back(std::move(last));
            return;
        }
        if (!overflow)
        {
            lines.push_back(TrimEnd(text, pos, i));
            pos = i + 1;
            continue;
        }

        size_t j = i;
        while (j > pos && IsWhite(text[j - 1]))
            --j;
        if (j > pos)
        {
            lines.push_back(text.substr(pos, j - pos));
            pos = SkipBlanks(text, i);
            continue;
        }
        if (IsBlank(text[i]))
        {
            // Only blanks before the break: no line begins with them.
            pos = SkipBlanks(text, i);
            continue;
        }

        // The first word alone is too wide: a line of its own, cut by
        // letters when needed (at least one letter, so the wrap moves on).
        const size_t end = WordEnd(text, i);
        measure.Begin(i);
        size_t take = end;
        if (measure.WidthTo(end) > width)
        {
            measure.Begin(i);
            take = i + 1;
            while (take < end && measure.WidthTo(take + 1) <= width)
                ++take;
        }
        lines.push_back(text.substr(i, take - i));
        pos = take;
        if (take == end)
        {
            // The line feed after the word ends this same line.
            pos = SkipBlanks(text, pos);
            if (pos < n && text[pos] == '\n')
                ++pos;
        }
    }
}

} // namespace

MvTextReveal::MvTextReveal()
{
    Reset();
}

void MvTextReveal::Reset()
{
    mText.clear();
    mLines.clear();
    mRevealState = kNothing;
    mLine = 0;
    mLetters = 0;
    mLetterTimer = 0;
    mLetterDelay = 0;
}

void MvTextReveal::SetText(const std::string& text, FrameworkX::Font* font, int width)
{
    if (text.empty())
        return;
    mText = text;
    Wrap(text, font, width, mLines);
}

void MvTextReveal::Start(float total)
{
    mLine = 0;
    mLetters = 0;
    mLetterTimer = 0;
    if (mText.empty() || mLines.empty())
    {
        // Nothing to type: shown at once (the delay would divide by zero).
        mRevealState = kShown;
        mLetterDelay = 0;
        return;
    }
    mRevealState = kRevealing;
    mLetterDelay = total / static_cast<float>(mText.size());
}

void MvTextReveal::Update(float elapsed)
{
    if (mRevealState != kRevealing)
        return;
    if (mLine >= static_cast<int>(mLines.size()))
    {
        mRevealState = kShown;
        return;
    }
    mLetterTimer += elapsed;
    if (mLetterTimer < mLetterDelay)
        return;
    mLetterTimer = 0;
    ++mLetters;
    // At or past the length, so an empty line does not stall the reveal.
    if (mLetters >= static_cast<int>(mLines[mLine].size()))
    {
        ++mLine;
        mLetters = 0;
        if (mLine >= static_cast<int>(mLines.size()))
            mRevealState = kShown;
    }
}

void MvTextReveal::Draw(FrameworkX::Graphics* g, FrameworkX::Font* font, float x, float y)
{
    if (mRevealState == kNothing || !font)
        return;
    FrameworkX::GraphicsStateScope state(g);
    g->SetFont(font);
    const int left = static_cast<int>(x + 0.5f);
    int baseline = font->GetAscent() + static_cast<int>(y + 0.5f) - font->GetAscentPadding();
    const int count = static_cast<int>(mLines.size());
    for (int line = 0; line < mLine && line < count; ++line)
    {
        g->DrawString(mLines[line], left, baseline);
        baseline += font->GetHeight();
    }
    if (mLine < count)
        g->DrawString(mLines[mLine].substr(0, static_cast<size_t>(mLetters)), left, baseline);
}

int MvTextReveal::TotalHeight(FrameworkX::Font* font) const
{
    return font ? static_cast<int>(mLines.size()) * font->GetHeight() : 0;
}

std::string MvTextReveal::WordPrefix(const std::string& text, size_t pos)
{
    if (pos >= text.size())
        return text;
    if (IsWhite(text[pos]))
        return text.substr(0, pos);
    return text.substr(0, WordEnd(text, pos));
}
