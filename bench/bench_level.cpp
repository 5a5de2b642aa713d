// The level core against references doing the same job:
//   a) one level step (update and smooth step) of a location of 200 game
//      objects; objects run their OnUpdate handler every second update, so
//      one iteration is two steps, 200 handler calls. Against the same Lua
//      functions called through the raw C API (lua_getglobal, lua_getfield,
//      the object pushed by the same conversion, lua_pcall). Goal: within 2x.
//   b) SaveGame and resuming the level from that save, a stage of 10
//      locations x 30 objects (handlers OnSave, OnLoad and OnLevelLoad of the
//      current location run), against TinyXML saving and loading the same
//      document, with its own SaveFile and with the level's synced
//      replace-by-rename write. Goal: within 2x.
//   c) one level frame of 100 objects in mixed drawing styles onto the
//      display's 1024 x 768 screen image, against SDL2's software renderer
//      replaying the frame's recorded drawing calls. Goal: no slower.
// The frame needs a display: SDL_VIDEODRIVER=offscreen (set here unless the
// caller chose a driver) gives one without a screen. A summary of the ratios
// is printed at the end.
//
// Every row builds what it times and checks it before and after timing: the
// rows run interleaved, and a scene kept from one row to the next lost its
// objects' host to the rows in between (theirs went, and the selection with
// it), so the frame drew nothing and was timed all the same.

#include "app/core/xe_log.h"
#include "app/core/xe_string.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/levelsave/xe_level_save.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_data_owner.h"
#include "gamedata/xe_profile_manager.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_graphics.h"
#include "level/xe_game_object.h"
#include "level/xe_game_object_host.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/named_slot.h"
#include "platform/sanitizer_excuses.h"
#include "platform/window.h"
#include "resources/player/xe_sound_player.h"
#include "scripting/game/mv_lua.h"
#include "scripting/xe_lua_include.h"
#include "widgets/xe_widget_manager.h"

#include "bench_common.h"

#include "bench_level_host.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace FrameworkX;
using namespace xebench;

