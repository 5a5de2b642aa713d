/*
 * Tests the profile manager: how typed names become file names, how a folder of XML profile files
 * is loaded, and how profiles are created, renamed, deleted, repaired and saved. TestManager fixes
 * the login name and lets moves and deletes be made to fail, and LogCapture swaps in a log sink
 * that records what the code reports. Each test writes files into a temporary folder, then loads
 * them, changes them and saves them. It then reads the result back through a fresh manager or
 * KeyOnDisk, as the next start would. Most checks compare the names in get_all_profiles order, the
 * stored file-name keys, and the exact set of files left in each folder.
 */
#include "gamedata/xe_profile_manager.h"

#include "app/core/xe_exception.h"
#include "gamedata/xe_xml_data.h"
#include "platform/file_writer.h"
#include "platform/files.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The profile code's log lines for the life of the object.
struct LogCapture
{
    // Every line logged while this object lives, in order.
    std::vector<std::string> lines;
    // The sink that was in place before. The destructor puts it back, because the installed lambda
    // captures this and must not outlive the object.
    ProfileLogSink old;
    LogCapture()
    {
        old = SetProfileLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { SetProfileLogSink(std::move(old)); }
    // A substring match. Tests pass a file path or a quoted name, so any line that mentions it
    // counts.
    bool Has(const std::string& part) const
    {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// A manager whose login name is chosen and whose moves and deletes can fail.
class TestManager : public XeProfileManager
{
public:
    // With an empty folder, the first profile is named after this; the tests below expect
    // Tester.xml.
    std::string userName = "Tester";
    bool failMoves = false;
    bool failRemoves = false;

protected:
    // When failing, the base is never called, so the file stays where it was and the manager sees
    // a failed move.
    bool move_file(const std::string& from, const std::string& to) override
    {
        return !failMoves && XeProfileManager::move_file(from, to);
    }
    bool remove_file(const std::string& path) override
    {
        return !failRemoves && XeProfileManager::remove_file(path);
    }
    std::string user_name() const override { return userName; }
};

// A profile file; keys given as name/value pairs, written in that order.
std::string ProfileXml(const std::vector<std::pair<std::string, std::string>>& keys)
{
    // Each key becomes an element with a Value attribute. Values are pasted in as they are, so a
    // caller passes them through Escaped when they may hold markup.
    std::string text = "<XE_PLAYER_DATA>\n";
    for (const auto& key : keys)
        text += "    <" + key.first + " Value=\"" + key.second + "\" />\n";
    return text + "</XE_PLAYER_DATA>\n";
}

// File names derived from the player's name: "Ann" gives Ann.xml and AnnSave.xml.
std::string Player(const std::string& name, const std::string& isCurrent = "0")
{
    return ProfileXml({{"Name", name},
                       {"SaveName", name + ".xml"},
                       {"SaveGameFile", name + "Save.xml"},
                       {"IsCurrent", isCurrent}});
}

// The text as it stands in an attribute of a file written by hand.
std::string Escaped(const std::string& text)
{
    // Replaces the five named entities, and any control byte below 0x20 becomes a hex reference: a
    // tab (0x09) becomes "&#x09;". Bytes of 0x80 and up pass through unchanged, because the test
    // is made on the unsigned value.
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
            {
                char ref[8];
                std::snprintf(ref, sizeof ref, "&#x%02X;", unsigned(c));
                out += ref;
            }
            else
                out += c;
        }
    }
    return out;
}

std::string Key(const TiXmlDocument* doc, const std::string& key)
{
    std::string value = "<none>";
    if (doc)
        XeXmlData::get_string(*doc, key, value);
    return value;
}

// Name of every profile, '*' before the current one.
std::vector<std::string> Names(XeProfileManager& profiles)
{
    std::vector<TiXmlDocument*> docs;
    profiles.get_all_profiles(docs);
    std::vector<std::string> out;
    for (TiXmlDocument* doc : docs)
        out.push_back((Key(doc, "Name") == profiles.get_current_name() ? "*" : "") +
                      Key(doc, "Name"));
    return out;
}

std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> out;
    // Folders are listed too, and so are hidden names, so an expected set proves nothing extra was
    // left behind.
    for (const auto& entry : fs::directory_iterator(folder))
        out.insert(entry.path().filename().string());
    return out;
}

// Loads the written file of a profile back, as the next start would.
std::string KeyOnDisk(const std::string& path, const std::string& key)
{
    // A fresh document read from disk, independent of any manager's copy in memory.
    TiXmlDocument doc;
    XeXmlData::load(path, doc);
    return Key(&doc, key);
}

} // namespace

// --- Names ---------------------------------------------------------------------------

TEST(Profiles, SanitisingAndCappingNames)
{
    // sanitize_file_name only drops disallowed bytes. CleanProfileName also trims spaces at the
    // ends and caps the length at 64.
    struct Case
    {
        std::string in, sanitized, cleaned;
    };
    const std::string a63(63, 'a');
    const Case cases[] = {
        {"Café 2", "Caf 2", "Caf 2"},
        {"\xC3\xA9\xC3\xA8", "", ""},
        {"a/b\\c:d*e?\"<>|", "abcde", "abcde"},
        {"Ann_B-1.x y", "Ann_B-1.x y", "Ann_B-1.x y"},
        // Typed text is cp1252: a letter outside ASCII goes, and with it the
        // space it leaves at the end; spaces inside stay.
        {"Zo\xEB", "Zo", "Zo"},
        {" Ann  Lee \xEB", " Ann  Lee ", "Ann  Lee"},
        {"   ", "   ", ""},
        {"*!?", "", ""},
        {std::string("x\0y", 3), "xy", "xy"},
        {std::string(100, 'a'), std::string(100, 'a'), std::string(64, 'a')},
        // Capped before sanitising: the cut falls inside the accented letter.
        {a63 + "\xC3\xA9" + "b", a63 + "b", a63},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(sanitize_file_name(c.in), c.sanitized) << c.in;
        EXPECT_EQ(CleanProfileName(c.in), c.cleaned) << c.in;
    }
}

