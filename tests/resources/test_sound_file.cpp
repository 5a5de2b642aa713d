/*
 * Tests the sound loaders, which read WAV, AU and Ogg Vorbis files into PcmData, and the cache of
 * converted sounds, which is written, read back and judged stale. Helpers at the top build inputs
 * byte by byte: RIFF chunks, a fmt chunk, AU headers, 16-bit sine samples and encoded Ogg. Each
 * case therefore states exactly what the reader sees. The reader tests write a file into a
 * temporary folder and call ReadWavFile, ReadAuFile or ReadOggFile. They then check the SoundRead
 * result, the format and the bytes, or that the error names both the path and the reason. The
 * cache tests go through LoadSoundFile, CachedSoundPath and SourceFileTime with the current folder
 * switched by InFolder, and the last test takes its source from a mounted pak archive.
 */
#include "platform/files.h"
#include "resources/xe_pak.h"
#include "resources/xe_scramble.h"
#include "resources/xe_sound_cache.h"
#include "resources/xe_sound_file.h"

#include "../fixtures/music_fixtures.h"
#include "../support/xe_bytes.h"
#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace FrameworkX;
using platform::PcmData;

namespace
{

using xetest::U16;
using xetest::U32;
using xetest::U32BE;

// Builds one RIFF chunk from the four-byte id, the body length as a 32-bit value from U32, and
// then the body. No pad byte is added, so an odd-sized body stays odd.
std::string Chunk(const std::string& id, const std::string& body)
{
    return id + U32(uint32_t(body.size())) + body;
}

std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    // Bytes per sample frame. For 2 channels of 16 bits this is 4, which gives a byte rate of
    // 44100 * 4 = 176400 at 44100 Hz. The 16-byte body makes the whole chunk 24 bytes.
    uint16_t align = uint16_t(channels * bits / 8);
    return Chunk("fmt ",
                 U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits));
}

