// Text for the generated pictures from the committed glyph sheets.

#include "glyphs.h"

#include "graphics/xe_font_data.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "resources/xe_image_lib.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace content
{

using namespace FrameworkX;

bool GlyphFont::Load(const std::string& descriptor, const std::string& layerName,
                     std::string* error)
{
    // Descriptors and their sheets are read as the game reads them, loose.
    static bool loadersReady = false;
    if (!loadersReady)
    {
        InstallDescriptorFileLoader();
        InstallImageFileLoader(GetDefaultImageRegistryHost().GetSharedImages(), nullptr);
        loadersReady = true;
    }
    // The use taken here is dropped by the deleter of `hold` on every return, so the font data is
    // let go whether loading fails or succeeds.
    FontData* data = new FontData();
    data->AddUse();
    std::unique_ptr<FontData, void (*)(FontData*)> hold(data, [](FontData* d) { d->DropUse(); });
    data->Load(nullptr, descriptor);
    // Layers are looked up by an upper-case name, so "Body" and "body" find the same layer.
    std::string upper = layerName;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    auto found = data->mLayersByName.find(upper);
    MemoryImage* sheet =
        found == data->mLayersByName.end() ? nullptr : found->second->mGlyphImage.GetImage();
    // Fails when the descriptor did not load, when the layer is missing, or when the layer's glyph
    // image is missing.
    if (!data->mLoaded || !sheet)
    {
        if (error)
            *error = descriptor + ": no loaded layer " + layerName;
        return false;
    }
    const FontLayer& layer = *found->second;
    mSheetWidth = sheet->mWidth;
    mSheetHeight = sheet->mHeight;
    const uint32_t* bits = sheet->GetBits();
    // Only each pixel's top byte, its alpha, is copied, so Render needs nothing from the font data
    // once `hold` lets it go.
    mSheetAlpha.resize(size_t(mSheetWidth) * size_t(mSheetHeight));
    for (size_t i = 0; i < mSheetAlpha.size(); ++i)
        mSheetAlpha[i] = uint8_t(bits[i] >> 24);
    // All 256 character slots are copied, and mRemap maps each byte to the slot whose glyph it
    // draws.
    for (int c = 0; c < 256; ++c)
    {
        const LayerCharInfo& info = layer.mChars[size_t(c)];
        Glyph& g = mGlyphs[c];
        g.srcX = info.mSourceRect.mX;
        g.srcY = info.mSourceRect.mY;
        g.w = info.mSourceRect.mWidth;
        g.h = info.mSourceRect.mHeight;
        g.offX = info.mDrawOffset.mX;
        g.offY = info.mDrawOffset.mY;
        g.advance = info.mAdvance;
        std::copy(std::begin(info.mKernAfter), std::end(info.mKernAfter), g.kernAfter);
        mRemap[c] = data->mCharRemap[c];
    }
    mSpacing = layer.mExtraSpacing;
    // A layer height of zero falls back to the glyph depth.
    mHeight = layer.mLayerHeight ? layer.mLayerHeight : layer.mGlyphDepth;
    mAscent = layer.mLayerAscent;
    return true;
}

// Kerning for each pair and the extra spacing are added only between neighbours. With advances 10
// and 9, kern -1 and spacing 1, "AB" gives 10 + (-1 + 1) + 9 = 19.
int GlyphFont::Advance(const std::string& text) const
{
    int pen = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const uint8_t c = mRemap[uint8_t(text[i])];
        pen += mGlyphs[c].advance;
        if (i + 1 < text.size())
            pen += mGlyphs[c].kernAfter[mRemap[uint8_t(text[i + 1])]] + mSpacing;
    }
    return pen;
}

Mask GlyphFont::Render(const std::string& text, int pad) const
{
    // The width comes from Advance, so Render's pen steps must stay the same as Advance's.
    const int w = Advance(text) + 2 * pad, h = mHeight + 2 * pad;
    Mask mask(w, h, 0, 0, w, h);
    int pen = pad;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const uint8_t c = mRemap[uint8_t(text[i])];
        const Glyph& g = mGlyphs[c];
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x)
            {
                const int sx = g.srcX + x, sy = g.srcY + y;
                const int tx = pen + g.offX + x, ty = pad + g.offY + y;
                // Draw offsets can place pixels outside the mask, and source rectangles can reach
                // past the sheet, so such pixels are skipped.
                if (sx < 0 || sy < 0 || sx >= mSheetWidth || sy >= mSheetHeight || tx < 0 ||
                    ty < 0 || tx >= mask.Width() || ty >= mask.Height())
                    continue;
                const uint8_t a = mSheetAlpha[size_t(sy) * size_t(mSheetWidth) + size_t(sx)];
                // Taking the larger coverage keeps kerned glyphs that overlap from adding up above
                // 1.
                if (a)
                    mask.Set(tx, ty, std::max(mask.At(tx, ty), a / 255.0f));
            }
        pen += g.advance;
        if (i + 1 < text.size())
            pen += g.kernAfter[mRemap[uint8_t(text[i + 1])]] + mSpacing;
    }
    return mask;
}

namespace
{

// Empty until LoadFaces fills them.
GlyphFont gRegular;
GlyphFont gBold;

} // namespace

bool LoadFaces(const std::string& fontFolder, std::string* error)
{
    // Because of &&, the bold face is not tried when the regular one fails, and the message is the
    // first failure's.
    return gRegular.Load(fontFolder + "/body.txt", "Body", error) &&
           gBold.Load(fontFolder + "/title.txt", "Main", error);
}

const GlyphFont& RegularFace()
{
    return gRegular;
}

const GlyphFont& BoldFace()
{
    return gBold;
}

Mask TextMask(const GlyphFont& font, const std::string& text, double px, int pad)
{
    // max keeps a zero height from dividing by zero.
    const double factor = px / std::max(1, font.Height());
    // Padding at the sheet's size that becomes `pad` after scaling.
    const int sheetPad = int(std::ceil(pad / factor)) + 1;
    Mask big = font.Render(text, sheetPad);
    Mask scaled = Scaled(big, factor);
    // Trim to the padding asked for.
    const int cut = int(std::floor(sheetPad * factor)) - pad;
    return cut > 0 ? Shifted(scaled, -cut, -cut) : scaled;
}

} // namespace content
