// The one-time help of the openers.

#include "puzzles/contraptions/mv_puzzle_opening.h"

#include "puzzles/contraptions/mv_puzzle_host.h"

bool MvShowHelpOnce(MvPuzzleHost& host, const std::string& profileKey,
                    const std::string& headerId, const std::string& bodyId)
{
    // A stored value of 0 or below, a missing key and no profile all still show the help. If the
    // dialog throws, the key is already 1, so the help is not offered again.
    if (host.PuzzleProfileInt(profileKey, -1) > 0)
        return false;
    host.PuzzleSetProfileInt(profileKey, 1);
    host.PuzzleOkDlg(host.PuzzleString(headerId), host.PuzzleString(bodyId), 0, nullptr);
    return true;
}
