// The game's free script functions, in one registration into the global
// table after the classes. Two entries under one name make one overload set,
// chosen by the arguments' types. The game's other builders of the same
// family (the journal, the entry, message and question dialogs) are left
// out on purpose: scripts cannot call them. The widgets keep the object that
// opened them until they close, so it must be one of the level's own.

#include "app/engine/xe_gobj.h"
#include "gamedata/xe_book_data.h"
#include "gamedata/xe_dialog_data.h"
#include "level/xe_game_object.h"
#include "level/xe_level_play_data.h"
#include "scripting/game/mv_lua.h"
#include "scripting/game/mv_openers.h"
#include "scripting/game/mv_script_classes.h"
#include "scripting/xe_lua_include.h"

void RegisterGameFunctions(lua_State* L)
{
    using namespace luabind;
    using ProfileBool = bool (*)(XeGobj*, const std::string&);
    using ProfileSet = void (*)(XeGobj*, const std::string&, const std::string&);
    using DialogRecord = void (*)(XeLevelPlayData*, MvGameObject*, const MvDialogData&, bool);
    using DialogId = void (*)(XeLevelPlayData*, MvGameObject*, const std::string&, bool);
    using BookByName = void (*)(XeLevelPlayData*, MvGameObject*, const std::string&,
                                const std::string&, const std::string&);
    using BookPages = void (*)(XeLevelPlayData*, MvGameObject*, const std::string&,
                               const MvBookPages&, const std::string&);

    module(L)[ // Widgets over the running level.
        def("AddShowWidget", &AddShowWidget, XeEngineOwned(_2)),
        def("AddInfoOverlayWidget", &AddInfoOverlayWidget), def("AddVideoWidget", &AddVideoWidget),
        def("AddDialogWidget", static_cast<DialogRecord>(&AddDialogWidget), XeEngineOwned(_2)),
        def("AddDialogWidget", static_cast<DialogId>(&AddDialogWidget), XeEngineOwned(_2)),
        def("MakeFrameWidget", &MakeFrameWidget, XeEngineOwned(_2)),
        def("AddBookWidget", static_cast<BookByName>(&AddBookWidget), XeEngineOwned(_2)),
        def("AddBookWidget", static_cast<BookPages>(&AddBookWidget), XeEngineOwned(_2)),
        def("AddInfoWidget", &AddInfoWidget, XeEngineOwned(_2)),
        // A message over everything, answered through the application.
        def("MakeInfoDlg", &MakeInfoDlg),
        // A scene object's particle colours.
        def("ChangeParticleSystemColor", &ChangeParticleSystemColor),
        // The current player's profile.
        def("GetCurrentProfileDataBool", static_cast<ProfileBool>(&GetCurrentProfileDataBool)),
        def("SetCurrentProfileData", static_cast<ProfileSet>(&SetCurrentProfileData))];
}
