/*
 * Tests the file loaders by writing XML fixtures into temporary folders with Put, running each
 * loader, and checking either the text that ErrorOf captures from the failure or the records the
 * loader fills. Loaders binds one lambda per loader to a shared Tables, so the first test can run
 * every loader against the same set of unreadable files. Maze and Arcade build arcade XML for the
 * size and cell cases. The later tests pin down how dialog, book and credits elements and
 * attributes become records, including which duplicates win, which elements are skipped and which
 * malformed numbers count as zero.
 */
#include "gamedata/xe_data_files.h"
#include "gamedata/xe_puzzle_files.h"

#include "data_files_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using datafiles::ErrorOf;
using datafiles::Put;
using FrameworkX::Color;

namespace
{

// Default text colour handed to LoadDialogs; the tests compare records against it to tell this
// default apart from a colour read from the file or from plain black (0, 0, 0, 255).
const Color kTextColor(255, 173, 30, 255);

// One loader of a single file, with the tables it fills.
struct Loader
{
    // Used only in failure messages, to say which loader produced a wrong text.
    const char* name;
    // Loaders that go through LoadXml wrap the reader's text with this
    // prefix; the others (empty) pass it on with the file's name appended.
    std::string wrap;
    // Runs the loader on a path and writes into whichever Tables the lambda captured.
    std::function<void(const std::string&)> load;
};

// One destination per loader, so that every lambda in Loaders has its own container to fill;
// dialogs and books are maps, the rest are vectors.
struct Tables
{
    std::map<std::string, MvDialogData> dialogs;
    std::map<std::string, MvBookPages> books;
    std::vector<MvCreditsRecord> credits;
    std::vector<MvSequenceInfo> sequences;
    std::vector<MvRiddleInfo> riddles;
    std::vector<MvPasswordInfo> passwords;
    std::vector<MvJigsawInfo> jigsaws;
    std::vector<MvSliderPuzzleInfo> sliders;
    std::vector<MvCircuitInfo> circuits;
    std::vector<MvArcadeInfo> mazes;
};

// Each lambda captures t by reference, so t must outlive the returned vector. Each wrap string
// must match its loader's prefix exactly, because the first test builds its expected text from it.
std::vector<Loader> Loaders(Tables& t)
{
    return {
        {"dialogs", "", [&](const std::string& p) { LoadDialogs(p, kTextColor, t.dialogs); }},
        {"book", "", [&](const std::string& p) { LoadBook(p, t.books); }},
        {"credits", "", [&](const std::string& p) { LoadCredits(p, t.credits); }},
        {"sequences", "LoadSequences(): Failed to load data: ",
         [&](const std::string& p) { LoadSequences(p, t.sequences); }},
        {"riddles", "", [&](const std::string& p) { LoadRiddles(p, t.riddles); }},
        {"passwords", "MvDataManager :: LoadPasswordPuzzles(): Failed to load data: ",
         [&](const std::string& p) { LoadPasswordPuzzles(p, t.passwords); }},
        {"jigsaw", "MvDataManager :: MvLoadJigsawFromXml(): ",
         [&](const std::string& p) { MvLoadJigsawFromXml(p, t.jigsaws); }},
        {"slider", "", [&](const std::string& p) { MvLoadSliderDataFromXml(p, t.sliders); }},
        {"circuits", "", [&](const std::string& p) { LoadCircuitPuzzles(p, t.circuits); }},
        {"arcade", "LoadArcadePuzzles(): Failed to load data: ",
         [&](const std::string& p) { LoadArcadePuzzles(p, t.mazes); }},
    };
}

// A maze element with the given size attributes and count cells, each
// holding cellBody (by default four walls).
std::string Maze(const std::string& rows, const std::string& cols, int count,
                 const std::string& cellBody = "<Up Value=\"1\"/><Right Value=\"1\"/>"
                                               "<Down Value=\"1\"/><Left Value=\"1\"/>")
{
    // rows and cols are strings so that a case can pass a non-number such as "many"; count does
    // not depend on them, so a case can give fewer cells than rows times cols, e.g. 233 for 13 x
    // 18 = 234.
    std::string text = "<PUZZLEWALLS rows=\"" + rows + "\" cols=\"" + cols + "\">";
    for (int i = 0; i < count; ++i)
        text += "<Cell>" + cellBody + "</Cell>";
    return text + "</PUZZLEWALLS>";
}

// Wraps the mazes in the root element that the arcade loader looks for.
std::string Arcade(const std::string& mazes)
{
    return "<PuzzleArcadeData>" + mazes + "</PuzzleArcadeData>";
}

} // namespace

