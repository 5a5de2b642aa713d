/*
 * Registers the engine's API first, then the game's classes in dependency order, with the free
 * functions and puzzle openers last.
 */
#include "scripting/game/mv_lua.h"

void MvLua::RegisterFunctions()
{
    XeLua::RegisterFunctions();
    RegisterDataApi(mLuaState);
    RegisterAppApi(mLuaState);
    RegisterGameObjectApi(mLuaState);
    RegisterLevelBoxApi(mLuaState);
    RegisterBarApi(mLuaState);
    RegisterLevelApi(mLuaState);
    RegisterGameFunctions(mLuaState);
    RegisterPuzzleFunctions(mLuaState);
}
