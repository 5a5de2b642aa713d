// The electric circuit on the fake host: the solve by the mouse and the
// updates until the key is written, the close button during the win wait,
// the carried piece and the breaker under the mouse, the glow's pulse, the
// drawing of a blocked breaker and of the carried piece, and the records
// that cannot make a grid taking the logged path without one.

#include "puzzles/contraptions/mv_circuit_puzzle.h"

#include "gamedata/xe_puzzle_data.h"
#include "graphics/xe_graphics.h"
#include "widgets/xe_widget_button.h"

#include "../../support/xe_recording_image.h"
#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

using namespace puzzletest;
using R = MvCircuitRules;

namespace
{

MvCircuitInfo Record(int start, int end, int breakers, int size)
{
    MvCircuitInfo info;
    info.mStart = start;
    info.mEnd = end;
    info.mBreakers = breakers;
    info.mSize = size;
    return info;
}

// A 340 x 340 panel stands at ((1024 - 340) / 2, 768 - 340 - 82) =
// (342, 346); its grid of 48-pixel cells starts at (391, 395).
class CircuitTest : public PuzzleFixture
{
protected:
    CircuitTest()
    {
        mHost->AddImage("PANEL", 340, 340);
        mHost->AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 4);
        mHost->AddImage("MvImg_S0_sc6_scr_circuit_breaker", 48, 48);
        for (int i = 0; i < 6; ++i)
            mHost->AddImage("MV_IMG_CMN_piece_" + std::to_string(i), 48, 48, 3);
        for (int i = 1; i <= 4; ++i)
            mHost->AddImage("MV_IMG_CMN_plug_" + std::to_string(i), 48, 48, 4);
        unsigned s = 1;
        platform::SetRandSource(
            [s]() mutable
            {
                s = s * 214013u + 2531011u;
                return int((s >> 16) & 0x7FFF);
            });
    }

    // A 3 x 3 circuit from the top middle to the right of the middle row.
    // Down through (0,1), the middle piece must turn it right: swapping
    // (1,1) with (2,0) solves it.
    MvCircuitPuzzle* OpenLaid(int middle = R::kLeftRight)
    {
        const MvCircuitInfo info = Record(1, 5, 0, 3);
        MvCircuitPuzzle* panel = MvCircuitPuzzle::OpenOver(mHost, "PowerOn", "PANEL", 0, &info);
        panel->mRules.Lay(info, {R::kTopLeft, R::kTopBottom, R::kBottomRight, //
                                 R::kBottomLeft, middle, R::kLeftRight,       //
                                 R::kTopRight, R::kTopLeft, R::kBottomRight});
        return panel;
    }
    static int X(int col) { return 391 + col * 48 + 24; }
    static int Y(int row) { return 395 + row * 48 + 24; }
    void Click(MvCircuitPuzzle* panel, int row, int col)
    {
        panel->MouseDown(X(col), Y(row), 1);
        panel->MouseUp(X(col), Y(row), 1);
    }
    std::vector<xetest::RecordingImage::Call> Drawn(MvCircuitPuzzle* panel)
    {
        xetest::RecordingImage dest(1024, 768);
        FrameworkX::Graphics g(&dest);
        panel->Draw(&g);
        return dest.mCalls;
    }
};

} // namespace

