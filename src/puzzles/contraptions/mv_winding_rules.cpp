// The winding machine's order of presses and its comparison.

#include "puzzles/contraptions/mv_winding_rules.h"

#include <algorithm>

MvWindingRules::MvWindingRules(const std::string& target)
{
    mTarget.reserve(target.size());
    for (char c : target)
        mTarget.push_back(int(c) - int('0'));
}

std::string MvWindingRules::TargetWarning(const std::string& target)
{
    if (target.empty())
        return "the target is empty: the machine counts as wound as soon as it opens";
    const bool odd = std::any_of(target.begin(), target.end(),
                                 [](char c) { return c < '0' || c >= '0' + kButtons; });
    if (odd)
        return "the target \"" + target +
               "\" holds characters other than 0 to 3: no order of presses matches it";
    return {};
}

bool MvWindingRules::Press(int button)
{
    // With an empty target IsComplete is already true, so every press is refused.
    if (button < 0 || button >= kButtons || IsComplete())
        return false;
    mInput.push_back(button);
    return IsComplete();
}

bool MvWindingRules::Compare()
{
    // The OR keeps the result true after ClearInput or a later mismatch.
    mSolved = mSolved || mInput == mTarget;
    return mSolved;
}
