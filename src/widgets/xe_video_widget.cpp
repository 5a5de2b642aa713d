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

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace FrameworkX
{

namespace
{

// Sound is written 400 ms ahead at the start and then in 200 ms steps; a
// step smaller than this many free bytes waits for the next round.
constexpr int kStartFeedMs = 400;
constexpr int kStepFeedMs = 200;
constexpr uint32_t kMinFeedBytes = 1764;
constexpr int kBufferSeconds = 3;
// The longest a sleeping decode thread goes without looking at the clock:
// the clock may be a test's, which does not move with real time.
constexpr double kMaxSleepMs = 5.0;

inline uint32_t Clamp255(int v)
{
    return uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// One pixel: luma per pixel, chroma per chroma sample; shift is 1 when
// chroma is half as wide.
template <int Shift>
inline void ConvertPixel(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int j,
                         uint32_t* out)
{
    const int u = int(cb[j >> Shift]) - 128;
    const int v = int(cr[j >> Shift]) - 128;
    const int c = 298 * int(y[j]) - 4768 + 128;
    const int r = (c + 409 * v) >> 8;
    const int g = (c - 100 * u - 208 * v) >> 8;
    const int b = (c + 516 * u) >> 8;
    out[j] = 0xFF000000u | (Clamp255(r) << 16) | (Clamp255(g) << 8) | Clamp255(b);
}

#ifdef __SSE2__
// Sixteen pixels at a time in 16-bit lanes, exactly as the integer formula:
// 298 = 256 + 42, 409 = 256 + 153, -208 = -256 + 48 and 516 = 512 + 4, and
// (256k + x) >> 8 = k + (x >> 8), so each channel is Y plus a whole multiple
// of the chroma plus a shifted remainder that fits in 16 bits. The saturating
// pack clamps to 0..255. Chroma terms are worked out once per chroma sample.
// Returns the pixels done.
template <int Shift>
int ConvertRowSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width,
                   uint32_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi8(char(0xFF));
    const __m128i k128 = _mm_set1_epi16(128);
    const __m128i bias = _mm_set1_epi16(-4768 + 128);
    const __m128i k42 = _mm_set1_epi16(42);
    const __m128i k153 = _mm_set1_epi16(153);
    const __m128i kM100 = _mm_set1_epi16(-100);
    const __m128i k48 = _mm_set1_epi16(48);
    // The chroma parts of eight chroma samples: whole and remainder terms.
    struct Chroma
    {
        __m128i rWhole, gWhole, bWhole, rRest, gRest, bRest;
    };
    auto chroma = [&](__m128i u8, __m128i v8)
    {
        const __m128i u = _mm_sub_epi16(_mm_unpacklo_epi8(u8, zero), k128);
        const __m128i v = _mm_sub_epi16(_mm_unpacklo_epi8(v8, zero), k128);
        Chroma c;
        c.rWhole = v;
        c.gWhole = _mm_sub_epi16(zero, v);
        c.bWhole = _mm_add_epi16(u, u);
        c.rRest = _mm_add_epi16(_mm_mullo_epi16(v, k153), bias);
        c.gRest = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(u, kM100), _mm_mullo_epi16(v, k48)),
                                bias);
        c.bRest = _mm_add_epi16(_mm_slli_epi16(u, 2), bias);
        return c;
    };
    auto channel = [](__m128i y16, __m128i y42, __m128i whole, __m128i rest)
    { return _mm_add_epi16(_mm_add_epi16(y16, whole), _mm_srai_epi16(_mm_add_epi16(y42, rest), 8)); };
    int j = 0;
    for (; j + 16 <= width; j += 16)
    {
        const __m128i yv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + j));
        const __m128i y16[2] = {_mm_unpacklo_epi8(yv, zero), _mm_unpackhi_epi8(yv, zero)};
        const __m128i y42[2] = {_mm_mullo_epi16(y16[0], k42), _mm_mullo_epi16(y16[1], k42)};
        Chroma c[2];
        if (Shift)
        {
            // Eight samples, each for two pixels side by side.
            const Chroma h = chroma(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + j / 2)),
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + j / 2)));
            c[0].rWhole = _mm_unpacklo_epi16(h.rWhole, h.rWhole);
            c[1].rWhole = _mm_unpackhi_epi16(h.rWhole, h.rWhole);
            c[0].gWhole = _mm_unpacklo_epi16(h.gWhole, h.gWhole);
            c[1].gWhole = _mm_unpackhi_epi16(h.gWhole, h.gWhole);
            c[0].bWhole = _mm_unpacklo_epi16(h.bWhole, h.bWhole);
            c[1].bWhole = _mm_unpackhi_epi16(h.bWhole, h.bWhole);
            c[0].rRest = _mm_unpacklo_epi16(h.rRest, h.rRest);
            c[1].rRest = _mm_unpackhi_epi16(h.rRest, h.rRest);
            c[0].gRest = _mm_unpacklo_epi16(h.gRest, h.gRest);
            c[1].gRest = _mm_unpackhi_epi16(h.gRest, h.gRest);
            c[0].bRest = _mm_unpacklo_epi16(h.bRest, h.bRest);
            c[1].bRest = _mm_unpackhi_epi16(h.bRest, h.bRest);
        }
        else
        {
            const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + j));
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + j));
            c[0] = chroma(u, v);
            c[1] = chroma(_mm_srli_si128(u, 8), _mm_srli_si128(v, 8));
        }
        __m128i r16[2], g16[2], b16[2];
        for (int h = 0; h < 2; ++h)
        {
            r16[h] = channel(y16[h], y42[h], c[h].rWhole, c[h].rRest);
            g16[h] = channel(y16[h], y42[h], c[h].gWhole, c[h].gRest);
            b16[h] = channel(y16[h], y42[h], c[h].bWhole, c[h].bRest);
        }
        const __m128i r = _mm_packus_epi16(r16[0], r16[1]);
        const __m128i g = _mm_packus_epi16(g16[0], g16[1]);
        const __m128i b = _mm_packus_epi16(b16[0], b16[1]);
        // Memory order B, G, R, A: the words 0xAARRGGBB.
        const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
        const __m128i raLo = _mm_unpacklo_epi8(r, alpha), raHi = _mm_unpackhi_epi8(r, alpha);
        __m128i* dst = reinterpret_cast<__m128i*>(out + j);
        _mm_storeu_si128(dst + 0, _mm_unpacklo_epi16(bgLo, raLo));
        _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(bgLo, raLo));
        _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(bgHi, raHi));
        _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(bgHi, raHi));
    }
    return j;
}
#endif