TEST(Profiles, ProperFileNames)
{
    struct Case
    {
        std::string name;
        bool proper;
    };
    // The cases accept only plain ASCII names with a lowercase .xml, no leading dot and no path
    // part. Length: 124 letters plus ".xml" is 128 characters and is accepted; 125 plus ".xml" is
    // 129 and is refused.
    const Case cases[] = {
        {"Ann.xml", true},
        {"Caf 2Save.xml", true},
        {"../x", false},
        {"../x.xml", false},
        {"/tmp/x.xml", false},
        {"sub/x.xml", false},
        {"sub\\x.xml", false},
        {".xml", false},
        {".Ash.xml", false},
        {"..h.xml", false},
        {"x.txt", false},
        {"x.XML", false},
        {"Café.xml", false},
        {"", false},
        {"..", false},
        {std::string(124, 'a') + ".xml", true},
        {std::string(125, 'a') + ".xml", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsProperProfileFileName(c.name, ".xml"), c.proper) << c.name;
}

// --- Loading -------------------------------------------------------------------------

TEST(Profiles, EmptyFolderGivesOneCurrentProfileNamedAfterTheUser)
{
    struct Case
    {
        std::string user, name, saveName, saveGameFile;
    };
    // The profile name is the cleaned user name. When cleaning leaves nothing, the name is
    // "NewPlayer", and SaveName and SaveGameFile are built from whichever name is used.
    const Case cases[] = {
        {"Café 2", "Caf 2", "Caf 2.xml", "Caf 2Save.xml"},
        {"\xC3\xA9\xC3\xA9", "NewPlayer", "NewPlayer.xml", "NewPlayerSave.xml"},
        {"", "NewPlayer", "NewPlayer.xml", "NewPlayerSave.xml"},
    };
    for (const Case& c : cases)
    {
        xetest::TempDir dir;
        TestManager profiles;
        profiles.userName = c.user;
        profiles.load_profiles(dir.Path(), "/");
        EXPECT_EQ(Names(profiles), std::vector<std::string>{"*" + c.name}) << c.user;
        TiXmlDocument* doc = profiles.get_current_profile();
        EXPECT_EQ(Key(doc, "SaveName"), c.saveName);
        EXPECT_EQ(Key(doc, "SaveGameFile"), c.saveGameFile);
        EXPECT_EQ(Key(doc, "IsCurrent"), "1");
        EXPECT_TRUE(FilesIn(dir.Path()).empty()) << "nothing is written before a save";
    }
}

TEST(Profiles, UnreadableFilesAreSkippedLoggedAndKept)
{
    xetest::TempDir dir;
    // Nested as deep as this, the parser would run off the stack at every
    // start, and printing it back would take gigabytes.
    std::string deep = Player("Deep");
    std::string open, close;
    for (int i = 0; i < 20000; ++i)
    {
        open += "<a>";
        close += "</a>";
    }
    deep.insert(deep.find("</XE_PLAYER_DATA>"), open + close);
    // Each file is damaged in its own way. The last takes the user's own file name, so the new
    // profile for the user must not overwrite it.
    const std::vector<std::pair<std::string, std::string>> strays = {
        {"a_corrupt.xml", "<XE_PLAYER_DATA><Name Value=\"X\" /"},
        {"b_empty.xml", ""},
        {"d_truncated.xml", Player("Zed").substr(0, 40)},
        {"f_noname.xml", ProfileXml({{"SaveName", "f.xml"}})},
        {"i_deep.xml", deep},
        {"Tester.xml", "<XE_PLAYER_DATA><"},
    };
    for (const auto& stray : strays)
        ASSERT_TRUE(xetest::WriteFileBytes(dir / stray.first, stray.second));

    // Nothing readable: the user's profile, named past the damaged file
    // that would have been its own.
    {
        LogCapture log;
        TestManager profiles;
        profiles.load_profiles(dir.Path(), "/");
        EXPECT_EQ(Names(profiles), std::vector<std::string>{"*Tester"});
        EXPECT_EQ(Key(profiles.get_current_profile(), "SaveName"), "Tester1.xml");
        for (const auto& stray : strays)
            EXPECT_TRUE(log.Has(dir / stray.first)) << stray.first;
        // This save writes only Tester1.xml; the damaged Tester.xml is left alone.
        profiles.save_profiles(dir.Path(), "/");
    }
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "e.xml", Player("Ann")));
    // A folder whose name looks like a profile file; loading must pass over it without failing.
    fs::create_directory(dir / "h_folder.xml");

    TestManager profiles;
    profiles.load_profiles(dir.Path(), "/");
    EXPECT_EQ(Names(profiles), (std::vector<std::string>{"Ann", "*Tester"}));
    profiles.save_profiles(dir.Path(), "/");
    // Saving never overwrites or deletes a file it could not read.
    for (const auto& stray : strays)
        EXPECT_EQ(xetest::ReadFileBytes(dir / stray.first), stray.second) << stray.first;
    EXPECT_TRUE(fs::is_directory(dir / "h_folder.xml"));
}

TEST(Profiles, ExactlyOneProfileIsCurrentAfterLoading)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // file, IsCurrent
        std::vector<std::string> names;
        std::vector<std::string> isCurrent; // per profile in name order
    };
    // a.xml holds Zed and b.xml holds Amy. With no readable "1", the first profile by name (Amy)
    // is current. With several "1"s, the first file (a.xml, Zed) is current. Afterwards every
    // profile's IsCurrent is rewritten as "1" or "0", so a missing key becomes "0".
    const Case cases[] = {
        {"none: the first by name", {{"a.xml", "0"}, {"b.xml", ""}}, {"*Amy", "Zed"}, {"1", "0"}},
        {"several: the first file", {{"a.xml", "1"}, {"b.xml", "1"}}, {"Amy", "*Zed"}, {"0", "1"}},
        {"one", {{"a.xml", "0"}, {"b.xml", "1"}}, {"*Amy", "Zed"}, {"1", "0"}},
        {"not a number", {{"a.xml", "yes"}, {"b.xml", "0"}}, {"*Amy", "Zed"}, {"1", "0"}},
    };
    for (const Case& c : cases)
    {
        xetest::TempDir dir;
        // a.xml holds Zed and b.xml Amy, so file order and name order differ.
        const char* names[] = {"Zed", "Amy"};
        for (size_t i = 0; i < c.files.size(); ++i)
        {
            std::vector<std::pair<std::string, std::string>> keys = {
                {"Name", names[i]},
                {"SaveName", c.files[i].first},
                {"SaveGameFile", std::string(names[i]) + "Save.xml"}};
            if (!c.files[i].second.empty())
                keys.push_back({"IsCurrent", c.files[i].second});
            xetest::WriteFileBytes(dir / c.files[i].first, ProfileXml(keys));
        }
        TestManager profiles;
        profiles.load_profiles(dir.Path(), "/");
        EXPECT_EQ(Names(profiles), c.names) << c.what;
        std::vector<TiXmlDocument*> docs;
        profiles.get_all_profiles(docs);
        std::vector<std::string> isCurrent;
        for (TiXmlDocument* doc : docs)
            isCurrent.push_back(Key(doc, "IsCurrent"));
        EXPECT_EQ(isCurrent, c.isCurrent) << c.what;
    }
}

