#pragma once
// Locale-free ASCII case folding for names the platform layer compares
// regardless of case (file names, settings keys, face names): bytes outside
// 'A'..'Z' are left as they are, whatever locale a library may have set.

#include <string_view>

namespace platform
{

inline char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

inline bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

} // namespace platform
