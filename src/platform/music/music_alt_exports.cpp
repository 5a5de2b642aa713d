// The module's alternative function table over the same player: whole decoded
// samples played on numbered channels, streams and songs (tracker modules).
// It also serves the sound effects' MP3 reading (XMA_Sample_Load and the
// sample accessors), which needs no XMA_Init.

#include "music_engine.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// Gives each function C linkage and default symbol visibility, so the table's names stay exported
// even when the build hides symbols by default.
#define XM_EXPORT extern "C" __attribute__((visibility("default")))

// Opaque handle to decoded or allocated sample data, held through a shared pointer.
struct XmaSample
{
    std::shared_ptr<xemusic::SampleData> data;
};

// A handle of 0 marks a closed stream: XMA_Stream_Close sets it, and XMA_Stream_Close and
// XMA_Stream_Play refuse it.
struct XmaStream
{
    XMHANDLE handle = 0;
};

// Holds the engine handle from XMA_Song_Load; after XMA_Close the engine no longer knows it, so
// the song calls just report failure.
struct XmaSong
{
    XMHANDLE handle = 0;
};

namespace
{

// Ties one channel number to the engine channel playing on it.
struct Bound
{
    XMHANDLE handle = 0;
    bool ownsChannel = false; // a sample's channel; a stream keeps its own
};

// All state of this table, kept in one process-wide instance; maxChannels stays 0 until XMA_Init
// succeeds, and channels maps numbers in [0, maxChannels) to what they play.
struct Alt
{
    xemusic::Engine engine;
    std::mutex lock; // guards everything below
    XmOutput output{};
    bool haveOutput = false;
    int bufferMs = 0;
    int maxChannels = 0;
    std::map<int, Bound> channels;
    // Streams and songs stay allocated until the library is unloaded, so a
    // pointer kept past XMA_Close is harmless (its handle is then unknown).
    std::vector<std::unique_ptr<XmaStream>> streams;
    std::vector<std::unique_ptr<XmaSong>> songs;
};

// A function-local static, built on first use (thread-safe under C++11) and destroyed at exit.
Alt& A()
{
    static Alt alt;
    return alt;
}

// A sample's engine channel is freed because it was made for that one play; a stream's is only
// stopped, since its XmaStream still refers to the handle and may play again. An unbound number is
// left alone.
void Unbind(Alt& a, int channel)
{
    auto it = a.channels.find(channel);
    if (it == a.channels.end())
        return;
    if (it->second.ownsChannel)
        a.engine.FreeChannel(it->second.handle);
    else
        a.engine.StopChannel(it->second.handle);
    a.channels.erase(it);
}

// The channel number to use, or -1.
int PickChannel(Alt& a, int channel)
{
    // XMA_FREE takes the lowest number that is unbound or whose channel has stopped, e.g. with 4
    // channels where 0 and 1 play and 2 has stopped, it gives 2. An explicit number only has to be
    // in range; whatever plays there is replaced by the caller's Unbind.
    if (channel == XMA_FREE)
    {
        for (int i = 0; i < a.maxChannels; ++i)
        {
            auto it = a.channels.find(i);
            if (it == a.channels.end() || a.engine.IsActive(it->second.handle) == XM_ACTIVE_STOPPED)
                return i;
        }
        return -1;
    }
    return channel >= 0 && channel < a.maxChannels ? channel : -1;
}

// Gives 0 when the number has no binding.
XMHANDLE HandleOf(Alt& a, int channel)
{
    auto it = a.channels.find(channel);
    return it == a.channels.end() ? 0 : it->second.handle;
}

// Only the XMA_LOOP_NORMAL bit reaches the engine; every other mode bit is dropped.
uint32_t LoopFlags(uint32_t mode)
{
    return (mode & XMA_LOOP_NORMAL) ? XM_SAMPLE_LOOP : 0;
}

// Turns an engine status into this table's 1 for success and 0 for failure.
int Ok(uint32_t code)
{
    return code == XM_OK ? 1 : 0;
}

} // namespace

