// The vault dials' script opener over a running level of level_fixture.h,
// through the level's own puzzle host: what a bad call leaves behind, and
// the player's profile choosing the dial.

#include "../../level/box_services_fixture.h"
#include "../../level/level_fixture.h"

#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_level_puzzle_host.h"
#include "puzzles/contraptions/mv_vault_revolve.h"
#include "scripting/game/mv_puzzle_openers.h"

#include <gtest/gtest.h>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

// Starts a level run over fake box services that hold every picture and the font the vault needs,
// finds the level's "door" object and stores a shuffle count of 12 on it, so a test can see
// whether an opening touched that count.
class VaultInLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServices.AddImage("s06_sc01_vault_bg", 1024, 768);
        mServices.AddImage("s06_sc01_vault_easy_bg", 1024, 768);
        mServices.AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 4);
        mServices.AddImage("s06_sc01_vault_knob", 76, 76, 40);
        mServices.AddImage("s06_sc01_vault_button", 48, 48, 13);
        mServices.AddImage("s06_sc01_vault_press_clock", 60, 40, 3);
        mServices.AddImage("s06_sc01_vault_press_anticlock", 60, 40, 3);
        mServices.AddImage("MV_IMG_INTF_DIALOG_BUTTON", 150, 44, 3);
        mServices.AddFont("MV_FONT_DLG_BUTTON", 16, 12);
        // The services are selected before the run starts, and TearDown clears the selection so no
        // later test reaches this fixture's destroyed services.
        SelectBoxServices(&mServices);
        mRun.Start();
        mVault = dynamic_cast<MvGameObject*>(Level().FindObjectByName("door"));
        ASSERT_NE(mVault, nullptr);
        mVault->mCsData.SetVal("InitialRevolve", 12);
    }
    void TearDown() override { SelectBoxServices(nullptr); }

    XeLevelPlayData& Level() { return mRun.mLevel; }
    // Returns the first vault child of the level, or null when none is open.
    MvVaultRevolve* Vault()
    {
        for (FrameworkX::Widget* child : Level().mChildren)
            if (auto* vault = dynamic_cast<MvVaultRevolve*>(child))
                return vault;
        return nullptr;
    }

    boxtest::FakeBoxServices mServices;
    LevelHostFixture mHost;
    // Built from mHost, so mHost must stay declared above it.
    LevelRun mRun{mHost};
    MvGameObject* mVault = nullptr;
};

TEST_F(VaultInLevel, ABadCallThrowsAndLeavesTheLevelAsItWas)
{
    // A hand cursor set beforehand shows whether a failed opening changed the cursor.
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    const size_t children = Level().mChildren.size();
    // A null level, a null object and a level made without a host each throw before anything is
    // added.
    EXPECT_THROW(AddVaultRevolveWidget(nullptr, mVault, "VaultOpen"), std::runtime_error);
    EXPECT_THROW(AddVaultRevolveWidget(&Level(), nullptr, "VaultOpen"), std::runtime_error);
    XeLevelPlayData bare(nullptr);
    EXPECT_THROW(AddVaultRevolveWidget(&bare, mVault, "VaultOpen"), std::runtime_error);
    // With the knob picture gone, the opener does not throw, but it adds no child and leaves the
    // cursor and the stored count of 12 as they were.
    mServices.mImages.erase("s06_sc01_vault_knob");
    EXPECT_NO_THROW(AddVaultRevolveWidget(&Level(), mVault, "VaultOpen"));
    EXPECT_EQ(Level().mChildren.size(), children);
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_HAND);
    EXPECT_EQ(mVault->mCsData.GetInt("InitialRevolve"), 12);
}

TEST_F(VaultInLevel, TheProfilesHintsChooseTheDial)
{
    MvLevelPuzzleHost host(Level());
    for (int hints : {1, 0})
    {
        SCOPED_TRACE(hints);
        // Hints on, then off; each pass removes and frees its vault so that the next Vault() finds
        // only the new one.
        host.PuzzleSetProfileInt("ShowHints", hints);
        AddVaultRevolveWidget(&Level(), mVault, "VaultOpen");
        MvVaultRevolve* vault = Vault();
        ASSERT_NE(vault, nullptr);
        EXPECT_EQ(dynamic_cast<MvVaultRevolveEasy*>(vault) != nullptr, hints != 0);
        EXPECT_EQ(vault->mBgImageId, hints ? "s06_sc01_vault_easy_bg" : "s06_sc01_vault_bg");
        EXPECT_FALSE(vault->mRules.Solved());
        Level().RemoveChild(vault);
        delete vault;
    }
}

} // namespace
