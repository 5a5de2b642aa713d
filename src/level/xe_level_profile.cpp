// The level's access to the current profile's keys.

#include "level/xe_level_profile.h"

#include "app/core/xe_common.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "level/xe_level_host.h"

#include <tinyxml.h>

XeLevelProfile::XeLevelProfile(XeLevelHost& host) : mDoc(host.LevelProfiles().get_current_profile())
{
}

int XeLevelProfile::GetInt(const std::string& key, int fallback) const
{
    int value = fallback;
    if (mDoc)
        XeXmlData::get_int(*mDoc, key, value);
    return value;
}

std::string XeLevelProfile::GetString(const std::string& key, const std::string& fallback) const
{
    std::string value = fallback;
    if (mDoc)
        XeXmlData::get_string(*mDoc, key, value);
    return value;
}

void XeLevelProfile::SetInt(const std::string& key, int value)
{
    if (mDoc)
        XeXmlData::set_int(*mDoc, key, value);
}

void XeLevelProfile::SetString(const std::string& key, const std::string& value)
{
    if (mDoc)
        XeXmlData::set_string(*mDoc, key, value);
}

void XeLevelProfile::AddInt(const std::string& key, int amount)
{
    // The stored value comes from the player's file: a sum past the int
    // range stops at its end.
    SetInt(key, FrameworkX::SaturateToInt(static_cast<long long>(GetInt(key, 0)) + amount));
}
