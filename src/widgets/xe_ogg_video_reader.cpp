/*
 * Demultiplexes an Ogg file by hand. ReadPage pulls bytes in 4096-byte chunks into the shared sync
 * state until libogg yields a page. ReadHeaders feeds pages to per-serial records and runs
 * HeaderStep on each packet until some stream reaches its first data packet. ChooseStreams then
 * builds a Theora decoder for the first acceptable video stream and a Vorbis decoder for the first
 * complete audio stream, and marks every other record inactive. NextVideoFrame and ReadAudio then
 * pull packets through ReadPacket under mMutex. Before ReadHeaders both stream pointers are null,
 * so those reads return false or 0.
 */
#include "widgets/xe_ogg_video_reader.h"

#include <algorithm>
#include <cmath>

namespace FrameworkX
{

namespace
{
constexpr long kReadChunk = 4096;
} // namespace

// Every info and comment structure is initialised here so the destructor can clear them
// unconditionally; the decoder states are set up later, only in ChooseStreams.
OggStreamRecord::OggStreamRecord(int serial) : mSerial(serial)
{
    ogg_stream_init(&mStream, serial);
    th_info_init(&mTheoraInfo);
    th_comment_init(&mTheoraComment);
    vorbis_info_init(&mVorbisInfo);
    vorbis_comment_init(&mVorbisComment);
}

OggStreamRecord::~OggStreamRecord()
{
    // The Theora decoder and the Vorbis DSP and block are freed only behind their flags, because
    // they exist only for a stream ChooseStreams picked; the block is cleared before the DSP state
    // it was initialised from.
    if (mHasTheoraDecoder)
        th_decode_free(mTheoraDecoder);
    if (mTheoraSetup)
        th_setup_free(mTheoraSetup);
    th_comment_clear(&mTheoraComment);
    th_info_clear(&mTheoraInfo);
    if (mHasVorbisDecoder)
    {
        vorbis_block_clear(&mVorbisBlock);
        vorbis_dsp_clear(&mVorbisDsp);
    }
    vorbis_comment_clear(&mVorbisComment);
    vorbis_info_clear(&mVorbisInfo);
    ogg_stream_clear(&mStream);
}

OggVideoReader::OggVideoReader() : mMutex(new std::mutex)
{
    ogg_sync_init(&mSync);
}

OggVideoReader::~OggVideoReader()
{
    // The records are destroyed before the sync state their pages came through.
    mStreams.clear();
    ogg_sync_clear(&mSync);
}

bool OggVideoReader::ReadPage(ogg_page* page, std::FILE* file)
{
    // The file is read only when the sync state holds no complete page, so pages buffered by an
    // earlier read are handed out first; a null file, end of file, a read error or a zero-byte
    // read ends the search with false.
    for (;;)
    {
        // -1 is a skipped stretch of garbage: keep looking.
        int r = ogg_sync_pageout(&mSync, page);
        if (r == 1)
            return true;
        if (r < 0)
            continue;
        if (!file || std::feof(file) || std::ferror(file))
            return false;
        char* buffer = ogg_sync_buffer(&mSync, kReadChunk);
        if (!buffer)
            return false;
        size_t got = std::fread(buffer, 1, size_t(kReadChunk), file);
        if (got == 0)
            return false;
        // Tells libogg how much of the requested buffer was filled; a short final read is
        // accepted.
        ogg_sync_wrote(&mSync, long(got));
    }
}

bool OggVideoReader::HeaderStep(OggStreamRecord& record, ogg_packet& packet)
{
    // th_decode_headerin returns a positive value for an accepted Theora header, 0 for the first
    // video data packet once all headers are in, and a negative error otherwise.
    int t = th_decode_headerin(&record.mTheoraInfo, &record.mTheoraComment, &record.mTheoraSetup,
                               &packet);
    if (t == 0)
        return true;
    if (t > 0)
        record.mKind = OggStreamRecord::KIND_THEORA;
    // Once a stream is known to be Theora, a refused packet is just skipped, never retried as
    // Vorbis.
    if (record.mKind == OggStreamRecord::KIND_THEORA)
        return false;
    // A stream of unknown or Vorbis kind is tried as Vorbis; each accepted header is counted, and
    // on a Vorbis stream a packet refused as not Vorbis is taken as its first audio packet, ending
    // the headers.
    int v = vorbis_synthesis_headerin(&record.mVorbisInfo, &record.mVorbisComment, &packet);
    if (record.mKind == OggStreamRecord::KIND_VORBIS && v == OV_ENOTVORBIS)
        return true;
    if (v == 0)
    {
        record.mKind = OggStreamRecord::KIND_VORBIS;
        ++record.mVorbisHeaders;
    }
    return false;
}

void OggVideoReader::ReadHeaders(std::FILE* file, std::string* error)
{
    // Drops any buffered bytes so parsing starts fresh at the file's current position.
    ogg_sync_reset(&mSync);
    ogg_page page;
    bool done = false;
    while (!done && ReadPage(&page, file))
    {
        int serial = ogg_page_serialno(&page);
        // A record is made only at a beginning-of-stream page, and only once per serial.
        if (ogg_page_bos(&page) && !mStreams.count(serial))
            mStreams[serial] = std::make_unique<OggStreamRecord>(serial);
        auto it = mStreams.find(serial);
        if (it == mStreams.end())
            continue; // a page of a stream that never began
        OggStreamRecord& record = *it->second;
        ogg_stream_pagein(&record.mStream, &page);
        ogg_packet packet;
        for (;;)
        {
            // Peeking leaves the packet queued; 0 means this stream's queued packets are used up,
            // and a negative value marks a gap, which the packetout below steps past like any
            // consumed header.
            int r = ogg_stream_packetpeek(&record.mStream, &packet);
            if (r == 0)
                break;
            if (r > 0 && HeaderStep(record, packet))
            {
                // The first data packet stays for the decoder.
                done = true;
                break;
            }
            ogg_stream_packetout(&record.mStream, &packet);
        }
    }
    // Streams are chosen even when the file ended before any data packet; incomplete headers then
    // fail the checks there.
    ChooseStreams(error);
    // The packet reads lock this mutex; each header pass replaces it with a new, unlocked one.
    mMutex.reset(new std::mutex);
}

void OggVideoReader::ChooseStreams(std::string* error)
{
    // Pointers from an earlier call are dropped first; the map is walked in ascending serial
    // order, so the lowest-serial acceptable stream of each kind wins.
    mVideoStream = nullptr;
    mAudioStream = nullptr;
    for (auto& entry : mStreams)
    {
        OggStreamRecord& record = *entry.second;
        if (!mVideoStream && record.mKind == OggStreamRecord::KIND_THEORA)
        {
            // The picture must fit inside the frame, with the sums widened to 64 bits so a huge
            // pic_x cannot wrap and pass: a 640x480 frame with a 640x360 picture at y 60 passes,
            // as 60 + 360 = 420 <= 480.
            const th_info& info = record.mTheoraInfo;
            // The decoder allocates its planes at once: judge the size first.
            bool sane = info.frame_width > 0 && info.frame_height > 0 &&
                        info.frame_width <= unsigned(kMaxVideoSide) &&
                        info.frame_height <= unsigned(kMaxVideoSide) && info.pic_width > 0 &&
                        info.pic_height > 0 &&
                        uint64_t(info.pic_x) + info.pic_width <= info.frame_width &&
                        uint64_t(info.pic_y) + info.pic_height <= info.frame_height &&
                        info.fps_numerator > 0 && info.fps_denominator > 0;
            if (!sane)
            {
                // A later refused Theora stream may overwrite this message; the refused stream
                // falls through and is marked inactive.
                if (error)
                    *error = "impossible frame size " + std::to_string(info.frame_width) + "x" +
                             std::to_string(info.frame_height);
            }
            else if (record.mTheoraSetup)
            {
                record.mTheoraDecoder = th_decode_alloc(&info, record.mTheoraSetup);
                if (record.mTheoraDecoder)
                {
                    record.mHasTheoraDecoder = true;
                    // Post-processing is set to half the decoder's maximum level, rounded down: a
                    // maximum of 7 gives 3.
                    int maxLevel = 0;
                    th_decode_ctl(record.mTheoraDecoder, TH_DECCTL_GET_PPLEVEL_MAX, &maxLevel,
                                  sizeof maxLevel);
                    int level = maxLevel / 2;
                    th_decode_ctl(record.mTheoraDecoder, TH_DECCTL_SET_PPLEVEL, &level,
                                  sizeof level);
                    mVideoStream = &record;
                    // Skips the deactivation at the bottom, so a chosen stream stays active.
                    continue;
                }
            }
            else if (error)
                *error = "incomplete video headers";
        }
        // Synthesis is initialised only after all three Vorbis headers.
        if (!mAudioStream && record.mKind == OggStreamRecord::KIND_VORBIS &&
            record.mVorbisHeaders >= 3)
        {
            if (vorbis_synthesis_init(&record.mVorbisDsp, &record.mVorbisInfo) == 0)
            {
                vorbis_block_init(&record.mVorbisDsp, &record.mVorbisBlock);
                record.mHasVorbisDecoder = true;
                mAudioStream = &record;
                continue;
            }
        }
        // Every stream not chosen, refused Theora streams included, is marked inactive so
        // ReadPacket drops its pages instead of queuing them.
        record.mActive = false;
    }
}

bool OggVideoReader::ReadPacket(OggStreamRecord* record, ogg_packet* packet, std::FILE* file)
{
    // The lock covers the shared sync state and every stream state, since fetching a page for one
    // stream may deliver a page of the other.
    std::lock_guard<std::mutex> lock(*mMutex);
    for (;;)
    {
        int r = ogg_stream_packetout(&record->mStream, packet);
        if (r > 0)
            return true;
        if (r < 0)
            continue; // a gap in the stream: take what follows
        // This stream's queued pages are used up, so the next page of the file is read.
        ogg_page page;
        if (!ReadPage(&page, file))
            return false;
        auto it = mStreams.find(ogg_page_serialno(&page));
        // The loop then tries the asked-for stream again, whether or not the page was its own.
        if (it != mStreams.end() && it->second->mActive)
            ogg_stream_pagein(&it->second->mStream, &page);
    }
}

bool OggVideoReader::NextVideoFrame(std::FILE* file, th_ycbcr_buffer out)
{
    if (!mVideoStream)
        return false;
    ogg_packet packet;
    for (;;)
    {
        if (!ReadPacket(mVideoStream, &packet, file))
            return false;
        // The decoder overwrites granule with the decoded frame's granule position; the value
        // before it is kept in mPrevGranule.
        mPrevGranule = mGranule;
        ogg_int64_t granule = mGranule;
        int r = th_decode_packetin(mVideoStream->mTheoraDecoder, &packet, &granule);
        if (r < 0)
        {
            mGranule = mPrevGranule; // a damaged packet is skipped
            continue;
        }
        mGranule = granule;
        // A false here is a plane-output failure, which the caller cannot tell from end of file by
        // the return value alone.
        return th_decode_ycbcr_out(mVideoStream->mTheoraDecoder, out) == 0;
    }
}

int OggVideoReader::ReadAudio(std::FILE* file, int16_t* out, int maxSamples)
{
    if (!mAudioStream)
        return 0;
    OggStreamRecord& a = *mAudioStream;
    const int channels = a.mVorbisInfo.channels;
    if (channels <= 0)
        return 0;
    int written = 0;
    // maxSamples counts single values, not frames: with 2 channels and maxSamples 1000 the loop
    // runs while a whole frame of 2 still fits, stopping once 1000 are written.
    while (written + channels <= maxSamples)
    {
        float** pcm = nullptr;
        // pcmout gives the count of decoded frames waiting, with pcm pointing at one float array
        // per channel; when none wait, one more packet is synthesised and the loop tries again.
        int frames = vorbis_synthesis_pcmout(&a.mVorbisDsp, &pcm);
        if (frames <= 0)
        {
            ogg_packet packet;
            if (!ReadPacket(&a, &packet, file))
                break;
            // A packet that fails synthesis is skipped without reaching the DSP state.
            if (vorbis_synthesis(&a.mVorbisBlock, &packet) == 0)
                vorbis_synthesis_blockin(&a.mVorbisDsp, &a.mVorbisBlock);
            continue;
        }
        // Only whole frames are taken: 600 waiting frames with room for 999 values on 2 channels
        // take 499, writing 998.
        int take = std::min(frames, (maxSamples - written) / channels);
        for (int i = 0; i < take; ++i)
            for (int c = 0; c < channels; ++c)
            {
                // Samples nominally in -1..1 are scaled by 32767 and rounded half up; out-of-range
                // input is clamped, so 1.2 gives 32767 instead of wrapping.
                double v = std::floor(double(pcm[c][i]) * 32767.0 + 0.5);
                out[written++] = int16_t(std::min(32767.0, std::max(-32768.0, v)));
            }
        // Only the copied frames are consumed; the rest wait for the next call.
        vorbis_synthesis_read(&a.mVorbisDsp, take);
    }
    return written;
}

double OggVideoReader::GranuleTime(int64_t granule) const
{
    if (!mVideoStream || !mVideoStream->mHasTheoraDecoder)
        return 0;
    // th_granule_time returns -1 for an invalid granule position; that and any other negative time
    // become 0.
    double t = th_granule_time(mVideoStream->mTheoraDecoder, granule);
    return t > 0 ? t : 0;
}

} // namespace FrameworkX
