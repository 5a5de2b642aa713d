// The ball-maze arcade on the fake host: the maze's rolling step (walls,
// the two exits, open outer sides that are no exit), the ball rolling until
// a wall and the bump's states, the result reaching the level only at the
// close, the ball's cell kept in the object (and clamped when it lies
// outside), no direction taken while the panel closes, the machine without
// its ball, and the opening refused for a missing or too small maze.

#include "puzzles/boards/mv_arcade_widget.h"

#include "level/xe_game_object.h"
#include "widgets/xe_widget_button.h"

#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

using namespace puzzletest;

namespace
{

using Arcade = MvArcadeWidget;
using Maze = MvArcadeMaze;

// Every inner side open but one, the outer wall closed but for the two
// exits.
MvArcadeInfo OpenMaze(int rows = Maze::kRows, int cols = Maze::kCols)
{
    MvArcadeInfo info;
    info.mRows = rows;
    info.mCols = cols;
    info.mCells.assign(size_t(rows), std::vector<MvArcadeCell>(size_t(cols)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            MvArcadeCell& cell = info.mCells[size_t(r)][size_t(c)];
            cell.mUp = r > 0;
            cell.mDown = r < rows - 1;
            cell.mLeft = c > 0;
            cell.mRight = c < cols - 1;
        }
    if (rows > Maze::kFailRow && cols > Maze::kWinCol)
    {
        info.mCells[Maze::kWinRow][Maze::kWinCol].mRight = 1;
        info.mCells[Maze::kFailRow][Maze::kFailCol].mDown = 1;
        // A wall under the winning row's first cell: a ball rolling down
        // from the start rests there, and rolls right out of the maze.
        info.mCells[Maze::kWinRow][0].mDown = 0;
    }
    return info;
}

TEST(ArcadeMaze, StepsMoveBumpOrLeave)
{
    MvArcadeInfo info = OpenMaze();
    // A wall between (6, 5) and (6, 6), and open outer sides that are no exit.
    info.mCells[6][5].mRight = info.mCells[6][6].mLeft = 0;
    info.mCells[0][3].mUp = 1;
    info.mCells[7][0].mLeft = 1;
    info.mCells[12][3].mDown = 1;
    info.mCells[8][17].mRight = 1;
    info.mCells[12][17].mDown = 1;
    struct Case
    {
        int row, col, direction;
        Maze::StepKind kind;
        int toRow, toCol;
    };
    const Case cases[] = {
        {6, 5, Maze::kLeft, Maze::kMoved, 6, 4},
        {6, 5, Maze::kUp, Maze::kMoved, 5, 5},
        {6, 5, Maze::kDown, Maze::kMoved, 7, 5},
        {6, 5, Maze::kRight, Maze::kBumped, 6, 5},
        {6, 6, Maze::kLeft, Maze::kBumped, 6, 6},
        {6, 5, Maze::kNoDirection, Maze::kStill, 6, 5},
        {4, 17, Maze::kRight, Maze::kWon, 4, 17},
        {12, 16, Maze::kDown, Maze::kFailed, 12, 16},
        {12, 15, Maze::kDown, Maze::kBumped, 12, 15},
        {12, 16, Maze::kRight, Maze::kMoved, 12, 17},
        {4, 17, Maze::kDown, Maze::kMoved, 5, 17},
        // Open to the outside but no exit: a wall.
        {0, 3, Maze::kUp, Maze::kBumped, 0, 3},
        {7, 0, Maze::kLeft, Maze::kBumped, 7, 0},
        {12, 3, Maze::kDown, Maze::kBumped, 12, 3},
        {8, 17, Maze::kRight, Maze::kBumped, 8, 17},
        {12, 17, Maze::kDown, Maze::kBumped, 12, 17},
    };
    Maze maze;
    maze.Load(info);
    for (const Case& c : cases)
    {
        maze.PlaceBall(c.row, c.col);
        EXPECT_EQ(maze.Step(c.direction), c.kind) << c.row << "," << c.col << " " << c.direction;
        EXPECT_EQ(maze.mRow, c.toRow) << c.row << "," << c.col << " " << c.direction;
        EXPECT_EQ(maze.mCol, c.toCol) << c.row << "," << c.col << " " << c.direction;
    }
}

class ArcadeTest : public PuzzleFixture
{
protected:
    ArcadeTest()
    {
        mHost->AddImage(Arcade::kBgImage, 1024, 768);
        mHost->AddImage(Arcade::kCloseImage, 60, 30, 3);
        mHost->AddImage(Arcade::kBallImage, 30, 30);
        for (const std::string& id : Arcade::PictureIds())
            if (!mHost->mImages.count(id))
                mHost->AddImage(id, 44, 44, 4);
        mObject.mName = "arcade_machine";
        mObject.mCsData.SetVal("ShowBall", true);
    }
    Arcade* OpenArcade()
    {
        Arcade* arcade = Arcade::OpenOver(mHost, &mObject, "MazeResult", &mMaze);
        Step(30);
        EXPECT_EQ(arcade->mState, Arcade::kWaiting);
        return arcade;
    }
    void Close(Arcade* arcade)
    {
        arcade->ButtonClicked(Arcade::kCloseButtonId);
        Step(20);
        EXPECT_TRUE(arcade->IsRemoved());
    }
    // The states the arcade goes through until it waits again, each once.
    std::vector<int> RunUntilWaiting(Arcade* arcade, int limit = 2000)
    {
        std::vector<int> states;
        for (int i = 0; i < limit; ++i)
        {
            Step();
            if (states.empty() || states.back() != arcade->mState)
                states.push_back(arcade->mState);
            if (arcade->mState == Arcade::kWaiting || arcade->mState == Arcade::kLeft)
                break;
        }
        return states;
    }
    void KeepCell(int row, int col)
    {
        mObject.mCsData.SetVal("PresentRow", row);
        mObject.mCsData.SetVal("PresentCol", col);
        mObject.mCsData.SetVal("ArcadeState", 0);
    }

    MvArcadeInfo mMaze = OpenMaze();
    MvGameObject mObject{nullptr, nullptr};
};

TEST_F(ArcadeTest, ANewMachineStartsAtRow1Column0AndRollsUntilAWall)
{
    Arcade* arcade = OpenArcade();
    EXPECT_EQ(mHost->Calls("dialog 0 MV_INTF_MAZEHELP|MV_HELP_MAZE_01").size(), 1u);
    EXPECT_EQ(arcade->mMaze.mRow, 1);
    EXPECT_EQ(arcade->mMaze.mCol, 0);
    EXPECT_TRUE(mObject.mCsData.IfExistsInt("ArcadeState"));
    // The ball rests in the middle of its cell.
    EXPECT_FLOAT_EQ(arcade->mBallPos.x, 82 + 38.5f / 2 - 15);
    EXPECT_FLOAT_EQ(arcade->mBallPos.y, 135 + 38.5384f * 1.5f - 15);

    arcade->ButtonClicked(Arcade::kRightId);
    EXPECT_EQ(mHost->Calls("sfx MvSFX_s5_sc5_arcade_machine_button_pressed").size(), 1u);
    EXPECT_EQ(mHost->Calls("loop MvSFX_s5_sc5_arcade_machine_ball_rolls").size(), 1u);
    // 17 cells of 55 updates each, then the bump against the right wall.
    EXPECT_EQ(RunUntilWaiting(arcade),
              (std::vector<int>{Arcade::kRolling, Arcade::kBumpOut, Arcade::kBumpBack,
                                Arcade::kRolling, Arcade::kWaiting}));
    EXPECT_EQ(arcade->mMaze.mRow, 1);
    EXPECT_EQ(arcade->mMaze.mCol, 17);
    EXPECT_EQ(arcade->mBall.mMover.GetPos().x, arcade->mBallPos.x);
    EXPECT_EQ(mHost->Calls("loop-fade 10").size(), 1u);
    EXPECT_EQ(arcade->mRollSound, -1);
    Close(arcade);
    EXPECT_EQ(mObject.mCsData.GetInt("PresentRow"), 1);
    EXPECT_EQ(mObject.mCsData.GetInt("PresentCol"), 17);
}

TEST_F(ArcadeTest, ABumpGoesOutFor10AndBack20ThenWaits)
{
    Arcade* arcade = OpenArcade();
    arcade->ButtonClicked(Arcade::kLeftId);
    std::vector<int> states;
    std::vector<int> updates;
    for (int i = 0; i < 40 && arcade->mState != Arcade::kWaiting; ++i)
    {
        // Presses during the bump are ignored, the close button's too.
        if (i == 5 || i == 20)
        {
            arcade->ButtonClicked(Arcade::kUpId);
            arcade->ButtonClicked(Arcade::kCloseButtonId);
        }
        Step();
        if (states.empty() || states.back() != arcade->mState)
        {
            states.push_back(arcade->mState);
            updates.push_back(i + 1);
        }
        if (arcade->mState == Arcade::kBumpOut)
        {
            EXPECT_EQ(arcade->mBumpPos.x, arcade->mBallPos.x - 5);
        }
    }
    EXPECT_EQ(states, (std::vector<int>{Arcade::kBumpOut, Arcade::kBumpBack, Arcade::kRolling,
                                        Arcade::kWaiting}));
    EXPECT_EQ(updates, (std::vector<int>{1, 11, 31, 32}));
    EXPECT_EQ(arcade->mMaze.mRow, 1);
    EXPECT_EQ(mHost->Calls("loop Mv").size(), 1u);
}

TEST_F(ArcadeTest, ExitsEndThePlayAWinClosesByItselfAFailWaitsForTheClose)
{
    struct Case
    {
        int row, col, button, result;
        const char* sound;
    };
    const Case cases[] = {
        {4, 17, Arcade::kRightId, Arcade::kWon, "sfx MvSFX_s5_sc5_arcade_machine_puzzle_won"},
        {12, 16, Arcade::kDownId, Arcade::kFailed, "sfx MvSFX_s5_sc5_arcade_machine_puzzle_failed"},
    };
    for (const Case& c : cases)
    {
        mHost->mLevelData.Clear();
        KeepCell(c.row, c.col);
        Arcade* arcade = OpenArcade();
        arcade->ButtonClicked(c.button);
        Step();
        EXPECT_EQ(arcade->mState, Arcade::kLeft) << c.sound;
        EXPECT_EQ(arcade->mArcadeState, c.result);
        EXPECT_EQ(mHost->Calls(c.sound).size(), 1u);
        EXPECT_TRUE(arcade->mUpButton->mDisabled && arcade->mDownButton->mDisabled &&
                    arcade->mLeftButton->mDisabled && arcade->mRightButton->mDisabled);
        EXPECT_FALSE(arcade->mCloseButton->mDisabled);
        Step(30);
        EXPECT_EQ(arcade->mState, Arcade::kLeft);
        EXPECT_FALSE(mHost->mLevelData.IfExistsInt("MazeResult"));
        if (c.result == Arcade::kWon)
        {
            // The win closes the panel kWonUpdates after the exit, so the
            // level learns it without a close click.
            Step(Arcade::kWonUpdates - 31);
            EXPECT_EQ(arcade->mState, Arcade::kLeft);
            Step();
            EXPECT_EQ(arcade->mState, Arcade::kClosing);
            EXPECT_EQ(mHost->mLevelData.GetInt("MazeResult"), c.result);
            Step(20);
            EXPECT_TRUE(arcade->IsRemoved());
        }
        else
        {
            Step(Arcade::kWonUpdates * 3);
            EXPECT_EQ(arcade->mState, Arcade::kLeft);
            EXPECT_FALSE(mHost->mLevelData.IfExistsInt("MazeResult"));
            Close(arcade);
        }
        EXPECT_EQ(mHost->mLevelData.GetInt("MazeResult"), c.result);
        EXPECT_EQ(mObject.mCsData.GetInt("ArcadeState"), c.result);
        EXPECT_EQ(mObject.mCsData.GetInt("PresentRow"), 1);
        EXPECT_EQ(mObject.mCsData.GetInt("PresentCol"), 0);

        // Opened again, a fresh machine.
        arcade = OpenArcade();
        EXPECT_EQ(arcade->mMaze.mRow, 1);
        EXPECT_EQ(arcade->mMaze.mCol, 0);
        EXPECT_EQ(mObject.mCsData.GetInt("ArcadeState"), 0);
        Close(arcade);
    }
}

TEST_F(ArcadeTest, ClosingMidRollKeepsTheCellAheadAndResult0)
{
    Arcade* arcade = OpenArcade();
    arcade->ButtonClicked(Arcade::kDownId);
    Step(60); // one cell down, 10 updates into the next
    arcade->ButtonClicked(Arcade::kCloseButtonId);
    EXPECT_EQ(arcade->mState, Arcade::kClosing);
    Step(20);
    EXPECT_TRUE(arcade->IsRemoved());
    EXPECT_EQ(mHost->mLevelData.GetInt("MazeResult"), 0);
    EXPECT_TRUE(mHost->mLevelData.IfExistsInt("MazeResult"));
    EXPECT_EQ(mObject.mCsData.GetInt("PresentRow"), 3);
    EXPECT_EQ(mObject.mCsData.GetInt("PresentCol"), 0);
    mHost->ClearUp();
    // The rolling sound does not outlive the machine.
    EXPECT_EQ(mHost->Calls("loop-fade 10").size(), 1u);

    // The next opening starts there.
    arcade = OpenArcade();
    EXPECT_EQ(arcade->mMaze.mRow, 3);
    EXPECT_EQ(arcade->mMaze.mCol, 0);
}

TEST_F(ArcadeTest, DirectionPressesAreRefusedOnceClosingHasBegun)
{
    Arcade* arcade = OpenArcade();
    arcade->ButtonClicked(Arcade::kCloseButtonId);
    for (XeWidgetButton* button :
         {arcade->mUpButton, arcade->mRightButton, arcade->mLeftButton, arcade->mDownButton})
        EXPECT_TRUE(button->mDisabled);
    Step(5);
    arcade->ButtonClicked(Arcade::kRightId);
    EXPECT_EQ(arcade->mState, Arcade::kClosing);
    EXPECT_EQ(mHost->Calls("loop Mv").size(), 0u);
    Step(15);
    EXPECT_TRUE(arcade->IsRemoved());
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
}

TEST_F(ArcadeTest, WithoutTheBallPressesTellWhatIsMissingAndCloseWritesNothing)
{
    mObject.mCsData.SetVal("ShowBall", false);
    struct Case
    {
        bool inserted;
        int hints;
        const char* text;
    };
    const Case cases[] = {
        {false, 1, "info s04_sc05_arcade_machine9|2|200"},
        {false, 0, "info s04_sc05_arcade_machine8|2|200"},
        {true, 1, "info MV_GEN_INFO_SOMETHING_ELSE|2|200"},
    };
    for (const Case& c : cases)
    {
        mHost->mCalls.clear();
        mObject.mCsData.SetVal("MoboInserted", c.inserted);
        mHost->mProfile["ShowHints"] = c.hints;
        Arcade* arcade = OpenArcade();
        mObject.mCsData.Clear();
        mObject.mCsData.SetVal("MoboInserted", c.inserted);
        arcade->ButtonClicked(Arcade::kUpId);
        EXPECT_EQ(arcade->mState, Arcade::kWaiting);
        EXPECT_EQ(mHost->Calls("info"), std::vector<std::string>{c.text});
        // A dark machine opens without the maze's help.
        EXPECT_TRUE(mHost->Calls("dialog").empty());
        Close(arcade);
        EXPECT_FALSE(mHost->mLevelData.IfExistsInt("MazeResult"));
        EXPECT_FALSE(mObject.mCsData.IfExistsInt("PresentRow"));
        EXPECT_FALSE(mObject.mCsData.IfExistsInt("ArcadeState"));
    }
}

TEST_F(ArcadeTest, AKeptCellOutsideTheMazeIsClampedAndLogged)
{
    struct Case
    {
        int row, col, toRow, toCol;
    };
    const Case cases[] = {{-1, 3, 0, 3}, {13, 18, 12, 17}, {5, -40, 5, 0}, {1000, 7, 12, 7}};
    for (const Case& c : cases)
    {
        mHost->mCalls.clear();
        KeepCell(c.row, c.col);
        Arcade* arcade = OpenArcade();
        EXPECT_EQ(arcade->mMaze.mRow, c.toRow);
        EXPECT_EQ(arcade->mMaze.mCol, c.toCol);
        EXPECT_EQ(mHost->Calls("log").size(), 1u);
        // It plays on from there.
        arcade->ButtonClicked(Arcade::kUpId);
        RunUntilWaiting(arcade);
        EXPECT_EQ(arcade->mMaze.mRow, 0);
        Close(arcade);
    }
}

TEST_F(ArcadeTest, TheOpeningRefusesAMissingOrTooSmallMaze)
{
    MvArcadeInfo ragged = OpenMaze();
    ragged.mCells[7].resize(10);
    MvArcadeInfo lying = OpenMaze(12, 18);
    lying.mRows = 13;
    const MvArcadeInfo small[] = {OpenMaze(12, 18), OpenMaze(13, 17), ragged, lying};
    EXPECT_THROW(Arcade::OpenOver(mHost, &mObject, "MazeResult", nullptr), std::runtime_error);
    for (const MvArcadeInfo& maze : small)
        EXPECT_THROW(Arcade::OpenOver(mHost, &mObject, "MazeResult", &maze), std::runtime_error);
    mHost->mImages.erase("arcade_overlay2");
    EXPECT_ANY_THROW(Arcade::OpenOver(mHost, &mObject, "MazeResult", &mMaze));
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_FALSE(mObject.mCsData.IfExistsInt("ArcadeState"));
}

// The opaque cabinet hides the level once fully faded in, and only then:
// not while fading, nor moved off the screen's edge, nor with a clear pixel.
TEST_F(ArcadeTest, TheOpenCabinetHidesTheLevel)
{
    mHost->AddPixelImage(Arcade::kBgImage, 1024, 768);
    Arcade* arcade = Arcade::OpenOver(mHost, &mObject, "MazeResult", &mMaze);
    Step(15);
    EXPECT_FALSE(HidesTheLevel(*arcade));
    Step(15);
    EXPECT_TRUE(HidesTheLevel(*arcade));
    EXPECT_FALSE(HidesTheLevel(*arcade, 1.0f));
    mHost->AddPixelImage(Arcade::kBgImage, 1024, 768, true);
    EXPECT_FALSE(HidesTheLevel(*arcade));
}

} // namespace
