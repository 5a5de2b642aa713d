// The program entry: what an error that escapes the start-up or the main
// loop shows and logs, the play-time line, the saves made after it, the exit
// codes, and the reason of a failed start-up on standard error.

#include "gobj_fixture.h"

#include "app/engine/xe_game_main.h"
#include "gamedata/xe_xml_data.h"
#include "scripting/game/mv_lua.h"
#include "scripting/xe_lua_include.h"
#include "scripting/xe_script_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>

using namespace xetest;

namespace
{

const std::string kPrefix =
    "This Game cannot continue to run because it has encountered the following error: ";

// What the game object throws from its main loop, after the real start-up.
enum class Throw
{
    Nothing,
    RuntimeError,
    Int,
    LuaString,
    LuaTable,
    // A stage script's handler fails under a step that knows only
    // std::exception, as the level's start and the screen switches do.
    ScriptHandler,
    BadAlloc,
    // The player profiles cannot be written (their folder is missing): the
    // engine exception, whose what() says no more than
    // "Xe Run Time Error".
    ProfileWrite,
};

Throw gThrow = Throw::Nothing;
bool gBreakCfgSave = false;
std::vector<std::string> gBoxes;

class ThrowingGobj : public TestGobj
{
public:
    // The engine start-up without a window: what the exit path needs.
    void Initialize() override
    {
        if (mFullStart)
        {
            TestGobj::Initialize();
            return;
        }
        LoadProperties("properties\\default.xml");
        mGobjInit();
    }
    void Run() override
    {
        // A failed start-up runs the real loop, which closes at once.
        if (mStartupFailed)
        {
            TestGobj::Run();
            return;
        }
        // The loading thread waits for a signal that never comes: the exit
        // must release it before the object goes.
        RestartLoadingThread();
        mPlayTime = 6000 * 3 + 100 * 7 + 42; // 03:07
        XeXmlData::set_int(mCfg, "Marker", 7);
        mProfileManager.create_profile("Tester", true);
        if (gBreakCfgSave)
            fpath.cfg_file_path = fpath.cfg_dir; // a folder: the save fails
        lua_State* L = mLua->mLuaState;
        switch (gThrow)
        {
        case Throw::Nothing:
            return;
        case Throw::RuntimeError:
            throw std::runtime_error("the floor gave way");
        case Throw::Int:
            throw 42;
        case Throw::LuaString:
            lua_pushstring(L, "[string \"x\"]:1: attempt to call a nil value");
            throw luabind::error(L);
        case Throw::LuaTable:
            lua_newtable(L);
            throw luabind::error(L);
        case Throw::ScriptHandler:
            mLua->RunScript("load('Hall = {}\\nfunction Hall.OnInit() error(\"boom\") end',"
                            " '=hall.lua')()");
            try
            {
                XeCallScriptHandler(L, "Hall", "OnInit", "hall");
            }
            catch (const std::exception& e)
            {
                throw std::runtime_error(std::string("NewStage() failed: ") + e.what());
            }
            return;
        case Throw::BadAlloc:
            throw std::bad_alloc();
        case Throw::ProfileWrite:
        {
            // Only for this write: the exit's own save then finds the folder.
            const std::wstring folder = fpath.profile_dir;
            fpath.profile_dir = folder + L"/missing";
            try
            {
                SaveAllProfiles();
            }
            catch (...)
            {
                fpath.profile_dir = folder;
                throw;
            }
            return;
        }
        }
    }

