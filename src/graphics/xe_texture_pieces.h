#pragma once
// The textures of one image drawn in 3D: a grid of power-of-two pieces that
// together cover the image, laid out so that each side wastes at most 64
// texels where it can and no piece passes the device's limits. The limits
// are process-wide: the device's, read when it is made.

#include "platform/device3d.h"

#include <cstdint>
#include <vector>

namespace FrameworkX
{

class D3DInterface;
class MemoryImage;

// Texture size limits of the device (all 64 and aspect 1 until a device is
// made, and for a device that names no maximum).
extern int gMinTextureWidth;
extern int gMinTextureHeight;
extern int gMaxTextureWidth;
extern int gMaxTextureHeight;
extern int gMaxTextureAspect;
// platform::TEXTURE_ bits the device offers.
extern uint32_t gTextureFormats;

// Back to the limits of no device.
void ResetTextureLimits();

// Side of the regular pieces for a length below 1024: the next power of two
// when that wastes at most 64 texels, else the largest power of two that
// leaves a remainder below 64 or itself a power of two.
int PieceSizeForLength(int length);
// Piece size for an area of w x h: table sizes, or the next power of two
// when exact or with texture flag 1; then the device's limits and aspect.
void GetPieceSize(int w, int h, bool exact, int flags, int& outW, int& outH);

// The format an image gets from its texture flags and alpha on this device.
uint32_t ChooseTextureFormat(bool hasAlphaOrTrans, int textureFlags, uint32_t deviceFormats);

// Texels of one piece from the image's pixels at (x, y): the copied part is
// cut to the image; the texel after a cut row's last one repeats it, and the
// row after the last copied row repeats that row. The rest stays as it was.
void ConvertPieceTexels(const uint32_t* bits, int imageWidth, int imageHeight, int x, int y,
                        int pieceWidth, int pieceHeight, uint32_t format,
                        std::vector<uint8_t>& texels);

struct TexturePiece
{
    platform::TextureId mTexture = 0;
    int mWidth = 0;
    int mHeight = 0;
};

class TexturePieceSet
{
public:
    explicit TexturePieceSet(platform::Device3D* device) : mDevice(device) {}
    ~TexturePieceSet();
    TexturePieceSet(const TexturePieceSet&) = delete;
    TexturePieceSet& operator=(const TexturePieceSet&) = delete;

    // Row by row, mColumns per row.
    std::vector<TexturePiece> mPieces;
    int mImageWidth = 0;
    int mImageHeight = 0;
    int mColumns = 0;
    int mRows = 0;
    int mPieceWidth = 64;
    int mPieceHeight = 64;
    int mBitsChangedCount = 0;
    int64_t mTextureBytes = 0; // statistics only
    float mMaxU = 0;
    float mMaxV = 0;
    uint32_t mFormat = 0; // 0 = no textures
    int mImageFlags = 0;

    // Lays the grid out for an image of w x h (textures released first).
    void Layout(int w, int h);
    // Releases every texture; the layout stays.
    void ReleaseTextures();
    // The piece covering image point (x, y): w and h come back cut to it,
    // with the texture coordinates of the part; the caller walks a source
    // rectangle by adding them.
    platform::TextureId GetTexture(int x, int y, int& w, int& h, float& uMin, float& vMin,
                                   float& uMax, float& vMax) const;
    const TexturePiece& Piece(int column, int row) const
    {
        return mPieces[size_t(row) * size_t(mColumns) + size_t(column)];
    }

    platform::Device3D* mDevice;
    // The 3D side that made the set and lists its image.
    D3DInterface* mOwner = nullptr;
};

} // namespace FrameworkX
