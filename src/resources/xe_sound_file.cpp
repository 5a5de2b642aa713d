/*
 * Reads WAV, Ogg Vorbis and AU files through the archive layer into a shared PcmData block, and
 * decodes mu-law samples. Each reader first clears pcm and error, then returns NotFound when the
 * file cannot be opened, Invalid through the Refusal helper, which names the file and drops any
 * partial samples, Stale when a cached WAV's source has changed, or Ok with the samples. InFile
 * wraps the archive calls for the WAV and AU readers, while the Ogg reader hands the file to
 * libvorbisfile through callbacks. Sizes are checked against kMaxSoundBytes and blocks are
 * allocated through AllocPcm, so an oversized header gives a refusal rather than an exception.
 */
#include "resources/xe_sound_file.h"

#include "resources/xe_pak.h"
#include "resources/xe_sound_cache.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace FrameworkX
{

namespace
{

// A file opened through the archive layer, closed on every path.
class InFile
{
public:
    // The size comes from seeking to the end; if that seek fails or tells a negative position,
    // Size stays 0 and later bounds checks treat the file as empty.
    explicit InFile(const std::string& path) : mFile(ArchiveOpen(path))
    {
        if (!mFile)
            return;
        if (ArchiveSeek(mFile, 0, SEEK_END) == 0)
        {
            long end = ArchiveTell(mFile);
            mSize = end > 0 ? uint64_t(end) : 0;
        }
        ArchiveSeek(mFile, 0, SEEK_SET);
    }
    ~InFile()
    {
        if (mFile)
            ArchiveClose(mFile);
    }
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;

    bool IsOpen() const { return mFile != nullptr; }
    uint64_t Size() const { return mSize; }
    uint64_t Pos() const
    {
        long p = ArchiveTell(mFile);
        return p > 0 ? uint64_t(p) : 0;
    }
    bool Seek(uint64_t pos)
    {
        // Positions beyond LONG_MAX cannot be passed to ArchiveSeek and are refused rather than
        // truncated.
        return pos <= uint64_t(LONG_MAX) && ArchiveSeek(mFile, long(pos), SEEK_SET) == 0;
    }

    bool Read(void* out, size_t n)
    {
        uint8_t* p = static_cast<uint8_t*>(out);
        while (n > 0)
        {
            // ArchiveRead takes an int count, so reads go in pieces of at most 1 GiB; a short read
            // just continues, and only a read of nothing or an error fails.
            int chunk = int(std::min<size_t>(n, 1 << 30));
            int got = ArchiveRead(p, 1, chunk, mFile);
            if (got <= 0)
                return false;
            p += got;
            n -= size_t(got);
        }
        return true;
    }

    bool ReadU16(uint16_t& v)
    {
        uint8_t b[2];
        if (!Read(b, 2))
            return false;
        // Bytes are assembled one by one, so the little-endian and big-endian fields decode the
        // same on any host.
        v = uint16_t(b[0] | (b[1] << 8));
        return true;
    }
    bool ReadU32(uint32_t& v)
    {
        uint8_t b[4];
        if (!Read(b, 4))
            return false;
        v = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
            (uint32_t(b[3]) << 24);
        return true;
    }
    bool ReadU32BE(uint32_t& v)
    {
        uint8_t b[4];
        if (!Read(b, 4))
            return false;
        v = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) |
            uint32_t(b[3]);
        return true;
    }

private:
    PakFile* mFile;
    uint64_t mSize = 0;
};

// Printable ASCII only; the WAV reader uses it to recognise a chunk id after a possible pad byte.
bool IsChunkId(const char* id)
{
    for (int i = 0; i < 4; ++i)
        if (id[i] < 0x20 || id[i] > 0x7E)
            return false;
    return true;
}

std::string FormatText(unsigned channels, unsigned bits, unsigned rate)
{
    return std::to_string(channels) + " channels, " + std::to_string(bits) + " bits, " +
           std::to_string(rate) + " Hz";
}

// Allocates the PCM block, turning an allocation failure into a refusal.
bool AllocPcm(std::shared_ptr<platform::PcmData>& pcm, const platform::WaveFormat& format,
              size_t bytes)
{
    try
    {
        // Both make_shared and resize may throw bad_alloc; either leaves pcm empty and returns
        // false.
        pcm = std::make_shared<platform::PcmData>();
        pcm->format = format;
        pcm->bytes.resize(bytes);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        pcm.reset();
        return false;
    }
}

SoundRead CannotOpen(const std::string& path, std::string& error)
{
    error = "Cannot open sound file '" + path + "'";
    return SoundRead::NotFound;
}

// The refusal of a file that is not a good file of its kind: names the file
// and drops any samples read so far.
auto Refusal(const char* kind, const std::string& path, std::shared_ptr<platform::PcmData>& pcm,
             std::string& error)
{
    // The lambda holds references to path, pcm and error, so it may only be called while the
    // reader that made it is running.
    return [kind, &path, &pcm, &error](const std::string& why)
    {
        error = std::string("Bad ") + kind + " file '" + path + "': " + why;
        pcm.reset();
        return SoundRead::Invalid;
    };
}

} // namespace