template <int Shift>
void ConvertRowFast(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width,
                    uint32_t* out)
{
    int done = 0;
#ifdef __SSE2__
    done = ConvertRowSse2<Shift>(y, cb, cr, width, out);
#endif
    // The rest one by one; the chroma index stays that of the whole row.
    for (int j = done; j < width; ++j)
        ConvertPixel<Shift>(y, cb, cr, j, out);
}

} // namespace

bool ConvertYCbCrToRGB(const YCbCrPlane planes[3], uint32_t* dest)
{
    const YCbCrPlane& yp = planes[0];
    const YCbCrPlane& cbp = planes[1];
    const YCbCrPlane& crp = planes[2];
    if (yp.mWidth <= 0 || yp.mHeight <= 0 || cbp.mWidth != crp.mWidth ||
        cbp.mHeight != crp.mHeight || cbp.mHeight <= 0 || cbp.mHeight > yp.mHeight)
        return false;
    int shift;
    if (cbp.mWidth == yp.mWidth)
        shift = 0;
    else if (cbp.mWidth == (yp.mWidth + 1) / 2)
        shift = 1;
    else
        return false;
    for (int i = 0; i < yp.mHeight; ++i)
    {
        // 4:2:2 has full-height chroma: the row is scaled, not halved.
        const int ci = int(int64_t(i) * cbp.mHeight / yp.mHeight);
        const uint8_t* y = yp.mData + ptrdiff_t(i) * yp.mStride;
        const uint8_t* cb = cbp.mData + ptrdiff_t(ci) * cbp.mStride;
        const uint8_t* cr = crp.mData + ptrdiff_t(ci) * crp.mStride;
        uint32_t* out = dest + ptrdiff_t(i) * yp.mWidth;
        if (shift)
            ConvertRowFast<1>(y, cb, cr, yp.mWidth, out);
        else
            ConvertRowFast<0>(y, cb, cr, yp.mWidth, out);
    }
    return true;
}

Rect LetterboxRect(int srcW, int srcH, int w, int h)
{
    if (srcW <= 0 || srcH <= 0)
        return Rect(0, 0, w, h);
    int width, height;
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
    if (!freq)
        return double(platform::TimeMs());
    const uint64_t t = platform::PerfCounter();
    return double(t / freq) * 1000.0 + double(t % freq) * 1000.0 / double(freq);
}

Image* VideoWidget::GetShownImage() const
{
    return mFrameImages[mShownIndex.load()];
}

