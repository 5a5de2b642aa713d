#pragma once
// Image files to plain 32-bit pixel blocks and back. TGA and GIF are decoded
// here, PNG and JPEG through libpng and libjpeg. Files are read through the
// archive layer, so images may lie loose or packed; written files go straight
// to the disk (whole, through a temporary file).
//
// Every reader checks the header's size against the caps below before it
// allocates anything, and reports a truncated or corrupt file with a text
// naming the file and where reading stopped. Nothing a file holds can make a
// reader write outside its pixel block.

#include <cstddef>
#include <cstdint>
#include <string>

namespace FrameworkX
{

class ImageRegistryHost;
class MemoryImage;
class SharedImageMap;

namespace ImageLib
{

// Largest width or height, and largest pixel count, a reader accepts.
constexpr int kMaxImageSide = 16384;
constexpr size_t kMaxImagePixels = size_t(1) << 26;

// A decoded picture: width x height pixels 0xAARRGGBB, rows from the top (so
// the bytes in memory are blue, green, red, alpha).
class Image
{
public:
    int mWidth = 0;
    int mHeight = 0;
    uint32_t* mBits = nullptr; // owned, from NewPixelBlock

    Image() = default;
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    uint32_t* GetBits() { return mBits; }

    // Sizes the image with every pixel 0. False, leaving the image as it was,
    // for a size of 0 or beyond the caps, or when memory runs out.
    bool Allocate(int width, int height);
};

// True when width x height lies within the caps (both sides at least 1).
bool IsAcceptableSize(long long width, long long height);

// The block every reader decodes into: the pixels and one spare word, so that
// a memory image can take the block over without a copy. Null when memory
// runs out; freed with delete[].
uint32_t* NewPixelBlock(size_t pixels);

// Colour (0xRRGGBB) of an image made from an alpha image alone. The resource
// manager sets it around one image's load; each thread has its own, so a load
// on the loading thread never sees the colour of one on the main thread.
extern thread_local uint32_t gAlphaImageColor;

// The readers return null when the file cannot be read; error (when given)
// then says why, naming the file.

// Picks the reader by extension: ".tga", ".jpg", ".png", ".gif" (any case)
// read that format only; a name without an extension tries them in that
// order, each with its own extension added. With lookForAlpha, the alpha of
// "dir/_name" or, failing that, of "name_" replaces the colour image's alpha
// (blue channel, same size only); an alpha image whose colour image does not
// exist gives gAlphaImageColor with that alpha.
Image* LoadImageFile(const std::string& file, bool lookForAlpha, std::string* error = nullptr);
// Uncompressed 32-bit true-colour TGA with top-left origin only.
Image* ReadTga(const std::string& file, std::string* error = nullptr);
Image* ReadJpeg(const std::string& file, std::string* error = nullptr);
Image* ReadPng(const std::string& file, std::string* error = nullptr);
// The first image of the file; interlace and the transparent index honoured.
Image* ReadGif(const std::string& file, std::string* error = nullptr);

// 8-bit RGBA PNG; false (no file left behind) on any failure.
bool WritePng(const std::string& file, Image* image, std::string* error = nullptr);
// RGB JPEG of quality 80, alpha dropped.
bool WriteJpeg(const std::string& file, Image* image, std::string* error = nullptr);

} // namespace ImageLib

// LoadImageFile with alpha look-up, copied into a new memory image of the host
// (null: the selected host) named after the file, its pixels committed. Null
// when the file cannot be read; error then says why.
MemoryImage* LoadMemoryImage(const std::string& file, ImageRegistryHost* host,
                             std::string* error = nullptr);

// Makes the shared-image map load its files with LoadMemoryImage on the given
// host (null: the selected host at each load).
void InstallImageFileLoader(SharedImageMap& map, ImageRegistryHost* host);
// Makes font descriptors (and the files they include) read through the
// archive layer.
void InstallDescriptorFileLoader();

// Why the last file the shared-image map loaded on this thread could not be
// read; "" when it could.
std::string LastSharedImageLoadError();

} // namespace FrameworkX