TEST(Profiles, DuplicateNamesKeepTheFirstFile)
{
    xetest::TempDir dir;
    xetest::WriteFileBytes(dir / "a.xml", ProfileXml({{"Name", "Ann"},
                                                      {"SaveName", "a.xml"},
                                                      {"SaveGameFile", "AnnSave.xml"},
                                                      {"ShowHints", "0"}}));
    xetest::WriteFileBytes(dir / "b.xml", ProfileXml({{"Name", "Ann"},
                                                      {"SaveName", "b.xml"},
                                                      {"SaveGameFile", "AnnSave.xml"},
                                                      {"ShowHints", "1"}}));
    LogCapture log;
    TestManager profiles;
    profiles.load_profiles(dir.Path(), "/");
    // b.xml repeats a name that is already loaded. It is dropped and logged, and the ShowHints of
    // "0" shows that a.xml's copy was kept.
    EXPECT_EQ(Names(profiles), std::vector<std::string>{"*Ann"});
    EXPECT_EQ(Key(profiles.find_profile("Ann"), "ShowHints"), "0");
    EXPECT_TRUE(log.Has(dir / "b.xml"));
    profiles.save_profiles(dir.Path(), "/");
    // The dropped duplicate's file is not deleted by the save.
    EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"a.xml", "b.xml"}));
}

// A player's name reads back exactly as written at every start, whatever
// bytes it holds: escaped characters with Latin-1 letters just before them,
// a byte order mark or a declaration before the root.
TEST(Profiles, NamesReadBackExactlyWhateverTheirBytes)
{
    std::string high;
    // Every byte from 0x80 to 0xFF in one name.
    for (int c = 0x80; c < 0x100; ++c)
        high += char(c);
    const std::string names[] = {
        "\xC3&",
        "\xC3<",
        "\xE9&amp;<>\"'",
        "\xFF\"x",
        "Caf\xE9",
        "Ren\xC3\xA9 & co",
        "lead at the end \xC3",
        "&#x41;",
        "tab\tand\x01",
        high,
    };
    const char* const prefixes[] = {"", "\xEF\xBB\xBF",
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
                                    "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"};
    for (const char* prefix : prefixes)
    {
        for (const std::string& name : names)
        {
            SCOPED_TRACE(::testing::PrintToString(prefix + std::string("|") + name));
            xetest::TempDir dir;
            ASSERT_TRUE(xetest::WriteFileBytes(dir / "P.xml",
                                               prefix + ProfileXml({{"Name", Escaped(name)},
                                                                    {"SaveName", "P.xml"},
                                                                    {"SaveGameFile", "PSave.xml"},
                                                                    {"IsCurrent", "1"}})));
            // Three load and save rounds per name. A change on any save would show at the next
            // load, and a rename or a leftover temporary would show in the file set.
            for (int start = 0; start < 3; ++start)
            {
                TestManager profiles;
                profiles.load_profiles(dir.Path(), "/");
                ASSERT_EQ(Names(profiles), std::vector<std::string>{"*" + name}) << start;
                profiles.save_profiles(dir.Path(), "/");
            }
            EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"P.xml"});
        }
    }
}

// Only "*.xml" files without a leading dot are profiles: the temporary of a
// write killed before its rename sorts first and would win over the file it
// was to replace, and every later start would write its older progress back.
TEST(Profiles, OnlyTheFoldersOwnFilesAreRead)
{
    // Profiles that differ only in Stage_0_Time, so the value read back shows which file was
    // loaded: 226 from Ash.xml, 19 from the temporary.
    const auto ash = [](const char* time)
    {
        return ProfileXml({{"Name", "Ash"},
                           {"SaveName", "Ash.xml"},
                           {"SaveGameFile", "AshSave.xml"},
                           {"IsCurrent", "1"},
                           {"Stage_0_Time", time}});
    };
    xetest::TempDir dir;
    const std::vector<std::pair<std::string, std::string>> notProfiles = {
        {".Ash.xml.tmp4242_0", ash("19")},
        {".hidden.xml", Player("Hidden")},
        {"notes.txt", Player("Notes")},
        {"Ash.xml.bak", Player("Backup")},
    };
    for (const auto& file : notProfiles)
        ASSERT_TRUE(xetest::WriteFileBytes(dir / file.first, file.second));
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "Ash.xml", ash("226")));
    // An uppercase extension: this profile is still loaded, though IsProperProfileFileName refuses
    // that name for writing.
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "Bo.XML", Player("Bo")));

    LogCapture log;
    for (int start = 0; start < 2; ++start)
    {
        TestManager profiles;
        profiles.load_profiles(dir.Path(), "/");
        EXPECT_EQ(Names(profiles), (std::vector<std::string>{"*Ash", "Bo"}));
        EXPECT_EQ(Key(profiles.find_profile("Ash"), "Stage_0_Time"), "226");
        profiles.save_profiles(dir.Path(), "/");
    }
    EXPECT_EQ(KeyOnDisk(dir / "Ash.xml", "Stage_0_Time"), "226");
    for (const auto& file : notProfiles)
    {
        EXPECT_EQ(xetest::ReadFileBytes(dir / file.first), file.second) << file.first;
        // Files that are not profiles are not even reported as unreadable.
        EXPECT_FALSE(log.Has(file.first)) << file.first;
    }
}