int16_t MuLawToLinear(uint8_t b)
{
    // The high bit picks the sign; the inverted low seven bits give a 3-bit exponent and 4-bit
    // mantissa. Traced: 0xFF gives t = 0 and 0; 0x80 gives t = 127, e = 7, m = 15 and +31616; 0x00
    // gives -31616.
    int sign = b >= 0x80 ? 1 : -1;
    int t = 255 - (b | 0x80);
    int e = t >> 4;
    int m = t & 15;
    int magnitude = ((8 * m + 128) << e) - 128;
    return int16_t(sign * magnitude);
}

SoundRead ReadWavFile(const std::string& path, std::shared_ptr<platform::PcmData>& pcm,
                      std::string& error)
{
    pcm.reset();
    error.clear();
    InFile f(path);
    if (!f.IsOpen())
        return CannotOpen(path, error);
    auto bad = Refusal("WAV", path, pcm, error);

    char riff[4], wave[4];
    uint32_t riffSize;
    if (!f.Read(riff, 4) || !f.ReadU32(riffSize) || !f.Read(wave, 4))
        return bad("too short for a RIFF header");
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(wave, "WAVE", 4) != 0)
        return bad("not a RIFF/WAVE file");

    // Used when a "data" chunk comes before any "fmt " chunk.
    uint16_t channels = 1, bits = 16;
    uint32_t rate = 22050;
    uint8_t key = 0;
    if (f.Pos() >= f.Size())
        return bad("no chunks");
    for (;;)
    {
        char id[4];
        uint32_t size;
        if (!f.Read(id, 4) || !f.ReadU32(size))
            return bad("chunk header cut short");
        // The next chunk is sought at body + size whatever the branch below read, so fields of
        // "fmt " beyond its first 16 bytes are skipped.
        const uint64_t body = f.Pos();
        if (std::memcmp(id, "fmt ", 4) == 0)
        {
            uint16_t tag, blockAlign;
            uint32_t byteRate;
            if (size < 16)
                return bad("\"fmt \" chunk of " + std::to_string(size) + " bytes is too short");
            if (!f.ReadU16(tag) || !f.ReadU16(channels) || !f.ReadU32(rate) ||
                !f.ReadU32(byteRate) || !f.ReadU16(blockAlign) || !f.ReadU16(bits))
                return bad("\"fmt \" chunk cut short");
            if (tag != platform::WAVE_FORMAT_PCM)
                return bad("format tag " + std::to_string(tag) + " is not PCM");
        }
        else if (std::memcmp(id, "dep ", 4) == 0)
        {
            // The source this cached copy was converted from, and its time.
            uint16_t n;
            char name[255];
            uint32_t low, high;
            if (!f.ReadU16(n))
                return bad("\"dep \" chunk cut short");
            // The writer refuses paths over 255 bytes, so a longer one is reported as Stale and
            // the search moves on to the source.
            if (n > sizeof(name))
            {
                error = "Cached sound '" + path + "' names a source too long to check";
                return SoundRead::Stale;
            }
            if (!f.Read(name, n) || !f.ReadU32(low) || !f.ReadU32(high))
                return bad("\"dep \" chunk cut short");
            uint64_t now = 0;
            SourceFileTime(std::string(name, n), now);
            // A source that is no longer found reads 0 here and mismatches any stored non-zero
            // time.
            if (now != ((uint64_t(high) << 32) | low))
            {
                error = "Cached sound '" + path + "' is older than its source '" +
                        std::string(name, n) + "'";
                return SoundRead::Stale;
            }
        }
        else if (std::memcmp(id, "xor ", 4) == 0)
        {
            // Only the first body byte is the key; any rest is skipped by the seek below.
            if (size < 1 || !f.Read(&key, 1))
                return bad("\"xor \" chunk cut short");
        }
        else if (std::memcmp(id, "data", 4) == 0)
        {
            // The format comes from the last "fmt " chunk seen, or from the defaults above.
            platform::WaveFormat format = platform::MakePcmFormat(channels, rate, bits);
            if (!platform::IsPlayableFormat(format))
                return bad("unsupported format (" + FormatText(channels, bits, rate) + ")");
            if (size == 0)
                return bad("no sound data");
            // Compared as size > Size - body so that body + size cannot overflow; a 1000-byte file
            // with body 44 allows at most 956 data bytes.
            if (size > f.Size() - body)
                return bad("\"data\" chunk cut short: " + std::to_string(f.Size() - body) + " of " +
                           std::to_string(size) + " bytes");
            // The limit is tested before allocating, so an oversized claim is refused without
            // trying to reserve it.
            if (size > kMaxSoundBytes || !AllocPcm(pcm, format, size))
                return bad("sound too long (" + std::to_string(size) + " bytes)");
            if (!f.Read(pcm->bytes.data(), size))
                return bad("read error in the \"data\" chunk");
            // Undoes the cache writer's scrambling with the recorded key; a file without an "xor "
            // chunk is read as it stands.
            if (key)
                for (uint8_t& b : pcm->bytes)
                    b ^= key;
            // Anything after the "data" chunk is never read.
            return SoundRead::Ok;
        }

        uint64_t next = body + size;
        // A chunk reaching the end of the file leaves no room for a "data" chunk after it.
        if (next >= f.Size())
            return bad("no \"data\" chunk");
        if (size % 2 == 1)
        {
            // Writers that pad odd chunks leave a zero byte before the next id.
            char peek[5];
            // The pad byte is skipped only when it is 0 and followed by a printable id, so padded
            // and unpadded writers both work; a 3-byte chunk with body at 100 gives next 103,
            // moved to 104 when byte 103 is 0 and bytes 104 to 107 form an id.
            if (f.Seek(next) && next + 5 <= f.Size() && f.Read(peek, 5) && peek[0] == 0 &&
                IsChunkId(peek + 1))
                ++next;
        }
        // Also returns to next after a 5-byte peek that did not find a pad.
        if (!f.Seek(next))
            return bad("cannot seek to offset " + std::to_string(next));
    }
}