    bool mFullStart = false;
};

// A loading thread still at work when the run ends, in an object derived
// from the game's: it notes that the object's own loading pass ran (a thread
// that starts late, once destruction has begun, is sent to a base class's)
// and whether the most derived part was already gone when it was told to
// stop.
std::atomic<bool> gMostDerivedGone{false};
std::atomic<bool> gThreadMetAGonePart{false};
std::atomic<bool> gBusyLoaderRan{false};

class BusyLoaderGobj : public ThrowingGobj
{
public:
    ~BusyLoaderGobj() override { gMostDerivedGone = true; }
    void LoadingThreadProc() override
    {
        gBusyLoaderRan = true;
        while (!mShutdown)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (gMostDerivedGone)
            gThreadMetAGonePart = true;
    }
};

XeGobj* CreateBusyLoader()
{
    return new BusyLoaderGobj();
}

XeGobj* CreateThrowing()
{
    return new ThrowingGobj();
}

XeGobj* CreateFullStart()
{
    auto* gobj = new ThrowingGobj();
    gobj->mFullStart = true;
    return gobj;
}

XeGobj* CreateFails()
{
    throw std::bad_alloc();
}

void RecordBox(const std::string& text, const std::string& caption, uint32_t)
{
    gBoxes.push_back(caption + "|" + text);
}

class GameMain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        if (!VideoAvailable(&why))
            GTEST_SKIP() << why;
        gBoxes.clear();
        gBreakCfgSave = false;
    }
};

} // namespace

TEST_F(GameMain, AnEscapingErrorShowsTheBoxLogsItAndStillSaves)
{
    struct Case
    {
        Throw kind;
        std::string text; // after the prefix
    } cases[] = {
        {Throw::RuntimeError, "the floor gave way"},
        {Throw::Int, "Unknown Error"},
        {Throw::LuaString, "Lua Error: [string \"x\"]:1: attempt to call a nil value"},
        {Throw::LuaTable, "Lua Error: (a table value)"},
        {Throw::ScriptHandler, "NewStage() failed: [C]:-1: (global error): hall.lua:2: boom"},
        {Throw::BadAlloc, std::bad_alloc().what()},
        {Throw::ProfileWrite, "XeXmlData :: write(): " + std::string(strerror(ENOENT))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        GameFolder folder;
        gBoxes.clear();
        gThrow = c.kind;
        XeGameMainHooks hooks;
        hooks.mCreate = &CreateThrowing;
        hooks.mShowBox = &RecordBox;
        EXPECT_EQ(XeGameMain(hooks), 1);
        ASSERT_EQ(gBoxes.size(), 1u);
        EXPECT_EQ(gBoxes[0], "Critical Error!|" + kPrefix + c.text);

        const std::string log = folder.Log();
        // The waiting loading thread may write its line between the two.
        const size_t critical = log.find("CRITICAL:: " + kPrefix + c.text + "\n");
        EXPECT_NE(critical, std::string::npos) << log;
        EXPECT_NE(log.find("Total Playtime: 03:07\n", critical), std::string::npos) << log;
        EXPECT_NE(folder.Cfg().find("<Marker Value=\"7\""), std::string::npos) << folder.Cfg();
        EXPECT_TRUE(platform::FileExists(folder.UserDir() + "/profiles/Tester.xml"));
    }
}

TEST_F(GameMain, AnOrderlyRunExitsZeroAndAFailedSaveLeavesTheOtherSave)
{
    GameFolder folder;
    gThrow = Throw::Nothing;
    XeGameMainHooks hooks;
    hooks.mCreate = &CreateThrowing;
    hooks.mShowBox = &RecordBox;
    EXPECT_EQ(XeGameMain(hooks), 0);
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_NE(folder.Log().find("Total Playtime: 03:07\n"), std::string::npos);

    platform::RemoveTree(folder.UserDir() + "/profiles");
    gBreakCfgSave = true;
    EXPECT_EQ(XeGameMain(hooks), 0);
    EXPECT_NE(folder.Log().find("XeGobj :: ~XeGobj(): Could not save the configuration: "),
              std::string::npos)
        << folder.Log();
    EXPECT_TRUE(platform::FileExists(folder.UserDir() + "/profiles/Tester.xml"));
}

// The entry stops the loading thread before the object's destruction begins:
// a destructor can only stop it for its own class and those below, while the
// thread calls into the parts above.
TEST_F(GameMain, TheLoadingThreadStopsBeforeAnyPartOfTheObjectGoes)
{
    GameFolder folder;
    gThrow = Throw::Nothing;
    gMostDerivedGone = false;
    gThreadMetAGonePart = false;
    gBusyLoaderRan = false;
    XeGameMainHooks hooks;
    hooks.mCreate = &CreateBusyLoader;
    hooks.mShowBox = &RecordBox;
    EXPECT_EQ(XeGameMain(hooks), 0);
    EXPECT_TRUE(gBusyLoaderRan);
    EXPECT_TRUE(gMostDerivedGone);
    EXPECT_FALSE(gThreadMetAGonePart);
}

TEST_F(GameMain, AnObjectThatCannotBeMadeShowsTheBoxOnly)
{
    GameFolder folder;
    XeGameMainHooks hooks;
    hooks.mCreate = &CreateFails;
    hooks.mShowBox = &RecordBox;
    EXPECT_EQ(XeGameMain(hooks), 1);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0], "Critical Error!|" + kPrefix + "Could not alloc memory for XeGobj");
    EXPECT_FALSE(platform::FileExists(folder.UserDir() + "/log.txt"));
}

