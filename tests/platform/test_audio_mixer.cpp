#include "platform/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace platform;

namespace
{

// 16-bit PCM from samples (interleaved when stereo).
std::shared_ptr<PcmData> Pcm16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& s)
{
    auto pcm = std::make_shared<PcmData>();
    pcm->format = MakePcmFormat(channels, rate, 16);
    pcm->bytes.resize(s.size() * 2);
    std::memcpy(pcm->bytes.data(), s.data(), pcm->bytes.size());
    return pcm;
}

std::unique_ptr<SoundBuffer> Make(AudioMixer& mixer, std::shared_ptr<const PcmData> pcm)
{
    std::unique_ptr<SoundBuffer> b;
    EXPECT_EQ(mixer.CreateSoundBuffer(std::move(pcm), &b), DS_OK);
    return b;
}

std::vector<int16_t> Render(AudioMixer& mixer, int frames)
{
    std::vector<int16_t> out(size_t(frames) * 2, 12345);
    mixer.Mix(out.data(), frames);
    return out;
}

uint32_t Status(const SoundBuffer& b)
{
    uint32_t s = 99;
    EXPECT_EQ(b.GetStatus(&s), DS_OK);
    return s;
}

struct GainCase
{
    int32_t volume;
    int32_t pan;
    double left; // expected output / input on the left
    double right;
};

// A constant looping signal shows the gain of each side directly.
TEST(AudioMixer, VolumeAndPanLaws)
{
    const GainCase cases[] = {
        {0, 0, 1.0, 1.0},
        {-600, 0, 0.501187, 0.501187}, // 6 dB down: about half
        {-2000, 0, 0.1, 0.1},          // 20 dB down: a tenth
        {-6000, 0, 0.001, 0.001},
        {-10000, 0, 0.0, 0.0},   // the minimum is silence
        {-20000, 0, 0.0, 0.0},   // clamped to the minimum
        {500, 0, 1.0, 1.0},      // louder than full is full
        {0, 600, 0.501187, 1.0}, // panned right: the left side is cut
        {0, -2000, 1.0, 0.1},
        {0, 10000, 0.0, 1.0},
        {0, -10000, 1.0, 0.0},
        {0, 30000, 0.0, 1.0},            // clamped to full right
        {-600, 600, 0.251189, 0.501187}, // volume and pan multiply
    };
    AudioMixer mixer;
    auto pcm = Pcm16(1, 44100, std::vector<int16_t>(64, 20000));
    for (const GainCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        auto b = Make(mixer, pcm);
        b->SetVolume(c.volume);
        b->SetPan(c.pan);
        b->Play(DSBPLAY_LOOPING);
        auto out = Render(mixer, 200);
        for (int k = 0; k < 200; ++k)
        {
            ASSERT_NEAR(out[2 * k], 20000 * c.left, 2.0);
            ASSERT_NEAR(out[2 * k + 1], 20000 * c.right, 2.0);
        }
    }
}

// Source formats: 8-bit is unsigned around 128, stereo keeps its sides apart,
// voices add and the sum saturates.
TEST(AudioMixer, FormatsAndSummation)
{
    AudioMixer mixer;
    auto u8 = std::make_shared<PcmData>();
    u8->format = MakePcmFormat(1, 44100, 8);
    u8->bytes.assign(16, 0xC0); // +64 steps of 256
    auto b8 = Make(mixer, u8);
    auto st = Make(mixer, Pcm16(2, 44100, {1000, -1000, 1000, -1000}));
    b8->Play(DSBPLAY_LOOPING);
    st->Play(DSBPLAY_LOOPING);
    auto out = Render(mixer, 8);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(out[2 * k], 16384 + 1000);
        EXPECT_EQ(out[2 * k + 1], 16384 - 1000);
    }
    auto loud = Make(mixer, Pcm16(1, 44100, std::vector<int16_t>(8, 30000)));
    loud->Play(DSBPLAY_LOOPING);
    out = Render(mixer, 4);
    EXPECT_EQ(out[0], 32767);

    // Below the midpoint an 8-bit sample is negative.
    AudioMixer other;
    auto low = std::make_shared<PcmData>();
    low->format = MakePcmFormat(1, 44100, 8);
    low->bytes.assign(16, 0x40);
    auto b8low = Make(other, low);
    b8low->Play(DSBPLAY_LOOPING);
    out = Render(other, 4);
    EXPECT_EQ(out[0], -16384);
    EXPECT_EQ(out[1], -16384);
}

