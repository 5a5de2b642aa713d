/*
 * Fixed-buffer printf formatting, ASCII case changes forwarded to the framework's helpers, and
 * checked UTF-8/UTF-32 conversions through the utf8 library, which rely on wchar_t being 32-bit.
 */
#include "app/core/xe_string.h"

#include "app/core/xe_common.h"

#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <utf8.h>

static_assert(sizeof(wchar_t) == 4, "wide strings are taken as UTF-32");

std::string XeFormatString(const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // A formatting error gives an empty string.
    if (n < 0)
        return std::string();
    return std::string(buffer);
}

std::string XeToLower(const std::string& text)
{
    return FrameworkX::LowerCased(text);
}

std::string XeToUpper(const std::string& text)
{
    return FrameworkX::UpperCased(text);
}

std::string XeWideToUtf8(const std::wstring& text)
{
    std::string result;
    // Each code point needs at least one byte, so the text's length is a lower bound.
    result.reserve(text.size());
    utf8::utf32to8(text.begin(), text.end(), std::back_inserter(result));
    return result;
}

std::wstring XeUtf8ToWide(const std::string& text)
{
    std::wstring result;
    result.reserve(text.size());
    utf8::utf8to32(text.begin(), text.end(), std::back_inserter(result));
    return result;
}
