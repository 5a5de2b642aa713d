// The wall safe's widget shell: the bolts' cross-fades and the object-bound
// panel's life cycle over the rules. Timed steps count fixed updates; the
// fades advance by drawn frames.

#include "puzzles/contraptions/mv_safe_slider.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace
{

struct Place
{
    float x, y;
};
// Bolts and buttons, relative to the panel's corner.
constexpr Place kBoltPlaces[MvSafeRules::kBoltCount] = {{111, 5}, {182, 5}, {262, 4},
                                                        {331, 3}, {409, 2}, {475, 4}};
// Button b (from 0) sits at kButtonPlaces[b] and gets id b + 1, the id ButtonCode takes.
constexpr Place kButtonPlaces[MvSafeRules::kButtonCount] = {
    {230, 227}, {283, 227}, {338, 227}, {389, 222}};

// A bolt's fade value as a drawing alpha.
int BoltAlpha(float f)
{
    // Example: 0.5 truncates to 127, and an overshoot past 1 clamps to 255.
    return std::clamp(static_cast<int>(f * 255.0f), 0, 255);
}

} // namespace

MvSafeSlider::MvSafeSlider(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                           const std::string& key, const std::string& bgImageId,
                           const std::string& closeImageId)
    : MvPuzzleWidget(std::move(host), key, bgImageId, closeImageId), mObject(object)
{
    // The cursor changes here as well as in OpenOver, so a slider built directly also gets the
    // pointer.
    mHost->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
}

