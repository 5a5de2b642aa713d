// The openers' first-time help on the fake host's profile.

#include "puzzles/contraptions/mv_puzzle_opening.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

using namespace puzzletest;

// Each row gets a fresh fake host, so every row starts with an empty call log and an empty
// profile.
TEST(PuzzleOpening, TheHelpShowsOncePerProfile)
{
    struct Case
    {
        const char* name;
        // 0 and -1 count as not yet shown, 1 and above as already shown.
        int stored; // -2: no value
        bool shown;
    };
    const Case cases[] = {{"missing", -2, true}, {"zero", 0, true}, {"negative", -1, true},
                          {"shown before", 1, false}, {"above one", 5, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakePuzzleHost host;
        if (c.stored != -2)
            host.mProfile["SliderHelpShown"] = c.stored;
        EXPECT_EQ(MvShowHelpOnce(host, "SliderHelpShown", "MV_INTF_SLIPHELP", "MV_S00_SC1_HELP13"),
                  c.shown);
        // A shown help logs two calls in this order: the profile write marking it seen, then
        // dialog 0 with title and body joined by a bar.
        const std::vector<std::string> expected =
            c.shown ? std::vector<std::string>{"profile SliderHelpShown=1",
                                               "dialog 0 MV_INTF_SLIPHELP|MV_S00_SC1_HELP13"}
                    : std::vector<std::string>{};
        EXPECT_EQ(host.mCalls, expected);
        // The next opening shows nothing.
        host.mCalls.clear();
        // Whatever was stored, the profile now holds a value of 1 or more, so a second call
        // returns false and logs nothing.
        EXPECT_FALSE(
            MvShowHelpOnce(host, "SliderHelpShown", "MV_INTF_SLIPHELP", "MV_S00_SC1_HELP13"));
        EXPECT_TRUE(host.mCalls.empty());
    }
}
