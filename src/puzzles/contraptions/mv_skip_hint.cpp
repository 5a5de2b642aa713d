// The skip button's life: made hidden, shown filling from the stored
// fraction, woken when full, faded out with its puzzle.

#include "puzzles/contraptions/mv_skip_hint.h"

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_image.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_widget_skip_button.h"

#include <algorithm>
#include <cmath>
#include <memory>

MvSkipHint::MvSkipHint(MvPuzzleHost& host, MvCustomData* objectData)
    : mHost(host), mObjectData(objectData)
{
}

MvWidgetSkipButton* MvSkipHint::CreateButton(FrameworkX::ButtonListener* listener, int id, float x,
                                             float y)
{
    // Both lookups come before the button exists, so a missing picture or font throws while
    // nothing has been made yet.
    FrameworkX::Image* image = mHost.PuzzleImage(kImage);
    FrameworkX::Font* font = mHost.PuzzleFont(kFont);
    auto button = std::make_unique<MvWidgetSkipButton>(listener, image, id);
    button->Resize(static_cast<int>(x), static_cast<int>(y), image->GetCelWidth(),
                   image->GetCelHeight());
    button->SetDisabled(true);
    button->SetVisible(false);
    button->mLabel = mHost.PuzzleString(kLabel);
    button->SetFont(font);
    button->SetColorAt(FrameworkX::ButtonWidget::COLOR_LABEL,
                       mHost.PuzzlePaletteColor(kLabelColor));
    button->SetColorAt(FrameworkX::ButtonWidget::COLOR_LABEL_HILITE,
                       mHost.PuzzlePaletteColor(kLabelHiliteColor));
    // A button that filled at an earlier opening comes back filled; without object data it always
    // starts unfilled.
    mFilled = mObjectData && mObjectData->GetBool(kFilledKey);
    mShown = false;
    // Ownership leaves the unique_ptr here and passes to the host, which adopts the button as a
    // child; the keeper holds only the raw pointer.
    mButton = button.release();
    return mButton;
}

int MvSkipHint::FullFillUpdates() const
{
    // The floor of 1 avoids a division by zero. The integer division truncates: a 16 ms frame
    // gives 62 updates a second, so 62 * 120 = 7440 updates.
    const int frameTime = std::max(1, mHost.PuzzleFrameTime());
    return (1000 / frameTime) * kFillSeconds;
}

float MvSkipHint::StoredFill()
{
    const float stored = mObjectData ? mObjectData->GetFloat(kFillKey) : 0.0f;
    if (stored >= 0.0f && stored <= 1.0f)
        return stored;
    // NaN fails both range tests and would pass through std::clamp unchanged, so it is taken as 0.
    // Other values are clamped: 1.3 becomes 1 and -0.2 becomes 0.
    const float kept = std::isnan(stored) ? 0.0f : std::clamp(stored, 0.0f, 1.0f);
    mHost.PuzzleLog("MvSkipHint: stored fill " + std::to_string(stored) + " taken as " +
                    std::to_string(kept));
    return kept;
}

void MvSkipHint::ShowButton(int frames)
{
    if (!mButton)
        return;
    mShown = true;
    mButton->SetVisible(true);
    // A filled button fades in to full opacity and gets no fill, so Update leaves it alone.
    if (mFilled)
    {
        mButton->StartFade(frames, 0, 1, 0, 1, frames);
        return;
    }
    mButton->StartFade(frames, 0, kFillingAlpha, 0, 1, frames);
    const float from = StoredFill();
    // Only the unfilled part takes its share of the two minutes, and the fade-in time is added on
    // top. With 7440 full updates, a stored 0.25 and 30 frames, the fill runs 5580 + 30 = 5610
    // updates. The floor of 1 keeps the count positive.
    const int updates =
        std::max(1, static_cast<int>(float(FullFillUpdates()) * (1.0f - from) + float(frames)));
    mButton->StartFill(from, 1, updates);
}

void MvSkipHint::Update()
{
    // Without a showing there is no fill to follow.
    if (!mButton || !mShown || mFilled)
        return;
    // With "ShowHints" off or absent, nothing is stored and the button never wakes.
    if (mHost.PuzzleProfileInt(kHintsKey, 0) == 0)
        return;
    // The fraction is saved on every update, so closing mid-fill keeps the progress for the next
    // opening.
    if (mObjectData)
        mObjectData->SetValf(kFillKey, mButton->mFill.GetVal());
    if (mButton->mFill.IsChanging())
        return;
    // The fill has ended: the button is enabled and faded from the filling alpha to full. The flag
    // is saved, so later openings show it filled at once.
    mFilled = true;
    mButton->SetDisabled(false);
    mButton->StartFade(kFilledFadeUpdates, kFillingAlpha, 1, 1, 1, kFilledFadeUpdates);
    if (mObjectData)
        mObjectData->SetVal(kFilledKey, true);
}

void MvSkipHint::EnableIfFilled()
{
    if (mButton && mShown && mFilled)
        mButton->SetDisabled(false);
}

void MvSkipHint::HideButton(int frames)
{
    if (!mButton)
        return;
    // The fade starts from the alpha the button has now, so a button still filling does not jump
    // to full before fading.
    mButton->StartFade(frames, mFilled ? 1.0f : kFillingAlpha, 0, 1, 0, frames);
}
