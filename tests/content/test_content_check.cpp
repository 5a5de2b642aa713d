// The shipped game folder passes the content check, and each of the check's
// rules catches its fault in a small game folder that holds together but
// for that one fault, naming the file and the id.

#include "content_check.h"

#include "resources/xe_image_lib.h"
#include "support/xe_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace
{

using contentcheck::CheckGame;
using contentcheck::Options;

// Runs the check on the real game folder, the real generator list and the real fixed-picture
// table. Every fault is joined one per line into the failure message, so a failing run shows the
// whole list and not only a count.
TEST(GameContentCheck, TheShippedGameHoldsTogether)
{
    Options options;
    // XE_TEST_DATA_DIR must be a string literal, because it is joined at compile time with the
    // relative part; the game folder and the content folder are its siblings.
    options.mGame = XE_TEST_DATA_DIR "/../game";
    options.mChecksums = XE_TEST_DATA_DIR "/../content/checksums.txt";
    // Only this test uses the shipped table; the fixture below sets its own single entry for
    // MV_IMG_BAR.
    options.mFixed = contentcheck::GameFixedPictures();
    const std::vector<std::string> faults = CheckGame(options);
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << all;
}

// A game folder of a few files of every kind that passes the check.
std::map<std::string, std::string> GoodFiles()
{
    // Each key is a path below the game folder and each value is that file's whole text. The files
    // name one another. The stage, emitter, dialog and book use MV_IMG_BAR, the credits use
    // MV_IMG_STRIP, and the script uses the sound, string, music, book "Rules" and font TEXT,
    // which is a !ref to BODY. Renaming one id here means renaming its declaration too, or the
    // good fixture fails. The picture files are not in this map; Fixture writes them as real PNGs.
    return {
        {"properties/resources.xml", "<ResourceManifest>\n"
                                     "  <Resources id=\"Common\">\n"
                                     "    <SetDefaults path=\"images\" idprefix=\"MV_IMG_\"/>\n"
                                     "    <Image id=\"BAR\" path=\"bar\"/>\n"
                                     "    <Image id=\"STRIP\" path=\"strip\" cols=\"2\"/>\n"
                                     "    <SetDefaults path=\"sounds\" idprefix=\"MvSFX_\"/>\n"
                                     "    <Sound id=\"Click\" path=\"click\"/>\n"
                                     "    <SetDefaults path=\"fonts\" idprefix=\"MV_FONT_\"/>\n"
                                     "    <Font id=\"BODY\" path=\"body.txt\"/>\n"
                                     "    <Font id=\"TEXT\" path=\"!ref:MV_FONT_BODY\"/>\n"
                                     "  </Resources>\n"
                                     "</ResourceManifest>\n"},
        {"properties/default.xml", "<Properties>\n"
                                   "  <String id=\"MvDataDir\">data</String>\n"
                                   "  <String id=\"MvScriptsFile\">scripts.xml</String>\n"
                                   "  <String id=\"MvEmittersFile\">emitters.xml</String>\n"
                                   "  <String id=\"MvStringsFile\">strings.xml</String>\n"
                                   "  <String id=\"MvDialogsFile\">dialogs.xml</String>\n"
                                   "  <String id=\"MvCreditsFile\">credits.xml</String>\n"
                                   "  <String id=\"MvBooksDir\">books</String>\n"
                                   "  <String id=\"MvSeqPuzzleFile\">sequences.xml</String>\n"
                                   "  <String id=\"MvRiddlesFile\">riddles.xml</String>\n"
                                   "  <String id=\"MvPasswordPuzzleFile\">passwords.xml</String>\n"
                                   "  <String id=\"MvCircuitsFile\">circuits.xml</String>\n"
                                   "  <String id=\"MvArcadeFile\">arcade.xml</String>\n"
                                   "  <String id=\"MvJigsawPuzzleDir\">jigsaw</String>\n"
                                   "  <String id=\"MvSliderPuzzleDir\">slider</String>\n"
                                   "  <String id=\"MvMusicDir\">music</String>\n"
                                   "  <String id=\"MvMoviesDir\">movies</String>\n"
                                   "  <String id=\"CsIntro\">intro.ogv</String>\n"
                                   "</Properties>\n"},
        {"data/Stage00.xml", "<StageFile><GameStage><Location0><MorvessaObject0>"
                             "<mSmallImage Value=\"MV_IMG_BAR\"/>"
                             "<mCsData><Strings><Glow Value=\"MV_PSYS_GLOW\"/></Strings></mCsData>"
                             "</MorvessaObject0></Location0></GameStage></StageFile>\n"},
        {"data/misc/scripts.xml", "<ResourceManifest><Resources id=\"Scripts\">"
                                  "<SetDefaults idprefix=\"\" path=\"scripts\"/>"
                                  "<Script id=\"01_A\" Path=\"a.lua\"/></Resources>"
                                  "</ResourceManifest>\n"},
        {"data/misc/emitters.xml", "<ResourceManifest><Resources id=\"Emitters\">"
                                   "<SetDefaults path=\"data/misc/emitters\"/>"
                                   "<Emitter id=\"MV_PSYS_GLOW\" Path=\"glow.xml\"/></Resources>"
                                   "</ResourceManifest>\n"},
        {"data/misc/emitters/glow.xml",
         "<Emitters><XeParticleInitInfo0><mImage Value=\"MV_IMG_BAR\"/>"
         "</XeParticleInitInfo0></Emitters>\n"},
        {"data/misc/strings.xml",
         "<ResourceManifest><String id=\"MV_TXT_HELLO\" Value=\"Hello.\"/></ResourceManifest>\n"},
        {"data/misc/dialogs.xml",
         "<DialogData><Dialog id=\"DLG_A\"><DialogText Value=\"Hi.\" SpeakerImg=\"MV_IMG_BAR\" "
         "VoiceOverID=\"MvSFX_Click\"/><Option1 Value=\"Again\" OnClickAction0=\"LoadNextDialog\" "
         "OnClickArg0=\"DLG_A\"/></Dialog></DialogData>\n"},
        {"data/misc/credits.xml", "<ResourceManifest><Resources id=\"Credits\">"
                                  "<CreditImg Value=\"MV_IMG_STRIP\"/><Line Value=\"Us\"/>"
                                  "</Resources></ResourceManifest>\n"},
        {"data/books/RulesBook.xml", "<ResourceManifest><BookName Value=\"Rules\"/>"
                                     "<Page id=\"page0\"><Image Value=\"MV_IMG_BAR\"/></Page>"
                                     "</ResourceManifest>\n"},
        {"data/puzzles/sequences.xml", "<SequencePuzzleData/>\n"},
        {"data/puzzles/riddles.xml",
         "<RiddleData><Riddle><Question Value=\"Q\"/><Response0 Value=\"A\"/>"
         "<Answer Value=\"0\"/><WinText Value=\"W\"/><Ignore Value=\"0\"/></Riddle>"
         "</RiddleData>\n"},
        {"data/puzzles/passwords.xml", "<PasswordPuzzleData/>\n"},
        {"data/puzzles/circuits.xml", "<CircuitPuzzleData/>\n"},
        {"data/puzzles/arcade.xml", "<PuzzleArcadeData/>\n"},
        {"data/puzzles/jigsaw/jigsaw_pcs_00.xml", "<Jigsaw><JigsawData/></Jigsaw>\n"},
        {"data/puzzles/slider/slider_puzzle_00.xml", "<Slider><PuzzleData/></Slider>\n"},
        {"scripts/a.lua",
         "-- \"MV_IMG_IN_A_COMMENT\"\n"
         "function A.OnClick(obj)\n"
         "  Demo.Sound(\"MvSFX_Click\")\n"
         "  obj:ShowInfo(Demo.Text('MV_TXT_HELLO'))\n"
         "  local frame = \"MV_IMG_ST\" .. 1\n"
         "  gGobj.mSoundPlayer:PlayMusic(\"Theme.ogg\")\n"
         "  AddBookWidget(obj.mPdata, obj, \"Read\", \"Rules\", \"MV_FONT_TEXT\")\n"
         "  Demo.Log(\"a\\tb\")\n"
         "end\n"},
        {"sounds/click.wav", "RIFF"},
        {"fonts/body.txt", "font"},
        {"music/Theme.ogg", "OggS"},
        {"movies/intro.ogv", "OggS"},
    };
}

// Files the generator lists (the rest are committed sources).
const char* const kGenerated[] = {"images/bar.png",   "images/strip.png",
                                  "sounds/click.wav", "properties/resources.xml",
                                  "music/Theme.ogg",  "movies/intro.ogv"};

// Writes a solid w by h PNG through the engine's own image library, so the check measures a real
// picture of exactly that size. The ASSERT inside a void helper returns only from this function on
// failure; the caller carries on.
void WritePicture(const std::string& path, int w, int h)
{
    FrameworkX::ImageLib::Image image;
    image.mWidth = w;
    image.mHeight = h;
    // The block holds one value per pixel, w*h of them, filled by the loop below.
    image.mBits = FrameworkX::ImageLib::NewPixelBlock(size_t(w) * size_t(h));
    for (int i = 0; i < w * h; ++i)
        image.mBits[i] = 0xFF336699u;
    std::string error;
    ASSERT_TRUE(FrameworkX::ImageLib::WritePng(path, &image, &error)) << error;
}

// A good game folder held in memory. A case edits it first, and only then does Write put it on
// disk.
struct Fixture
{
    std::map<std::string, std::string> mFiles = GoodFiles();
    // Maps picture path to width and height. bar is 64x10, the size the fixed entry in Write
    // demands for 1 row of 1 column. strip is 40x10, which with the manifest's cols="2" splits
    // into two 20x10 cels.
    std::map<std::string, std::pair<int, int>> mPictures = {{"images/bar.png", {64, 10}},
                                                            {"images/strip.png", {40, 10}}};
    std::string mChecksums;

    // Each generated file gets one line: 64 '0' characters, two spaces, then the path, in the
    // "hash  path" form Options describes. The missing-sound case removes its line by matching
    // this exact text, so the format here and there must agree.
    Fixture()
    {
        for (const char* rel : kGenerated)
            mChecksums += std::string(64, '0') + "  " + rel + "\n";
    }

    Options Write(const std::string& root) const
    {
        namespace fs = std::filesystem;
        for (const auto& f : mFiles)
        {
            fs::create_directories(fs::path(root + "/game/" + f.first).parent_path());
            // The temporary stream is flushed and closed at the end of the statement, so the file
            // is complete before CheckGame reads it.
            std::ofstream(root + "/game/" + f.first, std::ios::binary) << f.second;
        }
        for (const auto& p : mPictures)
        {
            fs::create_directories(fs::path(root + "/game/" + p.first).parent_path());
            WritePicture(root + "/game/" + p.first, p.second.first, p.second.second);
        }
        // The list sits beside the game folder, yet the faults expected below name it
        // content/checksums.txt whatever its real path.
        std::ofstream(root + "/checksums.txt") << mChecksums;
        Options options;
        options.mGame = root + "/game";
        options.mChecksums = root + "/checksums.txt";
        // MV_IMG_BAR is the only fixed picture here: cels of 64x10 in 1 row and 1 column. Two
        // cases break it, one by resizing the file and one by giving it cols="2".
        options.mFixed = {{"MV_IMG_BAR", 64, 10, 1, 1}};
        return options;
    }
};

// Replaces only the first occurrence of from. If from is absent, the failure names it and the text
// stays unchanged, so the case also fails for want of its fault.
void Replace(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The unbroken fixture must yield no faults at all, so each case below sees only the fault its one
// edit causes.
TEST(GameContentCheck, TheGoodFixturePasses)
{
    xetest::TempDir dir;
    const std::vector<std::string> faults = CheckGame(Fixture().Write(dir.Path()));
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

// One broken fixture. mName labels failures through SCOPED_TRACE, mBreak edits a fresh Fixture,
// and mFault is matched as a prefix of some fault line.
struct FaultCase
{
    const char* mName;
    std::function<void(Fixture&)> mBreak;
    // The fault line, whole (file: id: what) or its start.
    const char* mFault;
};

// Each case starts from a fresh Fixture, applies its one edit, writes the result to its own
// temporary folder and runs the whole check. Matching by prefix lets a case leave out text that
// varies, such as the temporary path after "riddle 0 in ". Other faults may appear beside the
// wanted one; only its presence is tested.
TEST(GameContentCheck, EachRuleCatchesItsFault)
{
    // Builds an edit that applies Replace to one text file. The three pointers are captured by
    // value and point to string literals, so the edit can run after file returns.
    auto file = [](const char* rel, const char* from, const char* to)
    { return [=](Fixture& f) { Replace(f.mFiles[rel], from, to); }; };
    const FaultCase cases[] = {
        {"a script names a picture the manifest lacks",
         file("scripts/a.lua", "\"MV_IMG_ST\" .. 1", "\"MV_IMG_SHELF\""),
         "scripts/a.lua: MV_IMG_SHELF: not declared as a picture"},
        {"the front of a made id matches no id",
         file("scripts/a.lua", "\"MV_IMG_ST\"", "\"MV_IMG_SHELF_\""),
         "scripts/a.lua: MV_IMG_SHELF_: no picture id starts with it"},
        {"a script names a string that is not there",
         file("scripts/a.lua", "'MV_TXT_HELLO'", "'MV_TXT_BYE'"),
         "scripts/a.lua: MV_TXT_BYE: not declared as a string"},
        {"a script names unknown music", file("scripts/a.lua", "\"Theme.ogg\"", "\"Theme\""),
         "scripts/a.lua: Theme: not declared as a music"},
        {"a script names an unknown book", file("scripts/a.lua", "\"Rules\"", "\"Laws\""),
         "scripts/a.lua: Laws: not declared as a book"},
        {"a conversation's face is a sound",
         file("data/misc/dialogs.xml", "SpeakerImg=\"MV_IMG_BAR\"", "SpeakerImg=\"MvSFX_Click\""),
         "data/misc/dialogs.xml: MvSFX_Click: not declared as a picture (it is a sound)"},
        {"a voice-over the manifest lacks",
         file("data/misc/dialogs.xml", "\"MvSFX_Click\"", "\"MvSFX_VO_Nobody\""),
         "data/misc/dialogs.xml: MvSFX_VO_Nobody: not declared as a sound"},
        {"a conversation leads to one that is not there",
         file("data/misc/dialogs.xml", "OnClickArg0=\"DLG_A\"", "OnClickArg0=\"DLG_B\""),
         "data/misc/dialogs.xml: DLG_B: not declared as a conversation"},
        {"a stage names a particle system that is not there",
         file("data/Stage00.xml", "MV_PSYS_GLOW", "MV_PSYS_GLOOM"),
         "data/Stage00.xml: MV_PSYS_GLOOM: not declared as a particle system"},
        {"an emitter draws a picture that is not there",
         file("data/misc/emitters/glow.xml", "MV_IMG_BAR", "MV_IMG_SPARK"),
         "data/misc/emitters/glow.xml: MV_IMG_SPARK: not declared as a picture"},
        {"a book's picture is not there", file("data/books/RulesBook.xml", "MV_IMG_BAR", "plate"),
         "data/books/RulesBook.xml: plate: not declared as a picture"},
        {"a credits picture is not there", file("data/misc/credits.xml", "MV_IMG_STRIP", "logo"),
         "data/misc/credits.xml: logo: not declared as a picture"},
        {"a font refers to a font that is not there",
         file("properties/resources.xml", "!ref:MV_FONT_BODY", "!ref:MV_FONT_BOLD"),
         "properties/resources.xml: MV_FONT_BOLD: not declared as a font"},
        {"a picture's file has another case",
         [](Fixture& f)
         {
             // Moves the picture to a capitalised name and renames its list line to match, so the
             // only fault left is the case mismatch. The manifest's path "bar" has no extension,
             // and the fault quotes it as images/bar.
             f.mPictures["images/Bar.png"] = f.mPictures["images/bar.png"];
             f.mPictures.erase("images/bar.png");
             Replace(f.mChecksums, "images/bar.png", "images/Bar.png");
         },
         "properties/resources.xml: MV_IMG_BAR: names images/bar, which is there only as "
         "images/Bar.png"},
        {"a sound's file is missing",
         [](Fixture& f)
         {
             // Drops the sound and its list line together. Otherwise the list would also report a
             // listed file missing from the game folder.
             f.mFiles.erase("sounds/click.wav");
             Replace(f.mChecksums, std::string(64, '0') + "  sounds/click.wav\n", "");
         },
         "properties/resources.xml: MvSFX_Click: names sounds/click, but there is no"},
        {"a font's file is missing", file("properties/resources.xml", "body.txt", "bodY.txt"),
         "properties/resources.xml: MV_FONT_BODY: names fonts/bodY.txt, which is there only as "
         "fonts/body.txt"},
        {"a list names a script file that is not there",
         file("data/misc/scripts.xml", "a.lua", "b.lua"),
         "data/misc/scripts.xml: 01_A: names scripts/b.lua, which does not exist"},
        {"a property names a data file that is not there",
         file("properties/default.xml", "credits.xml", "Credits.xml"),
         "properties/default.xml: MvCreditsFile: names data/misc/Credits.xml, which is there "
         "only as data/misc/credits.xml"},
        {"a cut scene's movie is not there",
         file("properties/default.xml", "intro.ogv", "opening.ogv"),
         "properties/default.xml: CsIntro: names movies/opening.ogv, which does not exist"},
        {"a script holds an escape Lua 5.2 refuses",
         file("scripts/a.lua", "\"a\\tb\"", "\"a\\qb\""),
         "scripts/a.lua: -: does not load under Lua 5.2: scripts/a.lua:8: invalid escape"},
        {"a script does not parse", file("scripts/a.lua", "end\n", "\n"),
         "scripts/a.lua: -: does not load under Lua 5.2"},
        {"a data file's end tag does not match",
         file("data/misc/strings.xml", "</ResourceManifest>", "</ResourceManifes>"),
         "data/misc/strings.xml: -: does not read"},
        {"a data file nests too deep",
         [](Fixture& f)
         {
             // Seventy nested elements, each closed in order, so the text is well formed and only
             // its depth can make the reader refuse it.
             std::string deep;
             for (int i = 0; i < 70; ++i)
                 deep += "<a>";
             for (int i = 0; i < 70; ++i)
                 deep += "</a>";
             f.mFiles["data/puzzles/arcade.xml"] = deep;
         },
         "data/puzzles/arcade.xml: -: does not read: Document refused"},
        {"a puzzle record its puzzle cannot play",
         file("data/puzzles/riddles.xml", "<Answer Value=\"0\"/>", "<Answer Value=\"1\"/>"),
         "data/puzzles/riddles.xml: MvRiddlesFile: MvDataManager :: LoadRiddles(): Failed to "
         "load data: riddle 0 in "},
        {"the manifest's tags do not match",
         file("properties/resources.xml", "</Resources>", "</Resource>"),
         "properties/resources.xml: -: does not read"},
        {"the properties file does not read",
         file("properties/default.xml", "</Properties>", "</Property>"),
         "properties/default.xml: -: does not read"},
        {"a strip does not split into its cels",
         [](Fixture& f) {
             // 41 does not divide by the manifest's 2 columns, so the strip cannot split into
             // whole cels, whereas 40 gives two cels of 20.
             f.mPictures["images/strip.png"] = {41, 10};
         },
         "images/strip.png: MV_IMG_STRIP: 41x10 does not split into 1 rows of 2 cels"},
        {"a picture the code relies on changed size",
         [](Fixture& f) {
             // The manifest still gives 1 row of 1 column, so the single cel is 60x10 against the
             // 64x10 the fixed entry needs.
             f.mPictures["images/bar.png"] = {60, 10};
         },
         "images/bar.png: MV_IMG_BAR: cels of 60x10 in 1x1; the code needs 64x10 in 1x1"},
        {"a picture the code relies on lost its cels",
         file("properties/resources.xml", "id=\"BAR\" path=\"bar\"",
              "id=\"BAR\" path=\"bar\" cols=\"2\""),
         "images/bar.png: MV_IMG_BAR: cels of 32x10 in 1x2; the code needs 64x10 in 1x1"},
        {"a file no generator makes",
         [](Fixture& f) {
             // A picture that neither the manifest nor the generator list names. The check reports
             // it as having no generator, while the text files left off the list pass as committed
             // sources.
             f.mPictures["images/old_bar.png"] = {8, 8};
         },
         "images/old_bar.png: -: has no generator"},
        {"the generator's list names a file that is gone",
         [](Fixture& f) { f.mChecksums += std::string(64, '0') + "  images/gone.png\n"; },
         "content/checksums.txt: images/gone.png: listed, but not in the game folder"},
    };
    for (const FaultCase& c : cases)
    {
        // Every failure inside this iteration carries the case's name.
        SCOPED_TRACE(c.mName);
        // A new fixture per case keeps one case's edit from reaching the next.
        Fixture fixture;
        c.mBreak(fixture);
        // Each case writes into its own folder, so no file from an earlier case is still there to
        // be checked.
        xetest::TempDir dir;
        const std::vector<std::string> faults = CheckGame(fixture.Write(dir.Path()));
        std::string all;
        bool found = false;
        for (const std::string& f : faults)
        {
            all += f + "\n";
            found = found || f.compare(0, std::strlen(c.mFault), c.mFault) == 0;
        }
        // On a miss, the message shows the wanted line and every fault the check did produce.
        EXPECT_TRUE(found) << "wanted: " << c.mFault << "\ngot:\n" << all;
    }
}

} // namespace
