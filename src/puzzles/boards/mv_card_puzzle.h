#pragma once
// The memory cards: a data dialog over the level with 30 cards face down on
// a 6 x 5 table, 15 pairs dealt anew at every opening (rules in
// mv_memory_board.h). The player turns two cards at a time; equal faces stay
// open, unequal ones turn back. It fades in over 25 updates with its close
// button working from the start; the last pair closes it in the update it is
// matched, and 25 updates of fading later the level's custom data gets the
// bool true under the key. Closing unsolved writes nothing.

#include "puzzles/boards/mv_memory_board.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"

class MvCardPuzzle : public MvPuzzleWidget
{
public:
    enum State
    {
        kOpening = 0,
        kPlaying = 1,
        kClosing = 2,
        kGone = 3,
    };
    static constexpr int kBottomGap = 80;
    static constexpr const char* kBgImage = "MV_IMG_CMN_MEMORY_BG";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_PUZZLE_DIALOG_CLOSE";
    // The first opening for a profile says what the puzzle wants and how
    // its controls act.
    static constexpr const char* kHelpKey = "MemoryHelpShown";
    static constexpr const char* kHelpHeader = "MV_HELP_MEMORY_01";
    static constexpr const char* kHelpBody = "MV_HELP_MEMORY_02";
    static constexpr const char* kFaceImage = "MV_IMG_CMN_MEMORY_CARD";
    static constexpr const char* kCoverImage = "MV_IMG_CMN_MEMORY_CARD_COVER";
    static constexpr const char* kTurnSound = "MV_SFX_JIGSAWPIECEROTATED";

    std::string mFaceImageId;
    std::string mCoverImageId;
    MvMemoryBoard mBoard;
    // The card table relative to the panel's corner.
    FrameworkX::Rect mTableRect{47, 44, 640, 450};
    int mMouseX = 0;
    int mMouseY = 0;

    // Starts the fade-in and makes the close button, enabled and fading in.
    MvCardPuzzle(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                 const std::string& bgImageId, const std::string& closeImageId,
                 const std::string& faceImageId, const std::string& coverImageId,
                 const FrameworkX::Rect& tableRect);

    // The script's opening: a missing picture or a face sheet too small for
    // the pairs throws before anything is made; then the pointer cursor, the
    // widget over the level, added, Layout, Deal, invalidated.
    static MvCardPuzzle* OpenOver(std::shared_ptr<MvPuzzleHost> host, const std::string& key);

    // The panel centred across the level, its bottom kBottomGap above the
    // level's; the close button at its top-right corner.
    void Layout();
    // The cards dealt onto the table with the host's rand; after Layout.
    void Deal();
    void Close();

    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    void DrawOverlay(FrameworkX::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void ButtonClicked(int id) override;

private:
    void DrawCard(FrameworkX::Graphics* g, const MvMemoryCard& card, bool hovered, int alpha);
};