// Runs every loader against six unreadable files and expects two shapes of text: loaders with a
// wrap report through LoadXml, the others append the path in quotes.
TEST(DataFiles, UnreadableFilesGiveTheDocumentLoadersTextAndTheFile)
{
    xetest::TempDir tmp;
    // A directory named like an XML file, so that opening a folder is checked to fail with the
    // same text as a missing path.
    fs::create_directory(tmp / "folder.xml");
    struct Broken
    {
        const char* what;
        std::string path;
        std::string reason;
    };
    // The reasons are the parser's own texts; plain words with no markup are reported the same way
    // as an empty file.
    const Broken broken[] = {
        {"missing", tmp / "missing.xml", "Failed to open file"},
        {"folder", tmp / "folder.xml", "Failed to open file"},
        {"empty", Put(tmp, "empty.xml", ""), "Error document empty."},
        {"not xml", Put(tmp, "words.xml", "just some words"), "Error document empty."},
        {"truncated", Put(tmp, "cut.xml", "<Data><Item Value=\"1\">"),
         "Error reading Element value."},
        {"mismatched", Put(tmp, "tags.xml", "<Data></Atad>"), "Error reading end tag."},
    };
    // One Tables serves every loader; all loads fail, so its contents are never checked.
    Tables tables;
    for (const Loader& loader : Loaders(tables))
    {
        for (const Broken& b : broken)
        {
            // For "sequences" and missing.xml this gives "LoadSequences(): Failed to load data:
            // LoadXml(): Loading <tmp>/missing.xml failed: (RunTimeError): Failed to open file";
            // for "book" it gives "Failed to open file (in "<tmp>/missing.xml")".
            const std::string expected = loader.wrap.empty()
                                             ? b.reason + " (in \"" + b.path + "\")"
                                             : loader.wrap + "LoadXml(): Loading " + b.path +
                                                   " failed: (RunTimeError): " + b.reason;
            // The streamed loader name and case label only appear when the check fails, so a
            // mismatch shows which pair caused it.
            EXPECT_EQ(ErrorOf([&] { loader.load(b.path); }), expected)
                << loader.name << ", " << b.what;
        }
    }
}

