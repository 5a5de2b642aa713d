/*
 * Tests ImageLib's readers and writers for PNG, JPEG, GIF and TGA. Input files are built in
 * memory: BuildTga and BuildGif write the headers by hand, EncodeLzw produces GIF image data with
 * a real LZW table, and BuildPng and BuildJpeg go through libpng and libjpeg so that unusual
 * variants can be made. The fixture moves the current directory into a fresh temporary directory
 * for each test, because loads and writes use relative names. TearDown restores both the directory
 * and the global alpha colour. The tests cover round trips, lookup by extension, alpha companion
 * images, format variants, size caps and error messages that begin with the file name.
 */
#include "platform/files.h"
#include "resources/xe_image_lib.h"

#include "../support/xe_bytes.h"
#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace FrameworkX;
using ImageLib::Image;

namespace
{

using xetest::U16;
using xetest::U32BE;

// The callback fills w*h ARGB words in row-major order. Allocate is checked with EXPECT because
// this function returns a value.
std::unique_ptr<Image> MakeImage(int w, int h, uint32_t (*color)(int x, int y))
{
    auto image = std::make_unique<Image>();
    EXPECT_TRUE(image->Allocate(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->mBits[y * w + x] = color(x, y);
    return image;
}

// Every channel, alpha included, varies with x and y, so a round trip that drops or swaps a
// channel shows up. For example, Pattern(1, 2) is 0x27081003.
uint32_t Pattern(int x, int y)
{
    return (uint32_t((x * 37 + y) & 0xFF) << 24) | (uint32_t(x * 8) << 16) |
           (uint32_t(y * 8) << 8) | uint32_t((x ^ y) & 0xFF);
}

// The colour is opaque and changes smoothly, so JPEG loss stays small. For x below 40 and y below
// 24, each channel stays under 256.
uint32_t Gradient(int x, int y)
{
    return 0xFF000000 | (uint32_t(x * 4) << 16) | (uint32_t(y * 4) << 8) | 0x80;
}

// A TGA: 18-byte header, then 4 bytes a pixel (blue, green, red, alpha).
std::string BuildTga(int w, int h, int depth, int descriptor, const std::vector<uint32_t>& px,
                     int imageType = 2)
{
    // The first two bytes are no image id and no colour map, then comes the image type. Nine zero
    // bytes cover the colour map fields and the origin, followed by width, height, depth and
    // descriptor.
    std::string s;
    s += char(0);
    s += char(0);
    s += char(imageType);
    s += std::string(9, '\0');
    s += U16(uint32_t(w));
    s += U16(uint32_t(h));
    s += char(depth);
    s += char(descriptor);
    // Each word is stored low byte first, so 0xAARRGGBB becomes B, G, R, A. Four bytes are always
    // written per pixel, whatever depth says.
    for (uint32_t p : px)
        for (int i = 0; i < 4; ++i)
            s += char((p >> (8 * i)) & 0xFF);
    return s;
}

struct GifSpec
{
    int width = 1;
    int height = 1;
    std::vector<uint32_t> palette; // 0xRRGGBB, a power of two in size
    std::vector<uint8_t> indices;  // in the order they are stored
    // A negative value writes no graphic control extension.
    int transparent = -1;
    bool interlaced = false;
    bool endEarly = false; // an end code after the first pixel
    // Image data already encoded (sub-blocks and terminator), with its code size.
    std::string lzw;
    // This is only used when lzw is set; the built-in encoder always uses 8.
    int minCodeSize = 8;
};

// The function returns the smallest bits with 2 << bits >= entries, which is the size field a GIF
// colour table of that many entries needs. For example, 8 entries give 2, 16 give 3 and 2 give 0.
int TableBits(size_t entries)
{
    int bits = 0;
    while ((size_t(2) << bits) < entries)
        ++bits;
    return bits;
}

// Encodes the indices as 9-bit literal codes, with a clear code before the
// table would grow, so the decoder's whole code path is used.
std::string BuildGif(const GifSpec& g)
{
    std::string s = "GIF89a";
    s += U16(uint32_t(g.width));
    s += U16(uint32_t(g.height));
    // The top bit announces a global colour table; the low bits give its size.
    s += char(0x80 | TableBits(g.palette.size()));
    s += char(0);
    s += char(0);
    // The palette is written as red, green, blue bytes taken from 0xRRGGBB.
    for (uint32_t c : g.palette)
    {
        s += char((c >> 16) & 0xFF);
        s += char((c >> 8) & 0xFF);
        s += char(c & 0xFF);
    }
    // A comment extension with one 3-byte sub-block and its terminator comes before the image, so
    // the reader must skip extensions.
    s += "!\xFE";
    s += char(3);
    s += "hey";
    s += char(0);
    if (g.transparent >= 0)
    {
        // This graphic control extension has a 4-byte block whose flags byte sets the transparency
        // flag, a zero delay, the transparent index and a terminator.
        s += "!\xF9";
        s += char(4);
        s += char(1);
        s += std::string(2, '\0');
        s += char(g.transparent);
        s += char(0);
    }
    // The image descriptor places the image at 0,0 at full size. It has no local colour table and
    // may set the interlace flag.
    s += ',';
    s += U16(uint32_t(0));
    s += U16(uint32_t(0));
    s += U16(uint32_t(g.width));
    s += U16(uint32_t(g.height));
    s += char(g.interlaced ? 0x40 : 0);
    // Pre-encoded data is used as it stands, with its own minimum code size.
    if (!g.lzw.empty())
    {
        s += char(g.minCodeSize);
        return s + g.lzw + ';';
    }
    // With size 8, clear is 256, end is 257, free codes start at 258 and every code here is 9 bits
    // wide.
    s += char(8); // minimum code size

    std::vector<int> codes = {256};
    int sinceClear = 0;
    for (size_t i = 0; i < g.indices.size(); ++i)
    {
        // After a clear, the decoder adds one entry per literal after the first, so 254 literals
        // fill codes 258 to 510. A clear at that point keeps the next free code under 512, so 9
        // bits always suffice.
        if (sinceClear == 254)
        {
            codes.push_back(256);
            sinceClear = 0;
        }
        codes.push_back(g.indices[i]);
        ++sinceClear;
        // Only one pixel goes out before the end code.
        if (g.endEarly)
            break;
    }
    codes.push_back(257);
    std::string data;
    uint32_t buffer = 0;
    int bits = 0;
    for (int code : codes)
    {
        // Codes are packed least significant bit first, and whole bytes are moved out as they
        // fill.
        buffer |= uint32_t(code) << bits;
        bits += 9;
        while (bits >= 8)
        {
            data += char(buffer & 0xFF);
            buffer >>= 8;
            bits -= 8;
        }
    }
    // A partly filled last byte is flushed.
    if (bits > 0)
        data += char(buffer & 0xFF);
    // The data is split into sub-blocks of at most 255 bytes, each preceded by its length. A
    // zero-length block ends the data and ';' ends the file.
    for (size_t pos = 0; pos < data.size(); pos += 255)
    {
        const size_t n = std::min<size_t>(255, data.size() - pos);
        s += char(n);
        s += data.substr(pos, n);
    }
    s += char(0);
    s += ';';
    return s;
}

// A real LZW encoder. Once its table is full it goes on sending 12-bit codes
// against the frozen table, as encoders may, and sends a clear code only after
// frozenCodes such codes (never when negative). Counts those codes.
std::string EncodeLzw(const std::vector<uint8_t>& indices, int minCodeSize, int frozenCodes,
                      int& codesWithFullTable)
{
    // For minCodeSize 4, clear is 16, end is 17 and the first free code is 18.
    const int clear = 1 << minCodeSize;
    std::map<std::pair<int, int>, int> table; // (prefix code, index) to code
    int next = clear + 2;
    int codeSize = minCodeSize + 1;
    std::string data;
    uint32_t buffer = 0;
    int bits = 0;
    // Each call packs the code at the current width, least significant bit first.
    auto emit = [&](int code)
    {
        buffer |= uint32_t(code) << bits;
        for (bits += codeSize; bits >= 8; bits -= 8, buffer >>= 8)
            data += char(buffer & 0xFF);
    };
    emit(clear);
    int prefix = -1;
    int frozen = 0;
    codesWithFullTable = 0;
    for (uint8_t index : indices)
    {
        // The first index only starts the current string.
        if (prefix < 0)
        {
            prefix = index;
            continue;
        }
        // While the string plus the next index is in the table, the match keeps growing.
        auto found = table.find({prefix, index});
        if (found != table.end())
        {
            prefix = found->second;
            continue;
        }
        // The longest match is sent, then a new entry is added while the table has room for codes
        // below 4096.
        emit(prefix);
        if (next < 4096)
        {
            table[{prefix, index}] = next++;
            // For example, with codeSize 5 the width becomes 6 once next reaches 33. The width
            // never passes 12.
            if (next > (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        else
        {
            // With the table full, nothing is added. After frozenCodes such codes, a clear resets
            // the table, the next free code and the width together.
            ++codesWithFullTable;
            if (frozenCodes >= 0 && ++frozen > frozenCodes)
            {
                emit(clear);
                table.clear();
                next = clear + 2;
                codeSize = minCodeSize + 1;
                frozen = 0;
            }
        }
        // The index that broke the match starts the next string.
        prefix = index;
    }
    // The last string and the end code are sent. The sub-blocks end with a zero block, and
    // BuildGif adds the ';' trailer.
    emit(prefix);
    emit(clear + 1);
    if (bits > 0)
        data += char(buffer & 0xFF);
    std::string blocks;
    for (size_t pos = 0; pos < data.size(); pos += 255)
    {
        const size_t n = std::min<size_t>(255, data.size() - pos);
        blocks += char(n);
        blocks += data.substr(pos, n);
    }
    return blocks + char(0);
}

// A PNG of any colour type through libpng; rows are given as raw bytes.
std::string BuildPng(int w, int h, int depth, int colorType, bool interlaced,
                     const std::vector<std::string>& rows,
                     const std::vector<png_color>& palette = {},
                     const std::vector<png_byte>& trans = {})
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The write callback appends each chunk of output to out through the io pointer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n)
        { static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n); },
        nullptr);
    png_set_IHDR(png, info, w, h, depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // For a palette image, tRNS gives an alpha per palette entry. Entries beyond the list are
    // opaque under the PNG rules.
    if (!trans.empty())
        png_set_tRNS(png, info, trans.data(), int(trans.size()), nullptr);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    // Row pointers point into the strings' buffers, so each row must already hold exactly the
    // bytes the chosen width, depth and colour type need.
    for (const std::string& r : rows)
        pointers.push_back(reinterpret_cast<png_bytep>(const_cast<char*>(r.data())));
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG of one colour through libjpeg directly (grey and CMYK cannot be
// written by the library's own writer).
std::string BuildJpeg(int w, int h, int components, J_COLOR_SPACE space, const uint8_t* sample,
                      bool progressive = false)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer, which is released with std::free after it is
    // copied.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = space;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    // A progressive file is written as several scans, which the scan-count test relies on.
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    // A single row of identical samples is reused for every scanline, so the image is one solid
    // colour.
    std::vector<JSAMPLE> row(size_t(w) * components);
    for (int x = 0; x < w; ++x)
        for (int i = 0; i < components; ++i)
            row[size_t(x) * components + i] = sample[i];
    while (c.next_scanline < c.image_height)
    {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

// Signature and header chunk only.
std::string PngHeaderOnly(uint32_t w, uint32_t h)
{
    // The data is the PNG signature plus one IHDR chunk: its length of 13, then type and data,
    // then a CRC over type and data. No image data follows, so a reader can only refuse this from
    // the header.
    std::string s = "\x89PNG\r\n\x1a\n";
    std::string chunk = "IHDR";
    chunk += U32BE(w);
    chunk += U32BE(h);
    chunk += std::string("\x08\x06\x00\x00\x00", 5);
    s += U32BE(13);
    s += chunk;
    s +=
        U32BE(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()))));
    return s;
}

class ImageLibTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old directory is saved because every test runs inside its own temporary directory.
        mOldCwd = platform::CurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory(mDir.Path()));
        platform::MakeDirectories("images");
    }
    void TearDown() override
    {
        // The global alpha colour is restored so that a changed value cannot reach later tests.
        ImageLib::gAlphaImageColor = 0xFFFFFF;
        platform::SetCurrentDirectory(mOldCwd);
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(xetest::WriteFileBytes(name, bytes));
    }
    void WritePng(const std::string& name, Image* image)
    {
        std::string error;
        ASSERT_TRUE(ImageLib::WritePng(name, image, &error)) << error;
    }
    void WriteSolidPng(const std::string& name, int w, int h, uint32_t color)
    {
        Image image;
        ASSERT_TRUE(image.Allocate(w, h));
        std::fill(image.mBits, image.mBits + w * h, color);
        WritePng(name, &image);
    }
    std::unique_ptr<Image> Load(const std::string& name, bool alpha, std::string* error = nullptr)
    {
        // The reader returns a raw pointer, which the unique_ptr takes over. Passing true for
        // alpha lets the loader look for an alpha companion file.
        return std::unique_ptr<Image>(ImageLib::LoadImageFile(name, alpha, error));
    }

