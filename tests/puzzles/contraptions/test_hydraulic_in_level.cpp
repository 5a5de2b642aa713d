// The hydraulic panel's script opener over a running level of
// level_fixture.h, through the level's own puzzle host: a bad call leaves
// the level as it was, a good one lays the panel over it with the object's
// kept valves.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_hydraulic_panel.h"
#include "scripting/game/mv_puzzle_openers.h"

#include <gtest/gtest.h>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

// Runs a real level through the box services, which hold every picture the panel loads, and finds
// the level's object named "door" to open the panel on. The services are selected before the run
// starts, and TearDown unselects them so nothing keeps pointing at this fixture's services once it
// is destroyed.
class HydraulicInLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServices.AddImage("WG_widget_bg", 480, 330);
        mServices.AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 4);
        for (const char* id : {"WG_oil_system", "WG_oil_knobs"})
            mServices.AddImage(id, 480, 330);
        mServices.AddImage("WG_piston", 112, 26);
        mServices.AddImage("WG_bubble", 10, 10);
        for (const char* id :
             {"WG_oil_main", "WG_oil_outlet_left", "WG_oil_outlet_right", "WG_oil_lever"})
            mServices.AddImage(id, 44, 44, 6);
        SelectBoxServices(&mServices);
        mRun.Start();
        // ASSERT_NE ends SetUp, and with it the test, if the level has no game object named
        // "door".
        mPanel = dynamic_cast<MvGameObject*>(Level().FindObjectByName("door"));
        ASSERT_NE(mPanel, nullptr);
    }
    void TearDown() override { SelectBoxServices(nullptr); }

    XeLevelPlayData& Level() { return mRun.mLevel; }

    boxtest::FakeBoxServices mServices;
    // Members are built in the order they are declared, so mHost already exists when mRun takes
    // it.
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
    MvGameObject* mPanel = nullptr;
};

TEST_F(HydraulicInLevel, ABadCallThrowsAndAGoodOneLaysThePanelOverTheLevel)
{
    // A hand cursor shows whether an opening leaves the cursor alone (failure) or switches it to
    // the pointer (success).
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    const size_t children = Level().mChildren.size();
    // Null level, null object, and a level that did not come from a run each throw runtime_error.
    EXPECT_THROW(AddHydraulicWidget(nullptr, mPanel, "Upper", "Lower", 2), std::runtime_error);
    EXPECT_THROW(AddHydraulicWidget(&Level(), nullptr, "Upper", "Lower", 2), std::runtime_error);
    XeLevelPlayData bare(nullptr);
    EXPECT_THROW(AddHydraulicWidget(&bare, mPanel, "Upper", "Lower", 2), std::runtime_error);
    // Unlike OpenOver, the opener does not throw on a missing picture: the level gains no child
    // and the cursor stays the hand.
    mServices.mImages.erase("WG_oil_lever");
    EXPECT_NO_THROW(AddHydraulicWidget(&Level(), mPanel, "Upper", "Lower", 2));
    EXPECT_EQ(Level().mChildren.size(), children);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_HAND);

    mServices.AddImage("WG_oil_lever", 44, 44, 6);
    // Valve 5 kept open in the object comes back as the pattern "00001".
    mPanel->mCsData.SetVal("COCK_STATE_4", true);
    AddHydraulicWidget(&Level(), mPanel, "Upper", "Lower", 2);
    ASSERT_EQ(Level().mChildren.size(), children + 1);
    auto* panel = dynamic_cast<MvHydraulicPanel*>(Level().mChildren.back());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->mState, MvHydraulicPanel::kOpening);
    EXPECT_EQ(panel->mRules.Pattern(), "00001");
    EXPECT_TRUE(panel->InOilMode());
    EXPECT_EQ(panel->mWidth, Level().mWidth);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_POINTER);
}

} // namespace