// Feeds each loader files that parse but lack a required root, name, field or size, and checks the
// exact message. The riddles and slider prefixes here differ from their empty wraps in Loaders,
// because those loaders report structural errors differently from unreadable files.
TEST(DataFiles, EveryLoaderNamesWhatWentWrong)
{
    xetest::TempDir tmp;
    Tables t;
    struct Case
    {
        std::function<void(const std::string&)> load;
        std::string text;
        // Expected message; "@" stands for the fixture's path.
        std::string error;
    };
    // Named loaders let the cases pair any loader with any fixture text; they fill the same Tables
    // t, whose contents are never checked.
    const auto dialogs = [&](const std::string& p) { LoadDialogs(p, kTextColor, t.dialogs); };
    const auto book = [&](const std::string& p) { LoadBook(p, t.books); };
    const auto credits = [&](const std::string& p) { LoadCredits(p, t.credits); };
    const auto sequences = [&](const std::string& p) { LoadSequences(p, t.sequences); };
    const auto riddles = [&](const std::string& p) { LoadRiddles(p, t.riddles); };
    const auto passwords = [&](const std::string& p) { LoadPasswordPuzzles(p, t.passwords); };
    const auto jigsaw = [&](const std::string& p) { MvLoadJigsawFromXml(p, t.jigsaws); };
    const auto slider = [&](const std::string& p) { MvLoadSliderDataFromXml(p, t.sliders); };
    const auto circuits = [&](const std::string& p) { LoadCircuitPuzzles(p, t.circuits); };
    const auto arcade = [&](const std::string& p) { LoadArcadePuzzles(p, t.mazes); };

    const std::string seq = "LoadSequences(): Failed to load data: ";
    const std::string pwd = "MvDataManager :: LoadPasswordPuzzles(): Failed to load data: ";
    const std::string rid = "MvDataManager :: LoadRiddles(): Failed to load data: ";
    const std::string arc = "LoadArcadePuzzles(): Failed to load data: ";
    const std::string jig = "MvDataManager :: MvLoadJigsawFromXml(): ";
    const std::string sld = "MvDataManager :: MvLoadSliderDataFromXml(): ";
    // A complete sequence body. Each case removes one field with without and expects that field's
    // name in the error.
    const std::string fullSequence =
        "<SeqSize Value=\"2\"/><Solution Value=\"1 2\"/><Initial Value=\"0 0\"/>"
        "<Fixed Value=\"0 1\"/><ImageId Value=\"RUNES\"/>";
    // A complete riddle body. One case drops Response0 but adds Response1, and the expected error
    // still names Response0, so responses have to start at index 0.
    const std::string fullRiddle = "<Question Value=\"Q\"/><Response0 Value=\"a\"/>"
                                   "<Answer Value=\"0\"/><WinText Value=\"W\"/>"
                                   "<Ignore Value=\"0\"/>";
    // Erases the first "<field " element up to and including its "/>". The field must be present
    // and self-closing. The trailing space stops a name from matching a longer one that begins
    // with it. For example, without(fullRiddle, "Answer") removes <Answer Value="0"/>.
    const auto without = [](std::string text, const std::string& field)
    {
        const size_t at = text.find("<" + field + " ");
        return text.erase(at, text.find("/>", at) + 2 - at);
    };
    // The four walls of one arcade cell; passed through without to drop a single wall.
    const std::string cell = "<Up Value=\"1\"/><Right Value=\"1\"/><Down Value=\"1\"/>"
                             "<Left Value=\"1\"/>";

    // Points the cases rely on: a jigsaw file that opens with an XML declaration fails with "Doc
    // Name not found", while a leading comment in a slider file fails with "First element not
    // found". An empty BookName value and a BookName with no Value attribute count as no name.
    // Password rows are looked up by index up to the first MatrixSize number, so Row3 does not
    // stand in for Row2. Counts are checked against a range (1001 and -4 are both refused). An
    // arcade maze needs 13 x 18 = 234 cells, so 233 gives "Cell not found", and cols="many" counts
    // as missing.
    const Case cases[] = {
        // Wrong roots.
        {dialogs, "<Dialogs/>",
         "MvDataManager :: LoadDialogs(): Failed to load data: "
         "Tag [DialogData] not found"},
        {book, "<Book/>",
         "LoadBook(): Failed to load data from: @: Tag [ResourceManifest] not found"},
        {credits, "<Credits/>",
         "LoadCredits(): Failed to load data from: @: Tag [ResourceManifest] not found"},
        {sequences, "<Sequences/>", seq + "Tag [SequencePuzzleData] not found"},
        {riddles, "<Riddles/>", rid + "Tag [RiddleData] not found"},
        {passwords, "<Passwords/>", pwd + "Tag [PasswordPuzzleData] not found"},
        {circuits, "<Circuits/>",
         "LoadCircuitPuzzles(): Failed to load data from: @: Tag [CircuitPuzzleData] not found"},
        {arcade, "<Arcade/>", arc + "Tag [PuzzleArcadeData] not found"},
        {jigsaw, "<?xml version=\"1.0\"?><Jigsaw><JigsawData/></Jigsaw>",
         jig + "Doc Name not found"},
        {jigsaw, "<Jigsaw><Data/></Jigsaw>", jig + "Tag [JigsawData] not found"},
        {slider, "<!-- layout --><Slider><PuzzleData/></Slider>",
         sld + "First element not found in xmldoc"},
        {slider, "<Slider><Data/></Slider>", sld + "Puzzle data not found in xmldoc"},
        // Books without a name.
        {book, "<ResourceManifest><Resources><Text Value=\"t\"/></Resources></ResourceManifest>",
         "LoadBook(): Failed to load data from: @: Book name not found!"},
        {book, "<ResourceManifest><BookName Value=\"\"/></ResourceManifest>",
         "LoadBook(): Failed to load data from: @: Book name not found!"},
        {book, "<ResourceManifest><BookName Name=\"x\"/></ResourceManifest>",
         "LoadBook(): Failed to load data from: @: Book name not found!"},
        // Missing fields.
        {sequences,
         "<SequencePuzzleData><Sequence>" + without(fullSequence, "SeqSize") +
             "</Sequence></SequencePuzzleData>",
         seq + "Tag [SeqSize] not found"},
        {sequences,
         "<SequencePuzzleData><Sequence>" + without(fullSequence, "Fixed") +
             "</Sequence></SequencePuzzleData>",
         seq + "Tag [Fixed] not found"},
        {sequences,
         "<SequencePuzzleData><Sequence>" + without(fullSequence, "ImageId") +
             "</Sequence></SequencePuzzleData>",
         seq + "Tag [ImageId] not found"},
        {riddles, "<RiddleData><Puzzle>" + fullRiddle + "</Puzzle></RiddleData>",
         rid + "Tag [Riddle] not found"},
        {riddles,
         "<RiddleData><Riddle>" + without(fullRiddle, "Question") + "</Riddle></RiddleData>",
         rid + "Tag [Question] not found"},
        {riddles,
         "<RiddleData><Riddle>" + without(fullRiddle, "Response0") +
             "<Response1 Value=\"b\"/></Riddle></RiddleData>",
         rid + "Tag [Response0] not found"},
        {riddles, "<RiddleData><Riddle>" + without(fullRiddle, "Answer") + "</Riddle></RiddleData>",
         rid + "Tag [Answer] not found"},
        {riddles, "<RiddleData><Riddle>" + without(fullRiddle, "Ignore") + "</Riddle></RiddleData>",
         rid + "Tag [Ignore] not found"},
        {passwords,
         "<PasswordPuzzleData><PasswordPuzzle><ExtraRow Value=\"A\"/>"
         "</PasswordPuzzle></PasswordPuzzleData>",
         pwd + "Tag [MatrixSize] not found"},
        {passwords,
         "<PasswordPuzzleData><PasswordPuzzle><MatrixSize Value=\"3 5\"/>"
         "<Row0 Value=\"ABCDE\"/><Row1 Value=\"FGHIJ\"/><Row3 Value=\"KLMNO\"/>"
         "<ExtraRow Value=\"AGK\"/></PasswordPuzzle></PasswordPuzzleData>",
         pwd + "Tag [Row2] not found"},
        {passwords,
         "<PasswordPuzzleData><PasswordPuzzle><MatrixSize Value=\"1 2\"/>"
         "<Row0 Value=\"AB\"/></PasswordPuzzle></PasswordPuzzleData>",
         pwd + "Tag [ExtraRow] not found"},
        // Absurd counts are refused before anything is sized by them.
        {sequences,
         "<SequencePuzzleData><Sequence>" + without(fullSequence, "SeqSize") +
             "<SeqSize Value=\"2000000000\"/></Sequence></SequencePuzzleData>",
         seq + "Tag [SeqSize] out of range: 2000000000"},
        {sequences,
         "<SequencePuzzleData><Sequence>" + without(fullSequence, "SeqSize") +
             "<SeqSize Value=\"-1\"/></Sequence></SequencePuzzleData>",
         seq + "Tag [SeqSize] out of range: -1"},
        {passwords,
         "<PasswordPuzzleData><PasswordPuzzle><MatrixSize Value=\"1001 4\"/>"
         "</PasswordPuzzle></PasswordPuzzleData>",
         pwd + "Tag [MatrixSize] out of range: 1001"},
        {passwords,
         "<PasswordPuzzleData><PasswordPuzzle><MatrixSize Value=\"3 -4\"/>"
         "</PasswordPuzzle></PasswordPuzzleData>",
         pwd + "Tag [MatrixSize] out of range: -4"},
        // The arcade plays on a 13 x 18 grid, so a maze must cover it whole.
        {arcade, Arcade(Maze("12", "18", 216)),
         arc + "Tag [PUZZLEWALLS] too small: 12 x 18, at least 13 x 18 needed"},
        {arcade, Arcade(Maze("13", "5", 65)),
         arc + "Tag [PUZZLEWALLS] too small: 13 x 5, at least 13 x 18 needed"},
        {arcade, Arcade("<PUZZLEWALLS cols=\"18\"/>"), arc + "Tag [rows] not found"},
        {arcade, Arcade("<PUZZLEWALLS rows=\"13\" cols=\"many\"/>"), arc + "Tag [cols] not found"},
        {arcade, Arcade(Maze("13", "18", 233)), arc + "Tag [Cell] not found"},
        {arcade, Arcade(Maze("13", "18", 234, without(cell, "Left"))),
         arc + "Tag [Left] not found"},
        {arcade,
         Arcade(Maze("13", "18", 234,
                     "<Up/><Right Value=\"1\"/><Down Value=\"1\"/>"
                     "<Left Value=\"1\"/>")),
         arc + "Tag [Up] not found"},
    };
    // Gives each case its own file name, so one case's file never replaces another's.
    int n = 0;
    for (const Case& c : cases)
    {
        // Put returns the written path; it is used both to load and to fill in the "@".
        const std::string path = Put(tmp, "case" + std::to_string(n++) + ".xml", c.text);
        std::string expected = c.error;
        // Only the first "@" is replaced, and no message has more than one. For example,
        // "LoadBook(): Failed to load data from: @: Book name not found!" becomes "...from:
        // <tmp>/case12.xml: Book name not found!".
        if (const size_t at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, path);
        EXPECT_EQ(ErrorOf([&] { c.load(path); }), expected) << c.text;
    }
}

