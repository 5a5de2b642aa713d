#pragma once
// The sound targets: the input saved under the format's extension and read
// by its reader through the archive layer, as the sound loader does.

#include "fuzz_support.h"
#include "resources/xe_sound_file.h"

namespace xefuzz
{

using SoundReader = FrameworkX::SoundRead (*)(const std::string&,
                                              std::shared_ptr<platform::PcmData>&, std::string&);

inline int ReadSoundInput(const char* extension, SoundReader read, const uint8_t* data, size_t size)
{
    using namespace FrameworkX;
    const std::string path = WriteInput(std::string("input") + extension, data, size);
    std::shared_ptr<platform::PcmData> pcm;
    std::string error;
    const SoundRead result = read(path, pcm, error);
    if (result != SoundRead::Ok)
    {
        XE_FUZZ_CHECK(!pcm, "samples left after a refusal");
        XE_FUZZ_CHECK(NamesFile(error, path), error);
        return 0;
    }
    XE_FUZZ_CHECK(pcm && error.empty(), error);
    XE_FUZZ_CHECK(platform::IsPlayableFormat(pcm->format), "unplayable format");
    const size_t bytes = pcm->bytes.size();
    XE_FUZZ_CHECK(bytes > 0 && bytes <= kMaxSoundBytes, std::to_string(bytes) + " bytes");
    // The mixer and the cache writer count whole frames.
    XE_FUZZ_CHECK(bytes % pcm->format.blockAlign == 0, std::to_string(bytes) +
                                                           " bytes in frames of " +
                                                           std::to_string(pcm->format.blockAlign));
    return 0;
}

} // namespace xefuzz
