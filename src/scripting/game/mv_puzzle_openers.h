#pragma once
// The script openers of the puzzles: each lays its puzzle over the running
// level and returns at once; the puzzle reports later through the level's
// custom data. Registered in mv_bind_puzzles.cpp.
//
// Every opener checks what a script may pass as nil, its record and its
// pictures before it makes anything, and throws std::runtime_error (or the
// resource manager's error), which the script host turns into a script
// error: a bad call leaves the level as it was.

#include <memory>
#include <string>

class MvGameObject;
class MvPuzzleHost;
class XeLevelPlayData;

// The puzzle host over a level that reaches its services; a nil level
// throws naming the function.
std::shared_ptr<MvPuzzleHost> PuzzleHostOf(XeLevelPlayData* level, const char* function);

// The code lock over the level, playing against the object's "Answer";
// Bools[key] = true once it is solved.
void AddCnBLockWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key);

// The sliding blocks of slider record index; Bools[key] = true once solved.
// A bad index or a record that cannot be played throws before anything is
// made. The first opening for a profile shows the help box.
void AddSliderWidget(XeLevelPlayData* level, const std::string& key, int index);

// The number lock showing the stage pictures prefix0..prefix(stages - 1);
// Bools[key] = true once the wheels show the code (never while disabled).
void AddNumberLockWidget(XeLevelPlayData* level, const std::string& prefix, int stages,
                         const std::string& key, int code, bool enabled);

// The fifteen puzzle over the level, 3 x 3 with the skip button when the
// object's Bools "EasyMode" is set, shuffled by its Ints "InitialSlides";
// Bools[key] = true once it is solved or skipped.
void AddFifteenPuzzleWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key);
// The electric circuit of circuit record index on the panel picture;
// Bools[key] = true once the current runs through. An index naming no
// record, or a record that cannot make a grid, is logged and opens the
// panel already solved, so that the player is never locked out.
void AddElectricPuzzleWidget(XeLevelPlayData* level, const std::string& key,
                             const std::string& panelImageId, int index);
// The story board over the level, its pictures kept in the object;
// Bools[key] = true once they stand in order (or are skipped).
void AddStoryArrangeWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key);

// The hydraulic panel of the object, with oil in its pipes when oilMode is
// 2; Bools[upperKey] and Bools[lowerKey] = its levers' positions, written
// whenever they settle and on closing.
void AddHydraulicWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& upperKey,
                        const std::string& lowerKey, int oilMode);
// The vault dials over the level, the easy dial while the profile shows
// hints; the shuffle's length is the object's "InitialRevolve"; Bools[key] =
// true once solved.
void AddVaultRevolveWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key);
// The portal meter over the level, filling its fire and water gauges to the
// two readings (percent; drawn within 0..100, printed as given); the name is
// kept, not shown. It writes nothing.
void AddPortalMeterWidget(XeLevelPlayData* level, int fireValue, int waterValue,
                          const std::string& name);
