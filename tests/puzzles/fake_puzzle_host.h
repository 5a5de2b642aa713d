#pragma once
// A puzzle host for tests: a 1024 x 768 level widget and its custom data,
// pictures that have a cel size and a cel count but no pixels, a font whose
// characters are all 10 pixels wide, texts that are their own ids, a
// profile held in a map, and a log of every call a puzzle makes ("sfx <id>",
// "cursor <n>", "dialog <id> <header>|<body>", "close-dialog <id>",
// "profile <key>=<value>", "defer", "log <text>", "loop <id>",
// "loop-volume <v> <t>", "loop-fade <t>", "music-clear <t>",
// "music <name> <delay> <fadeIn> <fadeOut> <loop>", "music-restore",
// "info <text>|<flags>|<time>", "shake <amplitude> <frames>", "focus").
// Emitter descriptions, the colour table (white past its end), the frame
// time and the last mouse position are scripted in their members. PuzzleRand is
// platform::Rand (tests script it with platform::SetRandSource);
// PuzzleNextRandom answers mNextRandoms in order and throws std::logic_error
// when they run out, which fails the test.
//
// PuzzleFixture owns one and clears up after the test: the puzzles still on
// the level and those handed to the deferred delete are deleted.

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_memory_image.h"
#include "level/xe_level_key_cover.h"
#include "platform/random.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_particle_init_info.h"
#include "widgets/xe_widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace puzzletest
{

// Cels in one column: cel n is (0, n * h).
class CelImage : public FrameworkX::Image
{
public:
    CelImage(const std::string& id, int celW, int celH, int cels)
    {
        mFilePath = id;
        mWidth = celW;
        mHeight = celH * std::max(1, cels);
        mRows = std::max(1, cels);
    }
};

class FixedFont : public FrameworkX::Font
{
public:
    explicit FixedFont(const std::string& id)
    {
        mId = id;
        mLineHeight = 20;
        mAboveBaseline = 16;
    }
    int StringWidth(const std::string& text) override { return 10 * int(text.size()); }
    int CharWidth(char) override { return 10; }
    void DrawString(FrameworkX::Graphics*, int, int, const std::string&, const FrameworkX::Color&,
                    const FrameworkX::Rect&) override
    {
    }
    Font* Clone() override { return new FixedFont(*this); }

    std::string mId;
};

class FakePuzzleHost : public MvPuzzleHost
{
public:
    FakePuzzleHost() { mLevel.Resize(0, 0, 1024, 768); }
    ~FakePuzzleHost() override { ClearUp(); }

    // --- Set-up ------------------------------------------------------------------
    void AddImage(const std::string& id, int celW, int celH, int cels = 1)
    {
        mImages[id] = std::make_unique<CelImage>(id, celW, celH, cels);
    }
    // A picture with pixels, one cel: a pattern of opaque colours, or with a
    // clear pixel in its middle.
    void AddPixelImage(const std::string& id, int w, int h, bool clearPixel = false)
    {
        auto image = std::make_unique<FrameworkX::MemoryImage>();
        image->mFilePath = id;
        image->Allocate(w, h);
        uint32_t* bits = image->GetBits();
        for (int i = 0; i < w * h; ++i)
            bits[i] = 0xFF000000u | (uint32_t(i) * 2654435761u >> 8);
        if (clearPixel)
            bits[(h / 2) * w + w / 2] = 0;
        image->MarkBitsChanged();
        mImages[id] = std::move(image);
    }
    void AddFont(const std::string& id) { mFonts[id] = std::make_unique<FixedFont>(id); }

    // Deletes the widgets left on the level and those handed over for
    // deletion.
    void ClearUp()
    {
        mLevel.RemoveAllChildren(true, false);
        for (FrameworkX::Widget* widget : mDeferred)
            delete widget;
        mDeferred.clear();
    }
    // The log entries that start with prefix.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& call : mCalls)
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }

    // --- MvPuzzleHost -------------------------------------------------------------
    FrameworkX::Widget& PuzzleLevel() override { return mLevel; }
    MvCustomData& PuzzleLevelData() override { return mLevelData; }
    FrameworkX::Image* PuzzleImage(const std::string& id) override
    {
        auto it = mImages.find(id);
        if (it == mImages.end())
            throw FrameworkX::ResourceManagerException("Image resource not found: " + id);
        return it->second.get();
    }
    FrameworkX::Font* PuzzleFont(const std::string& id) override
    {
        auto it = mFonts.find(id);
        if (it == mFonts.end())
            throw FrameworkX::ResourceManagerException("Font resource not found: " + id);
        return it->second.get();
    }
    // A string's text: its entry in mStrings, or its id.
    std::string PuzzleString(const std::string& id) override
    {
        const auto it = mStrings.find(id);
        return it == mStrings.end() ? id : it->second;
    }
    void PuzzlePlaySfx(const std::string& id) override { mCalls.push_back("sfx " + id); }
    void PuzzleChangeCursor(int cursor) override
    {
        mCalls.push_back("cursor " + std::to_string(cursor));
    }
    int PuzzlePlayLoopingSfx(const std::string& id) override
    {
        mCalls.push_back("loop " + id);
        return mNextLoopKey++;
    }
    void PuzzleSetLoopingSfxVolume(int volume, int time) override
    {
        mCalls.push_back("loop-volume " + std::to_string(volume) + " " + std::to_string(time));
    }
    void PuzzleFadeoutLoopingSfx(int time) override
    {
        mCalls.push_back("loop-fade " + std::to_string(time));
    }
    void PuzzleClearMusic(int time) override
    {
        mCalls.push_back("music-clear " + std::to_string(time));
    }
    void PuzzlePlayMusic(const std::string& name, int delay, float fadeIn, float fadeOut,
                         bool loop) override
    {
        std::ostringstream line;
        line << "music " << name << " " << delay << " " << fadeIn << " " << fadeOut << " "
             << (loop ? 1 : 0);
        mCalls.push_back(line.str());
    }
    void PuzzleRestoreMusic() override { mCalls.push_back("music-restore"); }
    void PuzzleShowInfo(const std::string& text, unsigned flags, int showTime) override
    {
        mCalls.push_back("info " + text + "|" + std::to_string(flags) + "|" +
                         std::to_string(showTime));
    }
    void PuzzleScreenShake(float amplitude, int frames) override
    {
        std::ostringstream line;
        line << "shake " << amplitude << " " << frames;
        mCalls.push_back(line.str());
    }
    bool PuzzleEmitterInfos(const std::string& id, std::vector<XeParticleInitInfo>& out) override
    {
        auto it = mEmitters.find(id);
        if (it == mEmitters.end())
            return false;
        out = it->second;
        return true;
    }
    FrameworkX::Color PuzzlePaletteColor(int n) override
    {
        return n >= 0 && size_t(n) < mPalette.size() ? mPalette[size_t(n)]
                                                     : FrameworkX::Color::White;
    }
    int PuzzleFrameTime() override { return mFrameTime; }
    void PuzzleSetFocus(FrameworkX::Widget* widget) override
    {
        mCalls.push_back("focus");
        mFocus = widget;
    }
    XeVector2d PuzzleLastMousePos() override { return mLastMouse; }
    int PuzzleProfileInt(const std::string& key, int missing) override
    {
        auto it = mProfile.find(key);
        return it == mProfile.end() ? missing : it->second;
    }
    void PuzzleSetProfileInt(const std::string& key, int value) override
    {
        mProfile[key] = value;
        mCalls.push_back("profile " + key + "=" + std::to_string(value));
    }
    void PuzzleOkDlg(const std::string& header, const std::string& body, int dialogId,
                     FrameworkX::DialogListener*) override
    {
        mCalls.push_back("dialog " + std::to_string(dialogId) + " " + header + "|" + body);
    }
    void PuzzleCloseDialog(int dialogId) override
    {
        mCalls.push_back("close-dialog " + std::to_string(dialogId));
    }
    void PuzzleDeferDelete(FrameworkX::Widget* widget) override
    {
        mCalls.push_back("defer");
        if (std::find(mDeferred.begin(), mDeferred.end(), widget) == mDeferred.end())
            mDeferred.push_back(widget);
        else
            ADD_FAILURE() << "a widget handed to the deferred delete twice";
    }
    void PuzzleLog(const std::string& text) override { mCalls.push_back("log " + text); }
    int PuzzleRand() override { return platform::Rand(); }
    int PuzzleNextRandom() override
    {
        // Thrown, not answered: a puzzle drawing until a number differs would
        // spin forever on any made-up answer.
        if (mNextRandoms.empty())
            throw std::logic_error("NextRandom asked beyond the scripted numbers");
        const int value = mNextRandoms.front();
        mNextRandoms.pop_front();
        return value;
    }

    FrameworkX::Widget mLevel;
    MvCustomData mLevelData;
    std::map<std::string, std::unique_ptr<FrameworkX::Image>> mImages;
    std::map<std::string, std::unique_ptr<FixedFont>> mFonts;
    std::map<std::string, std::string> mStrings;
    std::map<std::string, int> mProfile;
    std::vector<std::string> mCalls;
    std::vector<FrameworkX::Widget*> mDeferred;
    std::deque<int> mNextRandoms;
    int mNextLoopKey = 0;
    std::map<std::string, std::vector<XeParticleInitInfo>> mEmitters;
    std::vector<FrameworkX::Color> mPalette;
    int mFrameTime = 10;
    FrameworkX::Widget* mFocus = nullptr;
    XeVector2d mLastMouse;
};

