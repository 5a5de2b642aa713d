// Developer tool for the game's data files: each mode reads one kind of file
// with the game's own readers, prints what they found and can write it back
// with the game's own writers, so a data author sees exactly what the game
// will see.
//
//   xedata stage <in.xml> [-o out.xml] [-n element-name]

#include "xedata_modes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

struct Mode
{
    const char* name;
    int (*run)(const std::vector<std::string>& args);
    const char* usage;
};

const Mode kModes[] = {
    {"stage", RunStageMode,
     "stage <in.xml> [-o out.xml] [-n element-name]\n"
     "      reads a stage file, prints its locations, objects and polygons;\n"
     "      -o writes it back (root element named by -n, else as in the input)"},
};

int Usage()
{
    std::fprintf(stderr, "usage:\n");
    for (const Mode& mode : kModes)
        std::fprintf(stderr, "  xedata %s\n", mode.usage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    for (const Mode& mode : kModes)
    {
        if (std::strcmp(argv[1], mode.name) == 0)
            return mode.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "xedata: unknown mode '%s'\n", argv[1]);
    return Usage();
}
