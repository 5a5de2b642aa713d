// The puzzle openers over a running level of level_fixture.h when the puzzle
// refuses to open (a record the data tables lack or the puzzle cannot
// solve, a picture that does not exist): the game goes on. Nothing is laid
// over the level, the log names the record and its file, the level's line
// tells the player, and the puzzle's win is written so that the story does
// not wait on it.

#include "../level/box_services_fixture.h"
#include "../level/level_fixture.h"

#include "level/xe_game_object.h"
#include "level/xe_level_effects.h"
#include "scripting/game/mv_puzzle_openers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

// Each test gets a level that is already running, with the fake box services selected for the
// whole process and the object named "door" at hand. Members are built in declaration order, so
// mHost must stay declared above mRun, which holds it from construction.
class RefusedPuzzle : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The services are selected before the run starts so the level is loaded with them.
        // TearDown clears the selection so nothing keeps pointing at this fixture's fake after the
        // fixture is gone.
        SelectBoxServices(&mServices);
        mRun.Start();
        // The cast gives null both when no object is named "door" and when it is not an
        // MvGameObject, and the assertion then stops the test.
        mDoor = dynamic_cast<MvGameObject*>(Level().FindObjectByName("door"));
        ASSERT_NE(mDoor, nullptr);
    }
    void TearDown() override { SelectBoxServices(nullptr); }

    XeLevelPlayData& Level() { return mRun.mLevel; }

    boxtest::FakeBoxServices mServices;
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
    MvGameObject* mDoor = nullptr;
};

} // namespace