std::string Riff(const std::string& chunks)
{
    // The RIFF size counts the "WAVE" tag plus every chunk, which is the file length minus the
    // 8-byte RIFF header.
    return "RIFF" + U32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

std::string Samples16(const std::vector<int16_t>& s)
{
    // Copies the samples in host byte order, the same order the tests use when they memcpy samples
    // back out of PcmData.
    std::string out(s.size() * 2, '\0');
    std::memcpy(&out[0], s.data(), out.size());
    return out;
}

std::string Bytes(const PcmData& pcm)
{
    // Gives the PCM bytes as a string, so whole buffers compare with EXPECT_EQ and print on
    // failure.
    return std::string(pcm.bytes.begin(), pcm.bytes.end());
}

// One second or less of a sine, 16-bit.
std::vector<int16_t> Sine(int frames, int channels, int rate, double hz)
{
    // Samples are interleaved frame by frame, and each channel is shifted by c radians so the
    // channels differ. For example, 11025 frames at 22050 Hz are half a second.
    std::vector<int16_t> s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.push_back(int16_t(std::lround(10000 * std::sin(2 * M_PI * hz * i / rate + c))));
    return s;
}

// An Ogg Vorbis file of the given samples, at a higher quality than the music fixtures'.
std::string EncodeOgg(const std::vector<int16_t>& samples, int channels, int rate)
{
    // The quality of 0.6 is passed on to the fixture's encoder. An empty result is recorded as a
    // test failure but is still returned to the caller.
    std::string ogg = musictest::EncodeOgg(samples, channels, rate, 0.6f, 7);
    EXPECT_FALSE(ogg.empty()) << "libvorbisenc refused " << channels << " channels at " << rate;
    return ogg;
}

std::string Au(uint32_t encoding, uint32_t channels, const std::string& data,
               uint32_t size = 0xFFFFFFFE, uint32_t offset = 24)
{
    // Header fields are big-endian: magic, data offset, data size, encoding, a fixed rate of 8000
    // Hz and the channel count. The default size of 0xFFFFFFFE means "use the data's real length";
    // any other size, including 0xFFFFFFFF, is written as given.
    std::string h = ".snd" + U32BE(offset) +
                    U32BE(size == 0xFFFFFFFE ? uint32_t(data.size()) : size) + U32BE(encoding) +
                    U32BE(8000) + U32BE(channels);
    // Pads the 24-byte header with zeros up to offset, so an offset of 32 puts 8 zero bytes before
    // the data.
    h.resize(offset, '\0');
    return h + data;
}

void SetTime(const std::string& path, int64_t secondsFromNow)
{
    namespace fs = std::filesystem;
    // Moves the file's modification time relative to now. The tests move sources into the past, so
    // a cache goes stale on any change of time, not only a newer one.
    fs::last_write_time(path,
                        fs::file_time_type::clock::now() + std::chrono::seconds(secondsFromNow));
}

// The current folder is where sound names are looked up.
class InFolder
{
public:
    // Saves the current folder before switching, so the destructor can restore it, also when an
    // ASSERT leaves the test early.
    explicit InFolder(const std::string& dir) : mOld(platform::CurrentDirectory())
    {
        platform::SetCurrentDirectory(dir);
    }
    ~InFolder() { platform::SetCurrentDirectory(mOld); }

private:
    std::string mOld;
};

// ---------------------------------------------------------------------------

TEST(SoundFile, WavChunks)
{
    // 8 bytes: two 16-bit stereo frames, or four mono ones.
    const std::string pcm16 = Samples16({100, -100, 200, -200});
    // Each case gives the file bytes and what the reader must return. With no fmt chunk the reader
    // falls back to mono 22050 Hz 16-bit, and an 18-byte fmt body is accepted. The byte of an "xor
    // " chunk is XORed into each data byte, so 0x8F and 0x0F with 0x0F give 0x80 and 0x00. Partial
    // frames are dropped: 11 bytes of 16-bit stereo keep 8, and 3 bytes of 8-bit stereo keep 2.
    struct Case
    {
        const char* name;
        std::string bytes;
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        std::string data;
    } cases[] = {
        {"plain", Riff(Fmt(1, 2, 44100, 16) + Chunk("data", pcm16)), 2, 44100, 16, pcm16},
        {"8-bit", Riff(Fmt(1, 1, 11025, 8) + Chunk("data", "\x80\x90\x70")), 1, 11025, 8,
         "\x80\x90\x70"},
        // Odd-sized chunks follow each other without a pad byte...
        {"odd chunk, no pad",
         Riff(Fmt(1, 1, 8000, 16) + Chunk("LIST", "abc") + Chunk("data", pcm16)), 1, 8000, 16,
         pcm16},
        // ...and the zero pad byte other writers add is recognised too.
        {"odd chunk, padded",
         Riff(Fmt(1, 1, 8000, 16) + Chunk("LIST", "abc") + std::string(1, '\0') +
              Chunk("data", pcm16)),
         1, 8000, 16, pcm16},
        {"data before fmt", Riff(Chunk("data", pcm16)), 1, 22050, 16, pcm16},
        {"long fmt",
         Riff(Chunk("fmt ", U16(1) + U16(1) + U32(48000) + U32(96000) + U16(2) + U16(16) + U16(0)) +
              Chunk("data", pcm16)),
         1, 48000, 16, pcm16},
        {"scrambled", Riff(Fmt(1, 1, 8000, 8) + Chunk("xor ", "\x0F") + Chunk("data", "\x8F\x0F")),
         1, 8000, 8, std::string("\x80\x00", 2)},
        // A sound buffer takes whole frames only: the partial one at the end goes.
        {"partial 16-bit stereo frame", Riff(Fmt(1, 2, 44100, 16) + Chunk("data", pcm16 + "xyz")),
         2, 44100, 16, pcm16},
        {"partial 8-bit stereo frame", Riff(Fmt(1, 2, 8000, 8) + Chunk("data", "\x80\x90\x70")), 2,
         8000, 8, "\x80\x90"},
    };
    xetest::TempDir dir;
    // Each case rewrites the same file, so one TempDir serves the whole table.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = dir / "s.wav";
        ASSERT_TRUE(xetest::WriteFileBytes(path, c.bytes));
        std::shared_ptr<PcmData> pcm;
        std::string error;
        // ASSERT ends this case on failure, because pcm would be null in the checks below.
        ASSERT_EQ(ReadWavFile(path, pcm, error), SoundRead::Ok) << error;
        EXPECT_EQ(pcm->format.channels, c.channels);
        EXPECT_EQ(pcm->format.samplesPerSec, c.rate);
        EXPECT_EQ(pcm->format.bitsPerSample, c.bits);
        // blockAlign must equal channels * bits / 8 in every case, including the one with no fmt
        // chunk.
        EXPECT_EQ(pcm->format.blockAlign, c.channels * c.bits / 8);
        EXPECT_EQ(Bytes(*pcm), c.data);
    }
}

