#pragma once
// The code lock: an object-bound panel playing cows and bulls against the
// int "Answer" of the opening object's custom data (rules in
// mv_cnb_rules.h). Three digits on a 3 x 3 keypad and enter. The panel's
// window shows the digits being keyed in on its top line and, below it, the
// guesses so far, newest first, each with its right-place and wrong-place
// counts labelled by the sentence of its feedback kind (the newest typed in
// letter by letter): a player reads the counts without knowing the game of
// cows and bulls. Three bulls show the success text for 200 updates after a
// wait of 100, then the panel closes and the level's custom data gets the
// bool true under the key.
//
// Every key acts only while the panel plays (state 2): the buttons are
// disabled in every other state, and a click that still reaches the panel
// (enter during the closing fade) does nothing.

#include "level/mv_text_reveal.h"
#include "puzzles/contraptions/mv_cnb_rules.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"

class MvGameObject;

class MvCnBWidget : public MvPuzzleWidget
{
public:
    enum State
    {
        kBuilt = 0,
        kOpening = 1,
        kPlaying = 2,
        kClosing = 3,
        kGone = 4,
        kSolvedWait = 6,
        kSuccessText = 7,
    };
    static constexpr int kEnterId = 10;
    static constexpr int kSolvedWaitUpdates = 100;
    static constexpr int kSuccessTextUpdates = 200;
    static constexpr int kBackdropMax = 200;
    static constexpr int kEntryWidth = 239;
    // The display window of "cnb_lock_bg", from the panel's corner; the
    // texts keep kWindowPad inside it.
    static constexpr int kWindowX = 45;
    static constexpr int kWindowY = 43;
    static constexpr int kWindowW = 259;
    static constexpr int kWindowH = 104;
    static constexpr int kWindowPad = 10;
    // The top line (keyed digits or the success text) and the list below it.
    static constexpr int kEntryTop = 47;
    static constexpr int kListTop = 88;
    static constexpr const char* kBgImage = "cnb_lock_bg";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    static constexpr const char* kEnterImage = "cnb_enter_button";
    // The first opening's help: what the code is and what the counts mean.
    static constexpr const char* kHelpKey = "CodeLockHelpShown";
    static constexpr const char* kHelpHeader = "MV_INTF_CNBHELP";
    static constexpr const char* kHelpBody = "MV_INTF_CNBHELP_BODY";
    static constexpr const char* kEntryFont = "MV_FONT_CNB1";
    static constexpr const char* kCountsFont = "MV_FONT_CNB";
    static constexpr const char* kKeySound = "MvSFX_cnbBtn";
    static constexpr const char* kWonSound = "MvSFX_s5_sc5_arcade_machine_puzzle_won";
    static constexpr const char* kWrongSound = "MvSFX_s0_sc6_ElectricPuzzle_Bad_Move";
    static constexpr const char* kSuccessTextId = "s04_sc05_cnb1";

    MvGameObject* mObject = nullptr; // not owned
    MvCnBRules mRules{0};
    std::string mFontId;
    bool mEntryMode = false;
    int mFeedbackKind = 0;
    MvTextReveal mEntryText;
    MvTextReveal mFeedbackText;
    bool mTextDirty = false;

    // Reads the object's "Answer" (0 without an object) and sets the pointer
    // cursor.
    MvCnBWidget(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object, const std::string& key,
                const std::string& bgImageId, const std::string& closeImageId);

    // The script's opening: every picture and font looked up first, so a
    // missing one throws before anything is made; then the pointer cursor,
    // the widget over the whole level, Open, added to the level,
    // CreateButtons, invalidated.
    static MvCnBWidget* OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                 const std::string& key);

    // Places the panel, makes the close button and starts the opening.
    void Open();
    // The enter key and the nine digits, disabled and fading in.
    void CreateButtons();

    // The digit keys' pictures ("cnb_1".."cnb_9").
    static std::string DigitImage(int digit);
    // The sentence id for a feedback kind 0..3: the labels of the counts.
    static const char* FeedbackText(int kind);
    // The listed line of a guess, labelled from the strings.
    std::string GuessLine(const MvCnBGuess& guess) const;
    // How many guesses the window lists with this font: the oldest are
    // dropped when they would run past the window.
    static int ListedRows(FrameworkX::Font* font);
    // The lines of the list, newest first, as many as the window holds.
    std::vector<std::string> ListedLines(FrameworkX::Font* font) const;

    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    void ButtonClicked(int id) override;

private:
    void CheckCode();
    void RefreshText();
};