XM_EXPORT int XMA_SetBufferSize(int ms)
{
    Alt& a = A();
    std::lock_guard<std::mutex> lock(a.lock);
    // Same range the engine's XM_CONFIG_BUFFER accepts; before XMA_Init the value is only stored,
    // and XMA_Init passes it on. The engine uses it only for rings made later.
    if (ms < 100 || ms > 5000)
        return 0;
    a.bufferMs = ms;
    if (a.engine.IsInitialised())
        a.engine.SetConfig(XM_CONFIG_BUFFER, uint32_t(ms));
    return 1;
}

XM_EXPORT int XMA_SetOutput(const XmOutput* output)
{
    Alt& a = A();
    std::lock_guard<std::mutex> lock(a.lock);
    // Refused once the engine is running, because Engine::Init copies the output table when it
    // starts; it is copied here by value, so the caller's struct need not outlive the call.
    if (!output || a.engine.IsInitialised())
        return 0;
    a.output = *output;
    a.haveOutput = true;
    return 1;
}

// flags: none are defined; any value is accepted.
XM_EXPORT int XMA_Init(int rate, int maxChannels, uint32_t /*flags*/)
{
    Alt& a = A();
    std::lock_guard<std::mutex> lock(a.lock);
    // XMA_SetOutput must have come first. A rate of 0 is refused here even though the engine
    // itself would take it as 44100.
    if (!a.haveOutput || rate <= 0 || maxChannels <= 0 || maxChannels > 1024)
        return 0;
    if (a.engine.Init(uint32_t(rate), &a.output) != XM_OK)
        return 0;
    // A size set before XMA_Init is applied now, before any channel exists, so every ring gets it.
    if (a.bufferMs)
        a.engine.SetConfig(XM_CONFIG_BUFFER, uint32_t(a.bufferMs));
    // Set only after success, so a failed XMA_Init leaves 0 and PickChannel then rejects every
    // number.
    a.maxChannels = maxChannels;
    return 1;
}

XM_EXPORT void XMA_Close(void)
{
    Alt& a = A();
    std::lock_guard<std::mutex> lock(a.lock);
    // Frees every engine channel and ring. The output and buffer size are kept, so XMA_Init can be
    // called again without XMA_SetOutput.
    a.engine.Free();
    a.channels.clear();
    a.maxChannels = 0;
}

XM_EXPORT XmaSample* XMA_Sample_Load(int /*index*/, const char* path, uint32_t mode, int offset,
                                     int length)
{
    // Takes neither the lock nor the engine: the file is decoded whole into memory, so this works
    // before XMA_Init.
    if (!path || offset < 0 || length < 0)
        return nullptr;
    auto reader = xemusic::DataReader::FromFile(path, uint64_t(offset), uint64_t(length));
    if (!reader)
        return nullptr;
    uint32_t error = XM_OK;
    std::shared_ptr<xemusic::SampleData> data = xemusic::DecodeWhole(std::move(reader), &error);
    if (!data)
        return nullptr;
    // The loop flag can only be added here; without it the decoder's own mode is kept, with the
    // XMA_LOOP_OFF bit cleared when the loop flag is set.
    if (mode & XMA_LOOP_NORMAL)
        data->mode = (data->mode & ~uint32_t(XMA_LOOP_OFF)) | XMA_LOOP_NORMAL;
    return new XmaSample{std::move(data)};
}

