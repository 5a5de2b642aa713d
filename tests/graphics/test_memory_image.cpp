#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_texture_pieces.h"

#include "../support/xe_surface_screen.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

using Pixels = std::vector<uint32_t>;

class MemoryImageTest : public ::testing::Test
{
protected:
    DefaultImageRegistryHost mHost;

    std::unique_ptr<MemoryImage> Make(int w, int h, const Pixels& pixels)
    {
        auto img = std::make_unique<MemoryImage>(&mHost);
        img->SetBits(pixels.data(), w, h, true);
        return img;
    }

    static Pixels BitsOf(MemoryImage& img)
    {
        const uint32_t* bits = img.GetBits();
        return Pixels(bits, bits + size_t(img.mWidth) * img.mHeight);
    }

    static std::vector<int> Bytes(const uint8_t* p, size_t n)
    {
        return p ? std::vector<int>(p, p + n) : std::vector<int>();
    }
};

Pixels AlphaRow(const std::vector<int>& alphas)
{
    Pixels p;
    for (int a : alphas)
        p.push_back(uint32_t(a) << 24 | 0x336699);
    return p;
}

// The run-length table must describe the pixels whichever form holds them.
TEST_F(MemoryImageTest, RunLengthAlphaRowsInEveryForm)
{
    struct Case
    {
        const char* name;
        int w, h;
        std::vector<int> alphas;
        std::vector<int> expected;
    };
    std::vector<int> long300(300, 255), runs300;
    for (int i = 0; i < 46; ++i)
        runs300.push_back(255);
    for (int i = 254; i >= 1; --i)
        runs300.push_back(i);
    const std::vector<Case> cases = {
        {"classes 0 0 255 128 128", 5, 1, {0, 0, 255, 128, 128}, {2, 1, 1, 2, 1}},
        {"mid alphas are one class", 4, 1, {1, 254, 128, 0}, {3, 2, 1, 1}},
        {"runs stop at the row end", 2, 2, {255, 255, 255, 255}, {2, 1, 2, 1}},
        {"one pixel wide", 1, 3, {0, 255, 7}, {1, 1, 1}},
        {"run of 300 caps at 255", 300, 1, long300, runs300},
    };
    for (const Case& c : cases)
    {
        auto img = Make(c.w, c.h, AlphaRow(c.alphas));
        const size_t n = size_t(c.w) * c.h;
        EXPECT_EQ(Bytes(img->GetRLAlpha(), n), c.expected) << c.name << " (bits)";

        img->MarkBitsChanged();
        ASSERT_TRUE(img->Palletize());
        EXPECT_EQ(Bytes(img->GetRLAlpha(), n), c.expected) << c.name << " (palette)";

        img->GetBits();
        img->MarkBitsChanged();
        img->DropBits();
        ASSERT_EQ(img->mBits, nullptr);
        EXPECT_EQ(Bytes(img->GetRLAlpha(), n), c.expected) << c.name << " (native only)";
    }
}

// Each row's spans as "x+count" separated by spaces, rows by "|".
std::string SpansText(const KeySpans* spans)
{
    if (!spans)
        return "none";
    std::string text;
    for (size_t row = 0; row + 1 < spans->mRowStart.size(); ++row)
    {
        if (row > 0)
            text += "|";
        for (uint32_t i = spans->mRowStart[row]; i < spans->mRowStart[row + 1]; ++i)
            text += (i > spans->mRowStart[row] ? " " : "") + std::to_string(spans->mSpans[i].mX) +
                    "+" + std::to_string(spans->mSpans[i].mCount);
    }
    return text;
}

