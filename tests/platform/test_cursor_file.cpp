/*
 * Tests the cursor-file reader by building .cur files in memory with the tool-side CursorFile and
 * CursorBitmap writers, plus PNG entries encoded through libpng, then reading them back through
 * ReadCursorFile. Each read is checked for size, hot spot and ARGB pixels. The suites cover every
 * bit depth, the Windows meaning of the AND and XOR planes, alpha pictures, PNG entries and the
 * choice of entry by nearest size. Malformed files and every truncated prefix must fail with a
 * reason and leave the output cleared. The last tests load files from disk by a Windows-style path
 * and exercise Cursor creation and which cursor is shown.
 */
#include "platform/cursor.h"

#include "support/xe_test_support.h"

#include "../../tools/common/cursor_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace platform;

namespace
{

using xetool::CursorBitmap;
using xetool::CursorFile;

// Encodes a w by h picture, given as 0xAARRGGBB per pixel, into an in-memory PNG with libpng's
// simplified API.
std::string Png(int w, int h, const std::function<uint32_t(int, int)>& argb)
{
    // Filled as RGBA bytes, so 0x80102030 becomes 10 20 30 80.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint32_t c = argb(x, y);
            rgba.push_back(uint8_t(c >> 16));
            rgba.push_back(uint8_t(c >> 8));
            rgba.push_back(uint8_t(c));
            rgba.push_back(uint8_t(c >> 24));
        }
    // The simplified API needs the structure zeroed with its version set before use.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call, with a null buffer, only reports the size needed; EXPECT rather than ASSERT
    // because this helper returns a value.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
    std::string out(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, &out[0], &size, 0, rgba.data(), 0, nullptr));
    // Trims to the size the second call actually wrote.
    out.resize(size);
    return out;
}

bool Read(const std::string& file, CursorPixels& out, std::string* error)
{
    return ReadCursorFile(reinterpret_cast<const uint8_t*>(file.data()), file.size(), out, error);
}

// Row-major lookup; the size_t casts keep the index product out of int range.
uint32_t Px(const CursorPixels& c, int x, int y)
{
    return c.mPixels[size_t(y) * size_t(c.mWidth) + size_t(x)];
}

// What a pixel of the colour rgb shows with its AND bit.
uint32_t Masked(uint32_t rgb, bool screen)
{
    // The expected pixel for a bitmap entry. Without the AND bit it is the opaque colour. With it,
    // black shows the screen and any other colour inverts the screen, which the reader renders as
    // opaque black, so Masked(0xFFFFFF, true) is 0xFF000000.
    if (!screen)
        return 0xFF000000u | rgb;
    return rgb ? 0xFF000000u : 0u; // an inverting pixel is shown black
}

struct DepthCase
{
    int mBpp;
    int mPaletteSize; // 0 = the full palette for the depth
};

// Lets gtest print the parameter as "4 bpp" in test names and failures.
void PrintTo(const DepthCase& c, std::ostream* os)
{
    *os << c.mBpp << " bpp";
}

class CursorBitmapDepths : public ::testing::TestWithParam<DepthCase>
{
};

} // namespace

