// The shared members and steps of the puzzle widgets. Every timed step
// counts fixed updates; the fades step by drawn frames in UpdateF.

#include "puzzles/contraptions/mv_puzzle_widget.h"

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_memory_image.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <stdexcept>

MvPuzzleWidget::MvPuzzleWidget(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                               const std::string& bgImageId, const std::string& closeImageId)
    : mHost(std::move(host)), mKey(key), mBgImageId(bgImageId), mCloseImageId(closeImageId)
{
    if (!mHost)
        throw std::runtime_error("MvPuzzleWidget: no puzzle host");
    mPanelAlpha.SetOverShootScale(XeAutoNumChgr::kDefaultOverShoot);
    mBackdropAlpha.SetOverShootScale(XeAutoNumChgr::kDefaultOverShoot);
}

MvPuzzleWidget::~MvPuzzleWidget()
{
    // mHost is still a live member in this body, so the host can close each listened dialog before
    // the children go.
    for (int id : mListenedDialogs)
        mHost->PuzzleCloseDialog(id);
    RemoveAllChildren(true, false);
}

// --- Buttons --------------------------------------------------------------------------------

XeWidgetButton* MvPuzzleWidget::MakeButton(const std::string& imageId, int id, float x, float y)
{
    FrameworkX::Image* image = mHost->PuzzleImage(imageId);
    auto* button = new XeWidgetButton(image, id, this);
    // The cel's size, not the whole picture's, gives the button's bounds, so a picture holding
    // several cels sizes the button to one of them.
    button->Resize(static_cast<int>(x), static_cast<int>(y), image->GetCelWidth(),
                   image->GetCelHeight());
    // Every new button starts disabled until SetButtonsDisabled(false) or the puzzle enables it.
    button->SetDisabled(true);
    AddChild(button);
    return button;
}

XeWidgetButton* MvPuzzleWidget::CreateCloseButton(float x, float y, int id)
{
    // The new button is made first, so a missing picture throws while the old close button is
    // still in place.
    XeWidgetButton* button = MakeButton(mCloseImageId, id, x, y);
    if (mCloseButton)
    {
        // The old button's fade offset is dropped so no entry stays keyed by a deleted pointer; a
        // later button at the same address would otherwise inherit it.
        mFadeOffsets.erase(std::remove_if(mFadeOffsets.begin(), mFadeOffsets.end(),
                                          [&](const auto& e) { return e.first == mCloseButton; }),
                           mFadeOffsets.end());
        // The button leaves the children before it is deleted, so the tree keeps no pointer to it.
        RemoveChild(mCloseButton);
        delete mCloseButton;
    }
    mCloseButton = button;
    return button;
}

XeWidgetButton* MvPuzzleWidget::AddPuzzleButton(const std::string& imageId, int id, float x,
                                                float y)
{
    XeWidgetButton* button = MakeButton(imageId, id, x, y);
    // mButtons is what SetButtonsDisabled and FadeButtons walk; the close button is kept apart in
    // mCloseButton.
    mButtons.push_back(button);
    return button;
}

void MvPuzzleWidget::TakeAsChild(FrameworkX::Widget* widget)
{
    if (widget->mParent == this)
        return;
    // A widget under another parent leaves it first, so it never has two parents.
    if (widget->mParent)
        widget->mParent->RemoveChild(widget);
    AddChild(widget);
}

void MvPuzzleWidget::AdoptButton(XeWidgetButton* button, Follow follow)
{
    if (!button)
        return;
    TakeAsChild(button);
    // A second adoption of the same button appends nothing; only its Follow can change.
    if (std::find(mButtons.begin(), mButtons.end(), button) == mButtons.end())
        mButtons.push_back(button);
    // Follow sets membership of mCloseOnlyButtons: kClose adds the button if absent and kAll
    // removes it if present, so adopting again with the other Follow switches it.
    auto it = std::find(mCloseOnlyButtons.begin(), mCloseOnlyButtons.end(), button);
    if (follow == Follow::kClose && it == mCloseOnlyButtons.end())
        mCloseOnlyButtons.push_back(button);
    else if (follow == Follow::kAll && it != mCloseOnlyButtons.end())
        mCloseOnlyButtons.erase(it);
}

void MvPuzzleWidget::RegisterControl(FrameworkX::Widget* control)
{
    if (!control)
        return;
    TakeAsChild(control);
    if (std::find(mControls.begin(), mControls.end(), control) == mControls.end())
        mControls.push_back(control);
}

