// Entry of every test program: headless SDL drivers and non-interactive
// message boxes unless the caller chose otherwise.
#include <gtest/gtest.h>

#include <cstdlib>

// Leaks inside system libraries that SDL and the font service load; they are
// not ours to mend and would otherwise fail every run under LeakSanitizer.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus\nleak:libX11\nleak:libfontconfig\n";
}

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XE_NONINTERACTIVE", "1", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
