// The game's script API: every class and member scripts are promised, read
// through the globals the start-up sets and through objects scripts make.

#include "gobj_fixture.h"

#include "app/core/xe_string.h"
#include "level/xe_game_object.h"
#include "level/xe_level_play_data.h"
#include "scripting/game/mv_lua.h"
#include "scripting/xe_lua_include.h"

#include <luabind/class_info.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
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
    {"MvShowInfo", "MvShowInfo()", {"IsAlive"}},
    {"MvObjCloseBtn",
     "MvObjCloseBtn()",
     {"StartAppearing", "InstantAppear", "Disappear", "SetPos", "GetPos", "SetImage"}},
    {"MvObjectBar",
     "MvObjectBar()",
     {"ShowBar", "HideBar", "AddSlot", "RemoveSlot", "FindSlot", "CanAddSlot", "GetWidth",
      "GetSlotHeight", "GetSlotWidth", "GetWorkingHeight"}},
    {"MvObjectBar.MvObjSlot",
     "MvObjectBar.MvObjSlot()",
     {"mId", "mUpdateCount", "mOccupied", "mImgName", "mMover"}},
    {"XeGobj", "gGobj", {"mFrameTime", "mWidth", "mHeight", "mSoundPlayer", "mDataManager"}},
    {"XeSoundPlayer",
     "gGobj.mSoundPlayer",
     {"GetNoMusicTimer", "SetMusicDefaults", "PlayMusic", "PlaySfx", "PlayLoopingSfx",
      "PlayAmbient", "PlayAmbientLayer", "StopLoopingSfx", "ClearMusic", "FadeoutAmbient",
      "FadeoutAmbientLayer", "FadeoutLoopingSfx", "IsMusicPlaying", "SetLoopingSfxVolume",
      "IsAmbientPlaying"}},
};

// The free functions scripts are promised, in the order of their list.
// Those whose puzzle is not built yet name it (the widget the opener lays
// over the level) and are not registered: the entry must change when it
// arrives.
struct FunctionCase
{
    const char* name;
    const char* comesWith; // "" when registered now
};

const FunctionCase kFunctions[] = {
    {"AddSafeSliderWidget", ""},
    {"AddSliderPanelWidget", ""},
    {"AddCnBLockWidget", ""},
    {"AddArcadeWidget", ""},
    {"AddMoboWidget", ""},
    {"AddBattleWidget", ""},
    {"AddFifteenPuzzleWidget", ""},
    {"AddVaultRevolveWidget", ""},
    {"AddStoryArrangeWidget", ""},
    {"AddHydraulicWidget", ""},
    {"AddPortalMeterWidget", ""},
    {"AddElectricPuzzleWidget", ""},
    {"AddWindingPuzzleWidget", ""},
    {"AddPressureControllerWidget", ""},
    {"AddRiddleWidget", ""},
    {"AddAnswerWidget", ""},
    {"AddNumberLockWidget", ""},
    {"AddPasswordPuzzleWidget", ""},
    {"AddSequenceWidget", ""},
    {"AddMemoryWidget", ""},
    {"AddSliderWidget", ""},
    {"AddJigsawWidget", ""},
    {"AddShowWidget", ""},
    {"AddInfoOverlayWidget", ""},
    {"AddInfoWidget", ""},
    {"AddDialogWidget", ""},
    {"AddBookWidget", ""},
    {"AddVideoWidget", ""},
    {"MakeFrameWidget", ""},
    {"MakeInfoDlg", ""},
    {"ChangeParticleSystemColor", ""},
    {"GetCurrentProfileDataBool", ""},
    {"SetCurrentProfileData", ""},
};

// The level's script class, entry by entry: its properties, then its
// operations in the order of their list. An entry that comes with a later
// piece of work names it and is not registered yet.
struct LevelEntry
{
    const char* name;
    const char* comesWith; // "" when registered now
};

