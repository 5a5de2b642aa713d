// One frame of the sliding blocks and of the number lock, each open over a
// level (its background and twenty objects), drawn by our software drawing,
// against the same calls replayed through SDL2's software renderer.
// Goal: no slower.
//   a) the sliding blocks: the panel, eight blocks, one held and one
//      flashing (each drawn once more, additively);
//   b) the number lock of three stages half-way through a picture change:
//      the backdrop, both pictures cross-fading, three wheels clipped to
//      their windows, one of them rolling (two digits in the game's font).
// A summary of the ratios is printed at the end.

#include "bench_common.h"

#include "bench_level_host.h"

#include "gamedata/xe_custom_data.h"
#include "gamedata/xe_stage.h"
#include "graphics/xe_font_data.h"
#include "graphics/xe_image_font.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_shared_image.h"
#include "level/xe_game_object.h"
#include "level/xe_level_play_data.h"
#include "platform/files.h"
#include "platform/random.h"
#include "puzzles/boards/mv_slider_puzzle.h"
#include "puzzles/contraptions/mv_numlock_puzzle.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "resources/xe_image_lib.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace xebench;
using FrameworkX::Graphics;
using FrameworkX::MemoryImage;

// Loads one of the game's image fonts from the source tree. It returns null when the font's shared
// data is not marked loaded, and PuzzleScene turns that into its error. The loaded flag is read
// right after construction, so the image and descriptor loaders are installed first.
std::unique_ptr<FrameworkX::ImageFont> GameFont(const std::string& name)
{
    using namespace FrameworkX;
    InstallImageFileLoader(GetDefaultImageRegistryHost().GetSharedImages(), nullptr);
    InstallDescriptorFileLoader();
    auto font = std::make_unique<ImageFont>(static_cast<ImageRegistryHost*>(nullptr),
                                            std::string(XE_SOURCE_DIR) + "/game/fonts/" + name);
    if (!font->mSharedData->mLoaded)
        return nullptr;
    return font;
}

// Every pixel starts as opaque black (0xFF000000), kDestW x kDestH, the size the SDL replay draws
// onto too.
void MakeScreen(MemoryImage& screen)
{
    screen.SetBits(std::vector<uint32_t>(size_t(kDestW) * kDestH, 0xFF000000u).data(), kDestW,
                   kDestH, true);
    screen.ForceAlphaFlags(false, false);
}

// Each widget drawn at its place, clipped to itself, then its visible
// children, as the widget manager draws the tree.
void DrawWidgetTree(FrameworkX::Widget& widget, Graphics& g)
{
    // The clip goes onto g itself, in the widget's own coordinates, before any child copy is
    // taken, so each child's copy starts from it.
    if (widget.mClip)
        g.ClipRect(0, 0, widget.mWidth, widget.mHeight);
    {
        FrameworkX::GraphicsStateScope state(&g);
        widget.Draw(&g);
    }
    for (FrameworkX::Widget* child : widget.mChildren)
    {
        if (!child->mVisible)
            continue;
        // Each child draws through its own copy translated by its offset, so one sibling's
        // translation never adds to the next one's.
        Graphics copy(g);
        copy.Translate(child->mX, child->mY);
        DrawWidgetTree(*child, copy);
    }
}

// One tick of the tree: Update, then UpdateF(1), then the same for every child, depth first.
// Unlike DrawWidgetTree, hidden children are ticked too.
void UpdateWidgetTree(FrameworkX::Widget& widget)
{
    widget.Update();
    widget.UpdateF(1);
    for (FrameworkX::Widget* child : widget.mChildren)
        UpdateWidgetTree(*child);
}

// The bench level's scratch folder, under the same name on every call; main removes it after the
// runs.
std::string Root()
{
    return benchlevel::TempRoot("bench_blocks_lock");
}

// The puzzles' host over the bench level: pictures and fonts from maps,
// nothing heard, nothing kept.
class BenchPuzzleHost : public MvPuzzleHost
{
public:
    // The host keeps a reference to the level. In PuzzleScene, mLevel is declared before
    // mPuzzleHost, so the host is destroyed first.
    explicit BenchPuzzleHost(XeLevelPlayData& level) : mLevel(level) {}

