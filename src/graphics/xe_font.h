#pragma once
// The one text interface: every widget, screen and script measures and draws
// text through a Font, usually by way of the drawing context. A kind fills the
// four metric fields; the metric operations read them and are not overridden.

#include "graphics/xe_color.h"
#include "graphics/xe_geometry.h"

#include <string>

namespace FrameworkX
{

class Graphics;

class Font
{
public:
    // All in pixels.
    int mAboveBaseline = 0; // top of a line to its baseline
    int mTopPadding = 0;    // extra room a layout may keep above the ascent
    int mLineHeight = 0;
    int mLineGap = 0; // added to the height: baseline to baseline

    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font() = default;

    virtual int GetAscent() const { return mAboveBaseline; }
    virtual int GetAscentPadding() const { return mTopPadding; }
    virtual int GetDescent() const { return mLineHeight - mAboveBaseline; }
    virtual int GetHeight() const { return mLineHeight; }
    virtual int GetLineSpacingOffset() const { return mLineGap; }
    virtual int GetLineSpacing() const { return mLineHeight + mLineGap; }

    virtual int StringWidth(const std::string& text);
    virtual int CharWidth(char c);
    // previous is the character drawn before c (0 for none); the base ignores it.
    virtual int CharWidthKern(char c, char previous);
    // (x, y) is the left end of the baseline in the context's coordinates (its
    // translation still to be added); clip is the context's clip in
    // destination pixels.
    virtual void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                            const Rect& clip);
    virtual Font* Clone() = 0;
};

inline int Font::StringWidth(const std::string&)
{
    return 0;
}

inline int Font::CharWidth(char c)
{
    return StringWidth(std::string(1, c));
}

inline int Font::CharWidthKern(char c, char)
{
    return CharWidth(c);
}

inline void Font::DrawString(Graphics*, int, int, const std::string&, const Color&, const Rect&) {}

} // namespace FrameworkX
