#pragma once
// What the puzzle benchmarks share: a level (its background and twenty
// objects) with a puzzle host serving pictures of the given sizes, the
// game's fonts and nothing else, a puzzle opened over the level and run
// until its opening has ended, and the level's widget tree drawn as the
// widget manager draws it. Each puzzle's file adds its own scene and its
// pair of benchmarks (ours and SDL's replay of the same calls) and names
// them in the summary (bench_puzzles_main.cpp).

#include "bench_common.h"
#include "bench_level_host.h"
#include "bench_scene.h"

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_font_data.h"
#include "graphics/xe_image_font.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "level/xe_game_object.h"
#include "level/xe_level_play_data.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_particle_init_info.h"
#include "widgets/xe_toolkit_services.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace benchpuzzles
{

using FrameworkX::Graphics;
using FrameworkX::MemoryImage;
using benchscene::DrawWidgetTree;
using benchscene::GameFont;
using benchscene::UpdateWidgetTree;

// The level's services and a puzzle host over the level.
class BenchPuzzleHost : public MvPuzzleHost
{
public:
    explicit BenchPuzzleHost(FrameworkX::Widget& level, MvCustomData& data)
        : mLevel(level), mData(data)
    {
    }

    // Cels side by side (a button strip) or stacked (rows).
    void AddImage(const std::string& id, int w, int h, xebench::SourceAlpha alpha, int cols = 1)
    {
        auto image = std::make_unique<MemoryImage>();
        std::vector<uint32_t> p = xebench::SourcePixels(w * cols, h, alpha);
        image->SetBits(p.data(), w * cols, h, true);
        image->mCols = cols;
        mImages[id] = std::move(image);
    }

    FrameworkX::Widget& PuzzleLevel() override { return mLevel; }
    MvCustomData& PuzzleLevelData() override { return mData; }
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
        return it->second;
    }
    std::string PuzzleString(const std::string& id) override
    {
        auto it = mStrings.find(id);
        return it == mStrings.end() ? id : it->second;
    }
    void PuzzlePlaySfx(const std::string&) override {}
    void PuzzleChangeCursor(int) override {}
    int PuzzlePlayLoopingSfx(const std::string&) override { return 0; }
    void PuzzleSetLoopingSfxVolume(int, int) override {}
    void PuzzleFadeoutLoopingSfx(int) override {}
    void PuzzleClearMusic(int) override {}
    void PuzzlePlayMusic(const std::string&, int, float, float, bool) override {}
    void PuzzleRestoreMusic() override {}
    void PuzzleShowInfo(const std::string&, unsigned, int) override {}
    void PuzzleScreenShake(float, int) override {}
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
    int PuzzleFrameTime() override { return 10; }
    void PuzzleSetFocus(FrameworkX::Widget*) override {}
    XeVector2d PuzzleLastMousePos() override { return {}; }
    int PuzzleProfileInt(const std::string&, int missing) override { return missing; }
    void PuzzleSetProfileInt(const std::string&, int) override {}
    void PuzzleOkDlg(const std::string&, const std::string&, int,
                     FrameworkX::DialogListener*) override
    {
    }
    void PuzzleCloseDialog(int) override {}
    void PuzzleDeferDelete(FrameworkX::Widget*) override {}
    void PuzzleLog(const std::string&) override {}
    int PuzzleRand() override { return 0; }
    int PuzzleNextRandom() override { return 0; }

    std::map<std::string, std::unique_ptr<MemoryImage>> mImages;
    std::map<std::string, FrameworkX::Font*> mFonts;
    std::map<std::string, std::string> mStrings;
    // The colour table; empty, every entry is white.
    std::vector<FrameworkX::Color> mPalette;
    // Emitter descriptions by particle-system id; none unless a scene adds them.
    std::map<std::string, std::vector<XeParticleInitInfo>> mEmitters;

private:
    FrameworkX::Widget& mLevel;
    MvCustomData& mData;
};