// The keyed copies trust the spans blindly: every pixel that is not clear
// must lie in one, whichever form holds the pixels, and none may be stale.
TEST_F(MemoryImageTest, KeySpansCoverEveryPixelThatIsNotClear)
{
    struct Case
    {
        const char* name;
        int w, h;
        std::vector<int> alphas;
        const char* expected;
    };
    std::vector<int> long300(300, 255);
    long300[299] = 0;
    const std::vector<Case> cases = {
        {"translucent pixels are shown", 5, 1, {0, 0, 255, 128, 0}, "2+2"},
        {"spans at both ends", 4, 1, {255, 0, 0, 1}, "0+1 3+1"},
        {"clear and full rows", 3, 3, {0, 0, 0, 255, 255, 255, 0, 255, 0}, "|0+3|1+1"},
        {"a span is not cut at 255", 300, 1, long300, "0+299"},
    };
    for (const Case& c : cases)
    {
        auto img = Make(c.w, c.h, AlphaRow(c.alphas));
        EXPECT_EQ(SpansText(img->GetKeySpans()), c.expected) << c.name << " (bits)";

        img->MarkBitsChanged();
        EXPECT_EQ(img->mKeySpans, nullptr) << c.name;
        ASSERT_TRUE(img->Palletize());
        EXPECT_EQ(SpansText(img->GetKeySpans()), c.expected) << c.name << " (palette)";

        img->GetBits();
        img->MarkBitsChanged();
        img->DropBits();
        ASSERT_EQ(img->mBits, nullptr);
        EXPECT_EQ(SpansText(img->GetKeySpans()), c.expected) << c.name << " (native only)";
    }

    // Changed pixels give new spans.
    auto img = Make(4, 1, AlphaRow({255, 255, 0, 0}));
    EXPECT_EQ(SpansText(img->GetKeySpans()), "0+2");
    img->GetBits()[3] = 0xFF000000;
    img->MarkBitsChanged();
    EXPECT_EQ(SpansText(img->GetKeySpans()), "0+2 3+1");

    // Wider than a span can say: none, and the blitters copy without them.
    auto wide = Make(65536, 1, Pixels(65536, 0xFF000000));
    EXPECT_EQ(wide->GetKeySpans(), nullptr);
    auto widest = Make(65535, 1, Pixels(65535, 0xFF000000));
    EXPECT_EQ(SpansText(widest->GetKeySpans()), "0+65535");
}

TEST_F(MemoryImageTest, RunLengthAdditiveFollowsPremultipliedColour)
{
    // Alpha 1 premultiplies a dim grey to black; opaque black is black too.
    auto img = Make(5, 1, {0x00FFFFFF, 0xFF000000, 0xFFFFFFFF, 0x80FF0000, 0x01010101});
    EXPECT_EQ(Bytes(img->GetRLAdditive(nullptr), 5), (std::vector<int>{2, 1, 2, 1, 1}));
    ASSERT_TRUE(img->Palletize());
    EXPECT_EQ(Bytes(img->GetRLAdditive(nullptr), 5), (std::vector<int>{2, 1, 2, 1, 1}));
}

// Runs of equal 32-bit values, every bit of them counted; none for a
// palettised image, whose values the blitters read through its palette.
TEST_F(MemoryImageTest, RunLengthSameFollowsEqualValues)
{
    struct Case
    {
        const char* name;
        int w, h;
        Pixels pixels;
        std::vector<int> expected;
    };
    std::vector<int> runs300;
    for (int i = 0; i < 46; ++i)
        runs300.push_back(255);
    for (int i = 254; i >= 1; --i)
        runs300.push_back(i);
    const std::vector<Case> cases = {
        {"one bit apart",
         5,
         1,
         {0x80112233, 0x80112233, 0x80112232, 0x00000000, 0x00FFFFFF},
         {2, 1, 1, 1, 1}},
        {"alpha apart", 3, 1, {0x46FFFFFF, 0x8CFFFFFF, 0x8CFFFFFF}, {1, 2, 1}},
        {"runs stop at the row end", 2, 2, Pixels(4, 0xD2FFFFFF), {2, 1, 2, 1}},
        {"run of 300 caps at 255", 300, 1, Pixels(300, 0x8CFFFFFF), runs300},
    };
    for (const Case& c : cases)
    {
        auto img = Make(c.w, c.h, c.pixels);
        EXPECT_EQ(Bytes(img->GetRLSame(), size_t(c.w) * c.h), c.expected) << c.name;
    }

    auto img = Make(3, 1, {0x8CFFFFFF, 0x8CFFFFFF, 0x8CFFFFFF});
    EXPECT_EQ(Bytes(img->GetRLSame(), 3), (std::vector<int>{3, 2, 1}));
    img->GetBits()[1] = 0x8CFFFFFE;
    img->MarkBitsChanged();
    EXPECT_EQ(Bytes(img->GetRLSame(), 3), (std::vector<int>{1, 1, 1}));
    auto palettised = Make(3, 1, {0x8CFFFFFF, 0x8CFFFFFF, 0});
    ASSERT_TRUE(palettised->Palletize());
    EXPECT_EQ(palettised->GetRLSame(), nullptr);
}

