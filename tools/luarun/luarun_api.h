#pragma once
// What luarun adds for its scripts beside the engine's script API, in the
// table LuaRun: the simple sprite and particle systems read from emitter
// files, which the game's scripts reach only through its scene objects.
//
//   LuaRun.Sprite(image)       an XeSimpleSprite of an Image (from an
//                              XeImageWrap's GetImage); its animators
//                              mScale, mAlpha, mRotation, mMover and its
//                              mAnimTime as properties; Update(dt), Draw(g),
//                              FadeIn(), FadeOut(time)
//   LuaRun.Particles(file)     a particle system built from the emitter file
//                              (relative to the game folder); SetPos(x, y),
//                              Offset(dx, dy), Restart(), Update(dt),
//                              Move(dt), Draw(g), Stop(kill), IsAlive()
//   LuaRun.ScriptFolder        the folder of the script being run

#include <string>

struct lua_State;

void RegisterLuaRunApi(lua_State* L, const std::string& scriptFolder);
