// The content generator's files as the game reads them: pictures in each
// format through the game's image readers, the sounds through the game's
// sound readers, and the eleven cursor files through the platform's cursor
// reader.

#include "../../../tools/content/content.h"
#include "../../../tools/content/image_files.h"
#include "../../../tools/content/painter.h"
#include "../../../tools/content/sha256.h"
#include "../../../tools/content/sound_list.h"

#include "platform/cursor.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_sound_file.h"

#include "../../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace content;
using FrameworkX::ImageLib::Image;

namespace
{

// A 5 x 3 picture with distinct channels in every pixel; alpha 255 or
// graded.
Canvas Sample(bool opaque)
{
    Canvas c(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            c.Set(x, y,
                  ToArgb({x * 50, y * 100, 255 - x * 40, opaque ? 255 : 40 + x * 30 + y * 10}));
    return c;
}

struct FormatCase
{
    const char* mName;
    const char* mExtension;
    bool mOpaque;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.mName;
}

class WrittenPictures : public ::testing::TestWithParam<FormatCase>
{
};

} // namespace

TEST_P(WrittenPictures, ReadBackThroughTheGamesReaders)
{
    const FormatCase& c = GetParam();
    const Canvas picture = Sample(c.mOpaque);
    const std::string ext = c.mExtension;
    const std::string bytes = ext == ".png" ? EncodePng(picture.View()) : EncodeTga(picture.View());
    xetest::TempDir dir;
    const std::string file = dir / ("sample" + ext);
    ASSERT_TRUE(xetest::WriteFileBytes(file, bytes));
    std::string error;
    std::unique_ptr<Image> read(FrameworkX::ImageLib::LoadImageFile(file, false, &error));
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->mWidth, 5);
    ASSERT_EQ(read->mHeight, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            const uint32_t want = picture.Get(x, y), got = read->mBits[y * 5 + x];
            for (int shift : {0, 8, 16, 24})
                EXPECT_LE(std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)), 0)
                    << "pixel " << x << "," << y << std::hex << " want " << want << " got " << got;
        }
}

INSTANTIATE_TEST_SUITE_P(Formats, WrittenPictures,
                         ::testing::Values(FormatCase{"PngWithAlpha", ".png", false},
                                           FormatCase{"PngOpaque", ".png", true},
                                           FormatCase{"Tga", ".tga", false}),
                         [](const ::testing::TestParamInfo<FormatCase>& i)
                         { return std::string(i.param.mName); });

// JPEG is lossy and shares colour between neighbours, so four flat quarters
// of 16 x 16 (one block of shared colour each) are compared at their
// middles: channels and rows must come out where they went in.
TEST(WrittenPictures, JpegKeepsChannelsAndRowsInPlace)
{
    const Rgba quarters[4] = {Hex(0xC83214), Hex(0x1E8C3C), Hex(0x2850C8), Hex(0xE6D28C)};
    Canvas picture(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            picture.Set(x, y, ToArgb(quarters[(y / 16) * 2 + x / 16]));
    xetest::TempDir dir;
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "sample.jpg", EncodeJpeg(picture.View())));
    std::string error;
    std::unique_ptr<Image> read(
        FrameworkX::ImageLib::LoadImageFile(dir / "sample.jpg", false, &error));
    ASSERT_TRUE(read) << error;
    for (int q = 0; q < 4; ++q)
    {
        const Rgba got = FromArgb(read->mBits[(q / 2 * 16 + 8) * 32 + q % 2 * 16 + 8]);
        EXPECT_NEAR(got.r, quarters[q].r, 6) << q;
        EXPECT_NEAR(got.g, quarters[q].g, 6) << q;
        EXPECT_NEAR(got.b, quarters[q].b, 6) << q;
        EXPECT_EQ(got.a, 255);
    }
}

