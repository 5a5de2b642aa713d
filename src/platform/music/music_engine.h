#pragma once
// The music module's player: numbered channels, each a source decoded ahead
// into its own ring of the audio layer. The audio callback only reads the
// rings; decoding and file reading happen in the control calls (a short
// first part when a channel starts) and on the module's render thread.
//
// Volume, pan, pause and stop act on the ring at once; everything that changes
// what is decoded (loop flag, amplification, positions) acts on what is
// decoded next.

#include "music_source.h"

#include "platform/music_module.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace xemusic
{

class Engine
{
public:
    Engine() = default;
    ~Engine() { Free(); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Every call returns an XM_* error code (XM_OK on success).
    uint32_t Init(uint32_t rate, const XmOutput* output);
    uint32_t Free();
    bool IsInitialised() const { return mInit; }
    uint32_t Rate() const { return mRate; }
    uint32_t Start();
    uint32_t Stop();
    uint32_t SetConfig(uint32_t option, uint32_t value);
    uint32_t Update();

    uint32_t AddChannel(std::unique_ptr<Source> source, bool module, uint32_t flags, XMHANDLE* out);
    uint32_t FreeChannel(XMHANDLE h);
    uint32_t Play(XMHANDLE h, bool restart);
    uint32_t StopChannel(XMHANDLE h);
    uint32_t Pause(XMHANDLE h);
    // XM_ACTIVE_*; a handle that is not a channel reads as stopped.
    uint32_t IsActive(XMHANDLE h);
    uint32_t SetFlags(XMHANDLE h, uint32_t flags);
    uint32_t SetPosition(XMHANDLE h, uint64_t position);
    uint32_t GetPosition(XMHANDLE h, uint64_t* position);
    uint32_t SetAttributes(XMHANDLE h, int rate, int volume, int pan);
    uint32_t SetAmplify(XMHANDLE h, uint32_t amplify);
    bool IsModule(XMHANDLE h);

private:
    struct Channel
    {
        std::unique_ptr<Source> source;
        bool module = false;
        uint32_t flags = 0;
        enum State
        {
            Stopped,
            Playing,
            Paused
        } state = Stopped;
        bool ended = false;      // played to its end: the next play starts over
        bool sourceDone = false; // nothing more to decode
        void* ring = nullptr;
        uint32_t ringFrames = 0;
        uint32_t frameBytes = 0;
        uint64_t written = 0; // ring frames written since the last reset
        uint64_t played = 0;  // ring frames the mixer has passed since then
        uint32_t cursor = 0;  // the mixer's last seen ring frame
        uint64_t decoded = 0; // source frame after the last one written
        int volume = 100;
        int pan = 0;
        uint32_t rate = 0; // 0 = the source's own
    };

    Channel* Find(XMHANDLE h);
    static uint64_t RingFrames(const Source& source, uint32_t bufferMs);
    bool EnsureRing(Channel& c);
    // Gives the channel its new ring of that many frames, set as the channel.
    void UseRing(Channel& c, void* ring, uint64_t frames);
    void ResetRing(Channel& c, uint64_t sourceFrame);
    void Sync(Channel& c);
    void Fill(Channel& c, uint64_t maxFrames);
    void ApplyVolume(Channel& c);
    void StartRing(Channel& c);
    void RenderLoop();
    void StartThread();
    void StopThread();

    std::mutex mLock;
    bool mInit = false;
    bool mStarted = true;
    XmOutput mOut{};
    uint32_t mRate = 44100;
    uint32_t mBufferMs = 500;
    uint32_t mPeriodMs = 20;
    uint32_t mStreamVolume = 100;
    uint32_t mMusicVolume = 100;
    std::map<XMHANDLE, Channel> mChannels;
    XMHANDLE mNextHandle = 1;
    std::vector<int16_t> mScratch;

    std::thread mThread;
    std::condition_variable mWake;
    bool mQuit = false;
};

} // namespace xemusic
