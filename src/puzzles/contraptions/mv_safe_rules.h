#pragma once
// The wall safe's rules without widgets: six bolts, each set or unset, and
// four buttons that each flip a fixed set of them. A button's set is a
// decimal code whose digits name the bolts 1..6; they flip from the lowest
// digit up. The safe opens when all six are set at once; pressing the same
// button twice undoes it, so only the order-free choice of buttons counts.

#include <array>
#include <cstddef>
#include <vector>

class MvSafeRules
{
public:
    static constexpr int kBoltCount = 6;
    static constexpr int kButtonCount = 4;

    // Every bolt starts unset.
    std::array<bool, kBoltCount> mSet{};

    // The code of button 1..4 (134, 362, 235, 36); 0 for any other id.
    static int ButtonCode(int button);
    // The bolts (1..6) a button flips, in the order they flip; none for an
    // id that is not a button.
    static std::vector<int> FlippedBolts(int button);

    // Flips the button's bolts and answers them, in order.
    std::vector<int> Press(int button);
    bool AllSet() const;
    // Bolt 1..6; false for any other number.
    bool IsSet(int bolt) const
    {
        return bolt >= 1 && bolt <= kBoltCount && mSet[std::size_t(bolt - 1)];
    }
};
