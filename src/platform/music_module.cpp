/*
 * Adapts an AudioMixer to the music module's XmOutput table. The table's context is the mixer, and
 * each ring handle is a SoundBuffer made by CreateRing and deleted by DestroyRing. Every call
 * reports success as 1 and failure as 0, as the C interface expects.
 */
#include "platform/music_module.h"

#include "platform/audio_mixer.h"

#include <algorithm>
#include <cstring>

namespace platform
{

namespace
{

AudioMixer& MixerOf(void* context)
{
    return *static_cast<AudioMixer*>(context);
}

SoundBuffer& RingOf(void* ring)
{
    return *static_cast<SoundBuffer*>(ring);
}

void* CreateRing(void* context, uint32_t channels, uint32_t rate, uint32_t bytes)
{
    // Only mono and stereo get a ring; any other count gives null before the mixer is asked.
    if (channels < 1 || channels > 2)
        return nullptr;
    std::unique_ptr<SoundBuffer> ring;
    WaveFormat format = MakePcmFormat(uint16_t(channels), rate, 16);
    if (!AudioSucceeded(MixerOf(context).CreateStreamBuffer(format, bytes, &ring)))
        return nullptr;
    // Ownership leaves the unique_ptr here and stays with the module until DestroyRing deletes it.
    return ring.release();
}

void DestroyRing(void*, void* ring)
{
    delete static_cast<SoundBuffer*>(ring);
}

int Write(void* ring, uint32_t offset, const void* data, uint32_t bytes)
{
    SoundBuffer& buffer = RingOf(ring);
    // An empty write succeeds without locking the buffer.
    if (bytes == 0)
        return 1;
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // The offset is reduced modulo the ring size. A lock that crosses the end comes back in two
    // parts, for example an 8000-byte ring at offset 7000 with 2000 bytes giving n1=1000 at the
    // end and n2=1000 at the start.
    if (!AudioSucceeded(buffer.Lock(offset % buffer.SizeBytes(), bytes, &p1, &n1, &p2, &n2)))
        return 0;
    std::memcpy(p1, data, n1);
    if (p2 && n2)
        std::memcpy(p2, static_cast<const uint8_t*>(data) + n1, n2);
    return AudioSucceeded(buffer.Unlock(p1, n1, p2, n2)) ? 1 : 0;
}

int Play(void* ring)
{
    return AudioSucceeded(RingOf(ring).Play(DSBPLAY_LOOPING)) ? 1 : 0;
}

int Stop(void* ring)
{
    return AudioSucceeded(RingOf(ring).Stop()) ? 1 : 0;
}

int SetPosition(void* ring, uint32_t bytes)
{
    return AudioSucceeded(RingOf(ring).SetCurrentPosition(bytes)) ? 1 : 0;
}

uint32_t Position(void* ring)
{
    uint32_t play = 0;
    // Only the play cursor is asked for; the second cursor pointer is null.
    RingOf(ring).GetCurrentPosition(&play, nullptr);
    return play;
}

int SetVolume(void* ring, int32_t volume)
{
    return AudioSucceeded(RingOf(ring).SetVolume(volume)) ? 1 : 0;
}

int SetPan(void* ring, int32_t pan)
{
    return AudioSucceeded(RingOf(ring).SetPan(pan)) ? 1 : 0;
}

int SetFrequency(void* ring, uint32_t hz)
{
    return AudioSucceeded(RingOf(ring).SetFrequency(hz)) ? 1 : 0;
}

} // namespace

XmOutput MakeMusicOutput(AudioMixer& mixer)
{
    XmOutput out;
    out.context = &mixer;
    out.createRing = CreateRing;
    out.destroyRing = DestroyRing;
    out.write = Write;
    out.play = Play;
    out.stop = Stop;
    out.setPosition = SetPosition;
    out.position = Position;
    out.setVolume = SetVolume;
    out.setPan = SetPan;
    out.setFrequency = SetFrequency;
    return out;
}

} // namespace platform
