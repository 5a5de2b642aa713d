/*
 * Tests MvDataManager: the fixed palette, script-id cycling, music ids, lookups that miss, then
 * whole loads of a data tree. LoadFixture writes the complete tree plus per-test changes into a
 * temporary folder, makes it current and runs LoadData, returning the error text; the fake owner
 * supplies properties and a music player and records log lines. The load fills fourteen tables in
 * a fixed order, and a failing step throws, leaves its own and later tables empty and logs the
 * file it was reading. Lookups by index or name copy into the caller's record and leave it
 * untouched when they fail.
 */
#include "gamedata/xe_data_manager.h"

#include "data_tree_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using datatree::CurrentFolder;
using datatree::FakeMusic;
using datatree::FakeOwner;
using FrameworkX::Color;

// The cast turns -1 into the largest unsigned value, so it and 19, one past the last entry, both
// fall outside and read as white.
TEST(DataManager, PaletteHasNineteenColoursAndWhiteOutside)
{
    MvDataManager data;
    struct Case
    {
        int index;
        Color color;
    } cases[] = {
        {0, {234, 181, 89, 255}}, {1, {84, 22, 14, 100}},  {2, {255, 173, 30, 255}},
        {9, {23, 16, 10, 255}},   {18, {84, 22, 14, 255}}, {19, Color::White},
        {-1, Color::White},
    };
    for (const auto& c : cases)
    {
        const Color& got = data.GetColor(unsigned(c.index));
        EXPECT_EQ(got, c.color) << c.index << ": " << got.mRed << "," << got.mGreen << ","
                                << got.mBlue << "," << got.mAlpha;
    }
    EXPECT_EQ(data.Palette().size(), 19u);
}

// Ids come back sorted, not in file order (c, a, b), with an empty id closing each round before it
// starts again; with no scripts every call gives the empty id.
TEST(DataManager, ScriptIdsCycleWithAnEmptyIdBetweenRounds)
{
    MvDataManager empty;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(empty.GetNextScriptId(), "");

    xetest::TempDir dir;
    datatree::Write(dir.Path(), {{"scripts.xml", "<ResourceManifest><Resources>"
                                                 "<Script id=\"c\"/><Script id=\"a\"/>"
                                                 "<Script id=\"b\"/>"
                                                 "</Resources></ResourceManifest>"}});
    FakeOwner owner;
    MvDataManager data(&owner);
    data.LoadScripts(dir / "scripts.xml");
    std::vector<std::string> ids;
    for (int i = 0; i < 9; ++i)
        ids.push_back(data.GetNextScriptId());
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "", "a", "b", "c", "", "a"}));
}

TEST(DataManager, MusicIdsAreGivenInOrderOfFirstRequestAndLoadedOnce)
{
    FakeMusic music;
    FakeOwner owner;
    // Paths handed to the player join this folder and the name with a backslash, as mLoaded shows.
    owner.mProps["MvMusicDir"] = "music";
    owner.mMusic = &music;
    MvDataManager data(&owner);
    XeMusicIdSource& ids = data;

    // An empty name gets -1 and uses up no id, so MarrowHouse still gets 0.
    EXPECT_EQ(ids.GetMusicId(""), -1);
    EXPECT_EQ(ids.GetMusicId("MarrowHouse"), 0);
    // From here the fake player fails every load; Missing.ogg still gets id 1 and keeps it.
    music.mLoads = false;
    EXPECT_EQ(ids.GetMusicId("Missing.ogg"), 1);
    // A repeated name returns its first id without loading again, so mLoaded holds one entry per
    // name.
    EXPECT_EQ(ids.GetMusicId("MarrowHouse"), 0);
    EXPECT_EQ(ids.GetMusicId("Missing.ogg"), 1);
    EXPECT_EQ(music.mLoaded, (std::vector<std::pair<int, std::string>>{{0, "music\\MarrowHouse"},
                                                                       {1, "music\\Missing.ogg"}}));
    // Only the failed load is logged, once, naming the file.
    ASSERT_EQ(owner.mLog.size(), 1u);
    EXPECT_EQ(owner.LinesWith("music file [music\\Missing.ogg] could not be loaded"), 1);

    // Without a music player the names still get ids, and the log says why
    // nothing plays.
    FakeOwner silent;
    MvDataManager quiet(&silent);
    // Ids are still handed out in request order when the owner has no player.
    EXPECT_EQ(quiet.GetMusicId("A"), 0);
    EXPECT_EQ(quiet.GetMusicId("B"), 1);
    quiet.PrepareMusic("C"); // nothing to open it in, nothing to log
    EXPECT_EQ(silent.mLog.size(), 2u);
}

