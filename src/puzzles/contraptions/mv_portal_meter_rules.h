#pragma once
// The portal meter's numbers: how much of a gauge picture a reading shows
// and how the reading is printed. The script's readings are percentages,
// but nothing stops a script from passing 150 or -20: the picture is only
// ever cut within its own cel (0..100 drawn), while the printed number
// keeps what the script said, so a wrong reading is still visible.

#include <string>

struct MvPortalGauge
{
    static constexpr float kFull = 100;

    // The level the picture shows: the reading clamped to 0..100.
    static float DrawnLevel(float level);
    // Rows cut from the top of a cel of celHeight rows so that the rest
    // fills from the bottom to the drawn level; celHeight when nothing
    // shows.
    static int CutRows(float level, int celHeight);
    // The whole part of the level and a percent sign ("-20%", "150%").
    static std::string ReadingText(float level);
};