TEST(SoundFile, WavRefusalsNameTheFile)
{
    const std::string pcm16 = Samples16({1, 2, 3, 4});
    // Each case pairs a bad file with a phrase the error must contain. The "huge data" size of
    // 0xFFFFFFF0 must still be reported as cut short. Chunk ids with unprintable bytes are shown
    // with '?' in place of those bytes.
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"float samples", Riff(Fmt(3, 1, 44100, 32) + Chunk("data", pcm16)), "format tag 3"},
        {"24-bit", Riff(Fmt(1, 1, 44100, 24) + Chunk("data", pcm16)), "24 bits"},
        {"3 channels", Riff(Fmt(1, 3, 44100, 16) + Chunk("data", pcm16)), "3 channels"},
        {"no data", Riff(Fmt(1, 1, 44100, 16) + Chunk("LIST", "abcd")), "no \"data\""},
        {"truncated data", Riff(Fmt(1, 1, 44100, 16)) + "data" + U32(1000) + pcm16, "cut short"},
        {"huge data", Riff(Fmt(1, 1, 44100, 16)) + "data" + U32(0xFFFFFFF0u) + pcm16, "cut short"},
        {"empty data", Riff(Fmt(1, 1, 44100, 16) + Chunk("data", "")), "no sound data"},
        {"short fmt", Riff(Chunk("fmt ", U16(1) + U16(1)) + Chunk("data", pcm16)), "too short"},
        {"not riff", "RIFX" + U32(4) + "WAVE", "not a RIFF"},
        {"tiny", "RIFF", "too short"},
        {"header only", Riff(""), "no chunks"},
        // A chunk size that runs past the end names the chunk, not a missing "data".
        {"chunk past end", Riff(Fmt(1, 1, 44100, 16)) + "LIST" + U32(99999) + "ab",
         "\"LIST\" chunk of 99999 bytes runs past the end of the file, 2 bytes after its header"},
        {"fmt past end",
         Riff("fmt " + U32(0xFFFFFFF0u) + U16(1) + U16(1) + U32(8000) + U32(16000) + U16(2) +
              U16(16) + Chunk("data", pcm16)),
         "\"fmt \" chunk of 4294967280 bytes runs past the end"},
        {"odd id past end",
         Riff(Fmt(1, 1, 44100, 16)) +
             std::string("\x01"
                         "ab\xFF",
                         4) +
             U32(50),
         "\"?ab?\" chunk of 50 bytes runs past the end"},
        {"less than one frame", Riff(Fmt(1, 2, 44100, 16) + Chunk("data", "abc")),
         "\"data\" chunk of 3 bytes holds no whole sample frame of 4 bytes"},
    };
    xetest::TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = dir / "bad.wav";
        ASSERT_TRUE(xetest::WriteFileBytes(path, c.bytes));
        std::shared_ptr<PcmData> pcm;
        std::string error;
        // Every refusal must leave pcm empty and put both the path and the reason into the error.
        EXPECT_EQ(ReadWavFile(path, pcm, error), SoundRead::Invalid);
        EXPECT_FALSE(pcm);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::shared_ptr<PcmData> pcm;
    std::string error;
    // A missing file is reported as NotFound, distinct from the Invalid given for a file that
    // exists but is refused.
    EXPECT_EQ(ReadWavFile(dir / "missing.wav", pcm, error), SoundRead::NotFound);
}

