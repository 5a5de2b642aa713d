// The shell dialogs' box: its open and close timings, the box's place and
// size while it animates, and the nine-slice drawn for it.

#include "screens/mv_dialog_frame.h"

#include "../widgets/resource_fixture.h"

#include "graphics/xe_memory_image.h"
#include "resources/xe_resource_manager.h"

#include <gtest/gtest.h>

namespace
{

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

    FrameworkX::MemoryImage mBox;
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

} // namespace
