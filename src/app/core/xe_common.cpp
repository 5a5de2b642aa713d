/*
 * Holds the framework's shared helpers: two process-wide random generators, a stored
 * application-data folder, ASCII-only case and trimming, strict number parsing, printf-style
 * formatting into std::string, XML entity and UTF-8 decoding, and path handling. The generators
 * and the folder are file-level globals shared by every caller. FormatString and DebugPrintf both
 * route through FormatStringV's growing buffer. Path helpers accept either slash, and those that
 * add one add a backslash.
 */
#include "app/core/xe_common.h"
#include "app/core/xe_puzzle_random.h"

#include "platform/files.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace FrameworkX
{

namespace
{

// Two generators, so draws made for puzzles never advance the general sequence.
MersenneTwister gRandom;
MersenneTwister gPuzzleRandom;
std::string gAppDataDirectory;

// Locale-free ASCII character classes: bytes above 127 are never letters or
// spaces here, whatever locale a library may have set.
inline unsigned char AsciiLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

inline unsigned char AsciiUpper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

inline bool AsciiSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// An optional leading '-' of a number text; the digits start at the index
// returned.
size_t ReadSign(const std::string& text, bool& negative)
{
    negative = !text.empty() && text[0] == '-';
    return negative ? 1 : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Random numbers

void MersenneTwister::Seed(uint32_t seed)
{
    // A zero seed is replaced by a fixed nonzero one, so Seed(0) and Seed(4357) give the same
    // sequence.
    if (seed == 0)
        seed = 4357;
    mState[0] = seed;
    // Each state word follows from the one before by a multiply-and-xor recurrence; unsigned
    // arithmetic wraps mod 2^32.
    for (int i = 1; i < N; ++i)
        mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + uint32_t(i);
    // Marking the state as used up makes the first Next() rebuild it before drawing.
    mIndex = N;
}

uint32_t MersenneTwister::Next()
{
    constexpr int M = 397;
    constexpr uint32_t kMatrixA = 0x9908B0DFu;
    constexpr uint32_t kUpper = 0x80000000u;
    constexpr uint32_t kLower = 0x7FFFFFFFu;

    // Once every word has been handed out the whole state is rebuilt in one pass; the modulo wraps
    // let the last words mix with words already rebuilt in that pass.
    if (mIndex >= N)
    {
        for (int i = 0; i < N; ++i)
        {
            uint32_t y = (mState[i] & kUpper) | (mState[(i + 1) % N] & kLower);
            mState[i] = mState[(i + M) % N] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
        }
        mIndex = 0;
    }

    // Shifts and masks scramble the word before it is returned, leaving the stored state
    // unchanged.
    uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

int NextRandom()
{
    // Clearing the top bit keeps the result a non-negative int.
    return static_cast<int>(gRandom.Next() & 0x7FFFFFFFu);
}

int NextPuzzleRandom()
{
    return static_cast<int>(gPuzzleRandom.Next() & 0x7FFFFFFFu);
}

void SeedRandom(uint32_t seed)
{
    // Both get the same seed, so they start on identical sequences and differ only by how often
    // each is drawn.
    gRandom.Seed(seed);
    gPuzzleRandom.Seed(seed);
}

// ---------------------------------------------------------------------------
// System and folders

bool IsWindows9x()
{
    return false;
}

// SetAppDataDirectory stores a path only because this answers true.
bool IsWindowsVistaOrLater()
{
    return true;
}

std::string AppDataDirectory()
{
    return gAppDataDirectory;
}

void SetAppDataDirectory(const std::string& path)
{
    if (!IsWindowsVistaOrLater())
        return;
    gAppDataDirectory = path;
    // A backslash is added unless the path is empty or already ends in either slash, so callers
    // can append a file name straight away.
    if (!path.empty() && !IsSeparator(path.back()))
        gAppDataDirectory += '\\';
}

// ---------------------------------------------------------------------------
// Text

std::string LowerCased(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
    return result;
}

std::string UpperCased(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
    return result;
}

// Each byte becomes the wide character of the same value, 0 to 255; NarrowString reverses it.
std::wstring WidenString(const std::string& text)
{
    std::wstring result;
    result.reserve(text.size());
    for (char c : text)
        result += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return result;
}

std::string NarrowString(const std::wstring& text)
{
    std::string result;
    result.reserve(text.size());
    for (wchar_t c : text)
    {
        // Any unit outside 0 to 255 empties the whole result rather than leaving it partly
        // converted; the < 0 test matters where wchar_t is signed.
        if (c < 0 || c > 0xFF)
            return std::string();
        result += static_cast<char>(static_cast<unsigned char>(c));
    }
    return result;
}

std::string CopyString(const std::string& text)
{
    return text;
}

std::string TrimSpaces(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    // An all-space text gives an empty string, because end stops at begin.
    while (begin < end && AsciiSpace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && AsciiSpace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

std::string FormatWithCommas(int value)
{
    if (value < 0)
        return std::string();
    std::string digits = std::to_string(value);
    std::string result;
    result.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i)
    {
        // Negative values gave an empty string above; a comma goes before each digit with a
        // multiple of three digits after it, so 1234567 gets commas at i = 1 and i = 4: 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += ',';
        result += digits[i];
    }
    return result;
}

int FindIgnoreCase(const std::string& text, const std::string& word)
{
    // An empty text finds nothing, while an empty word in a non-empty text matches at 0.
    if (text.empty() || word.size() > text.size())
        return -1;
    for (size_t i = 0; i + word.size() <= text.size(); ++i)
    {
        size_t k = 0;
        while (k < word.size() && AsciiLower(static_cast<unsigned char>(text[i + k])) ==
                                      AsciiLower(static_cast<unsigned char>(word[k])))
            ++k;
        if (k == word.size())
            return static_cast<int>(i);
    }
    return -1;
}

// On an equal prefix the shorter string sorts first; strings that differ only in ASCII case are
// neither less, so a map keyed this way treats them as one key.
bool StringLessNoCase::operator()(const std::string& a, const std::string& b) const
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
    {
        unsigned char ca = AsciiLower(static_cast<unsigned char>(a[i]));
        unsigned char cb = AsciiLower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

// ---------------------------------------------------------------------------
// Parsing

bool ParseIntText(const std::string& text, int& out)
{
    // out is zeroed first, so it reads 0 after any failure.
    out = 0;
    if (text.empty())
        return false;
    bool negative;
    size_t i = ReadSign(text, negative);

    uint64_t base = 10;
    uint64_t value = 0;
    for (; i < text.size(); ++i)
    {
        char c = text[i];
        uint64_t digit;
        if (c >= '0' && c <= '9')
            digit = uint64_t(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = uint64_t(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = uint64_t(c - 'A' + 10);
        else if ((c == 'x' || c == 'X') && i == 1 && value == 0)
        {
            // The x is taken only at index 1 after a 0, so 0x1F parses as 31, while a leading sign
            // shifts the index and -0x10 is refused.
            base = 16;
            continue;
        }
        else
            return false;

        value = value * base + digit;
        // Hex texts are bit patterns (0xFF00FF00 is a colour), decimal ones
        // must fit the signed range; anything longer cannot be meant.
        if (value > 0xFFFFFFFFull)
            return false;
    }

    // Decimal texts must fit an int; -2147483648 passes because the negative bound is one larger.
    if (base == 10 && value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return false;
    uint32_t bits = static_cast<uint32_t>(value);
    // Negating the unsigned bits handles the minimum without signed overflow; hex 0xFFFFFFFF comes
    // out as -1.
    if (negative)
        bits = 0u - bits;
    out = static_cast<int32_t>(bits);
    return true;
}

bool ParseDoubleText(const std::string& text, double& out)
{
    out = 0;
    if (text.empty())
        return false;
    bool negative;
    size_t i = ReadSign(text, negative);

    // Whole digits build value by tens; each fraction digit adds digit times a weight shrinking
    // tenfold, so 2.5 is 2 + 5 × 0.1. No exponent form is read and a second point fails.
    double value = 0;
    bool inFraction = false;
    double weight = 0.1;
    for (; i < text.size(); ++i)
    {
        char c = text[i];
        if (c >= '0' && c <= '9')
        {
            if (inFraction)
            {
                value += (c - '0') * weight;
                weight *= 0.1;
            }
            else
                value = value * 10 + (c - '0');
        }
        else if (c == '.' && !inFraction)
            inFraction = true;
        else
            return false;
    }
    out = negative ? -value : value;
    return true;
}

// ---------------------------------------------------------------------------
// Formatting

std::string FormatStringV(const char* format, va_list args)
{
    // Each attempt formats from its own copy: a va_list is used up by one call.
    char small[161];
    va_list attempt;
    va_copy(attempt, args);
    int n = vsnprintf(small, sizeof(small), format, attempt);
    va_end(attempt);
    // Short texts fit the stack buffer and return after one call; n is the length needed, without
    // the terminator.
    if (n >= 0 && n < int(sizeof(small)))
        return std::string(small, size_t(n));

    // The buffer doubles from 320; the first attempt already told the length,
    // so the sizes that cannot fit are skipped (a cut-off vsnprintf is slow).
    std::vector<char> buffer;
    size_t size = 320;
    if (n >= 0)
    {
        // Jumps to the first doubling that holds the reported length: n = 1000 gives 320, 640,
        // then 1280.
        while (size <= size_t(n) && size < 1000000)
            size *= 2;
    }
    for (;;)
    {
        buffer.resize(size);
        va_copy(attempt, args);
        n = vsnprintf(buffer.data(), size, format, attempt);
        va_end(attempt);
        if (n >= 0 && size_t(n) < size)
            return std::string(buffer.data(), size_t(n));
        if (size >= 1000000)
            break;
        size *= 2;
    }
    // Past the million-byte cap a cut-off text is returned, or an empty one when vsnprintf
    // reported an error.
    return n < 0 ? std::string() : std::string(buffer.data());
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

void DebugPrintf(const char* format, ...)
{
    // Output is off unless the XE_DEBUG_OUTPUT variable is set; its value is not read.
    if (!std::getenv("XE_DEBUG_OUTPUT"))
        return;
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    std::fputs(text.c_str(), stderr);
}

// ---------------------------------------------------------------------------
// XML entities

namespace
{

template <typename String> String DecodeEntities(const String& text)
{
    using Char = typename String::value_type;
    String result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        Char c = text[i];
        if (c != Char('&'))
        {
            result += c;
            ++i;
            continue;
        }
        size_t semi = text.find(Char(';'), i + 1);
        if (semi == String::npos)
        {
            // No entity can follow any more.
            result.append(text, i, String::npos);
            break;
        }

        static const struct
        {
            const char* name;
            char value;
        } kEntities[] = {{"lt", '<'},    {"amp", '&'},  {"gt", '>'}, {"quot", '"'},
                         {"apos", '\''}, {"nbsp", ' '}, {"cr", '\n'}};
        size_t nameLength = semi - i - 1;
        // '&' is what gets written when no entry matches; the text up to the ';' is consumed
        // either way.
        Char decoded = Char('&');
        for (const auto& entity : kEntities)
        {
            size_t k = 0;
            // A name must match an entry in full and in length, so &ltx; does not match lt.
            while (entity.name[k] && k < nameLength && text[i + 1 + k] == Char(entity.name[k]))
                ++k;
            if (!entity.name[k] && k == nameLength)
            {
                decoded = Char(entity.value);
                break;
            }
        }
        result += decoded;
        i = semi + 1;
    }
    return result;
}

} // namespace

std::string DecodeXmlEntities(const std::string& text)
{
    return DecodeEntities(text);
}

std::wstring DecodeXmlEntitiesWide(const std::wstring& text)
{
    return DecodeEntities(text);
}

// ---------------------------------------------------------------------------
// UTF-8

int DecodeUtf8Char(const char*& cursor, int bytesLeft, uint16_t& out)
{
    // Returns the bytes consumed and moves cursor by that many; an invalid or truncated sequence
    // returns 0 with cursor unmoved.
    if (bytesLeft <= 0)
        return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(cursor);
    unsigned char lead = p[0];
    if (lead < 0x80)
    {
        out = lead;
        ++cursor;
        return 1;
    }

    int length;
    uint32_t value;
    uint32_t smallest;
    // The lead byte's top bits give the length: for é, bytes C3 A9, the lead gives length 2 and
    // value 3, and the continuation byte adds 0x29 to make 0xE9.
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    }
    else
        return 0; // a continuation byte, or a 5- or 6-byte lead that UTF-8 no longer has

    if (length > bytesLeft)
        return 0;
    for (int i = 1; i < length; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    // smallest refuses overlong forms such as C0 80, which would decode to 0; surrogates and
    // FFFE/FFFF are refused below.
    if (value < smallest || value > 0x10FFFF)
        return 0;
    if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF)
        return 0;

    // A 16-bit character cannot hold the other planes; the replacement
    // character shows that something was there instead of a wrong glyph.
    out = value > 0xFFFF ? 0xFFFD : static_cast<uint16_t>(value);
    cursor += length;
    return length;
}

// ---------------------------------------------------------------------------
// Paths

std::string FileStem(const std::string& path)
{
    // Only the last component is searched for a dot, so a dot in a folder never cuts; a.tar.gz
    // gives a.tar.
    size_t sep = path.find_last_of("\\/");
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string DirectoryOf(const std::string& path)
{
    size_t sep = path.find_last_of("\\/");
    // A path without separators gives an empty folder, and so does /x, since the root slash is
    // dropped.
    return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

std::string StripTrailingSlash(const std::string& path)
{
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string EnsureTrailingSlash(const std::string& path)
{
    if (path.empty() || IsSeparator(path.back()))
        return path;
    return path + '\\';
}

void CreateDirectoryTree(const std::string& path)
{
    if (path.empty())
        return;
    // Starting at 1 skips a leading separator, so no empty name is asked for; prefixes are created
    // parent first, C:\a\b asking for C:, then C:\a, then the whole path.
    for (size_t i = 1; i < path.size(); ++i)
    {
        if (IsSeparator(path[i]))
            platform::MakeDirectory(path.substr(0, i));
    }
    platform::MakeDirectory(path);
}

bool DeleteDirectoryTree(const std::string& path)
{
    if (path.size() < 2)
        return false;
    // Nothing to search in: a missing folder or a plain file.
    if (!platform::IsDirectory(path))
        return false;
    // The file layer's walk removes links as links, so a link inside the tree
    // (or the tree itself being a link) never takes its target with it.
    return platform::RemoveTree(path);
}

int64_t FileTimeOf(const std::string& path)
{
    return platform::FileModifiedTime(path);
}

std::string ResolveRelativePath(const std::string& base, const std::string& path)
{
    // A path with a drive letter is returned as it is.
    if (path.size() >= 2 && path[1] == ':')
        return path;

    char sep = '/';
    // A backslash in either input makes it the separator, and every separator in the result is
    // rewritten to it.
    if (path.find('\\') != std::string::npos || base.find('\\') != std::string::npos)
        sep = '\\';

    std::string drive;
    std::string folder = base;
    // The drive is set aside so that .. never climbs past it.
    if (folder.size() >= 2 && folder[1] == ':')
    {
        drive = folder.substr(0, 2);
        folder.erase(0, 2);
    }
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += sep;

    std::string rest = path;
    // Only the leading run of . and .. components is folded into the base; the first named
    // component or an empty one ends the loop and the rest is appended unchanged. Base
    // C:\game\data with ..\img\a.png drops data, adds img and gives C:\game\img\a.png.
    while (!folder.empty())
    {
        size_t cut = rest.find_first_of("\\/");
        if (cut == std::string::npos)
            break;
        std::string component = rest.substr(0, cut);
        rest.erase(0, cut + 1);

        if (component == "..")
        {
            // The folder always ends in a separator here.
            size_t end = folder.size() - 1;
            size_t start = 0;
            if (end > 0)
            {
                size_t previous = folder.find_last_of("\\/", end - 1);
                if (previous != std::string::npos)
                    start = previous + 1;
            }
            // When the last folder is itself .., as after climbing above a relative base, another
            // .. is added instead of cancelling it.
            if (folder.compare(start, end - start, "..") == 0)
                folder += std::string("..") + sep;
            else
                folder.erase(start);
        }
        else if (component == ".")
            continue;
        else if (component.empty())
        {
            // A leading separator roots the path: the base folder becomes a single separator, and
            // only the drive is kept.
            folder = std::string(1, sep);
            break;
        }
        else
        {
            folder += component + sep;
            break;
        }
    }

    std::string result = drive + folder + rest;
    char other = sep == '\\' ? '/' : '\\';
    for (char& c : result)
    {
        if (c == other)
            c = sep;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Aspect ratio

void AspectRatio::Set(int a, int b)
{
    // Euclid's algorithm on the magnitudes finds the common divisor: 1920:1080 gives 120 and so
    // 16:9, the division keeping the signs of a and b.
    long long x = a < 0 ? -(long long)a : a;
    long long y = b < 0 ? -(long long)b : b;
    while (y != 0)
    {
        long long t = x % y;
        x = y;
        y = t;
    }
    if (x == 0)
    {
        // 0:0 has no reduced form; keep it rather than divide by zero.
        mNumerator = a;
        mDenominator = b;
        return;
    }
    // A single zero side still reduces: 0:5 has divisor 5 and becomes 0:1.
    mNumerator = static_cast<int>(a / x);
    mDenominator = static_cast<int>(b / x);
}

} // namespace FrameworkX
