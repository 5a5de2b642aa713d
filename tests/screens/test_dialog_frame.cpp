// The shell dialogs' box: its open and close timings, the box's place and
// size while it animates, and the nine-slice drawn for it.

#include "screens/mv_dialog_frame.h"

#include "../support/xe_recording_image.h"
#include "../widgets/resource_fixture.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "resources/xe_resource_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using FrameworkX::Color;
using FrameworkX::Rect;
using Kind = xetest::RecordingImage::Kind;

constexpr const char* kBoxId = "MV_IMG_INTF_DIALOG_BOX";

class DialogFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mBox.Allocate(30, 30);
        mResources.mImages[kBoxId] = &mBox;
        // The options dialog's frame on a 1024 x 768 dialog.
        mFrame.Setup((1024 - 520) / 2, (768 - 476) / 2, 520, 476, 260, 158, kBoxId);
    }
    // Updates until the state changes; the number of updates taken.
    int UpdatesInState()
    {
        const int state = mFrame.mState;
        int n = 0;
        while (mFrame.mState == state && n < 1000)
        {
            mFrame.Update();
            ++n;
        }
        return n;
    }

    // Updates at the display rate of one frame per update.
    void Step(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            mFrame.Update();
            mFrame.Move(1);
        }
    }
    // The blits drawn since the last look.
    std::vector<xetest::RecordingImage::Call> TakeBlits()
    {
        std::vector<xetest::RecordingImage::Call> out;
        for (const auto& call : mTarget.mCalls)
            if (call.mKind == Kind::kBlit)
                out.push_back(call);
        mTarget.mCalls.clear();
        return out;
    }

    FrameworkX::MemoryImage mBox;
    xetest::RecordingImage mTarget{1024, 768};
    FrameworkX::Graphics mG{&mTarget};
    xetest::FakeResources mResources;
    MvDialogFrame mFrame;
};

TEST_F(DialogFrame, OpensInFiftyFiveUpdatesAtFullSize)
{
    EXPECT_EQ(mFrame.mState, MvDialogFrame::kSetUp);
    EXPECT_EQ(mFrame.mBoxImage, &mBox);
    EXPECT_EQ(mFrame.mWidthChgr.GetVal(), 260);
    EXPECT_EQ(mFrame.mHeightChgr.GetVal(), 158);
    mFrame.StartOpen();
    EXPECT_EQ(UpdatesInState(), 30);
    EXPECT_EQ(mFrame.mState, MvDialogFrame::kWidening);
    EXPECT_EQ(mFrame.mAlphaChgr.GetVal(), 255);
    EXPECT_EQ(UpdatesInState(), 15);
    EXPECT_EQ(mFrame.mWidthChgr.GetVal(), 520);
    EXPECT_EQ(mFrame.mHeightChgr.GetVal(), 158);
    EXPECT_FALSE(mFrame.IsOpen());
    EXPECT_EQ(UpdatesInState(), 10);
    EXPECT_EQ(mFrame.mState, MvDialogFrame::kOpen);
    EXPECT_TRUE(mFrame.IsOpen());
    EXPECT_EQ(mFrame.mHeightChgr.GetVal(), 476);
    EXPECT_EQ(mFrame.mUpdateCount, 55);
}

TEST_F(DialogFrame, UnknownBoxImageThrows)
{
    MvDialogFrame frame;
    EXPECT_THROW(frame.Setup(0, 0, 100, 100, 50, 50, "NO_SUCH_BOX"),
                 FrameworkX::ResourceManagerException);
}

// Closing over n updates reaches the closed state n + 5 updates later from
// any state; the height returns to the start height, a width change already
// running goes on to the full width, and the box fades out.
TEST_F(DialogFrame, ClosesInNPlusFiveFromAnyState)
{
    struct Case
    {
        const char* name;
        int openFor; // updates between opening and closing
        int frames;
        float width; // once closed
    };
    const Case cases[] = {
        {"open", 55, 10, 520},
        {"widening", 35, 10, 520},
        {"growing", 48, 20, 520},
        {"fading in", 10, 20, 260},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mFrame.Init();
        mFrame.Setup(252, 146, 520, 476, 260, 158, kBoxId);
        mFrame.StartOpen();
        Step(c.openFor);
        const float height = mFrame.mHeightChgr.GetVal();
        mFrame.StartClose(c.frames);
        EXPECT_EQ(mFrame.mState, MvDialogFrame::kCollapsing);
        EXPECT_EQ(mFrame.mHeightChgr.GetVal(), height);
        EXPECT_EQ(mFrame.mHeightChgr.GetTargetVal(), 158);
        EXPECT_EQ(UpdatesInState(), c.frames);
        EXPECT_EQ(mFrame.mState, MvDialogFrame::kFadingOut);
        EXPECT_EQ(mFrame.mHeightChgr.GetVal(), 158);
        EXPECT_EQ(UpdatesInState(), 5);
        EXPECT_TRUE(mFrame.IsClosed());
        EXPECT_EQ(mFrame.mAlphaChgr.GetVal(), 0);
        EXPECT_EQ(mFrame.mWidthChgr.GetVal(), c.width);
        mFrame.Update();
        EXPECT_EQ(mFrame.mState, MvDialogFrame::kClosed);
    }
}

TEST_F(DialogFrame, ValuesMoveSmoothlyBetweenUpdates)
{
    mFrame.StartOpen();
    mFrame.Update();
    mFrame.Move(0.5f);
    EXPECT_FLOAT_EQ(mFrame.mAlphaChgr.GetVal(), 255.0f / 60);
    mFrame.Move(0.5f);
    EXPECT_FLOAT_EQ(mFrame.mAlphaChgr.GetVal(), 255.0f / 30);
    // The idle width and height stay put.
    EXPECT_EQ(mFrame.mWidthChgr.GetVal(), 260);
    EXPECT_EQ(mFrame.mHeightChgr.GetVal(), 158);
}

