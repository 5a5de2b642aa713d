// The module's main function table: numbered channels of streams and tracker
// modules.

#include "music_engine.h"

#include <type_traits>

// Exposes the engine through C-linkage functions with default visibility, so the program can
// resolve them by name. Each call goes to one engine built on first use, and each stores its XM_*
// code in a per-thread slot that XM_ErrorGetCode reads back, while the call itself returns 1 or 0.
// Stream creation wraps a file or memory block in a reader and lets the format sniffer choose a
// decoder; module loading reads the whole file into memory first. The free calls check the channel
// kind, so streams and modules are each freed only through their own function.
#define XM_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

xemusic::Engine& Main()
{
    // Built on the first call and destroyed at exit, where the engine's destructor runs Free.
    static xemusic::Engine engine;
    return engine;
}

// Per thread, so a failure on one thread cannot overwrite the code another thread is about to
// read.
thread_local uint32_t tError = XM_OK;

int Result(uint32_t code)
{
    // Success is stored too, so an old error never outlives a later good call.
    tError = code;
    return code == XM_OK ? 1 : 0;
}

} // namespace

XM_EXPORT int XM_Init(uint32_t rate, const XmOutput* output)
{
    return Result(Main().Init(rate, output));
}

XM_EXPORT int XM_Free(void)
{
    return Result(Main().Free());
}

XM_EXPORT int XM_Start(void)
{
    return Result(Main().Start());
}

XM_EXPORT int XM_Stop(void)
{
    return Result(Main().Stop());
}

XM_EXPORT int XM_SetConfig(uint32_t option, uint32_t value)
{
    return Result(Main().SetConfig(option, value));
}

XM_EXPORT uint32_t XM_ErrorGetCode(void)
{
    return tError;
}

XM_EXPORT int XM_Update(void)
{
    return Result(Main().Update());
}

XM_EXPORT XMHANDLE XM_StreamCreateFile(int mem, const void* file, uint64_t offset, uint64_t length,
                                       uint32_t flags)
{
    // Handle-returning calls use the comma operator to record the error and still return 0, the
    // failure value; handles are numbered from 1.
    if (!Main().IsInitialised())
        return Result(XM_ERROR_INIT), 0;
    if (!file)
        return Result(XM_ERROR_ILLPARAM), 0;
    std::unique_ptr<xemusic::DataReader> reader;
    if (mem)
    {
        // Zero-length blocks are refused, as is a length that size_t cannot hold and the cast
        // below would cut.
        if (length == 0 || length > SIZE_MAX)
            return Result(XM_ERROR_ILLPARAM), 0;
        // The offset is applied by pointer arithmetic, and the reader copies the block, so the
        // caller may free its memory once this returns.
        reader = xemusic::DataReader::FromMemory(static_cast<const char*>(file) + offset,
                                                 size_t(length));
    }
    else
        reader = xemusic::DataReader::FromFile(static_cast<const char*>(file), offset, length);
    if (!reader)
        return Result(XM_ERROR_FILEOPEN), 0;
    uint32_t error = XM_OK;
    std::unique_ptr<xemusic::Source> source = xemusic::OpenStream(std::move(reader), &error);
    if (!source)
        return Result(error), 0;
    XMHANDLE h = 0;
    // Returns what AddChannel left in h, which starts at 0; the code AddChannel returned is what
    // XM_ErrorGetCode reports.
    Result(Main().AddChannel(std::move(source), false, flags, &h));
    return h;
}

XM_EXPORT int XM_StreamFree(XMHANDLE handle)
{
    // Module handles are refused here, so a module can only be freed through XM_MusicFree.
    if (Main().IsModule(handle))
        return Result(XM_ERROR_HANDLE);
    return Result(Main().FreeChannel(handle));
}

XM_EXPORT XMHANDLE XM_MusicLoad(int mem, const void* file, uint64_t offset, uint32_t length,
                                uint32_t flags, uint32_t rate)
{
    if (!Main().IsInitialised())
        return Result(XM_ERROR_INIT), 0;
    if (!file)
        return Result(XM_ERROR_ILLPARAM), 0;
    std::string bytes;
    if (mem)
    {
        if (length == 0)
            return Result(XM_ERROR_ILLPARAM), 0;
        // Modules are parsed from one contiguous buffer, so both paths end with the whole data in
        // bytes.
        bytes.assign(static_cast<const char*>(file) + offset, length);
    }
    else
    {
        auto reader = xemusic::DataReader::FromFile(static_cast<const char*>(file), offset, length);
        if (!reader)
            return Result(XM_ERROR_FILEOPEN), 0;
        if (!reader->ReadAll(bytes))
            return Result(XM_ERROR_FILEOPEN), 0;
    }
    // 0 selects the engine's output rate; any other value must lie in the same 100 to 200000 range
    // the stream decoders accept.
    if (rate != 0 && (rate < 100 || rate > 200000))
        return Result(XM_ERROR_ILLPARAM), 0;
    uint32_t error = XM_OK;
    auto source = xemusic::ModuleSource::Create(bytes, rate ? rate : Main().Rate(), &error);
    if (!source)
        return Result(error), 0;
    XMHANDLE h = 0;
    Result(Main().AddChannel(std::move(source), true, flags, &h));
    return h;
}

