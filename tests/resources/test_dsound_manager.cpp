#include "resources/xe_dsound_manager.h"

#include "platform/audio_mixer.h"
#include "resources/xe_resource_manager.h"
#include "support/xe_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace FrameworkX;

namespace
{

std::string Le(uint32_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

// A 16-bit PCM WAV file of the given interleaved samples.
std::string Wav16(const std::vector<int16_t>& samples, int channels, uint32_t rate)
{
    std::string data;
    for (int16_t s : samples)
        data += Le(uint16_t(s), 2);
    std::string fmt = "fmt " + Le(16, 4) + Le(1, 2) + Le(channels, 2) + Le(rate, 4) +
                      Le(rate * channels * 2, 4) + Le(channels * 2, 2) + Le(16, 2);
    std::string body = "WAVE" + fmt + "data" + Le(uint32_t(data.size()), 4) + data;
    return "RIFF" + Le(uint32_t(body.size()), 4) + body;
}

// Sounds on disk plus a manager over a mixer that only the test pulls, so
// what is heard is exactly what Mix returns.
class DSoundMixing : public ::testing::Test
{
protected:
    // Writes <name>.wav and gives the name to load it by (absolute names are
    // never cached).
    std::string Sound(const std::string& name, const std::vector<int16_t>& samples,
                      int channels = 1, uint32_t rate = 44100)
    {
        EXPECT_TRUE(xetest::WriteFileBytes(mDir / (name + ".wav"), Wav16(samples, channels, rate)));
        return mDir / name;
    }

    // A constant (DC) mono sound: the mix then shows the gains directly.
    int LoadDc(int id, int16_t level = 16384)
    {
        std::string name = Sound("dc" + std::to_string(id), std::vector<int16_t>(4410, level));
        EXPECT_TRUE(mManager.LoadSoundAt(id, name)) << mManager.LastLoadError();
        return id;
    }

    // Left and right of the first frame of the next n mixed frames.
    std::pair<int, int> MixFirst(int n = 64)
    {
        Mix(n);
        return {mOut[0], mOut[1]};
    }

    const std::vector<int16_t>& Mix(int frames)
    {
        mOut.assign(size_t(frames) * 2, 0);
        mMixer.Mix(mOut.data(), frames);
        return mOut;
    }

    // What a DC level comes out as at an attenuation (pan centred).
    static int Heard(int level, double gain)
    {
        long q15 = std::lround(std::min(gain, 1.0) * 32768.0);
        return int((level * q15) >> 15);
    }

    xetest::TempDir mDir;
    platform::AudioMixer mMixer{44100};
    DSoundManager mManager{mMixer};
    std::vector<int16_t> mOut;
};

} // namespace

TEST(DSoundManagerLaw, VolumeToAttenuation)
{
    const struct
    {
        double volume;
        int expected;
    } cases[] = {
        {1.0, 0},
        {0.5, -605},
        {0.25, -1138},
        {0.1, -1682},
        {0.05, -1956},
        {0.0432, -2000},
        {0.043, -10000},
        {0.0, -10000},
        {-0.05, -10000}, // log of a negative
        {-5.0, -10000},
        {NAN, -10000},
        {2.0, 650}, // louder than full passes
        {INFINITY, 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DSoundManager::VolumeToAttenuation(c.volume), c.expected) << c.volume;
}

// Instance volume x sound base volume x application volume, converted once.
TEST_F(DSoundMixing, ProductVolumesAreConvertedOnce)
{
    const struct
    {
        double app, base, instance;
        bool appAfterCreation;
        int attenuation;
    } cases[] = {
        {1.0, 0.5, 0.5, false, -1138}, // not -605 twice
        {0.5, 1.0, 1.0, false, -605},
        {0.5, 0.5, 1.0, true, -1138}, // live instances follow the application volume
        {1.0, 1.0, 0.04, false, -10000},
        {1.0, 2.0, 1.0, false, 0}, // louder than full plays full
    };
    int id = LoadDc(7);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attenuation);
        mManager.SetAppVolume(c.appAfterCreation ? 1.0 : c.app);
        ASSERT_TRUE(mManager.SetSoundBaseVolume(id, c.base));
        SoundInstance* inst = mManager.CreateInstance(id);
        ASSERT_NE(inst, nullptr);
        inst->SetVolume(c.instance);
        if (c.appAfterCreation)
            mManager.SetAppVolume(c.app);
        ASSERT_TRUE(inst->Play(true, false));
        int expected = Heard(16384, platform::AttenuationToGain(c.attenuation));
        auto [l, r] = MixFirst();
        EXPECT_NEAR(l, expected, 1);
        EXPECT_NEAR(r, expected, 1);
        EXPECT_DOUBLE_EQ(inst->GetVolume(), c.instance);
        inst->Discard();
    }
    // A base volume set after creation is for later instances only.
    mManager.SetAppVolume(1.0);
    mManager.SetSoundBaseVolume(id, 1.0);
    SoundInstance* inst = mManager.CreateInstance(id);
    mManager.SetSoundBaseVolume(id, 0.1);
    inst->Play(true, false);
    EXPECT_EQ(MixFirst().first, 16384);
}

