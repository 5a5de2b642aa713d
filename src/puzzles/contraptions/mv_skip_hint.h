#pragma once
// The skip button's keeper, a plain member of the puzzle that carries it
// (the easy fifteen puzzle, the easy vault dial, the story board). It makes
// the button, shows and hides it, and keeps the fill in step with the
// opening object's custom data: the float "StoredFillPercentage" (the
// fraction reached, 0..1) and the bool "HintButtonShowing" (the button has
// filled). The fill takes two minutes of play from empty; it is stored, and
// the button wakes, only while the player's profile has "ShowHints" on.
//
// The host puzzle:
//   - Open: AdoptPuzzleButton(mSkip.CreateButton(this, id, x, y),
//     Follow::kClose), then ShowButton(its opening time) when it offers the
//     skip this time;
//   - end of the opening: EnableIfFilled();
//   - every update while playing: Update();
//   - closing: HideButton(its closing time) (BeginClosing disables it);
//   - a click on the skip id: mSolved, then the close button's path.
//
// Update acts only once ShowButton has run: a button that was made but never
// shown has no fill running, and must not take that for a finished fill and
// save itself as filled.

#include <string>

class MvCustomData;
class MvPuzzleHost;
class MvWidgetSkipButton;

namespace FrameworkX
{
class ButtonListener;
} // namespace FrameworkX

class MvSkipHint
{
public:
    static constexpr const char* kImage = "MV_IMG_INTF_DIALOG_BUTTON";
    static constexpr const char* kFont = "MV_FONT_DLG_BUTTON";
    static constexpr const char* kLabel = "MV_INTF_SKIP";
    static constexpr const char* kFillKey = "StoredFillPercentage";
    static constexpr const char* kFilledKey = "HintButtonShowing";
    static constexpr const char* kHintsKey = "ShowHints";
    // Colour table entries of the label and of its hovered look.
    static constexpr int kLabelColor = 6;
    static constexpr int kLabelHiliteColor = 7;
    // The alpha of a button that is still filling.
    static constexpr float kFillingAlpha = 0.235f;
    static constexpr int kFillSeconds = 120;
    static constexpr int kFilledFadeUpdates = 2;

    // objectData is the opening object's custom data; null keeps nothing.
    // Both outlive this keeper (the host puzzle holds its host; the level's
    // objects outlive its children).
    MvSkipHint(MvPuzzleHost& host, MvCustomData* objectData);

    // The button (hidden, disabled) at (x, y), its picture's cel size,
    // answering to the listener with the id. A missing picture or font
    // throws before anything is made. The host adds it as its child.
    MvWidgetSkipButton* CreateButton(FrameworkX::ButtonListener* listener, int id, float x,
                                     float y);
    // Shows the button fading in over frames; a button not yet filled
    // starts filling from the stored fraction.
    void ShowButton(int frames);
    // Keeps the stored fraction and ends the fill; see above.
    void Update();
    // Enables a shown button that has filled (at the end of an opening).
    void EnableIfFilled();
    // Fades the button and its light out over frames.
    void HideButton(int frames);

    MvWidgetSkipButton* Button() const { return mButton; }
    bool IsFilled() const { return mFilled; }
    bool IsShown() const { return mShown; }
    // Updates of a whole fill at the host's frame time.
    int FullFillUpdates() const;

private:
    // The stored fraction, within 0..1; an outside one is logged.
    float StoredFill();

    MvPuzzleHost& mHost;
    MvCustomData* mObjectData;
    bool mFilled = false;
    bool mShown = false;
    MvWidgetSkipButton* mButton = nullptr; // a child of the host puzzle
};
