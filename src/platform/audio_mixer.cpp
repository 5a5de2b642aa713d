/*
 * Mixes DirectSound-style sound buffers in software. Each SoundBuffer owns a Voice, which is the
 * mixer's view of its play state. Play puts that voice on MixerCore's playing list, and Stop,
 * destruction or the end of a one-shot takes it off. Mix holds the core's mutex for each block of
 * up to 512 frames: MixVoice adds each listed voice's resampled, gain-scaled samples into a 32-bit
 * stereo accumulator, then the master gain is applied and the result is clamped to 16 bits. For
 * streams, Lock hands out a staging copy and Unlock copies it into the ring the mixer reads, under
 * the lock.
 */
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace platform
{

// A buffer's play state as the mixer sees it. Positions are frames in 32.32
// fixed point; gains are Q15 (32768 = full).
struct SoundBuffer::Voice
{
    // Set only for streams, so that ClearPassed can silence frames already mixed; it stays null
    // for static buffers, whose shared data is const.
    uint8_t* samples = nullptr; // stream rings are cleared as they are read
    // What the kernels read: the shared PcmData bytes or the stream's ring.
    const uint8_t* readOnly = nullptr;
    uint32_t frames = 0;
    uint16_t channels = 1;
    uint16_t bits = 16;
    // The upper 32 bits are the frame index and the lower 32 the fraction; for example, 1.5 frames
    // is 0x1'8000'0000.
    uint64_t pos = 0;
    // Source frames advanced per output frame; 1 << 32 means the source rate equals the output
    // rate.
    uint64_t step = uint64_t(1) << 32;
    int32_t gainL = 32768;
    int32_t gainR = 32768;
    bool playing = false;
    bool looping = false;
    // Slot in MixerCore::playing, or -1 when not listed; it lets Remove run in constant time and
    // Add ignore a voice already listed.
    int listIndex = -1;
};

// State shared by the mixer and every buffer it made, kept alive by shared_ptr; the playing list,
// master gain and voice state change only under mutex.
struct MixerCore
{
    explicit MixerCore(uint32_t rate) : outputRate(rate) { playing.reserve(128); }

    std::mutex mutex;
    uint32_t outputRate;
    int32_t masterGain = 32768; // Q15
    std::vector<SoundBuffer::Voice*> playing;

    void Add(SoundBuffer::Voice* v)
    {
        // A voice already listed is not added twice, so a second Play only updates its flags.
        if (v->listIndex >= 0)
            return;
        v->listIndex = int(playing.size());
        playing.push_back(v);
    }

    void Remove(SoundBuffer::Voice* v)
    {
        if (v->listIndex < 0)
            return;
        size_t i = size_t(v->listIndex);
        // Swap-with-last removal: the last voice takes slot i and its index is updated, so list
        // order is not kept. If v is last, it overwrites itself and is then popped.
        playing[i] = playing.back();
        playing[i]->listIndex = int(i);
        playing.pop_back();
        v->listIndex = -1;
    }

    // For example, 22050 Hz at a 44100 Hz output gives 0x8000'0000, half a frame per output frame;
    // the division truncates.
    uint64_t StepFor(uint32_t hz) const { return (uint64_t(hz) << 32) / outputRate; }
};

namespace
{

// Mix works in blocks of at most this many frames, which keeps its accumulator on the stack.
constexpr int kBlockFrames = 512;

int32_t ToQ15(double g)
{
    // Clamped to 0..1, so full gain is 32768; for example, 0.5 gives 16384.
    return int32_t(std::lround(std::clamp(g, 0.0, 1.0) * 32768.0));
}

// Returns a sample on the 16-bit scale. 16-bit data is read with memcpy, which needs no alignment.
// 8-bit data is unsigned and centred on 128, so 0x80 gives 0 and 0xFF gives 32512.
inline int32_t Sample(const uint8_t* data, uint32_t index, int channel, int channels, int bits)
{
    if (bits == 16)
    {
        int16_t s;
        std::memcpy(&s, data + (size_t(index) * channels + channel) * 2, 2);
        return s;
    }
    return (int32_t(data[size_t(index) * channels + channel]) - 128) * 256; // a shift of a negative value is undefined
}

// Mixes count frames that need no wrap or end check: every frame read
// (including the next one for interpolation) lies inside the data.
template <int Channels, int Bits, bool Interp>
void Kernel(const uint8_t* data, uint64_t& pos, uint64_t step, int count, int32_t* acc, int32_t gl,
            int32_t gr)
{
    for (int k = 0; k < count; ++k)
    {
        uint32_t i = uint32_t(pos >> 32);
        int32_t l, r;
        if (Interp)
        {
            // Keeps the top 14 bits of the fraction, so (b - a) * frac stays below 2^31: |b - a| <
            // 65536 and frac < 16384.
            int32_t frac = int32_t((pos >> 18) & 0x3FFF); // Q14
            int32_t a = Sample(data, i, 0, Channels, Bits);
            int32_t b = Sample(data, i + 1, 0, Channels, Bits);
            l = a + (((b - a) * frac) >> 14);
            if (Channels == 2)
            {
                a = Sample(data, i, 1, Channels, Bits);
                b = Sample(data, i + 1, 1, Channels, Bits);
                r = a + (((b - a) * frac) >> 14);
            }
            else
                r = l;
        }
        else
        {
            l = Sample(data, i, 0, Channels, Bits);
            r = Channels == 2 ? Sample(data, i, 1, Channels, Bits) : l;
        }
        // Gains are Q15, so 32768 passes a sample through unchanged.
        acc[2 * k] += (l * gl) >> 15;
        acc[2 * k + 1] += (r * gr) >> 15;
        pos += step;
    }
}

using KernelFn = void (*)(const uint8_t*, uint64_t&, uint64_t, int, int32_t*, int32_t, int32_t);

// Picks one of eight instantiations, so the channel, bit-depth and interpolation choices are
// settled once per voice rather than once per frame.
KernelFn PickKernel(int channels, int bits, bool interp)
{
    if (channels == 1)
    {
        if (bits == 16)
            return interp ? Kernel<1, 16, true> : Kernel<1, 16, false>;
        return interp ? Kernel<1, 8, true> : Kernel<1, 8, false>;
    }
    if (bits == 16)
        return interp ? Kernel<2, 16, true> : Kernel<2, 16, false>;
    return interp ? Kernel<2, 8, true> : Kernel<2, 8, false>;
}

// Clears the stream frames [from, to) that the mixer has passed, so that a
// producer that falls behind leaves silence rather than old sound.
void ClearPassed(SoundBuffer::Voice& v, uint32_t from, uint32_t to)
{
    // Static buffers have no writable samples. Silence is 0x80 for 8-bit data and 0 for 16-bit
    // data.
    if (!v.samples || to <= from)
        return;
    size_t fb = size_t(v.channels) * (v.bits / 8);
    std::memset(v.samples + from * fb, v.bits == 8 ? 0x80 : 0, size_t(to - from) * fb);
}

// Mixes one voice into acc for n frames; false when a one-shot voice ended.
bool MixVoice(SoundBuffer::Voice& v, int32_t* acc, int n)
{
    const uint64_t end = uint64_t(v.frames) << 32;
    // Interpolation is needed only when the step or the position has a fraction; whole steps from
    // a whole position land exactly on frames.
    const bool interp = (v.step & 0xFFFFFFFFu) != 0 || (v.pos & 0xFFFFFFFFu) != 0;
    // A silent voice still advances its position but skips the kernel.
    const bool silent = v.gainL == 0 && v.gainR == 0;
    KernelFn kernel = PickKernel(v.channels, v.bits, interp);
    int done = 0;
    while (done < n)
    {
        // At the end, a one-shot voice rewinds and returns false so that Mix drops it. A looping
        // voice wraps by modulo, which keeps its fraction and any overshoot.
        if (v.pos >= end)
        {
            if (!v.looping)
            {
                v.pos = 0;
                return false;
            }
            v.pos %= end;
        }
        uint32_t startIndex = uint32_t(v.pos >> 32);
        // Frames that can be mixed before the wrap or end needs attention.
        const uint64_t limit = interp ? end - (uint64_t(1) << 32) : end;
        // Output frames whose start lies below limit, that is ceil((limit - pos) / step). For
        // example, with limit at frame 10, pos at frame 8 and a one-frame step, this gives 2.
        uint64_t avail = v.pos < limit ? (limit - v.pos - 1) / v.step + 1 : 0;
        int count = int(std::min<uint64_t>(avail, uint64_t(n - done)));
        if (count > 0)
        {
            if (silent)
                v.pos += v.step * uint64_t(count);
            else
                kernel(v.readOnly, v.pos, v.step, count, acc + 2 * done, v.gainL, v.gainR);
            done += count;
        }
        else
        {
            // The last frame of an interpolating voice: its successor is the
            // first frame when looping, else the frame itself held.
            uint32_t i = startIndex;
            uint32_t next = v.looping ? 0 : i;
            int32_t frac = int32_t((v.pos >> 18) & 0x3FFF);
            int32_t s[2];
            // A mono voice feeds its one channel to both sides.
            for (int c = 0; c < 2; ++c)
            {
                int ch = v.channels == 2 ? c : 0;
                int32_t a = Sample(v.readOnly, i, ch, v.channels, v.bits);
                int32_t b = Sample(v.readOnly, next, ch, v.channels, v.bits);
                s[c] = a + (((b - a) * frac) >> 14);
            }
            acc[2 * done] += (s[0] * v.gainL) >> 15;
            acc[2 * done + 1] += (s[1] * v.gainR) >> 15;
            v.pos += v.step;
            ++done;
        }
        // When the position ran past the end, the frames up to the end are cleared here, and the
        // wrapped frames are cleared on the next pass.
        uint32_t nowIndex = uint32_t(std::min(v.pos, end) >> 32);
        ClearPassed(v, startIndex, nowIndex);
    }
    return true;
}

} // namespace

// For example, stereo 16-bit at 44100 Hz gives blockAlign 4 and avgBytesPerSec 176400.
WaveFormat MakePcmFormat(uint16_t channels, uint32_t rate, uint16_t bits)
{
    WaveFormat f;
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = uint16_t(uint32_t(channels) * bits / 8);
    f.avgBytesPerSec = uint32_t(uint64_t(f.blockAlign) * rate);
    return f;
}

// The block-align check rejects layouts whose frame stride differs from the one the kernels
// assume.
bool IsPlayableFormat(const WaveFormat& f)
{
    return f.formatTag == WAVE_FORMAT_PCM && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec >= DSBFREQUENCY_MIN &&
           f.samplesPerSec <= DSBFREQUENCY_MAX && f.blockAlign == f.channels * f.bitsPerSample / 8;
}

double AttenuationToGain(int32_t hundredthsDb)
{
    if (hundredthsDb <= DSBVOLUME_MIN)
        return 0.0;
    // Amplitude of an attenuation is 10^(hundredths / 2000). For example, -600 gives about 0.501;
    // positive values count as 0 dB.
    return std::pow(10.0, std::min(hundredthsDb, 0) / 2000.0);
}

// Only the side away from the pan is attenuated: pan 1000 leaves the right gain at 1 and sets the
// left to 10^-0.5, about 0.316.
void PanToGains(int32_t pan, double* left, double* right)
{
    pan = std::clamp(pan, DSBPAN_LEFT, DSBPAN_RIGHT);
    *left = pan > 0 ? AttenuationToGain(-pan) : 1.0;
    *right = pan < 0 ? AttenuationToGain(pan) : 1.0;
}

// ---------------------------------------------------------------------------

SoundBuffer::SoundBuffer(std::shared_ptr<MixerCore> core, std::shared_ptr<const PcmData> data)
    : mCore(std::move(core)), mData(std::move(data)), mVoice(new Voice)
{
    // The frequency starts at the data's own rate, and the data's bytes are read in place through
    // readOnly.
    mFormat = mData->format;
    mSizeBytes = uint32_t(mData->bytes.size());
    mFrequency = mFormat.samplesPerSec;
    mVoice->readOnly = mData->bytes.data();
    mVoice->frames = uint32_t(mData->Frames());
    mVoice->channels = mFormat.channels;
    mVoice->bits = mFormat.bitsPerSample;
    mVoice->step = mCore->StepFor(mFrequency);
}

SoundBuffer::SoundBuffer(std::shared_ptr<MixerCore> core, const WaveFormat& format, uint32_t bytes)
    : mCore(std::move(core)), mFormat(format), mSizeBytes(bytes), mStream(true), mVoice(new Voice)
{
    // Both copies start silent; 8-bit PCM is unsigned, so its silence is 0x80.
    uint8_t silence = format.bitsPerSample == 8 ? 0x80 : 0;
    mRing.assign(bytes, silence);
    mStaging.assign(bytes, silence);
    mFrequency = format.samplesPerSec;
    mVoice->samples = mRing.data();
    mVoice->readOnly = mRing.data();
    // CreateStreamBuffer has already trimmed bytes to whole frames.
    mVoice->frames = bytes / format.blockAlign;
    mVoice->channels = format.channels;
    mVoice->bits = format.bitsPerSample;
    mVoice->step = mCore->StepFor(mFrequency);
}

SoundBuffer::~SoundBuffer()
{
    // Removing the voice under the lock means Mix can never reach it once it is freed with the
    // buffer.
    std::lock_guard<std::mutex> lock(mCore->mutex);
    mCore->Remove(mVoice.get());
}

AudioResult SoundBuffer::Play(uint32_t flags)
{
    std::lock_guard<std::mutex> lock(mCore->mutex);
    // Play on a buffer that is already playing only changes the looping flag; the position is
    // kept.
    mVoice->looping = (flags & DSBPLAY_LOOPING) != 0;
    mVoice->playing = true;
    mCore->Add(mVoice.get());
    return DS_OK;
}

AudioResult SoundBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(mCore->mutex);
    mVoice->playing = false;
    mCore->Remove(mVoice.get());
    return DS_OK;
}