TEST_F(GameMain, AMissingCursorImageReachesTheCriticalBox)
{
    GameFolder folder;
    folder.Write("properties/resources.xml", GameManifest("GRAB"));
    gThrow = Throw::Nothing;
    XeGameMainHooks hooks;
    hooks.mCreate = &CreateFullStart;
    hooks.mShowBox = &RecordBox;
    EXPECT_EQ(XeGameMain(hooks), 1);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].rfind("Critical Error!|" + kPrefix, 0), 0u) << gBoxes[0];
    EXPECT_NE(gBoxes[0].find("XE_IMG_MOUSE_GRAB"), std::string::npos) << gBoxes[0];
    EXPECT_NE(folder.Log().find("CRITICAL:: " + kPrefix), std::string::npos);
}

// A start-up that ends without a box must still say why: with a full disk
// the log line is lost too, so standard error is the one place left.
TEST_F(GameMain, AFailedStartUpSaysWhyOnStandardError)
{
    const std::string P = "The game could not start: XeGobj :: InitHook(): XeGobj :: mGobjInit(): ";
    enum Fault
    {
        kCfgIsAFolder, // the log opens, the configuration cannot be written: a full disk
        kBootScript,
        kDataHomeIsAFile, // no per-user folder, no log
    };
    const struct
    {
        Fault fault;
        std::string text;
    } cases[] = {
        {kCfgIsAFolder, P + "Could not write the configuration "},
        {kBootScript, P + "Boot script failed: "},
        {kDataHomeIsAFile, P + "Could not create the folder "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        GameFolder folder;
        if (c.fault == kCfgIsAFolder)
            ASSERT_TRUE(platform::MakeDirectories(folder.UserDir() + "/cfg.xml"));
        else if (c.fault == kBootScript)
            folder.Write("scripts/boot.lua", "local x = nil\nx.field = 1\n");
        else
        {
            const std::string file = folder.mDir / "not-a-folder";
            ASSERT_TRUE(WriteFileBytes(file, "x"));
            setenv("XDG_DATA_HOME", file.c_str(), 1); // put back by the folder
        }
        gBoxes.clear();
        XeGameMainHooks hooks;
        hooks.mCreate = &CreateFullStart;
        hooks.mShowBox = &RecordBox;
        testing::internal::CaptureStderr();
        const int code = XeGameMain(hooks);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(gBoxes.empty());
        EXPECT_NE(err.find(c.text), std::string::npos) << err;
        if (c.fault == kCfgIsAFolder)
        {
            // The file and the system's reason.
            EXPECT_NE(err.find("cfg.xml: XeXmlData :: write(): " + std::string(strerror(EISDIR))),
                      std::string::npos)
                << err;
        }
    }
}