// The master volume scales the sum of every voice, after the voices' own
// gains and before the clamp; a sum past 32 bits' worth of headroom stays
// exact.
TEST(AudioMixer, MasterVolumeScalesTheWholeMix)
{
    const struct
    {
        double master;
        double stored; // what MasterVolume reads back: clamped to 0..1
        int left, right;
    } cases[] = {
        {1.0, 1.0, 11000, 3000}, {0.5, 0.5, 5500, 1500}, {0.0, 0.0, 0, 0},
        {2.0, 1.0, 11000, 3000}, {-1.0, 0.0, 0, 0},      {NAN, 0.0, 0, 0},
    };
    AudioMixer mixer;
    EXPECT_EQ(mixer.MasterVolume(), 1.0);
    auto a = Make(mixer, Pcm16(1, 44100, std::vector<int16_t>(8, 4000)));
    auto b = Make(mixer, Pcm16(2, 44100, {7000, -1000, 7000, -1000}));
    a->Play(DSBPLAY_LOOPING);
    b->Play(DSBPLAY_LOOPING);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "master " << c.master);
        mixer.SetMasterVolume(c.master);
        EXPECT_EQ(mixer.MasterVolume(), c.stored);
        auto out = Render(mixer, 4);
        EXPECT_NEAR(out[0], c.left, 1);
        EXPECT_NEAR(out[1], c.right, 1);
    }

    // Many full-scale voices: their sum times the gain needs 64 bits.
    std::vector<std::unique_ptr<SoundBuffer>> loud;
    for (int i = 0; i < 48; ++i)
    {
        loud.push_back(Make(mixer, Pcm16(1, 44100, std::vector<int16_t>(8, 32767))));
        loud.back()->Play(DSBPLAY_LOOPING);
    }
    mixer.SetMasterVolume(0.01);
    auto out = Render(mixer, 4);
    EXPECT_NEAR(out[0], (48 * 32767 + 11000) * 0.01, 20);
}

// Zero crossings of the rendered signal give its frequency.
double MeasuredHz(const std::vector<int16_t>& out, int rate)
{
    int crossings = 0;
    size_t frames = out.size() / 2;
    for (size_t k = 1; k < frames; ++k)
        if ((out[2 * (k - 1)] < 0) != (out[2 * k] < 0))
            ++crossings;
    return crossings / 2.0 / (double(frames) / rate);
}

TEST(AudioMixer, FrequencySetsThePitch)
{
    struct Case
    {
        uint32_t sourceRate;
        uint32_t frequency; // 0: the format's own rate
        double expectedHz;
    } cases[] = {
        {22050, 0, 1000},     // played at its own rate
        {22050, 44100, 2000}, // twice the rate: an octave up
        {44100, 11025, 250},  // a quarter of the rate
        {22050, 33075, 1500}, // non-integer step
        {8000, 0, 1000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sourceRate << " Hz at " << c.frequency);
        // One second of a 1000 Hz sine at the source rate.
        std::vector<int16_t> s(c.sourceRate);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = int16_t(
                std::lround(12000 * std::sin(2 * M_PI * 1000.0 * (i + 0.25) / c.sourceRate)));
        AudioMixer mixer(44100);
        auto b = Make(mixer, Pcm16(1, c.sourceRate, s));
        if (c.frequency)
        {
            ASSERT_EQ(b->SetFrequency(c.frequency), DS_OK);
        }
        uint32_t hz = 0;
        b->GetFrequency(&hz);
        EXPECT_EQ(hz, c.frequency ? c.frequency : c.sourceRate);
        b->Play(DSBPLAY_LOOPING);
        auto out = Render(mixer, 22050);
        EXPECT_NEAR(MeasuredHz(out, 44100), c.expectedHz, c.expectedHz * 0.01);
    }
    AudioMixer mixer;
    auto b = Make(mixer, Pcm16(1, 22050, {1, 2}));
    EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(200001), DSERR_INVALIDPARAM);
}

