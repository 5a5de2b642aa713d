// Texture piece layout, format choice and texel conversion of the images
// drawn in 3D.

#include "graphics/xe_texture_pieces.h"

#include <algorithm>
#include <cstring>

namespace FrameworkX
{

int gMinTextureWidth = 64;
int gMinTextureHeight = 64;
int gMaxTextureWidth = 64;
int gMaxTextureHeight = 64;
int gMaxTextureAspect = 1;
uint32_t gTextureFormats = 0;

// gTextureFormats is left as it is.
void ResetTextureLimits()
{
    gMinTextureWidth = gMinTextureHeight = 64;
    gMaxTextureWidth = gMaxTextureHeight = 64;
    gMaxTextureAspect = 1;
}

namespace
{

// Smallest power of two at or above v, capped at 2^30; values of 1 or less give 1, and 100 gives
// 128.
int NextPowerOfTwo(int v)
{
    int b = 1;
    while (b < v && b < (1 << 30))
        b <<= 1;
    return b;
}

bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// Filled once for lengths 0 to 1023. Example 700: the next power 1024 wastes 324. c then halves
// from 512; 700 % 512 and 700 % 256 are both 188, neither below 64 nor a power of two, and 700 %
// 128 = 60 stops at 128.
struct PieceTable
{
    int mEntries[1024];
    PieceTable()
    {
        for (int i = 0; i < 1024; ++i)
        {
            const int b = NextPowerOfTwo(i);
            if (b - i <= 64)
            {
                mEntries[i] = b;
                continue;
            }
            int c = b / 2;
            while (c > 1 && i % c >= 64 && !IsPowerOfTwo(i % c))
                c /= 2;
            mEntries[i] = c;
        }
    }
};

int SideSize(int side, bool exact, int max)
{
    if (side >= max)
        return max;
    if (exact)
        return NextPowerOfTwo(side);
    return PieceSizeForLength(side);
}

} // namespace

// Lengths past the table give 1 (negative) or 1024.
int PieceSizeForLength(int length)
{
    static const PieceTable table;
    if (length < 0)
        return 1;
    if (length >= 1024)
        return 1024;
    return table.mEntries[length];
}

// Sides are clamped to the maximum, then raised to the minimum, so the minimum wins if they
// disagree. The shorter side doubles until the aspect fits: 512 x 64 with aspect 4 becomes 512 x
// 128. 64-bit sides keep aspect times side from overflowing.
void GetPieceSize(int w, int h, bool exact, int flags, int& outW, int& outH)
{
    exact = exact || (flags & 1) != 0;
    int64_t pw = std::max(SideSize(w, exact, gMaxTextureWidth), gMinTextureWidth);
    int64_t ph = std::max(SideSize(h, exact, gMaxTextureHeight), gMinTextureHeight);
    const int64_t aspect = std::max(gMaxTextureAspect, 1);
    if (ph < pw && pw > aspect * ph)
        while (aspect * ph < pw)
            ph *= 2;
    else if (pw < ph && ph > aspect * pw)
        while (aspect * pw < ph)
            pw *= 2;
    outW = int(pw);
    outH = int(ph);
}

// R5G6B5 is chosen only for an image without alpha or transparency, on a device offering it,
// without flag 8. Otherwise A8R8G8B8 is used. A4R4G4B4 is used instead when flag 4 is set and the
// device offers it, or whenever the device lacks A8R8G8B8.
uint32_t ChooseTextureFormat(bool hasAlphaOrTrans, int textureFlags, uint32_t deviceFormats)
{
    using namespace platform;
    uint32_t format = TEXTURE_A8R8G8B8;
    if (!hasAlphaOrTrans && (deviceFormats & TEXTURE_R5G6B5) && !(textureFlags & 8))
        format = TEXTURE_R5G6B5;
    if (format == TEXTURE_A8R8G8B8)
    {
        const bool has4444 = (deviceFormats & TEXTURE_A4R4G4B4) != 0;
        const bool has8888 = (deviceFormats & TEXTURE_A8R8G8B8) != 0;
        if (textureFlags & 4)
        {
            if (has4444 || !has8888)
                format = TEXTURE_A4R4G4B4;
        }
        else if (!has8888)
            format = TEXTURE_A4R4G4B4;
    }
    return format;
}

void ConvertPieceTexels(const uint32_t* bits, int imageWidth, int imageHeight, int x, int y,
                        int pieceWidth, int pieceHeight, uint32_t format,
                        std::vector<uint8_t>& texels)
{
    const int bpp = platform::TextureBytesPerTexel(format);
    const size_t pitch = size_t(pieceWidth) * size_t(bpp);
    // The piece is zeroed first, so a null source, 0 bytes per texel or a piece outside the image
    // leaves all zeros.
    texels.assign(pitch * size_t(pieceHeight), 0);
    if (!bits || bpp == 0)
        return;
    const int cw = std::min(pieceWidth, imageWidth - x);
    const int ch = std::min(pieceHeight, imageHeight - y);
    if (cw <= 0 || ch <= 0)
        return;
    // Image width 100, x 64 and piece 64 give cw 36 and written 37, and the last two texels are
    // both pixel 99.
    const int written = cw < pieceWidth ? cw + 1 : cw;
    for (int row = 0; row < ch; ++row)
    {
        const uint32_t* in = bits + size_t(y + row) * size_t(imageWidth) + size_t(x);
        uint8_t* out = texels.data() + size_t(row) * pitch;
        if (format == platform::TEXTURE_A8R8G8B8)
        {
            std::memcpy(out, in, size_t(cw) * 4);
            if (cw < pieceWidth)
                std::memcpy(out + size_t(cw) * 4, in + cw - 1, 4);
            continue;
        }
        uint16_t* o = reinterpret_cast<uint16_t*>(out);
        for (int i = 0; i < written; ++i)
        {
            const uint32_t c = in[std::min(i, cw - 1)];
            // A4R4G4B4 keeps the top four bits of each channel, so 0xFF804020 becomes 0xF842.
            // R5G6B5 keeps the top five, six and five bits of red, green and blue, and drops
            // alpha.
            if (format == platform::TEXTURE_A4R4G4B4)
                o[i] = uint16_t(((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) | ((c >> 8) & 0x00F0) |
                                ((c >> 4) & 0x000F));
            else
                o[i] = uint16_t(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
        }
    }
    // Only the written width of the last copied row goes into the next row; rows below it stay
    // zero.
    if (ch < pieceHeight)
        std::memcpy(texels.data() + size_t(ch) * pitch, texels.data() + size_t(ch - 1) * pitch,
                    size_t(written) * size_t(bpp));
}

TexturePieceSet::~TexturePieceSet()
{
    ReleaseTextures();
}

// Without a device the ids are only zeroed; mTextureBytes is not touched.
void TexturePieceSet::ReleaseTextures()
{
    for (TexturePiece& p : mPieces)
        if (p.mTexture)
        {
            if (mDevice)
                mDevice->DestroyTexture(p.mTexture);
            p.mTexture = 0;
        }
}

// With minimum 64 and large limits, 300 x 200 gets 256 x 256 pieces, with mColumns 2 and mRows 1;
// the last column is sized for its 44 leftover texels as 64 x 256. The last-row loop overwrites
// the last column's piece, so the corner is set after both loops. A 0-wide image still gets one
// column, and no textures are made.
void TexturePieceSet::Layout(int w, int h)
{
    ReleaseTextures();
    mPieces.clear();
    mTextureBytes = 0;
    mImageWidth = w;
    mImageHeight = h;
    GetPieceSize(w, h, false, mImageFlags, mPieceWidth, mPieceHeight);
    int colW = mPieceWidth, colH = mPieceHeight;
    if (w % mPieceWidth > 0)
        GetPieceSize(w % mPieceWidth, mPieceHeight, true, mImageFlags, colW, colH);
    int rowW = mPieceWidth, rowH = mPieceHeight;
    if (h % mPieceHeight > 0)
        GetPieceSize(mPieceWidth, h % mPieceHeight, true, mImageFlags, rowW, rowH);
    int cornerW, cornerH;
    GetPieceSize(colW, rowH, true, mImageFlags, cornerW, cornerH);
    mColumns = std::max(1, (w + mPieceWidth - 1) / mPieceWidth);
    mRows = std::max(1, (h + mPieceHeight - 1) / mPieceHeight);
    mPieces.assign(size_t(mColumns) * size_t(mRows), TexturePiece{0, mPieceWidth, mPieceHeight});
    for (int r = 0; r < mRows; ++r)
    {
        TexturePiece& p = mPieces[size_t(r) * size_t(mColumns) + size_t(mColumns - 1)];
        p.mWidth = colW;
        p.mHeight = colH;
    }
    for (int c = 0; c < mColumns; ++c)
    {
        TexturePiece& p = mPieces[size_t(mRows - 1) * size_t(mColumns) + size_t(c)];
        p.mWidth = rowW;
        p.mHeight = rowH;
    }
    mPieces.back().mWidth = cornerW;
    mPieces.back().mHeight = cornerH;
    mMaxU = float(w) / float(mPieceWidth);
    mMaxV = float(h) / float(mPieceHeight);
}

// Points past the last column or row fall in the last piece. Coordinates are fractions of that
// piece's own size: x 300, w 100 with 256-wide pieces and a 64-wide last column gives lx 44, w 20,
// and u from 0.6875 to 1.
platform::TextureId TexturePieceSet::GetTexture(int x, int y, int& w, int& h, float& uMin,
                                                float& vMin, float& uMax, float& vMax) const
{
    const int column = std::min(x / mPieceWidth, mColumns - 1);
    const int row = std::min(y / mPieceHeight, mRows - 1);
    const TexturePiece& p = Piece(column, row);
    const int lx = x - column * mPieceWidth;
    const int ly = y - row * mPieceHeight;
    const int right = std::min(lx + w, p.mWidth);
    const int bottom = std::min(ly + h, p.mHeight);
    w = right - lx;
    h = bottom - ly;
    uMin = float(lx) / float(p.mWidth);
    vMin = float(ly) / float(p.mHeight);
    uMax = float(right) / float(p.mWidth);
    vMax = float(bottom) / float(p.mHeight);
    return p.mTexture;
}

} // namespace FrameworkX
