// Text operations of the drawing context: colour tags, justification and
// word wrap, all measured and drawn through the context's font.

#include "app/core/xe_common.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace FrameworkX
{

namespace
{

// A tag is the caret, six characters and a closing character.
constexpr int TAG_LENGTH = 8;

// Characters outside the three digit ranges count as 0, so a tag such as "^12zz34^" still gives a
// colour instead of failing.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// The RGB of the six characters after a caret: hex digits, or "oldclr" for
// the colour the text started with. Any other word starting with 'o' is black.
uint32_t TagColor(const char* six, uint32_t oldColor)
{
    if (six[0] == 'o')
        return std::string(six, 6) == "oldclr" ? (oldColor & 0xFFFFFF) : 0;
    uint32_t rgb = 0;
    for (int i = 0; i < 6; ++i)
        rgb = (rgb << 4) | static_cast<uint32_t>(HexDigit(six[i]));
    return rgb;
}

} // namespace

void Graphics::DrawString(const std::string& text, int x, int y)
{
    if (mFont)
        mFont->DrawString(this, x, y, text, mColor, mClip);
}

int Graphics::StringWidth(const std::string& text)
{
    return mFont->StringWidth(text);
}

int Graphics::DrawTaggedString(const std::string& text, int x, int y, int width, int justification,
                               bool draw, int offset, int length, uint32_t oldColor)
{
    // The sentinel is resolved before the measuring call below, so both passes restore the same
    // "oldclr" colour.
    if (oldColor == 0xFFFFFFFFu)
        oldColor = mColor.ToInt();
    const int textLength = static_cast<int>(text.size());
    // An offset past the end leaves an empty range, which measures and draws as width 0.
    offset = std::clamp(offset, 0, textLength);

    // Centre and right need the width first: a pass with draw off sums segment widths without
    // drawing or changing mColor. With width 100 and 30 measured, centring adds 35 and right
    // alignment 70; wider text moves left.
    if (draw && (justification == 0 || justification == 1))
    {
        const long long measured =
            DrawTaggedString(text, x, y, width, justification, false, offset, length, oldColor);
        const long long room = static_cast<long long>(width) - measured;
        // Integer division truncates toward zero, as the centring wants.
        x = SaturateToInt(x + (justification == 0 ? room / 2 : room));
    }

    int end = textLength;
    // Summed in 64 bits so a huge length cannot overflow; a negative or overlong length keeps the
    // whole rest.
    if (length >= 0 && static_cast<long long>(offset) + length < textLength)
        end = offset + length;

    std::string segment;
    long long done = 0;
    for (int p = offset; p < end; ++p)
    {
        const char c = text[static_cast<size_t>(p)];
        if (c != '^' || !mColorTags)
        {
            segment += c;
            continue;
        }
        // The pair must lie inside the range; a lone caret in the last position falls through and
        // ends the text there.
        if (p + 1 < end && text[static_cast<size_t>(p) + 1] == '^')
        {
            segment += '^';
            ++p;
            continue;
        }
        // A tag needs eight characters from p: with end 10, a caret at 3 stops the loop, and the
        // text gathered before it is still drawn below.
        if (p > end - TAG_LENGTH)
            break; // a tag cut short ends the text
        const uint32_t rgb = TagColor(text.data() + p + 1, oldColor);
        // The text before the tag goes out in the colour in force so far; only then is the tag's
        // colour set.
        if (draw)
        {
            DrawString(segment, SaturateToInt(x + done), y);
            SetColor(Color(static_cast<int>(rgb >> 16) & 0xFF, static_cast<int>(rgb >> 8) & 0xFF,
                           static_cast<int>(rgb) & 0xFF, mColor.mAlpha));
        }
        done += StringWidth(segment);
        segment.clear();
        // With the loop's own increment this steps over all eight characters; the closing
        // character is never checked.
        p += TAG_LENGTH - 1;
    }
    if (draw)
        DrawString(segment, SaturateToInt(x + done), y);
    return SaturateToInt(StringWidth(segment) + done);
}

int Graphics::DrawStringColor(const std::string& text, int x, int y, int oldColor)
{
    // Width -1 with justification -1 skips the measuring pass; an int -1 becomes 0xFFFFFFFF, the
    // current colour.
    return DrawTaggedString(text, x, y, -1, -1, true, 0, -1, static_cast<uint32_t>(oldColor));
}

int Graphics::DrawWrappedLine(const std::string& text, int offset, int length, int x, int y,
                              int width, int justification, uint32_t oldColor)
{
    const long long textLength = static_cast<long long>(text.size());
    if (static_cast<long long>(offset) + length > textLength)
        length = static_cast<int>(textLength - offset);
    // An empty line, or an offset at or past the end, reports -1 so callers can tell it from a
    // zero-width line.
    if (length <= 0)
        return -1;
    return DrawTaggedString(text, x, y, width, justification, true, offset, length, oldColor);
}

int Graphics::DrawWrappedText(const Rect& rect, const std::string& text, int lineSpacing,
                              int justification, int* maxWidth)
{
    Font* font = mFont;
    const Color savedColor = mColor;
    uint32_t oldColor = mColor.ToInt();
    // An opaque colour would read as "none" (0xFFFFFFFF) for white.
    if ((oldColor >> 24) == 0xFF)
        oldColor &= 0x00FFFFFF;

    // The first baseline lies ascent minus padding below rect.mY; later lines add lineSpacing.
    int lineY = font->GetAscent() - font->GetAscentPadding();
    if (lineSpacing == -1)
        lineSpacing = font->GetLineSpacing();

    const int length = static_cast<int>(text.size());
    int i = 0;
    int lineStart = 0;
    long long lineWidth = 0;
    char ch = 0;
    char prev = 0;
    int lastBreak = -1;
    int widest = 0;
    // Width of the line up to a newline, which forces its break.
    long long beforeNewline = -1;

    auto raise = [&](int w)
    {
        if (maxWidth && w > *maxWidth)
            *maxWidth = w;
    };

    while (i < length)
    {
        ch = text[static_cast<size_t>(i)];
        // A tag is stepped over without width; for "^^" the index moves to the second caret, which
        // is measured.
        if (ch == '^' && mColorTags && i + 1 < length)
        {
            if (text[static_cast<size_t>(i) + 1] == '^')
                ++i; // measured as one caret below
            else
            {
                i += TAG_LENGTH; // a tag has no width
                continue;
            }
        }
        beforeNewline = -1;
        if (ch == ' ')
            lastBreak = i;
        else if (ch == '\n')
        {
            lastBreak = i;
            beforeNewline = lineWidth;
            lineWidth = static_cast<long long>(rect.mWidth) + 1;
            ++i;
        }
        lineWidth += font->CharWidthKern(ch, prev);
        prev = ch;

        if (lineWidth <= rect.mWidth)
        {
            ++i;
            continue;
        }

        int recorded;
        if (lastBreak != -1)
        {
            // A line is drawn only when its destination baseline lies between the clip top and one
            // line spacing past its bottom; with clip y 0, height 100 and spacing 20, baselines 0
            // to 119 are drawn, others only measured.
            const int Y = static_cast<int>(
                std::trunc(mTranslateY + static_cast<float>(rect.mY) + static_cast<float>(lineY)));
            if (Y >= mClip.mY && static_cast<long long>(Y) <
                                     static_cast<long long>(mClip.mY) + mClip.mHeight + lineSpacing)
            {
                DrawWrappedLine(text, lineStart, lastBreak - lineStart, rect.mX, rect.mY + lineY,
                                rect.mWidth, justification, oldColor);
            }
            // Counts what was measured past a space break; a newline break
            // counts its own line only.
            recorded = SaturateToInt(beforeNewline >= 0 ? beforeNewline : lineWidth);
            // The next line starts after the break; spaces there are dropped unless the
            // overflowing character was a newline.
            i = lastBreak + 1;
            if (ch != '\n')
                while (i < length && text[static_cast<size_t>(i)] == ' ')
                    ++i;
        }
        else
        {
            // No break in the line: it is cut mid-word before the overflowing character, taking at
            // least one character so the loop always moves on.
            if (i <= lineStart)
                i = lineStart + 1;
            // A line cut this way is drawn whatever the clip, and its drawn width is what gets
            // recorded.
            recorded = DrawWrappedLine(text, lineStart, i - lineStart, rect.mX, rect.mY + lineY,
                                       rect.mWidth, justification, oldColor);
            if (recorded < 0)
                break;
            raise(recorded);
        }
        widest = std::max(widest, recorded);
        lineY += lineSpacing;
        lineStart = i;
        lastBreak = -1;
        lineWidth = 0;
        prev = 0;
    }

    int bottom;
    // What is left forms the last line, drawn without the clip test; only a drawn line adds its
    // spacing to the bottom.
    if (lineStart < length)
    {
        const int w = DrawWrappedLine(text, lineStart, length - lineStart, rect.mX, rect.mY + lineY,
                                      rect.mWidth, justification, oldColor);
        if (w < 0)
            bottom = lineY;
        else
        {
            widest = std::max(widest, w);
            raise(w);
            bottom = lineY + lineSpacing;
        }
    }
    else
    {
        // The text ended at a break; a final newline still counts an empty line below.
        if (ch == '\n')
            lineY += lineSpacing;
        bottom = lineY;
    }

    SetColor(savedColor);
    if (maxWidth)
        *maxWidth = widest;
    // The last line's baseline plus the descent: one line with ascent 20, padding 2, spacing 24
    // and descent 5 gives lineY 18, bottom 42, and 42 - 24 + 5 = 23.
    return bottom - lineSpacing + font->GetDescent();
}

int Graphics::DrawStringWordWrapped(const std::string& text, int x, int y, int wrapWidth,
                                    int lineSpacing, int justification, int* maxWidth)
{
    // Moves y up by what DrawWrappedText adds back, so the first baseline lands on y; the height 0
    // is never read.
    const Rect rect(x, y - mFont->GetAscent() + mFont->GetAscentPadding(), wrapWidth, 0);
    return DrawWrappedText(rect, text, lineSpacing, justification, maxWidth);
}

int Graphics::GetWordWrappedHeight(int width, const std::string& text, int lineSpacing,
                                   int* maxWidth)
{
    // A context on the empty image clips every line away.
    Graphics measure;
    measure.SetFont(mFont);
    return measure.DrawWrappedText(Rect(0, 0, width, 0), text, lineSpacing, -1, maxWidth);
}

} // namespace FrameworkX
