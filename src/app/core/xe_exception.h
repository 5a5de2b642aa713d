#pragma once
// The engine's exception for failures around wide file paths. Handlers catch
// it as std::exception and see only "Xe Run Time Error"; the message itself
// is kept wide and as UTF-8 for those who catch it by type.

#include <stdexcept>
#include <string>

class XeException : public std::runtime_error
{
public:
    explicit XeException(const std::wstring& message);

    const std::wstring& Message() const { return mMessage; }
    const std::string& MessageUtf8() const { return mMessageUtf8; }

private:
    std::wstring mMessage;
    std::string mMessageUtf8;
};

// What a handler tells of any exception: an XeException's own message (the
// system's reason), anything else's what().
std::string XeExceptionText(const std::exception& e);
