#pragma once
// The alternative music player over the music module's alternative table:
// songs (tracker modules read from disk) and whole decoded samples played on
// the channel numbered by the track id. Used only when the application's
// option asks for it. The sound manager sets the table up (XMA_SetOutput,
// XMA_SetBufferSize, XMA_Init) and reads MP3 effects through it.

#include "platform/music_module.h"
#include "resources/xe_music_interface.h"
#include "resources/xe_sound_file.h"

#include <map>
#include <memory>
#include <string>

namespace FrameworkX
{

// The loaded module's alternative table.
struct FMOD_INSTANCE
{
    std::unique_ptr<platform::SharedLibrary> mLibrary;
    XMA_SetBufferSizeFn XMA_SetBufferSize = nullptr;
    XMA_SetOutputFn XMA_SetOutput = nullptr;
    XMA_InitFn XMA_Init = nullptr;
    XMA_CloseFn XMA_Close = nullptr;
    XMA_Sample_LoadFn XMA_Sample_Load = nullptr;
    XMA_Sample_AllocFn XMA_Sample_Alloc = nullptr;
    XMA_Sample_FreeFn XMA_Sample_Free = nullptr;
    XMA_Sample_LockFn XMA_Sample_Lock = nullptr;
    XMA_Sample_UnlockFn XMA_Sample_Unlock = nullptr;
    XMA_Sample_SetLoopPointsFn XMA_Sample_SetLoopPoints = nullptr;
    XMA_Sample_GetLengthFn XMA_Sample_GetLength = nullptr;
    XMA_Sample_GetDefaultsFn XMA_Sample_GetDefaults = nullptr;
    XMA_Sample_GetModeFn XMA_Sample_GetMode = nullptr;
    XMA_PlaySoundFn XMA_PlaySound = nullptr;
    XMA_StopSoundFn XMA_StopSound = nullptr;
    XMA_SetVolumeFn XMA_SetVolume = nullptr;
    XMA_SetPausedFn XMA_SetPaused = nullptr;
    XMA_SetLoopModeFn XMA_SetLoopMode = nullptr;
    XMA_IsPlayingFn XMA_IsPlaying = nullptr;
    XMA_Stream_OpenFileFn XMA_Stream_OpenFile = nullptr;
    XMA_Stream_CloseFn XMA_Stream_Close = nullptr;
    XMA_Stream_PlayFn XMA_Stream_Play = nullptr;
    XMA_Song_LoadFn XMA_Song_Load = nullptr;
    XMA_Song_PlayFn XMA_Song_Play = nullptr;
    XMA_Song_StopFn XMA_Song_Stop = nullptr;
    XMA_Song_SetLoopingFn XMA_Song_SetLooping = nullptr;
    XMA_Song_SetOrderFn XMA_Song_SetOrder = nullptr;
    XMA_Song_SetPausedFn XMA_Song_SetPaused = nullptr;
    XMA_Song_SetMasterVolumeFn XMA_Song_SetMasterVolume = nullptr;
    XMA_Song_IsPlayingFn XMA_Song_IsPlaying = nullptr;
};

extern FMOD_INSTANCE* gFmodInstance;

// Adds a use; the first loads the module from folder ("" = the program
// folder) and resolves all 30 functions, or ends the program.
FMOD_INSTANCE* AcquireFmodInstance(const std::string& folder = std::string());
void ReleaseFmodInstance();

// An MP3 sound effect decoded whole through the table (the file is read
// from disk). Same contract as the other sound readers.
SoundRead ReadMp3File(FMOD_INSTANCE& fmod, const std::string& path,
                      std::shared_ptr<platform::PcmData>& pcm, std::string& error);

struct FModTrack
{
    XmaSample* mSample = nullptr;
    XmaSong* mModule = nullptr;
    double mVolume = 0;
    double mFadeStep = 0;
    double mMaxVolume = 1.0;
    bool mStopAtZero = false;
    bool mLoop = false;
};

class FModMusicInterface : public MusicInterface
{
public:
    explicit FModMusicInterface(const std::string& folder = std::string());
    ~FModMusicInterface() override;

    bool LoadTrack(int id, const std::string& file) override;
    void PlayTrack(int id, int offset, bool noLoop) override;
    void StopTrack(int id) override;
    void PauseTrack(int id) override;
    void ResumeTrack(int id) override;
    void StopAllTracks() override;
    void FadeInTrack(int id, int offset, double speed, bool noLoop) override;
    void FadeOutTrack(int id, bool stopAtZero, double speed) override;
    void FadeOutAllTracks(bool stopAtZero, double speed) override;
    void SetTrackVolume(int id, double volume) override;
    bool IsTrackPlaying(int id) override;
    void SetMasterVolume(double volume) override;
    void Update() override;

    // One sample made of file1 followed by file2 that loops over file2's part.
    virtual bool LoadTrackPair(int id, const std::string& file1, const std::string& file2,
                               bool loop);
    // A whole decoded sample (names without extension: see LoadCachedFmodSample).
    virtual bool LoadTrackSample(int id, const std::string& file, bool loop);

    // The cached WAV "cached/<stem>.wav" under the shared data folder when it
    // loads, else file + ".ogg", whose decoded sound is then cached.
    XmaSample* LoadCachedFmodSample(const std::string& file);

private:
    FModTrack* Find(int id);
    void ApplyVolume(int id, const FModTrack& track);
    void AddSampleTrack(int id, XmaSample* sample, bool loop);

    FMOD_INSTANCE* mFmod = nullptr;
    std::map<int, FModTrack> mTracks;
    double mMasterVolume = 1.0;
    double mModuleVolumeScale = 100;
    double mSampleVolumeScale = 100;
};

} // namespace FrameworkX