TEST_P(CursorBitmapDepths, ColoursMaskAndHotSpotComeThrough)
{
    const DepthCase c = GetParam();
    const int w = 32;
    const int h = 32;
    std::vector<uint32_t> palette;
    if (c.mBpp <= 8)
    {
        // A zero palette size means the full 1 << bpp entries. Entry 0 is black, 1 is white and
        // entry i is 0x102030 * i, so entry 4 is 0x4080C0. Cases 4/5 and 8/7 use short palettes.
        const int count = c.mPaletteSize ? c.mPaletteSize : 1 << c.mBpp;
        for (int i = 0; i < count; ++i)
            palette.push_back(i == 0 ? 0 : i == 1 ? 0xFFFFFF : 0x102030u * uint32_t(i));
    }
    const uint32_t entries = uint32_t(palette.size());
    auto rgbAt = [&](int x, int y) -> uint32_t
    {
        if (c.mBpp <= 8)
            return palette[size_t(x + 3 * y) % entries];
        // Direct depths encode the position: red is x*8, green is y*8 and blue is x^y, so (31,31)
        // gives 0xF8F800.
        return (uint32_t(x * 8) << 16) | (uint32_t(y * 8) << 8) | uint32_t((x ^ y) & 0xFF);
    };
    auto value = [&](int x, int y) -> uint32_t
    {
        if (c.mBpp <= 8)
            return uint32_t(x + 3 * y) % entries;
        return rgbAt(x, y); // alpha 0: the mask decides
    };
    // Every third diagonal is masked; at (0,0) that meets palette entry 0, black, so the pixel
    // shows the screen.
    auto mask = [](int x, int y) { return (x + y) % 3 == 0; };
    // Only the middle entry is 32 by 32.
    const std::string file =
        CursorFile({{16, 16, 1, 1, CursorBitmap(16, 16, c.mBpp, palette, value, mask)},
                    {32, 32, 11, 4, CursorBitmap(w, h, c.mBpp, palette, value, mask)},
                    {48, 48, 2, 2, CursorBitmap(48, 48, c.mBpp, palette, value, mask)}});

    CursorPixels out;
    std::string error;
    ASSERT_TRUE(Read(file, out, &error)) << error;
    ASSERT_EQ(out.mWidth, w);
    ASSERT_EQ(out.mHeight, h);
    // The hot spot comes from the chosen entry's directory record, not from the other two entries.
    EXPECT_EQ(out.mHotX, 11);
    EXPECT_EQ(out.mHotY, 4);
    // Every bad pixel is counted, but only the first four are reported, to keep a broken depth
    // from flooding the log.
    int mismatches = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Px(out, x, y) != Masked(rgbAt(x, y), mask(x, y)) && ++mismatches < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << Px(out, x, y)
                              << " wanted " << Masked(rgbAt(x, y), mask(x, y));
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, CursorBitmapDepths,
                         ::testing::Values(DepthCase{1, 0}, DepthCase{4, 0}, DepthCase{4, 5},
                                           DepthCase{8, 0}, DepthCase{8, 7}, DepthCase{24, 0},
                                           DepthCase{32, 0}));

TEST(CursorFile, MonochromeKeepsTheWindowsMeaningOfTheTwoPlanes)
{
    // One row of a 1-bit file with a black and white palette: screen,
    // black, white, inverting.
    const std::vector<uint32_t> bw = {0x000000, 0xFFFFFF};
    // In column order the four pixels are screen (AND 1, XOR 0), black, white and inverting (AND
    // 1, XOR 1).
    const bool ands[4] = {true, false, false, true};
    const uint32_t xors[4] = {0, 0, 1, 1};
    const std::string file = CursorFile({{4, 1, 0, 0,
                                          CursorBitmap(
                                              4, 1, 1, bw, [&](int x, int) { return xors[x]; },
                                              [&](int x, int) { return ands[x]; })}});
    CursorPixels out;
    std::string error;
    ASSERT_TRUE(Read(file, out, &error)) << error;
    // The inverting pixel reads back as opaque black, as Masked gives.
    const std::vector<uint32_t> want = {0x00000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u};
    EXPECT_EQ(out.mPixels, want);

    // The same in the system's plane layout, rows padded to 16 bits: a 20
    // pixel wide picture has 4 bytes a row.
    EXPECT_EQ(MonochromeStride(20), 4u);
    EXPECT_EQ(MonochromeStride(32), 4u);
    // Rows are padded to 16 bits, so 33 pixels need three 16-bit words, which is 6 bytes.
    EXPECT_EQ(MonochromeStride(33), 6u);
    // Bits run from the most significant bit first. 0x90 sets AND for pixels 0 and 3, and 0x30
    // sets XOR for pixels 2 and 3. In the second row, byte 6 holds pixels 16 to 23, and 0x10 marks
    // pixel 19.
    uint8_t andPlane[8] = {0x90, 0, 0, 0, 0, 0, 0x10, 0};
    uint8_t xorPlane[8] = {0x30, 0, 0, 0, 0, 0, 0x00, 0};
    const std::vector<uint32_t> argb = MonochromeToArgb(andPlane, xorPlane, 20, 2);
    ASSERT_EQ(argb.size(), 40u);
    EXPECT_EQ(argb[0], 0x00000000u); // AND 1, XOR 0
    EXPECT_EQ(argb[1], 0xFF000000u); // AND 0, XOR 0
    EXPECT_EQ(argb[2], 0xFFFFFFFFu); // AND 0, XOR 1
    EXPECT_EQ(argb[3], 0xFF000000u); // AND 1, XOR 1
    // The second row starts 4 bytes in: its pixel 19 shows the screen.
    EXPECT_EQ(argb[20 + 19], 0x00000000u);
    EXPECT_EQ(argb[20 + 11], 0xFF000000u);
}

