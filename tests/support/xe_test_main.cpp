// Entry of every test program: headless SDL drivers and non-interactive
// message boxes unless the caller chose otherwise.
#include "platform/sanitizer_excuses.h"
#include "support/xe_child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XE_NONINTERACTIVE", "1", 0);
    int childExit = 0;
    if (xetest::RunChildIfAsked(argc, argv, &childExit))
        return childExit;
    // Death tests start the program afresh instead of forking it: a fork
    // made while SDL's and our worker threads run can deadlock in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