TEST_F(CircuitTest, SolvedByASwapItWaitsClosesAndWritesTheKey)
{
    MvCircuitPuzzle* panel = OpenLaid();
    EXPECT_EQ(mHost->mCalls.front(), "cursor 0");
    EXPECT_EQ(mHost->Calls("dialog"),
              std::vector<std::string>{"dialog 0 MV_HELP_CIRCUIT_01|MV_HELP_CIRCUIT_02"});
    EXPECT_EQ(mHost->mProfile["CircuitHelpShown"], 1);
    EXPECT_EQ(panel->mPanelPos.x, 342);
    EXPECT_EQ(panel->mPanelPos.y, 346);
    EXPECT_EQ(panel->mCloseButton->mX, 342 + 340 - 40 - 3);
    EXPECT_EQ(panel->mCloseButton->mY, 686);
    EXPECT_EQ(panel->mGridRect, FrameworkX::Rect(391, 395, 144, 144));
    EXPECT_FALSE(panel->mCloseButton->mDisabled);
    // Start plug above the top middle cell, end plug right of the middle row.
    EXPECT_EQ(panel->mStartPlug, "MV_IMG_CMN_plug_1");
    EXPECT_EQ(panel->mStartPlugPos.x, 391 + 48);
    EXPECT_EQ(panel->mStartPlugPos.y, 395 - 48);
    EXPECT_EQ(panel->mEndPlug, "MV_IMG_CMN_plug_2");
    EXPECT_EQ(panel->mEndPlugPos.x, 391 + 3 * 48);
    EXPECT_EQ(panel->mEndPlugPos.y, 395 + 48);

    Step(MvCircuitPuzzle::kFadeUpdates);
    EXPECT_EQ(panel->mState, MvCircuitPuzzle::kPlaying);
    Click(panel, 1, 1);
    Click(panel, 2, 0);
    EXPECT_EQ(mHost->Calls("sfx"), std::vector<std::string>({"sfx MvSFX_gen_ObjectPickup",
                                                             "sfx MvSFX_gen_ObjectInInv"}));
    Step(1);
    EXPECT_TRUE(panel->mSolved);
    EXPECT_EQ(panel->mState, MvCircuitPuzzle::kWinWait);
    // Solved, the panel takes no more moves.
    Click(panel, 0, 0);
    EXPECT_FALSE(panel->mRules.mCarrying);

    Step(MvCircuitPuzzle::kWinWaitUpdates);
    EXPECT_EQ(panel->mState, MvCircuitPuzzle::kClosing);
    EXPECT_TRUE(panel->mCloseButton->mDisabled);
    Step(MvCircuitPuzzle::kFadeUpdates - 1);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("PowerOn"));
    Step(1);
    EXPECT_TRUE(mHost->mLevelData.GetBool("PowerOn"));
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
    Step(5);
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
    // Looping sounds drop to 40 % while it is open and return when it goes.
    EXPECT_EQ(mHost->Calls("loop-volume"), std::vector<std::string>({"loop-volume 40 30"}));
    mHost->ClearUp();
    EXPECT_EQ(mHost->Calls("loop-volume"),
              std::vector<std::string>({"loop-volume 40 30", "loop-volume 100 30"}));
}

TEST_F(CircuitTest, TheCloseButtonWritesOnlyWhatWasSolved)
{
    // Closed unsolved from the first update: nothing written.
    MvCircuitPuzzle* panel = OpenLaid();
    Step(1);
    panel->ButtonClicked(0);
    EXPECT_EQ(mHost->Calls("sfx"), std::vector<std::string>({"sfx MvSFX_gen_CloseLook"}));
    Step(MvCircuitPuzzle::kFadeUpdates);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("PowerOn"));

    // Closed during the win wait: the success stands.
    panel = OpenLaid(R::kTopRight);
    Step(MvCircuitPuzzle::kFadeUpdates + 2);
    ASSERT_EQ(panel->mState, MvCircuitPuzzle::kWinWait);
    panel->ButtonClicked(0);
    Step(MvCircuitPuzzle::kFadeUpdates);
    EXPECT_TRUE(mHost->mLevelData.GetBool("PowerOn"));
}