TEST_F(MemoryImageTest, PalletizeKeepsExactColoursUpTo256)
{
    // Distinct values in no sorted order, each appearing twice.
    Pixels colours;
    for (uint32_t i = 0; i < 256; ++i)
        colours.push_back(i * 2654435761u);
    Pixels pixels(colours);
    pixels.insert(pixels.end(), colours.rbegin(), colours.rend());

    auto img = Make(32, 16, pixels);
    ASSERT_TRUE(img->Palletize());
    EXPECT_EQ(img->mBits, nullptr);
    EXPECT_TRUE(img->mWantsPalette);
    ASSERT_NE(img->mPalette, nullptr);
    // Palette in order of first appearance, one index per pixel.
    EXPECT_EQ(Pixels(img->mPalette, img->mPalette + 256), colours);
    EXPECT_EQ(img->mColorIndices[3], 3);
    EXPECT_EQ(img->mColorIndices[256], 255);
    const uint32_t* palette = img->mPalette;
    EXPECT_TRUE(img->Palletize());
    EXPECT_EQ(img->mPalette, palette);

    // The 32-bit form comes back identical and replaces the palette.
    EXPECT_EQ(BitsOf(*img), pixels);
    EXPECT_EQ(img->mPalette, nullptr);
    EXPECT_EQ(img->mColorIndices, nullptr);
    EXPECT_EQ(img->GetBits()[pixels.size()], MemoryImage::GUARD_WORD);
}

TEST_F(MemoryImageTest, PalletizeFailsAt257ColoursAndKeepsTheImage)
{
    Pixels pixels;
    for (uint32_t i = 0; i < 257; ++i)
        pixels.push_back(0xFF000000 | (i * 7919u));
    auto img = Make(257, 1, pixels);
    img->mWantsPalette = true;
    uint32_t* bits = img->mBits;
    uint32_t* native = img->GetNativeAlpha(nullptr);

    EXPECT_FALSE(img->Palletize());
    EXPECT_EQ(img->mBits, bits);
    EXPECT_EQ(img->mNativeAlpha, native);
    EXPECT_EQ(img->mPalette, nullptr);
    EXPECT_EQ(img->mColorIndices, nullptr);
    EXPECT_FALSE(img->mWantsPalette);
    EXPECT_EQ(BitsOf(*img), pixels);
}

TEST_F(MemoryImageTest, NativeAlphaIsPremultipliedInTheDisplayFormat)
{
    struct Case
    {
        const char* format;
        NativeDisplay display;
        Pixels expected;
    };
    const Pixels pixels = {0xFFFFFFFF, 0x80FF0000, 0x00FFFFFF, 0xFF123456, 0x40102030};
    const std::vector<Case> cases = {
        {"8888",
         NativeDisplay::Format8888(),
         {0xFFFFFFFF, 0x80800000, 0x00000000, 0xFF123456, 0x4004080C}},
        {"565",
         NativeDisplay::Format565(),
         {0xFF00FFFF, 0x80008000, 0x00000000, 0xFF0011AA, 0x40000041}},
        {"555",
         NativeDisplay::Format555(),
         {0xFF007FFF, 0x80004000, 0x00000000, 0xFF0008CA, 0x40000021}},
    };
    for (Case c : cases)
    {
        auto img = Make(5, 1, pixels);
        const uint32_t* native = img->GetNativeAlpha(&c.display);
        EXPECT_EQ(Pixels(native, native + 5), c.expected) << c.format;
        // Palettised, the table is per palette entry.
        img->MarkBitsChanged();
        ASSERT_TRUE(img->Palletize());
        native = img->GetNativeAlpha(&c.display);
        EXPECT_EQ(Pixels(native, native + 5), c.expected) << c.format << " palette";
    }
}