// Particle pictures by id, as emitters look them up through the handle
// resource manager. That manager is one for the whole process, so a scene's
// pictures are selected only while its benchmark builds or times it
// (`Selected`): benchmarks run interleaved still find their own.
class ParticleImages : public FrameworkX::ResourceManager
{
public:
    void Add(const std::string& id, int w, int h, xebench::SourceAlpha alpha)
    {
        auto image = std::make_unique<MemoryImage>();
        std::vector<uint32_t> p = xebench::SourcePixels(w, h, alpha);
        image->SetBits(p.data(), w, h, true);
        mImages[id] = std::move(image);
    }
    bool Empty() const { return mImages.empty(); }
    FrameworkX::SharedImageHandle GetImageOrThrow(const std::string& id) override
    {
        auto it = mImages.find(id);
        if (it == mImages.end())
            throw FrameworkX::ResourceManagerException("Image resource not found: " + id);
        FrameworkX::SharedImageHandle handle;
        handle = it->second.get();
        return handle;
    }

    class Selected
    {
    public:
        explicit Selected(ParticleImages& images) : mBefore(GetHandleResourceManager())
        {
            SetHandleResourceManager(&images);
        }
        ~Selected() { SetHandleResourceManager(mBefore); }
        Selected(const Selected&) = delete;
        Selected& operator=(const Selected&) = delete;

    private:
        FrameworkX::ResourceManager* mBefore;
    };

private:
    std::map<std::string, std::unique_ptr<MemoryImage>> mImages;
};

// A level of one location, the background and twenty sprites, in play,
// with a puzzle host over it and the game's two fonts loaded.
class PuzzleScene
{
public:
    explicit PuzzleScene(const std::string& name)
        : mRoot(benchlevel::TempRoot(name)), mHost(mRoot, "")
    {
        mTitle = GameFont("title.txt");
        mBody = GameFont("body.txt");
        if (!mTitle || !mBody)
        {
            mError = "the game's fonts did not load";
            return;
        }
        auto add = [&](const std::string& id, int w, int h, xebench::SourceAlpha alpha)
        {
            auto image = std::make_unique<MemoryImage>();
            std::vector<uint32_t> p = xebench::SourcePixels(w, h, alpha);
            image->SetBits(p.data(), w, h, true);
            mHost.mImages[id] = std::move(image);
        };
        add("BG", xebench::kDestW, xebench::kDestH, xebench::SourceAlpha::kOpaque);
        add("SPRITE", 96, 96, xebench::SourceAlpha::kSprite);
        mLevel = benchscene::MakeSpriteLevel(mHost);
        mPuzzles = std::make_shared<BenchPuzzleHost>(*mLevel, mLevel->mCsData);
        mPuzzles->mFonts["TITLE"] = mTitle.get();
        mPuzzles->mFonts["BODY"] = mBody.get();
        mTarget.SetBits(
            std::vector<uint32_t>(size_t(xebench::kDestW) * xebench::kDestH, 0xFF000000u).data(),
            xebench::kDestW, xebench::kDestH, true);
        mTarget.ForceAlphaFlags(false, false);
    }
    ~PuzzleScene()
    {
        if (mLevel)
            mLevel->RemoveAllChildren(true, false);
        mLevel.reset();
        platform::RemoveTree(mRoot);
    }

    // Runs the level's tree n updates (each with a drawn frame's step).
    void Run(int n)
    {
        for (int i = 0; i < n; ++i)
            for (FrameworkX::Widget* child : std::vector<FrameworkX::Widget*>(
                     mLevel->mChildren.begin(), mLevel->mChildren.end()))
                UpdateWidgetTree(*child);
    }
    void Draw(Graphics& g) { DrawWidgetTree(*mLevel, g); }

    std::string mRoot;
    benchlevel::BenchHost mHost;
    std::unique_ptr<FrameworkX::ImageFont> mTitle;
    std::unique_ptr<FrameworkX::ImageFont> mBody;
    std::unique_ptr<XeLevelPlayData> mLevel;
    std::shared_ptr<BenchPuzzleHost> mPuzzles;
    MemoryImage mTarget;
    std::string mError;
};

// The summary's lines, one per puzzle, added by each puzzle's file.
struct SummaryLine
{
    const char* mWhat;
    const char* mOurs;
    const char* mReference;
};
inline std::vector<SummaryLine>& SummaryLines()
{
    static std::vector<SummaryLine> lines;
    return lines;
}
struct AddSummaryLine
{
    AddSummaryLine(const char* what, const char* ours, const char* reference)
    {
        SummaryLines().push_back({what, ours, reference});
    }
};

} // namespace benchpuzzles
