#pragma once
// One line of the credits roll as it is shown: a text in a font and colour,
// or a picture, at a position relative to the roll's origin, with its own
// fade. The end credits and the credits dialog build their lines from the
// data manager's credits records with BuildCreditsEntries.

#include "graphics/xe_color.h"
#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_numc.h"

#include <string>
#include <vector>

class MvCreditsServices;

namespace FrameworkX
{
class Font;
class Graphics;
class Image;
} // namespace FrameworkX

class MvCreditsEntry
{
public:
    static constexpr int kFadeInUpdates = 50;
    static constexpr int kFadeOutUpdates = 30;
    static constexpr int kTallFadeOutUpdates = 80;
    // Lines taller than this fade out slowly.
    static constexpr int kTallHeight = 100;
    // Fades start this far inside the band's edges.
    static constexpr int kFadeMargin = 20;

    // The fonts and colours of headers and text lines.
    static constexpr const char* kHeaderFont = "MV_FONT_DLG_HEADER";
    static constexpr const char* kTextFont = "MV_FONT_TEXT";
    static constexpr FrameworkX::Color kHeaderColor{234, 181, 89};
    static constexpr FrameworkX::Color kTextColor{220, 220, 220};

    // The font and picture are the ones the ids name, kept by the resources.
    void InitText(const FrameworkX::Color& color, const std::string& text,
                  const std::string& fontId, FrameworkX::Font* font, const XeVector2d& pos);
    void InitImage(const std::string& imageId, FrameworkX::Image* image, const XeVector2d& pos);

    // Restarts mAlpha as a straight change from `from` to `to` over time
    // updates.
    void StartFade(int from, int to, int time);
    void Update(float dt);
    // The picture's cel height, or the font's height for text.
    int GetHeight() const;
    void Draw(float originX, float originY, FrameworkX::Graphics* g) const;

    int mIsText = 0;
    std::string mImageId;
    std::string mFontId;
    std::string mText;
    FrameworkX::Color mColor;
    XeVector2d mPos;
    XeAutoNumChgr mAlpha{0};
    FrameworkX::Image* mImage = nullptr;
    FrameworkX::Font* mFont = nullptr;
};

// Appends the lines of the credits records, in table order, laid out one
// below the other and centred across band; returns the height of the whole
// list. A record of a kind other than picture, heading or text adds only its
// offset. So does a record whose picture or font cannot be found: the
// services' error goes to the log and the rest of the credits still show.
int BuildCreditsEntries(MvCreditsServices& services, const FrameworkX::Rect& band,
                        std::vector<MvCreditsEntry>& out);
// The same with the colours of headings and text lines given.
int BuildCreditsEntries(MvCreditsServices& services, const FrameworkX::Rect& band,
                        const FrameworkX::Color& headerColor, const FrameworkX::Color& textColor,
                        std::vector<MvCreditsEntry>& out);

// Starts the fades of the lines that are not fading, with the list's origin
// at originY: out at the top of band (slowly for tall pictures), in once
// past its bottom edge. A line that has reached the fade-out line never
// fades in again on its way out.
void StartCreditsFades(std::vector<MvCreditsEntry>& entries, float originY,
                       const FrameworkX::Rect& band);
