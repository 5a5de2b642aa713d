// The game's script API: every class and member scripts are promised, read
// through the globals the start-up sets and through objects scripts make;
// the level's classes are listed with the work that registers them.

#include "gobj_fixture.h"

#include "app/core/xe_string.h"
#include "scripting/game/mv_lua.h"
#include "scripting/xe_lua_include.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace xetest;

namespace
{

struct ClassCase
{
    const char* name;
    // A script expression for an instance.
    const char* instance;
    std::vector<const char*> members;
};

const ClassCase kClasses[] = {
    {"MorvessaObject",
     "MorvessaObject()",
     {"IsPolyActive", "SetActive",   "GetFirstActive", "DisablePolys",
      "mId",          "mState",      "mStateTimer",    "mZ",
      "mCurImg",      "mCurCell",    "mUpdateCount",   "mCurScrPoly",
      "mCurZoomPoly", "mIsDone",     "mDiscovered",    "mPsysRelative",
      "mMouseOver",   "mName",       "mType",          "mScriptTag",
      "mBigImage",    "mSmallImage", "mDrawer",        "mBigPos",
      "mFrmPos",      "mMover",      "mSize",          "mAngle",
      "mAlpha",       "mCsData"}},
    {"MvClickPoly", "MvClickPoly()", {"mActive"}},
    {"MvDataManager", "gDataManager", {"GetScript", "GetNextScriptId", "GetString"}},
    {"MvDialogData",
     "MvDialogData()",
     {"mText", "mSpeakerName", "mSpeakerImg", "AddOption", "AddAction"}},
    {"MvBookPages", "MvBookPages()", {"AddPara"}},
    {"MvCustomData",
     "MvCustomData()",
     {"IfExistsBool", "IfExistsInt", "IfExistsFloat", "IfExistsString", "GetBool", "GetInt",
      "GetFloat", "GetString", "StartBoolIter", "StartIntIter", "StartFloatIter", "StartStringIter",
      "SetVal", "SetValf", "GetNext", "GetNextf"}},
    {"MvGameObject",
     "MvGameObject(gGobj)",
     {"mCb", "SetupParticleSystem", "StartParticleEmission", "StopParticleEmission",
      "SetEmitterColors", "ParticleSystemOn", "ParticleSystemFinished", "GetMouseOverPoly",
      "SetPos", "StartFadeRects", "mName", "GetFirstActive", "mCsData"}},
    {"MvObjCloseBtn",
     "MvObjCloseBtn()",
     {"StartAppearing", "InstantAppear", "Disappear", "SetPos", "GetPos", "SetImage"}},
    {"XeLevelPlayData",
     "XeLevelPlayData(gGobj)",
     {"mCsData", "IfObjectExists", "FindObjectByName", "FindObjectWset", "FindGameObjectWset",
      "IsFinished", "IsPlaying", "IsLevelFinished", "PauseLevel", "UnpauseLevel", "SetNextLevel",
      "GetNextLevel", "GetCurrentLevel", "LevelComplete", "SetupScreenShake", "AddKeyObject",
      "MouseTheObject", "UnMouseObject", "IsObjectMoused", "IsMoused", "FindObjectUnderMouse",
      "SetupCutScene", "SetupZoom", "GetLevelTimeSec"}},
    {"XeGobj", "gGobj", {"mFrameTime", "mWidth", "mHeight", "mSoundPlayer", "mDataManager"}},
    {"XeSoundPlayer",
     "gGobj.mSoundPlayer",
     {"GetNoMusicTimer", "SetMusicDefaults", "PlayMusic", "PlaySfx", "PlayLoopingSfx",
      "PlayAmbient", "PlayAmbientLayer", "StopLoopingSfx", "ClearMusic", "FadeoutAmbient",
      "FadeoutAmbientLayer", "FadeoutLoopingSfx", "IsMusicPlaying", "SetLoopingSfxVolume",
      "IsAmbientPlaying"}},
};

// Registered with the level and its inventory bar, not yet.
const char* const kLevelClasses[] = {"MvObjectBar", "MvShowInfo"};

class GameScriptApi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application saves its configuration and profiles when it goes:
        // keep them out of the test's working folder.
        mGame.fpath.cfg_file_path = XeUtf8ToWide(mDir.Path() + "/cfg.xml");
        mGame.fpath.profile_dir = XeUtf8ToWide(mDir.Path() + "/profiles");
        mGame.mLua = new MvLua();
        mGame.mLua->Init();
        mGame.mLua->RegisterFunctions();
        mGame.ExposeGlobalsToScript();
    }
    // Runs the text; "" when it ran, else the error.
    std::string Run(const std::string& text)
    {
        try
        {
            mGame.mLua->RunScript(text);
            return "";
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }
    }

    TempDir mDir;
    TestGobj mGame;
};

} // namespace