// Interpolating between samples: a ramp played at half speed passes the
// midpoints, and a one-shot holds its last sample rather than reading past it.
TEST(AudioMixer, ResamplingInterpolatesInsideTheData)
{
    AudioMixer mixer(44100);
    auto b = Make(mixer, Pcm16(1, 22050, {0, 1000, 2000, 3000}));
    b->Play(0);
    auto out = Render(mixer, 10);
    const int16_t expected[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(out[2 * k], expected[k]) << k;
    EXPECT_EQ(Status(*b), 0u);

    // Looping at 3/4 speed: the last frame leads into the first, and the
    // phase carries across the wrap.
    b->SetFrequency(33075);
    b->Play(DSBPLAY_LOOPING);
    out = Render(mixer, 9);
    const int16_t looped[] = {0, 750, 1500, 2250, 3000, 750, 500, 1250, 2000};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(out[2 * k], looped[k]) << k;
}

TEST(AudioMixer, OneShotLoopStopAndPosition)
{
    AudioMixer mixer;
    std::vector<int16_t> ramp(100);
    for (int i = 0; i < 100; ++i)
        ramp[i] = int16_t(i + 1);
    auto pcm = Pcm16(1, 44100, ramp);

    // A one-shot plays to its end, then stops and rewinds.
    auto once = Make(mixer, pcm);
    EXPECT_EQ(Status(*once), 0u);
    once->Play(0);
    EXPECT_EQ(Status(*once), DSBSTATUS_PLAYING);
    auto out = Render(mixer, 150);
    for (int k = 0; k < 150; ++k)
        ASSERT_EQ(out[2 * k], k < 100 ? k + 1 : 0) << k;
    EXPECT_EQ(Status(*once), 0u);
    EXPECT_EQ(mixer.PlayingCount(), 0);
    uint32_t play = 1;
    once->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);

    // A looping buffer wraps without a gap and keeps playing.
    auto loop = Make(mixer, pcm);
    loop->Play(DSBPLAY_LOOPING);
    EXPECT_EQ(Status(*loop), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    out = Render(mixer, 250);
    for (int k = 0; k < 250; ++k)
        ASSERT_EQ(out[2 * k], k % 100 + 1) << k;

    // Stop keeps the position; Play goes on from there.
    loop->Stop();
    EXPECT_EQ(Status(*loop), 0u);
    loop->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 50u * 2);
    out = Render(mixer, 10);
    EXPECT_EQ(out[0], 0);
    loop->Play(0);
    out = Render(mixer, 1);
    EXPECT_EQ(out[0], 51);

    // A position in bytes is rounded down to a frame; past the end fails.
    EXPECT_EQ(loop->SetCurrentPosition(21), DS_OK);
    out = Render(mixer, 1);
    EXPECT_EQ(out[0], 11);
    EXPECT_EQ(loop->SetCurrentPosition(202), DSERR_INVALIDPARAM);
}

TEST(AudioMixer, DuplicatesShareDataThatOutlivesTheSource)
{
    AudioMixer mixer;
    std::unique_ptr<SoundBuffer> source = Make(mixer, Pcm16(1, 22050, {100, 200, 300, 400}));
    source->SetVolume(-2000);
    source->SetPan(-10000);
    source->SetFrequency(44100);
    source->Play(DSBPLAY_LOOPING);
    Render(mixer, 3);

    std::unique_ptr<SoundBuffer> dup;
    ASSERT_EQ(mixer.DuplicateSoundBuffer(*source, &dup), DS_OK);
    EXPECT_EQ(dup->Data(), source->Data()); // shared, not copied
    EXPECT_EQ(Status(*dup), 0u);            // stopped at 0
    uint32_t hz = 0;
    dup->GetFrequency(&hz);
    EXPECT_EQ(hz, 44100u);

    // Free the source while the duplicate plays: the data stays alive.
    source->Stop();
    dup->Play(DSBPLAY_LOOPING);
    std::weak_ptr<const PcmData> data = source->Data();
    source.reset();
    EXPECT_FALSE(data.expired());
    auto out = Render(mixer, 6);
    const int16_t expected[] = {10, 20, 30, 40, 10, 20}; // -20 dB, left only
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(out[2 * k], expected[k]);
        EXPECT_EQ(out[2 * k + 1], 0);
    }
    // Releasing a playing buffer takes it out of the mix and frees the data.
    dup.reset();
    EXPECT_TRUE(data.expired());
    EXPECT_EQ(mixer.PlayingCount(), 0);
    out = Render(mixer, 2);
    EXPECT_EQ(out[0], 0);
}

