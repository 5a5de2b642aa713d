/*
 * Plays sound effects through the platform mixer. DSoundManager keeps up to MAX_SOURCE_SOUNDS
 * decoded sound buffers in tables indexed by id, plus a fixed array of DSoundInstance pointers;
 * each instance plays its own duplicate of one sound's buffer. A load fills one table row under
 * mSoundLock. CreateInstance copies that row's buffer, base volume and base pan into a new
 * instance, which then applies its volume as instance × base × application volume and its pan as
 * instance + base. Discarded or finished auto-release instances are deleted lazily during slot
 * searches, and the destructor frees instances, then sounds, then the music module.
 */
#include "resources/xe_dsound_manager.h"

#include "app/core/xe_common.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "resources/xe_audio_trace.h"
#include "resources/xe_fmod_music_interface.h"
#include "resources/xe_sound_cache.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace FrameworkX
{

namespace
{

// Turns the audio layer's result codes into names for log lines; any code not listed, including a
// success code, reads "unknown error".
const char* AudioErrorName(platform::AudioResult r)
{
    switch (r)
    {
    case platform::DSERR_ALLOCATED:
        return "DSERR_ALLOCATED";
    case platform::DSERR_INVALIDCALL:
        return "DSERR_INVALIDCALL";
    case platform::DSERR_INVALIDPARAM:
        return "DSERR_INVALIDPARAM";
    case platform::DSERR_OUTOFMEMORY:
        return "DSERR_OUTOFMEMORY";
    case platform::DSERR_UNINITIALIZED:
        return "DSERR_UNINITIALIZED";
    case platform::DSERR_BADFORMAT:
        return "DSERR_BADFORMAT";
    default:
        return "unknown error";
    }
}

// Every per-sound table is MAX_SOURCE_SOUNDS long, so this guard keeps ids from indexing past
// them; negative ids fail too.
bool ValidId(int id)
{
    return id >= 0 && id < DSoundManager::MAX_SOURCE_SOUNDS;
}

} // namespace

// ---------------------------------------------------------------------------

DSoundInstance::DSoundInstance(const platform::SoundBuffer* source, DSoundManager* manager)
    : mManager(manager)
{
    // A null source or a missing mixer is the silent case: mBuffer stays empty, so every later
    // Apply, Play and Stop call does nothing.
    if (!source || !manager->DirectSound())
        return;
    platform::AudioResult r = manager->DirectSound()->DuplicateSoundBuffer(*source, &mBuffer);
    if (!platform::AudioSucceeded(r) || !mBuffer)
    {
        // Without a duplicate the instance stays silent; the game goes on.
        mBuffer.reset();
        DebugPrintf("DSoundInstance: cannot duplicate a sound buffer: %s\n", AudioErrorName(r));
        return;
    }
    // The duplicate's own rate is kept as the reference for ShiftPitch. The volume is applied at
    // once so the current application volume takes effect before any SetVolume call.
    mBuffer->GetFrequency(&mBaseFrequency);
    ApplyVolume();
}

DSoundInstance::~DSoundInstance() = default;

void DSoundInstance::ApplyVolume()
{
    if (!mBuffer)
        return;
    // Example: instance 0.5, base 1.0 and application 1.0 give a linear 0.5, which
    // VolumeToAttenuation turns into -605.
    mBuffer->SetVolume(
        DSoundManager::VolumeToAttenuation(mVolume * mBaseVolume * mManager->GetAppVolume()));
}

void DSoundInstance::ApplyPan()
{
    if (!mBuffer)
        return;
    // Out-of-range sums are clamped by the buffer.
    int64_t pan = int64_t(mPan) + mBasePan;
    // Both terms are int, so their sum can leave the int32 range; adding in 64 bits and clamping
    // keeps the cast from wrapping, so INT32_MAX + 1 becomes INT32_MAX.
    mBuffer->SetPan(int32_t(std::clamp<int64_t>(pan, INT32_MIN, INT32_MAX)));
}

void DSoundInstance::SetVolume(double volume)
{
    mVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetBaseVolume(double volume)
{
    mBaseVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetPan(int pan)
{
    mPan = pan;
    ApplyPan();
}

void DSoundInstance::SetBasePan(int pan)
{
    mBasePan = pan;
    ApplyPan();
}

void DSoundInstance::ShiftPitch(double semitones)
{
    if (!mBuffer)
        return;
    // Twelve semitones double the rate; shifts are taken from the sound's own
    // rate, so they do not accumulate.
    double f = std::pow(1.0594630943592953, semitones) * double(mBaseFrequency);
    // Example: from 44100, +12 gives 88200 and -12 gives 22050. Results are held between 100 and
    // 100000 before the truncating cast.
    if (!(f >= 100.0)) // also NaN
        f = 100.0;
    f = std::min(f, 100000.0);
    mBuffer->SetFrequency(uint32_t(f));
}

void DSoundManager::TraceLoad(int id, const std::string& name, bool ok)
{
    if (AudioCallsTraced())
        TraceAudioCall(FormatString("sound: load %d ", id) + AudioFileStem(name) +
                       (ok ? "" : " (failed)"));
}

std::string DSoundManager::TracedName(int id) const
{
    // The lock is needed because the loading thread may rewrite a name. An id out of range or
    // without a name yields just the number, e.g. "7".
    std::string name;
    if (ValidId(id))
    {
        std::lock_guard<std::mutex> lock(mSoundLock);
        name = AudioFileStem(mSoundNames[id]);
    }
    return std::to_string(id) + (name.empty() ? "" : " " + name);
}

void DSoundInstance::Trace(const char* what, const char* detail)
{
    if (AudioCallsTraced())
        TraceAudioCall(std::string("sound: ") + what + " " + mManager->TracedName(mSoundId) +
                       detail);
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    Trace("play", looping ? " looping" : "");
    // StopBuffer rewinds to position 0 and clears mAutoRelease, so the flag must be set after it.
    // mHasPlayed is set even for a silent instance, which lets IsDiscarded release a silent
    // auto-release instance at its next check.
    StopBuffer();
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    if (!mBuffer)
        return false;
    return platform::AudioSucceeded(mBuffer->Play(looping ? platform::DSBPLAY_LOOPING : 0));
}

void DSoundInstance::Stop()
{
    Trace("stop");
    StopBuffer();
}

void DSoundInstance::StopBuffer()
{
    if (!mBuffer)
        return;
    mBuffer->Stop();
    mBuffer->SetCurrentPosition(0);
    mAutoRelease = false;
}

bool DSoundInstance::IsPlaying()
{
    // Until the first Play the buffer status is never read, so a fresh instance never reports
    // playing.
    if (!mHasPlayed || !mBuffer)
        return false;
    uint32_t status = 0;
    mBuffer->GetStatus(&status);
    return (status & platform::DSBSTATUS_PLAYING) != 0;
}

void DSoundInstance::Discard()
{
    // Only the first discard writes a trace line; repeated calls just stop the buffer again.
    if (!mReleased)
        Trace("discard");
    Release();
}

void DSoundInstance::Release()
{
    StopBuffer();
    mReleased = true;
}

bool DSoundInstance::IsDiscarded()
{
    // A sound that ended on its own is released silently: no caller asked.
    if (!mReleased && mAutoRelease && mHasPlayed && !IsPlaying())
        Release();
    // A released instance stays in its slot until FindFreeInstanceSlot or ReclaimInstances deletes
    // it.
    return mReleased;
}

// ---------------------------------------------------------------------------

DSoundManager::DSoundManager(bool openDevice, bool useFmod, const std::string& moduleFolder)
    : mUseFmod(useFmod)
{
    // The base-volume table has no in-class initializer, so both constructors fill it with full
    // volume before any load.
    std::fill(std::begin(mBaseVolumes), std::end(mBaseVolumes), 1.0);
    if (!openDevice)
        return;
    // No device is not fatal: the game runs without effects.
    mDevice = platform::AudioDevice::Open(&mDeviceError);
    // mDirectSound stays null on this path, and that is what IsReady and the silent paths of loads
    // and instances test.
    if (!mDevice)
    {
        DebugPrintf("DSoundManager: running silent: %s\n", mDeviceError.c_str());
        return;
    }
    mDirectSound = &mDevice->Mixer();
    StartFmod(moduleFolder);
}

DSoundManager::DSoundManager(platform::AudioMixer& mixer, bool useFmod,
                             const std::string& moduleFolder)
    : mDirectSound(&mixer), mUseFmod(useFmod)
{
    std::fill(std::begin(mBaseVolumes), std::end(mBaseVolumes), 1.0);
    StartFmod(moduleFolder);
}

void DSoundManager::StartFmod(const std::string& moduleFolder)
{
    // Callers reach this only with mDirectSound set, since MakeMusicOutput dereferences it.
    if (!mUseFmod)
        return;
    mFmod = AcquireFmodInstance(moduleFolder);
    // It plays into the effects' mixer, as the one device there is.
    mFmodOutput = platform::MakeMusicOutput(*mDirectSound);
    // The && chain stops at the first setup call that fails. A failure is only logged and mFmod
    // stays acquired, so the destructor still closes and releases it.
    bool started = mFmod->XMA_SetOutput(&mFmodOutput) && mFmod->XMA_SetBufferSize(200) &&
                   mFmod->XMA_Init(44100, 64, 2);
    if (!started)
        DebugPrintf("DSoundManager: the music module's alternative table did not start\n");
}

DSoundManager::~DSoundManager()
{
    // Instances are deleted before the sounds they were duplicated from, and both go before the
    // music module is closed and its use released.
    ReleaseAllInstances();
    ReleaseAllSounds();
    if (mFmod)
    {
        mFmod->XMA_Close();
        ReleaseFmodInstance();
        mFmod = nullptr;
    }
}

int DSoundManager::VolumeToAttenuation(double volume)
{
    // Also catches NaN and the negative volumes whose logarithm is undefined.
    if (!(volume > 0))
        return platform::DSBVOLUME_MIN;
    // Example: 1.0 gives log10(10) - 1 = 0, so no attenuation; 0.5 gives (log10(5.5) - 1) × 2333 ≈
    // -605.6, truncated to -605. Volumes above 1 give positive values, capped at INT_MAX.
    double a = (std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0;
    a = std::min(a, double(std::numeric_limits<int>::max()));
    int att = int(a); // toward zero
    // The -2000 cut-off is reached near a volume of 0.0432, where log10(9v + 1) falls to about
    // 0.143; anything quieter is full silence.
    return att < -2000 ? platform::DSBVOLUME_MIN : att;
}

int DSoundManager::LoadSoundByName(const std::string& name)
{
    {
        std::lock_guard<std::mutex> lock(mSoundLock);
        // Only ids that hold a sound answer for a name: a failed or released
        // load must not pass for a loaded one.
        for (int id = 0; id < MAX_SOURCE_SOUNDS; ++id)
        {
            if (mSoundBuffers[id] && mSoundNames[id] == name)
                return id;
        }
    }
    // A new sound takes the highest free id, scanning down from MAX_SOURCE_SOUNDS - 1, while
    // FindFreeSoundId hands out the lowest; -1 means every id holds a buffer.
    int id = MAX_SOURCE_SOUNDS - 1;
    {
        std::lock_guard<std::mutex> lock(mSoundLock);
        while (id >= 0 && mSoundBuffers[id])
            --id;
    }
    if (id < 0)
        return -1;
    return LoadSoundAt(id, name) ? id : -1;
}

bool DSoundManager::LoadSoundAt(int id, const std::string& name)
{
    if (!ValidId(id))
        return false;
    // Any earlier sound at this id is dropped first, so a failed load leaves the id empty rather
    // than still holding the old sound.
    FreeSound(id);
    if (!mDirectSound)
    {
        // Kept for the call trace only: a silent id never answers for a name.
        std::lock_guard<std::mutex> lock(mSoundLock);
        mSoundNames[id] = name;
        TraceLoad(id, name, true);
        return true;
    }

    LoadedSound loaded;
    std::string error;
    SoundReader readMp3;
    // The MP3 reader is built only when the music module is loaded; otherwise it is passed to
    // LoadSoundFile empty.
    if (mFmod)
    {
        FMOD_INSTANCE* fmod = mFmod;
        readMp3 = [fmod](const std::string& path, std::shared_ptr<platform::PcmData>& pcm,
                         std::string& why) { return ReadMp3File(*fmod, path, pcm, why); };
    }
    bool ok = LoadSoundFile(name, AppDataDirectory(), loaded, error, readMp3);
    std::unique_ptr<platform::SoundBuffer> buffer;
    if (ok)
    {
        platform::AudioResult r = mDirectSound->CreateSoundBuffer(loaded.mPcm, &buffer);
        if (!platform::AudioSucceeded(r) || !buffer)
        {
            ok = false;
            error = "Cannot play sound '" + loaded.mSourcePath + "': " + AudioErrorName(r);
        }
    }

    // TraceLoad takes no lock itself, so it runs before the guard below is taken.
    TraceLoad(id, name, ok);
    std::lock_guard<std::mutex> lock(mSoundLock);
    if (!ok)
    {
        mSoundNames[id].clear();
        mLastLoadError = error;
        DebugPrintf("DSoundManager: %s\n", error.c_str());
        return false;
    }
    const platform::WaveFormat& f = buffer->Format();
    mByteLengths[id] = buffer->SizeBytes();
    // Bytes per second of playback: 16-bit stereo at 44100 Hz has a 4-byte block, giving 176400,
    // so a 352800-byte sound lasts two seconds.
    mByteRates[id] = uint32_t(f.blockAlign) * f.samplesPerSec;
    mSoundBuffers[id] = std::move(buffer);
    mSoundNames[id] = name;
    return true;
}

void DSoundManager::FreeSoundLocked(int id)
{
    // The caller must hold mSoundLock and pass a valid id. The name is cleared even without a
    // buffer, which removes the name a silent-mode load stored.
    if (!mSoundBuffers[id])
    {
        mSoundNames[id].clear();
        return;
    }
    // Instances made from the sound share its data and keep playing.
    mSoundBuffers[id].reset();
    mSoundNames[id].clear();
    mByteLengths[id] = 0;
    mByteRates[id] = 0;
}

void DSoundManager::FreeSound(int id)
{
    if (!ValidId(id))
        return;
    std::lock_guard<std::mutex> lock(mSoundLock);
    FreeSoundLocked(id);
}

void DSoundManager::ReleaseAllSounds()
{
    std::lock_guard<std::mutex> lock(mSoundLock);
    for (int id = 0; id < MAX_SOURCE_SOUNDS; ++id)
    {
        // Unlike FreeSound, this leaves the names in place; LoadSoundByName ignores them because
        // it matches only ids that still hold a buffer.
        if (!mSoundBuffers[id])
            continue;
        mSoundBuffers[id].reset();
        mByteLengths[id] = 0;
        mByteRates[id] = 0;
    }
}

void DSoundManager::SetAppVolume(double volume)
{
    mAppVolume = volume;
    // Instances keep no copy of the application volume; they read it through GetAppVolume inside
    // ApplyVolume, so re-applying each live instance is enough.
    for (DSoundInstance* instance : mInstances)
    {
        if (instance)
            instance->ApplyVolume();
    }
}

bool DSoundManager::SetSoundBaseVolume(int id, double volume)
{
    if (!ValidId(id))
        return false;
    std::lock_guard<std::mutex> lock(mSoundLock);
    mBaseVolumes[id] = volume;
    return true;
}

bool DSoundManager::SetSoundBasePan(int id, int pan)
{
    if (!ValidId(id))
        return false;
    std::lock_guard<std::mutex> lock(mSoundLock);
    mBasePans[id] = pan;
    return true;
}

SoundInstance* DSoundManager::CreateInstance(int id)
{
    if (!ValidId(id))
        return nullptr;
    // The slot is found before the lock is taken. If the sound then turns out to be missing, the
    // slot is left empty, possibly after a discarded instance in it was deleted.
    int slot = FindFreeInstanceSlot();
    if (slot < 0)
        return nullptr;

    DSoundInstance* instance;
    double baseVolume;
    int basePan;
    {
        std::lock_guard<std::mutex> lock(mSoundLock);
        // Without a mixer a null buffer is expected and gives a silent instance; with a mixer, an
        // empty id returns null.
        if (mDirectSound && !mSoundBuffers[id])
            return nullptr;
        instance = new DSoundInstance(mSoundBuffers[id].get(), this);
        instance->mSoundId = id;
        baseVolume = mBaseVolumes[id];
        basePan = mBasePans[id];
    }
    mInstances[slot] = instance;
    // Base pan and volume are copied under the lock and applied after it; each setter pushes its
    // value to the duplicate at once.
    instance->SetBasePan(basePan);
    instance->SetBaseVolume(baseVolume);
    return instance;
}

int DSoundManager::FindFreeInstanceSlot()
{
    uint32_t now = platform::TimeMs();
    // Unsigned subtraction keeps this right across a wrap of the millisecond counter. The full
    // sweep runs at most about once a second, while the scan below stops at the first reusable
    // slot.
    if (now - mLastReclaimTick > 1000)
    {
        ReclaimInstances();
        mLastReclaimTick = now;
    }
    for (int slot = 0; slot < MAX_CHANNELS; ++slot)
    {
        DSoundInstance*& instance = mInstances[slot];
        if (!instance)
            return slot;
        // IsDiscarded may release a finished auto-release instance here, so such slots are reused
        // without any caller discarding them.
        if (instance->IsDiscarded())
        {
            delete instance;
            instance = nullptr;
            return slot;
        }
    }
    // All MAX_CHANNELS slots hold live instances.
    return -1;
}

void DSoundManager::ReclaimInstances()
{
    for (DSoundInstance*& instance : mInstances)
    {
        if (instance && instance->IsDiscarded())
        {
            delete instance;
            instance = nullptr;
        }
    }
}

void DSoundManager::ReleaseAllInstances()
{
    for (DSoundInstance*& instance : mInstances)
    {
        delete instance;
        instance = nullptr;
    }
}

void DSoundManager::StopAllInstances()
{
    if (AudioCallsTraced())
        TraceAudioCall("sound: stop all");
    for (DSoundInstance* instance : mInstances)
    {
        if (!instance)
            continue;
        // Stopping clears auto-release; such instances must still be collected.
        bool autoRelease = instance->mAutoRelease;
        // mHasPlayed stays true, so IsDiscarded will treat the stopped auto-release instance as
        // finished and release it.
        instance->StopBuffer();
        instance->mAutoRelease = autoRelease;
    }
}

double DSoundManager::GetSystemVolume()
{
    // Without a mixer, the last value set is returned from its 16-bit store; 32767 reads back as
    // about 0.49999.
    return mDirectSound ? mDirectSound->MasterVolume() : mSystemVolume / 65535.0;
}

void DSoundManager::SetSystemVolume(double volume)
{
    // The wave-out level is the program's own mixer's master volume; the
    // system mixer is not ours to change.
    double v = std::clamp(volume * 65535.0, 0.0, 65535.0); // NaN gives 0 below
    // Example: 0.5 becomes 32767.5 and is stored as 32767; inputs outside 0..1 are held at the
    // ends.
    mSystemVolume = v >= 0 ? uint16_t(v) : 0;
    if (mDirectSound)
        mDirectSound->SetMasterVolume(mSystemVolume / 65535.0);
}

int DSoundManager::FindFreeSoundId()
{
    std::lock_guard<std::mutex> lock(mSoundLock);
    for (int id = 0; id < MAX_SOURCE_SOUNDS; ++id)
    {
        if (!mSoundBuffers[id])
            return id;
    }
    return -1;
}

int DSoundManager::CountLoadedSounds()
{
    std::lock_guard<std::mutex> lock(mSoundLock);
    return int(std::count_if(std::begin(mSoundBuffers), std::end(mSoundBuffers),
                             [](const auto& b) { return b != nullptr; }));
}

uint32_t DSoundManager::GetSoundByteLength(int id)
{
    // Together with GetSoundByteRate this gives a sound's length in seconds; both read 0 for a
    // free or silent id.
    if (!ValidId(id))
        return 0;
    std::lock_guard<std::mutex> lock(mSoundLock);
    return mByteLengths[id];
}

uint32_t DSoundManager::GetSoundByteRate(int id)
{
    if (!ValidId(id))
        return 0;
    std::lock_guard<std::mutex> lock(mSoundLock);
    return mByteRates[id];
}

std::string DSoundManager::LastLoadError() const
{
    std::lock_guard<std::mutex> lock(mSoundLock);
    return mLastLoadError;
}

} // namespace FrameworkX
