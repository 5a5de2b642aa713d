#pragma once
// Sound file readers: WAV (plain or a converted-sound cache file), Ogg Vorbis
// and AU, each decoded whole into PCM for the audio layer. Files are read
// through the archive file functions, so sounds may lie loose or packed.

#include "platform/audio_mixer.h"

#include <memory>
#include <string>

namespace FrameworkX
{

enum class SoundRead
{
    Ok,
    NotFound, // the file could not be opened: try the next format
    Stale,    // a cached copy whose source file has changed since
    Invalid,  // the file is there but cannot be used; the error says why
};

// Each reader fills pcm on Ok and leaves it null otherwise; error names the
// file and the reason (empty on Ok).
//
// RIFF/WAVE, PCM 8- or 16-bit, mono or stereo. Chunks follow each other with
// no pad byte after an odd size (what the cache writes); a zero pad byte as
// other writers put it is recognised as well. A "data" chunk before any
// "fmt " chunk is 22050 Hz mono 16-bit. The cache's "dep " chunk makes the
// file Stale when its source has changed, and its "xor " chunk unscrambles
// the data. A partial sample frame at the end of the data is dropped.
SoundRead ReadWavFile(const std::string& path, std::shared_ptr<platform::PcmData>& pcm,
                      std::string& error);

// Ogg Vorbis through vorbisfile, as 16-bit samples.
SoundRead ReadOggFile(const std::string& path, std::shared_ptr<platform::PcmData>& pcm,
                      std::string& error);

// Sun/NeXT ".snd": G.711 mu-law (decoded to 16-bit) or signed 8-bit linear
// (turned into the unsigned 8-bit samples PCM uses). A partial sample frame
// at the end of the data is dropped.
SoundRead ReadAuFile(const std::string& path, std::shared_ptr<platform::PcmData>& pcm,
                     std::string& error);

// The 16-bit sample of one mu-law byte. The magnitude bias is 128 where
// G.711 has 132, as the game's sounds were made with.
int16_t MuLawToLinear(uint8_t b);

// Longest PCM a reader accepts (a header claiming more is refused before
// anything is allocated).
constexpr size_t kMaxSoundBytes = size_t(256) << 20;

} // namespace FrameworkX
