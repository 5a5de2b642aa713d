/*
 * Tests the puzzle-data loaders by writing small XML files into a temporary directory with Put,
 * loading them into record vectors, and checking either the records or the error text that ErrorOf
 * captures. Maze and Pieces build the large inputs that the arcade and jigsaw loaders need.
 * Several tests pin down how a loader ends a list: at the first missing or incomplete element,
 * keeping what it read before that point. The slider getters are checked on a hand-built table.
 * The last test runs a table of unplayable records through each loader and expects a message
 * naming the file and record, with nothing kept.
 */
#include "gamedata/xe_puzzle_files.h"

#include "data_files_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using datafiles::ErrorOf;
using datafiles::Put;

namespace
{

// A full-size maze whose cells are all walled, except for the sides given
// for cell 0; extra cells beyond the grid are appended.
std::string Maze(const std::string& firstCell, int extraCells = 0)
{
    // Every side of every filler cell has the value 1, which the arcade test expects to be stored
    // as a 0 flag, so only cell 0 can have an open side.
    const std::string walls =
        "<Up Value=\"1\"/><Right Value=\"1\"/><Down Value=\"1\"/><Left Value=\"1\"/>";
    // The comment before the first Cell must be stepped over rather than counted. If it were
    // counted, the cell given by firstCell would no longer land at [0][0].
    std::string text = "<PUZZLEWALLS rows=\"13\" cols=\"18\"><!-- row 0 -->";
    text += "<Cell>" + firstCell + "</Cell>";
    // With extraCells = 3 this writes 13 * 18 + 3 = 237 cells, three more than the 13 by 18 grid
    // holds.
    for (int i = 1; i < 13 * 18 + extraCells; ++i)
        text += "<Cell>" + walls + "</Cell>";
    return text + "</PUZZLEWALLS>";
}

// Jigsaw pieces 0 .. count - 1, piece n cut at (80 n, 0) and placed at
// (80 n + 1.5, 2); piece noTarget's target has no width.
std::string Pieces(int count, int noTarget = -1)
{
    // Each piece is a pair of self-closing elements, JigsawPc<n>SrcRectf and JigsawPc<n>DstRectf,
    // written one after the other.
    std::string text;
    for (int n = 0; n < count; ++n)
    {
        const std::string piece = "JigsawPc" + std::to_string(n);
        text += "<" + piece + "SrcRectf mX=\"" + std::to_string(80 * n) +
                "\" mY=\"0\" mW=\"80\" mH=\"80\"/>";
        // The target x is the source x with ".5" appended as text: piece 1 gives "80.5" and piece
        // 3 gives "240.5". This is why the jigsaw test expects 80.5 for piece 1.
        text += "<" + piece + "DstRectf mX=\"" + std::to_string(80 * n) + ".5\" mY=\"2\" mW=\"" +
                (n == noTarget ? "0" : "80") + "\" mH=\"80\"/>";
    }
    return text;
}

} // namespace