    xetest::TempDir mDir;
    std::string mOldCwd;
};

TEST_F(ImageLibTest, PngRoundTripIsExact)
{
    // Odd sizes and a varying alpha check that PNG keeps every word exactly.
    auto image = MakeImage(33, 17, Pattern);
    WritePng("images/round.png", image.get());
    auto back = Load("images/round.png", false);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->mWidth, 33);
    ASSERT_EQ(back->mHeight, 17);
    for (int i = 0; i < 33 * 17; ++i)
        ASSERT_EQ(back->mBits[i], image->mBits[i]) << i;
}

TEST_F(ImageLibTest, JpegRoundTripWithinTolerance)
{
    auto image = MakeImage(40, 24, Gradient);
    std::string error;
    ASSERT_TRUE(ImageLib::WriteJpeg("images/round.jpg", image.get(), &error)) << error;
    auto back = Load("images/round.jpg", false);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->mWidth, 40);
    ASSERT_EQ(back->mHeight, 24);
    int worst = 0;
    for (int i = 0; i < 40 * 24; ++i)
    {
        // A JPEG carries no alpha, so every pixel must come back opaque.
        ASSERT_EQ(back->mBits[i] >> 24, 0xFFu);
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(int((back->mBits[i] >> shift) & 0xFF) -
                                             int((image->mBits[i] >> shift) & 0xFF)));
    }
    // Each colour channel may differ by at most 12 after compression.
    EXPECT_LE(worst, 12);
}