XM_EXPORT XmaSample* XMA_Sample_Alloc(int /*index*/, int length, uint32_t mode, int rate,
                                      int volume, int pan, int priority)
{
    // length counts frames; index is ignored, and priority is stored unchecked.
    if (length <= 0 || rate < 100 || rate > 200000)
        return nullptr;
    auto data = std::make_shared<xemusic::SampleData>();
    data->bits = (mode & XMA_8BITS) ? 8 : 16;
    data->channels = (mode & XMA_STEREO) ? 2 : 1;
    data->rate = rate;
    data->mode = mode;
    data->volume = std::clamp(volume, 0, 255);
    data->pan = std::clamp(pan, 0, 255);
    data->priority = priority;
    uint64_t bytes = uint64_t(length) * data->FrameBytes();
    // The byte size is computed in 64 bits and capped at 1 GiB, so a large length cannot overflow
    // the vector size.
    if (bytes > (uint64_t(1) << 30))
        return nullptr;
    // Filled with silence: 0x80 is the midpoint of unsigned 8-bit samples, while 16-bit silence is
    // 0.
    data->bytes.assign(size_t(bytes), data->bits == 8 ? 0x80 : 0);
    return new XmaSample{std::move(data)};
}

XM_EXPORT void XMA_Sample_Free(XmaSample* sample)
{
    delete sample; // a channel still playing it keeps the data
}

XM_EXPORT int XMA_Sample_Lock(XmaSample* sample, int offset, int length, void** ptr1, void** ptr2,
                              uint32_t* len1, uint32_t* len2)
{
    // Offset and length are in bytes and point straight into the sample; nothing is copied.
    if (!sample || !ptr1 || !len1 || offset < 0 || length <= 0)
        return 0;
    std::vector<uint8_t>& bytes = sample->data->bytes;
    // The length is clipped to the end, e.g. a 1000-byte sample locked at 900 for 500 gives 100.
    // There is never a wrapped second part, so ptr2 and len2 come back empty.
    if (size_t(offset) >= bytes.size())
        return 0;
    *ptr1 = bytes.data() + offset;
    *len1 = uint32_t(std::min<size_t>(size_t(length), bytes.size() - size_t(offset)));
    if (ptr2)
        *ptr2 = nullptr;
    if (len2)
        *len2 = 0;
    return 1;
}

// The data is written in place; nothing is left to do.
XM_EXPORT int XMA_Sample_Unlock(XmaSample* sample, void*, void*, uint32_t, uint32_t)
{
    return sample ? 1 : 0;
}

XM_EXPORT int XMA_Sample_SetLoopPoints(XmaSample* sample, int start, int length)
{
    // Start and length are in frames, summed in 64 bits; e.g. with 1000 frames, start 900 and
    // length 100 is accepted, and length 101 is refused.
    if (!sample || start < 0 || length < 0 ||
        uint64_t(start) + uint64_t(length) > sample->data->Frames())
        return 0;
    sample->data->loopStart = uint32_t(start);
    sample->data->loopLength = uint32_t(length);
    return 1;
}

XM_EXPORT uint32_t XMA_Sample_GetLength(XmaSample* sample)
{
    // In frames, not bytes; 0 for a null sample.
    return sample ? sample->data->Frames() : 0;
}

XM_EXPORT int XMA_Sample_GetDefaults(XmaSample* sample, int* rate, int* volume, int* pan,
                                     int* priority)
{
    if (!sample)
        return 0;
    // Each output pointer is optional.
    if (rate)
        *rate = sample->data->rate;
    if (volume)
        *volume = sample->data->volume;
    if (pan)
        *pan = sample->data->pan;
    if (priority)
        *priority = sample->data->priority;
    return 1;
}

XM_EXPORT uint32_t XMA_Sample_GetMode(XmaSample* sample)
{
    return sample ? sample->data->mode : 0;
}

