#pragma once
// The engine's script API, one registration function per engine area. The
// host calls them in this order; each puts its classes and functions into the
// global table. A class's constants are fields of its class table, never
// globals.

struct lua_State;

// Graphics, Font, Image, Color, Rect and the image and font handles.
void RegisterGraphicsApi(lua_State* L);
// XeAutoMover, XeAutoNumChgr and XeVector2d.
void RegisterAnimationApi(lua_State* L);
// XeSetFont, XePlaySample, XePrintLog and XePrintCout.
void RegisterHostFunctions(lua_State* L);