    FrameworkX::Widget& PuzzleLevel() override { return mLevel; }
    MvCustomData& PuzzleLevelData() override { return mLevel.mCsData; }
    // A picture id that AddImage never gave throws, so a puzzle asking for an unknown picture
    // stops its setup with an exception instead of drawing nothing.
    FrameworkX::Image* PuzzleImage(const std::string& id) override
    {
        auto it = mImages.find(id);
        if (it == mImages.end())
            throw std::runtime_error("no picture " + id);
        return it->second.get();
    }
    // Every font request gets the same font, null until PuzzleScene sets mFont.
    FrameworkX::Font* PuzzleFont(const std::string&) override { return mFont; }
    // Strings come back as their ids.
    std::string PuzzleString(const std::string& id) override { return id; }
    void PuzzlePlaySfx(const std::string&) override {}
    void PuzzleChangeCursor(int) override {}
    // Every profile read gives 1, whatever the key or default.
    int PuzzleProfileInt(const std::string&, int) override { return 1; }
    void PuzzleSetProfileInt(const std::string&, int) override {}
    void PuzzleOkDlg(const std::string&, const std::string&, int,
                     FrameworkX::DialogListener*) override
    {
    }
    void PuzzleCloseDialog(int) override {}
    void PuzzleDeferDelete(FrameworkX::Widget*) override {}
    void PuzzleLog(const std::string&) override {}
    // Random numbers come from platform::Rand, which MakeLock seeds; PuzzleNextRandom below always
    // gives 0.
    int PuzzleRand() override { return platform::Rand(); }
    int PuzzleNextRandom() override { return 0; }

    // A w x h image with SourcePixels content, replacing any earlier picture under the same id.
    void AddImage(const std::string& id, int w, int h, SourceAlpha alpha)
    {
        auto image = std::make_unique<MemoryImage>();
        std::vector<uint32_t> p = SourcePixels(w, h, alpha);
        image->SetBits(p.data(), w, h, true);
        mImages[id] = std::move(image);
    }

    XeLevelPlayData& mLevel;
    std::map<std::string, std::unique_ptr<MemoryImage>> mImages;
    FrameworkX::Font* mFont = nullptr;
};

// A level of one location (a background and twenty sprites) with a puzzle
// made over it by `open`.
class PuzzleScene
{
public:
    // When the font fails, the constructor returns with mError set and with mLevel and mPuzzleHost
    // still null. MakeBlocks and MakeLock check mError before using either, and the destructor
    // checks mLevel.
    PuzzleScene() : mHost(Root(), "")
    {
        mFont = GameFont("title.txt");
        if (!mFont)
        {
            mError = "the game's fonts did not load";
            return;
        }
        auto add = [&](const std::string& id, int w, int h, SourceAlpha alpha)
        {
            auto image = std::make_unique<MemoryImage>();
            std::vector<uint32_t> p = SourcePixels(w, h, alpha);
            image->SetBits(p.data(), w, h, true);
            mHost.mImages[id] = std::move(image);
        };
        // "BG" and "SPRITE" are the names BuildLevel gives its objects as mSmallImage, kept in the
        // level host's pictures, not the puzzle host's.
        add("BG", kDestW, kDestH, SourceAlpha::kOpaque);
        add("SPRITE", 96, 96, SourceAlpha::kSprite);
        BuildLevel();
        // The puzzle host is made only after BuildLevel, since it binds a reference to the level.
        mPuzzleHost = std::make_shared<BenchPuzzleHost>(*mLevel);
        mPuzzleHost->mFont = mFont.get();
        MakeScreen(mTarget);
    }
    ~PuzzleScene()
    {
        if (mLevel)
            mLevel->RemoveAllChildren(true, false);
    }

    void Draw(Graphics& g) { DrawWidgetTree(*mLevel, g); }

    benchlevel::BenchHost mHost;
    std::unique_ptr<FrameworkX::ImageFont> mFont;
    std::unique_ptr<XeLevelPlayData> mLevel;
    std::shared_ptr<BenchPuzzleHost> mPuzzleHost;
    MemoryImage mTarget;
    std::string mError;

private:
    // Twenty-one objects in one location: id 1 is the full-screen background at z -1, and ids 2 to
    // 21 are 96 x 96 sprites at z 0. The sprites are spread by (id*97)%900 and (id*53)%650; for
    // example, id 2 lands at (194, 106) and id 10 at (70, 530).
    void BuildLevel()
    {
        mLevel = std::make_unique<XeLevelPlayData>(&mHost);
        mLevel->Resize(0, 0, kDestW, kDestH);
        mLevel->mStage = std::make_unique<MvStage>("Bench");
        auto location = std::make_unique<MvLocation>("L0");
        for (int id = 1; id <= 21; ++id)
        {
            auto obj = std::make_unique<MvGameObject>(mHost.LevelGobj(), mLevel.get());
            obj->mId = id;
            obj->mName = "object" + std::to_string(id);
            const bool background = id == 1;
            obj->mDrawer = background ? "DrawSimpleBg" : "DrawSimpleMulti";
            obj->mSmallImage = background ? "BG" : "SPRITE";
            obj->mZ = background ? -1 : 0;
            const float x = background ? 0 : float((id * 97) % 900);
            const float y = background ? 0 : float((id * 53) % 650);
            obj->mMover.SetPositions({x, y}, {x, y});
            location->mObjects.push_back(std::move(obj));
        }
        mLevel->mStage->mLocations.push_back(std::move(location));
        // One past the highest object id used, 21.
        mLevel->mStage->mUniqueId = 22;
        mLevel->mPstate.mCurLevel = 0;
        // mLevelObjs holds raw pointers into the location's objects; the stage keeps ownership.
        for (const auto& obj : mLevel->mStage->mLocations[0]->mObjects)
            mLevel->mLevelObjs.push_back(obj.get());
        mLevel->mState = mLevel->mPrevState = XeLevelPlayData::kStatePlay;
    }
};

