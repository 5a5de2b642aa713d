/*
 * Creates the three kinds of font the resource manager asks for and completes image fonts once
 * they exist. System fonts are checked at once and handed over as raw pointers the caller owns.
 * Image fonts are built without checks, and their load is judged in FinishFont, which also adds
 * the tags and prepares the font.
 */
#include "resources/xe_font_loader.h"

#include "graphics/xe_font_data.h"
#include "graphics/xe_image_font.h"
#include "graphics/xe_sys_font.h"

#include <memory>

namespace FrameworkX
{

Font* FontLoader::CreateSystemFont(const std::string& face, int pointSize, bool bold, bool italic,
                                   bool underline, bool shadow)
{
    auto font = std::make_unique<SysFont>(face, pointSize, bold, italic, underline);
    // Without a GDI font handle the face could not be made; the unique_ptr frees the half-built
    // object.
    if (!font->mGdiFont)
        return nullptr;
    font->mShadowed = shadow;
    return font.release();
}

Font* FontLoader::LoadImageFont(const std::string& descriptorPath)
{
    return new ImageFont(mHost, descriptorPath);
}

Font* FontLoader::CreateStripFont(Image* strip, const std::string& widthsPath)
{
    return new ImageFont(strip, widthsPath);
}

bool FontLoader::FinishFont(Font* font, const std::vector<std::string>& tags)
{
    // Fonts other than image fonts need no finishing and pass.
    auto* imageFont = dynamic_cast<ImageFont*>(font);
    if (!imageFont)
        return true;
    // An image font whose shared data is missing or unloaded fails before any tag is added.
    if (!imageFont->mSharedData || !imageFont->mSharedData->mLoaded)
        return false;
    for (const std::string& tag : tags)
        imageFont->AddTag(tag);
    imageFont->Prepare();
    return true;
}

} // namespace FrameworkX