// The folder loaders give the same "Empty directory" text for an empty folder and for a missing
// one, and give a loader-specific "not found" text for a folder that has files but none they load.
TEST(DataFiles, FolderLoadersReportTheirFolders)
{
    xetest::TempDir tmp;
    fs::create_directory(tmp / "empty");
    fs::create_directory(tmp / "other");
    // "other" holds only a text file, so it is not empty yet holds nothing these loaders accept.
    Put(tmp, "other/readme.txt", "");
    Tables t;
    struct Case
    {
        std::function<void(const std::string&)> scan;
        std::string prefix;
        std::string notFound;
    };
    const Case cases[] = {
        {[&](const std::string& f) { LoadBooks("/", f, t.books); },
         "MvDataManager :: LoadBooks(): ", "No books found in ["},
        {[&](const std::string& f) { LoadJigsaws("/", f, t.jigsaws); },
         "MvDataManager :: LoadJigsaws(): ", "No Jigsaw puzzles found in ["},
        {[&](const std::string& f) { LoadSliderPuzzleData("/", f, t.sliders); },
         "MvDataManager :: LoadSliderPuzzleData(): ", "No slider puzzles found in ["},
    };
    for (const Case& c : cases)
    {
        // The folder path is appended between square brackets after the loader's prefix.
        EXPECT_EQ(ErrorOf([&] { c.scan(tmp / "empty"); }),
                  c.prefix + "Empty directory [" + (tmp / "empty") + "]");
        EXPECT_EQ(ErrorOf([&] { c.scan(tmp / "missing"); }),
                  c.prefix + "Empty directory [" + (tmp / "missing") + "]");
        EXPECT_EQ(ErrorOf([&] { c.scan(tmp / "other"); }),
                  c.prefix + c.notFound + (tmp / "other") + "]");
    }
}

