// One update's script handlers: OnUpdate of 200 scene objects, each a
// registered engine object whose handler table is named by its script tag
// (ten tables, twenty objects each). The engine's call (table and handler
// lookups that never reach Lua's panic, luabind's protected call with the
// host's message handler) against the same Lua functions called through the
// raw C API: lua_getglobal, lua_getfield, the object pushed by the same
// conversion, lua_pcall. A third run pushes each object from a registry
// reference made once, to show what the per-call conversion costs.

#include "scripting/xe_lua.h"
#include "scripting/xe_lua_include.h"
#include "scripting/xe_script_api.h"
#include "scripting/xe_script_call.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

struct BenchObject
{
    std::string mName;
    std::string mScriptTag;
    int mUpdateCount = 0;
    float mX = 0;
};

constexpr int kObjects = 200;
constexpr int kTables = 10;

class Scene
{
public:
    Scene()
    {
        mLua.Init();
        mLua.RegisterFunctions();
        L = mLua.mLuaState;
        luabind::module(L)[luabind::class_<BenchObject>("BenchObject")
                               .def_readwrite("mUpdateCount", &BenchObject::mUpdateCount)
                               .def_readwrite("mX", &BenchObject::mX)];
        std::string script;
        for (int t = 0; t < kTables; ++t)
        {
            const std::string tag = "Obj" + std::to_string(t);
            script += tag + " = {}\nfunction " + tag +
                      ".OnUpdate(obj)\n"
                      "  obj.mUpdateCount = obj.mUpdateCount + 1\n"
                      "  obj.mX = obj.mX + 0.5\n"
                      "end\n";
        }
        mLua.RunScript(script);
        mObjects.resize(kObjects);
        for (int i = 0; i < kObjects; ++i)
        {
            mObjects[i].mName = "object" + std::to_string(i);
            mObjects[i].mScriptTag = "Obj" + std::to_string(i % kTables);
        }
    }
    ~Scene()
    {
        for (int ref : mRefs)
            luaL_unref(L, LUA_REGISTRYINDEX, ref);
    }

    void CheckCounts(int expected) const
    {
        for (const BenchObject& o : mObjects)
            if (o.mUpdateCount != expected)
            {
                std::fprintf(stderr, "%s ran %d handlers, not %d\n", o.mName.c_str(),
                             o.mUpdateCount, expected);
                std::abort();
            }
    }

    void RawCall(BenchObject& o, bool cached, size_t index)
    {
        lua_getglobal(L, o.mScriptTag.c_str());
        lua_getfield(L, -1, "OnUpdate");
        if (cached)
            lua_rawgeti(L, LUA_REGISTRYINDEX, mRefs[index]);
        else
            luabind::detail::convert_to_lua(L, &o);
        if (lua_pcall(L, 1, 0, 0) != LUA_OK)
        {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            std::abort();
        }
        lua_pop(L, 1); // the table
    }

    void MakeRefs()
    {
        for (BenchObject& o : mObjects)
        {
            luabind::detail::convert_to_lua(L, &o);
            mRefs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
        }
    }

    XeLua mLua;
    lua_State* L = nullptr;
    std::vector<BenchObject> mObjects;
    std::vector<int> mRefs;
};

void BM_EngineCall200(benchmark::State& state)
{
    Scene scene;
    int rounds = 0;
    for (auto _ : state)
    {
        for (BenchObject& o : scene.mObjects)
            XeCallScriptHandler(scene.L, o.mScriptTag, "OnUpdate", o.mName, &o);
        ++rounds;
    }
    scene.CheckCounts(rounds);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_EngineCall200);

void BM_RawCApiCall200(benchmark::State& state)
{
    Scene scene;
    int rounds = 0;
    for (auto _ : state)
    {
        for (BenchObject& o : scene.mObjects)
            scene.RawCall(o, false, 0);
        ++rounds;
    }
    scene.CheckCounts(rounds);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RawCApiCall200);

void BM_RawCApiCallCachedObject200(benchmark::State& state)
{
    Scene scene;
    scene.MakeRefs();
    int rounds = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < scene.mObjects.size(); ++i)
            scene.RawCall(scene.mObjects[i], true, i);
        ++rounds;
    }
    scene.CheckCounts(rounds);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RawCApiCallCachedObject200);

} // namespace

BENCHMARK_MAIN();
