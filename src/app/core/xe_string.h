#pragma once
// Engine string helpers. Wide strings are UTF-32 (wchar_t is 32-bit here);
// the UTF conversions are checked and throw on malformed input.

#include <string>

// printf-style text of at most 2047 characters; longer output is cut.
std::string XeFormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Only the ASCII letters change; every other byte is kept.
std::string XeToLower(const std::string& text);
std::string XeToUpper(const std::string& text);

// Throw utf8::exception (a std::exception) on malformed input.
std::string XeWideToUtf8(const std::wstring& text);
std::wstring XeUtf8ToWide(const std::string& text);
