// The music module as a program sees it: loaded by path, functions resolved
// by name, sound checked at the mixer's output. The render thread is switched
// off so each test decides when the module decodes (XM_Update).

#include "platform/audio_mixer.h"
#include "platform/music_module.h"

#include "../fixtures/music_fixtures.h"
#include "../support/xe_bytes.h"
#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace platform;

namespace
{

using xetest::U16;
using xetest::U32;

std::string Wav(uint16_t channels, uint16_t bits, const std::string& data, uint32_t rate = 44100)
{
    uint16_t align = uint16_t(channels * bits / 8);
    std::string fmt = "fmt " + U32(16) + U16(1) + U16(channels) + U32(rate) + U32(rate * align) +
                      U16(align) + U16(bits);
    std::string body = "WAVE" + fmt + "data" + U32(uint32_t(data.size())) + data;
    return "RIFF" + U32(uint32_t(body.size())) + body;
}

// 16-bit frames whose left sample is the frame number (mod 30000), so the
// output tells which frame is playing.
std::string CountingFrames(int frames, int channels)
{
    std::string d;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            d += U16(uint16_t(int16_t(c == 0 ? i % 30000 : -(i % 30000))));
    return d;
}

double Rms(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, s.size());
    if (to <= from)
        return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

// Frames (stereo pairs) with any sound, from the first to the last.
size_t SoundingSpan(const std::vector<int16_t>& s)
{
    size_t first = SIZE_MAX, last = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0)
        {
            first = std::min(first, i / 2);
            last = i / 2;
        }
    return first == SIZE_MAX ? 0 : last - first + 1;
}

class MusicModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        mLib = SharedLibrary::Open(MusicModulePath(XE_MUSIC_DIR), &error);
        ASSERT_TRUE(mLib) << error;
        Get(Init, "XM_Init");
        Get(Free, "XM_Free");
        Get(SetConfig, "XM_SetConfig");
        Get(Update, "XM_Update");
        Get(ErrorGetCode, "XM_ErrorGetCode");
        Get(StreamCreateFile, "XM_StreamCreateFile");
        Get(StreamFree, "XM_StreamFree");
        Get(MusicLoad, "XM_MusicLoad");
        Get(Play, "XM_ChannelPlay");
        Get(Stop, "XM_ChannelStop");
        Get(Pause, "XM_ChannelPause");
        Get(IsActive, "XM_ChannelIsActive");
        Get(SetFlags, "XM_ChannelSetFlags");
        Get(SetPosition, "XM_ChannelSetPosition");
        Get(GetPosition, "XM_ChannelGetPosition");
        Get(SetAttributes, "XM_ChannelSetAttributes");
        mOutput = MakeMusicOutput(mMixer);
        ASSERT_TRUE(Init(44100, &mOutput));
        ASSERT_TRUE(SetConfig(XM_CONFIG_UPDATEPERIOD, 0));
    }

    void TearDown() override
    {
        if (Free)
            Free();
    }

    template <typename Fn> void Get(Fn& fn, const char* name)
    {
        fn = reinterpret_cast<Fn>(mLib->Symbol(name));
        ASSERT_TRUE(fn) << name;
    }

    // Mixes ms of output in 10 ms steps, letting the module decode before each.
    std::vector<int16_t> Render(int ms)
    {
        std::vector<int16_t> out(size_t(ms) * 441 / 10 * 2);
        for (size_t at = 0; at < out.size(); at += 882)
        {
            Update();
            mMixer.Mix(out.data() + at, int(std::min<size_t>(441, (out.size() - at) / 2)));
        }
        return out;
    }

    XMHANDLE StreamFile(const std::string& name, const std::string& bytes, uint32_t flags = 0)
    {
        std::string path = mDir / name;
        EXPECT_TRUE(xetest::WriteFileBytes(path, bytes));
        return StreamCreateFile(0, path.c_str(), 0, 0, flags);
    }

    xetest::TempDir mDir;
    AudioMixer mMixer{44100};
    XmOutput mOutput{};
    std::unique_ptr<SharedLibrary> mLib;
    XM_InitFn Init = nullptr;
    XM_FreeFn Free = nullptr;
    XM_SetConfigFn SetConfig = nullptr;
    XM_UpdateFn Update = nullptr;
    XM_ErrorGetCodeFn ErrorGetCode = nullptr;
    XM_StreamCreateFileFn StreamCreateFile = nullptr;
    XM_StreamFreeFn StreamFree = nullptr;
    XM_MusicLoadFn MusicLoad = nullptr;
    XM_ChannelPlayFn Play = nullptr;
    XM_ChannelStopFn Stop = nullptr;
    XM_ChannelPauseFn Pause = nullptr;
    XM_ChannelIsActiveFn IsActive = nullptr;
    XM_ChannelSetFlagsFn SetFlags = nullptr;
    XM_ChannelSetPositionFn SetPosition = nullptr;
    XM_ChannelGetPositionFn GetPosition = nullptr;
    XM_ChannelSetAttributesFn SetAttributes = nullptr;
};