TEST(CursorFile, AlphaPicturesNeedNoMaskAndPngEntriesAreDecoded)
{
    auto argb = [](int x, int y)
    { return (uint32_t(x * 8) << 24) | (uint32_t(y * 8) << 8) | 0x40u; };
    // 32 bits with alpha: the mask is ignored, and may even be missing.
    const std::string withAlpha =
        CursorFile({{32, 32, 3, 5,
                     CursorBitmap(
                         32, 32, 32, {}, argb, [](int, int) { return true; }, false)}});
    CursorPixels out;
    std::string error;
    ASSERT_TRUE(Read(withAlpha, out, &error)) << error;
    // Column 0 has alpha 0, and its colour still comes back unchanged: the all-true mask is not
    // applied.
    EXPECT_EQ(Px(out, 0, 7), argb(0, 7));
    EXPECT_EQ(Px(out, 31, 31), argb(31, 31));

    // A PNG entry beside a bitmap of another size; the 24 by 24 one is the
    // nearest to 32.
    const std::string png = Png(24, 24, argb);
    // The reader takes the 24 by 24 PNG because its distance from 32 is 8, against 16 for the 48
    // by 48 bitmap.
    const std::string file = CursorFile(
        {{48, 48, 0, 0, CursorBitmap(48, 48, 32, {}, argb, [](int, int) { return false; })},
         {24, 24, 12, 30, png}});
    ASSERT_TRUE(Read(file, out, &error)) << error;
    ASSERT_EQ(out.mWidth, 24);
    ASSERT_EQ(out.mHeight, 24);
    EXPECT_EQ(out.mHotX, 12);
    // The entry's hot spot of 30 is clamped to height - 1, which is 23.
    EXPECT_EQ(out.mHotY, 23); // a hot spot past the picture is pulled inside
    EXPECT_EQ(Px(out, 5, 9), argb(5, 9));
    EXPECT_EQ(Px(out, 23, 0), argb(23, 0));
}