// Checks which elements become conversations and options, how repeated DialogText and Option
// elements merge, and how colours are read.
TEST(DataFiles, ConversationsFillTheirRecords)
{
    xetest::TempDir tmp;
    const std::string path = Put(tmp, "dialogs.xml", R"(<?xml version="1.0"?>
<DialogData>
  <Intro id="skipped"><DialogText Value="before the first Dialog"/></Intro>
  <Dialog id="D1">
    <DialogText Value="Hello" Speaker="Tobb" SpeakerImg="TOBB" VoiceOverID="VO1"/>
    <DialogText Speaker="Tobb the Elder"/>
    <Option1 Value="Ask" OnClickAction0="SetBool" OnClickArg0="asked"
             OnClickAction1="LoadNextDialog" OnClickArg1="D2"
             OnClickAction3="Close" OnClickArg3="" Red="1" Green="2" Blue="3"/>
    <MyOptionA Value="Plain" OnClickAction0="A" OnClickArg0="a" OnClickAction1="B"
               OnClickArg1="b"/>
    <OnlyOne Value="not an option" OnClickAction0="X" OnClickArg0="x"/>
    <option1 Value="lower case is no option"/>
    <OptionBare Value="Bare" Red="9" Green="9" Blue="9"/>
    <Option1 Value="Shares a name" OnClickAction1="Late" OnClickArg1="late"/>
  </Dialog>
  <!-- a comment between conversations -->
  <Other id="D2"><DialogText Value="Red only" Red="10"/></Other>
  <Dialog id="D3"/>
  <Dialog id="D4"><DialogText Value="first"/></Dialog>
  <Dialog id="D4"><DialogText Value="second" Red="x"/></Dialog>
</DialogData>)");
    std::map<std::string, MvDialogData> dialogs;
    // An entry that was already in the map must survive the load, so LoadDialogs adds to the map
    // and does not clear it.
    dialogs["kept"].mText = "from before";
    LoadDialogs(path, kTextColor, dialogs);

    // The four entries are "kept", D1, D2 (an "Other" element after the first Dialog still counts)
    // and D4 (its two elements share one key). Intro comes before the first Dialog and D3 has no
    // DialogText, so neither adds an entry.
    ASSERT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(dialogs.count("skipped") + dialogs.count("D3"), 0u);
    EXPECT_EQ(dialogs["kept"].mText, "from before");

    const MvDialogData& d1 = dialogs["D1"];
    EXPECT_EQ(d1.mText, "Hello");
    // The second DialogText replaces only the speaker; the text, image and voice-over it lacks
    // keep the values from the first.
    EXPECT_EQ(d1.mSpeakerName, "Tobb the Elder");
    EXPECT_EQ(d1.mSpeakerImg, "TOBB");
    EXPECT_EQ(d1.mVoiceOverId, "VO1");
    // D1's DialogText has no Red, Green or Blue, so the colour passed to the loader applies.
    EXPECT_EQ(d1.mTextColor, kTextColor);

    using Actions = std::vector<std::pair<std::string, std::string>>;
    struct Expected
    {
        std::string name;
        std::string text;
        Color color;
        Actions actions;
    };
    // Option1's pairs 0 and 1 are read, 3 is not (2 is missing). The second
    // Option1 shares its name, so its later action and the palette colour
    // reach the first one too.
    const Expected options[] = {
        {"Option1",
         "Ask",
         kTextColor,
         {{"SetBool", "asked"}, {"LoadNextDialog", "D2"}, {"Late", "late"}}},
        {"MyOptionA", "Plain", kTextColor, {{"A", "a"}, {"B", "b"}}},
        {"OptionBare", "Bare", Color(0, 0, 0, 255), {{"", ""}}},
        {"Option1", "Shares a name", kTextColor, {{"", ""}, {"Late", "late"}}},
    };
    // Elements whose name contains "Option" count, case-sensitively, so "OnlyOne" and lower-case
    // "option1" are skipped and four options remain, in file order.
    ASSERT_EQ(d1.mOptions.size(), std::size(options));
    for (size_t i = 0; i < std::size(options); ++i)
    {
        SCOPED_TRACE(options[i].text);
        EXPECT_EQ(d1.mOptions[i].mName, options[i].name);
        EXPECT_EQ(d1.mOptions[i].mText, options[i].text);
        EXPECT_EQ(d1.mOptions[i].mColor, options[i].color);
        EXPECT_EQ(d1.mOptions[i].mActions, options[i].actions);
    }

    EXPECT_EQ(dialogs["D2"].mText, "Red only");
    // Only Red is given, so the missing Green and Blue are 0 and alpha is 255.
    EXPECT_EQ(dialogs["D2"].mTextColor, Color(10, 0, 0, 255));
    // The later conversation of the same id wins; a "Red" that is no number counts 0.
    EXPECT_EQ(dialogs["D4"].mText, "second");
    EXPECT_EQ(dialogs["D4"].mTextColor, Color(0, 0, 0, 255));
}

