// Script class of the level's info box: scripts ask the level's box (its
// property mInfo) whether it is still showing.

#include "level/mv_show_info.h"
#include "scripting/game/mv_lua.h"
#include "scripting/xe_lua_include.h"

void RegisterLevelBoxApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<MvShowInfo>("MvShowInfo")
                  .def(constructor<>())
                  .def("IsAlive", &MvShowInfo::IsAlive)];
}
