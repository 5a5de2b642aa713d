#pragma once
// System fonts: the stand-in for GDI text. A font is opened from a Windows face
// name and an em height in pixels; it measures and renders narrow texts, whose
// bytes are cp1252, into 8-bit anti-aliased coverage that the caller turns
// into pixels. Advances are whole pixels and kerning is never applied, as GDI
// measures. Every call may come from any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

// What a font is made from; kept by the font so that a copy can be remade.
struct FontRequest
{
    std::string face;
    // Em height in pixels (GDI's negative height): point size x dpi / 72.
    int pixelHeight = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// The TEXTMETRIC fields the callers read, in pixels.
struct FontMetrics
{
    int height = 0;          // tmHeight: ascent + descent
    int ascent = 0;          // tmAscent: top of the cell to the baseline
    int descent = 0;         // tmDescent: baseline to the bottom of the cell
    int internalLeading = 0; // tmInternalLeading: height - em height
    int externalLeading = 0; // tmExternalLeading: extra space between lines
};

// A caller's 8-bit buffer: width x height bytes, rows pitch bytes apart.
struct CoverageTarget
{
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// A text rendered on its own: StringWidth x height bytes, tightly packed.
struct Coverage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

class SystemFont
{
public:
    virtual ~SystemFont() = default;

    virtual const FontRequest& Request() const = 0;
    virtual const FontMetrics& Metrics() const = 0;
    // Family name of the font file actually used, e.g. "DejaVu Sans".
    virtual std::string FamilyName() const = 0;

    // Pen advance of one cp1252 byte.
    virtual int CharAdvance(unsigned char c) const = 0;
    // Sum of the advances; 0 for an empty text.
    virtual int StringWidth(const std::string& text) const = 0;

    // Renders text with the left end of the cell's top row at (x, top); the
    // baseline is Metrics().ascent rows lower. Coverage is combined with what
    // the buffer holds by taking the larger value; nothing outside the buffer
    // is written.
    virtual void RenderText(const std::string& text, const CoverageTarget& target, int x,
                            int top) const = 0;

    // The text in a fresh buffer of StringWidth x Metrics().height. Throws
    // std::bad_alloc when that size cannot be represented.
    Coverage RenderLine(const std::string& text) const;
};

// Opens a font, or null (with a reason in *error when given) when no font
// file can be loaded. A height of 0 takes 16 pixels (12 points at 96 dpi), as
// GDI picks a default size; a negative height counts as its magnitude.
std::unique_ptr<SystemFont> CreateSystemFont(const FontRequest& request,
                                             std::string* error = nullptr);

// The family a Windows face name stands for here; unknown faces come back
// unchanged and are left to fontconfig.
std::string MapFaceName(const std::string& face);

// The Unicode code point of a cp1252 byte.
uint32_t Cp1252ToUnicode(unsigned char c);

} // namespace platform
