#pragma once
// The game's script classes whose objects pass where a scene object is
// taken: a script may make either, and neither may be kept by the engine
// (xe_script_owned.h). Included by every registration that uses
// XeEngineOwned on a scene object.

#include "gamedata/xe_morvessa_object.h"
#include "level/xe_game_object.h"
#include "scripting/xe_script_owned.h"

template <> struct XeScriptClasses<MorvessaObject>
{
    using type = XeTypeList<MorvessaObject, MvGameObject>;
};
