// The number lock's widget shell: the animated panel's life cycle and stage
// pictures over the rules, the clicks on the wheels and the drawing. Timed
// steps count fixed updates; the fades and the wheels' rolls advance by
// drawn frames.

#include "puzzles/contraptions/mv_numlock_puzzle.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_image_font.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace
{

// The overlay of a one-stage lock, from the panel's corner.
constexpr float kOverlayX = 143;
constexpr float kOverlayY = 132;

// Example: a stage count of 0 is logged and becomes 1 through MvNumlockRules::StageCount.
int StageCountLogged(MvPuzzleHost& host, int stageCount)
{
    if (stageCount < 1)
        host.PuzzleLog("MvNumlockPuzzle: a stage count of " + std::to_string(stageCount) +
                       " counts as 1");
    return MvNumlockRules::StageCount(stageCount);
}

// The rules report a code outside 0..999 through the warning string; a non-empty warning is sent
// to the host's log.
MvNumlockRules RulesLogged(MvPuzzleHost& host, int code, bool enabled)
{
    std::string warning;
    MvNumlockRules rules(code, enabled, &warning);
    if (!warning.empty())
        host.PuzzleLog(warning);
    return rules;
}

} // namespace

// The base class is constructed first and takes the host, so mHost is already set when the logging
// helpers in the member initialisers use it.
MvNumlockPuzzle::MvNumlockPuzzle(std::shared_ptr<MvPuzzleHost> host, const std::string& prefix,
                                 const std::string& closeImageId, const std::string& fontId,
                                 const std::string& key, int stageCount, int code, bool enabled)
    : MvPuzzleWidget(std::move(host), key, std::string(), closeImageId), mStagePrefix(prefix),
      mFontId(fontId), mStageCount(StageCountLogged(*mHost, stageCount)),
      mRules(RulesLogged(*mHost, code, enabled))
{
    // 30 updates: Open uses it as the timer and Close as the animator's closing time.
    mCloseTime = kFadeUpdates;
    mSingleStage = mStageCount == 1;
    // The wheel area is relative to the panel's corner. For one stage, three 60-pixel wheels in
    // 264 pixels leave (264 - 180) / 2 = 42 pixels between wheels; for several stages, three
    // 22-pixel wheels in 108 leave 21.
    if (mSingleStage)
    {
        mWheelArea = FrameworkX::Rect(174, 172, 264, 63);
        mWheelWidth = 60;
        mWheelHeight = 63;
        mWheelFontId = kSingleFont;
    }
    else
    {
        mWheelArea = FrameworkX::Rect(198, 131, 108, 46);
        mWheelWidth = 22;
        mWheelHeight = 42;
        mWheelFontId = kStagesFont;
    }
    // The font is looked up only so that a missing one surfaces while the lock is being built; the
    // result is not kept.
    mHost->PuzzleFont(mFontId);
    // Made at the origin; Layout gives it its real place, and Open shows and enables it.
    CreateCloseButton(0, 0);
    mCloseButton->SetVisible(false);
}