TEST(SoundFile, AuEncodings)
{
    // Mu-law with the game's bias of 128.
    const uint8_t mu[] = {0xFF, 0x7F, 0xF0, 0x8F, 0x80, 0x00};
    // Each mu-law byte becomes one 16-bit sample, so 6 input bytes give 12 bytes of output.
    const int16_t expected[] = {0, 0, 120, 16256, 31616, -31616};
    xetest::TempDir dir;
    std::string path = dir / "s.au";
    ASSERT_TRUE(
        xetest::WriteFileBytes(path, Au(1, 1, std::string(reinterpret_cast<const char*>(mu), 6))));
    std::shared_ptr<PcmData> pcm;
    std::string error;
    ASSERT_EQ(ReadAuFile(path, pcm, error), SoundRead::Ok) << error;
    // Mu-law is widened to 16-bit PCM, and the rate is the 8000 Hz that the Au helper writes.
    EXPECT_EQ(pcm->format.bitsPerSample, 16);
    EXPECT_EQ(pcm->format.samplesPerSec, 8000u);
    ASSERT_EQ(pcm->bytes.size(), 12u);
    for (int i = 0; i < 6; ++i)
    {
        int16_t s;
        std::memcpy(&s, &pcm->bytes[size_t(2 * i)], 2);
        EXPECT_EQ(s, expected[i]) << i;
    }

    // Signed 8-bit becomes PCM's unsigned 8-bit: silence stays silence.
    ASSERT_TRUE(
        xetest::WriteFileBytes(path, Au(2, 2, std::string("\x00\x7F\x80\xFF", 4), 0xFFFFFFFF, 32)));
    ASSERT_EQ(ReadAuFile(path, pcm, error), SoundRead::Ok) << error;
    EXPECT_EQ(pcm->format.channels, 2);
    EXPECT_EQ(pcm->format.bitsPerSample, 8);
    EXPECT_EQ(Bytes(*pcm), std::string("\x80\xFF\x00\x7F", 4));

    // A partial frame at the end is dropped: three mu-law bytes in stereo give one frame.
    ASSERT_TRUE(xetest::WriteFileBytes(path, Au(1, 2, std::string("\xFF\x80\x00", 3))));
    ASSERT_EQ(ReadAuFile(path, pcm, error), SoundRead::Ok) << error;
    // One stereo mu-law frame is two input bytes, so the third byte is dropped. The frame that is
    // kept widens to 2 * 2 = 4 bytes.
    ASSERT_EQ(pcm->bytes.size(), 4u);
    int16_t frame[2];
    std::memcpy(frame, pcm->bytes.data(), 4);
    EXPECT_EQ(frame[0], 0);
    EXPECT_EQ(frame[1], 31616);

    // The bad AU files are: an unknown encoding, a size past the data, a data offset of 4000 in a
    // 26-byte file, three channels, no data, one byte of 8-bit stereo, and a wrong magic.
    struct Bad
    {
        std::string bytes;
        const char* reason;
    } bad[] = {
        {Au(3, 1, "ab"), "encoding 3"},
        {Au(1, 1, "ab", 100), "cut short"},
        {".snd" + U32BE(4000) + U32BE(2) + U32BE(1) + U32BE(8000) + U32BE(1) + "ab",
         "outside the file"},
        {Au(1, 3, "abc"), "3 channels"},
        {Au(1, 1, ""), "no sound data"},
        {Au(2, 2, "a"), "data of 1 bytes holds no whole sample frame of 2 bytes"},
        {"dns." + std::string(20, '\0'), "not an AU"},
    };
    for (const Bad& b : bad)
    {
        SCOPED_TRACE(b.reason);
        ASSERT_TRUE(xetest::WriteFileBytes(path, b.bytes));
        EXPECT_EQ(ReadAuFile(path, pcm, error), SoundRead::Invalid);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(b.reason), std::string::npos) << error;
    }
}