// ---- a) the sliding blocks -------------------------------------------------------------

MvSliderEntry Entry(int id, int dir, MvCellRect rect)
{
    // Block 0 is the key, a 2 x 1 block whose target is {4, 2, 2, 1}; every other block's target
    // is its own starting rectangle.
    MvSliderEntry e;
    e.mId = id;
    e.mDir = dir;
    e.mRect = rect;
    e.mTarget = id == 0 ? MvCellRect{4, 2, 2, 1} : rect;
    return e;
}

// The caller owns the returned scene (main deletes gBlocks). A scene whose fonts failed is
// returned as it is, error set.
PuzzleScene* MakeBlocks()
{
    auto scene = new PuzzleScene;
    if (!scene->mError.empty())
        return scene;
    BenchPuzzleHost& host = *scene->mPuzzleHost;
    // Block pictures are 58 pixels a cell: 116 is two cells and 174 is three.
    host.AddImage(MvSliderPuzzle::kBgImage, 444, 436, SourceAlpha::kTranslucent);
    host.AddImage(MvSliderPuzzle::kCloseImage, 40, 40, SourceAlpha::kSprite);
    host.AddImage("MV_IMG_CMN_SLIDER_KEY_2", 116, 58, SourceAlpha::kSprite);
    host.AddImage("MV_IMG_CMN_SLIDER_HORZ_2", 116, 58, SourceAlpha::kSprite);
    host.AddImage("MV_IMG_CMN_SLIDER_HORZ_3", 174, 58, SourceAlpha::kSprite);
    host.AddImage("MV_IMG_CMN_SLIDER_VERT_2", 58, 116, SourceAlpha::kSprite);
    host.AddImage("MV_IMG_CMN_SLIDER_VERT_3", 58, 174, SourceAlpha::kSprite);
    // The demo's first record.
    MvSliderLayout layout;
    layout.mRows = layout.mCols = 6;
    layout.mEntries = {Entry(0, 1, {0, 2, 2, 1}), Entry(1, 2, {2, 1, 1, 2}),
                       Entry(2, 2, {4, 2, 1, 3}), Entry(3, 1, {0, 0, 3, 1}),
                       Entry(4, 1, {1, 5, 3, 1}), Entry(5, 2, {5, 0, 1, 2}),
                       Entry(6, 1, {1, 3, 2, 1}), Entry(7, 2, {3, 3, 1, 2})};
    MvSliderPuzzle* puzzle = MvSliderPuzzle::OpenOver(scene->mPuzzleHost, 0, "Bench", layout);
    for (int i = 0; i < 40; ++i)
        UpdateWidgetTree(*puzzle);
    // The key held (it lights up) and pushed into column 2's block, which
    // flashes; then held again.
    const XeVector2d key = puzzle->mBoard.Blocks()[0].mPos;
    puzzle->MouseDown(int(key.x) + 5, int(key.y) + 5, 1);
    // The drag moves right in 10-pixel steps, starting 15 pixels past the key's left edge. It
    // stops once the board no longer reports a held block, or at x 700.
    for (int x = int(key.x) + 15; puzzle->mBoard.HeldBlock() >= 0 && x < 700; x += 10)
        puzzle->MouseDrag(x, int(key.y) + 5);
    puzzle->MouseDown(int(key.x) + 5, int(key.y) + 5, 1);
    // The setup counts only if the key is held again and block 1 is still flashing; otherwise both
    // benchmarks of this scene skip with this error.
    if (puzzle->mBoard.HeldBlock() != 0 || puzzle->mBoard.Blocks()[1].mFlash <= 0)
        scene->mError = "the sliding blocks did not take the moves";
    return scene;
}

// ---- b) the number lock ----------------------------------------------------------------

