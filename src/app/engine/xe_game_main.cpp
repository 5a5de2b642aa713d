// The program's entry. The object is always deleted once it exists, so an
// error that ends the run still saves the configuration and the profiles. A
// start-up that failed without a box says why on standard error: its log
// line may be lost with the disk that failed it.

#include "app/engine/xe_game_main.h"

#include "app/core/xe_exception.h"
#include "app/engine/xe_gobj.h"
#include "platform/dialogs.h"
#include "scripting/xe_lua_include.h"

#include <cstdio>
#include <exception>
#include <new>

namespace
{

constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
constexpr uint32_t MB_SETFOREGROUND = 0x10000;

const char* const kPrefix =
    "This Game cannot continue to run because it has encountered the following error: ";

class XeGobjAllocFailed : public std::bad_alloc
{
public:
    const char* what() const noexcept override { return "Could not alloc memory for XeGobj"; }
};

XeGobj* CreateGobj()
{
    return new XeGobj();
}

void ShowPlatformBox(const std::string& text, const std::string& caption, uint32_t flags)
{
    platform::ShowMessageBox(nullptr, text, caption, flags);
}

// The error value on top of the failed state's stack as text; a value that
// is not a string (a table, nil) has no text of its own.
std::string LuaErrorValue(lua_State* L)
{
    if (L == nullptr || lua_gettop(L) == 0)
        return "(no error value)";
    if (const char* text = lua_tostring(L, -1))
        return text;
    return std::string("(a ") + luaL_typename(L, -1) + " value)";
}

} // namespace

std::string XeCriticalErrorText()
{
    std::string text = kPrefix;
    try
    {
        throw;
    }
    catch (const luabind::error& e)
    {
        text += "Lua Error: " + LuaErrorValue(e.state());
    }
    catch (const std::exception& e)
    {
        // A failed profile or save write says why, as its log line does.
        text += XeExceptionText(e);
    }
    catch (...)
    {
        text += "Unknown Error";
    }
    return text;
}

int XeGameMain(const XeGameMainHooks& hooks)
{
    XeGobj* (*create)() = hooks.mCreate ? hooks.mCreate : &CreateGobj;
    auto showBox = hooks.mShowBox ? hooks.mShowBox : &ShowPlatformBox;
    const uint32_t flags = platform::MB_ICONERROR | MB_SYSTEMMODAL | MB_SETFOREGROUND;

    XeGobj* gobj = nullptr;
    bool failed = false;
    try
    {
        try
        {
            gobj = create();
        }
        catch (const std::bad_alloc&)
        {
            gobj = nullptr;
            throw XeGobjAllocFailed();
        }
        gobj->Initialize();
        gobj->Run();
    }
    catch (...)
    {
        failed = true;
        const std::string text = XeCriticalErrorText();
        showBox(text, "Critical Error!", flags);
        if (gobj)
        {
            gobj->mLog.WriteFormat("%s: %s\n", "CRITICAL:", text.c_str());
            gobj->CloseApp();
        }
    }
    if (!gobj)
        return 1;

    gobj->mLog.WriteFormat("Total Playtime: %2.2d:%2.2d\n",
                           static_cast<int>(gobj->mPlayTime / 6000),
                           static_cast<int>((gobj->mPlayTime / 100) % 60));
    const int driverCode = gobj->TestExitCode();
    const bool startupFailed = gobj->mStartupFailed;
    if (startupFailed)
    {
        const std::string& why = gobj->mStartupError;
        std::fprintf(stderr, "The game could not start: %s\n",
                     why.empty() ? "(no reason recorded)" : why.c_str());
        std::fflush(stderr);
    }
    // The loading thread calls into the object: it stops before any of the
    // object goes, the most derived part first (a destructor cannot stop it
    // for the parts derived from its own class).
    gobj->StopLoadingThread();
    delete gobj;
    return failed || startupFailed || driverCode != 0 ? 1 : 0;
}
