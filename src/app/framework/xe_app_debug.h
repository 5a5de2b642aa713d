#pragma once
// The pieces of the developer keys' reports that need no application: the
// memory an image holds in each of its forms, the video statistics text, the
// image dump's thumbnail sampling and the escaping of its page.

#include <cstdint>
#include <string>

namespace FrameworkX
{

class MemoryImage;

// Bytes held by one image, per form; 0 for a form it does not hold.
struct ImageMemoryUse
{
    int64_t mBits = 0;
    int64_t mSurface = 0;
    int64_t mPalettised = 0;
    int64_t mNativeAlpha = 0;
    int64_t mRLAlpha = 0;
    int64_t mRLAdditive = 0;
    int64_t mTexture = 0;
    bool mHasTexture = false;
    uint32_t mTextureFormat = 0;

    int64_t Total() const
    {
        return mBits + mSurface + mPalettised + mNativeAlpha + mRLAlpha + mRLAdditive + mTexture;
    }
};

ImageMemoryUse MeasureImageMemory(MemoryImage* image);

// "A8R8G8B8", "A4R4G4B4", "R5G6B5" or "Palette8" for the texture format
// codes 1, 2, 4 and 8; "" for any other.
const char* TextureFormatName(uint32_t format);

// Digits grouped by three with ',' ("0" for 0), for counts that may pass the
// range of int.
std::string FormatBytesWithCommas(int64_t value);

// What the video statistics box reports.
struct VideoStats
{
    bool m3DActive = false;
    // "Recommended", "Supported" or "Unsupported".
    std::string m3DSupport = "Unsupported";
    int mImages = 0;
    int mSounds = 0;
    int64_t mVideoMemoryTotal = 0;
    int64_t mVideoMemoryFree = 0;
    int64_t mTextureBytes = 0;
    // Count and bytes per texture format: A8R8G8B8, A4R4G4B4, R5G6B5, Palette8.
    int mFormatCount[4] = {};
    int64_t mFormatBytes[4] = {};
};

std::string FormatVideoStats(const VideoStats& stats);

// The image dump's thumbnail side.
constexpr int kDumpThumbnailSize = 64;

// Samples a width x height picture into kDumpThumbnailSize squared pixels:
// cell (c, r) takes the pixel at (int((c + 0.5) * width) / 64,
// int((r + 0.5) * height) / 64).
void MakeDumpThumbnail(const uint32_t* bits, int width, int height, uint32_t* out);

// Text made safe inside an HTML page: & < > " and ' as entities.
std::string EscapeHtml(const std::string& text);

} // namespace FrameworkX
