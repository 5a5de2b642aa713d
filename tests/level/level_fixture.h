#pragma once
// A level on a small generated game: a data folder whose stages are given
// per test, the game's Lua host with a recording script table every object
// uses, an application without window or sound, a player profile held in
// memory (written to the test's folder when the level saves profiles), and
// a level save folder of its own.
//
// Every object's small image is "IMG_<name>", 40 by 40 unless a test
// replaces it. Every object's handlers append "<name>:<handler>" to the
// script global `calls` (OnUpdate excepted) and then run hooks["<name>:<handler>"] when a
// test set one; OnClick answers what the hook answers, else false.

#include "app/core/xe_log.h"
#include "app/core/xe_string.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_memory_image.h"
#include "level/xe_game_object.h"
#include "level/xe_game_object_host.h"
#include "level/xe_level_dialogs.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "resources/player/xe_sound_player.h"
#include "scripting/game/mv_lua.h"
#include "scripting/xe_lua_include.h"
#include "widgets/xe_widget_manager.h"

#include "../gamedata/data_tree_fixture.h"
#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace leveltest
{

// The handlers of every test object, recording their calls.
inline const char* const kObjectScript = R"(
calls = {}
hooks = {}
local function handler(h)
    return function(obj, ...)
        if h ~= "OnUpdate" then calls[#calls + 1] = obj.mName .. ":" .. h end
        local hook = hooks[obj.mName .. ":" .. h]
        local result = false
        if hook then result = hook(obj, ...) end
        if h == "OnClick" then return result == true end
    end
end
Obj = {}
for _, h in ipairs({"OnInit", "OnLoad", "OnSave", "OnLevelLoad", "OnLevelExit", "OnUpdate",
                    "OnMoused", "OnUnMoused", "OnMouseEnter", "OnMouseLeave", "OnClick"}) do
    Obj[h] = handler(h)
end
Obj.OnDraw = function(obj, g) end
Obj.GetCursorInfo = function(obj) return {[0] = false, [1] = 0} end
Obj.GetParticleSystemInfo = function(obj) return {[0] = false, [1] = ""} end
)";

// A scene object of the stage file, handled by the table Obj.
inline std::string Object(const std::string& tag, int id, const std::string& name, float x, float y,
                          const std::string& type = "", int z = 0)
{
    std::string text = datatree::Object(tag, id, name, x, y, 0, z);
    const std::string at = "<mName Value=";
    text.insert(text.find(at), "<mScriptTag Value=\"Obj\"/><mType Value=\"" + type + "\"/>");
    return text;
}

struct StageSpec
{
    bool mLastStage = false;
    int mStartLevel = 0;
    std::vector<std::vector<std::string>> mLocations; // object names per location
    std::vector<std::string> mDbObjects;              // template names
};

inline std::string StageFile(const StageSpec& spec)
{
    std::string text = "<StageFile><GameStage><mName Value=\"S\"/><mUniqueId Value=\"100\"/>"
                       "<mLastStage Value=\"" +
                       std::string(spec.mLastStage ? "1" : "0") + "\"/><mStartLevel Value=\"" +
                       std::to_string(spec.mStartLevel) + "\"/><mImageGrp Value=\"Stage0\"/>";
    int id = 1;
    for (size_t l = 0; l < spec.mLocations.size(); ++l)
    {
        text += "<Location" + std::to_string(l) + "><mName Value=\"L" + std::to_string(l) + "\"/>";
        for (size_t o = 0; o < spec.mLocations[l].size(); ++o)
            text += Object("MorvessaObject" + std::to_string(o), id++, spec.mLocations[l][o],
                           float(10 * o), float(20 * l));
        text += "</Location" + std::to_string(l) + ">";
    }
    for (size_t d = 0; d < spec.mDbObjects.size(); ++d)
        text += Object("DbObject" + std::to_string(d), id++, spec.mDbObjects[d], 0, 0, "Key");
    return text + "</GameStage></StageFile>";
}

// Two stages: the first with three levels, the second its last stage.
inline std::vector<StageSpec> DefaultStages()
{
    return {
        {false, 0, {{"bg", "door"}, {"bg1", "lever"}, {"bg2"}}, {"inv_key", "inv_gem"}},
        {true, 0, {{"end"}}, {"inv_key"}},
    };
}

class TestLevelApp : public FrameworkX::LumoAppBase
{
public:
    TestLevelApp()
    {
        mAutoStartLoadingThread = false;
        mPrimaryThreadId = std::this_thread::get_id();
        mWidth = 1024;
        mHeight = 768;
    }
    ~TestLevelApp() override { mWidgetManager->RemoveAllChildren(false, true); }
};

class LevelHostFixture : public XeLevelHost, public MvGameObjectHost
{
public:
    explicit LevelHostFixture(const std::vector<StageSpec>& stages = DefaultStages())
        : mData(&mOwner)
    {
        mOwner.mProps = datatree::TreeProperties();
        datatree::Files files = datatree::CompleteTree();
        for (auto it = files.begin(); it != files.end();)
            it = it->first.rfind("data/Stage", 0) == 0 ? files.erase(it) : it + 1;
        for (size_t i = 0; i < stages.size(); ++i)
            files.emplace_back("data/Stage0" + std::to_string(i) + ".xml", StageFile(stages[i]));
        datatree::Write(mDir.Path(), files);
        {
            datatree::CurrentFolder here(mDir.Path());
            mData.LoadData("/");
        }
        mLog.Open(XeUtf8ToWide(mDir / "log.txt"), true, false);
        mApp.mLog = &mLog;
        mProfiles.create_profile("Ash", true);
        mProfiles.select_profile("Ash");
        AddProfileDefaults(*mProfiles.get_current_profile());
        mLua.Init();
        mLua.RegisterFunctions();
        mLua.RunScript(kObjectScript);
        SetGameObjectHost(this);
        // Objects measure their small image in hit tests.
        for (const StageSpec& stage : stages)
        {
            for (const auto& location : stage.mLocations)
                for (const std::string& name : location)
                    AddImage("IMG_" + name, 40, 40);
            for (const std::string& name : stage.mDbObjects)
                AddImage("IMG_" + name, 40, 40);
        }
    }
    ~LevelHostFixture() override
    {
        if (GetGameObjectHost() == this)
            SetGameObjectHost(nullptr);
        mApp.mLog = nullptr;
    }

    // --- XeLevelHost ----------------------------------------------------------
    XeGobj* LevelGobj() override { return nullptr; }
    FrameworkX::LumoAppBase& LevelApp() override { return mApp; }
    XeLog& LevelLog() override { return mLog; }
    TiXmlDocument& LevelConfig() override { return mCfg; }
    XeProfileManager& LevelProfiles() override { return mProfiles; }
    MvDataManager& LevelData() override { return mData; }
    XeSoundPlayer& LevelSound() override { return mSound; }
    XeDialogHost& LevelDialogHost() override { return mDialogHost; }
    XeLua* LevelLua() override { return &mLua; }
    void SaveAllProfiles() override
    {
        ++mProfileSaves;
        mProfiles.save_profiles(mDir.Path(), "/");
    }
    void QueueProfileSaves() override
    {
        ++mProfileSaves;
        mProfiles.queue_saves(mDir.Path(), "/");
    }
    std::string LevelSaveFolder() override { return mDir.Path(); }
    // A plain widget in the options panel's place, counted; or the error of
    // a panel whose picture is missing.
    FrameworkX::Widget* NewInGameMenu(XeLevelPlayData& level) override
    {
        if (mMenuFails)
            throw std::runtime_error("Image resource not found: MV_IMG_INTF_DIALOG_BOX");
        auto* menu = new FrameworkX::Widget();
        menu->Resize(0, 0, level.mWidth, level.mHeight);
        mMenus.push_back(menu);
        mMenuLevel = &level;
        return menu;
    }
    // Counted; or the error of a journal whose picture is missing.
    void OpenJournal(XeLevelPlayData& level) override
    {
        if (mJournalFails)
            throw std::runtime_error("Image resource not found: MV_IMG_CMN_JOURNAL");
        mJournalLevels.push_back(&level);
    }

    // --- MvGameObjectHost -------------------------------------------------------
    lua_State* ObjectScriptState() override { return mLua.mLuaState; }
    bool ObjectEmitterInfos(const std::string& id, std::vector<XeParticleInitInfo>& out) override
    {
        return mData.FindEmitterInfos(id, out);
    }
    FrameworkX::Image* FindObjectImage(const std::string& id) override
    {
        auto it = mImages.find(id);
        return it == mImages.end() ? nullptr : it->second.get();
    }
    FrameworkX::Font* FindObjectFont(const std::string&) override { return nullptr; }
    MvLevelMouseState LevelMouseState(XeLevelPlayData* level) override
    {
        return ReadLevelMouseState(level);
    }

    // --- Helpers -------------------------------------------------------------
    void AddImage(const std::string& id, int w, int h)
    {
        auto image = std::make_unique<FrameworkX::MemoryImage>();
        image->Allocate(w, h);
        mImages[id] = std::move(image);
    }
    TiXmlDocument& Profile() { return *mProfiles.get_current_profile(); }
    int ProfileInt(const std::string& key, int fallback = -999)
    {
        int value = fallback;
        XeXmlData::get_int(Profile(), key, value);
        return value;
    }
    std::string ProfileString(const std::string& key)
    {
        std::string value;
        XeXmlData::get_string(Profile(), key, value);
        return value;
    }
    void SetProfile(const std::string& key, int value)
    {
        XeXmlData::set_int(Profile(), key, value);
    }
    void SetCfg(const std::string& key, const std::string& value)
    {
        if (!mCfg.FirstChild())
            mCfg.Parse("<XE_GAME_CONFIG/>");
        XeXmlData::set_string(mCfg, key, value);
    }
    void Run(const std::string& lua) { mLua.RunScript(lua); }
    // The recorded handler calls since the last Take, in order.
    std::vector<std::string> TakeCalls()
    {
        lua_State* L = mLua.mLuaState;
        std::vector<std::string> out;
        lua_getglobal(L, "calls");
        const int n = static_cast<int>(lua_rawlen(L, -1));
        for (int i = 1; i <= n; ++i)
        {
            lua_rawgeti(L, -1, i);
            out.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        mLua.RunScript("calls = {}");
        return out;
    }
    std::string LogText()
    {
        mLog.flush();
        return xetest::ReadFileBytes(mDir / "log.txt");
    }
    std::string SavePath() { return GetCurrentSaveGameFilePath(mProfiles, mDir.Path()); }

    xetest::TempDir mDir;
    datatree::FakeOwner mOwner;
    MvDataManager mData;
    TestLevelApp mApp;
    XeLog mLog;
    TiXmlDocument mCfg;
    XeProfileManager mProfiles;
    XeSoundPlayer mSound;
    XeLevelDialogHost mDialogHost{*this};
    MvLua mLua;
    std::map<std::string, std::unique_ptr<FrameworkX::MemoryImage>> mImages;
    int mProfileSaves = 0;
    // Every menu made, in order; the level deletes those still its children.
    std::vector<FrameworkX::Widget*> mMenus;
    XeLevelPlayData* mMenuLevel = nullptr;
    bool mMenuFails = false;
    // The level of every journal opened, in order.
    std::vector<XeLevelPlayData*> mJournalLevels;
    bool mJournalFails = false;
};

// A level on the fixture, sized to the screen, run up to its trigger.
struct LevelRun
{
    explicit LevelRun(LevelHostFixture& host) : mHost(host), mLevel(&host)
    {
        mLevel.Resize(0, 0, 1024, 768);
    }
    // Updates until the level waits for its trigger, then triggers it.
    void Start()
    {
        mLevel.Update();
        ASSERT_EQ(mLevel.mState, XeLevelPlayData::kStateWaitTrigger);
        mLevel.Trigger();
    }
    void Update(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            mLevel.Update();
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (MorvessaObject* obj : mLevel.mLevelObjs)
            names.push_back(obj->mName);
        return names;
    }

    LevelHostFixture& mHost;
    XeLevelPlayData mLevel;
};

} // namespace leveltest
