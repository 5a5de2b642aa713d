#pragma once
// Builds the fonts of the resource manifest: system fonts, image fonts from
// font descriptor files and image fonts from a glyph strip with a widths
// file. The application hands one to its resource manager (SetFontHost).

#include "resources/xe_resource_manager.h"

namespace FrameworkX
{

class FontLoader : public ResourceFontHost
{
public:
    // Images of image fonts are made on the host (null: the selected one).
    explicit FontLoader(ImageRegistryHost* host = nullptr) : mHost(host) {}

    // Null when no font file can be opened for the face.
    Font* CreateSystemFont(const std::string& face, int pointSize, bool bold, bool italic,
                           bool underline, bool shadow) override;
    Font* LoadImageFont(const std::string& descriptorPath) override;
    Font* CreateStripFont(Image* strip, const std::string& widthsPath) override;
    bool FinishFont(Font* font, const std::vector<std::string>& tags) override;

private:
    ImageRegistryHost* mHost;
};

} // namespace FrameworkX