TEST(SoundFile, OggRoundTrip)
{
    struct Case
    {
        // Mono at 22050 Hz for half a second, and stereo at 44100 Hz.
        int channels, rate, frames;
    } cases[] = {{1, 22050, 11025}, {2, 44100, 30000}};
    xetest::TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.channels);
        std::vector<int16_t> in = Sine(c.frames, c.channels, c.rate, 440);
        std::string path = dir / "s.ogg";
        ASSERT_TRUE(xetest::WriteFileBytes(path, EncodeOgg(in, c.channels, c.rate)));
        std::shared_ptr<PcmData> pcm;
        std::string error;
        ASSERT_EQ(ReadOggFile(path, pcm, error), SoundRead::Ok) << error;
        EXPECT_EQ(pcm->format.channels, c.channels);
        EXPECT_EQ(pcm->format.samplesPerSec, uint32_t(c.rate));
        EXPECT_EQ(pcm->format.bitsPerSample, 16);
        // The decoder must return exactly the encoded frame count, with nothing added or cut at
        // either end.
        ASSERT_EQ(pcm->bytes.size(), in.size() * 2); // every frame, exactly
        // Lossy, but close to the original.
        double err = 0;
        for (size_t i = 0; i < in.size(); ++i)
        {
            int16_t s;
            std::memcpy(&s, &pcm->bytes[2 * i], 2);
            err += (s - in[i]) * double(s - in[i]);
        }
        EXPECT_LT(std::sqrt(err / in.size()), 300.0);
    }

    std::string path = dir / "bad.ogg";
    ASSERT_TRUE(xetest::WriteFileBytes(path, "OggS but not really a stream"));
    std::shared_ptr<PcmData> pcm;
    std::string error;
    // Text that starts with the Ogg page magic but holds no real stream must be Invalid, not
    // NotFound.
    EXPECT_EQ(ReadOggFile(path, pcm, error), SoundRead::Invalid);
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_EQ(ReadOggFile(dir / "none.ogg", pcm, error), SoundRead::NotFound);
}