// ---------------------------------------------------------------------------

namespace
{

size_t OggRead(void* ptr, size_t size, size_t count, void* source)
{
    if (size == 0 || count == 0)
        return 0;
    // Caps the element count so size * count fits the int that ArchiveRead takes; vorbisfile calls
    // again for the rest.
    size_t want = std::min<size_t>(count, size_t(INT_MAX) / size);
    int got = ArchiveRead(ptr, int(size), int(want), static_cast<PakFile*>(source));
    return got > 0 ? size_t(got) : 0;
}

int OggSeek(void* source, ogg_int64_t offset, int origin)
{
    // Offsets outside long are refused with -1, which vorbisfile takes as a failed seek.
    if (offset > LONG_MAX || offset < LONG_MIN)
        return -1;
    return ArchiveSeek(static_cast<PakFile*>(source), long(offset), origin) == 0 ? 0 : -1;
}

int OggClose(void* source)
{
    return ArchiveClose(static_cast<PakFile*>(source));
}

long OggTell(void* source)
{
    return ArchiveTell(static_cast<PakFile*>(source));
}

} // namespace

SoundRead ReadOggFile(const std::string& path, std::shared_ptr<platform::PcmData>& pcm,
                      std::string& error)
{
    pcm.reset();
    error.clear();
    PakFile* file = ArchiveOpen(path);
    if (!file)
        return CannotOpen(path, error);
    auto bad = Refusal("Ogg Vorbis", path, pcm, error);

    OggVorbis_File vf;
    ov_callbacks callbacks{OggRead, OggSeek, OggClose, OggTell};
    // On failure vorbisfile does not take the file over, so it is closed here; after success
    // ov_clear closes it through OggClose.
    if (ov_open_callbacks(file, &vf, nullptr, 0, callbacks) < 0)
    {
        ArchiveClose(file);
        return bad("not an Ogg Vorbis stream");
    }
    // From here ov_clear closes the file.
    struct Clear
    {
        // Runs ov_clear on every return below, the refusals included.
        OggVorbis_File* vf;
        ~Clear() { ov_clear(vf); }
    } clear{&vf};

    vorbis_info* info = ov_info(&vf, -1);
    if (!info)
        return bad("no stream information");
    const int channels = info->channels;
    const long rate = info->rate;
    // channels and rate are clamped only so that MakePcmFormat gets in-range values; anything but
    // 1 or 2 channels, or an unplayable format, is refused on the next line.
    platform::WaveFormat format = platform::MakePcmFormat(uint16_t(std::clamp(channels, 0, 0xFFFF)),
                                                          uint32_t(std::max(rate, 0L)), 16);
    if (channels < 1 || channels > 2 || !platform::IsPlayableFormat(format))
        return bad("unsupported format (" + FormatText(unsigned(channels), 16, unsigned(rate)) +
                   ")");
    const ogg_int64_t frames = ov_pcm_total(&vf, -1);
    if (frames <= 0)
        return bad("no samples");
    // Checked by division so that frames * blockAlign cannot overflow before the comparison.
    if (uint64_t(frames) > kMaxSoundBytes / format.blockAlign)
        return bad("sound too long (" + std::to_string(frames) + " sample frames)");
    const size_t total = size_t(frames) * format.blockAlign;

    // Grow as samples arrive rather than trusting the length the file claims.
    if (!AllocPcm(pcm, format, std::min<size_t>(total, size_t(1) << 22)))
        return bad("out of memory");
    std::vector<uint8_t>& out = pcm->bytes;
    size_t got = 0;
    int current = -1;
    // The block starts at no more than 4 MiB and doubles up to total: for total 10 MiB it grows 4,
    // 8, then 10 MiB, so memory follows the data that really arrives.
    while (got < total)
    {
        if (got == out.size())
        {
            try
            {
                out.resize(std::min(total, out.size() * 2));
            }
            catch (const std::bad_alloc&)
            {
                return bad("out of memory");
            }
        }
        // At most 1 MiB per call keeps the length within int; ov_read is asked for little-endian,
        // 16-bit signed samples, matching the format above.
        int want = int(std::min<size_t>(out.size() - got, 1 << 20));
        int stream = 0;
        long n = ov_read(&vf, reinterpret_cast<char*>(out.data() + got), want, 0, 2, 1, &stream);
        // End of stream or any ov_read error (a negative value) stops decoding; a short result is
        // refused after the loop.
        if (n <= 0)
            break;
        // current starts at -1, so the first link is checked too.
        if (stream != current)
        {
            // Chained streams must keep the one format of the buffer.
            vorbis_info* link = ov_info(&vf, stream);
            if (!link || link->channels != channels || link->rate != rate)
                return bad("the format changes between chained streams");
            current = stream;
        }
        got += size_t(n);
    }
    if (got != total)
        return bad("decoding stopped after " + std::to_string(got) + " of " +
                   std::to_string(total) + " bytes");
    return SoundRead::Ok;
}