// The folder's reader passes over names that begin with a dot, so no profile
// may be written under one: read from a file or made from a player's name,
// such a profile would be gone at the next start, and with it the current
// player.
TEST(Profiles, FileNamesNeverHideAProfileFromTheNextLoad)
{
    xetest::TempDir dir;
    // A stored SaveName and SaveGameFile that start with a dot must be replaced on load.
    ASSERT_TRUE(
        xetest::WriteFileBytes(dir / "Ash.xml", ProfileXml({{"Name", "Ash"},
                                                            {"SaveName", ".Ash.xml"},
                                                            {"SaveGameFile", ".AshSave.xml"},
                                                            {"IsCurrent", "1"}})));
    TestManager first;
    first.userName = "Player";
    first.load_profiles(dir.Path(), "/");
    ASSERT_TRUE(first.create_profile(".Bo", false));
    ASSERT_TRUE(first.create_profile("..", false));
    first.save_profiles(dir.Path(), "/");

    TestManager second;
    second.userName = "Player";
    second.load_profiles(dir.Path(), "/");
    // The ".." name sorts first because '.' comes before every letter. A name made only of dots
    // cleans to nothing and falls back to NewPlayer.xml, while ".Bo" loses its dot and gives
    // BoSave.xml.
    EXPECT_EQ(Names(second), (std::vector<std::string>{"..", ".Bo", "*Ash"}));
    EXPECT_EQ(Key(second.find_profile(".Bo"), "SaveGameFile"), "BoSave.xml");
    EXPECT_EQ(Key(second.find_profile(".."), "SaveName"), "NewPlayer.xml");
    EXPECT_EQ(Key(second.find_profile("Ash"), "SaveGameFile"), "AshSave.xml");
    for (const std::string& file : FilesIn(dir.Path()))
        EXPECT_NE(file[0], '.') << file;
}

// Names from a file that would reach outside their folder, or that two
// profiles share, are replaced; nothing outside the folders is touched.
TEST(Profiles, StoredFileNamesAreUsedOnlyWhenPlainAndOwn)
{
    xetest::TempDir root;
    const std::string folder = root / "profiles";
    const std::string saves = root / "saves";
    fs::create_directories(folder);
    fs::create_directories(saves);
    // A file just outside the profile folder that a stored "../victim.xml" or an absolute path
    // would reach.
    const std::string victim = root / "victim.xml";
    xetest::WriteFileBytes(victim, "keep me");
    xetest::WriteFileBytes(saves + "/EveSave.xml", "another save");

    struct Case
    {
        std::string file, name, saveName, saveGameFile;
        std::string expectSaveName, expectSaveGameFile;
    };
    // A rejected SaveName falls back to the file's own name when that name is proper (p1.xml,
    // p2.xml, p3.xml); otherwise it is built from the player's name. A rejected or taken
    // SaveGameFile is built from the player's name, and is numbered when a save of that name
    // already exists.
    const Case cases[] = {
        {"p1.xml", "Ann", "../x", "../victim.xml", "p1.xml", "AnnSave.xml"},
        {"p2.xml", "Bob", victim, victim, "p2.xml", "BobSave.xml"},
        {"p3.xml", "Cy", "sub/x.xml", "CySave.xml", "p3.xml", "CySave.xml"},
        // Not a name the file could have been given by us: made from the
        // player's name instead.
        {"p4 é.xml", "Dee", "..\\x.xml", "x.txt", "Dee.xml", "DeeSave.xml"},
        // p1.xml is Ann's file; EveSave.xml exists already.
        {"p5.XML", "Eve", "p1.xml", "../e", "Eve.xml", "EveSave1.xml"},
        // CySave.xml is Cy's, who comes first by name.
        {"p6.xml", "Fay", "Fay.xml", "CySave.xml", "Fay.xml", "FaySave.xml"},
    };
    for (const Case& c : cases)
        xetest::WriteFileBytes(folder + "/" + c.file, ProfileXml({{"Name", c.name},
                                                                  {"SaveName", c.saveName},
                                                                  {"SaveGameFile", c.saveGameFile},
                                                                  {"IsCurrent", "0"}}));
    LogCapture log;
    TestManager profiles;
    profiles.set_save_folder(saves);
    profiles.load_profiles(folder, "/");
    for (const Case& c : cases)
    {
        TiXmlDocument* doc = profiles.find_profile(c.name);
        ASSERT_NE(doc, nullptr) << c.name;
        EXPECT_EQ(Key(doc, "SaveName"), c.expectSaveName) << c.name;
        EXPECT_EQ(Key(doc, "SaveGameFile"), c.expectSaveGameFile) << c.name;
        EXPECT_EQ(GetSaveGameFilePath(saves, *doc), saves + "/" + c.expectSaveGameFile);
    }
    // Rejected names are logged in quotes. Fay.xml was accepted, so it does not appear in the log.
    EXPECT_TRUE(log.Has("'../x'"));
    EXPECT_FALSE(log.Has("'Fay.xml'"));

    // A script may change the name during play; it is checked again on use.
    profiles.select_profile("Fay");
    SetCurrentProfileData(profiles, "SaveName", "../escape.xml");
    SetCurrentProfileData(profiles, "SaveGameFile", "../victim.xml");
    // An unsafe name gives an empty path rather than one outside the save folder.
    EXPECT_EQ(GetCurrentSaveGameFilePath(profiles, saves), "");
    DeleteSaveGameFile(saves, *profiles.get_current_profile());
    profiles.save_profiles(folder, "/");
    // Saving replaces the SaveName that the script set with the proper one again.
    EXPECT_EQ(Key(profiles.find_profile("Fay"), "SaveName"), "Fay.xml");

    EXPECT_EQ(xetest::ReadFileBytes(victim), "keep me");
    EXPECT_EQ(FilesIn(root.Path()), (std::set<std::string>{"profiles", "saves", "victim.xml"}));
    EXPECT_EQ(FilesIn(folder),
              (std::set<std::string>{"p1.xml", "p2.xml", "p3.xml", "p4 é.xml", "p5.XML", "p6.xml",
                                     "Dee.xml", "Eve.xml", "Fay.xml"}));
    EXPECT_EQ(KeyOnDisk(folder + "/p1.xml", "SaveGameFile"), "AnnSave.xml");
    // Loading and saving neither wrote nor deleted any save file.
    EXPECT_EQ(FilesIn(saves), std::set<std::string>{"EveSave.xml"});
}

