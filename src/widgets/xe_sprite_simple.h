#pragma once
// An animated image with a position, scale, rotation and alpha, each driven
// by its own value animator: the title screen's elements are made of these.
// The owner steps the animators' timers and the animation time in its fixed
// update and calls Update from its fractional update with the dt passed
// there, so movement stays smooth at any frame rate.

#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"

namespace FrameworkX
{
class Graphics;
class Image;
} // namespace FrameworkX

class XeSimpleSprite
{
public:
    // The image must not be null (throws otherwise); it is not owned until
    // the owner says so with mOwnsImage.
    explicit XeSimpleSprite(FrameworkX::Image* pIptr);

    // Deletes the image when the sprite owns it.
    void ReleaseImage();
    // The integration steps of the mover and the three animators.
    void Update(float dt);
    // Centred on the mover's position: the animation cel for mAnimTime,
    // scaled, rotated and faded. Nothing at alpha or scale 0 or less.
    static void Draw(FrameworkX::Graphics* g, XeSimpleSprite& sprite);
    // Back to opaque over 80 ticks from wherever the alpha is; nothing when
    // already opaque.
    void FadeIn();
    // To transparent over pTime ticks (above 0, throws otherwise); nothing
    // when already transparent.
    void FadeOut(int pTime);

    FrameworkX::Image* mIptr;
    int mAnimTime = 0;
    bool mOwnsImage = false;
    XeAutoNumChgr mScale{1};
    XeAutoNumChgr mAlpha{255};
    XeAutoNumChgr mRotation{0}; // radians
    XeAutoMover mMover;

    static constexpr int kFadeInTime = 80;
};
