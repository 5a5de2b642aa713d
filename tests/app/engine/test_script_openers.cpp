// The game's free script functions called from scripts on a level of the
// test application: what each opener lays over the level and how, the
// particle recolouring, the profile values, and nil arguments, which end
// as script errors.

#include "game_harness.h"

#include "../../gamedata/data_tree_fixture.h"

#include "app/core/xe_string.h"
#include "level/xe_game_object.h"
#include "level/xe_level_play_data.h"
#include "scripting/game/mv_lua.h"
#include "scripting/game/mv_openers.h"
#include "scripting/xe_lua_include.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace xetest;

namespace
{

class ScriptOpeners : public ::testing::Test
{
protected:
    ScriptOpeners()
    {
        XeGobj& app = *mHarness.mApp;
        // A small data folder: the emitter list "FLAME" has two emitters and
        // the conversation "D1" the speaker "Tobb".
        for (const auto& [id, value] : datatree::TreeProperties())
            app.SetPropertyText(id, XeUtf8ToWide(value));
        datatree::Write(mHarness.mDir.Path(), datatree::CompleteTree());
        {
            datatree::CurrentFolder here(mHarness.mDir.Path());
            app.mDataManager.LoadData("/");
        }
        app.mLua = new MvLua();
        app.mLua->Init();
        app.mLua->RegisterFunctions();
        app.ExposeGlobalsToScript();

        mLevel = std::make_unique<XeLevelPlayData>(app);
        mLevel->Resize(0, 0, 1024, 768);
        mObj = std::make_unique<MvGameObject>(&app, mLevel.get());
        mObj->mName = "thing";
        luabind::globals(L())["level"] = mLevel.get();
        luabind::globals(L())["obj"] = mObj.get();
    }
    ~ScriptOpeners() override
    {
        if (mLevel)
            mLevel->RemoveAllChildren(true, true);
    }

    lua_State* L() { return mHarness.mApp->mLua->mLuaState; }
    XeGobj& App() { return *mHarness.mApp; }

    // Runs the text; "" when it ran, else the error.
    std::string Run(const std::string& text)
    {
        try
        {
            mHarness.mApp->mLua->RunScript(text);
            return "";
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }
    }

    GameHarness mHarness;
    std::unique_ptr<XeLevelPlayData> mLevel;
    std::unique_ptr<MvGameObject> mObj;
};

XeParticleInitInfo::ColorF Rgb(float r, float g, float b)
{
    return {r, g, b, 255.0f};
}

} // namespace

TEST_F(ScriptOpeners, ParticleColoursComeFromTheObjectsDataForNAndRecolourTheFirstEmitterOnly)
{
    const XeParticleInitInfo::ColorF white = {255, 255, 255, 255};
    // The keys of n = 2; those of n = 1 and 12 must not be read. Blue_e_2
    // is missing and reads 0.
    ASSERT_EQ(Run("local c = obj.mCsData"
                  " c:SetVal('Red_s_2', 10) c:SetVal('Green_s_2', 11) c:SetVal('Blue_s_2', 12)"
                  " c:SetVal('Red_m_2', 20) c:SetVal('Green_m_2', 21) c:SetVal('Blue_m_2', 22)"
                  " c:SetVal('Red_e_2', 30) c:SetVal('Green_e_2', 31)"
                  " c:SetVal('Red_s_1', 99) c:SetVal('Blue_e_12', 99)"
                  " ChangeParticleSystemColor(level, obj, 'FLAME', 2)"),
              "");
    ASSERT_EQ(mObj->mPsys.mEmitters.size(), 2u);
    const XeParticleInitInfo& first = mObj->mPsys.mEmitters[0]->mInfo;
    EXPECT_EQ(first.mName, "a");
    EXPECT_EQ(first.mStartColor, Rgb(10, 11, 12));
    EXPECT_EQ(first.mMidColor, Rgb(20, 21, 22));
    EXPECT_EQ(first.mEndColor, Rgb(30, 31, 0));
    EXPECT_FLOAT_EQ(first.mSpawnRate, 0.5f);
    const XeParticleInitInfo& second = mObj->mPsys.mEmitters[1]->mInfo;
    EXPECT_EQ(second.mStartColor, white);
    EXPECT_EQ(second.mMidColor, white);
    EXPECT_EQ(second.mEndColor, white);
    EXPECT_EQ(mObj->mPsysId, "FLAME");

    // A second call rebuilds the system: the old emitters are replaced.
    ASSERT_EQ(Run("ChangeParticleSystemColor(level, obj, 'FLAME', 7)"), "");
    ASSERT_EQ(mObj->mPsys.mEmitters.size(), 2u);
    EXPECT_EQ(mObj->mPsys.mEmitters[0]->mInfo.mStartColor, Rgb(0, 0, 0));
}