// Which rows are opaque, from the values a stretch reads: a row with one
// pixel below 255 anywhere is not, whatever the others; a change asks again;
// a palettised image has no per-pixel values to say it from.
TEST_F(MemoryImageTest, OpaqueRowsSayWhichRowsHoldOnlyOpaquePixels)
{
    const int w = 37; // not a whole number of vector steps
    const struct
    {
        const char* name;
        int x;      // the one pixel set to alpha below 255, -1 none
        uint32_t a; // its alpha
    } rows[] = {{"opaque", -1, 255}, {"clear first", 0, 0},   {"254 last", w - 1, 254},
                {"1 inside", 17, 1}, {"128 inside", 30, 128}, {"opaque again", -1, 255}};
    const int h = int(std::size(rows));
    Pixels pixels;
    for (const auto& row : rows)
        for (int x = 0; x < w; ++x)
            pixels.push_back((x == row.x ? row.a : 255u) << 24 | uint32_t(x * 0x010203));
    auto img = Make(w, h, pixels);
    NativeDisplay argb = NativeDisplay::Format8888();
    const uint8_t* opaque = img->GetOpaqueRows(&argb);
    ASSERT_NE(opaque, nullptr);
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(opaque[y] != 0, rows[y].x < 0) << rows[y].name;

    // The first row no longer opaque, the second now opaque.
    img->GetBits()[w - 1] = 0x80808080;
    for (int x = 0; x < w; ++x)
        img->GetBits()[w + x] |= 0xFF000000u;
    img->MarkBitsChanged();
    opaque = img->GetOpaqueRows(&argb);
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(opaque[0], 0);
    EXPECT_EQ(opaque[1], 1);

    ASSERT_TRUE(img->Palletize());
    EXPECT_EQ(img->GetOpaqueRows(&argb), nullptr);
}

TEST_F(MemoryImageTest, BitsComeBackFromNativeAlpha)
{
    struct Case
    {
        const char* format;
        NativeDisplay display;
        Pixels expected;
    };
    const Pixels pixels = {0xFFFFFFFF, 0xFF123456, 0x80FF0000, 0x00ABCDEF};
    const std::vector<Case> cases = {
        {"8888", NativeDisplay::Format8888(), {0xFFFFFFFF, 0xFF123456, 0x80FE0000, 0}},
        {"565", NativeDisplay::Format565(), {0xFFF8FCF8, 0xFF103450, 0x80F80000, 0}},
        {"555", NativeDisplay::Format555(), {0xFFF8F8F8, 0xFF103050, 0x80F80000, 0}},
    };
    for (const Case& c : cases)
    {
        mHost.SetNativeDisplay(c.display);
        auto img = Make(4, 1, pixels);
        img->DropBits();
        EXPECT_TRUE(img->mPurgeBits);
        ASSERT_EQ(img->mBits, nullptr);
        ASSERT_NE(img->mNativeAlpha, nullptr);
        EXPECT_EQ(BitsOf(*img), c.expected) << c.format;
        EXPECT_EQ(img->GetBits()[4], MemoryImage::GUARD_WORD);
    }
}

TEST_F(MemoryImageTest, AlphaFlags)
{
    struct Case
    {
        const char* name;
        Pixels pixels;
        bool trans, alpha;
    };
    const std::vector<Case> cases = {
        {"opaque", {0xFF000000, 0xFFFFFFFF, 0xFF123456}, false, false},
        {"one transparent", {0xFF000000, 0x00FFFFFF, 0xFF123456}, true, false},
        {"one half", {0xFF000000, 0x80FFFFFF, 0xFF123456}, false, true},
        {"both", {0x01000000, 0x00FFFFFF, 0xFE123456}, true, true},
    };
    for (const Case& c : cases)
    {
        auto img = Make(3, 1, c.pixels);
        EXPECT_EQ(img->mHasTrans, c.trans) << c.name;
        EXPECT_EQ(img->mHasAlpha, c.alpha) << c.name;
        // Recomputed after a change; forced flags never are.
        img->GetBits()[0] = 0x80000000;
        img->MarkBitsChanged();
        img->UpdateAlphaFlags();
        EXPECT_TRUE(img->mHasAlpha) << c.name;
        img->ForceAlphaFlags(false, false);
        img->MarkBitsChanged();
        img->UpdateAlphaFlags();
        EXPECT_FALSE(img->mHasTrans || img->mHasAlpha) << c.name;
    }

    // No pixels at all reads as transparent; Allocate claims both at once.
    MemoryImage fresh(&mHost);
    fresh.UpdateAlphaFlags();
    EXPECT_TRUE(fresh.mHasTrans);
    EXPECT_FALSE(fresh.mHasAlpha);
    MemoryImage allocated(&mHost);
    allocated.Allocate(4, 4);
    EXPECT_TRUE(allocated.mHasTrans && allocated.mHasAlpha);
    EXPECT_EQ(allocated.mBits, nullptr);
}

