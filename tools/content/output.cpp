// Where the generator's files go, and the hash that seeds each asset.

#include "content.h"

#include "platform/files.h"

#include <cstdio>

namespace content
{

// Hashes the name with 32-bit FNV-1a: each byte is XORed in, then the value is multiplied by the
// prime, and the product wraps modulo 2^32.
uint32_t HashName(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : name)
    {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

Output::Output(std::string root, bool quiet) : mRoot(std::move(root)), mQuiet(quiet)
{
    // Trailing slashes are stripped, so "out//" becomes "out", but a lone "/" is kept because the
    // loop stops at size 1.
    while (mRoot.size() > 1 && mRoot.back() == '/')
        mRoot.pop_back();
}

bool Output::Write(const std::string& relative, const std::string& bytes)
{
    const std::string path = PathOf(relative);
    const size_t slash = path.rfind('/');
    // An empty payload fails before any folder is created.
    if (bytes.empty())
        return Fail("nothing to write for " + path);
    // A path with no slash has no folder to make, so this step is skipped.
    if (slash != std::string::npos && !platform::MakeDirectories(path.substr(0, slash)))
        return Fail("cannot make the folder of " + path);
    if (!platform::AtomicWriteFile(path, bytes.data(), bytes.size()))
        return Fail("cannot write " + path);
    // The list records the relative name the caller passed, not the rooted path.
    mWritten.push_back(relative);
    if (!mQuiet)
        std::printf("%-56s %8zu bytes\n", path.c_str(), bytes.size());
    return true;
}

bool Output::Fail(const std::string& message)
{
    std::fprintf(stderr, "xe-content: %s\n", message.c_str());
    // mFailed stays set after later successes; Write returns this false to its caller.
    mFailed = true;
    return false;
}

} // namespace content
