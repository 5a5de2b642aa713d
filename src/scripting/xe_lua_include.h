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

// Every int the binding layer takes from a script goes through here: a
// number that no 32 bits hold (NaN, an infinity, a value beyond the range)
// would otherwise come out as 0 or wrapped, and open record 0 for 0/0. As a
// function's argument it is a script error naming the function and the
// argument; as any other value (a handler's result) the cast fails as for a
// value of the wrong type. Fractions are cut toward zero and values up to
// 2^32 - 1 (colours written 0xAARRGGBB) keep their bits, as they always
// did. Declared here, before any use, so that every file of the scripting
// code sees the same converter.
int XeScriptToInt(lua_State* L, int index);

namespace luabind
{

template <>
struct default_converter<int> : native_converter_base<int>
{
    static int compute_score(lua_State* L, int index)
    {
        return lua_type(L, index) == LUA_TNUMBER ? 0 : -1;
    }
    int from(lua_State* L, int index) { return XeScriptToInt(L, index); }
    void to(lua_State* L, int value) { lua_pushinteger(L, value); }
};

template <>
struct default_converter<int const> : default_converter<int>
{
};

template <>
struct default_converter<int const&> : default_converter<int>
{
};

} // namespace luabind