// Names no file name keeps all start from the default; each profile gets the
// lowest number that no other profile holds and no file occupies, in name
// order, however many profiles share the start.
TEST(Profiles, ProfilesSharingAFileNameStartGetTheLowestFreeNumbers)
{
    xetest::TempDir root;
    const std::string folder = root / "profiles";
    const std::string saves = root / "saves";
    fs::create_directories(folder);
    fs::create_directories(saves);
    xetest::WriteFileBytes(saves + "/NewPlayerSave1.xml", "another save");

    struct Case
    {
        std::string name, saveGameFile, expected;
    };
    // The names sort in the order listed, so numbers are handed out in this order. Stored names
    // that are kept are reserved first: the third holds Save3, so the fourth skips to 4, and the
    // fifth loses its claim on 3 to the third.
    const Case cases[] = {
        {"\xD0\x90", "", "NewPlayerSave.xml"},
        {"\xD0\x91", "", "NewPlayerSave2.xml"}, // Save1 is on disk
        {"\xD0\x92", "NewPlayerSave3.xml", "NewPlayerSave3.xml"},
        {"\xD0\x93", "", "NewPlayerSave4.xml"}, // Save3 is held
        {"\xD0\x94", "NewPlayerSave3.xml", "NewPlayerSave5.xml"},
        {"\xD0\x95", "../x.xml", "NewPlayerSave6.xml"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        std::vector<std::pair<std::string, std::string>> keys = {
            {"Name", cases[i].name}, {"SaveName", "p" + std::to_string(i) + ".xml"}};
        if (!cases[i].saveGameFile.empty())
            keys.push_back({"SaveGameFile", cases[i].saveGameFile});
        xetest::WriteFileBytes(folder + "/p" + std::to_string(i) + ".xml", ProfileXml(keys));
    }
    LogCapture log;
    TestManager profiles;
    profiles.set_save_folder(saves);
    profiles.load_profiles(folder, "/");
    for (const Case& c : cases)
        EXPECT_EQ(Key(profiles.find_profile(c.name), "SaveGameFile"), c.expected) << c.name;
}

// --- Changing profiles -----------------------------------------------------------------

TEST(Profiles, CreateRefusesTakenNamesAndChoosesUnusedFiles)
{
    xetest::TempDir root;
    const std::string folder = root / "profiles";
    const std::string saves = root / "saves";
    fs::create_directories(folder);
    fs::create_directories(saves);
    xetest::WriteFileBytes(folder + "/Cat.xml", "not a profile");
    xetest::WriteFileBytes(saves + "/CatSave.xml", "an old save");

    TestManager profiles;
    profiles.userName = "Hero";
    profiles.set_save_folder(saves);
    profiles.load_profiles(folder, "/");

    // Names are compared without regard to case: "hero" is refused because Hero exists, and
    // find_profile matches only the exact case.
    EXPECT_FALSE(profiles.create_profile("", false));
    EXPECT_FALSE(profiles.create_profile("hero", false));
    EXPECT_EQ(profiles.find_profile("hero"), nullptr);
    EXPECT_TRUE(profiles.profile_exists("hERO"));

    // A profile made under a renamed profile's former name gets a save
    // file of its own.
    ASSERT_TRUE(profiles.create_profile("Ann", false));
    ASSERT_TRUE(profiles.rename_profile("Ann", "Bea", folder, "/"));
    ASSERT_TRUE(profiles.create_profile("Ann", false));
    ASSERT_TRUE(profiles.create_profile("Cat", false));

    struct Case
    {
        std::string name, saveName, saveGameFile, isCurrent;
    };
    // The renamed Bea keeps AnnSave.xml, so the new Ann gets AnnSave1.xml. Cat.xml and CatSave.xml
    // are taken on disk, so Cat gets Cat1.xml and CatSave1.xml. Hero, made from the user name at
    // load, stays current.
    const Case cases[] = {
        {"Bea", "Bea.xml", "AnnSave.xml", "0"},
        {"Ann", "Ann.xml", "AnnSave1.xml", "0"},
        {"Cat", "Cat1.xml", "CatSave1.xml", "0"},
        {"Hero", "Hero.xml", "HeroSave.xml", "1"},
    };
    for (const Case& c : cases)
    {
        TiXmlDocument* doc = profiles.find_profile(c.name);
        EXPECT_EQ(Key(doc, "SaveName"), c.saveName) << c.name;
        EXPECT_EQ(Key(doc, "SaveGameFile"), c.saveGameFile) << c.name;
        EXPECT_EQ(Key(doc, "IsCurrent"), c.isCurrent) << c.name;
    }
    profiles.save_profiles(folder, "/");
    EXPECT_EQ(xetest::ReadFileBytes(folder + "/Cat.xml"), "not a profile");
}

TEST(Profiles, RenameMovesTheFileAndRefusesAnotherPlayersName)
{
    xetest::TempDir dir;
    xetest::WriteFileBytes(dir / "Player1.xml", Player("Player1", "1"));
    xetest::WriteFileBytes(dir / "Ann.xml", Player("Ann"));
    xetest::WriteFileBytes(dir / "Cy.xml", "a stray file");
    TestManager profiles;
    profiles.load_profiles(dir.Path(), "/");

    // A rename moves the profile file at once and renames SaveName after the new name, but the
    // save game keeps its old file name.
    ASSERT_TRUE(profiles.rename_profile("Player1", "Player2", dir.Path(), "/"));
    EXPECT_EQ(Names(profiles), (std::vector<std::string>{"Ann", "*Player2"}));
    TiXmlDocument* doc = profiles.find_profile("Player2");
    EXPECT_EQ(Key(doc, "Name"), "Player2");
    EXPECT_EQ(Key(doc, "SaveName"), "Player2.xml");
    EXPECT_EQ(Key(doc, "SaveGameFile"), "Player1Save.xml");
    EXPECT_FALSE(fs::exists(dir / "Player1.xml"));
    EXPECT_TRUE(fs::exists(dir / "Player2.xml"));

    struct Case
    {
        std::string from, to;
        bool done;
    };
    // Each is refused without a change: another player's name in any case, an unknown profile, an
    // empty name, and the same name.
    const Case refused[] = {
        {"Player2", "Ann", false}, {"Player2", "aNN", false},     {"Nobody", "Bo", false},
        {"Player2", "", false},    {"Player2", "Player2", false},
    };
    for (const Case& c : refused)
    {
        EXPECT_EQ(profiles.rename_profile(c.from, c.to, dir.Path(), "/"), c.done) << c.to;
        EXPECT_EQ(Names(profiles), (std::vector<std::string>{"Ann", "*Player2"})) << c.to;
    }
    EXPECT_EQ(Key(profiles.find_profile("Ann"), "Name"), "Ann");
    EXPECT_EQ(xetest::ReadFileBytes(dir / "Ann.xml"), Player("Ann"));

    // A change of case only, and a name whose file a stray file occupies.
    ASSERT_TRUE(profiles.rename_profile("Ann", "ANN", dir.Path(), "/"));
    EXPECT_EQ(Key(profiles.find_profile("ANN"), "SaveName"), "ANN.xml");
    // Cy.xml is a stray file, so the renamed profile is written to Cy1.xml and the stray file is
    // left untouched.
    ASSERT_TRUE(profiles.rename_profile("Player2", "Cy", dir.Path(), "/"));
    EXPECT_EQ(Key(profiles.find_profile("Cy"), "SaveName"), "Cy1.xml");
    profiles.save_profiles(dir.Path(), "/");
    EXPECT_EQ(xetest::ReadFileBytes(dir / "Cy.xml"), "a stray file");
    EXPECT_EQ(KeyOnDisk(dir / "Cy1.xml", "Name"), "Cy");

    TestManager again;
    again.load_profiles(dir.Path(), "/");
    EXPECT_EQ(Names(again), (std::vector<std::string>{"ANN", "*Cy"}));
}

TEST(Profiles, FailedMovesAndDeletesAreLoggedAndMended)
{
    xetest::TempDir dir;
    for (const char* name : {"Ann", "Bob", "Cy"})
        xetest::WriteFileBytes(dir / (std::string(name) + ".xml"), Player(name));
    LogCapture log;
    TestManager profiles;
    profiles.load_profiles(dir.Path(), "/");
    profiles.select_profile("Cy");

    // The move fails: the old file goes once the new one is written.
    profiles.failMoves = true;
    // The rename still succeeds and logs the failed move. The old file stays until the next save
    // has written the new one.
    ASSERT_TRUE(profiles.rename_profile("Bob", "Bea", dir.Path(), "/"));
    EXPECT_TRUE(log.Has("Could not move the profile file " + (dir / "Bob.xml")));
    EXPECT_TRUE(fs::exists(dir / "Bob.xml"));
    profiles.save_profiles(dir.Path(), "/");
    EXPECT_FALSE(fs::exists(dir / "Bob.xml"));
    EXPECT_EQ(KeyOnDisk(dir / "Bea.xml", "Name"), "Bea");

    // Deleting the current one of three: the first by name becomes current;
    // a delete that fails is logged.
    profiles.failRemoves = true;
    // The delete succeeds even though the file could not be removed; the failure is logged.
    ASSERT_TRUE(profiles.delete_profile("Cy", dir.Path(), "/"));
    EXPECT_TRUE(log.Has("Could not delete the profile file " + (dir / "Cy.xml")));
    EXPECT_EQ(Names(profiles), (std::vector<std::string>{"*Ann", "Bea"}));
    EXPECT_EQ(Key(profiles.find_profile("Ann"), "IsCurrent"), "1");

    profiles.failRemoves = false;
    ASSERT_TRUE(profiles.delete_profile("Ann", dir.Path(), "/"));
    EXPECT_FALSE(fs::exists(dir / "Ann.xml"));
    // Deleting the only profile left is refused.
    EXPECT_FALSE(profiles.delete_profile("Bea", dir.Path(), "/")) << "the last profile stays";
    EXPECT_FALSE(profiles.delete_profile("Nobody", dir.Path(), "/"));
    EXPECT_EQ(Names(profiles), std::vector<std::string>{"*Bea"});
    EXPECT_TRUE(fs::exists(dir / "Bea.xml"));
}

TEST(Profiles, SelectAndCurrentProfile)
{
    TestManager profiles;
    // With no profiles there is no current one, and the flag reads as false.
    EXPECT_EQ(profiles.get_current_profile(), nullptr);
    EXPECT_FALSE(GetCurrentProfileDataBool(profiles, "ShowHints"));
    profiles.create_profile("Ann", false);
    profiles.create_profile("Bob", false);
    // Once profiles exist but none is current, asking for the current one throws.
    try
    {
        profiles.get_current_profile();
        ADD_FAILURE() << "no current profile";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Could not find current profile!");
    }
    profiles.select_profile("Ann");
    // Selecting an unknown name leaves the current profile as it was.
    profiles.select_profile("Nobody");
    EXPECT_EQ(Names(profiles), (std::vector<std::string>{"*Ann", "Bob"}));
    profiles.select_profile("Bob");
    EXPECT_EQ(Key(profiles.find_profile("Ann"), "IsCurrent"), "0");
    EXPECT_EQ(Key(profiles.find_profile("Bob"), "IsCurrent"), "1");
    EXPECT_EQ(profiles.get_current_profile(), profiles.find_profile("Bob"));
}

// --- Progress keys ------------------------------------------------------------------

TEST(Profiles, DefaultsFillMissingAndUnreadableKeys)
{
    TiXmlDocument fresh;
    fresh.Parse("<XE_PLAYER_DATA />");
    AddProfileDefaults(fresh);
    std::vector<std::string> order;
    for (const TiXmlElement* e = fresh.RootElement()->FirstChildElement(); e;
         e = e->NextSiblingElement())
        order.push_back(e->ValueStr() + "=" + e->Attribute("Value"));
    // An empty profile gets all 16 keys, appended in this fixed order.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "HelpShown=0", "ShowHints=1", "NewGame=1", "OldStage=0", "CurrentStage=0",
                         "InLocation=0", "SwitchToMap=0", "TotalPlayTime=0",
                         "CurrentCutSceneId=CsIntro", "CurrentLoadingHelpStr=0", "GameFinished=0",
                         "SliderHelpShown=0", "JigsawHelpShown=0", "GameCompletedCount=0",
                         "PreviousMenuScene=0", "GameExited=0"}));
    int flags = -1;
    // HelpShown also carries a HelpFlags attribute, which reads back as 0.
    EXPECT_EQ(XeXmlData::get_attribute_int(fresh, "HelpShown", "HelpFlags", flags),
              XeXmlData::kRead);
    EXPECT_EQ(flags, 0);

    TiXmlDocument kept;
    kept.Parse(ProfileXml({{"ShowHints", "yes"},
                           {"NewGame", "0"},
                           {"HelpShown", "1"},
                           {"CurrentStage", "3"},
                           {"CurrentCutSceneId", ""},
                           {"GameFinished", "1"}})
                   .c_str());
    AddProfileDefaults(kept);
    struct Case
    {
        const char* key;
        const char* value;
    };
    // A value that cannot be read ("yes") is replaced by the default. A present value is kept even
    // when empty, as with CurrentCutSceneId, and a missing key (GameExited) is added.
    const Case cases[] = {{"ShowHints", "1"},    {"NewGame", "0"},          {"HelpShown", "1"},
                          {"CurrentStage", "3"}, {"CurrentCutSceneId", ""}, {"GameExited", "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(Key(&kept, c.key), c.value) << c.key;

    ResetProfileForNewGame(kept);
    // Only the game's progress keys are reset. HelpShown, for one, is not in this list.
    const Case reset[] = {{"NewGame", "1"},      {"CurrentStage", "0"},
                          {"InLocation", "0"},   {"SwitchToMap", "0"},
                          {"GameFinished", "0"}, {"CurrentCutSceneId", "CsIntro"}};
    for (const Case& c : reset)
        EXPECT_EQ(Key(&kept, c.key), c.value) << c.key;
}

TEST(Profiles, AConfigurationStageOrLevelOutOfRangeIsRepaired)
{
    // Two stages, of 3 and 1 locations.
    const std::vector<int> locations = {3, 1};
    struct Case
    {
        const char* stage; // null: no LoadStage
        const char* level; // null: no LoadLevel
        const char* stageAfter;
        const char* levelAfter;
        bool repaired;
    };
    // Stages 0 and 1 are valid, and the level must lie below the stage's location count. "2" with
    // no level becomes stage 1 and the level stays absent. "-4" becomes 0. Level 3 of stage 0 (3
    // locations) becomes 0. "7"/"2" becomes stage 1, whose single location leaves only level 0. A
    // missing or non-numeric stage leaves both keys as they are.
    const Case cases[] = {
        {"1", "0", "1", "0", false},          {"0", "2", "0", "2", false},
        {nullptr, "9", "<none>", "9", false}, {"abc", "9", "abc", "9", false},
        {"2", nullptr, "1", "<none>", true},  {"-4", "1", "0", "1", true},
        {"0", "3", "0", "0", true},           {"1", "-1", "1", "0", true},
        {"7", "2", "1", "0", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.stage ? c.stage : "<none>") + " / " +
                     (c.level ? c.level : "<none>"));
        std::vector<std::pair<std::string, std::string>> keys;
        if (c.stage)
            keys.push_back({"LoadStage", c.stage});
        if (c.level)
            keys.push_back({"LoadLevel", c.level});
        TiXmlDocument cfg;
        cfg.Parse(ProfileXml(keys).c_str());
        LogCapture log;
        EXPECT_EQ(RepairLoadStage(cfg, locations), c.repaired);
        EXPECT_EQ(Key(&cfg, "LoadStage"), c.stageAfter);
        EXPECT_EQ(Key(&cfg, "LoadLevel"), c.levelAfter);
        // The log line names cfg.xml only when a repair was made.
        EXPECT_EQ(log.Has("cfg.xml: Load"), c.repaired);
    }
}

