#pragma once
// The sound-effects mixer behind the audio device: sound buffers in the manner
// of DirectSound (volume in hundredths of a decibel, pan, playback frequency,
// play/stop/loop, duplicates that share their sample data) and streaming
// buffers that a producer keeps filling while they loop. It has no device of
// its own: the device's callback, a test or a recorder pulls the mix with Mix.
//
// Threads: one lock guards what the mixer reads and is held by Mix for one
// block at a time, so a buffer may be driven from any thread while the device
// mixes; a single buffer is driven by one thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform
{

// Result codes with the values of the DirectSound ones, so callers can test
// and name them as they always have.
using AudioResult = int32_t;
constexpr AudioResult DS_OK = 0;
constexpr AudioResult DSERR_ALLOCATED = static_cast<int32_t>(0x8878000Au);
constexpr AudioResult DSERR_INVALIDPARAM = static_cast<int32_t>(0x80070057u);
constexpr AudioResult DSERR_INVALIDCALL = static_cast<int32_t>(0x88780032u);
constexpr AudioResult DSERR_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr AudioResult DSERR_BADFORMAT = static_cast<int32_t>(0x88780064u);
constexpr AudioResult DSERR_NODRIVER = static_cast<int32_t>(0x88780078u);
constexpr AudioResult DSERR_UNINITIALIZED = static_cast<int32_t>(0x887800AAu);
constexpr AudioResult DSERR_BUFFERLOST = static_cast<int32_t>(0x88780096u);

inline bool AudioSucceeded(AudioResult r)
{
    return r >= 0;
}

constexpr int32_t DSBVOLUME_MIN = -10000; // silence
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBPAN_LEFT = -10000;
constexpr int32_t DSBPAN_CENTER = 0;
constexpr int32_t DSBPAN_RIGHT = 10000;
constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0; // back to the format's own rate
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 200000;
constexpr uint32_t DSBPLAY_LOOPING = 0x1;
constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr uint32_t DSBSTATUS_BUFFERLOST = 0x2;
constexpr uint32_t DSBSTATUS_LOOPING = 0x4;

constexpr uint16_t WAVE_FORMAT_PCM = 1;

struct WaveFormat
{
    uint16_t formatTag = WAVE_FORMAT_PCM;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// PCM format with block align and byte rate filled in.
WaveFormat MakePcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);

// What the mixer plays: PCM, 1 or 2 channels, 8-bit unsigned or 16-bit signed
// little-endian samples, 100..200000 Hz, block align = channels x bits / 8.
bool IsPlayableFormat(const WaveFormat& format);

// Decoded sound: the format and its PCM bytes.
struct PcmData
{
    WaveFormat format;
    std::vector<uint8_t> bytes;

    size_t Frames() const { return format.blockAlign ? bytes.size() / format.blockAlign : 0; }
};

struct MixerCore;

// One playable buffer: a static sound (its sample data shared with its
// duplicates and kept alive by whichever of them still holds it) or a
// streaming ring. Destroying a buffer stops it.
class SoundBuffer
{
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // Starts from the current position; DSBPLAY_LOOPING repeats the buffer
    // until Stop. A one-shot buffer stops at its end and rewinds to 0.
    AudioResult Play(uint32_t flags);
    // Stops and keeps the position.
    AudioResult Stop();
    // Position in bytes, rounded down to a whole frame; past the end fails.
    AudioResult SetCurrentPosition(uint32_t bytes);
    // The play cursor in bytes. Data the mixer has taken is never read again,
    // so the write cursor is the play cursor.
    AudioResult GetCurrentPosition(uint32_t* play, uint32_t* write) const;
    // DSBSTATUS_PLAYING and DSBSTATUS_LOOPING; never lost.
    AudioResult GetStatus(uint32_t* status) const;
    // Hundredths of a decibel, -10000 (silence) to 0; values outside are
    // clamped, since a louder-than-full request means full.
    AudioResult SetVolume(int32_t volume);
    // -10000 (left only) to 10000 (right only): the other side is attenuated
    // by that many hundredths of a decibel; clamped to that range.
    AudioResult SetPan(int32_t pan);
    // Playback rate in Hz (DSBFREQUENCY_MIN..MAX, or ORIGINAL).
    AudioResult SetFrequency(uint32_t hz);
    AudioResult GetFrequency(uint32_t* hz) const;
    // Streaming buffers only: the region [offset, offset + bytes) of the ring,
    // as a part up to the ring's end and a part from its start. The bytes
    // become audible at Unlock.
    AudioResult Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                     uint32_t* bytes2);
    AudioResult Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
    // Buffers are never lost here.
    AudioResult Restore() { return DS_OK; }

    const WaveFormat& Format() const { return mFormat; }
    uint32_t SizeBytes() const { return mSizeBytes; }
    bool IsStream() const { return mStream; }
    // The sample data of a static buffer (null for a stream).
    std::shared_ptr<const PcmData> Data() const { return mData; }

    struct Voice;

private:
    friend class AudioMixer;
    SoundBuffer(std::shared_ptr<MixerCore> core, std::shared_ptr<const PcmData> data);
    SoundBuffer(std::shared_ptr<MixerCore> core, const WaveFormat& format, uint32_t bytes);
    void ApplyGains();

    std::shared_ptr<MixerCore> mCore;
    std::shared_ptr<const PcmData> mData;
    WaveFormat mFormat;
    uint32_t mSizeBytes = 0;
    bool mStream = false;
    std::vector<uint8_t> mRing;    // stream: what the mixer reads (under the lock)
    std::vector<uint8_t> mStaging; // stream: what Lock hands to the producer
    int32_t mVolume = 0;
    int32_t mPan = 0;
    uint32_t mFrequency = 0;
    std::unique_ptr<Voice> mVoice;
};

class AudioMixer
{
public:
    explicit AudioMixer(uint32_t outputRate = 44100);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    uint32_t OutputRate() const;

    // A static buffer over decoded sample data; the data is shared, not copied.
    AudioResult CreateSoundBuffer(std::shared_ptr<const PcmData> data,
                                  std::unique_ptr<SoundBuffer>* out);
    // A second buffer over the same data with the source's volume, pan and
    // frequency, stopped at position 0. Streams cannot be duplicated.
    AudioResult DuplicateSoundBuffer(const SoundBuffer& source, std::unique_ptr<SoundBuffer>* out);
    // A silent ring of the given size for a producer to fill while it loops.
    AudioResult CreateStreamBuffer(const WaveFormat& format, uint32_t bytes,
                                   std::unique_ptr<SoundBuffer>* out);

    // Mixes the playing buffers into interleaved stereo 16-bit frames at the
    // output rate and advances them. Allocates nothing and touches no file.
    void Mix(int16_t* out, int frames);

    // Number of buffers playing now.
    int PlayingCount() const;

    // Linear gain over the whole mix (the system's wave-out level), 0..1;
    // values outside are clamped. Starts at 1.
    void SetMasterVolume(double gain);
    double MasterVolume() const;
    // Silences the mix unless its lock is taken (the crash handler must not
    // wait for it); false when it was.
    bool TrySilence();

private:
    std::shared_ptr<MixerCore> mCore;
};

// The volume-law helpers the mixer uses, exposed for the tests: linear gain of
// an attenuation in hundredths of a decibel (0 at -10000 and below), and the
// left and right factors of a pan.
double AttenuationToGain(int32_t hundredthsDb);
void PanToGains(int32_t pan, double* left, double* right);

} // namespace platform