// Every cursor file holds one 32 x 32 picture with its hot spot in the
// middle, where the game's image cursors have theirs, and shows the same
// picture as the cursor image: exactly for 32-bit and PNG entries; in
// black, white and clear for 1-bit ones.
TEST(CursorFiles, ShowTheirImagesWithTheHotSpotInTheMiddle)
{
    xetest::TempDir dir;
    Output out(dir.Path(), true);
    ASSERT_TRUE(MakeCursors(out));
    const struct
    {
        const char* mFile;
        const char* mImage;
        bool mMono;
    } cursors[] = {
        {"pointer", "pointer", true},
        {"grab", "hand", false},
        {"text", "text", true},
        {"zoom", "zoom", false},
        {"forward", "move_forward", false},
        {"right", "move_right", true},
        {"back", "move_back", false},
        {"left", "move_left", true},
        {"down", "move_down", false},
        {"up", "move_up", false},
        {"hand", "grab", false},
    };
    for (const auto& c : cursors)
    {
        SCOPED_TRACE(c.mFile);
        platform::CursorPixels pixels;
        std::string error;
        ASSERT_TRUE(platform::LoadCursorFile(
            dir / ("properties/win_mouse_" + std::string(c.mFile) + ".cur"), pixels, &error))
            << error;
        ASSERT_EQ(pixels.mWidth, 32);
        ASSERT_EQ(pixels.mHeight, 32);
        EXPECT_EQ(pixels.mHotX, 16);
        EXPECT_EQ(pixels.mHotY, 16);
        std::unique_ptr<Image> image(FrameworkX::ImageLib::ReadPng(
            dir / ("images/cursor/mouse_" + std::string(c.mImage) + ".png"), &error));
        ASSERT_TRUE(image) << error;
        int differences = 0, shown = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                const uint32_t p = image->mBits[y * image->mWidth + x];
                uint32_t want = p;
                if (c.mMono)
                {
                    const int light = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
                    want = (p >> 24) < 128 ? 0u : light >= 384 ? 0xFFFFFFFFu : 0xFF000000u;
                }
                shown += (want >> 24) != 0;
                differences += pixels.mPixels[size_t(y * 32 + x)] != want;
            }
        EXPECT_EQ(differences, 0);
        EXPECT_GT(shown, 60); // a picture, not an empty file
    }
}

// Every sound reads back through the game's reader for its extension as
// 22050 Hz 16-bit (mu-law decodes to 16), mono but for the stereo
// voice-overs; the voices' lengths are what the overlay and dialogs pace
// their text by, and their channels must differ (a true stereo file, not
// one channel written twice).
TEST(SoundFiles, ReadBackInTheirFormatsAndLengths)
{
    xetest::TempDir dir;
    Output out(dir.Path(), true);
    ASSERT_TRUE(MakeSounds(out));
    const struct
    {
        const char* mId;
        double mMinSeconds, mMaxSeconds;
    } voices[] = {
        {"MvSFX_VO_Intro", 3.4, 3.6},
        {"MvSFX_VO_Hall", 1.5, 3.5},
        {"MvSFX_VO_Tobb", 1.5, 3.5},
        {"MvSFX_VO_Gallery", 1.5, 3.5},
        {"MvSFX_VO_Orvund", 1.5, 3.5},
    };
    int voicesSeen = 0;
    for (const SoundAsset& a : SoundAssets())
    {
        SCOPED_TRACE(a.mId);
        const std::string ext = a.mExtension;
        const std::string file = dir / ("sounds/" + std::string(a.mId) + ext);
        std::shared_ptr<platform::PcmData> pcm;
        std::string error;
        const auto read = ext == ".wav"  ? FrameworkX::ReadWavFile
                          : ext == ".au" ? FrameworkX::ReadAuFile
                                         : FrameworkX::ReadOggFile;
        ASSERT_EQ(read(file, pcm, error), FrameworkX::SoundRead::Ok) << error;
        EXPECT_EQ(pcm->format.samplesPerSec, 22050u);
        EXPECT_EQ(pcm->format.bitsPerSample, 16);
        const double seconds = double(pcm->Frames()) / 22050;
        EXPECT_GT(seconds, 0.05);
        bool voice = false;
        for (const auto& v : voices)
            if (std::string(v.mId) == a.mId)
            {
                voice = true;
                ++voicesSeen;
                EXPECT_GE(seconds, v.mMinSeconds);
                EXPECT_LE(seconds, v.mMaxSeconds);
            }
        ASSERT_EQ(pcm->format.channels, voice ? 2 : 1);
        if (voice)
        {
            const auto* samples = reinterpret_cast<const int16_t*>(pcm->bytes.data());
            size_t differ = 0;
            for (size_t i = 0; i < pcm->Frames(); ++i)
                differ += samples[2 * i] != samples[2 * i + 1];
            EXPECT_GT(differ, pcm->Frames() / 4);
        }
    }
    EXPECT_EQ(voicesSeen, int(std::size(voices)));
}

// The fingerprints `check` compares: a wrong one would pass any drift.
TEST(CheckSums, MatchTheStandardsVectors)
{
    const struct
    {
        std::string mText;
        const char* mSum;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Two blocks, the length spilling into the second.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'),
         "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sha256Hex(c.mText), c.mSum) << c.mText.size() << " bytes";
}
