/*
 * Implements the shared test helpers: a temporary folder that removes itself, a scope that points
 * three XDG variables into such a folder, whole-file byte reading and writing, and a count of
 * differing pixels. ScopedUserFolders relies on its TempDir member being built before its
 * constructor body runs and destroyed after its destructor body, so the folders exist for as long
 * as the variables point at them.
 */
#include "xe_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace xetest
{

TempDir::TempDir()
{
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/xetest-XXXXXX";
    // mkdtemp replaces the six X characters in place, which is why the buffer is written through
    // data() and then kept as the path.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    mPath = tmpl;
}

TempDir::~TempDir()
{
    // The error_code form keeps removal failures from throwing out of a destructor; such failures
    // are ignored.
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
}

static const char* const kUserVars[3] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"};

ScopedUserFolders::ScopedUserFolders()
{
    for (int i = 0; i < 3; ++i)
    {
        // The previous value is saved before it is overwritten, so the destructor can restore it
        // or unset a variable that was unset before.
        if (const char* v = getenv(kUserVars[i]))
        {
            mHad[i] = true;
            mOld[i] = v;
        }
        std::string dir = mRoot / kUserVars[i];
        std::filesystem::create_directories(dir);
        // Permissions are replaced with owner read, write and execute only.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv(kUserVars[i], dir.c_str(), 1);
    }
}

ScopedUserFolders::~ScopedUserFolders()
{
    for (int i = 0; i < 3; ++i)
    {
        if (mHad[i])
            setenv(kUserVars[i], mOld[i].c_str(), 1);
        else
            unsetenv(kUserVars[i]);
    }
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // An unreadable file and an empty file both give an empty string.
    if (!in)
        return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int n = 0;
    // Counts over a's length, so b must be at least as long. Whole 32-bit values are compared,
    // alpha included.
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

} // namespace xetest
