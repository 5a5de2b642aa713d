/*
 * Tests for the data-loading helpers: ScanDataFolder reports matching file paths one folder deep
 * to a callback or throws naming the folder, LoadXml parses a file and prefixes any failure with
 * the caller's tag and the path, and Utf8ToLatin1 converts text. ErrorOf returns the text an
 * action throws, so each case compares a whole message.
 */
#include "gamedata/xe_data_load.h"

#include "data_files_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using datafiles::ErrorOf;
using datafiles::Put;

namespace
{

// Every expected scan error starts with this prefix, so the tests can rebuild the exact text.
const char kPrefix[] = "MvDataManager :: LoadData(): ";

// Keeps the paths in the order the scan reports them, asking for files named with "Stage".
std::vector<std::string> Scan(const std::string& folder, const std::string& separator)
{
    std::vector<std::string> paths;
    ScanDataFolder(folder, separator, "Stage", kPrefix, "No stages found in [",
                   [&](const std::string& path) { paths.push_back(path); });
    return paths;
}

} // namespace

TEST(DataLoad, ScanTakesMatchingFilesInByteOrder)
{
    xetest::TempDir tmp;
    // Only "Stage2", "Stage10" and "MainStage2" match: "stage_01.xml" differs in case, "notes.txt"
    // lacks the word, and the word need not start the name.
    for (const char* name :
         {"Stage2.xml", "Stage10.xml", "notes.txt", "stage_01.xml", "MainStage2.xml"})
        Put(tmp, name, "<StageFile/>");
    // A file inside a subfolder is not reported, even in a folder named like a stage.
    fs::create_directory(tmp / "Stages");
    Put(tmp, "Stages/Stage0.xml", "<StageFile/>");

    // Byte order, not numeric: 'M' sorts before 'S', and "Stage10" before "Stage2" because '1' is
    // below '2'.
    const std::vector<std::string> expected{tmp / "MainStage2.xml", tmp / "Stage10.xml",
                                            tmp / "Stage2.xml"};
    EXPECT_EQ(Scan(tmp.Path(), "/"), expected);
    // A trailing separator finds the same files; the paths simply carry it twice.
    EXPECT_EQ(
        Scan(tmp.Path() + "/", "/"),
        (std::vector<std::string>{tmp.Path() + "//MainStage2.xml", tmp.Path() + "//Stage10.xml",
                                  tmp.Path() + "//Stage2.xml"}));
}

TEST(DataLoad, ScanFailuresNameTheFolder)
{
    xetest::TempDir tmp;
    fs::create_directories(tmp / "subs/Stages");
    fs::create_directory(tmp / "empty");
    fs::create_directory(tmp / "others");
    Put(tmp, "others/notes.txt", "");
    Put(tmp, "others/stage1.xml", "");
    Put(tmp, "file.xml", "");

    struct Case
    {
        std::string folder;
        std::string text;
    };
    // A folder with no files at all reads as empty, whatever the reason; only files with none
    // matching give the "No stages found" text.
    const Case cases[] = {
        {tmp / "missing", "Empty directory ["},
        {tmp / "empty", "Empty directory ["},
        // Only folders, one of them even named like a stage.
        {tmp / "subs", "Empty directory ["},
        {tmp / "file.xml", "Empty directory ["},
        {tmp / "others", "No stages found in ["},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { Scan(c.folder, "/"); }), kPrefix + c.text + c.folder + "]")
            << c.folder;
}

TEST(DataLoad, ScanStopsAtTheFirstFailingFile)
{
    xetest::TempDir tmp;
    for (const char* name : {"Stage1.xml", "Stage2.xml", "Stage3.xml"})
        Put(tmp, name, "");
    std::vector<std::string> loaded;
    // The callback's exception leaves the scan unchanged, and Stage3 is never visited.
    const std::string error = ErrorOf(
        [&]
        {
            ScanDataFolder(tmp.Path(), "/", "Stage", kPrefix, "No stages found in [",
                           [&](const std::string& path)
                           {
                               if (path == tmp / "Stage2.xml")
                                   throw std::runtime_error("bad stage");
                               loaded.push_back(path);
                           });
        });
    EXPECT_EQ(error, "bad stage");
    EXPECT_EQ(loaded, std::vector<std::string>{tmp / "Stage1.xml"});
}

TEST(DataLoad, LoadXmlNamesTheCallerAndTheFile)
{
    xetest::TempDir tmp;
    fs::create_directory(tmp / "folder.xml");
    const std::string good = Put(tmp, "good.xml", "<Root><A Value=\"1\"/></Root>");
    struct Case
    {
        std::string path;
        std::string reason;
    };
    // A missing path and a folder both fail at opening; the last two fail in parsing and carry the
    // parser's reason.
    const Case cases[] = {
        {tmp / "missing.xml", "Failed to open file"},
        {tmp / "folder.xml", "Failed to open file"},
        {Put(tmp, "empty.xml", ""), "Error document empty."},
        {Put(tmp, "cut.xml", "<Root><A Value=\"1\">"), "Error reading Element value."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { LoadXml("Where(): ", c.path); }),
                  "Where(): LoadXml(): Loading " + c.path + " failed: (RunTimeError): " + c.reason);

    const std::unique_ptr<TiXmlDocument> document = LoadXml("Where(): ", good);
    ASSERT_TRUE(document && document->RootElement());
    EXPECT_STREQ(document->RootElement()->Value(), "Root");
}

TEST(DataLoad, Utf8ToLatin1PairsHighBytes)
{
    struct Case
    {
        std::string in;
        std::string out;
    };
    // The expectations fit joining the lead byte's low five bits with the next byte's low six: C3
    // A9 gives 3×64+0x29 = 0xE9, and C5 93 gives 0x153, cut to 0x53.
    const Case cases[] = {
        {"abc", "abc"},
        {"\xC3\xA9", "\xE9"},
        {"gr\xC3\xBC\xC3\x9F", "gr\xFC\xDF"},
        {"end\xC3", "end"},
        // Above U+00FF only the low eight bits survive.
        {"\xC5\x93", "\x53"},
        // A three-byte sequence is paired off: E2 82 gives 82, AC is left alone at the end.
        {"\xE2\x82\xAC", "\x82"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToLatin1(c.in), c.out) << c.in;
}
