// Script classes of the level's scene objects: the game object (with the
// scene object as its base, so every member of the base works on it) and its
// close button. A game object's level is always the engine's: one a script
// made would be deleted by the collector under the object.

#include "app/engine/xe_gobj.h"
#include "level/xe_game_object.h"
#include "level/xe_level_play_data.h"
#include "scripting/game/mv_lua.h"
#include "scripting/game/mv_script_classes.h"
#include "scripting/xe_lua_include.h"

void RegisterGameObjectApi(lua_State* L)
{
    using namespace luabind;
    using Emission = void (MvGameObject::*)();
    using EmissionOnPoly = void (MvGameObject::*)(int);
    using SetPosXY = void (MvGameObject::*)(float, float);
    using SetPosVector = void (MvGameObject::*)(const XeVector2d&);

    module(L)[class_<MvObjCloseBtn>("MvObjCloseBtn")
                  .def(constructor<>())
                  .def("StartAppearing", &MvObjCloseBtn::StartAppearing)
                  .def("InstantAppear", &MvObjCloseBtn::InstantAppear)
                  .def("Disappear", &MvObjCloseBtn::Disappear)
                  .def("SetPos", &MvObjCloseBtn::SetPos)
                  .def("GetPos", &MvObjCloseBtn::GetPos)
                  .def("SetImage", &MvObjCloseBtn::SetImage),

              class_<MvGameObject, MorvessaObject>("MvGameObject")
                  .def(constructor<XeGobj*>())
                  .def(constructor<XeGobj*, XeLevelPlayData*>(), XeEngineOwned(_3))
                  .def(constructor<const MorvessaObject&, XeGobj*, XeLevelPlayData*>(),
                       XeEngineOwned(_4))
                  .def_readwrite("mGobj", &MvGameObject::mGobj)
                  .def_readwrite("mPdata", &MvGameObject::mPdata, detail::null_type(),
                                 XeEngineOwned(_2))
                  .def_readwrite("mCb", &MvGameObject::mCb)
                  .def("SetupParticleSystem", &MvGameObject::SetupParticleSystem)
                  .def("StartParticleEmission",
                       static_cast<EmissionOnPoly>(&MvGameObject::StartParticleEmission))
                  .def("StartParticleEmission",
                       static_cast<Emission>(&MvGameObject::StartParticleEmission))
                  .def("StopParticleEmission", &MvGameObject::StopParticleEmission)
                  .def("SetEmitterColors", &MvGameObject::SetEmitterColors)
                  .def("ParticleSystemOn", &MvGameObject::ParticleSystemOn)
                  .def("ParticleSystemFinished", &MvGameObject::ParticleSystemFinished)
                  .def("GetMouseOverPoly", &MvGameObject::GetMouseOverPoly)
                  .def("SetPos", static_cast<SetPosXY>(&MvGameObject::SetPos))
                  .def("SetPos", static_cast<SetPosVector>(&MvGameObject::SetPos))
                  .def("StartFadeRects", &MvGameObject::StartFadeRects)];
}