TEST_F(CircuitTest, APieceStaysInTheHandUntilPutDownAndBreakersBounce)
{
    MvCircuitPuzzle* panel = OpenLaid(R::kBreaker);
    Step(MvCircuitPuzzle::kFadeUpdates);
    // Clicked and released on its cell: carried, following the mouse.
    Click(panel, 0, 0);
    EXPECT_TRUE(panel->mRules.mCarrying);
    panel->MouseDrag(600, 420);
    EXPECT_EQ(panel->mCarriedPos.x, 600 - 24);
    EXPECT_EQ(panel->mCarriedPos.y, 420 - 24);
    // The next click on another piece swaps the two.
    Click(panel, 2, 2);
    EXPECT_FALSE(panel->mRules.mCarrying);
    EXPECT_EQ(panel->mRules.At(0, 0).kind, R::kBottomRight);
    EXPECT_EQ(panel->mRules.At(2, 2).kind, R::kTopLeft);

    // Not a right click, but leaving the panel or the grid takes the piece
    // home.
    Click(panel, 0, 2);
    panel->MouseDown(X(0), Y(0), -1);
    EXPECT_TRUE(panel->mRules.mCarrying);
    panel->MouseLeave();
    EXPECT_FALSE(panel->mRules.mCarrying);
    Click(panel, 0, 2);
    panel->MouseDown(100, 100, 1);
    EXPECT_FALSE(panel->mRules.mCarrying);
    EXPECT_EQ(panel->mRules.At(0, 2).kind, R::kBottomRight);

    // Put down on a breaker, a piece goes home and the breaker bounces.
    Click(panel, 0, 0);
    panel->MouseDown(X(1), Y(1), 1);
    EXPECT_FALSE(panel->mRules.mCarrying);
    EXPECT_EQ(panel->mRules.At(0, 0).kind, R::kBottomRight);
    EXPECT_EQ(mHost->Calls("info").size(), 1u);
    Step(MvCircuitPuzzle::kBounceUpdates);

    // A breaker cannot be taken: it bounces from 0.9 back to 1 in 7 updates.
    mHost->mCalls.clear();
    Click(panel, 1, 1);
    EXPECT_EQ(mHost->Calls("sfx"),
              std::vector<std::string>({"sfx MvSFX_s0_sc6_ElectricPuzzle_Bad_Move"}));
    EXPECT_EQ(mHost->Calls("info"), std::vector<std::string>({"info MV_S00_SC7_MAINS4|2|300"}));
    EXPECT_FLOAT_EQ(panel->mScales[4].GetVal(), 0.9f);
    Step(MvCircuitPuzzle::kBounceUpdates);
    EXPECT_FLOAT_EQ(panel->mScales[4].GetVal(), 1.0f);
}

TEST_F(CircuitTest, TheGlowPulsesWithAPeriodOf180Updates)
{
    for (const auto& [frame, glow] : {std::pair{0, 200}, {90, 0}, {180, 200}, {270, 0}, {45, 100}})
    {
        SCOPED_TRACE(frame);
        EXPECT_EQ(MvCircuitPuzzle::GlowAlpha(frame, 200), glow);
    }
}

TEST_F(CircuitTest, ABlockedBreakerPulsesRedAndTheCarriedPieceIsDrawnLarger)
{
    MvCircuitPuzzle* panel = OpenLaid(R::kBreaker);
    Step(MvCircuitPuzzle::kFadeUpdates + 1);
    ASSERT_TRUE(panel->mRules.At(1, 1).blocked);
    auto count =
        [](const std::vector<xetest::RecordingImage::Call>& calls, const FrameworkX::Color& colour)
    {
        int n = 0;
        for (const auto& call : calls)
            n += call.mMode == FrameworkX::DRAWMODE_ADDITIVE && call.mColor.mRed == colour.mRed &&
                 call.mColor.mGreen == colour.mGreen && call.mColor.mBlue == colour.mBlue &&
                 call.mColor.mAlpha == colour.mAlpha;
        return n;
    };
    for (int frame : {0, 45})
    {
        SCOPED_TRACE(frame);
        panel->mFrameCounter = frame;
        const auto calls = Drawn(panel);
        const int glow = MvCircuitPuzzle::GlowAlpha(frame, 255);
        EXPECT_EQ(panel->mGlow, glow);
        // The breaker in red; the lit top middle cell's glow layer in grey;
        // the start plug's glow.
        EXPECT_EQ(count(calls, FrameworkX::Color(255, 0, 0, glow)), 1);
        EXPECT_EQ(count(calls, FrameworkX::Color(100, 100, 100, glow)), 1);
        EXPECT_EQ(count(calls, FrameworkX::Color(255, 255, 255, glow)), 2);
    }

    // Carried, a piece is drawn 1.3 times its size, last.
    Click(panel, 2, 2);
    const auto calls = Drawn(panel);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().mDest.mWidth, 62);
    EXPECT_EQ(calls.back().mDest.mHeight, 62);
}

