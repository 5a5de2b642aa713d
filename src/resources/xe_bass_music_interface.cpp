/*
 * Loads the music module once per process, fills a table with its functions, and shares that table
 * by a use count; a missing module or function ends the program through a replaceable handler.
 * BassMusicInterface keeps its tracks by id, each holding either a stream handle or a
 * tracker-module handle, and moves fades one step per Update. A preparation on the loading thread
 * can open a file ahead of LoadTrack. It shares mPrepared and mLoadedFiles with the main thread
 * under mPreparedLock, and a condition variable lets a load wait for a preparation that is still
 * running. NewMusicInterface picks the back end.
 */
#include "resources/xe_bass_music_interface.h"

#include "app/core/xe_common.h"
#include "platform/audio_mixer.h"
#include "platform/files.h"
#include "resources/xe_fmod_music_interface.h"
#include "resources/xe_pak.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace FrameworkX
{

namespace
{

void DefaultFatalHandler(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

// Replaced through SetMusicFatalHandler; passing null there restores the default.
MusicFatalHandler gFatalHandler = DefaultFatalHandler;
int gBassUses = 0;

// Looks the symbol up and casts it to the exact function pointer type of out. A missing symbol
// never returns, so no table entry is ever left null.
template <typename Fn>
void Resolve(const platform::SharedLibrary& library, const char* name, Fn& out)
{
    out = reinterpret_cast<Fn>(library.Symbol(name));
    if (!out)
        MusicLibraryFatal(std::string(name) + " function not found in " +
                          platform::kMusicModuleName);
}

// Scales to hundredths and truncates toward zero, so 0.999 becomes 99 and 0.5 becomes 50.
int Trunc100(double value)
{
    return int(value * 100);
}

} // namespace

BASS_INSTANCE* gBassInstance = nullptr;

void SetMusicFatalHandler(MusicFatalHandler handler)
{
    gFatalHandler = handler ? handler : DefaultFatalHandler;
}

// Whatever the handler does, the process exits afterwards, unless the handler itself never
// returns.
void MusicLibraryFatal(const std::string& text)
{
    gFatalHandler("Error", text);
    // A missing part of the program is a failure, so the exit code says so.
    std::exit(1);
}

// Only the first use loads the module. Later calls ignore folder and only raise the count.
BASS_INSTANCE* AcquireBassInstance(const std::string& folder)
{
    if (!gBassInstance)
    {
        std::string error;
        auto library = platform::SharedLibrary::Open(platform::MusicModulePath(folder), &error);
        if (!library)
        {
            // The platform's own error text goes to standard error before the shorter fatal
            // message.
            std::fprintf(stderr, "%s\n", error.c_str());
            MusicLibraryFatal(std::string("Can't find ") + platform::kMusicModuleName + ".");
        }
        // Every function is resolved before gBassInstance is set, and any failure exits, so a
        // partly filled table never becomes the global one.
        auto* b = new BASS_INSTANCE;
        Resolve(*library, "XM_Init", b->XM_Init);
        Resolve(*library, "XM_Free", b->XM_Free);
        Resolve(*library, "XM_Start", b->XM_Start);
        Resolve(*library, "XM_Stop", b->XM_Stop);
        Resolve(*library, "XM_SetConfig", b->XM_SetConfig);
        Resolve(*library, "XM_ErrorGetCode", b->XM_ErrorGetCode);
        Resolve(*library, "XM_StreamCreateFile", b->XM_StreamCreateFile);
        Resolve(*library, "XM_StreamFree", b->XM_StreamFree);
        Resolve(*library, "XM_MusicLoad", b->XM_MusicLoad);
        Resolve(*library, "XM_MusicFree", b->XM_MusicFree);
        Resolve(*library, "XM_MusicSetAttribute", b->XM_MusicSetAttribute);
        Resolve(*library, "XM_ChannelPlay", b->XM_ChannelPlay);
        Resolve(*library, "XM_ChannelStop", b->XM_ChannelStop);
        Resolve(*library, "XM_ChannelPause", b->XM_ChannelPause);
        Resolve(*library, "XM_ChannelIsActive", b->XM_ChannelIsActive);
        Resolve(*library, "XM_ChannelSetFlags", b->XM_ChannelSetFlags);
        Resolve(*library, "XM_ChannelSetPosition", b->XM_ChannelSetPosition);
        Resolve(*library, "XM_ChannelSetAttributes", b->XM_ChannelSetAttributes);
        // The library object moves into the table, so it lives exactly as long as the table does.
        b->mLibrary = std::move(library);
        gBassInstance = b;
    }
    ++gBassUses;
    return gBassInstance;
}

void ReleaseBassInstance()
{
    // A release when the count is already 0 is ignored. Only the release that brings the count to
    // 0 deletes the table.
    if (gBassUses == 0 || --gBassUses > 0)
        return;
    delete gBassInstance;
    gBassInstance = nullptr;
}

// Example: volume 0.9, step 0.2 and maximum 1.0 give 1.1, which clamps to 1.0 with step 0 and
// returns false. Volume 0.1 with step -0.2 gives -0.1, which clamps to 0 with step 0 and returns
// stopAtZero.
bool StepMusicFade(double& volume, double& step, double maximum, bool stopAtZero)
{
    volume += step;
    if (volume > maximum)
    {
        volume = maximum;
        step = 0;
    }
    else if (volume < 0)
    {
        volume = 0;
        step = 0;
        return stopAtZero;
    }
    return false;
}

// ---------------------------------------------------------------------------

BassMusicInterface::BassMusicInterface(platform::AudioMixer* mixer, const std::string& folder)
{
    // The use is taken before init, so the destructor's release stays paired even when init fails.
    mBass = AcquireBassInstance(folder);
    XmOutput output{};
    if (mixer)
        output = platform::MakeMusicOutput(*mixer);
    // The module starts at 44100 Hz. With no mixer a null output is passed.
    if (!mBass->XM_Init(44100, mixer ? &output : nullptr))
    {
        mDeviceError = mixer ? "the music module did not start (error " +
                                   std::to_string(mBass->XM_ErrorGetCode()) + ")"
                             : "no sound device";
        // On failure mDeviceError is set and the buffer config and start are skipped.
        return;
    }
    mBass->XM_SetConfig(XM_CONFIG_BUFFER, 2000);
    mBass->XM_Start();
}

// The shared instance is released last because mBass points into it.
BassMusicInterface::~BassMusicInterface()
{
    // Freeing the module frees every channel.
    mBass->XM_Stop();
    mBass->XM_Free();
    ReleaseBassInstance();
}

// A pointer into a std::map stays valid until that id is erased.
BassTrack* BassMusicInterface::Find(int id)
{
    auto it = mTracks.find(id);
    return it == mTracks.end() ? nullptr : &it->second;
}

void BassMusicInterface::SetChannelVolume(const BassTrack& track)
{
    // The track volume goes in as hundredths, so 0.8 becomes 80.
    mBass->XM_ChannelSetAttributes(track.Channel(), -1, Trunc100(track.mVolume), -101);
}

// A track holds one of the two handles, and the stream handle takes precedence when it is set.
void BassMusicInterface::FreeChannel(const BassTrack& track)
{
    if (track.mStream)
        mBass->XM_StreamFree(track.mStream);
    else
        mBass->XM_MusicFree(track.mModule);
}

bool BassMusicInterface::OpenChannel(const std::string& file, BassTrack& track)
{
    size_t dot = file.rfind('.');
    // The extension is lowercased, so "Theme.OGG" also opens as a stream.
    std::string ext = dot == std::string::npos ? "" : LowerCased(file.substr(dot + 1));
    if (ext == "wav" || ext == "ogg" || ext == "mp3")
    {
        std::string path = platform::ResolveExistingPath(file);
        track.mStream = mBass->XM_StreamCreateFile(0, path.c_str(), 0, 0, 0);
        return track.mStream != 0;
    }
    // Every other extension is read whole through the archive layer and parsed as a module from
    // memory.
    PakFile* f = PakFileOpen(file.c_str(), "rb");
    if (!f)
        return false;
    PakFileSeek(f, 0, SEEK_END);
    long size = PakFileTell(f);
    PakFileSeek(f, 0, SEEK_SET);
    std::vector<char> data(size > 0 ? size_t(size) : 0);
    // An empty file or a short read fails the open.
    bool whole = !data.empty() && PakFileRead(data.data(), 1, int(size), f) == int(size);
    PakFileClose(f);
    if (!whole)
        return false;
    track.mModule = mBass->XM_MusicLoad(1, data.data(), 0, uint32_t(data.size()),
                                        XM_SAMPLE_LOOP | XM_MUSIC_RAMP, 0);
    return track.mModule != 0;
}

// Runs on the loading thread. Under the lock it stops when the file is already loaded or another
// preparation of it exists (emplace returns false).
void BassMusicInterface::PrepareTrack(const std::string& file)
{
    {
        std::lock_guard<std::mutex> lock(mPreparedLock);
        if (mLoadedFiles.count(file) || !mPrepared.emplace(file, Prepared()).second)
            return;
    }
    // The file is opened outside the lock, so the main thread is not blocked during a long parse.
    BassTrack track;
    const bool ok = OpenChannel(file, track);
    std::lock_guard<std::mutex> lock(mPreparedLock);
    // The entry is still present: TakePrepared waits instead of erasing an unfinished entry, and
    // UnloadAllTracks only marks one.
    Prepared& entry = mPrepared[file];
    if (entry.mDiscarded)
    {
        if (ok)
            FreeChannel(track);
        mPrepared.erase(file);
    }
    else
    {
        entry.mDone = true;
        entry.mOk = ok;
        entry.mTrack = track;
    }
    // Wakes a TakePrepared that is waiting for this file.
    mPreparedDone.notify_all();
}

bool BassMusicInterface::TakePrepared(const std::string& file, BassTrack& track)
{
    std::unique_lock<std::mutex> lock(mPreparedLock);
    // Counted as loaded from now on, so that no preparation starts on it
    // while the caller opens it itself.
    mLoadedFiles.insert(file);
    auto it = mPrepared.find(file);
    // A discarded entry is left for its preparing thread to free and erase.
    if (it == mPrepared.end() || it->second.mDiscarded)
        return false;
    mPreparedDone.wait(lock, [&] { return it->second.mDone; });
    const bool ok = it->second.mOk;
    track = it->second.mTrack;
    // Erasing hands the channel over to the caller.
    mPrepared.erase(it);
    return ok;
}

void BassMusicInterface::ForgetLoadedFile(const std::string& file)
{
    std::lock_guard<std::mutex> lock(mPreparedLock);
    // Erasing through an iterator removes one occurrence, whereas erase(file) would remove all of
    // them. A file loaded under ids 1 and 2 is counted twice, so unloading id 1 still blocks
    // preparation of that file.
    auto it = mLoadedFiles.find(file);
    if (it != mLoadedFiles.end())
        mLoadedFiles.erase(it);
}

bool BassMusicInterface::LoadTrack(int id, const std::string& file)
{
    BassTrack track;
    // A preparation that failed is tried again here, as any load would be.
    if (!TakePrepared(file, track) && !OpenChannel(file, track))
    {
        // Balances the insert that TakePrepared made.
        ForgetLoadedFile(file);
        return false;
    }
    // An id already in use keeps its track; the new channel is not kept.
    if (!mTracks.emplace(id, track).second)
    {
        // The open that TakePrepared counted is undone here, so only id's original load keeps the
        // file counted.
        FreeChannel(track);
        ForgetLoadedFile(file);
        return true;
    }
    // Lets UnloadTrack forget the right file later.
    mTrackFiles[id] = file;
    return true;
}

void BassMusicInterface::StartChannel(BassTrack& track, int offset, bool noLoop, bool playTrack)
{
    XMHANDLE ch = track.Channel();
    if (track.mModule)
    {
        // A fade-in with offset -1 plays the module on, without stopping or moving it.
        if (!playTrack && offset == -1)
        {
            mBass->XM_ChannelPlay(ch, 1);
            return;
        }
        mBass->XM_ChannelStop(ch);
        // Modules are positioned by order number (low 16 bits of offset) at row 0: offset 3 gives
        // XM_MUSIC_POS(3, 0).
        mBass->XM_ChannelSetPosition(ch, XM_MUSIC_POS(uint32_t(offset) & 0xFFFF, 0));
        uint32_t flags =
            (noLoop ? 0 : XM_SAMPLE_LOOP) | XM_MUSIC_RAMP | (playTrack ? XM_MUSIC_POSRESET : 0);
        mBass->XM_ChannelSetFlags(ch, flags);
        mBass->XM_ChannelPlay(ch, 0);
        return;
    }
    // Streams loop unless noLoop. Any offset other than -1 changes the play argument, and a
    // positive offset then sets the stream position.
    mBass->XM_ChannelSetFlags(ch, noLoop ? 0 : XM_SAMPLE_LOOP);
    mBass->XM_ChannelPlay(ch, offset != -1 ? 1 : 0);
    if (offset > 0)
        mBass->XM_ChannelSetPosition(ch, uint64_t(offset));
}

void BassMusicInterface::PlayTrack(int id, int offset, bool noLoop)
{
    BassTrack* t = Find(id);
    if (!t)
        return;
    // A play starts at full volume, cancels any fade, and stops the track at 0 for a one-shot
    // play. The volume is set before the stop and restart, so the restart is heard at that level.
    t->mVolume = t->mMaxVolume;
    t->mFadeStep = 0;
    t->mStopAtZero = noLoop;
    SetChannelVolume(*t);
    mBass->XM_ChannelStop(t->Channel());
    StartChannel(*t, offset, noLoop, true);
}

void BassMusicInterface::FadeInTrack(int id, int offset, double speed, bool noLoop)
{
    BassTrack* t = Find(id);
    if (!t)
        return;
    // The volume keeps its current value (0 after a stop) and rises by speed on each Update up to
    // the maximum: speed 0.05 from 0 takes about 20 updates to reach 1.0.
    t->mFadeStep = speed;
    t->mStopAtZero = noLoop;
    mBass->XM_ChannelStop(t->Channel());
    SetChannelVolume(*t);
    StartChannel(*t, offset, noLoop, false);
}

void BassMusicInterface::FadeOutTrack(int id, bool stopAtZero, double speed)
{
    BassTrack* t = Find(id);
    if (!t)
        return;
    // A silent track gets no step, so nothing moves, but stopAtZero is still recorded.
    if (t->mVolume != 0)
        t->mFadeStep = -speed;
    t->mStopAtZero = stopAtZero;
}

void BassMusicInterface::FadeOutAllTracks(bool stopAtZero, double speed)
{
    for (auto& [id, t] : mTracks)
    {
        // Every track gets the step, silent ones included. A silent track then steps below 0 on
        // the next Update and, with stopAtZero set, has its channel stopped.
        t.mFadeStep = -speed;
        t.mStopAtZero = stopAtZero;
    }
}

void BassMusicInterface::StopTrack(int id)
{
    BassTrack* t = Find(id);
    if (!t)
        return;
    // Zeroing the volume makes a later FadeOutTrack skip the track and a FadeInTrack start from 0.
    t->mVolume = 0;
    mBass->XM_ChannelStop(t->Channel());
}

void BassMusicInterface::StopAllTracks()
{
    for (auto& [id, t] : mTracks)
    {
        t.mVolume = 0;
        mBass->XM_ChannelStop(t.Channel());
    }
}

void BassMusicInterface::PauseTrack(int id)
{
    if (BassTrack* t = Find(id))
        mBass->XM_ChannelPause(t->Channel());
}

void BassMusicInterface::ResumeTrack(int id)
{
    if (BassTrack* t = Find(id))
        mBass->XM_ChannelPlay(t->Channel(), 0);
}

void BassMusicInterface::PauseAllTracks()
{
    // Only playing channels are paused, so ResumeAllTracks, which resumes only paused ones, never
    // restarts a stopped track.
    for (auto& [id, t] : mTracks)
        if (mBass->XM_ChannelIsActive(t.Channel()) == XM_ACTIVE_PLAYING)
            mBass->XM_ChannelPause(t.Channel());
}

void BassMusicInterface::ResumeAllTracks()
{
    for (auto& [id, t] : mTracks)
        if (mBass->XM_ChannelIsActive(t.Channel()) == XM_ACTIVE_PAUSED)
            mBass->XM_ChannelPlay(t.Channel(), 0);
}

void BassMusicInterface::UnloadTrack(int id)
{
    BassTrack* t = Find(id);
    if (!t)
        return;
    // The channel is stopped and freed while t is still valid; the erase comes after, because it
    // invalidates t.
    StopTrack(id);
    FreeChannel(*t);
    mTracks.erase(id);
    ForgetLoadedFile(mTrackFiles[id]);
    mTrackFiles.erase(id);
}

void BassMusicInterface::UnloadAllTracks()
{
    StopAllTracks();
    for (auto& [id, t] : mTracks)
        FreeChannel(t);
    mTracks.clear();
    mTrackFiles.clear();
    // mLoadedFiles is emptied under the lock that the preparing thread also uses.
    std::lock_guard<std::mutex> lock(mPreparedLock);
    mLoadedFiles.clear();
    // Preparations nobody took go too; one still running frees its own.
    for (auto it = mPrepared.begin(); it != mPrepared.end();)
    {
        // A preparation still running is marked instead of erased; PrepareTrack frees its channel
        // when it finishes.
        if (!it->second.mDone)
        {
            it->second.mDiscarded = true;
            ++it;
            continue;
        }
        if (it->second.mOk)
            FreeChannel(it->second.mTrack);
        it = mPrepared.erase(it);
    }
}

void BassMusicInterface::SetTrackVolume(int id, double volume)
{
    BassTrack* t = Find(id);
    if (!t)
        return;
    // The volume is not clamped to the maximum, and a running fade continues from this value.
    t->mVolume = volume;
    SetChannelVolume(*t);
}

void BassMusicInterface::SetTrackMaxVolume(int id, double volume)
{
    BassTrack* t = Find(id);
    if (!t)
        return;
    t->mMaxVolume = volume;
    // Lowering the maximum cuts the current volume down to it; raising it leaves the volume as it
    // is.
    if (t->mVolume > volume)
        t->mVolume = volume;
    SetChannelVolume(*t);
}

bool BassMusicInterface::IsTrackPlaying(int id)
{
    BassTrack* t = Find(id);
    // False for an unknown id and for paused or stopped channels.
    return t && mBass->XM_ChannelIsActive(t->Channel()) == XM_ACTIVE_PLAYING;
}

void BassMusicInterface::SetMasterVolume(double volume)
{
    // The same scaled value goes to modules and streams: 0.5 becomes 50.
    mBass->XM_SetConfig(XM_CONFIG_GVOL_MUSIC, uint32_t(Trunc100(volume)));
    mBass->XM_SetConfig(XM_CONFIG_GVOL_STREAM, uint32_t(Trunc100(volume)));
}

void BassMusicInterface::SetTrackAmplify(int id, double amplify)
{
    if (BassTrack* t = Find(id))
        mBass->XM_MusicSetAttribute(t->Channel(), XM_MUSIC_ATTRIB_AMPLIFY,
                                    uint32_t(Trunc100(amplify)));
}

// Called once per tick. Only tracks with a nonzero step move, and the final clamped volume is
// still pushed to the channel after the step that ends a fade.
void BassMusicInterface::Update()
{
    for (auto& [id, t] : mTracks)
    {
        if (t.mFadeStep == 0)
            continue;
        if (StepMusicFade(t.mVolume, t.mFadeStep, t.mMaxVolume, t.mStopAtZero))
            mBass->XM_ChannelStop(t.Channel());
        SetChannelVolume(t);
    }
}

// ---------------------------------------------------------------------------

std::unique_ptr<MusicInterface> NewMusicInterface(bool musicOn, bool useFmod,
                                                  platform::AudioMixer* mixer,
                                                  const std::string& folder)
{
    // With music off, the plain interface is returned. The FMod back end is given no mixer.
    if (!musicOn)
        return std::make_unique<MusicInterface>();
    if (useFmod)
        return std::make_unique<FModMusicInterface>(folder);
    return std::make_unique<BassMusicInterface>(mixer, folder);
}

} // namespace FrameworkX
