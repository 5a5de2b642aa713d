#pragma once
// The pressure gauge: a data dialog over the level whose needle drifts at
// random (rules in mv_pressure_rules.h); the player holds it inside the safe
// zone with a left and a right button until a countdown of 3000 updates
// runs out. It fades in over 25 updates, then asks the player to start with
// a help box (an OK dialog); the countdown runs only once that is answered.
// Leaving the zone ends play at once. The outcome reaches the level's custom
// data at the end of the 25-update closing fade: the bool true under the
// failure key or under the success key; closed by its close button it
// writes nothing.
//
// Opened blocked, the needle stays put and the two buttons, looking
// disabled but still clickable, only explain by a help box why they do not
// work. The gauge listens to both help boxes, so its destructor closes any
// still open: a box never answers a deleted gauge.

#include "puzzles/contraptions/mv_pressure_rules.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"

class MvPressureController : public MvPuzzleWidget, public FrameworkX::DialogListener
{
public:
    enum State
    {
        kOpening = 0,
        kStartHelp = 1,
        kPlaying = 2,
        kClosing = 3,
        kGone = 4,
    };
    // Button ids: unlike the other puzzles the close button is 2.
    enum ButtonId
    {
        kLeftId = 0,
        kRightId = 1,
        kCloseId = 2,
    };
    // Dialog ids of the start help and the blocked help.
    static constexpr int kStartHelpDialog = 3;
    static constexpr int kBlockedHelpDialog = 4;
    // The panel's bottom edge stands this far above the level's.
    static constexpr int kBottomGap = 80;

    static constexpr const char* kBgImage = "MV_IMG_STG5_SC5_SCR_WIDGET_BG";
    static constexpr const char* kLeftImage = "MV_IMG_STG5_SC5_SCR_WIDGET_BUTTON_LEFT";
    static constexpr const char* kRightImage = "MV_IMG_STG5_SC5_SCR_WIDGET_BUTTON_RIGHT";
    static constexpr const char* kNeedleImage = "MV_IMG_STG5_SC5_SCR_WIDGET_NEEDLE";
    static constexpr const char* kNeedleCoverImage = "MV_IMG_STG5_SC5_SCR_WIDGET_NEEDLE_COVER";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_PUZZLE_DIALOG_CLOSE";
    static constexpr float kPivotX = 157;
    static constexpr float kPivotY = 55;

    // Places on the panel: the buttons' corners and the needle cover's.
    static constexpr int kLeftX = 83, kLeftY = 256;
    static constexpr int kRightX = 179, kRightY = 258;
    // The close button sits in the panel's top-right corner, as on the other
    // dialogs: at (139, 35) it lay on the needle's hub and hid the dial.
    static constexpr int kCloseX = 280, kCloseY = 0;
    static constexpr int kCoverX = 75, kCoverY = 116;

    std::string mFailKey;
    bool mBlocked = false;
    MvPressureRules mRules;
    std::string mNeedleImageId;
    // Where the needle's centre is drawn, relative to the panel.
    XeVector2d mNeedlePivot;
    XeWidgetButton* mLeftButton = nullptr;  // in mButtons
    XeWidgetButton* mRightButton = nullptr; // in mButtons

    // Starts the fade-in and makes the close, left and right buttons, in
    // that order, enabled and fading in. Blocked, the left and right buttons
    // take their disabled cel as every look.
    MvPressureController(std::shared_ptr<MvPuzzleHost> host, const std::string& successKey,
                         const std::string& failKey, bool blocked, const std::string& bgImageId,
                         const std::string& leftImageId, const std::string& rightImageId,
                         const std::string& needleImageId, const std::string& closeImageId,
                         XeVector2d needlePivot);

    // The script's opening: every picture checked before anything is made
    // (a missing one throws), then the widget over the level, added, Layout,
    // invalidated. The cursor is left as it is.
    static MvPressureController* OpenOver(std::shared_ptr<MvPuzzleHost> host,
                                          const std::string& successKey,
                                          const std::string& failKey, bool blocked);

    // The panel centred across the level, its bottom kBottomGap above the
    // level's; the buttons at their places on it.
    void Layout();
    void Close();

    void Update() override;
    void Draw(FrameworkX::Graphics* g) override;
    void ButtonClicked(int id) override;
    void DialogButtonClicked(int dialogId, int buttonId) override;

private:
    // Opens a help box; one that cannot be made (a missing picture or font)
    // is logged and false comes back, so a click or an update never throws.
    bool ShowHelp(int dialogId, const char* headerId, const char* bodyId);
};
