#pragma once
// What the fuzz targets share: a scratch folder of the process's own for the
// files the readers open by name, and a check that aborts (so libFuzzer and
// the corpus replay both report it with the input) when a reader breaks a
// promise without crashing.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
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

// An empty folder of that name in the work folder (emptied when it exists),
// for readers that take a whole folder; gives its full path.
std::string FreshDir(const std::string& name);

// The bytes of a file; aborts when it cannot be read.
std::string ReadBytes(const std::string& path);

// Where two texts first differ, with a little of each around it, for the
// detail of a failed round-trip check.
std::string Difference(const std::string& a, const std::string& b);

[[noreturn]] void CheckFailed(const char* what, const char* file, int line,
                              const std::string& detail);

// Runs read; true when it refused the input with the game readers' one
// exception type, std::runtime_error (XeException is one), whose text goes
// to error and must say something. Any other exception escapes, and the
// fuzzer reports it.
template <typename Read> bool Refused(Read&& read, std::string& error)
{
    try
    {
        read();
        return false;
    }
    catch (const std::runtime_error& e)
    {
        error = e.what();
    }
    if (error.empty())
        CheckFailed("!error.empty()", __FILE__, __LINE__, "a refusal without a text");
    return true;
}

} // namespace xefuzz

#define XE_FUZZ_CHECK(cond, detail)                                                                \
    do                                                                                             \
    {                                                                                              \
        if (!(cond))                                                                               \
            ::xefuzz::CheckFailed(#cond, __FILE__, __LINE__, (detail));                            \
    } while (0)
