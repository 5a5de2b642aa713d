// The puzzle data loaders. Puzzles of one kind follow each other in the file:
// the first element of the kind's name starts the run, and every element
// after it at that level is taken whatever its name.
//
// Counts read from a file are checked before anything is sized by them, so a
// slip in a data file gives a message instead of exhausting memory or reading
// past the arcade's grid.

#include "gamedata/xe_puzzle_files.h"

#include "gamedata/xe_data_load.h"
#include "gamedata/xe_xml_data.h"

#include <stdexcept>

namespace
{

// Throws the message prefix + "Tag [" + tag + "] not found", for example "LoadArcadePuzzles():
// Failed to load data: Tag [Up] not found". Being noreturn lets callers write a bare if with no
// else.
[[noreturn]] void TagNotFound(const std::string& prefix, const std::string& tag)
{
    throw std::runtime_error(prefix + "Tag [" + tag + "] not found");
}

// The message carries the value it refused, for example prefix + "Tag [SeqSize] out of range: -2".
[[noreturn]] void TagOutOfRange(const std::string& prefix, const std::string& tag, int value)
{
    throw std::runtime_error(prefix + "Tag [" + tag + "] out of range: " + std::to_string(value));
}

// Any result of read_string other than kRead, a missing tag included, throws with the tag's name.
void RequireString(const std::string& prefix, const TiXmlNode* node, const std::string& name,
                   std::string& out)
{
    if (XeXmlData::read_string(name, node, out) != XeXmlData::kRead)
        TagNotFound(prefix, name);
}

// Accepts 0 through kMaxPuzzleCount inclusive. Callers run this before the value sizes a list or
// bounds a loop, so a wild count in a data file stops here with a message.
void RequireCount(const std::string& prefix, const std::string& name, int value)
{
    if (value < 0 || value > kMaxPuzzleCount)
        TagOutOfRange(prefix, name, value);
}

// A record its puzzle could not play (or never solve) is refused here, at
// start-up, naming the file and the record, rather than when the player
// opens it.
void RequirePlayable(const std::string& prefix, const char* kind, size_t number,
                     const std::string& path, const std::string& problem)
{
    // An empty problem means the record is playable. Otherwise the text is, for example, prefix +
    // "sequence 2 in <path> cannot be played: it has no slots". Here number is the index the
    // record would have taken, that is, the table's size before the push.
    if (!problem.empty())
        throw std::runtime_error(prefix + kind + " " + std::to_string(number) + " in " + path +
                                 " cannot be played: " + problem);
}

// --- Sequences ------------------------------------------------------------------

const char kSequencePrefix[] = "LoadSequences(): Failed to load data: ";

// Reads one sequence record. SeqSize is required and range-checked first, then Solution, Initial,
// Fixed and ImageId are each required. The caller sets mFile.
MvSequenceInfo ReadSequence(const TiXmlElement& element)
{
    const std::string prefix = kSequencePrefix;
    int size = 0;
    if (XeXmlData::read_int(&element, "SeqSize", size) != XeXmlData::kRead)
        TagNotFound(prefix, "SeqSize");
    // This check comes before size is handed to parse_ints as the count of each list.
    RequireCount(prefix, "SeqSize", size);
    MvSequenceInfo info;
    std::string text;
    RequireString(prefix, &element, "Solution", text);
    XeXmlData::parse_ints(size, info.mSolution, text);
    RequireString(prefix, &element, "Initial", text);
    XeXmlData::parse_ints(size, info.mInitial, text);
    RequireString(prefix, &element, "Fixed", text);
    XeXmlData::parse_ints(size, info.mFixed, text);
    RequireString(prefix, &element, "ImageId", info.mImageId);
    return info;
}

// --- Riddles --------------------------------------------------------------------

const char kRiddlePrefix[] = "MvDataManager :: LoadRiddles(): Failed to load data: ";

// Reads one riddle. The question, the responses and the win text are converted from UTF-8 to
// Latin-1. Answer is not range-checked here: the loader's MvRiddleProblem does that.
MvRiddleInfo ReadRiddle(const TiXmlElement& element)
{
    const std::string prefix = kRiddlePrefix;
    MvRiddleInfo info;
    std::string text;
    RequireString(prefix, &element, "Question", text);
    info.mQuestion = Utf8ToLatin1(text);
    // Responses are taken in order until the first one that has no value. Anything after that gap
    // is dropped.
    for (const TiXmlNode* response : NumberedChildren(&element, "Response"))
    {
        const char* value = KeyValue(response);
        if (!value)
            break;
        info.mResponses.push_back(Utf8ToLatin1(value));
    }
    // With no response at all, the error names "Response0", the first one expected.
    if (info.mResponses.empty())
        TagNotFound(prefix, "Response0");
    if (XeXmlData::read_int(&element, "Answer", info.mAnswer) != XeXmlData::kRead)
        TagNotFound(prefix, "Answer");
    RequireString(prefix, &element, "WinText", text);
    info.mWinText = Utf8ToLatin1(text);
    // Ignore must be present even when it is false.
    if (XeXmlData::read_bool(&element, "Ignore", info.mIgnore) != XeXmlData::kRead)
        TagNotFound(prefix, "Ignore");
    return info;
}

// --- Passwords ------------------------------------------------------------------

const char kPasswordPrefix[] = "MvDataManager :: LoadPasswordPuzzles(): Failed to load data: ";

// MatrixSize holds two numbers, rows then columns. For "3 5", Row0, Row1 and Row2 are each
// required, and ExtraRow holds the password.
MvPasswordInfo ReadPassword(const TiXmlElement& element)
{
    const std::string prefix = kPasswordPrefix;
    std::string text;
    RequireString(prefix, &element, "MatrixSize", text);
    std::vector<int> size;
    XeXmlData::parse_ints(2, size, text);
    // Both numbers are checked before rows bounds the loop below, so an absurd size gives a
    // message instead of a long run of reads.
    RequireCount(prefix, "MatrixSize", size[0]);
    RequireCount(prefix, "MatrixSize", size[1]);
    MvPasswordInfo info;
    info.mRows = size[0];
    info.mColumns = size[1];
    for (int row = 0; row < info.mRows; ++row)
    {
        RequireString(prefix, &element, "Row" + std::to_string(row), text);
        info.mRowTexts.push_back(text);
    }
    RequireString(prefix, &element, "ExtraRow", info.mExtraRow);
    return info;
}

// --- Arcade -----------------------------------------------------------------------

const char kArcadePrefix[] = "LoadArcadePuzzles(): Failed to load data: ";

// The side's open flag: 1 when its "Value" is 0.
unsigned char ReadSide(const TiXmlElement& cell, const char* side)
{
    // The wall's Value attribute of 0 means open (flag 1), and any other number means a wall (flag
    // 0). For example, Up Value="0" gives mUp = 1. A missing side element or Value attribute
    // throws with the side's name.
    const TiXmlElement* element = cell.FirstChildElement(side);
    int value = 0;
    if (!element || !ReadDecimalAttribute(*element, "Value", value))
        TagNotFound(kArcadePrefix, side);
    return value == 0 ? 1 : 0;
}

// Reads one maze. The rows and cols attributes are required and must meet the arcade's minimum.
// Only the four open flags of each cell are set; the rectangle stays 0 for the arcade to fill.
MvArcadeInfo ReadMaze(const TiXmlElement& maze)
{
    MvArcadeInfo info;
    if (!ReadDecimalAttribute(maze, "rows", info.mRows))
        TagNotFound(kArcadePrefix, "rows");
    if (!ReadDecimalAttribute(maze, "cols", info.mCols))
        TagNotFound(kArcadePrefix, "cols");
    if (info.mRows < kArcadeMinRows || info.mCols < kArcadeMinCols)
        throw std::runtime_error(std::string(kArcadePrefix) + "Tag [" + maze.Value() +
                                 "] too small: " + std::to_string(info.mRows) + " x " +
                                 std::to_string(info.mCols) + ", at least " +
                                 std::to_string(kArcadeMinRows) + " x " +
                                 std::to_string(kArcadeMinCols) + " needed");
    // Cells are taken one by one as the rows fill, so the size attributes
    // alone never decide how much is allocated.
    const TiXmlElement* cell = maze.FirstChildElement("Cell");
    // Cells are consumed in row-major order from successive Cell elements. A maze that claims 50 x
    // 50 cells but holds only 4 fails at the fifth cell. Cell elements beyond rows * cols are
    // ignored.
    for (int row = 0; row < info.mRows; ++row)
    {
        info.mCells.emplace_back();
        for (int col = 0; col < info.mCols; ++col)
        {
            if (!cell)
                TagNotFound(kArcadePrefix, "Cell");
            MvArcadeCell flags;
            flags.mUp = ReadSide(*cell, "Up");
            flags.mLeft = ReadSide(*cell, "Left");
            flags.mDown = ReadSide(*cell, "Down");
            flags.mRight = ReadSide(*cell, "Right");
            info.mCells.back().push_back(flags);
            cell = cell->NextSiblingElement("Cell");
        }
    }
    return info;
}

// --- Circuits -----------------------------------------------------------------------

bool ReadCircuit(const TiXmlElement& element, MvCircuitInfo& out)
{
    // All five attributes must read as decimals. Otherwise the result is false and out is left
    // untouched. The id is required but not kept.
    int id = 0;
    MvCircuitInfo info;
    if (!ReadDecimalAttribute(element, "id", id) ||
        !ReadDecimalAttribute(element, "Start", info.mStart) ||
        !ReadDecimalAttribute(element, "End", info.mEnd) ||
        !ReadDecimalAttribute(element, "Breakers", info.mBreakers) ||
        !ReadDecimalAttribute(element, "Size", info.mSize))
        return false;
    out = info;
    return true;
}

// --- Jigsaws and sliders ----------------------------------------------------------

const char kJigsawPrefix[] = "MvDataManager :: MvLoadJigsawFromXml(): ";
const char kSliderPrefix[] = "MvDataManager :: MvLoadSliderDataFromXml(): ";

// Passes the four values to the FRect constructor in the order they were read.
FrameworkX::FRect ToFRect(const float r[4])
{
    return FrameworkX::FRect(r[0], r[1], r[2], r[3]);
}

} // namespace

