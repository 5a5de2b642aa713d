#pragma once
// The game's Lua host: the engine's host with the game's script API
// registered after the engine's. The game's registration files live beside
// it, one per game library, each called from RegisterFunctions.

#include "scripting/xe_lua.h"

struct lua_State;

class MvLua : public XeLua
{
public:
    MvLua() = default;

    void RegisterFunctions() override;
};

// XeGobj, XeSoundPlayer and MvDataManager.
void RegisterAppApi(lua_State* L);
// MorvessaObject, MvClickPoly, MvCustomData, MvDialogData and MvBookPages.
void RegisterDataApi(lua_State* L);
// MvObjCloseBtn and MvGameObject; after RegisterDataApi, which registers the
// game object's base.
void RegisterGameObjectApi(lua_State* L);
// MvObjectBar with its slot class inside its scope.
void RegisterBarApi(lua_State* L);
// XeLevelPlayData.
void RegisterLevelApi(lua_State* L);
// MvShowInfo, the level's info box.
void RegisterLevelBoxApi(lua_State* L);
// The free functions: widget openers, particle colours, profile values;
// after the classes their arguments name.
void RegisterGameFunctions(lua_State* L);
// The puzzles' openers (mv_bind_puzzles.cpp), after the classes.
void RegisterPuzzleFunctions(lua_State* L);
