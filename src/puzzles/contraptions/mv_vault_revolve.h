#pragma once
// The vault dials: an object-bound panel over an opaque backdrop whose lock
// is a field of numbered pegs in two overlapping rings (rules in
// mv_vault_rules.h). Four push buttons turn the left or the right knob a
// quarter turn either way; the knob turns and the pegs of its ring slide
// one place on over 45 updates, with every button asleep, and then the win
// test runs. Solved, the panel closes at once and the level's custom data
// gets the bool true under the key at the end of the closing.
//
// Nothing of the arrangement is kept: every opening shuffles anew by the
// opening object's int "InitialRevolve" (bounded; at least one move), and
// each unsolved closing lowers a count above 10 by 10, so the next shuffle
// is shorter.
//
// MvVaultRevolve is the hard dial (ten pegs, rings of six); the easy dial
// MvVaultRevolveEasy has thirteen pegs on rings of seven and the skip
// button, which fills over two minutes of play and, pressed, counts as a
// solution. The opener picks the easy dial while the player's profile shows
// hints.

#include "puzzles/contraptions/mv_puzzle_widget.h"
#include "puzzles/contraptions/mv_skip_hint.h"
#include "puzzles/contraptions/mv_vault_rules.h"
#include "widgets/xe_auto_mov.h"

#include <vector>

class MvGameObject;

class MvVaultRevolve : public MvPuzzleWidget
{
public:
    enum State
    {
        kBuilt = 0,
        kOpening = 1,
        kPlaying = 2,
        kClosing = 3,
        kGone = 4,
        kTurning = 5,
    };
    static constexpr int kTurnUpdates = 45;
    // A failed win test wakes the buttons on the next update.
    static constexpr int kRewakeUpdates = 1;
    static constexpr int kBackdropMax = 255;
    static constexpr int kLoweringStep = 10;
    static constexpr const char* kBgImage = "s06_sc01_vault_bg";
    static constexpr const char* kEasyBgImage = "s06_sc01_vault_easy_bg";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    static constexpr const char* kKnobImage = "s06_sc01_vault_knob";
    static constexpr const char* kPegImage = "s06_sc01_vault_button";
    static constexpr const char* kClockImage = "s06_sc01_vault_press_clock";
    static constexpr const char* kAnticlockImage = "s06_sc01_vault_press_anticlock";
    static constexpr const char* kButtonSound = "MvSFX_RotatePuzzleBtn";
    static constexpr const char* kPegsSound = "MvSFX_RotatePuzzlePegsRotate";
    static constexpr const char* kShuffleKey = "InitialRevolve";
    static constexpr const char* kHintsKey = "ShowHints";
    // The first opening's help, whichever dial it is: what the buttons turn
    // and when the vault opens.
    static constexpr const char* kHelpKey = "VaultHelpShown";
    static constexpr const char* kHelpHeader = "MV_INTF_VAULTHELP";
    static constexpr const char* kHelpBody = "MV_HELP_VAULT_HELP01";

    struct Knob
    {
        XeVector2d mPos;
        XeAutoNumChgr mAlpha; // 0..1
        XeAutoNumChgr mAngle; // a cel of the knob picture
    };
    struct Peg
    {
        XeAutoNumChgr mAlpha; // 0..1
        XeAutoMover mMover;   // where the peg is drawn
        XeVector2d mTarget;
        XeVector2d mStart;
        int mNumber = 0; // also its cel of the peg picture
        bool mMoving = false;
    };

    MvGameObject* mObject = nullptr; // not owned
    MvVaultRules mRules;
    Knob mKnobs[2];
    std::vector<Peg> mPegs;

    // Sets the pointer cursor; the dial stays idle until Open.
    MvVaultRevolve(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object, const std::string& key,
                   const std::string& bgImageId, const std::string& closeImageId);

    // The script's opening: the easy dial while the profile's int
    // "ShowHints" is non-zero, else the hard one. Every picture is looked up
    // first, so a missing one throws before anything is made; then the
    // pointer cursor, the widget over the whole level, Open, added to the
    // level, invalidated.
    static MvVaultRevolve* OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                    const std::string& key);

    // Places the panel at (0, 0), builds the dial and starts the opening
    // fade on a shuffled arrangement.
    void Open();
    // The close and rotate buttons (asleep), the knobs and every peg at home.
    void BuildDial();
    // Applies a move to the arrangement and marks the pegs it moves.
    void RotatePegs(int move);
    // Turns the move's knob and slides the marked pegs over kTurnUpdates.
    void StartTurn(int move);
    // The opening shuffle: silent and still, as the rules draw it.
    void Shuffle(int count);
    // After a turn: closes when solved, else wakes the buttons.
    void CheckSolved();

    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    void ButtonClicked(int id) override;

protected:
    MvVaultRevolve(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object, const std::string& key,
                   const std::string& bgImageId, const std::string& closeImageId,
                   const MvVaultLayout& layout);

    // The buttons that sleep during fades and turns.
    virtual void SetDialButtonsDisabled(bool disabled);
    // Once the buttons are made, before the shuffle.
    virtual void OnBuilt() {}
    // As the closing starts, over mCloseTime updates.
    virtual void OnClosing() {}
    // Each update of play.
    virtual void UpdatePlaying() {}
    void Close();

private:
    void EndClosing();
};

class MvVaultRevolveEasy : public MvVaultRevolve
{
public:
    static constexpr int kSkipId = 5;

    // The fill is kept in the opening object's custom data.
    MvSkipHint mSkipHint;

    MvVaultRevolveEasy(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                       const std::string& key, const std::string& bgImageId,
                       const std::string& closeImageId);

    // The skip button (id 5), once full: solved, then the close button's
    // path.
    void ButtonClicked(int id) override;

protected:
    // Enabling wakes the skip button only once it has filled.
    void SetDialButtonsDisabled(bool disabled) override;
    // Makes the skip button at the panel's bottom left and shows it.
    void OnBuilt() override;
    void OnClosing() override;
    // The fill runs on while the profile shows hints.
    void UpdatePlaying() override;
};