TEST_F(MemoryImageTest, ImpossibleSizesAreRejectedBeforeAnyChange)
{
    const std::pair<int, int> sizes[] = {{-1, 10},           {10, -1},       {70000, 70000},
                                         {INT_MAX, INT_MAX}, {65536, 16384}, {INT_MAX, 2}};
    for (const auto& s : sizes)
    {
        auto img = Make(2, 1, {0xFF102030, 0x80405060});
        uint32_t* bits = img->mBits;
        const uint32_t big[2] = {0, 0};
        EXPECT_THROW(img->Allocate(s.first, s.second), std::bad_alloc)
            << s.first << "x" << s.second;
        EXPECT_THROW(img->SetBits(big, s.first, s.second, true), std::bad_alloc);
        EXPECT_EQ(img->mWidth, 2);
        EXPECT_EQ(img->mHeight, 1);
        EXPECT_EQ(img->mBits, bits);
        EXPECT_EQ(BitsOf(*img), (Pixels{0xFF102030, 0x80405060}));

        // A size stored directly is caught when the pixels are made.
        MemoryImage raw(&mHost);
        raw.mWidth = s.first;
        raw.mHeight = s.second;
        EXPECT_THROW(raw.GetBits(), std::bad_alloc);
    }
    EXPECT_EQ(MemoryImage::CheckedPixelCount(65535, 16384), size_t(65535) * 16384);
    EXPECT_EQ(MemoryImage::CheckedPixelCount(0, 5), 0u);
}

TEST_F(MemoryImageTest, SetBitsReusesOrReplacesTheBuffer)
{
    auto img = Make(2, 2, {1, 2, 3, 4});
    uint32_t* buffer = img->mBits;
    const int changes = img->mBitsChangedCount;

    const Pixels same = {0xFF000000, 0xFF000000, 0xFF000000, 0x00000000};
    img->SetBits(same.data(), 2, 2, true);
    EXPECT_EQ(img->mBits, buffer);
    EXPECT_EQ(img->mBitsChangedCount, changes + 1);
    EXPECT_TRUE(img->mHasTrans);
    EXPECT_EQ(BitsOf(*img), same);

    // Its own buffer: nothing happens, no change is counted.
    img->SetBits(img->mBits, 2, 2, true);
    EXPECT_EQ(img->mBitsChangedCount, changes + 1);

    const Pixels wider(6, 0xFF00FF00);
    img->SetBits(wider.data(), 3, 2, false);
    EXPECT_EQ(img->mWidth, 3);
    EXPECT_EQ(BitsOf(*img), wider);
    EXPECT_EQ(img->mBits[6], MemoryImage::GUARD_WORD);
    EXPECT_TRUE(img->mAlphaFlagsStale); // not committed

    // Over a palettised image the palette goes.
    ASSERT_TRUE(img->Palletize());
    img->SetBits(wider.data(), 3, 2, true);
    EXPECT_EQ(img->mPalette, nullptr);
    EXPECT_EQ(img->mColorIndices, nullptr);
    EXPECT_EQ(BitsOf(*img), wider);

    img->ClearBits();
    EXPECT_EQ(BitsOf(*img), Pixels(6, 0));
}

TEST_F(MemoryImageTest, AllocateAfterPalletizeGivesZeroPixelsOfTheNewSize)
{
    auto img = Make(2, 2, {5, 6, 5, 6});
    ASSERT_TRUE(img->Palletize());
    img->Allocate(4, 4);
    EXPECT_EQ(img->mPalette, nullptr);
    EXPECT_EQ(BitsOf(*img), Pixels(16, 0));
}