// Appends to sequences without clearing it. The first failing record throws, and the records
// already appended stay. A root with no Sequence element adds nothing and raises no error.
void LoadSequences(const std::string& path, std::vector<MvSequenceInfo>& sequences)
{
    const std::unique_ptr<TiXmlDocument> document = LoadXml(kSequencePrefix, path);
    const TiXmlElement* root = document->FirstChildElement("SequencePuzzleData");
    if (!root)
        TagNotFound(kSequencePrefix, "SequencePuzzleData");
    for (const TiXmlElement* element = root->FirstChildElement("Sequence"); element;
         element = element->NextSiblingElement())
    {
        MvSequenceInfo info = ReadSequence(*element);
        info.mFile = path;
        RequirePlayable(kSequencePrefix, "sequence", sequences.size(), path,
                        MvSequenceProblem(info));
        sequences.push_back(std::move(info));
    }
}

// Unlike the other loaders, this one throws when the root holds no Riddle element at all.
void LoadRiddles(const std::string& path, std::vector<MvRiddleInfo>& riddles)
{
    TiXmlDocument document;
    LoadDataFile(document, path);
    const TiXmlElement* root = document.FirstChildElement("RiddleData");
    if (!root)
        TagNotFound(kRiddlePrefix, "RiddleData");
    const TiXmlElement* first = root->FirstChildElement("Riddle");
    if (!first)
        TagNotFound(kRiddlePrefix, "Riddle");
    for (const TiXmlElement* element = first; element; element = element->NextSiblingElement())
    {
        MvRiddleInfo info = ReadRiddle(*element);
        info.mFile = path;
        RequirePlayable(kRiddlePrefix, "riddle", riddles.size(), path, MvRiddleProblem(info));
        riddles.push_back(std::move(info));
    }
}

