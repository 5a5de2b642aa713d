#include "scripting/game/mv_lua.h"
#include "scripting/xe_script_call.h"

#include "script_harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using xetest::ScriptTest;
using xetest::TestScriptApp;

namespace
{

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The message a failed handler call leaves on the stack, popped.
std::string TakeErrorMessage(lua_State* L)
{
    const std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(not a string)";
    lua_pop(L, 1);
    return text;
}

using HostTest = ScriptTest;

TEST_F(HostTest, ScriptErrorsAreLoggedAndThrownWithThePrefix)
{
    struct Case
    {
        const char* script;
        const char* start; // after the prefix
        const char* contains;
    };
    const Case cases[] = {
        // The loader's own message, naming the chunk by its text.
        {"x = = 1", "[string \"x = = 1\"]:1:", "unexpected symbol"},
        // A run-time error in a named function: position, kind and name, then
        // Lua's message with its own position.
        {"function f()\n  local t = nil\n  return t.x\nend\nf()",
         "[string \"function f()...\"]:3: (global f): [string \"function f()...\"]:3:",
         "attempt to index local 't'"},
        // error() raises from a C function: its level-1 frame is [C].
        {"error('plain')", "[C]:-1: (global error): ", "plain"},
        // Values that are not strings still give a text.
        {"error({})", "[C]:-1: (global error): table: ", ""},
        {"error(nil)", "[C]:-1: (global error): nil", ""},
        {"error(setmetatable({}, {__tostring = function() return 'shown' end}))",
         "[C]:-1: (global error): shown", ""},
        {"error(XeVector2d(1, 2))", "[C]:-1: (global error): XeVector2d object", ""},
        {"error(setmetatable({}, {__tostring = function() error('inner') end}))", "", "inner"},
        // A precompiled chunk is refused, never run.
        {"\x1bLua", "", "attempt to load a binary chunk"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        TestScriptApp app;
        const std::string error = Run(c.script);
        ASSERT_TRUE(StartsWith(error, std::string("XeLua::RunScript(): ") + c.start)) << error;
        EXPECT_TRUE(Contains(error, c.contains)) << error;
        EXPECT_EQ(app.mLog, "Script: " + error);
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

TEST_F(HostTest, ChunksRunToTheFirstNulAndKeepWhatRanBeforeAnError)
{
    EXPECT_EQ(Run(std::string("x = 1\0x = 2 this is not Lua", 28)), "");
    EXPECT_EQ(Eval("x"), "1");

    EXPECT_NE(Run("y = 5\nerror('stop')\ny = 6"), "");
    EXPECT_EQ(Eval("y"), "5");

    // Bytecode made by the state itself is refused whole.
    ASSERT_EQ(Run("dumped = string.dump(function() z = 1 end)"), "");
    lua_getglobal(L, "dumped");
    size_t length = 0;
    const char* bytes = lua_tolstring(L, -1, &length);
    const std::string chunk(bytes, length);
    lua_pop(L, 1);
    EXPECT_TRUE(Contains(Run(chunk), "binary chunk"));
    EXPECT_EQ(Eval("z"), "nil");
}

TEST_F(HostTest, InitAgainStartsFromAnEmptyState)
{
    ASSERT_EQ(Run("kept = 1"), "");
    mLua.Init();
    L = mLua.mLuaState;
    EXPECT_EQ(Eval("kept"), "nil");
    EXPECT_EQ(Eval("Graphics"), "nil");
    EXPECT_EQ(Eval("type(coroutine.create) .. type(bit32.band) .. type(io.open)"),
              "functionfunctionfunction");
    mLua.RegisterFunctions();
    EXPECT_EQ(Eval("Graphics.DRAWMODE_ADDITIVE"), "1");
}

TEST_F(HostTest, UserdataPayloadsSitOnSixteenBytes)
{
    // The binding layer keeps records that want 16-byte alignment there.
    for (size_t size : {1u, 8u, 24u, 40u, 100u})
    {
        const auto address = reinterpret_cast<uintptr_t>(lua_newuserdata(L, size));
        EXPECT_EQ(address % 16, 0u) << size;
    }
    lua_settop(L, 0);
    EXPECT_EQ(Eval("(function() local t = {} for i = 1, 200 do t[i] = XeVector2d(i, i) end "
                   "return t[200].x + #table.concat({'a', 'b'}) end)()"),
              "202");
}

TEST_F(HostTest, PrintLogGoesToTheLogWithoutLineEndsOrToTheConsoleWithThem)
{
    {
        TestScriptApp app;
        testing::internal::CaptureStdout();
        ASSERT_EQ(Run("XePrintLog('one') XePrintLog('two') XePrintCout('three')"), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Script: three\n");
        EXPECT_EQ(app.mLog, "Script: oneScript: two");
    }
    testing::internal::CaptureStdout();
    ASSERT_EQ(Run("XePrintLog('one') XePrintLog('two')"), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Script: one\nScript: two\n");
}

TEST_F(HostTest, SamplesPlayThroughTheApplicationAndUnknownIdsAreScriptErrors)
{
    // Without the application object nothing plays and nothing fails.
    EXPECT_EQ(Run("XePlaySample('MV_SND_DONG')"), "");

    TestScriptApp app;
    app.mResources.mSounds["MV_SND_DONG"] = 7;
    EXPECT_EQ(Run("XePlaySample('MV_SND_DONG')"), "");
    EXPECT_EQ(app.mPlayed, std::vector<int>{7});
    EXPECT_TRUE(
        Contains(Run("XePlaySample('MV_SND_NOPE')"), "Sound resource not found: MV_SND_NOPE"));
    EXPECT_EQ(app.mPlayed.size(), 1u);
}

TEST_F(HostTest, TheGameHostRegistersTheEngineApi)
{
    MvLua game;
    game.Init();
    game.RegisterFunctions();
    game.RunScript("assert(Graphics.DRAWMODE_ADDITIVE == 1 and XeVector2d(1, 2).y == 2)");
}

// A handler's table named by a tag, called the way scene objects call theirs.
class HandlerTest : public ScriptTest
{
protected:
    template <class R = void, class... Args>
    R Call(const std::string& tag, const char* handler, const Args&... args)
    {
        return XeCallScriptHandler<R>(L, tag, handler, "door", args...);
    }

    // The error text of a call that must fail; the stack is back where it
    // was once the message is popped.
    template <class... Args>
    std::string CallError(const std::string& tag, const char* handler, const Args&... args)
    {
        const int top = lua_gettop(L);
        try
        {
            Call(tag, handler, args...);
        }
        catch (const luabind::error& e)
        {
            EXPECT_EQ(e.state(), L);
            EXPECT_EQ(lua_gettop(L), top + 1);
            // The message is the exception's own text as well.
            const std::string what = e.what();
            const std::string message = TakeErrorMessage(L);
            EXPECT_EQ(what, message);
            return message;
        }
        ADD_FAILURE() << "no error from " << tag << "." << handler;
        return "";
    }
};

TEST_F(HandlerTest, HandlersGetTheirArgumentsAndGiveResults)
{
    ASSERT_EQ(Run("Door = {}\n"
                  "function Door.OnClick(name, n) seen = name .. n return n > 2 end\n"
                  "Base = {OnUpdate = function() updates = (updates or 0) + 1 end}\n"
                  "Derived = setmetatable({}, {__index = Base})"),
              "");
    EXPECT_TRUE(Call<bool>("Door", "OnClick", std::string("key"), 3));
    EXPECT_FALSE(Call<bool>("Door", "OnClick", std::string("key"), 1));
    EXPECT_EQ(Eval("seen"), "key1");
    // A handler inherited through the table's metatable is found.
    Call("Derived", "OnUpdate");
    Call("Derived", "OnUpdate");
    EXPECT_EQ(Eval("updates"), "2");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(HandlerTest, MissingTablesAndHandlersAreScriptErrors)
{
    ASSERT_EQ(Run("Door = {}\nNumber = 5\n"
                  "function Door.OnUpdate() local t = nil return t.x end\n"
                  "Trap = setmetatable({}, {__index = function(_, k) error('no ' .. k) end})"),
              "");
    struct Case
    {
        const char* tag;
        const char* handler;
        const char* expected; // the whole message, or its end after a position
        bool whole;
    };
    const Case cases[] = {
        {"Nowhere", "OnUpdate", "Script table 'Nowhere' not found for object 'door'", true},
        {"Number", "OnUpdate", "Script table 'Number' not found for object 'door'", true},
        // Called as nil: no Lua frame at level 1, so the bare message.
        {"Door", "OnDraw", "attempt to call a nil value", true},
        {"Door", "OnUpdate", "attempt to index local 't' (a nil value)", false},
        // A metamethod that raises inside the lookup.
        {"Trap", "OnUpdate", "no OnUpdate", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        const std::string error = CallError(c.tag, c.handler);
        if (c.whole)
            EXPECT_EQ(error, c.expected);
        else
            EXPECT_TRUE(Contains(error, c.expected)) << error;
    }
    // A strict global table that raises for unknown names.
    ASSERT_EQ(Run("setmetatable(_G, {__index = function(_, k) error('undeclared ' .. k) end})"),
              "");
    EXPECT_TRUE(Contains(CallError("Ghost", "OnUpdate"), "undeclared Ghost"));
    EXPECT_EQ(lua_gettop(L), 0);
    // The state is still usable.
    EXPECT_EQ(Run("Door.OnUpdate = function() fine = true end"), "");
    Call("Door", "OnUpdate");
}

TEST_F(HandlerTest, AFailedHandlerTellsTheScriptsOwnWordsToWhoeverCatchesIt)
{
    // A stage script, loaded under its own name as the boot script loads
    // them.
    ASSERT_EQ(Run("assert(load([[Hall = {}\n"
                  "function Hall.OnClick() error('boom') end\n"
                  "function Hall.OnUpdate(obj)\n"
                  "  return obj.missing.field\n"
                  "end\n"
                  "function Hall.GetCursorInfo() return nil end\n"
                  "function Hall.OnSave() return 'yes' end]], '=hall.lua'))()"),
              "");
    struct Case
    {
        const char* handler;
        bool wantsBool;
        const char* contains;
    };
    const Case cases[] = {
        {"OnClick", false, "hall.lua:2: boom"},
        {"OnUpdate", false, "hall.lua:4: attempt to index field 'missing' (a nil value)"},
        {"OnMoused", false, "attempt to call a nil value"},
        // A result the engine cannot take names the handler and what it gave.
        {"GetCursorInfo", true, "Hall.GetCursorInfo() gave a nil value"},
        {"OnSave", true, "Hall.OnSave() gave the string yes"},
    };
    ASSERT_EQ(Run("probe = {}"), "");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.handler);
        // The handlers on the way know only std::exception.
        std::string text;
        try
        {
            if (c.wantsBool)
                Call<bool>("Hall", c.handler, luabind::object(luabind::globals(L)["probe"]));
            else
                Call("Hall", c.handler, luabind::object(luabind::globals(L)["probe"]));
        }
        catch (const std::exception& e)
        {
            text = e.what();
        }
        EXPECT_TRUE(Contains(text, c.contains)) << text;
        lua_settop(L, 0);
    }
}

} // namespace
