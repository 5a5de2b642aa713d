/*
 * Routes file reads through an in-memory archive layer, with the disk as a fallback. MountArchive
 * reads a whole archive and checks its directory with ReadPakDirectory. It then fills a map from
 * upper-cased names to records that point into the archive's scrambled bytes. Open turns a
 * requested name into the same key form; for read modes it returns a handle on a record, and
 * otherwise, or on a miss, a handle on a disk FILE. Each later call branches on whether that
 * handle has a record and descrambles archived bytes as they are copied out. The free PakFile
 * functions go through whichever instance published itself in a slot named per process, or
 * straight to the disk when none did.
 */
#include "resources/xe_pak.h"

#include "app/core/xe_common.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/named_slot.h"
#include "resources/xe_scramble.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace FrameworkX
{

// A namespace-scope object, so its constructor runs during static initialisation and publishes it
// unless another instance was published first.
PakInterface gPakInterface;

namespace
{

// Longest key a name normalises to.
constexpr size_t MAX_KEY_LENGTH = 255;

// Ticks from 1601-01-01 to 1970-01-01.
constexpr uint64_t FILETIME_UNIX_EPOCH = 116444736000000000ull;

const std::string& SlotName()
{
    // A function-local static is built on first use, so the name exists whenever gPakInterface's
    // constructor asks for it, whatever the order of static initialisation across files. The
    // process id gives each process its own slot.
    static const std::string name = FormatString("gPakInterfaceP_%d", platform::ProcessId());
    return name;
}

char AsciiUpper(char c)
{
    // Only ASCII a-z change; every other byte, including bytes of multi-byte characters, passes
    // through unchanged whatever the locale.
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    // A prefix longer than the text never matches; the comparison ignores ASCII case.
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        if (AsciiUpper(text[i]) != AsciiUpper(prefix[i]))
            return false;
    }
    return true;
}

// The archive key of a file name: a path under the current folder loses that
// prefix, separator runs become one '\', "x\.." parts fold away and letters
// are upper-cased.
std::string NormalizeName(const std::string& name)
{
    std::string rest = name;
    // Only names rooted with '/' are tried against the current folder.
    if (!rest.empty() && rest[0] == '/')
    {
        std::string cwd = platform::CurrentDirectory();
        // The trailing '/' makes the prefix end on a part boundary: with folder "/game", the name
        // "/gamedata/x" does not match "/game/".
        if (!cwd.empty() && cwd.back() != '/')
            cwd += '/';
        // A folder of just "/" is never stripped, so a name under the root keeps its leading
        // separator, which becomes '\'.
        if (cwd.size() > 1 && StartsWithNoCase(rest, cwd))
            rest.erase(0, cwd.size());
    }

    std::string out;
    bool prevSeparator = false; // the previous input character was a separator
    bool afterDotDot = false;   // the separator behind a ".." is not written
    for (size_t i = 0; i < rest.size(); ++i)
    {
        const char c = rest[i];
        if (IsSeparator(c))
        {
            if (!prevSeparator && !afterDotDot)
                out += '\\';
            prevSeparator = true;
            afterDotDot = false;
            continue;
        }
        // ".." is only recognised right after a separator, so a ".." at the very start of the name
        // is copied as ordinary text. Trace "a//b/../C.txt": "A\", the doubled '/' is skipped,
        // "A\B\", ".." cuts back to "A\", and the next '/' is not written, giving "A\C.TXT".
        if (c == '.' && prevSeparator && i + 1 < rest.size() && rest[i + 1] == '.')
        {
            // Step back over the separator just written and the part before it.
            if (!out.empty() && out.back() == '\\')
                out.pop_back();
            size_t cut = out.rfind('\\');
            // With no earlier separator the whole output is cleared, so ".." cannot climb above
            // the start of the key.
            out.erase(cut == std::string::npos ? 0 : cut + 1);
            // Skips the second dot.
            ++i;
            prevSeparator = false;
            afterDotDot = true;
            continue;
        }
        out += AsciiUpper(c);
        prevSeparator = false;
        afterDotDot = false;
    }
    // Keys are capped, so two names differing only past 255 characters share a key.
    if (out.size() > MAX_KEY_LENGTH)
        out.resize(MAX_KEY_LENGTH);
    return out;
}

// A record's name as the archive format has it: a path relative to the
// program folder whose parts are neither empty, "." nor "..". Any other name
// can never be opened (lookups fold such parts away) and names a place
// outside the folder.
bool IsPlainRelativeName(const std::string& name)
{
    // An embedded NUL would cut the name short wherever it is used as a C string.
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    for (;;)
    {
        // find_first_of gives npos when no separator is left; min turns that into the name's end,
        // so the last part is checked too.
        const size_t end = std::min(name.find_first_of("/\\", start), name.size());
        const size_t length = end - start;
        // An empty part catches leading, trailing or doubled separators. An all-dot part of one or
        // two characters is "." or "..": "a\.\b" is refused, while "a\..b" is accepted.
        if (length == 0 ||
            (length <= 2 && name.compare(start, length, std::string(length, '.')) == 0))
            return false;
        if (end == name.size())
            return true;
        start = end + 1;
    }
}

// A relative name whose ".." parts climb above the folder it starts in, or a
// name rooted with '\'. Names from data files are relative to the program
// folder (the current folder); this keeps the loose-file fallback inside it.
// Absolute '/' paths are the program's own (the user's data folder).
bool LeavesCurrentFolder(const char* name)
{
    if (name[0] == '/')
        return false;
    return name[0] == '\\' || platform::ClimbsAboveStart(name);
}

bool IsArchiveReadMode(const char* mode)
{
    // A null mode counts as empty, so it is not a read mode; "r+" and "rb+" also fall through to
    // the disk.
    std::string m = UpperCaseCopy(mode ? mode : "");
    return m == "R" || m == "RB" || m == "RT";
}

// ---------------------------------------------------------------------------
// Disk files

PakFile* DiskOpen(const char* name, const char* mode)
{
    // The name is refused before the disk is touched.
    if (!name || !mode || LeavesCurrentFolder(name))
        return nullptr;
    std::string path = platform::ResolveExistingPath(name);
    FILE* fp = std::fopen(path.c_str(), mode);
    if (!fp)
        return nullptr;
    PakFile* file = new PakFile;
    file->mFP = fp;
    // Both "r" and "rt" count as text mode; any mode containing 'b' is binary.
    file->mTextMode = std::strchr(mode, 'b') == nullptr;
    return file;
}

int DiskClose(PakFile* file)
{
    // The handle is freed whatever fclose returns; the caller must not use it afterwards.
    int result = std::fclose(file->mFP);
    delete file;
    return result;
}

int DiskRead(void* buffer, int elementSize, int count, PakFile* file)
{
    // Non-positive sizes or a null buffer read nothing and leave the stream untouched.
    if (elementSize <= 0 || count <= 0 || !buffer)
        return 0;
    return int(std::fread(buffer, size_t(elementSize), size_t(count), file->mFP));
}

int DiskGetChar(PakFile* file)
{
    int c = std::fgetc(file->mFP);
    // Every '\r' is skipped, so "\r\n" reads as '\n' and a lone '\r' disappears.
    while (file->mTextMode && c == '\r')
        c = std::fgetc(file->mFP);
    return c;
}

char* DiskGetLine(char* buffer, int length, PakFile* file)
{
    if (!buffer || length <= 0)
        return buffer;
    // Binary files keep fgets' behaviour exactly, carriage returns included.
    if (!file->mTextMode)
        return std::fgets(buffer, length, file->mFP);
    int stored = 0;
    bool took = false;
    bool atEnd = false;
    // At most length-1 characters are stored, leaving room for the terminator. With length 4 and
    // input "ab\r\n" the result is "ab\n".
    while (stored < length - 1)
    {
        int c = std::fgetc(file->mFP);
        if (c == EOF)
        {
            atEnd = true;
            break;
        }
        // Set for '\r' too, so a final line made only of "\r" yields an empty string rather than
        // null.
        took = true;
        if (c == '\r')
            continue;
        buffer[stored++] = char(c);
        if (c == '\n')
            break;
    }
    buffer[stored] = '\0';
    // Null only when end of file came before any byte, as fgets does at the end.
    return (!took && atEnd) ? nullptr : buffer;
}

// ---------------------------------------------------------------------------
// Archived files

int RecordSize(const PakFile* file)
{
    // A negative size reads as an empty record.
    return std::max(0, file->mRecord->mSize);
}

const unsigned char* RecordData(const PakFile* file)
{
    const PakRecord* r = file->mRecord;
    // Starts count from the archive's first byte, so this points into the scrambled bytes; every
    // caller descrambles what it copies.
    return reinterpret_cast<const unsigned char*>(r->mCollection->mData.data()) + r->mStartPos;
}

int BytesLeft(const PakFile* file)
{
    // Never negative, even if the position lies past the size.
    return std::max(0, RecordSize(file) - file->mPos);
}

// ---------------------------------------------------------------------------
// Searching

// Records match "PREFIX*SUFFIX" when the key starts with the prefix and the
// suffix is empty, ".*", or the key's ending.
bool KeyMatches(const std::string& key, const std::string& pattern)
{
    size_t star = pattern.find('*');
    // Without a '*' no record matches, so a search for an exact name can only find disk entries.
    if (star == std::string::npos)
        return false;
    std::string prefix = pattern.substr(0, star);
    std::string suffix = pattern.substr(star + 1);
    // The length check keeps prefix and suffix from overlapping. The prefix test does not stop at
    // separators: "DATA\*.PNG" matches "DATA\SUB\B.PNG" too.
    if (key.compare(0, prefix.size(), prefix) != 0 || key.size() < prefix.size() + suffix.size())
        return false;
    // Only the first '*' is special; ".*" matches any ending, including names without a dot.
    return suffix.empty() || suffix == ".*" ||
           key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void FillFromRecord(const PakRecord& record, PakFindData* out)
{
    *out = PakFindData();
    out->mCreationTime = out->mLastAccessTime = out->mLastWriteTime = record.mFileTime;
    out->mFileSizeLow = uint32_t(std::max(0, record.mSize));
    size_t sep = record.mFileName.rfind('\\');
    // Only the last part of the name is reported, as a folder listing would.
    out->mFileName = sep == std::string::npos ? record.mFileName : record.mFileName.substr(sep + 1);
}

uint32_t ReadU32(const unsigned char* p)
{
    // Little-endian, matching the archive format.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

} // namespace

std::string UpperCaseCopy(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

uint64_t FileTimeFromUnix(int64_t seconds)
{
    // 0 stays as the "no time" value instead of becoming the tick count of 1970.
    if (seconds == 0)
        return 0;
    // There are 10,000,000 ticks of 100 ns per second: 1 second gives 116444736010000000.
    return uint64_t(seconds) * 10000000ull + FILETIME_UNIX_EPOCH;
}

// ---------------------------------------------------------------------------
// Whole archives

bool BuildPakArchive(const std::vector<PakEntry>& entries, std::string& out, std::string& error)
{
    // The whole archive is assembled in plain bytes and scrambled in one pass at the end.
    std::string bytes;
    PutU32(bytes, PAK_MAGIC);
    PutU32(bytes, PAK_VERSION);
    // The running size must stay within INT32_MAX because ReadPakDirectory refuses larger
    // archives; it starts at 8 for the header.
    uint64_t total = 8;
    for (const PakEntry& e : entries)
    {
        if (e.mName.size() > 255)
        {
            error = "Name longer than 255 bytes: " + e.mName;
            return false;
        }
        // The flags byte is 0, so bit 7 is clear and the reader takes it as a record.
        bytes += char(0);
        // Fits in one byte because of the check above.
        bytes += char(e.mName.size());
        bytes += e.mName;
        PutU32(bytes, uint32_t(e.mData.size()));
        // FILETIME is written low word first, making a little-endian u64.
        PutU32(bytes, uint32_t(e.mFileTime & 0xFFFFFFFFu));
        PutU32(bytes, uint32_t(e.mFileTime >> 32));
        // Flags, length, name, size and time, then the data. The name "A.TXT" with 10 data bytes
        // adds 1+1+5+4+8+10 = 29.
        total += 1 + 1 + e.mName.size() + 4 + 8 + uint64_t(e.mData.size());
        if (total > uint64_t(INT32_MAX))
        {
            error = "Archive would be larger than 2 GB";
            return false;
        }
    }
    bytes += char(0x80);
    // The data goes in directory order; the reader derives each record's offset from this order.
    for (const PakEntry& e : entries)
        bytes += e.mData;
    ScrambleBytes(reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size());
    // out is only replaced on success; on failure it is left as it was.
    out.swap(bytes);
    return true;
}

bool ReadPakDirectory(const std::string& bytes, const std::string& archiveName,
                      std::vector<PakEntry>& out, std::string& error)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    auto fail = [&](const std::string& what, size_t offset)
    {
        error = FormatString("Archive '%s': %s at offset %zu", archiveName.c_str(), what.c_str(),
                             offset);
        return false;
    };
    // Offsets are later stored in 32-bit fields, so larger inputs are refused first.
    if (size > size_t(INT32_MAX))
        return fail("larger than 2 GB", 0);

    unsigned char header[8];
    const size_t headerLength = std::min(size, sizeof header);
    // The header is descrambled in a copy so the caller's bytes stay untouched; fewer than 8 bytes
    // are copied from a short file.
    std::memcpy(header, data, headerLength);
    ScrambleBytes(header, headerLength);
    // A file shorter than 4 bytes is reported as having the wrong magic, at offset 0.
    if (size < 4 || ReadU32(header) != PAK_MAGIC)
        return fail("wrong magic number", 0);
    if (size < 8)
        return fail("header cut short", size);
    const uint32_t version = ReadU32(header + 4);
    if (version != PAK_VERSION)
        return fail(FormatString("unsupported version %u", version), 4);

    std::vector<PakEntry> entries;
    size_t pos = 8;
    auto byteAt = [&](size_t i) { return (unsigned char)(data[i] ^ SCRAMBLE_KEY); };
    // The directory also ends where the file ends before a terminating byte.
    while (pos < size && (byteAt(pos) & 0x80) == 0)
    {
        const size_t recordStart = pos;
        // The flags byte is skipped; only its bit 7 mattered.
        ++pos;
        if (pos >= size)
            return fail("directory record cut short", recordStart);
        const size_t nameLength = byteAt(pos++);
        // Written as a subtraction so it cannot wrap, because pos is at most size here. At pos 10
        // with a 5-byte name, 17 bytes must remain.
        if (size - pos < nameLength + 12)
            return fail("directory record cut short", recordStart);
        PakEntry e;
        e.mName.resize(nameLength);
        for (size_t i = 0; i < nameLength; ++i)
            e.mName[i] = char(byteAt(pos + i));
        pos += nameLength;
        unsigned char fields[12];
        for (size_t i = 0; i < 12; ++i)
            fields[i] = byteAt(pos + i);
        pos += 12;
        e.mSize = ReadU32(fields);
        e.mFileTime = uint64_t(ReadU32(fields + 4)) | (uint64_t(ReadU32(fields + 8)) << 32);
        entries.push_back(std::move(e));
    }
    if (pos < size)
        ++pos; // the terminating byte

    // Data offsets: every record counts, a repeated name too.
    uint64_t offset = pos;
    for (PakEntry& e : entries)
    {
        if (offset + e.mSize > size)
        {
            return fail(FormatString("data of '%s' (%u bytes) runs past the end of the file",
                                     e.mName.c_str(), e.mSize),
                        size);
        }
        // Fits in 32 bits because size was checked against INT32_MAX.
        e.mStart = uint32_t(offset);
        offset += e.mSize;
    }
    out.swap(entries);
    error.clear();
    return true;
}

// ---------------------------------------------------------------------------
// PakInterface

PakInterface::PakInterface()
{
    // Publishes only when the slot is empty; a later instance stays unpublished but still works
    // when called directly.
    if (!FindPakInterface())
        platform::SetNamedSlot(SlotName(), this);
}

PakInterface::~PakInterface()
{
    // Withdraws only itself, leaving another instance's entry alone.
    if (FindPakInterface() == this)
        platform::SetNamedSlot(SlotName(), nullptr);
}

bool PakInterface::MountArchive(const std::string& path)
{
    // Cleared so that a clean mount leaves "".
    mErrorText.clear();
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes))
    {
        mErrorText = "Archive '" + path + "': cannot be read";
        return false;
    }
    if (bytes.size() > size_t(INT32_MAX))
    {
        mErrorText = "Archive '" + path + "': larger than 2 GB";
        return false;
    }

    // The list holds unique_ptrs, so each collection keeps its address while more are mounted;
    // records point at it.
    mCollections.push_back(std::make_unique<PakCollection>());
    PakCollection* collection = mCollections.back().get();
    collection->mPath = path;
    collection->mData.swap(bytes);

    // The archive file itself is readable through the archive, descrambled.
    PakRecord& self = mRecords[NormalizeName(path)];
    // Resets every field left by an earlier record under the same key.
    self = PakRecord();
    self.mCollection = collection;
    self.mFileName = path;
    self.mSize = int32_t(collection->mData.size());

    std::vector<PakEntry> entries;
    if (!ReadPakDirectory(collection->mData, path, entries, mErrorText))
        return false;

    // A record whose name cannot be a file inside the program folder is left
    // out; the others stay readable (their data offsets do not depend on it).
    std::vector<std::string> refused;
    // Through operator[], a name already present is overwritten, so the last mounted record of a
    // name wins.
    for (const PakEntry& e : entries)
    {
        if (!IsPlainRelativeName(e.mName))
        {
            refused.push_back(e.mName);
            continue;
        }
        // The key is the upper-cased stored name.
        PakRecord& r = mRecords[UpperCaseCopy(e.mName)];
        r.mCollection = collection;
        r.mFileName = e.mName;
        r.mFileTime = e.mFileTime;
        r.mStartPos = int32_t(e.mStart);
        r.mSize = int32_t(e.mSize);
    }
    if (!refused.empty())
    {
        // At most five names are listed: with 7 refused, five are named and then " and 2 more".
        constexpr size_t kNamesShown = 5;
        mErrorText = FormatString("Archive '%s': %zu record(s) refused, their names are not plain "
                                  "relative paths:",
                                  path.c_str(), refused.size());
        for (size_t i = 0; i < refused.size() && i < kNamesShown; ++i)
            mErrorText += " '" + refused[i] + "'";
        if (refused.size() > kNamesShown)
            mErrorText += FormatString(" and %zu more", refused.size() - kNamesShown);
    }
    return true;
}