TEST_F(RefusedPuzzle, IsLoggedWithItsRecordToldOnTheLevelsLineAndCountsAsSolved)
{
    // The fixture's tables hold one record of each kind; its arcade maze is
    // walled in all round, so its ball can never leave.
    const std::string jigsawFile = "data/puzzles/jigsaw/jigsaw_pcs_00.xml";
    // A case pairs a way to open a refused puzzle with what must follow. key is where the win is
    // written in the level's custom data, and won is the expected value when intResult picks the
    // integer table. logged is a piece of text that must appear in the host's log.
    struct Case
    {
        const char* what;
        std::function<void(RefusedPuzzle&)> open;
        const char* key;
        bool intResult; // Ints[key] (else Bools[key])
        int won;
        std::string logged;
    };
    const Case cases[] = {
        {"a jigsaw the data lacks", [](RefusedPuzzle& t) { AddJigsawWidget(&t.Level(), "K", 7); },
         "K", false, 1,
         "AddJigsawWidget(): jigsaw 7 (the data has no such record) cannot be opened: "
         "AddJigsawWidget(): jigsaw 7 cannot be played: it holds 0 of 35 pieces; it counts as "
         "solved"},
        {"a jigsaw whose picture does not exist",
         [](RefusedPuzzle& t) { AddJigsawWidget(&t.Level(), "K", 0); }, "K", false, 1,
         "AddJigsawWidget(): jigsaw 0 of " + jigsawFile +
             " cannot be opened: Image resource not found: "},
        {"a password grid the data lacks",
         [](RefusedPuzzle& t) { AddPasswordPuzzleWidget(&t.Level(), "K", 3); }, "K", false, 1,
         "AddPasswordPuzzleWidget(): password 3 (the data has no such record) cannot be opened"},
        {"sliding blocks the data lacks",
         [](RefusedPuzzle& t) { AddSliderWidget(&t.Level(), "K", 2); }, "K", false, 1,
         "AddSliderWidget(): slider puzzle 2 (the data has no such record) cannot be opened"},
        {"runes off their sheet",
         [](RefusedPuzzle& t)
         {
             // The widget's own pictures are registered first, so the refusal comes from the rune
             // sheet having only 1 cel and not from a missing image.
             t.mServices.AddImage("sc03_seq_widget", 564, 300);
             t.mServices.AddImage("sc03_seq_widget_bg", 564, 300);
             t.mServices.AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 4);
             t.mServices.AddImage("RUNES", 72, 90, 1);
             AddSequenceWidget(&t.Level(), "K", 0);
         },
         "K", false, 1,
         "AddSequenceWidget(): sequence 0 of data/puzzles/sequences.xml cannot be opened: "
         "AddSequenceWidget(): sequence 0 cannot be played: slot 0 names a rune the sheet RUNES "
         "of 1 cels lacks"},
        {"a riddle the data lacks",
         [](RefusedPuzzle& t) { AddRiddleWidget(&t.Level(), "K", "", 4); }, "K", true, 1,
         "AddRiddleWidget(): riddle 4 (the data has no such record) cannot be opened"},
        {"a lock answer with more digits than the lock",
         [](RefusedPuzzle& t)
         {
             // All of the lock's pictures and fonts exist, so the only fault left is the
             // four-digit answer 1234.
             t.mServices.AddImage("cnb_lock_bg", 350, 510);
             t.mServices.AddImage("MV_IMG_CMN_BOOK_CLOSE", 40, 40, 4);
             t.mServices.AddImage("cnb_enter_button", 254, 50, 3);
             for (int d = 1; d <= 9; ++d)
                 t.mServices.AddImage("cnb_" + std::to_string(d), 80, 80, 3);
             t.mServices.AddFont("MV_FONT_CNB", 16, 12);
             t.mServices.AddFont("MV_FONT_CNB1", 24, 18);
             t.mDoor->mCsData.SetVal("Answer", 1234);
             AddCnBLockWidget(&t.Level(), t.mDoor, "K");
         },
         "K", false, 1,
         "AddCnBLockWidget(): the custom data of object 'door' cannot be opened: "
         "AddCnBLockWidget(): its answer 1234 is not three digits from 1 to 9"},
        {"a lamp-panel target no slider reaches",
         [](RefusedPuzzle& t)
         {
             // Only Ans2 has to be out of range here; the log line names slider 2 and its target
             // 106.
             t.mDoor->mCsData.SetVal("Count", 5);
             t.mDoor->mCsData.SetVal("Error", 5);
             t.mDoor->mCsData.SetVal("Ans2", 106);
             AddSliderPanelWidget(&t.Level(), t.mDoor, "K");
         },
         "K", false, 1,
         "AddSliderPanelWidget(): the custom data of object 'door' cannot be opened: "
         "AddSliderPanelWidget(): slider 2's target 106 lies beyond its reach"},
        {"a maze whose ball cannot leave",
         [](RefusedPuzzle& t) { AddArcadeWidget(&t.Level(), t.mDoor, "K"); }, "K", true, 2,
         "AddArcadeWidget(): the arcade maze cannot be opened: AddArcadeWidget(): the ball "
         "cannot roll from its start out through the arcade maze's exit"},
        {"a picture that does not exist",
         [](RefusedPuzzle& t) { AddWindingPuzzleWidget(&t.Level(), "K", "3012"); }, "K", false, 1,
         "AddWindingPuzzleWidget(): the target \"3012\" cannot be opened: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case opens into the same level under key "K", so an earlier case's win is cleared
        // first and cannot satisfy this case.
        Level().mCsData.Clear();
        // The child count is taken before opening so the test can show that the refusal added no
        // widget to the level.
        const size_t children = Level().mChildren.size();
        EXPECT_NO_THROW(c.open(*this));
        EXPECT_EQ(Level().mChildren.size(), children);
        // A refusal must leave an info-text effect as the level's line; any other effect type
        // casts to null and fails here.
        const auto* line = dynamic_cast<const XeEffectInfoText*>(Level().mInfoText);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->mText, "This puzzle cannot be opened; the story goes on without it.");
        // The arcade and riddle cases check the integer table (the arcade expects 2, the riddle
        // 1); all other cases expect a true flag.
        if (c.intResult)
            EXPECT_EQ(Level().mCsData.GetInt(c.key), c.won);
        else
            EXPECT_TRUE(Level().mCsData.GetBool(c.key));
        // Only a part of the message is pinned. For example, the missing image's name after "Image
        // resource not found: " is left free.
        const std::string log = mHost.LogText();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}