TEST(PuzzleFiles, SequencesParseTheirLists)
{
    xetest::TempDir tmp;
    const std::string path = Put(tmp, "sequences.xml", R"(<SequencePuzzleData>
        <Note/>
        <Sequence><SeqSize Value="4"/><Solution Value="1 2 3 4"/><Initial Value="0 2 0 2"/>
          <Fixed Value="0 1 0 0"/><ImageId Value="RUNES"/></Sequence>
        <!-- any element after the first Sequence is one -->
        <Another><SeqSize Value="1"/><Solution Value="5"/><Initial Value="5"/><Fixed Value="1"/>
          <ImageId Value="RUNES"/></Another>
      </SequencePuzzleData>)");
    std::vector<MvSequenceInfo> sequences;
    // The leading Note element is not counted. Every element after the first Sequence is counted
    // whatever its name, so Another becomes record 1.
    LoadSequences(path, sequences);
    ASSERT_EQ(sequences.size(), 2u);
    EXPECT_EQ(sequences[0].mSolution, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(sequences[0].mInitial, (std::vector<int>{0, 2, 0, 2}));
    EXPECT_EQ(sequences[0].mFixed, (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(sequences[0].mImageId, "RUNES");
    EXPECT_EQ(sequences[1].mSolution, std::vector<int>{5});
    // Each record keeps the path of the file it came from.
    EXPECT_EQ(sequences[0].mFile, path);

    // No "Sequence" child: an empty table, no error.
    sequences.clear();
    // The root holds only an Other element, so no Sequence is ever found and the table stays empty
    // without an error.
    LoadSequences(Put(tmp, "none.xml", "<SequencePuzzleData><Other/></SequencePuzzleData>"),
                  sequences);
    EXPECT_TRUE(sequences.empty());
}

TEST(PuzzleFiles, RiddlesStopAtAResponseGapAndNarrowTheirTexts)
{
    xetest::TempDir tmp;
    // UTF-8 bytes in the file, as every editor writes them.
    const std::string path =
        Put(tmp, "riddles.xml",
            "<RiddleData>"
            "<Riddle><Question Value=\"Gr\xC3\xBCn?\"/><Response0 Value=\"ja\"/>"
            "<Response1 Value=\"n\xC3\xA9\"/><Response3 Value=\"never read\"/>"
            "<Answer Value=\"1\"/><WinText Value=\"S\xC3\xBC\xC3\x9F\"/>"
            "<Ignore Value=\"1\"/></Riddle>"
            "<Riddle><Question Value=\"Q\"/><Response0 Value=\"a\"/><Response1/>"
            "<Response2 Value=\"c\"/><Answer Value=\"0\"/><WinText Value=\"\"/>"
            "<Ignore Value=\"0\"/></Riddle>"
            "</RiddleData>");
    std::vector<MvRiddleInfo> riddles;
    // Non-ASCII text is written as two-byte UTF-8 sequences and read back as one byte per
    // character. For example, "\xC3\xBC" becomes "\xFC".
    LoadRiddles(path, riddles);
    ASSERT_EQ(riddles.size(), 2u);
    EXPECT_EQ(riddles[0].mQuestion, "Gr\xFCn?");
    // Responses are read as Response0, Response1 and so on until one is missing. Response2 is
    // absent here, so Response3 is never reached.
    EXPECT_EQ(riddles[0].mResponses, (std::vector<std::string>{"ja", "n\xE9"}));
    EXPECT_EQ(riddles[0].mAnswer, 1);
    EXPECT_EQ(riddles[0].mWinText, "S\xFC\xDF");
    EXPECT_TRUE(riddles[0].mIgnore);
    // A response element without "Value" ends the list as a missing one does.
    EXPECT_EQ(riddles[1].mResponses, std::vector<std::string>{"a"});
    EXPECT_FALSE(riddles[1].mIgnore);
}

TEST(PuzzleFiles, PasswordsStoreColumnsThenRows)
{
    xetest::TempDir tmp;
    const std::string path = Put(tmp, "passwords.xml", R"(<PasswordPuzzleData>
        <PasswordPuzzle><MatrixSize Value="3 5"/><Row0 Value="ABCDE"/><Row1 Value="FGHIJ"/>
          <Row2 Value="KLMNO"/><Row3 Value="ignored"/><ExtraRow Value="AGM"/></PasswordPuzzle>
      </PasswordPuzzleData>)");
    std::vector<MvPasswordInfo> passwords;
    // MatrixSize "3 5" gives 3 rows of 5 columns. Only Row0 to Row2 are read, so Row3 is ignored.
    LoadPasswordPuzzles(path, passwords);
    ASSERT_EQ(passwords.size(), 1u);
    EXPECT_EQ(passwords[0].mColumns, 5);
    EXPECT_EQ(passwords[0].mRows, 3);
    EXPECT_EQ(passwords[0].mRowTexts, (std::vector<std::string>{"ABCDE", "FGHIJ", "KLMNO"}));
    EXPECT_EQ(passwords[0].mExtraRow, "AGM");
}

TEST(PuzzleFiles, PuzzlesReadBeforeAFailureStay)
{
    xetest::TempDir tmp;
    const std::string path = Put(tmp, "passwords.xml", R"(<PasswordPuzzleData>
        <PasswordPuzzle><MatrixSize Value="1 2"/><Row0 Value="AB"/><ExtraRow Value="A"/></PasswordPuzzle>
        <PasswordPuzzle><MatrixSize Value="2 2"/><Row0 Value="AB"/><ExtraRow Value="A"/></PasswordPuzzle>
      </PasswordPuzzleData>)");
    std::vector<MvPasswordInfo> passwords;
    // The second puzzle declares 2 rows but holds only Row0, so loading throws when it looks for
    // Row1.
    EXPECT_EQ(ErrorOf([&] { LoadPasswordPuzzles(path, passwords); }),
              "MvDataManager :: LoadPasswordPuzzles(): Failed to load data: Tag [Row1] not found");
    // The first puzzle was appended before the second failed, and the throw does not roll it back.
    ASSERT_EQ(passwords.size(), 1u);
    EXPECT_EQ(passwords[0].mRowTexts, std::vector<std::string>{"AB"});
}

TEST(PuzzleFiles, CircuitsWithoutEveryAttributeAreSkipped)
{
    xetest::TempDir tmp;
    const std::string path = Put(tmp, "circuits.xml", R"(<CircuitPuzzleData>
        <Circuit id="0" Start="2" End="22" Breakers="3" Size="5"/>
        <Circuit id="1" Start="1" End="9" Size="4"/>
        <!-- a comment is no circuit -->
        <Circuit id="2" Start="0" End="15" Breakers="2" Size="4"/>
        <Circuit id="x" Start="1" End="2" Breakers="3" Size="4"/>
        <Circuit Start="1" End="2" Breakers="3" Size="4"/>
        <Circuit id="5" Start="1" End="2" Breakers="3" Size="99999999999"/>
        <Other id="6" Start=" 7" End="8" Breakers="1" Size="6abc"/>
      </CircuitPuzzleData>)");
    std::vector<MvCircuitInfo> circuits;
    // Ids 1, x and the unnamed circuit are dropped: id 1 lacks Breakers, x is not a number, and
    // the last has no id at all. Size 99999999999 does not fit an int, so circuit 5 is dropped
    // too. The comment node is passed over.
    LoadCircuitPuzzles(path, circuits);
    struct Expected
    {
        int start, end, breakers, size;
    };
    // The third record comes from the Other element, so the element name is not checked. Its " 7"
    // reads as 7 and its "6abc" reads as 6, showing that a leading space and trailing junk are
    // tolerated.
    const Expected expected[] = {{2, 22, 3, 5}, {0, 15, 2, 4}, {7, 8, 1, 6}};
    ASSERT_EQ(circuits.size(), std::size(expected));
    for (size_t i = 0; i < circuits.size(); ++i)
    {
        EXPECT_EQ(circuits[i].mStart, expected[i].start) << i;
        EXPECT_EQ(circuits[i].mEnd, expected[i].end) << i;
        EXPECT_EQ(circuits[i].mBreakers, expected[i].breakers) << i;
        EXPECT_EQ(circuits[i].mSize, expected[i].size) << i;
    }
}

TEST(PuzzleFiles, ArcadeCellsStoreOpenFlagsUpLeftDownRight)
{
    xetest::TempDir tmp;
    struct Case
    {
        std::string firstCell;
        unsigned char up, left, down, right;
    };
    const Case cases[] = {
        {"<Up Value=\"0\"/><Right Value=\"1\"/><Down Value=\"1\"/><Left Value=\"1\"/>", 1, 0, 0, 0},
        {"<Up Value=\"1\"/><Right Value=\"0\"/><Down Value=\"1\"/><Left Value=\"1\"/>", 0, 0, 0, 1},
        {"<Up Value=\"1\"/><Right Value=\"1\"/><Down Value=\"0\"/><Left Value=\"1\"/>", 0, 0, 1, 0},
        {"<Left Value=\"0\"/><Down Value=\"2\"/><Right Value=\"-1\"/><Up Value=\"7\"/>", 0, 1, 0,
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.firstCell);
        std::vector<MvArcadeInfo> mazes;
        // The file is rewritten under the same name on every pass, so each pass loads only its own
        // maze.
        LoadArcadePuzzles(Put(tmp, "arcade.xml",
                              "<PuzzleArcadeData>" + Maze(c.firstCell, 3) + "</PuzzleArcadeData>"),
                          mazes);
        ASSERT_EQ(mazes.size(), 1u);
        const MvArcadeInfo& maze = mazes[0];
        EXPECT_EQ(maze.mRows, 13);
        EXPECT_EQ(maze.mCols, 18);
        // The three surplus cells from Maze are not stored: the grid stays 13 rows of 18.
        ASSERT_EQ(maze.mCells.size(), 13u);
        for (const auto& row : maze.mCells)
            ASSERT_EQ(row.size(), 18u);
        const MvArcadeCell& cell = maze.mCells[0][0];
        EXPECT_EQ(cell.mUp, c.up);
        EXPECT_EQ(cell.mLeft, c.left);
        EXPECT_EQ(cell.mDown, c.down);
        EXPECT_EQ(cell.mRight, c.right);
        // Nothing in the file gives a cell geometry, so its position and size fields are expected
        // to stay 0.
        EXPECT_EQ(cell.mX + cell.mY + cell.mW + cell.mH, 0.0f);
        const MvArcadeCell& last = maze.mCells[12][17];
        EXPECT_EQ(last.mUp + last.mLeft + last.mDown + last.mRight, 0);
    }
}

TEST(PuzzleFiles, JigsawPiecesEndAtTheFirstIncompleteOne)
{
    xetest::TempDir tmp;
    fs::create_directory(tmp / "jigsaw");
    // A whole jigsaw, then a piece without its target, which ends the list
    // before the one after it.
    Put(tmp, "jigsaw/jigsaw_pcs_00.xml",
        "<Jigsaw><JigsawData>" + Pieces(kJigsawPieces) +
            R"(<JigsawPc35SrcRectf mX="0" mY="0" mW="80" mH="80"/>
        <JigsawPc36SrcRectf mX="0" mY="0" mW="80" mH="80"/>
        <JigsawPc36DstRectf mX="0" mY="0" mW="80" mH="80"/></JigsawData></Jigsaw>)");
    // No whole piece: no record, so the next file takes index 1.
    Put(tmp, "jigsaw/jigsaw_pcs_01.xml", R"(<Jigsaw><JigsawData>
        <JigsawPc0SrcRectf mX="0" mY="0" mW="80"/><JigsawPc0DstRectf mX="0" mY="0" mW="80" mH="80"/>
      </JigsawData></Jigsaw>)");
    Put(tmp, "jigsaw/jigsaw_pcs_02.xml",
        "<Jigsaw><JigsawData>" + Pieces(kJigsawPieces) + "</JigsawData></Jigsaw>");
    std::vector<MvJigsawInfo> jigsaws;
    // The records are expected in file-name order: 00 becomes index 0, 01 adds nothing, and 02
    // becomes index 1.
    LoadJigsaws("/", tmp / "jigsaw", jigsaws);
    ASSERT_EQ(jigsaws.size(), 2u);
    ASSERT_EQ(jigsaws[0].mSrcRects.size(), size_t(kJigsawPieces));
    ASSERT_EQ(jigsaws[0].mDstRects.size(), size_t(kJigsawPieces));
    EXPECT_EQ(jigsaws[0].mDstRects[1], FrameworkX::FRect(80.5f, 2, 80, 80));
    EXPECT_EQ(jigsaws[0].mSrcRects[1], FrameworkX::FRect(80, 0, 80, 80));
    // mFile joins the directory and the file name with a slash.
    EXPECT_EQ(jigsaws[1].mFile, (tmp / "jigsaw") + "/jigsaw_pcs_02.xml");
}

TEST(PuzzleFiles, SlidersReuseOneWorkingRecord)
{
    xetest::TempDir tmp;
    fs::create_directory(tmp / "slider");
    // Without a slider 0 the file adds nothing, so the next file is record 0.
    Put(tmp, "slider/slider_puzzle_00.xml",
        "<Slider><PuzzleData><mHeight Value=\"6\"/><Slider1><mId Value=\"1\"/>"
        "<mRect mX=\"0\" mY=\"0\" mW=\"2\" mH=\"1\"/><mTarget mX=\"0\" mY=\"0\" mW=\"2\" mH=\"1\"/>"
        "</Slider1></PuzzleData></Slider>");
    Put(tmp, "slider/slider_puzzle_01.xml", R"(<Slider><PuzzleData>
        <mHeight Value="5"/><mWidth Value="6"/><mKey Value="7"/>
        <Slider0><mRect mX="0" mY="2" mW="2" mH="1"/><mTarget mX="4" mY="2" mW="2" mH="1"/></Slider0>
        <Slider1><mId Value="7"/><mDir Value="1"/>
          <mRect mX="1" mY="0" mW="1" mH="3"/><mTarget mX="1" mY="0" mW="1" mH="3"/></Slider1>
        <Slider2><mRect mX="3" mY="3" mW="1" mH="2"/><mTarget mX="3" mY="3" mW="1" mH="2"/></Slider2>
        <Slider3><mId Value="9"/><mRect mX="5" mY="0" mW="1" mH="2"/></Slider3>
        <Slider4><mId Value="10"/><mRect mX="0" mY="0" mW="1" mH="1"/><mTarget mX="0" mY="0" mW="1" mH="1"/></Slider4>
      </PuzzleData></Slider>)");
    std::vector<MvSliderPuzzleInfo> sliders;
    LoadSliderPuzzleData("/", tmp / "slider", sliders);
    ASSERT_EQ(sliders.size(), 1u);
    const MvSliderPuzzleInfo& puzzle = sliders[0];
    EXPECT_EQ(puzzle.mHeight, 5);
    EXPECT_EQ(puzzle.mWidth, 6);
    EXPECT_EQ(puzzle.mKey, 7);
    // Slider 3 lacks its target, which ends the list.
    ASSERT_EQ(puzzle.mSliders.size(), 3u);
    struct Expected
    {
        int id, dir, x, y, w, h, tx;
    };
    const Expected expected[] = {
        {-1, 3, 0, 2, 2, 1, 4}, {7, 1, 1, 0, 1, 3, 1}, {7, 1, 3, 3, 1, 2, 3}};
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        const MvSliderEntry& s = puzzle.mSliders[i];
        EXPECT_EQ(s.mId, expected[i].id);
        EXPECT_EQ(s.mDir, expected[i].dir);
        EXPECT_EQ(s.mRect.mX, expected[i].x);
        EXPECT_EQ(s.mRect.mY, expected[i].y);
        EXPECT_EQ(s.mRect.mW, expected[i].w);
        EXPECT_EQ(s.mRect.mH, expected[i].h);
        EXPECT_EQ(s.mTarget.mX, expected[i].tx);
    }

    // An empty path is refused before any file is opened.
    EXPECT_EQ(ErrorOf([&] { MvLoadSliderDataFromXml("", sliders); }),
              "MvDataManager :: MvLoadSliderDataFromXml(): Empty filepath!");
}

TEST(PuzzleFiles, SliderReadersCrossWidthAndHeight)
{
    MvSliderPuzzleInfo puzzle;
    puzzle.mWidth = 6;
    puzzle.mHeight = 5;
    puzzle.mKey = 2;
    puzzle.mSliders.resize(2);
    puzzle.mSliders[1].mId = 42;
    const std::vector<MvSliderPuzzleInfo> table{puzzle};

    // The getters are crossed: GetSliderPuzzleHeight returns mWidth (6), and GetSliderPuzzleWidth
    // returns mHeight (5).
    EXPECT_EQ(GetSliderPuzzleHeight(table, 0), 6);
    EXPECT_EQ(GetSliderPuzzleWidth(table, 0), 5);
    EXPECT_EQ(GetSliderPuzzleKey(table, 0), 2);
    EXPECT_EQ(GetSliderPuzzleSliderCount(table, 0), 2);
    MvSliderEntry entry;
    EXPECT_TRUE(GetSliderPuzzleSlider(table, 0, 1, entry));
    EXPECT_EQ(entry.mId, 42);

    // The puzzle indexes -1 and 1 (one past the end) both fall outside the table. Each getter then
    // returns its own fallback: 1 for height and key, -1 for width and slider count.
    for (int bad : {-1, 1})
    {
        EXPECT_EQ(GetSliderPuzzleHeight(table, bad), 1);
        EXPECT_EQ(GetSliderPuzzleWidth(table, bad), -1);
        EXPECT_EQ(GetSliderPuzzleKey(table, bad), 1);
        EXPECT_EQ(GetSliderPuzzleSliderCount(table, bad), -1);
    }
    // The entry is set to 5 before the failing calls, so the final check shows that a refused
    // lookup leaves it untouched.
    entry.mId = 5;
    EXPECT_FALSE(GetSliderPuzzleSlider(table, 1, 0, entry));
    // Slider index 2 is one past the two sliders, and -1 is below zero; both are refused like a
    // bad puzzle index.
    EXPECT_FALSE(GetSliderPuzzleSlider(table, 0, 2, entry));
    EXPECT_FALSE(GetSliderPuzzleSlider(table, 0, -1, entry));
    EXPECT_EQ(entry.mId, 5);
}

TEST(PuzzleFiles, RecordsTheirPuzzleCannotPlayAreRefusedNamingFileAndRecord)
{
    xetest::TempDir tmp;
    std::vector<MvSequenceInfo> sequences;
    std::vector<MvRiddleInfo> riddles;
    std::vector<MvPasswordInfo> passwords;
    std::vector<MvJigsawInfo> jigsaws;
    std::vector<MvSliderPuzzleInfo> sliders;
    using Load = std::function<void(const std::string&)>;
    // Each loader fills its own vector, so a single sum over all five vectors can count what a
    // case kept.
    const Load sequence = [&](const std::string& p) { LoadSequences(p, sequences); };
    const Load riddle = [&](const std::string& p) { LoadRiddles(p, riddles); };
    const Load password = [&](const std::string& p) { LoadPasswordPuzzles(p, passwords); };
    const Load jigsaw = [&](const std::string& p) { MvLoadJigsawFromXml(p, jigsaws); };
    const Load slider = [&](const std::string& p) { MvLoadSliderDataFromXml(p, sliders); };
    const auto seq = [](const std::string& size, const std::string& solution,
                        const std::string& initial, const std::string& fixed)
    {
        return "<SequencePuzzleData><Sequence><SeqSize Value=\"" + size + "\"/><Solution Value=\"" +
               solution + "\"/><Initial Value=\"" + initial + "\"/><Fixed Value=\"" + fixed +
               "\"/><ImageId Value=\"RUNES\"/></Sequence></SequencePuzzleData>";
    };
    const auto rid = [](const std::string& answer, const std::string& ignore)
    {
        return "<RiddleData><Riddle><Question Value=\"Q\"/><Response0 Value=\"a\"/>"
               "<Response1 Value=\"b\"/><Answer Value=\"" +
               answer + "\"/><WinText Value=\"W\"/><Ignore Value=\"" + ignore +
               "\"/></Riddle></RiddleData>";
    };
    const auto pwd = [](const std::string& size, const std::string& word)
    {
        return "<PasswordPuzzleData><PasswordPuzzle><MatrixSize Value=\"" + size +
               "\"/><Row0 Value=\"TEAR\"/><Row1 Value=\"BOLD\"/><ExtraRow Value=\"" + word +
               "\"/></PasswordPuzzle></PasswordPuzzleData>";
    };
    // A 6 x 6 board whose key block 0 runs along row 2 to its target.
    const auto sld = [](const std::string& size, const std::string& key, const std::string& target)
    {
        return "<Slider><PuzzleData>" + size + "<mKey Value=\"" + key +
               "\"/><Slider0><mId Value=\"0\"/><mDir Value=\"1\"/>"
               "<mRect mX=\"0\" mY=\"2\" mW=\"2\" mH=\"1\"/><mTarget " +
               target + "/></Slider0></PuzzleData></Slider>";
    };
    // The accepted cases expect ErrorOf to give this text in place of an error message.
    const std::string kTaken = "<loaded>";
    const std::string square = "<mHeight Value=\"6\"/><mWidth Value=\"6\"/>";
    const std::string onBoard = "mX=\"4\" mY=\"2\" mW=\"2\" mH=\"1\"";
    const std::string sequencePrefix = "LoadSequences(): Failed to load data: sequence 0 in @";
    const std::string riddlePrefix =
        "MvDataManager :: LoadRiddles(): Failed to load data: riddle 0 in @";
    const std::string passwordPrefix =
        "MvDataManager :: LoadPasswordPuzzles(): Failed to load data: password 0 in @";
    const std::string jigsawPrefix = "MvDataManager :: MvLoadJigsawFromXml(): jigsaw 0 in @";
    const std::string sliderPrefix =
        "MvDataManager :: MvLoadSliderDataFromXml(): slider puzzle 0 in @";
    struct Case
    {
        const char* what;
        // This holds a reference to one of the Load objects above, which all outlive the cases
        // array.
        const Load& load;
        std::string text;
        std::string error; // @ stands for the file
    };
    const Case cases[] = {
        {"a jigsaw short of pieces", jigsaw,
         "<J><JigsawData>" + Pieces(kJigsawPieces - 1) + "</JigsawData></J>",
         jigsawPrefix + " cannot be played: it holds 34 of 35 pieces"},
        {"a jigsaw piece without a target", jigsaw,
         "<J><JigsawData>" + Pieces(kJigsawPieces, 7) + "</JigsawData></J>",
         jigsawPrefix + " cannot be played: piece 7 has no target"},
        {"a password grid of 0 0", password, pwd("0 0", "TB"),
         passwordPrefix + " cannot be played: its grid is 0 by 0 letters"},
        {"a password grid of a b", password, pwd("a b", "TB"),
         passwordPrefix + " cannot be played: its grid is 0 by 0 letters"},
        {"a password letter the grid lacks", password, pwd("2 4", "TX"),
         passwordPrefix + " cannot be played: its password's letter 'X' is not in row 1 \"BOLD\""},
        {"a password letter beyond the grid's columns", password, pwd("2 2", "TL"),
         passwordPrefix + " cannot be played: its password's letter 'L' is not in row 1 \"BO\""},
        {"a password shorter than the rows", password, pwd("2 4", "T"),
         passwordPrefix + " cannot be played: its password \"T\" is shorter than its 2 rows"},
        {"a password the grid spells", password, pwd("2 4", "RD"), kTaken},
        {"a sliding-blocks board 0 cells wide", slider,
         sld("<mHeight Value=\"0\"/><mWidth Value=\"6\"/>", "0", onBoard),
         sliderPrefix + " cannot be played: its board is 0 by 6 cells"},
        {"a key id no block has", slider, sld(square, "3", onBoard),
         sliderPrefix + " cannot be played: no block has the key id 3"},
        {"a key block's target off the board", slider,
         sld(square, "0", "mX=\"6\" mY=\"2\" mW=\"2\" mH=\"1\""),
         sliderPrefix + " cannot be played: its key block's target (6, 2, 2, 1) is off the board"},
        {"a key block's target at the board's edge", slider, sld(square, "0", onBoard), kTaken},
        {"a rune sequence without slots", sequence, seq("0", "", "", ""),
         sequencePrefix + " cannot be played: it has no slots"},
        {"a rune below the sheet", sequence, seq("2", "1 -1", "0 0", "0 0"),
         sequencePrefix + " cannot be played: slot 1 names a rune below 0"},
        {"a slot fixed off its rune", sequence, seq("2", "1 2", "0 0", "0 1"),
         sequencePrefix + " cannot be played: slot 1 is fixed off its solution rune"},
        {"a riddle answer past its lines", riddle, rid("2", "0"),
         riddlePrefix + " cannot be played: its answer 2 is not one of its 2 responses"},
        {"a riddle answer below its lines", riddle, rid("-1", "0"),
         riddlePrefix + " cannot be played: its answer -1 is not one of its 2 responses"},
        {"any answer right", riddle, rid("2", "1"), kTaken},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = Put(tmp, "case" + std::to_string(n++) + ".xml", c.text);
        std::string expected = c.error;
        // Only the first '@' is replaced by the case's path.
        if (const size_t at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, path);
        // All vectors are emptied before each case, so the count below sees only this case's
        // records.
        sequences.clear();
        riddles.clear();
        passwords.clear();
        jigsaws.clear();
        sliders.clear();
        EXPECT_EQ(ErrorOf([&] { c.load(path); }), expected);
        // A refused record is not kept.
        const size_t kept =
            sequences.size() + riddles.size() + passwords.size() + jigsaws.size() + sliders.size();
        // A refused record leaves every vector empty, while an accepted case adds exactly one
        // record.
        EXPECT_EQ(kept, expected == kTaken ? 1u : 0u);
    }
}
