#pragma once
// Text for the generated pictures, from the game's own glyph sheets: a font
// descriptor of game/fonts is read with the engine's descriptor reader and
// one layer's glyphs are laid out as the game lays them out (advances,
// kerning, offsets from the line's top), giving a coverage mask that the
// painter scales and paints.

#include "painter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace content
{

class GlyphFont
{
public:
    // Reads the descriptor and takes the named layer; false with a message
    // naming the file when either is missing.
    bool Load(const std::string& descriptor, const std::string& layer, std::string* error);

    int Height() const { return mHeight; }
    int Ascent() const { return mAscent; }
    // The pen's travel over the text, at the sheet's size.
    int Advance(const std::string& text) const;
    // The text at the sheet's size with `pad` empty pixels on every side;
    // the line's top is at y = pad.
    Mask Render(const std::string& text, int pad) const;

private:
    struct Glyph
    {
        int srcX = 0, srcY = 0, w = 0, h = 0;
        int offX = 0, offY = 0;
        int advance = 0;
        int8_t kernAfter[256] = {};
    };
    Glyph mGlyphs[256];
    uint8_t mRemap[256] = {};
    int mSpacing = 0;
    int mHeight = 0;
    int mAscent = 0;
    int mSheetWidth = 0;
    int mSheetHeight = 0;
    std::vector<uint8_t> mSheetAlpha;
};

// The two faces the pictures use: DejaVu Sans (body.txt) and DejaVu Sans Bold
// (title.txt); null until LoadFaces succeeds.
bool LoadFaces(const std::string& fontFolder, std::string* error);
const GlyphFont& RegularFace();
const GlyphFont& BoldFace();

// Text whose em (the sheet's line height) is `px` pixels: a mask with the
// given padding around it, the line's top at y = pad.
Mask TextMask(const GlyphFont& font, const std::string& text, double px, int pad = 0);

} // namespace content
