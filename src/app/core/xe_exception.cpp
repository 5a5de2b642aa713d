#include "app/core/xe_exception.h"

#include <iterator>
#include <utf8.h>

namespace
{

// Building the exception must not throw a different one: characters that
// are no code points become U+FFFD here instead.
std::string ToUtf8Lenient(const std::wstring& text)
{
    std::string result;
    auto out = std::back_inserter(result);
    for (wchar_t c : text)
    {
        uint32_t cp = static_cast<uint32_t>(c);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        out = utf8::append(cp, out);
    }
    return result;
}

} // namespace

XeException::XeException(const std::wstring& message)
    : std::runtime_error("Xe Run Time Error"), mMessage(message),
      mMessageUtf8(ToUtf8Lenient(message))
{
}

std::string XeExceptionText(const std::exception& e)
{
    if (const auto* xe = dynamic_cast<const XeException*>(&e))
        return xe->MessageUtf8();
    return e.what();
}