TEST(DataManager, MusicPreparedAheadIsTheFileItsFirstRequestLoads)
{
    FakeMusic music;
    FakeOwner owner;
    owner.mProps["MvMusicDir"] = "music";
    owner.mMusic = &music;
    MvDataManager data(&owner);

    // Preparing only forwards the joined path to the player; the empty name is skipped, so two
    // paths are recorded.
    data.PrepareMusic("Loading");
    data.PrepareMusic("MarrowHouse");
    data.PrepareMusic("");
    EXPECT_EQ(music.mPrepared, (std::vector<std::string>{"music\\Loading", "music\\MarrowHouse"}));
    // Preparing hands out no id: the ids still follow the requests.
    EXPECT_EQ(data.GetMusicId("MarrowHouse"), 0);
    // Loading was prepared first but requested second, so it gets 1.
    EXPECT_EQ(data.GetMusicId("Loading"), 1);
    EXPECT_EQ(music.mLoaded, (std::vector<std::pair<int, std::string>>{{0, "music\\MarrowHouse"},
                                                                       {1, "music\\Loading"}}));
}

TEST(DataManager, UnknownIdsReadEmptyAndLeaveOutputsAlone)
{
    // A manager with nothing loaded, so every lookup below misses.
    MvDataManager data;
    EXPECT_EQ(data.GetString(""), "");
    EXPECT_EQ(data.GetString("MV_INTF_OK"), "");
    EXPECT_EQ(data.GetScript("01_BOOT"), "");
    std::vector<XeParticleInitInfo> infos(2);
    EXPECT_FALSE(data.FindEmitterInfos("", infos));
    EXPECT_FALSE(data.FindEmitterInfos("MV_PSYS_DRIPS", infos));
    // A failed FindEmitterInfos leaves the vector as it was, two entries, instead of clearing it.
    EXPECT_EQ(infos.size(), 2u);
}

// The table sizes in the order the load fills them.
std::vector<size_t> Sizes(const MvDataManager& d)
{
    // Each entry lines up with the file at the same index in the broken-file test, so both lists
    // must keep this order.
    return {d.Stages().size(),    d.Scripts().size(), d.Emitters().size(), d.Strings().size(),
            d.Sequences().size(), d.Riddles().size(), d.Credits().size(),  d.Passwords().size(),
            d.Books().size(),     d.Jigsaws().size(), d.Sliders().size(),  d.Circuits().size(),
            d.Dialogs().size(),   d.Arcades().size()};
}
// The complete tree's counts: two stages, scripts and strings, three credit lines and one of every
// other table.
const std::vector<size_t> kCompleteSizes = {2, 2, 1, 2, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1};

// A complete tree written to a fresh folder, made current, with an owner
// that knows its properties.
struct LoadFixture
{
    xetest::TempDir dir;
    FakeOwner owner;

    // The complete tree is written before the changes, so a change at an existing path replaces
    // that file; properties are set afresh so a test can erase one before loading.
    explicit LoadFixture(const datatree::Files& changes = {})
    {
        datatree::Write(dir.Path(), datatree::CompleteTree());
        datatree::Write(dir.Path(), changes);
        owner.mProps = datatree::TreeProperties();
    }

    // The load's error text; "" when it loaded.
    std::string Load(MvDataManager& data)
    {
        // The data paths are relative, so the temporary folder is made current for this call; "/"
        // is the separator the load joins paths with.
        CurrentFolder here(dir.Path());
        try
        {
            data.LoadData("/");
        }
        catch (const std::runtime_error& e)
        {
            // Only runtime_error is turned into text; any other exception leaves the test.
            return e.what();
        }
        return "";
    }
};

