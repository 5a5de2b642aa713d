/*
 * Table-driven checks of the text helpers: parsing integers and doubles, grouping digits,
 * ASCII-only case changes and trimming, case-blind search and ordering, byte-to-wide conversion,
 * printf-style formatting, XML entities and single-character UTF-8 decoding. The rest checks the
 * random generator against std::mt19937, the reentrant lock, the system queries and aspect-ratio
 * reduction. Each row carries its input and expected result so a failure names the input.
 */
#include "app/core/xe_common.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <thread>

using namespace FrameworkX;

namespace
{

TEST(ParseText, IntegersDecimalAndHex)
{
    // Either "0x" or "0X" starts hex; both signed limits parse, one past INT_MAX fails, and hex up
    // to 32 bits is taken even above INT_MAX.
    struct Case
    {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"42", true, 42},
        {"-17", true, -17},
        {"0X1f", true, 31},
        {"0x1F", true, 31},
        {"-x5", true, -5},   // x at index 1 with nothing read yet
        {"-0x10", false, 0}, // the x is at index 2
        {"x5", false, 0},
        {"5x", false, 0},
        {"0xg", false, 0},
        {"12a", false, 0},
        {"", false, 0},
        {" 1", false, 0},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},               // would wrap to a negative number
        {"0xFF00FF00", true, int(0xFF00FF00u)}, // hex is a bit pattern (colours)
        {"0x100000000", false, 0},
    };
    for (const Case& c : cases)
    {
        // Starts at 99 so the check below shows that a failed parse writes 0 instead of leaving
        // the output alone.
        int out = 99;
        EXPECT_EQ(ParseIntText(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST(ParseText, Doubles)
{
    // Only digits with at most one point and an optional minus are accepted: no exponent and no
    // plus, though "7." and "-.5" pass; a failure writes 0.0 over the 99.
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"3.25", true, 3.25},   {"-.5", true, -0.5}, {"12", true, 12.0},
        {"0.125", true, 0.125}, {"1e5", false, 0.0}, {"", false, 0.0},
        {"1.2.3", false, 0.0},  {"+1", false, 0.0},  {"7.", true, 7.0},
    };
    for (const Case& c : cases)
    {
        double out = 99;
        EXPECT_EQ(ParseDoubleText(c.text, out), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(out, c.value) << c.text;
    }
}

TEST(TextHelpers, FormatWithCommas)
{
    // Commas go every three digits from the right; a negative value gives an empty string rather
    // than a formatted one.
    struct Case
    {
        int value;
        const char* text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {100000, "100,000"},
                 {1234567, "1,234,567"},
                 {INT_MAX, "2,147,483,647"},
                 {-5, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatWithCommas(c.value), c.text) << c.value;
}

TEST(TextHelpers, CaseAndSpacesLeaveHighBytesAlone)
{
    // Only A-Z and a-z change case; bytes 0x80 and above pass through unchanged.
    EXPECT_EQ(LowerCased("AbC-\xC0\xFF"), "abc-\xC0\xFF");
    EXPECT_EQ(UpperCased("aBc-\xE0\xFF"), "ABC-\xE0\xFF");
    // 0xA0 is a space only in some code pages; it must survive trimming.
    EXPECT_EQ(TrimSpaces(" \t\r\n a b \v\f"), "a b");
    EXPECT_EQ(TrimSpaces("\xA0x\xA0"), "\xA0x\xA0");
    EXPECT_EQ(TrimSpaces("   "), "");
}

TEST(TextHelpers, FindIgnoreCaseAndMapOrdering)
{
    // Gives the byte index of the first match or -1; an empty needle matches at 0 in a non-empty
    // text but gives -1 in an empty one.
    EXPECT_EQ(FindIgnoreCase("Hello World", "WORLD"), 6);
    EXPECT_EQ(FindIgnoreCase("abc", ""), 0);
    EXPECT_EQ(FindIgnoreCase("", ""), -1);
    EXPECT_EQ(FindIgnoreCase("abc", "abcd"), -1);
    EXPECT_EQ(FindIgnoreCase("abcab", "CAB"), 2);
    EXPECT_EQ(FindIgnoreCase("abc", "x"), -1);

    // As a map comparator it makes lookups case-blind and puts "apple" before "MV_IMG_Door",
    // though 'M' comes before 'a' in ASCII.
    std::map<std::string, int, StringLessNoCase> ids{{"MV_IMG_Door", 1}, {"apple", 2}};
    EXPECT_EQ(ids.count("mv_img_door"), 1u);
    EXPECT_EQ(ids.begin()->first, "apple");
    StringLessNoCase less;
    // A prefix sorts first, and strings that differ only in case are not less either way.
    EXPECT_TRUE(less("abc", "ABCD"));
    EXPECT_FALSE(less("ABC", "abc"));
    // High bytes order after ASCII, as unsigned bytes.
    EXPECT_TRUE(less("z", "\xE9"));
}

TEST(TextHelpers, Latin1Conversions)
{
    // Each byte becomes the wide character of the same value and back; NarrowString gives an empty
    // string if any character is above 0xFF, and the round trip keeps control bytes and 0x80.
    EXPECT_EQ(WidenString("caf\xE9"), L"caf\u00E9");
    EXPECT_EQ(NarrowString(L"caf\u00E9\u00FF"), "caf\xE9\xFF");
    EXPECT_EQ(NarrowString(L"price \u20AC5"), "");
    EXPECT_EQ(NarrowString(WidenString("\x01\x7F\x80\xFE")), "\x01\x7F\x80\xFE");
}

TEST(FormatString, RetriesKeepTheArguments)
{
    // The first attempt uses a 160-character buffer; longer texts are formatted
    // again from the same arguments, several times for the longest.
    for (size_t length : {size_t(160), size_t(161), size_t(321), size_t(5000)})
    {
        std::string head(length - 6, 'a');
        // Every length ends with "42|end", which shows that the %d and the last %s still read the
        // right arguments after a retry.
        std::string text = FormatString("%s%d|%s", head.c_str(), 42, "end");
        ASSERT_EQ(text.size(), length);
        EXPECT_EQ(text.substr(0, head.size()), head);
        EXPECT_EQ(text.substr(head.size()), "42|end");
    }
    EXPECT_EQ(FormatString("%s", ""), "");
}

TEST(FormatString, DebugPrintfOnlyWhenAsked)
{
    // DebugPrintf writes to stderr only while XE_DEBUG_OUTPUT is set; it is unset at both ends so
    // the test neither depends on nor leaves the variable.
    unsetenv("XE_DEBUG_OUTPUT");
    testing::internal::CaptureStderr();
    DebugPrintf("quiet %d\n", 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    setenv("XE_DEBUG_OUTPUT", "1", 1);
    testing::internal::CaptureStderr();
    DebugPrintf("loud %d\n", 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "loud 2\n");
    unsetenv("XE_DEBUG_OUTPUT");
}

TEST(XmlEntities, DecodeTable)
{
    struct Case
    {
        // The names known are lt, gt, amp, quot, apos, nbsp (a space) and cr (a newline); an
        // unknown name up to the next semicolon is dropped and its ampersand kept.
        const char* text;
        const char* decoded;
    } cases[] = {
        {"a &lt;b&gt; c", "a <b> c"},
        {"&amp;&quot;&apos;&nbsp;&cr;", "&\"' \n"},
        {"x &foo; y", "x & y"}, // unknown name: only the ampersand stays
        {"fish & chips", "fish & chips"},
        {"&lt", "&lt"},        // no semicolon after it
        {"a & b; c", "a & c"}, // a later semicolon still ends a (bad) name
        {"&amp;lt;", "&lt;"},  // decoded once
        {"&&lt;", "&"},        // name "&lt" is unknown
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeXmlEntities(c.text), c.decoded) << c.text;
    // The wide version keeps characters above ASCII and follows the same rules.
    EXPECT_EQ(DecodeXmlEntitiesWide(L"\u00E9&gt;&zz;"), L"\u00E9>&");
}

TEST(Utf8, DecodeCharTable)
{
    struct Case
    {
        const char* bytes;
        int left;
        int used;
        uint16_t value;
    } cases[] = {
        {"A", 1, 1, 0x41},
        {"\xC3\xA9", 2, 2, 0xE9},
        {"\xE2\x82\xAC", 3, 3, 0x20AC},
        {"\xEF\xBF\xBD", 3, 3, 0xFFFD},
        {"\xF0\x9F\x98\x80", 4, 4, 0xFFFD}, // U+1F600: not representable in 16 bits
        {"\xF4\x8F\xBF\xBF", 4, 4, 0xFFFD}, // U+10FFFF, the last code point
        {"\xF4\x90\x80\x80", 4, 0, 0},      // U+110000
        {"\xF7\xBF\xBF\xBF", 4, 0, 0},
        {"\xF8\x88\x80\x80\x80", 5, 0, 0}, // 5-byte form
        {"\xFC\x84\x80\x80\x80\x80", 6, 0, 0},
        {"\xC0\xAF", 2, 0, 0}, // overlong '/'
        {"\xE0\x80\xAF", 3, 0, 0},
        {"\xF0\x80\x80\xAF", 4, 0, 0},
        {"\xED\xA0\x80", 3, 0, 0}, // U+D800
        {"\xED\xBF\xBF", 3, 0, 0}, // U+DFFF
        {"\xEF\xBF\xBE", 3, 0, 0}, // U+FFFE
        {"\xEF\xBF\xBF", 3, 0, 0},
        {"\x80", 1, 0, 0}, // lone continuation byte
        {"\xC3\x28", 2, 0, 0},
        {"\xC3\xA9", 1, 0, 0}, // does not fit in what is left
        {"A", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const char* cursor = c.bytes;
        uint16_t out = 0;
        // Returns the bytes used and moves the cursor by the same count; 0 rejects the input and
        // leaves the cursor in place, while a valid code point above 0xFFFF is consumed but gives
        // 0xFFFD.
        EXPECT_EQ(DecodeUtf8Char(cursor, c.left, out), c.used) << testing::PrintToString(c.bytes);
        EXPECT_EQ(cursor, c.bytes + c.used) << testing::PrintToString(c.bytes);
        // out is checked only on success, as a rejected sequence gives it no defined value.
        if (c.used > 0)
        {
            EXPECT_EQ(out, c.value) << testing::PrintToString(c.bytes);
        }
    }
}

TEST(Random, MatchesStandardMt19937)
{
    for (uint32_t seed : {1u, 4357u, 5489u, 0xDEADBEEFu})
    {
        SeedRandom(seed);
        std::mt19937 reference(seed);
        // Past the first regeneration of the 624 state words.
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(uint32_t(NextRandom()), reference() & 0x7FFFFFFFu) << seed << " @" << i;
    }

    // Seed 0 acts as seed 4357, which is also where a default-built MersenneTwister starts; its
    // Next() keeps all 32 bits.
    SeedRandom(0);
    std::mt19937 reference(4357);
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(uint32_t(NextRandom()), reference() & 0x7FFFFFFFu) << i;

    MersenneTwister fresh;
    std::mt19937 defaultSeed(4357);
    EXPECT_EQ(fresh.Next(), defaultSeed());
}

TEST(Locks, CriticalSectionIsReentrantAndExclusive)
{
    CriticalSectionLock section;
    CritSectGuard outer(section);
    {
        // The display lock is taken again by code it calls.
        std::lock_guard<CriticalSectionLock> inner(section);
        bool otherGotIt = true;
        // The owning thread has taken the lock twice without blocking; another thread's try_lock
        // must still fail, and on success it unlocks at once so the lock is not left held.
        std::thread other(
            [&]
            {
                otherGotIt = section.try_lock();
                if (otherGotIt)
                    section.unlock();
            });
        other.join();
        EXPECT_FALSE(otherGotIt);
    }
}

TEST(SystemInfo, VersionAndDataFolder)
{
    // The data folder starts empty and gets a backslash added unless it already ends in a slash;
    // setting "" clears it.
    EXPECT_FALSE(IsWindows9x());
    EXPECT_TRUE(IsWindowsVistaOrLater());
    EXPECT_EQ(AppDataDirectory(), "");
    SetAppDataDirectory("/data/Xenthora");
    EXPECT_EQ(AppDataDirectory(), "/data/Xenthora\\");
    SetAppDataDirectory("/data/");
    EXPECT_EQ(AppDataDirectory(), "/data/");
    SetAppDataDirectory("");
    EXPECT_EQ(AppDataDirectory(), "");
}

TEST(AspectRatioTest, ReducesToLowestTerms)
{
    // Default is 1:1; both terms are divided by their common factor, 1024 x 768 by 256 to 4:3, and
    // the order is kept, so 1080 x 1920 gives 9:16.
    EXPECT_EQ(AspectRatio().mNumerator, 1);
    EXPECT_EQ(AspectRatio().mDenominator, 1);
    AspectRatio r(1024, 768);
    EXPECT_EQ(r.mNumerator, 4);
    EXPECT_EQ(r.mDenominator, 3);
    r.Set(1080, 1920);
    EXPECT_EQ(r.mNumerator, 9);
    EXPECT_EQ(r.mDenominator, 16);
    r.Set(0, 0); // outside the contract, but no division by zero
}

} // namespace
