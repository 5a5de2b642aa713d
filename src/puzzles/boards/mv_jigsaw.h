#pragma once
// The jigsaw: a data dialog centred over the level with the board, its
// faint guide picture and the five-slot inventory column beside it (rules
// in mv_jigsaw_board.h). The held piece is drawn over everything at full
// size while the cursor hides. Once the 35th piece is placed the pieces
// fade into the finished picture over 30 updates; 100 updates later it
// closes, and 25 updates of fading after that the level's custom data gets
// the bool true under the key. Closing unsolved writes no result, but the
// pieces placed so far are kept in the level's custom data (a string of
// their record numbers under PlacedKey) as each one fits, and the next
// opening starts with them in place: a half-mended chart stays half mended.

#include "puzzles/boards/mv_jigsaw_board.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"

class MvJigsawInfo;

class MvJigsaw : public MvPuzzleWidget
{
public:
    enum State
    {
        kOpening = 0,
        kPlaying = 1,
        kSolvedWait = 2,
        kClosing = 3,
        kGone = 4,
    };
    static constexpr int kSolvedUpdates = 100;
    static constexpr int kBlendUpdates = 30;
    static constexpr const char* kBgImage = "MV_IMG_CMN_JIGSAW_BG";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    static constexpr const char* kHelpKey = "JigsawHelpShown";
    static constexpr const char* kHelpHeader = "MV_INTF_JIGPHELP";
    static constexpr const char* kHelpBody = "MV_S00_SC1_HELP14";
    static constexpr const char* kSolvedSound = "MvSFX_gen_GoodJob";

    static std::string PiecesImage(int n);
    static std::string GuideImage(int n);
    static std::string PictureImage(int n);
    // The level's key keeping jigsaw n's placed pieces.
    static std::string PlacedKey(int n);
    // The piece numbers of a kept list: what is not a number below the
    // piece count, or repeats one, is left out and counted in `dropped`.
    static std::vector<int> ParsePlaced(const std::string& text, int* dropped);

    int mJigsawIndex = 0;
    XeAutoNumChgr mPiecesAlpha{255}; // 0..255
    XeAutoNumChgr mPictureAlpha{0};  // 0..255
    MvJigsawBoard mBoard;

    // State 0 and the fade-in; the close button enabled and fading in.
    MvJigsaw(std::shared_ptr<MvPuzzleHost> host, int index, const std::string& key,
             const std::string& bgImageId, const std::string& closeImageId);
    // Shows the cursor again if a piece was still held.
    ~MvJigsaw() override;

    // The script's opening of jigsaw record `index`. A record short of 35
    // pieces (a bad index reads as an empty one) or a missing picture throws
    // before anything is made; then the pointer cursor, the widget over the
    // level, Layout, BuildPieces, invalidated, and the first-time help.
    static MvJigsaw* OpenOver(std::shared_ptr<MvPuzzleHost> host, int index, const std::string& key,
                              const MvJigsawInfo& info);

    // The panel centred in the level; the close button straddling its lower
    // right corner.
    void Layout();
    // Deals the pieces, those kept as placed already in place.
    void BuildPieces(const MvJigsawInfo& info);
    void Close();

    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    void DrawOverlay(FrameworkX::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void ButtonClicked(int id) override;

private:
    void StorePlaced();
};