TEST(Profiles, AnImpossibleCurrentStageIsResetToAValidOne)
{
    struct Case
    {
        const char* stored; // null: no CurrentStage
        int stageCount;
        int saved; // the stage of the player's save; -1 none
        const char* after;
        bool reset;
    };
    // Valid stages run from 0 to stageCount - 1. A value outside that range, negative, non-numeric
    // or missing is set to the saved stage when that stage is valid, and to 0 otherwise. With a
    // stageCount of 0, any value stays.
    const Case cases[] = {
        {"0", 2, -1, "0", false},
        {"1", 2, 0, "1", false},
        {"2", 2, -1, "0", true},
        {"99", 2, -1, "0", true},
        {"-1", 2, -1, "0", true},
        {"abc", 2, -1, "0", true},
        {nullptr, 2, -1, "0", true},
        {"7", 0, -1, "7", false},
        // Past the last stage, the stage the save was made on, so it resumes.
        {"2", 2, 1, "1", true},
        {"99", 3, 2, "2", true},
        {"-1", 2, 1, "1", true},
        // A save of a stage the game does not have counts as none.
        {"5", 2, 4, "0", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "<none>") + " of " +
                     std::to_string(c.stageCount) + ", saved " + std::to_string(c.saved));
        std::vector<std::pair<std::string, std::string>> keys = {{"Name", "Ash"}};
        if (c.stored)
            keys.push_back({"CurrentStage", c.stored});
        TiXmlDocument profile;
        profile.Parse(ProfileXml(keys).c_str());
        LogCapture log;
        EXPECT_EQ(RepairCurrentStage(profile, c.stageCount, [&] { return c.saved; }), c.reset);
        EXPECT_EQ(Key(&profile, "CurrentStage"), c.stored || c.reset ? c.after : "<none>");
        EXPECT_EQ(log.Has("Profile 'Ash': CurrentStage"), c.reset);
    }
}

