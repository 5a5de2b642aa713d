// One mouse move over a location of 200 scene objects with click polygons,
// the way the level takes it: MouseMove (the hit order sorted, the objects
// hit-tested, OnMouseLeave of the object left and OnMouseEnter of the one
// entered) and the next update's hover step (the objects hit-tested again,
// GetCursorInfo and GetParticleSystemInfo of the hovered object in Lua).
// The mouse goes back and forth between two objects that come last in hit
// order, so every move changes the hovered object and the hit tests walk
// the whole list.
//
// The reference does the bare job: PointInPolygon over every polygon of the
// same objects, and the same two Lua functions called through the raw C API
// (lua_getglobal, lua_getfield, the object pushed by the same conversion,
// lua_pcall, the result table read). Goal: within 2x.

#include "app/core/xe_log.h"
#include "app/core/xe_string.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_data_owner.h"
#include "gamedata/xe_profile_manager.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_polygon2d.h"
#include "level/xe_game_object.h"
#include "level/xe_game_object_host.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "resources/player/xe_sound_player.h"
#include "scripting/game/mv_lua.h"
#include "scripting/xe_lua_include.h"
#include "widgets/xe_widget_manager.h"

#include "bench_level_host.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace FrameworkX;

namespace
{

constexpr int kObjects = 200;
constexpr int kTables = 10;

// The hover handlers of every table: enter and leave count themselves, the
// cursor question answers yes (cursor 2), the sparkle question no, so the
// sparkle is asked again on every update.
std::string ObjectScript()
{
    std::string script = "enters = 0\nleaves = 0\n";
    for (int t = 0; t < kTables; ++t)
    {
        const std::string tag = "Obj" + std::to_string(t);
        script += tag + " = {}\n";
        script += "function " + tag + ".OnMouseEnter(obj, held) enters = enters + 1 end\n";
        script += "function " + tag + ".OnMouseLeave(obj, held) leaves = leaves + 1 end\n";
        script += "function " + tag +
                  ".GetCursorInfo(obj, poly, held) return {[0] = true, [1] = 2} end\n";
        script += "function " + tag +
                  ".GetParticleSystemInfo(obj, poly, held) return {[0] = false, [1] = ''} end\n";
    }
    return script;
}

std::string TempRoot()
{
    return benchlevel::TempRoot("bench_level_input");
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

// An eight-cornered click area of the given radius around (cx, cy),
// relative to the object's position.
MvClickPoly Octagon(float cx, float cy, float radius)
{
    MvClickPoly poly;
    poly.mActive = true;
    for (int k = 0; k < 8; ++k)
    {
        const float a = float(k) * 0.785398f;
        poly.mPoly.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return poly;
}

// The two objects the mouse goes between, and the points it goes to.
constexpr int kTargetA = 0;
constexpr int kTargetB = 1;
const int kPointA[2] = {130, 690};
const int kPointB[2] = {830, 690};

// A level in play over one location of 200 objects of 64 x 64 pixels, each
// with two click areas, spread over the upper screen at depths 0..4. The two
// targets lie alone below them, deepest of all, so they are tested last.
struct Scene
{
    explicit Scene(const std::string& folder) : mHost(folder), mLevel(&mHost)
    {
        mLevel.mStage = std::make_unique<MvStage>("Bench");
        auto location = std::make_unique<MvLocation>("L0");
        for (int id = 0; id < kObjects; ++id)
        {
            auto obj = std::make_unique<MvGameObject>(mHost.LevelGobj(), &mLevel);
            obj->mId = id + 1;
            obj->mName = "object" + std::to_string(id);
            obj->mScriptTag = "Obj" + std::to_string(id % kTables);
            obj->mSmallImage = "IMG_" + obj->mName;
            auto image = std::make_unique<MemoryImage>();
            image->Allocate(64, 64);
            mHost.mImages[obj->mSmallImage] = std::move(image);
            obj->mScrHspots.push_back(Octagon(20, 20, 18));
            obj->mScrHspots.push_back(Octagon(44, 44, 18));
            float x = float((id * 97) % 940);
            float y = float((id * 53) % 540);
            obj->mZ = id % 5;
            if (id == kTargetA || id == kTargetB)
            {
                x = float((id == kTargetA ? kPointA[0] : kPointB[0]) - 44);
                y = float(kPointA[1] - 44);
                obj->mZ = -1;
            }
            obj->mMover.SetPositions({x, y}, {x, y});
            location->mObjects.push_back(std::move(obj));
        }
        mLevel.mStage->mLocations.push_back(std::move(location));
        mLevel.mPstate.mCurLevel = 0;
        for (const auto& obj : mLevel.mStage->mLocations[0]->mObjects)
            mLevel.mLevelObjs.push_back(obj.get());
        mLevel.mState = mLevel.mPrevState = XeLevelPlayData::kStatePlay;
        mLevel.mIsOver = true;
    }

    MorvessaObject* Target(int id) { return mLevel.mStage->mLocations[0]->mObjects[id].get(); }

    BenchHost mHost;
    XeLevelPlayData mLevel;
};

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void BM_LevelMouseMove200(benchmark::State& state)
{
    Scene scene(TempRoot() + "/level");
    XeLevelPlayData& level = scene.mLevel;
    int moves = 0;
    for (auto _ : state)
    {
        const int* p = moves % 2 == 0 ? kPointA : kPointB;
        level.MouseMove(p[0], p[1]);
        level.UpdateMouseSparkle();
        ++moves;
    }
    // Every move left one target and entered the other.
    const int index = level.mLpStats.mMouseObjIdx;
    if (index < 0 || level.mLevelObjs[size_t(index)] !=
                         scene.Target(moves % 2 == 1 ? kTargetA : kTargetB))
        Fail("the hovered object is not the target");
    if (scene.mHost.Global("enters") != moves || scene.mHost.Global("leaves") != moves - 1)
        Fail("the hover handlers did not run once a move");
    if (scene.mHost.mApp.CurrentCursor() != 2)
        Fail("the cursor was not set");
    state.SetItemsProcessed(state.iterations());
}

// Calls tag.handler(obj, poly, "") and reads the answer table's two fields.
template <class Read>
void RawCall(lua_State* L, MorvessaObject* obj, const char* handler, int poly, Read read)
{
    lua_getglobal(L, obj->mScriptTag.c_str());
    lua_getfield(L, -1, handler);
    luabind::detail::convert_to_lua(L, static_cast<MvGameObject*>(obj));
    lua_pushinteger(L, poly);
    lua_pushstring(L, "");
    if (lua_pcall(L, 3, 1, 0) != LUA_OK)
        Fail(lua_tostring(L, -1));
    lua_rawgeti(L, -1, 0);
    lua_rawgeti(L, -2, 1);
    read(L);
    lua_pop(L, 4); // the two fields, the answer and the table
}

void BM_PointInPolygonAndRawCalls200(benchmark::State& state)
{
    Scene scene(TempRoot() + "/raw");
    lua_State* L = scene.mHost.L();
    std::vector<MorvessaObject*>& objects = scene.mLevel.mLevelObjs;
    int moves = 0;
    int hits = 0;
    int cursor = 0;
    for (auto _ : state)
    {
        const int* p = moves % 2 == 0 ? kPointA : kPointB;
        MorvessaObject* hovered = nullptr;
        int hoveredPoly = -1;
        for (MorvessaObject* obj : objects)
        {
            const XeVector2d pos = obj->mMover.GetPos();
            const XeVector2d rel(float(p[0]) - pos.x, float(p[1]) - pos.y);
            for (size_t i = 0; i < obj->mScrHspots.size(); ++i)
                if (PointInPolygon(rel, obj->mScrHspots[i].mPoly))
                {
                    hovered = obj;
                    hoveredPoly = int(i);
                    ++hits;
                }
        }
        if (!hovered)
            Fail("no object under the mouse");
        RawCall(L, hovered, "GetCursorInfo", hoveredPoly,
                [&](lua_State* s)
                {
                    if (lua_toboolean(s, -2))
                        cursor = int(lua_tointeger(s, -1));
                });
        RawCall(L, hovered, "GetParticleSystemInfo", hoveredPoly,
                [&](lua_State* s)
                {
                    if (lua_toboolean(s, -2))
                        Fail("a sparkle was asked for");
                    benchmark::DoNotOptimize(lua_tostring(s, -1));
                });
        ++moves;
    }
    if (hits != moves || cursor != 2)
        Fail("the reference did not find its targets");
    state.SetItemsProcessed(state.iterations());
}

class InputReporter : public benchlevel::BestTimeReporter
{
public:
    void PrintSummary() const
    {
        Heading();
        Line("mouse move, 200 objects", "BM_LevelMouseMove200",
             "BM_PointInPolygonAndRawCalls200", "goal within 2x");
    }
};

} // namespace

BENCHMARK(BM_LevelMouseMove200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointInPolygonAndRawCalls200)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    InputReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    platform::RemoveTree(TempRoot());
    return 0;
}
