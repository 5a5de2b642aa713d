#pragma once
// The password grid: a data dialog over a dark backdrop, its panel centred,
// with a button per letter of a password record (rules in mv_pwd_rules.h).
// A pick shows pressed and locks its row; 25 updates after every row has a
// pick the picks are compared: a match closes the dialog and, once it has
// faded out, writes the bool true under the key; a mismatch sounds, says
// so on the level's info line (above the panel: the sound alone left a
// player unsure whether anything had been tried) and frees every letter
// again. Closing before that writes nothing. The profile's first opening
// says in a help box how the grid is read.

#include "puzzles/boards/mv_pwd_rules.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"

#include <vector>

class MvPwdPuzzle : public MvPuzzleWidget
{
public:
    enum State
    {
        kOpening = 0,
        kPlaying = 1,
        kClosing = 2,
        kGone = 3,
    };
    static constexpr const char* kBgImage = "MV_IMG_CMN_PASSWORD_BG";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    static constexpr const char* kLetterImage = "MV_IMG_CMN_PWORD_BTN";
    static constexpr const char* kLetterFont = "MV_FONT_DLG_BUTTON";
    static constexpr const char* kClickSound = "MvSFX_ButtonClicked";
    static constexpr const char* kWrongSound = "MvSFX_gen_DoesNotWork";
    static constexpr const char* kWrongText = "MV_HELP_PWD_WRONG";
    static constexpr const char* kHelpKey = "PasswordHelpShown";
    static constexpr const char* kHelpHeader = "MV_INTF_PWDHELP";
    static constexpr const char* kHelpBody = "MV_HELP_PWD_01";
    // The info line's overlay flag and time for the wrong word.
    static constexpr unsigned kWrongInfoFlag = 2;
    static constexpr int kWrongInfoUpdates = 250;
    static constexpr int kBackdropAlpha = 150;
    // The grid's area inside the panel.
    static constexpr int kGridX = 25;
    static constexpr int kGridY = 21;
    static constexpr int kGridSize = 275;

    MvPwdRules mRules;
    int mPuzzleIndex = -1;
    // The letter buttons row by row, null where a short row has no letter.
    std::vector<std::vector<XeWidgetButton*>> mLetters;

    MvPwdPuzzle(std::shared_ptr<MvPuzzleHost> host, const std::string& key, int index);

    // The script's opening of password record `index`, read by the caller.
    // An empty record (a bad index reads as one), a missing picture or font
    // throws before anything is made; then the pointer cursor, the widget
    // over the level, added, Layout, BuildLetters, invalidated, and the
    // profile's first-time help.
    static MvPwdPuzzle* OpenOver(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                                 int index, const MvPasswordInfo& record);

    // The panel centred both ways; the close button centred on its right
    // edge, hanging below its bottom.
    void Layout();
    // The record's letters spread evenly over the grid; after Layout.
    void BuildLetters(const MvPasswordInfo& record);
    void Close();

    void Update() override;
    void Draw(FrameworkX::Graphics* g) override;
    void ButtonClicked(int id) override;

private:
    // Looks of every letter from the rules' picks: a pick pressed and
    // disabled, its row's others disabled, the rest free.
    void ShowPicks();
};