// A copy owns every form the source holds and is registered on its own.
TEST_F(MemoryImageTest, CopyIsDeepInEveryForm)
{
    // Alphas 0 and 255 only, so the native-only form gives the same pixels back.
    const Pixels pixels = {0xFF102030, 0xFF405060, 0x00000000, 0xFF102030};
    enum
    {
        BITS,
        PALETTE,
        NATIVE_ONLY
    };
    for (int form : {BITS, PALETTE, NATIVE_ONLY})
    {
        auto src = Make(2, 2, pixels);
        src->mTextureFlags = 8;
        src->GetRLAlpha();
        src->GetRLAdditive(nullptr);
        src->GetRLSame();
        src->GetKeySpans();
        if (form == PALETTE)
        {
            ASSERT_TRUE(src->Palletize());
        }
        if (form == NATIVE_ONLY)
            src->DropBits();
        src->GetNativeAlpha(nullptr);
        src->GetNative16(nullptr);

        const uint32_t* srcBits = src->mBits;
        MemoryImage copy(*src);
        EXPECT_EQ(src->mBits, srcBits) << form; // a native-only source stays without bits
        EXPECT_TRUE(mHost.GetRegistry().Contains(&copy));
        EXPECT_EQ(copy.mTextureFlags, 8);
        EXPECT_EQ(copy.mPurgeBits, form == NATIVE_ONLY);
        EXPECT_EQ(copy.mWantsPalette, form == PALETTE);

        const uint32_t* native = src->GetNativeAlpha(nullptr);
        const size_t nativeWords = form == PALETTE ? 256 : 4;
        ASSERT_NE(copy.mNativeAlpha, nullptr);
        EXPECT_NE(copy.mNativeAlpha, native);
        EXPECT_EQ(0, std::memcmp(copy.mNativeAlpha, native, nativeWords * 4)) << form;
        ASSERT_NE(copy.mNative16, nullptr);
        EXPECT_NE(copy.mNative16, src->mNative16);
        EXPECT_EQ(0, std::memcmp(copy.mNative16, src->GetNative16(nullptr), 4 * 2)) << form;
        ASSERT_NE(copy.mRLAlpha, nullptr);
        EXPECT_NE(copy.mRLAlpha, src->mRLAlpha);
        EXPECT_EQ(Bytes(copy.mRLAlpha, 4), Bytes(src->GetRLAlpha(), 4));
        EXPECT_EQ(Bytes(copy.mRLAdditive, 4), Bytes(src->GetRLAdditive(nullptr), 4));
        EXPECT_NE(copy.mRLSame, nullptr);
        EXPECT_EQ(Bytes(copy.mRLSame, 4), Bytes(src->mRLSame, 4));
        ASSERT_NE(copy.mKeySpans, nullptr);
        EXPECT_NE(copy.mKeySpans, src->mKeySpans);
        EXPECT_EQ(SpansText(copy.mKeySpans), "0+2|1+1");
        if (form == PALETTE)
        {
            EXPECT_NE(copy.mPalette, src->mPalette);
            EXPECT_EQ(copy.mBits, nullptr);
        }
        else
        {
            EXPECT_NE(copy.mBits, nullptr);
        }

        // Changing one leaves the other.
        copy.GetBits()[0] = 0;
        copy.MarkBitsChanged();
        EXPECT_EQ(BitsOf(*src), pixels) << form;
    }
}

TEST_F(MemoryImageTest, DropBitsAndRestoreKeepThePicture)
{
    const Pixels pixels = {0xFF0000FF, 0x00000000, 0xFF0000FF, 0xFF00FF00};
    auto img = Make(2, 2, pixels);
    ASSERT_TRUE(img->Palletize());
    img->DropBits();
    // Palettised and purged: the palette and its native table stand in.
    EXPECT_EQ(img->mBits, nullptr);
    EXPECT_NE(img->mPalette, nullptr);
    EXPECT_NE(img->mNativeAlpha, nullptr);

    // What a screen-mode change does: free the derived data, then restore.
    img->DeleteDerivedData();
    EXPECT_EQ(img->mNativeAlpha, nullptr);
    EXPECT_EQ(img->mRLAlpha, nullptr);
    img->Restore();
    EXPECT_NE(img->mNativeAlpha, nullptr);
    EXPECT_EQ(img->mBits, nullptr);
    EXPECT_EQ(BitsOf(*img), pixels);

    // Restore palettises again when the bits came back.
    img->Restore();
    EXPECT_NE(img->mPalette, nullptr);
    EXPECT_EQ(img->mBits, nullptr);

    // Textures left from a 3D session do not cost a palettised picture its
    // indices: its native table holds one value per palette entry.
    TexturePieceSet textures(nullptr);
    img->mTextureData = &textures;
    img->DropBits();
    img->mTextureData = nullptr;
    EXPECT_EQ(BitsOf(*img), pixels);

    // DeleteNativeAlpha keeps the alpha runs; a native-only image gets bits first.
    auto plain = Make(2, 2, pixels);
    plain->GetRLAlpha();
    plain->DropBits();
    plain->DeleteNativeAlpha();
    EXPECT_NE(plain->mRLAlpha, nullptr);
    EXPECT_EQ(plain->mNativeAlpha, nullptr);
    EXPECT_EQ(BitsOf(*plain), pixels);
}

