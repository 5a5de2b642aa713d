// The slider panel's rules: reading and keeping the positions, the
// coupling table and the tolerance test.

#include "puzzles/contraptions/mv_slider_panel_rules.h"

#include "gamedata/xe_custom_data.h"
#include "puzzles/contraptions/mv_puzzle_host.h"

#include <algorithm>
#include <cmath>

namespace
{

// A driven slider moves by factor times the mover's change.
struct Coupling
{
    int driven; // index
    double factor;
};

// Which sliders follow a moved one, in the order they are moved.
const std::vector<Coupling>& CouplingsOf(int index)
{
    static const std::vector<Coupling> kNone;
    // Moving slider 1 drags 2 and 3, moving 2 drags 4 and 3, and moving 4 drags 1 and 5; 3 and 5
    // drag nothing. A driven slider does not pass its own move on.
    static const std::vector<Coupling> kTable[MvSliderPanelRules::kSliderPlaces] = {
        {{1, 2.0 / 3.0}, {2, 1.0 / 3.0}}, {{3, 0.4}, {2, 0.6}}, {}, {{0, 0.5}, {4, 0.6}}, {},
    };
    if (index < 0 || index >= MvSliderPanelRules::kSliderPlaces)
        return kNone;
    return kTable[index];
}

double Unit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

MvSliderPanelRules MvSliderPanelRules::FromData(const MvCustomData& data, MvPuzzleHost& host)
{
    MvSliderPanelRules rules;
    // A count other than 5 is logged and clamped: 7 becomes 5 and -1 becomes 0.
    int count = data.GetInt("Count");
    if (count != kSliderPlaces)
    {
        host.PuzzleLog("MvSliderPanel: \"Count\" " + std::to_string(count) +
                       " where the panel has " + std::to_string(kSliderPlaces) + " sliders");
        count = std::clamp(count, 0, int(kSliderPlaces));
    }
    int error = data.GetInt("Error");
    if (error < 0)
    {
        host.PuzzleLog("MvSliderPanel: \"Error\" " + std::to_string(error) + " read as 0");
        error = 0;
    }
    // "Error" is in hundredths: 5 gives a tolerance of 0.05 on each side.
    rules.mTolerance = error / 100.0;
    for (int id = 1; id <= count; ++id)
    {
        // A missing position starts at 0.
        int stored = data.IfExistsInt(ValueKey(id)) ? data.GetInt(ValueKey(id)) : 0;
        if (stored < 0 || stored > 100)
        {
            host.PuzzleLog("MvSliderPanel: \"" + ValueKey(id) + "\" " + std::to_string(stored) +
                           " outside 0..100");
            stored = std::clamp(stored, 0, 100);
        }
        Slider slider;
        // Targets are not clamped; CheckTargets has checked that each can be reached.
        slider.mTarget = data.GetInt(TargetKey(id)) / 100.0;
        slider.mValue = stored / 100.0;
        slider.mLastValue = slider.mValue;
        rules.mSliders.push_back(slider);
    }
    return rules;
}

std::string MvSliderPanelRules::CheckTargets(const MvCustomData& data)
{
    const int count = MvSliderPanelCount(data);
    const int error = std::max(data.GetInt("Error"), 0);
    for (int id = 1; id <= count; ++id)
    {
        const int target = data.GetInt(TargetKey(id));
        // A target may lie outside 0..100 by up to the error. With an error of 5, -3 passes
        // because a slider at 0 is within 0.05 of -0.03, but 106 fails.
        if (target < -error || target > 100 + error)
            return "slider " + std::to_string(id) + "'s target " + std::to_string(target) +
                   " lies beyond its reach (0 to 100, give or take " + std::to_string(error) + ")";
    }
    return std::string();
}

std::vector<int> MvSliderPanelRules::Move(int index, double value)
{
    std::vector<int> moved;
    if (index < 0 || size_t(index) >= mSliders.size())
        return moved;
    Slider& mover = mSliders[size_t(index)];
    value = Unit(value);
    // The change is measured from the mover's last value. Moving slider 1 from 0.3 to 0.6 gives
    // 0.3, which adds 0.2 to slider 2 and 0.1 to slider 3.
    const double delta = value - mover.mLastValue;
    for (const Coupling& c : CouplingsOf(index))
    {
        // Couplings to sliders beyond a smaller count are skipped.
        if (size_t(c.driven) >= mSliders.size())
            continue;
        Slider& driven = mSliders[size_t(c.driven)];
        // Clamping means any push past an end is lost; moving back does not recover it.
        driven.mValue = Unit(driven.mValue + c.factor * delta);
        driven.mLastValue = driven.mValue;
        moved.push_back(c.driven);
    }
    // The mover is updated only after the couplings, which depend on its old value.
    mover.mValue = value;
    mover.mLastValue = value;
    return moved;
}

bool MvSliderPanelRules::OnMark(size_t index) const
{
    const Slider& s = mSliders.at(index);
    // Both ends of the tolerance are inclusive; with a tolerance of 0, only the exact target
    // counts.
    return s.mValue >= s.mTarget - mTolerance && s.mValue <= s.mTarget + mTolerance;
}

bool MvSliderPanelRules::IsSolved() const
{
    // With no sliders, for example a count of 0, the loop never fails and the panel counts as
    // solved.
    for (size_t i = 0; i < mSliders.size(); ++i)
        if (!OnMark(i))
            return false;
    return true;
}

int MvSliderPanelRules::Hundredths(double value)
{
    // The small epsilon keeps 0.29, which multiplies to 28.999999999999996, stored as 29 rather
    // than 28.
    return static_cast<int>(std::floor(value * 100.0 + 1e-6));
}

void MvSliderPanelRules::Store(MvCustomData& data) const
{
    for (size_t i = 0; i < mSliders.size(); ++i)
        data.SetVal(ValueKey(int(i) + 1), Hundredths(mSliders[i].mValue));
}
