#pragma once
// What a puzzle needs of the application and of the level it is open over:
// the level widget it lies on, the level's custom data for its result,
// pictures and fonts by id, texts, sounds, looping sounds and music, the
// cursor, the keyboard focus, the last mouse position, the player's profile
// values, the OK dialog, the level's information line and screen shake, the
// emitter descriptions, the colour table, the frame time, the deferred
// delete, the log and the two random sources. The puzzles reach nothing
// else, so the rules and the widget timing run on a fake host in tests
// (tests/puzzles/fake_puzzle_host.h).
//
// MvLevelPuzzleHost (mv_level_puzzle_host.h) is the running game's: it
// forwards to the level's services. A puzzle shares its host, so a host
// outlives every puzzle made with it.

#include "graphics/xe_color.h"
#include "graphics/xe_geometry.h"

#include <string>
#include <vector>

class MvCustomData;
struct XeParticleInitInfo;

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

    // Looping sounds: a new loop's key (handed out even when nothing plays);
    // every loop's volume (above 1 a percentage) ramped over time updates, or
    // set at once for 0; every loop faded to silence and released.
    virtual int PuzzlePlayLoopingSfx(const std::string& id) = 0;
    virtual void PuzzleSetLoopingSfxVolume(int volume, int time) = 0;
    virtual void PuzzleFadeoutLoopingSfx(int time) = 0;
    // Music: every queued music faded out over time updates; a music queued
    // behind the current one, which fades out (delay in updates, fades in
    // volume per update); and the level's own music back after a puzzle
    // cleared or replaced it (the music current at the puzzle's first
    // PuzzleClearMusic or PuzzlePlayMusic; nothing queued when there was none).
    virtual void PuzzleClearMusic(int time) = 0;
    virtual void PuzzlePlayMusic(const std::string& name, int delay, float fadeIn, float fadeOut,
                                 bool loop) = 0;
    virtual void PuzzleRestoreMusic() = 0;

    // The level's information line: the text shown for showTime updates.
    virtual void PuzzleShowInfo(const std::string& text, unsigned flags, int showTime) = 0;
    // The level shakes by amplitude pixels for frames updates.
    virtual void PuzzleScreenShake(float amplitude, int frames) = 0;

    // The data tables' emitter descriptions of a particle system; false, out
    // untouched, for an unknown id.
    virtual bool PuzzleEmitterInfos(const std::string& id,
                                    std::vector<XeParticleInitInfo>& out) = 0;
    // Entry n of the data tables' colour table; white past its end (and
    // below 0).
    virtual FrameworkX::Color PuzzlePaletteColor(int n) = 0;
    // Milliseconds per fixed update.
    virtual int PuzzleFrameTime() = 0;
    // The keyboard focus goes to the widget.
    virtual void PuzzleSetFocus(FrameworkX::Widget* widget) = 0;
    // Where the mouse was last seen, in the level's coordinates.
    virtual XeVector2d PuzzleLastMousePos() = 0;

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
