#pragma once
// The music player over the music module's main table: streams (wav, ogg,
// mp3, read from disk) and tracker modules (any other extension, read through
// the archive layer, so they may be packed). The module is loaded from the
// program's folder and its functions are resolved one by one; a missing module
// or function ends the program with a message.

#include "platform/music_module.h"
#include "resources/xe_music_interface.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace platform
{
class AudioMixer;
}

namespace FrameworkX
{

// Shows the message of a missing music library or function. The default
// writes it to standard error; the application may show a message box.
// After it returns the program ends with exit code 1.
using MusicFatalHandler = void (*)(const std::string& caption, const std::string& text);
void SetMusicFatalHandler(MusicFatalHandler handler);
[[noreturn]] void MusicLibraryFatal(const std::string& text);

// The loaded module's main table.
struct BASS_INSTANCE
{
    std::unique_ptr<platform::SharedLibrary> mLibrary;
    XM_InitFn XM_Init = nullptr;
    XM_FreeFn XM_Free = nullptr;
    XM_StartFn XM_Start = nullptr;
    XM_StopFn XM_Stop = nullptr;
    XM_SetConfigFn XM_SetConfig = nullptr;
    XM_ErrorGetCodeFn XM_ErrorGetCode = nullptr;
    XM_StreamCreateFileFn XM_StreamCreateFile = nullptr;
    XM_StreamFreeFn XM_StreamFree = nullptr;
    XM_MusicLoadFn XM_MusicLoad = nullptr;
    XM_MusicFreeFn XM_MusicFree = nullptr;
    XM_MusicSetAttributeFn XM_MusicSetAttribute = nullptr;
    XM_ChannelPlayFn XM_ChannelPlay = nullptr;
    XM_ChannelStopFn XM_ChannelStop = nullptr;
    XM_ChannelPauseFn XM_ChannelPause = nullptr;
    XM_ChannelIsActiveFn XM_ChannelIsActive = nullptr;
    XM_ChannelSetFlagsFn XM_ChannelSetFlags = nullptr;
    XM_ChannelSetPositionFn XM_ChannelSetPosition = nullptr;
    XM_ChannelSetAttributesFn XM_ChannelSetAttributes = nullptr;
};

// The process's instance while in use.
extern BASS_INSTANCE* gBassInstance;

// Adds a use; the first loads the module from folder ("" = the program
// folder) and resolves its functions, or ends the program.
BASS_INSTANCE* AcquireBassInstance(const std::string& folder = std::string());
// Removes a use; the last unloads the module.
void ReleaseBassInstance();

// One step of a track's fade. The volume moves by step; passing the maximum
// or 0 ends the fade there (landing exactly on a bound ends it one step
// later). True when the fade ran out at 0 with stop-at-zero set.
bool StepMusicFade(double& volume, double& step, double maximum, bool stopAtZero);

struct BassTrack
{
    XMHANDLE mModule = 0;
    XMHANDLE mStream = 0;
    double mVolume = 0;
    double mFadeStep = 0;
    double mMaxVolume = 1.0;
    bool mStopAtZero = false;

    XMHANDLE Channel() const { return mModule ? mModule : mStream; }
};

class BassMusicInterface : public MusicInterface
{
public:
    // mixer: the audio layer's mixer, which must outlive this object; null
    // when there is no sound device, and music then stays silent (tracks do
    // not load). folder: where the module lies ("" = the program folder).
    explicit BassMusicInterface(platform::AudioMixer* mixer,
                                const std::string& folder = std::string());
    ~BassMusicInterface() override;

    bool LoadTrack(int id, const std::string& file) override;
    // The file read and, for a module, its parse: a module takes
    // milliseconds to open, the first one of a process far more.
    void PrepareTrack(const std::string& file) override;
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
    bool IsTrackPlaying(int id) override;
    void SetMasterVolume(double volume) override;
    void SetTrackAmplify(int id, double amplify) override;
    void Update() override;

    // Why music is silent, for the log; "" when the module started.
    const std::string& DeviceError() const { return mDeviceError; }

private:
    BassTrack* Find(int id);
    void SetChannelVolume(const BassTrack& track);
    // offset -1 continues where the track stands.
    void StartChannel(BassTrack& track, int offset, bool noLoop, bool playTrack);
    void FreeChannel(const BassTrack& track);
    // The channel of the file; false when it cannot be opened.
    bool OpenChannel(const std::string& file, BassTrack& track);
    // Takes the file's preparation over, waiting while it runs; false when
    // there is none or it failed.
    bool TakePrepared(const std::string& file, BassTrack& track);
    // One load of the file fewer in mLoadedFiles.
    void ForgetLoadedFile(const std::string& file);

    struct Prepared
    {
        bool mDone = false;
        bool mOk = false;
        bool mDiscarded = false; // unloaded while it ran: freed when done
        BassTrack mTrack;
    };

    BASS_INSTANCE* mBass = nullptr;
    std::map<int, BassTrack> mTracks;
    std::map<int, std::string> mTrackFiles;
    // Prepared channels by file, and the files loaded or being loaded, so
    // that no file is opened twice; shared with the preparing thread.
    std::mutex mPreparedLock;
    std::condition_variable mPreparedDone;
    std::map<std::string, Prepared> mPrepared;
    std::multiset<std::string> mLoadedFiles;
    std::string mDeviceError;
};

} // namespace FrameworkX
