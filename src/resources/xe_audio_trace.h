#pragma once
// A listener for every call that plays, stops or loads a sound or music, so
// that a whole-game test can log them: the sound manager reports its own
// calls, and the music interface is wrapped in TracedMusicInterface, whatever
// its back end. Without a listener nothing is formatted.

#include "resources/xe_music_interface.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace FrameworkX
{

// The test driver implements it. Called from the main thread and the loading
// thread (loads).
class AudioCallListener
{
public:
    virtual ~AudioCallListener() = default;
    // One call as a line: "sound: play 3 Click", "music: fade in 1 Loading …".
    virtual void AudioCall(const std::string& line) = 0;
};

// Null removes the listener.
void SetAudioCallListener(AudioCallListener* listener);
bool AudioCallsTraced();
void TraceAudioCall(const std::string& line);

// The last part of a sound or music path without its folders or extension:
// how the logged lines name it.
std::string AudioFileStem(const std::string& path);

// Forwards every call to the music interface it owns and traces each one
// (not the queries and not Update). Tracks are named by the file they were
// loaded from.
class TracedMusicInterface : public MusicInterface
{
public:
    explicit TracedMusicInterface(std::unique_ptr<MusicInterface> inner);

    bool LoadTrack(int id, const std::string& file) override;
    // Not traced: it runs on the loading thread, and the load that takes it
    // over is.
    void PrepareTrack(const std::string& file) override { mInner->PrepareTrack(file); }
    void PlayTrack(int id, int offset, bool noLoop) override;
    void StopTrack(int id) override;
    void PauseTrack(int id) override;
    void ResumeTrack(int id) override;
    void StopAllTracks() override;
    void UnloadTrack(int id) override;
    void UnloadAllTracks() override;
    void PauseAllTracks() override;
    void ResumeAllTracks() override;
    void FadeInTrack(int id, int offset, double speed, bool noLoop) override;
    void FadeOutTrack(int id, bool stopAtZero, double speed) override;
    void FadeOutAllTracks(bool stopAtZero, double speed) override;
    void SetTrackVolume(int id, double volume) override;
    void SetTrackMaxVolume(int id, double volume) override;
    bool IsTrackPlaying(int id) override { return mInner->IsTrackPlaying(id); }
    void SetMasterVolume(double volume) override;
    void SetTrackAmplify(int id, double amplify) override;
    void Update() override { mInner->Update(); }

    MusicInterface* Inner() const { return mInner.get(); }

private:
    // "<id> <name>" of a track.
    std::string Track(int id);
    void Trace(const std::string& what);

    std::unique_ptr<MusicInterface> mInner;
    std::mutex mNamesLock; // loads come from the loading thread
    std::map<int, std::string> mNames;
};

} // namespace FrameworkX
