/*
 * Tests the list loaders of MvDataManager (strings, scripts, emitters) along with Utf8ToLatin1 and
 * ReadFileToString. Each test writes a small folder with datatree::Write and, where manifests hold
 * relative paths, makes it current with CurrentFolder. It then loads the lists and inspects the
 * resulting maps through the accessors. FakeOwner gathers the log lines that some tests count; an
 * MvDataManager built without one is used where no log is checked.
 */
#include "gamedata/xe_data_lists.h"
#include "gamedata/xe_data_load.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_xml_data.h"

#include "data_tree_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using datatree::CurrentFolder;
using datatree::FakeOwner;

// std::map iterates in key order, so the returned keys are sorted by byte value rather than by
// file order; "C" comes before "MENU_B".
template <typename Entry> std::vector<std::string> Keys(const std::map<std::string, Entry>& m)
{
    std::vector<std::string> out;
    for (const auto& [k, v] : m)
        out.push_back(k);
    return out;
}

// Two groups: A, then a prefix default, then B; C alone in the second group.
// A comment and an element without children between them add nothing.
std::string TwoGroups(const std::string& attribute)
{
    std::string text = "<ResourceManifest>\n"
                       "  <Resources id=\"one\">\n"
                       "    <Entry id=\"A\" @=\"a\"/>\n"
                       "    <!-- comment -->\n"
                       "    <SetDefaults idprefix=\"MENU_\"/>\n"
                       "    <Entry id=\"B\" @=\"b\"/>\n"
                       "  </Resources>\n"
                       "  <!-- not a group -->\n"
                       "  <Empty/>\n"
                       "  <Other id=\"two\"><Entry id=\"C\" @=\"c\"/></Other>\n"
                       "</ResourceManifest>\n";
    // Searches again from the start each time, so attribute must not contain "@" or the loop would
    // never end.
    for (size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, attribute);
    return text;
}

// Strings and emitters keep the MENU_ prefix into the second group (MENU_C), while scripts drop it
// when the group ends (plain C).
TEST(DataLists, DefaultsReachToTheEndOfTheGroupForScriptsAndOfTheFileOtherwise)
{
    xetest::TempDir dir;
    // The entries' files serve as scripts and as emitter files alike.
    datatree::Write(dir.Path(), {{"strings.xml", TwoGroups("Value")},
                                 {"scripts.xml", TwoGroups("Path")},
                                 {"emitters.xml", TwoGroups("Path")},
                                 {"a", "<a/>"},
                                 {"b", "<b/>"},
                                 {"c", "<c/>"}});
    // Makes dir the current folder, so the relative names in the manifests and in the load calls
    // resolve inside it.
    CurrentFolder here(dir.Path());
    FakeOwner owner;
    MvDataManager data(&owner);
    data.LoadStrings("strings.xml");
    data.LoadScripts("scripts.xml");
    data.LoadEmitters("emitters.xml");
    EXPECT_EQ(Keys(data.Strings()), (std::vector<std::string>{"A", "MENU_B", "MENU_C"}));
    EXPECT_EQ(Keys(data.Scripts()), (std::vector<std::string>{"A", "C", "MENU_B"}));
    EXPECT_EQ(Keys(data.Emitters()), (std::vector<std::string>{"A", "MENU_B", "MENU_C"}));
    EXPECT_EQ(data.GetString("MENU_C"), "c");
    // GetScript returns the file's contents, whereas Emitters keeps the path exactly as written.
    EXPECT_EQ(data.GetScript("C"), "<c/>");
    EXPECT_EQ(data.Scripts().at("MENU_B").mId, "MENU_B");
    EXPECT_EQ(data.Emitters().at("MENU_C").mPath, "c");
}

