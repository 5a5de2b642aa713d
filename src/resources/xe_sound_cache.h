#pragma once
// The converted-sound cache and the sound search. Decoding Ogg Vorbis, AU and
// MP3 costs time, so a decoded sound is also written as a scrambled WAV file under
// "<app data>/cached/<name>.wav", which later loads read while the source file
// is unchanged.
//
// Cache file: RIFF "WAVE", "fmt " (16 bytes, PCM), "dep " (u16 n, the source
// path as opened, u32 low and high half of its FILETIME), "xor " (the scramble
// key), "data" (the PCM, each byte XOR the key); little-endian, no padding.

#include "platform/audio_mixer.h"
#include "resources/xe_sound_file.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace FrameworkX
{

// Path of the cached copy of a sound name (relative, no extension, either
// separator). Empty when the name may not be cached: 2 characters or fewer,
// absolute ('/', '\' or a drive letter first), or with a ".." part that would
// lead out of the cache folder.
std::string CachedSoundPath(const std::string& appDataDir, const std::string& name);

// Last write time of a source file as FILETIME ticks: the archive record's
// time for a packed file, the disk file's otherwise. False (time 0) when the
// file is in neither.
bool SourceFileTime(const std::string& path, uint64_t& fileTime);

// Writes the cache file for a sound decoded from sourcePath (replacing any
// old one whole). False with a reason on failure; the sound stays usable.
bool WriteCachedWav(const std::string& sourcePath, const platform::PcmData& pcm,
                    const std::string& cachePath, std::string* error = nullptr);

struct LoadedSound
{
    std::shared_ptr<platform::PcmData> mPcm;
    std::string mSourcePath; // the file the sound came from
    bool mFromCache = false;
    bool mCacheWritten = false;
};

// A reader of one sound format, as the readers of xe_sound_file.h.
using SoundReader =
    std::function<SoundRead(const std::string&, std::shared_ptr<platform::PcmData>&, std::string&)>;

// The search for a sound name: the cached copy, then name.wav (never cached),
// name.mp3 (only when an MP3 reader is given), name.ogg and name.au (cached
// after decoding). False when none loads; error then gives the first reason a
// file that exists was refused, or says that no file was found.
bool LoadSoundFile(const std::string& name, const std::string& appDataDir, LoadedSound& out,
                   std::string& error, const SoundReader& readMp3 = SoundReader());

} // namespace FrameworkX
