// The animated panels' fades and cross-fade, counted in fixed updates and
// integrated by drawn frames.

#include "puzzles/contraptions/mv_panel_animator.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "puzzles/contraptions/mv_puzzle_host.h"

#include <algorithm>

namespace
{

// Sets a linear change over frames updates and restores the default overshoot scale, so each fade
// starts the same way.
void StartLinear(XeAutoNumChgr& fade, float from, float to, int frames)
{
    fade.SetupChange(from, to, frames, XE_ANCM_LINEAR);
    fade.SetOverShootScale(XeAutoNumChgr::kDefaultOverShoot);
}

} // namespace

MvPanelAnimator::MvPanelAnimator()
{
    for (XeAutoNumChgr* fade : {&mPanelFade, &mBackdropFade, &mNextFade})
    {
        fade->SetChangeMode(XE_ANCM_LINEAR);
        fade->SetOverShootScale(XeAutoNumChgr::kDefaultOverShoot);
    }
    mPanelMover.SetMovementMode(XE_AMM_LINEAR);
    mPanelMover.SetOverShootScale(XeAutoMover::kDefaultOverShoot);
}

void MvPanelAnimator::Setup(const std::string& imageId, const XeVector2d& pos, int width,
                            int height)
{
    mImageId = imageId;
    // Only idle is promoted, so a Setup arriving mid-animation moves the panel but leaves the
    // running state alone; once set up, Draw stops returning early, with both alphas still 0 until
    // StartOpen.
    if (mAnimState == kIdle)
        mAnimState = kSetUp;
    mPanelMover.SetCurrentPosition(pos);
    mPanelMover.SetTarget(pos);
    mAreaWidth = width;
    mAreaHeight = height;
}

void MvPanelAnimator::StartOpen(int frames)
{
    mAnimState = kOpening;
    // The timer is at least 1, so Update reaches kOpen on the frames-th call: frames 25 opens on
    // the 25th update, frames 0 on the first.
    mAnimTimer = std::max(1, frames);
    StartLinear(mPanelFade, 0, 1, mAnimTimer);
    StartLinear(mBackdropFade, 0, 1, mAnimTimer);
}

void MvPanelAnimator::StartClose(int frames)
{
    mAnimState = kClosing;
    mAnimTimer = std::max(1, frames);
    // Fading from the values already reached makes a close during the opening fade down from where
    // it is, with no jump to full first.
    StartLinear(mPanelFade, mPanelFade.GetVal(), 0, mAnimTimer);
    StartLinear(mBackdropFade, mBackdropFade.GetVal(), 0, mAnimTimer);
}

void MvPanelAnimator::ChangeImage(const std::string& imageId, int frames)
{
    mNextImageId = imageId;
    mAnimState = kChanging;
    mAnimTimer = std::max(1, frames);
    StartLinear(mNextFade, 0, 1, mAnimTimer);
}

void MvPanelAnimator::Update()
{
    // The fades and the mover step once per call in every state; only the timer below depends on
    // the state.
    for (XeAutoNumChgr* fade : {&mPanelFade, &mBackdropFade, &mNextFade})
        fade->Update(1);
    mPanelMover.Update(1);
    switch (mAnimState)
    {
    case kOpening:
        if (--mAnimTimer <= 0)
            mAnimState = kOpen;
        break;
    case kChanging:
        if (--mAnimTimer <= 0)
        {
            // The new picture becomes current only here; until then Draw cross-fades the old one
            // and the new one.
            mImageId = mNextImageId;
            mAnimState = kChanged;
        }
        break;
    case kClosing:
        if (--mAnimTimer <= 0)
            mAnimState = kClosed;
        break;
    default:
        break;
    }
}

void MvPanelAnimator::Move(float t)
{
    for (XeAutoNumChgr* fade : {&mPanelFade, &mBackdropFade, &mNextFade})
        if (fade->IsChanging())
            fade->Change(t);
    mPanelMover.Move(t);
}

int MvPanelAnimator::BackdropAlpha() const
{
    // Rounded and clamped, so an overshooting fade stays in 0..196: a value of 0.5 gives 98.5,
    // drawn as 98.
    const int b = static_cast<int>(mBackdropFade.GetVal() * float(kBackdropMax) + 0.5f);
    return std::clamp(b, 0, kBackdropMax);
}

int MvPanelAnimator::PanelAlpha() const
{
    const int p = static_cast<int>(mPanelFade.GetVal() * 255.0f + 0.5f);
    return std::clamp(p, 0, 255);
}

void MvPanelAnimator::Draw(FrameworkX::Graphics* g, MvPuzzleHost& host)
{
    if (mAnimState == kIdle)
        return;
    if (const int b = BackdropAlpha(); b > 0)
    {
        FrameworkX::GraphicsStateScope scope(g);
        g->SetColor(FrameworkX::Color(0, 0, 0, b));
        g->FillRect(0, 0, mAreaWidth, mAreaHeight);
    }
    const int p = PanelAlpha();
    // A fully transparent panel draws nothing over the backdrop, as at the very start of an
    // opening.
    if (p <= 0)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    const XeVector2d pos = mPanelMover.GetPos();
    const int x = static_cast<int>(pos.x + 0.5f);
    const int y = static_cast<int>(pos.y + 0.5f);
    FrameworkX::Image* picture = host.PuzzleImage(mImageId);
    // The old picture is drawn at the panel's alpha and the new one over it at that alpha times
    // mNextFade: p 255 with the fade at 0.5 gives the new picture 127.
    if (mAnimState == kChanging)
    {
        const float f = std::clamp(mNextFade.GetVal(), 0.0f, 1.0f);
        const int n = static_cast<int>(float(p) * f);
        FrameworkX::Image* next = host.PuzzleImage(mNextImageId);
        g->SetColorizeImages(true);
        g->SetColor(FrameworkX::Color(255, 255, 255, p));
        g->DrawImage(picture, x, y, picture->GetCelRect(0));
        g->SetColor(FrameworkX::Color(255, 255, 255, n));
        g->DrawImage(next, x, y, next->GetCelRect(0));
        return;
    }
    // A fully opaque picture is drawn without colorizing.
    if (p < 255)
    {
        g->SetColorizeImages(true);
        g->SetColor(FrameworkX::Color(255, 255, 255, p));
    }
    g->DrawImage(picture, x, y, picture->GetCelRect(0));
}
