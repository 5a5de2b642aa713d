/*
 * Plays sound by keeping, for each channel, a decoding Source and a ring buffer owned by the
 * output callbacks: decoded 16-bit frames are written into the ring, which the output plays and
 * mixes. A render thread, run when the update period is not zero, keeps tops up playing channels
 * under mLock, and every public call takes that same lock. Sync reads the output's play cursor to
 * count the frames played against those written, which is how a channel's end is found. Init must
 * come before any other call; Free stops the thread and destroys every ring, after which each
 * handle is unknown.
 */
#include "music_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace xemusic
{

namespace
{

// The most frames one Source::Read is asked for; mScratch holds kChunkFrames * 2 two-byte samples,
// enough for a stereo chunk.
constexpr size_t kChunkFrames = 4096;

bool RateOk(uint32_t rate)
{
    // Also checks the per-channel rates that SetAttributes sets.
    return rate >= 100 && rate <= 200000;
}

} // namespace

uint32_t Engine::Init(uint32_t rate, const XmOutput* output)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mInit)
            return XM_ERROR_ALREADY;
        // Every callback is checked once here, so later calls use them without null checks.
        if (!output || !output->createRing || !output->destroyRing || !output->write ||
            !output->play || !output->stop || !output->setPosition || !output->position ||
            !output->setVolume || !output->setPan || !output->setFrequency)
            return XM_ERROR_DRIVER;
        if (rate == 0)
            rate = 44100;
        if (!RateOk(rate))
            return XM_ERROR_ILLPARAM;
        mOut = *output;
        mRate = rate;
        mInit = true;
        mStarted = true;
        mScratch.assign(kChunkFrames * 2, 0);
    }
    // Called after the lock is released, because StartThread takes mLock itself and std::mutex is
    // not recursive.
    StartThread();
    return XM_OK;
}

uint32_t Engine::Free()
{
    // Joined before locking, because the render thread needs mLock to see mQuit and leave; holding
    // the lock here would deadlock.
    StopThread();
    std::lock_guard<std::mutex> lock(mLock);
    if (!mInit)
        return XM_ERROR_INIT;
    for (auto& [h, c] : mChannels)
        if (c.ring)
            mOut.destroyRing(mOut.context, c.ring);
    mChannels.clear();
    mInit = false;
    return XM_OK;
}

uint32_t Engine::Start()
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!mInit)
        return XM_ERROR_INIT;
    // Channels still marked Playing after Stop get their rings going again.
    mStarted = true;
    for (auto& [h, c] : mChannels)
        if (c.state == Channel::Playing)
            StartRing(c);
    return XM_OK;
}

uint32_t Engine::Stop()
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!mInit)
        return XM_ERROR_INIT;
    // Channel states stay Playing, so Start resumes them; while this flag is false, StartRing does
    // nothing and Play only queues data.
    mStarted = false;
    for (auto& [h, c] : mChannels)
        if (c.ring)
            mOut.stop(c.ring);
    return XM_OK;
}

uint32_t Engine::SetConfig(uint32_t option, uint32_t value)
{
    bool periodChanged = false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        switch (option)
        {
        case XM_CONFIG_BUFFER:
            if (value < 100 || value > 5000)
                return XM_ERROR_ILLPARAM;
            // Only rings made later use this size; existing rings keep theirs.
            mBufferMs = value;
            return XM_OK;
        case XM_CONFIG_UPDATEPERIOD:
            if (value != 0 && (value < 5 || value > 100))
                return XM_ERROR_ILLPARAM;
            // The thread is restarted only when switching to or from 0, since 0 means no thread; a
            // change from 10 to 20 takes effect on the next wait, as the loop rereads mPeriodMs.
            periodChanged = (value == 0) != (mPeriodMs == 0);
            mPeriodMs = value;
            break;
        case XM_CONFIG_GVOL_STREAM:
        case XM_CONFIG_GVOL_MUSIC:
            if (value > 100)
                return XM_ERROR_ILLPARAM;
            (option == XM_CONFIG_GVOL_STREAM ? mStreamVolume : mMusicVolume) = value;
            for (auto& [h, c] : mChannels)
                ApplyVolume(c);
            return XM_OK;
        default:
            return XM_ERROR_ILLPARAM;
        }
    }
    if (periodChanged)
    {
        // Done outside the lock, for the same join deadlock as in Free.
        StopThread();
        StartThread();
    }
    return XM_OK;
}

