// Windows cursor files and monochrome cursor planes, turned into ARGB pixels.
// A cursor file is a directory of pictures (ICONDIR of type 2), each a
// bitmap without its file header followed by its AND mask, or a PNG file.

#include "platform/cursor.h"
#include "platform/files.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace platform
{

namespace
{

// Generous for a directory of 256 by 256 pictures; anything larger is not
// a cursor file.
constexpr int64_t kMaxFileBytes = int64_t(16) << 20;

// Reads a little-endian 16-bit value from two bytes the caller has already checked are there; the
// bytes 0x02, 0x00 give 2.
uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// The 32-bit form of Le16: byte 0 is the lowest and byte 3 the highest, and the caller guarantees
// all four exist.
uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Stores the reason only when the caller asked for one, and always returns false, so every check
// can end with "return Fail(...)".
bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// One 16-byte directory record. A width or height byte of 0 stands for 256, and mBytes and mOffset
// locate the picture inside the whole file.
struct Entry
{
    int mWidth = 0;
    int mHeight = 0;
    int mHotX = 0;
    int mHotY = 0;
    uint32_t mBytes = 0;
    uint32_t mOffset = 0;
};

// A picture is treated as PNG only by its first eight bytes, whatever the directory says; shorter
// data goes to the bitmap decoder.
bool IsPng(const uint8_t* p, size_t n)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return n >= sizeof kSignature && std::memcmp(p, kSignature, sizeof kSignature) == 0;
}

// Uses libpng's simplified API: it reads the header, rejects sizes outside 1..kMaxCursorSide,
// decodes into BGRA bytes and repacks them as ARGB. The hot spot is left for ReadCursorFile to
// set.
bool DecodePng(const uint8_t* p, size_t n, CursorPixels& out, std::string* error)
{
    png_image image;
    // The simplified API expects a zeroed image with only the version set before the first read.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, p, n))
        return Fail(error, std::string("damaged PNG picture: ") + image.message);
    // The size is checked before the buffer is allocated, so the buffer never exceeds 256 * 256 *
    // 4 bytes.
    if (image.width == 0 || image.height == 0 || image.width > unsigned(kMaxCursorSide) ||
        image.height > unsigned(kMaxCursorSide))
    {
        const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
        png_image_free(&image);
        return Fail(error, "PNG picture of " + size + " pixels is not a cursor size");
    }
    // BGRA puts the bytes of each pixel in memory as blue, green, red, alpha. A row stride of 0 in
    // the call below means rows packed at w * 4 bytes, with no background colour.
    image.format = PNG_FORMAT_BGRA;
    const int w = int(image.width);
    const int h = int(image.height);
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
    {
        const std::string why = image.message;
        png_image_free(&image);
        return Fail(error, "damaged PNG picture: " + why);
    }
    out.mWidth = w;
    out.mHeight = h;
    out.mPixels.resize(size_t(w) * size_t(h));
    // Moves byte 3 (alpha) to the top. The bytes 0x10, 0x20, 0x30, 0xFF become 0xFF302010.
    for (size_t i = 0; i < out.mPixels.size(); ++i)
    {
        const uint8_t* b = &bytes[i * 4];
        out.mPixels[i] =
            (uint32_t(b[3]) << 24) | (uint32_t(b[2]) << 16) | (uint32_t(b[1]) << 8) | b[0];
    }
    return true;
}

// A bitmap picture: header, palette, colour rows and mask rows, both bottom
// row first, each row padded to 32 bits.
bool DecodeBitmap(const uint8_t* p, size_t n, CursorPixels& out, std::string* error)
{
    // 40 bytes is the smallest bitmap info header. Longer headers are accepted because the palette
    // is read from headerSize on, which skips their extra fields.
    if (n < 40)
        return Fail(error, "truncated bitmap header");
    const uint32_t headerSize = Le32(p);
    // Requiring headerSize <= n keeps pos inside the picture, so the later "n - pos" checks cannot
    // wrap around.
    if (headerSize < 40 || headerSize > n)
        return Fail(error, "bad bitmap header size " + std::to_string(headerSize));
    const int32_t width = int32_t(Le32(p + 4));
    // The height counts the colour rows and the mask rows.
    const int32_t doubleHeight = int32_t(Le32(p + 8));
    const int bpp = Le16(p + 14);
    const uint32_t compression = Le32(p + 16);
    const uint32_t colorsUsed = Le32(p + 32);
    // The stored height counts both planes: 64 gives h = 32. Heights below 2, including negative
    // (top-down) ones, are refused.
    if (width <= 0 || width > kMaxCursorSide || doubleHeight < 2 ||
        doubleHeight / 2 > kMaxCursorSide)
        return Fail(error, "bitmap of " + std::to_string(width) + "x" +
                               std::to_string(doubleHeight) + " pixels is not a cursor size");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return Fail(error, "unsupported bitmap depth " + std::to_string(bpp));
    if (compression != 0)
        return Fail(error, "compressed bitmaps are not supported");
    const int w = width;
    const int h = doubleHeight / 2;

    size_t pos = headerSize;
    std::vector<uint32_t> palette;
    // With 0 colours used, the palette has 2^bpp entries. Each entry is 4 bytes of blue, green,
    // red and an ignored byte, because alpha comes from the mask.
    if (bpp <= 8)
    {
        const uint32_t most = 1u << bpp;
        const uint32_t entries = colorsUsed ? colorsUsed : most;
        if (entries > most)
            return Fail(error, "palette of " + std::to_string(colorsUsed) + " colours for " +
                                   std::to_string(bpp) + "-bit pixels");
        if (n - pos < size_t(entries) * 4)
            return Fail(error, "truncated palette");
        for (uint32_t i = 0; i < entries; ++i)
        {
            const uint8_t* q = p + pos + size_t(i) * 4;
            palette.push_back((uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0]);
        }
        pos += size_t(entries) * 4;
    }

    // Rows are padded to 4 bytes. With w = 20 and bpp = 24, a colour row is (480 + 31) / 32 * 4 =
    // 60 bytes and a mask row is 4 bytes.
    const size_t colorStride = (size_t(w) * size_t(bpp) + 31) / 32 * 4;
    const size_t maskStride = (size_t(w) + 31) / 32 * 4;
    const size_t colorBytes = colorStride * size_t(h);
    const size_t maskBytes = maskStride * size_t(h);
    if (n - pos < colorBytes)
        return Fail(error, "truncated bitmap pixels");
    const uint8_t* colors = p + pos;
    pos += colorBytes;
    // A 32-bit picture with alpha needs no mask; every other one does.
    const uint8_t* mask = n - pos >= maskBytes ? p + pos : nullptr;

    bool useAlpha = false;
    // Any nonzero alpha byte means the alpha channel is used. A 32-bit picture whose alpha bytes
    // are all zero falls back to the mask.
    if (bpp == 32)
        for (int y = 0; y < h && !useAlpha; ++y)
            for (int x = 0; x < w && !useAlpha; ++x)
                useAlpha = colors[size_t(y) * colorStride + size_t(x) * 4 + 3] != 0;
    if (!mask && !useAlpha)
        return Fail(error, "truncated mask");

    out.mWidth = w;
    out.mHeight = h;
    out.mPixels.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
    {
        // Rows are stored bottom first, so output row y reads stored row h - 1 - y.
        const uint8_t* row = colors + size_t(h - 1 - y) * colorStride;
        const uint8_t* maskRow = mask ? mask + size_t(h - 1 - y) * maskStride : nullptr;
        uint32_t* dst = &out.mPixels[size_t(y) * size_t(w)];
        for (int x = 0; x < w; ++x)
        {
            uint32_t rgb = 0;
            uint32_t alpha = 0;
            if (bpp <= 8)
            {
                // Pixels are packed from the high bits down. For bpp 4 at x = 3, perByte is 2 and
                // shift is 0, which is the low nibble of byte 1; for bpp 1 at x = 0, the shift is
                // 7.
                const int perByte = 8 / bpp;
                const int shift = 8 - bpp * (x % perByte + 1);
                const uint32_t index = (row[x / perByte] >> shift) & ((1u << bpp) - 1);
                // An index past the palette shows black.
                rgb = index < palette.size() ? palette[index] : 0;
            }
            else
            {
                const uint8_t* q = row + size_t(x) * size_t(bpp / 8);
                rgb = (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
                if (bpp == 32)
                    alpha = q[3];
            }
            if (useAlpha)
            {
                dst[x] = (alpha << 24) | rgb;
                continue;
            }
            // maskRow is non-null here, since without alpha the mask was required above. A set
            // mask bit means the screen shows through, with the bits read leftmost-first.
            const bool screen = (maskRow[x / 8] >> (7 - x % 8)) & 1;
            if (!screen)
                dst[x] = 0xFF000000u | rgb;
            else if (rgb != 0)
                dst[x] = 0xFF000000u; // inverts the screen: shown black
            // else transparent
        }
    }
    return true;
}

} // namespace

// Clears out first, so every failure leaves empty pixels. The header is 6 bytes (reserved 0, type,
// count), followed by count 16-byte entries.
bool ReadCursorFile(const uint8_t* data, size_t size, CursorPixels& out, std::string* error)
{
    out = CursorPixels();
    if (!data || size < 6)
        return Fail(error, "truncated cursor file header");
    const int type = Le16(data + 2);
    if (Le16(data) != 0 || type != 2)
        return Fail(error, type == 1 ? "an icon file, not a cursor file"
                                     : "not a cursor file (type " + std::to_string(type) + ")");
    const size_t count = Le16(data + 4);
    if (count == 0)
        return Fail(error, "cursor file without pictures");
    // Dividing instead of multiplying keeps the check from overflowing for any count up to 65535.
    if ((size - 6) / 16 < count)
        return Fail(error, "truncated cursor directory");

    // The picture closest to 32 by 32; the first of equals.
    Entry best;
    int bestDistance = -1;
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* e = data + 6 + i * 16;
        Entry entry;
        entry.mWidth = e[0] ? e[0] : 256;
        entry.mHeight = e[1] ? e[1] : 256;
        entry.mHotX = Le16(e + 4);
        entry.mHotY = Le16(e + 6);
        entry.mBytes = Le32(e + 8);
        entry.mOffset = Le32(e + 12);
        // Distance is the summed difference of both sides from 32: 24x24 scores 16 and 48x48
        // scores 32, so 24x24 wins. The strict "<" keeps the first of equal entries.
        const int distance = std::abs(entry.mWidth - 32) + std::abs(entry.mHeight - 32);
        if (bestDistance < 0 || distance < bestDistance)
        {
            best = entry;
            bestDistance = distance;
        }
    }
    // The offset is tested first so that "size - best.mOffset" cannot wrap around.
    if (best.mOffset > size || best.mBytes > size - best.mOffset)
        return Fail(error, "picture data lies outside the file");

    const uint8_t* picture = data + best.mOffset;
    const bool ok = IsPng(picture, best.mBytes) ? DecodePng(picture, best.mBytes, out, error)
                                                : DecodeBitmap(picture, best.mBytes, out, error);
    if (!ok)
    {
        // A decoder may have filled out before failing, so it is cleared again.
        out = CursorPixels();
        return false;
    }
    // The directory's hot spot, kept on the picture.
    out.mHotX = best.mHotX < out.mWidth ? best.mHotX : out.mWidth - 1;
    out.mHotY = best.mHotY < out.mHeight ? best.mHotY : out.mHeight - 1;
    return true;
}

