// The zoom frame over a running level of level_fixture.h: the door is open
// in its close-up with its zoom box at (100, 50) and one zoom hot spot, the
// square (20, 20)-(60, 60) from there; the frame lies over the zoom box.

#include "level_fixture.h"

#include "../support/xe_recording_image.h"
#include "../widgets/resource_fixture.h"

#include "graphics/xe_graphics.h"
#include "level/mv_frame_widget.h"
#include "level/xe_game_object.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_button_widget.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

constexpr int kBoxX = 100;
constexpr int kBoxY = 50;

class FrameWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mBox.Allocate(200, 150);
        mClose.Allocate(90, 30);
        mClose.mCols = 3;
        mResources.mImages["MV_IMG_CMN_ZOOM_BOX"] = &mBox;
        mResources.mImages["MV_IMG_CMN_ZOOM_BOX_CLOSE"] = &mClose;
        // The object measures its zoom box through its own host.
        mHost.AddImage("MV_IMG_CMN_ZOOM_BOX", 200, 150);

        mRun.Start();
        mDoor = dynamic_cast<MvGameObject*>(Level().FindObjectByName("door"));
        ASSERT_NE(mDoor, nullptr);
        mDoor->mCurImg = 1;
        mDoor->mFrmPos = XeVector2d(kBoxX, kBoxY);
        mDoor->mBigPos = XeVector2d(kBoxX, kBoxY);
        MvClickPoly spot;
        spot.mActive = true;
        spot.mPoly = {{20, 20}, {60, 20}, {60, 60}, {20, 60}};
        mDoor->mZoomHspots = {spot};
        mHost.Run(R"(
            Obj.NormalSize = function(obj) calls[#calls + 1] = obj.mName .. ":NormalSize" end
            hooks["door:OnClick"] = function(obj, heldName, held, poly, x, y)
                calls[#calls + 1] = "click " .. poly .. " at " .. x .. "," .. y
                obj.mIsDone = finish == true
                return true
            end
        )");
        mHost.TakeCalls();
    }
    void TearDown() override
    {
        // The manager must not outlive its tie to the level.
        if (mHost.mApp.mWidgetManager->HasChild(&Level()))
            mHost.mApp.mWidgetManager->RemoveChild(&Level());
    }

    XeLevelPlayData& Level() { return mRun.mLevel; }
    MvFrameWidget* Open(int fadeIn = 10, int fadeOut = 8)
    {
        return MvFrameWidget::Open(&Level(), mDoor, fadeIn, fadeOut, kBoxX, kBoxY);
    }
    // The handler calls, hover calls and the bare click record left out
    // (the click hook records its arguments).
    std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        for (const std::string& call : mHost.TakeCalls())
            if (call.find(":OnMouse") == std::string::npos &&
                call.find(":OnClick") == std::string::npos)
                out.push_back(call);
        return out;
    }
    bool Deferred(FrameworkX::Widget* w)
    {
        for (const auto& entry : mHost.mApp.mDeferredDeletes)
            if (entry.second == w)
                return true;
        return false;
    }
    // The alpha of the zoom box blit, and whether it was drawn plain.
    std::pair<int, bool> DrawnBox(MvFrameWidget* frame)
    {
        xetest::RecordingImage target(1024, 768);
        FrameworkX::Graphics g(&target);
        frame->Draw(&g);
        EXPECT_EQ(target.mCalls.size(), 1u);
        if (target.mCalls.empty())
            return {-1, false};
        const auto& call = target.mCalls[0];
        EXPECT_EQ(call.mSource, &mBox);
        EXPECT_EQ(call.mText, "Blit 0,0 src 0,0,200,150");
        return {call.mColor.mAlpha, call.mColor == FrameworkX::Color::White};
    }

    FrameworkX::MemoryImage mBox;
    FrameworkX::MemoryImage mClose;
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
    // After the application, which selects its own manager for the handles.
    xetest::FakeResources mResources;
    MvGameObject* mDoor = nullptr;
};