XM_EXPORT int XMA_PlaySound(int channel, XmaSample* sample)
{
    Alt& a = A();
    std::lock_guard<std::mutex> lock(a.lock);
    // Returns the channel number used, or -1.
    if (!sample || !a.engine.IsInitialised())
        return -1;
    int ch = PickChannel(a, channel);
    if (ch < 0)
        return -1;
    // Releases what the chosen number held before a new engine channel is made for it.
    Unbind(a, ch);
    const xemusic::SampleData& d = *sample->data;
    XMHANDLE h = 0;
    // Each play makes a fresh engine channel with its own ring over the shared data, so several
    // channels can play one sample at once.
    if (a.engine.AddChannel(std::make_unique<xemusic::SampleSource>(sample->data), false,
                            LoopFlags(d.mode), &h) != XM_OK)
        return -1;
    a.channels[ch] = Bound{h, true};
    // Maps the sample's 0..255 volume to 0..100 (255 gives 100, 128 gives 50) and its 0..255 pan
    // to -100..100 (0 gives -100, 128 gives 0, 255 gives 99 by integer division).
    a.engine.SetAttributes(h, 0, int(std::lround(d.volume * 100.0 / 255.0)),
                           (d.pan - 128) * 100 / 128);
    if (a.engine.Play(h, true) != XM_OK)
        return -1;
    return ch;
}

XM_EXPORT int XMA_StopSound(int channel)
{
    Alt& a = A();
    std::lock_guard<std::mutex> lock(a.lock);
    // The binding stays; the stopped channel reads as free to XMA_FREE and as not playing.
    return Ok(a.engine.StopChannel(HandleOf(a, channel)));
}

XM_EXPORT int XMA_SetVolume(int channel, int volume)
{
    Alt& a = A();
    std::lock_guard<std::mutex> lock(a.lock);
    // -101 tells the engine to keep the current pan.
    return Ok(a.engine.SetAttributes(HandleOf(a, channel), 0, std::clamp(volume, 0, 100), -101));
}

XM_EXPORT int XMA_SetPaused(int channel, int paused)
{
    Alt& a = A();
    std::lock_guard<std::mutex> lock(a.lock);
    XMHANDLE h = HandleOf(a, channel);
    if (paused)
        return Ok(a.engine.Pause(h));
    // Only a paused channel resumes, and without restart; a stopped one is not started again by
    // unpausing.
    if (a.engine.IsActive(h) != XM_ACTIVE_PAUSED)
        return 0;
    return Ok(a.engine.Play(h, false));
}

XM_EXPORT int XMA_SetLoopMode(int channel, uint32_t mode)
{
    Alt& a = A();
    std::lock_guard<std::mutex> lock(a.lock);
    return Ok(a.engine.SetFlags(HandleOf(a, channel), LoopFlags(mode)));
}

XM_EXPORT int XMA_IsPlaying(int channel)
{
    Alt& a = A();
    std::lock_guard<std::mutex> lock(a.lock);
    return a.engine.IsActive(HandleOf(a, channel)) == XM_ACTIVE_PLAYING ? 1 : 0;
}

XM_EXPORT XmaStream* XMA_Stream_OpenFile(const char* path, uint32_t mode, int length)
{
    Alt& a = A();
    std::lock_guard<std::mutex> lock(a.lock);
    // The engine channel is made now but bound to no number until XMA_Stream_Play; length is
    // passed to the reader as its byte limit.
    if (!path || length < 0 || !a.engine.IsInitialised())
        return nullptr;
    auto reader = xemusic::DataReader::FromFile(path, 0, uint64_t(length));
    if (!reader)
        return nullptr;
    uint32_t error = XM_OK;
    auto source = xemusic::OpenStream(std::move(reader), &error);
    XMHANDLE h = 0;
    if (!source || a.engine.AddChannel(std::move(source), false, LoopFlags(mode), &h) != XM_OK)
        return nullptr;
    a.streams.push_back(std::make_unique<XmaStream>(XmaStream{h}));
    return a.streams.back().get();
}

XM_EXPORT int XMA_Stream_Close(XmaStream* stream)
{
    Alt& a = A();
    std::lock_guard<std::mutex> lock(a.lock);
    if (!stream || !stream->handle)
        return 0;
    // Every number bound to this stream is dropped before the handle is freed, so a later Unbind
    // never reaches a freed handle.
    for (auto it = a.channels.begin(); it != a.channels.end();)
        it = it->second.handle == stream->handle ? a.channels.erase(it) : std::next(it);
    int ok = Ok(a.engine.FreeChannel(stream->handle));
    // Zeroed so later calls on this pointer are refused.
    stream->handle = 0;
    return ok;
}

