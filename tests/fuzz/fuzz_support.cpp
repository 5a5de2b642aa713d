/*
 * Gives the fuzz targets a private scratch folder and the file and text helpers built on it.
 * WorkDir makes the folder on its first call, and every other path helper goes through it. Each
 * failure to create, write or read aborts instead of returning, so the fuzzer reports a broken
 * harness like a failed check.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace xefuzz
{

namespace
{

// Stays empty until WorkDir first succeeds; that emptiness is what marks the folder as not yet
// made.
std::string gWorkDir;

void RemoveWorkDir()
{
    std::error_code ec;
    std::filesystem::remove_all(gWorkDir, ec);
}

} // namespace

const std::string& WorkDir()
{
    if (gWorkDir.empty())
    {
        // Memory-backed when the system has it: every input is written out,
        // and a disk file system makes that the slowest part of a run.
        std::error_code ec;
        // A set TMPDIR always wins over /dev/shm, because temp_directory_path honours it.
        const std::filesystem::path base =
            std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ec)
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        std::string tmpl = base.string() + "/xefuzz-XXXXXX";
        // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable buffer
        // ending in exactly that.
        if (!mkdtemp(tmpl.data()))
        {
            std::perror("xefuzz: mkdtemp");
            std::abort();
        }
        gWorkDir = tmpl;
        // Registered inside the empty check, so the cleanup is installed only once per process.
        std::atexit(RemoveWorkDir);
    }
    return gWorkDir;
}

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = WorkDir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // fclose is checked too, because buffered bytes may only fail to reach the file when it is
    // closed.
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
    {
        std::perror(("xefuzz: writing " + path).c_str());
        std::abort();
    }
    return path;
}

std::string FreshDir(const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::path(WorkDir()) / name;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    // remove_all has just cleared the path, so a false result here means the folder could not be
    // made.
    if (!std::filesystem::create_directories(dir, ec))
    {
        std::fprintf(stderr, "xefuzz: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        std::abort();
    }
    return dir.string();
}

std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
    {
        std::perror(("xefuzz: reading " + path).c_str());
        std::abort();
    }
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.append(buffer, n);
    // A zero from fread ends the loop both at end of file and on an error; ferror tells the two
    // apart.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
    {
        std::fprintf(stderr, "xefuzz: reading %s failed\n", path.c_str());
        std::abort();
    }
    return bytes;
}

std::string Difference(const std::string& a, const std::string& b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    // The context starts up to 40 bytes before the difference. A mismatch at byte 100 shows bytes
    // 60 to 179 of each text.
    const size_t from = at < 40 ? 0 : at - 40;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           ", first difference at byte " + std::to_string(at) + ":\n  " + a.substr(from, 120) +
           "\n  " + b.substr(from, 120);
}

bool NamesFile(const std::string& text, const std::string& path)
{
    return text.find(path) != std::string::npos;
}

void CheckFailed(const char* what, const char* file, int line, const std::string& detail)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, what, detail.c_str());
    std::abort();
}

} // namespace xefuzz
