// The wall safe's button codes and the win test.

#include "puzzles/contraptions/mv_safe_rules.h"

#include <algorithm>

int MvSafeRules::ButtonCode(int button)
{
    static constexpr int kCodes[kButtonCount] = {134, 362, 235, 36};
    return button >= 1 && button <= kButtonCount ? kCodes[button - 1] : 0;
}

std::vector<int> MvSafeRules::FlippedBolts(int button)
{
    std::vector<int> bolts;
    for (int code = ButtonCode(button); code > 0; code /= 10)
    {
        // A digit outside 1..6 would name no bolt; the codes hold none.
        const int bolt = code % 10;
        if (bolt >= 1 && bolt <= kBoltCount)
            bolts.push_back(bolt);
    }
    return bolts;
}

std::vector<int> MvSafeRules::Press(int button)
{
    std::vector<int> bolts = FlippedBolts(button);
    for (int bolt : bolts)
        mSet[size_t(bolt - 1)] = !mSet[size_t(bolt - 1)];
    return bolts;
}

bool MvSafeRules::AllSet() const
{
    return std::all_of(mSet.begin(), mSet.end(), [](bool set) { return set; });
}
