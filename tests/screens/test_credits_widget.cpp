// The credits dialog: its layout in the options panel, the opening and the
// controls revealed one by one, the scrolling list with its fades and loop,
// Done's closing sequence up to the deferred delete, the music, and what a
// frame draws.

#include "screens/vu_credits_widget.h"

#include "graphics/xe_graphics.h"
#include "screens/vu_text_widget.h"
#include "widgets/xe_dialog_button.h"

#include "../widgets/resource_fixture.h"
#include "credits_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using creditstest::FakeCreditsServices;
using creditstest::Record;
using creditstest::Text;
using FrameworkX::Color;
using Kind = xetest::RecordingImage::Kind;

// The dialog over a 1024 x 768 panel: the box at (172, 143), the text area
// (211, 233, 602, 298) above a Done button of 100 x 40 cels.
class CreditsWidget : public ::testing::Test
{
protected:
    CreditsWidget()
    {
        mBox.Allocate(30, 30);
        mResources.mImages[VuCreditsWidget::kBoxImage] = &mBox;
        mResources.mFonts[VuCreditsWidget::kHeaderFont] =
            mServices.mFonts[MvCreditsEntry::kHeaderFont].get();
        mServices.AddImage(VuCreditsWidget::kButtonImage, 100, 40, 3);
        mServices.AddFont(VuCreditsWidget::kButtonFont, 18, 14);
        mServices.mStrings = {{"MV_INTF_CREDITSUC", "CREDITS"}, {"MV_INTF_DONE", "Done"}};
        for (int i = 0; i < 8; ++i)
            mServices.mColors.push_back(Color(10 * i, 20 * i, 30 * i));
    }
    ~CreditsWidget() override
    {
        for (FrameworkX::Widget* w : mServices.mDeferred)
            delete w;
    }

    // A dialog laid out and added to mPanel, as the options panel opens it.
    VuCreditsWidget* Open()
    {
        auto* dialog = new VuCreditsWidget(mServices);
        dialog->Resize(0, 0, 1024, 768);
        dialog->Layout();
        mPanel.AddChild(dialog);
        mDialog.reset(dialog);
        return dialog;
    }
    // One fixed update and the frame drawn after it.
    void Step(int updates = 1)
    {
        for (int i = 0; i < updates; ++i)
        {
            mDialog->Update();
            mDialog->UpdateF(1);
        }
    }
    // Steps until the dialog's state changes; the updates taken.
    int UpdatesInState()
    {
        const int state = mDialog->mState;
        int n = 0;
        while (mDialog->mState == state && n < 100000)
        {
            Step();
            ++n;
        }
        return n;
    }

    FrameworkX::MemoryImage mBox;
    xetest::FakeResources mResources;
    FakeCreditsServices mServices;
    FrameworkX::Widget mPanel;
    std::unique_ptr<VuCreditsWidget> mDialog;
};

TEST_F(CreditsWidget, LaysOutBoxHeaderDoneAndLines)
{
    mServices.AddImage("LOGO", 200, 120);
    mServices.mRecords = {Record(MvCreditsRecord::kImage, "LOGO"),
                          Record(MvCreditsRecord::kHeader, "Team", 20), Record(7, "", 30),
                          Text("Ann")};
    VuCreditsWidget* d = Open();
    EXPECT_EQ(mServices.mCalls, std::vector<std::string>{"music XeMusicCredits 1 0.02 0.04 loop"});
    EXPECT_EQ(d->mState, VuCreditsWidget::kWaitingForBox);
    EXPECT_EQ(d->mFrame.mState, MvDialogFrame::kFadingIn);
    EXPECT_EQ(xetest::RectText(FrameworkX::Rect(d->mFrame.mX, d->mFrame.mY, d->mFrame.mFullWidth,
                                                d->mFrame.mFullHeight)),
              "172,143,680,482");
    EXPECT_EQ(d->mFrame.mWidthChgr.GetVal(), 340);
    EXPECT_EQ(d->mFrame.mHeightChgr.GetVal(), 160);
    EXPECT_EQ(xetest::RectText(d->mTextArea), "211,233,602,298");
    EXPECT_FLOAT_EQ(d->mBackdropAlpha.GetTargetVal(), 180);

    ASSERT_EQ(d->mControls.size(), 2u);
    EXPECT_EQ(d->mControls[0], d->mHeader);
    EXPECT_EQ(d->mControls[1], d->mDoneButton);
    EXPECT_EQ(d->mHeader->mText, "CREDITS");
    EXPECT_EQ(d->mHeader->mColor, Color(50, 100, 150));
    EXPECT_EQ(xetest::RectText(d->mHeader->GetBounds()), "477,175,70,30");
    EXPECT_EQ(d->mDoneButton->mLabel, "Done");
    EXPECT_EQ(d->mDoneButton->GetColorAt(FrameworkX::ButtonWidget::COLOR_LABEL),
              Color(60, 120, 180));
    EXPECT_EQ(d->mDoneButton->GetColorAt(FrameworkX::ButtonWidget::COLOR_LABEL_HILITE),
              Color(70, 140, 210));
    EXPECT_EQ(xetest::RectText(d->mDoneButton->mDownCel), "0,80,100,40");
    EXPECT_EQ(xetest::RectText(d->mDoneButton->GetBounds()), "456,541,112,40");
    for (FrameworkX::Widget* control : d->mControls)
    {
        EXPECT_FALSE(control->mVisible);
        EXPECT_TRUE(control->mDisabled);
    }

    // Lines centred across the text area; the unknown kind keeps only its
    // offset. Headings take colour entry 5, text lines entry 3.
    ASSERT_EQ(d->mEntries.size(), 3u);
    EXPECT_FLOAT_EQ(d->mEntries[0].mPos.x, 211 + 201);
    EXPECT_FLOAT_EQ(d->mEntries[1].mPos.x, 211 + 281);
    EXPECT_FLOAT_EQ(d->mEntries[1].mPos.y, 140);
    EXPECT_EQ(d->mEntries[1].mColor, Color(50, 100, 150));
    EXPECT_FLOAT_EQ(d->mEntries[2].mPos.y, 200);
    EXPECT_EQ(d->mEntries[2].mColor, Color(30, 60, 90));
    EXPECT_EQ(d->mTotalHeight, 220);
    EXPECT_FLOAT_EQ(d->mScroll.GetVal(), 233 + 298 + 4);
    EXPECT_FALSE(d->mScroll.IsChanging());
}

} // namespace