namespace
{

struct BadCase
{
    const char* mName;
    std::string mFile;
    const char* mReason; // part of the error text
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.mName;
}

// A valid 8-bit picture whose header field at offset is replaced.
std::string PatchedBitmap(size_t offset, uint32_t value)
{
    // Writes value as four little-endian bytes at offset, over whatever fields span them. The bad
    // cases name these offsets: width at 4, height at 8, depth at 14, compression at 16, palette
    // count at 32.
    std::string b = CursorBitmap(
        32, 32, 8, std::vector<uint32_t>(256, 0x808080), [](int, int) { return 1u; },
        [](int, int) { return false; });
    for (int i = 0; i < 4; ++i)
        b[offset + size_t(i)] = char(value >> (8 * i));
    return b;
}

std::string WithEntryField(std::string file, size_t field, uint32_t value)
{
    // The 6-byte file header comes first, so field is an offset inside the first directory entry.
    // The cases use 8 for the data size and 12 for the data offset.
    for (int i = 0; i < 4; ++i)
        file[6 + field + size_t(i)] = char(value >> (8 * i));
    return file;
}

std::vector<BadCase> BadCases()
{
    const auto none = [](int, int) { return false; };
    const auto one = [](int, int) { return 1u; };
    // The valid base that the cut and patched cases start from.
    const std::string good = CursorFile({{32, 32, 0, 0, PatchedBitmap(0, 40)}});
    const std::string eight = CursorBitmap(32, 32, 8, std::vector<uint32_t>(256, 0), one, none);
    std::string junkPng = Png(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    // Overwrites bytes 20 to 39 and leaves the PNG signature intact.
    junkPng.replace(20, 20, std::string(20, 'x'));
    // PixelsCut keeps the 40-byte header, the 1024-byte palette and only 500 of the 1024 pixel
    // bytes. MaskMissing drops 64 of the 128 mask bytes.
    return {
        {"Empty", "", "truncated"},
        {"HeaderOnly", good.substr(0, 5), "truncated"},
        {"IconFile", CursorFile({{32, 32, 0, 0, eight}}, 1), "icon"},
        {"WrongType", CursorFile({{32, 32, 0, 0, eight}}, 7), "not a cursor"},
        {"NoPictures", CursorFile({}), "without pictures"},
        {"DirectoryCut", good.substr(0, 6 + 10), "truncated cursor directory"},
        {"DataCut", good.substr(0, good.size() - 1), "outside"},
        {"OffsetPastEnd", WithEntryField(good, 12, 0xFFFFFFF0u), "outside"},
        {"HugeSize", WithEntryField(good, 8, 0xFFFFFFFFu), "outside"},
        {"HeaderCut", CursorFile({{32, 32, 0, 0, eight.substr(0, 20)}}), "truncated bitmap header"},
        {"HeaderSizeHuge", CursorFile({{32, 32, 0, 0, PatchedBitmap(0, 0x7FFFFFFF)}}), "header"},
        {"WidthHuge", CursorFile({{32, 32, 0, 0, PatchedBitmap(4, 100000)}}), "cursor size"},
        {"WidthNegative", CursorFile({{32, 32, 0, 0, PatchedBitmap(4, 0xFFFFFFE0u)}}),
         "cursor size"},
        {"HeightHuge", CursorFile({{32, 32, 0, 0, PatchedBitmap(8, 0x7FFFFFFF)}}), "cursor size"},
        {"HeightNegative", CursorFile({{32, 32, 0, 0, PatchedBitmap(8, 0xFFFFFFC0u)}}),
         "cursor size"},
        {"Depth16", CursorFile({{32, 32, 0, 0, PatchedBitmap(14, 16)}}), "depth"},
        {"Compressed", CursorFile({{32, 32, 0, 0, PatchedBitmap(16, 1)}}), "compressed"},
        {"PaletteTooBig", CursorFile({{32, 32, 0, 0, PatchedBitmap(32, 300)}}), "palette"},
        {"PixelsCut", CursorFile({{32, 32, 0, 0, eight.substr(0, 40 + 1024 + 500)}}),
         "truncated bitmap pixels"},
        {"MaskMissing", CursorFile({{32, 32, 0, 0, eight.substr(0, eight.size() - 64)}}),
         "truncated mask"},
        {"DamagedPng", CursorFile({{8, 8, 0, 0, junkPng}}), "PNG"},
        {"PngTooLarge", CursorFile({{0, 2, 0, 0, Png(300, 2, one)}}), "cursor size"},
    };
}

class BadCursorFiles : public ::testing::TestWithParam<BadCase>
{
};

} // namespace

// A preset width checks that a failed read resets the output rather than leaving stale values.
TEST_P(BadCursorFiles, GiveNoPixelsAndAReason)
{
    CursorPixels out;
    out.mWidth = 7;
    std::string error;
    EXPECT_FALSE(Read(GetParam().mFile, out, &error));
    EXPECT_NE(error.find(GetParam().mReason), std::string::npos) << error;
    EXPECT_EQ(out.mWidth, 0);
    EXPECT_TRUE(out.mPixels.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCursorFiles, ::testing::ValuesIn(BadCases()),
                         [](const ::testing::TestParamInfo<BadCase>& i)
                         { return std::string(i.param.mName); });

// Every prefix shorter than the whole file must fail, including length 0, with a null error
// pointer accepted.
TEST(CursorFile, EveryCutOfAFileIsRefused)
{
    const std::string file = CursorFile(
        {{32, 32, 1, 1,
          CursorBitmap(
              32, 32, 4, std::vector<uint32_t>(16, 0x123456),
              [](int x, int) { return uint32_t(x % 16); }, [](int, int) { return false; })}});
    CursorPixels out;
    ASSERT_TRUE(Read(file, out, nullptr));
    for (size_t n = 0; n < file.size(); ++n)
        ASSERT_FALSE(Read(file.substr(0, n), out, nullptr)) << n;
}

TEST(CursorFile, FilesOnDiskNameThemselvesInErrors)
{
    xetest::TempDir dir;
    const std::string good = CursorFile({{32, 32, 2, 3,
                                          CursorBitmap(
                                              32, 32, 24, {}, [](int, int) { return 0x00FF00u; },
                                              [](int, int) { return false; })}});
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "Win_Mouse_Hand.cur", good));
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "broken.cur", good.substr(0, 30)));

    CursorPixels out;
    std::string error;
    // Windows separators and another case find the file.
    ASSERT_TRUE(LoadCursorFile(dir.Path() + "\\win_mouse_hand.cur", out, &error)) << error;
    EXPECT_EQ(Px(out, 4, 4), 0xFF00FF00u);
    EXPECT_EQ(out.mHotY, 3);

    const std::string missing = dir / "nothing.cur";
    EXPECT_FALSE(LoadCursorFile(missing, out, &error));
    // rfind at position 0 tests that the error begins with the path followed by ": ".
    EXPECT_EQ(error.rfind(missing + ": ", 0), 0u) << error;
    EXPECT_FALSE(LoadCursorFile(dir / "broken.cur", out, &error));
    EXPECT_NE(error.find("broken.cur: "), std::string::npos) << error;
}

