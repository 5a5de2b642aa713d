// The developer keys' reports: the memory each image form is charged, the
// video statistics text, and the image dump's page, pictures, thumbnails and
// folder handling.

#include "app_harness.h"

#include "app/core/xe_common.h"
#include "app/framework/xe_app_debug.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_texture_pieces.h"
#include "resources/xe_image_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace FrameworkX;
namespace fs = std::filesystem;

namespace
{

// Width x height pixels, each a different opaque colour.
std::unique_ptr<MemoryImage> Picture(LumoAppBase& app, int width, int height, uint32_t seed = 0)
{
    auto image = std::make_unique<MemoryImage>(&app);
    // The pixel count is multiplied in size_t, so large sizes do not overflow int. The product
    // wraps to 32 bits and is shifted right by 8 so it fits under the 0xFF alpha byte. The seed
    // shifts the sequence, so pictures of equal size get different pixels.
    std::vector<uint32_t> bits(size_t(width) * height);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = 0xFF000000u | uint32_t(i * 2654435761u + seed) >> 8;
    image->SetBits(bits.data(), width, height, true);
    return image;
}

TEST(ImageMemory, EachFormIsChargedItsBytes)
{
    xetest::TestApp app;
    NativeDisplay display = NativeDisplay::Format8888();
    // Four colours: the palette stands in for the pixels.
    auto palettised = std::make_unique<MemoryImage>(&app);
    // 20 x 10 = 200 pixels. Every fourth pixel is half-alpha red; the rest are green with a low
    // byte of 0, 1 or 2.
    std::vector<uint32_t> bits(20 * 10);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = i % 4 == 0 ? 0x80FF0000u : 0xFF00FF00u + uint32_t(i % 3);
    palettised->SetBits(bits.data(), 20, 10, true);
    // The later forms are measured on the palettised image, so palettising must succeed.
    ASSERT_TRUE(palettised->Palletize());
    palettised->GetNativeAlpha(&display);
    palettised->GetRLAlpha();
    ImageMemoryUse use = MeasureImageMemory(palettised.get());
    // Two hundred one-byte indices plus a 1024-byte palette.
    EXPECT_EQ(use.mPalettised, 200 + 1024);
    EXPECT_EQ(use.mNativeAlpha, 1024) << "one native entry per palette colour, not per pixel";
    EXPECT_EQ(use.mRLAlpha, 200);
    // The plain bits may or may not be kept after palettising; when kept they are 200 pixels at 4
    // bytes, 800.
    EXPECT_EQ(use.mBits, palettised->mBits ? 800 : 0);
    EXPECT_FALSE(use.mHasTexture);
    // Bits plus 1224 palettised, 1024 native and 200 run-length bytes.
    EXPECT_EQ(use.Total(), use.mBits + 1224 + 1024 + 200);

    auto plain = Picture(app, 20, 10);
    // One half-alpha pixel makes the image no longer opaque. MarkBitsChanged makes the native form
    // built next see that pixel.
    plain->GetBits()[0] = 0x80FF0000u;
    plain->MarkBitsChanged();
    plain->GetNativeAlpha(&display);
    use = MeasureImageMemory(plain.get());
    EXPECT_EQ(use.mBits, 800);
    // The non-opaque native form is a full copy: 200 pixels at 4 bytes.
    EXPECT_EQ(use.mNativeAlpha, 800);
    EXPECT_EQ(use.mPalettised, 0);
    EXPECT_EQ(use.Total(), 1600);
    // Opaque, the pixels are their own native form: charged once.
    auto opaque = Picture(app, 20, 10);
    opaque->GetNativeAlpha(&display);
    use = MeasureImageMemory(opaque.get());
    EXPECT_EQ(use.mNativeAlpha, 0);
    EXPECT_EQ(use.Total(), 800);
    // The keyed copies' spans count with the alpha runs: one span in each
    // of the 10 rows, 4 bytes a span and a row start (one more than rows).
    plain->GetKeySpans();
    EXPECT_EQ(MeasureImageMemory(plain.get()).mRLAlpha, 10 * 4 + 11 * 4);
}

TEST(VideoStats, TextGivesTheTestResultAndGroupsNumbers)
{
    VideoStats none;
    none.mImages = 3;
    none.mSounds = 2;
    EXPECT_EQ(FormatVideoStats(none),
              "3D-Mode is Off (3D is Unsupported on this system)\r\n\r\n"
              "Num Images: 3\r\nNum Sounds: 2\r\n"
              "Video Memory: 0/0 KB\r\nTexture Memory: 0 KB\r\n"
              "A8R8G8B8: 0 - 0 KB\r\nA4R4G4B4: 0 - 0 KB\r\nR5G6B5: 0 - 0 KB\r\n"
              "Palette8: 0 - 0 KB\r\n");

    VideoStats busy;
    busy.m3DActive = true;
    busy.m3DSupport = "Recommended";
    busy.mImages = 1234;
    // 3 GiB total and 1 GiB free give the expected 2,097,152 used of 3,145,728 KB. Used is total
    // minus free.
    busy.mVideoMemoryTotal = int64_t(3) << 30;
    busy.mVideoMemoryFree = int64_t(1) << 30;
    busy.mTextureBytes = 5000LL * 1024;
    // Index 0 is reported as A8R8G8B8 and index 3 as Palette8.
    busy.mFormatCount[0] = 7;
    busy.mFormatBytes[0] = 1234567LL * 1024;
    busy.mFormatCount[3] = 1;
    // 1023 bytes is shown as 0 KB: the KB figure is rounded down.
    busy.mFormatBytes[3] = 1023;
    const std::string text = FormatVideoStats(busy);
    EXPECT_NE(text.find("3D-Mode is On (3D is Recommended on this system)\r\n"), std::string::npos);
    EXPECT_NE(text.find("Num Images: 1234\r\n"), std::string::npos) << "counts are plain";
    EXPECT_NE(text.find("Video Memory: 2,097,152/3,145,728 KB\r\n"), std::string::npos)
        << "sizes past the range of int";
    EXPECT_NE(text.find("Texture Memory: 5,000 KB\r\n"), std::string::npos);
    EXPECT_NE(text.find("A8R8G8B8: 7 - 1,234,567 KB\r\n"), std::string::npos);
    EXPECT_NE(text.find("Palette8: 1 - 0 KB\r\n"), std::string::npos);
}

TEST(ImageDump, ThumbnailSamplesCellCentres)
{
    std::vector<uint32_t> thumb(64 * 64);
    const uint32_t one = 0xFF123456u;
    // A 1 x 1 source fills all 64 x 64 cells with its single pixel.
    MakeDumpThumbnail(&one, 1, 1, thumb.data());
    EXPECT_EQ(std::count(thumb.begin(), thumb.end(), one), 64 * 64);

    std::vector<uint32_t> big(640 * 480);
    // Each pixel holds its own index, so a thumbnail value reads back as y * 640 + x.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint32_t(i);
    MakeDumpThumbnail(big.data(), 640, 480, thumb.data());
    // Cells are 640 / 64 = 10 wide and 480 / 64 = 7.5 high. The centre of cell (63, 63) is x = 630
    // + 5 = 635 and y = 472.5 + 3.75, truncated to 476.
    EXPECT_EQ(thumb[0], 3u * 640 + 5) << "cell (0, 0) takes pixel (5, 3)";
    EXPECT_EQ(thumb[63 * 64 + 63], 476u * 640 + 635);
}

class ImageDumpFolder : public ::testing::Test
{
protected:
    // The dump is written under the app data directory, so pointing it at the temporary folder
    // keeps every file inside the test. The destructor clears it again.
    ImageDumpFolder() { SetAppDataDirectory(mData.Path()); }
    ~ImageDumpFolder() override { SetAppDataDirectory(""); }

