/*
 * Tests the archive layer by building archives with BuildPakArchive, writing them into a temporary
 * folder that is made current, mounting them into a PakInterface, and checking which copy answers
 * each open: the archived record or the loose file. The helpers build archive bytes, write loose
 * files, and read a whole file through Open, Read and Close. PakTest switches the current
 * directory in SetUp and restores it in TearDown, so relative names in each test resolve inside
 * that folder. ScopedPublished swaps the process-wide slot that the free file functions consult
 * and puts the old value back when it goes out of scope.
 */
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/named_slot.h"
#include "resources/xe_pak.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

// A failed build is reported with EXPECT, which does not stop the test, and whatever bytes were
// produced are still returned, so the test goes on to fail later at the mount.
std::string MakeArchive(const std::vector<PakEntry>& entries)
{
    std::string bytes, error;
    EXPECT_TRUE(BuildPakArchive(entries, bytes, error)) << error;
    return bytes;
}

// Only the name, data and file time are set here; the round-trip test reads start offsets and
// sizes back through ReadPakDirectory.
PakEntry Entry(const std::string& name, const std::string& data, uint64_t time = 0)
{
    PakEntry e;
    e.mName = name;
    e.mData = data;
    e.mFileTime = time;
    return e;
}

// Whole content of an open file, read in one go.
std::string ReadAll(PakInterface& pak, PakFile* file)
{
    // One Read call with element size 1, so the count it returns is a byte count; anything past
    // 4096 bytes is cut off, and the buffer is shrunk to the count actually read.
    std::string out(4096, '\0');
    int n = pak.Read(&out[0], 1, int(out.size()), file);
    out.resize(size_t(n));
    return out;
}

std::string ReadName(PakInterface& pak, const std::string& name, const char* mode = "rb")
{
    PakFile* file = pak.Open(name.c_str(), mode);
    if (!file)
        return "<none>";
    std::string text = ReadAll(pak, file);
    pak.Close(file);
    return text;
}

// A test folder made current, holding loose files and "main.pak".
class PakTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old directory is saved first so TearDown can restore it; if the switch fails, the
        // ASSERT stops the test before any relative path is used.
        mOldCwd = platform::CurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory(mDir.Path()));
    }
    void TearDown() override { platform::SetCurrentDirectory(mOldCwd); }

    // Parent folders are created only up to the last '/': "game/sub/x.txt" makes "game/sub", while
    // backslash names get no folders.
    void Loose(const std::string& name, const std::string& data)
    {
        size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            platform::MakeDirectories(mDir / name.substr(0, slash));
        ASSERT_TRUE(xetest::WriteFileBytes(mDir / name, data));
    }
    // This uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function, and
    // this one returns the name.
    std::string WriteArchive(const std::string& name, const std::string& bytes)
    {
        EXPECT_TRUE(xetest::WriteFileBytes(mDir / name, bytes));
        return name;
    }

    xetest::TempDir mDir;
    std::string mOldCwd;
    // A fresh instance for each test, with nothing mounted until the test mounts something.
    PakInterface mPak;
};

// Publishes an instance for the file functions, restoring the previous one.
class ScopedPublished
{
public:
    // The previously published instance is read before the slot is overwritten, so the destructor
    // can restore it even when it was null.
    explicit ScopedPublished(PakInterface* pak) : mOld(FindPakInterface())
    {
        platform::SetNamedSlot(mName, pak);
    }
    ~ScopedPublished() { platform::SetNamedSlot(mName, mOld); }

private:
    // The slot key includes the process id; the tests below show that FindPakInterface returns
    // whatever was stored under this key.
    std::string mName = "gPakInterfaceP_" + std::to_string(platform::ProcessId());
    PakInterface* mOld;
};