TEST(DataManagerLoad, ACompleteTreeFillsEveryTable)
{
    LoadFixture tree;
    MvDataManager data(&tree.owner);
    ASSERT_EQ(tree.Load(data), "");
    EXPECT_EQ(Sizes(data), kCompleteSizes);
    EXPECT_TRUE(tree.owner.mLog.empty()) << tree.owner.mLog.front();

    // Stages in file-name order; notes.txt is no stage.
    EXPECT_EQ(data.Stages()[0]->mName, "First");
    EXPECT_EQ(data.Stages()[1]->mName, "Second");
    EXPECT_EQ(data.Stages()[0]->mLocations.size(), 2u);
    // Script files read relative to the program folder, CR LF as LF.
    EXPECT_EQ(data.GetScript("01_BOOT"), "-- boot\nDefaultHandlers = {}\n");
    // After a load the id cycle starts at the first sorted script, here 01_BOOT.
    EXPECT_EQ(data.GetNextScriptId(), "01_BOOT");
    std::vector<XeParticleInitInfo> infos;
    ASSERT_TRUE(data.FindEmitterInfos("FLAME", infos));
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].mSpawnRate, 0.5f);
    EXPECT_EQ(infos[1].mName, "b");
    // The file holds UTF-8; the table keeps one Latin-1 byte per letter.
    EXPECT_EQ(data.GetString("CAFE"), "caf\xE9");
    // Conversations take palette entry 2 as their text colour.
    MvDialogData dialog;
    ASSERT_TRUE(data.GetDialog("D1", dialog));
    EXPECT_EQ(dialog.mTextColor, data.GetColor(2));
    EXPECT_EQ(dialog.mOptions.size(), 1u);
    MvBookPages book;
    ASSERT_TRUE(data.GetBook("Diary", book));
    EXPECT_EQ(book.mPages.size(), 1u);
}

TEST(DataManagerLoad, LookupsByIndexCopyGoodRecordsAndRefuseBadOnes)
{
    LoadFixture tree;
    MvDataManager data(&tree.owner);
    ASSERT_EQ(tree.Load(data), "");

    MvCircuitInfo circuit;
    // Sentinels set before the failing lookups and checked after them, to show a refused lookup
    // writes nothing.
    circuit.mStart = -7;
    MvCreditsRecord credit;
    credit.mText = "untouched";
    MvRiddleInfo riddle;
    riddle.mAnswer = -7;
    // The complete tree holds one circuit, riddle, jigsaw, sequence, password set and slider
    // puzzle, so 1 is already out of range.
    for (const int bad : {-1, 1, 1000})
    {
        EXPECT_FALSE(data.GetCircuitInfo(bad, circuit)) << bad;
        EXPECT_FALSE(data.GetRiddleInfo(bad, riddle)) << bad;
        // Lookups that return by value give an empty record for a bad index.
        EXPECT_TRUE(data.GetJigsawInfo(bad).mSrcRects.empty()) << bad;
        EXPECT_TRUE(data.GetSequenceInfo(bad).mSolution.empty()) << bad;
        EXPECT_EQ(data.GetPasswordInfo(bad).mRows, 0) << bad;
        // A bad slider index answers with fixed values: 1 for height and key, -1 for width and
        // slider count.
        EXPECT_EQ(data.GetSliderPuzzleHeight(bad), 1) << bad;
        EXPECT_EQ(data.GetSliderPuzzleWidth(bad), -1) << bad;
        EXPECT_EQ(data.GetSliderPuzzleKey(bad), 1) << bad;
        EXPECT_EQ(data.GetSliderPuzzleSliderCount(bad), -1) << bad;
    }
    // There are three credit entries, so 3 is the first bad index.
    EXPECT_FALSE(data.GetCreditsEntry(3, credit));
    EXPECT_FALSE(data.GetCreditsEntry(-1, credit));
    EXPECT_EQ(circuit.mStart, -7);
    EXPECT_EQ(riddle.mAnswer, -7);
    EXPECT_EQ(credit.mText, "untouched");

    ASSERT_TRUE(data.GetCircuitInfo(0, circuit));
    EXPECT_EQ(circuit.mEnd, 22);
    ASSERT_TRUE(data.GetCreditsEntry(1, credit));
    EXPECT_EQ(credit.mText, "Team");
    EXPECT_EQ(credit.mOffY, 30);
    ASSERT_TRUE(data.GetRiddleInfo(0, riddle));
    EXPECT_EQ(riddle.mResponses.size(), 2u);
    EXPECT_EQ(data.GetJigsawInfo(0).mDstRects.size(), 35u);
    EXPECT_EQ(data.GetSequenceInfo(0).mSolution, (std::vector<int>{1, 0}));
    EXPECT_EQ(data.GetPasswordInfo(0).mColumns, 3);
    // The slider file says height 5, width 6: the two accessors answer them
    // the other way round, as the slider puzzle expects.
    EXPECT_EQ(data.GetSliderPuzzleHeight(0), 6);
    EXPECT_EQ(data.GetSliderPuzzleWidth(0), 5);
    EXPECT_EQ(data.GetSliderPuzzleSliderCount(0), 1);
    MvSliderEntry slider;
    EXPECT_TRUE(data.GetSliderPuzzleSlider(0, 0, slider));
    EXPECT_EQ(slider.mTarget.mX, 4);

    MvDialogData dialog;
    dialog.mText = "untouched";
    // Dialogs are found by name; a miss, the empty name included, leaves the record as it was.
    EXPECT_FALSE(data.GetDialog("D2", dialog));
    EXPECT_FALSE(data.GetDialog("", dialog));
    EXPECT_EQ(dialog.mText, "untouched");
    MvBookPages book;
    EXPECT_FALSE(data.GetBook("Nobody", book));
}

