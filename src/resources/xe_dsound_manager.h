#pragma once
// Sound effects: up to 512 loaded sounds, each known by a small id and held
// whole as PCM in one static buffer of the audio layer, and up to 48 live
// instances, each a duplicate of a sound's buffer with its own volume, pan,
// pitch and play state.
//
// Without an audio device the manager runs silent: loads succeed without
// data and instances are silent ones that never play, so the game runs on
// without effects.
//
// Threads: the loading thread loads sounds into free ids while the main
// thread creates and plays instances of ids already loaded; instances are
// main-thread only.

#include "platform/music_module.h"
#include "resources/xe_resource_manager.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace platform
{
class AudioDevice;
class AudioMixer;
class SoundBuffer;
class Window;
} // namespace platform

namespace FrameworkX
{

class SoundInstance
{
public:
    virtual ~SoundInstance() = default;
    // Stops the instance and hands it back; the manager deletes it later.
    virtual void Discard() = 0;
    virtual void SetBaseVolume(double volume) = 0;
    virtual void SetBasePan(int pan) = 0;
    virtual void ShiftPitch(double semitones) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual void SetPan(int pan) = 0;
    // Always from the start. With autoRelease the instance discards itself
    // once it has finished.
    virtual bool Play(bool looping, bool autoRelease) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsDiscarded() = 0;
    virtual double GetVolume() = 0;
};

class SoundManager
{
public:
    virtual ~SoundManager() = default;
    virtual bool IsReady() = 0;
    virtual int LoadSoundByName(const std::string& name) = 0;
    virtual bool LoadSoundAt(int id, const std::string& name) = 0;
    virtual void FreeSound(int id) = 0;
    virtual void SetAppVolume(double volume) = 0;
    virtual bool SetSoundBaseVolume(int id, double volume) = 0;
    virtual bool SetSoundBasePan(int id, int pan) = 0;
    // Owned by the manager: callers Discard, never delete.
    virtual SoundInstance* CreateInstance(int id) = 0;
    virtual void ReleaseAllSounds() = 0;
    virtual void ReleaseAllInstances() = 0;
    virtual double GetSystemVolume() = 0;
    virtual void SetSystemVolume(double volume) = 0;
    virtual void Idle() = 0;
    virtual void AttachWindow(platform::Window* window, bool flag) = 0;
    virtual void StopAllInstances() = 0;
    virtual int FindFreeSoundId() = 0;
    virtual int CountLoadedSounds() = 0;
    virtual uint32_t GetSoundByteLength(int id) = 0;
    virtual uint32_t GetSoundByteRate(int id) = 0;
};

class DSoundManager;
struct FMOD_INSTANCE;

class DSoundInstance : public SoundInstance
{
public:
    // A null source makes a silent instance.
    DSoundInstance(const platform::SoundBuffer* source, DSoundManager* manager);
    ~DSoundInstance() override;
    DSoundInstance(const DSoundInstance&) = delete;
    DSoundInstance& operator=(const DSoundInstance&) = delete;

    void Discard() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int pan) override;
    void ShiftPitch(double semitones) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsDiscarded() override;
    double GetVolume() override { return mVolume; }

    void ApplyVolume();
    void ApplyPan();
    bool IsSilent() const { return !mBuffer; }

private:
    friend class DSoundManager;

    // Stop and Discard without a trace line (used inside the instance).
    void StopBuffer();
    void Release();
    void Trace(const char* what, const char* detail = "");

    DSoundManager* mManager;
    int mSoundId = -1;
    std::unique_ptr<platform::SoundBuffer> mBuffer;
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    int mBasePan = 0;
    double mBaseVolume = 1.0;
    int mPan = 0;
    double mVolume = 1.0;
    uint32_t mBaseFrequency = 44100;
};

class DSoundManager : public SoundManager
{
public:
    static constexpr int MAX_SOURCE_SOUNDS = 512;
    static constexpr int MAX_CHANNELS = 48;

