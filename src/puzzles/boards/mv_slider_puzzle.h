#pragma once
// The sliding blocks: a data dialog over the level with a 350-pixel board of
// blocks two or three cells long that slide along their own axis; dragging
// the key block into its target solves it (rules in mv_slider_board.h). It
// fades in over 25 updates with its close button working from the start;
// solving closes it on the next update, and 25 updates of fading later the
// level's custom data gets the bool true under the key. Closing unsolved
// writes nothing. Every opening starts from the record's layout.

#include "puzzles/boards/mv_slider_board.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"

class MvSliderPuzzle : public MvPuzzleWidget
{
public:
    enum State
    {
        kOpening = 0,
        kPlaying = 1,
        kClosing = 2,
        kGone = 3,
    };
    // The panel's bottom edge stands this far above the level's.
    static constexpr int kBottomGap = 80;
    static constexpr const char* kBgImage = "MV_IMG_CMN_SLIDER_BG";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_PUZZLE_DIALOG_CLOSE";
    static constexpr const char* kHelpKey = "SliderHelpShown";
    static constexpr const char* kHelpHeader = "MV_INTF_SLIPHELP";
    static constexpr const char* kHelpBody = "MV_S00_SC1_HELP13";

    int mPuzzleIndex = 0;
    MvSliderBoard mBoard;
    // The board relative to the panel's corner.
    FrameworkX::Rect mBoardRect{MvSliderBoard::kBoardX, MvSliderBoard::kBoardY,
                                MvSliderBoard::kBoardSize, MvSliderBoard::kBoardSize};

    // Starts the fade-in and makes the close button, enabled and fading in.
    MvSliderPuzzle(std::shared_ptr<MvPuzzleHost> host, int index, const std::string& key,
                   const std::string& bgImageId, const std::string& closeImageId);

    // The script's opening of record `index`, whose layout the caller read
    // from the data tables. A layout that cannot be played (a bad index
    // reads as one) or a missing picture throws, naming the record, before
    // anything is made; then the pointer cursor, the widget over the level,
    // added, Layout, BuildSliders, invalidated, and the first-time help.
    static MvSliderPuzzle* OpenOver(std::shared_ptr<MvPuzzleHost> host, int index,
                                    const std::string& key, const MvSliderLayout& layout);

    // The panel centred across the level, its bottom kBottomGap above the
    // level's; the close button at its top-right corner.
    void Layout();
    // The blocks of the record on the panel's board; after Layout.
    void BuildSliders(const MvSliderLayout& layout);
    void Close();

    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    void DrawOverlay(FrameworkX::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void ButtonClicked(int id) override;
};