PuzzleScene* MakeLock()
{
    // Three pictures, LOCK_0 to LOCK_2, match the "LOCK_" prefix and the count of 3 given to
    // OpenOver.
    auto scene = new PuzzleScene;
    if (!scene->mError.empty())
        return scene;
    BenchPuzzleHost& host = *scene->mPuzzleHost;
    for (int i = 0; i < 3; ++i)
        host.AddImage("LOCK_" + std::to_string(i), 420, 300, SourceAlpha::kTranslucent);
    host.AddImage(MvNumlockPuzzle::kCloseImage, 40, 40, SourceAlpha::kSprite);
    platform::SeedRand(1);
    MvNumlockPuzzle* lock =
        MvNumlockPuzzle::OpenOver(scene->mPuzzleHost, "LOCK_", 3, "Bench", 375, true);
    for (int i = 0; i < 40; ++i)
        UpdateWidgetTree(*lock);
    // Seeded: the wheels start at 1 7 4.
    const FrameworkX::Rect first = lock->mRules.Wheels()[0].mRect;
    const FrameworkX::Rect third = lock->mRules.Wheels()[2].mRect;
    lock->MouseDown(first.mX + 2, first.mY + 2, 1);
    lock->MouseDown(third.mX + 2, third.mY + 2, 1);
    for (int i = 0; i < 30; ++i)
        UpdateWidgetTree(*lock);
    lock->MouseDown(first.mX + 2, first.mY + 2, 1);
    // Solved: half-way through the first picture change, a wheel rolling.
    for (int i = 0; i < 100; ++i)
    {
        UpdateWidgetTree(*lock);
        if (lock->mState == MvNumlockPuzzle::kChangingPicture && lock->mAnimator.mAnimTimer <= 10)
            break;
    }
    // A click on the first wheel during the change, then five ticks, so the wheel is caught
    // mid-roll when the check runs.
    lock->MouseDown(first.mX + 2, first.mY + 2, 1);
    for (int i = 0; i < 5; ++i)
        UpdateWidgetTree(*lock);
    if (lock->mState != MvNumlockPuzzle::kChangingPicture || !lock->mRules.Wheels()[0].IsMoving())
        scene->mError = "the number lock is not changing its picture with a wheel rolling";
    return scene;
}

// Each scene is built on first use by its benchmarks and deleted in main after all runs. A filter
// that selects neither benchmark of a scene never builds it.
PuzzleScene* gBlocks = nullptr;
PuzzleScene* gLock = nullptr;

PuzzleScene& Blocks()
{
    if (!gBlocks)
        gBlocks = MakeBlocks();
    return *gBlocks;
}

PuzzleScene& Lock()
{
    if (!gLock)
        gLock = MakeLock();
    return *gLock;
}

// One Graphics over the scene's target is reused for every iteration; ClobberMemory keeps the
// drawn pixels from being treated as unused.
void TimeOurs(benchmark::State& state, PuzzleScene& scene)
{
    if (!scene.mError.empty())
    {
        state.SkipWithError(scene.mError.c_str());
        return;
    }
    Graphics g(&scene.mTarget);
    for (auto _ : state)
    {
        scene.Draw(g);
        benchmark::ClobberMemory();
    }
}

// The drawing is recorded once and replayed through SDL. Afterwards the same pass is drawn into
// mTarget, so the "differ" counter compares our picture with SDL's.
void TimeSdl(benchmark::State& state, PuzzleScene& scene)
{
    if (!scene.mError.empty())
    {
        state.SkipWithError(scene.mError.c_str());
        return;
    }
    TimeSdlReplay(
        state, [&](Graphics& g) { scene.Draw(g); }, scene.mTarget);
}

void BM_SliderPuzzleFrame(benchmark::State& state)
{
    TimeOurs(state, Blocks());
}
void BM_SdlReplaySliderPuzzleFrame(benchmark::State& state)
{
    TimeSdl(state, Blocks());
}
void BM_NumlockFrame(benchmark::State& state)
{
    TimeOurs(state, Lock());
}
void BM_SdlReplayNumlockFrame(benchmark::State& state)
{
    TimeSdl(state, Lock());
}

class BlocksLockReporter : public benchlevel::BestTimeReporter
{
public:
    // Each Line pairs our benchmark with its SDL replay under a goal of at most 1x.
    void PrintSummary() const
    {
        Heading();
        Line("a) sliding blocks over a level", "BM_SliderPuzzleFrame",
             "BM_SdlReplaySliderPuzzleFrame", "goal at most 1x");
        Line("b) number lock over a level", "BM_NumlockFrame", "BM_SdlReplayNumlockFrame",
             "goal at most 1x");
    }
};

} // namespace

BENCHMARK(BM_SliderPuzzleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplaySliderPuzzleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NumlockFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayNumlockFrame)->Unit(benchmark::kMicrosecond);

// A hand-written main, so the summary prints after the runs. The scenes are deleted before the
// scratch tree is removed.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Unrecognised arguments end the program with 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BlocksLockReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    delete gBlocks;
    delete gLock;
    platform::RemoveTree(Root());
    return 0;
}
