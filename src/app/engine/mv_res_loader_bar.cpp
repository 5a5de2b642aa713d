/*
 * Adapts the title screen's bar for the stage loader by setting alphas after setup. Each index is
 * checked against the number of images, so a part without an image is skipped.
 */
#include "app/engine/mv_res_loader_bar.h"

void MvResLoaderBar::Setup(const std::vector<std::string>& ids, const XeVector2d& pos)
{
    SetupImages(ids, pos);
    if (kFrame < mAlphas.size())
        mAlphas[kFrame].SetCurrent(255);
}

void MvResLoaderBar::Show()
{
    mProgress = 0;
    if (kBar < mAlphas.size())
    {
        mAlphas[kBar].EndChange();
        mAlphas[kBar].SetCurrent(255);
    }
    if (kCaption < mAlphas.size())
        mAlphas[kCaption].SetupChange(0, 255, kCaptionFadeIn, XE_ANCM_LINEAR);
}
