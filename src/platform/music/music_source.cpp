/*
 * Turns audio data into interleaved signed 16-bit frames behind the Source interface: RIFF WAVE
 * PCM, Ogg Vorbis through vorbisfile, MPEG audio through mpg123, tracker modules through
 * libopenmpt, and samples already in memory. Every stream decoder pulls bytes through a
 * DataReader, which holds either its own copy of a memory block or a window of a file, with all
 * positions relative to that window. OpenStream chooses a decoder from the first bytes,
 * DecodeWhole runs one to its end into a SampleData, and SampleSource replays such data with an
 * optional loop. The stream decoders accept only one or two channels at 100 to 200000 Hz.
 */
#include "music_source.h"

#include "platform/music_module.h"

#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace xemusic
{

namespace
{

// A decoded sample larger than this is refused rather than allocated.
constexpr uint64_t kMaxSampleBytes = uint64_t(1) << 30;

// Little-endian, the byte order RIFF stores its fields in.
uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

bool RateOk(uint32_t rate)
{
    return rate >= 100 && rate <= 200000;
}

// ---- WAV -----------------------------------------------------------------------

class WavSource : public Source
{
public:
    // Walks the chunks in file order: fmt must come before data, and reaching data ends the walk,
    // so chunks after it are never looked at.
    static std::unique_ptr<Source> Open(std::unique_ptr<DataReader> reader, uint32_t* error)
    {
        std::unique_ptr<WavSource> s(new WavSource);
        uint8_t head[12];
        if (reader->Read(head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
            std::memcmp(head + 8, "WAVE", 4) != 0)
        {
            *error = XM_ERROR_FILEFORM;
            return nullptr;
        }
        bool haveFormat = false;
        for (;;)
        {
            uint8_t chunk[8];
            if (reader->Read(chunk, 8) != 8)
            {
                *error = XM_ERROR_FILEFORM;
                return nullptr;
            }
            // left is what the reader still holds past this chunk header; it bounds both the skip
            // and the data length.
            uint64_t size = Le32(chunk + 4);
            uint64_t body = reader->Tell();
            uint64_t left = reader->Size() - body;
            if (std::memcmp(chunk, "fmt ", 4) == 0)
            {
                uint8_t f[16];
                // Only the first 16 bytes of fmt are read; any extension is passed over by the
                // seek below, which measures from the chunk body start.
                if (size < 16 || reader->Read(f, 16) != 16)
                {
                    *error = XM_ERROR_FILEFORM;
                    return nullptr;
                }
                uint16_t tag = Le16(f);
                s->mChannels = Le16(f + 2);
                s->mRate = Le32(f + 4);
                s->mBits = Le16(f + 14);
                // Only tag 1, integer PCM, at 8 or 16 bits is accepted.
                if (tag != 1 || (s->mChannels != 1 && s->mChannels != 2) ||
                    (s->mBits != 8 && s->mBits != 16) || !RateOk(s->mRate))
                {
                    *error = XM_ERROR_FORMAT;
                    return nullptr;
                }
                haveFormat = true;
            }
            else if (std::memcmp(chunk, "data", 4) == 0)
            {
                if (!haveFormat)
                {
                    *error = XM_ERROR_FILEFORM;
                    return nullptr;
                }
                // A size running past the end of the file means "what is there".
                s->mDataStart = body;
                uint32_t frameBytes = uint32_t(s->mChannels * s->mBits / 8);
                // For example, 16-bit stereo gives 4-byte frames, so a data chunk claiming 1000
                // bytes with 800 left holds 800 / 4 = 200 frames.
                s->mFrames = std::min(size, left) / frameBytes;
                s->mReader = std::move(reader);
                return s;
            }
            // Chunk bodies are padded to an even length, so a 9-byte chunk is skipped as 10.
            uint64_t next = size + (size & 1);
            if (next > left || !reader->Seek(int64_t(body + next), SEEK_SET))
            {
                *error = XM_ERROR_FILEFORM;
                return nullptr;
            }
        }
    }

    int Channels() const override { return mChannels; }
    uint32_t Rate() const override { return mRate; }
    uint64_t LengthFrames() const override { return mFrames; }

    size_t Read(int16_t* out, size_t frames) override
    {
        // Clamped to the frames left, so reading stops at the data end even when other chunks
        // follow it.
        frames = size_t(std::min<uint64_t>(frames, mFrames - mPos));
        size_t samples = frames * size_t(mChannels);
        size_t got = 0;
        if (mBits == 16)
        {
            got = mReader->Read(out, samples * 2) / 2;
        }
        else
        {
            // 8-bit unsigned widened in place from the back.
            uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
            got = mReader->Read(bytes, samples);
            // Going backwards keeps each byte unread until it is used: sample i is written to
            // bytes 2i and 2i+1, which lie at or after byte i. Byte 128 becomes 0 and byte 255
            // becomes 32512.
            for (size_t i = got; i-- > 0;)
                out[i] = int16_t((int(bytes[i]) - 128) << 8);
        }
        // A partial frame at a short read is dropped.
        size_t done = got / size_t(mChannels);
        mPos += done;
        if (done < frames)
            mFrames = mPos; // the file was shorter than its header said
        return done;
    }

    bool SeekFrame(uint64_t frame) override
    {
        // Seeking to mFrames itself is allowed and leaves nothing to read.
        if (frame > mFrames)
            return false;
        uint64_t frameBytes = uint64_t(mChannels * mBits / 8);
        if (!mReader->Seek(int64_t(mDataStart + frame * frameBytes), SEEK_SET))
            return false;
        mPos = frame;
        return true;
    }

private:
    std::unique_ptr<DataReader> mReader;
    int mChannels = 0;
    int mBits = 0;
    uint32_t mRate = 0;
    uint64_t mDataStart = 0;
    uint64_t mFrames = 0;
    uint64_t mPos = 0;
};

// ---- Ogg Vorbis ----------------------------------------------------------------

size_t OggRead(void* ptr, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    // Counts whole items of size bytes, as fread does.
    return static_cast<DataReader*>(source)->Read(ptr, size * count) / size;
}

int OggSeek(void* source, ogg_int64_t offset, int whence)
{
    // 0 on success and -1 on failure, the convention vorbisfile expects.
    return static_cast<DataReader*>(source)->Seek(offset, whence) ? 0 : -1;
}

long OggTell(void* source)
{
    return long(static_cast<DataReader*>(source)->Tell());
}

class VorbisSource : public Source
{
public:
    static std::unique_ptr<Source> Open(std::unique_ptr<DataReader> reader, uint32_t* error)
    {
        std::unique_ptr<VorbisSource> s(new VorbisSource);
        s->mReader = std::move(reader);
        // No close callback: mReader owns the reader, and ov_clear in the destructor body runs
        // before any member is destroyed.
        ov_callbacks cb{OggRead, OggSeek, nullptr, OggTell};
        if (ov_open_callbacks(s->mReader.get(), &s->mFile, nullptr, 0, cb) < 0)
        {
            *error = XM_ERROR_FILEFORM;
            return nullptr;
        }
        // Marked open as soon as vorbisfile accepts the stream, so a layout rejected below still
        // gets ov_clear.
        s->mOpen = true;
        vorbis_info* info = ov_info(&s->mFile, -1);
        if (!info || (info->channels != 1 && info->channels != 2) || !RateOk(uint32_t(info->rate)))
        {
            *error = XM_ERROR_FORMAT;
            return nullptr;
        }
        s->mChannels = info->channels;
        s->mRate = uint32_t(info->rate);
        ogg_int64_t total = ov_pcm_total(&s->mFile, -1);
        // A negative total, such as on an unseekable stream, is taken as length 0.
        s->mFrames = total > 0 ? uint64_t(total) : 0;
        return s;
    }

    ~VorbisSource() override
    {
        if (mOpen)
            ov_clear(&mFile);
    }

    int Channels() const override { return mChannels; }
    uint32_t Rate() const override { return mRate; }
    uint64_t LengthFrames() const override { return mFrames; }

    size_t Read(int16_t* out, size_t frames) override
    {
        size_t frameBytes = size_t(mChannels) * 2;
        size_t want = frames * frameBytes;
        size_t got = 0;
        while (got < want)
        {
            int section = 0;
            // Asked in pieces of at most 64 KiB so the byte count fits the int argument.
            int ask = int(std::min<size_t>(want - got, 1 << 16));
            // Requests little-endian, 16-bit, signed output.
            long n = ov_read(&mFile, reinterpret_cast<char*>(out) + got, ask, 0, 2, 1, &section);
            // A hole is a gap vorbisfile reports and then moves past, so reading just resumes.
            if (n == OV_HOLE)
                continue;
            if (n <= 0)
                break;
            // A chained stream that changes its layout cannot go on here.
            vorbis_info* info = ov_info(&mFile, section);
            if (!info || info->channels != mChannels)
                break;
            got += size_t(n);
        }
        return got / frameBytes;
    }

    bool SeekFrame(uint64_t frame) override { return ov_pcm_seek(&mFile, ogg_int64_t(frame)) == 0; }

private:
    std::unique_ptr<DataReader> mReader;
    OggVorbis_File mFile{};
    bool mOpen = false;
    int mChannels = 0;
    uint32_t mRate = 0;
    uint64_t mFrames = 0;
};

// ---- MPEG audio ------------------------------------------------------------------

mpg123_ssize_t Mp3Read(void* source, void* out, size_t bytes)
{
    return mpg123_ssize_t(static_cast<DataReader*>(source)->Read(out, bytes));
}

off_t Mp3Seek(void* source, off_t offset, int whence)
{
    DataReader* r = static_cast<DataReader*>(source);
    if (!r->Seek(int64_t(offset), whence))
        return -1;
    // mpg123 expects the new absolute offset, or -1 on failure.
    return off_t(r->Tell());
}

class Mp3Source : public Source
{
public:
    static std::unique_ptr<Source> Open(std::unique_ptr<DataReader> reader, uint32_t* error)
    {
        static std::once_flag once;
        // mpg123_init is library-wide, so it runs once even when streams open on several threads.
        std::call_once(once, [] { mpg123_init(); });
        std::unique_ptr<Mp3Source> s(new Mp3Source);
        s->mReader = std::move(reader);
        s->mHandle = mpg123_new(nullptr, nullptr);
        if (!s->mHandle)
        {
            *error = XM_ERROR_MEM;
            return nullptr;
        }
        mpg123_param(s->mHandle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // All output formats are cleared, then signed 16-bit mono or stereo is allowed at every
        // rate the library supports, so decoding always converts to that encoding.
        mpg123_format_none(s->mHandle);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(s->mHandle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        long rate = 0;
        int channels = 0, encoding = 0;
        // I/O goes through the DataReader callbacks; getformat decodes enough to learn the
        // stream's first layout.
        if (mpg123_replace_reader_handle(s->mHandle, Mp3Read, Mp3Seek, nullptr) != MPG123_OK ||
            mpg123_open_handle(s->mHandle, s->mReader.get()) != MPG123_OK ||
            mpg123_getformat(s->mHandle, &rate, &channels, &encoding) != MPG123_OK)
        {
            *error = XM_ERROR_FILEFORM;
            return nullptr;
        }
        if ((channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16 ||
            !RateOk(uint32_t(rate)))
        {
            *error = XM_ERROR_FORMAT;
            return nullptr;
        }
        // Keep this layout for the whole stream.
        mpg123_format_none(s->mHandle);
        mpg123_format(s->mHandle, rate, channels, MPG123_ENC_SIGNED_16);
        s->mChannels = channels;
        s->mRate = uint32_t(rate);
        off_t length = mpg123_length(s->mHandle);
        // Length is in samples per channel, that is frames; a negative result means unknown and
        // becomes 0.
        s->mFrames = length > 0 ? uint64_t(length) : 0;
        return s;
    }

    ~Mp3Source() override
    {
        if (mHandle)
        {
            mpg123_close(mHandle);
            mpg123_delete(mHandle);
        }
    }

    int Channels() const override { return mChannels; }
    uint32_t Rate() const override { return mRate; }
    uint64_t LengthFrames() const override { return mFrames; }

    size_t Read(int16_t* out, size_t frames) override
    {
        size_t frameBytes = size_t(mChannels) * 2;
        size_t want = frames * frameBytes;
        size_t got = 0;
        while (got < want)
        {
            size_t done = 0;
            int r = mpg123_read(mHandle, reinterpret_cast<unsigned char*>(out) + got, want - got,
                                &done);
            // done can be nonzero alongside a non-OK code, so it is counted before the code is
            // checked.
            got += done;
            // A new-format notice only reports; with the layout locked at open, the same format
            // continues.
            if (r == MPG123_NEW_FORMAT)
                continue;
            if (r != MPG123_OK || done == 0)
                break;
        }
        return got / frameBytes;
    }

    bool SeekFrame(uint64_t frame) override
    {
        // The offset is in frames; mpg123_seek returns the new offset or a negative error.
        return mpg123_seek(mHandle, off_t(frame), SEEK_SET) >= 0;
    }

private:
    std::unique_ptr<DataReader> mReader;
    mpg123_handle* mHandle = nullptr;
    int mChannels = 0;
    uint32_t mRate = 0;
    uint64_t mFrames = 0;
};

} // namespace

// ---- DataReader ---------------------------------------------------------------

std::unique_ptr<DataReader> DataReader::FromMemory(const void* data, size_t size)
{
    std::unique_ptr<DataReader> r(new DataReader);
    // The reader keeps its own copy, so it does not depend on the caller's buffer.
    r->mMemory.assign(static_cast<const char*>(data), size);
    r->mSize = size;
    return r;
}

std::unique_ptr<DataReader> DataReader::FromFile(const std::string& path, uint64_t offset,
                                                 uint64_t length)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return nullptr;
    std::unique_ptr<DataReader> r(new DataReader);
    // From here the reader owns f, so each failed return below closes it through the destructor.
    r->mFile = f;
    if (fseeko(f, 0, SEEK_END) != 0)
        return nullptr;
    off_t end = ftello(f);
    if (end < 0 || offset > uint64_t(end))
        return nullptr;
    uint64_t avail = uint64_t(end) - offset;
    r->mStart = offset;
    // Length 0 means up to the file end, and a longer length is cut to what exists: a 1000-byte
    // file at offset 200 gives a window of 800.
    r->mSize = length == 0 ? avail : std::min(length, avail);
    if (fseeko(f, off_t(offset), SEEK_SET) != 0)
        return nullptr;
    return r;
}

DataReader::~DataReader()
{
    if (mFile)
        std::fclose(mFile);
}

size_t DataReader::Read(void* out, size_t bytes)
{
    // Clamped to the window, so a file reader stops at its length even when the file goes on.
    bytes = size_t(std::min<uint64_t>(bytes, mSize - mPos));
    if (bytes == 0)
        return 0;
    size_t got = bytes;
    if (mFile)
        got = std::fread(out, 1, bytes, mFile);
    else
        std::memcpy(out, mMemory.data() + mPos, bytes);
    mPos += got;
    return got;
}

bool DataReader::Seek(int64_t offset, int whence)
{
    // Positions are window-relative; file readers add mStart when they move the real file
    // position.
    int64_t base = whence == SEEK_CUR ? int64_t(mPos) : whence == SEEK_END ? int64_t(mSize) : 0;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return false;
    int64_t target = base + offset;
    // Seeking exactly to the window end is allowed.
    if (target < 0 || uint64_t(target) > mSize)
        return false;
    if (mFile && fseeko(mFile, off_t(mStart + uint64_t(target)), SEEK_SET) != 0)
        return false;
    mPos = uint64_t(target);
    return true;
}

bool DataReader::ReadAll(std::string& out)
{
    // Rewinds first, so the whole window is returned whatever was read before; windows over 1 GiB
    // are refused.
    if (mSize > kMaxSampleBytes || !Seek(0, SEEK_SET))
        return false;
    out.resize(size_t(mSize));
    return Read(&out[0], out.size()) == out.size();
}

// ---- streams -------------------------------------------------------------------

std::unique_ptr<Source> OpenStream(std::unique_ptr<DataReader> reader, uint32_t* error)
{
    uint8_t magic[12] = {};
    size_t n = reader->Read(magic, sizeof magic);
    // Rewound so the chosen decoder sees the data from its start.
    reader->Seek(0, SEEK_SET);
    if (n == 12 && std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0)
        return WavSource::Open(std::move(reader), error);
    if (n >= 4 && std::memcmp(magic, "OggS", 4) == 0)
        return VorbisSource::Open(std::move(reader), error);
    // Anything not recognised goes to mpg123, which reports a file error when it cannot parse it.
    return Mp3Source::Open(std::move(reader), error);
}

std::shared_ptr<SampleData> DecodeWhole(std::unique_ptr<DataReader> reader, uint32_t* error)
{
    std::unique_ptr<Source> src = OpenStream(std::move(reader), error);
    if (!src)
        return nullptr;
    auto data = std::make_shared<SampleData>();
    data->channels = src->Channels();
    data->rate = int(src->Rate());
    data->bits = 16;
    data->mode = XMA_16BITS | (data->channels == 1 ? XMA_MONO : XMA_STEREO) | XMA_LOOP_OFF;
    const size_t frameBytes = data->FrameBytes();
    // Decoded in pieces of 8192 frames.
    std::vector<int16_t> chunk(size_t(8192) * size_t(data->channels));
    for (;;)
    {
        size_t got = src->Read(chunk.data(), 8192);
        if (got == 0)
            break;
        // Checked before each append, so the stored bytes stay within the 1 GiB cap.
        if (data->bytes.size() + got * frameBytes > kMaxSampleBytes)
        {
            *error = XM_ERROR_MEM;
            return nullptr;
        }
        const uint8_t* p = reinterpret_cast<const uint8_t*>(chunk.data());
        data->bytes.insert(data->bytes.end(), p, p + got * frameBytes);
    }
    // A stream that decodes to no frames is an error rather than an empty sample.
    if (data->bytes.empty())
    {
        *error = XM_ERROR_DECODE;
        return nullptr;
    }
    return data;
}

// ---- modules -------------------------------------------------------------------

std::unique_ptr<ModuleSource> ModuleSource::Create(const std::string& bytes, uint32_t rate,
                                                   uint32_t* error)
{
    int err = 0;
    openmpt_module* mod = openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
        nullptr, &err, nullptr, nullptr);
    if (!mod)
    {
        *error = err == OPENMPT_ERROR_OUT_OF_MEMORY ? XM_ERROR_MEM : XM_ERROR_FILEFORM;
        return nullptr;
    }
    // No random dither: the same module must render the same samples every time.
    openmpt_module_ctl_set_integer(mod, "dither", 0);
    std::unique_ptr<ModuleSource> s(new ModuleSource);
    s->mModule = mod;
    s->mRate = rate;
    return s;
}

ModuleSource::~ModuleSource()
{
    openmpt_module_destroy(mModule);
}

size_t ModuleSource::Read(int16_t* out, size_t frames)
{
    // Renders interleaved stereo at mRate and returns the frames rendered, which is 0 once the
    // song has ended.
    return openmpt_module_read_interleaved_stereo(mModule, int32_t(mRate), frames, out);
}

bool ModuleSource::SeekFrame(uint64_t frame)
{
    // Frames become seconds at the render rate, so frame 88200 at 44100 Hz is 2.0 s; success is
    // reported whatever position results.
    openmpt_module_set_position_seconds(mModule, double(frame) / mRate);
    return true;
}

uint64_t ModuleSource::LengthFrames() const
{
    double seconds = openmpt_module_get_duration_seconds(mModule);
    // Duration times rate, truncated: 3.5 s at 44100 Hz gives 154350 frames.
    return seconds > 0 ? uint64_t(seconds * mRate) : 0;
}

void ModuleSource::SetLoop(bool loop)
{
    // Repeat count -1 repeats forever; 0 plays the song once.
    openmpt_module_set_repeat_count(mModule, loop ? -1 : 0);
}

void ModuleSource::SetRamp(bool ramp)
{
    // -1 selects the library's default ramping strength, 0 turns ramping off.
    openmpt_module_set_render_param(mModule, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH,
                                    ramp ? -1 : 0);
}

void ModuleSource::SetAmplify(uint32_t amplify)
{
    // Amplify 50 is unity: the gain is 2000 times log10(amplify / 50) millibels, so 100 gives 602
    // mB, about double amplitude, 25 gives -602 mB, and 0 is -10000 mB.
    int32_t millibel =
        amplify == 0 ? -10000 : int32_t(std::lround(2000.0 * std::log10(amplify / 50.0)));
    openmpt_module_set_render_param(mModule, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, millibel);
}

bool ModuleSource::SetOrderRow(int order, int row)
{
    // The order must index the order list; the row only has to be non-negative.
    if (order < 0 || order >= openmpt_module_get_num_orders(mModule) || row < 0)
        return false;
    openmpt_module_set_position_order_row(mModule, order, row);
    return true;
}

int ModuleSource::Order() const
{
    return openmpt_module_get_current_order(mModule);
}

int ModuleSource::Row() const
{
    return openmpt_module_get_current_row(mModule);
}

// ---- samples -------------------------------------------------------------------

size_t SampleSource::Read(int16_t* out, size_t frames)
{
    const SampleData& d = *mData;
    const uint32_t total = d.Frames();
    // The loop is clamped into the sample: a start past the end becomes the end, length 0 means
    // loop to the end, and an empty or reversed range also ends at the last frame.
    uint32_t loopStart = std::min(d.loopStart, total);
    uint32_t loopEnd = d.loopLength ? std::min(total, loopStart + d.loopLength) : total;
    if (loopEnd <= loopStart)
        loopEnd = total;
    size_t done = 0;
    while (done < frames)
    {
        // Without the loop flag the sample plays to its last frame even when loop points are set.
        uint32_t end = mLoop ? loopEnd : total;
        if (mPos >= end)
        {
            // A loop that still spans nothing, such as one starting at the last frame of 1000,
            // stops playback rather than spinning.
            if (!mLoop || loopEnd <= loopStart)
                break;
            mPos = loopStart;
        }
        size_t n = std::min<size_t>(frames - done, end - mPos);
        size_t samples = n * size_t(d.channels);
        int16_t* dst = out + done * size_t(d.channels);
        if (d.bits == 16)
            std::memcpy(dst, d.bytes.data() + size_t(mPos) * d.FrameBytes(), samples * 2);
        else
        {
            const uint8_t* src = d.bytes.data() + size_t(mPos) * d.FrameBytes();
            for (size_t i = 0; i < samples; ++i)
                dst[i] = int16_t((int(src[i]) - 128) << 8);
        }
        mPos += uint32_t(n);
        done += n;
    }
    return done;
}

bool SampleSource::SeekFrame(uint64_t frame)
{
    // Seeking to the frame count itself is allowed; Read then yields nothing unless looping sends
    // it back to the loop start.
    if (frame > mData->Frames())
        return false;
    mPos = uint32_t(frame);
    return true;
}

} // namespace xemusic