XM_EXPORT int XMA_Stream_Play(int channel, XmaStream* stream)
{
    Alt& a = A();
    std::lock_guard<std::mutex> lock(a.lock);
    if (!stream || !stream->handle || !a.engine.IsInitialised())
        return -1;
    int ch = PickChannel(a, channel);
    if (ch < 0)
        return -1;
    // If this number already played this stream, Unbind only stops it; Play below then restarts
    // it.
    Unbind(a, ch);
    // A stream plays on at most one number, so bindings elsewhere are dropped.
    for (auto it = a.channels.begin(); it != a.channels.end();)
        it = it->second.handle == stream->handle ? a.channels.erase(it) : std::next(it);
    a.channels[ch] = Bound{stream->handle, false};
    return a.engine.Play(stream->handle, true) == XM_OK ? ch : -1;
}

XM_EXPORT XmaSong* XMA_Song_Load(const char* path)
{
    Alt& a = A();
    std::lock_guard<std::mutex> lock(a.lock);
    if (!path || !a.engine.IsInitialised())
        return nullptr;
    // The whole file is read into memory, and the module is rendered at the engine's output rate.
    auto reader = xemusic::DataReader::FromFile(path, 0, 0);
    std::string bytes;
    if (!reader || !reader->ReadAll(bytes))
        return nullptr;
    uint32_t error = XM_OK;
    auto source = xemusic::ModuleSource::Create(bytes, a.engine.Rate(), &error);
    XMHANDLE h = 0;
    if (!source ||
        a.engine.AddChannel(std::move(source), true, XM_SAMPLE_LOOP | XM_MUSIC_RAMP, &h) != XM_OK)
        return nullptr;
    a.songs.push_back(std::make_unique<XmaSong>(XmaSong{h}));
    return a.songs.back().get();
}

XM_EXPORT int XMA_Song_Play(XmaSong* song)
{
    // The song calls take only the engine's own lock, not the table's. Play restarts from the
    // beginning.
    return song ? Ok(A().engine.Play(song->handle, true)) : 0;
}

XM_EXPORT int XMA_Song_Stop(XmaSong* song)
{
    return song ? Ok(A().engine.StopChannel(song->handle)) : 0;
}

XM_EXPORT int XMA_Song_SetLooping(XmaSong* song, int mode)
{
    if (!song)
        return 0;
    // Unlike LoopFlags, mode must equal XMA_LOOP_NORMAL exactly, and ramping always stays on.
    uint32_t flags = XM_MUSIC_RAMP | (mode == XMA_LOOP_NORMAL ? XM_SAMPLE_LOOP : 0);
    return Ok(A().engine.SetFlags(song->handle, flags));
}

XM_EXPORT int XMA_Song_SetOrder(XmaSong* song, int order)
{
    // The order must fit the 16 bits the engine reads it from; the row is always 0.
    if (!song || order < 0 || order > 0xFFFF)
        return 0;
    return Ok(A().engine.SetPosition(song->handle, XM_MUSIC_POS(order, 0)));
}

XM_EXPORT int XMA_Song_SetPaused(XmaSong* song, int paused)
{
    if (!song)
        return 0;
    xemusic::Engine& e = A().engine;
    if (paused)
        return Ok(e.Pause(song->handle));
    // Resumes only from pause, as XMA_SetPaused does.
    if (e.IsActive(song->handle) != XM_ACTIVE_PAUSED)
        return 0;
    return Ok(e.Play(song->handle, false));
}

