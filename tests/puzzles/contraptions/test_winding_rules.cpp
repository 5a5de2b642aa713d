// The winding machine's rules: the target read from its text, the presses
// up to a complete input, the comparison that sticks once right, and the
// warnings for targets that cannot be played as meant.

#include "puzzles/contraptions/mv_winding_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(WindingRules, ReadsOneStepPerCharacter)
{
    EXPECT_EQ(MvWindingRules("0231").Target(), (std::vector<int>{0, 2, 3, 1}));
    // Other characters become steps no button makes.
    EXPECT_EQ(MvWindingRules("3a").Target(), (std::vector<int>{3, 'a' - '0'}));
    EXPECT_TRUE(MvWindingRules("").Target().empty());
}

TEST(WindingRules, ComparesOnlyAFullInputAndStaysSolved)
{
    struct Case
    {
        const char* target;
        std::vector<int> presses;
        bool completeAtLast;
        bool solved;
    };
    const Case cases[] = {
        {"0123", {0, 1, 2, 3}, true, true},
        {"0123", {0, 1, 3, 2}, true, false},
        {"3012", {3, 0, 1, 2}, true, true},
        {"3012", {3, 0, 1}, false, false},
        {"11", {1, 1}, true, true},
        // No button gives 4 or -1: those presses change nothing.
        {"0123", {0, 4, -1, 1, 2, 3}, true, true},
        // An odd character: no order of presses matches.
        {"3a", {3, 0}, true, false},
    };
    for (const Case& c : cases)
    {
        MvWindingRules rules(c.target);
        bool complete = false;
        for (int p : c.presses)
            complete = rules.Press(p);
        EXPECT_EQ(complete, c.completeAtLast) << c.target;
        EXPECT_EQ(rules.Compare(), c.solved) << c.target;
    }
}

TEST(WindingRules, AFullInputTakesNoMorePressesAndClearsForAnotherTry)
{
    MvWindingRules rules("01");
    EXPECT_FALSE(rules.Press(1));
    EXPECT_TRUE(rules.Press(0));
    EXPECT_FALSE(rules.Press(1));
    EXPECT_EQ(rules.Input(), (std::vector<int>{1, 0}));
    EXPECT_FALSE(rules.Compare());
    rules.ClearInput();
    EXPECT_TRUE(rules.Input().empty());
    rules.Press(0);
    rules.Press(1);
    EXPECT_TRUE(rules.Compare());
    // Once right, it stays right whatever the input becomes.
    rules.ClearInput();
    EXPECT_TRUE(rules.Compare());
    EXPECT_TRUE(rules.IsSolved());
}

TEST(WindingRules, AnEmptyTargetMatchesAtOnceAndTakesNoPress)
{
    MvWindingRules rules("");
    EXPECT_TRUE(rules.IsComplete());
    EXPECT_FALSE(rules.Press(0));
    EXPECT_TRUE(rules.Input().empty());
    EXPECT_TRUE(rules.Compare());
}

TEST(WindingRules, WarnsOfTargetsThatCannotBePlayedAsMeant)
{
    struct Case
    {
        std::string target;
        const char* says; // nullptr: no warning
    };
    const Case cases[] = {
        {"0123", nullptr},
        {"3012", nullptr},
        {"3", nullptr},
        {"", "empty"},
        {"3a12", "other than 0 to 3"},
        {"4", "other than 0 to 3"},
        {" 012", "other than 0 to 3"},
        {"/", "other than 0 to 3"},
    };
    for (const Case& c : cases)
    {
        const std::string warning = MvWindingRules::TargetWarning(c.target);
        if (!c.says)
        {
            EXPECT_TRUE(warning.empty()) << c.target << ": " << warning;
        }
        else
        {
            EXPECT_NE(warning.find(c.says), std::string::npos) << c.target << ": " << warning;
        }
    }
}
