// Script classes of the game data: scene objects and their click areas, the
// custom data store, conversation pages and books. The polygon lists have no
// script class: reading or assigning them is a script error, never a crash.

#include "gamedata/xe_book_data.h"
#include "gamedata/xe_custom_data.h"
#include "gamedata/xe_dialog_data.h"
#include "gamedata/xe_morvessa_object.h"
#include "scripting/game/mv_lua.h"
#include "scripting/xe_lua_include.h"

#include <stdexcept>

namespace
{

// The getter exists only to give the property a read side: luabind needs a function taking the
// owning object, and T is that class, with one instantiation each for MvClickPoly and
// MorvessaObject. The int return type is never used because the body always throws, and luabind
// turns the exception into a Lua error carrying the message.
template <class T> int NoVectorRead(const T&)
{
    // The message names the rule, so the script's error says what was attempted.
    throw std::runtime_error("a polygon list cannot be read from a script");
}

// Taking the new value as a luabind::object lets any assigned value, whether a table, a number or
// nil, match the setter and reach the throw. Every assignment therefore fails with this message
// rather than with an argument-mismatch error.
template <class T> void NoVectorWrite(T&, const luabind::object&)
{
    throw std::runtime_error("a polygon list cannot be set from a script");
}

} // namespace

// There is one type per overload: SetVal and GetNext each have bool, int and string forms, and
// AddAction has two. Casting the member pointer to these exact types is what lets each overload be
// named for def.
void RegisterDataApi(lua_State* L)
{
    using namespace luabind;
    using Color = FrameworkX::Color;
    using SetBool = void (MvCustomData::*)(const std::string&, bool);
    using SetInt = void (MvCustomData::*)(const std::string&, int);
    using SetString = void (MvCustomData::*)(const std::string&, const std::string&);
    using NextBool = bool (MvCustomData::*)(std::string&, bool&);
    using NextInt = bool (MvCustomData::*)(std::string&, int&);
    using NextString = bool (MvCustomData::*)(std::string&, std::string&);
    using ActionColor = int (MvDialogData::*)(const std::string&, const Color&, const std::string&,
                                              const std::string&);
    using ActionPlain =
        int (MvDialogData::*)(const std::string&, const std::string&, const std::string&);

    // The float forms have their own names, SetValf and GetNextf, so a script reaches them by name
    // rather than through luabind's choice among the SetVal and GetNext forms, which it makes from
    // the Lua argument types. The two AddAction entries differ in count: AddAction(a, b, c) with
    // three strings takes the plain form, while four arguments with a colour second take the
    // coloured one. MvClickPoly's mPoly and MorvessaObject's mScrHspots and mZoomHspots go through
    // the throwing accessors above; every other field is a plain read-write member.
    module(L)[class_<MvCustomData>("MvCustomData")
                  .def(constructor<>())
                  .def("IfExistsBool", &MvCustomData::IfExistsBool)
                  .def("IfExistsInt", &MvCustomData::IfExistsInt)
                  .def("IfExistsFloat", &MvCustomData::IfExistsFloat)
                  .def("IfExistsString", &MvCustomData::IfExistsString)
                  .def("GetBool", &MvCustomData::GetBool)
                  .def("GetInt", &MvCustomData::GetInt)
                  .def("GetFloat", &MvCustomData::GetFloat)
                  .def("GetString", &MvCustomData::GetString)
                  .def("StartBoolIter", &MvCustomData::StartBoolIter)
                  .def("StartIntIter", &MvCustomData::StartIntIter)
                  .def("StartFloatIter", &MvCustomData::StartFloatIter)
                  .def("StartStringIter", &MvCustomData::StartStringIter)
                  .def("SetVal", static_cast<SetBool>(&MvCustomData::SetVal))
                  .def("SetVal", static_cast<SetInt>(&MvCustomData::SetVal))
                  .def("SetValf", &MvCustomData::SetValf)
                  .def("SetVal", static_cast<SetString>(&MvCustomData::SetVal))
                  .def("GetNext", static_cast<NextBool>(&MvCustomData::GetNext))
                  .def("GetNext", static_cast<NextInt>(&MvCustomData::GetNext))
                  .def("GetNextf", &MvCustomData::GetNextf)
                  .def("GetNext", static_cast<NextString>(&MvCustomData::GetNext)),

              class_<MvClickPoly>("MvClickPoly")
                  .def(constructor<>())
                  .def_readwrite("mActive", &MvClickPoly::mActive)
                  .property("mPoly", &NoVectorRead<MvClickPoly>, &NoVectorWrite<MvClickPoly>),

              class_<MorvessaObject>("MorvessaObject")
                  .def(constructor<>())
                  .def("IsPolyActive", &MorvessaObject::IsPolyActive)
                  .def("SetActive", &MorvessaObject::SetActive)
                  .def("GetFirstActive", &MorvessaObject::GetFirstActive)
                  .def("DisablePolys", &MorvessaObject::DisablePolys)
                  .def_readwrite("mId", &MorvessaObject::mId)
                  .def_readwrite("mState", &MorvessaObject::mState)
                  .def_readwrite("mStateTimer", &MorvessaObject::mStateTimer)
                  .def_readwrite("mZ", &MorvessaObject::mZ)
                  .def_readwrite("mCurImg", &MorvessaObject::mCurImg)
                  .def_readwrite("mCurCell", &MorvessaObject::mCurCell)
                  .def_readwrite("mUpdateCount", &MorvessaObject::mUpdateCount)
                  .def_readwrite("mCurScrPoly", &MorvessaObject::mCurScrPoly)
                  .def_readwrite("mCurZoomPoly", &MorvessaObject::mCurZoomPoly)
                  .def_readwrite("mIsDone", &MorvessaObject::mIsDone)
                  .def_readwrite("mDiscovered", &MorvessaObject::mDiscovered)
                  .def_readwrite("mPsysRelative", &MorvessaObject::mPsysRelative)
                  .def_readwrite("mMouseOver", &MorvessaObject::mMouseOver)
                  .def_readwrite("mName", &MorvessaObject::mName)
                  .def_readwrite("mType", &MorvessaObject::mType)
                  .def_readwrite("mScriptTag", &MorvessaObject::mScriptTag)
                  .def_readwrite("mBigImage", &MorvessaObject::mBigImage)
                  .def_readwrite("mSmallImage", &MorvessaObject::mSmallImage)
                  .def_readwrite("mDrawer", &MorvessaObject::mDrawer)
                  .def_readwrite("mBigPos", &MorvessaObject::mBigPos)
                  .def_readwrite("mFrmPos", &MorvessaObject::mFrmPos)
                  .def_readwrite("mMover", &MorvessaObject::mMover)
                  .def_readwrite("mSize", &MorvessaObject::mSize)
                  .def_readwrite("mAngle", &MorvessaObject::mAngle)
                  .def_readwrite("mAlpha", &MorvessaObject::mAlpha)
                  .def_readwrite("mCsData", &MorvessaObject::mCsData)
                  .property("mScrHspots", &NoVectorRead<MorvessaObject>,
                            &NoVectorWrite<MorvessaObject>)
                  .property("mZoomHspots", &NoVectorRead<MorvessaObject>,
                            &NoVectorWrite<MorvessaObject>),

              class_<MvDialogData>("MvDialogData")
                  .def(constructor<>())
                  .def_readwrite("mText", &MvDialogData::mText)
                  .def_readwrite("mSpeakerName", &MvDialogData::mSpeakerName)
                  .def_readwrite("mSpeakerImg", &MvDialogData::mSpeakerImg)
                  .def("AddOption", &MvDialogData::AddOption)
                  .def("AddAction", static_cast<ActionPlain>(&MvDialogData::AddAction))
                  .def("AddAction", static_cast<ActionColor>(&MvDialogData::AddAction)),

              class_<MvBookPages>("MvBookPages")
                  .def(constructor<>())
                  .def("AddPara", &MvBookPages::AddPara)];
}
