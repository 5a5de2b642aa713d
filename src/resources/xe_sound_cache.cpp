/*
 * Builds and reads the converted-sound cache. LoadSoundFile first tries the cached WAV named by
 * CachedSoundPath, then the source files in a fixed order, and writes a decoded compressed source
 * back through WriteCachedWav. WriteCachedWav records the source path and the time SourceFileTime
 * gives, so the WAV reader can later compare that time with the source's current one and refuse a
 * stale copy. The PCM is stored scrambled, with the key in its own chunk so the reader can undo
 * it.
 */
#include "resources/xe_sound_cache.h"

#include "platform/files.h"
#include "resources/xe_pak.h"
#include "resources/xe_scramble.h"
#include "resources/xe_sound_file.h"

#include <cstring>

namespace FrameworkX
{

namespace
{

// Appends the low 16 bits of v, low byte first; PutU32 builds on it, so 0x12345678 is written as
// 78 56 34 12.
void PutU16(std::string& out, uint32_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void PutU32(std::string& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

std::string DirectoryOf(const std::string& path)
{
    // Only '/' is searched; a path from CachedSoundPath always holds one, from its "cached/" part.
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

std::string CachedSoundPath(const std::string& appDataDir, const std::string& name)
{
    // The size test keeps name[1] in range, and name[1] == ':' catches a drive letter such as
    // "C:x".
    if (name.size() <= 2 || name[0] == '\\' || name[0] == '/' || name[1] == ':')
        return {};
    // Every part must stay inside the cache folder.
    size_t start = 0;
    // Using <= lets a trailing separator give an empty last part, and each part is compared whole,
    // so "a/../b" and "a\.." are refused but "a..b" is kept.
    while (start <= name.size())
    {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return {};
        start = end + 1;
    }
    std::string dir = platform::NormalizePath(appDataDir);
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    // For appDataDir "data" and name "sfx/boom" this gives "data/cached/", then the name as
    // normalized by the platform layer, then ".wav".
    return dir + "cached/" + platform::NormalizePath(name) + ".wav";
}

bool SourceFileTime(const std::string& path, uint64_t& fileTime)
{
    fileTime = 0;
    // Packed files carry their time in the archive's directory.
    if (PakFile* file = ArchiveOpen(path))
    {
        if (file->mRecord)
            fileTime = file->mRecord->mFileTime;
        ArchiveClose(file);
        // A record time of 0 counts as unknown and falls through to the disk file.
        if (fileTime)
            return true;
    }
    std::string disk = platform::ResolveExistingPath(path);
    if (!platform::FileExists(disk) || platform::IsDirectory(disk))
        return false;
    // The disk time is converted from Unix time so that both kinds of file compare as FILETIME
    // ticks.
    fileTime = FileTimeFromUnix(platform::FileModifiedTime(disk));
    return true;
}

bool WriteCachedWav(const std::string& sourcePath, const platform::PcmData& pcm,
                    const std::string& cachePath, std::string* error)
{
    auto fail = [&](const std::string& why)
    {
        if (error)
            *error = "Cannot cache sound '" + sourcePath + "' as '" + cachePath + "': " + why;
        return false;
    };
    if (cachePath.empty())
        return fail("the name may not be cached");
    // A longer source path could not be checked when the file is read back.
    if (sourcePath.size() > 255)
        return fail("source path longer than 255 bytes");
    const size_t n = sourcePath.size();
    const size_t length = pcm.bytes.size();
    // Keeps the RIFF size 63 + n + length within 32 bits; with a 10-byte path the sound may hold
    // at most 0xFFFFFFFF - 73 bytes.
    if (length > 0xFFFFFFFFu - 63 - n)
        return fail("sound too long");
    uint64_t time = 0;
    // The result is ignored: a source with no time found is still cached, stamped 0.
    SourceFileTime(sourcePath, time);

    const platform::WaveFormat& f = pcm.format;
    std::string out;
    // 71 fixed bytes: 12 for RIFF/WAVE, 24 for "fmt ", 18 for "dep " besides the path, 9 for "xor
    // " and 8 for the "data" header.
    out.reserve(71 + n + length);
    out += "RIFF";
    PutU32(out, uint32_t(63 + n + length));
    out += "WAVE";
    out += "fmt ";
    PutU32(out, 16);
    PutU16(out, platform::WAVE_FORMAT_PCM);
    PutU16(out, f.channels);
    PutU32(out, f.samplesPerSec);
    PutU32(out, f.samplesPerSec * (f.channels * f.bitsPerSample / 8u));
    PutU16(out, f.channels * f.bitsPerSample / 8u);
    PutU16(out, f.bitsPerSample);
    out += "dep ";
    // The "dep " body is the u16 length, the n path bytes and the 8-byte time, hence n + 10; an
    // odd size is not padded.
    PutU32(out, uint32_t(n + 10));
    PutU16(out, uint32_t(n));
    out += sourcePath;
    PutU32(out, uint32_t(time & 0xFFFFFFFFu));
    PutU32(out, uint32_t(time >> 32));
    out += "xor ";
    PutU32(out, 1);
    out.push_back(char(SCRAMBLE_KEY));
    out += "data";
    PutU32(out, uint32_t(length));
    size_t at = out.size();
    out.append(reinterpret_cast<const char*>(pcm.bytes.data()), length);
    // Only the copied PCM, from offset at, is scrambled; the headers stay plain.
    ScrambleBytes(reinterpret_cast<unsigned char*>(&out[at]), length);

    if (!platform::AtomicWriteFile(cachePath, out.data(), out.size()))
        return fail("the file cannot be written");
    return true;
}

bool LoadSoundFile(const std::string& name, const std::string& appDataDir, LoadedSound& out,
                   std::string& error, const SoundReader& readMp3)
{
    out = LoadedSound();
    error.clear();
    std::string why;

    const std::string cachePath = CachedSoundPath(appDataDir, name);
    if (!cachePath.empty())
    {
        // A stale or unreadable cached copy is not reported; the search goes on to the sources.
        if (ReadWavFile(cachePath, out.mPcm, why) == SoundRead::Ok)
        {
            out.mSourcePath = cachePath;
            out.mFromCache = true;
            return true;
        }
        // Made now so that a sound decoded below can be written into it.
        platform::MakeDirectories(DirectoryOf(cachePath));
    }

    // The first reason a file that exists was refused explains a failure best.
    auto note = [&](SoundRead r)
    {
        if (r == SoundRead::Invalid && error.empty())
            error = why;
    };

    // A plain WAV is used as it is and never copied into the cache.
    SoundRead r = ReadWavFile(name + ".wav", out.mPcm, why);
    if (r == SoundRead::Ok)
    {
        out.mSourcePath = name + ".wav";
        return true;
    }
    note(r);

    const std::pair<const char*, SoundReader> decoders[] = {
        {".mp3", readMp3}, {".ogg", ReadOggFile}, {".au", ReadAuFile}};
    for (const auto& [ext, read] : decoders)
    {
        // An empty reader, as readMp3 is when none was given, skips its extension.
        if (!read)
            continue;
        std::string source = name + ext;
        r = read(source, out.mPcm, why);
        if (r != SoundRead::Ok)
        {
            note(r);
            continue;
        }
        out.mSourcePath = source;
        // A failed cache write shows only in mCacheWritten; the decoded sound is returned anyway.
        if (!cachePath.empty())
            out.mCacheWritten = WriteCachedWav(source, *out.mPcm, cachePath);
        // Drops the reason noted for an earlier refused file, since a later one loaded.
        error.clear();
        return true;
    }
    if (error.empty())
        error = "No sound file for '" + name +
                (readMp3 ? "' (.wav, .mp3, .ogg, .au)" : "' (.wav, .ogg, .au)");
    return false;
}

} // namespace FrameworkX
