// The script class of the inventory bar and, inside its scope, its slot
// (MvObjectBar.MvObjSlot). Scripts fill and empty the slots; a slot they hold
// stays valid while other slots come and go. A slot keeps the level's own
// objects only: one a script made would be deleted by the collector while the
// slot still pointed at it.

#include "gamedata/xe_morvessa_object.h"
#include "level/mv_object_bar.h"
#include "scripting/game/mv_lua.h"
#include "scripting/game/mv_script_classes.h"
#include "scripting/xe_lua_include.h"

void RegisterBarApi(lua_State* L)
{
    using namespace luabind;
    using FindById = MvObjSlot* (MvObjectBar::*)(int);
    using FindByName = MvObjSlot* (MvObjectBar::*)(const std::string&);

    module(L)[class_<MvObjectBar>("MvObjectBar")
                  .def(constructor<>())
                  .def("ShowBar", &MvObjectBar::ShowBar)
                  .def("HideBar", &MvObjectBar::HideBar)
                  .def("AddSlot", &MvObjectBar::AddSlot)
                  .def("RemoveSlot", &MvObjectBar::RemoveSlot)
                  .def("FindSlot", static_cast<FindById>(&MvObjectBar::FindSlot))
                  .def("FindSlot", static_cast<FindByName>(&MvObjectBar::FindSlot))
                  .def("CanAddSlot", &MvObjectBar::CanAddSlot)
                  .def("GetWidth", &MvObjectBar::GetWidth)
                  .def("GetSlotHeight", &MvObjectBar::GetSlotHeight)
                  .def("GetSlotWidth", &MvObjectBar::GetSlotWidth)
                  .def("GetWorkingHeight", &MvObjectBar::GetWorkingHeight)
                  .scope[class_<MvObjSlot>("MvObjSlot")
                             .def(constructor<>())
                             .def_readwrite("mId", &MvObjSlot::mId)
                             .def_readwrite("mUpdateCount", &MvObjSlot::mUpdateCount)
                             .def_readwrite("mPobj", &MvObjSlot::mPobj, detail::null_type(),
                                            XeEngineOwned(_2))
                             .def_readwrite("mOccupied", &MvObjSlot::mOccupied)
                             .def_readwrite("mImgName", &MvObjSlot::mImgName)
                             .def_readwrite("mMover", &MvObjSlot::mMover)]];
}
