#pragma once
// The story board: an object-bound panel covering the level, where twelve
// pictures are carried from a tray onto a board of 4 x 3 cells (rules in
// mv_story_board.h). A wooden shutter opens and closes it: the closed
// shutter fades in over 30 updates, stays 80, then rolls up through three
// more frames of 20 updates each; closing rolls it down the same way,
// waits 100 updates and fades it out over 30, after which the level's
// custom data gets the bool true under the key when the board was solved
// or skipped. Tray and board are kept in the opening object's custom data
// whenever the panel closes and restored at the next opening; a stored
// state that does not fit is logged and dealt anew.
//
// The win test, the close button and the skip button act only while the
// panel plays and nothing is carried, so a board kept solved reopens, rolls
// its shutter up and closes again with success instead of rolling a frame
// past the first.

#include "puzzles/boards/mv_story_board.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"
#include "puzzles/contraptions/mv_skip_hint.h"

class MvGameObject;

class MvStoryArrangeWidget : public MvPuzzleWidget
{
public:
    enum State
    {
        kBuilt = 0,
        kOpening = 1,
        kPlaying = 2,
        kFading = 3,
        kGone = 4,
        kRollingUp = 6,
        kRollingDown = 7,
    };
    static constexpr int kSkipId = 1;
    static constexpr int kCloseUpdates = 30;
    static constexpr int kFadeInUpdates = 30;
    static constexpr int kClosedWaitUpdates = 80;
    static constexpr int kShutDownWaitUpdates = 100;
    static constexpr int kShutterStepUpdates = 20;
    static constexpr int kShutterFrames = 4;
    static constexpr int kButtonMargin = 50;
    static constexpr const char* kBgImage = "sc9_story_bg";
    static constexpr const char* kPicturePrefix = "sc9_story_";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    static constexpr const char* kFont = "MV_FONT_DLG_TXT";
    static constexpr const char* kShadowImage = "sc9_piece_shadow";
    static constexpr const char* kRollsSound = "MvSFX_s3_sc8_wooden_shutter_rolls";
    static constexpr const char* kShutsSound = "MvSFX_s3_sc8_wooden_shutter_shuts";
    // The first opening's help: how sketches are carried and in what order
    // they go.
    static constexpr const char* kHelpKey = "StoryHelpShown";
    static constexpr const char* kHelpHeader = "MV_INTF_STORYHELP";
    static constexpr const char* kHelpBody = "MV_HELP_STORY_HELP01";
    // A full board in the wrong order says so under the board, with the
    // refusal sound, until a sketch is picked up again.
    static constexpr const char* kWrongText = "MV_HELP_STORY_WRONG";
    static constexpr const char* kWrongSound = "MvSFX_gen_DoesNotWork";
    static constexpr int kWrongTextY = 645; // below the board's brass strip

    MvGameObject* mObject = nullptr; // not owned
    std::string mFontId;             // the wrong-order line's
    std::string mPicturePrefix;
    std::string mShadowImageId = kShadowImage;
    XeAutoNumChgr mShutterBlend; // 0..1
    XeAutoNumChgr mShadowAlpha;  // 0..255
    int mShutterFrame = 0;       // 1..4
    bool mShutterRolling = false;
    bool mShutterOpening = false;
    MvStoryBoard mBoard;
    // The skip button (id 1), offered while the profile's hints are on.
    MvSkipHint mSkipHint;
    // The full board failed the test and nothing has been picked up since.
    bool mShowWrong = false;

    MvStoryArrangeWidget(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                         const std::string& key, const std::string& bgImageId,
                         const std::string& picturePrefix, const std::string& closeImageId,
                         const std::string& fontId);

    // The script's opening: every picture looked up first, so a missing one
    // throws before anything is made; then the pointer cursor, the widget
    // over the whole level, Open, added to the level, LoadImages,
    // invalidated.
    static MvStoryArrangeWidget* OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                          const std::string& key);

    // The panel at (0, 0), the close button in its bottom-right corner, the
    // skip button in its bottom-left one and the closed shutter starting to
    // fade in.
    void Open();
    // Tray and board from the object's custom data, or a new deal.
    void LoadImages();
    // Tray and board into the object's custom data.
    void SaveImages();

    // The pictures of shutter frame n and of its shadow.
    static std::string ShutterImage(int frame);
    static std::string ShutterShadowImage(int frame);

    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    // The opaque panel fully shown hides the level under it.
    bool HidesLevel(const FrameworkX::Graphics& g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseMove(int x, int y) override;
    void ButtonClicked(int id) override;

private:
    bool HintsOn();
    void React(const MvStoryReaction& reaction);
    void StartShutterStep();
    void DrawShutterLayer(FrameworkX::Graphics* g, std::string (*image)(int));
};