// The size is checked before the file is read, so a large file is never loaded. Reasons name the
// path as given, not the resolved one.
bool LoadCursorFile(const std::string& path, CursorPixels& out, std::string* error)
{
    out = CursorPixels();
    const std::string resolved = ResolveExistingPath(path);
    const int64_t bytes = FileSize(resolved);
    if (bytes < 0)
        return Fail(error, path + ": file not found");
    if (bytes > kMaxFileBytes)
        return Fail(error, path + ": too large for a cursor file");
    std::string data;
    if (!ReadWholeFile(resolved, data))
        return Fail(error, path + ": cannot be read");
    std::string why;
    if (!ReadCursorFile(reinterpret_cast<const uint8_t*>(data.data()), data.size(), out, &why))
        return Fail(error, path + ": " + why);
    return true;
}

// Returns an empty vector for null planes or a non-positive size. Each plane must hold
// MonochromeStride(width) * height bytes.
std::vector<uint32_t> MonochromeToArgb(const uint8_t* andPlane, const uint8_t* xorPlane, int width,
                                       int height)
{
    std::vector<uint32_t> out;
    if (!andPlane || !xorPlane || width <= 0 || height <= 0)
        return out;
    // Both planes share one stride: width 20 gives (20 + 15) / 16 * 2 = 4 bytes per row.
    const size_t stride = MonochromeStride(width);
    out.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t byte = size_t(y) * stride + size_t(x) / 8;
            const int bit = 7 - x % 8;
            const bool a = (andPlane[byte] >> bit) & 1;
            const bool b = (xorPlane[byte] >> bit) & 1;
            uint32_t& px = out[size_t(y) * size_t(width) + size_t(x)];
            // A pixel with AND 1 and XOR 0 keeps the zero it was assigned above, which is fully
            // transparent.
            if (!a)
                px = b ? 0xFFFFFFFFu : 0xFF000000u;
            else if (b)
                px = 0xFF000000u; // inverts the screen: shown black
        }
    return out;
}

} // namespace platform
