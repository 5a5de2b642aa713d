/*
 * Resolves font ids through the handle resource manager and keeps the found pointer together with
 * the manager's unload count at that time. Every metric query goes through Held, which compares
 * that count first and looks the id up again after any unload. A missing font becomes a
 * std::runtime_error that names the query.
 */
#include "widgets/xe_font_wrap.h"

#include "graphics/xe_font.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_toolkit_services.h"

#include <stdexcept>

using FrameworkX::Font;
using FrameworkX::ResourceManager;

namespace
{

Font* LookUpFont(const std::string& id)
{
    ResourceManager* manager = GetHandleResourceManager();
    // With no manager the lookup fails with the same exception an unknown id gives, so callers
    // catch one type.
    if (!manager)
        throw FrameworkX::ResourceManagerException("Font resource not found: " + id);
    return manager->GetFontOrThrow(id);
}

} // namespace

XeFontWrap::XeFontWrap(const std::string& id)
{
    SetFont(id);
}

void XeFontWrap::SetFont(const std::string& id)
{
    const unsigned unloads = FrameworkX::ResourceManager::UnloadCount();
    // If the lookup throws, the handle keeps its old font, id and count.
    mFont = LookUpFont(id);
    mId = id;
    mUnloads = unloads;
}

Font& XeFontWrap::Held(const char* method) const
{
    const unsigned unloads = FrameworkX::ResourceManager::UnloadCount();
    // An empty id is never looked up again and can only fail below as having no font.
    if (!mId.empty() && unloads != mUnloads)
    {
        // The old pointer may be freed already: it is never read again.
        mFont = nullptr;
        try
        {
            mFont = LookUpFont(mId);
            // The count is updated only after a successful lookup, so after a failure every later
            // call tries the lookup again.
            mUnloads = unloads;
        }
        catch (const FrameworkX::ResourceManagerException&)
        {
            throw std::runtime_error(std::string("XeFontWrap :: ") + method + "(): no font (" +
                                     mId + " is not loaded)");
        }
    }
    if (!mFont)
        throw std::runtime_error(std::string("XeFontWrap :: ") + method + "(): no font");
    return *mFont;
}

int XeFontWrap::GetHeight() const
{
    return Held("GetHeight").GetHeight();
}

int XeFontWrap::GetAscent() const
{
    return Held("GetAscent").GetAscent();
}

int XeFontWrap::GetAscentPadding() const
{
    return Held("GetAscentPadding").GetAscentPadding();
}

int XeFontWrap::GetLineSpacing() const
{
    return Held("GetLineSpacing").GetLineSpacing();
}

int XeFontWrap::StringWidth(const std::string& text) const
{
    return Held("StringWidth").StringWidth(text);
}

int XeFontWrap::CharWidth(char c) const
{
    return Held("CharWidth").CharWidth(c);
}

int XeFontWrap::CharWidthKern(char c, char previous) const
{
    return Held("CharWidthKern").CharWidthKern(c, previous);
}