bool MvPuzzleWidget::FollowsOnlyOnClose(const XeWidgetButton* button) const
{
    return std::find(mCloseOnlyButtons.begin(), mCloseOnlyButtons.end(), button) !=
           mCloseOnlyButtons.end();
}

int MvPuzzleWidget::FadeTimeOf(const XeWidgetButton* button, int time) const
{
    // Example: time 20 with an offset of -25 sums to -5, which is raised to 1.
    for (const auto& [fading, offset] : mFadeOffsets)
        if (fading == button)
            time += offset;
    // A fade needs at least one update.
    return std::max(1, time);
}

void MvPuzzleWidget::SetButtonsDisabled(bool disabled)
{
    if (mCloseButton)
        mCloseButton->SetDisabled(disabled);
    // Disabling reaches every button; enabling skips the close-only ones, whose enabling is the
    // puzzle's own.
    for (XeWidgetButton* button : mButtons)
        if (disabled || !FollowsOnlyOnClose(button))
            button->SetDisabled(disabled);
}

void MvPuzzleWidget::SetControlsDisabled(bool disabled)
{
    for (FrameworkX::Widget* control : mControls)
        control->SetDisabled(disabled);
}

void MvPuzzleWidget::FadeButtons(int fromAlpha, int toAlpha, int time)
{
    if (mCloseButton)
        mCloseButton->StartAlphaFade(fromAlpha, toAlpha, FadeTimeOf(mCloseButton, time));
    for (XeWidgetButton* button : mButtons)
        if (!FollowsOnlyOnClose(button))
            button->StartAlphaFade(fromAlpha, toAlpha, FadeTimeOf(button, time));
}

void MvPuzzleWidget::SetButtonFadeOffset(const XeWidgetButton* button, int offset)
{
    // An existing entry is overwritten, so offsets never stack.
    for (auto& entry : mFadeOffsets)
        if (entry.first == button)
        {
            entry.second = offset;
            return;
        }
    mFadeOffsets.emplace_back(button, offset);
}

void MvPuzzleWidget::KeepCloseLookWhenDisabled()
{
    if (!mCloseButton)
        return;
    // Copying image and cel makes the disabled look the normal one. A later CreateCloseButton
    // makes a button without this, so it must be called again.
    mCloseButton->mDisabledImage = mCloseButton->mNormalImage;
    mCloseButton->mDisabledCel = mCloseButton->mNormalCel;
}

// --- Fades and life cycle -----------------------------------------------------------------------

void MvPuzzleWidget::StartFades(float to, int time)
{
    // At least one update, so a time of 0 or less still gives a one-update fade.
    const int updates = std::max(1, time);
    // Starting from GetVal, not 0, lets a close begin partway through an opening fade without a
    // jump.
    mPanelAlpha.SetupChange(mPanelAlpha.GetVal(), to, updates, XE_ANCM_LINEAR);
    mBackdropAlpha.SetupChange(mBackdropAlpha.GetVal(), to, updates, XE_ANCM_LINEAR);
}

void MvPuzzleWidget::OpenPanel(int openingState, int time)
{
    mState = openingState;
    mTimer = time;
    // Both fades are set to 0 first, so they run 0 -> 1 even when the panel is opened again.
    mPanelAlpha.SetCurrent(0);
    mBackdropAlpha.SetCurrent(0);
    StartFades(1, time);
    // The buttons are disabled while they fade in; the subclass enables them when the timer runs
    // out.
    SetButtonsDisabled(true);
    FadeButtons(0, 255, time);
}

void MvPuzzleWidget::StartFadeIn(int openingState, int time)
{
    mState = openingState;
    mTimer = time;
    mPanelAlpha.SetCurrent(0);
    mBackdropAlpha.SetCurrent(0);
    StartFades(1, time);
}

bool MvPuzzleWidget::CountDown()
{
    // The timer stops at 0, so every later call also returns true; callers change mState on the
    // first true. Example: mTimer 1 becomes 0 and returns true.
    if (mTimer > 0)
        --mTimer;
    return mTimer == 0;
}

void MvPuzzleWidget::BeginClosing(int closingState)
{
    mState = closingState;
    // mCloseTime must be set beforehand. With 0, the next CountDown is already true, and the fades
    // take one update.
    mTimer = mCloseTime;
    SetButtonsDisabled(true);
    SetControlsDisabled(true);
    StartFades(0, mCloseTime);
    FadeButtons(255, 0, mCloseTime);
}

void MvPuzzleWidget::FinishClosing(int finalState)
{
    mState = finalState;
    // mRemoved lets the removal and the deferred delete happen only once, though the state changes
    // on each call.
    if (mRemoved)
        return;
    mRemoved = true;
    // A widget never added to a parent skips the removal but still goes to the deferred delete.
    if (mParent)
        mParent->RemoveChild(this);
    mHost->PuzzleDeferDelete(this);
}

