/*
 * Tests the log file and the string helpers. Each LogFile test gets its own temporary folder, and
 * Contents reads the whole file back so every check compares the exact bytes after a write. The
 * log tests cover unbuffered writing whatever the open mode, truncating versus appending on Open,
 * the 2047-character cap on formatted text, writes that are dropped when nothing is open, and
 * whole lines under two writer threads. The string tests check that case changes touch only ASCII
 * and that UTF-8/wide conversion rejects malformed input by throwing.
 */
#include "app/core/xe_log.h"
#include "app/core/xe_string.h"

#include "../../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

namespace
{

class LogFile : public testing::Test
{
protected:
    // The test support's operator/ on TempDir yields a string path inside the folder.
    std::string Path() const { return mTmp / "log.txt"; }
    std::wstring WidePath() const { return XeUtf8ToWide(Path()); }
    std::string Contents() const { return xetest::ReadFileBytes(Path()); }

    xetest::TempDir mTmp;
};

// Every write is in the file at once, whatever the opener asked: a kill, a
// crash or a hang must not take the last lines with it.
TEST_F(LogFile, WritesReachTheFileAtOnce)
{
    // Both open modes must give the same immediate writes.
    for (bool unitbuf : {true, false})
    {
        SCOPED_TRACE(unitbuf ? "unit-buffered" : "opened buffered");
        XeLog log;
        // The third argument picks the mode: false truncates the file and true appends, as the
        // reopen test shows.
        log.Open(WidePath(), unitbuf, false);
        ASSERT_TRUE(log.is_open());
        log.WriteFormat("XeGobj :: InitHook(): %s %d\n", "step", 3);
        // The write calls return the log so they chain. A null char pointer adds nothing and does
        // not stop the chain.
        log.WriteString("a").WriteChars("b").WriteChars(nullptr);
        // Wide text is written as UTF-8.
        log.WriteWide(L" caf\u00E9\n");
        EXPECT_EQ(Contents(), "XeGobj :: InitHook(): step 3\nab caf\xC3\xA9\n");
        log << "streamed";
        EXPECT_EQ(Contents(), "XeGobj :: InitHook(): step 3\nab caf\xC3\xA9\nstreamed");

        // A second log opens the same file by narrow path, in append mode, while the first is
        // still open; its line must land after "streamed".
        XeLog named(Path(), unitbuf, true);
        named.WriteString("\nby name");
        EXPECT_EQ(Contents(), "XeGobj :: InitHook(): step 3\nab caf\xC3\xA9\nstreamed\nby name");
    }
}

TEST_F(LogFile, ReopenTruncatesAndAppendKeeps)
{
    XeLog log(Path(), true, false);
    log.WriteString("first run\n");
    // Reopening without append empties the file, so "first run" is gone.
    log.Open(WidePath(), true, false);
    log.WriteString("second run\n");
    EXPECT_EQ(Contents(), "second run\n");
    log.Open(WidePath(), true, true);
    log.WriteString("appended\n");
    EXPECT_EQ(Contents(), "second run\nappended\n");
}

TEST_F(LogFile, FormattedWriteIsCutAt2047)
{
    XeLog log;
    log.Open(WidePath(), true, false);
    std::string big(3000, 'x');
    // The 3000 characters are cut to 2047. The "|" that follows shows that nothing else was
    // written after the cut text.
    log.WriteFormat("%s", big.c_str());
    log.WriteString("|");
    EXPECT_EQ(Contents(), std::string(2047, 'x') + "|");

    EXPECT_EQ(XeFormatString("%s", big.c_str()), std::string(2047, 'x'));
    std::string exact(2047, 'y');
    // Exactly 2047 characters pass whole, so the limit includes the 2047th character.
    EXPECT_EQ(XeFormatString("%s", exact.c_str()), exact);
    EXPECT_EQ(XeFormatString("%d-%s", 7, "z"), "7-z");
}

TEST_F(LogFile, UnopenedLogSwallowsWrites)
{
    XeLog unopened;
    unopened.WriteFormat("%d\n", 1);
    unopened.WriteString("lost\n");
    // Writes to a log that was never opened are dropped and leave the stream not good.
    EXPECT_FALSE(unopened.good());

    XeLog badFolder;
    // Open does not create missing folders; it just leaves the log closed.
    badFolder.Open(XeUtf8ToWide(mTmp / "no/such/folder/log.txt"), true, false);
    EXPECT_FALSE(badFolder.is_open());
    badFolder.WriteString("lost\n");

    // A path that is not text cannot be opened, and says so through the stream.
    XeLog badPath;
    badPath.Open(std::wstring(1, wchar_t(0xD800)), true, false);
    EXPECT_FALSE(badPath.is_open());
    // A path that cannot be converted shows up as the stream's fail state, not as an exception
    // from Open.
    EXPECT_TRUE(badPath.fail());
}

TEST_F(LogFile, LinesFromTwoThreadsStayWhole)
{
    XeLog log;
    log.Open(WidePath(), true, false);
    const int kLines = 1000;
    const std::string payload(120, '.');
    auto writer = [&](int thread)
    {
        for (int i = 0; i < kLines; ++i)
        {
            // Odd lines go through WriteFormat and even lines through a prebuilt string, so both
            // paths are checked for keeping a line in one piece.
            if (i % 2)
                log.WriteFormat("thread %d line %04d %s\n", thread, i, payload.c_str());
            else
                log.WriteString(XeFormatString("thread %d line %04d ", thread, i) + payload + "\n");
        }
    };
    std::thread a(writer, 1);
    std::thread b(writer, 2);
    a.join();
    b.join();

    std::istringstream in(Contents());
    std::string line;
    // Indexed by thread number 1 or 2; slot 0 is not used.
    int next[3] = {0, 0, 0};
    int count = 0;
    while (std::getline(in, line))
    {
        ++count;
        int thread = 0, index = -1;
        char rest[200] = {};
        // %199s leaves room for the terminator in rest[200]. A line spliced from both threads
        // fails this parse or one of the checks below.
        ASSERT_EQ(sscanf(line.c_str(), "thread %d line %d %199s", &thread, &index, rest), 3)
            << line;
        ASSERT_TRUE(thread == 1 || thread == 2) << line;
        // Each thread's lines arrive whole and in its own order.
        ASSERT_EQ(index, next[thread]) << line;
        ASSERT_EQ(std::string(rest), payload) << line;
        ++next[thread];
    }
    // 2 × 1000 lines: none lost, none merged.
    EXPECT_EQ(count, 2 * kLines);
}

TEST(XeStrings, CaseChangesTouchOnlyAscii)
{
    // Bytes at or above 0x80 pass through unchanged, whether or not they form valid UTF-8.
    EXPECT_EQ(XeToLower("MV_IMG_Door-\xC9\xE9\xFF"), "mv_img_door-\xC9\xE9\xFF");
    EXPECT_EQ(XeToUpper("MvSFX_click \xE9\xFF"), "MVSFX_CLICK \xE9\xFF");
}

TEST(XeStrings, UtfRoundTripAndMalformedInputThrows)
{
    const std::string utf8 = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
    const std::wstring wide = L"caf\u00E9 \u20AC \U0001F600";
    EXPECT_EQ(XeUtf8ToWide(utf8), wide);
    EXPECT_EQ(XeWideToUtf8(wide), utf8);
    EXPECT_EQ(XeUtf8ToWide(""), L"");

    // Malformed UTF-8 of several kinds: a cut sequence, a byte that never appears, an overlong
    // form, an encoded surrogate, and a stray continuation byte after valid text.
    for (const char* bad : {"\xC3", "\xFF", "\xC0\xAF", "\xED\xA0\x80", "ok\x80"})
        EXPECT_THROW(XeUtf8ToWide(bad), std::exception) << testing::PrintToString(bad);
    // A lone surrogate, a value above the Unicode range and -1 must each throw rather than be
    // encoded.
    for (wchar_t bad : {wchar_t(0xD800), wchar_t(0x110000), wchar_t(-1)})
        EXPECT_THROW(XeWideToUtf8(std::wstring(L"a") + bad), std::exception) << int(bad);
}

} // namespace