TEST_F(ImageLibTest, ReaderOrderFollowsTheExtension)
{
    // The PNG is solid opaque blue, while both GIFs are solid green.
    WriteSolidPng("pic.png", 2, 2, 0xFF0000FF);
    GifSpec gif;
    gif.width = gif.height = 2;
    gif.palette = {0x00FF00, 0x000000};
    gif.indices = {0, 0, 0, 0};
    Write("pic.gif", BuildGif(gif));
    Write("other.GIF", BuildGif(gif));

    const struct
    {
        const char* name;
        uint32_t pixel; // 0: nothing read
    } cases[] = {
        {"pic", 0xFF0000FF},     // TGA, JPEG, PNG, GIF: PNG comes first
        {"pic.png", 0xFF0000FF}, //
        {"pic.GIF", 0xFF00FF00}, // GIF only, read as pic.gif
        {"pic.Png", 0xFF0000FF}, //
        {"pic.tga", 0},          // only a TGA would do
        {"pic.bmp", 0},          // no reader for it
        {"other", 0xFF00FF00},   // loose names are found without regard to case
        {"missing", 0},          //
    };
    for (const auto& c : cases)
    {
        std::string error;
        auto image = Load(c.name, false, &error);
        if (c.pixel == 0)
        {
            EXPECT_FALSE(image) << c.name;
            // A failed lookup names what was asked for in its error.
            EXPECT_NE(error.find(c.name), std::string::npos) << c.name << ": " << error;
        }
        else
        {
            ASSERT_TRUE(image) << c.name << ": " << error;
            EXPECT_EQ(image->mBits[0], c.pixel) << c.name;
        }
    }
}

