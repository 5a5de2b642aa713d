// One frame of each of the game's heaviest scenes, drawn by us and by SDL2's
// software renderer replaying the same frame's recorded draw calls, as the
// puzzle benchmarks compare a puzzle's frame (bench_puzzle_scene.h). The
// scenes are the real game's: the game runs headless under the whole-game
// driver and the rows are timed from the driver's check hook while it
// stands at each scene (as bench_scenes does). Measured with bench_scenes
// and this program, the heaviest are the menu in its rainy day variant
// (clouds, rain and leaves), the options panel over the Hall (the level
// with its candle flames under the panel's dimmed box) and the Warden's Hall
// (Orvund's additive glow, the lantern's particles). The Hall alone, as the
// new game first shows it, is timed beside them for comparison.
//
// A row "<scene>/ours" times the widget manager's whole redraw into the
// game's own screen image, its display surface, as the game draws a frame;
// "<scene>/sdl_replay" replays the calls that redraw made (recorded once,
// their pictures uploaded once) through SDL's software renderer, and
// reports the calls, the ones SDL cannot draw the same way and the share of
// pixels that differ from ours (ours then drawn once into a memory image
// the screen's size, whose pixels can be read directly).
//
// The menu and the level road are two runs of the game, one a process: with
// no option of its own the program runs a copy of itself for each
// (--heavy_road=menu|level) and passes every other option (Google
// Benchmark's) on. The level road is the play-through,
// tests/e2e/playthrough.txt, with its kept frames of the Hall and the
// Warden's Hall turned into checks, and the options panel opened over the
// Hall of the new game Play again starts before the run ends. The
// program lives beside the game in the build's bin folder.

#include "bench_common.h"
#include "bench_road.h"

#include "app/engine/xe_coordinator.h"
#include "app/engine/xe_game_main.h"
#include "app/engine/xe_gobj.h"
#include "app/framework/xe_input_script.h"
#include "app/framework/xe_test_driver.h"
#include "gamedata/xe_stage.h"
#include "graphics/xe_memory_image.h"
#include "level/xe_level_play_data.h"
#include "platform/files.h"
#include "platform/sanitizer_excuses.h"
#include "screens/mv_menu.h"
#include "screens/vu_options_widget.h"
#include "widgets/xe_widget_manager.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace
{

constexpr const char* kRoadFlag = "--heavy_road=";
constexpr int kMenuVariant = 1; // day, rain

// The play-through's kept frames that become checks, by file name.
const std::map<std::string, std::string>& LevelChecks()
{
    static const std::map<std::string, std::string> checks = {
        {"hall.png", "hall"},
        {"warden.png", "warden"},
    };
    return checks;
}

struct Road
{
    std::string mName;
    std::string mWork;
    std::set<std::string> mTimed;
};
Road gRoad;

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    return bool(out.flush());
}

// The play-through (bench_road.h) with its frames of the Hall and the
// Warden's Hall as checks, and the options panel, which the level's Menu
// button opens over the Hall of the new game Play again starts, fully
// revealed before its Exit is clicked (as bench_scenes reaches it).
bool LevelScript(std::string* script, std::string* error)
{
    return xebench::PlaythroughRoad(LevelChecks(), {{"+310 click 65 735", "+450 check options"}},
                                    script, error);
}

// ---- where the game stands ----------------------------------------------------------------

XeLevelPlayData* Level()
{
    XeCoordinator* c = gGobj ? gGobj->mCoordinator : nullptr;
    return c && c->mState == XeCoordinator::kLevel ? c->mPlayWidget : nullptr;
}

std::string LocationName(XeLevelPlayData& level)
{
    const size_t at = size_t(level.mPstate.mCurLevel);
    if (!level.mStage || at >= level.mStage->mLocations.size())
        return std::string();
    return level.mStage->mLocations[at]->mName;
}