// Pan is the sum of the instance's and the sound's, in hundredths of a decibel
// taken off the other side; beyond full left or right it is clamped.
TEST_F(DSoundMixing, PanLaw)
{
    const struct
    {
        int basePan, pan;
        int left, right; // attenuation of each side
    } cases[] = {
        {0, 0, 0, 0},
        {0, -3000, 0, -3000},
        {2000, 0, -2000, 0},
        {2000, 1000, -3000, 0},
        {2000, -2000, 0, 0},
        {0, -20000, 0, -10000},
        {9000, 9000, -10000, 0},
    };
    int id = LoadDc(1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.basePan << " + " << c.pan);
        mManager.SetSoundBasePan(id, c.basePan);
        SoundInstance* inst = mManager.CreateInstance(id);
        ASSERT_NE(inst, nullptr);
        inst->SetPan(c.pan);
        inst->Play(true, false);
        auto [l, r] = MixFirst();
        EXPECT_NEAR(l, Heard(16384, platform::AttenuationToGain(c.left)), 1);
        EXPECT_NEAR(r, Heard(16384, platform::AttenuationToGain(c.right)), 1);
        inst->Discard();
    }
}

// The playback rate is read off a ramp: at output frame k the voice has
// advanced k x rate / 44100 frames, and the ramp rises 8 per frame.
TEST_F(DSoundMixing, PitchShiftsFromTheSoundsOwnRateWithinClamps)
{
    std::vector<int16_t> ramp(4000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = int16_t(8 * i);
    ASSERT_TRUE(mManager.LoadSoundAt(0, Sound("ramp22", ramp, 1, 22050)));
    ASSERT_TRUE(mManager.LoadSoundAt(1, Sound("ramp44", ramp, 1, 44100)));

    const struct
    {
        int id;
        std::vector<double> shifts; // applied in turn; the last one counts
        double hz;
    } cases[] = {
        {0, {}, 22050},   {0, {12}, 44100},  {0, {-12}, 11025}, {0, {12, 12, 0}, 22050},
        {0, {-100}, 100}, {1, {24}, 100000}, {1, {NAN}, 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hz);
        SoundInstance* inst = mManager.CreateInstance(c.id);
        ASSERT_NE(inst, nullptr);
        for (double s : c.shifts)
            inst->ShiftPitch(s);
        inst->Play(false, false);
        int k = int(44100.0 * 3000 / c.hz); // 3000 frames into the ramp
        double heard = Mix(k + 1)[2 * size_t(k)];
        EXPECT_NEAR(heard * 44100 / (8.0 * k), c.hz, c.hz * 0.002);
        inst->Discard();
    }
}

TEST_F(DSoundMixing, InstanceLimitAndReclaim)
{
    int looped = LoadDc(0);
    ASSERT_TRUE(mManager.LoadSoundAt(1, Sound("blip", std::vector<int16_t>(100, 1000))));

    // 48 live instances; the 49th is refused until one is given back.
    std::vector<SoundInstance*> live;
    for (int i = 0; i < DSoundManager::MAX_CHANNELS; ++i)
    {
        live.push_back(mManager.CreateInstance(looped));
        ASSERT_NE(live.back(), nullptr);
        live.back()->Play(true, false);
    }
    EXPECT_EQ(mManager.CreateInstance(looped), nullptr);
    live[5]->Discard();
    live[5] = mManager.CreateInstance(looped);
    ASSERT_NE(live[5], nullptr);
    EXPECT_EQ(mManager.CreateInstance(looped), nullptr);

    // Auto-release one-shots give their slots back as soon as they have ended.
    mManager.ReleaseAllInstances();
    for (int i = 0; i < DSoundManager::MAX_CHANNELS; ++i)
    {
        SoundInstance* inst = mManager.CreateInstance(1);
        ASSERT_NE(inst, nullptr);
        inst->Play(false, true);
    }
    EXPECT_EQ(mManager.CreateInstance(1), nullptr);
    Mix(200);
    EXPECT_NE(mManager.CreateInstance(1), nullptr);

    // Stopping every instance keeps the auto-release ones collectable, and
    // only those.
    mManager.ReleaseAllInstances();
    for (int i = 0; i < DSoundManager::MAX_CHANNELS; ++i)
        mManager.CreateInstance(looped)->Play(true, /*autoRelease=*/i < 2);
    mManager.StopAllInstances();
    EXPECT_EQ(mMixer.PlayingCount(), 0);
    EXPECT_NE(mManager.CreateInstance(looped), nullptr);
    EXPECT_NE(mManager.CreateInstance(looped), nullptr);
    EXPECT_EQ(mManager.CreateInstance(looped), nullptr);
}

TEST_F(DSoundMixing, PlayStopAndStatus)
{
    ASSERT_TRUE(mManager.LoadSoundAt(2, Sound("short", std::vector<int16_t>(100, 3000))));
    SoundInstance* inst = mManager.CreateInstance(2);
    ASSERT_NE(inst, nullptr);
    EXPECT_FALSE(inst->IsPlaying());
    ASSERT_TRUE(inst->Play(false, false));
    EXPECT_TRUE(inst->IsPlaying());
    Mix(60);
    // Play always starts from the beginning: 100 more frames are heard.
    inst->Play(false, false);
    Mix(99);
    EXPECT_EQ(mOut[2 * 98], 3000);
    EXPECT_TRUE(inst->IsPlaying());
    Mix(10);
    EXPECT_FALSE(inst->IsPlaying());
    // Finished but not released: it stays the caller's until discarded.
    EXPECT_FALSE(inst->IsDiscarded());
    inst->Discard();
    EXPECT_TRUE(inst->IsDiscarded());
}

TEST_F(DSoundMixing, FreeingASoundLeavesItsVoicesPlaying)
{
    int id = LoadDc(3, 12000);
    SoundInstance* inst = mManager.CreateInstance(id);
    ASSERT_NE(inst, nullptr);
    inst->Play(true, false);

    mManager.FreeSound(id);
    EXPECT_EQ(mManager.CountLoadedSounds(), 0);
    EXPECT_EQ(mManager.GetSoundByteLength(id), 0u);
    EXPECT_EQ(mManager.CreateInstance(id), nullptr); // the id is empty now
    // The voice keeps the sample data alive and plays on, through a wrap.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Mix(4000)[2 * 3999], 12000);
    EXPECT_TRUE(inst->IsPlaying());

    // The same after releasing every sound.
    id = LoadDc(4, 9000);
    SoundInstance* second = mManager.CreateInstance(id);
    second->Play(true, false);
    mManager.ReleaseAllSounds();
    EXPECT_EQ(mManager.CountLoadedSounds(), 0);
    EXPECT_EQ(MixFirst().first, 21000);
}

// The system (wave-out) volume is the mixer's master volume: it scales what
// every voice plays after the voices' own laws, and is read back from there.
TEST_F(DSoundMixing, SystemVolumeIsTheMixersMasterVolume)
{
    const struct
    {
        double set, read;
        int heard;
    } cases[] = {{0.5, 0.5, 8192}, {0.0, 0.0, 0}, {1.5, 1.0, 16384}, {0.25, 0.25, 4096}};
    SoundInstance* inst = mManager.CreateInstance(LoadDc(0, 16384));
    ASSERT_NE(inst, nullptr);
    inst->Play(true, false);
    EXPECT_EQ(mManager.GetSystemVolume(), 1.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.set);
        mManager.SetSystemVolume(c.set);
        EXPECT_NEAR(mManager.GetSystemVolume(), c.read, 1e-4);
        EXPECT_NEAR(mMixer.MasterVolume(), c.read, 1e-4);
        auto [l, r] = MixFirst();
        EXPECT_NEAR(l, c.heard, 1);
        EXPECT_NEAR(r, c.heard, 1);
    }
}