TEST_F(ImageLibTest, AlphaCompanions)
{
    // The companion's lowest byte becomes the alpha of the main image. For example, 0xFF000040
    // over 0x112233 gives 0x40112233.
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, uint32_t>> files; // solid 4x4 unless named "big"
        const char* load;
        uint32_t alphaColor;
        uint32_t pixel; // 0: nothing read
    } cases[] = {
        {"alpha before the name",
         {{"images/pic.png", 0xFF112233}, {"images/_pic.png", 0xFF000040}},
         "images/pic.png",
         0xFFFFFF,
         0x40112233},
        {"alpha after a name without extension",
         {{"images/pic.png", 0xFF112233}, {"images/pic_.png", 0xFF0000C0}},
         "images/pic",
         0xFFFFFF,
         0xC0112233},
        {"alpha image alone gives white",
         {{"images/_pic.png", 0xFF000080}},
         "images/pic.png",
         0xFFFFFF,
         0x80FFFFFF},
        {"alpha image alone takes the alpha colour",
         {{"images/_pic.png", 0xFF000080}},
         "images/pic.png",
         0x123456,
         0x80123456},
        {"size mismatch ignores the alpha",
         {{"images/pic.png", 0xFF112233}, {"images/_pic.png+big", 0xFF000040}},
         "images/pic.png",
         0xFFFFFF,
         0xFF112233},
        {"no companion", {{"images/pic.png", 0xFF112233}}, "images/pic.png", 0xFFFFFF, 0xFF112233},
        {"broken companion is an error",
         {{"images/pic.png", 0xFF112233}, {"images/_pic.png+broken", 0}},
         "images/pic.png",
         0xFFFFFF,
         0},
    };
    for (const auto& c : cases)
    {
        // Each case gets its own directory, so files from earlier cases are not found as
        // companions.
        xetest::TempDir dir;
        ASSERT_TRUE(platform::SetCurrentDirectory(dir.Path()));
        platform::MakeDirectories("images");
        for (const auto& f : c.files)
        {
            // A "+big" suffix writes an 8x4 image, and "+broken" writes a PNG signature followed
            // by garbage.
            const size_t plus = f.first.find('+');
            const std::string name = f.first.substr(0, plus);
            const std::string flag = plus == std::string::npos ? "" : f.first.substr(plus + 1);
            if (flag == "broken")
                Write(name, "\x89PNG\r\n\x1a\n garbage");
            else
                WriteSolidPng(name, flag == "big" ? 8 : 4, 4, f.second);
        }
        // The colour is set only around this load, so a failing case cannot leave it changed.
        ImageLib::gAlphaImageColor = c.alphaColor;
        std::string error;
        auto image = Load(c.load, true, &error);
        ImageLib::gAlphaImageColor = 0xFFFFFF;
        if (c.pixel == 0)
        {
            EXPECT_FALSE(image) << c.what;
            EXPECT_NE(error.find("_pic.png"), std::string::npos) << c.what << ": " << error;
        }
        else
        {
            ASSERT_TRUE(image) << c.what << ": " << error;
            // Index 5 is pixel (1,1) of a 4-wide image.
            EXPECT_EQ(image->mBits[5], c.pixel) << c.what;
        }
    }
    // The last case's directory has just been removed, so the test moves back into the fixture's
    // directory.
    ASSERT_TRUE(platform::SetCurrentDirectory(mDir.Path()));
}

