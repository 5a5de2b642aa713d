#pragma once
// The video widget's Ogg reader: our own demultiplexing over libogg's page
// and packet functions, with one record per logical stream, the Theora and
// Vorbis header passes, and the frame and PCM reads the decode thread makes.
// Pages of the stream not asked for wait in their own stream state; pages of
// streams that are neither the chosen video nor the chosen audio are dropped.

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace FrameworkX
{

class OggStreamRecord
{
public:
    enum Kind
    {
        KIND_VORBIS = 0,
        KIND_THEORA = 1,
        KIND_UNKNOWN = 2,
    };

    explicit OggStreamRecord(int serial);
    ~OggStreamRecord();
    OggStreamRecord(const OggStreamRecord&) = delete;
    OggStreamRecord& operator=(const OggStreamRecord&) = delete;

    int mSerial;
    ogg_stream_state mStream;
    int mKind = KIND_UNKNOWN;
    // Pages of inactive streams are dropped.
    bool mActive = true;

    th_info mTheoraInfo;
    th_comment mTheoraComment;
    th_setup_info* mTheoraSetup = nullptr;
    th_dec_ctx* mTheoraDecoder = nullptr;
    bool mHasTheoraDecoder = false;

    vorbis_info mVorbisInfo;
    vorbis_comment mVorbisComment;
    vorbis_dsp_state mVorbisDsp;
    vorbis_block mVorbisBlock;
    bool mHasVorbisDecoder = false;
    // Vorbis header packets taken so far; the decoder needs all three.
    int mVorbisHeaders = 0;
};

// Limits of the frame size a file may ask for, checked before the decoder
// allocates its planes: larger than any screen this game draws into.
constexpr int kMaxVideoSide = 4096;

class OggVideoReader
{
public:
    OggVideoReader();
    ~OggVideoReader();
    OggVideoReader(const OggVideoReader&) = delete;
    OggVideoReader& operator=(const OggVideoReader&) = delete;

    // Reads the headers of every stream and chooses the first Theora and the
    // first Vorbis stream (in serial order). A Theora stream whose frame size
    // is impossible or too large is refused, and *error (when given) says why.
    void ReadHeaders(std::FILE* file, std::string* error = nullptr);
    // The next video packet decoded into planes; false at the end of the file.
    bool NextVideoFrame(std::FILE* file, th_ycbcr_buffer out);
    // Up to maxSamples interleaved 16-bit values; fewer only at the end.
    int ReadAudio(std::FILE* file, int16_t* out, int maxSamples);
    // End time in seconds of the frame with that granule position (the start
    // of the one after it); 0 without a video decoder.
    double GranuleTime(int64_t granule) const;

    std::map<int, std::unique_ptr<OggStreamRecord>> mStreams;
    int64_t mPrevGranule = 0;
    int64_t mGranule = 0;
    OggStreamRecord* mVideoStream = nullptr;
    OggStreamRecord* mAudioStream = nullptr;
    std::unique_ptr<std::mutex> mMutex;
    ogg_sync_state mSync;

private:
    // A page, from what the sync state holds or from the file.
    bool ReadPage(ogg_page* page, std::FILE* file);
    // The next packet of a chosen stream, taking pages as needed.
    bool ReadPacket(OggStreamRecord* record, ogg_packet* packet, std::FILE* file);
    // Both header steps for one packet; true when the headers are done.
    bool HeaderStep(OggStreamRecord& record, ogg_packet& packet);
    // Frees the decoders of a stream that could not be used as chosen.
    void ChooseStreams(std::string* error);
};

} // namespace FrameworkX