TEST_F(DSoundMixing, LoadingByNameAndById)
{
    std::string tone = Sound("tone", std::vector<int16_t>(2000, 100), 2, 22050);
    // The highest free id for names, the lowest for the resource manager.
    EXPECT_EQ(mManager.LoadSoundByName(tone), 511);
    EXPECT_EQ(mManager.GetSoundByteLength(511), 4000u);
    EXPECT_EQ(mManager.GetSoundByteRate(511), 88200u);
    ASSERT_EQ(std::remove((mDir / "tone.wav").c_str()), 0);
    EXPECT_EQ(mManager.LoadSoundByName(tone), 511); // known: no file read
    EXPECT_EQ(mManager.FindFreeSoundId(), 0);

    // A name whose load failed is not taken for a loaded one later.
    std::string missing = mDir / "missing";
    EXPECT_EQ(mManager.LoadSoundByName(missing), -1);
    EXPECT_NE(mManager.LastLoadError().find("missing"), std::string::npos);
    EXPECT_EQ(mManager.LoadSoundByName(missing), -1);
    EXPECT_FALSE(mManager.LoadSoundAt(4, missing));
    EXPECT_EQ(mManager.CountLoadedSounds(), 1);

    // A load into a taken id replaces what was there.
    std::string other = Sound("other", std::vector<int16_t>(10, 5));
    ASSERT_TRUE(mManager.LoadSoundAt(511, other));
    EXPECT_EQ(mManager.GetSoundByteLength(511), 20u);
    EXPECT_EQ(mManager.CountLoadedSounds(), 1);

    // Released sounds are loaded again, not answered with their empty id.
    mManager.ReleaseAllSounds();
    EXPECT_EQ(mManager.LoadSoundByName(other), 511);
    EXPECT_EQ(mManager.CountLoadedSounds(), 1);

    // Ids outside the table.
    EXPECT_FALSE(mManager.LoadSoundAt(512, other));
    EXPECT_FALSE(mManager.LoadSoundAt(-1, other));
    EXPECT_FALSE(mManager.SetSoundBaseVolume(-1, 0.5));
    EXPECT_FALSE(mManager.SetSoundBasePan(512, 10));
    EXPECT_EQ(mManager.CreateInstance(512), nullptr);
    EXPECT_EQ(mManager.GetSoundByteRate(-1), 0u);
    EXPECT_EQ(mManager.GetSoundByteLength(999), 0u);
    mManager.FreeSound(-3);
}

