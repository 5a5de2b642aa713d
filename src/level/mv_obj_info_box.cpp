/*
 * Runs a hover label. SetText sizes the box from its picture, font and text, places it above a
 * point and starts a delayed fade-in. Update walks the states on whole updates, Move steps the
 * alpha and the position by a fraction of an update, and Draw paints only from kShown through
 * kClosing. Close fades out from the current alpha, or ends at once when the label was never
 * visible.
 */
#include "level/mv_obj_info_box.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_box_services.h"

#include <algorithm>

namespace
{

constexpr int kShownPause = 5;

int Alpha255(float value)
{
    // Maps 0..1 to 0..255, rounded and clamped.
    return std::clamp(static_cast<int>(value * 255.0f + 0.5f), 0, 255);
}

// The word wrap cuts a word wider than its width; a label must not.
int WidestWord(FrameworkX::Font& font, const std::string& text)
{
    int widest = 0;
    size_t start = 0;
    while (start < text.size())
    {
        // Spaces and newlines split words; an empty run between two separators, as in a double
        // space, is skipped.
        size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            widest = std::max(widest, font.StringWidth(text.substr(start, end - start)));
        start = end + 1;
    }
    return widest;
}

} // namespace

void MvObjInfoBox::SetText(const std::string& text, const XeVector2d& pos)
{
    mState = kClosed;
    mSoundPlayed = false;
    mCounter = kDelay;
    mHoldTime = 30;
    mCloseTime = 20;
    mText = text;

    XeBoxServices& services = BoxServices(mGobj);
    FrameworkX::Image* image = services.BoxImage(mImageId);
    int w = image ? image->GetCelWidth() : 0;
    int h = image ? image->GetCelHeight() : 0;
    if (FrameworkX::Font* font = services.BoxFont(mFontId))
    {
        const int tw = font->StringWidth(text);
        // With a 200-pixel picture and 10-pixel margins, a text up to 180 wide keeps the picture's
        // size, one of 300 widens the box to 320 on one line, and one of 500 wraps in at least
        // 400.
        if (tw > w - 2 * mMarginX)
        {
            if (tw + 2 * mMarginX > 2 * w)
            {
                // Twice the picture's width, or wider where one word needs
                // it, so lines break at spaces only; the text wraps in the
                // same inner width it is drawn in.
                w = std::max(2 * w, WidestWord(*font, text) + 2 * mMarginX);
                // Capped at the screen width less two, only when the screen is wider than two
                // pixels.
                if (services.BoxScreenWidth() > 2)
                    w = std::min(w, services.BoxScreenWidth() - 2);
                FrameworkX::Graphics measure;
                measure.SetFont(font);
                h = measure.GetWordWrappedHeight(w - 2 * mMarginX, text, -1, nullptr) +
                    2 * mMarginY;
            }
            else
            {
                w = tw + 2 * mMarginX;
            }
        }
    }
    mWidth = w;
    mHeight = h;

    const int screenW = services.BoxScreenWidth();
    const int screenH = services.BoxScreenHeight();
    // Centred on pos.x with its bottom on pos.y, then pushed inside the screen, leaving a
    // one-pixel gap at the right and bottom; the right and bottom pushes come last.
    int x = static_cast<int>(pos.x - static_cast<float>(w) * 0.5f);
    int y = static_cast<int>(pos.y - static_cast<float>(h));
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (x + w >= screenW - 1)
        x = screenW - w - 1;
    if (y + h >= screenH - 1)
        y = screenH - h - 1;
    mPos.Reset();
    mPos.SetCurrentPosition(XeVector2d(static_cast<float>(x), static_cast<float>(y)));
    // The fade-in is set up over kDelay, the same count as the wait before the label is drawn.
    mAlpha.SetupChange(0.0f, 1.0f, mCounter, XE_ANCM_LINEAR);
    mState = kWaiting;
}