// The cache file's layout: the data differs from the PCM by the key, and
// reading it back gives the PCM unchanged.
TEST(SoundCache, WriteAndReadBack)
{
    xetest::TempDir dir;
    // Source names are resolved from the current folder, so the test switches it to the temp
    // folder.
    InFolder here(dir.Path());
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "src.ogg", "source"));
    PcmData pcm;
    pcm.format = platform::MakePcmFormat(2, 22050, 16);
    // 12 bytes at 4 bytes a frame for 2-channel 16-bit audio.
    pcm.bytes = {1, 2, 3, 4, 5, 6, 7, 8, 0xF7, 0, 0x80, 0x7F}; // three whole frames
    std::string cache = dir / "c.wav";
    ASSERT_TRUE(WriteCachedWav("src.ogg", pcm, cache));

    std::string file = xetest::ReadFileBytes(cache);
    // Layout from the offsets below: a 12-byte RIFF header, then a 24-byte fmt chunk at 12, then a
    // "dep " chunk at 36 of 8 + 2 + n + 8 bytes. A 9-byte "xor " chunk follows at 54 + n, the data
    // header at 63 + n, and the samples at 71 + n. With n = 7 and L = 12 the file is 90 bytes and
    // the RIFF size is 82.
    const size_t n = 7, L = pcm.bytes.size();
    ASSERT_EQ(file.size(), 71 + n + L);
    EXPECT_EQ(file.substr(4, 4), U32(uint32_t(63 + n + L)));
    EXPECT_EQ(file.substr(12, 24), Fmt(1, 2, 22050, 16));
    // The dep body holds a 16-bit name length, the name, and then the 8-byte source time, which
    // gives a body size of n + 10.
    EXPECT_EQ(file.substr(36, 4 + 4 + 2 + n), "dep " + U32(n + 10) + U16(n) + "src.ogg");
    uint64_t time = 0;
    ASSERT_TRUE(SourceFileTime("src.ogg", time));
    EXPECT_NE(time, 0u);
    // The source's time is stored low 32 bits first, then the high 32 bits.
    EXPECT_EQ(file.substr(46 + n, 8), U32(uint32_t(time)) + U32(uint32_t(time >> 32)));
    // The xor chunk holds one key byte, and each data byte is the PCM byte XORed with it.
    EXPECT_EQ(file.substr(54 + n, 9), "xor " + U32(1) + char(SCRAMBLE_KEY));
    EXPECT_EQ(file.substr(63 + n, 8), "data" + U32(uint32_t(L)));
    for (size_t i = 0; i < L; ++i)
        EXPECT_EQ(uint8_t(file[71 + n + i]), uint8_t(pcm.bytes[i] ^ SCRAMBLE_KEY));

    std::shared_ptr<PcmData> back;
    std::string error;
    // Reading the cache through the normal WAV reader undoes the XOR and gives back the original
    // bytes and rate.
    ASSERT_EQ(ReadWavFile(cache, back, error), SoundRead::Ok) << error;
    EXPECT_EQ(back->bytes, pcm.bytes);
    EXPECT_EQ(back->format.samplesPerSec, 22050u);

    // A copy cut short is refused; a changed source makes the copy stale.
    ASSERT_TRUE(xetest::WriteFileBytes(cache, file.substr(0, file.size() - 3)));
    EXPECT_EQ(ReadWavFile(cache, back, error), SoundRead::Invalid);
    ASSERT_TRUE(xetest::WriteFileBytes(cache, file));
    // Moving the source back 100 seconds makes its time differ from the stored one, so the cache
    // is Stale and the error names the source.
    SetTime(dir / "src.ogg", -100);
    EXPECT_EQ(ReadWavFile(cache, back, error), SoundRead::Stale);
    EXPECT_NE(error.find("src.ogg"), std::string::npos);
}