TEST_F(ImageLibTest, GifTransparencyLocalTableAndEarlyEnd)
{
    GifSpec gif;
    gif.width = 8;
    gif.height = 1;
    gif.palette = {0x000000, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777};
    gif.indices = {0, 1, 2, 3, 4, 5, 6, 7};
    gif.transparent = 5;
    Write("t.gif", BuildGif(gif));
    std::string error;
    auto image = Load("t.gif", false, &error);
    ASSERT_TRUE(image) << error;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(image->mBits[i], i == 5 ? 0u : 0xFF000000 | (0x111111u * uint32_t(i))) << i;

    // An end code after the first pixel keeps the image with what was decoded.
    gif.transparent = -1;
    gif.endEarly = true;
    Write("early.gif", BuildGif(gif));
    image = Load("early.gif", false, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->mBits[0], 0xFF000000u);
    // Pixels after the early end code are left as zero words.
    EXPECT_EQ(image->mBits[7], 0u);
}

TEST_F(ImageLibTest, GifInterlacedRowsComeInPassOrder)
{
    // GIF interlacing stores rows 0 and 8 first (every eighth row from 0), then 4, then 2 and 6,
    // then the odd rows. So stored row k lands on row order[k].
    const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    GifSpec gif;
    gif.width = 3;
    gif.height = 10;
    gif.interlaced = true;
    for (int k = 0; k < 16; ++k)
        gif.palette.push_back(uint32_t(k) * 0x0A0B0C);
    for (int k = 0; k < 10; ++k)
        for (int x = 0; x < 3; ++x)
            gif.indices.push_back(uint8_t(k));
    Write("i.gif", BuildGif(gif));
    std::string error;
    auto image = Load("i.gif", false, &error);
    ASSERT_TRUE(image) << error;
    for (int k = 0; k < 10; ++k)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image->mBits[order[k] * 3 + x], 0xFF000000 | (uint32_t(k) * 0x0A0B0C))
                << "stored row " << k;
}