XM_EXPORT int XM_MusicFree(XMHANDLE handle)
{
    if (!Main().IsModule(handle))
        return Result(XM_ERROR_HANDLE);
    return Result(Main().FreeChannel(handle));
}

XM_EXPORT int XM_MusicSetAttribute(XMHANDLE handle, uint32_t attribute, uint32_t value)
{
    // Amplification is the only attribute handled; any other is an illegal parameter.
    if (attribute != XM_MUSIC_ATTRIB_AMPLIFY)
        return Result(XM_ERROR_ILLPARAM);
    return Result(Main().SetAmplify(handle, value));
}

XM_EXPORT int XM_ChannelPlay(XMHANDLE handle, int restart)
{
    return Result(Main().Play(handle, restart != 0));
}

XM_EXPORT int XM_ChannelStop(XMHANDLE handle)
{
    return Result(Main().StopChannel(handle));
}

XM_EXPORT int XM_ChannelPause(XMHANDLE handle)
{
    return Result(Main().Pause(handle));
}

XM_EXPORT uint32_t XM_ChannelIsActive(XMHANDLE handle)
{
    // Returns the state directly and leaves the per-thread error code untouched.
    return Main().IsActive(handle);
}

XM_EXPORT int XM_ChannelSetFlags(XMHANDLE handle, uint32_t flags)
{
    return Result(Main().SetFlags(handle, flags));
}

XM_EXPORT int XM_ChannelSetPosition(XMHANDLE handle, uint64_t position)
{
    return Result(Main().SetPosition(handle, position));
}

XM_EXPORT uint64_t XM_ChannelGetPosition(XMHANDLE handle)
{
    uint64_t position = 0;
    // UINT64_MAX marks failure because 0 is a valid position; the reason is left for
    // XM_ErrorGetCode.
    if (!Result(Main().GetPosition(handle, &position)))
        return UINT64_MAX;
    return position;
}

XM_EXPORT int XM_ChannelSetAttributes(XMHANDLE handle, int rate, int volume, int pan)
{
    return Result(Main().SetAttributes(handle, rate, volume, pan));
}

// The exported functions must match the types the program resolves them as.
static_assert(std::is_same_v<decltype(&XM_Init), XM_InitFn>);
static_assert(std::is_same_v<decltype(&XM_Free), XM_FreeFn>);
static_assert(std::is_same_v<decltype(&XM_Start), XM_StartFn>);
static_assert(std::is_same_v<decltype(&XM_Stop), XM_StopFn>);
static_assert(std::is_same_v<decltype(&XM_SetConfig), XM_SetConfigFn>);
static_assert(std::is_same_v<decltype(&XM_ErrorGetCode), XM_ErrorGetCodeFn>);
static_assert(std::is_same_v<decltype(&XM_Update), XM_UpdateFn>);
static_assert(std::is_same_v<decltype(&XM_StreamCreateFile), XM_StreamCreateFileFn>);
static_assert(std::is_same_v<decltype(&XM_StreamFree), XM_StreamFreeFn>);
static_assert(std::is_same_v<decltype(&XM_MusicLoad), XM_MusicLoadFn>);
static_assert(std::is_same_v<decltype(&XM_MusicFree), XM_MusicFreeFn>);
static_assert(std::is_same_v<decltype(&XM_MusicSetAttribute), XM_MusicSetAttributeFn>);
static_assert(std::is_same_v<decltype(&XM_ChannelPlay), XM_ChannelPlayFn>);
static_assert(std::is_same_v<decltype(&XM_ChannelStop), XM_ChannelStopFn>);
static_assert(std::is_same_v<decltype(&XM_ChannelPause), XM_ChannelPauseFn>);
static_assert(std::is_same_v<decltype(&XM_ChannelIsActive), XM_ChannelIsActiveFn>);
static_assert(std::is_same_v<decltype(&XM_ChannelSetFlags), XM_ChannelSetFlagsFn>);
static_assert(std::is_same_v<decltype(&XM_ChannelSetPosition), XM_ChannelSetPositionFn>);
static_assert(std::is_same_v<decltype(&XM_ChannelGetPosition), XM_ChannelGetPositionFn>);
static_assert(std::is_same_v<decltype(&XM_ChannelSetAttributes), XM_ChannelSetAttributesFn>);
