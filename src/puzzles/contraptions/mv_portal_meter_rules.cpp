// The portal meter's gauge numbers.

#include "puzzles/contraptions/mv_portal_meter_rules.h"

#include <algorithm>

float MvPortalGauge::DrawnLevel(float level)
{
    // NaN compares false both ways; treat it as empty.
    if (!(level > 0))
        return 0;
    return std::min(level, kFull);
}

int MvPortalGauge::CutRows(float level, int celHeight)
{
    const int h = std::max(0, celHeight);
    const int cut = static_cast<int>((kFull - DrawnLevel(level)) * float(h) / kFull);
    return std::clamp(cut, 0, h);
}

std::string MvPortalGauge::ReadingText(float level)
{
    // A float past int's range cannot be converted; no script reading comes
    // near these bounds.
    const float bounded = level > 0 ? std::min(level, 1e9f) : std::max(level, -1e9f);
    return std::to_string(static_cast<int>(bounded)) + "%";
}