// A sound whose only file is an Ogg is decoded and cached; the next load reads
// the cache; touching the source decodes and rewrites it.
TEST(SoundCache, SearchDecodesOnceUntilTheSourceChanges)
{
    xetest::TempDir dir;
    std::filesystem::create_directories(dir / "game/sfx");
    InFolder here(dir / "game");
    // 4000 frames of mono at 22050 Hz.
    std::vector<int16_t> in = Sine(4000, 1, 22050, 300);
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "game/sfx/door.ogg", EncodeOgg(in, 1, 22050)));
    const std::string appData = dir / "appdata/";
    const std::string cache = dir / "appdata/cached/sfx/door.wav";
    // The cache path is appData, then "cached/", then the name with backslashes turned to slashes,
    // then ".wav".
    EXPECT_EQ(CachedSoundPath(appData, "sfx\\door"), cache);

    LoadedSound first, second, third;
    std::string error;
    // On the first load only the Ogg exists, so it is decoded and a cache is written. mSourcePath
    // keeps the name as given plus the extension that was found.
    ASSERT_TRUE(LoadSoundFile("sfx\\door", appData, first, error)) << error;
    EXPECT_FALSE(first.mFromCache);
    EXPECT_TRUE(first.mCacheWritten);
    EXPECT_EQ(first.mSourcePath, "sfx\\door.ogg");
    std::string cached = xetest::ReadFileBytes(cache);
    // The dep chunk records the source by its looked-up name: 12 characters, so the body size is
    // 12 + 10 = 22.
    EXPECT_NE(cached.find("dep " + U32(22) + U16(12) + "sfx\\door.ogg"), std::string::npos);

    // The second load reads the cache and must give the same samples and rate.
    ASSERT_TRUE(LoadSoundFile("sfx\\door", appData, second, error)) << error;
    EXPECT_TRUE(second.mFromCache);
    EXPECT_EQ(second.mPcm->bytes, first.mPcm->bytes);
    EXPECT_EQ(second.mPcm->format.samplesPerSec, 22050u);

    // Changing the source's time breaks the match with the stored time. The third load therefore
    // decodes again and rewrites the cache with the new time, and the fourth load reads that new
    // cache.
    SetTime(dir / "game/sfx/door.ogg", -3600);
    ASSERT_TRUE(LoadSoundFile("sfx\\door", appData, third, error)) << error;
    EXPECT_FALSE(third.mFromCache);
    EXPECT_TRUE(third.mCacheWritten);
    EXPECT_NE(xetest::ReadFileBytes(cache), cached); // new source time
    LoadedSound fourth;
    ASSERT_TRUE(LoadSoundFile("sfx\\door", appData, fourth, error));
    EXPECT_TRUE(fourth.mFromCache);

    // A WAV beside it wins and nothing is cached for it.
    ASSERT_TRUE(
        xetest::WriteFileBytes(dir / "game/sfx/bell.wav", Riff(Chunk("data", Samples16({5, 6})))));
    // Both a WAV and an Ogg now exist for the name, and the WAV is loaded. The WAV has a data
    // chunk and no fmt chunk, yet it loads with the default format.
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "game/sfx/bell.ogg", EncodeOgg(in, 1, 22050)));
    LoadedSound bell;
    ASSERT_TRUE(LoadSoundFile("sfx/bell", appData, bell, error)) << error;
    EXPECT_EQ(bell.mSourcePath, "sfx/bell.wav");
    EXPECT_FALSE(platform::FileExists(dir / "appdata/cached/sfx/bell.wav"));

    // AU is decoded and cached like Ogg.
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "game/sfx/buzz.au", Au(1, 1, "\x80\x00")));
    LoadedSound buzz;
    ASSERT_TRUE(LoadSoundFile("sfx/buzz", appData, buzz, error)) << error;
    EXPECT_TRUE(buzz.mCacheWritten);

    // Nothing to load: the reason names the sound, or the bad file found.
    LoadedSound none;
    // No file of any type exists for the name, so the error names the sound.
    EXPECT_FALSE(LoadSoundFile("sfx/none", appData, none, error));
    EXPECT_NE(error.find("sfx/none"), std::string::npos);
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "game/sfx/broken.au", Au(9, 1, "ab")));
    // A file that exists but is refused gives the reader's own reason instead of a not-found
    // message.
    EXPECT_FALSE(LoadSoundFile("sfx/broken", appData, none, error));
    EXPECT_NE(error.find("encoding 9"), std::string::npos) << error;
}