// The code table fills long before the last row; decoding goes on with the
// table frozen until the encoder's clear code or its end code.
TEST_F(ImageLibTest, GifKeepsDecodingWithAFullCodeTable)
{
    GifSpec gif;
    gif.width = 160;
    gif.height = 120;
    gif.minCodeSize = 4;
    for (int k = 0; k < 16; ++k)
        gif.palette.push_back(uint32_t(k) * 0x0F0D0B);
    // A linear congruential sequence gives 19200 indices drawn from 16 colours. This fills the
    // 4096-entry table long before the end.
    uint32_t seed = 12345;
    for (int i = 0; i < gif.width * gif.height; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        gif.indices.push_back(uint8_t((seed >> 16) % 16));
    }
    const struct
    {
        const char* name;
        int frozenCodes;
    } cases[] = {
        {"frozen-to-the-end.gif", -1},
        {"clear-after-500.gif", 500},
    };
    for (const auto& c : cases)
    {
        int codesWithFullTable = 0;
        // Each case re-encodes the same pixels, differing only in when the frozen table is
        // cleared.
        gif.lzw = EncodeLzw(gif.indices, gif.minCodeSize, c.frozenCodes, codesWithFullTable);
        // The fixture must reach the case: many codes sent against a full table.
        ASSERT_GT(codesWithFullTable, 400) << c.name;
        Write(c.name, BuildGif(gif));
        std::string error;
        auto image = Load(c.name, false, &error);
        ASSERT_TRUE(image) << error;
        int wrong = 0;
        for (size_t i = 0; i < gif.indices.size(); ++i)
            wrong += image->mBits[i] != (0xFF000000 | gif.palette[gif.indices[i]]);
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST_F(ImageLibTest, TgaReadsOnlyTopLeft32Bit)
{
    const std::vector<uint32_t> px = {0x80FF0000, 0xFF00FF00, 0x000000FF, 0x12345678};
    // The descriptor 0x28 sets the top-left origin bit and 8 alpha bits; type 2 is uncompressed
    // true colour and type 10 is run-length. The 24-bit case still stores 4 bytes a pixel, so only
    // the header can reject it.
    const struct
    {
        const char* what;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"32-bit top-left", BuildTga(2, 2, 32, 0x28, px), true},
        {"24-bit", BuildTga(2, 2, 24, 0x28, px), false},
        {"bottom-left origin", BuildTga(2, 2, 32, 0x08, px), false},
        {"run-length", BuildTga(2, 2, 32, 0x28, px, 10), false},
    };
    for (const auto& c : cases)
    {
        Write("t.tga", c.bytes);
        std::string error;
        auto image = Load("t.tga", false, &error);
        EXPECT_EQ(bool(image), c.ok) << c.what << ": " << error;
        if (image)
            EXPECT_EQ(std::vector<uint32_t>(image->mBits, image->mBits + 4), px);
        else
            EXPECT_EQ(error.rfind("t.tga: ", 0), 0u) << error;
    }
}

TEST_F(ImageLibTest, PngVariantsBecomeArgbWords)
{
    // Palette entry 0 gets alpha 0x40 from tRNS and entry 1 stays opaque, so the pixels are
    // 0x400A141E and 0xFFC86432.
    const png_color palette[2] = {{10, 20, 30}, {200, 100, 50}};
    std::string rgba16Row;
    // Each 16-bit sample keeps its high byte, so a row of samples 0x1000, 0x2000, 0x3000 and
    // 0x4000 reads as 0x40102030. A 9x9 interlaced image uses every Adam7 pass.
    for (int x = 0; x < 9; ++x)
        rgba16Row += std::string("\x10\x00\x20\x00\x30\x00\x40\x00", 8);
    const struct
    {
        const char* what;
        std::string bytes;
        uint32_t first;
        uint32_t last;
    } cases[] = {
        {"palette with transparency",
         BuildPng(2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {std::string("\x00\x01", 2)},
                  {palette[0], palette[1]}, {0x40}),
         0x400A141E, 0xFFC86432},
        {"grey 1-bit", BuildPng(8, 1, 1, PNG_COLOR_TYPE_GRAY, false, {"\x81"}), 0xFFFFFFFF,
         0xFFFFFFFF},
        {"grey 16-bit", BuildPng(1, 1, 16, PNG_COLOR_TYPE_GRAY, false, {"\x80\x00"}), 0xFF808080,
         0xFF808080},
        {"grey and alpha", BuildPng(1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {"\x33\x99"}),
         0x99333333, 0x99333333},
        {"RGBA 16-bit interlaced",
         BuildPng(9, 9, 16, PNG_COLOR_TYPE_RGB_ALPHA, true, std::vector<std::string>(9, rgba16Row)),
         0x40102030, 0x40102030},
    };
    for (const auto& c : cases)
    {
        Write("v.png", c.bytes);
        std::string error;
        auto image = Load("v.png", false, &error);
        ASSERT_TRUE(image) << c.what << ": " << error;
        EXPECT_EQ(image->mBits[0], c.first) << c.what;
        EXPECT_EQ(image->mBits[image->mWidth * image->mHeight - 1], c.last) << c.what;
    }
}

TEST_F(ImageLibTest, JpegGreyBecomesOpaqueGreyAndCmykIsRefused)
{
    const uint8_t grey[1] = {0x5A};
    Write("g.jpg", BuildJpeg(16, 8, 1, JCS_GRAYSCALE, grey));
    std::string error;
    auto image = Load("g.jpg", false, &error);
    ASSERT_TRUE(image) << error;
    // A solid grey survives compression exactly and is spread to red, green and blue with full
    // alpha.
    for (int i = 0; i < 16 * 8; ++i)
        ASSERT_EQ(image->mBits[i], 0xFF5A5A5Au) << i;

    const uint8_t cmyk[4] = {10, 20, 30, 40};
    Write("c.jpg", BuildJpeg(16, 8, 4, JCS_CMYK, cmyk));
    EXPECT_FALSE(Load("c.jpg", false, &error));
    // CMYK is refused with a message naming the file.
    EXPECT_NE(error.find("c.jpg: unsupported colour space"), std::string::npos) << error;
}

TEST_F(ImageLibTest, JpegRepeatingScansWithoutEndIsRefused)
{
    // Each scan is a pass over the whole image: at the size cap a file of
    // repeated 100-byte scans kept the reader busy for minutes.
    const uint8_t grey[1] = {0x40};
    const std::string base = BuildJpeg(16, 16, 1, JCS_GRAYSCALE, grey, true);
    // The last start-of-scan marker begins the final scan. That scan runs up to the two-byte end
    // marker, which is cut off here and added back after the copies.
    const size_t last = base.rfind("\xFF\xDA");
    ASSERT_NE(last, std::string::npos);
    const std::string scan = base.substr(last, base.size() - 2 - last);
    auto repeated = [&](int times)
    {
        std::string s = base.substr(0, base.size() - 2);
        for (int i = 0; i < times; ++i)
            s += scan;
        return s + "\xFF\xD9";
    };
    std::string error;
    Write("some.jpg", repeated(20));
    // Twenty repeated scans are still read; two hundred pass the limit named in the message.
    EXPECT_TRUE(Load("some.jpg", false, &error)) << error;
    Write("endless.jpg", repeated(200));
    EXPECT_FALSE(Load("endless.jpg", false, &error));
    EXPECT_NE(error.find("endless.jpg: more than 100 scans"), std::string::npos) << error;
}

TEST_F(ImageLibTest, HeadersBeyondTheSizeCapAreRefusedBeforeAllocation)
{
    auto small = MakeImage(8, 8, Gradient);
    std::string error;
    ASSERT_TRUE(ImageLib::WriteJpeg("small.jpg", small.get(), &error));
    std::string hugeJpeg = xetest::ReadFileBytes("small.jpg");
    // This is the baseline start-of-frame marker. Two bytes on come the length and one byte of
    // precision, so sof+5..6 hold the height and sof+7..8 the width, both big-endian.
    const size_t sof = hugeJpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // 28672 x 28672: within libjpeg's own limit, beyond ours.
    hugeJpeg[sof + 5] = hugeJpeg[sof + 7] = '\x70';
    hugeJpeg[sof + 6] = hugeJpeg[sof + 8] = '\0';

    GifSpec gif;
    gif.width = 40000;
    gif.height = 40000;
    gif.palette = {0, 0};
    gif.indices = {0};

    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"huge.png", PngHeaderOnly(20000, 20000)},
        {"wide.png", PngHeaderOnly(0x7FFFFFFF, 1)},
        {"huge.jpg", hugeJpeg},
        {"huge.gif", BuildGif(gif)},
        {"huge.tga", BuildTga(65535, 65535, 32, 0x28, {})},
    };
    for (const auto& c : cases)
    {
        Write(c.name, c.bytes);
        EXPECT_FALSE(Load(c.name, false, &error)) << c.name;
        // Each refusal starts with the file name and mentions a limit.
        EXPECT_EQ(error.rfind(std::string(c.name) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find("limit"), std::string::npos) << error;
    }
}