TEST_F(FrameWidget, OpensAtThePlaceGivenWithTheZoomBoxSizeAndItsCloseButton)
{
    const auto before = Level().mChildren.size();
    MvFrameWidget* frame = MvFrameWidget::Open(&Level(), mDoor, 10, 8, 37, 41);
    EXPECT_EQ(Level().mChildren.size(), before + 1);
    EXPECT_TRUE(Level().HasChild(frame));
    EXPECT_EQ(frame->GetBounds(), FrameworkX::Rect(37, 41, 200, 150));
    EXPECT_EQ(frame->mObject, mDoor);
    EXPECT_EQ(frame->mPdata, &Level());
    EXPECT_EQ(frame->mState, MvFrameWidget::kFadingIn);

    FrameworkX::ButtonWidget* button = frame->mCloseButton;
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(frame->HasChild(button));
    EXPECT_EQ(button->GetBounds(), FrameworkX::Rect(0, 0, 30, 30));
    EXPECT_EQ(button->mId, 0);
    EXPECT_EQ(button->mListener, frame);
    EXPECT_EQ(button->mNormalImage, &mClose);
}

TEST_F(FrameWidget, MissingPicturesGiveTheImageHandlesError)
{
    for (const char* id : {"MV_IMG_CMN_ZOOM_BOX", "MV_IMG_CMN_ZOOM_BOX_CLOSE"})
    {
        SCOPED_TRACE(id);
        // A manager of its own: the manager reports its first failed look-up.
        xetest::FakeResources resources;
        resources.mImages = mResources.mImages;
        resources.mImages.erase(id);
        const auto before = Level().mChildren.size();
        try
        {
            Open();
            ADD_FAILURE() << "opened without " << id;
        }
        catch (const FrameworkX::ResourceManagerException& e)
        {
            EXPECT_EQ(std::string(e.what()), std::string("Image resource not found: ") + id);
        }
        EXPECT_EQ(Level().mChildren.size(), before);
    }
    EXPECT_THROW(MvFrameWidget::Open(&Level(), nullptr, 1, 1, 0, 0), std::runtime_error);
    EXPECT_THROW(MvFrameWidget::Open(nullptr, mDoor, 1, 1, 0, 0), std::runtime_error);
}