namespace
{

constexpr int kTables = 10;

// Every handler the level calls, one table per script tag. OnUpdate touches
// the object as a handler does; the others do nothing.
std::string ObjectScript()
{
    std::string script;
    for (int t = 0; t < kTables; ++t)
    {
        const std::string tag = "Obj" + std::to_string(t);
        script += tag + " = {}\n";
        script += "function " + tag +
                  ".OnUpdate(obj)\n  obj.mStateTimer = obj.mStateTimer + 1\nend\n";
        for (const char* h : {"OnInit", "OnLoad", "OnSave", "OnLevelLoad", "OnLevelExit",
                              "OnMoused", "OnUnMoused", "OnMouseEnter", "OnMouseLeave"})
            script += "function " + tag + "." + h + "(obj) end\n";
    }
    return script;
}

std::string TempRoot()
{
    return benchlevel::TempRoot("bench_level");
}

// The shared level host running this benchmark's object handlers.
class BenchHost : public benchlevel::BenchHost
{
public:
    explicit BenchHost(const std::string& folder)
        : benchlevel::BenchHost(folder, ObjectScript())
    {
    }
};

MvGameObject* AddObject(XeLevelPlayData& level, BenchHost& host, MvLocation& location, int id)
{
    // The objects reach the application through the selected host.
    auto obj = std::make_unique<MvGameObject>(host.LevelGobj(), &level);
    obj->mId = id;
    obj->mName = "object" + std::to_string(id);
    obj->mScriptTag = "Obj" + std::to_string(id % kTables);
    const float x = float((id * 97) % 900), y = float((id * 53) % 650);
    obj->mMover.SetPositions({x, y}, {x, y});
    MvGameObject* raw = obj.get();
    location.mObjects.push_back(std::move(obj));
    return raw;
}

// A level playing location 0 of a stage of the given size.
std::unique_ptr<XeLevelPlayData> MakeLevel(BenchHost& host, int locations, int objects)
{
    auto level = std::make_unique<XeLevelPlayData>(&host);
    level->mStage = std::make_unique<MvStage>("Bench");
    int id = 1;
    for (int l = 0; l < locations; ++l)
    {
        auto location = std::make_unique<MvLocation>("L" + std::to_string(l));
        for (int o = 0; o < objects; ++o)
            AddObject(*level, host, *location, id++);
        level->mStage->mLocations.push_back(std::move(location));
    }
    level->mStage->mUniqueId = id;
    level->mPstate.mCurLevel = 0;
    for (const auto& obj : level->mStage->mLocations[0]->mObjects)
        level->mLevelObjs.push_back(obj.get());
    level->mState = level->mPrevState = XeLevelPlayData::kStatePlay;
    return level;
}

// Aborts when an object's handler did not run the expected number of times.
void CheckHandlerRuns(const std::vector<MorvessaObject*>& objects, int expected)
{
    for (const MorvessaObject* o : objects)
        if (o->mStateTimer != expected)
        {
            std::fprintf(stderr, "%s ran OnUpdate %d times, not %d\n", o->mName.c_str(),
                         o->mStateTimer, expected);
            std::abort();
        }
}

// ---- a) the level's update ---------------------------------------------------

void BM_LevelUpdate200(benchmark::State& state)
{
    BenchHost host(TempRoot() + "/update");
    auto level = MakeLevel(host, 1, 200);
    int rounds = 0;
    for (auto _ : state)
    {
        for (int step = 0; step < 2; ++step)
        {
            level->Update();
            level->UpdateF(1.0f);
        }
        ++rounds;
    }
    CheckHandlerRuns(level->mLevelObjs, rounds);
    state.SetItemsProcessed(state.iterations() * 200);
}

void BM_RawCApiOnUpdate200(benchmark::State& state)
{
    BenchHost host(TempRoot() + "/raw");
    auto level = MakeLevel(host, 1, 200);
    lua_State* L = host.L();
    int rounds = 0;
    for (auto _ : state)
    {
        for (MorvessaObject* o : level->mLevelObjs)
        {
            lua_getglobal(L, o->mScriptTag.c_str());
            lua_getfield(L, -1, "OnUpdate");
            luabind::detail::convert_to_lua(L, static_cast<MvGameObject*>(o));
            if (lua_pcall(L, 1, 0, 0) != LUA_OK)
            {
                std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
                std::abort();
            }
            lua_pop(L, 1); // the table
        }
        ++rounds;
    }
    CheckHandlerRuns(level->mLevelObjs, rounds);
    state.SetItemsProcessed(state.iterations() * 200);
}

// ---- b) saving and resuming -------------------------------------------------------

// Objects with what a scene's objects carry: images (which the host has, as
// the game has every picture its stage names: a resumed save naming one it
// lacks is refused), a drawing style, two click polygons and a few custom
// keys.
void Furnish(XeLevelPlayData& level, BenchHost& host)
{
    const uint32_t pixel = 0xFF808080u;
    auto image = [&](const std::string& id)
    {
        auto made = std::make_unique<MemoryImage>();
        made->SetBits(&pixel, 1, 1, true);
        host.mImages[id] = std::move(made);
        return id;
    };
    for (const auto& location : level.mStage->mLocations)
        for (const auto& obj : location->mObjects)
        {
            obj->mSmallImage = image("MV_IMG_S0_" + obj->mName);
            obj->mBigImage = image("MV_IMG_S0_" + obj->mName + "_BIG");
            obj->mDrawer = "DrawSimpleZoomable";
            obj->mType = "Scene";
            for (int p = 0; p < 2; ++p)
            {
                MvClickPoly poly;
                poly.mActive = true;
                for (int k = 0; k < 6; ++k)
                    poly.mPoly.push_back({float(10 * k + p), float(7 * k)});
                obj->mScrHspots.push_back(poly);
            }
            obj->mCsData.SetVal("Seen", true);
            obj->mCsData.SetVal("Count", obj->mId);
            obj->mCsData.SetVal("Note", obj->mName + " was here");
        }
}

// Milliseconds between two readings of the performance counter.
double Ms(uint64_t from, uint64_t to)
{
    return double(to - from) * 1000.0 / double(platform::PerfFrequency());
}

// The two halves' shares of a run, per iteration, as counters.
void ReportHalves(benchmark::State& state, const char* first, double firstMs, const char* second,
                  double secondMs)
{
    using benchmark::Counter;
    state.counters[first] = Counter(firstMs, Counter::kAvgIterations);
    state.counters[second] = Counter(secondMs, Counter::kAvgIterations);
}

std::string SavePath(BenchHost& host)
{
    return GetCurrentSaveGameFilePath(host.mProfiles, host.mFolder);
}

void BM_SaveAndResume(benchmark::State& state)
{
    BenchHost host(TempRoot() + "/save");
    auto level = MakeLevel(host, 10, 30);
    Furnish(*level, host);
    if (SavePath(host).empty())
    {
        state.SkipWithError("no save path for the player");
        return;
    }
    double saveMs = 0, resumeMs = 0;
    for (auto _ : state)
    {
        const uint64_t t0 = platform::PerfCounter();
        level->SaveGame();
        const uint64_t t1 = platform::PerfCounter();
        auto resumed = std::make_unique<XeLevelPlayData>(&host);
        resumed->LoadSaveGame();
        const uint64_t t2 = platform::PerfCounter();
        saveMs += Ms(t0, t1);
        resumeMs += Ms(t1, t2);
        if (!resumed->mStage || resumed->mStage->mLocations.size() != 10 ||
            resumed->mLevelObjs.size() != 30)
        {
            state.SkipWithError("the save did not resume; see the log");
            break;
        }
        // Deleting the resumed level is not part of resuming it.
        state.PauseTiming();
        resumed.reset();
        state.ResumeTiming();
    }
    ReportHalves(state, "save_ms", saveMs, "load_ms", resumeMs);
    state.SetItemsProcessed(state.iterations() * 300);
}

// durable: written as the level writes its saves (a temporary file synced
// and renamed over the old one) instead of TinyXML's own SaveFile.
void TinyXmlSaveAndLoad(benchmark::State& state, bool durable)
{
    BenchHost host(TempRoot() + (durable ? "/durable" : "/tinyxml"));
    auto level = MakeLevel(host, 10, 30);
    Furnish(*level, host);
    const std::string path = host.mFolder + "/Document.xml";
    level->SaveGame();
    TiXmlDocument document;
    if (!document.LoadFile(SavePath(host).c_str()))
    {
        state.SkipWithError("the level's save did not load");
        return;
    }
    double saveMs = 0, loadMs = 0;
    for (auto _ : state)
    {
        const uint64_t t0 = platform::PerfCounter();
        if (durable)
        {
            TiXmlPrinter printer;
            document.Accept(&printer);
            platform::AtomicWriteFile(path, printer.CStr(), printer.Size());
        }
        else
            document.SaveFile(path.c_str());
        const uint64_t t1 = platform::PerfCounter();
        auto back = std::make_unique<TiXmlDocument>();
        if (!back->LoadFile(path.c_str()))
        {
            state.SkipWithError("the document did not load");
            break;
        }
        const uint64_t t2 = platform::PerfCounter();
        saveMs += Ms(t0, t1);
        loadMs += Ms(t1, t2);
        state.PauseTiming();
        back.reset();
        state.ResumeTiming();
    }
    ReportHalves(state, "save_ms", saveMs, "load_ms", loadMs);
    state.SetItemsProcessed(state.iterations() * 300);
}

void BM_TinyXmlSaveAndLoad(benchmark::State& state)
{
    TinyXmlSaveAndLoad(state, false);
}

void BM_TinyXmlDurableSaveAndLoad(benchmark::State& state)
{
    TinyXmlSaveAndLoad(state, true);
}

// ---- c) a level frame ---------------------------------------------------------------

// w x h pixels of art: the sprite disc (or opaque), tinted by the seed.
void FillImage(MemoryImage& image, int w, int h, SourceAlpha alpha, int cols = 1)
{
    std::vector<uint32_t> p = xebench::SourcePixels(w, h, alpha);
    image.SetBits(p.data(), w, h, true);
    image.mCols = cols;
}

// The frame's drawing styles, round and round: each with the custom keys
// and state that make it draw its usual way.
struct StyleSetup
{
    const char* mDrawer;
    const char* mImage;
    void (*mSetup)(MvGameObject& obj);
};

const StyleSetup kStyles[] = {
    {"DrawSimpleMulti", "SPRITE", [](MvGameObject&) {}},
    {"DrawSimpleSpawner", "SPRITE",
     [](MvGameObject& o)
     {
         o.mState = 2;
         o.mAlpha.SetCurrent(160);
     }},
    {"DrawFadeMulti", "CELS",
     [](MvGameObject& o)
     {
         o.mCsData.SetVal("FadingToNext", true);
         o.mCsData.SetVal("OldCell", 1);
         // Still changing: the old cel keeps fading under the new one.
         o.mAlpha.SetupChange(128, 255, 1000000, XE_ANCM_LINEAR);
     }},
    {"DrawGlowImages", "GLOW", [](MvGameObject& o) { o.mAlpha.SetCurrent(100); }},
    {"DrawCyclingCells", "CELS", [](MvGameObject& o) { o.mCurCell = 2; }},
    {"DrawSimpleKey", "OPAQUE", [](MvGameObject&) {}},
    {"DrawFadeAppearDisappear", "SPRITE",
     [](MvGameObject& o)
     {
         o.mCsData.SetVal("AppearStart", 1);
         o.mState = 1;
         o.mAlpha.SetCurrent(200);
     }},
    {"DrawSimpleZoomable", "BIGSPRITE", [](MvGameObject&) {}},
};

class FrameScene
{
public:
    FrameScene() : mHost(TempRoot() + "/frame")
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        if (!platform::Window::VideoAvailable(&error))
        {
            mError = error;
            return;
        }
        mHost.mApp.BuildWindow();
        DDInterface* display = mHost.mApp.mDDInterface.get();
        if (!display || !display->mInitialized || !display->GetScreenImage())
        {
            mError = "no display";
            return;
        }
        auto add = [&](const std::string& id, int w, int h, SourceAlpha alpha, int cols = 1)
        {
            auto image = std::make_unique<DDImage>(display);
            FillImage(*image, w, h, alpha, cols);
            mHost.mImages[id] = std::move(image);
        };
        add("BG", 1024, 768, SourceAlpha::kOpaque);
        add("SPRITE", 96, 96, SourceAlpha::kSprite);
        add("BIGSPRITE", 200, 150, SourceAlpha::kSprite);
        add("CELS", 4 * 80, 80, SourceAlpha::kSprite, 4);
        add("GLOW", 64, 64, SourceAlpha::kSprite);
        add("OPAQUE", 120, 90, SourceAlpha::kOpaque);

