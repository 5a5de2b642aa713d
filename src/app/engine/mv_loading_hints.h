#pragma once
// The stage loader's hint rotation: seven hints, one per visit, counted in
// the player's profile under "CurrentLoadingHelpStr".

#include <string>

class TiXmlDocument;

constexpr int kLoadingHintCount = 7;

// The number of the hint this visit shows, storing the next one in the
// profile: a stored 0..6 is shown and counted on, anything above 6 starts
// again at 0, a negative number is used as it is (its id names no hint).
// Without a profile hint 0 is shown and nothing is stored.
int TakeLoadingHintNumber(TiXmlDocument* profile);
// "MV_LVL_LOAD_INFO<n>".
std::string LoadingHintId(int n);
