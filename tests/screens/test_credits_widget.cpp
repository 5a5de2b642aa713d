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
#include "options_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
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
        mServices.AddImage(VuCreditsWidget::kBoxImage, 30, 30);
        mServices.AddImage(VuCreditsWidget::kButtonImage, 100, 40, 3);
        mServices.AddFont(VuCreditsWidget::kButtonFont, 18, 14);
        mServices.mStrings = {{"MV_INTF_CREDITSUC", "CREDITS"}, {"MV_INTF_DONE", "Done"}};
        for (int i = 0; i < 8; ++i)
            mServices.mColors.push_back(Color(10 * i, 20 * i, 30 * i));
    }
    ~CreditsWidget() override { Close(); }

    // A dialog laid out and added to mPanel, as the options panel opens it;
    // the one opened before is deleted.
    VuCreditsWidget* Open()
    {
        Close();
        mDialog = std::make_unique<VuCreditsWidget>(mServices);
        mDialog->Resize(0, 0, 1024, 768);
        mDialog->Layout();
        mPanel.AddChild(mDialog.get());
        return mDialog.get();
    }
    // Deletes the dialog, or what it handed to the deferred delete.
    void Close()
    {
        if (mDialog && mPanel.HasChild(mDialog.get()))
            mPanel.RemoveChild(mDialog.get());
        for (FrameworkX::Widget* w : mServices.mDeferred)
        {
            if (w == mDialog.get())
                mDialog.release();
            delete w;
        }
        mServices.mDeferred.clear();
        mDialog.reset();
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

// The box opens in 55 updates; then the header and Done appear 5 updates
// apart, and 20 updates after the box is open the list starts to scroll, its
// time following the number of lines, and the band fades in.
TEST_F(CreditsWidget, OpensThenRevealsControlsThenScrolls)
{
    mServices.mRecords = {Text("a"), Text("b"), Text("c")};
    VuCreditsWidget* d = Open();
    EXPECT_EQ(UpdatesInState(), 55);
    EXPECT_TRUE(d->mFrame.IsOpen());
    EXPECT_EQ(d->mState, VuCreditsWidget::kRevealing);
    EXPECT_FLOAT_EQ(d->mBackdropAlpha.GetVal(), 180);

    struct Want
    {
        int after; // updates into the reveal
        bool header, done;
    };
    const Want wants[] = {{4, false, false}, {5, true, false}, {9, true, false}, {10, true, true}};
    int stepped = 0;
    for (const Want& w : wants)
    {
        Step(w.after - stepped);
        stepped = w.after;
        SCOPED_TRACE(w.after);
        EXPECT_EQ(d->mHeader->mVisible, w.header);
        EXPECT_EQ(d->mHeader->mDisabled, !w.header);
        EXPECT_EQ(d->mDoneButton->mVisible, w.done);
        EXPECT_EQ(d->mDoneButton->mDisabled, !w.done);
    }
    EXPECT_FALSE(d->mScroll.IsChanging());
    Step(9);
    EXPECT_EQ(d->mState, VuCreditsWidget::kRevealing);
    d->Update();
    EXPECT_EQ(d->mState, VuCreditsWidget::kScrolling);
    EXPECT_TRUE(d->mScroll.IsChanging());
    EXPECT_FLOAT_EQ(d->mScroll.GetTargetVal(), 233 - 60);
    EXPECT_FLOAT_EQ(d->mScroll.mAncVel, (233 - 60 - 535) / 450.0f);
    EXPECT_FLOAT_EQ(d->mBandAlpha.GetTargetVal(), 96);
    d->UpdateF(1);
    Step(19);
    EXPECT_FLOAT_EQ(d->mBandAlpha.GetVal(), 96);
}

// A line whose top is at the fade-out line (text area top + 20) with the
// scroll held still there: a picture taller than 100 pixels fades out over
// 80 updates, others over 30; between the fade lines a faded line fades in
// over 50; below the fade-in line (area bottom - 20) nothing starts.
TEST_F(CreditsWidget, FadeThresholdsAndTimes)
{
    struct Case
    {
        MvCreditsRecord record;
        float scroll;
        int from, to, updates; // updates 0: no fade starts
    };
    const Case cases[] = {
        {Record(MvCreditsRecord::kImage, "TALL"), 253, 255, 0, 80},
        {Record(MvCreditsRecord::kImage, "SHORT"), 253, 255, 0, 30},
        {Text("line"), 253, 255, 0, 30},
        {Text("line"), 253.5f, 255, 255, 0},
        {Text("line"), 400, 0, 255, 50},
        {Text("line"), 511, 0, 255, 50},
        {Text("line"), 511.5f, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.record.mImageId + c.record.mText + " at " + xetest::Num(c.scroll));
        mServices.AddImage("TALL", 50, 101);
        mServices.AddImage("SHORT", 50, 100);
        mServices.mRecords = {c.record};
        VuCreditsWidget* d = Open();
        Step(75);
        ASSERT_EQ(d->mState, VuCreditsWidget::kScrolling);
        d->mScroll.EndChange();
        d->mScroll.SetCurrent(c.scroll);
        MvCreditsEntry& entry = d->mEntries[0];
        entry.mAlpha.Reset();
        entry.mAlpha.SetCurrent(float(c.from));

        if (c.updates == 0)
        {
            Step(3);
            EXPECT_FALSE(entry.mAlpha.IsChanging());
            EXPECT_EQ(entry.mAlpha.GetVal(), float(c.from));
            continue;
        }
        Step(c.updates - 1);
        EXPECT_TRUE(entry.mAlpha.IsChanging());
        EXPECT_NE(int(entry.mAlpha.GetVal()), c.to);
        Step();
        EXPECT_FALSE(entry.mAlpha.IsChanging());
        EXPECT_EQ(entry.mAlpha.GetVal(), float(c.to));
    }
}

// Once the whole list has passed the top of the text area it starts again
// just below it, and the lines fade in again.
TEST_F(CreditsWidget, ListLoopsWhileOpen)
{
    mServices.mRecords = {Text("one"), Text("two")};
    VuCreditsWidget* d = Open();
    Step(75);
    ASSERT_EQ(d->mState, VuCreditsWidget::kScrolling);
    const MvCreditsEntry& last = d->mEntries[1];

    int maxFirstPass = 0;
    for (int i = 0; i < 299; ++i)
    {
        Step();
        maxFirstPass = std::max(maxFirstPass, int(last.mAlpha.GetVal()));
    }
    EXPECT_EQ(maxFirstPass, 255);
    EXPECT_LT(d->mScroll.GetVal(), 233 - 40 + 3);

    d->Update();
    EXPECT_TRUE(d->mScroll.IsChanging());
    EXPECT_FLOAT_EQ(d->mScroll.GetVal(), 535);
    EXPECT_FLOAT_EQ(d->mScroll.GetTargetVal(), 193);
    d->UpdateF(1);

    int maxSecondPass = 0;
    for (int i = 0; i < 200; ++i)
    {
        Step();
        maxSecondPass = std::max(maxSecondPass, int(last.mAlpha.GetVal()));
    }
    EXPECT_EQ(maxSecondPass, 255);
}

// No lines (or only kinds that add an offset): the scroll still gets one
// update instead of a change of no time, and the dialog opens and closes.
TEST_F(CreditsWidget, EmptyOrUnknownOnlyTablesScrollAndClose)
{
    struct Case
    {
        std::vector<MvCreditsRecord> records;
        int total;
    };
    const Case cases[] = {{{}, 0}, {{Record(5, "x", 30), Record(9, "y")}, 30}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.total);
        mServices.mRecords = c.records;
        VuCreditsWidget* d = Open();
        EXPECT_TRUE(d->mEntries.empty());
        EXPECT_EQ(d->mTotalHeight, c.total);
        ASSERT_NO_THROW(Step(75));
        ASSERT_EQ(d->mState, VuCreditsWidget::kScrolling);
        Step();
        EXPECT_FLOAT_EQ(d->mScroll.GetVal(), float(233 - c.total));
        ASSERT_NO_THROW(Step(5));
        d->ButtonClicked(VuCreditsWidget::kDoneId);
        ASSERT_NO_THROW(Step(46));
        EXPECT_EQ(d->mState, VuCreditsWidget::kRemoved);
    }
}

