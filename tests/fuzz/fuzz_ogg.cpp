// Ogg Vorbis files through their reader.

#include "fuzz_sound.h"

// vorbisfile (1.3.7) loses its list of stream serial numbers when it refuses a
// file whose chained headers are broken: a few bytes inside the library, with
// ov_open_callbacks failing and the caller holding nothing to free. The
// library is built without frame pointers, so the leak's stack shows only the
// library and the excuse has to name it whole; it holds only here: the unit
// tests, which read Ogg files through the same reader, keep every leak of the
// reader's own use of the library.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisfile.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return xefuzz::ReadSoundInput(".ogg", FrameworkX::ReadOggFile, data, size);
}