void LoadPasswordPuzzles(const std::string& path, std::vector<MvPasswordInfo>& passwords)
{
    const std::unique_ptr<TiXmlDocument> document = LoadXml(kPasswordPrefix, path);
    const TiXmlElement* root = document->FirstChildElement("PasswordPuzzleData");
    if (!root)
        TagNotFound(kPasswordPrefix, "PasswordPuzzleData");
    for (const TiXmlElement* element = root->FirstChildElement("PasswordPuzzle"); element;
         element = element->NextSiblingElement())
    {
        MvPasswordInfo info = ReadPassword(*element);
        info.mFile = path;
        RequirePlayable(kPasswordPrefix, "password", passwords.size(), path,
                        MvPasswordProblem(info));
        passwords.push_back(std::move(info));
    }
}

// A circuit with a missing or unreadable attribute is skipped without a message, so the later
// circuits take lower indices. Only this loader's prefix names the path.
void LoadCircuitPuzzles(const std::string& path, std::vector<MvCircuitInfo>& circuits)
{
    TiXmlDocument document;
    LoadDataFile(document, path);
    const TiXmlElement* root = document.FirstChildElement("CircuitPuzzleData");
    if (!root)
        TagNotFound("LoadCircuitPuzzles(): Failed to load data from: " + path + ": ",
                    "CircuitPuzzleData");
    for (const TiXmlElement* element = root->FirstChildElement("Circuit"); element;
         element = element->NextSiblingElement())
    {
        MvCircuitInfo info;
        if (ReadCircuit(*element, info))
            circuits.push_back(info);
    }
}

