#pragma once
// The winding machine: a data dialog near the level's bottom with four
// winding buttons. Each press shows a mark for its button; once as many
// presses as the target has steps are in, the buttons rest for 20 updates
// and the order is compared (rules in mv_winding_rules.h): the right order
// closes the panel, a wrong one clears the marks for another try. It fades
// in over 25 updates with every button working from the start; 25 updates
// after a solve has started the closing, the level's custom data gets the
// bool true under the key. Closing unsolved writes nothing.
//
// Its close button is id 4, since the winding buttons are 0 to 3; the
// closing fades the winding buttons with it, showing no change of look.

#include "graphics/xe_geometry.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"
#include "puzzles/contraptions/mv_winding_rules.h"

#include <string>
#include <vector>

class MvWindingPuzzle : public MvPuzzleWidget
{
public:
    enum State
    {
        kOpening = 0,
        kPlaying = 1,
        kWaiting = 2, // the input is complete, the buttons rest
        kClosing = 3,
        kGone = 4,
    };
    static constexpr int kWindCloseId = 4;
    static constexpr int kWaitUpdates = 20;
    // The panel's bottom edge stands this far above the level's.
    static constexpr int kBottomGap = 80;
    static constexpr const char* kBgImage = "MV_IMG_STG5_SC4_WIDGET_BG";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_PUZZLE_DIALOG_CLOSE";
    // The first opening for a profile says what the puzzle wants and how
    // its controls act.
    static constexpr const char* kHelpKey = "WindingHelpShown";
    static constexpr const char* kHelpHeader = "MV_HELP_WINDING_01";
    static constexpr const char* kHelpBody = "MV_HELP_WINDING_02";
    static constexpr const char* kMarkImage = "MV_IMG_STG5_SC4_WIDGET_MARK";
    static constexpr const char* kLoadingImage = "MV_IMG_STG5_SC4_SCR_CUPBOARD_MACHINE_LOADING";
    // The winding buttons' pictures, for ids 0 to 3.
    static std::vector<std::string> ButtonImages();

    int mFrameCel = 0;
    MvWindingRules mRules;
    std::string mMarkImageId;
    std::string mLoadingImageId;
    std::vector<std::string> mButtonImageIds;
    // Relative to the panel's corner: the row of marks, and the strip the
    // four buttons share.
    FrameworkX::Rect mMarkRect;
    FrameworkX::Rect mButtonRect;

    // Starts the fade-in and makes the close button and the four winding
    // buttons, enabled and fading in. A missing picture throws; a target
    // that cannot be played as meant is logged.
    MvWindingPuzzle(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                    const std::string& target, const std::string& bgImageId,
                    const std::string& markImageId, const std::string& loadingImageId,
                    const std::vector<std::string>& buttonImageIds,
                    const std::string& closeImageId, const FrameworkX::Rect& markRect,
                    const FrameworkX::Rect& buttonRect);

    // The script's opening: every picture is checked before anything is
    // made (a missing one throws), then the widget over the level, added,
    // Layout, invalidated. The cursor is left as it is.
    static MvWindingPuzzle* OpenOver(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                                     const std::string& target);

    // The panel centred across the level, its bottom kBottomGap above the
    // level's; the close button at its top-right corner; the four buttons
    // evenly spaced along the button strip.
    void Layout();
    void Close();

    void Update() override;
    void Draw(FrameworkX::Graphics* g) override;
    void ButtonClicked(int id) override;

private:
    void SetWindingButtonsDisabled(bool disabled);
};
