// The host's own script functions.

#include "graphics/xe_graphics.h"
#include "scripting/xe_lua_include.h"
#include "scripting/xe_script_api.h"
#include "scripting/xe_script_app.h"

// Binds four engine functions as Lua globals under their C++ names.
void RegisterHostFunctions(lua_State* L)
{
    using namespace luabind;
    module(L)[def("XeSetFont", &XeSetFont), def("XePlaySample", &XePlaySample),
              def("XePrintLog", &XePrintLog), def("XePrintCout", &XePrintCout)];
}