TEST(MusicModuleLoader, LoadsOnlyByPathAndResolvesByName)
{
    std::string error;
    EXPECT_FALSE(SharedLibrary::Open(kMusicModuleName, &error)); // a bare name is no path
    EXPECT_FALSE(SharedLibrary::Open(std::string(XE_MUSIC_DIR) + "/none.so", &error));
    EXPECT_FALSE(error.empty());
    auto lib = SharedLibrary::Open(MusicModulePath(XE_MUSIC_DIR), &error);
    ASSERT_TRUE(lib) << error;
    EXPECT_TRUE(lib->Symbol("XM_ChannelPlay"));
    EXPECT_TRUE(lib->Symbol("XMA_Song_Load"));
    EXPECT_FALSE(lib->Symbol("NoSuchFunction"));
    EXPECT_EQ(MusicModulePath("/opt/game"), "/opt/game/libxemusic.so");
}

// A one-second Ogg stream plays through the mixer for one second, then the
// channel reports stopped; looping keeps it going.
TEST_F(MusicModuleTest, OggStreamPlaysItsLengthAndEnds)
{
    std::string ogg = musictest::EncodeOgg(musictest::Sine(44100, 2, 44100, 440), 2, 44100);
    XMHANDLE h = StreamFile("tone.ogg", ogg);
    ASSERT_NE(h, 0u) << ErrorGetCode();
    ASSERT_TRUE(Play(h, 1));
    EXPECT_EQ(IsActive(h), uint32_t(XM_ACTIVE_PLAYING));
    std::vector<int16_t> out = Render(1500);
    EXPECT_GT(Rms(out, 0, 88200), 5000);
    EXPECT_NEAR(double(SoundingSpan(out)), 44100, 600);
    EXPECT_EQ(IsActive(h), uint32_t(XM_ACTIVE_STOPPED));

    // Played again after its end it starts over; with the loop flag it goes on.
    ASSERT_TRUE(SetFlags(h, XM_SAMPLE_LOOP));
    ASSERT_TRUE(Play(h, 0));
    out = Render(2500);
    EXPECT_GT(Rms(out, out.size() - 8820), 5000);
    EXPECT_EQ(IsActive(h), uint32_t(XM_ACTIVE_PLAYING));
    EXPECT_LT(GetPosition(h), 44100u * 4);
    EXPECT_TRUE(StreamFree(h));
    EXPECT_EQ(IsActive(h), uint32_t(XM_ACTIVE_STOPPED));
}

// Positions of streams are bytes of decoded sound: frames x channels x 2.
TEST_F(MusicModuleTest, StreamPositionsAreDecodedBytes)
{
    for (int channels : {2, 1})
    {
        SCOPED_TRACE(channels);
        XMHANDLE h =
            StreamFile("count.wav", Wav(uint16_t(channels), 16, CountingFrames(44100, channels)));
        ASSERT_NE(h, 0u) << ErrorGetCode();
        const uint64_t frameBytes = uint64_t(channels) * 2;
        ASSERT_TRUE(SetPosition(h, 11025 * frameBytes));
        EXPECT_EQ(GetPosition(h), 11025 * frameBytes);
        ASSERT_TRUE(Play(h, 0));
        std::vector<int16_t> out = Render(100);
        EXPECT_EQ(out[0], 11025); // the first frame heard is the one asked for
        EXPECT_EQ(out[2], 11026);
        EXPECT_EQ(GetPosition(h), (11025 + 4410) * frameBytes);
        // Past the end is refused; a restart goes back to 0.
        EXPECT_FALSE(SetPosition(h, 44101 * frameBytes));
        EXPECT_EQ(ErrorGetCode(), uint32_t(XM_ERROR_POSITION));
        ASSERT_TRUE(Play(h, 1));
        out = Render(10);
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[20], 10);
        EXPECT_TRUE(StreamFree(h));
    }
}