// Mazes get no playability check beyond what ReadMaze throws. An error there ends the load, and
// the mazes already appended stay.
void LoadArcadePuzzles(const std::string& path, std::vector<MvArcadeInfo>& mazes)
{
    const std::unique_ptr<TiXmlDocument> document = LoadXml(kArcadePrefix, path);
    const TiXmlElement* root = document->FirstChildElement("PuzzleArcadeData");
    if (!root)
        TagNotFound(kArcadePrefix, "PuzzleArcadeData");
    for (const TiXmlElement* element = root->FirstChildElement("PUZZLEWALLS"); element;
         element = element->NextSiblingElement())
        mazes.push_back(ReadMaze(*element));
}

// The parameters come in the order separator, folder, while ScanDataFolder takes folder first.
// Each path it hands back is loaded by MvLoadJigsawFromXml into jigsaws.
void LoadJigsaws(const std::string& separator, const std::string& folder,
                 std::vector<MvJigsawInfo>& jigsaws)
{
    ScanDataFolder(folder, separator, "jigsaw_pcs",
                   "MvDataManager :: LoadJigsaws(): ", "No Jigsaw puzzles found in [",
                   [&](const std::string& path) { MvLoadJigsawFromXml(path, jigsaws); });
}

void LoadSliderPuzzleData(const std::string& separator, const std::string& folder,
                          std::vector<MvSliderPuzzleInfo>& sliders)
{
    ScanDataFolder(folder, separator, "slider_puzzle",
                   "MvDataManager :: LoadSliderPuzzleData(): ", "No slider puzzles found in [",
                   [&](const std::string& path) { MvLoadSliderDataFromXml(path, sliders); });
}

void MvLoadJigsawFromXml(const std::string& path, std::vector<MvJigsawInfo>& jigsaws)
{
    // The document's first node must be an element. A declaration or a comment ahead of it ends
    // the load with "Doc Name not found".
    const std::unique_ptr<TiXmlDocument> document = LoadXml(kJigsawPrefix, path);
    const TiXmlNode* first = document->FirstChild();
    const TiXmlElement* top = first ? first->ToElement() : nullptr;
    if (!top)
        throw std::runtime_error(std::string(kJigsawPrefix) + "Doc Name not found");
    const TiXmlElement* data = top->FirstChildElement("JigsawData");
    if (!data)
        TagNotFound(kJigsawPrefix, "JigsawData");

    MvJigsawInfo info;
    // Pieces are read as JigsawPc0SrcRectf and JigsawPc0DstRectf, then JigsawPc1SrcRectf, and so
    // on. The list ends at the first number where either rectangle fails to read, so a gap drops
    // every later piece.
    for (int n = 0;; ++n)
    {
        const std::string piece = "JigsawPc" + std::to_string(n);
        float src[4] = {0, 0, 0, 0};
        float dst[4] = {0, 0, 0, 0};
        if (FRectFromXml(piece + "SrcRectf", src, data) != XeXmlData::kRead ||
            FRectFromXml(piece + "DstRectf", dst, data) != XeXmlData::kRead)
            break;
        info.mSrcRects.push_back(ToFRect(src));
        info.mDstRects.push_back(ToFRect(dst));
    }
    // A file with no pieces is passed over without a message. Otherwise MvJigsawProblem needs all
    // 35 pieces: if reading stops at 34, the error reads "it holds 34 of 35 pieces".
    if (info.mSrcRects.empty())
        return;
    info.mFile = path;
    RequirePlayable(kJigsawPrefix, "jigsaw", jigsaws.size(), path, MvJigsawProblem(info));
    jigsaws.push_back(std::move(info));
}

