/*
 * Keeps the process-wide host pointer and implements the running game's host over an XeLevelHost.
 * Scripts, emitter descriptions, images and fonts come from the level host's application services,
 * and resource lookups turn the resource manager's exception into null. The mouse state is read
 * straight from the level's own fields by the free ReadLevelMouseState, which the member override
 * forwards to.
 */
#include "level/xe_game_object_host.h"

#include "gamedata/xe_data_manager.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "resources/xe_resource_manager.h"
#include "scripting/xe_lua.h"
#include "scripting/xe_script_app.h"

namespace
{
// Only stored and returned here; nothing in this file deletes the host, so whoever sets it must
// keep it alive while it is selected.
MvGameObjectHost* gObjectHost = nullptr;
}

MvGameObjectHost* GetGameObjectHost()
{
    return gObjectHost;
}

void SetGameObjectHost(MvGameObjectHost* host)
{
    gObjectHost = host;
}

lua_State* MvLevelObjectHost::ObjectScriptState()
{
    XeLua* lua = mApp.LevelLua();
    // Null when the application has no level Lua.
    return lua ? lua->mLuaState : nullptr;
}

bool MvLevelObjectHost::ObjectEmitterInfos(const std::string& id,
                                           std::vector<XeParticleInitInfo>& out)
{
    return mApp.LevelData().FindEmitterInfos(id, out);
}

FrameworkX::Image* MvLevelObjectHost::FindObjectImage(const std::string& id)
{
    // Only the resource manager's exception becomes null; any other exception still propagates to
    // the caller.
    try
    {
        return XeGetImage(id);
    }
    catch (const FrameworkX::ResourceManagerException&)
    {
        return nullptr;
    }
}

FrameworkX::Font* MvLevelObjectHost::FindObjectFont(const std::string& id)
{
    try
    {
        return XeGetFont(id);
    }
    catch (const FrameworkX::ResourceManagerException&)
    {
        return nullptr;
    }
}

MvLevelMouseState MvLevelObjectHost::LevelMouseState(XeLevelPlayData* level)
{
    return ReadLevelMouseState(level);
}

MvLevelMouseState ReadLevelMouseState(XeLevelPlayData* level)
{
    MvLevelMouseState state;
    if (!level)
        return state;
    state.mMouseOldX = level->mLpStats.mMouseOldX;
    state.mMouseOldY = level->mLpStats.mMouseOldY;
    state.mMousedObj = level->mMousedObj;
    // A stale or negative index leaves mMouseOverObject null: with 3 objects, an index of 5 or -1
    // fails this check.
    const int index = level->mLpStats.mMouseObjIdx;
    if (index >= 0 && size_t(index) < level->mLevelObjs.size())
        state.mMouseOverObject = level->mLevelObjs[size_t(index)];
    return state;
}
