#pragma once
// The road the in-game scene benchmarks (bench_scenes, bench_heavy_scenes)
// drive the game along: tests/e2e/playthrough.txt, read at run time, so the
// road follows the game's story as its gates change. Its kept frames that a
// benchmark wants become that benchmark's checks; every other kept frame and
// every checkpoint of the play-through's own becomes a check no benchmark
// times ("-" before its name), so the script keeps its timing and the
// benchmark its labels. Where the play-through keeps no frame at a moment a
// benchmark wants, the benchmark adds a line of its own after a line of the
// script it names: a line timed earlier than the added one that follows it
// then runs at the added line's update (the driver runs a line already due
// at once), so the road only pauses there.

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace xebench
{

// A line added to the road right after the first line of the script equal
// to mAfter (blanks around it aside).
struct RoadLine
{
    std::string mAfter;
    std::string mLine;
};

inline std::string RoadTrim(const std::string& s)
{
    const size_t from = s.find_first_not_of(" \t\r");
    if (from == std::string::npos)
        return std::string();
    return s.substr(from, s.find_last_not_of(" \t\r") + 1 - from);
}

// The play-through turned into a road: frames maps a kept frame's file name
// to the check label it becomes; added are the benchmark's own lines. An
// error when the script cannot be read or no longer keeps a frame or holds
// a line the benchmark counts on.
inline bool PlaythroughRoad(const std::map<std::string, std::string>& frames,
                            const std::vector<RoadLine>& added, std::string* script,
                            std::string* error)
{
    const std::string path = std::string(XE_SOURCE_DIR) + "/tests/e2e/playthrough.txt";
    std::ifstream in(path);
    if (!in)
    {
        *error = "cannot read " + path;
        return false;
    }
    std::ostringstream out;
    std::string line;
    std::set<std::string> seenFrames;
    std::vector<bool> placed(added.size(), false);
    while (std::getline(in, line))
    {
        const std::string trimmed = RoadTrim(line);
        if (!trimmed.empty() && trimmed[0] != '#')
        {
            // An optional "+N" or "@N" before the command.
            size_t at = 0;
            if (trimmed[0] == '+' || trimmed[0] == '@')
            {
                at = trimmed.find(' ');
                at = at == std::string::npos ? trimmed.size() : at + 1;
            }
            const std::string when = trimmed.substr(0, at);
            const std::string command = trimmed.substr(at);
            if (command.compare(0, std::strlen("screenshot "), "screenshot ") == 0)
            {
                const std::string file = RoadTrim(command.substr(std::strlen("screenshot ")));
                const auto check = frames.find(file);
                seenFrames.insert(file);
                line = when + "check " + (check == frames.end() ? "-" + file : check->second);
            }
            else if (command.compare(0, std::strlen("check "), "check ") == 0)
                line = when + "check -" + RoadTrim(command.substr(std::strlen("check ")));
        }
        out << line << "\n";
        for (size_t i = 0; i < added.size(); ++i)
            if (!placed[i] && trimmed == added[i].mAfter)
            {
                out << added[i].mLine << "\n";
                placed[i] = true;
            }
    }
    for (const auto& entry : frames)
        if (!seenFrames.count(entry.first))
        {
            *error = path + " keeps no frame " + entry.first + " any more";
            return false;
        }
    for (size_t i = 0; i < added.size(); ++i)
        if (!placed[i])
        {
            *error = path + " has no line '" + added[i].mAfter + "' any more";
            return false;
        }
    *script = out.str();
    return true;
}

} // namespace xebench
