#pragma once
// The video widget: plays an Ogg file with a Theora picture stream and an
// optional Vorbis sound stream, read from disk. A decode thread of its own
// decodes, converts each frame from Y'CbCr into one of two ARGB images and
// streams the sound into a 3-second ring of the audio mixer; the widget shows
// the current image letterboxed into itself.
//
// Threads: the playing flags and the shown image are shared with the decode
// thread. The thread writes an image only once the main thread has seen the
// last switch (Draw or UpdateF acknowledges it through an atomic count), so
// no frame is drawn while it is being written. The thread stops by its flags
// and a condition variable and is always joined; the application's silenced
// state and music level reach it through values the main thread copies on
// every update.

#include "graphics/xe_geometry.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_ycbcr_convert.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace platform
{
class AudioMixer;
class SoundBuffer;
class Thread;
} // namespace platform

namespace FrameworkX
{

class DDImage;
class Image;
class OggVideoReader;

// Where a source of srcW x srcH is drawn inside w x h: the largest rectangle
// of the source's shape, rounded to whole pixels and centred.
Rect LetterboxRect(int srcW, int srcH, int w, int h);

class VideoWidget : public Widget
{
public:
    VideoWidget();
    ~VideoWidget() override;
    VideoWidget(const VideoWidget&) = delete;
    VideoWidget& operator=(const VideoWidget&) = delete;

    // Afterwards mFinished tells failure (true) or a started playback. The
    // path may use either separator.
    void OpenVideo(const std::string& path);
    void UpdateF(float frac) override;
    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;

    // What an owner does to end the playback early: finished, both flags
    // cleared, and the thread woken so it ends at once.
    void Stop();
    bool IsFinished() const { return mFinished.load(); }

    const Rect& GetSourceRect() const { return mSourceRect; }
    const Rect& GetDestRect() const { return mDestRect; }
    // The image Draw shows now (null before a video opens).
    Image* GetShownImage() const;
    // The sound stream, null without sound; for tests.
    platform::SoundBuffer* GetSoundBuffer() const { return mSoundBuffer.get(); }
    // Whether the decode thread is still running (until the destructor joins).
    bool IsDecoding() const { return mThreadRunning.load(); }
    // Frames handed to the display so far.
    uint32_t GetShownFrameCount() const { return mSwitchCount.load(); }

    std::atomic<bool> mAudioPlaying{false};
    std::atomic<bool> mVideoPlaying{false};
    std::atomic<bool> mFinished{false};

    // The application's volume law for the video's sound: silence below
    // about 0.0432, 0 (full) at 1.
    static int VolumeToAttenuation(double volume);

private:
    void DecodeThread();
    // Decodes the next frame into the image not shown; false at the end.
    bool DecodeNextFrame();
    int FeedAudio(int ms);
    void ApplyVolume(bool silenced);
    // Reads the application's silenced state and music level for the thread,
    // and acknowledges the last switch of the shown image.
    void SyncWithThread();
    // Sleeps until ms of the performance clock have passed or the thread is
    // woken.
    void SleepFor(double ms);
    double NowMs() const;

    bool mMutedCache = false;
    uint32_t mWriteOffset = 0;
    uint32_t mBufferSize = 0;
    std::unique_ptr<OggVideoReader> mReader;
    std::FILE* mFile = nullptr;
    std::string mPath;
    DDImage* mFrameImages[2] = {nullptr, nullptr};
    uint32_t* mFrameBits[2] = {nullptr, nullptr};
    std::atomic<int> mShownIndex{1};
    std::unique_ptr<platform::Thread> mDecodeThread;
    Rect mSourceRect;
    Rect mDestRect;
    std::unique_ptr<platform::SoundBuffer> mSoundBuffer;
    // Decode thread only: the file's sound is all written.
    bool mAudioDataEnded = false;
    int mChannels = 0;
    int mRate = 0;

    // Switches of the shown image made by the thread, and the last one the
    // main thread has seen.
    std::atomic<uint32_t> mSwitchCount{0};
    std::atomic<uint32_t> mConsumedCount{0};
    std::atomic<bool> mThreadRunning{false};
    std::atomic<bool> mSilenced{false};
    std::atomic<double> mMusicLevel{1.0};
    std::mutex mWakeMutex;
    std::condition_variable mWake;
    bool mWakeSignal = false;
};

} // namespace FrameworkX