// The open box: 30 x 30 cel, corners of 10, edges and centre tiled.
TEST_F(DialogFrame, DrawsTheOpenBoxCentredWithTheCallersColour)
{
    mFrame.StartOpen();
    Step(55);
    mG.SetColor(Color(10, 20, 30, 40));
    mFrame.Draw(mG);
    EXPECT_FALSE(mG.GetColorizeImages());
    EXPECT_EQ(mG.GetColor(), Color(10, 20, 30, 40));

    const Rect box(252, 146, 520, 476);
    int corners = 0, tiles = 0;
    for (const auto& b : TakeBlits())
    {
        const Rect at(int(b.mX), int(b.mY), b.mSrc.mWidth, b.mSrc.mHeight);
        EXPECT_EQ(at.Intersection(box), at) << xetest::RectText(at);
        EXPECT_EQ(b.mColor, Color::White);
        if (b.mSrc.mWidth == 10 && b.mSrc.mHeight == 10 && b.mSrc.mX != 10 && b.mSrc.mY != 10)
            ++corners;
        else
            ++tiles;
    }
    EXPECT_EQ(corners, 4);
    // 50 columns by 46 rows: 2 x 50 edge, 2 x 46 side and 50 x 46 centre.
    EXPECT_EQ(tiles, 100 + 92 + 2300);
}

TEST_F(DialogFrame, FadingBoxIsColourisedWhiteWithItsAlpha)
{
    mFrame.StartOpen();
    Step(15);
    const int alpha = int(mFrame.mAlphaChgr.GetVal());
    ASSERT_LT(alpha, 255);
    mFrame.Draw(mG);
    EXPECT_TRUE(mG.GetColorizeImages());
    const auto blits = TakeBlits();
    ASSERT_FALSE(blits.empty());
    EXPECT_EQ(blits[0].mColor, Color(255, 255, 255, alpha));
    // Still collapsed, centred in the full rectangle.
    EXPECT_EQ(blits[0].mX, 252 + (520 - 260) / 2);
    EXPECT_EQ(blits[0].mY, 146 + (476 - 158) / 2);
}

TEST_F(DialogFrame, AnimatedBoxAdvancesWithUpdatesNotDraws)
{
    // Two cels stacked, one update each.
    mBox.Allocate(30, 60);
    mBox.mRows = 2;
    mBox.mAnimation = new FrameworkX::ImageAnimation();
    mBox.mAnimation->mAnimType = FrameworkX::ImageAnimation::ANIM_LOOP;
    mBox.mAnimation->mFrameDelay = 1;
    mBox.mAnimation->Build(2, 0, 0);
    auto celTop = [&]
    {
        mFrame.Draw(mG);
        const auto blits = TakeBlits();
        return blits.empty() ? -1 : blits[0].mSrc.mY;
    };
    const int first = celTop();
    EXPECT_EQ(celTop(), first);
    mFrame.Update();
    EXPECT_EQ(celTop(), 30 - first);
    mFrame.Update();
    EXPECT_EQ(celTop(), first);
}

// The nine-slice on its own, from a source cel at (100, 0) of a sheet.
TEST_F(DialogFrame, NineSliceTilesWholePiecesCutByTheCorners)
{
    FrameworkX::MemoryImage sheet;
    sheet.Allocate(200, 40);
    struct Blit
    {
        int x, y;
        Rect src;
    };
    auto draw = [&](const Rect& src, const Rect& dest)
    {
        mFrame.DrawNineSlice(mG, src, &sheet, dest);
        std::vector<Blit> out;
        for (const auto& b : TakeBlits())
            out.push_back({int(b.mX), int(b.mY), b.mSrc});
        return out;
    };

    // A 32-wide cel: corners 10, centre 12. 100 - 20 = 80 is six whole
    // tiles and 8 pixels of a seventh, cut at the right corner's left edge.
    std::vector<Blit> top;
    for (const Blit& b : draw(Rect(100, 0, 32, 30), Rect(0, 0, 100, 30)))
        if (b.y == 0 && b.src.mY == 0 && b.src.mX == 110)
            top.push_back(b);
    ASSERT_EQ(top.size(), 7u);
    EXPECT_EQ(top[6].x, 10 + 6 * 12);
    EXPECT_EQ(top[6].src, Rect(110, 0, 8, 10));
    EXPECT_EQ(top[6].x + top[6].src.mWidth, 100 - 10);

    // A cel 2 wide: no corner width, and the whole cel width is the centre.
    for (const Blit& b : draw(Rect(100, 0, 2, 30), Rect(0, 0, 5, 30)))
    {
        EXPECT_EQ(b.src.mX, 100);
        EXPECT_GT(b.src.mWidth, 0);
    }
    const auto narrow = draw(Rect(100, 0, 2, 30), Rect(0, 0, 5, 30));
    // Three columns (the last cut to 1) by three rows.
    EXPECT_EQ(narrow.size(), 3u * 3u);

    // A cel of no width or height leaves nothing to tile.
    EXPECT_TRUE(draw(Rect(100, 0, 0, 30), Rect(0, 0, 100, 100)).empty());
    EXPECT_TRUE(draw(Rect(100, 0, 30, 0), Rect(0, 0, 100, 100)).empty());
}

TEST_F(DialogFrame, BoxOfZeroSizeCelsDrawsNothing)
{
    // Three columns over two pixels: cels of no width.
    mBox.Allocate(2, 30);
    mBox.mCols = 3;
    mFrame.StartOpen();
    Step(55);
    mFrame.Draw(mG);
    EXPECT_TRUE(TakeBlits().empty());
}

} // namespace
