#pragma once
// The ball-maze arcade machine: an object-bound panel over the level where
// four direction buttons roll a ball through a maze (rules in
// mv_arcade_maze.h) until it meets a wall, bumps and settles back. Leaving
// by the right of (4, 17) wins, by the bottom of (12, 16) fails; after
// either the direction buttons sleep and only the close button works.
//
// The machine plays only while the opening object's bool "ShowBall" is set;
// otherwise a direction press shows the level's info line about the missing
// part. The ball's cell and the machine's state live in the object's custom
// data between openings; the level gets the result (0 playing, 1 failed,
// 2 won) under the key when the panel is closed. A won maze closes the panel
// by itself kWonUpdates after the ball has left, as the gate board does
// after a passed test, so the win shows in the gallery at once instead of
// waiting on a close that nothing asks for.
//
// The profile's first opening with the ball shown says what the machine
// wants in a help box.

#include "graphics/xe_geometry.h"
#include "puzzles/boards/mv_arcade_maze.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"
#include "widgets/xe_auto_mov.h"

class MvGameObject;

struct MvArcadeBall
{
    std::string mImageId;
    XeAutoMover mMover; // the picture's top-left corner
    XeAutoNumChgr mAlpha;
    FrameworkX::Rect mRect;
};

class MvArcadeWidget : public MvPuzzleWidget
{
public:
    enum State
    {
        kBuilt = 0,
        kOpening = 1,
        kWaiting = 2,
        kClosing = 3,
        kLeft = 4, // the ball has gone through an exit
        kGone = 5,
        kRolling = 6,
        kBumpOut = 7,
        kBumpBack = 8,
    };
    enum Result
    {
        kPlaying = 0,
        kFailed = 1,
        kWon = 2,
    };
    enum ButtonId
    {
        kUpId = 1,
        kDownId = 2,
        kLeftId = 3,
        kRightId = 4,
    };
    static constexpr int kCellUpdatesVertical = 50;
    static constexpr int kCellUpdatesHorizontal = 55;
    static constexpr int kBumpPixels = 5;
    static constexpr int kBumpOutUpdates = 10;
    static constexpr int kBumpBackUpdates = 20;
    static constexpr int kExitUpdates = 30;
    static constexpr int kWonUpdates = 100;
    static constexpr int kSoundFadeUpdates = 10;
    static constexpr int kInfoUpdates = 200;
    static constexpr unsigned kInfoFlag = 2;
    static constexpr const char* kBgImage = "arcade_bg";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    static constexpr const char* kBallImage = "arcade_ball";
    static constexpr const char* kPlayOverlay = "arcade_overlay1";
    static constexpr const char* kFailOverlay = "arcade_overlay2";
    static constexpr const char* kGlowOverlay = "arcade_overlay3";
    static constexpr const char* kButtonSound = "MvSFX_s5_sc5_arcade_machine_button_pressed";
    static constexpr const char* kRollSound = "MvSFX_s5_sc5_arcade_machine_ball_rolls";
    static constexpr const char* kFailSound = "MvSFX_s5_sc5_arcade_machine_puzzle_failed";
    static constexpr const char* kWinSound = "MvSFX_s5_sc5_arcade_machine_puzzle_won";
    static constexpr const char* kHelpKey = "ArcadeHelpShown";
    static constexpr const char* kHelpHeader = "MV_INTF_MAZEHELP";
    static constexpr const char* kHelpBody = "MV_HELP_MAZE_01";

    MvGameObject* mObject = nullptr; // not owned
    XeAutoNumChgr mGlowAlpha;
    int mArcadeState = kPlaying;
    XeWidgetButton* mUpButton = nullptr; // children, owned
    XeWidgetButton* mRightButton = nullptr;
    XeWidgetButton* mLeftButton = nullptr;
    XeWidgetButton* mDownButton = nullptr;
    MvArcadeBall mBall;
    MvArcadeMaze mMaze;
    XeVector2d mBallPos;
    XeVector2d mBumpPos;
    int mDirection = MvArcadeMaze::kNoDirection;
    int mRollSound = -1;

    MvArcadeWidget(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object, const std::string& key,
                   const std::string& bgImageId, const std::string& closeImageId);
    ~MvArcadeWidget() override;

    // The script's opening: the maze and every picture checked first, so
    // nothing is made when one is missing; then the pointer cursor, the
    // widget over the whole level, Open, added to the level, CreateButtons,
    // invalidated; with the ball shown, the profile's first-time help.
    static MvArcadeWidget* OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                    const std::string& key, const MvArcadeInfo* maze);
    static std::vector<std::string> PictureIds();

    // The panel at (0, 0) with its close button in the corner, fading in
    // over 30 updates.
    void Open();
    // The direction buttons, the maze and the ball at its kept cell (or the
    // start for a new machine or one last left through an exit).
    void CreateButtons(const MvArcadeInfo& maze);

    bool ShowsBall() const;

    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    // The opaque panel fully shown hides the level under it.
    bool HidesLevel(const FrameworkX::Graphics& g) override;
    void DrawOverlay(FrameworkX::Graphics* g) override;
    void ButtonClicked(int id) override;

private:
    XeVector2d RestingPos() const;
    void Roll();
    void Bump(float dx, float dy);
    void Leave(float dx, float dy, int result, const char* sound);
    void Close();
    void PressDirection(int id);
};
