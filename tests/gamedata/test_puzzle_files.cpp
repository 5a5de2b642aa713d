#include "gamedata/xe_puzzle_files.h"

#include "data_files_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    const std::string walls =
        "<Up Value=\"1\"/><Right Value=\"1\"/><Down Value=\"1\"/><Left Value=\"1\"/>";
    std::string text = "<PUZZLEWALLS rows=\"13\" cols=\"18\"><!-- row 0 -->";
    text += "<Cell>" + firstCell + "</Cell>";
    for (int i = 1; i < 13 * 18 + extraCells; ++i)
        text += "<Cell>" + walls + "</Cell>";
    return text + "</PUZZLEWALLS>";
}

} // namespace

TEST(PuzzleFiles, SequencesParseTheirLists)
{
    xetest::TempDir tmp;
    const std::string path = Put(tmp, "sequences.xml", R"(<SequencePuzzleData>
        <Note/>
        <Sequence><SeqSize Value="4"/><Solution Value="1 2 3 4"/><Initial Value="0 0 0 2"/>
          <Fixed Value="0 1 0 0"/><ImageId Value="RUNES"/></Sequence>
        <!-- any element after the first Sequence is one -->
        <Another><SeqSize Value="0"/><Solution Value=""/><Initial Value=""/><Fixed Value=""/>
          <ImageId Value=""/></Another>
      </SequencePuzzleData>)");
    std::vector<MvSequenceInfo> sequences;
    LoadSequences(path, sequences);
    ASSERT_EQ(sequences.size(), 2u);
    EXPECT_EQ(sequences[0].mSolution, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(sequences[0].mInitial, (std::vector<int>{0, 0, 0, 2}));
    EXPECT_EQ(sequences[0].mFixed, (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(sequences[0].mImageId, "RUNES");
    EXPECT_TRUE(sequences[1].mSolution.empty());

    // No "Sequence" child: an empty table, no error.
    sequences.clear();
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
    LoadRiddles(path, riddles);
    ASSERT_EQ(riddles.size(), 2u);
    EXPECT_EQ(riddles[0].mQuestion, "Gr\xFCn?");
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
    EXPECT_EQ(ErrorOf([&] { LoadPasswordPuzzles(path, passwords); }),
              "MvDataManager :: LoadPasswordPuzzles(): Failed to load data: Tag [Row1] not found");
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
    LoadCircuitPuzzles(path, circuits);
    struct Expected
    {
        int start, end, breakers, size;
    };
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
        LoadArcadePuzzles(Put(tmp, "arcade.xml",
                              "<PuzzleArcadeData>" + Maze(c.firstCell, 3) + "</PuzzleArcadeData>"),
                          mazes);
        ASSERT_EQ(mazes.size(), 1u);
        const MvArcadeInfo& maze = mazes[0];
        EXPECT_EQ(maze.mRows, 13);
        EXPECT_EQ(maze.mCols, 18);
        ASSERT_EQ(maze.mCells.size(), 13u);
        for (const auto& row : maze.mCells)
            ASSERT_EQ(row.size(), 18u);
        const MvArcadeCell& cell = maze.mCells[0][0];
        EXPECT_EQ(cell.mUp, c.up);
        EXPECT_EQ(cell.mLeft, c.left);
        EXPECT_EQ(cell.mDown, c.down);
        EXPECT_EQ(cell.mRight, c.right);
        EXPECT_EQ(cell.mX + cell.mY + cell.mW + cell.mH, 0.0f);
        const MvArcadeCell& last = maze.mCells[12][17];
        EXPECT_EQ(last.mUp + last.mLeft + last.mDown + last.mRight, 0);
    }
}

TEST(PuzzleFiles, JigsawPiecesEndAtTheFirstIncompleteOne)
{
    xetest::TempDir tmp;
    fs::create_directory(tmp / "jigsaw");
    Put(tmp, "jigsaw/jigsaw_pcs_00.xml", R"(<Jigsaw><JigsawData>
        <JigsawPc0SrcRectf mX="0" mY="0" mW="80" mH="80"/>
        <JigsawPc0DstRectf mX="1.5" mY="2" mW="80" mH="80"/>
        <JigsawPc1SrcRectf mX="80" mY="0" mW="80" mH="80"/>
        <JigsawPc1DstRectf mX="81" mY="0" mW="80" mH="80"/>
        <JigsawPc2SrcRectf mX="160" mY="0" mW="80" mH="80"/>
        <JigsawPc3SrcRectf mX="240" mY="0" mW="80" mH="80"/>
        <JigsawPc3DstRectf mX="240" mY="0" mW="80" mH="80"/>
      </JigsawData></Jigsaw>)");
    // No whole piece: no record, so the next file takes index 1.
    Put(tmp, "jigsaw/jigsaw_pcs_01.xml", R"(<Jigsaw><JigsawData>
        <JigsawPc0SrcRectf mX="0" mY="0" mW="80"/><JigsawPc0DstRectf mX="0" mY="0" mW="80" mH="80"/>
      </JigsawData></Jigsaw>)");
    Put(tmp, "jigsaw/jigsaw_pcs_02.xml", R"(<Jigsaw><JigsawData>
        <JigsawPc0SrcRectf mX="5" mY="6" mW="7" mH="8"/><JigsawPc0DstRectf mX="1" mY="2" mW="3" mH="4"/>
      </JigsawData></Jigsaw>)");
    std::vector<MvJigsawInfo> jigsaws;
    LoadJigsaws("/", tmp / "jigsaw", jigsaws);
    ASSERT_EQ(jigsaws.size(), 2u);
    ASSERT_EQ(jigsaws[0].mSrcRects.size(), 2u);
    ASSERT_EQ(jigsaws[0].mDstRects.size(), 2u);
    EXPECT_EQ(jigsaws[0].mDstRects[0], FrameworkX::FRect(1.5f, 2, 80, 80));
    EXPECT_EQ(jigsaws[0].mSrcRects[1], FrameworkX::FRect(80, 0, 80, 80));
    EXPECT_EQ(jigsaws[1].mSrcRects, std::vector<FrameworkX::FRect>{FrameworkX::FRect(5, 6, 7, 8)});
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
        <mHeight Value="5"/><mWidth Value="6"/><mKey Value="0"/>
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
    EXPECT_EQ(puzzle.mKey, 0);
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

    EXPECT_EQ(GetSliderPuzzleHeight(table, 0), 6);
    EXPECT_EQ(GetSliderPuzzleWidth(table, 0), 5);
    EXPECT_EQ(GetSliderPuzzleKey(table, 0), 2);
    EXPECT_EQ(GetSliderPuzzleSliderCount(table, 0), 2);
    MvSliderEntry entry;
    EXPECT_TRUE(GetSliderPuzzleSlider(table, 0, 1, entry));
    EXPECT_EQ(entry.mId, 42);

    for (int bad : {-1, 1})
    {
        EXPECT_EQ(GetSliderPuzzleHeight(table, bad), 1);
        EXPECT_EQ(GetSliderPuzzleWidth(table, bad), -1);
        EXPECT_EQ(GetSliderPuzzleKey(table, bad), 1);
        EXPECT_EQ(GetSliderPuzzleSliderCount(table, bad), -1);
    }
    entry.mId = 5;
    EXPECT_FALSE(GetSliderPuzzleSlider(table, 1, 0, entry));
    EXPECT_FALSE(GetSliderPuzzleSlider(table, 0, 2, entry));
    EXPECT_FALSE(GetSliderPuzzleSlider(table, 0, -1, entry));
    EXPECT_EQ(entry.mId, 5);
}
