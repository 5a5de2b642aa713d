#pragma once
// The archive file layer: every framework file reader opens its files here, so
// that a file packed into "main.pak" is found before the loose file of the same
// name. Archives are read-only; files that are written always go to the disk.
//
// Archive format (every byte XOR-ed with SCRAMBLE_KEY, integers little-endian):
//   u32 magic 0xBAC04AC0, u32 version 0,
//   records { u8 flags (bit 7 clear), u8 n, n name bytes, u32 size, u64 FILETIME },
//   one byte with bit 7 set (may be missing at the end of the file),
//   then the data of every record back to back, in directory order.

#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FrameworkX
{

constexpr uint32_t PAK_MAGIC = 0xBAC04AC0;
constexpr uint32_t PAK_VERSION = 0;

// Attribute bit of a search result that is a folder.
constexpr uint32_t PAK_ATTRIBUTE_DIRECTORY = 0x10;

// One mounted archive. Its bytes stay in memory, still scrambled, until the
// process ends.
struct PakCollection
{
    std::string mPath;
    std::string mData;
};

// One archived file. Starts count from the beginning of the archive file.
struct PakRecord
{
    PakCollection* mCollection = nullptr;
    std::string mFileName;  // as stored in the directory, case kept
    uint64_t mFileTime = 0; // 100 ns ticks since 1601-01-01 UTC
    int32_t mStartPos = 0;
    int32_t mSize = 0;
};

// An open file: an archived record, or a disk file when mRecord is null.
struct PakFile
{
    PakRecord* mRecord = nullptr;
    int mPos = 0;
    FILE* mFP = nullptr;
    // A disk file opened without 'b': GetChar and GetLine drop carriage
    // returns, as they do for archived files, so a file reads the same packed
    // or loose.
    bool mTextMode = false;
};

// One search result.
struct PakFindData
{
    uint32_t mAttributes = 0;
    uint64_t mCreationTime = 0;
    uint64_t mLastAccessTime = 0;
    uint64_t mLastWriteTime = 0;
    uint32_t mFileSizeHigh = 0;
    uint32_t mFileSizeLow = 0;
    std::string mFileName;
};

// State of one search; its address is the search handle.
struct PakFindContext
{
    bool mOnDisk = false; // archive records are listed first
    std::string mLastKey;
    std::string mPattern; // normalised
    std::vector<PakFindData> mDiskEntries;
    size_t mDiskIndex = 0;
};

class PakInterfaceBase
{
public:
    virtual PakFile* OpenW(const wchar_t* name, const wchar_t* mode) = 0;
    virtual PakFile* Open(const char* name, const char* mode) = 0;
    virtual int Close(PakFile* file) = 0;
    virtual int Seek(PakFile* file, long offset, int origin) = 0;
    virtual long Tell(PakFile* file) = 0;
    virtual int Read(void* buffer, int elementSize, int count, PakFile* file) = 0;
    virtual int GetChar(PakFile* file) = 0;
    virtual int UngetChar(int c, PakFile* file) = 0;
    virtual wchar_t* GetLineW(wchar_t* buffer, int length, PakFile* file) = 0;
    virtual char* GetLine(char* buffer, int length, PakFile* file) = 0;
    virtual int AtEnd(PakFile* file) = 0;
    virtual PakFindContext* FindFirst(const char* pattern, PakFindData* out) = 0;
    virtual bool FindNext(PakFindContext* handle, PakFindData* out) = 0;
    virtual bool FindEnd(PakFindContext* handle) = 0;

protected:
    ~PakInterfaceBase() = default;
};

class PakInterface : public PakInterfaceBase
{
public:
    // The first instance made in the process publishes itself (see
    // FindPakInterface); a published instance withdraws when destroyed.
    PakInterface();
    ~PakInterface();
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Adds the archive's records; a name already known is replaced. False for
    // a missing, unreadable, truncated or corrupt archive or a wrong magic or
    // version; none of its records are added then and ErrorText tells why.
    // A record whose name is not a plain relative path (an empty, "." or ".."
    // part, a leading separator) is refused alone: the mount succeeds with the
    // other records, and ErrorText names the refused ones.
    bool MountArchive(const std::string& path);
    // Why the last mount failed, naming the archive and the offset where
    // reading stopped; after a successful mount, the records it refused, or "".
    const std::string& ErrorText() const { return mErrorText; }

    // Wide names are not supported: always null.
    PakFile* OpenW(const wchar_t* name, const wchar_t* mode) override;
    // Read modes ("r", "rb", "rt", any case) look in the archives first; every
    // other mode, and a name no archive holds, opens the disk file. A relative
    // name whose ".." parts climb out of the current (program) folder, or one
    // rooted with '\', opens nothing on disk.
    PakFile* Open(const char* name, const char* mode) override;
    int Close(PakFile* file) override;
    // Archived files: the position is clamped to 0..size; always 0.
    int Seek(PakFile* file, long offset, int origin) override;
    long Tell(PakFile* file) override;
    // Archived files keep carriage returns here.
    int Read(void* buffer, int elementSize, int count, PakFile* file) override;
    // Carriage returns are skipped; -1 at the end.
    int GetChar(PakFile* file) override;
    // Archived files: one byte back, not below 0; c is returned, not stored.
    int UngetChar(int c, PakFile* file) override;
    // Reads nothing.
    wchar_t* GetLineW(wchar_t* buffer, int length, PakFile* file) override;
    // Like fgets with carriage returns dropped; null at the end.
    char* GetLine(char* buffer, int length, PakFile* file) override;
    int AtEnd(PakFile* file) override;
    // Archive records whose key matches the pattern (which needs a '*'), then
    // the disk entries. Null when nothing matches.
    PakFindContext* FindFirst(const char* pattern, PakFindData* out) override;
    bool FindNext(PakFindContext* handle, PakFindData* out) override;
    bool FindEnd(PakFindContext* handle) override;

private:
    bool FindNextRecord(PakFindContext* context, PakFindData* out);
    bool FillFromDisk(PakFindContext* context, PakFindData* out);

    std::list<std::unique_ptr<PakCollection>> mCollections;
    std::map<std::string, PakRecord> mRecords;
    std::string mErrorText;
};

// The process's instance, made during static initialisation.
extern PakInterface gPakInterface;

// The published instance, or null when none is.
PakInterface* FindPakInterface();

// The key of a name: every ASCII letter upper-cased.
std::string UpperCaseCopy(const std::string& text);

// File functions of the framework's readers: through the published instance,
// or straight to the disk when none is published.
PakFile* PakFileOpen(const char* name, const char* mode);
int PakFileClose(PakFile* file);
int PakFileSeek(PakFile* file, long offset, int origin);
long PakFileTell(PakFile* file);
int PakFileRead(void* buffer, int elementSize, int count, PakFile* file);
int PakFileGetChar(PakFile* file);
int PakFileUngetChar(int c, PakFile* file);
int PakFileEof(PakFile* file);

// The application's whole-file reads: binary mode.
PakFile* ArchiveOpen(const std::string& path);
int ArchiveClose(PakFile* file);
int ArchiveSeek(PakFile* file, long offset, int origin);
long ArchiveTell(PakFile* file);
int ArchiveRead(void* buffer, int size, int count, PakFile* file);

// Reading and writing whole archives (the archive tool and the tests).
struct PakEntry
{
    std::string mName; // relative, parts separated by '\'
    uint64_t mFileTime = 0;
    uint32_t mStart = 0; // offset of the data in the archive file (reading only)
    uint32_t mSize = 0;  // size of the data (reading only)
    std::string mData;   // descrambled content (writing only)
};

// The scrambled bytes of an archive holding the entries in order. False, with
// the reason, for a name longer than 255 bytes or an archive beyond 2 GB.
bool BuildPakArchive(const std::vector<PakEntry>& entries, std::string& out, std::string& error);

// The directory of an archive's (scrambled) bytes; entries come with their
// start and size. False, with a text naming the archive and the offset where
// reading stopped, for a short header, a wrong magic or version, a record cut
// short, or data running past the end of the file.
bool ReadPakDirectory(const std::string& bytes, const std::string& archiveName,
                      std::vector<PakEntry>& out, std::string& error);

// FILETIME ticks of a time in seconds since 1970 (0 stays 0).
uint64_t FileTimeFromUnix(int64_t seconds);

} // namespace FrameworkX