TEST_F(CircuitTest, ARecordThatCannotMakeAGridIsLoggedAndOpensSolved)
{
    struct Case
    {
        const char* name;
        bool present;
        MvCircuitInfo info;
        const char* because;
    };
    const Case cases[] = {
        {"no record", false, {}, "there is no circuit 7"},
        {"size 0", true, Record(0, 0, 0, 0), "circuit 7 cannot be played"},
        {"start off the border", true, Record(12, 22, 3, 5), "circuit 7 cannot be played"},
        {"end outside", true, Record(2, 25, 3, 5), "circuit 7 cannot be played"},
        {"too many breakers", true, Record(0, 3, 3, 2), "circuit 7 cannot be played"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mHost->mCalls.clear();
        mHost->mLevelData.Clear();
        MvCircuitPuzzle* panel =
            MvCircuitPuzzle::OpenOver(mHost, "PowerOn", "PANEL", 7, c.present ? &c.info : nullptr);
        const std::vector<std::string> logged = mHost->Calls("log ");
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("error"), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find(c.because), std::string::npos) << logged[0];
        EXPECT_TRUE(panel->mSolved);
        EXPECT_FALSE(panel->mRules.HasGrid());

        // Clicks anywhere do nothing; the panel alone is drawn.
        Step(MvCircuitPuzzle::kFadeUpdates);
        panel->MouseDown(X(0), Y(0), 1);
        panel->MouseUp(X(0), Y(0), 1);
        panel->MouseDown(395, 395, 1);
        EXPECT_TRUE(mHost->Calls("sfx").empty());
        EXPECT_EQ(Drawn(panel).size(), 2u);

        Step(1 + MvCircuitPuzzle::kWinWaitUpdates + MvCircuitPuzzle::kFadeUpdates);
        EXPECT_TRUE(mHost->mLevel.mChildren.empty());
        EXPECT_TRUE(mHost->mLevelData.GetBool("PowerOn"));
    }
}

TEST_F(CircuitTest, BreakersThatCannotBePlacedTakeTheSamePath)
{
    // Every draw lands on the start cell.
    platform::SetRandSource([] { return 0; });
    const MvCircuitInfo info = Record(0, 3, 2, 2);
    MvCircuitPuzzle* panel = MvCircuitPuzzle::OpenOver(mHost, "PowerOn", "PANEL", 1, &info);
    EXPECT_EQ(mHost->Calls("log ").size(), 1u);
    EXPECT_NE(mHost->Calls("log ")[0].find("circuit 1"), std::string::npos);
    EXPECT_TRUE(panel->mSolved);
    Step(MvCircuitPuzzle::kFadeUpdates + 1 + MvCircuitPuzzle::kWinWaitUpdates +
         MvCircuitPuzzle::kFadeUpdates);
    EXPECT_TRUE(mHost->mLevelData.GetBool("PowerOn"));
}

TEST_F(CircuitTest, AMissingPictureThrowsBeforeAnythingIsMade)
{
    const MvCircuitInfo info = Record(1, 5, 0, 3);
    mHost->mImages.erase("MV_IMG_CMN_plug_3");
    EXPECT_THROW(MvCircuitPuzzle::OpenOver(mHost, "PowerOn", "PANEL", 0, &info),
                 FrameworkX::ResourceManagerException);
    EXPECT_THROW(MvCircuitPuzzle::OpenOver(mHost, "PowerOn", "NO_PANEL", 0, &info),
                 FrameworkX::ResourceManagerException);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
    EXPECT_TRUE(mHost->mCalls.empty());
}