TEST(DataManagerLoad, ABrokenFileStopsTheLoadAfterTheStepsBeforeIt)
{
    // The file each step reads, in load order.
    const char* files[] = {
        "data/Stage00.xml",
        "data/misc/scripts.xml",
        "data/misc/emitters.xml",
        "data/misc/strings.xml",
        "data/puzzles/sequences.xml",
        "data/puzzles/riddles.xml",
        "data/misc/credits.xml",
        "data/puzzles/passwords.xml",
        "data/books/DiaryBook.xml",
        "data/puzzles/jigsaw/jigsaw_pcs_00.xml",
        "data/puzzles/slider/slider_puzzle_00.xml",
        "data/puzzles/circuits.xml",
        "data/misc/dialogs.xml",
        "data/puzzles/arcade.xml",
    };
    // Each file must pair with the table at the same index in kCompleteSizes.
    ASSERT_EQ(std::size(files), kCompleteSizes.size());
    for (size_t step = 0; step < std::size(files); ++step)
    {
        // Each round breaks one step's file with text that is not XML and loads into a fresh
        // manager.
        LoadFixture tree(datatree::Files{{files[step], "not xml"}});
        MvDataManager data(&tree.owner);
        const std::string error = tree.Load(data);
        EXPECT_NE(error, "") << files[step];
        std::vector<size_t> expected = kCompleteSizes;
        // The broken step's own table and every later one stay empty while earlier tables are
        // full, which shows both the load order and that the load stops at once.
        for (size_t later = step; later < expected.size(); ++later)
            expected[later] = 0;
        EXPECT_EQ(Sizes(data), expected) << files[step];
        // The log names the file, whatever the error says.
        EXPECT_EQ(
            tree.owner.LinesWith(std::string("loading [") + files[step] + "] failed: " + error), 1)
            << files[step] << ": " << (tree.owner.mLog.empty() ? "" : tree.owner.mLog.back());
    }
}

