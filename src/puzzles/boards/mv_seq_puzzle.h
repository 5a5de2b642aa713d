#pragma once
// The rune sequence: a data dialog over a dark backdrop with a row of slots,
// each showing one rune of a rune sheet (rules in mv_seq_rules.h). A click
// rolls a slot to the next rune of an order shuffled at this opening; a
// fixed slot explains in an OK dialog why it will not move. After many
// rolls an OK dialog offers the record's own hint. The dialog fades in over
// 25 updates, taking clicks from the start; once every slot rests on its
// solution rune it closes, and 25 updates of fading later the level's
// custom data gets the bool true under the key. Closing unsolved writes
// nothing, and nothing survives the dialog: every opening starts from the
// record.

#include "puzzles/boards/mv_seq_rules.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"

class MvSeqPuzzle : public MvPuzzleWidget
{
public:
    enum State
    {
        kOpening = 0,
        kPlaying = 1,
        kClosing = 2,
        kGone = 3,
    };
    static constexpr const char* kOverlayImage = "sc03_seq_widget";
    static constexpr const char* kBgImage = "sc03_seq_widget_bg";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    static constexpr const char* kRefusalSound = "MvSFX_gen_DoesNotWork";
    static constexpr const char* kRollSound = "MvSFX_RuneSlideNumLock";
    static constexpr const char* kFixedHeader = "MV_HELP_SEQ_HELP01";
    static constexpr const char* kFixedBody = "MV_HELP_SEQ_HELP02";
    static constexpr const char* kHintHeader = "MV_HELP_SEQ_HELP03";
    // The first opening's help: what the windows want and how they roll.
    static constexpr const char* kHelpKey = "SequenceHelpShown";
    static constexpr const char* kHelpHeader = "MV_INTF_SEQPHELP";
    static constexpr const char* kHelpBody = "MV_HELP_SEQ_HELP04";
    // The hint's text, formatted with the record number.
    static constexpr const char* kHintFormat = "MV_HELP_SEQ_%2.2d";
    static constexpr int kFixedDialogId = 7301;
    static constexpr int kHintDialogId = 7302;
    // The backdrop's darkest alpha.
    static constexpr int kBackdropAlpha = 150;
    // The close button's place from the panel's bottom-right corner.
    static constexpr int kCloseInset = 23;

    MvSeqRules mRules;
    int mPuzzleNumber = -1;

    // Starts the fade-in and makes the close button, enabled and fading in.
    MvSeqPuzzle(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                const std::string& overlayImageId, const std::string& closeImageId);

    // The script's opening of sequence record `number`, which the caller
    // read from the data tables. A record that cannot be played (a bad
    // number reads as an empty one) or a missing picture throws, naming the
    // record, before anything is made; then the pointer cursor, the widget
    // over the level, added, Layout, LoadSequence, invalidated.
    static MvSeqPuzzle* OpenOver(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                                 int number, const MvSequenceInfo& record);

    // The panel centred on the level; the close button just below its
    // bottom edge, near its right corner.
    void Layout();
    // The record's slots, rolling through a new shuffled order; after Layout.
    void LoadSequence(const MvSequenceInfo& record, int number);
    void Close();

    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void ButtonClicked(int id) override;

private:
    void ShowSeqHint();
    void DrawSlot(FrameworkX::Graphics* g, const MvRuneSlot& slot, int alpha);
};
