// The puzzles' script openers, one entry each, grouped by how the puzzle
// lives over the level; a puzzle that arrives adds its line here and its
// opener in mv_puzzle_openers.cpp.

#include "level/xe_game_object.h"
#include "level/xe_level_play_data.h"
#include "scripting/game/mv_lua.h"
#include "scripting/game/mv_puzzle_openers.h"
#include "scripting/game/mv_script_classes.h"
#include "scripting/xe_lua_include.h"

void RegisterPuzzleFunctions(lua_State* L)
{
    using namespace luabind;
    module(L)[ // Object-bound panels: each keeps its object until it closes, so
               // it must be one of the level's own.
        def("AddCnBLockWidget", &AddCnBLockWidget, XeEngineOwned(_2)),
        def("AddFifteenPuzzleWidget", &AddFifteenPuzzleWidget, XeEngineOwned(_2)),
        def("AddStoryArrangeWidget", &AddStoryArrangeWidget, XeEngineOwned(_2)),
        def("AddHydraulicWidget", &AddHydraulicWidget, XeEngineOwned(_2)),
        def("AddVaultRevolveWidget", &AddVaultRevolveWidget, XeEngineOwned(_2)),
        def("AddMoboWidget", &AddMoboWidget, XeEngineOwned(_2)),
        def("AddSafeSliderWidget", &AddSafeSliderWidget, XeEngineOwned(_2)),
        def("AddSliderPanelWidget", &AddSliderPanelWidget, XeEngineOwned(_2)),
        def("AddArcadeWidget", &AddArcadeWidget, XeEngineOwned(_2)),
        def("AddBattleWidget", &AddBattleWidget, XeEngineOwned(_2)),
        // Data dialogs.
        def("AddSliderWidget", &AddSliderWidget),
        def("AddMemoryWidget", &AddMemoryWidget),
        def("AddPressureControllerWidget", &AddPressureControllerWidget),
        def("AddWindingPuzzleWidget", &AddWindingPuzzleWidget),
        def("AddSequenceWidget", &AddSequenceWidget),
        def("AddPasswordPuzzleWidget", &AddPasswordPuzzleWidget),
        def("AddAnswerWidget", &AddAnswerWidget),
        def("AddJigsawWidget", &AddJigsawWidget),
        // Animated panels.
        def("AddNumberLockWidget", &AddNumberLockWidget),
        def("AddElectricPuzzleWidget", &AddElectricPuzzleWidget),
        // Script-opened panels without an object.
        def("AddPortalMeterWidget", &AddPortalMeterWidget),
        def("AddRiddleWidget", &AddRiddleWidget)];
}
