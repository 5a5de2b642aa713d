// The level save file's document and the level's own records in it. The
// stage, its locations and objects use the object forms of the game data;
// what is the level's alone (its state values, play record, statistics) is
// written here in the same value convention.

#include "gamedata/levelsave/xe_level_save.h"

#include "gamedata/xe_xml_data.h"
#include "level/xe_game_object.h"
#include "level/xe_level_play_data.h"
#include "platform/file_writer.h"

#include <memory>
#include <stdexcept>

namespace
{

constexpr int kRead = XeXmlData::kRead;
constexpr int kNotRead = XeXmlData::kNotRead;

} // namespace

// --- Play record and statistics ----------------------------------------------------

void XePstateToXml(const XeLevelPlayState& state, TiXmlNode* parent, const std::string& name)
{
    // Writes the play record's mode, location index and outcome flags under name.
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

// mGameMode and mPlayerWon are required, and the other fields keep their values when absent. The
// result is the result of reading mStageDone. A record without mStageDone therefore counts as not
// read, even though everything before it has already been read.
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

// Writes the level's mouse position, play times, shake, pause and fade flags, the volume and three
// number changers under name.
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

// mMouseOldX, mDoShake and mLevelFade are required. The play times, the other flags, mOrigVolume
// and the three number changers are optional, and their read results are ignored.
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

// --- The level ---------------------------------------------------------------------

namespace
{

// Every message thrown while reading a level starts with this text. ResumeOrSetAside logs it as
// the reason the save cannot be resumed.
const char kLevelErrorPrefix[] = "XeLevelPlayDataFromXml(): Error loading LevelPlay State: ";

// Because it is marked noreturn, the reader can call it as the last step of a failed check without
// a return after it.
[[noreturn]] void ThrowLevelError(const std::string& detail)
{
    throw std::runtime_error(kLevelErrorPrefix + detail);
}

} // namespace

// The stage reader builds each object it reads as an MvGameObject bound to gobj and level, the
// same kind the level makes for its own objects. readStartLevel is turned off.
MvStageXmlForm LevelSaveStageForm(XeGobj* gobj, XeLevelPlayData* level)
{
    MvStageXmlForm form;
    form.readStartLevel = false;
    form.makeObject = [gobj, level]() -> std::unique_ptr<MorvessaObject>
    { return std::make_unique<MvGameObject>(gobj, level); };
    return form;
}

// Throws through ThrowLevelError when the level read from the file cannot be played. For example,
// a stage with 3 locations and mCurLevel 3 throws "mCurLevel (3) is not a location of the stage,
// which has 3.". A level without a stage has 0 locations, so every mCurLevel fails.
void CheckResumable(const XeLevelPlayData& level)
{
    // A location index past the stage's would be read out of bounds by the
    // level, and every later start would fail on the same file.
    const size_t locations = level.mStage ? level.mStage->mLocations.size() : 0;
    if (level.mPstate.mCurLevel >= locations)
        ThrowLevelError("mCurLevel (" + std::to_string(level.mPstate.mCurLevel) +
                        ") is not a location of the stage, which has " + std::to_string(locations) +
                        ".");
    // A bar read with more slots than kMaxSlots is refused here rather than handed to the level.
    if (level.mBar.mSlots.size() > MvObjectBar::kMaxSlots)
        ThrowLevelError("mBar holds " + std::to_string(level.mBar.mSlots.size()) +
                        " slots, more than the " + std::to_string(MvObjectBar::kMaxSlots) +
                        " that fit.");
}

// Writes the level's state values, number changer, play record and statistics first. Then come its
// objects, the stage (only when there is one), the bar and the custom data. Null objects are
// skipped without using up an index.
void XeLevelPlayDataToXml(TiXmlNode* parent, const std::string& name, XeLevelPlayData* level)
{
    TiXmlElement* e = NewChildElement(parent, name);
    if (!e)
        return;
    XeXmlData::write_uint("mState", e, level->mState);
    XeXmlData::write_uint("mPrevState", e, level->mPrevState);
    XeXmlData::write_int("mAnimTimer", e, level->mAnimTimer);
    XeAutoNumChgrToXml(level->mNumba, e, "mNumba");
    XePstateToXml(level->mPstate, e, "mPstate");
    XeLpStatsToXml(level->mLpStats, e, "mLpStats");
    // The reader stops at the first missing index, so the numbers leave no gap.
    size_t index = 0;
    for (const MorvessaObject* obj : level->mObjs)
        if (obj)
            obj->ToXml(e, "mObjs" + std::to_string(index++));
    if (level->mStage)
        mvStageToXml(e, *level->mStage, "mStage");
    MvObjectBarToXml(level->mBar, e, "mBar");
    // The writer walks the store it is given; the level's own walks stay put.
    MvCustomData data(level->mCsData);
    MvCustomDataToXml(e, data, "mCsData");
}

// Reports a failure by throwing rather than by returning kNotRead. The element, mState, mNumba,
// mPstate and mLpStats are required. The objects, stage, bar and custom data are read without
// checking their results. CheckResumable then judges the level as a whole, so the function returns
// kRead or throws.
int XeLevelPlayDataFromXml(const TiXmlNode* parent, const std::string& name, XeGobj* gobj,
                           XeLevelPlayData* level)
{
    const TiXmlElement* e = FindChildElement(parent, name);
    if (!e)
        ThrowLevelError("Failed to find the child node.");
    if (XeXmlData::read_uint(e, "mState", level->mState) != kRead)
        ThrowLevelError("Failed to load mState.");
    XeXmlData::read_uint(e, "mPrevState", level->mPrevState);
    XeXmlData::read_int(e, "mAnimTimer", level->mAnimTimer);
    if (XeAutoNumChgrFromXml(level->mNumba, e, "mNumba") != kRead)
        ThrowLevelError("Failed to load mNumba");
    if (XePstateFromXml(level->mPstate, e, "mPstate") != kRead)
        ThrowLevelError("Failed to load mPstate");
    if (XeLpStatsFromXml(level->mLpStats, e, "mLpStats") != kRead)
        ThrowLevelError("Failed to load mLpStats");

    for (const TiXmlNode* child : NumberedChildren(e, "mObjs"))
    {
        // The new object stays owned by the unique_ptr until it is stored. If it fails to read,
        // the break destroys it, and every later mObjs entry is ignored.
        auto obj = std::make_unique<MvGameObject>(gobj, level);
        if (obj->FromElement(child->ToElement()) != kRead)
            break;
        // mObjs holds raw pointers, so ownership passes to the level through release.
        level->mObjs.push_back(obj.release());
    }

    // A fresh stage replaces whatever the level held, even when the file has no mStage element.
    // The read result is not checked.
    level->mStage = std::make_unique<MvStage>();
    mvStageFromXml(e, *level->mStage, "mStage", LevelSaveStageForm(gobj, level));

    MvObjectBarFromXml(level->mBar, e, "mBar");
    MvCustomDataFromXml("mCsData", level->mCsData, e);
    CheckResumable(*level);
    return kRead;
}

// The document's root is XELEVELPLAYSTATE, with the level under it as XeLevelPlayData. When
// queued, the document is handed to the save writer's queue as kLevelSaveWrite; otherwise it is
// written at once. Readers wait on SaveFileWriter so that a queued write lands before they read.
void WriteLevelPlayState(XeLevelPlayData* level, const std::string& path, bool queued)
{
    TiXmlDocument document;
    XeXmlData::ensure_child(&document, "XELEVELPLAYSTATE");
    XeLevelPlayDataToXml(document.FirstChild(), "XeLevelPlayData", level);
    if (queued)
        XeXmlData::queue_write(document, path, XeXmlData::kLevelSaveWrite);
    else
        XeXmlData::write(document, path);
}

// Waits for pending save writes so the file read is the latest one. A failure to load the file and
// any error from the level reader reach the caller as exceptions, which ResumeOrSetAside catches.
void ReadLevelPlayState(XeGobj* gobj, const std::string& path, XeLevelPlayData* level)
{
    platform::SaveFileWriter().Wait();
    TiXmlDocument document;
    XeXmlData::load(path, document);
    // The root's name is not checked: only the level element under it counts.
    XeLevelPlayDataFromXml(document.FirstChild(), "XeLevelPlayData", gobj, level);
}