PakFile* PakInterface::OpenW(const wchar_t*, const wchar_t*)
{
    return nullptr;
}

PakFile* PakInterface::Open(const char* name, const char* mode)
{
    if (!name || !mode)
        return nullptr;
    // Only read modes consult the archives; any writing goes to the disk.
    if (IsArchiveReadMode(mode))
    {
        auto it = mRecords.find(NormalizeName(name));
        if (it != mRecords.end())
        {
            PakFile* file = new PakFile;
            // std::map nodes do not move on insert, so this pointer stays valid; a later mount of
            // the same name rewrites the record in place.
            file->mRecord = &it->second;
            return file;
        }
    }
    // A read-mode name no archive holds also lands here.
    return DiskOpen(name, mode);
}

int PakInterface::Close(PakFile* file)
{
    // Null gives EOF, as fclose's failure value.
    if (!file)
        return EOF;
    if (!file->mRecord)
        return DiskClose(file);
    // Only the handle is freed; the record and archive bytes stay owned by the interface.
    delete file;
    return 0;
}

int PakInterface::Seek(PakFile* file, long offset, int origin)
{
    if (!file)
        return -1;
    if (!file->mRecord)
        return std::fseek(file->mFP, offset, origin);
    const long size = RecordSize(file);
    long pos = file->mPos;
    switch (origin)
    {
    case SEEK_SET:
        pos = offset;
        break;
    case SEEK_CUR:
        // Saturates at LONG_MAX instead of overflowing; the clamp below then applies. With size
        // 100 and position 90, a SEEK_CUR of +50 ends at 100.
        pos = (offset > 0 && pos > LONG_MAX - offset) ? LONG_MAX : pos + offset;
        break;
    case SEEK_END:
        // Counted from the end as fseek does; offset 0 lands on the size.
        pos = (offset > 0 && size > LONG_MAX - offset) ? LONG_MAX : size + offset;
        break;
    // An unknown origin leaves the position as it was and still returns 0.
    default:
        break;
    }
    // A negative result becomes 0; the int cast holds because the value is clamped to the record
    // size.
    file->mPos = int(std::clamp(pos, 0L, size));
    return 0;
}