MvNumlockPuzzle* MvNumlockPuzzle::OpenOver(std::shared_ptr<MvPuzzleHost> host,
                                           const std::string& prefix, int stageCount,
                                           const std::string& key, int code, bool enabled)
{
    // A null host throws before any lookup.
    if (!host)
        throw std::runtime_error("AddNumberLockWidget(): no level");
    // Nothing is made while a picture or font is missing.
    const int stages = MvNumlockRules::StageCount(stageCount);
    for (int stage = 0; stage < stages; ++stage)
        host->PuzzleImage(prefix + std::to_string(stage));
    host->PuzzleImage(kCloseImage);
    if (stages == 1)
        host->PuzzleImage(kOverlayImage);
    host->PuzzleFont(kTextFont);
    host->PuzzleFont(stages == 1 ? kSingleFont : kStagesFont);

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    // If the constructor throws, the unique_ptr frees the lock before anything is attached to the
    // level.
    auto lock = std::make_unique<MvNumlockPuzzle>(host, prefix, kCloseImage, kTextFont, key,
                                                  stageCount, code, enabled);
    lock->Resize(0, 0, level.mWidth, level.mHeight);
    MvNumlockPuzzle* added = lock.release();
    // After release the level holds the raw pointer it was given by AddChild.
    level.AddChild(added);
    // The order matters: Resize sets the size that Layout centres in, Layout sets up the animator
    // whose panel position CreateWheels reads, and Open starts from that setup.
    added->Layout();
    added->CreateWheels();
    added->Open();
    added->Invalidate();
    // Shown once per profile, keyed by kHelpKey.
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

std::string MvNumlockPuzzle::StageImage(int stage) const
{
    return mStagePrefix + std::to_string(stage);
}

void MvNumlockPuzzle::Layout()
{
    // Uses the current stage's picture, which is stage 0 when the lock opens; the panel takes that
    // picture's cel size.
    const std::string first = StageImage(mStage);
    FrameworkX::Image* picture = mHost->PuzzleImage(first);
    mPanelWidth = picture->GetCelWidth();
    mPanelHeight = picture->GetCelHeight();
    const int x = (mWidth - mPanelWidth) / 2;
    // Example: level 800 x 600 and panel 400 x 300 give (200, 150) for one stage; with several
    // stages y = 600 - 300 - 78 = 222.
    const int y = mSingleStage ? (mHeight - mPanelHeight) / 2 : mHeight - mPanelHeight - kBottomGap;
    mPanelPos = XeVector2d(float(x), float(y));
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The close button is right-aligned 3 pixels inside the panel's right edge and sits just below
    // the panel.
    mCloseButton->Resize(x + mPanelWidth - close->GetCelWidth() - 3, y + mPanelHeight,
                         close->GetCelWidth(), close->GetCelHeight());
    mAnimator.Setup(first, mPanelPos, mWidth, mHeight);
}

void MvNumlockPuzzle::CreateWheels()
{
    const XeVector2d corner = mAnimator.mPanelMover.GetPos();
    // Wheel rectangles are fixed at these level coordinates: the panel's corner at this moment
    // plus the wheel area.
    const FrameworkX::Rect area(static_cast<int>(corner.x) + mWheelArea.mX,
                                static_cast<int>(corner.y) + mWheelArea.mY, mWheelArea.mWidth,
                                mWheelArea.mHeight);
    MvPuzzleHost* host = mHost.get();
    // The lambda captures the raw host pointer and is called while CreateWheels runs.
    mRules.CreateWheels(area, mWheelWidth, mWheelHeight, [host]() { return host->PuzzleRand(); });
}

void MvNumlockPuzzle::Open()
{
    mState = kOpening;
    mTimer = mCloseTime;
    mAnimator.StartOpen(kFadeUpdates);
    mCloseButton->SetVisible(true);
    mCloseButton->SetDisabled(false);
    // The close button fades in over the same 30 updates as the panel.
    mCloseButton->StartAlphaFade(0, 255, kFadeUpdates);
}

void MvNumlockPuzzle::Close()
{
    // Any state from kClosing on returns early, so a second close, or a close after the lock is
    // gone, does nothing.
    if (mState >= kClosing)
        return;
    KeepCloseLookWhenDisabled();
    BeginClosing(kClosing);
    mAnimator.StartClose(mCloseTime);
}

void MvNumlockPuzzle::ButtonClicked(int id)
{
    if (id == kCloseButtonId)
        Close();
}

void MvNumlockPuzzle::MouseDown(int x, int y, int clickCount)
{
    // Click returns the index of the wheel it turned, or -1; the turning sound plays only when a
    // wheel actually turned.
    if (mRules.Click(x, y, clickCount) >= 0)
        mHost->PuzzlePlaySfx(kTurnSound);
}

void MvNumlockPuzzle::Update()
{
    // The base update runs first. In kBuilt and kGone the animator is not advanced and no state
    // changes.
    Widget::Update();
    if (mState == kBuilt || mState == kGone)
        return;
    mAnimator.Update();
    switch (mState)
    {
    case kOpening:
        if (mAnimator.IsOpen())
            mState = kPlaying;
        break;
    case kPlaying:
        // A disabled lock never reports solved, so it stays in kPlaying until closed.
        if (mRules.CheckSolved())
        {
            mSolved = true;
            mState = kNextPicture;
            mHost->PuzzlePlaySfx(kUnlockSound);
        }
        break;
    case kNextPicture:
        // Example with 3 stages: solved at stage 0, stage 1 then stage 2 are cross-faded in over
        // 60 / 3 = 20 updates each, then the lock closes. A one-stage lock closes at once.
        if (mStage >= mStageCount - 1)
            Close();
        else
        {
            ++mStage;
            mAnimator.ChangeImage(StageImage(mStage), MvNumlockRules::ChangeTime(mStageCount));
            mState = kChangingPicture;
        }
        break;
    case kChangingPicture:
        // Waits for the animator to report the cross-fade done, then goes back to test for another
        // stage.
        if (mAnimator.mAnimState == MvPanelAnimator::kChanged)
            mState = kNextPicture;
        break;
    case kClosing:
        if (mAnimator.IsClosed())
        {
            // Only a solved lock writes its result; closing with the button first writes nothing.
            if (mSolved)
                WriteResultTrue();
            FinishClosing(kGone);
        }
        break;
    default:
        break;
    }
}

void MvNumlockPuzzle::UpdateF(float pScaleFactor)
{
    // Per drawn frame, scaled by pScaleFactor: the wheel rolls and panel motion advance here, not
    // in Update.
    mRules.Step(pScaleFactor);
    mAnimator.Move(pScaleFactor);
    MvPuzzleWidget::UpdateF(pScaleFactor);
}

// --- Drawing ---------------------------------------------------------------------------------

double MvNumlockPuzzle::WheelFitScale(FrameworkX::Font* font, int w, int h)
{
    // With no font, no scaling is asked for.
    if (!font)
        return 1.0;
    int widest = 0;
    for (char d = '0'; d <= '9'; ++d)
        widest = std::max(widest, font->StringWidth(std::string(1, d)));
    // The glyph height less its ascent padding is compared with the window height. Example: w = 22
    // leaves 22 - 6 = 16 pixels, so a widest digit of 20 gives 0.8; if the height fits, 0.8 is
    // returned.
    const int tall = font->GetHeight() - font->GetAscentPadding();
    double scale = 1.0;
    if (widest > 0 && widest > w - 2 * kDigitPad)
        scale = std::min(scale, double(std::max(1, w - 2 * kDigitPad)) / double(widest));
    if (tall > 0 && tall > h - 2 * kDigitPad)
        scale = std::min(scale, double(std::max(1, h - 2 * kDigitPad)) / double(tall));
    return scale;
}

std::unique_ptr<FrameworkX::Font> MvNumlockPuzzle::FittedWheelFont(FrameworkX::Font* font, int w,
                                                                   int h)
{
    auto* image = dynamic_cast<FrameworkX::ImageFont*>(font);
    // Only image fonts can be cloned and rescaled; any other font is used as it is.
    if (!image)
        return nullptr;
    double scale = WheelFitScale(font, w, h);
    if (scale >= 1.0)
        return nullptr;
    std::unique_ptr<FrameworkX::ImageFont> fitted(
        static_cast<FrameworkX::ImageFont*>(image->Clone()));
    // Glyph sizes round at each scale: step down until the digits fit.
    for (int round = 0; round < 20 && scale > 0.1; ++round)
    {
        fitted->SetScale(image->mSizeScale * scale);
        if (WheelFitScale(fitted.get(), w, h) >= 1.0)
            break;
        scale *= 0.95;
    }
    return fitted;
}

FrameworkX::Font* MvNumlockPuzzle::WheelFont()
{
    FrameworkX::Font* font = mHost->PuzzleFont(mWheelFontId);
    // Cached by font pointer: the fit is redone only when the host hands back a different font
    // object.
    if (font != mFittedFrom)
    {
        mFittedFrom = font;
        mFittedWheelFont = FittedWheelFont(font, mWheelWidth, mWheelHeight);
    }
    return mFittedWheelFont ? mFittedWheelFont.get() : font;
}

void MvNumlockPuzzle::Draw(FrameworkX::Graphics* g)
{
    if (mState == kBuilt || mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    mAnimator.Draw(g, *mHost);
    // The panel fade from 0..1 becomes an alpha of 0..255. The wheels and the overlay are drawn in
    // white at that alpha, so they fade with the panel.
    const int a = std::clamp(static_cast<int>(mAnimator.mPanelFade.GetVal() * 255), 0, 255);
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, a));
    for (const MvNumlockWheel& wheel : mRules.Wheels())
        DrawWheel(g, wheel);
    if (mSingleStage)
    {
        const XeVector2d corner = mAnimator.mPanelMover.GetPos();
        FrameworkX::Image* overlay = mHost->PuzzleImage(kOverlayImage);
        // Adding 0.5 before truncating rounds positive coordinates to the nearest pixel.
        g->DrawImage(overlay, static_cast<int>(corner.x + kOverlayX + 0.5f),
                     static_cast<int>(corner.y + kOverlayY + 0.5f), overlay->GetCelRect(0));
    }
}