void MvObjInfoBox::Update()
{
    switch (mState)
    {
    case kWaiting:
        // After kDelay updates the label is shown, with the counter at zero.
        if (--mCounter == 0)
            mState = kShown;
        break;
    case kShown:
        if (!mSoundPlayed)
        {
            mSoundPlayed = true;
            // The sound plays once per SetText.
            BoxServices(mGobj).BoxPlaySfx("MvSFX_gen_InfoMouseOver");
        }
        // Entered with the counter run out, so this phase holds until the
        // label is closed.
        if (--mCounter == 0)
        {
            mCounter = kShownPause;
            mState = kShown2;
        }
        break;
    case kShown2:
        if (--mCounter == 0)
            mState = kShown3;
        break;
    case kClosing:
        if (--mCounter <= 0)
            mState = kDone;
        break;
    default:
        break;
    }
}

void MvObjInfoBox::Close()
{
    if (mState == kClosed || mState == kClosing || mState == kDone)
        return;
    const int alpha = static_cast<int>(mAlpha.GetVal() * 255.0f + 0.5f);
    // A label that is still waiting, or at alpha 0, ends at once with no fade.
    if (mState == kWaiting || alpha <= 0)
    {
        mAlpha.EndChange();
        mAlpha.SetCurrent(0.0f);
        mState = kDone;
        return;
    }
    // From kShown3 the full close time is used; otherwise the counter caps it, and in kShown that
    // counter is at or below zero, so the fade takes one update.
    int d = mState == kShown3 ? mCloseTime : std::min(mCloseTime, mCounter);
    d = std::max(d, 1);
    mCounter = d;
    mState = kClosing;
    mAlpha.SetupChange(static_cast<float>(std::min(alpha, 255)) / 255.0f, 0.0f, d, XE_ANCM_LINEAR);
}

void MvObjInfoBox::Move(float dt)
{
    // Nothing moves once the label is done.
    if (mState > kClosing)
        return;
    if (mAlpha.IsChanging())
        mAlpha.Change(dt);
    mAlpha.Update(dt);
    mPos.Move(dt);
    mPos.Update(dt);
}

void MvObjInfoBox::Draw(FrameworkX::Graphics* g)
{
    if (mState < kShown || mState > kClosing)
        return;
    XeBoxServices& services = BoxServices(mGobj);
    FrameworkX::Image* image = services.BoxImage(mImageId);
    if (!image)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    const bool fading = mState == kShown || mState == kClosing;
    // kShown2 and kShown3 draw at full alpha; kShown and kClosing use the fade.
    const int alpha = fading ? Alpha255(mAlpha.GetVal()) : 255;
    g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
    g->SetColorizeImages(fading);

    const XeVector2d pos = mPos.GetPos();
    const int x = static_cast<int>(pos.x);
    const int y = static_cast<int>(pos.y);
    const FrameworkX::Rect cel = image->GetCelRect(0);
    // A label of the picture's own size draws it plainly; any other size stretches cel 0 by
    // nine-slice.
    if (mWidth == image->GetCelWidth() && mHeight == image->GetCelHeight())
        g->DrawImage(image, x, y, cel);
    else
        g->DrawNineSlice(FrameworkX::Rect(x, y, mWidth, mHeight), cel, image);

    FrameworkX::Font* font = services.BoxFont(mFontId);
    if (!font)
        return;
    g->SetFont(font);
    g->SetColor(FrameworkX::Color(mTextColor.mRed, mTextColor.mGreen, mTextColor.mBlue, alpha));
    const int inner = mWidth - 2 * mMarginX;
    // An unchanged height means one line, centred in the inner width; otherwise the text wraps
    // from the top-left margins.
    if (mHeight == image->GetCelHeight())
    {
        const int tx = x + mMarginX + (inner - font->StringWidth(mText)) / 2;
        const int ty = y + (mHeight - font->GetHeight()) / 2 + font->GetAscent();
        g->DrawString(mText, tx, ty);
    }
    else
    {
        g->DrawStringWordWrapped(mText, x + mMarginX, y + mMarginY + font->GetAscent(), inner, -1,
                                 -1, nullptr);
    }
}