long PakInterface::Tell(PakFile* file)
{
    if (!file)
        return -1;
    if (!file->mRecord)
        return std::ftell(file->mFP);
    return file->mPos;
}

int PakInterface::Read(void* buffer, int elementSize, int count, PakFile* file)
{
    if (!file)
        return 0;
    if (!file->mRecord)
        return DiskRead(buffer, elementSize, count, file);
    if (elementSize <= 0 || count <= 0 || !buffer)
        return 0;
    // Computed in 64 bits so elementSize*count cannot overflow.
    const uint64_t wanted = uint64_t(elementSize) * uint64_t(count);
    const int n = int(std::min<uint64_t>(wanted, uint64_t(BytesLeft(file))));
    unsigned char* out = static_cast<unsigned char*>(buffer);
    std::memcpy(out, RecordData(file) + file->mPos, size_t(n));
    // Descrambled in the caller's buffer after the copy.
    ScrambleBytes(out, size_t(n));
    file->mPos += n;
    // Whole elements are counted, yet a partial tail is still copied and passed. With 10 bytes
    // left, elementSize 4 and count 3, 10 bytes are copied, the call returns 2, and the position
    // reaches the end.
    return n / elementSize;
}

int PakInterface::GetChar(PakFile* file)
{
    if (!file)
        return EOF;
    if (!file->mRecord)
        return DiskGetChar(file);
    const unsigned char* data = RecordData(file);
    const int size = RecordSize(file);
    // Loops so a run of '\r' is skipped; EOF if only carriage returns remain.
    while (file->mPos < size)
    {
        const unsigned char c = data[file->mPos++] ^ SCRAMBLE_KEY;
        if (c != '\r')
            return c;
    }
    return EOF;
}