void MvNumlockPuzzle::DrawWheel(FrameworkX::Graphics* g, const MvNumlockWheel& wheel)
{
    FrameworkX::GraphicsStateScope scope(g);
    const FrameworkX::Rect& r = wheel.mRect;
    // Clipping to the wheel's window hides the part of a rolling digit that lies outside it.
    g->ClipRect(r.mX, r.mY, r.mWidth, r.mHeight);
    FrameworkX::Font* font = WheelFont();
    g->SetFont(font);
    const XeVector2d pos = wheel.mPosition.GetPos();
    auto digit = [&](int d, float top)
    {
        const std::string text = std::to_string(d);
        // Centred across the window, offset by the wheel's current position. The vertical offset
        // turns the glyph's top into the baseline DrawString expects.
        const int x = static_cast<int>(float(r.mWidth - font->StringWidth(text)) * 0.5f + pos.x);
        const int y = static_cast<int>(float(r.mHeight - font->GetHeight()) * 0.5f + top) +
                      font->GetAscent() - font->GetAscentPadding();
        g->DrawString(text, x, y);
    };
    // While it rolls, the digit before stands one wheel height above the new one.
    if (wheel.IsMoving())
        digit(wheel.mDigit == 0 ? 9 : wheel.mDigit - 1, pos.y - float(r.mHeight));
    digit(wheel.mDigit, pos.y);
}
