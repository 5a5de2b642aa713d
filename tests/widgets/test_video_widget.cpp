/*
 * Tests the YCbCr-to-RGB conversion, the letterbox placement and the video widget playing Ogg
 * clips generated at run time. The conversion tests compare ConvertYCbCrToRGB with RefPixel, a
 * per-pixel integer formula, over flat frames, each chroma layout, random padded planes and full
 * component sweeps. They run on both the widest and the baseline vector paths, which
 * ConvertVectors switches for one scope. The widget tests write clips from MakeClip into the
 * fixture's temp dir, open them, and drive the main-thread side through PumpUntil. The fixture
 * points the default host's video mixer at its own AudioMixer, so MixPeak can pull the sound and
 * measure it.
 */
#include "widgets/xe_video_widget.h"

#include "graphics/xe_memory_image.h"
#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "widgets/xe_widget_app_host.h"

#include "../fixtures/video_clips.h"
#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

using namespace FrameworkX;
using xetest::ClipSpec;
using xetest::MakeClip;

namespace
{

// Packs 8-bit channels into an opaque ARGB word; nothing masks the inputs, so they must already be
// 0..255. For example, Argb(255, 0, 0) is 0xFFFF0000.
uint32_t Argb(int r, int g, int b)
{
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// The reference: the arithmetic as written, one pixel at a time.
uint32_t RefPixel(int y, int cb, int cr)
{
    // Each channel sum is clamped to 0..255 after the shift. For example, Y 16 with Cb = Cr = 128
    // gives c = 298 * 16 - 4768 = 0, so every channel is (0 + 128) >> 8 = 0, which is black.
    auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    const int c = 298 * y - 4768;
    return Argb(clamp((c + 409 * (cr - 128) + 128) >> 8),
                clamp((c - 100 * (cb - 128) - 208 * (cr - 128) + 128) >> 8),
                clamp((c + 516 * (cb - 128) + 128) >> 8));
}

// The three colour bytes may each differ by up to tolerance, which covers the encoder's loss;
// alpha must match exactly.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance)
            return false;
    return (a >> 24) == (b >> 24);
}

using Clock = std::chrono::steady_clock;

// Runs the main thread's side (the update that acknowledges switches) until
// done() or the time is up; the default leaves a loaded machine's decode
// thread ample time, and costs nothing when done() comes true.
template <typename Done> bool PumpUntil(VideoWidget& w, Done done, int ms = 20000)
{
    // Each pass runs one UpdateF before it tests done(), then sleeps 1 ms. Once the time is up
    // there is one last test, so a condition met on the final tick still counts.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end)
    {
        w.UpdateF(1.0f);
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Assumes the shown image is a MemoryImage and reads the pixel at row height / 2, column width /
// 2. For a 64 x 48 frame that is index 24 * 64 + 32 = 1568.
uint32_t CentrePixel(VideoWidget& w)
{
    auto* image = static_cast<MemoryImage*>(w.GetShownImage());
    return image->GetBits()[size_t(image->mHeight / 2) * size_t(image->mWidth) +
                            size_t(image->mWidth / 2)];
}

class VideoWidgetTest : public ::testing::Test
{
protected:
    // mHost is the process-wide default host, so each setting made here is undone in TearDown.
    // Otherwise a test that silences or turns down the music would carry that into the next test.
    void SetUp() override
    {
        mHost.mVideoMixer = &mMixer;
        mHost.mSilenced = false;
        mHost.mMusicLevel = 1.0;
    }
    void TearDown() override
    {
        mHost.mVideoMixer = nullptr;
        mHost.mSilenced = false;
        mHost.mMusicLevel = 1.0;
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = mDir / name;
        // A failed write is reported, but the path is still returned; the test goes on and then
        // sees a missing file.
        EXPECT_TRUE(xetest::WriteFileBytes(path, bytes));
        return path;
    }
    // Peak of the next block the mixer plays.
    int MixPeak(int frames = 2205)
    {
        // The mixer writes interleaved stereo, so the buffer holds two samples per frame. The peak
        // is the largest absolute value across both channels.
        std::vector<int16_t> out(size_t(frames) * 2);
        mMixer.Mix(out.data(), frames);
        int peak = 0;
        for (int16_t v : out)
            peak = std::max(peak, std::abs(int(v)));
        return peak;
    }

    xetest::TempDir mDir;
    platform::AudioMixer mMixer;
    DefaultWidgetAppHost& mHost = GetDefaultWidgetAppHost();
};

} // namespace

TEST(VideoConvert, BlackWhiteAndColoursFollowTheIntegerFormula)
{
    struct Case
    {
        int y, cb, cr;
        uint32_t expected;
    };
    const Case cases[] = {
        {16, 128, 128, Argb(0, 0, 0)},       // black
        {235, 128, 128, Argb(255, 255, 255)}, // white after clamping
        {126, 128, 128, RefPixel(126, 128, 128)},
        {81, 90, 240, RefPixel(81, 90, 240)}, // red, clamped channels
        {0, 0, 255, RefPixel(0, 0, 255)},
        {255, 255, 0, RefPixel(255, 255, 0)},
    };
    for (const Case& c : cases)
    {
        // 4:4:4 and 4:2:0 agree on a flat frame.
        for (int half : {0, 1})
        {
            // The chroma vectors always hold 16 bytes; with 2 x 2 chroma only the first 4 are
            // read.
            std::vector<uint8_t> y(16, uint8_t(c.y)), cb(16, uint8_t(c.cb)), cr(16, uint8_t(c.cr));
            // half selects 2 x 2 chroma (4:2:0) or 4 x 4 chroma (4:4:4) under the same 4 x 4 luma.
            // A flat frame must convert identically in both.
            const int cw = half ? 2 : 4, ch = half ? 2 : 4;
            YCbCrPlane planes[3] = {{4, 4, 4, y.data()}, {cw, ch, cw, cb.data()},
                                    {cw, ch, cw, cr.data()}};
            std::vector<uint32_t> out(16, 0);
            ASSERT_TRUE(ConvertYCbCrToRGB(planes, out.data()));
            for (uint32_t p : out)
                EXPECT_EQ(p, c.expected) << c.y << " " << c.cb << " " << c.cr;
        }
    }
}

TEST(VideoConvert, ChromaSamplesMapToTheirBlocks)
{
    // Luma 4 x 4 at a neutral level; every chroma sample distinct, so each
    // pixel tells which sample it took.
    std::vector<uint8_t> y(16, 126);
    // Each chroma sample's value depends on its position; for example, row 1, column 2 gives 60 +
    // 30 + 20 = 110.
    auto sampleOf = [](int row, int col) { return uint8_t(60 + row * 30 + col * 10); };
    struct Case
    {
        const char* name;
        int cw, ch;
        int (*row)(int), (*col)(int);
    };
    // row and col map output pixel (i, j) to the chroma sample it should use: 4:2:0 halves both,
    // 4:2:2 halves only the column, and 4:4:4 uses (i, j) directly.
    const Case cases[] = {
        {"4:2:0", 2, 2, [](int i) { return i / 2; }, [](int j) { return j / 2; }},
        // Full-height chroma: row i, not i / 2.
        {"4:2:2", 2, 4, [](int i) { return i; }, [](int j) { return j / 2; }},
        {"4:4:4", 4, 4, [](int i) { return i; }, [](int j) { return j; }},
    };
    for (const Case& c : cases)
    {
        // Only Cb varies; Cr stays at 128, so any mismatch shows up in Cb's contribution alone.
        std::vector<uint8_t> cb(size_t(c.cw * c.ch)), cr(size_t(c.cw * c.ch), 128);
        for (int r = 0; r < c.ch; ++r)
            for (int k = 0; k < c.cw; ++k)
                cb[size_t(r * c.cw + k)] = sampleOf(r, k);
        YCbCrPlane planes[3] = {{4, 4, 4, y.data()}, {c.cw, c.ch, c.cw, cb.data()},
                                {c.cw, c.ch, c.cw, cr.data()}};
        std::vector<uint32_t> out(16, 0);
        ASSERT_TRUE(ConvertYCbCrToRGB(planes, out.data())) << c.name;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(out[size_t(i * 4 + j)], RefPixel(126, sampleOf(c.row(i), c.col(j)), 128))
                    << c.name << " pixel " << i << "," << j;
    }
    // A chroma plane of another width converts nothing.
    std::vector<uint8_t> cb(12, 128);
    // With luma 4 wide, chroma 3 wide is neither the full width nor the half width. The call must
    // fail before it writes anything, so out[0] keeps its 7.
    YCbCrPlane odd[3] = {{4, 4, 4, y.data()}, {3, 4, 3, cb.data()}, {3, 4, 3, cb.data()}};
    std::vector<uint32_t> out(16, 7);
    EXPECT_FALSE(ConvertYCbCrToRGB(odd, out.data()));
    EXPECT_EQ(out[0], 7u);
}

TEST(VideoConvert, WholeRowsMatchThePixelFormulaEverywhere)
{
    // Rows wide enough for the vector path and a tail, every value in the
    // ranges that clamp, for each chroma layout.
    const int w = 37, h = 6;
    uint32_t seed = 12345;
    // A fixed-seed linear congruential generator, so every run sees the same planes; the shift
    // keeps bits 23 and up, and the cast keeps 8 of them.
    auto next = [&] { return uint8_t((seed = seed * 1103515245u + 12345u) >> 23); };
    for (int half : {0, 1})
    {
        const int cw = half ? (w + 1) / 2 : w;
        std::vector<uint8_t> y(size_t(w * h)), cb(size_t(cw * h)), cr(size_t(cw * h));
        for (auto* plane : {&y, &cb, &cr})
            for (uint8_t& v : *plane)
                v = next();
        // These force extreme values at the first pixels. At pixel 0 (Y 0, Cb 0, Cr 255) the green
        // and blue sums go negative and must clamp to 0.
        y[0] = 0;
        y[1] = 255;
        cb[0] = 0;
        cr[0] = 255;
        YCbCrPlane planes[3] = {{w, h, w, y.data()}, {cw, h, cw, cb.data()}, {cw, h, cw, cr.data()}};
        std::vector<uint32_t> out(size_t(w * h), 0);
        ASSERT_TRUE(ConvertYCbCrToRGB(planes, out.data()));
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
            {
                // Both layouts keep chroma at full height (h rows), so the chroma row is i; only
                // the column halves.
                const size_t c = size_t(i * cw + (half ? j / 2 : j));
                ASSERT_EQ(out[size_t(i * w + j)], RefPixel(y[size_t(i * w + j)], cb[c], cr[c]))
                    << (half ? "half" : "full") << " chroma, pixel " << i << "," << j;
            }
    }
}

// The conversion with the baseline vectors while alive, when asked; the
// widest ones again afterwards.
class ConvertVectors
{
public:
    // The destructor always restores the widest vectors, whatever the constructor chose. Copying
    // is deleted, so each scope restores exactly once.
    explicit ConvertVectors(bool baseline) { UseBaselineYCbCrVectors(baseline); }
    ~ConvertVectors() { UseBaselineYCbCrVectors(false); }
    ConvertVectors(const ConvertVectors&) = delete;
    ConvertVectors& operator=(const ConvertVectors&) = delete;
};

TEST(VideoConvert, EveryComponentValueOnBothVectorPaths)
{
    // 4:4:4 frames of 256 x 256 with Y the column and one chroma component
    // the row, the other held at each value of a table (the ends, the
    // middle, and between): every Y against every Cb and every Cr, and the
    // chroma pairs that push the 16-bit intermediates furthest.
    const int held[] = {0, 1, 2, 40, 64, 100, 126, 127, 128, 129, 130, 170, 200, 253, 254, 255};
    // y holds the column index, rows holds the row index, and flat holds the held value. Each
    // frame therefore pairs all 256 Y values with all 256 values of the varying component.
    std::vector<uint8_t> y(256 * 256), rows(256 * 256), flat(256 * 256);
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
        {
            y[size_t(i * 256 + j)] = uint8_t(j);
            rows[size_t(i * 256 + j)] = uint8_t(i);
        }
    std::vector<uint32_t> widest(256 * 256), baseline(256 * 256);
    int wrong = 0;
    // Sixteen held values times two orientations give 32 frames of 65536 pixels. Each frame is
    // converted twice: by the widest path, then by the baseline path inside a scope.
    for (bool cbRows : {true, false})
        for (int h : held)
        {
            std::fill(flat.begin(), flat.end(), uint8_t(h));
            const uint8_t* cb = cbRows ? rows.data() : flat.data();
            const uint8_t* cr = cbRows ? flat.data() : rows.data();
            const YCbCrPlane planes[3] = {
                {256, 256, 256, y.data()}, {256, 256, 256, cb}, {256, 256, 256, cr}};
            // This conversion sits outside any ConvertVectors scope, so it relies on the widest
            // vectors being selected by default or restored by an earlier scope.
            ASSERT_TRUE(ConvertYCbCrToRGB(planes, widest.data()));
            {
                ConvertVectors vectors(true);
                ASSERT_TRUE(ConvertYCbCrToRGB(planes, baseline.data()));
            }
            for (size_t k = 0; k < widest.size(); ++k)
            {
                const uint32_t expected = RefPixel(y[k], cb[k], cr[k]);
                // wrong counts every mismatch, but only the first five are printed, which keeps a
                // broken path from flooding the output.
                if ((widest[k] != expected || baseline[k] != expected) && ++wrong <= 5)
                    ADD_FAILURE() << "Y " << int(y[k]) << " Cb " << int(cb[k]) << " Cr "
                                  << int(cr[k]) << ": " << std::hex << widest[k] << " widest, "
                                  << baseline[k] << " baseline, not " << expected;
            }
        }
    EXPECT_EQ(wrong, 0);
}

TEST(VideoConvert, VectorPathsKeepEveryLayoutSizeAndStride)
{
    // Random planes with padded rows; widths that end in each kind of step
    // (32, 16, single pixels) and heights that pair rows unevenly.
    struct Case
    {
        const char* name;
        int w, h, cw, ch;
    };
    const Case cases[] = {
        {"4:2:0", 64, 4, 32, 2},
        {"4:2:0 odd", 67, 5, 34, 3},
        {"4:2:0 one step and a pixel", 33, 2, 17, 1},
        {"4:2:0 runs of 4 and 3 rows", 48, 7, 24, 2},
        {"4:2:2", 70, 3, 35, 3},
        {"4:4:4", 95, 3, 95, 3},
        {"4:4:4 under one step", 31, 2, 31, 2},
    };
    uint32_t seed = 777;
    auto next = [&] { return uint8_t((seed = seed * 1103515245u + 12345u) >> 23); };
    for (const Case& c : cases)
        for (bool baseline : {false, true})
        {
            ConvertVectors vectors(baseline);
            // The strides exceed the widths by 5 and 3. The padding bytes are random too, so
            // reading them, or stepping rows by width instead of stride, changes the output.
            const int ys = c.w + 5, cs = c.cw + 3;
            std::vector<uint8_t> y(size_t(ys * c.h)), cb(size_t(cs * c.ch)), cr(size_t(cs * c.ch));
            for (auto* plane : {&y, &cb, &cr})
                for (uint8_t& v : *plane)
                    v = next();
            const YCbCrPlane planes[3] = {
                {c.w, c.h, ys, y.data()}, {c.cw, c.ch, cs, cb.data()}, {c.cw, c.ch, cs, cr.data()}};
            std::vector<uint32_t> out(size_t(c.w * c.h), 0);
            ASSERT_TRUE(ConvertYCbCrToRGB(planes, out.data())) << c.name;
            for (int i = 0; i < c.h; ++i)
                for (int j = 0; j < c.w; ++j)
                {
                    // The chroma row is i * ch / h. In the "runs of 4 and 3 rows" case (h 7, ch
                    // 2), rows 0-3 give 0 (since 6 / 7 = 0) and rows 4-6 give 1 (since 8 / 7 = 1).
                    // The column is j when chroma is full width, otherwise j / 2.
                    const size_t k = size_t(i * c.ch / c.h * cs + (c.cw == c.w ? j : j / 2));
                    ASSERT_EQ(out[size_t(i * c.w + j)],
                              RefPixel(y[size_t(i * ys + j)], cb[k], cr[k]))
                        << c.name << (baseline ? " baseline" : " widest") << " pixel " << i << ","
                        << j;
                }
        }
}

TEST(VideoLetterbox, KeepsTheShapeAndCentres)
{
    struct Case
    {
        int sw, sh, w, h;
        Rect expected;
    };
    // Worked cases: 640 x 480 in 1024 x 600 is limited by height, so the width is 600 * 4 / 3 =
    // 800 at x (1024 - 800) / 2 = 112. In 300 x 900, the height is 300 * 3 / 4 = 225 at y (900 -
    // 225) / 2, which is 337 after truncation.
    const Case cases[] = {
        {640, 480, 1024, 768, Rect(0, 0, 1024, 768)},
        {640, 480, 1024, 600, Rect(112, 0, 800, 600)},
        {256, 128, 1024, 768, Rect(0, 128, 1024, 512)},
        {640, 480, 300, 900, Rect(0, 337, 300, 225)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LetterboxRect(c.sw, c.sh, c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST_F(VideoWidgetTest, FramesShowInOrderOnTheClockWithTheirColours)
{
    ClipSpec spec;
    spec.mFrames = xetest::FourColours();
    spec.mFps = 10;
    const std::string path = Write("colours.ogv", MakeClip(spec));

    // The clock moves only when told: each frame must wait for its time.
    platform::ManualClock clock;
    // Playback time now comes only from AdvanceMs. The source is reset only after the widget's
    // block has closed, so the widget is destroyed while this clock is still installed.
    platform::SetClockSource(&clock);
    {
        VideoWidget w;
        w.OpenVideo(path);
        ASSERT_FALSE(w.mFinished);
        EXPECT_EQ(w.mWidth, 64);
        EXPECT_EQ(w.mHeight, 48);
        EXPECT_EQ(w.GetSourceRect(), Rect(0, 0, 64, 48));
        EXPECT_EQ(w.GetSoundBuffer(), nullptr); // no sound in the file
        EXPECT_FALSE(w.mAudioPlaying);

        // A 4:3 picture in 1024 x 600 is drawn 800 x 600 at x 112.
        w.Resize(0, 0, 1024, 600);
        EXPECT_EQ(w.GetDestRect(), Rect(112, 0, 800, 600));

        // These are the same four colours as the first conversion cases, compared with a tolerance
        // of 6 per channel.
        const uint32_t expected[] = {Argb(0, 0, 0), Argb(255, 255, 255),
                                     RefPixel(126, 128, 128), RefPixel(81, 90, 240)};
        for (uint32_t k = 0; k < 4; ++k)
        {
            // At 10 fps the frames are 100 ms apart. The clock sits 99 ms past a frame, the pump
            // runs 30 ms and shows nothing new, then one more millisecond makes the next frame
            // due.
            ASSERT_TRUE(PumpUntil(w, [&] { return w.GetShownFrameCount() == k + 1; }))
                << "frame " << k;
            EXPECT_TRUE(Near(CentrePixel(w), expected[k], 6))
                << "frame " << k << std::hex << " " << CentrePixel(w);
            // The last frame has no successor to wait for, so the loop ends there and the test
            // waits for the clip to finish.
            if (k == 3)
                break;
            // Just before the next frame is due nothing moves on.
            clock.AdvanceMs(99);
            PumpUntil(w, [] { return false; }, 30);
            EXPECT_EQ(w.GetShownFrameCount(), k + 1);
            clock.AdvanceMs(1);
        }
        ASSERT_TRUE(PumpUntil(w, [&] { return w.mFinished.load(); }));
        EXPECT_FALSE(w.mVideoPlaying);
        // mFinished comes first; the decode thread may still be winding down, so the test pumps
        // separately until IsDecoding turns false.
        EXPECT_TRUE(PumpUntil(w, [&] { return !w.IsDecoding(); }));
    }
    platform::SetClockSource(nullptr);
}

TEST_F(VideoWidgetTest, SoundStreamsIntoTheMixerAndEnds)
{
    ClipSpec spec;
    spec.mFrames = {{16, 128, 128}, {235, 128, 128}};
    spec.mChannels = 1;
    spec.mSeconds = 0.3;
    const std::string path = Write("sound.ogv", MakeClip(spec));

    VideoWidget w;
    w.OpenVideo(path);
    ASSERT_FALSE(w.mFinished);
    ASSERT_NE(w.GetSoundBuffer(), nullptr);
    EXPECT_TRUE(w.mAudioPlaying);
    // The expected size is 3 * 22050 * 2 = 132300 bytes for this 0.3-second mono clip.
    EXPECT_EQ(w.GetSoundBuffer()->SizeBytes(), 3u * 22050 * 2);
    int peak = 0;
    ASSERT_TRUE(PumpUntil(w,
                          [&]
                          {
                              // The mixer is drained inside the condition, 441 frames per tick, so
                              // the buffer keeps emptying while the decoder fills it. The largest
                              // peak seen is kept until the clip finishes.
                              peak = std::max(peak, MixPeak(441));
                              return w.mFinished.load();
                          }));
    EXPECT_GT(peak, 3000); // the tone was heard
    EXPECT_FALSE(w.mAudioPlaying);
}

TEST_F(VideoWidgetTest, SilencedAtTheStartThenTheMusicLevel)
{
    ClipSpec spec;
    spec.mFrames = std::vector<xetest::ClipColor>(40, {126, 128, 128});
    spec.mFps = 10;
    spec.mChannels = 1;
    spec.mSeconds = 4;
    const std::string path = Write("mute.ogv", MakeClip(spec));

    // Silence and the music level are read from the host, so they are set before OpenVideo.
    mHost.mSilenced = true;
    mHost.mMusicLevel = 0.5;
    VideoWidget w;
    w.OpenVideo(path);
    ASSERT_NE(w.GetSoundBuffer(), nullptr);
    // Let the thread write its first sound, then listen: silence.
    ASSERT_TRUE(PumpUntil(w, [&] { return w.GetShownFrameCount() >= 1; }));
    int silent = 0;
    // Five full blocks must all mix to exactly 0 while the host stays silenced.
    for (int i = 0; i < 5; ++i)
        silent = std::max(silent, MixPeak());
    EXPECT_EQ(silent, 0);

    mHost.mSilenced = false;
    int loud = 0;
    EXPECT_TRUE(PumpUntil(w,
                          [&]
                          {
                              loud = MixPeak(441);
                              return loud > 0;
                          }));
    // The music level's attenuation (-605 at 0.5), not full volume.
    EXPECT_LT(loud, 0.5 * 32767 * 0.6);
    EXPECT_GT(loud, 0.5 * 32767 * 0.4);
}

TEST_F(VideoWidgetTest, ClearedFlagsEndTheThreadAndTheDestructorJoins)
{
    ClipSpec spec;
    spec.mFrames = std::vector<xetest::ClipColor>(30, {126, 128, 128});
    spec.mFps = 5; // 6 seconds
    spec.mChannels = 1;
    spec.mSeconds = 6;
    const std::string path = Write("long.ogv", MakeClip(spec));
    {
        VideoWidget w;
        w.OpenVideo(path);
        ASSERT_TRUE(PumpUntil(w, [&] { return w.GetShownFrameCount() >= 1; }));
        // As an owner stops it: the flags only.
        w.mFinished = true;
        w.mAudioPlaying = false;
        w.mVideoPlaying = false;
        const auto t0 = Clock::now();
        // Well before the clip's six seconds, with room for a loaded machine.
        EXPECT_TRUE(PumpUntil(w, [&] { return !w.IsDecoding(); }, 3000));
        // This repeats the timeout as an elapsed-time check, so a slow stop that PumpUntil only
        // just accepted is still reported.
        EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(3000));
        EXPECT_TRUE(w.mFinished);
    }
    {
        // Destroyed while playing: joined, nothing left behind.
        VideoWidget w;
        w.OpenVideo(path);
        // Leaving the block destroys the widget mid-clip; the test passes only if the destructor
        // returns, having ended the decode thread.
        ASSERT_TRUE(PumpUntil(w, [&] { return w.GetShownFrameCount() >= 1; }));
    }
}

TEST_F(VideoWidgetTest, FilesWithoutPicturesOrNotMoviesFinishAtOnce)
{
    ClipSpec audioOnly;
    audioOnly.mChannels = 1;
    // good holds four frames and 0.2 seconds of mono sound. The check below makes sure the cut
    // points at 200 bytes and at two thirds fall in distinct parts of the stream.
    const std::string good = MakeClip([] {
        ClipSpec s;
        s.mFrames = xetest::FourColours();
        s.mChannels = 1;
        s.mSeconds = 0.2;
        return s;
    }());
    ASSERT_GT(good.size(), 1000u);
    // A header claiming a frame of 65536 x 65536 (the page's check sum made
    // good again), refused before the decoder allocates anything.
    std::string huge = good;
    {
        // The bytes are walked page by page with libogg. A matching page is edited in the sync
        // buffer, its checksum is recomputed, and its bytes are copied back over the same range of
        // huge.
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        char* buf = ogg_sync_buffer(&sync, long(huge.size()));
        std::copy(huge.begin(), huge.end(), buf);
        ogg_sync_wrote(&sync, long(huge.size()));
        ogg_page page;
        size_t at = 0;
        while (ogg_sync_pageout(&sync, &page) == 1)
        {
            const size_t len = size_t(page.header_len + page.body_len);
            // This matches the Theora identification header: packet type 0x80 followed by
            // "theora".
            if (page.body_len > 22 && std::string(reinterpret_cast<char*>(page.body) + 1, 6) == "theora" &&
                page.body[0] == 0x80)
            {
                page.body[10] = 0x10; // 4096 macroblocks wide and high
                page.body[11] = 0x00;
                page.body[12] = 0x10;
                page.body[13] = 0x00;
                const unsigned char pic[] = {0x01, 0x00, 0x00, 0x01, 0x00, 0x00};
                std::copy(pic, pic + 6, page.body + 14);
                // Only body bytes change, so the page keeps its length; after the checksum is
                // recomputed, the replace keeps every later offset in huge where it was.
                ogg_page_checksum_set(&page);
                std::string bytes(reinterpret_cast<char*>(page.header), size_t(page.header_len));
                bytes.append(reinterpret_cast<char*>(page.body), size_t(page.body_len));
                huge.replace(at, len, bytes);
            }
            at += len;
        }
        ogg_sync_clear(&sync);
    }
    std::string corrupt = good;
    // Every 97th byte from one third of the way on is flipped, so the start of the file stays
    // intact.
    for (size_t i = corrupt.size() / 3; i < corrupt.size(); i += 97)
        corrupt[i] = char(corrupt[i] ^ 0x5A);

    struct Case
    {
        const char* name;
        std::string path;
        bool finishedAtOnce;
    };
    const std::string folder = mDir / "folder";
    std::filesystem::create_directory(folder);
    // finishedAtOnce means OpenVideo itself must leave the widget finished with no sound buffer.
    // The other cases start playing and must end on their own. Every case must reach finished with
    // decoding stopped.
    const Case cases[] = {
        {"sound only", Write("audio.ogg", MakeClip(audioOnly)), true},
        {"missing", mDir / "missing.ogv", true},
        {"folder", folder, true},
        {"folder with separator", folder + "\\", true},
        {"empty", Write("empty.ogv", ""), true},
        {"not Ogg", Write("text.ogv", std::string(5000, 'x')), true},
        {"absurd size", Write("huge.ogv", huge), true},
        {"cut in the headers", Write("head.ogv", good.substr(0, 200)), true},
        {"cut in the data", Write("cut.ogv", good.substr(0, good.size() * 2 / 3)), false},
        {"corrupt data", Write("corrupt.ogv", corrupt), false},
    };
    for (const Case& c : cases)
    {
        VideoWidget w;
        w.OpenVideo(c.path);
        if (c.finishedAtOnce)
        {
            EXPECT_TRUE(w.mFinished) << c.name;
            EXPECT_FALSE(w.mVideoPlaying) << c.name;
            EXPECT_FALSE(w.mAudioPlaying) << c.name;
            EXPECT_EQ(w.GetSoundBuffer(), nullptr) << c.name; // not even the sound plays
        }
        EXPECT_TRUE(PumpUntil(w, [&] { return w.mFinished && !w.IsDecoding(); })) << c.name;
    }
}

TEST_F(VideoWidgetTest, EveryChromaLayoutDecodesItsColours)
{
    struct Case
    {
        const char* name;
        int format;
    };
    // The output file name adds a digit derived from the format value, so each layout writes its
    // own clip.
    const Case cases[] = {{"4:2:0", TH_PF_420}, {"4:2:2", TH_PF_422}, {"4:4:4", TH_PF_444}};
    for (const Case& c : cases)
    {
        // Red above, green below: a wrong chroma row shows in the lower half.
        ClipSpec spec;
        spec.mFrames = {{81, 90, 240}};
        spec.mSplit = true;
        spec.mBottom = {145, 54, 34};
        spec.mPixelFormat = c.format;
        const std::string path = Write(std::string("layout") + char('0' + c.format) + ".ogv",
                                       MakeClip(spec));
        VideoWidget w;
        w.OpenVideo(path);
        ASSERT_FALSE(w.mFinished) << c.name;
        ASSERT_TRUE(PumpUntil(w, [&] { return w.GetShownFrameCount() >= 1; })) << c.name;
        auto* image = static_cast<MemoryImage*>(w.GetShownImage());
        const uint32_t* bits = image->GetBits();
        // The samples are taken at x 32 on rows 8 and 38 of a 64-wide frame, one in the red top
        // half and one in the green bottom half, with a tolerance of 8.
        EXPECT_TRUE(Near(bits[8 * 64 + 32], RefPixel(81, 90, 240), 8)) << c.name;
        EXPECT_TRUE(Near(bits[38 * 64 + 32], RefPixel(145, 54, 34), 8))
            << c.name << std::hex << " " << bits[38 * 64 + 32];
    }
}
