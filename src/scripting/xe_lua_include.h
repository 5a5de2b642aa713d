#pragma once
// Lua and the binding layer for the scripting code. The Lua 5.1 headers are
// installed beside the 5.2 ones and share their names; a build that picked
// them up would link against the 5.2 library with the wrong layouts, so it
// stops here instead.

#include <luabind/luabind.hpp>
#include <luabind/object.hpp>

extern "C"
{
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

static_assert(LUA_VERSION_NUM == 502, "the scripting code is built against Lua 5.2 only");