// Pins down when an option takes its Red, Green and Blue: with one action pair they are ignored,
// and with pairs 0 and 1 they are applied.
TEST(DataFiles, OptionColourComesOnlyWithALaterAction)
{
    xetest::TempDir tmp;
    const std::string path = Put(tmp, "dialogs.xml", R"(<DialogData><Dialog id="D">
        <Option1 Value="one pair" OnClickAction0="A" OnClickArg0="a" Red="1" Green="2" Blue="3"/>
        <Option2 Value="two pairs" OnClickAction0="A" OnClickArg0="a" OnClickAction1="B"
                 OnClickArg1="b" Red="1" Green="2" Blue="3"/>
        <Option3 Value="half pair" OnClickAction1="B" Red="1"/>
        </Dialog></DialogData>)");
    std::map<std::string, MvDialogData> dialogs;
    LoadDialogs(path, kTextColor, dialogs);
    const std::vector<MvDialogOption>& options = dialogs["D"].mOptions;
    ASSERT_EQ(options.size(), 3u);
    // One pair only, so the colour stays black even though Red, Green and Blue are set.
    EXPECT_EQ(options[0].mColor, Color(0, 0, 0, 255));
    EXPECT_EQ(options[1].mColor, Color(1, 2, 3, 255));
    // Only OnClickAction1 is given, with no argument and no pair 0; the colour stays black, and
    // the next check expects one action entry.
    EXPECT_EQ(options[2].mColor, Color(0, 0, 0, 255));
    EXPECT_EQ(options[2].mActions.size(), 1u);
    // A conversation without "DialogText" keeps the record's own black.
    EXPECT_EQ(dialogs["D"].mTextColor, Color(0, 0, 0, 255));
}