TEST(Cursors, ColourCursorsShowAndTheArrowReplacesOneDestroyedWhileShown)
{
    CursorPixels pixels;
    pixels.mWidth = 2;
    pixels.mHeight = 2;
    // The hot spot of 5 lies outside the 2-pixel width.
    pixels.mHotX = 5; // pulled inside
    pixels.mPixels = {0xFF000000u, 0u, 0u, 0xFFFFFFFFu};
    std::string error;
    std::unique_ptr<Cursor> cursor = Cursor::CreateColor(pixels, &error);
    ASSERT_TRUE(cursor) << error;
    ShowCursor(cursor.get());
    EXPECT_EQ(ShownCursor(), cursor.get());
    // Destroying the shown cursor makes the system arrow the shown one.
    cursor.reset();
    EXPECT_EQ(ShownCursor(), Cursor::System(SystemCursor::Arrow));
    // System hands back the same object on each call.
    EXPECT_EQ(Cursor::System(SystemCursor::Wait), Cursor::System(SystemCursor::Wait));
    ShowCursor(nullptr);
    EXPECT_EQ(ShownCursor(), nullptr);

    // Three pixels for a 2 by 2 picture must be refused.
    pixels.mPixels.pop_back();
    EXPECT_FALSE(Cursor::CreateColor(pixels, &error));
    EXPECT_FALSE(Cursor::FromFile("/nonexistent/pointer.cur", &error));
    EXPECT_NE(error.find("/nonexistent/pointer.cur"), std::string::npos);
}