// Before the path default, X reads first.lua from the current folder; after it, paths are joined
// with a backslash, yet the contents of scripts/boot.lua are still read. The second X replaces the
// first, strings ignore the path default, and a string without Value is stored as empty.
TEST(DataLists, PathPrefixJoinsWithABackslashAndTheLaterDuplicateWins)
{
    xetest::TempDir dir;
    datatree::Write(dir.Path(), {{"misc/scripts.xml", "<ResourceManifest><Resources>"
                                                      "<Script id=\"X\" Path=\"first.lua\"/>"
                                                      "<SetDefaults path=\"scripts\"/>"
                                                      "<Script id=\"01_BOOT\" Path=\"boot.lua\"/>"
                                                      "<Script id=\"X\" Path=\"second.lua\"/>"
                                                      "<SetDefaults idprefix=\"P_\"/>"
                                                      "<Script id=\"Y\" Path=\"sub/y.lua\"/>"
                                                      "</Resources></ResourceManifest>"},
                                 {"misc/strings.xml", "<ResourceManifest><Resources>"
                                                      "<SetDefaults path=\"ignored\"/>"
                                                      "<String id=\"S\" Value=\"old\"/>"
                                                      "<String id=\"S\" Value=\"new\"/>"
                                                      "<String id=\"N\"/>"
                                                      "</Resources></ResourceManifest>"},
                                 {"first.lua", "first"},
                                 {"scripts/boot.lua", "boot"},
                                 {"scripts/second.lua", "second"},
                                 {"scripts/sub/y.lua", "y"}});
    CurrentFolder here(dir.Path());
    FakeOwner owner;
    MvDataManager data(&owner);
    data.LoadScripts("misc/scripts.xml");
    data.LoadStrings("misc/strings.xml");
    EXPECT_EQ(data.Scripts().at("01_BOOT").mPath, "scripts\\boot.lua");
    EXPECT_EQ(data.GetScript("01_BOOT"), "boot");
    EXPECT_EQ(data.GetScript("X"), "second");
    EXPECT_EQ(data.GetScript("P_Y"), "y");
    EXPECT_EQ(data.GetString("S"), "new");
    EXPECT_TRUE(data.Strings().count("N"));
    EXPECT_EQ(data.GetString("N"), "");
    // The streamed front() is evaluated only when the check fails, that is, when the log is not
    // empty.
    EXPECT_TRUE(owner.mLog.empty()) << owner.mLog.front();
}

// Items are read only under a ResourceManifest root whose first group is a Resources element; a
// misspelled root, a group with another name, or an empty root yields empty lists with no error
// and no next script id.
TEST(DataLists, AListWithoutItsRootOrGroupLoadsNothingSilently)
{
    const char* cases[] = {
        "<ResourceManfest><Resources><String id=\"A\" Value=\"a\"/></Resources></ResourceManfest>",
        "<ResourceManifest><Group><String id=\"A\" Value=\"a\"/></Group></ResourceManifest>",
        "<Other/><!-- the root need not come first --><ResourceManifest/>",
    };
    for (const char* text : cases)
    {
        xetest::TempDir dir;
        datatree::Write(dir.Path(), {{"s.xml", text}});
        FakeOwner owner;
        MvDataManager data(&owner);
        data.LoadStrings(dir / "s.xml");
        data.LoadScripts(dir / "s.xml");
        EXPECT_TRUE(data.Strings().empty()) << text;
        EXPECT_TRUE(data.Scripts().empty()) << text;
        EXPECT_EQ(data.GetString("A"), "") << text;
        EXPECT_EQ(data.GetNextScriptId(), "") << text;
    }
}

// The two-byte UTF-8 é becomes the single byte 0xE9, and the &amp; entity is decoded.
TEST(DataLists, StringsAreFoldedIntoTheSingleByteCodePage)
{
    xetest::TempDir dir;
    datatree::Write(dir.Path(), {{"s.xml", "<ResourceManifest><Resources>"
                                           "<String id=\"CAFE\" Value=\"caf\xC3\xA9\"/>"
                                           "<String id=\"AMP\" Value=\"a &amp; b\"/>"
                                           "</Resources></ResourceManifest>"}});
    MvDataManager data;
    data.LoadStrings(dir / "s.xml");
    EXPECT_EQ(data.GetString("CAFE"), "caf\xE9");
    EXPECT_EQ(data.GetString("AMP"), "a & b");
}

// Every expected output matches the low eight bits of ((lead & 0x1F) << 6) | (next & 0x3F) for
// each lead byte of 0x80 or above. For example, C3 A9 gives 0xC0 | 0x29 = 0xE9; in the euro case,
// AC followed by "!" gives 0x321, whose low byte is "!".
TEST(DataLists, Utf8ToLatin1)
{
    struct Case
    {
        std::string in, out;
    } cases[] = {
        {"abc", "abc"},
        {"", ""},
        {"\xC3\xA9", "\xE9"},
        {"x\xC3", "x"},                   // a lead byte at the end is dropped
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"}, // the ends of the Latin-1 range
        {"\xC5\x93", "\x53"},             // U+0153 keeps its low eight bits
        {"\xE2\x82\xAC!", "\x82!"},       // three bytes are paired off two by two
        {"\xE9"
         "b",
         "\x62"}, // a Latin-1 byte takes the next byte with it
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToLatin1(c.in), c.out) << c.in;
}

