#pragma once
// The riddle: a panel near the bottom of the level with the question above
// and the responses below as numbered links (rules in mv_riddle_rules.h).
// After a choice the question gives way to the win text or a remark, and
// the first link alone stays, offering to close. The panel fades in and out
// over 25 updates; every close writes the int 1 (solved) or -1 under the
// key. A response too wide for the background widens the panel, drawn then
// as a nine-slice box; its height stays the background's.

#include "puzzles/boards/mv_riddle_rules.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"

class XeWidgetHyperlink;

class MvRiddleDlg : public MvPuzzleWidget
{
public:
    enum State
    {
        kOpening = 0,
        kPlaying = 1,
        kClosing = 2,
        kGone = 3,
    };
    static constexpr const char* kBgImage = "MV_IMG_CMN_RIDDLE_BG";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_PUZZLE_DIALOG_CLOSE";
    static constexpr const char* kFont = "MV_FONT_TEXT";
    static constexpr const char* kRightSound = "MvSFX_gen_ObjectUsed";
    static constexpr const char* kWrongSound = "MvSFX_gen_DoesNotWork";
    static constexpr const char* kCloseLine = "MV_HELP_RIDDLE_01";
    // Remark n of a wrong choice: "MV_HELP_RIDDLE_0" followed by n + 2.
    static constexpr const char* kRemarkPrefix = "MV_HELP_RIDDLE_0";
    static constexpr const char* kMissingRecord = "mDataManager.GetRiddleInfo() failed.";
    static constexpr int kFadeUpdates = 25;
    // Margin of the text areas on each side of the panel.
    static constexpr int kMargin = 52;
    static constexpr int kQuestionTop = 54;
    static constexpr int kLinesTop = 175;
    // Room the panel keeps below it.
    static constexpr int kBottomGap = 80;

    MvRiddleRules mRules;
    std::string mQuestion;
    std::string mWinText;
    std::vector<XeWidgetHyperlink*> mLines; // children, owned
    FrameworkX::Rect mQuestionRect{kMargin, kQuestionTop, 434, 62};
    FrameworkX::Rect mLinesRect{kMargin, kLinesTop, 434, 100};

    // Starts the fade-in; the close button fades in, enabled.
    MvRiddleDlg(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                const std::string& closeImageId);

    // The script's opening of a riddle record (null when the data has no
    // such riddle, which throws before anything is made, as a missing
    // picture or font does); then the pointer cursor, the widget over the
    // level, added, SetRiddle, Layout, invalidated.
    static MvRiddleDlg* OpenOver(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                                 const MvRiddleInfo* record);

    // The lines of the record's responses, the panel widened for the widest.
    void SetRiddle(const MvRiddleInfo& record);
    // The panel centred near the bottom, the close button at its top right.
    void Layout();
    void Close();

    void Update() override;
    void Draw(FrameworkX::Graphics* g) override;
    void ButtonClicked(int id) override;

private:
    void OfferClose();
};