// Checks that LoadBooks reads every XML file in a folder, turns each group into a page of picture
// or text paragraphs, and keys each book by its BookName.
TEST(DataFiles, BooksBuildPagesOfParagraphs)
{
    xetest::TempDir tmp;
    fs::create_directory(tmp / "books");
    Put(tmp, "books/Book_02.xml", R"(<ResourceManifest><BookName Value="Diary"/>
        <Resources id="p1">
          <Image Value="MV_IMG_MAP" OffY="2" OffX="1"/>
          <Text id="t" Value="Dear diary" OffY="x" OffX="-3" Red="10" Green="20" Blue="30"/>
        </Resources>
        <Empty/>
        <Page><!-- no paragraphs --></Page>
        <Page><Text Value="second page"/></Page>
      </ResourceManifest>)");
    // Read first (byte order), then replaced by the later file of the same name.
    Put(tmp, "books/Book_01.xml", R"(<ResourceManifest><BookName Value="Diary"/>
        <Resources><Text Value="old"/></Resources></ResourceManifest>)");
    Put(tmp, "books/NoPagesBook.xml",
        "<ResourceManifest><BookName Value=\"Blank\"/><Other><Text Value=\"x\"/></Other>"
        "</ResourceManifest>");
    // Not XML; the checks below expect it to add no book, and LoadBooks does not raise an error
    // for it.
    Put(tmp, "books/notes.xml", "not even xml");

    std::map<std::string, MvBookPages> books;
    // The folder alone locates the files here; "/" is passed as the first argument unchanged.
    LoadBooks("/", tmp / "books", books);

    // Only Diary is kept: Blank has no Resources or Page group, so it adds no book, and notes.xml
    // adds nothing.
    ASSERT_EQ(books.size(), 1u);
    const MvBookPages& diary = books["Diary"];
    // The empty element and the page with only a comment add no page, so p1 and the last Page give
    // the two pages.
    ASSERT_EQ(diary.mPages.size(), 2u);
    ASSERT_EQ(diary.mPages[0].size(), 2u);
    const MvBookParagraph& image = diary.mPages[0][0];
    EXPECT_EQ(image.mIsPicture, 1);
    EXPECT_EQ(image.mText, "MV_IMG_MAP");
    // OffY becomes the gap lines and OffX the alignment; for the text, OffY="x" is not a number
    // and reads as 0, while OffX="-3" stays negative.
    EXPECT_EQ(image.mGapLines, 2);
    EXPECT_EQ(image.mAlign, 1);
    // The image has no colour attributes and gets black, whereas the text takes its 10, 20, 30.
    EXPECT_EQ(image.mColor, Color(0, 0, 0, 255));
    const MvBookParagraph& text = diary.mPages[0][1];
    EXPECT_EQ(text.mIsPicture, 0);
    EXPECT_EQ(text.mText, "Dear diary");
    EXPECT_EQ(text.mGapLines, 0);
    EXPECT_EQ(text.mAlign, -3);
    EXPECT_EQ(text.mColor, Color(10, 20, 30, 255));
    ASSERT_EQ(diary.mPages[1].size(), 1u);
    EXPECT_EQ(diary.mPages[1][0].mText, "second page");
}

