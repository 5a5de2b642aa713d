#pragma once
// The abstract music player: numbered tracks that are loaded once, then
// started, stopped, paused, faded and mixed by volume. This base plays nothing
// (music switched off); the back ends override every operation.
//
// Volumes are linear 0..1. A fade speed is the volume change per Update call;
// Update runs once per fixed update (every 10 ms).

#include <memory>
#include <string>

namespace platform
{
class AudioMixer;
}

namespace FrameworkX
{

class MusicInterface
{
public:
    virtual ~MusicInterface() = default;

    virtual bool LoadTrack(int /*id*/, const std::string& /*file*/) { return false; }
    // Does the slow part of a later LoadTrack of the file now, on any thread
    // (a loading thread), so that the load on the main thread only takes the
    // result over; a load while it runs waits for it. Back ends without it
    // load at LoadTrack as always.
    virtual void PrepareTrack(const std::string& /*file*/) {}
    // offset: the order of a tracker module, or bytes of decoded sound into a
    // stream; -1 continues where the track stands.
    virtual void PlayTrack(int /*id*/, int /*offset*/, bool /*noLoop*/) {}
    virtual void StopTrack(int /*id*/) {}
    virtual void PauseTrack(int /*id*/) {}
    virtual void ResumeTrack(int /*id*/) {}
    virtual void StopAllTracks() {}
    virtual void UnloadTrack(int /*id*/) {}
    virtual void UnloadAllTracks() {}
    virtual void PauseAllTracks() {}
    virtual void ResumeAllTracks() {}
    virtual void FadeInTrack(int /*id*/, int /*offset*/, double /*speed*/, bool /*noLoop*/) {}
    virtual void FadeOutTrack(int /*id*/, bool /*stopAtZero*/, double /*speed*/) {}
    virtual void FadeOutAllTracks(bool /*stopAtZero*/, double /*speed*/) {}
    virtual void SetTrackVolume(int /*id*/, double /*volume*/) {}
    virtual void SetTrackMaxVolume(int /*id*/, double /*volume*/) {}
    virtual bool IsTrackPlaying(int /*id*/) { return false; }
    virtual void SetMasterVolume(double /*volume*/) {}
    virtual void SetTrackAmplify(int /*id*/, double /*amplify*/) {}
    // Steps the running fades; called once per fixed update.
    virtual void Update() {}
};

// The player the application makes: one that plays nothing when music is
// off, the alternative back end only when its option is set, otherwise the
// main one. mixer: the audio layer's mixer (null when there is no sound
// device); folder: where the music module lies ("" = the program folder).
std::unique_ptr<MusicInterface> NewMusicInterface(bool musicOn, bool useFmod,
                                                  platform::AudioMixer* mixer,
                                                  const std::string& folder = std::string());

} // namespace FrameworkX