TEST_F(ScriptOpeners, AnUnknownEmitterIdIsAnErrorThatLeavesTheObjectAsItWas)
{
    mObj->SetupParticleSystem("FLAME");
    const XeParticleEmitter* before = mObj->mPsys.mEmitters[0].get();
    try
    {
        ChangeParticleSystemColor(mLevel.get(), mObj.get(), "SMOKE", 1);
        FAIL() << "no error";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(),
                     "MvGameObject::SetupParticleSystem(): Could not find emitter info for Id SMOKE");
    }
    EXPECT_EQ(mObj->mPsysId, "FLAME");
    ASSERT_EQ(mObj->mPsys.mEmitters.size(), 2u);
    EXPECT_EQ(mObj->mPsys.mEmitters[0].get(), before);
    // From a script it is a script error carrying the same text.
    EXPECT_NE(Run("ChangeParticleSystemColor(level, obj, 'SMOKE', 1)")
                  .find("Could not find emitter info for Id SMOKE"),
              std::string::npos);
}

TEST_F(ScriptOpeners, ProfileValuesOfTheCurrentPlayer)
{
    // No player yet: nothing to read, nothing written.
    EXPECT_EQ(Run("assert(GetCurrentProfileDataBool(gGobj, 'Seen') == false)"
                  " SetCurrentProfileData(gGobj, 'Seen', '1')"),
              "");
    TiXmlDocument& profile = mHarness.AddProfile();
    EXPECT_EQ(Run("assert(GetCurrentProfileDataBool(gGobj, 'Seen') == false)"
                  " SetCurrentProfileData(gGobj, 'Seen', '1')"
                  " assert(GetCurrentProfileDataBool(gGobj, 'Seen') == true)"
                  " SetCurrentProfileData(gGobj, 'Seen', 'true')"
                  " assert(GetCurrentProfileDataBool(gGobj, 'Seen') == false)"
                  " SetCurrentProfileData(gGobj, 'Count', '-3')"
                  " assert(GetCurrentProfileDataBool(gGobj, 'Count') == true)"),
              "");
    std::string value;
    ASSERT_EQ(XeXmlData::get_string(profile, "Count", value), XeXmlData::kRead);
    EXPECT_EQ(value, "-3");
    // A key that cannot be an element name would make the profile unreadable.
    EXPECT_NE(Run("SetCurrentProfileData(gGobj, 'two words', '1')"), "");
}

TEST_F(ScriptOpeners, NilForTheLevelTheObjectOrTheApplicationIsAScriptError)
{
    for (const char* script : {
             "ChangeParticleSystemColor(nil, obj, 'FLAME', 1)",
             "ChangeParticleSystemColor(level, nil, 'FLAME', 1)",
             "GetCurrentProfileDataBool(nil, 'k')",
             "SetCurrentProfileData(nil, 'k', 'v')",
         })
        EXPECT_NE(Run(script), "") << script;
    EXPECT_TRUE(mObj->mPsys.mEmitters.empty());
}
