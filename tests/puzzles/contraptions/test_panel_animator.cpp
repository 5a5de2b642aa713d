// The animated panels' animator: its states by updates, its drawing alphas,
// and what it draws during and after a picture change.

#include "puzzles/contraptions/mv_panel_animator.h"

#include "graphics/xe_graphics.h"

#include "../../support/xe_recording_image.h"
#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

using namespace puzzletest;
using Kind = xetest::RecordingImage::Kind;

namespace
{

class PanelAnimatorTest : public PuzzleFixture
{
protected:
    PanelAnimatorTest()
    {
        mHost->AddImage("stage0", 300, 200);
        mHost->AddImage("stage1", 300, 200);
        mAnim.Setup("stage0", XeVector2d(100.4f, 50.6f), 1024, 768);
    }
    // n updates, each with one drawn frame.
    void Run(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            mAnim.Move(1);
            mAnim.Update();
        }
    }
    std::vector<xetest::RecordingImage::Call> Drawn()
    {
        xetest::RecordingImage dest(1024, 768);
        FrameworkX::Graphics g(&dest);
        mAnim.Draw(&g, *mHost);
        return dest.mCalls;
    }

    MvPanelAnimator mAnim;
};

TEST_F(PanelAnimatorTest, FramesOfZeroOrLessCountAsOne)
{
    for (int frames : {0, -7})
    {
        SCOPED_TRACE(frames);
        MvPanelAnimator anim;
        anim.Setup("stage0", XeVector2d(0, 0), 1024, 768);
        anim.StartOpen(frames);
        EXPECT_EQ(anim.mAnimTimer, 1);
        anim.Update();
        EXPECT_EQ(anim.mAnimState, MvPanelAnimator::kOpen);
        anim.ChangeImage("stage1", frames);
        anim.Update();
        EXPECT_EQ(anim.mAnimState, MvPanelAnimator::kChanged);
        EXPECT_EQ(anim.mImageId, "stage1");
        anim.StartClose(frames);
        anim.Update();
        EXPECT_TRUE(anim.IsClosed());
    }
}

TEST_F(PanelAnimatorTest, OpensOverItsFramesWithTheBackdropNeverAbove196)
{
    EXPECT_EQ(mAnim.mAnimState, MvPanelAnimator::kSetUp);
    // Set up, invisible: nothing drawn yet.
    EXPECT_TRUE(Drawn().empty());
    mAnim.StartOpen(30);
    Run(29);
    EXPECT_FALSE(mAnim.IsOpen());
    Run(1);
    EXPECT_TRUE(mAnim.IsOpen());
    EXPECT_EQ(mAnim.BackdropAlpha(), 196);
    EXPECT_EQ(mAnim.PanelAlpha(), 255);
    // Even a fade pushed past 1 keeps the cap.
    mAnim.mBackdropFade.SetCurrent(1.1f);
    const auto calls = Drawn();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].mKind, Kind::kFillRect);
    EXPECT_EQ(calls[0].mColor.mAlpha, 196);
    EXPECT_EQ(calls[0].mDest, FrameworkX::Rect(0, 0, 1024, 768));
    // The panel at its rounded place, uncoloured at full alpha.
    EXPECT_EQ(calls[1].mSource, mHost->PuzzleImage("stage0"));
    EXPECT_EQ(calls[1].mX, 100);
    EXPECT_EQ(calls[1].mY, 51);
    EXPECT_EQ(calls[1].mColor.mAlpha, 255);
}

TEST_F(PanelAnimatorTest, ClosingDuringAPictureChangeFadesTheOldPictureAlone)
{
    mAnim.StartOpen(30);
    Run(30);
    mAnim.ChangeImage("stage1", 20);
    Run(10);
    // Half-way: the old picture whole, the new one at half the panel alpha.
    auto calls = Drawn();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].mSource, mHost->PuzzleImage("stage0"));
    EXPECT_EQ(calls[2].mSource, mHost->PuzzleImage("stage1"));
    EXPECT_NEAR(calls[2].mColor.mAlpha, 127, 1);

    mAnim.StartClose(30);
    Run(15);
    calls = Drawn();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].mSource, mHost->PuzzleImage("stage0"));
    EXPECT_NEAR(calls[1].mColor.mAlpha, 128, 1);
    EXPECT_NEAR(calls[0].mColor.mAlpha, 98, 1);
    Run(15);
    EXPECT_TRUE(mAnim.IsClosed());
    EXPECT_EQ(mAnim.mImageId, "stage0");
    EXPECT_TRUE(Drawn().empty());
}

} // namespace
