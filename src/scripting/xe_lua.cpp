#include "scripting/xe_lua.h"

#include "scripting/xe_lua_include.h"
#include "scripting/xe_script_api.h"
#include "scripting/xe_script_app.h"
#include "scripting/xe_script_call.h"

#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace
{

const char kRunScriptPrefix[] = "XeLua::RunScript(): ";

std::thread::id gLuaThread;

// Lua aligns its blocks for doubles and pointers only, but the binding
// layer's object records inside userdata ask for the 16 bytes of the widest
// type. Every block the state gets is placed so that the payload of a
// userdata, which follows the block's header, lands on 16 bytes; the raw
// allocation's address is kept just before the block.
struct LuaAllocator
{
    // Wanted address of a block, modulo 16.
    uintptr_t mPlacement = 0;
};

constexpr size_t kAllocSlack = 32;

size_t PlacementOffset(const char* raw, uintptr_t placement)
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(raw) + sizeof(char*);
    return sizeof(char*) + ((placement + 16 - first % 16) % 16);
}

char* RawBlock(void* block)
{
    char* raw = nullptr;
    std::memcpy(&raw, static_cast<char*>(block) - sizeof raw, sizeof raw);
    return raw;
}

void* Allocate(void* data, void* block, size_t oldSize, size_t newSize)
{
    const uintptr_t placement = static_cast<LuaAllocator*>(data)->mPlacement;
    if (newSize == 0)
    {
        if (block)
            std::free(RawBlock(block));
        return nullptr;
    }
    char* oldRaw = block ? RawBlock(block) : nullptr;
    const size_t oldOffset = block ? static_cast<size_t>(static_cast<char*>(block) - oldRaw) : 0;
    char* raw = static_cast<char*>(std::realloc(oldRaw, newSize + kAllocSlack));
    if (!raw)
        return nullptr; // Lua keeps the old block
    const size_t offset = PlacementOffset(raw, placement);
    if (block && offset != oldOffset)
        std::memmove(raw + offset, raw + oldOffset, oldSize < newSize ? oldSize : newSize);
    std::memcpy(raw + offset - sizeof raw, &raw, sizeof raw);
    return raw + offset;
}

// The same text as the auxiliary library's own panic function.
int Panic(lua_State* L)
{
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(L, -1));
    std::fflush(stderr);
    return 0;
}

// The placement that puts userdata payloads on 16 bytes, found by making one.
uintptr_t UserdataPlacement()
{
    LuaAllocator probe;
    lua_State* L = lua_newstate(&Allocate, &probe);
    if (!L)
        return 0;
    const uintptr_t payload = reinterpret_cast<uintptr_t>(lua_newuserdata(L, 1)) % 16;
    lua_close(L);
    return (16 - payload) % 16;
}

LuaAllocator gAllocator;

// The value's text without running any of its metamethods: this runs outside
// protected mode, where an error would end the program. The values that
// reach it are strings but for the unexpected.
std::string ValueText(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER)
    {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return std::string(text, length);
    }
    return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

// Index the table at tableIndex with the key on top (replacing the key by
// the value), raw first; a metamethod only runs inside a protected call.
int ProtectedGetTable(lua_State* L)
{
    lua_gettable(L, 1);
    return 1;
}

void GetField(lua_State* L, int tableIndex)
{
    tableIndex = lua_absindex(L, tableIndex);
    lua_pushvalue(L, -1);
    lua_rawget(L, tableIndex);
    if (!lua_isnil(L, -1) || !lua_getmetatable(L, tableIndex))
    {
        lua_remove(L, -2); // the key
        return;
    }
    lua_pop(L, 2); // the metatable and nil
    lua_pushcfunction(L, ProtectedGetTable);
    lua_insert(L, -2);
    lua_pushvalue(L, tableIndex);
    lua_insert(L, -2);
    if (luabind::detail::pcall(L, 2, 1) != LUA_OK)
        throw XeScriptError(L);
}

} // namespace

int XeScriptToInt(lua_State* L, int index)
{
    const lua_Number n = lua_tonumber(L, index);
    const lua_Number kTwo32 = 4294967296.0;
    // The bounds are exact doubles; NaN fails every comparison.
    if (n > static_cast<lua_Number>(INT_MIN) - 1 && n < static_cast<lua_Number>(INT_MAX) + 1)
        return static_cast<int>(n);
    // Colours are written 0xAARRGGBB, past INT_MAX: their 32 bits are taken
    // as they always were.
    if (n > 0 && n < kTwo32)
        return static_cast<int>(static_cast<long long>(n) - static_cast<long long>(kTwo32));
    // Arguments of a call sit at positive indices; anything else is a value
    // being cast.
    if (index <= 0)
        throw luabind::cast_failed(L, typeid(int));
    lua_Debug ar;
    const bool named = lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar) && ar.name;
    // A method's receiver is not counted, as Lua's own argument errors do.
    const int argument = named && std::strcmp(ar.namewhat, "method") == 0 ? index - 1 : index;
    char number[32];
    std::snprintf(number, sizeof number, "%.14g", static_cast<double>(n));
    // A function called from C (a class's constructor) has no name to give.
    throw std::runtime_error((named ? std::string(ar.name) + "(): argument " : "argument ") +
                             std::to_string(argument) + " is " + number + ", which no int holds");
}

