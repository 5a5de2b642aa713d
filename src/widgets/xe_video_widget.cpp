/*
 * Plays an Ogg movie inside a widget. OpenVideo opens the file, sizes the widget and two frame
 * images to the picture, makes a sound ring when there is a Vorbis stream, and starts
 * DecodeThread. That thread converts frames into the image not shown and switches to it when each
 * frame's time comes. It also keeps the sound about 400 ms ahead of the play clock. Draw shows the
 * current image, and SyncWithThread acknowledges each switch, which frees the other image for the
 * next frame. Stop, a failed open, and the end of both streams all set mFinished.
 */
#include "widgets/xe_video_widget.h"

#include "graphics/xe_dd_image.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_registry.h"
#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/threads.h"
#include "resources/xe_audio_trace.h"
#include "resources/xe_dsound_manager.h"
#include "widgets/xe_ogg_video_reader.h"
#include "widgets/xe_toolkit_services.h"
#include "widgets/xe_widget_app_host.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace FrameworkX
{

namespace
{

// Sound is written 400 ms ahead at the start and then in 200 ms steps; a
// step smaller than this many free bytes waits for the next round.
constexpr int kStartFeedMs = 400;
constexpr int kStepFeedMs = 200;
// Compared with the free space between the write offset and the play cursor in FeedAudio.
constexpr uint32_t kMinFeedBytes = 1764;
// The ring holds this many seconds of sound. For 2 channels at 44100 Hz and 16 bits that is 176400
// bytes a second, so the ring is 529200 bytes.
constexpr int kBufferSeconds = 3;
// The longest a sleeping decode thread goes without looking at the clock:
// the clock may be a test's, which does not move with real time.
constexpr double kMaxSleepMs = 5.0;

} // namespace

Rect LetterboxRect(int srcW, int srcH, int w, int h)
{
    // A source with no size cannot give a shape, so the whole area is used.
    if (srcW <= 0 || srcH <= 0)
        return Rect(0, 0, w, h);
    int width, height;
    // The side that scales less sets the size. Example: a 640x480 source in 800x800 gives 800/480
    // > 800/640, so the width is 800. The height is int(800/640*480 + 0.5) = 600, and the result
    // is (0, 100, 800, 600).
    if (double(h) / srcH > double(w) / srcW)
    {
        width = w;
        height = int(double(w) / srcW * srcH + 0.5);
    }
    else
    {
        width = int(double(srcW) * h / srcH + 0.5);
        height = h;
    }
    return Rect((w - width) / 2, (h - height) / 2, width, height);
}

VideoWidget::VideoWidget() = default;

VideoWidget::~VideoWidget()
{
    // The thread reads the reader, file, images and sound buffer, so it is stopped and joined
    // before any of them is freed below.
    Stop();
    if (mDecodeThread)
        mDecodeThread->Join();
    mDecodeThread.reset();
    if (mSoundBuffer)
    {
        mSoundBuffer->Stop();
        if (AudioCallsTraced())
            TraceAudioCall("sound: video stop " + AudioFileStem(mPath));
    }
    mSoundBuffer.reset();
    delete mFrameImages[0];
    delete mFrameImages[1];
    if (mFile)
        std::fclose(mFile);
    mReader.reset();
}

int VideoWidget::VolumeToAttenuation(double volume)
{
    return DSoundManager::VolumeToAttenuation(volume);
}

double VideoWidget::NowMs() const
{
    const uint64_t freq = platform::PerfFrequency();
    // Without a performance counter, the coarser millisecond clock is used.
    if (!freq)
        return double(platform::TimeMs());
    const uint64_t t = platform::PerfCounter();
    // The whole seconds and the remainder are converted apart, so t * 1000 never has to fit in 64
    // bits.
    return double(t / freq) * 1000.0 + double(t % freq) * 1000.0 / double(freq);
}

Image* VideoWidget::GetShownImage() const
{
    // Before any video opens, both images are null, so this returns null for index 1.
    return mFrameImages[mShownIndex.load()];
}

void VideoWidget::OpenVideo(const std::string& path)
{
    // The old thread must have ended before its reader, file and images are replaced below.
    if (mDecodeThread)
    {
        // A second movie in the same widget: the first one ends here.
        Stop();
        mDecodeThread->Join();
        mDecodeThread.reset();
    }
    mFinished = false;
    mPath = path;
    const std::string native = platform::ResolveExistingPath(path);
    // Every failure below returns with mFinished set and mVideoPlaying still false, so Draw shows
    // nothing.
    if (platform::IsDirectory(native))
    {
        ToolkitLog("Video: " + path + " is a folder, not a movie");
        mFinished = true;
        return;
    }
    if (mFile)
        std::fclose(mFile);
    mFile = std::fopen(native.c_str(), "rb");
    if (!mFile)
    {
        ToolkitLog("Video: cannot open " + path);
        mFinished = true;
        return;
    }
    mReader = std::make_unique<OggVideoReader>();
    std::string error;
    mReader->ReadHeaders(mFile, &error);
    OggStreamRecord* video = mReader->mVideoStream;
    if (!video)
    {
        ToolkitLog("Video: " + path + " has no playable Theora video stream" +
                   (error.empty() ? std::string() : ": " + error));
        mFinished = true;
        return;
    }
    const th_info& info = video->mTheoraInfo;
    // The base Resize is called, not this class's, so the letterbox is not computed here. The
    // widget simply takes the picture's size, and mDestRect is set to it below.
    Widget::Resize(0, 0, int(info.pic_width), int(info.pic_height));
    // The images have the coded frame size, which may be larger than the picture. mSourceRect
    // crops the picture out at pic_x/pic_y. The black fill is what shows for a frame whose planes
    // do not match and so is not converted.
    for (int i = 0; i < 2; ++i)
    {
        delete mFrameImages[i];
        DDImage* image = new DDImage(nullptr);
        image->Allocate(int(info.frame_width), int(info.frame_height));
        uint32_t* bits = image->GetBits();
        std::fill(bits, bits + size_t(info.frame_width) * info.frame_height, 0xFF000000u);
        // Every converted pixel is opaque: no per-frame scan for alpha.
        image->ForceAlphaFlags(false, false);
        image->MarkBitsChanged();
        mFrameImages[i] = image;
        mFrameBits[i] = bits;
    }
    // With index 1 shown, the first frame is decoded into image 0. Equal counts let the thread
    // decode at once.
    mShownIndex = 1;
    mSwitchCount = 0;
    mConsumedCount = 0;
    mSourceRect = Rect(int(info.pic_x), int(info.pic_y), int(info.pic_width), int(info.pic_height));
    mDestRect = Rect(0, 0, int(info.pic_width), int(info.pic_height));

    WidgetAppHost* host = GetWidgetAppHost();
    mSilenced = host->IsSilenced();
    mMusicLevel = host->GetMusicLevel();
    mSoundBuffer.reset();
    mAudioPlaying = false;
    if (OggStreamRecord* audio = mReader->mAudioStream)
    {
        platform::AudioMixer* mixer = host->GetVideoSoundMixer();
        mChannels = audio->mVorbisInfo.channels;
        mRate = int(audio->mVorbisInfo.rate);
        // Channels are clamped into 16 bits and a negative rate into 0, so a corrupt header gives
        // a format that IsPlayableFormat can reject, not a wrapped value.
        const platform::WaveFormat format = platform::MakePcmFormat(
            uint16_t(std::clamp(mChannels, 0, 0xFFFF)), uint32_t(std::max(mRate, 0)), 16);
        const uint64_t size = uint64_t(format.avgBytesPerSec) * kBufferSeconds;
        std::unique_ptr<platform::SoundBuffer> buffer;
        // Any failure here leaves the video playing without sound and mAudioPlaying false.
        if (mixer && platform::IsPlayableFormat(format) && size <= UINT32_MAX &&
            platform::AudioSucceeded(mixer->CreateStreamBuffer(format, uint32_t(size), &buffer)) &&
            buffer)
        {
            mSoundBuffer = std::move(buffer);
            mBufferSize = uint32_t(size);
            mWriteOffset = 0;
            // Silent until ApplyVolume sets the level, or the minimum when muted.
            mSoundBuffer->SetVolume(0);
            // Only with a buffer: the sound's end is what ends its flag.
            mAudioPlaying = true;
            mMutedCache = mSilenced;
            ApplyVolume(mMutedCache);
            if (AudioCallsTraced())
                TraceAudioCall("sound: video play " + AudioFileStem(path) + " " +
                               std::to_string(mChannels) + "ch " + std::to_string(mRate) + " Hz");
        }
    }
    // The flags are set before the thread starts, because its loop runs only while one of them is
    // true.
    mVideoPlaying = true;
    mWakeSignal = false;
    mThreadRunning = true;
    mDecodeThread = std::make_unique<platform::Thread>();
    try
    {
        // The lambda captures this; the destructor's join keeps the widget alive while the thread
        // runs.
        mDecodeThread->Start([this] { DecodeThread(); });
    }
    catch (const std::exception&)
    {
        ToolkitLog("Video: cannot start the decode thread for " + path);
        mDecodeThread.reset();
        mThreadRunning = false;
        mVideoPlaying = false;
        mAudioPlaying = false;
        mFinished = true;
    }
}

void VideoWidget::Stop()
{
    // The flags are cleared first so the thread's loop ends at its next check. The signal is set
    // under the mutex so the predicate in SleepFor sees it, and the notify follows the unlock.
    mFinished = true;
    mAudioPlaying = false;
    mVideoPlaying = false;
    {
        std::lock_guard<std::mutex> lock(mWakeMutex);
        mWakeSignal = true;
    }
    mWake.notify_all();
}

void VideoWidget::ApplyVolume(bool silenced)
{
    // Called by OpenVideo on the main thread and by the decode thread when the mute state changes.
    if (!mSoundBuffer)
        return;
    mSoundBuffer->SetVolume(silenced ? platform::DSBVOLUME_MIN
                                     : VolumeToAttenuation(mMusicLevel.load()));
}

void VideoWidget::SyncWithThread()
{
    // Once the thread has ended, there is nothing left to acknowledge or feed.
    if (!mThreadRunning.load())
        return;
    WidgetAppHost* host = GetWidgetAppHost();
    mSilenced = host->IsSilenced();
    mMusicLevel = host->GetMusicLevel();
    const uint32_t switches = mSwitchCount.load();
    // Acknowledging under the mutex with the wake signal ends the thread's sleep. It then decodes
    // the next frame into the image just freed, without waiting out its 5 ms.
    if (mConsumedCount.load() != switches)
    {
        {
            std::lock_guard<std::mutex> lock(mWakeMutex);
            mConsumedCount = switches;
            mWakeSignal = true;
        }
        mWake.notify_all();
    }
}

void VideoWidget::UpdateF(float frac)
{
    Widget::UpdateF(frac);
    SyncWithThread();
    // Repaints on every update while anything plays, so each switch made by the thread is drawn.
    if (mVideoPlaying || mAudioPlaying)
        Invalidate();
}

void VideoWidget::Draw(Graphics* g)
{
    if (mVideoPlaying)
    {
        Image* shown = mFrameImages[mShownIndex.load()];
        if (shown)
            g->DrawImageStretched(shown, mDestRect, mSourceRect);
    }
    // Done with the image: a switch seen now frees the other one.
    SyncWithThread();
}

void VideoWidget::Resize(int x, int y, int width, int height)
{
    const int oldW = mWidth, oldH = mHeight;
    Widget::Resize(x, y, width, height);
    // The base Resize runs first so mWidth/mHeight hold the new size. The letterbox is only
    // recomputed for a playing video with images and a real change of size.
    if ((mVideoPlaying || mAudioPlaying) && mFrameImages[0] && width > 0 && height > 0 &&
        (width != oldW || height != oldH))
        mDestRect = LetterboxRect(mSourceRect.mWidth, mSourceRect.mHeight, width, height);
}

void VideoWidget::SleepFor(double ms)
{
    if (ms <= 0)
        return;
    // The cap makes the thread re-read the clock at least every 5 ms, even for a long wait.
    ms = std::min(ms, kMaxSleepMs);
    std::unique_lock<std::mutex> lock(mWakeMutex);
    mWake.wait_for(lock, std::chrono::microseconds(int64_t(ms * 1000.0)),
                   [this] { return mWakeSignal; });
    // The signal is consumed, so one Stop or acknowledgement wakes a single sleep.
    mWakeSignal = false;
}

bool VideoWidget::DecodeNextFrame()
{
    th_ycbcr_buffer ycbcr;
    if (!mReader->NextVideoFrame(mFile, ycbcr))
        return false;
    // The back image is the one not shown. The main thread does not draw it until the next switch.
    const int back = 1 - mShownIndex.load();
    YCbCrPlane planes[3];
    for (int p = 0; p < 3; ++p)
        planes[p] = YCbCrPlane{ycbcr[p].width, ycbcr[p].height, ycbcr[p].stride, ycbcr[p].data};
    const th_info& info = mReader->mVideoStream->mTheoraInfo;
    // A luma plane of another size is not converted; the back image keeps its earlier pixels.
    if (planes[0].mWidth == int(info.frame_width) && planes[0].mHeight == int(info.frame_height))
        ConvertYCbCrToRGB(planes, mFrameBits[back]);
    DDImage* image = mFrameImages[back];
    // The display lock is taken while the image's changed bits and alpha flags are updated.
    std::lock_guard<DisplayLock> lock(image->mApp->GetDisplayLock());
    image->MarkBitsChanged();
    image->UpdateAlphaFlags();
    return true;
}

int VideoWidget::FeedAudio(int ms)
{
    if (!mAudioPlaying || !mSoundBuffer || mChannels <= 0 || mRate <= 0)
        return 0;
    // The requested length in bytes, at 16-bit samples. Example: 44100 Hz, 2 channels, 200 ms
    // gives 8820 * 4 = 35280.
    uint32_t bytes = uint32_t(int64_t(mRate) * ms / 1000) * uint32_t(mChannels) * 2;
    uint32_t play = 0, write = 0;
    // The request is limited to the free space only when the play cursor lies ahead of the write
    // offset. Otherwise the requested length is locked as it is.
    if (platform::AudioSucceeded(mSoundBuffer->GetCurrentPosition(&play, &write)) &&
        play > mWriteOffset)
    {
        const uint32_t free = play - mWriteOffset;
        if (free < kMinFeedBytes)
            return 0;
        bytes = std::min(bytes, free);
    }
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    if (!platform::AudioSucceeded(
            mSoundBuffer->Lock(mWriteOffset, bytes, &part1, &bytes1, &part2, &bytes2)))
    {
        // A lost buffer is restored once and the lock retried; a second failure writes nothing.
        mSoundBuffer->Restore();
        if (!platform::AudioSucceeded(
                mSoundBuffer->Lock(mWriteOffset, bytes, &part1, &bytes1, &part2, &bytes2)))
            return 0;
    }
    // Whole sample frames only, so the channels stay in step.
    const uint32_t frameBytes = uint32_t(mChannels) * 2;
    // Only the first locked part is filled, so a range that wraps the ring's end is left for later
    // calls. The zero fill leaves silence wherever ReadAudio delivers less.
    const uint32_t usable = bytes1 / frameBytes * frameBytes;
    std::fill(static_cast<uint8_t*>(part1), static_cast<uint8_t*>(part1) + bytes1, uint8_t(0));
    const int values = mReader->ReadAudio(mFile, static_cast<int16_t*>(part1), int(usable / 2));
    mSoundBuffer->Unlock(part1, uint32_t(values) * 2, nullptr, 0);
    if (values > 0)
        mWriteOffset = (mWriteOffset + uint32_t(values) * 2) % mBufferSize;
    else
        mAudioDataEnded = true; // the thread stops the buffer once it has played
    // Converted back to milliseconds of sound written. Example: 17640 values over 2 channels at
    // 44100 Hz give 8820 frames, which is 200 ms.
    return int(int64_t(values) / mChannels * 1000 / mRate);
}

void VideoWidget::DecodeThread()
{
    bool pending = false;
    if (mVideoPlaying)
    {
        // The first frame and 400 ms of sound are ready before the clock starts, so playback does
        // not begin behind.
        if (DecodeNextFrame())
            pending = true;
        else
            mVideoPlaying = false;
    }
    mAudioDataEnded = false;
    int audioMs = mAudioPlaying ? FeedAudio(kStartFeedMs) : 0;
    const double start = NowMs();
    if (mAudioPlaying && mSoundBuffer)
        mSoundBuffer->Play(platform::DSBPLAY_LOOPING);
    while (mVideoPlaying || mAudioPlaying)
    {
        const bool silenced = mSilenced.load();
        if (silenced != mMutedCache)
        {
            mMutedCache = silenced;
            ApplyVolume(silenced);
        }
        bool busy = false;
        // The frame becomes due at the granule time of mPrevGranule, in whole milliseconds from
        // the start.
        const double due =
            start + std::floor(1000.0 * mReader->GranuleTime(mReader->mPrevGranule) + 0.5);
        double now = NowMs();
        if (pending && now >= due)
        {
            // The switch shows the frame decoded earlier; pending stays false until the main
            // thread acknowledges it.
            mShownIndex = 1 - mShownIndex.load();
            mSwitchCount.fetch_add(1);
            pending = false;
            busy = true;
        }
        double feedAt = now;
        if (mAudioPlaying && mAudioDataEnded)
        {
            // What was written plays out before the buffer stops: stopping
            // at the end of the data would cut the last 400 ms.
            feedAt = start + audioMs;
            if (now >= feedAt)
            {
                mSoundBuffer->Stop();
                mAudioPlaying = false;
                busy = true;
            }
        }
        else if (mAudioPlaying)
        {
            // Sound is fed when less than 400 ms of it lies ahead. Example: after the first feed
            // audioMs is 400, so feedAt is start; a 200 ms step makes it start + 200.
            feedAt = start + audioMs - kStartFeedMs;
            if (now < feedAt)
            {
                uint32_t status = 0;
                // Between feeds, a lost buffer is restored and a stopped one restarted.
                if (platform::AudioSucceeded(mSoundBuffer->GetStatus(&status)))
                {
                    if (status & platform::DSBSTATUS_BUFFERLOST)
                        mSoundBuffer->Restore();
                    else if (!(status & platform::DSBSTATUS_PLAYING))
                        mSoundBuffer->Play(platform::DSBPLAY_LOOPING);
                }
            }
            else
            {
                audioMs += FeedAudio(kStepFeedMs);
                busy = true;
            }
        }
        // The image not shown is free once the main thread has seen the
        // last switch.
        if (!pending && mVideoPlaying && mConsumedCount.load() == mSwitchCount.load())
        {
            if (DecodeNextFrame())
                pending = true;
            else
                mVideoPlaying = false;
            busy = true;
        }
        // It sleeps only when this round did nothing, and until the nearest of the frame's due
        // time, the next feed, or 5 ms.
        if (!busy)
        {
            now = NowMs();
            double wake = now + kMaxSleepMs;
            if (pending)
                wake = std::min(wake, due);
            if (mAudioPlaying)
                wake = std::min(wake, feedAt);
            SleepFor(wake - now);
        }
    }
    // mThreadRunning is cleared last, so SyncWithThread keeps acknowledging until everything above
    // is done.
    mFinished = true;
    if (mSoundBuffer)
        mSoundBuffer->Stop();
    mThreadRunning = false;
}

} // namespace FrameworkX
