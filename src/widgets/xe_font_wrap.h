#pragma once
// One-pointer handle through which scripts refer to a font of the resource
// manager by id (the manager of GetHandleResourceManager). Like the image
// handle it owns nothing, and a handle without a font answers with an error
// instead of reading through a null pointer.

#include <string>

namespace FrameworkX
{
class Font;
} // namespace FrameworkX

class XeFontWrap
{
public:
    XeFontWrap() = default;
    // An unknown id throws the manager's ResourceManagerException.
    explicit XeFontWrap(const std::string& id);

    void SetFont(const std::string& id);

    int GetHeight() const;
    int GetAscent() const;
    int GetAscentPadding() const;
    int GetLineSpacing() const;
    int StringWidth(const std::string& text) const;
    int CharWidth(char c) const;
    // Passed on in the font's own order: the character, then the one before it.
    int CharWidthKern(char c, char previous) const;

    FrameworkX::Font* mFont = nullptr;

private:
    FrameworkX::Font& Held(const char* method) const;
};
