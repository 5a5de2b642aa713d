#pragma once
// The handle through which scripts refer to a font of the resource
// manager by id (the manager of GetHandleResourceManager). Like the image
// handle it owns nothing, and a handle without a font answers with an error
// instead of reading through a null pointer. The manager deletes a font when
// its group is unloaded, so a handle looks its id up again once the manager
// has unloaded anything since its lookup (as the image handle does): it
// finds the font anew, or answers with its error while the font is not
// loaded.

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

    // Checked against the manager's unloads before every use.
    mutable FrameworkX::Font* mFont = nullptr;

private:
    FrameworkX::Font& Held(const char* method) const;

    // The id the font was looked up by.
    std::string mId;
    // ResourceManager::UnloadCount when mFont was last found.
    mutable unsigned mUnloads = 0;
};
