#pragma once
// The sounds and music the generator makes, for the resource manifest and
// the music writer.

#include "synth.h"

#include <string>
#include <vector>

namespace content
{

// A sound effect: its id (also the file name without extension, in sounds/),
// the extension of its format and its synthesis.
struct SoundAsset
{
    const char* mId;
    const char* mExtension; // ".wav", ".au" or ".ogg"
    Signal (*mMake)();      // called with the generator seeded from the id
};

const std::vector<SoundAsset>& SoundAssets();

// Ogg Vorbis at a fixed quality; the channels are signals of one length.
std::string OggFile(const std::vector<Signal>& channels, int rate, float quality, uint32_t serial);

} // namespace content