// Names that are absolute, too short or lead out of the cache folder are
// loaded but never cached, so a name never writes outside the folder.
TEST(SoundCache, HostileNamesAreNotCached)
{
    const std::string app = "/data/app/";
    // Names may use either slash. Leading slashes, drive prefixes such as "C:" and any ".." part
    // are refused, while a dot inside a part is accepted.
    struct Case
    {
        std::string name;
        bool cached;
    } cases[] = {
        {"sfx/door", true},        {"sfx\\door", true}, {"a.b/c", true},   {"ab", false},
        {"/tmp/door", false},      {"\\door", false},   {"C:door", false}, {"..\\door", false},
        {"sfx/../../door", false}, {"sfx/..", false},   {"../x", false},   {"x/..\\..\\y", false},
    };
    for (const Case& c : cases)
    {
        std::string path = CachedSoundPath(app, c.name);
        // An empty path means the name is not cached, and each accepted path must stay under app +
        // "cached/".
        EXPECT_EQ(!path.empty(), c.cached) << c.name;
        if (c.cached)
        {
            EXPECT_EQ(path.rfind("/data/app/cached/", 0), 0u) << path;
        }
    }

    xetest::TempDir dir;
    std::filesystem::create_directories(dir / "game/in");
    // The current folder is game/in, so "../esc" would reach game/esc.au, which exists.
    InFolder here(dir / "game/in");
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "game/esc.au", Au(1, 1, "\x80")));
    LoadedSound s;
    std::string error;
    // A name that climbs out of the current (program) folder opens nothing.
    EXPECT_FALSE(LoadSoundFile("../esc", dir / "game/in/appdata", s, error));
    // The error quotes the name in single quotes.
    EXPECT_NE(error.find("'../esc'"), std::string::npos) << error;
    // No cache file may appear in the app folder, in the current folder or in the folder above it.
    EXPECT_FALSE(s.mCacheWritten);
    EXPECT_FALSE(platform::FileExists(dir / "game/in/appdata/esc.wav"));
    EXPECT_FALSE(platform::FileExists(dir / "game/in/esc.wav"));
    EXPECT_FALSE(platform::FileExists(dir / "game/esc.wav"));
}

// Packed sounds are decoded through the archive, and their cache goes stale
// with the archive record's time.
TEST(SoundCache, ArchivedSources)
{
    xetest::TempDir dir;
    InFolder here(dir.Path());
    // 3000 stereo frames at 44100 Hz.
    std::vector<int16_t> in = Sine(3000, 2, 44100, 500);
    PakEntry e;
    // The name is stored with a backslash, and the lookups below use a forward slash, so archive
    // lookup must match across both separators.
    e.mName = "packedsfx\\hum.ogg";
    e.mData = EncodeOgg(in, 2, 44100);
    e.mFileTime = FileTimeFromUnix(1700000000);
    std::string bytes, error;
    ASSERT_TRUE(BuildPakArchive({e}, bytes, error)) << error;
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "sounds.pak", bytes));
    ASSERT_TRUE(FindPakInterface());
    ASSERT_TRUE(FindPakInterface()->MountArchive(dir / "sounds.pak"))
        << FindPakInterface()->ErrorText();

    uint64_t time = 0;
    // For an archived source the time comes from the archive record, not from the pak file on
    // disk.
    ASSERT_TRUE(SourceFileTime("packedsfx/hum.ogg", time));
    EXPECT_EQ(time, e.mFileTime);

    LoadedSound s;
    // Decoded through the archive with every frame kept, and cached under dir/app.
    ASSERT_TRUE(LoadSoundFile("packedsfx/hum", dir / "app", s, error)) << error;
    EXPECT_EQ(s.mPcm->bytes.size(), in.size() * 2);
    EXPECT_TRUE(s.mCacheWritten);
    LoadedSound again;
    ASSERT_TRUE(LoadSoundFile("packedsfx/hum", dir / "app", again, error)) << error;
    EXPECT_TRUE(again.mFromCache);

    // A newer archive replaces the record: the cached copy is stale.
    e.mFileTime = FileTimeFromUnix(1700000500);
    ASSERT_TRUE(BuildPakArchive({e}, bytes, error));
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "sounds2.pak", bytes));
    // After this mount the lookup sees the newer record time, which differs from the time in the
    // cache, so the next load decodes again.
    ASSERT_TRUE(FindPakInterface()->MountArchive(dir / "sounds2.pak"));
    LoadedSound third;
    ASSERT_TRUE(LoadSoundFile("packedsfx/hum", dir / "app", third, error)) << error;
    EXPECT_FALSE(third.mFromCache);
}

} // namespace
