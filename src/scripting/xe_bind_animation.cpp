// Script classes of the value animators and the 2D vector. The vector's
// arithmetic is four methods under Lua's metamethod names, so the vector has
// to be the left operand (v * 2 works, 2 * v matches nothing). Division by 0
// follows float arithmetic.

#include "graphics/xe_geometry.h"
#include "scripting/xe_lua_include.h"
#include "scripting/xe_script_api.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"

namespace
{

// Returns the component-wise sum as a new vector and changes neither operand, so v + w leaves v as
// it was: (1, 2) + (3, 4) gives (4, 6).
XeVector2d Add(const XeVector2d& a, const XeVector2d& b)
{
    return XeVector2d(a.x + b.x, a.y + b.y);
}

// Bound as __sub, so Lua calls it for v - w with v as a: (5, 5) - (1, 2) gives (3, 3). No __unm is
// registered, so -v has no handler here.
XeVector2d Subtract(const XeVector2d& a, const XeVector2d& b)
{
    return XeVector2d(a.x - b.x, a.y - b.y);
}

// Scales both components by s: (1.5, -2) * 2 gives (3, -4). The scalar is a plain float, so the
// vector-by-vector product has no handler here.
XeVector2d Multiply(const XeVector2d& a, float s)
{
    return XeVector2d(a.x * s, a.y * s);
}

// Divides each component by the one scalar: (3, 6) / 3 gives (1, 2).
XeVector2d Divide(const XeVector2d& a, float s)
{
    return XeVector2d(a.x / s, a.y / s);
}

} // namespace

// Registers the mover, the number changer and the vector in one module call. Each enum_ block puts
// its constants on the class table, so a script reads them as XeAutoMover.XE_AMM_LINEAR or
// XeAutoNumChgr.XE_ANCM_ACCEL.
void RegisterAnimationApi(lua_State* L)
{
    using namespace luabind;
    using SetupMoveTo = void (XeAutoMover::*)(const XeVector2d&, int, int);
    using SetupMoveFromTo = void (XeAutoMover::*)(const XeVector2d&, const XeVector2d&, int, int);

    // SetupMove has two overloads, so each is cast to its member-pointer type before binding. Both
    // stay under the one Lua name, and the argument count after the receiver picks the form: three
    // for target-only, four for from-and-to. The mover's three fields are writable from scripts.
    // XeAutoNumChgr can be made empty or from one float.
    module(L)[class_<XeAutoMover>("XeAutoMover")
                  .enum_("constants")
                      [value("XE_AMM_LINEAR", XE_AMM_LINEAR), value("XE_AMM_ACCEL", XE_AMM_ACCEL),
                       value("XE_AMM_DECCEL", XE_AMM_DECCEL),
                       value("XE_AMM_OVERSHOOT", XE_AMM_OVERSHOOT),
                       value("XE_AMM_ACCELX", XE_AMM_ACCELX), value("XE_AMM_ACCELY", XE_AMM_ACCELY),
                       value("XE_AMM_PRESET_TIMED", XE_AMM_PRESET_TIMED),
                       value("XE_AMM_PRESET_INDEFNITE", XE_AMM_PRESET_INDEFNITE)]
                  .def(constructor<>())
                  .def_readwrite("mAmPos", &XeAutoMover::mAmPos)
                  .def_readwrite("mAmTpos", &XeAutoMover::mAmTpos)
                  .def_readwrite("mAmAnimTimer", &XeAutoMover::mAmAnimTimer)
                  .def("GetPos", &XeAutoMover::GetPos)
                  .def("GetTarget", &XeAutoMover::GetTarget)
                  .def("GetVel", &XeAutoMover::GetVel)
                  .def("GetAccel", &XeAutoMover::GetAccel)
                  .def("Reset", &XeAutoMover::Reset)
                  .def("EndMove", &XeAutoMover::EndMove)
                  .def("IsMoving", &XeAutoMover::IsMoving)
                  .def("FinishedMove", &XeAutoMover::FinishedMove)
                  .def("SetMovementMode", &XeAutoMover::SetMovementMode)
                  .def("StartMove", &XeAutoMover::StartMove)
                  .def("SetPositions", &XeAutoMover::SetPositions)
                  .def("SetVelAccel", &XeAutoMover::SetVelAccel)
                  .def("SetCurrentPosition", &XeAutoMover::SetCurrentPosition)
                  .def("SetTarget", &XeAutoMover::SetTarget)
                  .def("SetOverShootScale", &XeAutoMover::SetOverShootScale)
                  .def("Move", &XeAutoMover::Move)
                  .def("Update", &XeAutoMover::Update)
                  .def("SetupMove", static_cast<SetupMoveTo>(&XeAutoMover::SetupMove))
                  .def("SetupMove", static_cast<SetupMoveFromTo>(&XeAutoMover::SetupMove)),

              class_<XeAutoNumChgr>("XeAutoNumChgr")
                  .enum_("constants")[value("XE_ANCM_LINEAR", XE_ANCM_LINEAR),
                                      value("XE_ANCM_ACCEL", XE_ANCM_ACCEL),
                                      value("XE_ANCM_DECCEL", XE_ANCM_DECCEL),
                                      value("XE_ANCM_OVERSHOOT", XE_ANCM_OVERSHOOT)]
                  .def(constructor<>())
                  .def(constructor<float>())
                  .def("GetVal", &XeAutoNumChgr::GetVal)
                  .def("GetTargetVal", &XeAutoNumChgr::GetTargetVal)
                  .def("Reset", &XeAutoNumChgr::Reset)
                  .def("EndChange", &XeAutoNumChgr::EndChange)
                  .def("IsChanging", &XeAutoNumChgr::IsChanging)
                  .def("FinishedChange", &XeAutoNumChgr::FinishedChange)
                  .def("SetChangeMode", &XeAutoNumChgr::SetChangeMode)
                  .def("StartChange", &XeAutoNumChgr::StartChange)
                  .def("SetValues", &XeAutoNumChgr::SetValues)
                  .def("SetVelAccel", &XeAutoNumChgr::SetVelAccel)
                  .def("SetCurrent", &XeAutoNumChgr::SetCurrent)
                  .def("SetTarget", &XeAutoNumChgr::SetTarget)
                  .def("SetOverShootScale", &XeAutoNumChgr::SetOverShootScale)
                  .def("Change", &XeAutoNumChgr::Change)
                  .def("Update", &XeAutoNumChgr::Update)
                  .def("SetupChange", &XeAutoNumChgr::SetupChange),

              class_<XeVector2d>("XeVector2d")
                  .def(constructor<float, float>())
                  .def_readwrite("x", &XeVector2d::x)
                  .def_readwrite("y", &XeVector2d::y)
                  .def("Normalize", &XeVector2d::Normalize)
                  .def("__add", &Add)
                  .def("__sub", &Subtract)
                  .def("__mul", &Multiply)
                  .def("__div", &Divide)];
}
