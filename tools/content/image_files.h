#pragma once
// The image formats the generator writes, each with fixed settings and no
// time or text chunks, so the same pixels always give the same bytes.

#include <cstdint>
#include <string>

namespace content
{

// Pixels 0xAARRGGBB, rows from the top.
struct PixelView
{
    const uint32_t* mPixels;
    int mWidth;
    int mHeight;
};

// 8-bit PNG: RGBA, or RGB when every pixel is opaque; zlib level 6, every
// filter tried per row. Empty on failure.
std::string EncodePng(const PixelView& image);
// Baseline JPEG, quality 85, optimised Huffman tables, alpha dropped.
std::string EncodeJpeg(const PixelView& image, int quality = 85);
// Uncompressed 32-bit true-colour TGA with the top-left origin.
std::string EncodeTga(const PixelView& image);

} // namespace content
