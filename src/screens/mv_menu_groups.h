#pragma once
// The main menu's pictures by resource group: "Menu" holds those drawn at any
// time of day (the boards, the pole, the board frame, the logo), "MenuDay"
// and "MenuNight" those of the day's variants and of the night's. Only the
// half the menu shows stays loaded: the start-up queues the half of the time
// of day, and each menu built loads its own half if it is missing and frees
// the other.

#include <string>
#include <vector>

class TiXmlDocument;

namespace FrameworkX
{
class ResourceManager;
} // namespace FrameworkX

constexpr const char* kMvMenuGroup = "Menu";
constexpr const char* kMvMenuDayGroup = "MenuDay";
constexpr const char* kMvMenuNightGroup = "MenuNight";

// Day runs from 7:00 to 18:59 local time.
bool MvMenuIsDayHour(int hour);
// The half of the variant: null for one outside 0..3 (the bare scene).
const char* MvMenuGroupOfVariant(int variant);
// The half the next menu shows, as the configuration's "MenuState" or else
// the local hour gives; null for a "MenuState" outside 0..3. Draws no random
// number: which variant of the half is left to the menu.
const char* MvMenuGroupOfTimeOfDay(TiXmlDocument& cfg);
// Whether the group is one of the menu's three.
bool MvMenuIsMenuGroup(const std::string& group);
// Loads the variant's half unless all of it is loaded, and frees the other
// half (both for the bare scene). A half that fails to load throws an error
// naming it.
void MvMenuKeepHalfOf(FrameworkX::ResourceManager& resources, int variant);

// The menu's sound of a variant: its music, the ambient track that takes the
// place of the one playing and a layer added to it (null: none).
struct MvMenuAudio
{
    const char* mMusic;
    const char* mAmbient;
    const char* mLayer;
};
// Null outside 0..3.
const MvMenuAudio* MvMenuAudioOfVariant(int variant);
// The music files of both variants of a half (music, ambient tracks and
// layers), each once; none for a null half.
std::vector<std::string> MvMenuMusicOfGroup(const char* group);
