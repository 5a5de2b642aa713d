#pragma once
// What the fuzz targets share: a scratch folder of the process's own for the
// files the readers open by name, and a check that aborts (so libFuzzer and
// the corpus replay both report it with the input) when a reader breaks a
// promise without crashing.

#include <cstddef>
#include <cstdint>
#include <string>

namespace xefuzz
{

// A fresh folder under the temporary folder ($TMPDIR, else /dev/shm where it
// exists), made on first use and removed when the process exits normally.
const std::string& WorkDir();

// Writes the bytes to the named file in the work folder, replacing it, and
// gives its full path.
std::string WriteInput(const std::string& name, const uint8_t* data, size_t size);

// True when text mentions the file: a rejected input must be named in the
// error a player or developer sees.
bool NamesFile(const std::string& text, const std::string& path);

[[noreturn]] void CheckFailed(const char* what, const char* file, int line,
                              const std::string& detail);

} // namespace xefuzz

#define XE_FUZZ_CHECK(cond, detail)                                                                \
    do                                                                                             \
    {                                                                                              \
        if (!(cond))                                                                               \
            ::xefuzz::CheckFailed(#cond, __FILE__, __LINE__, (detail));                            \
    } while (0)