TEST(AudioMixer, RefusesWhatItCannotPlay)
{
    AudioMixer mixer;
    struct Case
    {
        uint16_t tag, channels;
        uint32_t rate;
        uint16_t bits;
    } bad[] = {{3, 1, 44100, 16}, {1, 0, 44100, 16}, {1, 3, 44100, 16},
               {1, 1, 44100, 24}, {1, 2, 0, 16},     {1, 1, 50, 8}};
    for (const Case& c : bad)
    {
        auto pcm = std::make_shared<PcmData>();
        pcm->format = MakePcmFormat(c.channels, c.rate, c.bits);
        pcm->format.formatTag = c.tag;
        pcm->bytes.assign(64, 0);
        std::unique_ptr<SoundBuffer> b;
        EXPECT_EQ(mixer.CreateSoundBuffer(pcm, &b), DSERR_BADFORMAT);
        EXPECT_FALSE(b);
        EXPECT_EQ(mixer.CreateStreamBuffer(pcm->format, 64, &b), DSERR_BADFORMAT);
    }
    std::unique_ptr<SoundBuffer> b;
    EXPECT_EQ(mixer.CreateSoundBuffer(Pcm16(2, 44100, {1}), &b), DSERR_INVALIDPARAM); // no frame
    EXPECT_EQ(mixer.CreateSoundBuffer(nullptr, &b), DSERR_BADFORMAT);
    b = Make(mixer, Pcm16(1, 44100, {1, 2}));
    void* p1;
    uint32_t n1;
    EXPECT_EQ(b->Lock(0, 2, &p1, &n1, nullptr, nullptr), DSERR_INVALIDCALL); // static
    std::unique_ptr<SoundBuffer> s;
    ASSERT_EQ(mixer.CreateStreamBuffer(MakePcmFormat(1, 44100, 16), 8, &s), DS_OK);
    EXPECT_EQ(mixer.DuplicateSoundBuffer(*s, &b), DSERR_INVALIDCALL);
    EXPECT_FALSE(b);
}

