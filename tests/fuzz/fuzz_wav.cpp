// WAV files through their reader.

#include "fuzz_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return xefuzz::ReadSoundInput(".wav", FrameworkX::ReadWavFile, data, size);
}