void MvLoadSliderDataFromXml(const std::string& path, std::vector<MvSliderPuzzleInfo>& sliders)
{
    if (path.empty())
        throw std::runtime_error(std::string(kSliderPrefix) + "Empty filepath!");
    TiXmlDocument document;
    LoadDataFile(document, path);
    const TiXmlNode* first = document.FirstChild();
    const TiXmlElement* top = first ? first->ToElement() : nullptr;
    if (!top)
        throw std::runtime_error(std::string(kSliderPrefix) + "First element not found in xmldoc");
    const TiXmlElement* data = top->FirstChildElement("PuzzleData");
    if (!data)
        throw std::runtime_error(std::string(kSliderPrefix) + "Puzzle data not found in xmldoc");

    MvSliderPuzzleInfo info;
    // These three reads ignore their result, so a missing value stays 0. MvSliderPuzzleProblem
    // then refuses a board with 0 rows or columns, or a key id that no slider has.
    XeXmlData::read_int(data, "mHeight", info.mHeight);
    XeXmlData::read_int(data, "mWidth", info.mWidth);
    XeXmlData::read_int(data, "mKey", info.mKey);
    // One working record for every slider, never reset: a slider without an
    // "mId" or "mDir" takes the one before it.
    MvSliderEntry slider;
    // Sliders are read as Slider0, Slider1, and so on until one fails to read. A file with none is
    // passed over without a message.
    for (int n = 0; MvSliderFromXml(data, "Slider" + std::to_string(n), slider) == XeXmlData::kRead;
         ++n)
        info.mSliders.push_back(slider);
    if (info.mSliders.empty())
        return;
    info.mFile = path;
    RequirePlayable(kSliderPrefix, "slider puzzle", sliders.size(), path,
                    MvSliderPuzzleProblem(info));
    sliders.push_back(std::move(info));
}

// Finds the named child element and updates slider in place. mId and mDir keep their earlier
// values when missing, and each rectangle read starts from the slider's current rectangle.
int MvSliderFromXml(const TiXmlNode* parent, const std::string& name, MvSliderEntry& slider)
{
    const TiXmlElement* element = FindChildElement(parent, name);
    if (!element)
        return XeXmlData::kNotRead;
    XeXmlData::read_int(element, "mId", slider.mId);
    XeXmlData::read_int(element, "mDir", slider.mDir);
    int rect[4] = {slider.mRect.mX, slider.mRect.mY, slider.mRect.mW, slider.mRect.mH};
    const int rectRead = RectFromXml("mRect", rect, element);
    slider.mRect = {rect[0], rect[1], rect[2], rect[3]};
    int target[4] = {slider.mTarget.mX, slider.mTarget.mY, slider.mTarget.mW, slider.mTarget.mH};
    const int targetRead = RectFromXml("mTarget", target, element);
    slider.mTarget = {target[0], target[1], target[2], target[3]};
    // The result is kRead only when both rectangles read. If Slider3 lacks mTarget, the loader
    // stops with three sliders, even though the working record was already partly overwritten.
    return rectRead == XeXmlData::kRead && targetRead == XeXmlData::kRead ? XeXmlData::kRead
                                                                          : XeXmlData::kNotRead;
}
