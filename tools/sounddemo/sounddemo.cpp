// Developer tool: plays a short scene of the demo game's sounds through the
// game's sound services: an effect with volume, pan and pitch through the
// sound manager, the "HarbourTide.ogg" stream fading in and the "MarrowHouse"
// tracker module through the music interface (libxemusic.so from the program
// folder), and a few more effects (an AU and a looping Ogg among them).
//
//   sounddemo [-C <game folder>] [--effect <name>] [--volume <0..1>]
//             [--pan <-10000..10000>] [--pitch <semitones>] [--seconds <n>]
//             [--render <file.wav> <seconds>]
//
// Without --render the scene plays on the sound device for the given seconds
// (default 4; SDL_AUDIODRIVER=dummy plays it with no sound card). With
// --render nothing is opened: the mix is pulled update by update and written
// to a 44100 Hz stereo WAV file, the same bytes on every run.
// Exit status 0 on success, 1 when a sound, the device or the file fails, 2
// for a usage error.

#include "sound_scene.h"

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

struct Options
{
    std::string game = XE_SOURCE_DIR "/game";
    std::string effect = "MvSFX_Dong";
    double volume = 0.8;
    int pan = -3000;
    double pitch = 3;
    double seconds = 4;
    std::string renderPath;
};

bool ParseNumber(const char* text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(out);
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        auto next = [&](const char*& v)
        {
            if (i + 1 >= argc)
                return false;
            v = argv[++i];
            return true;
        };
        const char* v = nullptr;
        double n = 0;
        if (a == "-C" && next(v))
            o.game = v;
        else if (a == "--effect" && next(v))
            o.effect = v;
        else if (a == "--volume" && next(v) && ParseNumber(v, n) && n >= 0 && n <= 1)
            o.volume = n;
        else if (a == "--pan" && next(v) && ParseNumber(v, n) && std::fabs(n) <= 10000)
            o.pan = int(n);
        else if (a == "--pitch" && next(v) && ParseNumber(v, n) && std::fabs(n) <= 48)
            o.pitch = n;
        else if (a == "--seconds" && next(v) && ParseNumber(v, n) && n > 0 && n <= 600)
            o.seconds = n;
        else if (a == "--render" && next(v))
        {
            o.renderPath = v;
            if (!next(v) || !ParseNumber(v, n) || n <= 0 || n > 600)
                return false;
            o.seconds = n;
        }
        else
            return false;
    }
    return true;
}

// The demo scene: the chosen effect at once, the stream fading in over a
// second, the module from 2 s, and the other kinds of effect in between.
void MakeScene(const Options& o, std::vector<sounddemo::EffectCue>& effects,
               std::vector<sounddemo::MusicCue>& music)
{
    const std::string sounds = o.game + "/sounds/";
    const std::string songs = o.game + "/music/";
    effects = {
        {0, sounds + o.effect, o.volume, o.pan, o.pitch, false},
        {60, sounds + "MvSFX_ButtonClicked", 1.0, 3000, 0, false},
        {120, sounds + "MvSFX_gen_ObjectPickup", 0.9, 0, 12, false},
        {150, sounds + "MvSFX_WayglassHum", 0.5, 0, 0, true},
        {220, sounds + "MvSFX_DoorLocked", 1.0, -2000, 0, false},
        {300, sounds + "MvSFX_gen_DoesNotWork", 0.6, 2000, 0, false},
        {340, sounds + "MvSFX_gen_GoodJob", 0.8, 0, 0, false},
    };
    music = {
        {0, songs + "HarbourTide.ogg", 0.01, 0.8},
        {200, songs + "MarrowHouse", 0, 0.5},
    };
}

void Describe(const std::vector<sounddemo::EffectCue>& effects,
              const std::vector<sounddemo::MusicCue>& music)
{
    for (const auto& e : effects)
        std::printf("%5.2f s  effect %-28s volume %.2f (%d), pan %d, pitch %+g%s\n",
                    e.update / 100.0, e.sound.substr(e.sound.rfind('/') + 1).c_str(), e.volume,
                    FrameworkX::DSoundManager::VolumeToAttenuation(e.volume), e.pan, e.semitones,
                    e.looping ? ", looping" : "");
    for (const auto& m : music)
    {
        std::string name = m.file.substr(m.file.rfind('/') + 1);
        if (m.fadeSpeed > 0)
            std::printf("%5.2f s  music  %-28s fading in by %g per update to %g\n",
                        m.update / 100.0, name.c_str(), m.fadeSpeed, m.maxVolume);
        else
            std::printf("%5.2f s  music  %-28s at %g\n", m.update / 100.0, name.c_str(),
                        m.maxVolume);
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseOptions(argc, argv, o))
    {
        std::fprintf(stderr,
                     "usage: sounddemo [-C <game folder>] [--effect <name>] [--volume <0..1>]\n"
                     "                 [--pan <-10000..10000>] [--pitch <semitones>]\n"
                     "                 [--seconds <n>] [--render <file.wav> <seconds>]\n");
        return 2;
    }
    // Absolute names are never copied into the converted-sound cache, so the
    // demo leaves nothing behind.
    if (!o.game.empty() && o.game[0] != '/')
        o.game = platform::CurrentDirectory() + "/" + o.game;

    std::vector<sounddemo::EffectCue> effects;
    std::vector<sounddemo::MusicCue> music;
    MakeScene(o, effects, music);
    Describe(effects, music);
    const int updates = int(std::lround(o.seconds * 100));

    if (!o.renderPath.empty())
    {
        platform::AudioMixer mixer(sounddemo::kRate);
        std::vector<int16_t> out;
        {
            sounddemo::SoundScene scene(mixer, "", true);
            std::string error;
            if (!scene.Load(effects, music, error))
            {
                std::fprintf(stderr, "sounddemo: %s\n", error.c_str());
                return 1;
            }
            out = sounddemo::Render(scene, updates);
        }
        if (!sounddemo::WriteStereoWav(o.renderPath, out))
        {
            std::fprintf(stderr, "sounddemo: cannot write %s\n", o.renderPath.c_str());
            return 1;
        }
        std::printf("rendered %d updates (%zu frames) to %s\n", updates, out.size() / 2,
                    o.renderPath.c_str());
        return 0;
    }

    std::string why;
    std::unique_ptr<platform::AudioDevice> device = platform::AudioDevice::Open(&why);
    if (!device)
    {
        std::fprintf(stderr, "sounddemo: no sound device: %s\n", why.c_str());
        return 1;
    }
    {
        sounddemo::SoundScene scene(device->Mixer(), "", false);
        std::string error;
        if (!scene.Load(effects, music, error))
        {
            std::fprintf(stderr, "sounddemo: %s\n", error.c_str());
            return 1;
        }
        // Fixed 10-ms updates against the clock, as the game's loop runs them.
        uint32_t start = platform::TimeMs();
        while (scene.UpdateCount() < updates)
        {
            scene.Step();
            uint32_t due = uint32_t(scene.UpdateCount()) * 10;
            uint32_t now = platform::TimeMs() - start;
            if (due > now)
                platform::SleepMs(due - now);
        }
    }
    std::printf("played %d updates on the sound device\n", updates);
    return 0;
}