// ---------------------------------------------------------------------------

SoundRead ReadAuFile(const std::string& path, std::shared_ptr<platform::PcmData>& pcm,
                     std::string& error)
{
    pcm.reset();
    error.clear();
    InFile f(path);
    if (!f.IsOpen())
        return CannotOpen(path, error);
    auto bad = Refusal("AU", path, pcm, error);

    char magic[4];
    uint32_t offset, size, encoding, rate, channels;
    // The 24-byte AU header is six big-endian fields: magic, data offset, data size, encoding,
    // rate and channels.
    if (!f.Read(magic, 4) || !f.ReadU32BE(offset) || !f.ReadU32BE(size) || !f.ReadU32BE(encoding) ||
        !f.ReadU32BE(rate) || !f.ReadU32BE(channels))
        return bad("too short for an AU header");
    if (std::memcmp(magic, ".snd", 4) != 0)
        return bad("not an AU file");
    uint16_t bits;
    // Encoding 1 is mu-law, widened to 16-bit PCM; encoding 2 is 8-bit linear.
    if (encoding == 1)
        bits = 16; // mu-law, decoded
    else if (encoding == 2)
        bits = 8;
    else
        return bad("encoding " + std::to_string(encoding) + " is not supported");
    platform::WaveFormat format =
        platform::MakePcmFormat(uint16_t(std::min<uint32_t>(channels, 0xFFFF)), rate, bits);
    // The unclamped channels is tested here, so a count above 0xFFFF cannot pass as a clamped one.
    if (!platform::IsPlayableFormat(format) || channels > 2)
        return bad("unsupported format (" + FormatText(channels, bits, rate) + ")");
    // The data may not start inside the 24-byte header or past the end of the file.
    if (offset < 24 || offset > f.Size())
        return bad("data offset " + std::to_string(offset) + " lies outside the file");
    const uint64_t left = f.Size() - offset;
    if (size == 0xFFFFFFFFu) // "unknown": the data runs to the end of the file
        size = uint32_t(std::min<uint64_t>(left, 0xFFFFFFFEu));
    if (size == 0)
        return bad("no sound data");
    if (size > left)
        return bad("data cut short: " + std::to_string(left) + " of " + std::to_string(size) +
                   " bytes");
    // A stereo stream may end in half a frame; sounds hold whole frames only.
    size -= size % channels;
    // Both encodings use one byte per sample, so trimming leaves whole frames: stereo 1001 bytes
    // become 1000, and one byte of stereo becomes 0 and is refused.
    if (size == 0)
        return bad("less than one sample frame of data");
    // Mu-law doubles the size, so 1000 input bytes give 2000 output bytes; 8-bit stays at 1000.
    const size_t outBytes = size_t(size) * bits / 8;
    if (outBytes > kMaxSoundBytes || !AllocPcm(pcm, format, outBytes))
        return bad("sound too long (" + std::to_string(size) + " bytes)");
    // The encoded bytes need their own buffer, since mu-law output is twice their size.
    std::vector<uint8_t> raw;
    try
    {
        raw.resize(size);
    }
    catch (const std::bad_alloc&)
    {
        return bad("out of memory");
    }
    if (!f.Seek(offset) || !f.Read(raw.data(), size))
        return bad("read error in the sound data");

    if (encoding == 2)
    {
        // AU's 8-bit samples are signed; PCM's are unsigned around 128.
        for (size_t i = 0; i < raw.size(); ++i)
            pcm->bytes[i] = uint8_t(raw[i] ^ 0x80);
    }
    else
    {
        // Input byte i becomes the 16-bit sample at output bytes 2i and 2i + 1.
        for (size_t i = 0; i < raw.size(); ++i)
        {
            int16_t s = MuLawToLinear(raw[i]);
            std::memcpy(&pcm->bytes[2 * i], &s, 2); // little-endian host
        }
    }
    return SoundRead::Ok;
}

} // namespace FrameworkX