        mLevel = MakeLevel(mHost, 1, 100);
        auto& objects = mLevel->mStage->mLocations[0]->mObjects;
        for (size_t i = 0; i < objects.size(); ++i)
        {
            auto& obj = static_cast<MvGameObject&>(*objects[i]);
            if (i == 0)
            {
                obj.mDrawer = "DrawSimpleBg";
                obj.mSmallImage = "BG";
                obj.mZ = -1;
                obj.mMover.SetPositions({0, 0}, {0, 0});
                continue;
            }
            const StyleSetup& style = kStyles[i % (sizeof kStyles / sizeof kStyles[0])];
            obj.mDrawer = style.mDrawer;
            obj.mSmallImage = style.mImage;
            style.mSetup(obj);
        }
    }

    Image* Screen() { return mHost.mApp.mDDInterface->GetScreenImage(); }
    void Draw(Graphics& g) { mLevel->Draw(&g); }

    BenchHost mHost;
    std::unique_ptr<XeLevelPlayData> mLevel;
    std::string mError;
};

constexpr int kFrameObjects = 100;

// Whether one frame of the scene draws a picture for each of its objects;
// the reason when not.
bool DrawsEveryObject(FrameScene& scene, std::string* why)
{
    const auto calls = RecordDrawing([&](Graphics& g) { scene.Draw(g); });
    const auto pictures = std::count_if(calls.begin(), calls.end(),
                                        [](const auto& call) { return call.mSource != nullptr; });
    if (pictures >= kFrameObjects)
        return true;
    *why = "the frame drew " + std::to_string(pictures) + " pictures for " +
           std::to_string(kFrameObjects) + " objects";
    return false;
}

