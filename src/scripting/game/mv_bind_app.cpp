// Script classes of the application object, its sound player and the data
// tables: what the boot script and the screens reach through the globals
// gGobj and gDataManager. Scripts never construct the application object.

#include "app/engine/xe_gobj.h"
#include "scripting/game/mv_lua.h"
#include "scripting/xe_lua_include.h"

namespace
{

// The screen fields live in the framework's part of the object.
int GetWidth(const XeGobj& g)
{
    // Each accessor takes the object as its first argument, the form luabind accepts for a
    // property. A script's read of gGobj.mWidth calls GetWidth, and an assignment to it calls
    // SetWidth.
    return g.mWidth;
}
void SetWidth(XeGobj& g, int v)
{
    // The setters only store the value, with no check or other effect here, so a script that sets
    // mWidth changes only what later readers of the field see.
    g.mWidth = v;
}
int GetHeight(const XeGobj& g)
{
    return g.mHeight;
}
void SetHeight(XeGobj& g, int v)
{
    g.mHeight = v;
}
int GetFrameTime(const XeGobj& g)
{
    // mFrameTime is passed through as a plain int in the same way as the two sizes.
    return g.mFrameTime;
}
void SetFrameTime(XeGobj& g, int v)
{
    g.mFrameTime = v;
}

} // namespace

// The pointer-to-member types name each PlayMusic overload, since the address of an overloaded
// member is ambiguous on its own; the two casts below pick the five-argument form and the
// name-only form.
void RegisterAppApi(lua_State* L)
{
    using namespace luabind;
    using PlayMusicFull = void (XeSoundPlayer::*)(const std::string&, int, float, float, bool);
    using PlayMusicName = void (XeSoundPlayer::*)(const std::string&);

    // The two PlayMusic entries make one overload set, chosen by the number of arguments. Scripts
    // can construct XeSoundPlayer and MvDataManager, which gives new objects apart from the
    // application's own. mSoundPlayer and mDataManager are read-only, so a script cannot assign a
    // different player or manager to the application. The cursor constants sit in the XeGobj table
    // and are read as, for example, XeGobj.CURSOR_HAND.
    module(L)[class_<XeSoundPlayer>("XeSoundPlayer")
                  .def(constructor<>())
                  .def("GetNoMusicTimer", &XeSoundPlayer::GetNoMusicTimer)
                  .def("SetMusicDefaults", &XeSoundPlayer::SetMusicDefaults)
                  .def("PlayMusic", static_cast<PlayMusicFull>(&XeSoundPlayer::PlayMusic))
                  .def("PlayMusic", static_cast<PlayMusicName>(&XeSoundPlayer::PlayMusic))
                  .def("PlaySfx", &XeSoundPlayer::PlaySfx)
                  .def("PlayLoopingSfx", &XeSoundPlayer::PlayLoopingSfx)
                  .def("PlayAmbient", &XeSoundPlayer::PlayAmbient)
                  .def("PlayAmbientLayer", &XeSoundPlayer::PlayAmbientLayer)
                  .def("StopLoopingSfx", &XeSoundPlayer::StopLoopingSfx)
                  .def("ClearMusic", &XeSoundPlayer::ClearMusic)
                  .def("FadeoutAmbient", &XeSoundPlayer::FadeoutAmbient)
                  .def("FadeoutAmbientLayer", &XeSoundPlayer::FadeoutAmbientLayer)
                  .def("FadeoutLoopingSfx", &XeSoundPlayer::FadeoutLoopingSfx)
                  .def("IsMusicPlaying", &XeSoundPlayer::IsMusicPlaying)
                  .def("SetLoopingSfxVolume", &XeSoundPlayer::SetLoopingSfxVolume)
                  .def("IsAmbientPlaying", &XeSoundPlayer::IsAmbientPlaying),

              class_<MvDataManager>("MvDataManager")
                  .def(constructor<XeGobj*>())
                  .def("GetScript", &MvDataManager::GetScript)
                  .def("GetNextScriptId", &MvDataManager::GetNextScriptId)
                  .def("GetString", &MvDataManager::GetString),

              class_<XeGobj>("XeGobj")
                  .property("mWidth", &GetWidth, &SetWidth)
                  .property("mHeight", &GetHeight, &SetHeight)
                  .property("mFrameTime", &GetFrameTime, &SetFrameTime)
                  .def_readonly("mSoundPlayer", &XeGobj::mSoundPlayer)
                  .def_readonly("mDataManager", &XeGobj::mDataManager)
                  .enum_("constants")
                      [value("CURSOR_POINTER", CURSOR_POINTER), value("CURSOR_HAND", CURSOR_HAND),
                       value("CURSOR_DRAGGING", CURSOR_DRAGGING), value("CURSOR_TEXT", CURSOR_TEXT),
                       value("CURSOR_WAIT", CURSOR_WAIT), value("CURSOR_NONE", CURSOR_NONE),
                       value("CURSOR_ZOOM", CURSOR_ZOOM), value("CURSOR_FORWARD", CURSOR_FORWARD),
                       value("CURSOR_RIGHT", CURSOR_RIGHT), value("CURSOR_BACK", CURSOR_BACK),
                       value("CURSOR_LEFT", CURSOR_LEFT), value("CURSOR_DOWN", CURSOR_DOWN),
                       value("CURSOR_UP", CURSOR_UP), value("CURSOR_GRAB", CURSOR_GRAB),
                       value("OSKELVIN_DRAHUM", 1)]];
}