bool AtScene(const std::string& row, std::string* why)
{
    XeCoordinator* c = gGobj ? gGobj->mCoordinator : nullptr;
    if (row == "menu")
    {
        const MvMenu* m = c && c->mState == XeCoordinator::kMenu ? c->mMenu : nullptr;
        if (m && m->mState == MvMenu::kIdle && m->mScene && m->mScene->mVariant == kMenuVariant)
            return true;
        *why = "not at the idle rainy-day menu";
        return false;
    }
    XeLevelPlayData* level = Level();
    if (!level)
    {
        *why = "no level running";
        return false;
    }
    const std::string location = LocationName(*level);
    if (row == "options")
    {
        const auto* panel = dynamic_cast<const VuOptionsWidget*>(level->mInGameMenu);
        if (panel && panel->mState == VuOptionsWidget::kOpen && location == "Hall")
            return true;
        *why = "no options panel fully open over the Hall";
        return false;
    }
    const char* want = row == "hall" ? "Hall" : row == "warden" ? "Warden's Hall" : "";
    if (level->mState == XeLevelPlayData::kStatePlay && location == want)
        return true;
    *why = "the level shows '" + location + "' in state " + std::to_string(level->mState);
    return false;
}

// ---- the frame ----------------------------------------------------------------------------

// The widget manager's whole redraw into image instead of the screen.
void RedrawInto(FrameworkX::Image* image)
{
    FrameworkX::WidgetManager& wm = *gGobj->mWidgetManager;
    FrameworkX::Image* screen = wm.mScreenImage;
    wm.mScreenImage = image;
    wm.InvalidateTree();
    wm.RenderDirty();
    wm.mScreenImage = screen;
}

// The pixel comparison draws ours into it; made and dropped at each
// checkpoint, while the game its pictures belong to is up.
std::unique_ptr<FrameworkX::MemoryImage> gTarget;

FrameworkX::MemoryImage& Target()
{
    if (!gTarget)
    {
        gTarget = std::make_unique<FrameworkX::MemoryImage>();
        gTarget->SetBits(
            std::vector<uint32_t>(size_t(xebench::kDestW) * xebench::kDestH, 0xFF000000u).data(),
            xebench::kDestW, xebench::kDestH, true);
        gTarget->ForceAlphaFlags(false, false);
    }
    return *gTarget;
}

void TimeOurs(benchmark::State& state, const std::string& row)
{
    std::string why;
    if (!AtScene(row, &why))
    {
        state.SkipWithError(why.c_str());
        return;
    }
    FrameworkX::Image* screen = gGobj->mWidgetManager->mScreenImage;
    if (!screen)
    {
        state.SkipWithError("no screen image");
        return;
    }
    for (auto _ : state)
    {
        RedrawInto(screen);
        benchmark::ClobberMemory();
    }
}

void TimeReplay(benchmark::State& state, const std::string& row)
{
    std::string why;
    if (!AtScene(row, &why))
    {
        state.SkipWithError(why.c_str());
        return;
    }
    xetest::RecordingImage recorder(xebench::kDestW, xebench::kDestH);
    RedrawInto(&recorder);
    xebench::SdlReplay replay(std::move(recorder.mCalls));
    if (!replay.Ok())
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state)
    {
        replay.Play();
        benchmark::ClobberMemory();
    }
    state.counters["calls"] = double(replay.Calls());
    state.counters["skipped"] = double(replay.Skipped());
    RedrawInto(&Target());
    state.counters["differ"] = xebench::PixelDifference(
        Target().GetBits(), replay.Pixels(), size_t(xebench::kDestW) * xebench::kDestH, 8);
}

