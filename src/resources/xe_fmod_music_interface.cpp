/*
 * Loads the music module's shared library once and resolves its functions into one FMOD_INSTANCE
 * table, shared through a use count. Every AcquireFmodInstance must be paired with
 * ReleaseFmodInstance, and the last release deletes the table. ReadMp3File uses the table to
 * decode a whole MP3 into PCM for sound effects. FModMusicInterface maps each track id to an
 * FModTrack holding either a loaded song or a sample, which plays on the channel numbered by the
 * id. Fades only set a step; Update, called regularly, moves each fading track's volume and
 * re-applies it.
 */
#include "resources/xe_fmod_music_interface.h"

#include "app/core/xe_common.h"
#include "platform/files.h"
#include "resources/xe_bass_music_interface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace FrameworkX
{

namespace
{

// Counts Acquire calls not yet released; the shared table is created on first need and deleted
// when this count drops back to 0.
int gFmodUses = 0;

// Fn is the function-pointer type of the member being filled. A symbol missing from the library is
// reported through MusicLibraryFatal rather than left null.
template <typename Fn>
void Resolve(const platform::SharedLibrary& library, const char* name, Fn& out)
{
    out = reinterpret_cast<Fn>(library.Symbol(name));
    if (!out)
        MusicLibraryFatal("\"" + std::string(name) + "\" function not found in " +
                          platform::kMusicModuleName);
}

// Appends the least significant byte first, as the WAV header built below needs; PutU32 of
// 0x12345678 appends 78 56 34 12.
void PutU16(std::string& out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void PutU32(std::string& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

} // namespace

FMOD_INSTANCE* gFmodInstance = nullptr;

FMOD_INSTANCE* AcquireFmodInstance(const std::string& folder)
{
    // Only the first acquire opens the library and resolves every function; later calls just count
    // another use of the same table.
    if (!gFmodInstance)
    {
        std::string error;
        auto library = platform::SharedLibrary::Open(platform::MusicModulePath(folder), &error);
        if (!library)
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            MusicLibraryFatal(std::string("Can't find ") + platform::kMusicModuleName + ".");
        }
        auto* f = new FMOD_INSTANCE;
        Resolve(*library, "XMA_SetBufferSize", f->XMA_SetBufferSize);
        Resolve(*library, "XMA_SetOutput", f->XMA_SetOutput);
        Resolve(*library, "XMA_Init", f->XMA_Init);
        Resolve(*library, "XMA_Close", f->XMA_Close);
        Resolve(*library, "XMA_Sample_Load", f->XMA_Sample_Load);
        Resolve(*library, "XMA_Sample_Alloc", f->XMA_Sample_Alloc);
        Resolve(*library, "XMA_Sample_Free", f->XMA_Sample_Free);
        Resolve(*library, "XMA_Sample_Lock", f->XMA_Sample_Lock);
        Resolve(*library, "XMA_Sample_Unlock", f->XMA_Sample_Unlock);
        Resolve(*library, "XMA_Sample_SetLoopPoints", f->XMA_Sample_SetLoopPoints);
        Resolve(*library, "XMA_Sample_GetLength", f->XMA_Sample_GetLength);
        Resolve(*library, "XMA_Sample_GetDefaults", f->XMA_Sample_GetDefaults);
        Resolve(*library, "XMA_Sample_GetMode", f->XMA_Sample_GetMode);
        Resolve(*library, "XMA_PlaySound", f->XMA_PlaySound);
        Resolve(*library, "XMA_StopSound", f->XMA_StopSound);
        Resolve(*library, "XMA_SetVolume", f->XMA_SetVolume);
        Resolve(*library, "XMA_SetPaused", f->XMA_SetPaused);
        Resolve(*library, "XMA_SetLoopMode", f->XMA_SetLoopMode);
        Resolve(*library, "XMA_IsPlaying", f->XMA_IsPlaying);
        Resolve(*library, "XMA_Stream_OpenFile", f->XMA_Stream_OpenFile);
        Resolve(*library, "XMA_Stream_Close", f->XMA_Stream_Close);
        Resolve(*library, "XMA_Stream_Play", f->XMA_Stream_Play);
        Resolve(*library, "XMA_Song_Load", f->XMA_Song_Load);
        Resolve(*library, "XMA_Song_Play", f->XMA_Song_Play);
        Resolve(*library, "XMA_Song_Stop", f->XMA_Song_Stop);
        Resolve(*library, "XMA_Song_SetLooping", f->XMA_Song_SetLooping);
        Resolve(*library, "XMA_Song_SetOrder", f->XMA_Song_SetOrder);
        Resolve(*library, "XMA_Song_SetPaused", f->XMA_Song_SetPaused);
        Resolve(*library, "XMA_Song_SetMasterVolume", f->XMA_Song_SetMasterVolume);
        Resolve(*library, "XMA_Song_IsPlaying", f->XMA_Song_IsPlaying);
        // The library handle moves into the table, so it is destroyed together with the table.
        f->mLibrary = std::move(library);
        gFmodInstance = f;
    }
    ++gFmodUses;
    return gFmodInstance;
}

void ReleaseFmodInstance()
{
    // A release with no uses counted is ignored. Otherwise only the release that brings the count
    // to 0 deletes the table, and the library handle with it.
    if (gFmodUses == 0 || --gFmodUses > 0)
        return;
    delete gFmodInstance;
    gFmodInstance = nullptr;
}

SoundRead ReadMp3File(FMOD_INSTANCE& fmod, const std::string& path,
                      std::shared_ptr<platform::PcmData>& pcm, std::string& error)
{
    // Both outputs are cleared first, so a caller sees pcm set only on Ok and an error message
    // only on Invalid.
    pcm.reset();
    error.clear();
    std::string disk = platform::ResolveExistingPath(path);
    // A missing file or a directory is NotFound with no message, kept apart from a file that
    // exists but cannot be decoded.
    if (!platform::FileExists(disk) || platform::IsDirectory(disk))
        return SoundRead::NotFound;
    XmaSample* sample = fmod.XMA_Sample_Load(XMA_FREE, disk.c_str(), 0, 0, 0);
    if (!sample)
    {
        error = "Cannot read MP3 sound '" + path + "': not MPEG audio the module can decode";
        return SoundRead::Invalid;
    }
    uint32_t mode = fmod.XMA_Sample_GetMode(sample);
    uint16_t channels = (mode & XMA_MONO) ? 1 : 2;
    uint16_t bits = (mode & XMA_8BITS) ? 8 : 16;
    int rate = 0;
    fmod.XMA_Sample_GetDefaults(sample, &rate, nullptr, nullptr, nullptr);
    auto data = std::make_shared<platform::PcmData>();
    data->format = platform::MakePcmFormat(channels, uint32_t(std::max(rate, 0)), bits);
    // The sample length is in frames and blockAlign is bytes per frame: 1000 frames of 16-bit
    // stereo give 4000 bytes.
    uint64_t length = uint64_t(fmod.XMA_Sample_GetLength(sample)) * data->format.blockAlign;
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // The lock must return the whole length in its first part (n1 == length); data split into a
    // second part is treated as unreachable.
    if (length == 0 || length > kMaxSoundBytes || !platform::IsPlayableFormat(data->format))
        error = "Cannot read MP3 sound '" + path + "': " +
                (length == 0 ? "no sound in it" : "a length or format the mixer cannot play");
    else if (!fmod.XMA_Sample_Lock(sample, 0, int(length), &p1, &p2, &n1, &n2) || n1 != length)
        error = "Cannot read MP3 sound '" + path + "': its decoded data cannot be reached";
    else
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(p1);
        data->bytes.assign(bytes, bytes + n1);
        fmod.XMA_Sample_Unlock(sample, p1, p2, n1, n2);
    }
    // The module's sample is freed on every path after loading, since the PCM has either been
    // copied out or the read failed.
    fmod.XMA_Sample_Free(sample);
    if (!error.empty())
        return SoundRead::Invalid;
    pcm = std::move(data);
    return SoundRead::Ok;
}

// ---------------------------------------------------------------------------

FModMusicInterface::FModMusicInterface(const std::string& folder)
{
    // Each interface holds one use of the shared table and gives it back in the destructor.
    mFmod = AcquireFmodInstance(folder);
}

FModMusicInterface::~FModMusicInterface()
{
    // Samples are ours; a channel still playing one keeps its data.
    for (auto& [id, t] : mTracks)
        if (t.mSample)
            mFmod->XMA_Sample_Free(t.mSample);
    ReleaseFmodInstance();
}

FModTrack* FModMusicInterface::Find(int id)
{
    auto it = mTracks.find(id);
    return it == mTracks.end() ? nullptr : &it->second;
}

void FModMusicInterface::ApplyVolume(int id, const FModTrack& t)
{
    // Songs get track × master × the module scale, and samples get master × track × the sample
    // scale on the channel numbered by the track id. int() truncates toward zero.
    if (t.mModule)
        mFmod->XMA_Song_SetMasterVolume(t.mModule,
                                        int(t.mVolume * mMasterVolume * mModuleVolumeScale));
    else
        mFmod->XMA_SetVolume(id, int(mMasterVolume * t.mVolume * mSampleVolumeScale));
}

void FModMusicInterface::AddSampleTrack(int id, XmaSample* sample, bool loop)
{
    FModTrack t;
    t.mSample = sample;
    t.mLoop = loop;
    // An id already in use keeps its track.
    if (!mTracks.emplace(id, t).second)
        mFmod->XMA_Sample_Free(sample);
}

bool FModMusicInterface::LoadTrack(int id, const std::string& file)
{
    std::string path = platform::ResolveExistingPath(file);
    XmaSong* song = mFmod->XMA_Song_Load(path.c_str());
    if (!song)
        return false;
    FModTrack t;
    t.mModule = song;
    // emplace leaves any existing track at this id unchanged.
    mTracks.emplace(id, t);
    return true;
}

XmaSample* FModMusicInterface::LoadCachedFmodSample(const std::string& file)
{
    // The cache lies under the application data folder, keyed by the file's stem with a .wav
    // extension; when it loads, the .ogg source is never opened.
    std::string folder = AppDataDirectory() + "cached";
    platform::MakeDirectories(folder);
    std::string cache = platform::NormalizePath(folder + "\\" + FileStem(file) + ".wav");
    if (XmaSample* s = mFmod->XMA_Sample_Load(XMA_FREE, cache.c_str(), 0, 0, 0))
        return s;
    // Otherwise the source is the file name plus ".ogg"; it is decoded and its PCM written as a
    // WAV file for the next load.
    std::string source = platform::ResolveExistingPath(file + ".ogg");
    XmaSample* s = mFmod->XMA_Sample_Load(XMA_FREE, source.c_str(), 0, 0, 0);
    if (!s)
        return nullptr;
    uint32_t mode = mFmod->XMA_Sample_GetMode(s);
    uint32_t channels = (mode & XMA_MONO) ? 1 : 2;
    uint32_t bits = (mode & XMA_8BITS) ? 8 : 16;
    int rate = 0;
    mFmod->XMA_Sample_GetDefaults(s, &rate, nullptr, nullptr, nullptr);
    // Bytes per frame, e.g. 2 channels × 16 bits / 8 = 4.
    uint32_t align = channels * bits / 8;
    uint64_t length = uint64_t(mFmod->XMA_Sample_GetLength(s)) * align;
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // The upper bound keeps length + 36, the RIFF size written below, under 0x7FFFFFFF, and keeps
    // the int cast for the lock in range.
    if (length > 0 && length < 0x7FFFFFDBu &&
        mFmod->XMA_Sample_Lock(s, 0, int(length), &p1, &p2, &n1, &n2))
    {
        std::string wav = "RIFF";
        // The RIFF size counts everything after its own 8 bytes: 36 more header bytes plus the
        // data, e.g. 4036 for 4000 bytes of PCM.
        PutU32(wav, n1 + 36);
        wav += "WAVEfmt ";
        // The format chunk follows: 16 bytes holding the PCM tag 1, channels, rate, byte rate,
        // block size and bits per sample; then comes the data chunk with its length.
        PutU32(wav, 16);
        PutU16(wav, 1);
        PutU16(wav, channels);
        PutU32(wav, uint32_t(rate));
        PutU32(wav, uint32_t(rate) * align);
        PutU16(wav, align);
        PutU16(wav, bits);
        wav += "data";
        PutU32(wav, n1);
        wav.append(static_cast<const char*>(p1), n1);
        mFmod->XMA_Sample_Unlock(s, p1, p2, n1, n2);
        // A cache that cannot be written only costs the next load its time.
        platform::AtomicWriteFile(cache, wav.data(), wav.size());
    }
    // The decoded sample is returned even when the cache was not written, so the track still
    // plays.
    return s;
}

bool FModMusicInterface::LoadTrackSample(int id, const std::string& file, bool loop)
{
    XmaSample* s = LoadCachedFmodSample(file);
    if (!s)
        return false;
    AddSampleTrack(id, s, loop);
    return true;
}

bool FModMusicInterface::LoadTrackPair(int id, const std::string& file1, const std::string& file2,
                                       bool loop)
{
    XmaSample* a = LoadCachedFmodSample(file1);
    // file2 is loaded only when file1 loaded, and a loaded file1 is freed if file2 fails.
    XmaSample* b = a ? LoadCachedFmodSample(file2) : nullptr;
    if (!a || !b)
    {
        if (a)
            mFmod->XMA_Sample_Free(a);
        return false;
    }
    int rateA = 0, rateB = 0;
    mFmod->XMA_Sample_GetDefaults(a, &rateA, nullptr, nullptr, nullptr);
    mFmod->XMA_Sample_GetDefaults(b, &rateB, nullptr, nullptr, nullptr);
    uint32_t modeA = mFmod->XMA_Sample_GetMode(a);
    uint32_t modeB = mFmod->XMA_Sample_GetMode(b);
    uint32_t lenA = mFmod->XMA_Sample_GetLength(a);
    uint32_t lenB = mFmod->XMA_Sample_GetLength(b);
    XmaSample* pair = nullptr;
    // The parts are joined only when rate and mode agree and the total frame count fits the int
    // the allocation takes; otherwise pair stays null and the call fails.
    if (rateA == rateB && modeA == modeB && uint64_t(lenA) + lenB <= 0x7FFFFFFFu)
    {
        // The joined sample's mode has its loop-off flag cleared and normal looping set.
        uint32_t mode = (modeA & ~uint32_t(XMA_LOOP_OFF)) | XMA_LOOP_NORMAL;
        pair = mFmod->XMA_Sample_Alloc(XMA_FREE, int(lenA + lenB), mode, rateA, 255, 128, 0);
    }
    if (pair)
    {
        // Bytes per frame from the mode flags: mono 8-bit is 1, stereo 16-bit is 4.
        uint32_t align = ((modeA & XMA_MONO) ? 1u : 2u) * ((modeA & XMA_8BITS) ? 1u : 2u);
        uint64_t bytesA = uint64_t(lenA) * align, bytesB = uint64_t(lenB) * align;
        void *dst = nullptr, *src = nullptr, *unused = nullptr;
        uint32_t nDst = 0, nSrc = 0, nUnused = 0;
        // Each part is copied only when its source and room lock whole.
        if (bytesA && mFmod->XMA_Sample_Lock(pair, 0, int(bytesA), &dst, &unused, &nDst, &nUnused))
        {
            if (mFmod->XMA_Sample_Lock(a, 0, int(bytesA), &src, &unused, &nSrc, &nUnused))
                std::memcpy(dst, src, std::min(nDst, nSrc));
            mFmod->XMA_Sample_Unlock(pair, dst, nullptr, nDst, 0);
        }
        // Part B is placed right after part A: with 1000 frames of 16-bit stereo in A, it starts
        // at byte 4000.
        if (bytesB &&
            mFmod->XMA_Sample_Lock(pair, int(bytesA), int(bytesB), &dst, &unused, &nDst, &nUnused))
        {
            if (mFmod->XMA_Sample_Lock(b, 0, int(bytesB), &src, &unused, &nSrc, &nUnused))
                std::memcpy(dst, src, std::min(nDst, nSrc));
            mFmod->XMA_Sample_Unlock(pair, dst, nullptr, nDst, 0);
        }
        // The loop points are set from the two frame lengths, lenA and lenB.
        mFmod->XMA_Sample_SetLoopPoints(pair, int(lenA), int(lenB));
    }
    // Both sources are freed on every path; only the joined copy is kept as the track.
    mFmod->XMA_Sample_Free(a);
    mFmod->XMA_Sample_Free(b);
    if (!pair)
        return false;
    AddSampleTrack(id, pair, loop);
    return true;
}

void FModMusicInterface::PlayTrack(int id, int offset, bool noLoop)
{
    FModTrack* t = Find(id);
    if (!t)
        return;
    // Playing from the start cancels any fade and resets the volume to the track's maximum.
    t->mVolume = t->mMaxVolume;
    t->mFadeStep = 0;
    if (t->mModule)
    {
        ApplyVolume(id, *t);
        // Looping is set before the song starts and the order position after it; offset picks that
        // position.
        mFmod->XMA_Song_SetLooping(t->mModule, noLoop ? XMA_LOOP_OFF : XMA_LOOP_NORMAL);
        mFmod->XMA_Song_Play(t->mModule);
        mFmod->XMA_Song_SetOrder(t->mModule, offset);
        return;
    }
    // A sample track plays on the channel numbered by its id, with looping taken from the flag
    // given at load.
    mFmod->XMA_PlaySound(id, t->mSample);
    mFmod->XMA_SetLoopMode(id, t->mLoop ? XMA_LOOP_NORMAL : XMA_LOOP_OFF);
    ApplyVolume(id, *t);
}

void FModMusicInterface::FadeInTrack(int id, int offset, double speed, bool noLoop)
{
    FModTrack* t = Find(id);
    if (!t)
        return;
    // Unlike PlayTrack, this keeps the current volume, so the track rises from that value (0 after
    // StopTrack) as Update steps it.
    t->mFadeStep = speed;
    if (t->mModule)
    {
        ApplyVolume(id, *t);
        mFmod->XMA_Song_SetLooping(t->mModule, noLoop ? XMA_LOOP_OFF : XMA_LOOP_NORMAL);
        if (!mFmod->XMA_Song_IsPlaying(t->mModule))
            mFmod->XMA_Song_Play(t->mModule);
        // An offset of -1 leaves the song where it is.
        if (offset != -1)
            mFmod->XMA_Song_SetOrder(t->mModule, offset);
        return;
    }
    // A sample already sounding on its channel is not restarted; only its volume is re-applied.
    if (!mFmod->XMA_IsPlaying(id))
    {
        mFmod->XMA_PlaySound(id, t->mSample);
        mFmod->XMA_SetLoopMode(id, t->mLoop ? XMA_LOOP_NORMAL : XMA_LOOP_OFF);
    }
    ApplyVolume(id, *t);
}

void FModMusicInterface::FadeOutTrack(int id, bool stopAtZero, double speed)
{
    if (FModTrack* t = Find(id))
    {
        // The step is negative, so Update lowers the volume; stopAtZero is stored for
        // StepMusicFade alongside it.
        t->mFadeStep = -speed;
        t->mStopAtZero = stopAtZero;
    }
}

void FModMusicInterface::FadeOutAllTracks(bool stopAtZero, double speed)
{
    for (auto& [id, t] : mTracks)
    {
        t.mFadeStep = -speed;
        t.mStopAtZero = stopAtZero;
    }
}

void FModMusicInterface::StopTrack(int id)
{
    FModTrack* t = Find(id);
    if (!t)
        return;
    // Zeroing the volume means a later FadeInTrack starts from silence.
    t->mVolume = 0;
    if (t->mModule)
        mFmod->XMA_Song_Stop(t->mModule);
    else
        mFmod->XMA_StopSound(id);
}

void FModMusicInterface::StopAllTracks()
{
    for (auto& [id, t] : mTracks)
        StopTrack(id);
}

void FModMusicInterface::PauseTrack(int id)
{
    if (FModTrack* t = Find(id))
    {
        if (t->mModule)
            mFmod->XMA_Song_SetPaused(t->mModule, 1);
        else
            mFmod->XMA_SetPaused(id, 1);
    }
}

void FModMusicInterface::ResumeTrack(int id)
{
    if (FModTrack* t = Find(id))
    {
        if (t->mModule)
            mFmod->XMA_Song_SetPaused(t->mModule, 0);
        else
            mFmod->XMA_SetPaused(id, 0);
    }
}

void FModMusicInterface::SetTrackVolume(int id, double volume)
{
    if (FModTrack* t = Find(id))
    {
        t->mVolume = volume;
        ApplyVolume(id, *t);
    }
}

bool FModMusicInterface::IsTrackPlaying(int id)
{
    FModTrack* t = Find(id);
    if (!t)
        return false;
    // Songs are queried by their handle and samples by their channel id.
    return t->mModule ? mFmod->XMA_Song_IsPlaying(t->mModule) != 0 : mFmod->XMA_IsPlaying(id) != 0;
}

void FModMusicInterface::SetMasterVolume(double volume)
{
    // The new master volume is pushed to every track at once, whether fading or not.
    mMasterVolume = volume;
    for (auto& [id, t] : mTracks)
        ApplyVolume(id, t);
}

void FModMusicInterface::Update()
{
    for (auto& [id, t] : mTracks)
    {
        // Tracks that are not fading (step 0) are skipped.
        if (t.mFadeStep == 0)
            continue;
        // StepMusicFade gets the volume, step, maximum and stop flag. When it returns true, the
        // track's song or channel is stopped, and the resulting volume is applied in either case.
        if (StepMusicFade(t.mVolume, t.mFadeStep, t.mMaxVolume, t.mStopAtZero))
        {
            if (t.mModule)
                mFmod->XMA_Song_Stop(t.mModule);
            else
                mFmod->XMA_StopSound(id);
        }
        ApplyVolume(id, t);
    }
}

} // namespace FrameworkX