// Done: the visible lines fade out over 10 updates and the band over 20
// while Done and then the header hide, 5 updates apart, over 20; the box
// then closes over 20 + 5 updates while the backdrop fades over 50; the
// dialog leaves its parent, is handed to the deferred delete, and its
// deletion brings back the menu music.
TEST_F(CreditsWidget, DoneClosesRemovesAndDefersTheDelete)
{
    mServices.mRecords.assign(10, Text("name"));
    VuCreditsWidget* d = Open();
    Step(75 + 150);
    ASSERT_EQ(d->mState, VuCreditsWidget::kScrolling);
    // Lines fully in, one part-way and the rest not yet in.
    std::vector<int> before;
    for (const MvCreditsEntry& e : d->mEntries)
        before.push_back(int(e.mAlpha.GetVal()));
    ASSERT_EQ(before[0], 255);
    ASSERT_GT(before[1], 0);
    ASSERT_LT(before[1], 255);
    ASSERT_EQ(before[9], 0);
    const float scroll = d->mScroll.GetVal();

    mServices.mCalls.clear();
    d->ButtonClicked(VuCreditsWidget::kDoneId);
    EXPECT_EQ(mServices.mCalls, std::vector<std::string>{"sfx MvSFX_ButtonClicked"});
    EXPECT_EQ(d->mState, VuCreditsWidget::kHiding);
    EXPECT_FLOAT_EQ(d->mEntries[1].mAlpha.mAncVel, -before[1] / 10.0f);
    Step(3);
    // A second click while Done is still shown does not start over.
    d->ButtonClicked(VuCreditsWidget::kDoneId);
    EXPECT_EQ(mServices.mCalls.size(), 2u);
    Step(2);
    EXPECT_FALSE(d->mDoneButton->mVisible);
    EXPECT_TRUE(d->mDoneButton->mDisabled);
    EXPECT_TRUE(d->mHeader->mVisible);
    Step(5);
    EXPECT_FALSE(d->mHeader->mVisible);
    EXPECT_TRUE(d->mHeader->mDisabled);
    for (const MvCreditsEntry& e : d->mEntries)
    {
        EXPECT_EQ(e.mAlpha.GetVal(), 0);
        EXPECT_FALSE(e.mAlpha.IsChanging());
    }
    EXPECT_LT(d->mScroll.GetVal(), scroll); // still scrolling
    Step(9);
    EXPECT_EQ(d->mState, VuCreditsWidget::kHiding);
    Step();
    EXPECT_EQ(d->mBandAlpha.GetVal(), 0);
    EXPECT_EQ(d->mState, VuCreditsWidget::kClosing);
    EXPECT_EQ(d->mFrame.mState, MvDialogFrame::kCollapsing);
    EXPECT_FLOAT_EQ(d->mBackdropAlpha.mAncVel, -180 / 50.0f);

    EXPECT_EQ(UpdatesInState(), 25);
    EXPECT_EQ(d->mState, VuCreditsWidget::kLeaving);
    EXPECT_TRUE(d->mFrame.IsClosed());
    // The fade began on the update that started the closing.
    EXPECT_NEAR(d->mBackdropAlpha.GetVal(), 180 - 26 * 3.6f, 0.01);
    for (const MvCreditsEntry& e : d->mEntries)
        EXPECT_EQ(e.mAlpha.GetVal(), 0);
    EXPECT_TRUE(mPanel.HasChild(d));
    EXPECT_TRUE(mServices.mDeferred.empty());
    Step();
    EXPECT_EQ(d->mState, VuCreditsWidget::kRemoved);
    EXPECT_FALSE(mPanel.HasChild(d));
    EXPECT_EQ(mServices.mDeferred, std::vector<FrameworkX::Widget*>{d});
    Step(3);
    EXPECT_EQ(mServices.mDeferred.size(), 1u);

    Close();
    EXPECT_EQ(mServices.mCalls.back(), "music XeMusicMenu 1 0.02 0.04 loop");
}

