#pragma once
// The fifteen puzzle: an object-bound panel with a board of picture tiles,
// 4 x 4 (3 x 3 with the skip button when the opening object's Bools
// "EasyMode" is set), shuffled at every opening by "InitialSlides" + 1
// random moves from the solved order (rules in mv_fifteen_board.h). A tile
// pressed next to the gap slides into it over 20 updates; the win is tested
// only when a slide ends. Solving (or skipping) fades the panel out and then
// writes the bool true under the key into the level's custom data; the
// close button writes nothing.
//
// The tiles react to the press of either mouse button, not to the release.
// Presses count only while the panel plays (state 2): during the opening, a
// slide and the one update after it, and the closing, every button is
// disabled. The skip button (id 99) is made always but shown, filled and
// taken only on the easy board.

#include "puzzles/boards/mv_fifteen_board.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"
#include "puzzles/contraptions/mv_skip_hint.h"
#include "widgets/xe_widget_button.h"

class MvGameObject;

// A tile: its button id is its number; it knows the cell it stands in.
class MvFifteenPuzzleButton : public XeWidgetButton
{
public:
    MvFifteenPuzzleButton(FrameworkX::Image* image, int id, FrameworkX::ButtonListener* listener);
    void SetPlace(int row, int col, int number);

    int mRow = 0;
    int mCol = 0;
    int mNumber = 0;
};

class MvFifteenPuzzle : public MvPuzzleWidget
{
public:
    enum State
    {
        kBuilt = 0,
        kOpening = 1,
        kPlaying = 2,
        kClosing = 3,
        kGone = 4,
        kSliding = 5,
    };
    static constexpr int kSkipId = 99;
    static constexpr int kSlideUpdates = 20;
    static constexpr int kBackdropMax = 150;
    static constexpr const char* kBgImage = "sc06_scr_puzzle_bg";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    // The first opening's help: the order wanted and how a tile moves.
    static constexpr const char* kHelpKey = "FifteenHelpShown";
    static constexpr const char* kHelpHeader = "MV_INTF_FIFTEENHELP";
    static constexpr const char* kHelpBody = "MV_INTF_FIFTEENHELP_BODY";
    static constexpr const char* kSolvedSound = "MvSFX_gen_GoodJob";

    MvGameObject* mObject = nullptr; // not owned
    bool mEasyMode = false;
    MvSkipHint mSkipHint;
    MvFifteenBoard mBoard;
    // Tile buttons by their home place; the gap's home has none. Children,
    // also listed in mButtons.
    MvFifteenPuzzleButton* mTiles[MvFifteenBoard::kSize][MvFifteenBoard::kSize] = {};
    MvFifteenPuzzleButton* mSelectedTile = nullptr;

    // Reads the object's "EasyMode" (off without an object) and sets the
    // pointer cursor.
    MvFifteenPuzzle(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                    const std::string& key, const std::string& bgImageId,
                    const std::string& closeImageId);

    // The script's opening: every picture and font the panel needs looked
    // up first,
    // so a missing one throws before anything is made; then the pointer
    // cursor, the widget over the whole level, Open, added to the level,
    // invalidated.
    static MvFifteenPuzzle* OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                     const std::string& key);
    // The picture of tile n ("sc06_scr_puzzle_<n>").
    static std::string TileImage(int number);

    // Centres the panel, builds the board and its buttons disabled, starts
    // the 30-update opening and shuffles by the object's "InitialSlides".
    void Open();
    // The close button below the panel's right edge, the skip button (hidden)
    // below its left edge, the tiles on the solved board centred on the
    // panel.
    void BuildTiles();
    // count + 1 random moves (none for a negative count, bounded for a huge
    // one, which is logged); the tiles jump to their cells.
    void Shuffle(int count);

    // The tile of that number, or null.
    MvFifteenPuzzleButton* TileButton(int number) const;

    void ButtonPressed(int id) override;
    void Update() override;
    void Draw(FrameworkX::Graphics* g) override;

private:
    void StartMove();
    void CheckSolved();
    void Close();
};
