// The script class of the level controller: what object scripts may ask of
// and do to their level, reached through an object's mPdata. Scripts pass
// the application object to the constructor; the level keeps its level
// services, which the application object provides.

#include "app/engine/xe_gobj.h"
#include "level/xe_game_object.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "scripting/game/mv_lua.h"
#include "scripting/game/mv_script_classes.h"
#include "scripting/xe_lua_include.h"

#include <luabind/out_value_policy.hpp>

XeLevelPlayData::XeLevelPlayData(XeGobj& gobj) : XeLevelPlayData(static_cast<XeLevelHost*>(&gobj))
{
}

namespace
{

// The level's own bar; scripts cannot replace it.
MvObjectBar* GetBar(XeLevelPlayData& level)
{
    return &level.mBar;
}

} // namespace

void RegisterLevelApi(lua_State* L)
{
    using namespace luabind;
    using L_ = XeLevelPlayData;

    module(L)[class_<L_>("XeLevelPlayData")
                  .def(constructor<XeGobj&>())
                  .enum_("constants")
                      [value("XE_LPDCW_MENUBUTTON_ID", L_::XE_LPDCW_MENUBUTTON_ID),
                       value("XE_LPIDM_NORMAL_INFO", L_::XE_LPIDM_NORMAL_INFO),
                       value("XE_LPIDM_NORMAL_INFO_FULL_STAY", L_::XE_LPIDM_NORMAL_INFO_FULL_STAY),
                       value("XE_LPIDM_NORMAL_INFO_OVERLAY", L_::XE_LPIDM_NORMAL_INFO_OVERLAY)]
                  .def_readwrite("mCsData", &L_::mCsData)
                  .def_readonly("mInfo", &L_::mInfo)
                  .def("ShowHelp", &L_::ShowHelp)
                  .def("ShowInfo", &L_::ShowInfo)
                  .def("ShowObjInfo", &L_::ShowObjInfo)
                  .def("ShowImportantInfo", &L_::ShowImportantInfo)
                  .def("ShowCurLevelInfo", static_cast<void (L_::*)()>(&L_::ShowCurLevelInfo))
                  .def("ShowCurLevelInfo",
                       static_cast<void (L_::*)(const std::string&)>(&L_::ShowCurLevelInfo))
                  .property("mBar", &GetBar)
                  .def("IfObjectExists", &L_::IfObjectExists)
                  .def("FindObjectByName", &L_::FindObjectByName)
                  .def("FindObjectWset", &L_::FindObjectWset)
                  .def("FindGameObjectWset", &L_::FindGameObjectWset)
                  .def("IsFinished", &L_::IsFinished)
                  .def("IsPlaying", &L_::IsPlaying)
                  .def("IsLevelFinished", &L_::IsLevelFinished)
                  .def("PauseLevel", &L_::PauseLevel)
                  .def("UnpauseLevel", &L_::UnpauseLevel)
                  .def("SetNextLevel", &L_::SetNextLevel)
                  .def("GetNextLevel", &L_::GetNextLevel)
                  .def("GetCurrentLevel", &L_::GetCurrentLevel)
                  .def("LevelComplete", &L_::LevelComplete)
                  .def("SetupScreenShake", &L_::SetupScreenShake)
                  .def("AddKeyObject", &L_::AddKeyObject)
                  // The level keeps the held object: one of its own only.
                  .def("MouseTheObject", &L_::MouseTheObject, XeEngineOwned(_2))
                  .def("UnMouseObject", &L_::UnMouseObject)
                  .def("IsObjectMoused", &L_::IsObjectMoused)
                  .def("IsMoused", &L_::IsMoused)
                  // Scripts pass only acceptBox and get the polygon back as a
                  // second result.
                  .def("FindObjectUnderMouse", &L_::FindObjectUnderMouse, pure_out_value(_2))
                  .def("SetupCutScene", &L_::SetupCutScene)
                  .def("SetupZoom", &L_::SetupZoom)
                  .def("GetLevelTimeSec", &L_::GetLevelTimeSec)
                  .def("ObjectBarState", &L_::ObjectBarState)
                  .def("HideObjectBar", &L_::HideObjectBar)
                  .def("SetMenuButtonVisibility", &L_::SetMenuButtonVisibility)];
}
