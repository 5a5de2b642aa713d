#pragma once
// The sounds and music the generator makes, for the resource manifest and
// the music writer.

#include "synth.h"

#include <string>
#include <vector>

namespace content
{

// A sound: its id (also the file name without extension, in sounds/), the
// extension of its format and its synthesis, one signal per channel (all of
// one length; WAV only has more than one).
struct SoundAsset
{
    const char* mId;
    const char* mExtension;         // ".wav", ".au" or ".ogg"
    std::vector<Signal> (*mMake)(); // called with the generator seeded from the id
};

// A voice-over's speaker: base pitch in Hz, length, breathiness (0..1) and
// a metallic ring (0: none).
struct VoiceStyle
{
    double mPitch;
    double mSeconds;
    double mBreath;
    double mRing;
};
// A murmur of syllables with no words, in two channels.
std::vector<Signal> Murmur(const VoiceStyle& style);

const std::vector<SoundAsset>& SoundAssets();

// Ogg Vorbis at a fixed quality; the channels are signals of one length.
std::string OggFile(const std::vector<Signal>& channels, int rate, float quality, uint32_t serial);

} // namespace content