int PakInterface::UngetChar(int c, PakFile* file)
{
    if (!file)
        return EOF;
    if (!file->mRecord)
        return std::ungetc(c, file->mFP);
    // Steps back one byte, so the next read returns the archive's byte, not c; at position 0
    // nothing moves.
    if (file->mPos > 0)
        --file->mPos;
    return c;
}

wchar_t* PakInterface::GetLineW(wchar_t* buffer, int, PakFile*)
{
    // The buffer is returned unchanged.
    return buffer;
}

char* PakInterface::GetLine(char* buffer, int length, PakFile* file)
{
    if (!file)
        return nullptr;
    if (!file->mRecord)
        return DiskGetLine(buffer, length, file);
    // A zero-length buffer cannot even hold the terminator.
    if (!buffer || length <= 0)
        return buffer;
    const unsigned char* data = RecordData(file);
    const int size = RecordSize(file);
    int stored = 0;
    bool took = false;
    // Stops at length-1 characters, at the record's end, or after a newline.
    while (stored < length - 1 && file->mPos < size)
    {
        const char c = char(data[file->mPos++] ^ SCRAMBLE_KEY);
        took = true;
        if (c == '\r')
            continue;
        buffer[stored++] = c;
        if (c == '\n')
            break;
    }
    buffer[stored] = '\0';
    // Null only when nothing was consumed and the record is exhausted. With length 1 the loop
    // never runs, so the result is "" unless the file is at its end, where it is null.
    return (!took && file->mPos >= size) ? nullptr : buffer;
}

