// Developer tool for "main.pak" archives: packs a folder, lists an archive and
// prints one archived file.
//
//   xepak pack <folder> <archive>   every file below the folder, named relative
//                                   to it with '\' separators
//   xepak list <archive>            size, time and name of every record, with
//                                   '/' separators as a shell passes them on
//   xepak cat <archive> <name>      the file's bytes on standard output ('/'
//                                   or '\' between folders, any case)

#include "platform/files.h"
#include "resources/xe_pak.h"
#include "resources/xe_scramble.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

// An absolute path without "." parts or doubled separators, to recognise the
// archive being written when it lies inside the folder being packed.
std::string ComparablePath(const std::string& path)
{
    std::string p = platform::NormalizePath(path);
    if (p.empty() || p[0] != '/')
        p = platform::CurrentDirectory() + "/" + p;
    std::string out;
    size_t pos = 0;
    while (pos <= p.size())
    {
        size_t slash = p.find('/', pos);
        if (slash == std::string::npos)
            slash = p.size();
        const std::string part = p.substr(pos, slash - pos);
        if (!part.empty() && part != ".")
            out += "/" + part;
        pos = slash + 1;
    }
    return out;
}

int Usage()
{
    std::fprintf(stderr, "usage: xepak pack <folder> <archive>\n"
                         "       xepak list <archive>\n"
                         "       xepak cat <archive> <name>\n");
    return 2;
}

// Adds the files below folder/relative to entries; links are left out so a
// loop of links cannot make the walk endless.
bool CollectFiles(const std::string& folder, const std::string& relative,
                  const std::string& skipPath, std::vector<PakEntry>& entries)
{
    const std::string dir = relative.empty() ? folder : folder + "/" + relative;
    std::vector<platform::DirEntry> list;
    if (!platform::ListDirectory(dir, "*", list))
    {
        std::fprintf(stderr, "xepak: cannot list folder '%s'\n", dir.c_str());
        return false;
    }
    for (const platform::DirEntry& d : list)
    {
        const std::string path = dir + "/" + d.name;
        std::string name = relative.empty() ? d.name : relative + "/" + d.name;
        std::replace(name.begin(), name.end(), '/', '\\');
        if (d.isLink)
        {
            std::fprintf(stderr, "xepak: skipping link '%s'\n", path.c_str());
            continue;
        }
        if (d.isDirectory)
        {
            if (!CollectFiles(folder, relative.empty() ? d.name : relative + "/" + d.name, skipPath,
                              entries))
                return false;
            continue;
        }
        if (ComparablePath(path) == skipPath)
            continue;
        PakEntry e;
        e.mName = name;
        e.mFileTime = FileTimeFromUnix(platform::FileModifiedTime(path));
        if (!platform::ReadWholeFile(path, e.mData))
        {
            std::fprintf(stderr, "xepak: cannot read '%s'\n", path.c_str());
            return false;
        }
        entries.push_back(std::move(e));
    }
    return true;
}

bool LoadDirectory(const std::string& archive, std::string& bytes, std::vector<PakEntry>& entries)
{
    if (!platform::ReadWholeFile(archive, bytes))
    {
        std::fprintf(stderr, "xepak: cannot read '%s'\n", archive.c_str());
        return false;
    }
    std::string error;
    if (!ReadPakDirectory(bytes, archive, entries, error))
    {
        std::fprintf(stderr, "xepak: %s\n", error.c_str());
        return false;
    }
    return true;
}

int Pack(const std::string& folder, const std::string& archive)
{
    std::vector<PakEntry> entries;
    if (!CollectFiles(folder, "", ComparablePath(archive), entries))
        return 1;
    std::string bytes, error;
    if (!BuildPakArchive(entries, bytes, error))
    {
        std::fprintf(stderr, "xepak: %s\n", error.c_str());
        return 1;
    }
    if (!platform::AtomicWriteFile(archive, bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "xepak: cannot write '%s'\n", archive.c_str());
        return 1;
    }
    std::printf("%zu files, %zu bytes\n", entries.size(), bytes.size());
    return 0;
}

int List(const std::string& archive)
{
    std::string bytes;
    std::vector<PakEntry> entries;
    if (!LoadDirectory(archive, bytes, entries))
        return 1;
    for (const PakEntry& e : entries)
    {
        char when[32] = "-";
        if (e.mFileTime >= 116444736000000000ull)
        {
            std::time_t t = std::time_t((e.mFileTime - 116444736000000000ull) / 10000000ull);
            if (const std::tm* parts = std::gmtime(&t))
                std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", parts);
        }
        // Stored with '\', which a shell would eat from a name copied into
        // the cat command.
        std::string name = e.mName;
        std::replace(name.begin(), name.end(), '\\', '/');
        std::printf("%10u  %-19s  %s\n", e.mSize, when, name.c_str());
    }
    return 0;
}

int Cat(const std::string& archive, const std::string& name)
{
    std::string bytes;
    std::vector<PakEntry> entries;
    if (!LoadDirectory(archive, bytes, entries))
        return 1;
    std::string key = name;
    std::replace(key.begin(), key.end(), '/', '\\');
    key = UpperCaseCopy(key);
    // A later record of the same name replaces an earlier one.
    const PakEntry* found = nullptr;
    for (const PakEntry& e : entries)
    {
        if (UpperCaseCopy(e.mName) == key)
            found = &e;
    }
    if (!found)
    {
        std::fprintf(stderr, "xepak: '%s' is not in '%s'\n", name.c_str(), archive.c_str());
        return 1;
    }
    std::string data = bytes.substr(found->mStart, found->mSize);
    ScrambleBytes(reinterpret_cast<unsigned char*>(&data[0]), data.size());
    return std::fwrite(data.data(), 1, data.size(), stdout) == data.size() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    if (command == "pack" && argc == 4)
        return Pack(argv[2], argv[3]);
    if (command == "list" && argc == 3)
        return List(argv[2]);
    if (command == "cat" && argc == 4)
        return Cat(argv[2], argv[3]);
    return Usage();
}
