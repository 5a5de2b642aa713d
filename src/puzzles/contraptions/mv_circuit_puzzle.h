#pragma once
// The electric circuit: an animated panel holding a square grid of wire
// pieces and breakers between a start plug and an end plug (rules in
// mv_circuit_rules.h). The player carries one piece at a time and swaps it
// with another; once the current runs from the start plug out through the
// end plug, the solved panel shows for 100 updates, closes and writes the
// bool true under the key. Looping sounds drop to 40 % while it is open.
//
// A record that cannot make a grid (none under the index, a size, start or
// end that cannot work, breakers that do not fit or cannot be placed)
// leaves the panel without a grid and already solved: it closes after the
// win wait and writes success, so a broken record never locks the player
// out. The reason goes to the log with the circuit's index.

#include "puzzles/contraptions/mv_circuit_rules.h"
#include "puzzles/contraptions/mv_panel_animator.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"

class MvCircuitInfo;

class MvCircuitPuzzle : public MvPuzzleWidget
{
public:
    enum State
    {
        kBuilt = 0,
        kOpening = 1,
        kPlaying = 2,
        kWinWait = 3,
        kClosing = 4,
        kGone = 5,
    };
    static constexpr int kFadeUpdates = 30;
    static constexpr int kWinWaitUpdates = 100;
    static constexpr int kBounceUpdates = 7;
    static constexpr int kBottomGap = 82;
    // The grid's corner from the panel's.
    static constexpr float kGridInset = 49;
    static constexpr float kCarriedScale = 1.3f;
    static constexpr int kOpenLoopVolume = 40;
    static constexpr int kLoopVolumeUpdates = 30;
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    // The first opening for a profile says what the puzzle wants and how
    // its controls act.
    static constexpr const char* kHelpKey = "CircuitHelpShown";
    static constexpr const char* kHelpHeader = "MV_HELP_CIRCUIT_01";
    static constexpr const char* kHelpBody = "MV_HELP_CIRCUIT_02";
    static constexpr const char* kBreakerImage = "MvImg_S0_sc6_scr_circuit_breaker";
    static constexpr const char* kPieceImagePrefix = "MV_IMG_CMN_piece_";
    static constexpr const char* kPlugImagePrefix = "MV_IMG_CMN_plug_";
    static constexpr const char* kCloseSound = "MvSFX_gen_CloseLook";
    static constexpr const char* kSwapSound = "MvSFX_gen_ObjectInInv";
    static constexpr const char* kPickSound = "MvSFX_gen_ObjectPickup";
    static constexpr const char* kBadMoveSound = "MvSFX_s0_sc6_ElectricPuzzle_Bad_Move";
    static constexpr const char* kBreakerText = "MV_S00_SC7_MAINS4";

    MvPanelAnimator mAnimator;
    MvCircuitRules mRules;
    // One per grid cell, row by row: 1 at rest, bouncing from 0.9.
    std::vector<XeAutoNumChgr> mScales;
    XeVector2d mCarriedPos;
    XeAutoNumChgr mCarriedScale;
    bool mPressed = false;
    std::string mStartPlug;
    std::string mEndPlug;
    XeVector2d mStartPlugPos;
    XeVector2d mEndPlugPos;
    XeVector2d mGridOrigin;
    FrameworkX::Rect mGridRect = FrameworkX::Rect(0, 0, 1, 1);
    // The breaker's cel: a cell of the grid.
    int mCellWidth = 0;
    int mCellHeight = 0;
    // The first piece's cel: what a click's row and column are counted in.
    int mPickWidth = 1;
    int mPickHeight = 1;
    int mMouseX = -1;
    int mMouseY = -1;
    int mGlow = 0;
    int mFrameCounter = 0;

    // The close button made hidden and disabled; looping sounds drop to 40 %.
    MvCircuitPuzzle(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                    const std::string& closeImageId, const std::string& panelImageId);
    // Looping sounds back to full.
    ~MvCircuitPuzzle() override;

    // Every picture the panel draws is the one id of a piece or plug kind.
    static std::string PieceImage(int kind);
    static std::string PlugImage(MvCircuitRules::Side side);

    // The script's opening: every picture looked up first, so a missing one
    // throws before anything is made; then the pointer cursor, the widget
    // over the level, Layout, BuildCircuit, Open, added, invalidated. A null
    // record is the index naming none.
    static MvCircuitPuzzle* OpenOver(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                                     const std::string& panelImageId, int index,
                                     const MvCircuitInfo* record);

    // The panel centred horizontally, 82 pixels above the level's bottom,
    // the close button under its right corner, the animator set up.
    void Layout();
    // The grid of the record from the host's rand, or the path without one.
    void BuildCircuit(int index, const MvCircuitInfo* record);
    void Open();
    void Close();

    // The pulse of the glow layers: cos^2 of the frame counter over a period
    // of 180 updates, times the panel's alpha.
    static int GlowAlpha(int frameCounter, int panelAlpha);
    XeVector2d CellPos(int row, int col) const;

    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    void MouseLeave() override;
    void ButtonClicked(int id) override;

private:
    bool CheckSolved();
    // The cell under a point in the grid, false outside it.
    bool CellAt(int x, int y, int& row, int& col) const;
    void Bounce(int row, int col);
    void RefuseBreaker();
    void Unbuilt(const std::string& why);
    void DrawCell(FrameworkX::Graphics* g, int kind, bool lit, bool blocked, const XeVector2d& pos,
                  float scale, int glow, bool hover);
    void DrawPlug(FrameworkX::Graphics* g, const std::string& id, const XeVector2d& pos, int cel,
                  bool glow);
};