int PakInterface::AtEnd(PakFile* file)
{
    if (!file)
        return 1;
    // feof is only set after a read hits the end, while an archived file reports the end as soon
    // as its position reaches the size.
    if (!file->mRecord)
        return std::feof(file->mFP) ? 1 : 0;
    return file->mPos >= RecordSize(file) ? 1 : 0;
}

bool PakInterface::FindNextRecord(PakFindContext* context, PakFindData* out)
{
    auto it =
        context->mLastKey.empty() ? mRecords.begin() : mRecords.upper_bound(context->mLastKey);
    for (; it != mRecords.end(); ++it)
    {
        if (KeyMatches(it->first, context->mPattern))
        {
            FillFromRecord(it->second, out);
            context->mLastKey = it->first;
            return true;
        }
    }
    return false;
}

bool PakInterface::FillFromDisk(PakFindContext* context, PakFindData* out)
{
    // The folder is listed once, on the first call; later calls walk that snapshot.
    if (!context->mOnDisk)
    {
        context->mOnDisk = true;
        std::string folder, pattern = context->mPattern;
        // The pattern is already normalised, so '\' is its only separator; it is split into folder
        // and file pattern.
        size_t sep = pattern.rfind('\\');
        if (sep != std::string::npos)
        {
            folder = pattern.substr(0, sep);
            if (folder.empty())
                folder = "\\"; // the root folder
            pattern.erase(0, sep + 1);
        }
        std::vector<platform::DirEntry> entries;
        // A failed listing ends the search.
        if (!platform::ListDirectory(folder, pattern, entries))
            return false;
        const std::string prefix = folder.empty() ? "" : folder + "\\";
        for (const platform::DirEntry& d : entries)
        {
            PakFindData f;
            f.mFileName = d.name;
            f.mAttributes = d.isDirectory ? PAK_ATTRIBUTE_DIRECTORY : 0;
            f.mLastWriteTime = FileTimeFromUnix(platform::FileModifiedTime(prefix + d.name));
            f.mCreationTime = f.mLastAccessTime = f.mLastWriteTime;
            const int64_t size = d.isDirectory ? 0 : platform::FileSize(prefix + d.name);
            // A size of 0 or less leaves both size words at zero.
            if (size > 0)
            {
                f.mFileSizeLow = uint32_t(uint64_t(size) & 0xFFFFFFFFu);
                f.mFileSizeHigh = uint32_t(uint64_t(size) >> 32);
            }
            context->mDiskEntries.push_back(std::move(f));
        }
    }
    if (context->mDiskIndex >= context->mDiskEntries.size())
        return false;
    *out = context->mDiskEntries[context->mDiskIndex++];
    return true;
}