uint32_t Engine::Update()
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!mInit)
        return XM_ERROR_INIT;
    for (auto& [h, c] : mChannels)
        if (c.state == Channel::Playing)
            Fill(c, UINT64_MAX);
    return XM_OK;
}

uint32_t Engine::AddChannel(std::unique_ptr<Source> source, bool module, uint32_t flags,
                            XMHANDLE* out)
{
    // The ring is made with the channel, outside the lock: writing its fresh
    // memory takes milliseconds, which a channel loaded on a loading thread
    // then costs no other caller, nor its first play. Without one now, the
    // first play makes it.
    XmOutput output;
    uint32_t bufferMs = 0;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (!mInit)
            return XM_ERROR_INIT;
        output = mOut;
        bufferMs = mBufferMs;
    }
    // Two bytes per sample per channel.
    const uint32_t frameBytes = uint32_t(source->Channels()) * 2;
    // E.g. 44100 Hz and 500 ms gives 22050 frames; 8000 Hz and 100 ms gives 800, which is raised
    // to 1024.
    const uint64_t frames = RingFrames(*source, bufferMs);
    void* ring = output.createRing(output.context, uint32_t(source->Channels()), source->Rate(),
                                   uint32_t(frames * frameBytes));

    std::lock_guard<std::mutex> lock(mLock);
    // Free may have run while the lock was released; a ring made with the old output is then
    // destroyed.
    if (!mInit)
    {
        if (ring)
            output.destroyRing(output.context, ring);
        return XM_ERROR_INIT;
    }
    XMHANDLE h = mNextHandle++;
    // Handle 0 is skipped when the counter wraps.
    if (mNextHandle == 0)
        mNextHandle = 1;
    Channel& c = mChannels[h];
    c.source = std::move(source);
    c.module = module;
    c.flags = flags;
    c.frameBytes = frameBytes;
    c.source->SetLoop((flags & XM_SAMPLE_LOOP) != 0);
    if (module)
        static_cast<ModuleSource*>(c.source.get())->SetRamp((flags & XM_MUSIC_RAMP) != 0);
    if (ring)
        UseRing(c, ring, frames);
    *out = h;
    return XM_OK;
}

uint32_t Engine::FreeChannel(XMHANDLE h)
{
    std::lock_guard<std::mutex> lock(mLock);
    Channel* c = Find(h);
    if (!c)
        return XM_ERROR_HANDLE;
    if (c->ring)
        mOut.destroyRing(mOut.context, c->ring);
    mChannels.erase(h);
    return XM_OK;
}

uint32_t Engine::Play(XMHANDLE h, bool restart)
{
    std::lock_guard<std::mutex> lock(mLock);
    Channel* c = Find(h);
    if (!c)
        return XM_ERROR_HANDLE;
    if (!EnsureRing(*c))
        return XM_ERROR_MEM;
    // A restart, or a sound that already ended, rewinds the source and clears the ring; otherwise
    // it continues from the data still queued, as after a Pause or StopChannel.
    if (restart || c->ended)
    {
        c->source->SeekFrame(0);
        ResetRing(*c, 0);
        c->ended = false;
    }
    c->state = Channel::Playing;
    // A first part now, so the ring does not start on silence; the render
    // thread decodes the rest.
    Fill(*c, c->source->Rate() / 10);
    // Fill's Sync may have ended the channel, e.g. for an empty source, so the ring starts only if
    // it is still Playing.
    if (c->state == Channel::Playing)
        StartRing(*c);
    return XM_OK;
}

uint32_t Engine::StopChannel(XMHANDLE h)
{
    std::lock_guard<std::mutex> lock(mLock);
    Channel* c = Find(h);
    if (!c)
        return XM_ERROR_HANDLE;
    if (c->ring)
        mOut.stop(c->ring);
    // ended is not set, so Play with restart false continues from the current place.
    c->state = Channel::Stopped;
    return XM_OK;
}

uint32_t Engine::Pause(XMHANDLE h)
{
    std::lock_guard<std::mutex> lock(mLock);
    Channel* c = Find(h);
    if (!c)
        return XM_ERROR_HANDLE;
    if (c->state != Channel::Playing)
        return XM_ERROR_NOTAVAIL;
    // Syncing first means a sound that has already run out is reported as not available rather
    // than marked paused. A Playing channel always has a ring, because Play made sure of one.
    Sync(*c);
    if (c->state != Channel::Playing)
        return XM_ERROR_NOTAVAIL; // it has just ended
    mOut.stop(c->ring);
    c->state = Channel::Paused;
    return XM_OK;
}