// Pixels that premultiplying leaves as they are (opaque or black) are their
// own native form on a screen of byte channels in 0xAARRGGBB order: no copy
// is made. Everywhere else the native form is a copy, with the same values.
TEST_F(MemoryImageTest, PremultipliedPixelsAreTheirOwnNativeForm)
{
    NativeDisplay bgr;
    bgr.SetPixelFormat(32, 0x0000FF, 0x00FF00, 0xFF0000);
    struct Case
    {
        const char* name;
        Pixels pixels;
        NativeDisplay display;
        bool forcedOpaque;
        bool premultiplied;
        bool shared;
    };
    const NativeDisplay argb = NativeDisplay::Format8888();
    const std::vector<Case> cases = {
        {"opaque", {0xFF102030, 0xFFFFFFFF, 0xFF000000}, argb, false, true, true},
        {"keyed, clear pixels 0", {0xFF102030, 0x00000000, 0xFFABCDEF}, argb, false, true, true},
        {"black shadow", {0x80000000, 0x01000000, 0xFF123456, 0}, argb, false, true, true},
        {"clear pixel with a colour", {0xFF102030, 0x00FFFFFF}, argb, false, false, false},
        {"translucent colour", {0xFF102030, 0x80FF0000}, argb, false, false, false},
        {"translucent, flags forced opaque", {0xFF102030, 0x80FF0000}, argb, true, false, false},
        {"opaque on 5-6-5",
         {0xFF102030, 0xFFFFFFFF},
         NativeDisplay::Format565(),
         false,
         true,
         false},
        {"opaque, other channel order", {0xFF102030, 0xFFFFFFFF}, bgr, false, true, false},
    };
    for (Case c : cases)
    {
        auto img = Make(int(c.pixels.size()), 1, c.pixels);
        if (c.forcedOpaque)
            img->ForceAlphaFlags(false, false);
        const uint32_t* native = img->GetNativeAlpha(&c.display);
        ASSERT_NE(native, nullptr) << c.name;
        Pixels want;
        for (uint32_t p : c.pixels)
            want.push_back(xetest::ReferenceNative(c.display, p));
        EXPECT_EQ(Pixels(native, native + c.pixels.size()), want) << c.name;
        EXPECT_EQ(native == img->mBits, c.shared) << c.name;
        EXPECT_EQ(img->BitsPremultiplied(), c.premultiplied) << c.name;
        EXPECT_EQ(BitsOf(*img), c.pixels) << c.name;
    }
}

