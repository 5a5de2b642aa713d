/*
 * Holds one credits line, either text or an image, with its own alpha fade, and builds the list
 * from the services' numbered records. Each record's offset and height advance a running y, so an
 * entry's position is relative to the top of the list, and Draw adds the scroll origin.
 * StartCreditsFades starts an entry's fade-in when its top passes a line just inside the band's
 * bottom, and its fade-out from full alpha when the top passes a line just inside the band's top.
 * An entry that is already fading is left alone.
 */
#include "screens/mv_credits_entry.h"

#include "gamedata/xe_book_data.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "screens/mv_credits_services.h"

#include <exception>

using FrameworkX::Color;
using FrameworkX::Graphics;

void MvCreditsEntry::InitText(const Color& color, const std::string& text,
                              const std::string& fontId, FrameworkX::Font* font,
                              const XeVector2d& pos)
{
    mIsText = 1;
    mImageId.clear();
    mImage = nullptr;
    mFontId = fontId;
    mFont = font;
    mText = text;
    mColor = color;
    mPos = pos;
}

void MvCreditsEntry::InitImage(const std::string& imageId, FrameworkX::Image* image,
                               const XeVector2d& pos)
{
    mIsText = 0;
    mImageId = imageId;
    mImage = image;
    mFontId.clear();
    mFont = nullptr;
    mText.clear();
    mColor = Color();
    mPos = pos;
}

void MvCreditsEntry::StartFade(int from, int to, int time)
{
    mAlpha.Reset();
    mAlpha.SetupChange(float(from), float(to), time, XE_ANCM_LINEAR);
}

void MvCreditsEntry::Update(float dt)
{
    mAlpha.Update(dt);
    mAlpha.Change(dt);
}

int MvCreditsEntry::GetHeight() const
{
    if (mIsText)
        return mFont ? mFont->GetHeight() : 0;
    return mImage ? mImage->GetCelHeight() : 0;
}

void MvCreditsEntry::Draw(float originX, float originY, Graphics* g) const
{
    FrameworkX::GraphicsStateScope scope(g);
    // An entry that has not faded in yet, or has faded out, draws nothing.
    const int a = int(mAlpha.GetVal());
    if (a < 1)
        return;
    // Adding 0.5 before truncating rounds non-negative positions; for example, 10.6 becomes 11.
    const int x = int(originX + mPos.x + 0.5f);
    const int y = int(originY + mPos.y + 0.5f);
    // The change may overshoot 255 by a fraction; colours take no more.
    const int alpha = a < 255 ? a : 255;
    if (mIsText)
    {
        if (!mFont)
            return;
        Color color = mColor;
        // At full alpha the colour keeps its own alpha.
        if (a < 255)
            color.mAlpha = alpha;
        g->SetColor(color);
        g->SetFont(mFont);
        g->DrawString(mText, x, y + mFont->GetAscent());
        return;
    }
    if (!mImage)
        return;
    // Colorizing is only switched on while the image is partly faded.
    if (a < 255)
    {
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, alpha));
    }
    g->DrawImage(mImage, x, y, mImage->GetCelRect(0));
}

namespace
{

// The resource, or null when the services cannot find it; the log says why.
template <typename Lookup>
auto Find(MvCreditsServices& services, const std::string& id, Lookup lookup)
    -> decltype(lookup(id))
{
    // Any std::exception from the lookup becomes a null result, and the caller then skips the
    // record.
    try
    {
        return lookup(id);
    }
    catch (const std::exception& e)
    {
        services.CreditsLog("Credits: " + std::string(e.what()) + "; the line is left out\n");
        return nullptr;
    }
}

} // namespace

int BuildCreditsEntries(MvCreditsServices& services, const FrameworkX::Rect& band,
                        std::vector<MvCreditsEntry>& out)
{
    return BuildCreditsEntries(services, band, MvCreditsEntry::kHeaderColor,
                               MvCreditsEntry::kTextColor, out);
}

int BuildCreditsEntries(MvCreditsServices& services, const FrameworkX::Rect& band,
                        const Color& headerColor, const Color& textColor,
                        std::vector<MvCreditsEntry>& out)
{
    float y = 0;
    MvCreditsRecord record;
    // Records are read from 0 upward until the services return false.
    for (int n = 0; services.CreditsRecord(n, record); ++n)
    {
        // The offset is added before the record can be skipped, so a missing image or font still
        // leaves its gap.
        y += float(record.mOffY);
        MvCreditsEntry entry;
        switch (record.mKind)
        {
        case MvCreditsRecord::kImage:
        {
            FrameworkX::Image* image = Find(services, record.mImageId, [&](const std::string& id)
                                            { return services.CreditsImage(id); });
            if (!image)
                continue;
            // This centres the image in the band; for example, a band at x 0 that is 800 wide and
            // a 300-wide image give x 250.
            const float x = band.mX + (band.mWidth - image->GetCelWidth()) * 0.5f;
            entry.InitImage(record.mImageId, image, XeVector2d(x, y));
            y += float(image->GetCelHeight());
            break;
        }
        case MvCreditsRecord::kHeader:
        case MvCreditsRecord::kText:
        {
            const bool header = record.mKind == MvCreditsRecord::kHeader;
            const char* fontId = header ? MvCreditsEntry::kHeaderFont : MvCreditsEntry::kTextFont;
            FrameworkX::Font* font = Find(services, fontId, [&](const std::string& id)
                                          { return services.CreditsFont(id); });
            if (!font)
                continue;
            // Text is centred by its measured width in the same way.
            const float x = band.mX + (band.mWidth - font->StringWidth(record.mText)) * 0.5f;
            entry.InitText(header ? headerColor : textColor, record.mText, fontId, font,
                           XeVector2d(x, y));
            y += float(font->GetHeight());
            break;
        }
        default:
            // Unknown kinds add only their offset.
            continue;
        }
        out.push_back(std::move(entry));
    }
    // The total height is truncated to an int and is used as the scroll distance.
    return int(y);
}

void StartCreditsFades(std::vector<MvCreditsEntry>& entries, float originY,
                       const FrameworkX::Rect& band)
{
    const float fadeOutLine = float(band.mY + MvCreditsEntry::kFadeMargin);
    const float fadeInLine = float(band.mY + band.mHeight - MvCreditsEntry::kFadeMargin);
    for (MvCreditsEntry& entry : entries)
    {
        // Only entries that are not fading are checked, so a fade runs to its end before any new
        // one starts.
        if (entry.mAlpha.IsChanging())
            continue;
        const float top = originY + entry.mPos.y;
        const int alpha = int(entry.mAlpha.GetVal());
        // For example, with a band at y 100 that is 400 high and a margin M, the lines sit at
        // 100+M and 500-M. An entry whose top lies below 500-M is left untouched.
        if (top <= fadeOutLine)
        {
            if (alpha == 255)
                entry.StartFade(255, 0,
                                entry.GetHeight() > MvCreditsEntry::kTallHeight
                                    ? MvCreditsEntry::kTallFadeOutUpdates
                                    : MvCreditsEntry::kFadeOutUpdates);
        }
        else if (top <= fadeInLine && alpha == 0)
            entry.StartFade(0, 255, MvCreditsEntry::kFadeInUpdates);
    }
}
