#pragma once
// What the script openers share once their checks have passed: the
// first-time help box of the sliding blocks and the jigsaw.
//
// The openers themselves (src/scripting/game/mv_puzzle_openers.cpp) follow
// one form: look up and check every record, picture and font first and
// throw before anything is made; then the pointer cursor (all but three),
// construct, size to the level, the puzzle's own steps around adding it to
// the level, invalidate.

#include <string>

class MvPuzzleHost;

// When the current profile's int profileKey (missing counts as -1) is not
// above 0: sets it to 1 and opens an OK dialog (id 0, no listener) headed by
// the text of headerId with the text of bodyId. True when it opened one.
bool MvShowHelpOnce(MvPuzzleHost& host, const std::string& profileKey,
                    const std::string& headerId, const std::string& bodyId);