XM_EXPORT int XMA_Song_SetMasterVolume(XmaSong* song, int volume)
{
    if (!song)
        return 0;
    return Ok(A().engine.SetAttributes(song->handle, 0, std::clamp(volume, 0, 100), -101));
}

XM_EXPORT int XMA_Song_IsPlaying(XmaSong* song)
{
    return song && A().engine.IsActive(song->handle) == XM_ACTIVE_PLAYING ? 1 : 0;
}

// Each export must match the function-pointer type declared for the table, so a changed signature
// fails to compile.
static_assert(std::is_same_v<decltype(&XMA_SetBufferSize), XMA_SetBufferSizeFn>);
static_assert(std::is_same_v<decltype(&XMA_SetOutput), XMA_SetOutputFn>);
static_assert(std::is_same_v<decltype(&XMA_Init), XMA_InitFn>);
static_assert(std::is_same_v<decltype(&XMA_Close), XMA_CloseFn>);
static_assert(std::is_same_v<decltype(&XMA_Sample_Load), XMA_Sample_LoadFn>);
static_assert(std::is_same_v<decltype(&XMA_Sample_Alloc), XMA_Sample_AllocFn>);
static_assert(std::is_same_v<decltype(&XMA_Sample_Free), XMA_Sample_FreeFn>);
static_assert(std::is_same_v<decltype(&XMA_Sample_Lock), XMA_Sample_LockFn>);
static_assert(std::is_same_v<decltype(&XMA_Sample_Unlock), XMA_Sample_UnlockFn>);
static_assert(std::is_same_v<decltype(&XMA_Sample_SetLoopPoints), XMA_Sample_SetLoopPointsFn>);
static_assert(std::is_same_v<decltype(&XMA_Sample_GetLength), XMA_Sample_GetLengthFn>);
static_assert(std::is_same_v<decltype(&XMA_Sample_GetDefaults), XMA_Sample_GetDefaultsFn>);
static_assert(std::is_same_v<decltype(&XMA_Sample_GetMode), XMA_Sample_GetModeFn>);
static_assert(std::is_same_v<decltype(&XMA_PlaySound), XMA_PlaySoundFn>);
static_assert(std::is_same_v<decltype(&XMA_StopSound), XMA_StopSoundFn>);
static_assert(std::is_same_v<decltype(&XMA_SetVolume), XMA_SetVolumeFn>);
static_assert(std::is_same_v<decltype(&XMA_SetPaused), XMA_SetPausedFn>);
static_assert(std::is_same_v<decltype(&XMA_SetLoopMode), XMA_SetLoopModeFn>);
static_assert(std::is_same_v<decltype(&XMA_IsPlaying), XMA_IsPlayingFn>);
static_assert(std::is_same_v<decltype(&XMA_Stream_OpenFile), XMA_Stream_OpenFileFn>);
static_assert(std::is_same_v<decltype(&XMA_Stream_Close), XMA_Stream_CloseFn>);
static_assert(std::is_same_v<decltype(&XMA_Stream_Play), XMA_Stream_PlayFn>);
static_assert(std::is_same_v<decltype(&XMA_Song_Load), XMA_Song_LoadFn>);
static_assert(std::is_same_v<decltype(&XMA_Song_Play), XMA_Song_PlayFn>);
static_assert(std::is_same_v<decltype(&XMA_Song_Stop), XMA_Song_StopFn>);
static_assert(std::is_same_v<decltype(&XMA_Song_SetLooping), XMA_Song_SetLoopingFn>);
static_assert(std::is_same_v<decltype(&XMA_Song_SetOrder), XMA_Song_SetOrderFn>);
static_assert(std::is_same_v<decltype(&XMA_Song_SetPaused), XMA_Song_SetPausedFn>);
static_assert(std::is_same_v<decltype(&XMA_Song_SetMasterVolume), XMA_Song_SetMasterVolumeFn>);
static_assert(std::is_same_v<decltype(&XMA_Song_IsPlaying), XMA_Song_IsPlayingFn>);