PakFindContext* PakInterface::FindFirst(const char* pattern, PakFindData* out)
{
    if (!pattern || !out)
        return nullptr;
    auto context = std::make_unique<PakFindContext>();
    // Normalised so the pattern compares with keys in the same form.
    context->mPattern = NormalizeName(pattern);
    if (FindNextRecord(context.get(), out) || FillFromDisk(context.get(), out))
        return context.release();
    return nullptr;
}

bool PakInterface::FindNext(PakFindContext* handle, PakFindData* out)
{
    if (!handle || !out)
        return false;
    // Once the disk listing has started, the archive is not asked again, so records never
    // interleave with disk entries.
    if (!handle->mOnDisk && FindNextRecord(handle, out))
        return true;
    return FillFromDisk(handle, out);
}

bool PakInterface::FindEnd(PakFindContext* handle)
{
    // Ends the handle's life; deleting null does nothing.
    delete handle;
    return true;
}

// ---------------------------------------------------------------------------
// File functions

PakInterface* FindPakInterface()
{
    // Casts back the pointer stored by the constructor.
    return static_cast<PakInterface*>(platform::GetNamedSlot(SlotName()));
}

PakFile* PakFileOpen(const char* name, const char* mode)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->Open(name, mode);
    // Without a published instance only disk files can be opened.
    return DiskOpen(name, mode);
}