// Checks that credits records come out in file order, with their kinds chosen by element name and
// Type.
TEST(DataFiles, CreditsLinesInFileOrder)
{
    xetest::TempDir tmp;
    const std::string path = Put(tmp, "credits.xml", R"(<ResourceManifest>
        <Intro><Line Value="before the first group"/></Intro>
        <Resources id="a">
          <SetDefaults idprefix="X_"/>
          <CreditImg Value="MV_IMG_LOGO" OffY="40" Type="Header"/>
          <Line Value="Credits" Type="Header" OffY="12"/>
          <Line Value="lower" Type="header"/>
        </Resources>
        <Resources id="empty"/>
        <Group><Name Value="Ada" OffY="nope"/></Group>
      </ResourceManifest>)");
    std::vector<MvCreditsRecord> credits;
    LoadCredits(path, credits);

    struct Expected
    {
        int kind;
        std::string image;
        std::string text;
        int offY;
    };
    // CreditImg becomes an image even with Type="Header"; "Header" matches case-sensitively, so
    // "header" stays plain text; SetDefaults, the empty group and the Intro before the first
    // Resources add nothing; the Group after it counts, and OffY="nope" reads as 0.
    const Expected expected[] = {
        {MvCreditsRecord::kImage, "MV_IMG_LOGO", "", 40},
        {MvCreditsRecord::kHeader, "", "Credits", 12},
        {MvCreditsRecord::kText, "", "lower", 0},
        {MvCreditsRecord::kText, "", "Ada", 0},
    };
    ASSERT_EQ(credits.size(), std::size(expected));
    for (size_t i = 0; i < credits.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(credits[i].mKind, expected[i].kind);
        EXPECT_EQ(credits[i].mImageId, expected[i].image);
        EXPECT_EQ(credits[i].mText, expected[i].text);
        EXPECT_EQ(credits[i].mOffY, expected[i].offY);
    }

    // No "Resources" at all: an empty list, no error.
    credits.clear();
    // The Line sits directly under the root with no group, so nothing is read.
    LoadCredits(Put(tmp, "none.xml", "<ResourceManifest><Line Value=\"x\"/></ResourceManifest>"),
                credits);
    EXPECT_TRUE(credits.empty());
}
