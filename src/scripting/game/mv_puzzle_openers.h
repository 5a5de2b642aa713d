#pragma once
// The script openers of the puzzles: each lays its puzzle over the running
// level and returns at once; the puzzle reports later through the level's
// custom data. Registered in mv_bind_puzzles.cpp.
//
// A nil level (or object, for the object-bound puzzles) throws
// std::runtime_error, which the script host turns into a script error. Once
// past that, a puzzle that refuses to open (a record it cannot play, a
// picture or font that does not exist; the puzzle checks these before it
// makes anything) does not end the game: the refusal is logged naming the
// record and its data file (or the object), the level's information line
// tells the player, and the puzzle's win (below, "once solved") is written,
// so that the story goes on. The hydraulic panel, the portal meter and the
// battle have no single win and write nothing; a disabled number lock or a
// blocked pressure gauge neither.

#include <memory>
#include <string>

class MvGameObject;
class MvPuzzleHost;
class XeLevelPlayData;

// The puzzle host over a level that reaches its services; a nil level
// throws naming the function.
std::shared_ptr<MvPuzzleHost> PuzzleHostOf(XeLevelPlayData* level, const char* function);

// The code lock over the level, playing against the object's "Answer";
// Bools[key] = true once it is solved. An answer the keypad cannot enter
// (not three digits 1..9) is refused.
void AddCnBLockWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key);

// The sliding blocks of slider record index; Bools[key] = true once solved.
// A bad index or a record that cannot be played is refused before anything is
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
// The winding machine, its target the order of buttons in the text ("3012");
// Bools[key] = true once the buttons are pressed in that order. The cursor
// is left as it is. An empty target, or one with characters other than 0
// to 3, is logged (the first counts as wound once the panel opens).
void AddWindingPuzzleWidget(XeLevelPlayData* level, const std::string& key,
                            const std::string& target);

// The rune sequence of sequence record index; Bools[key] = true once every
// slot shows its solution rune. A bad index (read as an empty record), a
// record whose lists differ in length or whose rune sheet is unknown is refused
// before anything is made.
void AddSequenceWidget(XeLevelPlayData* level, const std::string& key, int index);
// The memory cards over the level, dealt anew at every opening; Bools[key] =
// true once every pair is found. A face sheet too small for the pairs is refused
// before anything is made.
void AddMemoryWidget(XeLevelPlayData* level, const std::string& key);
// The logic-gate board of the object, its gates kept in the object;
// Bools[key] = whether NOT, AND, OR, NOT stand in the slots (or a test
// passed) at every close, and the object's Bools "ReturnMobo" = true.
void AddMoboWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key);
// The pressure gauge over the level; Bools[successKey] = true once its
// needle is held through the countdown, Bools[failKey] = true once it left
// the safe zone. Blocked, it never writes. The cursor is left as it is.
void AddPressureControllerWidget(XeLevelPlayData* level, const std::string& successKey,
                                 const std::string& failKey, bool blocked);
// The wall safe's bolts over the level; Bools[key] = true once all six are
// set and the panel has faded out. Every opening starts unset.
void AddSafeSliderWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key);
// The slider panel of the object (its "Count" sliders, pictures, targets,
// tolerance and kept positions in its custom data); Bools[key] = true as
// soon as every slider stands in range. A target beyond its slider's reach
// is refused.
void AddSliderPanelWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key);
// The portal meter over the level, filling its fire and water gauges to the
// two readings (percent; drawn within 0..100, printed as given); the name is
// kept, not shown. It writes nothing.
void AddPortalMeterWidget(XeLevelPlayData* level, int fireValue, int waterValue,
                          const std::string& name);
// The riddle of riddle record index near the bottom of the level; Ints[key]
// = 1 when the right response was chosen, -1 otherwise, at every close. The
// string is not used. An index the data lacks is refused.
void AddRiddleWidget(XeLevelPlayData* level, const std::string& key, const std::string& unused,
                     int index);
// The ball-maze arcade of the object, on the data tables' first arcade
// maze (refused when there is none, it does not cover 13 x 18 or its ball
// can never reach the exit). With the
// object's Bools "ShowBall" it plays, keeps the ball's cell and its state
// in the object, and at every close sets Ints[key] = 0 playing, 1 failed,
// 2 won; without it the level's info line tells what is missing.
void AddArcadeWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key);
// The password grid of password record index; Bools[key] = true once the
// picks, one per row, spell the record's password. A bad index (read as an
// empty record) or a missing picture or font is refused.
void AddPasswordPuzzleWidget(XeLevelPlayData* level, const std::string& key, int index);
// The typed answer over the level: the question, an edit box with the
// keyboard focus and an OK button; Bools[key] = true when the typed text is
// the answer, letter case aside. An empty or wrong answer shows a remark on
// the level's information line. The cursor is left as it is.
void AddAnswerWidget(XeLevelPlayData* level, const std::string& key, const std::string& answer,
                     const std::string& question);
// The jigsaw of jigsaw record index; Bools[key] = true once all 35 pieces
// are placed and the panel has closed. A record short of 35 pieces (a bad
// index reads as an empty one) or a missing picture is refused before anything
// is made. The first opening for a profile shows the help box.
void AddJigsawWidget(XeLevelPlayData* level, const std::string& key, int index);
// The element battle against the object, its music over the level's until
// it closes; the object's Ints "FightNumber" counts the fights (each later
// one easier). Bools "s07_sc01_half_battle", "s07_sc01_player_won" or
// "s07_sc01_orvund_won", "s07_sc01_battle_end" and [key] = whether the
// player won (false written on a loss).
void AddBattleWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key);
