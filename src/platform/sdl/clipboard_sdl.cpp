/*
 * Converts between the program's cp1252 text and the UTF-8 that the system clipboard holds. While
 * the video system is down, the clipboard is a process-local string kept in UTF-8, so it goes
 * through the same conversions as the real one. Round trips are lossy: unassigned bytes and
 * unmappable code points both come back as '?'.
 */
#include "platform/clipboard.h"

#include <SDL.h>
#include <utf8.h>

#include <cstdint>
#include <iterator>

namespace platform
{

namespace
{

// Code points of cp1252 bytes 0x80..0x9F (0 = unassigned).
const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The clipboard of this process while the video system is down, as UTF-8.
std::string gLocalClipboard;

bool VideoRunning()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

} // namespace

std::string ClipboardCp1252ToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text)
    {
        uint32_t cp = c;
        if (c >= 0x80 && c < 0xA0)
            cp = kHigh[c - 0x80] ? kHigh[c - 0x80] : '?';
        utf8::append(cp, std::back_inserter(out));
    }
    return out;
}

std::string ClipboardUtf8ToCp1252(const std::string& text)
{
    // Broken sequences become U+FFFD first, so the walk below cannot fail.
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), 0xFFFD);
    std::string out;
    out.reserve(valid.size());
    auto it = valid.begin();
    while (it != valid.end())
    {
        const uint32_t cp = utf8::unchecked::next(it);
        char c = '?';
        // Code points up to 0x7F and from 0xA0 to 0xFF are the same bytes, so U+00E9 becomes byte
        // 0xE9. Anything else is searched for in the table, and U+4E2D or U+FFFD stays '?'.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
            c = static_cast<char>(cp);
        else
            for (int i = 0; i < 32; ++i)
                if (kHigh[i] != 0 && kHigh[i] == cp)
                    c = static_cast<char>(0x80 + i);
        out += c;
    }
    return out;
}

bool SetClipboardText(const std::string& text)
{
    const std::string utf8Text = ClipboardCp1252ToUtf8(text);
    if (!VideoRunning())
    {
        // Stored as UTF-8 so that GetClipboardText converts it back exactly as it does the system
        // clipboard.
        gLocalClipboard = utf8Text;
        return true;
    }
    return SDL_SetClipboardText(utf8Text.c_str()) == 0;
}

std::string GetClipboardText()
{
    if (!VideoRunning())
        return ClipboardUtf8ToCp1252(gLocalClipboard);
    // SDL allocates the returned string, so it is copied by the conversion and then released with
    // SDL_free.
    char* raw = SDL_GetClipboardText();
    if (!raw)
        return std::string();
    std::string text = ClipboardUtf8ToCp1252(raw);
    SDL_free(raw);
    return text;
}

} // namespace platform
