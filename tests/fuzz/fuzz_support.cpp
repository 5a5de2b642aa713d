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
        const std::filesystem::path base =
            std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ec)
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        std::string tmpl = base.string() + "/xefuzz-XXXXXX";
        if (!mkdtemp(tmpl.data()))
        {
            std::perror("xefuzz: mkdtemp");
            std::abort();
        }
        gWorkDir = tmpl;
        std::atexit(RemoveWorkDir);
    }
    return gWorkDir;
}

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = WorkDir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
    {
        std::perror(("xefuzz: writing " + path).c_str());
        std::abort();
    }
    return path;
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