TEST_F(MusicModuleTest, PauseStopAndVolumeActOnTheOutputAtOnce)
{
    XMHANDLE h = StreamFile("count.wav", Wav(2, 16, CountingFrames(44100, 2)), XM_SAMPLE_LOOP);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(Play(h, 1));
    Render(50);
    ASSERT_TRUE(Pause(h));
    EXPECT_EQ(IsActive(h), uint32_t(XM_ACTIVE_PAUSED));
    EXPECT_EQ(Rms(Render(50)), 0);
    uint64_t paused = GetPosition(h);
    ASSERT_TRUE(Play(h, 0)); // resumes where it was
    std::vector<int16_t> out = Render(10);
    EXPECT_EQ(uint64_t(out[0]), paused / 4);
    ASSERT_TRUE(SetAttributes(h, -1, 50, -101));
    out = Render(10);
    int16_t expected = int16_t(paused / 4 + 441);
    EXPECT_NEAR(out[0], expected / 2, 2); // half the gain
    ASSERT_TRUE(Stop(h));
    EXPECT_EQ(IsActive(h), uint32_t(XM_ACTIVE_STOPPED));
    EXPECT_EQ(Rms(Render(20)), 0);
}

// A tracker module from memory plays; positions are orders; without the loop
// flag it ends.
TEST_F(MusicModuleTest, TrackerModuleFromMemory)
{
    std::string mod = musictest::MakeMod(2);
    XMHANDLE h =
        MusicLoad(1, mod.data(), 0, uint32_t(mod.size()), XM_SAMPLE_LOOP | XM_MUSIC_RAMP, 0);
    ASSERT_NE(h, 0u) << ErrorGetCode();
    ASSERT_TRUE(Play(h, 1));
    std::vector<int16_t> out = Render(500);
    EXPECT_GT(Rms(out), 500);
    EXPECT_EQ(out.size(), size_t(22050) * 2);
    ASSERT_TRUE(SetPosition(h, XM_MUSIC_POS(1, 0)));
    EXPECT_EQ(GetPosition(h) & 0xFFFF, 1u);
    EXPECT_FALSE(SetPosition(h, XM_MUSIC_POS(5, 0)));

    ASSERT_TRUE(SetFlags(h, XM_MUSIC_RAMP));
    ASSERT_TRUE(Play(h, 1));
    Render(3500); // two patterns of 1.28 s
    EXPECT_EQ(IsActive(h), uint32_t(XM_ACTIVE_STOPPED));

    std::string junk(600, 'x');
    EXPECT_EQ(MusicLoad(1, junk.data(), 0, uint32_t(junk.size()), 0, 0), 0u);
    EXPECT_EQ(ErrorGetCode(), uint32_t(XM_ERROR_FILEFORM));
}

// MPEG audio is decoded by the stream path too. The file is written here
// (layer I), since no MP3 encoder is available to the tests.
TEST_F(MusicModuleTest, MpegAudioStream)
{
    XMHANDLE h = StreamFile("tone.mp3", musictest::MakeMpegLayer1(115));
    ASSERT_NE(h, 0u) << ErrorGetCode();
    ASSERT_TRUE(Play(h, 1));
    std::vector<int16_t> out = Render(1500);
    EXPECT_GT(Rms(out, 0, 88200), 1000);
    EXPECT_NEAR(double(SoundingSpan(out)), 115 * 384, 1200);
    EXPECT_EQ(IsActive(h), uint32_t(XM_ACTIVE_STOPPED));
}

