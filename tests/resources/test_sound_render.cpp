// The sound demo's scene rendered without a device and measured on the mixed
// buffer: the volume and pan laws of effects, pitch shifts, music fade-ins,
// and the demo game's own generated sounds and music.

#include "../../tools/sounddemo/sound_scene.h"

#include "fixtures/music_fixtures.h"
#include "support/xe_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using sounddemo::EffectCue;
using sounddemo::kUpdateFrames;
using sounddemo::MusicCue;

namespace
{

std::string Le(uint32_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

std::string MonoWav(const std::vector<int16_t>& samples, uint32_t rate)
{
    std::string data;
    for (int16_t s : samples)
        data += Le(uint16_t(s), 2);
    std::string fmt = "fmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) + Le(rate, 4) + Le(rate * 2, 4) +
                      Le(2, 2) + Le(16, 2);
    std::string body = "WAVE" + fmt + "data" + Le(uint32_t(data.size()), 4) + data;
    return "RIFF" + Le(uint32_t(body.size()), 4) + body;
}

// One channel (0 left, 1 right) of updates [from, to) of a render.
std::vector<double> Channel(const std::vector<int16_t>& mix, int channel, int from, int to)
{
    std::vector<double> out;
    for (size_t i = size_t(from) * kUpdateFrames; i < size_t(to) * kUpdateFrames; ++i)
        out.push_back(mix[2 * i + size_t(channel)]);
    return out;
}

double Rms(const std::vector<double>& s)
{
    double sum = 0;
    for (double v : s)
        sum += v * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

// Frequency from the rising zero crossings, each placed between its two
// samples, over the span from the first to the last.
double ZeroCrossingHz(const std::vector<double>& s)
{
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = 1; i < s.size(); ++i)
    {
        if (s[i - 1] < 0 && s[i] >= 0)
        {
            double t = double(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0)
                first = t;
            last = t;
            ++count;
        }
    }
    return count < 2 ? 0 : (count - 1) * double(sounddemo::kRate) / (last - first);
}

constexpr double kToneRms = 12000 / 1.4142135623730951; // the fixtures' sine amplitude

class SoundRender : public ::testing::Test
{
protected:
    // A mono 16-bit sine on disk; the name to load it by (absolute, so never
    // cached).
    std::string Tone(const std::string& name, double hz, uint32_t rate, double seconds,
                     const std::string& ext = "")
    {
        auto sine = musictest::Sine(int(rate * seconds), 1, int(rate), hz);
        EXPECT_TRUE(xetest::WriteFileBytes(mDir / (name + ".wav"), MonoWav(sine, rate)));
        return mDir / (name + ext);
    }

    std::vector<int16_t> RenderScene(const std::vector<EffectCue>& effects,
                                     const std::vector<MusicCue>& music, int updates)
    {
        platform::AudioMixer mixer(sounddemo::kRate);
        sounddemo::SoundScene scene(mixer, XE_MUSIC_DIR, true);
        std::string error;
        EXPECT_TRUE(scene.Load(effects, music, error)) << error;
        return sounddemo::Render(scene, updates);
    }

    xetest::TempDir mDir;
};

// An effect's volume goes through the manager's law to hundredths of a
// decibel; pan then lowers the far side by its own value in the same unit.
TEST_F(SoundRender, EffectVolumeAndPanLaws)
{
    // 0.5034 is -6 dB (-600) under the volume law.
    ASSERT_EQ(FrameworkX::DSoundManager::VolumeToAttenuation(0.5034), -600);
    // A 44100-Hz sound plays frame for frame, so levels are not touched by
    // resampling; 1000 Hz makes 10 whole cycles per update.
    std::string tone = Tone("tone", 1000, 44100, 1.0);
    const struct
    {
        double volume;
        int pan;
        double left, right; // gains heard
    } cases[] = {
        {1.0, 0, 1.0, 1.0},
        {0.5034, -3000, 0.5012, 0.01585}, // -6 dB; right a further -30 dB
        {0.5034, 3000, 0.01585, 0.5012},
        {1.0, -10000, 1.0, 0.0}, // the far side silent
        {0.04, 0, 0.0, 0.0},     // under the law's floor: silence
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.volume) + " pan " + std::to_string(c.pan));
        auto mix = RenderScene({{0, tone, c.volume, c.pan, 0, false}}, {}, 40);
        EXPECT_NEAR(Rms(Channel(mix, 0, 5, 35)) / kToneRms, c.left, 0.0002 + c.left * 0.005);
        EXPECT_NEAR(Rms(Channel(mix, 1, 5, 35)) / kToneRms, c.right, 0.0002 + c.right * 0.005);
    }
}

