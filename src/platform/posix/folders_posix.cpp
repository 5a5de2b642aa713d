/*
 * Resolves the per-user data and config folders from XDG variables, with fallbacks below $HOME,
 * and also finds the runtime folder, the folder of the running executable, the process id and the
 * user name. Each folder function returns an empty string when nothing usable is found, so callers
 * must test for emptiness. The user name comes from an override set through SetUserNameOverride
 * under a mutex, then from the password database entry of the effective uid, then from $USER.
 */
#include "platform/folders.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{

std::string StripTrailingSlashes(std::string path)
{
    // A lone "/" is kept: "//" becomes "/" and "/a/" becomes "/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// An XDG variable counts only when it holds an absolute path; otherwise the
// fallback below $HOME is used.
std::string XdgFolder(const char* var, const char* homeRelative)
{
    const char* value = getenv(var);
    if (value && value[0] == '/')
        return StripTrailingSlashes(value);
    const char* home = getenv("HOME");
    // With XDG_DATA_HOME unset and HOME="/home/u/", the data folder is "/home/u/.local/share".
    if (home && home[0] == '/')
        return StripTrailingSlashes(home) + "/" + homeRelative;
    return std::string();
}

} // namespace

std::string UserDataFolder()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string UserConfigFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string RuntimeFolder()
{
    const char* value = getenv("XDG_RUNTIME_DIR");
    struct stat st;
    // Unlike the XDG folders, this one must exist as a directory; a relative or missing path
    // yields an empty string.
    if (!value || value[0] != '/' || stat(value, &st) != 0 || !S_ISDIR(st.st_mode))
        return std::string();
    return StripTrailingSlashes(value);
}

std::string ProgramFolder()
{
    std::string buf(256, '\0');
    for (;;)
    {
        // readlink does not add a terminator, and n equal to the buffer size may mean truncation,
        // so the buffer doubles from 256 to 512 and onward until the whole path fits.
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return std::string();
        if (size_t(n) < buf.size())
        {
            buf.resize(size_t(n));
            break;
        }
        buf.resize(buf.size() * 2);
    }
    size_t slash = buf.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // An executable at "/prog" gives "/" rather than an empty string.
    return slash == 0 ? std::string("/") : buf.substr(0, slash);
}

int ProcessId()
{
    return int(getpid());
}

namespace
{
std::mutex gUserNameLock;
std::string gUserNameOverride;
} // namespace

void SetUserNameOverride(const std::string& name)
{
    std::lock_guard<std::mutex> lock(gUserNameLock);
    gUserNameOverride = name;
}

std::string UserName()
{
    {
        std::lock_guard<std::mutex> lock(gUserNameLock);
        if (!gUserNameOverride.empty())
            return gUserNameOverride;
    }
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it sets no limit, and 1024 bytes are used instead.
    std::vector<char> buf(hint > 0 ? size_t(hint) : 1024);
    for (;;)
    {
        passwd entry;
        passwd* found = nullptr;
        int err = getpwuid_r(geteuid(), &entry, buf.data(), buf.size(), &found);
        // The buffer grows only up to 1 MiB; past that, or on any other error, the name comes from
        // $USER.
        if (err == ERANGE && buf.size() < (1u << 20))
        {
            buf.resize(buf.size() * 2);
            continue;
        }
        // An entry with an empty name also falls through to $USER.
        if (err == 0 && found && found->pw_name && found->pw_name[0])
            return found->pw_name;
        break;
    }
    const char* user = getenv("USER");
    return user ? std::string(user) : std::string();
}

} // namespace platform
