#pragma once
// The number lock: an animated panel with three digit wheels (rules in
// mv_numlock_rules.h). A click rolls a wheel one digit on; when the wheels
// show the code the lock sounds, opens through its stage pictures
// (prefix0 .. prefix(N - 1), each cross-faded in over 60 / N updates), then
// closes and writes the bool true under the key. A lock opened disabled
// never opens. The close button works from the first update.
//
// A one-stage lock is centred in the level, with big wheels and an overlay;
// a lock of several stages stands 78 pixels above the level's bottom with
// small wheels. The wheel font is scaled down where its digits would not
// fit their windows.

#include "graphics/xe_font.h"
#include "puzzles/contraptions/mv_numlock_rules.h"
#include "puzzles/contraptions/mv_panel_animator.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"

#include <memory>

class MvNumlockPuzzle : public MvPuzzleWidget
{
public:
    enum State
    {
        kBuilt = 0,
        kOpening = 1,
        kPlaying = 2,
        kNextPicture = 3,
        kChangingPicture = 4,
        kClosing = 5,
        kGone = 6,
    };
    static constexpr int kFadeUpdates = 30;
    static constexpr int kBottomGap = 78;
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    // The first opening for a profile says what the puzzle wants and how
    // its controls act.
    static constexpr const char* kHelpKey = "NumlockHelpShown";
    static constexpr const char* kHelpHeader = "MV_HELP_NUMLOCK_01";
    static constexpr const char* kHelpBody = "MV_HELP_NUMLOCK_02";
    static constexpr const char* kTextFont = "MV_FONT_TEXT";
    static constexpr const char* kSingleFont = "MV_FONT_NUM_LOCK1";
    static constexpr const char* kStagesFont = "MV_FONT_DLG_HEADER";
    static constexpr const char* kOverlayImage = "nl1_num_lock_overlay";
    static constexpr const char* kTurnSound = "MvSFX_RuneSlideNumLock";
    static constexpr const char* kUnlockSound = "MvSFX_gen_NumlockUnlocks";

    MvPanelAnimator mAnimator;
    std::string mStagePrefix;
    std::string mFontId;
    int mStage = 0;
    int mStageCount = 1;
    MvNumlockRules mRules;
    bool mSingleStage = true;
    // Relative to the panel's corner.
    FrameworkX::Rect mWheelArea;
    int mWheelWidth = 0;
    int mWheelHeight = 0;
    std::string mWheelFontId;
    // Room kept free on each side of a digit in its window (the shadow of
    // the stage font falls two pixels right and down).
    static constexpr int kDigitPad = 3;

    // The scale that makes the digits 0..9 of font fit a window w x h with
    // kDigitPad to spare: 1 when they fit as they are.
    static double WheelFitScale(FrameworkX::Font* font, int w, int h);
    // A copy of font scaled to fit the window, or null when it fits as it
    // is or cannot be scaled (a system font).
    static std::unique_ptr<FrameworkX::Font> FittedWheelFont(FrameworkX::Font* font, int w, int h);

    // A stage count below 1 counts as 1 and a code outside 0..999 keeps its
    // last three digits; both are logged. The close button is made hidden
    // and disabled.
    MvNumlockPuzzle(std::shared_ptr<MvPuzzleHost> host, const std::string& prefix,
                    const std::string& closeImageId, const std::string& fontId,
                    const std::string& key, int stageCount, int code, bool enabled);

    // The script's opening: every stage picture and font looked up first, so
    // a missing one throws before anything is made; then the pointer cursor,
    // the widget over the level, added, Layout, CreateWheels, Open,
    // invalidated.
    static MvNumlockPuzzle* OpenOver(std::shared_ptr<MvPuzzleHost> host, const std::string& prefix,
                                     int stageCount, const std::string& key, int code,
                                     bool enabled);

    // The stage picture's id: the prefix and the stage in decimal.
    std::string StageImage(int stage) const;
    // Places the first picture and the close button and sets the animator up.
    void Layout();
    // The wheels on the panel, starting digits from the host's rand.
    void CreateWheels();
    void Open();
    void Close();

    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void ButtonClicked(int id) override;

private:
    // The font the wheels draw with: the fitted copy when one was needed.
    FrameworkX::Font* WheelFont();
    std::unique_ptr<FrameworkX::Font> mFittedWheelFont;
    FrameworkX::Font* mFittedFrom = nullptr;

    void DrawWheel(FrameworkX::Graphics* g, const MvNumlockWheel& wheel);
};