TEST_F(FrameWidget, OnlySingleClicksOnAZoomHotSpotReachTheObject)
{
    MvFrameWidget* frame = Open();
    struct Case
    {
        int x, y, count; // in the frame
        const char* call;
    };
    const Case cases[] = {
        {40, 40, 1, "click 0 at 140,90"}, // level coordinates
        {40, 40, 2, nullptr},             // a double click
        {40, 40, -1, nullptr},            // right button
        {40, 40, 3, nullptr},             // middle button
        {150, 100, 1, nullptr},           // inside the box, outside every hot spot
        {10, 10, 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " x" +
                     std::to_string(c.count));
        frame->MouseDown(c.x, c.y, c.count);
        const std::vector<std::string> expected =
            c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{};
        EXPECT_EQ(Calls(), expected);
    }
    EXPECT_EQ(frame->mState, MvFrameWidget::kFadingIn);
    // Through the widget tree: the frame takes the press over the level.
    mHost.mApp.mWidgetManager->AddChild(&Level());
    mHost.mApp.mWidgetManager->MouseDown(kBoxX + 40, kBoxY + 40, 1);
    EXPECT_EQ(Calls(), std::vector<std::string>{"click 0 at 140,90"});
    mHost.mApp.mWidgetManager->MouseDown(kBoxX + 40, kBoxY + 40, 2);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(FrameWidget, MouseMovesReachTheLevelInItsCoordinates)
{
    MvFrameWidget* frame = Open();
    frame->MouseMove(5, 7);
    EXPECT_EQ(Level().mLpStats.mMouseOldX, kBoxX + 5);
    EXPECT_EQ(Level().mLpStats.mMouseOldY, kBoxY + 7);
}

TEST_F(FrameWidget, ADoneObjectClosesTheFrameWithOneNormalSize)
{
    MvFrameWidget* frame = Open(10, 8);
    mHost.Run("finish = true");
    frame->MouseDown(40, 40, 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"click 0 at 140,90", "door:NormalSize"}));
    EXPECT_EQ(frame->mState, MvFrameWidget::kFadingOut);
    EXPECT_EQ(frame->mTimer, 8);

    // During the fade-out clicks still reach the object, but nothing closes
    // the frame again: neither another done click nor the close button.
    frame->Update();
    frame->MouseDown(40, 40, 1);
    frame->ButtonClicked(0);
    EXPECT_EQ(Calls(), std::vector<std::string>{"click 0 at 140,90"});
    EXPECT_EQ(frame->mTimer, 7);

    // The level drops its done objects (and deletes carried ones): one that
    // has left the level gets no more clicks.
    Level().Update();
    ASSERT_EQ(std::count(Level().mLevelObjs.begin(), Level().mLevelObjs.end(), mDoor), 0);
    frame->MouseDown(40, 40, 1);
    EXPECT_TRUE(Calls().empty());

    for (int i = 0; i < 6; ++i)
        frame->Update();
    EXPECT_TRUE(Level().HasChild(frame));
    EXPECT_FALSE(Deferred(frame));
    frame->Update();
    EXPECT_EQ(frame->mState, MvFrameWidget::kGone);
    EXPECT_FALSE(Level().HasChild(frame));
    EXPECT_TRUE(Deferred(frame));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(FrameWidget, TheCloseButtonClosesOnce)
{
    MvFrameWidget* frame = Open(10, 8);
    frame->ButtonClicked(5); // not its button
    EXPECT_EQ(frame->mState, MvFrameWidget::kFadingIn);
    EXPECT_TRUE(Calls().empty());
    frame->ButtonClicked(0);
    frame->ButtonClicked(0);
    EXPECT_EQ(Calls(), std::vector<std::string>{"door:NormalSize"});
    EXPECT_EQ(frame->mState, MvFrameWidget::kFadingOut);
}

TEST_F(FrameWidget, FadesInAndOutOverTheTimesGiven)
{
    MvFrameWidget* frame = Open(10, 4);
    EXPECT_EQ(DrawnBox(frame), std::make_pair(0, false));
    for (int i = 0; i < 5; ++i)
    {
        frame->Update();
        frame->UpdateF(1);
    }
    EXPECT_EQ(DrawnBox(frame), std::make_pair(127, false));
    for (int i = 0; i < 4; ++i)
    {
        frame->Update();
        frame->UpdateF(1);
    }
    EXPECT_EQ(frame->mState, MvFrameWidget::kFadingIn);
    frame->Update();
    frame->UpdateF(1);
    EXPECT_EQ(frame->mState, MvFrameWidget::kShown);
    EXPECT_EQ(DrawnBox(frame), std::make_pair(255, true));

    frame->ButtonClicked(0);
    frame->Update();
    frame->UpdateF(0.5f);
    frame->UpdateF(0.5f);
    EXPECT_EQ(DrawnBox(frame), std::make_pair(191, false));
}

TEST_F(FrameWidget, FadesOfNoTimeEndAtTheNextUpdate)
{
    // A script may ask for no fade at all: the frame must still show at once
    // and go away after the close, not stay over the level for good.
    MvFrameWidget* frame = Open(0, 0);
    EXPECT_EQ(DrawnBox(frame), std::make_pair(255, true));
    frame->Update();
    EXPECT_EQ(frame->mState, MvFrameWidget::kShown);
    frame->ButtonClicked(0);
    EXPECT_EQ(Calls(), std::vector<std::string>{"door:NormalSize"});
    EXPECT_EQ(DrawnBox(frame), std::make_pair(0, false));
    frame->Update();
    EXPECT_EQ(frame->mState, MvFrameWidget::kGone);
    EXPECT_TRUE(Deferred(frame));
}

} // namespace
