// The stage loader's hint rotation over the player's profile.

#include "app/engine/mv_loading_hints.h"

#include "gamedata/xe_xml_data.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

namespace
{

TEST(LoadingHints, RotationThroughTheProfile)
{
    // Each row gives the value stored under CurrentLoadingHelpStr before the call, the number the
    // call returns, and the number it leaves stored; a missing, unreadable or above-6 value
    // restarts at 0 and stores 1.
    struct Case
    {
        const char* stored; // null: no key
        int shown;
        int next;
    } cases[] = {
        {nullptr, 0, 1}, {"0", 0, 1},          {"3", 3, 4},    {"6", 6, 7}, {"7", 0, 1},
        {"250", 0, 1},   {"2147483647", 0, 1}, {"-3", -3, -2}, {"x", 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        TiXmlDocument profile;
        profile.Parse("<XE_PLAYER_DATA><Name Value=\"Ash\"/></XE_PLAYER_DATA>");
        if (c.stored)
            XeXmlData::set_string(profile, "CurrentLoadingHelpStr", c.stored);
        EXPECT_EQ(TakeLoadingHintNumber(&profile), c.shown);
        // Seeded with -100 so that a read which leaves it untouched cannot pass as a match.
        int next = -100;
        EXPECT_EQ(XeXmlData::get_int(profile, "CurrentLoadingHelpStr", next), XeXmlData::kRead);
        EXPECT_EQ(next, c.next);
    }
}

TEST(LoadingHints, SevenVisitsShowEveryHintThenStartAgain)
{
    // An empty profile reads as no key, so nine calls walk 0 to 6 and then wrap to 0 and 1.
    TiXmlDocument profile;
    profile.Parse("<XE_PLAYER_DATA/>");
    std::vector<int> shown;
    for (int i = 0; i < 9; ++i)
        shown.push_back(TakeLoadingHintNumber(&profile));
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 0, 1}));
}

TEST(LoadingHints, NoProfileShowsTheFirstHint)
{
    EXPECT_EQ(TakeLoadingHintNumber(nullptr), 0);
    // The id is the prefix followed by the number as printed, with its sign.
    EXPECT_EQ(LoadingHintId(0), "MV_LVL_LOAD_INFO0");
    EXPECT_EQ(LoadingHintId(-3), "MV_LVL_LOAD_INFO-3");
}

} // namespace