uint32_t Engine::IsActive(XMHANDLE h)
{
    std::lock_guard<std::mutex> lock(mLock);
    Channel* c = Find(h);
    if (!c)
        return XM_ACTIVE_STOPPED;
    // A query is enough to turn a finished sound into Stopped; an unknown handle also counts as
    // stopped.
    Sync(*c);
    switch (c->state)
    {
    case Channel::Playing:
        return XM_ACTIVE_PLAYING;
    case Channel::Paused:
        return XM_ACTIVE_PAUSED;
    default:
        return XM_ACTIVE_STOPPED;
    }
}

uint32_t Engine::SetFlags(XMHANDLE h, uint32_t flags)
{
    std::lock_guard<std::mutex> lock(mLock);
    Channel* c = Find(h);
    if (!c)
        return XM_ERROR_HANDLE;
    c->flags = flags;
    bool loop = (flags & XM_SAMPLE_LOOP) != 0;
    c->source->SetLoop(loop);
    if (c->module)
        static_cast<ModuleSource*>(c->source.get())->SetRamp((flags & XM_MUSIC_RAMP) != 0);
    // A short sound may have been decoded to its end already; looping now
    // means decoding on.
    if (loop && c->sourceDone && !c->ended)
        c->sourceDone = false;
    return XM_OK;
}

uint32_t Engine::SetPosition(XMHANDLE h, uint64_t position)
{
    std::lock_guard<std::mutex> lock(mLock);
    Channel* c = Find(h);
    if (!c)
        return XM_ERROR_HANDLE;
    uint64_t frame = 0;
    if (c->module)
    {
        // Bit 31 must be set and the value must fit 32 bits; the order is the low 16 bits and the
        // row is bits 16 to 30, e.g. 0x80030002 is order 2, row 3.
        if (!(position & 0x80000000u) || position > 0xFFFFFFFFu)
            return XM_ERROR_ILLPARAM;
        int order = int(position & 0xFFFF);
        int row = int((position >> 16) & 0x7FFF);
        if (!static_cast<ModuleSource*>(c->source.get())->SetOrderRow(order, row))
            return XM_ERROR_POSITION;
    }
    else
    {
        // Here the position is in bytes, e.g. 40000 with 4-byte stereo frames is frame 10000. A
        // length of 0 skips the range check.
        frame = position / c->frameBytes;
        uint64_t length = c->source->LengthFrames();
        if ((length && frame > length) || !c->source->SeekFrame(frame))
            return XM_ERROR_POSITION;
    }
    const bool playing = c->state == Channel::Playing;
    // For a module the frame stays 0. Without a ring only decoded is moved, and the first Play
    // makes the ring.
    if (c->ring)
        ResetRing(*c, frame);
    else
        c->decoded = frame;
    c->ended = false;
    if (playing)
    {
        Fill(*c, c->source->Rate() / 10);
        if (c->state == Channel::Playing)
            StartRing(*c);
    }
    return XM_OK;
}

uint32_t Engine::GetPosition(XMHANDLE h, uint64_t* position)
{
    std::lock_guard<std::mutex> lock(mLock);
    Channel* c = Find(h);
    if (!c)
        return XM_ERROR_HANDLE;
    Sync(*c);
    if (c->module)
    {
        auto* m = static_cast<ModuleSource*>(c->source.get());
        *position = XM_MUSIC_POS(m->Order(), m->Row());
        return XM_OK;
    }
    // What has been heard: decoded minus what still waits in the ring.
    int64_t queued = int64_t(c->written - c->played);
    // E.g. decoded 10000 with written 6000 and played 4000 leaves 2000 queued, so 8000 frames have
    // been heard.
    int64_t frame = int64_t(c->decoded) - queued;
    int64_t length = int64_t(c->source->LengthFrames());
    // Negative after a loop rewind reset decoded while older frames still queue; e.g. length 1000,
    // decoded 100 and queued 300 gives -200, which wraps to 800.
    if (frame < 0)
        frame = length > 0 ? ((frame % length) + length) % length : 0;
    *position = uint64_t(frame) * c->frameBytes;
    return XM_OK;
}