TEST(DataManagerLoad, BadFilesEndTheLoadWithTheirLoadersText)
{
    const std::string emptied = "Error document empty.";
    struct Case
    {
        const char* what;
        datatree::Files changes;
        std::string error; // a part of the error; "" when the load goes through
    } cases[] = {
        {"stage missing", {}, ""}, // replaced below: every stage removed
        {"data folder holds only folders",
         {},
         "MvDataManager :: LoadData(): Empty directory [data]"},
        {"stage with a declaration",
         {{"data/Stage00.xml", "<?xml version=\"1.0\"?>" + datatree::Stage("S", {{"a"}})}},
         "MvLoadStage(): Stage loading failed: "},
        {"stage folder where the file is", {{"data/Stage00.xml", datatree::kFolder}}, ""},
        {"script list missing",
         {{"data/misc/scripts.xml", datatree::kFolder}},
         "LoadScripts(): Scripts loading failed: LoadXml(): Loading data/misc/scripts.xml failed: "
         "(RunTimeError): Failed to open file"},
        {"script list with a misspelt root", {{"data/misc/scripts.xml", "<ResourceManfest/>"}}, ""},
        {"emitter list truncated",
         {{"data/misc/emitters.xml", "<ResourceManifest><Resources>"}},
         "LoadEmitters(): Particle Emitter data loading failed: LoadXml(): "
         "Loading data/misc/emitters.xml failed: (RunTimeError): "},
        {"emitter file missing",
         {{"data/misc/emitters/flame.xml", datatree::kFolder}},
         "Failed to open file (in \"data/misc/emitters\\flame.xml\")"},
        {"string table empty",
         {{"data/misc/strings.xml", ""}},
         "LoadStrings(): Failed to load data: LoadXml(): Loading data/misc/strings.xml failed: "
         "(RunTimeError): " +
             emptied},
        {"sequences with a wrong root",
         {{"data/puzzles/sequences.xml", "<Sequences/>"}},
         "LoadSequences(): Failed to load data: Tag [SequencePuzzleData] not found"},
        {"riddles with a wrong root",
         {{"data/puzzles/riddles.xml", "<Riddles/>"}},
         "MvDataManager :: LoadRiddles(): Failed to load data: Tag [RiddleData] not found"},
        {"credits with a wrong root",
         {{"data/misc/credits.xml", "<Credits/>"}},
         "LoadCredits(): Failed to load data from: data/misc/credits.xml: "
         "Tag [ResourceManifest] not found"},
        {"passwords missing",
         {{"data/puzzles/passwords.xml", datatree::kFolder}},
         "Failed to open file"},
        {"no book",
         {{"data/books/DiaryBook.xml", datatree::kFolder}},
         "MvDataManager :: LoadBooks(): Empty directory [data/books]"},
        {"jigsaw folder without a jigsaw",
         {{"data/puzzles/jigsaw/jigsaw_pcs_00.xml", datatree::kFolder},
          {"data/puzzles/jigsaw/readme.txt", "x"}},
         "MvDataManager :: LoadJigsaws(): No Jigsaw puzzles found in [data/puzzles/jigsaw]"},
        {"slider file empty", {{"data/puzzles/slider/slider_puzzle_00.xml", ""}}, emptied},
        {"circuits not XML", {{"data/puzzles/circuits.xml", "circuits"}}, emptied},
        {"dialogs with a wrong root",
         {{"data/misc/dialogs.xml", "<Dialogs/>"}},
         "MvDataManager :: LoadDialogs(): Failed to load data: Tag [DialogData] not found"},
        {"arcade maze too small",
         {{"data/puzzles/arcade.xml", datatree::ArcadeFile(12, 18)}},
         "LoadArcadePuzzles(): Failed to load data: "},
    };
    // Taken by non-const reference because the first case gets its expected error filled in below.
    for (auto& c : cases)
    {
        LoadFixture tree(c.changes);
        // Both cases remove the two stage files and notes.txt; "stage missing" then adds a
        // non-stage file, so the folder has files but no stage and the error changes from "Empty
        // directory" to "No stages found".
        if (std::string(c.what) == "stage missing" ||
            std::string(c.what) == "data folder holds only folders")
        {
            for (const char* stage : {"Stage00.xml", "Stage01.xml", "notes.txt"})
                platform::RemoveFile(tree.dir / ("data/" + std::string(stage)));
            if (std::string(c.what) == "stage missing")
            {
                datatree::Write(tree.dir.Path(), {{"data/other.txt", "x"}});
                c.error = "MvDataManager :: LoadData(): No stages found in [data]";
            }
        }
        MvDataManager data(&tree.owner);
        const std::string error = tree.Load(data);
        // An empty expectation means the change is tolerated: a folder in place of one stage file,
        // or a misspelt script root, still loads.
        if (c.error.empty())
        {
            EXPECT_EQ(error, "") << c.what;
            continue;
        }
        // Only part of the message is matched, since parser reasons vary; the log must hold
        // exactly one line ending in the full error.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(tree.owner.LinesWith("] failed: " + error), 1) << c.what;
    }
}

