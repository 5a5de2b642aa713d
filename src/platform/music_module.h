#pragma once
// The music module: a shared library of our own, "libxemusic.so", built beside
// the game. It decodes Ogg, WAV and MP3 streams and tracker modules and writes
// them into the audio layer. The program loads it at run time from its own
// folder (never from the current folder) and resolves its functions one by one
// by name, the way a music library is expected to be used.
//
// This header holds three things:
//   - the loader (SharedLibrary, MusicModulePath);
//   - the C interface the module exports: two function tables over the same
//     code. The main table (XM_*) plays numbered channels of streams and
//     modules; the alternative table (XMA_*) adds whole decoded samples played
//     on numbered channels and songs;
//   - the audio-layer table (XmOutput) through which the module writes: one
//     looping ring of 16-bit PCM per playing channel, made in the mixer of
//     audio_mixer.h. MakeMusicOutput builds it over a mixer.

#include <cstdint>
#include <memory>
#include <string>

extern "C"
{

    // ---- audio-layer table --------------------------------------------------------

    // A ring is a looping stream buffer of 16-bit PCM that the mixer reads at its
    // own rate; the module keeps it filled ahead of the play cursor. Offsets and
    // sizes are in bytes. Every function may be called from any one thread at a
    // time.
    typedef struct XmOutput
    {
        void* context;
        void* (*createRing)(void* context, uint32_t channels, uint32_t rate, uint32_t bytes);
        void (*destroyRing)(void* context, void* ring);
        // Copies bytes to the ring at offset, wrapping at its end.
        int (*write)(void* ring, uint32_t offset, const void* data, uint32_t bytes);
        // Plays looping from the current position; stop keeps the position.
        int (*play)(void* ring);
        int (*stop)(void* ring);
        int (*setPosition)(void* ring, uint32_t bytes);
        // The play cursor.
        uint32_t (*position)(void* ring);
        // Hundredths of a decibel, -10000 (silence) to 0.
        int (*setVolume)(void* ring, int32_t hundredthsDb);
        // -10000 (left only) to 10000 (right only).
        int (*setPan)(void* ring, int32_t pan);
        int (*setFrequency)(void* ring, uint32_t hz);
    } XmOutput;

    // ---- main table ---------------------------------------------------------------

    typedef uint32_t XMHANDLE; // 0 is no channel

// XM_SetConfig options.
#define XM_CONFIG_BUFFER 0       // ring length in ms (100..5000), for rings made later
#define XM_CONFIG_UPDATEPERIOD 1 // ms between renders (5..100); 0 renders only in XM_Update
#define XM_CONFIG_GVOL_STREAM 5  // global volume of streams, 0..100
#define XM_CONFIG_GVOL_MUSIC 6   // global volume of modules, 0..100

// Channel flags (XM_StreamCreateFile, XM_MusicLoad, XM_ChannelSetFlags).
#define XM_SAMPLE_LOOP 0x4
#define XM_MUSIC_RAMP 0x200
#define XM_MUSIC_POSRESET 0x8000 // positions always reset the notes here

// XM_ChannelIsActive results.
#define XM_ACTIVE_STOPPED 0
#define XM_ACTIVE_PLAYING 1
#define XM_ACTIVE_STALLED 2
#define XM_ACTIVE_PAUSED 3

// XM_MusicSetAttribute attributes.
#define XM_MUSIC_ATTRIB_AMPLIFY 0 // 0..100, 50 = as written

// A module position: order in the low 16 bits, row above, top bit set.
#define XM_MUSIC_POS(order, row) (0x80000000u | ((uint32_t)(row) << 16) | (uint32_t)(order))

// XM_ErrorGetCode results.
#define XM_OK 0
#define XM_ERROR_MEM 1
#define XM_ERROR_FILEOPEN 2
#define XM_ERROR_DRIVER 3
#define XM_ERROR_HANDLE 5
#define XM_ERROR_FORMAT 6
#define XM_ERROR_POSITION 7
#define XM_ERROR_INIT 8
#define XM_ERROR_ALREADY 14
#define XM_ERROR_ILLPARAM 20
#define XM_ERROR_NOTAVAIL 37
#define XM_ERROR_DECODE 38
#define XM_ERROR_FILEFORM 41

    // output must stay valid until XM_Free. rate is the render rate of modules
    // (0 = 44100).
    typedef int (*XM_InitFn)(uint32_t rate, const XmOutput* output);
    typedef int (*XM_FreeFn)(void);
    typedef int (*XM_StartFn)(void);
    typedef int (*XM_StopFn)(void);
    typedef int (*XM_SetConfigFn)(uint32_t option, uint32_t value);
    typedef uint32_t (*XM_ErrorGetCodeFn)(void);
    // Renders every playing channel now (the only render when the period is 0).
    typedef int (*XM_UpdateFn)(void);
    // mem: file points at length bytes (copied) from offset; else it is a path
    // (length 0 = to the end). WAV, Ogg Vorbis or MPEG audio, told by content.
    typedef XMHANDLE (*XM_StreamCreateFileFn)(int mem, const void* file, uint64_t offset,
                                              uint64_t length, uint32_t flags);
    typedef int (*XM_StreamFreeFn)(XMHANDLE handle);
    // A tracker module from memory (copied) or a path; rate 0 = the init rate.
    typedef XMHANDLE (*XM_MusicLoadFn)(int mem, const void* file, uint64_t offset, uint32_t length,
                                       uint32_t flags, uint32_t rate);
    typedef int (*XM_MusicFreeFn)(XMHANDLE handle);
    typedef int (*XM_MusicSetAttributeFn)(XMHANDLE handle, uint32_t attribute, uint32_t value);
    typedef int (*XM_ChannelPlayFn)(XMHANDLE handle, int restart);
    typedef int (*XM_ChannelStopFn)(XMHANDLE handle);
    typedef int (*XM_ChannelPauseFn)(XMHANDLE handle);
    typedef uint32_t (*XM_ChannelIsActiveFn)(XMHANDLE handle);
    typedef int (*XM_ChannelSetFlagsFn)(XMHANDLE handle, uint32_t flags);
    // Streams: bytes of decoded sound (channels x 2 bytes per frame at the
    // stream's own rate). Modules: an XM_MUSIC_POS value.
    typedef int (*XM_ChannelSetPositionFn)(XMHANDLE handle, uint64_t position);
    typedef uint64_t (*XM_ChannelGetPositionFn)(XMHANDLE handle);
    // rate: Hz, or 0 / -1 to keep; volume 0..100, -1 to keep; pan -100..100,
    // -101 to keep.
    typedef int (*XM_ChannelSetAttributesFn)(XMHANDLE handle, int rate, int volume, int pan);

    // ---- alternative table --------------------------------------------------------

    typedef struct XmaSample XmaSample;
    typedef struct XmaStream XmaStream;
    typedef struct XmaSong XmaSong;

#define XMA_FREE (-1) // any free channel or slot

// Sample modes.
#define XMA_LOOP_OFF 0x1
#define XMA_LOOP_NORMAL 0x2
#define XMA_8BITS 0x8
#define XMA_16BITS 0x10
#define XMA_MONO 0x20
#define XMA_STEREO 0x40

    typedef int (*XMA_SetBufferSizeFn)(int ms);
    typedef int (*XMA_SetOutputFn)(const XmOutput* output);
    typedef int (*XMA_InitFn)(int rate, int maxChannels, uint32_t flags);
    typedef void (*XMA_CloseFn)(void);
    // A whole sound file (WAV, Ogg Vorbis, MPEG audio) decoded into memory.
    typedef XmaSample* (*XMA_Sample_LoadFn)(int index, const char* path, uint32_t mode, int offset,
                                            int length);
    // length in frames; volume 0..255, pan 0..255 (128 centre).
    typedef XmaSample* (*XMA_Sample_AllocFn)(int index, int length, uint32_t mode, int rate,
                                             int volume, int pan, int priority);
    typedef void (*XMA_Sample_FreeFn)(XmaSample* sample);
    // offset and length in bytes; the second part is always empty here.
    typedef int (*XMA_Sample_LockFn)(XmaSample* sample, int offset, int length, void** ptr1,
                                     void** ptr2, uint32_t* len1, uint32_t* len2);
    typedef int (*XMA_Sample_UnlockFn)(XmaSample* sample, void* ptr1, void* ptr2, uint32_t len1,
                                       uint32_t len2);
    // The looped part: its first frame and its length in frames.
    typedef int (*XMA_Sample_SetLoopPointsFn)(XmaSample* sample, int start, int length);
    typedef uint32_t (*XMA_Sample_GetLengthFn)(XmaSample* sample); // frames
    typedef int (*XMA_Sample_GetDefaultsFn)(XmaSample* sample, int* rate, int* volume, int* pan,
                                            int* priority);
    typedef uint32_t (*XMA_Sample_GetModeFn)(XmaSample* sample);
    // Channel numbers are the caller's (0..maxChannels-1) or XMA_FREE; the result
    // is the channel used, or -1.
    typedef int (*XMA_PlaySoundFn)(int channel, XmaSample* sample);
    typedef int (*XMA_StopSoundFn)(int channel);
    typedef int (*XMA_SetVolumeFn)(int channel, int volume); // 0..100
    typedef int (*XMA_SetPausedFn)(int channel, int paused);
    typedef int (*XMA_SetLoopModeFn)(int channel, uint32_t mode);
    typedef int (*XMA_IsPlayingFn)(int channel);
    typedef XmaStream* (*XMA_Stream_OpenFileFn)(const char* path, uint32_t mode, int length);
    typedef int (*XMA_Stream_CloseFn)(XmaStream* stream);
    typedef int (*XMA_Stream_PlayFn)(int channel, XmaStream* stream);
    typedef XmaSong* (*XMA_Song_LoadFn)(const char* path);
    typedef int (*XMA_Song_PlayFn)(XmaSong* song);
    typedef int (*XMA_Song_StopFn)(XmaSong* song);
    typedef int (*XMA_Song_SetLoopingFn)(XmaSong* song, int mode); // XMA_LOOP_OFF or _NORMAL
    typedef int (*XMA_Song_SetOrderFn)(XmaSong* song, int order);
    typedef int (*XMA_Song_SetPausedFn)(XmaSong* song, int paused);
    typedef int (*XMA_Song_SetMasterVolumeFn)(XmaSong* song, int volume); // 0..100
    typedef int (*XMA_Song_IsPlayingFn)(XmaSong* song);

} // extern "C"

namespace platform
{

class AudioMixer;

constexpr const char* kMusicModuleName = "libxemusic.so";

// folder/libxemusic.so; an empty folder means the program folder.
std::string MusicModulePath(const std::string& folder = std::string());

// A shared library loaded by path, unloaded when destroyed.
class SharedLibrary
{
public:
    // Null when it cannot be loaded; *error says why. Only the given path is
    // tried: no search of the library path or the current folder.
    static std::unique_ptr<SharedLibrary> Open(const std::string& path,
                                               std::string* error = nullptr);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The address of an exported function; null when it is missing.
    void* Symbol(const char* name) const;
    const std::string& Path() const { return mPath; }

private:
    SharedLibrary(void* handle, std::string path) : mHandle(handle), mPath(std::move(path)) {}
    void* mHandle;
    std::string mPath;
};

// The audio-layer table over a mixer: rings are its stream buffers. The mixer
// must outlive every ring (the module frees its rings in XM_Free and
// XMA_Close).
XmOutput MakeMusicOutput(AudioMixer& mixer);

} // namespace platform