    std::string Page() { return xetest::ReadFileBytes(mData / "_dump/imagelist.html"); }

    xetest::TempDir mData;
    // Declared after mData, so the application goes before the temporary folder is removed.
    xetest::TestApp mApp;
};

TEST_F(ImageDumpFolder, ListsEveryImageLargestFirstWithItsFiles)
{
    auto wide = Picture(mApp, 20, 10, 1);
    auto tieA = Picture(mApp, 10, 10, 2);
    auto tieB = Picture(mApp, 10, 10, 3);
    auto dot = Picture(mApp, 1, 1, 4);
    // The characters <, > and & in the path test the page's HTML escaping.
    dot->mFilePath = "images/<b>&co.png";
    // Texture data of a known and an unknown format, owned here.
    TexturePieceSet known(nullptr), unknown(nullptr);
    // Format 4 is expected to be named R5G6B5; format 3 is expected to get an empty name.
    known.mFormat = 4;
    known.mTextureBytes = 4096;
    unknown.mFormat = 3;
    unknown.mTextureBytes = 2048;
    tieA->mTextureData = &known;
    auto odd = Picture(mApp, 2, 2, 5);
    odd->mTextureData = &unknown;

    mApp.DumpImages();
    // The piece sets are locals declared after tieA and odd, so they are destroyed before those
    // images. Clearing the pointers here keeps the images from holding them afterwards.
    tieA->mTextureData = nullptr;
    odd->mTextureData = nullptr;
    const std::string page = Page();
    ASSERT_FALSE(page.empty());

    // The rows in page order: the size cell of each.
    std::vector<MemoryImage*> all;
    mApp.GetImageRegistry().ForEach([&](MemoryImage* i) { all.push_back(i); });
    // Each capture holds the width, the height and the comma-grouped byte total of one row.
    const std::regex sizeCell("<TD ALIGN=RIGHT>(\\d+) x (\\d+)<BR>([\\d,]+) bytes</TD>\r\n");
    std::vector<std::string> sizes;
    for (std::sregex_iterator it(page.begin(), page.end(), sizeCell), end; it != end; ++it)
        sizes.push_back((*it)[1].str() + "x" + (*it)[2].str() + " " + (*it)[3].str());
    // One row per registry image, including any image the application holds itself.
    ASSERT_EQ(sizes.size(), all.size()) << "every image of the registry is listed";
    // 20x10: 800 bits; tieA: 400 + 4096 texture; odd 16 + 2048; tieB 400; dot 4.
    const size_t a = page.find("4,496 bytes"), w = page.find("20 x 10<BR>800 bytes"),
                 o = page.find("2,064 bytes"), b = page.find("10 x 10<BR>400 bytes"),
                 d = page.find("1 x 1<BR>4 bytes");
    ASSERT_NE(d, std::string::npos);
    EXPECT_TRUE(a < o && o < w && w < b && b < d) << page;

    // Cells: the texture formats, absent parts, the escaped path, totals.
    EXPECT_NE(page.find("<TD>Texture<BR>R5G6B5<BR>4,096</TD>"), std::string::npos);
    EXPECT_NE(page.find("<TD>Texture<BR><BR>2,048</TD>"), std::string::npos) << "unknown format";
    // The escaped path appears, and the raw form must appear nowhere.
    EXPECT_NE(page.find("<TD>images/&lt;b&gt;&amp;co.png</TD>"), std::string::npos);
    EXPECT_EQ(page.find("<b>&co"), std::string::npos);
    // The wide picture's row: 800 bytes of bits, then empty palette, surface and texture cells.
    EXPECT_NE(page.find("<TD>mBits<BR>800</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n"
                        "<TD>&nbsp;</TD>\r\n"),
              std::string::npos)
        << "no palette, no surface, no texture";
    EXPECT_NE(page.find("<TD>Totals</TD>\r\n"), std::string::npos);
    EXPECT_NE(page.rfind("</TABLE></CENTER></BODY></HTML>\r\n"), std::string::npos);
    // Every line ends in CR LF, the date's (asctime's own LF) too.
    for (size_t lf = page.find('\n'); lf != std::string::npos; lf = page.find('\n', lf + 1))
        ASSERT_TRUE(lf > 0 && page[lf - 1] == '\r') << "a bare LF at " << lf << " in " << page;
    // The page opens with a date in the fixed asctime layout "Www Mmm dd hh:mm:ss yyyy".
    EXPECT_TRUE(
        std::regex_search(page, std::regex("^<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=\\+2>"
                                           "<B>\\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d "
                                           "\\d{4}\r\n</B></FONT><BR>\r\n")))
        << page.substr(0, 120);

    // Each row's picture and thumbnail; the dot's thumbnail is all its pixel.
    for (size_t k = 0; k < sizes.size(); ++k)
    {
        // The files are numbered with four digits in the same order as the page's rows.
        EXPECT_TRUE(platform::FileExists(mData / FormatString("_dump/img%04d.png", int(k))));
        EXPECT_TRUE(platform::FileExists(mData / FormatString("_dump/thumb%04d.jpg", int(k))));
    }
    // The nearest "HREF=img" before the dot's size cell links to the dot's picture. The 8 skips
    // that text to reach the four-digit row number.
    const int dotRow = std::stoi(page.substr(page.rfind("HREF=img", d) + 8, 4));
    std::unique_ptr<ImageLib::Image> png(
        ImageLib::ReadPng(mData / FormatString("_dump/img%04d.png", dotRow)));
    ASSERT_TRUE(png);
    ASSERT_EQ(png->mWidth, 1);
    // The PNG keeps the pixel exactly.
    EXPECT_EQ(png->mBits[0], dot->GetBits()[0]);
    std::unique_ptr<ImageLib::Image> jpg(
        ImageLib::ReadJpeg(mData / FormatString("_dump/thumb%04d.jpg", dotRow)));
    ASSERT_TRUE(jpg);
    EXPECT_EQ(jpg->mWidth, 64);
    EXPECT_EQ(jpg->mHeight, 64);
    const uint32_t want = dot->GetBits()[0];
    // The JPEG is lossy, so the first and last thumbnail pixels are compared per channel within 3.
    for (int i : {0, 64 * 64 - 1})
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int(jpg->mBits[i] >> shift & 0xFF), int(want >> shift & 0xFF), 3);