TEST_F(GameScriptApi, EveryClassHasItsMembers)
{
    for (const ClassCase& c : kClasses)
        for (const char* member : c.members)
            EXPECT_EQ(Run(std::string("local o = ") + c.instance + "\nassert(o." + member +
                          " ~= nil)\nassert(" + c.name + ")"),
                      "")
                << c.name << "." << member;
    for (const char* name : kLevelClasses)
        EXPECT_EQ(Run(std::string("assert(") + name + " == nil)"), "") << name;
}

TEST_F(GameScriptApi, ConstantsAndTheApplicationsOwnObjects)
{
    struct Case
    {
        const char* script;
    } cases[] = {
        {"assert(XeGobj.CURSOR_GRAB == 19 and XeGobj.CURSOR_WAIT == 10)"},
        {"assert(XeGobj.CURSOR_POINTER == 0 and XeGobj.CURSOR_UP == 18)"},
        {"assert(XeGobj.OSKELVIN_DRAHUM == 1)"},
        {"assert(gGobj.mWidth == 1024 and gGobj.mHeight == 768 and gGobj.mFrameTime == 10)"},
        {"gGobj.mFrameTime = 20 assert(gGobj.mFrameTime == 20) gGobj.mFrameTime = 10"},
        {"local o = MorvessaObject() o.mCsData:SetVal('k', 5) assert(o.mCsData:GetInt('k') == 5)"},
        {"local d = MvDialogData() assert(d:AddOption('a', 'b', 'c', 'd') == 0)"},
        // A game object is a scene object; made by a script it has no level.
        {"local o = MvGameObject(gGobj) assert(o.mPdata == nil) o.mGobj = gGobj local g = o.mGobj"},
        {"local o = MvGameObject(gGobj, nil) o.mState = 3 assert(o:IsPolyActive(0, 0) == false)"},
        {"local o = MvGameObject(MorvessaObject(), gGobj, nil) assert(o.mCb:GetPos().x == 0)"},
        {"local o = MvGameObject(gGobj) o:SetPos(3, 4) assert(o.mMover.mAmPos.y == 4)"},
        {"local b = MvObjCloseBtn() b:SetPos(XeVector2d(5, 6)) assert(b:GetPos().y == 6)"},
        {"local o = MvGameObject(gGobj) o.mCb:InstantAppear(9) o.mCb:Disappear()"},
        {"assert(XeLevelPlayData.XE_LPIDM_NORMAL_INFO_OVERLAY == 2)"},
        {"assert(XeLevelPlayData.XE_LPIDM_NORMAL_INFO_FULL_STAY == 1)"},
        {"assert(XeLevelPlayData.XE_LPIDM_NORMAL_INFO == 0)"},
        {"assert(XeLevelPlayData.XE_LPDCW_MENUBUTTON_ID == 0)"},
        // A level made by a script holds no stage: its look-ups find nothing.
        {"local l = XeLevelPlayData(gGobj) assert(l:FindObjectByName('x') == nil)"},
        {"local l = XeLevelPlayData(gGobj) l:SetNextLevel(2) assert(l:GetNextLevel() == 2)"},
        {"local l = XeLevelPlayData(gGobj) l.mCsData:SetVal('k', true) assert(l.mCsData:GetBool('k'))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.script), "") << c.script;

    // Scripts reach the application's own player: its defaults change.
    EXPECT_EQ(Run("gGobj.mSoundPlayer:SetMusicDefaults(7, 0.5, 0.5, true)"), "");
}

TEST_F(GameScriptApi, WhatScriptsCannotDoIsAScriptError)
{
    for (const char* script : {
             "gGobj.mSoundPlayer = XeSoundPlayer()",
             "gGobj.mDataManager = gDataManager",
             "local x = MorvessaObject().mScrHspots",
             "MorvessaObject().mZoomHspots = 1",
             "local x = MvClickPoly().mPoly",
             "local c = MvCustomData() c:StartIntIter() local k, v = '', 0 c:GetNext(k, v)",
             "local g = XeGobj()",
             "MvGameObject(gGobj):SetupParticleSystem('NO_SUCH_SYSTEM')",
         })
        EXPECT_NE(Run(script), "") << script;
}
