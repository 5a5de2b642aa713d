#pragma once
// The Lua host: the program's one Lua state, opened with the standard
// libraries and the binding layer, into which the script API is registered.
// It runs script texts and turns script errors into log lines and
// exceptions. The game's host derives from it and registers the game API
// after the engine's.
//
// Errors of every protected call made through the binding layer go through
// ErrorHandler, which puts the failing function's position and name in front
// of the message. The state belongs to the main thread: start-up, update,
// draw and input handling; nothing locks it.

#include <string>

struct lua_State;

class XeLua
{
public:
    XeLua() = default;
    XeLua(const XeLua&) = delete;
    XeLua& operator=(const XeLua&) = delete;
    virtual ~XeLua();

    // The engine API (classes, constants and the host's free functions),
    // into the global table. Init first.
    virtual void RegisterFunctions();

    // Opens a fresh state, closing an open one first (its globals and
    // registrations go with it). Throws std::runtime_error when no state can
    // be made.
    void Init();
    // Loads the text up to its first NUL byte as one chunk named by the text
    // itself and runs it. Only source text loads: a precompiled chunk is
    // refused like a syntax error. On any error the message is logged and
    // std::runtime_error "XeLua::RunScript(): <message>" is thrown; the state
    // stays usable and what ran before the error stays done.
    void RunScript(const std::string& text);
    void Close();

    // The message handler of protected calls: "<short source>:<line>: ",
    // then "(<kind> <name>): " when the function at level 1 has a name, then
    // the error value as text. Without a Lua function at level 1 (a call of
    // nil from C) the text alone; a value that is not a string is written
    // the way tostring writes it.
    static int ErrorHandler(lua_State* L);

    // The state is used by the thread that last opened one.
    static void AssertMainThread();

    lua_State* mLuaState = nullptr;
};
