#pragma once
// The loading bars of the title screen and the stage loader: a frame, the
// bar itself drawn as wide as the loading progress, and a caption, each
// image with an alpha animator of its own. The animators run on the smooth
// steps (UpdateF with the displayed frame's dt), so a change over 30 lasts
// about 30 updates at any frame rate.
//
// XeLoadingBar holds what both bars share; XeTscrLoadingBar is the title
// screen's, which fades everything in and out; the stage loader's variant is
// MvResLoaderBar.

#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_numc.h"

#include <string>
#include <vector>

namespace FrameworkX
{
class Graphics;
class Image;
} // namespace FrameworkX

class XeLoadingBar
{
public:
    static constexpr int kFrame = 0;
    static constexpr int kBar = 1;
    static constexpr int kCaption = 2;
    static constexpr int kFadeTime = 30;

    // For each id its image (XeImageWrap's error for a missing one), an
    // alpha animator at 0 and the position; then every image but the bar is
    // centred on the bar.
    void SetupImages(const std::vector<std::string>& ids, const XeVector2d& pos);
    // The animators' smooth steps and timers.
    void UpdateF(float dt);
    // The caption fades out from where it is (nothing when it is at 0).
    void HideText();
    // The frame, the bar narrowed to the progress while below 1, then the
    // rest, each at its own alpha. Throws for a null context.
    void Draw(FrameworkX::Graphics* pG);

    double mProgress = 0;
    std::vector<XeAutoNumChgr> mAlphas;
    std::vector<FrameworkX::Image*> mImages;
    std::vector<XeVector2d> mPositions;

protected:
    // Linear change of one animator from its truncated value to 0.
    void FadeOut(size_t index);
};

class XeTscrLoadingBar : public XeLoadingBar
{
public:
    // Needs at least two ids (the frame and the bar).
    void Setup(const std::vector<std::string>& pImgVec, const XeVector2d& pos);
    // Frame and bar fade in.
    void Show();
    // Progress back to 0; the caption fades in.
    void ShowText();
    // Every image fades out from where it is.
    void HideAll();
};
