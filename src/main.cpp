// Program entry. The command line is ignored: automation uses environment
// variables.
#include "app/engine/xe_game_main.h"

// Leaks inside system libraries that SDL and the font service load (fontconfig
// keeps a little memory for the life of the process); not ours to mend, and
// they would fail every sanitised run of the whole game. Unused otherwise.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus\nleak:libX11\nleak:libfontconfig\n";
}

int main()
{
    return XeGameMain();
}