// The scene's error, or the frame's when it does not draw every object.
bool SkipBrokenFrame(benchmark::State& state, FrameScene& scene, const char* when)
{
    std::string why = scene.mError;
    if (why.empty() && DrawsEveryObject(scene, &why))
        return false;
    state.SkipWithError((when + why).c_str());
    return true;
}

void BM_LevelFrame100(benchmark::State& state)
{
    FrameScene scene;
    if (SkipBrokenFrame(state, scene, ""))
        return;
    Graphics g(scene.Screen());
    for (auto _ : state)
    {
        scene.Draw(g);
        benchmark::ClobberMemory();
    }
    if (SkipBrokenFrame(state, scene, "after timing: "))
        return;
    state.SetItemsProcessed(state.iterations() * kFrameObjects);
}

void BM_SdlReplayFrame100(benchmark::State& state)
{
    FrameScene scene;
    if (SkipBrokenFrame(state, scene, ""))
        return;
    TimeSdlReplay(state, [&](Graphics& g) { scene.Draw(g); },
                  *static_cast<MemoryImage*>(scene.Screen()));
    if (state.counters["calls"] < kFrameObjects)
        state.SkipWithError("the replay drew fewer calls than the frame has objects");
    state.SetItemsProcessed(state.iterations() * kFrameObjects);
}

// ---- summary ---------------------------------------------------------------------

class LevelReporter : public benchlevel::BestTimeReporter
{
public:
    void PrintSummary() const
    {
        Heading();
        Line("a) level update, 200 objects", "BM_LevelUpdate200", "BM_RawCApiOnUpdate200",
             "goal within 2x");
        Line("b) save and resume, 10 x 30", "BM_SaveAndResume", "BM_TinyXmlSaveAndLoad",
             "goal within 2x");
        Line("   the same, synced write", "BM_SaveAndResume", "BM_TinyXmlDurableSaveAndLoad",
             "goal within 2x");
        Line("c) level frame, 100 objects", "BM_LevelFrame100", "BM_SdlReplayFrame100",
             "goal at most 1x");
    }
};

} // namespace

BENCHMARK(BM_LevelUpdate200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawCApiOnUpdate200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveAndResume)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TinyXmlSaveAndLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TinyXmlDurableSaveAndLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelFrame100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayFrame100)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    LevelReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    platform::RemoveTree(TempRoot());
    return reporter.AnyFailed() ? 1 : 0;
}