// The streaming ring: the producer locks a region (split at the ring's end),
// the mixer reads it at the stream's own rate, and what it has read is cleared
// so a producer that falls behind leaves silence, not old sound.
TEST(AudioMixer, StreamRing)
{
    AudioMixer mixer(44100);
    std::unique_ptr<SoundBuffer> s;
    ASSERT_EQ(mixer.CreateStreamBuffer(MakePcmFormat(2, 44100, 16), 4 * 100 + 3, &s), DS_OK);
    EXPECT_EQ(s->SizeBytes(), 400u); // whole frames
    EXPECT_TRUE(s->IsStream());

    auto write = [&](uint32_t offset, uint32_t frames, int16_t base)
    {
        void *p1, *p2;
        uint32_t n1, n2;
        ASSERT_EQ(s->Lock(offset, frames * 4, &p1, &n1, &p2, &n2), DS_OK);
        std::vector<int16_t> v(frames * 2);
        for (uint32_t i = 0; i < frames; ++i)
        {
            v[2 * i] = int16_t(base + i);
            v[2 * i + 1] = int16_t(-(base + i));
        }
        std::memcpy(p1, v.data(), n1);
        if (n2)
            std::memcpy(p2, reinterpret_cast<uint8_t*>(v.data()) + n1, n2);
        ASSERT_EQ(s->Unlock(p1, n1, p2, n2), DS_OK);
    };

    write(0, 60, 1000);
    s->Play(DSBPLAY_LOOPING);
    auto out = Render(mixer, 50);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], -1000);
    EXPECT_EQ(out[98], 1049);
    uint32_t play = 0;
    s->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 200u);

    // A region over the ring's end comes in two parts.
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(s->Lock(360, 80, &p1, &n1, &p2, &n2), DS_OK);
    EXPECT_EQ(n1, 40u);
    EXPECT_EQ(n2, 40u);
    ASSERT_EQ(s->Unlock(p1, 0, p2, 0), DS_OK);
    write(360, 20, 5000); // frames 90..99 and 0..9

    out = Render(mixer, 60);      // frames 50..99, then 0..9
    EXPECT_EQ(out[2 * 9], 1059);  // frame 59: the last one written
    EXPECT_EQ(out[2 * 10], 0);    // frames 60..89 were never written
    EXPECT_EQ(out[2 * 40], 5000); // frame 90
    EXPECT_EQ(out[2 * 50], 5010); // frame 0 again, rewritten
    out = Render(mixer, 100);     // frames 10..99, 0..9: all consumed
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(out[2 * k], 0) << k;

    // A stream at half the output rate is read at half speed.
    std::unique_ptr<SoundBuffer> slow;
    ASSERT_EQ(mixer.CreateStreamBuffer(MakePcmFormat(1, 22050, 16), 2000, &slow), DS_OK);
    slow->Play(DSBPLAY_LOOPING);
    Render(mixer, 100);
    slow->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 100u); // 50 frames of 2 bytes

    EXPECT_EQ(s->Lock(400, 4, &p1, &n1, &p2, &n2), DSERR_INVALIDPARAM);
    EXPECT_EQ(s->Lock(0, 404, &p1, &n1, &p2, &n2), DSERR_INVALIDPARAM);
    int16_t outside[2];
    EXPECT_EQ(s->Unlock(outside, 4, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(s->Restore(), DS_OK);
}

// SDL_AUDIODRIVER for one test, restored afterwards.
class ScopedAudioDriver
{
public:
    explicit ScopedAudioDriver(const char* driver)
    {
        if (const char* old = std::getenv("SDL_AUDIODRIVER"))
            mOld = old;
        mHad = std::getenv("SDL_AUDIODRIVER") != nullptr;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~ScopedAudioDriver()
    {
        if (mHad)
            setenv("SDL_AUDIODRIVER", mOld.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::string mOld;
    bool mHad = false;
};

// The device pulls the mix on its own thread (SDL's dummy driver here); a
// driver that does not exist leaves the caller without a device and a reason.
TEST(AudioDevice, OpensOrSaysWhy)
{
    std::string error;
    {
        ScopedAudioDriver driver("dummy");
        auto dev = AudioDevice::Open(&error);
        ASSERT_TRUE(dev) << error;
        EXPECT_EQ(dev->Mixer().OutputRate(), 44100u);
        auto b = Make(dev->Mixer(), Pcm16(1, 44100, std::vector<int16_t>(2205, 100)));
        b->Play(0);
        for (int i = 0; i < 400 && Status(*b) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(Status(*b), 0u); // 50 ms of sound was mixed to its end
        dev.reset();
        b.reset(); // a buffer may outlive its device
    }
    ScopedAudioDriver driver("no-such-driver");
    EXPECT_FALSE(AudioDevice::Open(&error));
    EXPECT_FALSE(error.empty());
}

// The sound library under the ALSA driver prints lines of its own when the
// device does not open (no sound card here); only our error says so, with
// the library's last word in it.
TEST(AudioDevice, TheAlsaDriverPrintsNothingOfItsOwn)
{
    ScopedAudioDriver driver("alsa");
    std::string error;
    testing::internal::CaptureStderr();
    auto dev = AudioDevice::Open(&error);
    dev.reset();
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    if (!error.empty())
    {
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    // A second open after the first device went still says nothing.
    testing::internal::CaptureStderr();
    dev = AudioDevice::Open(&error);
    printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
}

} // namespace