void VideoWidget::OpenVideo(const std::string& path)
{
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
    Widget::Resize(0, 0, int(info.pic_width), int(info.pic_height));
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
        const platform::WaveFormat format = platform::MakePcmFormat(
            uint16_t(std::clamp(mChannels, 0, 0xFFFF)), uint32_t(std::max(mRate, 0)), 16);
        const uint64_t size = uint64_t(format.avgBytesPerSec) * kBufferSeconds;
        std::unique_ptr<platform::SoundBuffer> buffer;
        if (mixer && platform::IsPlayableFormat(format) && size <= UINT32_MAX &&
            platform::AudioSucceeded(mixer->CreateStreamBuffer(format, uint32_t(size), &buffer)) &&
            buffer)
        {
            mSoundBuffer = std::move(buffer);
            mBufferSize = uint32_t(size);
            mWriteOffset = 0;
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
    mVideoPlaying = true;
    mWakeSignal = false;
    mThreadRunning = true;
    mDecodeThread = std::make_unique<platform::Thread>();
    try
    {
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
    if (!mSoundBuffer)
        return;
    mSoundBuffer->SetVolume(silenced ? platform::DSBVOLUME_MIN
                                     : VolumeToAttenuation(mMusicLevel.load()));
}

void VideoWidget::SyncWithThread()
{
    if (!mThreadRunning.load())
        return;
    WidgetAppHost* host = GetWidgetAppHost();
    mSilenced = host->IsSilenced();
    mMusicLevel = host->GetMusicLevel();
    const uint32_t switches = mSwitchCount.load();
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
    if ((mVideoPlaying || mAudioPlaying) && mFrameImages[0] && width > 0 && height > 0 &&
        (width != oldW || height != oldH))
        mDestRect = LetterboxRect(mSourceRect.mWidth, mSourceRect.mHeight, width, height);
}

void VideoWidget::SleepFor(double ms)
{
    if (ms <= 0)
        return;
    ms = std::min(ms, kMaxSleepMs);
    std::unique_lock<std::mutex> lock(mWakeMutex);
    mWake.wait_for(lock, std::chrono::microseconds(int64_t(ms * 1000.0)),
                   [this] { return mWakeSignal; });
    mWakeSignal = false;
}

bool VideoWidget::DecodeNextFrame()
{
    th_ycbcr_buffer ycbcr;
    if (!mReader->NextVideoFrame(mFile, ycbcr))
        return false;
    const int back = 1 - mShownIndex.load();
    YCbCrPlane planes[3];
    for (int p = 0; p < 3; ++p)
        planes[p] = YCbCrPlane{ycbcr[p].width, ycbcr[p].height, ycbcr[p].stride, ycbcr[p].data};
    const th_info& info = mReader->mVideoStream->mTheoraInfo;
    if (planes[0].mWidth == int(info.frame_width) && planes[0].mHeight == int(info.frame_height))
        ConvertYCbCrToRGB(planes, mFrameBits[back]);
    DDImage* image = mFrameImages[back];
    std::lock_guard<DisplayLock> lock(image->mApp->GetDisplayLock());
    image->MarkBitsChanged();
    image->UpdateAlphaFlags();
    return true;
}

int VideoWidget::FeedAudio(int ms)
{
    if (!mAudioPlaying || !mSoundBuffer || mChannels <= 0 || mRate <= 0)
        return 0;
    uint32_t bytes = uint32_t(int64_t(mRate) * ms / 1000) * uint32_t(mChannels) * 2;
    uint32_t play = 0, write = 0;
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
        mSoundBuffer->Restore();
        if (!platform::AudioSucceeded(
                mSoundBuffer->Lock(mWriteOffset, bytes, &part1, &bytes1, &part2, &bytes2)))
            return 0;
    }
    // Whole sample frames only, so the channels stay in step.
    const uint32_t frameBytes = uint32_t(mChannels) * 2;
    const uint32_t usable = bytes1 / frameBytes * frameBytes;
    std::fill(static_cast<uint8_t*>(part1), static_cast<uint8_t*>(part1) + bytes1, uint8_t(0));
    const int values = mReader->ReadAudio(mFile, static_cast<int16_t*>(part1), int(usable / 2));
    mSoundBuffer->Unlock(part1, uint32_t(values) * 2, nullptr, 0);
    if (values > 0)
        mWriteOffset = (mWriteOffset + uint32_t(values) * 2) % mBufferSize;
    else
        mAudioDataEnded = true; // the thread stops the buffer once it has played
    return int(int64_t(values) / mChannels * 1000 / mRate);
}

void VideoWidget::DecodeThread()
{
    bool pending = false;
    if (mVideoPlaying)
    {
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
        const double due =
            start + std::floor(1000.0 * mReader->GranuleTime(mReader->mPrevGranule) + 0.5);
        double now = NowMs();
        if (pending && now >= due)
        {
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
            feedAt = start + audioMs - kStartFeedMs;
            if (now < feedAt)
            {
                uint32_t status = 0;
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
    mFinished = true;
    if (mSoundBuffer)
        mSoundBuffer->Stop();
    mThreadRunning = false;
}

} // namespace FrameworkX
