// The level save file's document and the level's own records in it. The
// stage, its locations and objects use the object forms of the game data;
// what is the level's alone (its state values, play record, statistics) is
// written here in the same value convention.

#include "gamedata/levelsave/xe_level_save.h"

#include "gamedata/xe_xml_data.h"
#include "level/xe_level_play_data.h"

#include <stdexcept>

namespace
{

constexpr int kRead = XeXmlData::kRead;
constexpr int kNotRead = XeXmlData::kNotRead;

const TiXmlElement* FindChildElement(const TiXmlNode* parent, const std::string& name)
{
    return parent ? parent->FirstChildElement(name.c_str()) : nullptr;
}

} // namespace

// --- Play record and statistics ----------------------------------------------------

void XePstateToXml(const XeLevelPlayState& state, TiXmlNode* parent, const std::string& name)
{
    TiXmlElement* e = NewChildElement(parent, name);
    if (!e)
        return;
    XeXmlData::write_uint("mGameMode", e, state.mGameMode);
    XeXmlData::write_uint("mCurLevel", e, state.mCurLevel);
    XeXmlData::write_bool("mFirstTime", e, state.mFirstTime);
    XeXmlData::write_bool("mLevelDone", e, state.mLevelDone);
    XeXmlData::write_bool("mPlayerWon", e, state.mPlayerWon);
    XeXmlData::write_bool("mPlayerLost", e, state.mPlayerLost);
    XeXmlData::write_bool("mPlayerExit", e, state.mPlayerExit);
    XeXmlData::write_bool("mStageDone", e, state.mStageDone);
}

int XePstateFromXml(XeLevelPlayState& state, const TiXmlNode* parent, const std::string& name)
{
    const TiXmlElement* e = FindChildElement(parent, name);
    if (!e || XeXmlData::read_uint(e, "mGameMode", state.mGameMode) != kRead)
        return kNotRead;
    XeXmlData::read_uint(e, "mCurLevel", state.mCurLevel);
    XeXmlData::read_bool(e, "mFirstTime", state.mFirstTime);
    XeXmlData::read_bool(e, "mLevelDone", state.mLevelDone);
    if (XeXmlData::read_bool(e, "mPlayerWon", state.mPlayerWon) != kRead)
        return kNotRead;
    XeXmlData::read_bool(e, "mPlayerLost", state.mPlayerLost);
    XeXmlData::read_bool(e, "mPlayerExit", state.mPlayerExit);
    return XeXmlData::read_bool(e, "mStageDone", state.mStageDone);
}

void XeLpStatsToXml(const XeLevelPlayStats& stats, TiXmlNode* parent, const std::string& name)
{
    TiXmlElement* e = NewChildElement(parent, name);
    if (!e)
        return;
    XeXmlData::write_int("mMouseOldX", e, stats.mMouseOldX);
    XeXmlData::write_int("mMouseOldY", e, stats.mMouseOldY);
    XeXmlData::write_uint("mLPlayTime", e, stats.mLPlayTime);
    XeXmlData::write_uint("mTPlayTime", e, stats.mTPlayTime);
    XeXmlData::write_bool("mDoShake", e, stats.mDoShake);
    XeXmlData::write_bool("mShakeSign", e, stats.mShakeSign);
    XeXmlData::write_bool("mDrawPause", e, stats.mDrawPause);
    XeXmlData::write_bool("mLevelFade", e, stats.mLevelFade);
    XeAutoNumChgrToXml(stats.aLFAlpha, e, "aLFAlpha");
    XeXmlData::write_double("mOrigVolume", e, stats.mOrigVolume);
    XeAutoNumChgrToXml(stats.mShakeAmplitude, e, "mShakeAmplitude");
    XeAutoNumChgrToXml(stats.mZoom, e, "mZoom");
}

int XeLpStatsFromXml(XeLevelPlayStats& stats, const TiXmlNode* parent, const std::string& name)
{
    const TiXmlElement* e = FindChildElement(parent, name);
    if (!e || XeXmlData::read_int(e, "mMouseOldX", stats.mMouseOldX) != kRead)
        return kNotRead;
    XeXmlData::read_int(e, "mMouseOldY", stats.mMouseOldY);
    XeXmlData::read_uint(e, "mLPlayTime", stats.mLPlayTime);
    XeXmlData::read_uint(e, "mTPlayTime", stats.mTPlayTime);
    if (XeXmlData::read_bool(e, "mDoShake", stats.mDoShake) != kRead)
        return kNotRead;
    XeXmlData::read_bool(e, "mShakeSign", stats.mShakeSign);
    XeXmlData::read_bool(e, "mDrawPause", stats.mDrawPause);
    if (XeXmlData::read_bool(e, "mLevelFade", stats.mLevelFade) != kRead)
        return kNotRead;
    XeAutoNumChgrFromXml(stats.aLFAlpha, e, "aLFAlpha");
    XeXmlData::read_double(e, "mOrigVolume", stats.mOrigVolume);
    XeAutoNumChgrFromXml(stats.mShakeAmplitude, e, "mShakeAmplitude");
    XeAutoNumChgrFromXml(stats.mZoom, e, "mZoom");
    return kRead;
}