void MvPuzzleWidget::WriteResultTrue()
{
    LevelData().SetVal(mKey, true);
}

void MvPuzzleWidget::ListenToDialog(int dialogId)
{
    if (std::find(mListenedDialogs.begin(), mListenedDialogs.end(), dialogId) ==
        mListenedDialogs.end())
        mListenedDialogs.push_back(dialogId);
}

float MvPuzzleWidget::CentredPanelX() const
{
    // Example: a level 800 wide and a panel 500 wide give 150; a panel wider than the level gives
    // a negative x.
    return (float(mHost->PuzzleLevel().mWidth) - float(mPanelWidth)) / 2.0f;
}

MvCustomData& MvPuzzleWidget::LevelData()
{
    return mHost->PuzzleLevelData();
}

int MvPuzzleWidget::FadeAlpha(const XeAutoNumChgr& fade, int max)
{
    // Example: 0.999 with max 255 truncates to 254, and an overshoot of 1.1 clamps to 255.
    return std::clamp(static_cast<int>(fade.GetVal() * float(max)), 0, max);
}

int MvPuzzleWidget::DrawBackdropAndPanel(FrameworkX::Graphics* g, int backdropMax)
{
    // The backdrop is black at its own alpha over the whole widget, whatever the panel's alpha.
    if (const int b = FadeAlpha(mBackdropAlpha, backdropMax); b > 0)
    {
        g->SetColor(FrameworkX::Color(0, 0, 0, b));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    const int a = FadeAlpha(mPanelAlpha, 255);
    // While the panel is invisible nothing is colourised, and the 0 tells the caller to draw no
    // more.
    if (a <= 0)
        return 0;
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    // White at alpha a keeps the panel's own colours, only faded. The setting is left on for the
    // caller.
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, a));
    // Adding 0.5 rounds positive coordinates to the nearest pixel; only cel 0 is drawn.
    g->DrawImage(panel, static_cast<int>(mPanelPos.x + 0.5f), static_cast<int>(mPanelPos.y + 0.5f),
                 panel->GetCelRect(0));
    return a;
}

bool MvPuzzleWidget::PanelHidesLevel(const FrameworkX::Graphics& g, int alpha)
{
    // A partly faded panel, another draw mode or any scaling can let the level show through, or
    // makes the rectangle below miss what is really drawn.
    if (alpha < 255 || g.mDrawMode != FrameworkX::DRAWMODE_NORMAL || g.mScaleX != 1.0f ||
        g.mScaleY != 1.0f)
        return false;
    // Flags that say every pixel is opaque make the blit copy each one.
    auto* panel = dynamic_cast<FrameworkX::MemoryImage*>(mHost->PuzzleImage(mBgImageId));
    // A picture that is not a memory image has no alpha flags to read, so the answer is false.
    if (!panel)
        return false;
    // The flags are recomputed before they are read.
    panel->UpdateAlphaFlags();
    if (panel->mHasTrans || panel->mHasAlpha)
        return false;
    const FrameworkX::Rect cel = panel->GetCelRect(0);
    // The panel's rectangle in g's coordinates: the widget's place plus mPanelPos, rounded as
    // DrawBackdropAndPanel rounds it.
    FrameworkX::Rect drawn(mX + static_cast<int>(mPanelPos.x + 0.5f),
                           mY + static_cast<int>(mPanelPos.y + 0.5f), cel.mWidth, cel.mHeight);
    // The tree may clip the widget's drawing to its bounds.
    if (mClip)
        drawn = drawn.Intersection(FrameworkX::Rect(mX, mY, mWidth, mHeight));
    // Only a rectangle covering g's whole clip hides the level.
    return g.CoversClip(drawn);
}

// --- Widget ---------------------------------------------------------------------------------

void MvPuzzleWidget::UpdateF(float pScaleFactor)
{
    // Change then Update by the frame's fraction, so these fades follow drawn frames, not fixed
    // updates.
    for (XeAutoNumChgr* fade : {&mPanelAlpha, &mBackdropAlpha})
    {
        fade->Change(pScaleFactor);
        fade->Update(pScaleFactor);
    }
    // Redrawn every frame, since either fade may have moved.
    Invalidate();
}

// Empty: the panel itself does nothing on a click or a move.
void MvPuzzleWidget::MouseDown(int, int, int) {}

void MvPuzzleWidget::MouseMove(int, int) {}