// A test owning a fake host; puzzles are made with mHost.
class PuzzleFixture : public ::testing::Test
{
protected:
    // Whether the puzzle says it hides the level on a 1024 x 768 screen
    // moved by (dx, 0), and, when it does, that its frame comes out the same
    // over two different screens: the level's pixels under it never show, so
    // the level may draw none.
    static bool HidesTheLevel(FrameworkX::Widget& puzzle, float dx = 0)
    {
        auto* cover = dynamic_cast<XeLevelKeyCover*>(&puzzle);
        std::vector<uint32_t> first;
        for (int k = 0; k < 2; ++k)
        {
            FrameworkX::MemoryImage screen;
            screen.Allocate(1024, 768);
            uint32_t* bits = screen.GetBits();
            std::fill(bits, bits + 1024 * 768, k ? 0xFF204080u : 0xFFFFFFFFu);
            screen.MarkBitsChanged();
            screen.UpdateAlphaFlags(); // opaque, as the game's screen
            FrameworkX::Graphics g(&screen);
            g.TranslateF(dx, 0);
            if (!cover || !cover->HidesLevel(g))
                return false;
            FrameworkX::Graphics copy(g);
            copy.Translate(puzzle.mX, puzzle.mY);
            puzzle.Draw(&copy);
            bits = screen.GetBits();
            if (k == 0)
            {
                first.assign(bits, bits + 1024 * 768);
                continue;
            }
            size_t differ = 0;
            for (size_t i = 0; i < first.size(); ++i)
                differ += first[i] != bits[i];
            EXPECT_EQ(differ, 0u) << "pixels differ over another screen";
        }
        return true;
    }

    ~PuzzleFixture() override
    {
        mHost->ClearUp();
        platform::SetRandSource(nullptr);
    }

    // Runs n fixed updates of the level's children, each followed by one
    // drawn frame's step, as the widget tree does (a child removing itself
    // during the walk is fine).
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            std::vector<FrameworkX::Widget*> children(mHost->mLevel.mChildren.begin(),
                                                      mHost->mLevel.mChildren.end());
            for (FrameworkX::Widget* child : children)
                child->Update();
            for (FrameworkX::Widget* child : children)
                child->UpdateF(1);
        }
    }

    std::shared_ptr<FakePuzzleHost> mHost = std::make_shared<FakePuzzleHost>();
};

} // namespace puzzletest
