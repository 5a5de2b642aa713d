/*
 * Ties the menu's four variants to the day or night resource group and to their audio, and picks
 * which half the next menu shows. MvMenuGroupOfTimeOfDay lets the configuration's "MenuState"
 * override the local hour. MvMenuKeepHalfOf frees the half not shown before loading the shown one.
 * MvMenuMusicOfGroup collects a half's audio names from the same table MvMenuAudioOfVariant reads.
 */
#include "screens/mv_menu_groups.h"

#include "gamedata/xe_xml_data.h"
#include "platform/clock.h"
#include "resources/xe_resource_manager.h"

#include <tinyxml.h>

#include <algorithm>
#include <stdexcept>

bool MvMenuIsDayHour(int hour)
{
    // Both ends count: 18:59 is still day, 19:00 is night.
    return hour >= 7 && hour <= 18;
}

const char* MvMenuGroupOfVariant(int variant)
{
    switch (variant)
    {
    case 0:
    case 1:
        return kMvMenuDayGroup;
    case 2:
    case 3:
        return kMvMenuNightGroup;
    default:
        return nullptr;
    }
}

const char* MvMenuGroupOfTimeOfDay(TiXmlDocument& cfg)
{
    int state = 0;
    // A "MenuState" that reads wins over the clock whatever its value, so 5 gives null instead of
    // falling back to the hour.
    if (XeXmlData::get_int(cfg, "MenuState", state) == XeXmlData::kRead)
        return MvMenuGroupOfVariant(state);
    return MvMenuIsDayHour(platform::LocalTimeOfDay().mHour) ? kMvMenuDayGroup : kMvMenuNightGroup;
}

bool MvMenuIsMenuGroup(const std::string& group)
{
    return group == kMvMenuGroup || group == kMvMenuDayGroup || group == kMvMenuNightGroup;
}

void MvMenuKeepHalfOf(FrameworkX::ResourceManager& resources, int variant)
{
    const char* shown = MvMenuGroupOfVariant(variant);
    // Compares pointers, not text; shown is one of these same constants or null, and when it is
    // null both halves are unloaded.
    for (const char* half : {kMvMenuDayGroup, kMvMenuNightGroup})
        if (half != shown)
            resources.UnloadGroup(half);
    // Mostly loaded already, by the start-up or by the last menu.
    if (!shown || resources.IsGroupLoaded(shown))
        return;
    // The error carries the group's name and the resource manager's own error text.
    if (!resources.LoadGroup(shown))
        throw std::runtime_error(std::string("MvMenuKeepHalfOf(): Loading resource group ") +
                                 shown + " Failed: " + resources.ErrorText());
}

const MvMenuAudio* MvMenuAudioOfVariant(int variant)
{
    // Indexed by variant; a null ambient or layer means none.
    static const MvMenuAudio kAudio[] = {
        {"MenuDaySunny", "Ambient_OutsideAHouseFX", nullptr},
        {"MenuDayRainy", nullptr, "Ambient_Menu_Rain"},
        {"MenuNightNormal", "Ambient_Menu_Night", nullptr},
        {"MenuNightRainy", "Ambient_Menu_Night", "Ambient_Menu_Rain"},
    };
    return variant >= 0 && variant < 4 ? &kAudio[variant] : nullptr;
}

std::vector<std::string> MvMenuMusicOfGroup(const char* group)
{
    std::vector<std::string> names;
    for (int variant = 0; variant < 4; ++variant)
    {
        // Compares text; the group of variants 0..3 is never null, and a null group skips every
        // variant, giving an empty list.
        if (!group || MvMenuGroupOfVariant(variant) != std::string(group))
            continue;
        const MvMenuAudio& audio = *MvMenuAudioOfVariant(variant);
        // Keeps first-seen order and drops repeats, so the night half gives MenuNightNormal,
        // Ambient_Menu_Night, MenuNightRainy, Ambient_Menu_Rain, with the shared night ambience
        // listed once.
        for (const char* name : {audio.mMusic, audio.mAmbient, audio.mLayer})
            if (name && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    }
    return names;
}