XeLua::~XeLua()
{
    Close();
}

void XeLua::RegisterFunctions()
{
    AssertMainThread();
    if (!mLuaState)
        throw std::logic_error("XeLua::RegisterFunctions(): no state is open");
    RegisterGraphicsApi(mLuaState);
    RegisterAnimationApi(mLuaState);
    RegisterHostFunctions(mLuaState);
}

void XeLua::Init()
{
    gLuaThread = std::this_thread::get_id();
    Close();
    static const bool placed = (gAllocator.mPlacement = UserdataPlacement(), true);
    (void)placed;
    mLuaState = lua_newstate(&Allocate, &gAllocator);
    if (mLuaState)
        lua_atpanic(mLuaState, &Panic);
    if (!mLuaState)
    {
        const char kText[] = "XeLua::Init(): Failed to open lua state";
        XePrintLog(kText);
        throw std::runtime_error(kText);
    }
    luaL_openlibs(mLuaState);
    luabind::set_pcall_callback(&XeLua::ErrorHandler);
    luabind::open(mLuaState);
}

void XeLua::RunScript(const std::string& text)
{
    AssertMainThread();
    if (!mLuaState)
        throw std::logic_error(std::string(kRunScriptPrefix) + "no state is open");
    lua_State* L = mLuaState;
    const int top = lua_gettop(L);
    std::string message;
    try
    {
        // The chunk ends at the first NUL; its name is the text itself, so
        // Lua quotes the start of it in messages.
        const char* chunk = text.c_str();
        int status = luaL_loadbufferx(L, chunk, std::strlen(chunk), chunk, "t");
        if (status == LUA_OK)
            status = luabind::detail::pcall(L, 0, LUA_MULTRET);
        if (status == LUA_OK)
        {
            lua_settop(L, top);
            return;
        }
        message = ValueText(L, -1);
    }
    catch (const luabind::error& e)
    {
        message = ValueText(e.state(), -1);
    }
    lua_settop(L, top);
    XePrintLog(kRunScriptPrefix + message);
    throw std::runtime_error(kRunScriptPrefix + message);
}

void XeLua::Close()
{
    if (!mLuaState)
        return;
    AssertMainThread();
    lua_close(mLuaState);
    mLuaState = nullptr;
}

int XeLua::ErrorHandler(lua_State* L)
{
    const int value = lua_gettop(L);
    // Nothing is at level 1 when the error came from calling nil from C.
    lua_Debug ar;
    const bool frame = lua_getstack(L, 1, &ar) != 0 && lua_getinfo(L, "Sln", &ar) != 0;
    luaL_tolstring(L, value, nullptr);
    if (frame)
    {
        if (ar.name)
            lua_pushfstring(L, "%s:%d: (%s %s): ", ar.short_src, ar.currentline, ar.namewhat,
                            ar.name);
        else
            lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return 1;
}

void XeLua::AssertMainThread()
{
    assert(gLuaThread == std::thread::id() || gLuaThread == std::this_thread::get_id());
}

namespace xe_script_detail
{

void PushHandler(lua_State* L, const std::string& tag, const char* handler,
                 const std::string& objectName)
{
    const int top = lua_gettop(L);
    try
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        lua_pushlstring(L, tag.data(), tag.size());
        GetField(L, -2);
        lua_remove(L, -2); // the global table
        if (!lua_istable(L, -1))
        {
            lua_pop(L, 1);
            const std::string text =
                "Script table '" + tag + "' not found for object '" + objectName + "'";
            lua_pushlstring(L, text.data(), text.size());
            throw XeScriptError(L);
        }
        lua_pushstring(L, handler);
        GetField(L, -2);
        lua_remove(L, -2); // the table
    }
    catch (const luabind::error&)
    {
        // Only the message stays, where the handler would have been.
        if (lua_gettop(L) > top + 1)
        {
            lua_replace(L, top + 1);
            lua_settop(L, top + 1);
        }
        throw;
    }
}

void CallPushed(lua_State* L, int argumentCount, int resultCount)
{
    if (luabind::detail::pcall(L, argumentCount, resultCount) != LUA_OK)
        throw XeScriptError(L);
}

std::string ResultErrorText(lua_State* L, const std::string& tag, const char* handler)
{
    std::string what;
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
        what = std::string("the ") + luaL_typename(L, -1) + " " + ValueText(L, -1);
    else
        what = std::string("a ") + luaL_typename(L, -1) + " value";
    return tag + "." + handler + "() gave " + what +
           ", which the engine cannot use (unable to make cast)";
}

} // namespace xe_script_detail

XeScriptError::XeScriptError(lua_State* L)
    : luabind::error(L), mText(std::make_shared<const std::string>(ValueText(L, -1)))
{
}
