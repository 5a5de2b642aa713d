// The portal meter's script opener over a running level of level_fixture.h:
// a bad call leaves the level as it was; a script call opens it, the
// gadget and the close button work by clicks, and the level's custom data
// stays untouched.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "puzzles/contraptions/mv_portal_meter_widget.h"
#include "scripting/game/mv_puzzle_openers.h"

#include <gtest/gtest.h>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;
using Meter = MvPortalMeterWidget;

// Runs the meter in a level driven by a widget manager and scripts, with its pictures and font
// served by fake box services.
class PortalMeterInLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* id : {Meter::kBgImage, Meter::kFgImage})
            mServices.AddImage(id, 340, 260);
        mServices.AddImage(Meter::kCloseImage, 40, 40, 4);
        mServices.AddImage(Meter::kButtonImage, 100, 40, 4);
        for (const char* id : {Meter::kFireImage, Meter::kWaterImage})
            mServices.AddImage(id, 90, 170);
        mServices.AddFont(Meter::kFont, 16, 12);
        // The services are made current for the run and unset in TearDown. The level is added to
        // the manager, so the clicks and update passes below reach it.
        SelectBoxServices(&mServices);
        mRun.Start();
        Manager().AddChild(&Level());
        Manager().mHasFocus = true;
    }
    void TearDown() override
    {
        // The level is removed only if it is still a child, because it is a member of mRun, which
        // is destroyed after this.
        SelectBoxServices(nullptr);
        if (Manager().HasChild(&Level()))
            Manager().RemoveChild(&Level());
    }

    XeLevelPlayData& Level() { return mRun.mLevel; }
    FrameworkX::WidgetManager& Manager() { return *mHost.mApp.mWidgetManager; }
    void Tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            Manager().RunUpdatePass();
            // One tick is one run of each update pass, with the float pass given a step of 1.
            Manager().RunUpdatePassF(1);
        }
    }
    void Click(int x, int y)
    {
        Manager().MouseMove(x, y);
        Manager().MouseDown(x, y, 1);
        Manager().MouseUp(x, y, 1);
        Tick();
    }
    // Returns the level's first child that is a meter, or null, so the tests can see the meter
    // open and later see it gone.
    Meter* Find()
    {
        for (FrameworkX::Widget* child : Level().mChildren)
            if (auto* meter = dynamic_cast<Meter*>(child))
                return meter;
        return nullptr;
    }

    boxtest::FakeBoxServices mServices;
    // mRun is built from mHost, so mHost must be declared before it. The services are declared
    // first and so are destroyed last.
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
};

TEST_F(PortalMeterInLevel, ABadCallThrowsAndLeavesTheLevelAsItWas)
{
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    const size_t children = Level().mChildren.size();
    // Neither a null play data nor one made from nullptr gets a meter; both calls throw.
    EXPECT_THROW(AddPortalMeterWidget(nullptr, 15, 95, "Tide Lantern"), std::runtime_error);
    XeLevelPlayData bare(nullptr);
    EXPECT_THROW(AddPortalMeterWidget(&bare, 15, 95, "Tide Lantern"), std::runtime_error);
    mServices.mImages.erase(Meter::kWaterImage);
    // A missing picture does not throw out of the opener: no child is added and the cursor stays
    // the hand.
    EXPECT_NO_THROW(AddPortalMeterWidget(&Level(), 15, 95, "Tide Lantern"));
    EXPECT_EQ(Level().mChildren.size(), children);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_HAND);
}

TEST_F(PortalMeterInLevel, AScriptOpensItAndClicksFillAndCloseIt)
{
    // The fixture's door (10, 0, 40 x 40) opens it.
    mHost.Run("Obj.GetCursorInfo = function(o) return {[0] = o.mName == 'door', [1] = 0} end "
              "hooks['door:OnClick'] = function(o) "
              "  AddPortalMeterWidget(o.mPdata, 15, 95, 'Tide Lantern') return true end");
    // The point (18, 2) lies inside the door's 40 x 40 box at (10, 0). The click runs the hook,
    // which opens the meter and switches to the pointer cursor.
    Click(18, 2);
    Meter* meter = Find();
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_POINTER);
    Tick(MvPuzzleWidget::kPanelOpenUpdates);
    // The gadget at the panel's (106, 219), the close button below its
    // bottom-right corner; the panel stands at (342, 418).
    Click(342 + 106 + 50, 418 + 219 + 20);
    EXPECT_EQ(meter->mState, Meter::kFilling);
    Tick(Meter::kFillUpdates);
    EXPECT_EQ(meter->mState, Meter::kShown);
    EXPECT_FLOAT_EQ(meter->mFireLevel.GetVal(), 15);
    EXPECT_FLOAT_EQ(meter->mWaterLevel.GetVal(), 95);
    // This is the centre of the 40 x 40 close button, which is right-aligned to the panel's right
    // edge at 342 + 340 and sits just below its bottom at 418 + 260.
    Click(342 + 340 - 20, 418 + 260 + 20);
    Tick(MvPuzzleWidget::kPanelCloseUpdates);
    EXPECT_EQ(Find(), nullptr);
    MvCustomData& data = Level().mCsData;
    std::string key;
    bool b;
    int i;
    float f;
    std::string s;
    data.StartBoolIter();
    data.StartIntIter();
    data.StartFloatIter();
    data.StartStringIter();
    // All four iterators are started first. The || stops at the first entry found, so false means
    // every type is empty.
    EXPECT_FALSE(data.GetNext(key, b) || data.GetNext(key, i) || data.GetNextf(key, f) ||
                 data.GetNext(key, s));
}

} // namespace