int PakFileClose(PakFile* file)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->Close(file);
    return file ? DiskClose(file) : EOF;
}

int PakFileSeek(PakFile* file, long offset, int origin)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->Seek(file, offset, origin);
    // The fallbacks repeat the instance's null handling for disk handles.
    return file ? std::fseek(file->mFP, offset, origin) : -1;
}

long PakFileTell(PakFile* file)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->Tell(file);
    return file ? std::ftell(file->mFP) : -1;
}

int PakFileRead(void* buffer, int elementSize, int count, PakFile* file)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->Read(buffer, elementSize, count, file);
    return file ? DiskRead(buffer, elementSize, count, file) : 0;
}

int PakFileGetChar(PakFile* file)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->GetChar(file);
    return file ? DiskGetChar(file) : EOF;
}

int PakFileUngetChar(int c, PakFile* file)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->UngetChar(c, file);
    return file ? std::ungetc(c, file->mFP) : EOF;
}

int PakFileEof(PakFile* file)
{
    if (PakInterface* pak = FindPakInterface())
        return pak->AtEnd(file);
    return file ? (std::feof(file->mFP) ? 1 : 0) : 1;
}

PakFile* ArchiveOpen(const std::string& path)
{
    // "rb" is a read mode, so archives are tried first; on disk the binary mode keeps carriage
    // returns.
    return PakFileOpen(path.c_str(), "rb");
}

int ArchiveClose(PakFile* file)
{
    return PakFileClose(file);
}

int ArchiveSeek(PakFile* file, long offset, int origin)
{
    return PakFileSeek(file, offset, origin);
}

long ArchiveTell(PakFile* file)
{
    return PakFileTell(file);
}

int ArchiveRead(void* buffer, int size, int count, PakFile* file)
{
    return PakFileRead(buffer, size, count, file);
}

} // namespace FrameworkX