// A manifest sound entry loads into the lowest free id with its volume and
// pan, plays by resource id, and is freed with its group.
TEST_F(DSoundMixing, ManifestSoundEntries)
{
    Sound("beep", std::vector<int16_t>(4410, 16384));
    ASSERT_TRUE(xetest::WriteFileBytes(
        mDir / "resources.xml",
        "<?xml version=\"1.0\"?>\n<ResourceManifest>\n"
        "<Resources id=\"SoundEffects\">\n"
        "  <SetDefaults path=\"" +
            mDir.Path() +
            "/\"/>\n"
            "  <Sound id=\"MvSFX_Beep\" path=\"beep\" volume=\"0.5\" pan=\"-3000\"/>\n"
            "</Resources>\n<Resources id=\"Broken\">\n"
            "  <Sound id=\"MvSFX_Gone\" path=\"gone\"/>\n"
            "</Resources>\n</ResourceManifest>\n"));
    ResourceManager resources;
    SoundResourceLoader loader(mManager);
    resources.SetSoundHost(&loader);
    ASSERT_TRUE(resources.ParseManifest(mDir / "resources.xml")) << resources.ErrorText();
    ASSERT_TRUE(resources.LoadGroup("SoundEffects")) << resources.ErrorText();
    EXPECT_EQ(resources.GetSoundOrThrow("MvSFX_Beep"), 0);

    EXPECT_EQ(mManager.CountLoadedSounds(), 1);
    SoundInstance* inst = mManager.CreateInstance(resources.GetSoundOrThrow("MvSFX_Beep"));
    ASSERT_NE(inst, nullptr);
    inst->Play(false, true);
    auto [l, r] = MixFirst();
    EXPECT_NEAR(l, Heard(16384, platform::AttenuationToGain(-605)), 1);
    EXPECT_NEAR(r, Heard(16384, platform::AttenuationToGain(-605 - 3000)), 1);
    resources.UnloadGroup("SoundEffects");
    EXPECT_EQ(mManager.CountLoadedSounds(), 0);
    EXPECT_THROW(resources.GetSoundOrThrow("MvSFX_Beep"), ResourceManagerException);

    EXPECT_FALSE(resources.LoadGroup("Broken"));
    EXPECT_NE(resources.ErrorText().find("Failed to load sound: " + mDir.Path() + "/gone"),
              std::string::npos)
        << resources.ErrorText();
}

