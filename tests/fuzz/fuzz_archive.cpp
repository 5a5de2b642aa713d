// Archives as the game mounts "main.pak": the directory is read, then every
// record is opened by name and read the ways the file readers read.

#include "fuzz_support.h"
#include "resources/xe_pak.h"

#include <cstdio>
#include <cstring>
#include <vector>

using namespace FrameworkX;

namespace
{

void ReadRecord(PakInterface& pak, const std::string& name)
{
    PakFile* file = pak.Open(name.c_str(), "rb");
    if (!file)
        return;
    pak.Seek(file, 0, SEEK_END);
    const long size = pak.Tell(file);
    pak.Seek(file, 0, SEEK_SET);
    char buffer[7];
    long total = 0;
    for (int n; (n = pak.Read(buffer, 1, sizeof buffer, file)) > 0;)
        total += n;
    XE_FUZZ_CHECK(!file->mRecord || total == size, name);
    pak.Seek(file, size / 2, SEEK_SET);
    pak.Seek(file, -3, SEEK_CUR);
    // Every character read again after stepping back over it.
    for (int c; (c = pak.GetChar(file)) >= 0;)
    {
        pak.UngetChar(c, file);
        pak.GetChar(file);
    }
    pak.Seek(file, 1, SEEK_SET);
    char line[16];
    while (pak.GetLine(line, sizeof line, file))
        XE_FUZZ_CHECK(std::strlen(line) < sizeof line, name);
    pak.AtEnd(file);
    pak.Close(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = xefuzz::WriteInput("main.pak", data, size);
    // A private instance: the published one would keep every archive mounted.
    PakInterface pak;
    if (!pak.MountArchive(path))
    {
        XE_FUZZ_CHECK(xefuzz::NamesFile(pak.ErrorText(), path), pak.ErrorText());
        return 0;
    }
    std::vector<PakEntry> entries;
    std::string error;
    XE_FUZZ_CHECK(ReadPakDirectory(std::string(reinterpret_cast<const char*>(data), size), path,
                                   entries, error),
                  error);
    for (const PakEntry& e : entries)
        ReadRecord(pak, e.mName);
    // Listing visits the archive's records, each once, before the disk's.
    PakFindData found;
    if (PakFindContext* find = pak.FindFirst("*", &found))
    {
        size_t records = 1; // the archive file itself is one
        while (pak.FindNext(find, &found) && !find->mOnDisk)
            XE_FUZZ_CHECK(++records <= entries.size() + 1, "the listing of records does not end");
        pak.FindEnd(find);
    }
    return 0;
}
