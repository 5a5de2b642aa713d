#pragma once
// Small helpers shared by the framework, the display code, the fonts and the
// resource code: the lock type, the process-wide random generator, text and
// path helpers, number parsing, printf-style formatting, XML entities and
// UTF-8 decoding.

#include "platform/threads.h"

#include <cstdarg>
#include <cstdint>
#include <string>

namespace FrameworkX
{

// The lock behind every critical section. Re-entrant; usable with the
// standard lock guards.
class CriticalSectionLock
{
public:
    CriticalSectionLock() = default;
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

    void lock() { mLock.lock(); }
    void unlock() { mLock.unlock(); }
    bool try_lock() { return mLock.try_lock(); }

private:
    platform::RecursiveLock mLock;
};

// Holds a section from construction to destruction.
class CritSectGuard
{
public:
    explicit CritSectGuard(CriticalSectionLock& section) : mSection(section) { mSection.lock(); }
    ~CritSectGuard() { mSection.unlock(); }
    CritSectGuard(const CritSectGuard&) = delete;
    CritSectGuard& operator=(const CritSectGuard&) = delete;

private:
    CriticalSectionLock& mSection;
};

// MT19937. Seed 0 stands for 4357, the default seed.
class MersenneTwister
{
public:
    MersenneTwister() { Seed(4357); }
    void Seed(uint32_t seed);
    // The next 32-bit output.
    uint32_t Next();

private:
    static constexpr int N = 624;
    uint32_t mState[N];
    int mIndex = N;
};

// Process-wide generator, main thread only: 0 .. 2^31-1.
int NextRandom();
void SeedRandom(uint32_t seed);

// Version tests kept for callers written against them; this system is never
// a 9x and always at least Vista.
bool IsWindows9x();
bool IsWindowsVistaOrLater();

// Folder for shared per-machine files (screenshots, cached sounds, dumps);
// empty until set, in which case files go relative to the working folder.
std::string AppDataDirectory();
void SetAppDataDirectory(const std::string& path);

// Case changes touch only the ASCII letters; other bytes stay as they are.
std::string LowerCased(const std::string& text);
std::string UpperCased(const std::string& text);
// Latin-1 in both directions, no locale: a wide text with a character above
// 0xFF cannot be narrowed and gives "".
std::wstring WidenString(const std::string& text);
std::string NarrowString(const std::wstring& text);
std::string CopyString(const std::string& text);
std::string TrimSpaces(const std::string& text);
// 1234567 -> "1,234,567"; negative numbers give "".
std::string FormatWithCommas(int value);
// Index of the first case-insensitive occurrence, -1 when none.
int FindIgnoreCase(const std::string& text, const std::string& word);

// Map ordering of names ignoring case.
struct StringLessNoCase
{
    bool operator()(const std::string& a, const std::string& b) const;
};

// The nearest int: a value beyond the int range stops at its end, so sums
// and products done wide come back without wrapping.
constexpr int SaturateToInt(long long v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}

// Decimal, or hexadecimal after "0x"/"0X", with an optional minus sign. On
// any bad character (or a value that does not fit in 32 bits) out is 0 and
// the result false.
bool ParseIntText(const std::string& text, int& out);
// Optional minus sign, digits, optional point and fraction digits; nothing else.
bool ParseDoubleText(const std::string& text, double& out);

std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args);
// Written to standard error only when XE_DEBUG_OUTPUT is set.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces &lt; &amp; &gt; &quot; &apos; &nbsp; &cr; by their character; an
// unknown name keeps only its ampersand.
std::string DecodeXmlEntities(const std::string& text);
std::wstring DecodeXmlEntitiesWide(const std::wstring& text);

// Decodes one UTF-8 character of at most 4 bytes and advances the cursor.
// Returns the bytes used, or 0 for a malformed, overlong, surrogate,
// U+FFFE/U+FFFF or out-of-range sequence (the cursor then stays). Characters
// beyond the 16-bit range come out as U+FFFD.
int DecodeUtf8Char(const char*& cursor, int bytesLeft, uint16_t& out);

// Paths: both '\' and '/' count as separators.
std::string FileStem(const std::string& path);
std::string DirectoryOf(const std::string& path);
std::string StripTrailingSlash(const std::string& path);
std::string EnsureTrailingSlash(const std::string& path);
// Errors are ignored; whatever could be made exists afterwards.
void CreateDirectoryTree(const std::string& path);
// Deletes a folder and everything below it. Links are removed, never followed.
bool DeleteDirectoryTree(const std::string& path);
// Last-write time in seconds since 1970; 0 when the file is missing.
int64_t FileTimeOf(const std::string& path);
// A path relative to a base folder, with ".." and "." folded into the base.
std::string ResolveRelativePath(const std::string& base, const std::string& path);

// A ratio in lowest terms, such as 4:3.
struct AspectRatio
{
    int mNumerator = 1;
    int mDenominator = 1;

    AspectRatio() = default;
    AspectRatio(int a, int b) { Set(a, b); }
    void Set(int a, int b);
};

} // namespace FrameworkX