// The shared form never outlives the pixels it stands for: a change to them,
// a purge, a palette, a copy, a new size or a deletion of the derived forms
// each leaves the image drawing its current pixels from a form that is
// premultiplied, and frees the buffer once.
TEST_F(MemoryImageTest, ASharedNativeFormFollowsEveryChange)
{
    const NativeDisplay argb = NativeDisplay::Format8888();
    auto premultiplied = [&](const Pixels& p)
    {
        Pixels out;
        for (uint32_t v : p)
            out.push_back(xetest::ReferenceNative(argb, v));
        return out;
    };
    auto nativeOf = [&](MemoryImage& img)
    {
        const uint32_t* n = img.GetNativeAlpha(nullptr);
        return Pixels(n, n + size_t(img.mWidth) * size_t(img.mHeight));
    };
    const Pixels opaque = {0xFF102030, 0xFF405060, 0x00000000, 0xFFFFFFFF};
    auto img = Make(2, 2, opaque);
    ASSERT_EQ(img->GetNativeAlpha(nullptr), img->mBits);

    // Written to, as a drawer writes: the new alpha is premultiplied.
    img->GetBits()[1] = 0x80FF0000;
    img->MarkBitsChanged();
    EXPECT_NE(img->GetNativeAlpha(nullptr), img->mBits);
    Pixels now = BitsOf(*img);
    EXPECT_EQ(nativeOf(*img), premultiplied(now));

    // Opaque again through SetBits into the same buffer: shared again.
    img->SetBits(opaque.data(), 2, 2, true);
    EXPECT_EQ(img->GetNativeAlpha(nullptr), img->mBits);

    // A purge keeps the buffer as the native form and brings the pixels back
    // from it.
    img->DropBits();
    EXPECT_EQ(img->mBits, nullptr);
    EXPECT_EQ(nativeOf(*img), opaque);
    EXPECT_EQ(BitsOf(*img), opaque);
    // A change after the purge is not hidden by the old native buffer.
    img->GetBits()[0] = 0x40FFFFFF;
    img->MarkBitsChanged();
    now = BitsOf(*img);
    EXPECT_EQ(nativeOf(*img), premultiplied(now));

    // A copy of a shared image shares within itself, never with the source.
    img->SetBits(opaque.data(), 2, 2, true);
    img->GetNativeAlpha(nullptr);
    {
        MemoryImage copy(*img);
        EXPECT_EQ(copy.mNativeAlpha, copy.mBits);
        EXPECT_NE(copy.mBits, img->mBits);
        img->GetBits()[3] = 0x80FFFFFF;
        img->MarkBitsChanged();
        EXPECT_EQ(nativeOf(copy), opaque);
    }

    // A palette takes over: its per-entry table, the pixels the same.
    img->SetBits(opaque.data(), 2, 2, true);
    img->GetNativeAlpha(nullptr);
    ASSERT_TRUE(img->Palletize());
    EXPECT_EQ(img->mBits, nullptr);
    EXPECT_EQ(BitsOf(*img), opaque);

    // The derived forms go and the pixels stay.
    img->SetBits(opaque.data(), 2, 2, true);
    img->GetNativeAlpha(nullptr);
    img->DeleteNativeAlpha();
    EXPECT_EQ(img->mNativeAlpha, nullptr);
    EXPECT_EQ(BitsOf(*img), opaque);
    img->GetNativeAlpha(nullptr);
    img->DeleteSoftwareData();
    EXPECT_EQ(BitsOf(*img), opaque);

    // A new size starts from zeros.
    img->GetNativeAlpha(nullptr);
    img->Allocate(3, 1);
    EXPECT_EQ(img->mNativeAlpha, nullptr);
    EXPECT_EQ(nativeOf(*img), Pixels(3, 0));

    // A writer's word for it holds until the next change, which looks again.
    img->GetBits()[0] = 0xFF000000;
    img->MarkBitsChanged();
    img->SetBitsPremultiplied(false);
    EXPECT_NE(img->GetNativeAlpha(nullptr), img->mBits);
    img->MarkBitsChanged();
    EXPECT_EQ(img->GetNativeAlpha(nullptr), img->mBits);
}

// With hardware 3D the bits stay even where textures exist: textures cannot
// be read back, and a switch back to software drawing needs the pixels.
class Host3D : public DefaultImageRegistryHost
{
public:
    int mDrops = 0;
    bool Is3DActive() override { return true; }
    void DropImageTextures(MemoryImage* image) override
    {
        ++mDrops;
        image->mTextureData = nullptr;
    }
};

TEST(MemoryImage3D, DropBitsKeepsThePixels)
{
    Host3D host;
    const Pixels pixels = {1, 2, 3};
    {
        MemoryImage img(&host);
        img.SetBits(pixels.data(), 3, 1, true);
        img.DropBits();
        EXPECT_TRUE(img.mPurgeBits);
        EXPECT_EQ(Pixels(img.mBits, img.mBits + 3), pixels);
        img.DeleteTextures();
        EXPECT_EQ(host.mDrops, 1);
    }
    // Destruction drops the textures too.
    EXPECT_EQ(host.mDrops, 2);
}

} // namespace