MvSafeSlider* MvSafeSlider::OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                     const std::string& key)
{
    if (!host)
        throw std::runtime_error("AddSafeSliderWidget(): no level");
    // Nothing is made while a picture is missing.
    for (const char* id : {kBgImage, kCloseImage})
        host->PuzzleImage(id);
    // Bolt and button pictures are checked by the same names the panel draws with, so a missing
    // one throws while nothing is made.
    for (int bolt = 1; bolt <= MvSafeRules::kBoltCount; ++bolt)
        host->PuzzleImage(BoltImage(bolt));
    for (int button = 1; button <= MvSafeRules::kButtonCount; ++button)
        host->PuzzleImage(ButtonImage(button));

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    // The unique_ptr deletes the slider if sizing or Open throws; the level takes it over only at
    // AddChild.
    auto safe = std::make_unique<MvSafeSlider>(host, object, key, kBgImage, kCloseImage);
    safe->Resize(0, 0, level.mWidth, level.mHeight);
    // Open reads the level's size for the panel's place, so it can run before the slider joins the
    // level.
    safe->Open();
    MvSafeSlider* added = safe.release();
    level.AddChild(added);
    added->Invalidate();
    // The help comes last: if its dialog throws, the slider is already in the level.
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

std::string MvSafeSlider::BoltImage(int bolt)
{
    // Example: bolt 3 gives "s05_sc02_safe_sliders3".
    return "s05_sc02_safe_sliders" + std::to_string(bolt);
}

std::string MvSafeSlider::ButtonImage(int button)
{
    return "s05_sc02_safe_button" + std::to_string(button);
}

void MvSafeSlider::Open()
{
    // mCloseTime is set before anything can call BeginClosing.
    mCloseTime = kPanelCloseUpdates;
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    const FrameworkX::Widget& level = mHost->PuzzleLevel();
    // Centred both ways. Example: a 1024x768 level and a 600x300 panel give (212, 234).
    mPanelPos = XeVector2d((float(level.mWidth) - float(mPanelWidth)) * 0.5f,
                           (float(level.mHeight) - float(mPanelHeight)) * 0.5f);
    // BuildPanel needs mPanelPos and the panel's size, so it runs after them.
    BuildPanel();
    OpenPanel(kOpening, kPanelOpenUpdates);
    // The bolts fade in with the panel over the same 30 updates.
    FadeBolts(0, 1, kPanelOpenUpdates);
}

void MvSafeSlider::BuildPanel()
{
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The close button sits just below the panel, its right edge on the panel's right edge.
    CreateCloseButton(mPanelPos.x + float(mPanelWidth - close->GetCelWidth()),
                      mPanelPos.y + float(mPanelHeight));
    for (int b = 0; b < MvSafeRules::kButtonCount; ++b)
        AddPuzzleButton(ButtonImage(b + 1), b + 1, mPanelPos.x + kButtonPlaces[b].x,
                        mPanelPos.y + kButtonPlaces[b].y);
    // Fresh rules leave every bolt unset, so each bolt first draws cel 0.
    mRules = MvSafeRules();
    for (int b = 0; b < MvSafeRules::kBoltCount; ++b)
    {
        MvSafeBolt& bolt = mBolts[size_t(b)];
        bolt.mImageId = BoltImage(b + 1);
        bolt.mPos = XeVector2d(mPanelPos.x + kBoltPlaces[b].x, mPanelPos.y + kBoltPlaces[b].y);
        bolt.mFlipping = false;
        bolt.mFade.Reset();
    }
}

void MvSafeSlider::FadeBolts(float from, float to, int time)
{
    // Every bolt gets the same fade, whether it is flipping or not.
    for (MvSafeBolt& bolt : mBolts)
        bolt.mFade.SetupChange(from, to, std::max(1, time), XE_ANCM_LINEAR);
}

// --- Buttons ----------------------------------------------------------------------------

void MvSafeSlider::ButtonClicked(int id)
{
    // The buttons sleep outside play; a click that still arrives does nothing.
    if (mState != kPlaying)
        return;
    // On close the bolts stop cross-fading and all fade out with the panel over mCloseTime.
    if (id == kCloseButtonId)
    {
        BeginClosing(kClosing);
        for (MvSafeBolt& bolt : mBolts)
            bolt.mFlipping = false;
        FadeBolts(1, 0, mCloseTime);
        return;
    }
    // Ids outside 1..4 have code 0 and are ignored without a sound.
    if (MvSafeRules::ButtonCode(id) == 0)
        return;
    mHost->PuzzlePlaySfx(kPressSound);
    FlipBolts(id);
}

void MvSafeSlider::FlipBolts(int button)
{
    // kFlipping keeps clicks out, since ButtonClicked needs kPlaying, until the flip has run.
    mState = kFlipping;
    mTimer = kFlipUpdates;
    // Press flips the rules at once; the drawing then cross-fades each flipped bolt from its old
    // cel to its new one. Example: button 1 (134) flips bolts 4, 3, 1.
    for (int b : mRules.Press(button))
    {
        MvSafeBolt& bolt = mBolts[size_t(b - 1)];
        bolt.mFlipping = true;
        bolt.mFade.SetupChange(0, 1, kFlipUpdates, XE_ANCM_LINEAR);
    }
    SetButtonsDisabled(true);
}

void MvSafeSlider::CheckSolved()
{
    // Example: buttons 1, 3 and 4 flip bolt 3 three times and every other bolt once, so all six
    // end set.
    mSolved = mRules.AllSet();
    if (!mSolved)
    {
        // The next update wakes the buttons.
        mState = kOpening;
        mTimer = 1;
        return;
    }
    // Solving skips BeginClosing. The buttons are still disabled from FlipBolts, and the fade runs
    // kSolvedFadeUpdates instead of mCloseTime.
    mState = kClosing;
    mTimer = kSolvedFadeUpdates;
    StartFades(0, kSolvedFadeUpdates);
    FadeButtons(255, 0, kSolvedFadeUpdates);
    for (MvSafeBolt& bolt : mBolts)
        bolt.mFlipping = false;
    FadeBolts(1, 0, kSolvedFadeUpdates);
    mHost->PuzzlePlaySfx(kUnlockSound);
}

// --- Updates ----------------------------------------------------------------------------

void MvSafeSlider::Update()
{
    Widget::Update();
    // The three checks run in this order within one update. An opening that ends here enters
    // kPlaying, which no later check matches.
    if (mState == kOpening && CountDown())
    {
        SetButtonsDisabled(false);
        mState = kPlaying;
    }
    // kClosing comes from the close button or from solving; only solving has set mSolved.
    if (mState == kClosing && CountDown())
    {
        // The result is written once the fade out has run.
        if (mSolved)
            WriteResultTrue();
        FinishClosing(kGone);
    }
    if (mState == kFlipping && CountDown())
        CheckSolved();
}

void MvSafeSlider::UpdateF(float pScaleFactor)
{
    // The bolt fades step by drawn frames like the panel's; the base then steps the panel and
    // redraws.
    for (MvSafeBolt& bolt : mBolts)
    {
        bolt.mFade.Change(pScaleFactor);
        bolt.mFade.Update(pScaleFactor);
    }
    MvPuzzleWidget::UpdateF(pScaleFactor);
}

// --- Drawing ----------------------------------------------------------------------------

void MvSafeSlider::Draw(FrameworkX::Graphics* g)
{
    // Nothing is drawn before Open (kBuilt) or after the close (kGone).
    if (mState == kBuilt || mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    const int a = DrawBackdropAndPanel(g, kBackdropMax);
    if (a <= 0)
        return;
    for (size_t b = 0; b < mBolts.size(); ++b)
    {
        MvSafeBolt& bolt = mBolts[b];
        FrameworkX::Image* image = mHost->PuzzleImage(bolt.mImageId);
        const int x = static_cast<int>(bolt.mPos.x);
        const int y = static_cast<int>(bolt.mPos.y);
        // mSet already holds the new state during a flip; the cel index is the state, 1 for set.
        const int now = mRules.mSet[b] ? 1 : 0;
        const float f = bolt.mFade.GetVal();
        if (bolt.mFlipping)
        {
            // During a flip the old cel fades out as the new one fades in, and their alphas sum to
            // about 255.
            g->SetColor(FrameworkX::Color(255, 255, 255, BoltAlpha(1.0f - f)));
            g->DrawImage(image, x, y, image->GetCelRect(1 - now));
            // The flag is cleared while drawing once the fade has stopped, so later frames draw
            // only the current cel.
            if (!bolt.mFade.IsChanging())
                bolt.mFlipping = false;
        }
        // Outside a flip, f is the opening or closing fade, so the current cel fades with the
        // panel.
        g->SetColor(FrameworkX::Color(255, 255, 255, BoltAlpha(f)));
        g->DrawImage(image, x, y, image->GetCelRect(now));
    }
}