uint32_t Engine::SetAttributes(XMHANDLE h, int rate, int volume, int pan)
{
    std::lock_guard<std::mutex> lock(mLock);
    Channel* c = Find(h);
    if (!c)
        return XM_ERROR_HANDLE;
    // A rate of 0 or below keeps the current rate, a volume of -1 keeps the volume, and a pan of
    // -101 keeps the pan.
    if (rate > 0)
    {
        if (!RateOk(uint32_t(rate)))
            return XM_ERROR_ILLPARAM;
        c->rate = uint32_t(rate);
        if (c->ring)
            mOut.setFrequency(c->ring, c->rate);
    }
    if (volume != -1)
        c->volume = std::clamp(volume, 0, 100);
    if (pan != -101)
        c->pan = std::clamp(pan, -100, 100);
    // Without a ring the values are only stored; UseRing applies them later. Pan reaches the
    // output scaled by 100, as -10000..10000.
    if (c->ring)
    {
        ApplyVolume(*c);
        mOut.setPan(c->ring, c->pan * 100);
    }
    return XM_OK;
}

uint32_t Engine::SetAmplify(XMHANDLE h, uint32_t amplify)
{
    std::lock_guard<std::mutex> lock(mLock);
    Channel* c = Find(h);
    if (!c)
        return XM_ERROR_HANDLE;
    if (!c->module)
        return XM_ERROR_NOTAVAIL;
    if (amplify > 100)
        return XM_ERROR_ILLPARAM;
    static_cast<ModuleSource*>(c->source.get())->SetAmplify(amplify);
    return XM_OK;
}

bool Engine::IsModule(XMHANDLE h)
{
    std::lock_guard<std::mutex> lock(mLock);
    Channel* c = Find(h);
    return c && c->module;
}

// ---------------------------------------------------------------------------

Engine::Channel* Engine::Find(XMHANDLE h)
{
    // Callers hold mLock. Before Init or after Free every handle is unknown.
    if (!mInit)
        return nullptr;
    auto it = mChannels.find(h);
    return it == mChannels.end() ? nullptr : &it->second;
}

uint64_t Engine::RingFrames(const Source& source, uint32_t bufferMs)
{
    return std::max<uint64_t>(1024, uint64_t(source.Rate()) * bufferMs / 1000);
}

// Makes the ring lazily when AddChannel could not; this runs under the lock, unlike in AddChannel.
bool Engine::EnsureRing(Channel& c)
{
    if (c.ring)
        return true;
    const uint64_t frames = RingFrames(*c.source, mBufferMs);
    void* ring = mOut.createRing(mOut.context, uint32_t(c.source->Channels()), c.source->Rate(),
                                 uint32_t(frames * c.frameBytes));
    if (!ring)
        return false;
    UseRing(c, ring, frames);
    return true;
}

void Engine::UseRing(Channel& c, void* ring, uint64_t frames)
{
    c.ring = ring;
    c.ringFrames = uint32_t(frames);
    c.written = c.played = 0;
    c.cursor = 0;
    // A rate of 0 leaves the source's own rate, given at createRing.
    if (c.rate)
        mOut.setFrequency(c.ring, c.rate);
    mOut.setPan(c.ring, c.pan * 100);
    ApplyVolume(c);
}

void Engine::ResetRing(Channel& c, uint64_t sourceFrame)
{
    mOut.stop(c.ring);
    // The mixer clears only what it passes: old sound ahead of the new start
    // must go too.
    std::fill(mScratch.begin(), mScratch.end(), 0);
    // The ring is cleared in scratch-sized writes of 16384 bytes each, e.g. an 88200-byte ring
    // takes five full writes and one of 6280 bytes.
    const uint32_t total = c.ringFrames * c.frameBytes;
    // This clear overwrites mScratch, so no caller may keep data in it across ResetRing.
    const uint32_t chunk = uint32_t(mScratch.size() * 2);
    for (uint32_t off = 0; off < total; off += chunk)
        mOut.write(c.ring, off, mScratch.data(), std::min(chunk, total - off));
    mOut.setPosition(c.ring, 0);
    c.written = c.played = 0;
    c.cursor = 0;
    c.decoded = sourceFrame;
    c.sourceDone = false;
}