// Lookup ignores case, treats both separators alike, collapses repeated separators, maps an
// absolute path under the current folder to the archive name, and resolves ".." segments before
// the search.
TEST_F(PakTest, NameFormsReachTheSameRecord)
{
    WriteArchive("main.pak", MakeArchive({Entry("Images\\Foo.png", "foo"), Entry("B.png", "b")}));
    ASSERT_TRUE(mPak.MountArchive("main.pak")) << mPak.ErrorText();

    const struct
    {
        std::string name;
        std::string content;
    } cases[] = {
        {"Images/Foo.png", "foo"},
        {"IMAGES\\FOO.PNG", "foo"},
        {"images//\\foo.png", "foo"},
        {mDir.Path() + "/images/foo.png", "foo"},
        {"data\\..\\images\\foo.png", "foo"},
        {"a\\..\\b.png", "b"},
        {"x/y/../../b.png", "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadName(mPak, c.name), c.content) << c.name;
}

TEST_F(PakTest, ArchivedCopyShadowsLooseFileOnlyForReading)
{
    Loose("a.txt", "loose");
    Loose("only.txt", "only loose");
    WriteArchive("main.pak", MakeArchive({Entry("a.txt", "packed")}));
    ASSERT_TRUE(mPak.MountArchive("main.pak"));

    const struct
    {
        const char* mode;
        bool archived;
    } modes[] = {{"r", true},  {"rb", true},  {"rt", true},   {"R", true},  {"Rb", true},
                 {"rT", true}, {"r+", false}, {"rb+", false}, {"a", false}, {"ab", false}};
    // Plain read modes, with or without b or t and in any case, get the archived record; modes
    // with '+' and append modes go to the disk.
    for (const auto& m : modes)
    {
        PakFile* file = mPak.Open("A.TXT", m.mode);
        ASSERT_NE(file, nullptr) << m.mode;
        // A non-null mRecord marks a file served from the archive.
        EXPECT_EQ(file->mRecord != nullptr, m.archived) << m.mode;
        mPak.Close(file);
    }
    EXPECT_EQ(ReadName(mPak, "a.txt", "r+"), "loose");
    EXPECT_EQ(ReadName(mPak, "only.txt"), "only loose");
    EXPECT_EQ(ReadName(mPak, "missing.txt"), "<none>");

    // Writing goes to the disk; the archived copy still serves reads.
    PakFile* out = mPak.Open("a.txt", "w");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->mRecord, nullptr);
    mPak.Close(out);
    // Opening with "w" truncated the loose file to empty, yet a later read still returns the
    // packed copy.
    EXPECT_EQ(xetest::ReadFileBytes(mDir / "a.txt"), "");
    EXPECT_EQ(ReadName(mPak, "a.txt"), "packed");
}

TEST_F(PakTest, LaterMountReplacesRecordsOfTheSameName)
{
    WriteArchive("one.pak", MakeArchive({Entry("a.txt", "one"), Entry("b.txt", "b one")}));
    WriteArchive("two.pak", MakeArchive({Entry("A.TXT", "two"), Entry("c.txt", "c"),
                                         Entry("c.txt", "c again")}));
    ASSERT_TRUE(mPak.MountArchive("one.pak"));
    ASSERT_TRUE(mPak.MountArchive("two.pak"));
    EXPECT_EQ(ReadName(mPak, "a.txt"), "two");
    // A record that the later archive does not contain stays in place from the earlier mount.
    EXPECT_EQ(ReadName(mPak, "b.txt"), "b one");
    // Both records of a repeated name count for the data offsets.
    EXPECT_EQ(ReadName(mPak, "c.txt"), "c again");
}

TEST_F(PakTest, DirectoryWithoutTerminatorStillMounts)
{
    std::string bytes = MakeArchive({Entry("empty.txt", "")});
    bytes.pop_back(); // the terminating flags byte
    WriteArchive("main.pak", bytes);
    ASSERT_TRUE(mPak.MountArchive("main.pak")) << mPak.ErrorText();
    PakFile* file = mPak.Open("empty.txt", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file->mRecord, nullptr);
    // An empty record is at its end as soon as it is opened.
    EXPECT_EQ(mPak.AtEnd(file), 1);
    mPak.Close(file);
}

TEST_F(PakTest, BadArchivesFailWithNameAndOffsetAndFallBackToDisk)
{
    Loose("a.txt", "loose");
    const std::string good = MakeArchive({Entry("a.txt", "packed"), Entry("b.txt", "0123456789")});
    std::string wrongMagic = good;
    wrongMagic[0] ^= 1;
    std::string wrongVersion = good;
    wrongVersion[4] ^= 1;
    // Header 8, record "a.txt" 19, record "b.txt" 19, terminator, then data.
    const struct
    {
        // Offsets follow the layout above: 8 + 19 + 5 bytes cuts the second record, which is
        // reported at offset 27 where it starts, and the data error is reported at the file's
        // length.
        std::string bytes;
        std::string error;
    } cases[] = {
        {good.substr(0, 3), "wrong magic number at offset 0"},
        {wrongMagic, "wrong magic number at offset 0"},
        {good.substr(0, 6), "header cut short at offset 6"},
        {wrongVersion, "unsupported version 1 at offset 4"},
        {good.substr(0, 8 + 19 + 5), "directory record cut short at offset 27"},
        {good.substr(0, good.size() - 3),
         "data of 'b.txt' (10 bytes) runs past the end of the file at offset " +
             std::to_string(good.size() - 3)},
    };
    for (const auto& c : cases)
    {
        // A fresh instance for each case, so one failed mount cannot affect the next; after a
        // failure nothing is mounted, so a.txt comes from the disk and b.txt is absent.
        PakInterface pak;
        WriteArchive("bad.pak", c.bytes);
        EXPECT_FALSE(pak.MountArchive("bad.pak"));
        EXPECT_EQ(pak.ErrorText(), "Archive 'bad.pak': " + c.error);
        EXPECT_EQ(ReadName(pak, "a.txt"), "loose");
        EXPECT_EQ(ReadName(pak, "b.txt"), "<none>");
    }
    PakInterface pak;
    EXPECT_FALSE(pak.MountArchive("missing.pak"));
    EXPECT_EQ(pak.ErrorText(), "Archive 'missing.pak': cannot be read");
}

// The program folder is "game" below the test folder, which holds a secret
// beside it. Records whose names could never be opened and would name a file
// outside are refused alone; the rest of the archive stays readable.
TEST_F(PakTest, RecordsWhoseNamesLeaveTheFolderAreRefusedAlone)
{
    Loose("secret.txt", "secret");
    Loose("game/inside.txt", "inside");
    // From "game", main.pak is mounted by its bare name, and secret.txt lies one level above the
    // current folder.
    ASSERT_TRUE(platform::SetCurrentDirectory(mDir / "game"));
    // Nine names, including a four-byte name with an embedded NUL, which the length constructor
    // keeps.
    const std::vector<std::string> bad = {
        "a\\..\\..\\secret.txt",
        "..\\secret.txt",
        "\\secret.txt",
        "x\\.\\y",
        "a\\\\b",
        "a/../b",
        "x\\",
        "",
        std::string("n\0ul", 4),
    };
    std::vector<PakEntry> entries = {Entry("first.txt", "first")};
    for (const std::string& name : bad)
        entries.push_back(Entry(name, "bad data"));
    entries.push_back(Entry("dir\\last.txt", "last"));
    WriteArchive("game/main.pak", MakeArchive(entries));

    // The mount succeeds even though ErrorText is set, because refusals are reported without
    // failing the archive.
    ASSERT_TRUE(mPak.MountArchive("main.pak")) << mPak.ErrorText();
    EXPECT_EQ(mPak.ErrorText().rfind("Archive 'main.pak': 9 record(s) refused", 0), 0u)
        << mPak.ErrorText();
    // The message quotes the first five refused names and sums up the other four as " and 4 more".
    EXPECT_NE(mPak.ErrorText().find("'a\\..\\..\\secret.txt' '..\\secret.txt'"), std::string::npos);
    EXPECT_NE(mPak.ErrorText().find(" and 4 more"), std::string::npos);
    EXPECT_EQ(ReadName(mPak, "first.txt"), "first");
    EXPECT_EQ(ReadName(mPak, "DIR/last.txt"), "last");
    for (const std::string& name : bad)
        EXPECT_EQ(ReadName(mPak, name), "<none>") << name;
}

// The loose-file fallback keeps relative names inside the current (program)
// folder, with or without an archive layer published; absolute paths are the
// program's own and pass.
TEST_F(PakTest, LooseFilesOutsideTheFolderAreNotOpened)
{
    // "sub\\..\\..\\game\\inside.txt" ends up inside the folder but is still refused, because it
    // passes outside the folder on the way.
    Loose("secret.txt", "secret");
    Loose("game/inside.txt", "inside");
    Loose("game/sub/x.txt", "x");
    ASSERT_TRUE(platform::SetCurrentDirectory(mDir / "game"));
    const struct
    {
        std::string name;
        const char* content;
    } cases[] = {
        {"../secret.txt", "<none>"},
        {"..\\secret.txt", "<none>"},
        {"sub/../../secret.txt", "<none>"},
        {"sub\\..\\..\\game\\inside.txt", "<none>"},
        {"\\secret.txt", "<none>"},
        {"sub/../inside.txt", "inside"},
        {"./sub//x.txt", "x"},
        {mDir / "secret.txt", "secret"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ReadName(mPak, c.name), c.content) << c.name;
        // Each iteration nulls the published slot only for its own PakFileOpen call and restores
        // it at the end of that iteration; ReadName above still uses mPak directly.
        ScopedPublished none(nullptr);
        PakFile* file = PakFileOpen(c.name.c_str(), "rb");
        EXPECT_EQ(file != nullptr, std::string(c.content) != "<none>") << c.name;
        if (file)
            PakFileClose(file);
    }
    // Writing is held to the same rule.
    EXPECT_EQ(mPak.Open("../new.txt", "w"), nullptr);
    // The refused write leaves no file behind outside the folder.
    EXPECT_FALSE(platform::FileExists(mDir / "new.txt"));
}

TEST_F(PakTest, SeekClampsAndReadCountsWholeElements)
{
    WriteArchive("main.pak", MakeArchive({Entry("ten.bin", "0123456789")}));
    ASSERT_TRUE(mPak.MountArchive("main.pak"));
    PakFile* file = mPak.Open("ten.bin", "rb");
    ASSERT_NE(file, nullptr);

    const struct
    {
        long start, offset;
        int origin;
        long expected;
    } seeks[] = {
        {3, 0, SEEK_END, 10}, {3, -5, SEEK_SET, 0}, {3, 20, SEEK_SET, 10}, {3, -3, SEEK_END, 7},
        {3, 2, SEEK_CUR, 5},  {3, -9, SEEK_CUR, 0}, {3, 4, 7, 3},
    };
    for (const auto& s : seeks)
    {
        // Each seek starts from position 3; positions clamp to 0 and 10, and the unknown origin 7
        // returns 0 but leaves the position at 3.
        mPak.Seek(file, s.start, SEEK_SET);
        EXPECT_EQ(mPak.Seek(file, s.offset, s.origin), 0);
        EXPECT_EQ(mPak.Tell(file), s.expected) << s.offset << " from " << s.origin;
    }

    char buffer[16] = {};
    mPak.Seek(file, 0, SEEK_SET);
    // Three 4-byte elements are asked for over 10 bytes: only 2 whole elements are counted, but
    // bytes 8 and 9 are still copied and the position moves to 10.
    EXPECT_EQ(mPak.Read(buffer, 4, 3, file), 2);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(mPak.Tell(file), 10);
    EXPECT_EQ(mPak.AtEnd(file), 1);
    EXPECT_EQ(mPak.Read(buffer, 1, 4, file), 0);
    EXPECT_EQ(mPak.Read(buffer, 0, 4, file), 0);

    mPak.Seek(file, 0, SEEK_SET);
    // Ungetting at position 0 returns the character and leaves Tell at 0.
    EXPECT_EQ(mPak.UngetChar('x', file), 'x');
    EXPECT_EQ(mPak.Tell(file), 0);
    mPak.Close(file);
}

// Text reads drop carriage returns on archived and loose files alike; binary
// reads keep them.
TEST_F(PakTest, CarriageReturnsInTextReads)
{
    const std::string text = "a\r\nb\r\r\n\r";
    Loose("loose.txt", text);
    WriteArchive("main.pak", MakeArchive({Entry("packed.txt", text)}));
    ASSERT_TRUE(mPak.MountArchive("main.pak"));

    for (const char* name : {"packed.txt", "loose.txt"})
    {
        SCOPED_TRACE(name);
        PakFile* file = mPak.Open(name, "r");
        ASSERT_NE(file, nullptr);
        std::vector<int> chars;
        for (int c = mPak.GetChar(file); c != EOF; c = mPak.GetChar(file))
            chars.push_back(c);
        // Every '\r' is dropped, including lone ones: "\r\r\n" gives a single '\n', and the
        // trailing '\r' gives nothing.
        EXPECT_EQ(chars, (std::vector<int>{'a', '\n', 'b', '\n'}));

        mPak.Seek(file, 0, SEEK_SET);
        char line[8];
        std::vector<std::string> lines;
        while (mPak.GetLine(line, sizeof line, file))
            lines.push_back(line);
        // The trailing lone '\r' yields one more successful GetLine call with an empty line before
        // the end is reached.
        EXPECT_EQ(lines, (std::vector<std::string>{"a\n", "b\n", ""}));

        mPak.Seek(file, 0, SEEK_SET);
        char small[3];
        // A 3-byte buffer holds exactly "a\n" plus its terminator.
        ASSERT_NE(mPak.GetLine(small, sizeof small, file), nullptr);
        EXPECT_EQ(std::string(small), "a\n");

        mPak.Seek(file, 0, SEEK_SET);
        // Read returns the raw bytes with the carriage returns kept, even in text mode.
        EXPECT_EQ(ReadAll(mPak, file), text);
        mPak.Close(file);
    }

    PakFile* binary = mPak.Open("loose.txt", "rb");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(mPak.GetChar(binary), 'a');
    EXPECT_EQ(mPak.GetChar(binary), '\r');
    mPak.Close(binary);
}

TEST_F(PakTest, FileFunctionsUseThePublishedInstanceOrTheDisk)
{
    Loose("a.txt", "x\r\ny");
    WriteArchive("main.pak", MakeArchive({Entry("a.txt", "packed")}));
    ASSERT_TRUE(mPak.MountArchive("main.pak"));

    {
        ScopedPublished none(nullptr);
        EXPECT_EQ(FindPakInterface(), nullptr);
        EXPECT_EQ(PakFileOpen("missing.txt", "r"), nullptr);
        // With no instance published, the disk is searched case-insensitively and text mode drops
        // '\r', yet Tell still counts the dropped byte and reports 3.
        PakFile* file = PakFileOpen("A.txt", "r"); // found regardless of case
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(PakFileGetChar(file), 'x');
        EXPECT_EQ(PakFileGetChar(file), '\n');
        EXPECT_EQ(PakFileTell(file), 3);
        EXPECT_EQ(PakFileClose(file), 0);
    }
    {
        ScopedPublished published(&mPak);
        EXPECT_EQ(FindPakInterface(), &mPak);
        PakFile* file = ArchiveOpen("a.txt");
        ASSERT_NE(file, nullptr);
        char buffer[8] = {};
        EXPECT_EQ(ArchiveRead(buffer, 1, 8, file), 6);
        EXPECT_EQ(std::string(buffer), "packed");
        // Seeking 2 back from the end of the 6-byte "packed" gives position 4.
        EXPECT_EQ(ArchiveSeek(file, -2, SEEK_END), 0);
        EXPECT_EQ(ArchiveTell(file), 4);
        EXPECT_EQ(ArchiveClose(file), 0);
    }
}

TEST_F(PakTest, SearchListsArchivedRecordsThenDiskEntries)
{
    Loose("images/c.png", "c");
    WriteArchive("main.pak", MakeArchive({Entry("images\\b.png", "bb", 123456789),
                                          Entry("images\\a.png", "a"), Entry("other.txt", "o")}));
    ASSERT_TRUE(mPak.MountArchive("main.pak"));

    PakFindData found;
    PakFindContext* search = mPak.FindFirst("images/*.png", &found);
    ASSERT_NE(search, nullptr);
    // a.png comes first even though b.png was stored first; its size of 1 is reported in
    // mFileSizeLow.
    std::vector<std::string> names{found.mFileName};
    EXPECT_EQ(found.mFileSizeLow, 1u);
    while (mPak.FindNext(search, &found))
        names.push_back(found.mFileName);
    EXPECT_TRUE(mPak.FindEnd(search));
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.png", "c.png"}));

    // A pattern that matches nothing gives a null context rather than an empty search.
    EXPECT_EQ(mPak.FindFirst("nothing/*.png", &found), nullptr);
}

TEST(PakArchive, BuildAndReadDirectoryRoundTrip)
{
    std::vector<PakEntry> entries = {Entry("a\\one.txt", "1", 0x0102030405060708ull),
                                     Entry("two", "22")};
    std::string bytes = MakeArchive(entries);
    std::vector<PakEntry> read;
    std::string error;
    ASSERT_TRUE(ReadPakDirectory(bytes, "x.pak", read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].mName, "a\\one.txt");
    EXPECT_EQ(read[0].mFileTime, 0x0102030405060708ull);
    // The data is stored back to back: the second record starts one byte after the first, whose
    // data is "1".
    EXPECT_EQ(read[1].mStart, read[0].mStart + 1);
    EXPECT_EQ(read[1].mSize, 2u);
    // Every byte is scrambled: the name does not appear as plain text.
    EXPECT_EQ(bytes.find("one.txt"), std::string::npos);

    // A 256-character name makes the build fail.
    EXPECT_FALSE(BuildPakArchive({Entry(std::string(256, 'n'), "")}, bytes, error));
}

} // namespace