bool CheckHook(const std::string& label, std::string* why)
{
    if (label != "menu" && label != "options" && label != "warden" && label != "hall")
        return true;
    if (!AtScene(label, why))
        return false;
    gRoad.mTimed.insert(label);
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark((label + "/ours").c_str(),
                                 [label](benchmark::State& s) { TimeOurs(s, label); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((label + "/sdl_replay").c_str(),
                                 [label](benchmark::State& s) { TimeReplay(s, label); })
        ->Unit(benchmark::kMicrosecond);
    // One reporter for every checkpoint: the library's own is not made
    // again safely.
    static benchmark::ConsoleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    gTarget.reset();
    return true;
}

std::unique_ptr<FrameworkX::XeTestDriver> gDriver;

XeGobj* CreateGameUnderDriver()
{
    auto* gobj = new XeGobj();
    gobj->StartTestDriver(std::move(gDriver));
    return gobj;
}

int RunRoad(int argc, char** argv)
{
    char work[] = "/tmp/xe_bench_heavy.XXXXXX";
    if (!mkdtemp(work))
        return 2;
    gRoad.mWork = work;
    const std::string user = gRoad.mWork + "/xdg/Xenthora/MorvessaTn";
    platform::MakeDirectories(user);
    std::string script, error;
    if (gRoad.mName == "menu")
    {
        WriteFile(user + "/cfg.xml",
                  "<XE_GAME_CONFIG>\n    <FirstRun Value=\"0\" />\n    <MenuState Value=\"" +
                      std::to_string(kMenuVariant) + "\" />\n</XE_GAME_CONFIG>\n");
        // Exit is the board at the bottom right.
        script = "fast 10\nwait coord 3\n+300 check menu\n+310 click 855 602\nwait coord 13\n";
    }
    else if (gRoad.mName != "level" || !LevelScript(&script, &error))
    {
        std::fprintf(stderr, "%s\n", error.empty() ? "no such road" : error.c_str());
        return 2;
    }
    setenv("XDG_DATA_HOME", (gRoad.mWork + "/xdg").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gRoad.mWork + "/xdg").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XE_NONINTERACTIVE", "1", 1);
    for (const char* name :
         {"XE_TEST_SCRIPT", "XE_TEST_RECORD", "XE_TEST_USER", "XE_TEST_LOCALTIME"})
        unsetenv(name);
    const std::string scriptPath = gRoad.mWork + "/road.txt";
    const std::string tracePath = gRoad.mWork + "/driver.txt";
    WriteFile(scriptPath, script);
    FILE* trace = std::fopen(tracePath.c_str(), "w");

    FrameworkX::XeTestDriver::Options options;
    options.mScriptPath = scriptPath;
    options.mUser = "Ash";
    options.mTraceOut = trace;
    options.mCheck = CheckHook;
    gDriver = std::make_unique<FrameworkX::XeTestDriver>(std::move(options));
    if (!gDriver->Load(&error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    XeGameMainHooks hooks;
    hooks.mCreate = &CreateGameUnderDriver;
    hooks.mShowBox = [](const std::string& text, const std::string&, uint32_t)
    { std::fprintf(stderr, "%s\n", text.c_str()); };
    const int code = XeGameMain(hooks);
    benchmark::Shutdown();
    if (trace)
        std::fclose(trace);
    const std::set<std::string> wanted = gRoad.mName == "menu"
                                             ? std::set<std::string>{"menu"}
                                             : std::set<std::string>{"hall", "options", "warden"};
    bool ok = code == 0;
    for (const std::string& row : wanted)
        if (!gRoad.mTimed.count(row))
        {
            std::fprintf(stderr, "the game never came to the scene %s (see %s)\n", row.c_str(),
                         tracePath.c_str());
            ok = false;
        }
    if (ok)
        platform::RemoveTree(gRoad.mWork);
    else
        std::fprintf(stderr, "the run's folder is kept: %s (exit %d)\n", gRoad.mWork.c_str(), code);
    return ok ? 0 : 1;
}

int RunCopy(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    std::vector<char*> benchArgs = {argv[0]};
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a.compare(0, std::strlen(kRoadFlag), kRoadFlag) == 0)
            gRoad.mName = a.substr(std::strlen(kRoadFlag));
        else
        {
            rest.push_back(a);
            benchArgs.push_back(argv[i]);
        }
    }
    if (!gRoad.mName.empty())
    {
        int count = int(benchArgs.size());
        benchArgs.push_back(nullptr);
        return RunRoad(count, benchArgs.data());
    }
    std::vector<char> self(4096);
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0)
        return 2;
    int failed = 0;
    for (const char* road : {"menu", "level"})
    {
        std::vector<std::string> args = {std::string(self.data(), size_t(n)),
                                         std::string(kRoadFlag) + road};
        args.insert(args.end(), rest.begin(), rest.end());
        std::printf("\n== %s\n", road);
        if (RunCopy(args) != 0)
        {
            std::fprintf(stderr, "the %s road failed\n", road);
            failed = 1;
        }
    }
    return failed;
}
