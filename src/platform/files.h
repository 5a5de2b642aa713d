#pragma once
// File-system services with the semantics the game's code was written for:
// either separator, names found regardless of case, whole-file replacement that
// never leaves half a file. Every function accepts paths containing '\'.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

struct DirEntry
{
    std::string name;
    bool isDirectory = false;
    bool isLink = false;
};

// '\' becomes '/'; nothing else changes.
std::string NormalizePath(const std::string& path);

// Whether the ".." parts of a path taken relative to a folder climb above
// that folder (either separator; "." and empty parts stay where they are).
// Says nothing of a leading separator: callers judge rooted paths.
bool ClimbsAboveStart(const std::string& path);

// The normalised path when it exists as given. Otherwise each component is
// matched regardless of ASCII case (the first match in name order); the leading
// components that can be matched are replaced by the names on disk and the rest
// is kept as given, so the normalised input comes back when nothing matches.
std::string ResolveExistingPath(const std::string& path);

// Entries of dir whose name matches pattern ('*' and '?', case-insensitive;
// "*", "*.*" and "" list all), sorted by name, replacing the contents of out.
// "." and ".." are never listed; isDirectory and isLink describe the entry
// itself (links are not followed). False when the folder cannot be read.
bool ListDirectory(const std::string& dir, const std::string& pattern, std::vector<DirEntry>& out);

// A name that stays inside its folder: not empty, not "." or "..", and no
// '/', '\' or NUL in it. Names read from user files are checked with this
// before they are joined to a folder.
bool IsBareFileName(const std::string& name);

// Any kind of entry, a dangling link included.
bool FileExists(const std::string& path);
// A folder, or a link to one.
bool IsDirectory(const std::string& path);

// One level; true when a folder of that name exists already.
bool MakeDirectory(const std::string& path);
// Every missing level; true when the whole path is a folder afterwards.
bool MakeDirectories(const std::string& path);

// Unlinks a file or a link (never the link's target); false for a folder.
bool RemoveFile(const std::string& path);
// An empty folder.
bool RemoveDirectory(const std::string& path);
// The entry and everything below it. Links are removed, never followed, and a
// folder on another mount is left alone (the result is then false). False when
// the path does not exist, is the root folder, or anything could not be removed.
bool RemoveTree(const std::string& path);

// Last write time in seconds since 1970; 0 when missing.
int64_t FileModifiedTime(const std::string& path);
// Size in bytes; -1 when missing.
int64_t FileSize(const std::string& path);

bool ReadWholeFile(const std::string& path, std::string& out);
// As ReadWholeFile, but only a regular file (or a link to one) is read:
// folders, pipes and devices are refused without blocking on them. On failure
// out is untouched and error (when given) gets the C library's text.
bool ReadRegularFile(const std::string& path, std::string& out, std::string* error = nullptr);

// Writes a temporary file in the same folder, syncs it, renames it over path
// and syncs the folder. On failure the old file is untouched and the temporary
// is removed. An existing file's permissions are kept; a link at path is
// replaced by the file. On failure error (when given) gets the C library's
// text for the step that failed ("No such file or directory" for a missing
// folder).
bool AtomicWriteFile(const std::string& path, const void* data, size_t size,
                     std::string* error = nullptr);

// Whether a bare file name is one AtomicWriteFile gives its temporaries:
// "." + the target's name + ".tmp" + process id + "_" + counter. Such a file
// outlives its write only when the process was killed before the rename, so
// a folder's owner removes these at start.
bool IsAtomicWriteTemporary(const std::string& name);

// Replaces an existing file at `to`, as rename(2) does. A regular file on
// another file system is copied into place (synced, then renamed over `to`)
// and the original removed afterwards.
bool RenameFile(const std::string& from, const std::string& to);

std::string CurrentDirectory();
bool SetCurrentDirectory(const std::string& path);

} // namespace platform
