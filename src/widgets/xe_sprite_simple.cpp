#include "widgets/xe_sprite_simple.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_transform.h"

#include <stdexcept>
#include <string>

using FrameworkX::Graphics;

namespace
{

// Compiled-in check; thrown so that a script asking for an impossible fade
// gets a script error instead of ending the game.
void Check(bool ok, const char* expr)
{
    if (!ok)
        throw std::runtime_error(std::string("Assertion failed in xe_sprite_simple: ") + expr);
}

} // namespace

XeSimpleSprite::XeSimpleSprite(FrameworkX::Image* pIptr) : mIptr(pIptr)
{
    Check(pIptr != nullptr, "NULL != pIptr");
}

void XeSimpleSprite::ReleaseImage()
{
    if (!mOwnsImage)
        return;
    Check(mIptr != nullptr, "mIptr");
    delete mIptr;
    // Released once: a second call, or a draw after it, finds nothing.
    mIptr = nullptr;
    mOwnsImage = false;
}

void XeSimpleSprite::Update(float dt)
{
    mMover.Move(dt);
    mRotation.Change(dt);
    mScale.Change(dt);
    mAlpha.Change(dt);
}

void XeSimpleSprite::Draw(Graphics* g, XeSimpleSprite& sprite)
{
    if (!sprite.mIptr)
        return;
    FrameworkX::GraphicsStateScope state(g);
    // The alpha counts truncated: below 1 nothing is drawn, and an alpha
    // change that overshoots 255 is drawn opaque. Compared as a float first,
    // so that no value a script sets is out of range for the conversion.
    const float value = sprite.mAlpha.GetVal();
    const float scale = sprite.mScale.GetVal();
    if (!(value >= 1) || !(scale > 0))
        return;
    const int alpha = value >= 256 ? 255 : int(value);
    if (alpha < 255)
    {
        g->SetColorizeImages(true);
        g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
    }
    FrameworkX::Transform2D transform;
    transform.Scale(scale, scale);
    transform.RotateRad(sprite.mRotation.GetVal());
    const FrameworkX::Rect cel = sprite.mIptr->GetAnimCelRect(sprite.mAnimTime);
    const XeVector2d pos = sprite.mMover.GetPos();
    if (sprite.mMover.IsMoving())
        g->DrawImageTransformedF(sprite.mIptr, transform, cel, pos.x, pos.y);
    else
        g->DrawImageTransformed(sprite.mIptr, transform, cel, pos.x, pos.y);
}

void XeSimpleSprite::FadeIn()
{
    const float alpha = mAlpha.GetVal();
    if (alpha == 255)
        return;
    mAlpha.EndChange();
    mAlpha.SetupChange(alpha, 255, kFadeInTime, XE_ANCM_LINEAR);
}

void XeSimpleSprite::FadeOut(int pTime)
{
    Check(pTime > 0, "pTime > 0");
    const float alpha = mAlpha.GetVal();
    if (alpha <= 0)
        return;
    mAlpha.EndChange();
    mAlpha.SetupChange(alpha, 0, pTime, XE_ANCM_LINEAR);
}
