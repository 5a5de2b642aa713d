// PNG and JPEG through libpng and libjpeg with every setting given, TGA by
// hand. The PNG settings are libpng's defaults written out, so that files
// made before the settings were pinned keep their bytes.

#include "image_files.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <vector>

namespace content
{

namespace
{

// libpng's write callback, which appends each chunk of encoded bytes to the string EncodePng gave
// as the I/O pointer.
void PngAppend(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// The output is a string in memory, so there is nothing to flush.
void PngFlush(png_structp) {}

// libpng's error handler must not return, so it jumps back to the setjmp in EncodePng.
void PngFail(png_structp png, png_const_charp message)
{
    std::fprintf(stderr, "xe-content: PNG: %s\n", message);
    png_longjmp(png, 1);
}

bool IsOpaque(const PixelView& image)
{
    // An empty image counts as opaque.
    const size_t n = size_t(image.mWidth) * size_t(image.mHeight);
    for (size_t i = 0; i < n; ++i)
        if ((image.mPixels[i] >> 24) != 0xFF)
            return false;
    return true;
}

} // namespace

namespace
{

// Everything libpng may fail in. Its errors jump back to the caller's
// setjmp, past this frame, which therefore holds nothing to destroy; keeping
// the settings here rather than in the caller also leaves the caller nothing
// that a jump could clobber.
void WritePng(png_structp png, png_infop info, const PixelView& image, std::vector<png_byte>& row)
{
    const bool opaque = IsOpaque(image);
    // Each row takes 3 bytes per pixel as RGB, or 4 when alpha is written.
    row.resize(size_t(image.mWidth) * size_t(opaque ? 3 : 4));
    png_set_IHDR(png, info, png_uint_32(image.mWidth), png_uint_32(image.mHeight), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The sBIT chunk states 8 significant bits for each channel written, and gives alpha bits only
    // when alpha is stored.
    png_color_8 significant = {};
    significant.red = significant.green = significant.blue = 8;
    if (!opaque)
        significant.alpha = 8;
    png_set_sBIT(png, info, &significant);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_compression_level(png, 6);
    png_set_compression_mem_level(png, 8);
    png_set_compression_strategy(png, Z_FILTERED);
    png_write_info(png, info);
    for (int y = 0; y < image.mHeight; ++y)
    {
        const uint32_t* src = image.mPixels + size_t(y) * size_t(image.mWidth);
        png_byte* dst = row.data();
        for (int x = 0; x < image.mWidth; ++x)
        {
            // 0xAARRGGBB is written as R, G, B, then A when present.
            const uint32_t p = src[x];
            *dst++ = png_byte(p >> 16);
            *dst++ = png_byte(p >> 8);
            *dst++ = png_byte(p);
            if (!opaque)
                *dst++ = png_byte(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
}

} // namespace

std::string EncodePng(const PixelView& image)
{
    std::string out;
    // A zero-size image gives an empty string, the same result as a failure.
    if (image.mWidth < 1 || image.mHeight < 1)
        return out;
    // Made before the jump point, so a failure frees it on the way out.
    std::vector<png_byte> row;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, nullptr);
    if (!png)
        return out;
    png_infop info = png_create_info_struct(png);
    // After a PngFail jump, setjmp returns nonzero here, and `out` may already hold part of a
    // file, so a fresh empty string is returned.
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, PngAppend, PngFlush);
    WritePng(png, info, image, row);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace
{

// The error manager must stay the first member, so that JpegFail can cast info->err back to the
// whole struct.
struct JpegFailure
{
    jpeg_error_mgr mManager;
    std::jmp_buf mJump;
};

// Replaces libjpeg's default error_exit, which ends the process, with a jump back to EncodeJpeg.
void JpegFail(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    std::fprintf(stderr, "xe-content: JPEG: %s\n", text);
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->mJump, 1);
}

} // namespace

std::string EncodeJpeg(const PixelView& image, int quality)
{
    if (image.mWidth < 1 || image.mHeight < 1)
        return std::string();
    jpeg_compress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.mManager);
    failure.mManager.error_exit = JpegFail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<JSAMPLE> row(size_t(image.mWidth) * 3);
    // The jump point comes before jpeg_create_compress, so every libjpeg call below returns here
    // on failure, and the buffer is freed with free because libjpeg's memory destination allocates
    // it.
    if (setjmp(failure.mJump))
    {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return std::string();
    }
    jpeg_create_compress(&info);
    // libjpeg allocates and grows `buffer`, and `size` holds the final length once compression
    // finishes.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.mWidth);
    info.image_height = JDIMENSION(image.mHeight);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so that must be set before this call, and the
    // settings after it override the defaults.
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation tables to baseline-JPEG values.
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    info.dct_method = JDCT_ISLOW;
    info.smoothing_factor = 0;
    info.write_JFIF_header = TRUE;
    // Density unit 0 with 1:1 states square pixels only, not a resolution.
    info.density_unit = 0;
    info.X_density = 1;
    info.Y_density = 1;
    jpeg_start_compress(&info, TRUE);
    // next_scanline advances by one with each single-row write.
    while (info.next_scanline < info.image_height)
    {
        const uint32_t* src = image.mPixels + size_t(info.next_scanline) * size_t(image.mWidth);
        for (int x = 0; x < image.mWidth; ++x)
        {
            // Only the colour bytes are used, so alpha is dropped.
            row[size_t(x) * 3] = JSAMPLE(src[x] >> 16);
            row[size_t(x) * 3 + 1] = JSAMPLE(src[x] >> 8);
            row[size_t(x) * 3 + 2] = JSAMPLE(src[x]);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

std::string EncodeTga(const PixelView& image)
{
    // An 18-byte header with no ID field and no colour map.
    std::string out(18, '\0');
    out[2] = 2; // uncompressed true colour
    // Width and height are stored as 16-bit little-endian values.
    out[12] = char(image.mWidth & 0xFF);
    out[13] = char(image.mWidth >> 8);
    out[14] = char(image.mHeight & 0xFF);
    out[15] = char(image.mHeight >> 8);
    out[16] = 32;
    out[17] = 0x28; // 8 alpha bits, rows from the top
    const size_t n = size_t(image.mWidth) * size_t(image.mHeight);
    out.reserve(out.size() + n * 4);
    // Each pixel is written B, G, R, A, which is TGA's byte order for 32-bit true colour.
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t p = image.mPixels[i];
        out += char(p);
        out += char(p >> 8);
        out += char(p >> 16);
        out += char(p >> 24);
    }
    return out;
}

} // namespace content