const LevelEntry kLevelEntries[] = {
    {"mBar", ""},
    {"mCsData", ""},
    {"mInfo", ""},
    {"IsPlaying", ""},
    {"IsFinished", ""},
    {"IsLevelFinished", ""},
    {"LevelComplete", ""},
    {"SetNextLevel", ""},
    {"GetCurrentLevel", ""},
    {"GetNextLevel", ""},
    {"PauseLevel", ""},
    {"UnpauseLevel", ""},
    {"GetLevelTimeSec", ""},
    {"SetupCutScene", ""},
    {"SetupScreenShake", ""},
    {"SetupZoom", ""},
    {"FindObjectByName", ""},
    {"IfObjectExists", ""},
    {"FindObjectWset", ""},
    {"FindGameObjectWset", ""},
    {"AddKeyObject", ""},
    {"FindObjectUnderMouse", ""},
    {"MouseTheObject", ""},
    {"UnMouseObject", ""},
    {"IsMoused", ""},
    {"IsObjectMoused", ""},
    {"ObjectBarState", ""},
    {"HideObjectBar", ""},
    {"SetMenuButtonVisibility", ""},
    {"ShowHelp", ""},
    {"ShowInfo", ""},
    {"ShowObjInfo", ""},
    {"ShowImportantInfo", ""},
    {"ShowCurLevelInfo", ""},
};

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
        // A level made by a script holds no stage: its look-ups find nothing.
        {"local l = XeLevelPlayData(gGobj) assert(l:FindObjectByName('x') == nil)"},
        {"local l = XeLevelPlayData(gGobj) l:SetNextLevel(2) assert(l:GetNextLevel() == 2)"},
        {"local l = XeLevelPlayData(gGobj) l.mCsData:SetVal('k', true) "
         "assert(l.mCsData:GetBool('k'))"},
        {"assert(MvShowInfo():IsAlive() == false)"},
        {"local l = XeLevelPlayData(gGobj) l:ShowImportantInfo('x') assert(l.mInfo:IsAlive())"},
        {"local l = XeLevelPlayData(gGobj) l:ShowInfo('x', 3, 10) l:ShowInfo('y', 0, 10)"},
        {"local l = XeLevelPlayData(gGobj) l:ShowHelp('x', XeVector2d(1, 2), true, false)"},
        {"local l = XeLevelPlayData(gGobj) l:ShowObjInfo('x', XeVector2d(1, 2))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.script), "") << c.script;

    // Scripts reach the application's own player and data manager, not
    // copies: the objects the properties and the global give are its members.
    ASSERT_EQ(Run("player = gGobj.mSoundPlayer data = gGobj.mDataManager"
                  " player:SetMusicDefaults(7, 0.5, 0.5, true)"),
              "");
    luabind::object globals = luabind::globals(mGame.mLua->mLuaState);
    EXPECT_EQ(luabind::object_cast<XeSoundPlayer*>(globals["player"]), &mGame.mSoundPlayer);
    EXPECT_EQ(luabind::object_cast<MvDataManager*>(globals["data"]), &mGame.mDataManager);
    EXPECT_EQ(luabind::object_cast<MvDataManager*>(globals["gDataManager"]), &mGame.mDataManager);
    EXPECT_EQ(luabind::object_cast<XeGobj*>(globals["gGobj"]), &mGame);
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

TEST_F(GameScriptApi, TheBarAndItsSlots)
{
    // One of a level's objects, as handlers get them.
    MorvessaObject key;
    key.mName = "Key";
    luabind::globals(mGame.mLua->mLuaState)["key"] = &key;
    for (const char* script : {
             // The slot class lives inside the bar's scope only.
             "assert(MvObjSlot == nil) local s = MvObjectBar.MvObjSlot()"
             " assert(s.mId == -1 and s.mPobj == nil and s.mUpdateCount == 0)",
             "local b = MvObjectBar() assert(b:AddSlot(4) == 0 and b:AddSlot(5) == 1)"
             " assert(b:FindSlot(5).mId == 5 and b:FindSlot(6) == nil)",
             // A slot a script holds survives the others coming and going.
             "local b = MvObjectBar() b:AddSlot(1) b:AddSlot(2) local s = b:FindSlot(2)"
             " for i = 3, 30 do b:AddSlot(i) end b:RemoveSlot(1) s.mImgName = 'kept'"
             " assert(b:FindSlot(2).mImgName == 'kept' and s.mMover.mAmTpos.x == 160)",
             // By name: only occupied slots holding an object.
             "local b = MvObjectBar() b:AddSlot(1) local s = b:FindSlot(1)"
             " s.mPobj = key"
             " assert(b:FindSlot('Key') == nil) s.mOccupied = true"
             " assert(b:FindSlot('Key').mId == 1) s.mPobj = nil assert(b:FindSlot('Key') == nil)",
             "local b = MvObjectBar() for i = 1, 15 do b:AddSlot(i) end assert(not b:CanAddSlot())",
             // A level's scripts fill the level's own bar.
             "local l = XeLevelPlayData(gGobj) l.mBar:AddSlot(3)"
             " assert(l.mBar:FindSlot(3).mId == 3 and l.mBar:GetSlotWidth() == 56)",
             // A bar made by a script has no level: it slides without a sound.
             "local b = MvObjectBar() b:ShowBar(40, true) b:HideBar(40, false)"
             " assert(b:GetSlotWidth() == 56 and b:GetSlotHeight() == 56"
             " and b:GetWorkingHeight() == 80 and b:GetWidth() == 0)",
         })
        EXPECT_EQ(Run(script), "") << script;

    // Nil or foreign objects in place of the bar, a slot or an object.
    for (const char* script : {
             "MvObjectBar.AddSlot(nil, 1)",
             "MvObjectBar.ShowBar(MvClickPoly(), 40, true)",
             "MvObjectBar.FindSlot(MvObjectBar.MvObjSlot(), 1)",
             "MvObjectBar():FindSlot(MvClickPoly())",
             "MvObjectBar():FindSlot(nil)",
             "MvObjectBar():AddSlot('x')",
             "local b = MvObjectBar() b:AddSlot(1) b:FindSlot(1).mPobj = MvClickPoly()",
             "local b = MvObjectBar() b:AddSlot(1) b:FindSlot(1).mPobj = 5",
             "local s = MvObjectBar.MvObjSlot() s.mMover = nil",
             "local b = MvObjectBar() b:FindSlot(9).mId = 1",
             "XeLevelPlayData(gGobj).mBar = MvObjectBar()",
         })
        EXPECT_NE(Run(script), "") << script;
}

TEST_F(GameScriptApi, TheEngineKeepsOnlyItsOwnObjects)
{
    // The engine's level and objects, as handlers get them.
    XeLevelPlayData level(mGame);
    MvGameObject held(&mGame, &level);
    held.mId = 42;
    MorvessaObject plain;
    plain.mName = "plain";
    level.mBar.AddSlot(1);
    MvObjSlot* slot = level.mBar.FindSlot(1);
    ASSERT_NE(slot, nullptr);
    luabind::object globals = luabind::globals(mGame.mLua->mLuaState);
    globals["level"] = &level;
    globals["held"] = &held;
    globals["plain"] = &plain;

    // Where the engine keeps a pointer it takes its own objects, and nil.
    for (const char* script : {
             "level.mBar:FindSlot(1).mPobj = plain",
             "level.mBar:FindSlot(1).mPobj = nil",
             "level.mBar:FindSlot(1).mPobj = held",
             "held.mPdata = nil",
             "held.mPdata = level",
             "local o = MvGameObject(gGobj, level) assert(o.mPdata ~= nil)",
             "local o = MvGameObject(plain, gGobj, level) assert(o.mPdata ~= nil)",
             // A slot or an object a script made may hold the engine's.
             "local s = MvObjectBar.MvObjSlot() s.mPobj = held",
             "local o = MvGameObject(gGobj) o.mPdata = level",
         })
        EXPECT_EQ(Run(script), "") << script;
    ASSERT_EQ(slot->mPobj, &held);
    ASSERT_EQ(held.mPdata, &level);

    // An object a script made is refused there: the collector deletes it
    // once the script lets it go, and what the engine holds stays its own.
    for (const char* script : {
             "level.mBar:FindSlot(1).mPobj = MorvessaObject()",
             "level.mBar:FindSlot(1).mPobj = MvGameObject(gGobj)",
             "local s = MvObjectBar.MvObjSlot() s.mPobj = MvGameObject(gGobj)",
             "held.mPdata = XeLevelPlayData(gGobj)",
             "local o = MvGameObject(gGobj) o.mPdata = XeLevelPlayData(gGobj)",
             "kept = MvGameObject(gGobj, XeLevelPlayData(gGobj))",
             "kept = MvGameObject(plain, gGobj, XeLevelPlayData(gGobj))",
             "level:MouseTheObject(MvGameObject(gGobj))",
             "level:MouseTheObject(MorvessaObject())",
             // The widgets keep the object that opened them until they close.
             "AddShowWidget(level, MvGameObject(gGobj), 'Seen')",
             "AddDialogWidget(level, MvGameObject(gGobj), MvDialogData(), true)",
             "AddDialogWidget(level, MvGameObject(gGobj), 'DLG_TOBB_1', true)",
             "AddBookWidget(level, MvGameObject(gGobj), 'Read', 'TideAlmanac', 'MV_FONT_TEXT')",
             "AddBookWidget(level, MvGameObject(gGobj), 'Read', MvBookPages(), 'MV_FONT_TEXT')",
             "AddInfoWidget(level, MvGameObject(gGobj), 'Read', 'HouseRules', 'MV_FONT_TEXT')",
             "MakeFrameWidget(level, MorvessaObject(), 20, 20, 0, 0)",
             "AddCnBLockWidget(level, MvGameObject(gGobj), 'Open')",
             "AddFifteenPuzzleWidget(level, MvGameObject(gGobj), 'Open')",
             "AddStoryArrangeWidget(level, MvGameObject(gGobj), 'Open')",
             "AddHydraulicWidget(level, MvGameObject(gGobj), 'Upper', 'Lower', 2)",
             "AddVaultRevolveWidget(level, MvGameObject(gGobj), 'Open')",
             "AddMoboWidget(level, MvGameObject(gGobj), 'Open')",
             "AddSafeSliderWidget(level, MvGameObject(gGobj), 'Open')",
             "AddSliderPanelWidget(level, MvGameObject(gGobj), 'Open')",
             "AddArcadeWidget(level, MvGameObject(gGobj), 'Open')",
             "AddBattleWidget(level, MvGameObject(gGobj), 'BattleOver')",
         })
    {
        const std::string error = Run(script);
        EXPECT_NE(error.find("made by a script cannot be kept by the engine"), std::string::npos)
            << script << ": " << error;
        // A full collection runs the finalizers; the objects go in the
        // next ones.
        ASSERT_EQ(Run("for _ = 1, 3 do collectgarbage('collect') end"), "");
        // Read through what the engine keeps: freed memory would show here.
        EXPECT_EQ(slot->mPobj->mId, 42) << script;
        EXPECT_EQ(held.mPdata->mBar.FindSlot(1), slot) << script;
        EXPECT_FALSE(level.IsMoused()) << script;
        EXPECT_EQ(Run("assert(kept == nil)"), "") << script;
    }
}

TEST_F(GameScriptApi, TheFreeFunctionsAndWhatScriptsCannotCall)
{
    for (const FunctionCase& f : kFunctions)
    {
        const std::string name = f.name;
        if (*f.comesWith)
            EXPECT_EQ(Run("assert(" + name + " == nil)"), "") << name << " (" << f.comesWith << ")";
        else
            EXPECT_EQ(Run("assert(type(" + name + ") == 'function')"), "") << name;
    }
    // The game's own builders of the same family are not for scripts.
    for (const char* name : {"AddJournalWidget", "MakeEntryDlg", "MakeOkDlg", "MakeYesNoDlg"})
        EXPECT_EQ(Run(std::string("assert(") + name + " == nil)"), "") << name;
    EXPECT_NE(Run("MakeOkDlg(gGobj, 'Header', 'Body', 0, nil)"), "");
    // Arguments of the wrong kinds match no registration.
    EXPECT_NE(Run("GetCurrentProfileDataBool(gDataManager, 'k')"), "");
    EXPECT_NE(Run("ChangeParticleSystemColor(gGobj, nil, 'FLAME', 1)"), "");
    // A number no int holds is refused before the call, by name: 0/0 once
    // opened jigsaw 0.
    const std::string error = Run("AddJigsawWidget(nil, 'Mended', 0/0)");
    EXPECT_NE(error.find("AddJigsawWidget(): argument 3 is "), std::string::npos) << error;
    EXPECT_NE(error.find("nan, which no int holds"), std::string::npos) << error;
}

TEST_F(GameScriptApi, TheLevelOffersItsListAndNothingElse)
{
    // Every member the class holds, by the binding's own account of it.
    luabind::bind_class_info(mGame.mLua->mLuaState);
    ASSERT_EQ(Run("local info = class_info(XeLevelPlayData(gGobj)) local names = {}"
                  " for k in pairs(info.methods) do names[#names + 1] = k end"
                  " for _, k in pairs(info.attributes) do names[#names + 1] = k end"
                  " table.sort(names) registered = table.concat(names, ' ')"),
              "");
    std::vector<std::string> registered;
    {
        std::istringstream words(luabind::object_cast<std::string>(
            luabind::globals(mGame.mLua->mLuaState)["registered"]));
        for (std::string word; words >> word;)
            if (word.rfind("__", 0) != 0) // the binding's own hooks
                registered.push_back(word);
    }
    std::vector<std::string> listed;
    for (const LevelEntry& e : kLevelEntries)
        if (!*e.comesWith)
            listed.push_back(e.name);
    std::sort(listed.begin(), listed.end());
    // An entry still to come is left out; once registered it shows here as
    // one too many, and its mark goes.
    EXPECT_EQ(registered, listed);

    // The constants, and which properties a script may replace: the info box
    // belongs to the level, as the bar does (TheBarAndItsSlots).
    for (const char* script : {
             "assert(XeLevelPlayData.XE_LPDCW_MENUBUTTON_ID == 0)",
             "assert(XeLevelPlayData.XE_LPIDM_NORMAL_INFO == 0)",
             "assert(XeLevelPlayData.XE_LPIDM_NORMAL_INFO_FULL_STAY == 1)",
             "assert(XeLevelPlayData.XE_LPIDM_NORMAL_INFO_OVERLAY == 2)",
             // A level without its button's picture has none to show or hide.
             "local l = XeLevelPlayData(gGobj) l:SetMenuButtonVisibility(false)"
             " l:SetMenuButtonVisibility(true)",
             "local l = XeLevelPlayData(gGobj) local c = MvCustomData() c:SetVal('k', 3)"
             " l.mCsData = c assert(l.mCsData:GetInt('k') == 3)",
         })
        EXPECT_EQ(Run(script), "") << script;
    EXPECT_NE(Run("XeLevelPlayData(gGobj).mInfo = MvShowInfo()"), "");
}
