#pragma once
// What a level and its objects ask of the application, for the level
// benchmarks: a log, a player, the game's script host running the given
// object handlers, a save folder, the objects' images by id, and the level's
// mouse read from its own fields as the game's host reads them. Selected as
// the objects' host while it lives.

#include "app/core/xe_log.h"
#include "app/core/xe_string.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_data_owner.h"
#include "gamedata/xe_profile_manager.h"
#include "graphics/xe_memory_image.h"
#include "level/xe_game_object_host.h"
#include "level/xe_level_dialogs.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "resources/player/xe_sound_player.h"
#include "scripting/game/mv_lua.h"
#include "scripting/xe_lua_include.h"
#include "widgets/xe_widget_manager.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace benchlevel
{

// A scratch folder of this process under TMPDIR, named by the benchmark.
inline std::string TempRoot(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/xe_" + name + "_" +
           std::to_string(platform::ProcessId());
}

class BenchApp : public FrameworkX::LumoAppBase
{
public:
    BenchApp()
    {
        mAutoStartLoadingThread = false;
        mPrimaryThreadId = std::this_thread::get_id();
        mWidth = 1024;
        mHeight = 768;
        mFullScreenBits = 32;
        mIsWindowed = true;
    }
    ~BenchApp() override { mWidgetManager->RemoveAllChildren(false, true); }
};

class NoDataOwner : public MvDataOwner
{
public:
    std::string GetPropertyText(const std::string&) override { return std::string(); }
    FrameworkX::MusicInterface* GetMusicInterface() override { return nullptr; }
    void LogLine(const std::string&) override {}
};

class BenchHost : public XeLevelHost, public MvGameObjectHost
{
public:
    BenchHost(const std::string& folder, const std::string& objectScript)
        : mFolder(folder), mData(&mOwner)
    {
        platform::MakeDirectories(mFolder);
        mLog.Open(XeUtf8ToWide(mFolder + "/log.txt"), false, false);
        mApp.mLog = &mLog;
        mProfiles.create_profile("Ash", true);
        mProfiles.select_profile("Ash");
        mLua.Init();
        mLua.RegisterFunctions();
        mLua.RunScript(objectScript);
        SetGameObjectHost(this);
    }
    ~BenchHost() override
    {
        SetGameObjectHost(nullptr);
        mApp.mLog = nullptr;
    }

    XeGobj* LevelGobj() override { return nullptr; }
    FrameworkX::LumoAppBase& LevelApp() override { return mApp; }
    XeLog& LevelLog() override { return mLog; }
    TiXmlDocument& LevelConfig() override { return mCfg; }
    XeProfileManager& LevelProfiles() override { return mProfiles; }
    MvDataManager& LevelData() override { return mData; }
    XeSoundPlayer& LevelSound() override { return mSound; }
    XeDialogHost& LevelDialogHost() override { return mDialogHost; }
    XeLua* LevelLua() override { return &mLua; }
    void SaveAllProfiles() override {}
    std::string LevelSaveFolder() override { return mFolder; }
    // The benchmarks open no menu; a plain widget stands in for the panel.
    FrameworkX::Widget* NewInGameMenu(XeLevelPlayData& level) override
    {
        auto* menu = new FrameworkX::Widget();
        menu->Resize(0, 0, level.mWidth, level.mHeight);
        return menu;
    }

    lua_State* ObjectScriptState() override { return mLua.mLuaState; }
    bool ObjectEmitterInfos(const std::string&, std::vector<XeParticleInitInfo>&) override
    {
        return false;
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

    lua_State* L() { return mLua.mLuaState; }
    // A global number of the object scripts (their counters).
    int Global(const char* name)
    {
        lua_getglobal(L(), name);
        const int value = int(lua_tointeger(L(), -1));
        lua_pop(L(), 1);
        return value;
    }

    std::string mFolder;
    BenchApp mApp;
    XeLog mLog;
    TiXmlDocument mCfg;
    XeProfileManager mProfiles;
    NoDataOwner mOwner;
    MvDataManager mData;
    XeSoundPlayer mSound;
    XeLevelDialogHost mDialogHost{*this};
    MvLua mLua;
    std::map<std::string, std::unique_ptr<FrameworkX::MemoryImage>> mImages;
};

// Keeps the fastest repetition of every benchmark for a summary of ours
// against the reference, and the error of any repetition that failed: a
// failed row is named in the summary, never left out of it in silence.
class BestTimeReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
        {
            if (r.run_type != Run::RT_Iteration)
                continue;
            if (r.error_occurred)
            {
                mErrors[r.run_name.function_name] = r.error_message;
                continue;
            }
            double& best = mTimes[r.run_name.function_name];
            const double t = r.GetAdjustedRealTime();
            if (best == 0 || t < best)
                best = t;
        }
    }

    static void Heading()
    {
        std::printf("\nFastest repetition, ours against the reference (ratio = ours / "
                    "reference):\n");
    }
    // For the rows whose ours draws into a memory image, not the game's
    // display surface.
    static void MemoryImageNote()
    {
        std::printf("Ours draws into a memory image, not the game's display surface (2-3x "
                    "slower); bench_scenes times the game's own path.\n");
    }
    // One summary line; the error instead when either side failed, nothing
    // when either side did not run.
    void Line(const char* what, const char* ours, const char* reference, const char* goal) const
    {
        for (const char* row : {ours, reference})
        {
            const auto e = mErrors.find(row);
            if (e != mErrors.end())
            {
                std::printf("  %-30s FAILED: %s: %s\n", what, row, e->second.c_str());
                return;
            }
        }
        const auto o = mTimes.find(ours);
        const auto r = mTimes.find(reference);
        if (o == mTimes.end() || r == mTimes.end())
            return;
        std::printf("  %-30s ours %10.1f us, reference %10.1f us: %5.2fx (%s)\n", what,
                    o->second, r->second, o->second / r->second, goal);
    }
    bool AnyFailed() const { return !mErrors.empty(); }

private:
    std::map<std::string, double> mTimes;
    std::map<std::string, std::string> mErrors;
};

} // namespace benchlevel