TEST(Profiles, ScriptDataFlagsAndKeyChecks)
{
    xetest::TempDir dir;
    TestManager profiles;
    profiles.load_profiles(dir.Path(), "/");

    struct Flag
    {
        const char* value;
        bool flag;
    };
    // The cases match reading a leading whole number where nonzero means true: " 7x" counts as
    // true, and "true", "yes" and "" count as false.
    const Flag flags[] = {{"1", true},   {"true", false}, {"0", false},  {"2", true},
                          {" 7x", true}, {"", false},     {"yes", false}};
    for (const Flag& f : flags)
    {
        SetCurrentProfileData(profiles, "Flag", f.value);
        EXPECT_EQ(GetCurrentProfileDataBool(profiles, "Flag"), f.flag) << f.value;
    }
    EXPECT_FALSE(GetCurrentProfileDataBool(profiles, "Missing"));

    // Each key is refused with a runtime_error whose message quotes the key: spaces, markup
    // characters, a leading digit or dash, a slash, or an empty key.
    for (const std::string key : {"two words", "a<b", "1st", "", "x/y", "-x", "a&b"})
    {
        try
        {
            SetCurrentProfileData(profiles, key, "1");
            ADD_FAILURE() << "accepted '" << key << "'";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_NE(std::string(e.what()).find("'" + key + "'"), std::string::npos) << e.what();
        }
    }
    // Accepted keys include a leading underscore, the characters '.', '-' and ':', and bytes above
    // 0x7F.
    for (const std::string key : {"Stage_1_Level_2", "_x", "a.b-c:d", "\xC3\xA9t\xC3\xA9"})
        SetCurrentProfileData(profiles, key, "1");

    // Keys added past the check are left out of the file, so it stays readable.
    XeXmlData::set_string(*profiles.get_current_profile(), "bad key", "1");
    profiles.save_profiles(dir.Path(), "/");
    TestManager again;
    again.load_profiles(dir.Path(), "/");
    for (const std::string key : {"Stage_1_Level_2", "_x", "a.b-c:d", "\xC3\xA9t\xC3\xA9"})
        EXPECT_TRUE(GetCurrentProfileDataBool(again, key)) << key;
    // Tester.xml, because the empty folder gave a profile named after the user.
    EXPECT_EQ(xetest::ReadFileBytes(dir / "Tester.xml").find("bad key"), std::string::npos);
}

