// The puzzles' script openers, over the level's puzzle host.

#include "scripting/game/mv_puzzle_openers.h"

#include "app/core/xe_log.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_puzzle_data.h"
#include "level/xe_game_object.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "puzzles/boards/mv_arcade_widget.h"
#include "puzzles/boards/mv_battle_widget.h"
#include "puzzles/boards/mv_card_puzzle.h"
#include "puzzles/boards/mv_fifteen_puzzle.h"
#include "puzzles/boards/mv_jigsaw.h"
#include "puzzles/boards/mv_mobo_widget.h"
#include "puzzles/boards/mv_pwd_puzzle.h"
#include "puzzles/boards/mv_question_answer.h"
#include "puzzles/boards/mv_riddle_dlg.h"
#include "puzzles/boards/mv_seq_puzzle.h"
#include "puzzles/boards/mv_slider_puzzle.h"
#include "puzzles/boards/mv_story_arrange_widget.h"
#include "puzzles/contraptions/mv_circuit_puzzle.h"
#include "puzzles/contraptions/mv_cnb_widget.h"
#include "puzzles/contraptions/mv_hydraulic_panel.h"
#include "puzzles/contraptions/mv_level_puzzle_host.h"
#include "puzzles/contraptions/mv_numlock_puzzle.h"
#include "puzzles/contraptions/mv_portal_meter_widget.h"
#include "puzzles/contraptions/mv_pressure_controller.h"
#include "puzzles/contraptions/mv_safe_slider.h"
#include "puzzles/contraptions/mv_slider_panel.h"
#include "puzzles/contraptions/mv_vault_revolve.h"
#include "puzzles/contraptions/mv_winding_puzzle.h"

#include <functional>
#include <stdexcept>

namespace
{

// Shown on the level's line when a puzzle cannot open; the log says why.
constexpr const char* kRefusedInfo = "This puzzle cannot be opened; the story goes on without it.";
constexpr int kRefusedInfoUpdates = 300;

// What a refused opening writes so that the story goes on: the puzzle's win.
using SolvedWrite = std::function<void(MvCustomData&)>;

// The key is captured by value, so the write stays valid after the caller's string is gone;
// running it sets data[key] to true.
SolvedWrite SolvedBool(const std::string& key)
{
    return [key](MvCustomData& data) { data.SetVal(key, true); };
}

// Works like SolvedBool but writes an int, so SolvedInt(key, 1) writes 1 under key.
SolvedWrite SolvedInt(const std::string& key, int value)
{
    return [key, value](MvCustomData& data) { data.SetVal(key, value); };
}

// The record an opening uses, as the log names it.
std::string RecordOf(const char* kind, int index, const std::string& file)
{
    // For ("sequence", 4, "seq.xml") this gives "sequence 4 of seq.xml"; an empty file name gives
    // "sequence 4 (the data has no such record)", so a record whose file field is empty reads as
    // missing.
    const std::string record = std::string(kind) + " " + std::to_string(index);
    return file.empty() ? record + " (the data has no such record)" : record + " of " + file;
}

std::string RecordOf(const MvGameObject& object)
{
    // The log names an object-bound puzzle by its object's mName.
    return "the custom data of object '" + object.mName + "'";
}

// Runs the opening. One that the puzzle refuses (a record it cannot play, a
// picture or font that does not exist) would end the game as a script
// error at every try; instead the refusal is logged with the record, the
// level's line says so, and the puzzle's win is written where there is one,
// so that the story never waits on a puzzle that cannot open.
void OpenOrGoOn(XeLevelPlayData& level, const char* function, const std::string& record,
                const SolvedWrite& solved, const std::function<void()>& open)
{
    // Only std::exception is caught here; any other exception still reaches the script host.
    try
    {
        open();
        // A successful opening returns here, so the info line and the win write happen only on a
        // refusal.
        return;
    }
    catch (const std::exception& e)
    {
        // mGobj is not checked here because every caller has already passed PuzzleHostOf, which
        // throws on a null mGobj. The log line ends in "it counts as solved" only when a win will
        // be written.
        level.mGobj->LevelLog().WriteString(
            std::string(function) + "(): " + record + " cannot be opened: " + e.what() +
            (solved ? "; it counts as solved\n" : "; the level goes on\n"));
    }
    // The message is shown even when there is no win to write, so every refusal reaches the
    // player's info line.
    level.ShowInfo(kRefusedInfo, XeLevelPlayData::XE_LPIDM_NORMAL_INFO, kRefusedInfoUpdates);
    // An empty SolvedWrite tests false and writes nothing; when there is a win, its key is written
    // into the level's mCsData.
    if (solved)
        solved(level.mCsData);
}

} // namespace

