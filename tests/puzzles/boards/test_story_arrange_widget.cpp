// The story board on the fake host: the shutter's timing each way, a solve
// by mouse that writes the key at the end of the closing, close and skip
// refused while a picture is carried, a swap sending the covered picture to
// the last mouse position, a board kept solved reopening and closing
// cleanly, kept pictures that do not fit dealt anew, the drawn layers, and
// the opening refused with a picture missing.

#include "puzzles/boards/mv_story_arrange_widget.h"

#include "graphics/xe_graphics.h"
#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_widget_skip_button.h"
#include "widgets/xe_widget_button.h"

#include "../../support/xe_recording_image.h"
#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

using namespace puzzletest;

namespace
{

using Story = MvStoryArrangeWidget;

void AddStoryContent(FakePuzzleHost& host)
{
    host.AddImage("sc9_story_bg", 1024, 768);
    host.AddImage("MV_IMG_CMN_BOOK_CLOSE", 60, 30, 3);
    host.AddImage("sc9_piece_shadow", 200, 200);
    for (int k = 1; k <= 12; ++k)
        host.AddImage("sc9_story_" + std::to_string(k), 175, 175);
    for (int f = 1; f <= 4; ++f)
    {
        host.AddImage("board_shutter" + std::to_string(f), 1024, 768);
        host.AddImage("board_shadow" + std::to_string(f), 1024, 768);
    }
    host.AddImage("MV_IMG_INTF_DIALOG_BUTTON", 120, 40, 3);
    host.AddFont("MV_FONT_DLG_BUTTON");
    host.AddFont("MV_FONT_DLG_TXT");
}

// Updates from the opening call until the board plays: the closed shutter
// fades in over 30, stays 80, then three rolls of 20 each end one update
// late.
constexpr int kOpenUpdates = 30 + 80 + 1 + 3 * 20;
// From the close click until the result: three rolls of 20, 100 of wait,
// 30 of fading, each step one update late.
constexpr int kCloseUpdates = 3 * 20 + 1 + 100 + 30;

class StoryTest : public PuzzleFixture
{
protected:
    StoryTest()
    {
        AddStoryContent(*mHost);
        mObject.mName = "easel";
        mObject.mCsData.SetVal("SoundPicked", "pick");
        mObject.mCsData.SetVal("SoundPlaced", "put");
        platform::SetRandSource([this] { return mCounter++ * 7; });
    }
    Story* OpenStory()
    {
        Story* story = Story::OpenOver(mHost, &mObject, "StoryDone");
        Step(kOpenUpdates);
        EXPECT_EQ(story->mState, Story::kPlaying);
        return story;
    }
    // Keeps a board in the object: the pictures in `board` on their home
    // cells and right, the others in the tray.
    void KeepBoard(std::initializer_list<int> board)
    {
        MvStoryBoard kept{[] { return 0; }};
        kept.mPanelSize = XeVector2d(1024, 768);
        kept.Deal();
        for (int k : board)
        {
            for (size_t i = 0; i < kept.mTray.size(); ++i)
                if (kept.mTray[i].mImageId == kept.PictureId(k))
                {
                    MvStoryImage image = kept.mTray[i];
                    kept.mTray.erase(kept.mTray.begin() + long(i));
                    const XeVector2d centre = kept.CellCentre(image.mHomeCol, image.mHomeRow);
                    image.PlaceAt(XeVector2d(centre.x - 87, centre.y - 87));
                    image.mPlacedRight = true;
                    kept.mBoard.push_back(image);
                    break;
                }
        }
        kept.Save(mObject.mCsData);
    }
    // A left click, then the move's ten updates and the landing's one.
    void Click(Story* story, int x, int y)
    {
        story->MouseDown(x, y, 1);
        Step(MvStoryBoard::kMoveUpdates + 1);
    }
    void ClickCell(Story* story, int c, int r)
    {
        const XeVector2d centre = story->mBoard.CellCentre(c, r);
        Click(story, int(centre.x), int(centre.y));
    }
    bool ResultWritten() { return mHost->mLevelData.GetBool("StoryDone"); }

