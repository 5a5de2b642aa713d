#pragma once
// The sound demo's scene: effects through the sound manager and music through
// the music interface, both over one mixer, stepped in fixed updates of 10 ms
// the way the game steps them. The demo program and its render test drive
// the same class, so what the test measures is what the demo plays.
//
// Rendering: with manual decoding the music module has no thread of its own
// and decodes ahead only in Step, and RenderUpdate pulls the mix itself, so a
// render depends on nothing but the scene.

#include "platform/audio_mixer.h"
#include "platform/files.h"
#include "platform/music_module.h"
#include "resources/xe_bass_music_interface.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_music_interface.h"

#include <memory>
#include <string>
#include <vector>

namespace sounddemo
{

constexpr int kRate = 44100;
constexpr int kUpdateFrames = kRate / 100; // one 10-ms update

struct EffectCue
{
    int update = 0;
    std::string sound;   // path without extension: .wav, .ogg or .au is found
    double volume = 1.0; // linear, through the sound manager's volume law
    int pan = 0;         // -10000 (left only) .. 10000 (right only)
    double semitones = 0;
    bool looping = false;
};

struct MusicCue
{
    int update = 0;
    std::string file;       // a stream (.wav, .ogg, .mp3) or a tracker module
    double fadeSpeed = 0;   // volume per update; 0 starts at full volume
    double maxVolume = 1.0; // the track's ceiling
};

class SoundScene
{
public:
    // mixer: what is heard or rendered; it must outlive the scene.
    // moduleFolder: where the music module lies ("" = the program folder).
    SoundScene(platform::AudioMixer& mixer, const std::string& moduleFolder, bool manualDecode)
        : mMixer(mixer), mSounds(mixer)
    {
        mMusic = FrameworkX::NewMusicInterface(true, false, &mixer, moduleFolder);
        if (manualDecode && FrameworkX::gBassInstance)
        {
            FrameworkX::gBassInstance->XM_SetConfig(XM_CONFIG_UPDATEPERIOD, 0);
            mDecode = reinterpret_cast<XM_UpdateFn>(
                FrameworkX::gBassInstance->mLibrary->Symbol("XM_Update"));
        }
    }

    ~SoundScene()
    {
        // Instances and tracks go before the mixer they play on.
        mSounds.ReleaseAllInstances();
        mMusic.reset();
    }

    SoundScene(const SoundScene&) = delete;
    SoundScene& operator=(const SoundScene&) = delete;

    // Loads every sound and track the cues name; false with a reason naming
    // the file.
    bool Load(std::vector<EffectCue> effects, std::vector<MusicCue> music, std::string& error)
    {
        mEffects = std::move(effects);
        mMusicCues = std::move(music);
        mSoundIds.clear();
        for (const EffectCue& cue : mEffects)
        {
            int id = mSounds.LoadSoundByName(cue.sound);
            if (id < 0)
            {
                error = mSounds.LastLoadError();
                return false;
            }
            mSoundIds.push_back(id);
        }
        for (size_t i = 0; i < mMusicCues.size(); ++i)
        {
            if (!mMusic->LoadTrack(int(i), mMusicCues[i].file))
            {
                error = "Cannot load music '" + mMusicCues[i].file + "'";
                return false;
            }
        }
        return true;
    }

    // One fixed update: starts the cues that are due, steps the music fades
    // and, when decoding manually, decodes the music ahead of the mixer.
    void Step()
    {
        for (size_t i = 0; i < mEffects.size(); ++i)
        {
            const EffectCue& cue = mEffects[i];
            if (cue.update != mUpdate)
                continue;
            FrameworkX::SoundInstance* instance = mSounds.CreateInstance(mSoundIds[i]);
            if (!instance)
                continue; // every instance busy: skipped, as the game does
            instance->SetVolume(cue.volume);
            instance->SetPan(cue.pan);
            instance->ShiftPitch(cue.semitones);
            instance->Play(cue.looping, !cue.looping);
        }
        for (size_t i = 0; i < mMusicCues.size(); ++i)
        {
            const MusicCue& cue = mMusicCues[i];
            if (cue.update != mUpdate)
                continue;
            mMusic->SetTrackMaxVolume(int(i), cue.maxVolume);
            if (cue.fadeSpeed > 0)
                mMusic->FadeInTrack(int(i), 0, cue.fadeSpeed, false);
            else
                mMusic->PlayTrack(int(i), 0, false);
        }
        mMusic->Update();
        if (mDecode)
            mDecode();
        ++mUpdate;
    }

    // Step, then mix one update into out (kUpdateFrames stereo frames).
    void RenderUpdate(int16_t* out)
    {
        Step();
        mMixer.Mix(out, kUpdateFrames);
    }

    int UpdateCount() const { return mUpdate; }
    FrameworkX::MusicInterface& Music() { return *mMusic; }
    FrameworkX::DSoundManager& Sounds() { return mSounds; }

private:
    platform::AudioMixer& mMixer;
    FrameworkX::DSoundManager mSounds;
    std::unique_ptr<FrameworkX::MusicInterface> mMusic;
    XM_UpdateFn mDecode = nullptr;
    std::vector<EffectCue> mEffects;
    std::vector<int> mSoundIds;
    std::vector<MusicCue> mMusicCues;
    int mUpdate = 0;
};

// Renders the given number of updates as interleaved stereo 16-bit frames.
inline std::vector<int16_t> Render(SoundScene& scene, int updates)
{
    std::vector<int16_t> out(size_t(updates) * kUpdateFrames * 2);
    for (int u = 0; u < updates; ++u)
        scene.RenderUpdate(out.data() + size_t(u) * kUpdateFrames * 2);
    return out;
}

// A 16-bit stereo WAV file at the mixer's rate.
inline bool WriteStereoWav(const std::string& path, const std::vector<int16_t>& samples)
{
    auto put = [](std::string& s, uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            s += char((v >> (8 * i)) & 0xFF);
    };
    const uint64_t dataBytes = uint64_t(samples.size()) * 2;
    if (dataBytes > 0xFFFFFFFFu - 36)
        return false;
    std::string out = "RIFF";
    put(out, uint32_t(36 + dataBytes), 4);
    out += "WAVEfmt ";
    put(out, 16, 4);
    put(out, 1, 2); // PCM
    put(out, 2, 2);
    put(out, kRate, 4);
    put(out, kRate * 4, 4);
    put(out, 4, 2);
    put(out, 16, 2);
    out += "data";
    put(out, uint32_t(dataBytes), 4);
    out.reserve(out.size() + size_t(dataBytes));
    for (int16_t v : samples)
        put(out, uint16_t(v), 2);
    return platform::AtomicWriteFile(path, out.data(), out.size());
}

} // namespace sounddemo
