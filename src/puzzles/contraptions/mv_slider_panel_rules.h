#pragma once
// The slider panel's rules without widgets: up to five sliders, each a value
// in 0..1 with a target, one tolerance for all, and the coupling that drags
// some sliders along when another moves. Positions live in the opening
// object's custom data as whole hundredths ("Value_1".."Value_5"), so the
// panel reopens where it was left.
//
// The panel has places for five sliders and the coupling names sliders 1
// to 5, so a "Count" other than 5 is logged and held to 0..5: the sliders
// that exist are coupled, those that do not are skipped.
//
// A stored position is the hundredth at or below the value, with a hair of
// slack for the binary fractions: 0.576 keeps 57, and 0.57 (56.99999... times
// 100) keeps 57 too instead of slipping one hundredth at every reopening.

#include "gamedata/xe_custom_data.h"

#include <string>
#include <vector>

class MvPuzzleHost;

class MvSliderPanelRules
{
public:
    // The sliders the panel lays out and couples.
    static constexpr int kSliderPlaces = kSliderPanelPlaces;

    struct Slider
    {
        double mValue = 0;
        double mTarget = 0;
        // The value the coupling last saw: a drag step moves the coupled
        // sliders by the change since then.
        double mLastValue = 0;
    };

    double mTolerance = 0;
    std::vector<Slider> mSliders; // slider id = index + 1

    // Reads "Count", "Error", "Ans%d" and "Value_%d" of the object's data
    // (missing numbers read as 0). A "Count" other than 5, a negative
    // "Error" and a position outside 0..100 are logged through the host and
    // held to their range.
    static MvSliderPanelRules FromData(const MvCustomData& data, MvPuzzleHost& host);
    // Empty when every slider's target ("Ans%d") lies within the slider's
    // 0..100 widened by the tolerance ("Error"), else which one does not:
    // such a panel could never be solved.
    static std::string CheckTargets(const MvCustomData& data);

    // Slider index (from 0) now shows value (held to 0..1): each slider it
    // drives moves by its factor times the change, held to 0..1. Sliders
    // moved this way drive nothing. Returns the indices of the driven
    // sliders that exist, in the order they moved.
    std::vector<int> Move(int index, double value);

    // Slider index (from 0) within the tolerance of its target.
    bool OnMark(size_t index) const;
    // Every slider on its mark.
    bool IsSolved() const;

    // The position kept for a value: whole hundredths, at or below it.
    static int Hundredths(double value);
    // "Value_%d" of every slider.
    void Store(MvCustomData& data) const;

    static std::string ValueKey(int id) { return "Value_" + std::to_string(id); }
    static std::string TargetKey(int id) { return "Ans" + std::to_string(id); }
};
