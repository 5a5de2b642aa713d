#pragma once
// Loaders of the puzzle data files. Each appends one record per puzzle to the
// table it is given, in file order (jigsaws and slider puzzles: one file per
// puzzle, in byte order of the file names). A required field that is missing
// throws the loader's message, "Tag [<field>] not found"; the records added
// before it stay. A record its puzzle cannot play (the checks of
// xe_puzzle_data.h) throws too, naming its number in the table and the file.

#include "gamedata/xe_puzzle_data.h"

#include <tinyxml.h>

#include <string>
#include <vector>

// Largest "SeqSize" and "MatrixSize" count accepted: far beyond any real
// puzzle, small enough that a typing slip cannot exhaust memory.
constexpr int kMaxPuzzleCount = 1000;
// The arcade puzzle plays on this grid, so a maze must cover it.
constexpr int kArcadeMinRows = 13;
constexpr int kArcadeMinCols = 18;

void LoadSequences(const std::string& path, std::vector<MvSequenceInfo>& sequences);
void LoadRiddles(const std::string& path, std::vector<MvRiddleInfo>& riddles);
void LoadPasswordPuzzles(const std::string& path, std::vector<MvPasswordInfo>& passwords);
void LoadCircuitPuzzles(const std::string& path, std::vector<MvCircuitInfo>& circuits);
void LoadArcadePuzzles(const std::string& path, std::vector<MvArcadeInfo>& mazes);

// Folder scans for files whose names contain "jigsaw_pcs" and "slider_puzzle".
void LoadJigsaws(const std::string& separator, const std::string& folder,
                 std::vector<MvJigsawInfo>& jigsaws);
void LoadSliderPuzzleData(const std::string& separator, const std::string& folder,
                          std::vector<MvSliderPuzzleInfo>& sliders);
// One file each; a file without a single piece or slider adds no record.
void MvLoadJigsawFromXml(const std::string& path, std::vector<MvJigsawInfo>& jigsaws);
void MvLoadSliderDataFromXml(const std::string& path, std::vector<MvSliderPuzzleInfo>& sliders);

// Reads the slider element called name under parent into slider. "mId" and
// "mDir" are optional and keep slider's values when missing; 1 when the
// element or either rectangle ("mRect", "mTarget") is missing or incomplete,
// else 2.
int MvSliderFromXml(const TiXmlNode* parent, const std::string& name, MvSliderEntry& slider);
