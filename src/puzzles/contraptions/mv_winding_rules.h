#pragma once
// The winding machine's rules, apart from its panel: a target order of the
// four winding buttons (one digit each in the script's text), the presses
// made so far, and the comparison once the input is as long as the target.
// A wrong order is never reported; the caller clears the input and the
// player starts again.
//
// The target text is taken as the script gives it: an empty text matches
// the empty input, so the machine counts as wound as soon as it is played,
// and characters other than 0 to 3 stand for steps no button makes, so no
// input matches. Both are kept (scripts may rely on the first) but
// TargetWarning names them, so that a slip in a script shows in the log.

#include <string>
#include <vector>

class MvWindingRules
{
public:
    static constexpr int kButtons = 4;

    // One step per character of the text: the character's value minus '0'.
    explicit MvWindingRules(const std::string& target);

    // Why the text cannot be played as meant; empty when it can.
    static std::string TargetWarning(const std::string& target);

    const std::vector<int>& Target() const { return mTarget; }
    const std::vector<int>& Input() const { return mInput; }

    // Appends the button's step; true when the input has just become as
    // long as the target. A button outside 0..3, or a press once the input
    // is complete, changes nothing.
    bool Press(int button);
    bool IsComplete() const { return mInput.size() >= mTarget.size(); }
    // True once the input has equalled the target; it stays true.
    bool Compare();
    bool IsSolved() const { return mSolved; }
    // The presses forgotten, for another try.
    void ClearInput() { mInput.clear(); }

private:
    std::vector<int> mTarget;
    std::vector<int> mInput;
    bool mSolved = false;
};