TEST_F(MusicModuleTest, BadFilesAreRefusedWithAReason)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        uint32_t error;
    } cases[] = {
        {"short.wav", "RIFF", XM_ERROR_FILEFORM},
        {"three.wav", Wav(3, 16, std::string(60, '\0')), XM_ERROR_FORMAT},
        {"bits.wav", Wav(1, 24, std::string(60, '\0')), XM_ERROR_FORMAT},
        {"nodata.wav", "RIFF" + U32(4) + "WAVE", XM_ERROR_FILEFORM},
        {"cut.ogg", "OggS" + std::string(40, '\0'), XM_ERROR_FILEFORM},
        {"noise.mp3", std::string(3000, 'z'), XM_ERROR_FILEFORM},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(StreamFile(c.name, c.bytes), 0u) << c.name;
        EXPECT_EQ(ErrorGetCode(), c.error) << c.name;
    }
    EXPECT_EQ(StreamCreateFile(0, (mDir / "missing.ogg").c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(ErrorGetCode(), uint32_t(XM_ERROR_FILEOPEN));
    // A data chunk longer than the file plays what is there.
    std::string wav = Wav(2, 16, CountingFrames(100, 2));
    wav.resize(wav.size() - 40);
    XMHANDLE h = StreamFile("long.wav", wav);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(Play(h, 1));
    EXPECT_EQ(SoundingSpan(Render(50)), 89u); // frame 0 is silent itself
}

// The alternative table decodes whole samples (the MP3 effects' path) and
// plays them on numbered channels.
TEST_F(MusicModuleTest, AlternativeTableSamples)
{
    auto sampleLoad = reinterpret_cast<XMA_Sample_LoadFn>(mLib->Symbol("XMA_Sample_Load"));
    auto getLength = reinterpret_cast<XMA_Sample_GetLengthFn>(mLib->Symbol("XMA_Sample_GetLength"));
    auto getMode = reinterpret_cast<XMA_Sample_GetModeFn>(mLib->Symbol("XMA_Sample_GetMode"));
    auto lock = reinterpret_cast<XMA_Sample_LockFn>(mLib->Symbol("XMA_Sample_Lock"));
    auto sampleFree = reinterpret_cast<XMA_Sample_FreeFn>(mLib->Symbol("XMA_Sample_Free"));
    auto setOutput = reinterpret_cast<XMA_SetOutputFn>(mLib->Symbol("XMA_SetOutput"));
    auto init = reinterpret_cast<XMA_InitFn>(mLib->Symbol("XMA_Init"));
    auto close = reinterpret_cast<XMA_CloseFn>(mLib->Symbol("XMA_Close"));
    auto playSound = reinterpret_cast<XMA_PlaySoundFn>(mLib->Symbol("XMA_PlaySound"));
    auto isPlaying = reinterpret_cast<XMA_IsPlayingFn>(mLib->Symbol("XMA_IsPlaying"));
    auto setLoopMode = reinterpret_cast<XMA_SetLoopModeFn>(mLib->Symbol("XMA_SetLoopMode"));
    ASSERT_TRUE(sampleLoad && getLength && getMode && lock && sampleFree && setOutput && init &&
                close && playSound && isPlaying && setLoopMode);

    std::string mp3 = mDir / "effect.mp3";
    ASSERT_TRUE(xetest::WriteFileBytes(mp3, musictest::MakeMpegLayer1(20)));
    XmaSample* s = sampleLoad(XMA_FREE, mp3.c_str(), 0, 0, 0);
    ASSERT_TRUE(s);
    EXPECT_NEAR(double(getLength(s)), 20 * 384, 1200);
    EXPECT_EQ(getMode(s), uint32_t(XMA_16BITS | XMA_MONO | XMA_LOOP_OFF));
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_TRUE(lock(s, 0, int(getLength(s) * 2), &p1, &p2, &n1, &n2));
    EXPECT_EQ(n1, getLength(s) * 2);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(sampleLoad(XMA_FREE, (mDir / "none.mp3").c_str(), 0, 0, 0), nullptr);

    ASSERT_TRUE(setOutput(&mOutput));
    ASSERT_TRUE(init(44100, 8, 0));
    EXPECT_EQ(playSound(9, s), -1); // beyond the channels asked for
    ASSERT_EQ(playSound(3, s), 3);
    ASSERT_TRUE(setLoopMode(3, XMA_LOOP_NORMAL));
    sampleFree(s); // the playing channel keeps the data
    // The alternative table renders on its own thread; what a start decodes
    // at once is enough to hear.
    std::vector<int16_t> out(4410 * 2);
    mMixer.Mix(out.data(), 4410);
    EXPECT_GT(Rms(out), 500);
    EXPECT_TRUE(isPlaying(3));
    close();
    EXPECT_FALSE(isPlaying(3));
}

} // namespace
