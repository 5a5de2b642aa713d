#pragma once
// The running game's puzzle host: the level a puzzle is open over and the
// level's services (the application object's). Pictures, fonts, texts and
// sounds come through the level's box services, so a test that selects box
// services of its own serves the puzzles too.

#include "puzzles/contraptions/mv_puzzle_host.h"

class XeLevelHost;
class XeLevelPlayData;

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
    void PuzzleShowInfo(const std::string& text, unsigned flags, int showTime) override;
    int PuzzleProfileInt(const std::string& key, int missing) override;
    void PuzzleSetProfileInt(const std::string& key, int value) override;
    void PuzzleOkDlg(const std::string& header, const std::string& body, int dialogId,
                     FrameworkX::DialogListener* listener) override;
    void PuzzleCloseDialog(int dialogId) override;
    void PuzzleDeferDelete(FrameworkX::Widget* widget) override;
    void PuzzleLog(const std::string& text) override;
    int PuzzleRand() override;
    int PuzzleNextRandom() override;

private:
    XeLevelPlayData& mLevel;
    XeLevelHost& mServices;
};