// Checks the level and its mGobj, then builds a new host around that level on each call.
std::shared_ptr<MvPuzzleHost> PuzzleHostOf(XeLevelPlayData* level, const char* function)
{
    if (!level || !level->mGobj)
        throw std::runtime_error(std::string(function) + "(): no level");
    return std::make_shared<MvLevelPuzzleHost>(*level);
}

namespace
{

// The host of an object-bound puzzle; a nil object throws naming the
// function.
std::shared_ptr<MvPuzzleHost> ObjectPuzzleHostOf(XeLevelPlayData* level, MvGameObject* object,
                                                 const char* function)
{
    // The level is checked before the object, so a call with both nil reports the level; the host
    // built here is dropped if the object check throws.
    std::shared_ptr<MvPuzzleHost> host = PuzzleHostOf(level, function);
    if (!object)
        throw std::runtime_error(std::string(function) + "(): no object");
    return host;
}

} // namespace

void AddCnBLockWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    auto host = ObjectPuzzleHostOf(level, object, "AddCnBLockWidget");
    // The lambda captures by reference and runs once inside OpenOrGoOn, which is where host is
    // moved into the puzzle. The object is already known to be non-null, so RecordOf(*object) can
    // dereference it.
    OpenOrGoOn(*level, "AddCnBLockWidget", RecordOf(*object), SolvedBool(key),
               [&] { MvCnBWidget::OpenOver(std::move(host), object, key); });
}

void AddSliderWidget(XeLevelPlayData* level, const std::string& key, int index)
{
    auto host = PuzzleHostOf(level, "AddSliderWidget");
    // A reference into the level's slider table, read both for the log's record name and by
    // MvSliderLayoutOf.
    const std::vector<MvSliderPuzzleInfo>& table = level->mGobj->LevelData().Sliders();
    // This bounds check only affects the log name: index -1, or index 5 in a five-entry table,
    // names no file, while the raw index still goes to the puzzle and any refusal is then caught.
    const bool found = index >= 0 && size_t(index) < table.size();
    OpenOrGoOn(
        *level, "AddSliderWidget",
        RecordOf("slider puzzle", index, found ? table[size_t(index)].mFile : ""), SolvedBool(key),
        [&]
        { MvSliderPuzzle::OpenOver(std::move(host), index, key, MvSliderLayoutOf(table, index)); });
}

void AddNumberLockWidget(XeLevelPlayData* level, const std::string& prefix, int stages,
                         const std::string& key, int code, bool enabled)
{
    auto host = PuzzleHostOf(level, "AddNumberLockWidget");
    // With the lock disabled, no win is written on a refusal. The record text comes from the
    // picture prefix, so prefix "lock" gives "the pictures lock0..".
    OpenOrGoOn(*level, "AddNumberLockWidget", "the pictures " + prefix + "0..",
               enabled ? SolvedBool(key) : SolvedWrite(),
               [&]
               { MvNumlockPuzzle::OpenOver(std::move(host), prefix, stages, key, code, enabled); });
}

void AddFifteenPuzzleWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    auto host = ObjectPuzzleHostOf(level, object, "AddFifteenPuzzleWidget");
    // Follows the same pattern as the other object-bound openers: the checks run first, and a
    // refusal sets key to true.
    OpenOrGoOn(*level, "AddFifteenPuzzleWidget", RecordOf(*object), SolvedBool(key),
               [&] { MvFifteenPuzzle::OpenOver(std::move(host), object, key); });
}

void AddElectricPuzzleWidget(XeLevelPlayData* level, const std::string& key,
                             const std::string& panelImageId, int index)
{
    auto host = PuzzleHostOf(level, "AddElectricPuzzleWidget");
    MvCircuitInfo record;
    // A failed lookup passes nullptr instead of the record, and the log names the panel picture
    // rather than a data record.
    const bool found = level->mGobj->LevelData().GetCircuitInfo(index, record);
    OpenOrGoOn(*level, "AddElectricPuzzleWidget", "the panel " + panelImageId, SolvedBool(key),
               [&]
               {
                   MvCircuitPuzzle::OpenOver(std::move(host), key, panelImageId, index,
                                             found ? &record : nullptr);
               });
}

void AddStoryArrangeWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    auto host = ObjectPuzzleHostOf(level, object, "AddStoryArrangeWidget");
    OpenOrGoOn(*level, "AddStoryArrangeWidget", RecordOf(*object), SolvedBool(key),
               [&] { MvStoryArrangeWidget::OpenOver(std::move(host), object, key); });
}

void AddHydraulicWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& upperKey,
                        const std::string& lowerKey, int oilMode)
{
    auto host = ObjectPuzzleHostOf(level, object, "AddHydraulicWidget");
    // The panel has two keys and no single win, so a refused panel writes nothing.
    OpenOrGoOn(
        *level, "AddHydraulicWidget", RecordOf(*object), SolvedWrite(),
        [&] { MvHydraulicPanel::OpenOver(std::move(host), object, upperKey, lowerKey, oilMode); });
}

void AddVaultRevolveWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    auto host = ObjectPuzzleHostOf(level, object, "AddVaultRevolveWidget");
    OpenOrGoOn(*level, "AddVaultRevolveWidget", RecordOf(*object), SolvedBool(key),
               [&] { MvVaultRevolve::OpenOver(std::move(host), object, key); });
}

void AddWindingPuzzleWidget(XeLevelPlayData* level, const std::string& key,
                            const std::string& target)
{
    auto host = PuzzleHostOf(level, "AddWindingPuzzleWidget");
    // The log names the winding target in quotes, so target north gives the record text: the
    // target "north".
    OpenOrGoOn(*level, "AddWindingPuzzleWidget", "the target \"" + target + "\"", SolvedBool(key),
               [&] { MvWindingPuzzle::OpenOver(std::move(host), key, target); });
}

void AddSequenceWidget(XeLevelPlayData* level, const std::string& key, int index)
{
    auto host = PuzzleHostOf(level, "AddSequenceWidget");
    // A local copy of the record, so the lambda's reference to it stays valid for the whole call;
    // its mFile decides whether the log calls the record missing.
    const MvSequenceInfo record = level->mGobj->LevelData().GetSequenceInfo(index);
    OpenOrGoOn(*level, "AddSequenceWidget", RecordOf("sequence", index, record.mFile),
               SolvedBool(key),
               [&] { MvSeqPuzzle::OpenOver(std::move(host), key, index, record); });
}

void AddMemoryWidget(XeLevelPlayData* level, const std::string& key)
{
    auto host = PuzzleHostOf(level, "AddMemoryWidget");
    // There is no data record here, so the log names the memory cards.
    OpenOrGoOn(*level, "AddMemoryWidget", "the memory cards", SolvedBool(key),
               [&] { MvCardPuzzle::OpenOver(std::move(host), key); });
}

void AddMoboWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    auto host = ObjectPuzzleHostOf(level, object, "AddMoboWidget");
    OpenOrGoOn(*level, "AddMoboWidget", RecordOf(*object), SolvedBool(key),
               [&] { MvMoboWidget::OpenOver(std::move(host), object, key); });
}

void AddPressureControllerWidget(XeLevelPlayData* level, const std::string& successKey,
                                 const std::string& failKey, bool blocked)
{
    auto host = PuzzleHostOf(level, "AddPressureControllerWidget");
    // A blocked controller writes no win on a refusal; otherwise successKey is set to true, and
    // failKey is never written.
    OpenOrGoOn(*level, "AddPressureControllerWidget", "the pressure gauge",
               blocked ? SolvedWrite() : SolvedBool(successKey),
               [&]
               { MvPressureController::OpenOver(std::move(host), successKey, failKey, blocked); });
}

void AddSafeSliderWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    auto host = ObjectPuzzleHostOf(level, object, "AddSafeSliderWidget");
    OpenOrGoOn(*level, "AddSafeSliderWidget", RecordOf(*object), SolvedBool(key),
               [&] { MvSafeSlider::OpenOver(std::move(host), object, key); });
}

void AddSliderPanelWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    auto host = ObjectPuzzleHostOf(level, object, "AddSliderPanelWidget");
    OpenOrGoOn(*level, "AddSliderPanelWidget", RecordOf(*object), SolvedBool(key),
               [&] { MvSliderPanel::OpenOver(std::move(host), object, key); });
}

void AddPortalMeterWidget(XeLevelPlayData* level, int fireValue, int waterValue,
                          const std::string& name)
{
    auto host = PuzzleHostOf(level, "AddPortalMeterWidget");
    // The meter has no key, so a refused meter only logs the refusal and shows the message.
    OpenOrGoOn(*level, "AddPortalMeterWidget", "the portal meter '" + name + "'", SolvedWrite(),
               [&]
               { MvPortalMeterWidget::OpenOver(std::move(host), fireValue, waterValue, name); });
}

void AddRiddleWidget(XeLevelPlayData* level, const std::string& key, const std::string&, int index)
{
    auto host = PuzzleHostOf(level, "AddRiddleWidget");
    MvRiddleInfo record;
    // On a failed lookup, the record stays default-made and the puzzle receives nullptr, while the
    // log still reads record.mFile.
    const bool found = level->mGobj->LevelData().GetRiddleInfo(index, record);
    // A riddle's win is written as the int 1 under key, not as a bool.
    OpenOrGoOn(*level, "AddRiddleWidget", RecordOf("riddle", index, record.mFile),
               SolvedInt(key, 1),
               [&] { MvRiddleDlg::OpenOver(std::move(host), key, found ? &record : nullptr); });
}

void AddArcadeWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    auto host = ObjectPuzzleHostOf(level, object, "AddArcadeWidget");
    // Only the first maze is used, and with no mazes the widget receives nullptr.
    const std::vector<MvArcadeInfo>& mazes = level->mGobj->LevelData().Arcades();
    // The arcade's win is written as the int MvArcadeWidget::kWon.
    OpenOrGoOn(*level, "AddArcadeWidget", "the arcade maze", SolvedInt(key, MvArcadeWidget::kWon),
               [&] {
                   MvArcadeWidget::OpenOver(std::move(host), object, key,
                                            mazes.empty() ? nullptr : &mazes[0]);
               });
}

void AddPasswordPuzzleWidget(XeLevelPlayData* level, const std::string& key, int index)
{
    auto host = PuzzleHostOf(level, "AddPasswordPuzzleWidget");
    // The record is copied as in the sequence opener, and an empty mFile makes the log call it
    // missing.
    const MvPasswordInfo record = level->mGobj->LevelData().GetPasswordInfo(index);
    OpenOrGoOn(*level, "AddPasswordPuzzleWidget", RecordOf("password", index, record.mFile),
               SolvedBool(key),
               [&] { MvPwdPuzzle::OpenOver(std::move(host), key, index, record); });
}

void AddAnswerWidget(XeLevelPlayData* level, const std::string& key, const std::string& answer,
                     const std::string& question)
{
    auto host = PuzzleHostOf(level, "AddAnswerWidget");
    // The log names this puzzle by its question text in quotes.
    OpenOrGoOn(*level, "AddAnswerWidget", "the question \"" + question + "\"", SolvedBool(key),
               [&] { MvQuestionAnswer::OpenOver(std::move(host), key, answer, question); });
}

void AddJigsawWidget(XeLevelPlayData* level, const std::string& key, int index)
{
    auto host = PuzzleHostOf(level, "AddJigsawWidget");
    // Follows the same copy-and-name pattern as the sequence and password openers.
    const MvJigsawInfo record = level->mGobj->LevelData().GetJigsawInfo(index);
    OpenOrGoOn(*level, "AddJigsawWidget", RecordOf("jigsaw", index, record.mFile), SolvedBool(key),
               [&] { MvJigsaw::OpenOver(std::move(host), index, key, record); });
}

void AddBattleWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    auto host = ObjectPuzzleHostOf(level, object, "AddBattleWidget");
    // The battle writes no win on a refusal even though it has a key, so the level only logs the
    // refusal and shows the message.
    OpenOrGoOn(*level, "AddBattleWidget", RecordOf(*object), SolvedWrite(),
               [&] { MvBattleWidget::OpenOver(std::move(host), object, key); });
}