TEST(DataManagerLoad, AnUnsetPropertyIsLoggedAndItsFolderFailsToLoad)
{
    struct Case
    {
        const char* property;
        std::string error;
    } cases[] = {
        {"MvDataDir", "MvDataManager :: LoadData(): Empty directory []"},
        {"MvStringsFile",
         "LoadStrings(): Failed to load data: LoadXml(): Loading data/misc/ failed: "
         "(RunTimeError): Failed to open file"},
        {"MvRiddlesFile", "Failed to open file (in \"data/puzzles/\")"},
        {"MvBooksDir", "MvDataManager :: LoadBooks(): No books found in [data/]"},
    };
    for (const auto& c : cases)
    {
        LoadFixture tree;
        // Without the property its part of the path comes out empty, as "Empty directory []" or
        // "data/misc/" show, and the load logs once that it is not set.
        tree.owner.mProps.erase(c.property);
        MvDataManager data(&tree.owner);
        EXPECT_EQ(tree.Load(data), c.error) << c.property;
        EXPECT_EQ(tree.owner.LinesWith(std::string("property [") + c.property + "] is not set"), 1)
            << c.property;
    }
}

// Copies every object as a plain object and counts the copies.
class CountingFactory : public MvStageObjectFactory
{
public:
    // Counted so the test can tell how many objects one stage copy made.
    int mMade = 0;
    std::unique_ptr<MorvessaObject> CopyObject(const MorvessaObject& source) override
    {
        ++mMade;
        return std::make_unique<MorvessaObject>(source);
    }
};

TEST(DataManagerLoad, StageCopiesAreDeepAndBadIndicesThrow)
{
    LoadFixture tree;
    MvDataManager data(&tree.owner);
    ASSERT_EQ(tree.Load(data), "");
    CountingFactory factory;
    // Only two stages exist, so 2 is just past the end; both ends throw the same message.
    for (const int bad : {-1, 2})
    {
        try
        {
            data.GetStageCopy(bad, factory);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << bad;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "MvDataManager :: GetStageCopy(): Invalid index");
        }
    }

    const MvStage& stored = *data.Stages()[0];
    std::unique_ptr<MvStage> copy = data.GetStageCopy(0, factory);
    EXPECT_EQ(factory.mMade, 4); // three location objects and the database object
    EXPECT_EQ(copy->mName, stored.mName);
    EXPECT_EQ(copy->mUniqueId, 100);
    ASSERT_EQ(copy->mLocations.size(), 2u);
    EXPECT_EQ(copy->mLocations[0]->mName, "L0");
    ASSERT_EQ(copy->mLocations[0]->mObjects.size(), 2u);
    // Different addresses show the copy made new objects instead of sharing the stored ones.
    EXPECT_NE(copy->mLocations[0]->mObjects[0].get(), stored.mLocations[0]->mObjects[0].get());
    EXPECT_EQ(copy->mLocations[0]->mObjects[1]->mName, "door");
    EXPECT_EQ(copy->mDbObjects[0]->mName, "inv_key");

    // Changing and dropping the copy leaves the stored stage as it was.
    copy->mLocations[0]->mObjects[0]->mName = "changed";
    // Both the name and the script data change, to show the data container is copied too and not
    // shared.
    copy->mLocations[0]->mObjects[0]->mCsData.SetVal("Count", 9);
    copy.reset();
    EXPECT_EQ(stored.mLocations[0]->mObjects[0]->mName, "bg");
    EXPECT_EQ(stored.mLocations[0]->mObjects[0]->mCsData.GetInt("Count"), 3);
    // The second stage copies as well; its first location's first object is named bg3.
    EXPECT_EQ(data.GetStageCopy(1, factory)->mLocations[0]->mObjects[0]->mName, "bg3");
}

} // namespace
