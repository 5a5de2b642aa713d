// Stage entry, level change and the level save calls of the level
// controller, the carried objects added at run time, the name look-ups and
// the player's progress keys.
//
// Every object of mLevelObjs is owned either by mObjs or by the current
// location of the stage copy; the held object, when set, is one of them. The
// stage copy is made once, when the stage is entered, so a revisited
// location keeps the state its objects had.

#include "level/xe_level_play_data.h"

#include "app/core/xe_exception.h"
#include "app/core/xe_log.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/levelsave/xe_level_save.h"
#include "gamedata/xe_custom_data.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_morvessa_object.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_image.h"
#include "level/mv_play_menu_btn.h"
#include "level/xe_effect.h"
#include "level/xe_game_object.h"
#include "level/xe_game_object_host.h"
#include "level/xe_level_host.h"
#include "level/xe_level_profile.h"
#include "platform/file_writer.h"
#include "resources/xe_resource_manager.h"
#include "scripting/xe_lua_include.h"

#include <tinyxml.h>

#include <cstdio>
#include <stdexcept>

namespace
{

std::string Format(const char* format, int value)
{
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

// --- Stage entry ----------------------------------------------------------------------

void XeLevelPlayData::NewStage()
{
    static const std::string kPrefix = "XeLevelPlayData :: NewStage(): ";
    int stage = -1;
    int level = static_cast<int>(mPstate.mCurLevel);
    int loadStage = 0;
    const bool forced =
        XeXmlData::get_int(mGobj->LevelConfig(), "LoadStage", loadStage) == XeXmlData::kRead;
    if (forced)
    {
        stage = loadStage;
        XeXmlData::get_int_from_real(mGobj->LevelConfig(), "LoadLevel", level);
    }
    else
    {
        stage = XeLevelProfile(*mGobj).GetInt("CurrentStage", -1);
        level = 0;
    }

    MvDataManager& data = mGobj->LevelData();
    const int stageCount = static_cast<int>(data.Stages().size());
    if (stage < 0 || stage >= stageCount)
        throw std::runtime_error(kPrefix + Format("Current Stage (%d) is not valid.", stage));

    MvGameObjectFactory factory(mGobj->LevelGobj(), this);
    std::unique_ptr<MvStage> copy = data.GetStageCopy(stage, factory);
    if (!forced)
        level = copy->mStartLevel;
    // A level outside the stage would index past its locations.
    if (level < 0 || level >= static_cast<int>(copy->mLocations.size()))
        throw std::runtime_error(kPrefix + Format("Current Level (%d) is not valid.", level));

    mCsData.Clear();
    mStage = std::move(copy);
    mPstate.mCurLevel = static_cast<unsigned>(level);

    MvLocation& location = *mStage->mLocations[mPstate.mCurLevel];
    mLevelObjs.clear();
    for (const auto& obj : location.mObjects)
        mLevelObjs.push_back(obj.get());
    location.mVisited = true;

    CallLevelObjects(&MorvessaObject::OnInit, &MorvessaObject::OnLevelLoad);
}

void XeLevelPlayData::CallLevelObjects(void (MorvessaObject::*first)(),
                                       void (MorvessaObject::*second)())
{
    // Objects that these calls add are not called by them; the list may
    // also shrink under a call, so its size is read again each time.
    const size_t n = mLevelObjs.size();
    for (size_t i = 0; i < n && i < mLevelObjs.size(); ++i)
        (mLevelObjs[i]->*first)();
    for (size_t i = 0; i < n && i < mLevelObjs.size(); ++i)
        (mLevelObjs[i]->*second)();
}

void XeLevelPlayData::LoadSaveGame()
{
    if (ResumeSave())
        return;
    // The save was set aside: the stage starts afresh on a level as it was
    // built, since the failed read or start may have restored part of it.
    StartAfresh();
    NewStage();
}

void XeLevelPlayData::StartOnSave()
{
    CheckSaveContent();

    SetFocusToSelf();
    EnableMenuButton();

    mPstate.mNextLevel = 0;
    mPstate.mFirstTime = false;
    mPstate.mLevelDone = false;
    mPstate.mPlayerWon = false;
    mPstate.mPlayerLost = false;
    mPstate.mPlayerExit = false;
    mPstate.mStageDone = false;
    mPstate.mSaveOnExit = true;
    mLpStats.mMouseOldX = 0;
    mLpStats.mMouseOldY = 0;

    mLevelObjs.assign(mObjs.begin(), mObjs.end());
    for (const auto& obj : mStage->mLocations[mPstate.mCurLevel]->mObjects)
        mLevelObjs.push_back(obj.get());

    RelinkBar();
    mMousedObj = nullptr;

    try
    {
        CallLevelObjects(&MorvessaObject::OnLoad, &MorvessaObject::OnLevelLoad);
    }
    catch (const luabind::error& e)
    {
        // The script's own message, taken off the stack it was left on.
        std::string message = "a script error";
        if (lua_State* L = e.state(); L && lua_gettop(L) > 0)
        {
            if (const char* text = lua_tostring(L, -1))
                message = text;
            lua_pop(L, 1);
        }
        throw std::runtime_error(message);
    }
}

namespace
{

// The global the tag names is a table (looked up raw: a metamethod must
// not run for a check).
bool ScriptTableExists(lua_State* L, const std::string& tag)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushlstring(L, tag.data(), tag.size());
    lua_rawget(L, -2);
    const bool table = lua_istable(L, -1);
    lua_pop(L, 2);
    return table;
}

} // namespace

void XeLevelPlayData::CheckSaveContent()
{
    // The save names the scripts, pictures and fonts of every object it
    // holds; one the game does not have would fail at the object's first
    // call, draw or panel, at every resume, so the save is refused while the
    // level starts.
    MvGameObjectHost* host = GetGameObjectHost();
    if (!host || !mStage)
        return;
    lua_State* L = host->ObjectScriptState();
    const auto check = [&](const MorvessaObject& obj)
    {
        if (obj.mIsDone)
            return;
        if (L && !ScriptTableExists(L, obj.mScriptTag))
            throw std::runtime_error("Script table '" + obj.mScriptTag +
                                     "' not found for object '" + obj.mName + "'");
        const auto needImage = [&](const std::string& image)
        {
            if (!image.empty() && !host->FindObjectImage(image))
                throw std::runtime_error("Image resource not found: " + image + " (object '" +
                                         obj.mName + "')");
        };
        needImage(obj.mSmallImage);
        needImage(obj.mBigImage);
        // What the object's custom data names for its drawing and its panel.
        const MvCustomData& data = obj.mCsData;
        if (data.IfExistsInt("StackCount"))
        {
            const std::string font = data.GetString("StackTextFont");
            if (!host->FindObjectFont(font))
                throw std::runtime_error("Font resource not found: " + font + " (object '" +
                                         obj.mName + "')");
        }
        if (data.IfExistsString("SliderPrefix"))
            for (int id = 1; id <= MvSliderPanelCount(data); ++id)
            {
                needImage(MvSliderPanelTrack(data, id));
                needImage(MvSliderPanelThumb(data, id));
            }
    };
    for (const MorvessaObject* obj : mObjs)
        if (obj)
            check(*obj);
    for (const auto& location : mStage->mLocations)
        for (const auto& obj : location->mObjects)
            check(*obj);
    for (const auto& obj : mStage->mDbObjects)
        check(*obj);
}

// --- Level change -------------------------------------------------------------------------

void XeLevelPlayData::ChangeLevel()
{
    int next = mPstate.mNextLevel;
    const int count = mStage ? static_cast<int>(mStage->mLocations.size()) : 0;
    if (next < 0 || next >= count)
    {
        // The player stays where they are rather than leaving the stage.
        mGobj->LevelLog().WriteFormat(
            "XeLevelPlayData :: ChangeLevel(): Next Level (%d) is not valid.\n", next);
        next = static_cast<int>(mPstate.mCurLevel);
        if (next >= count)
            return;
    }
    mPstate.mCurLevel = static_cast<unsigned>(next);
    PartialReset();

    MvLocation& location = *mStage->mLocations[mPstate.mCurLevel];
    std::vector<MorvessaObject*> list;
    for (const auto& obj : location.mObjects)
        list.push_back(obj.get());
    if (!location.mVisited)
        for (MorvessaObject* obj : list)
            obj->OnInit();

    mLevelObjs.assign(mObjs.begin(), mObjs.end());
    mLevelObjs.insert(mLevelObjs.end(), list.begin(), list.end());
    location.mVisited = true;

    const size_t n = mLevelObjs.size();
    for (size_t i = 0; i < n && i < mLevelObjs.size(); ++i)
        mLevelObjs[i]->OnLevelLoad();
}

// --- Saves ---------------------------------------------------------------------------------

std::string XeLevelPlayData::SaveGame(bool queued)
{
    if (mMousedObj)
        UnMouseObject();
    const size_t n = mLevelObjs.size();
    for (size_t i = 0; i < n && i < mLevelObjs.size(); ++i)
        mLevelObjs[i]->OnSave();
    return WriteSave(queued);
}

bool XeLevelPlayData::ResumeSave()
{
    const std::string path =
        GetCurrentSaveGameFilePath(mGobj->LevelProfiles(), mGobj->LevelSaveFolder());
    XeLog& log = mGobj->LevelLog();
    if (path.empty())
    {
        log.WriteString("XeLevelPlayData :: LoadSaveGame(): No level save to resume; the stage "
                        "starts afresh\n");
        return false;
    }
    // A save the reader takes but the level cannot start on takes the road
    // of one it cannot read: the player would otherwise meet the same error
    // at every resume.
    return ResumeOrSetAside(
        path,
        [this](const std::string& file)
        {
            ReadLevelPlayState(mGobj->LevelGobj(), file, this);
            CheckResumable(*this);
            StartOnSave();
        },
        [&log](const std::string& line) { log.WriteString(line + "\n"); });
}

std::string XeLevelPlayData::WriteSave(bool queued)
{
    const std::string path =
        GetCurrentSaveGameFilePath(mGobj->LevelProfiles(), mGobj->LevelSaveFolder());
    if (path.empty())
        return ""; // logged by the look-up; without a player there is nothing to keep
    try
    {
        WriteLevelPlayState(this, path, queued);
        return "";
    }
    catch (const std::exception& e)
    {
        return SaveFailed(path, XeExceptionText(e));
    }
}

std::string XeLevelPlayData::SaveFailed(const std::string& path, std::string reason)
{
    // The old save stays whole.
    mGobj->LevelLog().WriteString("XeLevelPlayData :: SaveGame(): could not write " + path + ": " +
                                  reason + "\n");
    static const std::string kWriterPrefix = "XeXmlData :: write(): ";
    if (reason.compare(0, kWriterPrefix.size(), kWriterPrefix) == 0)
        reason.erase(0, kWriterPrefix.size());
    return reason;
}

void XeLevelPlayData::ShowQueuedSaveFailures()
{
    for (const auto& failure : platform::SaveFileWriter().TakeFailures(XeXmlData::kLevelSaveWrite))
    {
        const XeException e = XeXmlData::write_failure(failure.error, failure.path);
        ShowSaveFailed(SaveFailed(failure.path, e.MessageUtf8()));
    }
}

void XeLevelPlayData::RelinkBar()
{
    mBar.RelinkSlots(mLevelObjs);
}

void XeLevelPlayData::StartAfresh()
{
    // What the objects opened over the level while it failed to start on the
    // save goes with them; a button they faded out comes back.
    std::vector<FrameworkX::Widget*> opened;
    for (FrameworkX::Widget* child : mChildren)
        if (child != mMenuBtn)
            opened.push_back(child);
    for (FrameworkX::Widget* child : opened)
    {
        RemoveChild(child);
        mGobj->LevelApp().DeferWidgetDelete(child);
    }
    if (mMenuBtn && mMenuButtonHidden)
        mMenuBtn->StartAlphaFade(255, 255, 1);
    mMenuButtonHidden = false;
    Reset();
    mState = mPrevState = kStateInit;
    mAnimTimer = 0;
    mNumba = XeAutoNumChgr();
    mPstate = XeLevelPlayState();
    StopParticleSystemEmission(-1, mLpStats.mSparkle, true);
    XeParticleSystem sparkle = std::move(mLpStats.mSparkle);
    mLpStats = XeLevelPlayStats();
    mLpStats.mSparkle = std::move(sparkle);
    mBar.Reset();
}

// --- Resets --------------------------------------------------------------------------------

void XeLevelPlayData::PartialReset()
{
    static const char* kLogName = "XeLevelPlayData :: PartialReset() ";
    mMousedObj = nullptr;
    mPstate.mNextLevel = 0;
    mPstate.mFirstTime = false;
    mPstate.mLevelDone = false;
    mPstate.mPlayerWon = false;
    mPstate.mPlayerLost = false;
    mPstate.mPlayerExit = false;
    mPstate.mStageDone = false;
    mPstate.mSaveOnExit = true;
    mLpStats.ResetForLevel();
    for (XeEffect* effect : mEffects)
    {
        if (effect)
            delete effect;
        else
            mGobj->LevelLog().WriteFormat("%s: NULL Effect found after Compact()!\n", kLogName);
    }
    mEffects.clear();
    mLevelObjs.clear();
    delete mInfoText;
    mInfoText = nullptr;
    delete mHelp;
    mHelp = nullptr;
}

void XeLevelPlayData::Reset()
{
    static const char* kLogName = "XeLevelPlayData :: Reset() ";
    Compact();
    for (XeEffect* effect : mEffects)
    {
        if (effect)
            delete effect;
        else
            mGobj->LevelLog().WriteFormat("%s: NULL Effect found after Compact()!\n", kLogName);
    }
    mEffects.clear();
    for (MorvessaObject* obj : mObjs)
    {
        if (obj)
        {
            ForgetObject(obj);
            delete obj;
        }
        else
        {
            mGobj->LevelLog().WriteFormat("%s: NULL object found after Compact()!\n", kLogName);
        }
    }
    mObjs.clear();
    mLevelObjs.clear();
    mCsData.Clear();
    mStage.reset();
    mMousedObj = nullptr;
    delete mInfoText;
    mInfoText = nullptr;
    delete mHelp;
    mHelp = nullptr;
}

// --- Profile bookkeeping ----------------------------------------------------------------

void XeLevelPlayData::MarkInLocation()
{
    XeLevelProfile profile(*mGobj);
    profile.SetInt("InLocation", 1);
    profile.SetInt("NewGame", 0);
}

void XeLevelPlayData::AddPlayTime()
{
    XeLevelProfile profile(*mGobj);
    profile.SetInt("NewGame", 0);
    profile.AddInt("TotalPlayTime", static_cast<int>(PlaySeconds(mLpStats.mLPlayTime)));
}

// --- Carried objects ------------------------------------------------------------------------

void XeLevelPlayData::AddKeyObject(const std::string& name, float x, float y)
{
    const MorvessaObject* source = nullptr;
    if (mStage)
    {
        for (const auto& obj : mStage->mDbObjects)
        {
            if (obj->mName == name)
            {
                source = obj.get();
                break;
            }
        }
    }
    if (!source)
    {
        // A script naming an item the stage does not have is a content
        // fault: the level goes on without the item.
        mGobj->LevelLog().WriteFormat(
            "XeLevelPlayData :: AddKeyObject(): No database object named \"%s\".\n", name.c_str());
        return;
    }

    auto obj = std::make_unique<MvGameObject>(*source, mGobj->LevelGobj(), this);
    obj->mId = mStage->mUniqueId++;
    float px = x;
    float py = y;
    if (!obj->mSmallImage.empty())
    {
        FrameworkX::Image* image = SmallImage(*obj);
        if (image)
        {
            px = x - image->GetCelWidth() / 2;
            py = y - image->GetCelHeight() / 2;
        }
    }
    obj->mMover.SetCurrentPosition(XeVector2d(px, py));
    MorvessaObject* raw = obj.get();
    raw->OnInit();
    mObjs.push_back(obj.release());
    mLevelObjs.push_back(raw);
}

// --- Look-ups --------------------------------------------------------------------------------

MorvessaObject* XeLevelPlayData::FindObjectByName(const std::string& name)
{
    for (MorvessaObject* obj : mLevelObjs)
        if (obj->mName == name)
            return obj;
    return nullptr;
}

bool XeLevelPlayData::IfObjectExists(const std::string& name)
{
    return FindObjectByName(name) != nullptr;
}

MorvessaObject* XeLevelPlayData::FindObjectWset(const std::string& name)
{
    if (name.empty())
        return nullptr;
    return FindObjectByName(name);
}

MvGameObject* XeLevelPlayData::FindGameObjectWset(const std::string& name)
{
    // Every object of a level is made as a game object; the cast only guards
    // against a plain object slipped in by a caller below the game.
    return dynamic_cast<MvGameObject*>(FindObjectWset(name));
}