    // Equal totals keep the registry's order.
    auto twins = Picture(mApp, 3, 3, 6);
    auto twin2 = Picture(mApp, 3, 3, 7);
    // The two twins are collected in registry order, so naming them "first" and "second" does not
    // depend on the order in which they were made.
    std::vector<MemoryImage*> order;
    mApp.GetImageRegistry().ForEach(
        [&](MemoryImage* i)
        {
            if (i == twins.get() || i == twin2.get())
                order.push_back(i);
        });
    order[0]->mFilePath = "first";
    order[1]->mFilePath = "second";
    mApp.DumpImages();
    const std::string again = Page();
    ASSERT_NE(again.find("<TD>second</TD>"), std::string::npos);
    // Both totals are 36, and the row for "first" still comes before the row for "second".
    EXPECT_LT(again.find("<TD>first</TD>"), again.find("<TD>second</TD>"));
}

TEST_F(ImageDumpFolder, OldDumpGoesWithoutFollowingLinks)
{
    const std::string outside = mData / "outside";
    // The folder outside the dump must survive whatever is done to links that point at it.
    fs::create_directories(outside + "/inner");
    ASSERT_TRUE(xetest::WriteFileBytes(outside + "/keep.txt", "keep"));
    const std::string dump = mData / "_dump";
    fs::create_directories(dump + "/sub");
    ASSERT_TRUE(xetest::WriteFileBytes(dump + "/foreign.txt", "x"));
    ASSERT_TRUE(xetest::WriteFileBytes(dump + "/sub/img9999.png", "x"));
    // One file link and one folder link inside the old dump lead to the outside folder.
    fs::create_symlink(outside + "/keep.txt", dump + "/filelink");
    fs::create_directory_symlink(outside, dump + "/sub/dirlink");
    auto image = Picture(mApp, 4, 4);

    // The old contents of the dump folder are removed before the new dump is written.
    mApp.DumpImages();
    EXPECT_TRUE(fs::is_directory(dump));
    for (const char* gone : {"foreign.txt", "sub", "filelink"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(dump + "/" + gone))) << gone;
    EXPECT_EQ(xetest::ReadFileBytes(outside + "/keep.txt"), "keep");
    EXPECT_TRUE(fs::is_directory(outside + "/inner"));
    EXPECT_FALSE(Page().empty());

    // "_dump" itself a link: the link goes, a real folder takes its place.
    fs::remove_all(dump);
    // The dump folder is now itself a link to the outside folder.
    fs::create_directory_symlink(outside, dump);
    mApp.DumpImages();
    EXPECT_FALSE(fs::is_symlink(dump));
    EXPECT_TRUE(fs::is_directory(dump));
    EXPECT_FALSE(Page().empty());
    EXPECT_EQ(xetest::ReadFileBytes(outside + "/keep.txt"), "keep");
    // Nothing was written through the link: the new page went into the new real folder.
    EXPECT_FALSE(fs::exists(outside + "/imagelist.html")) << "nothing written through the link";
}

} // namespace
