/*
 * Maps the platform file interface onto POSIX calls for paths written with either separator,
 * matching names without regard to ASCII case where the exact name is missing. Most public
 * functions first pass the path through ResolveExistingPath, which turns backslashes into slashes
 * and replaces each missing component with an existing entry that differs only in case. Writes go
 * to a hidden temporary beside the target, which is synced and then renamed over it, so a reader
 * sees either the old content or the new. RenameFile falls back to the same kind of copy when
 * rename crosses file systems. Tree removal works through directory descriptors and stops at any
 * folder on a different mount from the starting one.
 */
#include "platform/files.h"

#include "platform/ascii_text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform
{

namespace
{

// '*' matches any run, '?' one character; ASCII case is ignored. Backtracks
// only to the last '*', which is enough for these two wildcards.
bool WildcardMatch(const std::string& pattern, const std::string& name)
{
    // p and n index pattern and name; starP is the last '*' seen and starN the name position that
    // star has absorbed up to. Example: "a*c" against "abc": 'a' matches, '*' sets starP 1, starN
    // 1; 'c' fails on 'b', so the star takes 'b' and n becomes 2; 'c' then matches.
    size_t p = 0, n = 0;
    size_t starP = std::string::npos, starN = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && pattern[p] == '*')
        {
            starP = p++;
            starN = n;
        }
        else if (p < pattern.size() &&
                 (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n])))
        {
            ++p;
            ++n;
        }
        else if (starP != std::string::npos)
        {
            p = starP + 1;
            n = ++starN;
        }
        else
        {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "ab*" matches "ab".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool IsDotName(const char* name)
{
    // True only for "." and ".."; name must be NUL-terminated.
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

bool Exists(const std::string& resolved)
{
    struct stat st;
    // lstat, so a dangling symlink still counts as existing.
    return lstat(resolved.c_str(), &st) == 0;
}

bool IsDir(const std::string& resolved)
{
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder.
    return stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The name in folder equal to name regardless of case; the smallest in byte
// order when several differ only in case, so the choice does not depend on the
// order the file system lists them in.
bool FindNoCase(const std::string& folder, const std::string& name, std::string& found)
{
    DIR* d = opendir(folder.c_str());
    if (!d)
        return false;
    bool any = false;
    while (dirent* e = readdir(d))
    {
        if (IsDotName(e->d_name))
            continue;
        std::string candidate = e->d_name;
        if (EqualNoCase(candidate, name) && (!any || candidate < found))
        {
            found = candidate;
            any = true;
        }
    }
    closedir(d);
    return any;
}

// Splits a normalised path at its last separator: folder ("." or "/" for the
// plain cases) and name.
void SplitFolder(const std::string& path, std::string& folder, std::string& name)
{
    // Example: "a/b/c" gives "a/b" and "c"; "/x" gives "/" and "x"; "x" gives "." and "x"; "a/"
    // gives an empty name, which callers reject.
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        folder = ".";
        name = path;
    }
    else
    {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        // A short write continues from where it stopped; EINTR retries without moving.
        ssize_t n = write(fd, p, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

void SyncFolder(const std::string& folder)
{
    // Syncing the folder makes a rename or unlink inside it durable; errors are ignored because
    // the file data was already synced.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// Which mount an entry lives on: the device, and the mount id where the kernel
// reports one (a bind mount of the same file system shares the device).
struct MountId
{
    dev_t dev = 0;
    uint64_t id = 0;
    bool hasId = false;

    // Mount ids are compared only when both sides carry one; otherwise equal devices decide.
    bool Same(const MountId& o) const { return dev == o.dev && (!hasId || !o.hasId || id == o.id); }
};

// An empty name describes dirFd itself.
bool StatEntry(int dirFd, const char* name, bool& isDir, MountId& mount)
{
    struct statx sx;
    // Not following links means a link is unlinked as itself and never descended into;
    // AT_NO_AUTOMOUNT keeps the stat from triggering an automount; AT_EMPTY_PATH with "" stats
    // dirFd.
    int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] ? 0 : AT_EMPTY_PATH);
    if (statx(dirFd, name, flags, STATX_TYPE | STATX_MNT_ID, &sx) != 0)
    {
        return false;
    }
    isDir = S_ISDIR(sx.stx_mode);
    mount.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    // stx_mask tells whether the kernel filled in the mount id; Same ignores the id when it did
    // not.
    mount.hasId = (sx.stx_mask & STATX_MNT_ID) != 0;
    mount.id = sx.stx_mnt_id;
    return true;
}

// Declared ahead because RemoveContents and RemoveEntryAt recurse into each other.
bool RemoveEntryAt(int parentFd, const char* name, const MountId& root);

// Removes everything inside the open folder dirFd.
bool RemoveContents(int dirFd, const MountId& root)
{
    // The stream gets a duplicate, so closedir closes only the copy and dirFd stays open for the
    // unlinkat calls below.
    int listFd = dup(dirFd);
    if (listFd < 0)
        return false;
    DIR* d = fdopendir(listFd);
    if (!d)
    {
        close(listFd);
        return false;
    }
    // Names are gathered and the stream closed before anything is removed, so entries are not
    // deleted while the folder is being listed.
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
    {
        if (!IsDotName(e->d_name))
            names.push_back(e->d_name);
    }
    closedir(d);

    bool ok = true;
    for (const std::string& n : names)
        ok = RemoveEntryAt(dirFd, n.c_str(), root) && ok;
    return ok;
}

bool RemoveEntryAt(int parentFd, const char* name, const MountId& root)
{
    bool isDir = false;
    MountId mount;
    if (!StatEntry(parentFd, name, isDir, mount))
        return errno == ENOENT;
    if (!isDir)
        return unlinkat(parentFd, name, 0) == 0 || errno == ENOENT;
    // A folder on another mount is refused, which fails the removal instead of emptying that file
    // system.
    if (!mount.Same(root))
        return false;
    // O_NOFOLLOW: the folder may have been swapped for a link since the check.
    int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool checkedDir = false;
    MountId opened;
    // The mount is checked again on the opened descriptor, catching a folder swapped between the
    // first stat and the open.
    bool ok = StatEntry(fd, "", checkedDir, opened);
    (void)checkedDir;
    ok = ok && opened.Same(root) && RemoveContents(fd, root);
    close(fd);
    // The folder itself goes only after all of its contents did.
    return ok && unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

// Shared by all threads, so concurrent calls in one process get distinct names.
std::atomic<unsigned> gTempCounter{0};

// The C library's text for an error number, safe on any thread.
std::string ErrorText(int err)
{
    char buf[256];
    // The GNU form returns its own text or buf.
    const char* text = strerror_r(err, buf, sizeof buf);
    // A null result becomes an empty string.
    return text ? std::string(text) : std::string();
}

// Stores the text for err when the caller asked for it; returns false.
bool Fail(std::string* error, int err)
{
    if (error)
        *error = ErrorText(err);
    return false;
}

// Creates a hidden temporary beside target (in folder, named after name),
// unique per process and call; the name part is shortened so the temporary
// stays within the name limit. -1 with errno set on failure.
int CreateTemporary(const std::string& folder, const std::string& name, std::string& temp)
{
    // Example: folder "save", name "game.dat", process 1234 gives "save/.game.dat.tmp1234_" plus
    // the counter, such as "save/.game.dat.tmp1234_0".
    std::string base = (folder == "/" ? "/" : folder + "/") + "." + name.substr(0, 180) + ".tmp" +
                       std::to_string(getpid()) + "_";
    int fd = -1;
    // Only a name collision (EEXIST) moves on to the next counter; after 100 collisions fd is
    // still -1 with errno EEXIST.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temp = base + std::to_string(gTempCounter.fetch_add(1));
        // O_EXCL never reuses an existing file; the 0666 mode is reduced by the umask.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return -1;
    }
    return fd;
}

// Copies the regular file src over dst through a synced temporary in dst's
// folder, then removes src: a move across file systems that never leaves half
// a file at dst.
bool CopyAcross(const std::string& src, const std::string& dst)
{
    // O_NOFOLLOW refuses a symlink source and O_NONBLOCK keeps the open from waiting on a FIFO;
    // fstat then requires a regular file.
    int in = open(src.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(in);
        return false;
    }
    std::string folder, name, temp;
    SplitFolder(dst, folder, name);
    // A dst ending in '/' has an empty name and fails the copy.
    int out = name.empty() ? -1 : CreateTemporary(folder, name, temp);
    if (out < 0)
    {
        close(in);
        return false;
    }
    // The copy takes the source's permission bits; a failure here is ignored.
    fchmod(out, st.st_mode & 07777);
    bool ok = true;
    char buf[65536];
    for (;;)
    {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !WriteAll(out, buf, size_t(n))))
            ok = false;
        if (n <= 0)
            break;
    }
    close(in);
    // Data is synced before the rename so dst never names unwritten blocks; close runs even after
    // an earlier failure so the descriptor is always released.
    ok = ok && fsync(out) == 0;
    ok = close(out) == 0 && ok;
    ok = ok && rename(temp.c_str(), dst.c_str()) == 0;
    if (!ok)
    {
        // On any failure the temporary is removed and dst is left as it was.
        unlink(temp.c_str());
        return false;
    }
    SyncFolder(folder);
    // The file is safe at dst now; a source that cannot be removed still
    // makes the move a failure, since it was not a move.
    if (unlink(src.c_str()) != 0)
        return false;
    std::string srcFolder, srcName;
    SplitFolder(src, srcFolder, srcName);
    SyncFolder(srcFolder);
    return true;
}

} // namespace

std::string NormalizePath(const std::string& path)
{
    // Only backslashes change; repeated slashes, "." and ".." stay as given.
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

bool ClimbsAboveStart(const std::string& path)
{
    // depth counts real components so far; "." and empty pieces from "//" do not count. Example:
    // "a/../../b" goes 1, 0, then -1 at the second "..", giving true; "a/./.." ends at 0, giving
    // false. Both separators are accepted, so the path needs no normalising first.
    long depth = 0;
    size_t start = 0;
    for (;;)
    {
        const size_t end = std::min(path.find_first_of("/\\", start), path.size());
        const size_t length = end - start;
        if (length == 2 && path.compare(start, 2, "..") == 0)
        {
            if (--depth < 0)
                return true;
        }
        else if (length > 0 && !(length == 1 && path[start] == '.'))
            ++depth;
        if (end == path.size())
            return false;
        start = end + 1;
    }
}

std::string ResolveExistingPath(const std::string& path)
{
    std::string norm = NormalizePath(path);
    // The whole path exists as written, or is empty: nothing to look up.
    if (norm.empty() || Exists(norm))
        return norm;

    // Rebuild component by component; prefix always ends in '/' or is empty.
    std::string prefix;
    size_t pos = 0;
    if (norm[0] == '/')
    {
        prefix = "/";
        pos = 1;
    }
    // Once a component cannot be found, the rest are copied unchanged, since nothing below a
    // missing folder can be listed.
    bool matching = true;
    // "<=" lets the part after the last slash be handled too. Example: "Data/Saves/x.txt" with
    // "data/saves" on disk gives "data/saves/x.txt", even if x.txt does not exist yet.
    while (pos <= norm.size())
    {
        size_t slash = norm.find('/', pos);
        if (slash == std::string::npos)
            slash = norm.size();
        std::string comp = norm.substr(pos, slash - pos);
        // Empty, "." and ".." components are kept as written and never looked up.
        if (matching && !comp.empty() && comp != "." && comp != ".." && !Exists(prefix + comp))
        {
            std::string found;
            // An empty prefix means the current folder.
            if (FindNoCase(prefix.empty() ? "." : prefix, comp, found))
                comp = found;
            else
                matching = false;
        }
        prefix += comp;
        if (slash < norm.size())
            prefix += '/';
        pos = slash + 1;
    }
    return prefix;
}

bool ListDirectory(const std::string& dir, const std::string& pattern, std::vector<DirEntry>& out)
{
    out.clear();
    std::string folder = ResolveExistingPath(dir);
    if (folder.empty())
        folder = ".";
    DIR* d = opendir(folder.c_str());
    if (!d)
        return false;
    // These patterns skip matching, so "*.*" also lists names without a dot.
    const bool all = pattern.empty() || pattern == "*" || pattern == "*.*";
    while (dirent* e = readdir(d))
    {
        if (IsDotName(e->d_name))
            continue;
        if (!all && !WildcardMatch(pattern, e->d_name))
            continue;
        DirEntry entry;
        entry.name = e->d_name;
        struct stat st;
        // fstatat without following gives the entry's own type; d_type is the fallback, and
        // DT_UNKNOWN there leaves both flags false.
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        {
            entry.isDirectory = S_ISDIR(st.st_mode);
            entry.isLink = S_ISLNK(st.st_mode);
        }
        else
        {
            entry.isDirectory = e->d_type == DT_DIR;
            entry.isLink = e->d_type == DT_LNK;
        }
        out.push_back(std::move(entry));
    }
    closedir(d);
    // Byte order makes the listing independent of the order readdir returns.
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return true;
}

bool IsBareFileName(const std::string& name)
{
    // The three-character string is needed so the embedded NUL is part of the set; a literal "\0"
    // alone would end the C string.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool FileExists(const std::string& path)
{
    return Exists(ResolveExistingPath(path));
}

bool IsDirectory(const std::string& path)
{
    return IsDir(ResolveExistingPath(path));
}

bool MakeDirectory(const std::string& path)
{
    std::string resolved = ResolveExistingPath(path);
    if (resolved.empty())
        return false;
    if (mkdir(resolved.c_str(), 0777) == 0)
        return true;
    // An existing folder counts as success; an existing file does not.
    return errno == EEXIST && IsDir(resolved);
}

bool MakeDirectories(const std::string& path)
{
    std::string resolved = ResolveExistingPath(path);
    while (resolved.size() > 1 && resolved.back() == '/')
        resolved.pop_back();
    if (resolved.empty())
        return false;
    // Every prefix ending before a '/' is created in turn, skipping the empty pieces from "//";
    // starting at 1 skips a leading "/". mkdir errors are ignored because the final IsDir check
    // decides. Example: "a/b/c" tries "a", "a/b", then "a/b/c".
    for (size_t slash = resolved.find('/', 1); slash != std::string::npos;
         slash = resolved.find('/', slash + 1))
    {
        if (resolved[slash - 1] != '/')
            mkdir(resolved.substr(0, slash).c_str(), 0777);
    }
    mkdir(resolved.c_str(), 0777);
    return IsDir(resolved);
}

bool RemoveFile(const std::string& path)
{
    std::string resolved = ResolveExistingPath(path);
    struct stat st;
    // lstat, so a symlink is removed itself even when it points to a folder; folders are refused.
    if (lstat(resolved.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return unlink(resolved.c_str()) == 0;
}

bool RemoveDirectory(const std::string& path)
{
    std::string resolved = ResolveExistingPath(path);
    // rmdir removes only an empty folder.
    return !resolved.empty() && rmdir(resolved.c_str()) == 0;
}

bool RemoveTree(const std::string& path)
{
    std::string resolved = ResolveExistingPath(path);
    while (resolved.size() > 1 && resolved.back() == '/')
        resolved.pop_back();
    // The root folder is never removed.
    if (resolved.empty() || resolved == "/")
        return false;
    bool isDir = false;
    MountId root;
    // The starting entry's mount is the reference that every folder below must share.
    if (!StatEntry(AT_FDCWD, resolved.c_str(), isDir, root))
        return false;
    // A file or symlink at the top is unlinked directly.
    if (!isDir)
        return unlink(resolved.c_str()) == 0;
    int fd = open(resolved.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = RemoveContents(fd, root);
    close(fd);
    return ok && rmdir(resolved.c_str()) == 0;
}

int64_t FileModifiedTime(const std::string& path)
{
    struct stat st;
    // 0 when the file cannot be stat'ed, otherwise st_mtime in seconds.
    if (stat(ResolveExistingPath(path).c_str(), &st) != 0)
        return 0;
    return int64_t(st.st_mtime);
}

int64_t FileSize(const std::string& path)
{
    struct stat st;
    // -1 tells a missing file from an empty one.
    if (stat(ResolveExistingPath(path).c_str(), &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

bool ReadWholeFile(const std::string& path, std::string& out)
{
    int fd = open(ResolveExistingPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string data;
    struct stat st;
    // The size only reserves memory; reading runs to end of file, so a file reported as size 0 or
    // still growing is read whole.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(size_t(st.st_size));
    char buf[65536];
    bool ok = true;
    for (;;)
    {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        data.append(buf, size_t(n));
    }
    close(fd);
    // out is replaced only on success; on error it keeps what it held.
    if (ok)
        out.swap(data);
    return ok;
}

bool ReadRegularFile(const std::string& path, std::string& out, std::string* error)
{
    const std::string resolved = ResolveExistingPath(path);
    // Looked at before opening: opening a device can have effects of its own,
    // and a pipe would block. The open itself does not wait either, and the
    // check is repeated on what was opened.
    struct stat st;
    if (stat(resolved.c_str(), &st) != 0)
        return Fail(error, errno);
    if (!S_ISREG(st.st_mode))
        return Fail(error, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // O_NOCTTY keeps a terminal from becoming the controlling terminal.
    int fd = open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Fail(error, errno);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        return Fail(error, EINVAL);
    }
    std::string data;
    if (st.st_size > 0)
        data.reserve(size_t(st.st_size));
    char buf[65536];
    int err = 0;
    for (;;)
    {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            err = errno;
        if (n <= 0)
            break;
        data.append(buf, size_t(n));
    }
    close(fd);
    if (err != 0)
        return Fail(error, err);
    out.swap(data);
    return true;
}

bool AtomicWriteFile(const std::string& path, const void* data, size_t size, std::string* error)
{
    std::string target = ResolveExistingPath(path);
    std::string folder, name;
    SplitFolder(target, folder, name);
    // A path ending in '/' has no name; null data is allowed only with size 0.
    if (name.empty() || (size > 0 && !data))
        return Fail(error, EINVAL);

    struct stat old;
    // An existing regular target keeps its permission bits; otherwise the temporary keeps the mode
    // it was created with.
    const bool keepMode = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    std::string temp;
    int fd = CreateTemporary(folder, name, temp);
    if (fd < 0)
        return Fail(error, errno);

    if (keepMode)
        fchmod(fd, old.st_mode & 07777);
    int err = 0;
    // errno is taken at the first failing step so later calls cannot overwrite it.
    if (!WriteAll(fd, data, size) || fsync(fd) != 0)
        err = errno;
    if (close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && rename(temp.c_str(), target.c_str()) != 0)
        err = errno;
    if (err != 0)
    {
        unlink(temp.c_str());
        return Fail(error, err);
    }
    SyncFolder(folder);
    return true;
}

bool IsAtomicWriteTemporary(const std::string& name)
{
    // The shape CreateTemporary gives: ".<name>.tmp<digits>_<digits>".
    const auto digitsBefore = [&name](size_t end)
    {
        size_t start = end;
        while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
            --start;
        return start;
    };
    // Example: ".save.dat.tmp42_7" passes: the counter "7" follows '_', the pid "42" follows
    // ".tmp", and ".save.dat" comes before it. ".tmp1_2" fails the last test.
    if (name.size() < 2 || name[0] != '.' || name.find('/') != std::string::npos)
        return false;
    const size_t counter = digitsBefore(name.size());
    // No trailing digits, nothing before them, or no '_' in front: not a temporary.
    if (counter == name.size() || counter == 0 || name[counter - 1] != '_')
        return false;
    const size_t pid = digitsBefore(counter - 1);
    // The pid digits must be present and follow ".tmp".
    if (pid == counter - 1 || pid < 4 || name.compare(pid - 4, 4, ".tmp") != 0)
        return false;
    // Something of the target's name before ".tmp".
    return pid - 4 > 1;
}

bool RenameFile(const std::string& from, const std::string& to)
{
    std::string src = ResolveExistingPath(from);
    std::string dst = ResolveExistingPath(to);
    if (src.empty() || dst.empty())
        return false;
    if (rename(src.c_str(), dst.c_str()) == 0)
        return true;
    // Across file systems only regular files move, by copy and delete in CopyAcross.
    return errno == EXDEV && CopyAcross(src, dst);
}

std::string CurrentDirectory()
{
    // With a null buffer getcwd allocates one of the needed size, which is freed here; failure
    // gives an empty string.
    char* cwd = getcwd(nullptr, 0);
    if (!cwd)
        return std::string();
    std::string out = cwd;
    free(cwd);
    return out;
}

bool SetCurrentDirectory(const std::string& path)
{
    std::string resolved = ResolveExistingPath(path);
    // An empty path is refused rather than passed to chdir.
    return !resolved.empty() && chdir(resolved.c_str()) == 0;
}

} // namespace platform
