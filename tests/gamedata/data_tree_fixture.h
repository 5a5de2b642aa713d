/*
 * Fixtures for tests that load a whole data tree from disk. CompleteTree describes every file as a
 * list of path and content pairs, and Stage, Object, JigsawFile and ArcadeFile generate the larger
 * records in it. Write puts that list on disk under a root folder. FakeOwner answers the loader's
 * property lookups from a map that TreeProperties can fill, and keeps the log lines. FakeMusic
 * records the tracks it is asked for, and CurrentFolder switches the working folder so that the
 * relative data paths resolve under the written root.
 */
#pragma once
// Small data folders written by the tests, an owner that answers from a map
// of properties and keeps its log, and a music player that records its loads.

#include "gamedata/xe_data_owner.h"
#include "platform/files.h"
#include "resources/xe_music_interface.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace datatree
{

// A file's content that makes a folder instead.
inline const std::string kFolder = "<folder>";

using Files = std::vector<std::pair<std::string, std::string>>;

// Writes each file under root, making its folders; later entries replace
// earlier ones of the same name.
inline void Write(const std::string& root, const Files& files)
{
    for (const auto& [name, content] : files)
    {
        const std::string path = root + "/" + name;
        // A folder entry first removes any file of that name, so a file written earlier under the
        // same path does not block making the folder; the result of RemoveFile is not checked.
        if (content == kFolder)
        {
            platform::RemoveFile(path);
            // ASSERT_TRUE inside a void helper returns only from Write, not from the test, so a
            // caller has to check HasFatalFailure itself to stop after a failed write.
            ASSERT_TRUE(platform::MakeDirectories(path)) << path;
            continue;
        }
        // The path is always root + "/" + name, so rfind finds a slash; root "r" with name
        // "data/misc/x.xml" makes the folder "r/data/misc" before the file is written.
        const size_t slash = path.rfind('/');
        ASSERT_TRUE(platform::MakeDirectories(path.substr(0, slash))) << path;
        ASSERT_TRUE(xetest::WriteFileBytes(path, content)) << path;
    }
}

class FakeMusic : public FrameworkX::MusicInterface
{
public:
    bool mLoads = true;
    // One (id, file) pair per LoadTrack call, duplicates included.
    std::vector<std::pair<int, std::string>> mLoaded;
    std::vector<std::string> mPrepared;

    bool LoadTrack(int id, const std::string& file) override
    {
        mLoaded.emplace_back(id, file);
        return mLoads;
    }
    void PrepareTrack(const std::string& file) override { mPrepared.push_back(file); }
};

// An owner whose lookups come from mProps; a missing key reads as the empty string, so an absent
// property cannot be told from an empty one. GetMusicInterface gives null until a test sets
// mMusic.
class FakeOwner : public MvDataOwner
{
public:
    std::map<std::string, std::string> mProps;
    FrameworkX::MusicInterface* mMusic = nullptr;
    std::vector<std::string> mLog;

    std::string GetPropertyText(const std::string& id) override
    {
        const auto it = mProps.find(id);
        return it == mProps.end() ? std::string() : it->second;
    }
    FrameworkX::MusicInterface* GetMusicInterface() override { return mMusic; }
    void LogLine(const std::string& line) override { mLog.push_back(line); }

    // The log lines that contain text.
    int LinesWith(const std::string& text) const
    {
        // This counts lines, not matches: a line holding the text twice adds one, since the bool
        // comparison converts to 0 or 1.
        int n = 0;
        for (const auto& line : mLog)
            n += line.find(text) != std::string::npos;
        return n;
    }
};

// Makes a folder current for the object's lifetime: the data paths are
// relative to the program folder.
class CurrentFolder
{
public:
    // The old folder is captured before switching, and the destructor restores it even when the
    // switch failed. Copying is deleted so the restore happens exactly once.
    explicit CurrentFolder(const std::string& path) : mOld(platform::CurrentDirectory())
    {
        EXPECT_TRUE(platform::SetCurrentDirectory(path)) << path;
    }
    // The result of the restoring SetCurrentDirectory is ignored.
    ~CurrentFolder() { platform::SetCurrentDirectory(mOld); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::string mOld;
};

} // namespace datatree

namespace datatree
{

// The properties of a complete tree under "data".
inline std::map<std::string, std::string> TreeProperties()
{
    // The file names are bare, while CompleteTree writes them under data/misc, data/puzzles and
    // data/books, so the two functions must be kept in step. MvMusicDir names a folder that
    // CompleteTree does not create.
    return {{"MvDataDir", "data"},
            {"MvScriptsFile", "scripts.xml"},
            {"MvEmittersFile", "emitters.xml"},
            {"MvStringsFile", "strings.xml"},
            {"MvDialogsFile", "dialogs.xml"},
            {"MvCreditsFile", "credits.xml"},
            {"MvBooksDir", "books"},
            {"MvSeqPuzzleFile", "sequences.xml"},
            {"MvRiddlesFile", "riddles.xml"},
            {"MvPasswordPuzzleFile", "passwords.xml"},
            {"MvCircuitsFile", "circuits.xml"},
            {"MvArcadeFile", "arcade.xml"},
            {"MvJigsawPuzzleDir", "jigsaw"},
            {"MvSliderPuzzleDir", "slider"},
            {"MvMusicDir", "music"}};
}

// A scene object element with every required field.
inline std::string Object(const std::string& tag, int id, const std::string& name, float x, float y,
                          int curImg = 0, int z = 0)
{
    // Builds one animated value element with mode, acceleration and overshoot at 0 and the value
    // v; it is used for mSize, mAngle and mAlpha.
    const auto changer = [](const char* n, const char* v)
    {
        return std::string("<") + n + "><mAncMode Value=\"0\"/><mAncVal Value=\"" + v +
               "\"/><mAncAccel Value=\"0\"/><mAncOverShoot Value=\"0\"/></" + n + ">";
    };
    // std::to_string on a float prints six decimals, so x = 10 is written as "10.000000". The
    // small image is "IMG_" followed by the name, for example "IMG_door", and the one hotspot is
    // the triangle (0,0), (10,0), (10,10).
    return "<" + tag + "><mId Value=\"" + std::to_string(id) + "\"/><mZ Value=\"" +
           std::to_string(z) + "\"/><mCurImg Value=\"" + std::to_string(curImg) +
           "\"/><mUpdateCount Value=\"0\"/><mMover><mAmMode Value=\"0\"/><mAmPos X=\"" +
           std::to_string(x) + "\" Y=\"" + std::to_string(y) +
           "\"/><mAmAccel X=\"0\" Y=\"0\"/><mAmOverShoot Value=\"0\"/></mMover><mName Value=\"" +
           name + "\"/><mSmallImage Value=\"IMG_" + name + "\"/>" + changer("mSize", "1") +
           changer("mAngle", "0") + changer("mAlpha", "255") +
           "<mScrHspots0><mActive Value=\"1\"/><mPoly><Point0 X=\"0\" Y=\"0\"/>"
           "<Point1 X=\"10\" Y=\"0\"/><Point2 X=\"10\" Y=\"10\"/></mPoly></mScrHspots0>" +
           "<mCsData><Ints><Count Value=\"3\"/></Ints></mCsData></" + tag + ">";
}

// A stage file: locations of the given object names, and one database object.
inline std::string Stage(const std::string& name,
                         const std::vector<std::vector<std::string>>& locations)
{
    // Every stage gets the same mUniqueId of 100 and image group "Stage0".
    std::string text = "<StageFile><GameStage><mName Value=\"" + name +
                       "\"/><mUniqueId Value=\"100\"/><mLastStage Value=\"0\"/>"
                       "<mImageGrp Value=\"Stage0\"/>";
    // Object ids count from 1 across all locations, and the database object takes the next one.
    // For Stage("First", {{"bg", "door"}, {"bg2"}}): bg is id 1 at (0, 0), door is id 2 at (10,
    // 0), bg2 is id 3 at (0, 20), and inv_key is id 4. The MorvessaObject tag index restarts at 0
    // in each location.
    int id = 1;
    for (size_t l = 0; l < locations.size(); ++l)
    {
        text += "<Location" + std::to_string(l) + "><mName Value=\"L" + std::to_string(l) + "\"/>";
        for (size_t o = 0; o < locations[l].size(); ++o)
            text += Object("MorvessaObject" + std::to_string(o), id++, locations[l][o],
                           float(10 * o), float(20 * l));
        text += "</Location" + std::to_string(l) + ">";
    }
    return text + Object("DbObject0", id, "inv_key", 0, 0) + "</GameStage></StageFile>";
}

// A whole jigsaw: 35 pieces of 80 x 80, piece n cut at (80 n, 0) and
// placed at (232, 184) on the board.
inline std::string JigsawFile()
{
    std::string text = "<Jigsaw><JigsawData>";
    for (int n = 0; n < 35; ++n)
    {
        const std::string piece = "JigsawPc" + std::to_string(n);
        // Element names join the piece name and its role, such as "JigsawPc3SrcRectf". Piece 34 is
        // cut at x 2720.
        text += "<" + piece + "SrcRectf mX=\"" + std::to_string(80 * n) +
                "\" mY=\"0\" mW=\"80\" mH=\"80\"/><" + piece +
                "DstRectf mX=\"232\" mY=\"184\" mW=\"80\" mH=\"80\"/>";
    }
    return text + "</JigsawData></Jigsaw>";
}

// A maze whose every cell is walled in, but for the first cell's open top.
inline std::string ArcadeFile(int rows, int cols)
{
    std::string text = "<PuzzleArcadeData><PUZZLEWALLS rows=\"" + std::to_string(rows) +
                       "\" cols=\"" + std::to_string(cols) + "\">";
    // Cell 0 alone has Up at "0"; every other wall value is "1". CompleteTree asks for 13 by 18,
    // which is 234 cells.
    for (int i = 0; i < rows * cols; ++i)
        text += std::string("<Cell><Up Value=\"") + (i == 0 ? "0" : "1") +
                "\"/><Right Value=\"1\"/><Down Value=\"1\"/><Left Value=\"1\"/></Cell>";
    return text + "</PUZZLEWALLS></PuzzleArcadeData>";
}

// Every file a load needs, one small record each, by the properties above;
// the data paths are relative to the folder it is written to.
inline Files CompleteTree()
{
    // The paths are relative to the root given to Write. notes.txt sits among the stage files
    // without being one. The script defaults point at "scripts" at the root, while the emitter
    // defaults give the full "data/misc/emitters". boot.lua has CRLF line endings and more.lua LF.
    // The CAFE string holds non-ASCII UTF-8 bytes. The second emitter has no mSpawnRate, and the
    // dialog option's OnClickArg0 is empty.
    return {
        {"data/Stage00.xml", Stage("First", {{"bg", "door"}, {"bg2"}})},
        {"data/Stage01.xml", Stage("Second", {{"bg3"}})},
        {"data/notes.txt", "not a stage"},
        {"data/misc/scripts.xml", "<ResourceManifest><Resources><SetDefaults path=\"scripts\"/>"
                                  "<Script id=\"01_BOOT\" Path=\"boot.lua\"/>"
                                  "<Script id=\"02_MORE\" Path=\"more.lua\"/>"
                                  "</Resources></ResourceManifest>"},
        {"scripts/boot.lua", "-- boot\r\nDefaultHandlers = {}\r\n"},
        {"scripts/more.lua", "-- more\n"},
        {"data/misc/emitters.xml", "<ResourceManifest><Resources>"
                                   "<SetDefaults path=\"data/misc/emitters\"/>"
                                   "<Emitter id=\"FLAME\" Path=\"flame.xml\"/>"
                                   "</Resources></ResourceManifest>"},
        {"data/misc/emitters/flame.xml",
         "<Emitters><XeParticleInitInfo0><mSpawnRate Value=\"0.5\"/><mName Value=\"a\"/>"
         "</XeParticleInitInfo0><XeParticleInitInfo1><mName Value=\"b\"/>"
         "</XeParticleInitInfo1></Emitters>"},
        {"data/misc/strings.xml", "<ResourceManifest><Resources>"
                                  "<String id=\"MV_INTF_OK\" Value=\"OK\"/>"
                                  "<String id=\"CAFE\" Value=\"caf\xC3\xA9\"/>"
                                  "</Resources></ResourceManifest>"},
        {"data/puzzles/sequences.xml",
         "<SequencePuzzleData><Sequence><SeqSize Value=\"2\"/><Solution Value=\"1 0\"/>"
         "<Initial Value=\"0 1\"/><Fixed Value=\"0 0\"/><ImageId Value=\"RUNES\"/></Sequence>"
         "</SequencePuzzleData>"},
        {"data/puzzles/riddles.xml",
         "<RiddleData><Riddle><Question Value=\"Q?\"/><Response0 Value=\"a\"/>"
         "<Response1 Value=\"b\"/><Answer Value=\"1\"/><WinText Value=\"won\"/>"
         "<Ignore Value=\"0\"/></Riddle></RiddleData>"},
        {"data/misc/credits.xml", "<ResourceManifest><Resources><CreditImg Value=\"LOGO\"/>"
                                  "<Line Type=\"Header\" Value=\"Team\" OffY=\"30\"/>"
                                  "<Line Value=\"Someone\"/></Resources></ResourceManifest>"},
        {"data/puzzles/passwords.xml",
         "<PasswordPuzzleData><PasswordPuzzle><MatrixSize Value=\"2 3\"/><Row0 Value=\"ABC\"/>"
         "<Row1 Value=\"DEF\"/><ExtraRow Value=\"CD\"/></PasswordPuzzle></PasswordPuzzleData>"},
        {"data/books/DiaryBook.xml", "<ResourceManifest><BookName Value=\"Diary\"/><Resources>"
                                     "<Image Value=\"PLATE\"/><Text Value=\"Day one\"/>"
                                     "</Resources></ResourceManifest>"},
        {"data/puzzles/jigsaw/jigsaw_pcs_00.xml", JigsawFile()},
        {"data/puzzles/slider/slider_puzzle_00.xml",
         "<Slider><PuzzleData><mHeight Value=\"5\"/><mWidth Value=\"6\"/><mKey Value=\"0\"/>"
         "<Slider0><mId Value=\"0\"/><mDir Value=\"1\"/><mRect mX=\"0\" mY=\"2\" mW=\"2\" "
         "mH=\"1\"/>"
         "<mTarget mX=\"4\" mY=\"2\" mW=\"2\" mH=\"1\"/></Slider0></PuzzleData></Slider>"},
        {"data/puzzles/circuits.xml", "<CircuitPuzzleData><Circuit id=\"0\" Start=\"2\" End=\"22\" "
                                      "Breakers=\"3\" Size=\"5\"/></CircuitPuzzleData>"},
        {"data/misc/dialogs.xml",
         "<DialogData><Dialog id=\"D1\"><DialogText Value=\"Hello\" Speaker=\"Tobb\"/>"
         "<Option1 Value=\"Bye\" OnClickAction0=\"Exit\" OnClickArg0=\"\"/></Dialog></DialogData>"},
        {"data/puzzles/arcade.xml", ArcadeFile(13, 18)},
    };
}

} // namespace datatree