    // Opens the audio device when openDevice is set (the application passes
    // false when sound is switched off). A device that does not open leaves
    // the manager silent; DeviceError then says why.
    //
    // With useFmod, and a device, the music module's alternative table is
    // set up to play into the same mixer (it then also reads MP3 effects);
    // moduleFolder is where the module lies ("" = the program folder). A
    // module that is missing or incomplete ends the program with a message.
    explicit DSoundManager(bool openDevice, bool useFmod = false,
                           const std::string& moduleFolder = std::string());
    // Plays through a mixer the caller owns and pulls (a recorder, a test).
    explicit DSoundManager(platform::AudioMixer& mixer, bool useFmod = false,
                           const std::string& moduleFolder = std::string());
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool IsReady() override { return mDirectSound != nullptr; }
    int LoadSoundByName(const std::string& name) override;
    bool LoadSoundAt(int id, const std::string& name) override;
    void FreeSound(int id) override;
    void SetAppVolume(double volume) override;
    bool SetSoundBaseVolume(int id, double volume) override;
    bool SetSoundBasePan(int id, int pan) override;
    SoundInstance* CreateInstance(int id) override;
    void ReleaseAllSounds() override;
    void ReleaseAllInstances() override;
    double GetSystemVolume() override;
    void SetSystemVolume(double volume) override;
    void Idle() override {}
    void AttachWindow(platform::Window*, bool) override {}
    void StopAllInstances() override;
    int FindFreeSoundId() override;
    int CountLoadedSounds() override;
    uint32_t GetSoundByteLength(int id) override;
    uint32_t GetSoundByteRate(int id) override;

    // The only volume law of sound effects: a linear volume (1.0 full) as
    // hundredths of a decibel; below about 0.0432 it is silence (-10000).
    static int VolumeToAttenuation(double volume);

    // The mixer that plays the effects; null when silent. The video sound
    // stream is made on it too.
    platform::AudioMixer* DirectSound() const { return mDirectSound; }
    double GetAppVolume() const { return mAppVolume; }
    // Why the device did not open ("" when it did or was not asked for).
    const std::string& DeviceError() const { return mDeviceError; }
    // Why the last failed load failed, naming the file.
    std::string LastLoadError() const;

    // "<id> <name>" of a sound, as the call trace names it.
    std::string TracedName(int id) const;

private:
    int FindFreeInstanceSlot();
    void TraceLoad(int id, const std::string& name, bool ok);
    void ReclaimInstances();
    void FreeSoundLocked(int id);
    void StartFmod(const std::string& moduleFolder);

    std::unique_ptr<platform::AudioDevice> mDevice; // destroyed last
    platform::AudioMixer* mDirectSound = nullptr;
    bool mUseFmod = false;
    // The alternative table while the manager holds a use of it, and the
    // output it plays into (which must live until its close).
    FMOD_INSTANCE* mFmod = nullptr;
    XmOutput mFmodOutput{};
    std::string mDeviceError;

    // Guards the sound tables and the load error, which the loading thread
    // writes while the main thread reads.
    mutable std::mutex mSoundLock;
    std::unique_ptr<platform::SoundBuffer> mSoundBuffers[MAX_SOURCE_SOUNDS];
    std::string mSoundNames[MAX_SOURCE_SOUNDS];
    uint32_t mByteLengths[MAX_SOURCE_SOUNDS] = {};
    uint32_t mByteRates[MAX_SOURCE_SOUNDS] = {};
    double mBaseVolumes[MAX_SOURCE_SOUNDS];
    int mBasePans[MAX_SOURCE_SOUNDS] = {};
    std::string mLastLoadError;

    DSoundInstance* mInstances[MAX_CHANNELS] = {};
    double mAppVolume = 1.0;
    uint32_t mLastReclaimTick = 0;
    uint16_t mSystemVolume = 0xFFFF;
};

// Loads the manifest's sound entries into a sound manager: each entry takes
// the lowest free id, and the id is freed when its group is unloaded.
class SoundResourceLoader : public ResourceSoundHost
{
public:
    explicit SoundResourceLoader(SoundManager& manager) : mManager(manager) {}

    int FindFreeSoundId() override { return mManager.FindFreeSoundId(); }
    bool LoadSoundAt(int id, const std::string& path) override
    {
        return mManager.LoadSoundAt(id, path);
    }
    void SetSoundBaseVolume(int id, double volume) override
    {
        mManager.SetSoundBaseVolume(id, volume);
    }
    void SetSoundBasePan(int id, int pan) override { mManager.SetSoundBasePan(id, pan); }
    void FreeSound(int id) override { mManager.FreeSound(id); }

private:
    SoundManager& mManager;
};

} // namespace FrameworkX