// One frame: the backdrop over the whole widget, the box, the outline around
// the text area only while the list scrolls, the band in colour entry 1 at
// its fade, and the lines clipped to the text area.
TEST_F(CreditsWidget, DrawsTheOutlineOnlyWhileScrolling)
{
    mServices.mRecords = {Text("Ann")};
    VuCreditsWidget* d = Open();
    auto draw = [&]()
    {
        xetest::RecordingImage target(1024, 768);
        FrameworkX::Graphics g(&target);
        mServices.mTexts.clear();
        d->Draw(&g);
        EXPECT_FALSE(g.GetColorizeImages());
        return target.mCalls;
    };
    auto outlines = [](const std::vector<xetest::RecordingImage::Call>& calls)
    {
        int n = 0;
        for (const auto& call : calls)
            n += call.mKind == Kind::kDrawRect;
        return n;
    };

    Step(70);
    ASSERT_EQ(d->mState, VuCreditsWidget::kRevealing);
    EXPECT_EQ(outlines(draw()), 0);

    Step(5 + 80);
    ASSERT_EQ(d->mState, VuCreditsWidget::kScrolling);
    ASSERT_EQ(int(d->mEntries[0].mAlpha.GetVal()), 255);
    const auto calls = draw();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().mKind, Kind::kFillRect);
    EXPECT_EQ(xetest::RectText(calls.front().mDest), "0,0,1024,768");
    EXPECT_EQ(calls.front().mColor, Color(0, 0, 0, 180));
    const auto& outline = calls[calls.size() - 2];
    EXPECT_EQ(outline.mKind, Kind::kDrawRect);
    EXPECT_EQ(xetest::RectText(outline.mDest), "211,233,602,298");
    EXPECT_EQ(outline.mColor, Color::Black);
    EXPECT_EQ(outlines(calls), 1);
    const auto& band = calls.back();
    EXPECT_EQ(band.mKind, Kind::kFillRect);
    EXPECT_EQ(xetest::RectText(band.mDest), "211,233,602,298");
    EXPECT_EQ(band.mColor, Color(10, 20, 30, 96));
    ASSERT_EQ(mServices.mTexts.size(), 1u);
    EXPECT_EQ(mServices.mTexts[0].text, "Ann");
    EXPECT_EQ(mServices.mTexts[0].alpha, 255);

    d->ButtonClicked(VuCreditsWidget::kDoneId);
    Step();
    EXPECT_EQ(outlines(draw()), 0);
}

