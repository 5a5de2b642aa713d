#pragma once
// The running game's puzzle host: the level a puzzle is open over and the
// level's services (the application object's). Pictures, fonts, texts and
// sounds come through the level's box services, so a test that selects box
// services of its own serves the puzzles too.

#include "puzzles/contraptions/mv_puzzle_host.h"
#include "resources/player/xe_sound_player.h"

#include <optional>

class XeLevelHost;
class XeLevelPlayData;

namespace FrameworkX
{
class WidgetManager;
} // namespace FrameworkX

class MvLevelPuzzleHost final : public MvPuzzleHost
{
public:
    // The level must reach its services (its mGobj); throws otherwise.
    explicit MvLevelPuzzleHost(XeLevelPlayData& level);

    FrameworkX::Widget& PuzzleLevel() override;
    MvCustomData& PuzzleLevelData() override;
    FrameworkX::Image* PuzzleImage(const std::string& id) override;
    FrameworkX::Font* PuzzleFont(const std::string& id) override;
    std::string PuzzleString(const std::string& id) override;
    void PuzzlePlaySfx(const std::string& id) override;
    void PuzzleChangeCursor(int cursor) override;
    int PuzzlePlayLoopingSfx(const std::string& id) override;
    void PuzzleSetLoopingSfxVolume(int volume, int time) override;
    void PuzzleFadeoutLoopingSfx(int time) override;
    void PuzzleClearMusic(int time) override;
    void PuzzlePlayMusic(const std::string& name, int delay, float fadeIn, float fadeOut,
                         bool loop) override;
    void PuzzleRestoreMusic() override;
    void PuzzleShowInfo(const std::string& text, unsigned flags, int showTime) override;
    void PuzzleScreenShake(float amplitude, int frames) override;
    bool PuzzleEmitterInfos(const std::string& id, std::vector<XeParticleInitInfo>& out) override;
    FrameworkX::Color PuzzlePaletteColor(int n) override;
    int PuzzleFrameTime() override;
    void PuzzleSetFocus(FrameworkX::Widget* widget) override;
    XeVector2d PuzzleLastMousePos() override;
    int PuzzleProfileInt(const std::string& key, int missing) override;
    void PuzzleSetProfileInt(const std::string& key, int value) override;
    void PuzzleOkDlg(const std::string& header, const std::string& body, int dialogId,
                     FrameworkX::DialogListener* listener) override;
    void PuzzleCloseDialog(int dialogId) override;
    void PuzzleDeferDelete(FrameworkX::Widget* widget) override;
    void PuzzleLog(const std::string& text) override;
    int PuzzleRand() override;
    int PuzzleNextRandom() override;

    // The fade of a restore that finds no music of the level's to bring back.
    static constexpr int kRestoreClearTime = 100;

private:
    // Keeps the music queued before the first change a puzzle makes.
    void RememberLevelMusic();
    // The manager the level hangs in, else the application's; may be null.
    FrameworkX::WidgetManager* Manager();

    XeLevelPlayData& mLevel;
    XeLevelHost& mServices;
    // Set at the first music change since the last restore, with the music
    // queued then (none when nothing was).
    bool mMusicChanged = false;
    std::optional<MusicQueueEntry> mLevelMusic;
};