// A shift in semitones sets the playback rate from the sound's own rate:
// twelve semitones double the heard frequency.
TEST_F(SoundRender, PitchShiftMovesTheHeardFrequency)
{
    std::string tone = Tone("tone22", 1000, 22050, 2.0);
    const struct
    {
        double semitones;
        double hz;
    } cases[] = {{0, 1000}, {12, 2000}, {-12, 500}, {7, 1498.3}, {-5, 749.15}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.semitones);
        auto mix = RenderScene({{0, tone, 1.0, 0, c.semitones, false}}, {}, 60);
        EXPECT_NEAR(ZeroCrossingHz(Channel(mix, 0, 5, 55)), c.hz, c.hz * 0.001);
    }
}

// A fade-in steps the track's volume by its speed once per update up to the
// track's ceiling; each update's block is heard at the volume of that update.
TEST_F(SoundRender, MusicFadeInVolumePerUpdate)
{
    std::string stream = Tone("stream", 1000, 44100, 1.0, ".wav");
    const struct
    {
        double speed, ceiling;
        std::vector<double> gains; // update 0, 1, ...
    } cases[] = {
        {0.25, 1.0, {0.25, 0.5, 0.75, 1.0, 1.0, 1.0}},
        {0.1, 0.5, {0.1, 0.2, 0.3, 0.4, 0.5, 0.5, 0.5}},
        {0, 0.5, {0.5, 0.5}}, // no fade: the ceiling at once
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.speed);
        int n = int(c.gains.size());
        auto mix = RenderScene({}, {{0, stream, c.speed, c.ceiling}}, n);
        for (int u = 0; u < n; ++u)
        {
            SCOPED_TRACE(u);
            EXPECT_NEAR(Rms(Channel(mix, 0, u, u + 1)) / kToneRms, c.gains[size_t(u)],
                        c.gains[size_t(u)] * 0.005);
            EXPECT_EQ(Rms(Channel(mix, 0, u, u + 1)), Rms(Channel(mix, 1, u, u + 1)));
        }
    }
}

// The demo game's generated files (WAV, AU and Ogg effects, the Ogg stream
// and the tracker module) load and are heard from the update of their cue,
// not before; renders without the module are the same on every run.
TEST_F(SoundRender, TheDemoContentPlays)
{
    const std::string game = XE_TEST_DATA_DIR "/../game/";
    const struct
    {
        const char* file;
        bool music;
    } cases[] = {
        {"sounds/MvSFX_ButtonClicked", false}, {"sounds/MvSFX_gen_ObjectPickup", false},
        {"sounds/MvSFX_Dong", false},          {"sounds/MvSFX_gen_DoesNotWork", false},
        {"sounds/MvSFX_gen_GoodJob", false},   {"sounds/MvSFX_DoorLocked", false},
        {"sounds/MvSFX_WayglassHum", false},   {"music/HarbourTide.ogg", true},
        {"music/MarrowHouse", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::vector<EffectCue> effects;
        std::vector<MusicCue> music;
        if (c.music)
            music.push_back({5, game + c.file});
        else
            effects.push_back({5, game + c.file});
        auto mix = RenderScene(effects, music, 10);
        EXPECT_EQ(Rms(Channel(mix, 0, 0, 5)), 0);
        EXPECT_GT(Rms(Channel(mix, 0, 5, 10)), 500);
        EXPECT_GT(Rms(Channel(mix, 1, 5, 10)), 500);
    }

    const std::vector<EffectCue> effects = {
        {0, game + "sounds/MvSFX_Dong", 0.8, -3000, 3, false},
        {20, game + "sounds/MvSFX_DoorLocked", 1.0, 2000, 0, false},
        {40, game + "sounds/MvSFX_WayglassHum", 0.5, 0, -2, true},
    };
    const std::vector<MusicCue> music = {{0, game + "music/HarbourTide.ogg", 0.02, 0.8}};
    EXPECT_EQ(RenderScene(effects, music, 100), RenderScene(effects, music, 100));
}

} // namespace