// No device: every call is safe, loads succeed empty and instances are silent.
TEST(DSoundManagerSilent, EveryCallIsSafe)
{
    DSoundManager silent(false);
    EXPECT_FALSE(silent.IsReady());
    EXPECT_EQ(silent.DirectSound(), nullptr);
    EXPECT_TRUE(silent.LoadSoundAt(3, "sounds/none"));
    EXPECT_EQ(silent.LoadSoundByName("sounds/none"), 511);
    EXPECT_EQ(silent.CountLoadedSounds(), 0);
    EXPECT_EQ(silent.GetSoundByteLength(3), 0u);
    EXPECT_TRUE(silent.SetSoundBaseVolume(3, 0.5));
    EXPECT_TRUE(silent.SetSoundBasePan(3, 100));
    silent.SetAppVolume(0.3);
    silent.SetSystemVolume(0.5);
    EXPECT_NEAR(silent.GetSystemVolume(), 0.5, 1e-4);
    silent.AttachWindow(nullptr, true);
    silent.Idle();

    // Auto-released silent instances are collected, so the slots never run out.
    for (int i = 0; i < 3 * DSoundManager::MAX_CHANNELS; ++i)
    {
        SoundInstance* inst = silent.CreateInstance(i % DSoundManager::MAX_SOURCE_SOUNDS);
        ASSERT_NE(inst, nullptr);
        inst->SetVolume(0.5);
        inst->SetPan(-2000);
        inst->ShiftPitch(5);
        EXPECT_FALSE(inst->Play(i % 2 == 0, true));
        EXPECT_FALSE(inst->IsPlaying());
        EXPECT_DOUBLE_EQ(inst->GetVolume(), 0.5);
    }
    SoundInstance* kept = silent.CreateInstance(0);
    kept->Play(true, false);
    kept->Stop();
    EXPECT_FALSE(kept->IsDiscarded());
    EXPECT_EQ(silent.CreateInstance(-1), nullptr);
    silent.StopAllInstances();
    silent.FreeSound(3);
    silent.ReleaseAllSounds();
    silent.ReleaseAllInstances();
    EXPECT_EQ(silent.FindFreeSoundId(), 0);
}

// With the headless audio driver a device opens and sounds load and play.
TEST(DSoundManagerDevice, OpensTheDefaultDevice)
{
    xetest::TempDir dir;
    ASSERT_TRUE(
        xetest::WriteFileBytes(dir / "beep.wav", Wav16(std::vector<int16_t>(800, 500), 1, 22050)));
    DSoundManager manager(true);
    ASSERT_TRUE(manager.IsReady()) << manager.DeviceError();
    EXPECT_TRUE(manager.DeviceError().empty());
    int id = manager.LoadSoundByName(dir / "beep");
    ASSERT_EQ(id, 511);
    SoundInstance* inst = manager.CreateInstance(id);
    ASSERT_NE(inst, nullptr);
    EXPECT_TRUE(inst->Play(true, true));
}