TEST(Profiles, FailedWriteKeepsThePreviousFileAndWritesTheOthers)
{
    xetest::TempDir dir;
    xetest::WriteFileBytes(dir / "Ann.xml", Player("Ann", "1"));
    xetest::WriteFileBytes(dir / "Bob.xml", Player("Bob"));
    TestManager profiles;
    profiles.load_profiles(dir.Path(), "/");
    // Ann's profile is about 4000 bytes, over the 1024-byte limit set below; Bob's fits under it.
    SetProfileData(*profiles.find_profile("Ann"), "Notes", std::string(4000, 'n'));
    SetProfileData(*profiles.find_profile("Bob"), "Notes", "short");

    LogCapture log;
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error = "<none>";
    try
    {
        profiles.save_profiles(dir.Path(), "/");
    }
    catch (const XeException& e)
    {
        error = e.MessageUtf8();
    }
    // The limit and the handler are restored before any check, so later writes in this run are not
    // cut short.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    // The first failure is thrown only after every profile has been tried, which is why Bob's file
    // is written.
    EXPECT_EQ(error, "XeXmlData :: write(): File too large");
    EXPECT_TRUE(log.Has("Could not write profile " + (dir / "Ann.xml")));
    EXPECT_EQ(xetest::ReadFileBytes(dir / "Ann.xml"), Player("Ann", "1"));
    EXPECT_EQ(KeyOnDisk(dir / "Bob.xml", "Notes"), "short");
    // No partial or temporary file is left, and Ann.xml keeps its earlier contents.
    EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"Ann.xml", "Bob.xml"}));
}

// Saves handed to the writer's thread: the next load, a delete and a rename
// find the files as last saved (a write landing after a delete or a move
// would bring the old file back), and a write that fails is logged and
// thrown as save_profiles throws it, once, when asked for.
TEST(Profiles, QueuedSavesAreWhatTheFilesReadAndTheirFailuresAreReported)
{
    xetest::TempDir dir;
    for (const char* name : {"Ann", "Bob", "Cy"})
        xetest::WriteFileBytes(dir / (std::string(name) + ".xml"),
                               Player(name, name[0] == 'A' ? "1" : "0"));
    LogCapture log;
    TestManager profiles;
    profiles.load_profiles(dir.Path(), "/");
    // A large note in each profile, so that each queued write has real work to do.
    const std::string notes(200000, 'n');
    for (const char* name : {"Ann", "Bob", "Cy"})
        SetProfileData(*profiles.find_profile(name), "Notes", notes);
    profiles.queue_saves(dir.Path(), "/");
    // The delete must come after the queued write of Bob.xml, or that write would bring the file
    // back.
    ASSERT_TRUE(profiles.delete_profile("Bob", dir.Path(), "/"));
    EXPECT_FALSE(fs::exists(dir / "Bob.xml"));
    ASSERT_TRUE(profiles.rename_profile("Cy", "Dee", dir.Path(), "/"));
    EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"Ann.xml", "Dee.xml"}));
    // The queued write of Cy.xml finished before the move, so Dee.xml carries the notes.
    EXPECT_EQ(KeyOnDisk(dir / "Dee.xml", "Notes"), notes);

    SetProfileData(*profiles.find_profile("Ann"), "Notes", "latest");
    profiles.queue_saves(dir.Path(), "/");
    TestManager next;
    // A second manager loading now must read the latest queued save, not an older one.
    next.load_profiles(dir.Path(), "/");
    EXPECT_EQ(Key(next.find_profile("Ann"), "Notes"), "latest");
    profiles.report_queued_saves();
    EXPECT_FALSE(log.Has("Could not write"));

    // The folder does not exist, so every queued write fails.
    profiles.queue_saves(dir / "missing", "/");
    // Waits until the failed writes have finished, so that the report below sees them.
    platform::SaveFileWriter().Wait();
    std::string error = "<none>";
    try
    {
        profiles.report_queued_saves();
    }
    catch (const XeException& e)
    {
        error = e.MessageUtf8();
    }
    // The first failure is thrown, and each failed file is logged with the same message.
    EXPECT_EQ(error, "XeXmlData :: write(): No such file or directory");
    for (const char* file : {"Ann.xml", "Dee.xml"})
        EXPECT_TRUE(log.Has("Could not write profile " + (dir / "missing/") + file +
                            ": XeXmlData :: write(): No such file or directory"))
            << file;
    EXPECT_NO_THROW(profiles.report_queued_saves()) << "reported once";
}