    MvGameObject mObject{nullptr, nullptr};
    int mCounter = 0;
};

TEST_F(StoryTest, TheShutterOpensAndClosesOnItsUpdates)
{
    Story* story = Story::OpenOver(mHost, &mObject, "StoryDone");
    EXPECT_EQ(story->mState, Story::kOpening);
    EXPECT_EQ(story->mShutterFrame, 1);
    EXPECT_EQ(story->mBoard.mTray.size(), 12u);
    Step(30 + 80);
    EXPECT_EQ(story->mState, Story::kOpening);
    EXPECT_EQ(story->mPanelAlpha.GetVal(), 0);
    EXPECT_TRUE(mHost->Calls("sfx").empty());
    Step(1);
    EXPECT_EQ(story->mState, Story::kRollingUp);
    EXPECT_EQ(story->mShutterFrame, 2);
    EXPECT_EQ(story->mPanelAlpha.GetVal(), 1);
    EXPECT_EQ(mHost->Calls("sfx"),
              std::vector<std::string>{"sfx MvSFX_s3_sc8_wooden_shutter_rolls"});
    // Pictures under the shutter are not taken.
    const FrameworkX::Rect top = story->mBoard.mTray.back().mRect;
    story->MouseDown(top.mX + 80, top.mY + 80, 1);
    EXPECT_FALSE(story->mBoard.IsHolding());
    EXPECT_TRUE(story->mCloseButton->mDisabled);
    Step(kOpenUpdates - 30 - 80 - 2);
    EXPECT_EQ(story->mShutterFrame, 4);
    EXPECT_EQ(story->mState, Story::kRollingUp);
    Step(1);
    EXPECT_EQ(story->mState, Story::kPlaying);
    EXPECT_FALSE(story->mCloseButton->mDisabled);
    // Hints are off: the skip button is never offered.
    ASSERT_NE(story->mSkipHint.Button(), nullptr);
    EXPECT_FALSE(story->mSkipHint.Button()->mVisible);
    EXPECT_TRUE(story->mSkipHint.Button()->mDisabled);

    // Closed unsolved: the pictures are kept, no result.
    const FrameworkX::Rect moved = story->mBoard.mTray.back().mRect;
    Click(story, moved.mX + 80, moved.mY + 80);
    ClickCell(story, 2, 1);
    const std::vector<MvStoryImage> tray = story->mBoard.mTray, board = story->mBoard.mBoard;
    story->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    EXPECT_EQ(story->mState, Story::kRollingDown);
    EXPECT_EQ(story->mShutterFrame, 3);
    EXPECT_EQ(mHost->Calls("sfx").back(), "sfx MvSFX_s3_sc8_wooden_shutter_shuts");
    EXPECT_TRUE(story->mCloseButton->mDisabled);
    EXPECT_EQ(mObject.mCsData.GetInt("StoryImageInvSize"), 11);
    EXPECT_EQ(mObject.mCsData.GetInt("StoryImagePlacedSize"), 1);
    Step(kCloseUpdates - 31);
    EXPECT_EQ(story->mState, Story::kRollingDown);
    EXPECT_EQ(story->mShutterFrame, 1);
    Step(1);
    EXPECT_EQ(story->mState, Story::kFading);
    EXPECT_EQ(story->mPanelAlpha.GetVal(), 0);
    Step(29);
    EXPECT_TRUE(mHost->Calls("defer").empty());
    Step(1);
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
    EXPECT_FALSE(mHost->mLevelData.IfExistsBool("StoryDone"));

    // Opened again: both lists as they were, in their order, without a deal.
    mCounter = 1000;
    Story* again = Story::OpenOver(mHost, &mObject, "StoryDone");
    EXPECT_EQ(mCounter, 1000);
    for (auto [was, is] :
         {std::pair{&tray, &again->mBoard.mTray}, std::pair{&board, &again->mBoard.mBoard}})
    {
        ASSERT_EQ(was->size(), is->size());
        for (size_t i = 0; i < was->size(); ++i)
        {
            EXPECT_EQ((*was)[i].mImageId, (*is)[i].mImageId) << i;
            EXPECT_EQ((*was)[i].mRect, (*is)[i].mRect) << i;
            EXPECT_EQ((*was)[i].mPlacedRight, (*is)[i].mPlacedRight) << i;
        }
    }
}

TEST_F(StoryTest, TheLastPictureHomeSolvesAndTheKeyComesAtTheEndOfTheClosing)
{
    KeepBoard({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    Story* story = OpenStory();
    ASSERT_EQ(story->mBoard.mTray.size(), 1u);
    const FrameworkX::Rect twelve = story->mBoard.mTray[0].mRect;
    Click(story, twelve.mX + 80, twelve.mY + 80);
    EXPECT_EQ(mHost->Calls("sfx").back(), "sfx pick");
    EXPECT_EQ(mHost->Calls("cursor").back(), "cursor 1");
    ClickCell(story, 3, 2);
    EXPECT_EQ(mHost->Calls("sfx").back(), "sfx MvSFX_s3_sc8_wooden_shutter_shuts");
    EXPECT_EQ(mHost->Calls("sfx").end()[-2], "sfx put");
    EXPECT_EQ(mHost->Calls("cursor").back(), "cursor 0");
    EXPECT_TRUE(story->mSolved);
    EXPECT_EQ(story->mState, Story::kRollingDown);
    EXPECT_EQ(mObject.mCsData.GetInt("StoryImagePlacedSize"), 12);
    EXPECT_TRUE(mObject.mCsData.GetBool("StoryImagePlaced_rite_11"));
    // The closing started in the update that landed the picture, whose
    // drawn frame already stepped the shutter.
    Step(kCloseUpdates - 2);
    EXPECT_FALSE(ResultWritten());
    Step(1);
    EXPECT_TRUE(ResultWritten());
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
}

TEST_F(StoryTest, AFullBoardInTheWrongOrderSaysSoUntilASketchIsTakenUp)
{
    KeepBoard({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    Story* story = OpenStory();
    const FrameworkX::Rect twelve = story->mBoard.mTray[0].mRect;
    Click(story, twelve.mX + 80, twelve.mY + 80);
    // Twelve onto the first cell sends the first sketch to the hand, and
    // the first sketch into the last cell fills the board wrongly.
    ClickCell(story, 0, 0);
    ASSERT_TRUE(story->mBoard.IsHolding());
    mHost->mCalls.clear();
    ClickCell(story, 3, 2);
    ASSERT_EQ(story->mBoard.mBoard.size(), 12u);
    EXPECT_TRUE(story->mShowWrong);
    EXPECT_FALSE(story->mSolved);
    EXPECT_EQ(story->mState, Story::kPlaying);
    EXPECT_EQ(mHost->Calls("sfx"),
              (std::vector<std::string>{"sfx put", "sfx MvSFX_gen_DoesNotWork"}));
    // Said once, not on every update.
    Step(50);
    EXPECT_EQ(mHost->Calls("sfx MvSFX_gen_DoesNotWork").size(), 1u);
    // Taken up again, the line goes; the right order then still solves.
    ClickCell(story, 3, 2);
    EXPECT_FALSE(story->mShowWrong);
    ClickCell(story, 0, 0);
    ClickCell(story, 3, 2);
    EXPECT_TRUE(story->mSolved);
    EXPECT_FALSE(story->mShowWrong);
    EXPECT_EQ(mHost->Calls("sfx MvSFX_gen_DoesNotWork").size(), 1u);
}

TEST_F(StoryTest, TheHelpComesWithTheFirstOpeningOnly)
{
    Story::OpenOver(mHost, &mObject, "StoryDone");
    EXPECT_EQ(mHost->Calls("dialog"),
              (std::vector<std::string>{"dialog 0 MV_INTF_STORYHELP|MV_HELP_STORY_HELP01"}));
    EXPECT_EQ(mHost->mProfile["StoryHelpShown"], 1);
    mHost->mCalls.clear();
    Story::OpenOver(mHost, &mObject, "StoryDone");
    EXPECT_TRUE(mHost->Calls("dialog").empty());
}

TEST_F(StoryTest, CloseAndSkipWaitWhileAPictureIsCarriedOrMoving)
{
    // Hints on and the skip button filled at an earlier opening: it wakes
    // with the close button.
    mHost->mProfile["ShowHints"] = 1;
    mObject.mCsData.SetVal("HintButtonShowing", true);
    KeepBoard({6});
    Story* story = OpenStory();
    ASSERT_NE(story->mSkipHint.Button(), nullptr);
    EXPECT_TRUE(story->mSkipHint.Button()->mVisible);
    EXPECT_FALSE(story->mSkipHint.Button()->mDisabled);
    const FrameworkX::Rect top = story->mBoard.mTray.back().mRect;
    Click(story, top.mX + 80, top.mY + 80);
    ASSERT_TRUE(story->mBoard.IsHolding());
    EXPECT_FALSE(story->mCloseButton->mVisible);
    for (int id : {MvPuzzleWidget::kCloseButtonId, Story::kSkipId})
    {
        story->ButtonClicked(id);
        EXPECT_EQ(story->mState, Story::kPlaying) << id;
        EXPECT_FALSE(story->mSolved) << id;
    }
    // Dropped onto picture 6: it lands, and 6 jumps to the last mouse place
    // and is carried, so the buttons still wait.
    mHost->mLastMouse = XeVector2d(300, 650);
    ClickCell(story, 1, 1);
    ASSERT_TRUE(story->mBoard.IsHolding());
    EXPECT_EQ(story->mBoard.mHeldImage.mImageId, "sc9_story_6");
    Step(MvStoryBoard::kMoveUpdates);
    EXPECT_EQ(story->mBoard.mHeldImage.mMover.GetPos().x, 300);
    EXPECT_EQ(story->mBoard.mHeldImage.mMover.GetPos().y, 650);
    story->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    EXPECT_EQ(story->mState, Story::kPlaying);
    ClickCell(story, 0, 0);
    Step(1);
    ASSERT_FALSE(story->mBoard.IsHolding());
    EXPECT_TRUE(story->mCloseButton->mVisible);
    // Skipping counts as solving: the key comes at the end of the closing.
    story->ButtonClicked(Story::kSkipId);
    EXPECT_EQ(story->mState, Story::kRollingDown);
    EXPECT_TRUE(story->mSolved);
    EXPECT_TRUE(story->mSkipHint.Button()->mDisabled);
    EXPECT_TRUE(story->mCloseButton->mDisabled);
    Step(kCloseUpdates - 1);
    EXPECT_FALSE(ResultWritten());
    Step(1);
    EXPECT_TRUE(ResultWritten());
}

TEST_F(StoryTest, ABoardKeptSolvedReopensAndClosesCleanly)
{
    KeepBoard({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    Story* story = Story::OpenOver(mHost, &mObject, "StoryDone");
    // The shutter rolls up as ever and the board is judged once open.
    for (int i = 0; i < kOpenUpdates + kCloseUpdates; ++i)
    {
        Step(1);
        if (story->mState == Story::kGone)
            break;
        ASSERT_GE(story->mShutterFrame, 1) << "update " << i;
        ASSERT_LE(story->mShutterFrame, 4) << "update " << i;
    }
    EXPECT_TRUE(ResultWritten());
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
    EXPECT_EQ(mHost->Calls("sfx"),
              (std::vector<std::string>{"sfx MvSFX_s3_sc8_wooden_shutter_rolls",
                                        "sfx MvSFX_s3_sc8_wooden_shutter_shuts"}));
}

TEST_F(StoryTest, KeptPicturesThatDoNotFitAreLoggedAndDealtAnew)
{
    KeepBoard({1, 2});
    mObject.mCsData.SetVal("StoryImagePlaced_1", "sc9_story_1");
    Story* story = OpenStory();
    const auto logs = mHost->Calls("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("\"easel\" do not fit"), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find("stored twice"), std::string::npos) << logs[0];
    EXPECT_EQ(story->mBoard.mTray.size(), 12u);
    EXPECT_TRUE(story->mBoard.mBoard.empty());
    // The new deal plays.
    const FrameworkX::Rect top = story->mBoard.mTray.back().mRect;
    Click(story, top.mX + 80, top.mY + 80);
    EXPECT_TRUE(story->mBoard.IsHolding());
}

TEST_F(StoryTest, DrawsPanelPicturesCarriedPictureThenTheShutterLayers)
{
    KeepBoard({3});
    Story* story = OpenStory();
    const FrameworkX::Rect top = story->mBoard.mTray.back().mRect;
    Click(story, top.mX + 80, top.mY + 80);
    story->MouseMove(500, 400);
    xetest::RecordingImage dest(1024, 768);
    FrameworkX::Graphics g(&dest);
    story->Draw(&g);
    std::vector<FrameworkX::Image*> sources;
    for (const auto& call : dest.mCalls)
        sources.push_back(call.mSource);
    // Panel, 10 tray pictures, 1 board picture, shadow, carried, shutter 4,
    // its shadow.
    ASSERT_EQ(sources.size(), 16u);
    EXPECT_EQ(sources[0], mHost->PuzzleImage("sc9_story_bg"));
    EXPECT_EQ(sources[11], mHost->PuzzleImage("sc9_story_3"));
    EXPECT_EQ(sources[12], mHost->PuzzleImage("sc9_piece_shadow"));
    EXPECT_EQ(dest.mCalls[13].mX, 500 - 87);
    EXPECT_EQ(dest.mCalls[13].mY, 400 - 87);
    EXPECT_EQ(sources[14], mHost->PuzzleImage("board_shutter4"));
    EXPECT_EQ(sources[15], mHost->PuzzleImage("board_shadow4"));
}

TEST_F(StoryTest, AMissingPictureRefusesTheOpeningBeforeAnythingIsMade)
{
    for (const char* missing :
         {"sc9_story_bg", "sc9_story_12", "board_shadow4", "sc9_piece_shadow"})
    {
        auto host = std::make_shared<FakePuzzleHost>();
        AddStoryContent(*host);
        host->mImages.erase(missing);
        EXPECT_THROW(Story::OpenOver(host, &mObject, "StoryDone"),
                     FrameworkX::ResourceManagerException)
            << missing;
        EXPECT_TRUE(host->mLevel.mChildren.empty());
        EXPECT_TRUE(host->mCalls.empty());
    }
    EXPECT_THROW(Story::OpenOver(mHost, nullptr, "StoryDone"), std::runtime_error);
    EXPECT_TRUE(mHost->mLevel.mChildren.empty());
}

// The opaque board hides the level once its shutter has let it in fully,
// and only then: not while fading, nor moved off the screen's edge, nor
// with a clear pixel.
TEST_F(StoryTest, TheOpenBoardHidesTheLevel)
{
    mHost->AddPixelImage(Story::kBgImage, 1024, 768);
    Story* story = Story::OpenOver(mHost, &mObject, "StoryDone");
    EXPECT_FALSE(HidesTheLevel(*story));
    Step(kOpenUpdates);
    EXPECT_TRUE(HidesTheLevel(*story));
    EXPECT_FALSE(HidesTheLevel(*story, -1.0f));
    mHost->AddPixelImage(Story::kBgImage, 1024, 768, true);
    EXPECT_FALSE(HidesTheLevel(*story));
}

} // namespace