// A missing picture or font of the dialog's own fails its construction,
// before any music starts and with nothing left behind.
TEST_F(CreditsWidget, MissingControlResourceThrowsCleanly)
{
    struct Case
    {
        const char* name;
        void (*remove)(FakeCreditsServices&, xetest::FakeResources&);
    };
    const Case cases[] = {
        {"header font", [](FakeCreditsServices&, xetest::FakeResources& r)
         { r.mFonts.erase(VuCreditsWidget::kHeaderFont); }},
        {"button picture", [](FakeCreditsServices& s, xetest::FakeResources&)
         { s.mImages.erase(VuCreditsWidget::kButtonImage); }},
        {"button font", [](FakeCreditsServices& s, xetest::FakeResources&)
         { s.mFonts.erase(VuCreditsWidget::kButtonFont); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeCreditsServices services;
        services.AddImage(VuCreditsWidget::kButtonImage, 100, 40, 3);
        services.AddFont(VuCreditsWidget::kButtonFont, 18, 14);
        xetest::FakeResources resources;
        resources.mFonts[VuCreditsWidget::kHeaderFont] =
            services.mFonts[MvCreditsEntry::kHeaderFont].get();
        c.remove(services, resources);
        EXPECT_ANY_THROW(VuCreditsWidget dialog(services));
        EXPECT_TRUE(services.mCalls.empty());
    }

    // The box picture fails in Layout.
    mServices.mImages.erase(VuCreditsWidget::kBoxImage);
    VuCreditsWidget dialog(mServices);
    dialog.Resize(0, 0, 1024, 768);
    EXPECT_THROW(dialog.Layout(), std::runtime_error);
}

// Over the game's level host: texts from the string table, the click sound
// through the application, and the closed dialog handed to the
// application's deferred delete, which deletes it after the update step.
TEST(CreditsWidgetOnTheLevelHost, UsesTheApplicationsServices)
{
    optionstest::OptionsHost host;
    host.SetStrings({{"MV_INTF_CREDITSUC", "CREDITS"}, {"MV_INTF_DONE", "Done"}});
    FrameworkX::Widget panel;
    auto* d = new VuCreditsWidget(&host);
    EXPECT_EQ(d->mGobj, &host);
    d->Resize(0, 0, 1024, 768);
    d->Layout();
    panel.AddChild(d);
    EXPECT_EQ(d->mHeader->mText, "CREDITS");
    EXPECT_EQ(d->mDoneButton->mLabel, "Done");
    EXPECT_EQ(d->mHeader->mColor, host.mData.GetColor(VuCreditsWidget::kHeaderColorEntry));

    auto step = [&](int n)
    {
        for (int i = 0; i < n; ++i)
        {
            d->Update();
            d->UpdateF(1);
        }
    };
    step(75);
    ASSERT_EQ(d->mState, VuCreditsWidget::kScrolling);
    d->ButtonClicked(VuCreditsWidget::kDoneId);
    EXPECT_EQ(host.TakeSounds(), std::vector<std::string>{"MvSFX_ButtonClicked"});
    // A click sound the resources lack plays nothing and is logged.
    host.mResources.mSounds.clear();
    d->ButtonClicked(VuCreditsWidget::kDoneId);
    EXPECT_TRUE(host.TakeSounds().empty());
    step(46);
    ASSERT_EQ(d->mState, VuCreditsWidget::kRemoved);
    EXPECT_FALSE(panel.HasChild(d));
    ASSERT_EQ(host.mApp.mDeferredDeletes.size(), 1u);
    EXPECT_EQ(host.mApp.mDeferredDeletes.front().second, d);
    host.mApp.ProcessDeferredDeletes();
    EXPECT_TRUE(host.mApp.mDeferredDeletes.empty());
}

} // namespace
