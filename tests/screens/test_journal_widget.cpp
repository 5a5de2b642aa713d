// The journal over a running level of a game whose first stage has five
// levels and whose second has three. The page picture is 640 by 560, so it
// sits at (192, 128) and its writing area at (284, 233), 454 wide and 301
// high when uncovered; the close button (40 by 20) at (792, 128); the scene
// pictures are 300 by 140.

#include "over_level_fixture.h"

#include "screens/vu_journal_widget.h"
#include "widgets/xe_widget_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace
{

using Journal = VuJournalWidget;

// The first stage holds five levels and the second three, so a level's scene number counts the
// levels of the stages before it: stage 1, level 2 follows the five levels of stage 0 and is the
// eighth.
std::vector<leveltest::StageSpec> FiveThenThree()
{
    return {
        {false, 0, {{"bg", "door"}, {"l1"}, {"l2"}, {"l3"}, {"l4"}}, {}},
        {true, 0, {{"m0"}, {"m1"}, {"m2"}}, {}},
    };
}

// One undying emitter at (300, y) that spawns a one-pixel dot with a fixed life of 20; the test
// tells the two built below apart only by their y.
XeParticleInitInfo LineEmitter(float y)
{
    XeParticleInitInfo info;
    info.mUndying = 1;
    info.mSpawnRate = 1;
    info.mMaxLife = info.mMinLife = 20;
    info.mMaxStartSize = info.mMinStartSize = 1;
    info.mPos = XeVector2d(300, y);
    info.mImage = "DOT";
    return info;
}

class JournalWidget : public screentest::OverLevel
{
protected:
    JournalWidget() : OverLevel(FiveThenThree()) {}
    void SetUp() override
    {
        OverLevel::SetUp();
        AddPicture({"MV_IMG_CMN_JOURNAL"}, 640, 560);
        AddPicture({"MV_IMG_CMN_PUZZLE_DIALOG_CLOSE"}, 40, 20, 4);
        AddPicture({"MV_IMG_CMN_SCENE01", "MV_IMG_CMN_SCENE08"}, 300, 140);
        AddPicture({"DOT"}, 4, 4);
        // Both emitters sit under the one id the journal looks up when its sweep starts;
        // MissingDataThrows clears this map to make that lookup fail.
        mServices.mEmitters["MV_PSYS_UNDYING_LINE"] = {LineEmitter(240), LineEmitter(250)};
        // Entries exist only for stage 0 level 0 and stage 1 level 2; every other pair gets an
        // empty entry, as the cases past the table show.
        mServices.mStrings["MV_JE_STG0_LV0"] = "The hall.";
        mServices.mStrings["MV_JE_STG1_LV2"] = "Deep below.";
    }
    // Open attaches the journal to the running level, so a test that does not let it close must
    // detach and delete it itself.
    Journal* Open() { return Journal::Open(&Level()); }

    // 1 + 30 + 5 = 36: the sweep starts on the 36th update after opening, so ticking 35 still
    // finds the page paused.
    static constexpr int kSweepStartsAt = 1 + 30 + 5;
};

TEST_F(JournalWidget, NamesTheSceneAndEntryOfTheStageAndLevel)
{
    struct Case
    {
        const char* name;
        const char* loadStage; // the configuration's, when set
        int profileStage;
        unsigned level;
        const char* scene;
        const char* entry;
        int stage;
    };
    // Stage 1 level 2 comes after stage 0's five levels, so it is the eighth, SCENE08; stage 9
    // counts only the eight levels of the two stages there are, so its level 0 is SCENE09; a
    // negative stage counts none and gives SCENE01.
    const Case cases[] = {
        {"first level", nullptr, 0, 0, "MV_IMG_CMN_SCENE01", "The hall.", 0},
        {"after a five-level stage", nullptr, 1, 2, "MV_IMG_CMN_SCENE08", "Deep below.", 1},
        {"the configuration wins", "1", 0, 2, "MV_IMG_CMN_SCENE08", "Deep below.", 1},
        // Only the two stages there are count.
        {"stage past the table", nullptr, 9, 0, "MV_IMG_CMN_SCENE09", "", 9},
        {"negative stage", nullptr, -1, 0, "MV_IMG_CMN_SCENE01", "", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The configuration is cleared on each round so that a LoadStage from the previous case
        // does not override this case's profile stage.
        mHost.mCfg.Clear();
        if (c.loadStage)
            mHost.SetCfg("LoadStage", c.loadStage);
        mHost.SetProfile("CurrentStage", c.profileStage);
        Level().mPstate.mCurLevel = c.level;
        // Cleared so that the one sound the opening plays is checked for this case alone.
        mServices.mSounds.clear();
        Journal* journal = Open();
        EXPECT_EQ(journal->mStage, c.stage);
        EXPECT_EQ(journal->mLevel, int(c.level));
        EXPECT_EQ(journal->mScenePicId, c.scene);
        EXPECT_EQ(journal->mEntry, c.entry);
        EXPECT_EQ(mServices.mSounds, std::vector<std::string>{"play release 7"});
        // The journal is a child of the level, so it is detached before it is deleted and the
        // level keeps no pointer to it.
        Level().RemoveChild(journal);
        delete journal;
    }
}

TEST_F(JournalWidget, TheSweepUncoversThePageFromUpdate36)
{
    // A hand cursor is set before opening to show that opening resets it to the pointer.
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    Journal* journal = Open();
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_POINTER);
    EXPECT_TRUE(Level().HasChild(journal));
    EXPECT_EQ(journal->mPicRect, FrameworkX::FRect(192, 128, 640, 560));
    // The writing area starts with zero height, and the sweep grows it to 301.
    EXPECT_EQ(journal->mTextRect, FrameworkX::Rect(284, 233, 454, 0));
    // 792 = 192 + 640 - 40: the button's right edge meets the page's right edge.
    EXPECT_EQ(journal->mCloseButton->GetBounds(), FrameworkX::Rect(792, 128, 40, 20));

    const std::vector<std::string> page{"Blit 192,128 src 0,0,640,560"};
    Tick(kSweepStartsAt - 1);
    EXPECT_EQ(journal->mState, Journal::kPause);
    EXPECT_EQ(journal->mTextRect.mHeight, 0);
    EXPECT_TRUE(journal->mParticles.mEmitters.empty());
    // Only the page: the scene is clipped away entirely.
    std::vector<std::string> drawn = Drawn(*journal);
    EXPECT_EQ(drawn.front(), page.front());
    // The scene's blit x is 361 = 284 + (454 - 300) / 2, which centres the 300-wide scene in the
    // 454-wide area; while the area has no height, that blit is clipped away.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "Blit 361,233 src 0,0,300,140"), 0);

    Tick();
    EXPECT_EQ(journal->mState, Journal::kShown);
    // On its first update the sweep has not yet grown the area.
    EXPECT_LE(journal->mTextRect.mHeight, 0);
    EXPECT_EQ(journal->mParticles.mEmitters.size(), 2u);
    // 99 more updates leave the area nearly full; the 100th after the sweep starts brings it to
    // exactly 301.
    Tick(99);
    EXPECT_GT(journal->mTextRect.mHeight, 250);
    EXPECT_LT(journal->mTextRect.mHeight, 301);
    Tick();
    EXPECT_EQ(journal->mTextRect.mHeight, 301);
    // The scene centred at the top of the writing area, the entry below it.
    EXPECT_EQ(Drawn(*journal),
              (std::vector<std::string>{"Blit 192,128 src 0,0,640,560",
                                        "Blit 361,233 src 0,0,300,140", "The hall.@284,398/255"}));
    // The line (the first emitter) stops once the page is uncovered; the
    // glow goes on until the journal closes.
    auto stopped = [&]
    {
        std::vector<std::string> out;
        for (const auto& e : journal->mParticles.mEmitters)
            out.push_back(std::to_string(int(e->mInfo.mPos.y)) + (e->mStopped ? " stopped" : ""));
        return out;
    };
    EXPECT_EQ(stopped(), (std::vector<std::string>{"240 stopped", "250"}));
    // Closing stops the glow as well.
    journal->ButtonClicked(Journal::kCloseButtonId);
    EXPECT_EQ(stopped(), (std::vector<std::string>{"240 stopped", "250 stopped"}));
}

TEST_F(JournalWidget, TheCloseButtonWorksFromTheFirstUpdate)
{
    Journal* journal = Open();
    XeWidgetButton* close = journal->mCloseButton;
    // The button stays hidden until the journal's first update.
    EXPECT_FALSE(close->mVisible);
    Tick();
    EXPECT_TRUE(close->mVisible);
    EXPECT_FALSE(close->mDisabled);
    // (812, 138) lies inside the button's 40 by 20 bounds at (792, 128).
    Click(812, 138);
    EXPECT_EQ(journal->mState, Journal::kClicked);
    EXPECT_TRUE(close->mDisabled);
    // The picture for the disabled state is set to the normal one.
    EXPECT_EQ(close->mDisabledImage, close->mNormalImage);
    EXPECT_EQ(mServices.Sfx(), std::vector<std::string>{"MvSFX_gen_CloseLook"});
    // A second click changes nothing.
    journal->ButtonClicked(Journal::kCloseButtonId);
    EXPECT_EQ(mServices.Sfx().size(), 1u);

    // The update after the click starts the fade.
    Tick();
    EXPECT_EQ(journal->mState, Journal::kFadingOut);
    // The fade takes 20 updates: after 19 the journal is still on the level, and the 20th removes
    // it and hands it over for deferred deletion, so the test does not delete it.
    Tick(19);
    EXPECT_TRUE(Level().HasChild(journal));
    Tick();
    EXPECT_EQ(journal->mState, Journal::kGone);
    EXPECT_FALSE(Level().HasChild(journal));
    EXPECT_TRUE(Deferred(journal));
}

TEST_F(JournalWidget, MissingDataThrows)
{
    // The sweep's line is looked up when the sweep starts.
    mServices.mEmitters.clear();
    // Opening succeeds without the emitters, because they are looked up only when the sweep
    // starts.
    Journal* journal = Open();
    Tick(kSweepStartsAt - 1);
    try
    {
        // This is the 36th update, the one that starts the sweep.
        journal->Update();
        ADD_FAILURE() << "started without its line";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "VuJournalWidget::SetupParticleSystem(): Could not load emitter");
    }
    Level().RemoveChild(journal);
    delete journal;

    const auto images = mResources.mImages;
    for (const char* missing : {"MV_IMG_CMN_JOURNAL", "MV_IMG_CMN_PUZZLE_DIALOG_CLOSE",
                                "MV_FONT_TEXT", "MvSFX_gen_CloseLook"})
    {
        SCOPED_TRACE(missing);
        xetest::FakeResources resources;
        resources.mImages = images;
        resources.mImages.erase(missing);
        mServices.mFonts.erase(missing);
        mServices.mLoadedSounds.erase(missing);
        // A failed Open must leave the level's children as they were.
        const auto before = Level().mChildren.size();
        EXPECT_THROW(Open(), std::exception);
        EXPECT_EQ(Level().mChildren.size(), before);
        // Each round restores the font and the close sound, so the next round misses only its own
        // item.
        if (!mServices.mFonts.count("MV_FONT_TEXT"))
            mServices.AddFont("MV_FONT_TEXT", 20, 15);
        mServices.mLoadedSounds["MvSFX_gen_CloseLook"] = 7;
    }
    // A null level is rejected with a runtime_error.
    EXPECT_THROW(Journal::Open(nullptr), std::runtime_error);
}

} // namespace
