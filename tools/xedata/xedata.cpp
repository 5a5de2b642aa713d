// Developer program for the game's per-user and data files, one mode per
// kind of file; a mode is a line in the table below and a Run function of its
// own file.

#include "xedata_modes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// One row of the mode table; main compares the first argument against name and hands the rest of
// the arguments to run.
struct Mode
{
    const char* name;
    // Receives only the arguments after the mode name; a return of 2 makes main print the full
    // usage, and any other value becomes the exit status.
    int (*run)(const std::vector<std::string>& args);
    // Printed by Usage after a two-space indent, so each text ends in its own newline and indents
    // its continuation lines itself.
    const char* usage;
};

const Mode kModes[] = {
    {"profiles", RunProfilesMode,
     "xedata profiles <folder> <command> [args]\n"
     "    Loads the player profiles of the folder as the game does, runs the\n"
     "    command, saves them, then prints every profile ('*' marks the\n"
     "    current one) and the files left in the folder. Commands:\n"
     "      create NAME          a new profile, made current\n"
     "      select NAME          makes the profile current\n"
     "      rename OLD NEW       renames a profile and its file\n"
     "      delete NAME          removes a profile and its file\n"
     "      list                 changes nothing\n"
     "      get NAME KEY         prints the key's value\n"
     "      set NAME KEY VALUE   sets the key to the text\n"},
    {"stage", RunStageMode,
     "xedata stage <in.xml> [-o out.xml] [-n element-name]\n"
     "    Reads a stage file as the game does and prints its locations,\n"
     "    objects and click polygons. -o writes the stage back in the same\n"
     "    layout: a root element (named by -n, else as in the input) holding\n"
     "    the \"GameStage\" element.\n"},
    {"load", RunLoadMode,
     "xedata load <program folder> [--dump dialogs|books|credits|puzzles|stages]\n"
     "    Loads the folder's whole data tree as the game does at start-up (the\n"
     "    folder made current, \"properties/default.xml\" read from disk) and\n"
     "    prints every table's size and first entry, or the loader's error.\n"
     "    --dump prints one kind in full.\n"},
};

// Prints the usage of every mode in table order to stderr and returns 2, so callers can return its
// result directly as the exit status.
int Usage()
{
    std::fprintf(stderr, "usage:\n");
    for (const Mode& mode : kModes)
        std::fprintf(stderr, "  %s", mode.usage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // No mode name given.
    if (argc < 2)
        return Usage();
    for (const Mode& mode : kModes)
    {
        // Exact, case-sensitive match; the first matching row wins.
        if (std::strcmp(argv[1], mode.name) != 0)
            continue;
        // argv + 2 skips the program name and the mode, e.g. "xedata stage a.xml -o b.xml" passes
        // {"a.xml", "-o", "b.xml"} to the stage mode.
        const int status = mode.run(std::vector<std::string>(argv + 2, argv + argc));
        // A mode returns 2 for bad arguments; the usage is printed and the exit status stays 2
        // because Usage returns 2.
        return status == 2 ? Usage() : status;
    }
    // No row matched the mode name, so it is reported before the usage.
    std::fprintf(stderr, "xedata: unknown mode '%s'\n", argv[1]);
    return Usage();
}
