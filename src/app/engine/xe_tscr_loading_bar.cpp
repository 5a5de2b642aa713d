/*
 * Builds, animates and draws the title loading bar: SetupImages loads each image with an alpha
 * animator at 0 and a position centred on the bar, Show, ShowText, HideText and HideAll start
 * linear fades on those animators, UpdateF advances them, and Draw paints each image at its
 * animator's alpha with the bar clipped to mProgress. The constants kFrame, kBar and kCaption
 * index the three parallel vectors.
 */
#include "app/engine/xe_tscr_loading_bar.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "widgets/xe_image_wrap.h"

#include <stdexcept>
#include <string>

namespace
{

void Check(bool ok, const char* expr)
{
    if (!ok)
        throw std::runtime_error(std::string("Assertion failed in xe_tscr_loading_bar: ") + expr);
}

// Truncated, and kept a colour component.
int AlphaOf(const XeAutoNumChgr& animator)
{
    const float value = animator.GetVal();
    // Written this way NaN gives 0 along with negatives; 254.9 gives 254.
    if (!(value > 0))
        return 0;
    return value >= 255 ? 255 : int(value);
}

void FadeIn(XeAutoNumChgr& animator)
{
    animator.SetupChange(0, 255, XeLoadingBar::kFadeTime, XE_ANCM_LINEAR);
}

} // namespace

void XeLoadingBar::SetupImages(const std::vector<std::string>& ids, const XeVector2d& pos)
{
    for (const std::string& id : ids)
    {
        mImages.push_back(XeImageWrap(id).GetImage());
        mAlphas.emplace_back(0.0f);
        mPositions.push_back(pos);
    }
    // With a single id there is no bar to centre on, so the position stays as given.
    if (mImages.size() <= kBar)
        return;
    const int barWidth = mImages[kBar]->GetCelWidth();
    const int barHeight = mImages[kBar]->GetCelHeight();
    for (size_t i = 0; i < mImages.size(); ++i)
    {
        if (i == kBar)
            continue;
        // A 420-wide frame around a 400-wide bar moves 10 to the left; integer halving makes a
        // 421-wide one move 10 as well.
        mPositions[i].x -= float((mImages[i]->GetCelWidth() - barWidth) / 2);
        mPositions[i].y -= float((mImages[i]->GetCelHeight() - barHeight) / 2);
    }
}

void XeLoadingBar::UpdateF(float dt)
{
    for (XeAutoNumChgr& alpha : mAlphas)
    {
        alpha.Change(dt);
        alpha.Update(dt);
    }
}

void XeLoadingBar::FadeOut(size_t index)
{
    if (index >= mAlphas.size())
        return;
    // Truncated: an animator at 0.6 gives 0 and is left alone.
    const int from = int(mAlphas[index].GetVal());
    if (from != 0)
        mAlphas[index].SetupChange(float(from), 0, kFadeTime, XE_ANCM_LINEAR);
}

void XeLoadingBar::HideText()
{
    FadeOut(kCaption);
}

void XeLoadingBar::Draw(FrameworkX::Graphics* pG)
{
    Check(pG != nullptr, "pG");
    FrameworkX::GraphicsStateScope state(pG);
    pG->SetColorizeImages(true);
    for (size_t i = 0; i < mImages.size(); ++i)
    {
        pG->SetColor(FrameworkX::Color(255, 255, 255, AlphaOf(mAlphas[i])));
        const XeVector2d& pos = mPositions[i];
        if (i == kFrame)
        {
            pG->DrawImage(mImages[i], int(pos.x + 0.5f), int(pos.y + 0.5f));
        }
        else if (i == kBar)
        {
            FrameworkX::Rect src = mImages[i]->GetCelRect(0);
            // Progress 0.5 on a 400-wide cel draws 200 pixels; at 1 or above the whole cel is
            // drawn, below 0 none of it.
            if (mProgress < 1.0)
                src.mWidth = int(src.mWidth * (mProgress > 0 ? mProgress : 0.0));
            pG->DrawImage(mImages[i], int(pos.x), int(pos.y), src);
        }
        else
        {
            pG->DrawImage(mImages[i], int(pos.x), int(pos.y));
        }
    }
}

void XeTscrLoadingBar::Setup(const std::vector<std::string>& pImgVec, const XeVector2d& pos)
{
    // Fewer than two ids throws std::runtime_error before any image is loaded.
    Check(pImgVec.size() > 1, "pImgVec.size() > 1");
    SetupImages(pImgVec, pos);
}

void XeTscrLoadingBar::Show()
{
    for (size_t i : {size_t(kFrame), size_t(kBar)})
        if (i < mAlphas.size())
            FadeIn(mAlphas[i]);
}

void XeTscrLoadingBar::ShowText()
{
    mProgress = 0;
    if (kCaption < mAlphas.size())
        FadeIn(mAlphas[kCaption]);
}

void XeTscrLoadingBar::HideAll()
{
    for (size_t i = 0; i < mAlphas.size(); ++i)
        FadeOut(i);
}
