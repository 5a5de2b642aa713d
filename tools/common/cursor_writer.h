#pragma once
// Windows cursor files (.cur) for the programs that make them: the demo's
// content generator and the cursor reader's tests. A file is a directory of
// entries, each a bitmap (1 to 32 bits per pixel with its AND mask, rows
// stored bottom first) or a whole PNG file.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace xetool
{

inline std::string CursorU16(uint32_t v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}

inline std::string CursorU32(uint32_t v)
{
    return CursorU16(v & 0xFFFF) + CursorU16(v >> 16);
}

struct CursorEntry
{
    int mWidth; // written as a byte: 256 becomes 0
    int mHeight;
    int mHotX;
    int mHotY;
    std::string mData; // a bitmap (CursorBitmap) or a PNG file
};

// A cursor file (or, with type 1, an icon file) of the entries.
inline std::string CursorFile(const std::vector<CursorEntry>& entries, int type = 2)
{
    std::string s;
    s += CursorU16(0);
    s += CursorU16(uint32_t(type));
    s += CursorU16(uint32_t(entries.size()));
    size_t offset = 6 + 16 * entries.size();
    for (const CursorEntry& e : entries)
    {
        s += char(e.mWidth & 0xFF);
        s += char(e.mHeight & 0xFF);
        s += char(0);
        s += char(0);
        s += CursorU16(uint32_t(e.mHotX));
        s += CursorU16(uint32_t(e.mHotY));
        s += CursorU32(uint32_t(e.mData.size()));
        s += CursorU32(uint32_t(offset));
        offset += e.mData.size();
    }
    for (const CursorEntry& e : entries)
        s += e.mData;
    return s;
}

// A bitmap entry: value(x, y) is a palette index for 1 to 8 bits per pixel,
// else 0xAARRGGBB; mask(x, y) is the AND bit (set: the screen shows
// through). Rows are stored bottom first; withMask false leaves the AND
// plane out (only a 32-bit picture may do without it).
inline std::string CursorBitmap(int w, int h, int bpp, const std::vector<uint32_t>& palette,
                                const std::function<uint32_t(int, int)>& value,
                                const std::function<bool(int, int)>& mask, bool withMask = true)
{
    std::string s;
    s += CursorU32(40);
    s += CursorU32(uint32_t(w));
    s += CursorU32(uint32_t(h * 2)); // the colour and AND planes together
    s += CursorU16(1);
    s += CursorU16(uint32_t(bpp));
    s += CursorU32(0);
    s += CursorU32(0);
    s += CursorU32(0);
    s += CursorU32(0);
    s += CursorU32(uint32_t(palette.size()));
    s += CursorU32(0);
    for (uint32_t c : palette)
        s += CursorU32(c & 0xFFFFFF);
    const size_t stride = (size_t(w) * size_t(bpp) + 31) / 32 * 4;
    for (int y = h - 1; y >= 0; --y)
    {
        std::string row(stride, '\0');
        for (int x = 0; x < w; ++x)
        {
            const uint32_t v = value(x, y);
            if (bpp <= 8)
            {
                const int perByte = 8 / bpp;
                row[size_t(x / perByte)] |= char(v << (8 - bpp * (x % perByte + 1)));
            }
            else
                for (int b = 0; b < bpp / 8; ++b)
                    row[size_t(x * (bpp / 8) + b)] = char(v >> (8 * b));
        }
        s += row;
    }
    if (!withMask)
        return s;
    const size_t maskStride = (size_t(w) + 31) / 32 * 4;
    for (int y = h - 1; y >= 0; --y)
    {
        std::string row(maskStride, '\0');
        for (int x = 0; x < w; ++x)
            if (mask(x, y))
                row[size_t(x / 8)] |= char(0x80 >> (x % 8));
        s += row;
    }
    return s;
}

} // namespace xetool
