#pragma once
// What a puzzle needs of the application and of the level it is open over:
// the level widget it lies on, the level's custom data for its result,
// pictures and fonts by id, texts, sounds, the cursor, the player's profile
// values, the OK dialog, the deferred delete, the log and the two random
// sources. The puzzles reach nothing else, so the rules and the widget
// timing run on a fake host in tests (tests/puzzles/fake_puzzle_host.h).
//
// MvLevelPuzzleHost (mv_level_puzzle_host.h) is the running game's: it
// forwards to the level's services. A puzzle shares its host, so a host
// outlives every puzzle made with it.

#include <string>

class MvCustomData;

namespace FrameworkX
{
class DialogListener;
class Font;
class Image;
class Widget;
} // namespace FrameworkX

class MvPuzzleHost
{
public:
    virtual ~MvPuzzleHost() = default;

    // The level the puzzle is added to; its size is the puzzle's.
    virtual FrameworkX::Widget& PuzzleLevel() = 0;
    // The level's custom data: the results go here.
    virtual MvCustomData& PuzzleLevelData() = 0;

    // Never null: an unknown id throws the resource manager's error naming it.
    virtual FrameworkX::Image* PuzzleImage(const std::string& id) = 0;
    virtual FrameworkX::Font* PuzzleFont(const std::string& id) = 0;
    // The data tables' text of the id.
    virtual std::string PuzzleString(const std::string& id) = 0;
    // Plays once by sound id; an unknown id plays nothing.
    virtual void PuzzlePlaySfx(const std::string& id) = 0;
    virtual void PuzzleChangeCursor(int cursor) = 0;

    // The level's information line: the text shown for showTime updates.
    virtual void PuzzleShowInfo(const std::string& text, unsigned flags, int showTime) = 0;

    // The current player's profile: an int value, missing when there is no
    // such key or no profile; setting without a profile does nothing.
    virtual int PuzzleProfileInt(const std::string& key, int missing) = 0;
    virtual void PuzzleSetProfileInt(const std::string& key, int value) = 0;

    // A modal message with one button over everything; the listener (may be
    // null) hears its button. Throws when a dialog picture is missing.
    virtual void PuzzleOkDlg(const std::string& header, const std::string& body, int dialogId,
                             FrameworkX::DialogListener* listener) = 0;
    // Closes the dialog of that id; nothing when none is open.
    virtual void PuzzleCloseDialog(int dialogId) = 0;

    // Takes a widget already removed from its parent; deletes it after the
    // update walk.
    virtual void PuzzleDeferDelete(FrameworkX::Widget* widget) = 0;
    virtual void PuzzleLog(const std::string& text) = 0;

    // The puzzles' two random sources: the 0..32767 generator of the C
    // library's range (platform::Rand) and the application's Mersenne
    // Twister (0..2^31-1).
    virtual int PuzzleRand() = 0;
    virtual int PuzzleNextRandom() = 0;
};
