#include "scripting/game/mv_lua.h"

void MvLua::RegisterFunctions()
{
    XeLua::RegisterFunctions();
    RegisterAppApi(mLuaState);
}