AudioResult SoundBuffer::SetCurrentPosition(uint32_t bytes)
{
    // A position equal to the length is accepted, and a one-shot voice set there ends at its next
    // mix.
    uint32_t frame = bytes / mFormat.blockAlign;
    std::lock_guard<std::mutex> lock(mCore->mutex);
    if (frame > mVoice->frames)
        return DSERR_INVALIDPARAM;
    mVoice->pos = uint64_t(frame) << 32;
    return DS_OK;
}

AudioResult SoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const
{
    std::lock_guard<std::mutex> lock(mCore->mutex);
    // A position at or past the end reads as 0, which matches the rewind a one-shot gets there.
    uint32_t frame = uint32_t(mVoice->pos >> 32);
    if (frame >= mVoice->frames)
        frame = 0;
    uint32_t bytes = frame * mFormat.blockAlign;
    if (play)
        *play = bytes;
    if (write)
        *write = bytes;
    return DS_OK;
}

AudioResult SoundBuffer::GetStatus(uint32_t* status) const
{
    if (!status)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(mCore->mutex);
    *status = 0;
    if (mVoice->playing)
        *status = DSBSTATUS_PLAYING | (mVoice->looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

void SoundBuffer::ApplyGains()
{
    // Volume and pan multiply before the Q15 conversion; for example, -600 at centre pan gives
    // about 16423 on both sides.
    double vol = AttenuationToGain(mVolume);
    double l, r;
    PanToGains(mPan, &l, &r);
    int32_t gl = ToQ15(vol * l);
    int32_t gr = ToQ15(vol * r);
    std::lock_guard<std::mutex> lock(mCore->mutex);
    mVoice->gainL = gl;
    mVoice->gainR = gr;
}

AudioResult SoundBuffer::SetVolume(int32_t volume)
{
    mVolume = std::clamp(volume, DSBVOLUME_MIN, DSBVOLUME_MAX);
    ApplyGains();
    return DS_OK;
}

AudioResult SoundBuffer::SetPan(int32_t pan)
{
    mPan = std::clamp(pan, DSBPAN_LEFT, DSBPAN_RIGHT);
    ApplyGains();
    return DS_OK;
}

AudioResult SoundBuffer::SetFrequency(uint32_t hz)
{
    // After this, GetFrequency reports the format's rate rather than 0.
    if (hz == DSBFREQUENCY_ORIGINAL)
        hz = mFormat.samplesPerSec;
    if (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    // Only step is read by the mixer, so it alone is set under the lock.
    mFrequency = hz;
    std::lock_guard<std::mutex> lock(mCore->mutex);
    mVoice->step = mCore->StepFor(hz);
    return DS_OK;
}

AudioResult SoundBuffer::GetFrequency(uint32_t* hz) const
{
    if (!hz)
        return DSERR_INVALIDPARAM;
    *hz = mFrequency;
    return DS_OK;
}

AudioResult SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                              void** part2, uint32_t* bytes2)
{
    if (!mStream || !part1 || !bytes1)
        return DSERR_INVALIDCALL;
    if (offset >= mSizeBytes || bytes == 0 || bytes > mSizeBytes)
        return DSERR_INVALIDPARAM;
    // For example, with a 1000-byte ring, offset 900 and 300 bytes, part1 is 100 bytes at 900 and
    // part2 is 200 bytes at 0.
    uint32_t first = std::min(bytes, mSizeBytes - offset);
    *part1 = mStaging.data() + offset;
    *bytes1 = first;
    // With no part2 given, the wrapped remainder is not handed out.
    if (part2)
        *part2 = first < bytes ? mStaging.data() : nullptr;
    if (bytes2)
        *bytes2 = part2 ? bytes - first : 0;
    return DS_OK;
}

AudioResult SoundBuffer::Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2)
{
    if (!mStream)
        return DSERR_INVALIDCALL;
    const uintptr_t base = reinterpret_cast<uintptr_t>(mStaging.data());
    auto inside = [&](void* p, uint32_t n)
    {
        uintptr_t b = reinterpret_cast<uintptr_t>(p);
        // Accepts null or a span lying wholly inside staging; comparing b - base with mSizeBytes -
        // n avoids overflow in b + n.
        return !p || (b >= base && n <= mSizeBytes && b - base <= uintptr_t(mSizeBytes - n));
    };
    if (!inside(part1, bytes1) || !inside(part2, bytes2))
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(mCore->mutex);
    // Only the unlocked regions are copied into the ring, under the lock, so the mixer never reads
    // a half-copied region.
    for (auto [p, n] : {std::pair<void*, uint32_t>(part1, bytes1), {part2, bytes2}})
    {
        if (!p || n == 0)
            continue;
        size_t off = size_t(reinterpret_cast<uintptr_t>(p) - base);
        std::memcpy(mRing.data() + off, mStaging.data() + off, n);
    }
    return DS_OK;
}

// ---------------------------------------------------------------------------

AudioMixer::AudioMixer(uint32_t outputRate)
    : mCore(std::make_shared<MixerCore>(outputRate ? outputRate : 44100))
{
}

AudioMixer::~AudioMixer() = default;

uint32_t AudioMixer::OutputRate() const
{
    return mCore->outputRate;
}

AudioResult AudioMixer::CreateSoundBuffer(std::shared_ptr<const PcmData> data,
                                          std::unique_ptr<SoundBuffer>* out)
{
    if (!out)
        return DSERR_INVALIDPARAM;
    // Reset first, so that *out is null on every failure.
    out->reset();
    if (!data || !IsPlayableFormat(data->format))
        return DSERR_BADFORMAT;
    // Empty data is refused, and so are sizes beyond 32 bits, since sizes and positions are stored
    // in 32 bits.
    if (data->Frames() == 0 || data->bytes.size() > UINT32_MAX)
        return DSERR_INVALIDPARAM;
    out->reset(new SoundBuffer(mCore, std::move(data)));
    return DS_OK;
}

AudioResult AudioMixer::DuplicateSoundBuffer(const SoundBuffer& source,
                                             std::unique_ptr<SoundBuffer>* out)
{
    if (!out)
        return DSERR_INVALIDPARAM;
    out->reset();
    // Only static buffers of this same mixer are duplicated; the duplicate shares source.mData.
    if (source.mStream || source.mCore != mCore)
        return DSERR_INVALIDCALL;
    std::unique_ptr<SoundBuffer> dup(new SoundBuffer(mCore, source.mData));
    dup->mVolume = source.mVolume;
    dup->mPan = source.mPan;
    dup->ApplyGains();
    // SetFrequency recomputes step; the new Voice starts stopped at position 0.
    dup->SetFrequency(source.mFrequency);
    *out = std::move(dup);
    return DS_OK;
}

AudioResult AudioMixer::CreateStreamBuffer(const WaveFormat& format, uint32_t bytes,
                                           std::unique_ptr<SoundBuffer>* out)
{
    if (!out)
        return DSERR_INVALIDPARAM;
    out->reset();
    if (!IsPlayableFormat(format))
        return DSERR_BADFORMAT;
    // Fewer bytes than one frame would leave an empty ring.
    if (bytes < format.blockAlign)
        return DSERR_INVALIDPARAM;
    // Whole frames only, so the ring wraps on a frame boundary.
    bytes -= bytes % format.blockAlign;
    out->reset(new SoundBuffer(mCore, format, bytes));
    return DS_OK;
}

void AudioMixer::Mix(int16_t* out, int frames)
{
    int32_t acc[kBlockFrames * 2];
    while (frames > 0)
    {
        // For example, 1200 frames are mixed in blocks of 512, 512 and 176.
        int n = std::min(frames, kBlockFrames);
        std::memset(acc, 0, sizeof(int32_t) * size_t(n) * 2);
        int32_t master;
        {
            std::lock_guard<std::mutex> lock(mCore->mutex);
            master = mCore->masterGain;
            auto& list = mCore->playing;
            for (size_t i = 0; i < list.size();)
            {
                SoundBuffer::Voice* v = list[i];
                // When a voice ends, i is not advanced, because Remove moves the last voice into
                // slot i, which still has to be mixed in this block.
                if (MixVoice(*v, acc, n))
                {
                    ++i;
                    continue;
                }
                v->playing = false;
                mCore->Remove(v); // swaps the last voice into slot i
            }
        }
        // Skipped at full gain, since (x * 32768) >> 15 is x.
        if (master != 32768)
        {
            // 64-bit: a full mix of many voices times the gain passes 32 bits.
            for (int k = 0; k < n * 2; ++k)
                acc[k] = int32_t((int64_t(acc[k]) * master) >> 15);
        }
        for (int k = 0; k < n * 2; ++k)
            out[k] = int16_t(std::clamp(acc[k], -32768, 32767));
        out += n * 2;
        frames -= n;
    }
}

int AudioMixer::PlayingCount() const
{
    std::lock_guard<std::mutex> lock(mCore->mutex);
    return int(mCore->playing.size());
}

void AudioMixer::SetMasterVolume(double gain)
{
    // NaN is mapped to silence before the clamp.
    int32_t q15 = ToQ15(std::isnan(gain) ? 0.0 : gain);
    std::lock_guard<std::mutex> lock(mCore->mutex);
    mCore->masterGain = q15;
}

bool AudioMixer::TrySilence()
{
    // With try_to_lock, this returns at once if another thread, such as Mix, holds the mutex.
    std::unique_lock<std::mutex> lock(mCore->mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    mCore->masterGain = 0;
    return true;
}

double AudioMixer::MasterVolume() const
{
    std::lock_guard<std::mutex> lock(mCore->mutex);
    // For example, 16384 reads back as 0.5.
    return mCore->masterGain / 32768.0;
}

} // namespace platform
