// The puzzles' script openers, over the level's puzzle host.

#include "scripting/game/mv_puzzle_openers.h"

#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_puzzle_data.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "puzzles/boards/mv_fifteen_puzzle.h"
#include "puzzles/boards/mv_seq_puzzle.h"
#include "puzzles/boards/mv_slider_puzzle.h"
#include "puzzles/contraptions/mv_circuit_puzzle.h"
#include "puzzles/boards/mv_story_arrange_widget.h"
#include "puzzles/contraptions/mv_cnb_widget.h"
#include "puzzles/contraptions/mv_hydraulic_panel.h"
#include "puzzles/contraptions/mv_level_puzzle_host.h"
#include "puzzles/contraptions/mv_numlock_puzzle.h"
#include "puzzles/contraptions/mv_pressure_controller.h"
#include "puzzles/contraptions/mv_vault_revolve.h"
#include "puzzles/contraptions/mv_winding_puzzle.h"
#include "puzzles/boards/mv_card_puzzle.h"
#include "puzzles/boards/mv_mobo_widget.h"
#include "puzzles/contraptions/mv_safe_slider.h"
#include "puzzles/contraptions/mv_slider_panel.h"
#include "puzzles/contraptions/mv_portal_meter_widget.h"
#include "puzzles/boards/mv_riddle_dlg.h"
#include "puzzles/boards/mv_arcade_widget.h"
#include "puzzles/boards/mv_pwd_puzzle.h"
#include "puzzles/boards/mv_question_answer.h"
#include "puzzles/boards/mv_jigsaw.h"
#include "puzzles/boards/mv_battle_widget.h"

#include <stdexcept>

std::shared_ptr<MvPuzzleHost> PuzzleHostOf(XeLevelPlayData* level, const char* function)
{
    if (!level || !level->mGobj)
        throw std::runtime_error(std::string(function) + "(): no level");
    return std::make_shared<MvLevelPuzzleHost>(*level);
}

void AddCnBLockWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddCnBLockWidget");
    if (!object)
        throw std::runtime_error("AddCnBLockWidget(): no object");
    MvCnBWidget::OpenOver(std::move(host), object, key);
}

void AddSliderWidget(XeLevelPlayData* level, const std::string& key, int index)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddSliderWidget");
    MvSliderPuzzle::OpenOver(std::move(host), index, key,
                             MvSliderLayoutOf(level->mGobj->LevelData().Sliders(), index));
}

void AddNumberLockWidget(XeLevelPlayData* level, const std::string& prefix, int stages,
                         const std::string& key, int code, bool enabled)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddNumberLockWidget");
    MvNumlockPuzzle::OpenOver(std::move(host), prefix, stages, key, code, enabled);
}

void AddFifteenPuzzleWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddFifteenPuzzleWidget");
    if (!object)
        throw std::runtime_error("AddFifteenPuzzleWidget(): no object");
    MvFifteenPuzzle::OpenOver(std::move(host), object, key);
}

void AddElectricPuzzleWidget(XeLevelPlayData* level, const std::string& key,
                             const std::string& panelImageId, int index)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddElectricPuzzleWidget");
    MvCircuitInfo record;
    const bool found = level->mGobj->LevelData().GetCircuitInfo(index, record);
    MvCircuitPuzzle::OpenOver(std::move(host), key, panelImageId, index, found ? &record : nullptr);
}

void AddStoryArrangeWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddStoryArrangeWidget");
    if (!object)
        throw std::runtime_error("AddStoryArrangeWidget(): no object");
    MvStoryArrangeWidget::OpenOver(std::move(host), object, key);
}

void AddHydraulicWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& upperKey,
                        const std::string& lowerKey, int oilMode)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddHydraulicWidget");
    if (!object)
        throw std::runtime_error("AddHydraulicWidget(): no object");
    MvHydraulicPanel::OpenOver(std::move(host), object, upperKey, lowerKey, oilMode);
}

void AddVaultRevolveWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddVaultRevolveWidget");
    if (!object)
        throw std::runtime_error("AddVaultRevolveWidget(): no object");
    MvVaultRevolve::OpenOver(std::move(host), object, key);
}

void AddWindingPuzzleWidget(XeLevelPlayData* level, const std::string& key,
                            const std::string& target)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddWindingPuzzleWidget");
    MvWindingPuzzle::OpenOver(std::move(host), key, target);
}

void AddSequenceWidget(XeLevelPlayData* level, const std::string& key, int index)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddSequenceWidget");
    MvSeqPuzzle::OpenOver(std::move(host), key, index,
                          level->mGobj->LevelData().GetSequenceInfo(index));
}

void AddMemoryWidget(XeLevelPlayData* level, const std::string& key)
{
    MvCardPuzzle::OpenOver(PuzzleHostOf(level, "AddMemoryWidget"), key);
}

void AddMoboWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddMoboWidget");
    if (!object)
        throw std::runtime_error("AddMoboWidget(): no object");
    MvMoboWidget::OpenOver(std::move(host), object, key);
}

void AddPressureControllerWidget(XeLevelPlayData* level, const std::string& successKey,
                                 const std::string& failKey, bool blocked)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddPressureControllerWidget");
    MvPressureController::OpenOver(std::move(host), successKey, failKey, blocked);
}

void AddSafeSliderWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddSafeSliderWidget");
    if (!object)
        throw std::runtime_error("AddSafeSliderWidget(): no object");
    MvSafeSlider::OpenOver(std::move(host), object, key);
}

void AddSliderPanelWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddSliderPanelWidget");
    if (!object)
        throw std::runtime_error("AddSliderPanelWidget(): no object");
    MvSliderPanel::OpenOver(std::move(host), object, key);
}

void AddPortalMeterWidget(XeLevelPlayData* level, int fireValue, int waterValue,
                          const std::string& name)
{
    MvPortalMeterWidget::OpenOver(PuzzleHostOf(level, "AddPortalMeterWidget"), fireValue,
                                  waterValue, name);
}

void AddRiddleWidget(XeLevelPlayData* level, const std::string& key, const std::string&,
                     int index)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddRiddleWidget");
    MvRiddleInfo record;
    const bool found = level->mGobj->LevelData().GetRiddleInfo(index, record);
    MvRiddleDlg::OpenOver(std::move(host), key, found ? &record : nullptr);
}

void AddArcadeWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddArcadeWidget");
    if (!object)
        throw std::runtime_error("AddArcadeWidget(): no object");
    const std::vector<MvArcadeInfo>& mazes = level->mGobj->LevelData().Arcades();
    MvArcadeWidget::OpenOver(std::move(host), object, key, mazes.empty() ? nullptr : &mazes[0]);
}

void AddPasswordPuzzleWidget(XeLevelPlayData* level, const std::string& key, int index)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddPasswordPuzzleWidget");
    MvPwdPuzzle::OpenOver(std::move(host), key, index,
                          level->mGobj->LevelData().GetPasswordInfo(index));
}

void AddAnswerWidget(XeLevelPlayData* level, const std::string& key, const std::string& answer,
                     const std::string& question)
{
    MvQuestionAnswer::OpenOver(PuzzleHostOf(level, "AddAnswerWidget"), key, answer, question);
}

void AddJigsawWidget(XeLevelPlayData* level, const std::string& key, int index)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddJigsawWidget");
    MvJigsaw::OpenOver(std::move(host), index, key,
                       level->mGobj->LevelData().GetJigsawInfo(index));
}

void AddBattleWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, "AddBattleWidget");
    if (!object)
        throw std::runtime_error("AddBattleWidget(): no object");
    MvBattleWidget::OpenOver(std::move(host), object, key);
}
