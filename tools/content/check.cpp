// `xe-content check`: makes every kind but the fonts again in a scratch
// folder and compares each file's SHA-256 with the committed list, and the
// committed game folder's files with the same list, so that drift in the
// generator, its libraries or the committed tree shows. The fonts are left
// out: their rasterisation follows the installed FreeType, and they are
// remade only on purpose.

#include "content.h"
#include "sha256.h"

#include "platform/files.h"
#include "platform/folders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace content
{

namespace
{

// "hash  path" lines, as sha256sum writes them.
bool ReadSums(const std::string& file, std::map<std::string, std::string>& sums)
{
    std::string text;
    if (!platform::ReadWholeFile(file, text))
    {
        std::fprintf(stderr, "xe-content: cannot read %s\n", file.c_str());
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        if (line.empty())
            continue;
        if (line.size() < 67 || line.compare(64, 2, "  ") != 0)
        {
            std::fprintf(stderr, "xe-content: %s:%d: not a \"hash  path\" line\n", file.c_str(),
                         number);
            return false;
        }
        sums[line.substr(66)] = line.substr(0, 64);
    }
    return true;
}

} // namespace

int RunCheck(const CheckOptions& options)
{
    std::string parent = options.mWork;
    if (parent.empty())
    {
        const char* tmp = std::getenv("TMPDIR");
        parent = tmp && *tmp ? tmp : "/tmp";
    }
    // A folder of our own inside the one given, so nothing else is removed.
    const std::string scratch =
        parent + "/xe-content-check-" + std::to_string(platform::ProcessId());
    platform::RemoveTree(scratch);
    if (!platform::MakeDirectories(scratch))
    {
        std::fprintf(stderr, "xe-content: cannot make %s\n", scratch.c_str());
        return 1;
    }
    Output out(scratch, true);
    const bool made = MakeSounds(out) & MakeMusic(out) & MakeImages(out, options.mGame + "/fonts") &
                      MakeCursors(out) & MakeMovies(out, options.mGame + "/fonts");
    std::map<std::string, std::string> fresh;
    for (const std::string& path : out.Written())
    {
        std::string bytes;
        platform::ReadWholeFile(out.PathOf(path), bytes);
        fresh[path] = Sha256Hex(bytes);
    }
    if (!options.mKeep)
        platform::RemoveTree(scratch);
    if (!made || out.Failed())
        return 1;

    if (options.mWrite)
    {
        std::string text;
        for (const auto& f : fresh)
            text += f.second + "  " + f.first + "\n";
        if (!platform::AtomicWriteFile(options.mSums, text.data(), text.size()))
        {
            std::fprintf(stderr, "xe-content: cannot write %s\n", options.mSums.c_str());
            return 1;
        }
        std::printf("check: %zu files listed in %s\n", fresh.size(), options.mSums.c_str());
        return 0;
    }

    std::map<std::string, std::string> listed;
    if (!ReadSums(options.mSums, listed))
        return 1;
    int problems = 0;
    auto report = [&](const char* what, const std::string& path)
    {
        std::printf("  %s: %s\n", what, path.c_str());
        ++problems;
    };
    for (const auto& f : fresh)
    {
        auto l = listed.find(f.first);
        if (l == listed.end())
            report("made but not listed", f.first);
        else if (l->second != f.second)
            report("made differently", f.first);
    }
    for (const auto& l : listed)
    {
        if (!fresh.count(l.first))
            report("listed but not made", l.first);
        std::string bytes;
        if (!platform::ReadWholeFile(options.mGame + "/" + l.first, bytes))
            report("missing from the game folder", l.first);
        else if (Sha256Hex(bytes) != l.second)
            report("differs in the game folder", l.first);
    }
    if (problems)
    {
        std::printf("check: %d problems; after a deliberate change run xe-content all, then "
                    "xe-content check --write\n",
                    problems);
        return 1;
    }
    std::printf("check: %zu files made as listed in %s and as in %s\n", fresh.size(),
                options.mSums.c_str(), options.mGame.c_str());
    return 0;
}

} // namespace content
