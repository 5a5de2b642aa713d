#pragma once
// How the engine runs a script handler: the global table named by an
// object's script tag, its field named after the handler, called in protected
// mode through the binding layer with the host's message handler, the
// arguments converted as the binding layer converts them (engine objects by
// pointer stay the engine's).
//
// Every failure takes the road of a script error: luabind::error is thrown
// with the message left on top of the state's stack (whoever catches it and
// goes on pops it). A tag that names no table is such an error; a missing
// handler is called as nil and fails like any other script error. The
// lookups respect metatables but run protected where a metamethod could
// raise an error, so nothing a script does can reach Lua's panic function.
//
// The error thrown is an XeScriptError, whose what() is that message (the
// script's own text with its chunk and line, after the handler's position):
// the handlers on the way know only std::exception and pass what() on to the
// log and the "Critical Error!" box, where the binding layer's own text,
// "lua runtime error", would say nothing of what went wrong. A handler whose
// result does not convert raises luabind::cast_failed naming the handler.

#include "scripting/xe_lua.h"
#include "scripting/xe_lua_include.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

// A failed call into a script: luabind::error with the message as its text.
// The text is shared, so that copying the exception cannot throw.
class XeScriptError : public luabind::error
{
public:
    // Takes the text of the value on top of the stack, which stays there.
    explicit XeScriptError(lua_State* L);
    const char* what() const noexcept override { return mText->c_str(); }

private:
    std::shared_ptr<const std::string> mText;
};

// The result of a handler that is not what the engine takes.
class XeScriptResultError : public luabind::cast_failed
{
public:
    XeScriptResultError(lua_State* L, luabind::type_id type, const std::string& text)
        : luabind::cast_failed(L, type), mText(std::make_shared<const std::string>(text))
    {
    }
    const char* what() const noexcept override { return mText->c_str(); }

private:
    std::shared_ptr<const std::string> mText;
};

namespace xe_script_detail
{

// Pushes the handler (nil when the table has none); throws luabind::error
// when the tag names no table.
void PushHandler(lua_State* L, const std::string& tag, const char* handler,
                 const std::string& objectName);
// Calls the function below the arguments; throws XeScriptError on failure.
void CallPushed(lua_State* L, int argumentCount, int resultCount);
// The text for a result of the wrong kind: "<tag>.<handler>() gave <what>,
// which the engine cannot use (unable to make cast)".
std::string ResultErrorText(lua_State* L, const std::string& tag, const char* handler);

} // namespace xe_script_detail

// Runs <tag>.<handler>(args...) and returns its first result converted to R
// (luabind::cast_failed when it does not convert). The object's name only
// goes into the error for a missing table.
template <class R = void, class... Args>
R XeCallScriptHandler(lua_State* L, const std::string& tag, const char* handler,
                      const std::string& objectName, const Args&... args)
{
    XeLua::AssertMainThread();
    if (!lua_checkstack(L, static_cast<int>(sizeof...(Args)) + 4))
        throw std::runtime_error("XeCallScriptHandler(): no room on the Lua stack for " + tag +
                                 "." + handler);
    const int top = lua_gettop(L);
    xe_script_detail::PushHandler(L, tag, handler, objectName);
    try
    {
        (luabind::detail::convert_to_lua(L, args), ...);
    }
    catch (...)
    {
        lua_settop(L, top);
        throw;
    }
    if constexpr (std::is_void_v<R>)
    {
        xe_script_detail::CallPushed(L, static_cast<int>(sizeof...(Args)), 0);
    }
    else
    {
        xe_script_detail::CallPushed(L, static_cast<int>(sizeof...(Args)), 1);
        luabind::object result(luabind::from_stack(L, -1));
        try
        {
            R value = luabind::object_cast<R>(result);
            lua_settop(L, top);
            return value;
        }
        catch (const luabind::cast_failed& e)
        {
            const std::string text = xe_script_detail::ResultErrorText(L, tag, handler);
            lua_settop(L, top);
            throw XeScriptResultError(L, e.info(), text);
        }
    }
}