TEST_F(ImageLibTest, TruncatedAndCorruptFilesNameTheFile)
{
    auto image = MakeImage(160, 120, Pattern);
    std::string error;
    ASSERT_TRUE(ImageLib::WritePng("full.png", image.get(), &error));
    ASSERT_TRUE(ImageLib::WriteJpeg("full.jpg", image.get(), &error));
    const std::string png = xetest::ReadFileBytes("full.png");
    const std::string jpg = xetest::ReadFileBytes("full.jpg");
    GifSpec g;
    g.width = 64;
    g.height = 48;
    g.palette = {0x102030, 0x405060};
    g.indices.assign(64 * 48, 1);
    const std::string gif = BuildGif(g);
    std::vector<uint32_t> px(64 * 48, 0xFF0000FF);
    const std::string tga = BuildTga(64, 48, 32, 0x28, px);

    const struct
    {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"cut.png", png.substr(0, png.size() / 2), "Read Error at byte"},
        {"bad.png", "\x89PNX\r\n\x1a\n" + png.substr(8), "at byte"},
        {"empty.png", "", "at byte 0"},
        {"cut.jpg", jpg.substr(0, jpg.size() / 2), "the data ends after"},
        {"bad.jpg", "JFIF" + jpg, "Not a JPEG file"},
        {"empty.jpg", "", "Empty input file"},
        {"cut.gif", gif.substr(0, gif.size() / 2), "ends inside the image data"},
        {"head.gif", gif.substr(0, 15), "ends in the global colour table"},
        {"bad.gif", "GIF90a" + gif.substr(6), "not a GIF file"},
        {"cut.tga", tga.substr(0, tga.size() - 7), "the file ends at byte"},
        {"head.tga", tga.substr(0, 10), "header is cut short"},
    };
    for (const auto& c : cases)
    {
        Write(c.name, c.bytes);
        // Loading with alpha on also exercises the companion lookup on files that are broken.
        EXPECT_FALSE(Load(c.name, true, &error)) << c.name;
        EXPECT_EQ(error.rfind(std::string(c.name) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(ImageLibTest, WritersRefuseNothingAndMissingFolders)
{
    std::string error;
    // A null image is refused.
    EXPECT_FALSE(ImageLib::WritePng("x.png", nullptr, &error));
    auto image = MakeImage(2, 2, Pattern);
    EXPECT_FALSE(ImageLib::WritePng("no/such/folder/x.png", image.get(), &error));
    EXPECT_NE(error.find("no/such/folder/x.png"), std::string::npos);
    EXPECT_FALSE(ImageLib::WriteJpeg("no/such/folder/x.jpg", image.get(), &error));
    // A failed write creates none of the missing folders.
    EXPECT_FALSE(platform::FileExists("no"));
}

} // namespace