TEST(DataLists, ReadFileToStringReadsCrLfAsLf)
{
    xetest::TempDir dir;
    datatree::Write(dir.Path(),
                    {{"s.lua", "a\r\nb\rc\n\r\n\r"}, {"sub", datatree::kFolder}, {"huge.lua", ""}});
    // Past the limit of files read whole: refused before it is read.
    std::filesystem::resize_file(dir / "huge.lua", uintmax_t(XeXmlData::kMaxFileBytes) + 1);
    bool opened = false;
    // Only CR LF pairs collapse: "a\r\nb\rc\n\r\n\r" keeps the lone CR after b and the trailing
    // CR.
    EXPECT_EQ(ReadFileToString(dir / "s.lua", &opened), "a\nb\rc\n\n\r");
    EXPECT_TRUE(opened);
    for (const std::string& path :
         {dir / "missing.lua", dir / "sub", std::string(), dir / "huge.lua"})
    {
        // A missing file, a folder, an empty path and an oversized file each give an empty string
        // with opened false.
        EXPECT_EQ(ReadFileToString(path, &opened), "") << path;
        EXPECT_FALSE(opened) << path;
    }
}

// A script whose file is missing or is a folder is still stored (two entries) with empty contents,
// and each one logs a warning; the absence of 01_BOOT adds a third warning.
TEST(DataLists, MissingScriptFilesAndAMissingBootScriptAreLogged)
{
    xetest::TempDir dir;
    datatree::Write(dir.Path(), {{"scripts.xml", "<ResourceManifest><Resources>"
                                                 "<Script id=\"02_X\" Path=\"gone.lua\"/>"
                                                 "<Script id=\"03_Y\" Path=\"sub\"/>"
                                                 "</Resources></ResourceManifest>"},
                                 {"sub", datatree::kFolder}});
    CurrentFolder here(dir.Path());
    FakeOwner owner;
    MvDataManager data(&owner);
    data.LoadScripts("scripts.xml");
    EXPECT_EQ(data.Scripts().size(), 2u);
    EXPECT_EQ(data.GetScript("02_X"), "");
    EXPECT_EQ(owner.LinesWith("warning: script file [gone.lua] of script [02_X]"), 1);
    EXPECT_EQ(owner.LinesWith("warning: script file [sub] of script [03_Y]"), 1);
    EXPECT_EQ(owner.LinesWith("warning: no script [01_BOOT] in [scripts.xml]"), 1);
}

// Each unreadable list must throw std::runtime_error carrying the loader's prefix followed by
// LoadXml's text; a load that returns normally is recorded as a failure.
TEST(DataLists, AListThatCannotBeReadThrowsItsLoadersText)
{
    xetest::TempDir dir;
    datatree::Write(dir.Path(), {{"empty.xml", ""},
                                 {"text.xml", "not xml at all"},
                                 {"cut.xml", "<ResourceManifest><Resources>"},
                                 {"folder.xml", datatree::kFolder}});
    struct Case
    {
        const char* file;
        const char* reason;
    } cases[] = {
        {"missing.xml", "Failed to open file"},      {"folder.xml", "Failed to open file"},
        {"empty.xml", "Error document empty."},      {"text.xml", "Error document empty."},
        {"cut.xml", "Error reading Element value."},
    };
    using Load = void (MvDataManager::*)(const std::string&);
    // Member-function pointers let one loop call both loaders on every case.
    const std::pair<Load, std::string> loaders[] = {
        {&MvDataManager::LoadScripts, "LoadScripts(): Scripts loading failed: "},
        {&MvDataManager::LoadStrings, "LoadStrings(): Failed to load data: "},
    };
    for (const auto& c : cases)
        for (const auto& [load, prefix] : loaders)
        {
            // A fresh manager for each call, so nothing one load stored can affect the next.
            MvDataManager data;
            const std::string path = dir / c.file;
            try
            {
                (data.*load)(path);
                ADD_FAILURE() << path << " loaded";
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_EQ(std::string(e.what()), prefix + "LoadXml(): Loading " + path +
                                                     " failed: (RunTimeError): " + c.reason);
            }
        }
}

} // namespace