void Engine::Sync(Channel& c)
{
    if (!c.ring)
        return;
    uint32_t now = mOut.position(c.ring) / c.frameBytes;
    // Cursor steps count modulo the ring, e.g. with a ring of 1024, a cursor of 1000 and now 24,
    // 48 frames have played; a full lap between two syncs is not counted.
    uint64_t delta = (uint64_t(now) + c.ringFrames - c.cursor) % c.ringFrames;
    c.cursor = now;
    c.played += delta;
    if (c.played > c.written)
    {
        // The mixer ran past the decoded sound: at the end that is the end;
        // otherwise decoding went late, and new sound goes where it is now.
        if (c.sourceDone)
            c.played = c.written;
        else
            c.written = c.played;
    }
    // Done is set only once the source is exhausted and every written frame has played.
    if (c.state == Channel::Playing && c.sourceDone && c.played >= c.written)
    {
        mOut.stop(c.ring);
        c.state = Channel::Stopped;
        c.ended = true;
    }
}

void Engine::Fill(Channel& c, uint64_t maxFrames)
{
    if (!c.ring)
        return;
    Sync(c);
    if (c.sourceDone || c.state != Channel::Playing)
        return;
    uint64_t queued = c.written - c.played;
    // E.g. a ring of 22050 frames with 30000 written and 20000 played leaves room for 12050,
    // capped by maxFrames.
    uint64_t room = c.ringFrames > queued ? c.ringFrames - queued : 0;
    room = std::min(room, maxFrames);
    // The engine rewinds only sources that do not loop by themselves.
    const bool rewinds = (c.flags & XM_SAMPLE_LOOP) && !c.source->LoopsItself();
    bool rewound = false;
    while (room > 0)
    {
        size_t want = size_t(std::min<uint64_t>(room, kChunkFrames));
        size_t got = c.source->Read(mScratch.data(), want);
        if (got > 0)
        {
            uint32_t offset = uint32_t((c.written % c.ringFrames) * c.frameBytes);
            mOut.write(c.ring, offset, mScratch.data(), uint32_t(got) * c.frameBytes);
            c.written += got;
            c.decoded += got;
            room -= got;
            // Any progress allows another rewind; two short reads in a row with nothing read in
            // between end the source, so an empty looping source cannot spin forever.
            rewound = false;
        }
        if (got < want)
        {
            if (rewinds && !rewound && c.source->SeekFrame(0))
            {
                // decoded restarts at 0 while older frames still queue; GetPosition wraps the
                // negative result.
                c.decoded = 0;
                rewound = true;
                continue;
            }
            c.sourceDone = true;
            break;
        }
    }
}

void Engine::ApplyVolume(Channel& c)
{
    if (!c.ring)
        return;
    double global = (c.module ? mMusicVolume : mStreamVolume) / 100.0;
    double gain = c.volume / 100.0 * global;
    // The gain becomes hundredths of a decibel, e.g. 0.5 gives -602 and 0.25 gives -1204; silence
    // and anything lower go to -10000.
    int32_t db =
        gain <= 0 ? -10000 : int32_t(std::max(-10000L, std::lround(2000.0 * std::log10(gain))));
    mOut.setVolume(c.ring, db);
}

void Engine::StartRing(Channel& c)
{
    if (mStarted && c.ring)
        mOut.play(c.ring);
}

void Engine::RenderLoop()
{
    std::unique_lock<std::mutex> lock(mLock);
    while (!mQuit)
    {
        for (auto& [h, c] : mChannels)
            if (c.state == Channel::Playing)
                Fill(c, c.source->Rate() / 4); // bounded, so control calls wait little
        // Releases mLock while waiting; StopThread's notify wakes it at once.
        mWake.wait_for(lock, std::chrono::milliseconds(mPeriodMs), [this] { return mQuit; });
    }
}

void Engine::StartThread()
{
    std::lock_guard<std::mutex> lock(mLock);
    // With a period of 0, or a thread already running, no new thread is started.
    if (!mInit || mPeriodMs == 0 || mThread.joinable())
        return;
    mQuit = false;
    mThread = std::thread([this] { RenderLoop(); });
}

void Engine::StopThread()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mQuit = true;
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
    std::lock_guard<std::mutex> lock(mLock);
    // Left false for the next start.
    mQuit = false;
}

} // namespace xemusic
