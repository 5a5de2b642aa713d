// The code lock's pictures (the Hall's writing desk): a brass panel with a
// display window over the keypad, the nine digit keys and the enter bar.
// The keys' places on the panel are the lock's own (digit 1 + 3r + c at
// (48 + 87c, 165 + 87r), enter at (48, 436)); the panel leaves room for them.

#include "art.h"

namespace content
{

namespace
{

const Rgba kBrass = Hex(0x8A6A2E);
const Rgba kBrassDark = Hex(0x4A3614);
const Rgba kWindow = Hex(0xD8D0B8);

ArtEntry LockEntry(const std::string& id, int w, int h, int cols,
                   std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage0", id, "images/puzzles/" + id, w, h, 1, cols, std::move(paint));
}

Canvas LockPanel(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    Panel(c, 0, 0, e.mCelWidth, e.mCelHeight, kBrass, kBrassDark, 14);
    // The display: the entered digits at (55, 59), the counts and the
    // sentence beside them.
    Panel(c, 42, 40, 266, 110, kWindow, kBrassDark, 6);
    // Recesses under the keys.
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            c.Fill(44 + 87 * col, 161 + 87 * r, 88, 88, WithAlpha(kBrassDark, 120));
    c.Fill(44, 432, 262, 58, WithAlpha(kBrassDark, 120));
    return c;
}

} // namespace

std::vector<ArtEntry> CodeLockArt()
{
    std::vector<ArtEntry> art = {LockEntry("cnb_lock_bg", 350, 510, 1, LockPanel)};
    for (int d = 1; d <= 9; ++d)
        art.push_back(LockEntry("cnb_" + std::to_string(d), 80, 80, 3,
                                [d](const ArtEntry& e) {
                                    return ButtonStrip(e.mCelWidth, e.mCelHeight, e.mCols,
                                                       std::to_string(d), Hex(0x3B2A12));
                                }));
    art.push_back(LockEntry("cnb_enter_button", 254, 50, 3, [](const ArtEntry& e) {
        return ButtonStrip(e.mCelWidth, e.mCelHeight, e.mCols, "ENTER", Hex(0x3B2A12));
    }));
    return art;
}

} // namespace content
