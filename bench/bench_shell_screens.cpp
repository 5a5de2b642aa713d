// One frame of each of the game's shell screens drawn by our software
// drawing, against the same calls replayed through SDL2's software renderer.
// Goal: no slower.
//   a) the end credits: the black screen, the band, about thirty lines in
//      the game's fonts and two pictures, some of them part-way through
//      their fades;
//   b) the in-game menu: a level (its background and twenty objects) under
//      the options panel fully revealed: the backdrop, the box and its 15
//      controls (header, labels, sliders, check boxes and two buttons).
// A summary of the ratios is printed at the end.

#include "bench_common.h"

#include "bench_level_host.h"
#include "bench_scene.h"

#include "gamedata/xe_book_data.h"
#include "gamedata/xe_stage.h"
#include "graphics/xe_font_data.h"
#include "graphics/xe_image_font.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_shared_image.h"
#include "level/xe_game_object.h"
#include "level/xe_level_play_data.h"
#include "platform/files.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_resource_manager.h"
#include "screens/mv_cine_credits.h"
#include "screens/mv_credits_services.h"
#include "screens/vu_options_widget.h"
#include "widgets/xe_toolkit_services.h"

#include <fstream>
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
using benchscene::DrawWidgetTree;
using benchscene::GameFont;
using benchscene::UpdateWidgetTree;

// An opaque black 1024 x 768 image taken for opaque whatever is drawn on
// it, as the display's screen image is.
void MakeScreen(MemoryImage& screen)
{
    // The temporary vector of kDestW × kDestH pixels lives until the end of this full expression,
    // so its data() stays valid for the whole SetBits call; 0xFF000000 puts full alpha in the top
    // byte and zero colour below, the same byte layout AddPicture uses.
    screen.SetBits(std::vector<uint32_t>(size_t(kDestW) * kDestH, 0xFF000000u).data(), kDestW,
                   kDestH, true);
    screen.ForceAlphaFlags(false, false);
}

// ---- a) the end credits --------------------------------------------------------------

class BenchCredits : public MvCreditsServices
{
public:
    // Builds 30 records: the logo, then four blocks of one header and six text lines (4 × 7 = 28),
    // with the divider after the second block.
    BenchCredits()
    {
        mFonts[MvCreditsEntry::kHeaderFont] = GameFont("title.txt");
        mFonts[MvCreditsEntry::kTextFont] = GameFont("body.txt");
        // Each failed font overwrites mError, so only the last failing id in the map's key order
        // is reported; Scene checks mError before building the screen.
        for (auto& [id, font] : mFonts)
            if (!font)
                mError = id + " did not load";
        AddPicture("LOGO", 320, 90);
        AddPicture("DIVIDER", 400, 140);

        mRecords.push_back(Picture("LOGO"));
        for (int block = 0; block < 4; ++block)
        {
            mRecords.push_back(Line(MvCreditsRecord::kHeader, "Chapter of the credits", 20));
            for (int i = 0; i < 6; ++i)
                mRecords.push_back(Line(MvCreditsRecord::kText, "A name and what they made"));
            if (block == 1)
                mRecords.push_back(Picture("DIVIDER"));
        }
    }

    int CreditsScreenWidth() override { return kDestW; }
    int CreditsScreenHeight() override { return kDestH; }
    // Any index outside 0..29 returns false, which is how the list's end is signalled; each call
    // copies the record out.
    bool CreditsRecord(int n, MvCreditsRecord& out) override
    {
        if (n < 0 || n >= int(mRecords.size()))
            return false;
        out = mRecords[n];
        return true;
    }
    // at() throws std::out_of_range for any id other than LOGO and DIVIDER rather than returning
    // null.
    FrameworkX::Image* CreditsImage(const std::string& id) override
    {
        return mPictures.at(id).get();
    }
    FrameworkX::Font* CreditsFont(const std::string& id) override { return mFonts.at(id).get(); }
    // The sound, cursor, logging and deletion hooks do nothing, so the timed frame costs only
    // layout and drawing.
    void CreditsPlayMusic(const std::string&, int, float, float, bool) override {}
    void CreditsSetCursor(int) override {}
    void CreditsLog(const std::string&) override {}
    FrameworkX::Color CreditsColor(unsigned) override { return FrameworkX::Color::White; }
    // Every string id is returned as its own text, and every colour index maps to white.
    std::string CreditsString(const std::string& id) override { return id; }
    void CreditsPlaySfx(const std::string&) override {}
    void CreditsDeferDelete(FrameworkX::Widget*) override {}

    std::string mError;

private:
    // A soft-edged disc of colour: alpha the blending has to honour.
    void AddPicture(const std::string& id, int w, int h)
    {
        std::vector<uint32_t> pixels(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // dx and dy run from -1 at the left or top edge to 1 at the right or bottom edge;
                // for w = 320, x = 0 gives dx = -1 and x = 160 gives dx = 0.
                const float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
                const float d = dx * dx + dy * dy;
                // Alpha falls off with the squared distance: 255 at the centre (d = 0), 127 at d =
                // 0.5, and 0 on and outside the ellipse.
                const uint32_t a = d >= 1 ? 0 : uint32_t(255 * (1 - d));
                pixels[size_t(y) * w + x] = a << 24 | 0xC08040u;
            }
        auto image = std::make_unique<MemoryImage>();
        image->SetBits(pixels.data(), w, h, true);
        mPictures[id] = std::move(image);
    }
    static MvCreditsRecord Picture(const std::string& id)
    {
        MvCreditsRecord r;
        r.mKind = MvCreditsRecord::kImage;
        r.mImageId = id;
        // Pictures are placed 30 below the previous record; Line defaults to 4, and headers pass
        // 20.
        r.mOffY = 30;
        return r;
    }
    static MvCreditsRecord Line(int kind, const std::string& text, int offY = 4)
    {
        MvCreditsRecord r;
        r.mKind = kind;
        r.mText = text;
        r.mOffY = offY;
        return r;
    }

    std::vector<MvCreditsRecord> mRecords;
    std::map<std::string, std::unique_ptr<MemoryImage>> mPictures;
    std::map<std::string, std::unique_ptr<FrameworkX::ImageFont>> mFonts;
};

// The credits part-way up the band: run until the list's middle is in it.
struct Scene
{
    // On a font failure mScreen stays null and mTarget is never filled, and both credits
    // benchmarks skip on that null; otherwise 2000 steps of Update and UpdateF(1) advance the
    // scroll before any timing.
    Scene()
    {
        if (!mServices.mError.empty())
            return;
        mScreen = std::make_unique<MvCineCredits>(mServices);
        mScreen->Resize(0, 0, kDestW, kDestH);
        mScreen->Trigger();
        for (int i = 0; i < 2000; ++i)
        {
            mScreen->Update();
            mScreen->UpdateF(1);
        }
        MakeScreen(mTarget);
    }
    void Draw(Graphics& g) { mScreen->Draw(&g); }

    BenchCredits mServices;
    std::unique_ptr<MvCineCredits> mScreen;
    MemoryImage mTarget;
};

// A function-local static, built on first use, so both credits benchmarks draw the very same frame
// state.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_CreditsFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.mScreen)
    {
        state.SkipWithError(scene.mServices.mError.c_str());
        return;
    }
    // The screen is not advanced inside the loop, so each iteration redraws the identical frame
    // over the same target.
    Graphics g(&scene.mTarget);
    for (auto _ : state)
    {
        scene.Draw(g);
        // Makes the writes into the target count as observable, so the drawing cannot be optimised
        // away.
        benchmark::ClobberMemory();
    }
}

void BM_SdlReplayCreditsFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.mScreen)
    {
        state.SkipWithError(scene.mServices.mError.c_str());
        return;
    }
    // The replay gets the same draw callback and the same target, so both sides of the ratio draw
    // the same calls.
    TimeSdlReplay(state, [&](Graphics& g) { scene.Draw(g); }, scene.mTarget);
}

// ---- b) the options panel over a level ----------------------------------------------

// The panel's pictures and fonts, served to the resource handles as the
// game's resource manager serves them.
class PanelResources : public FrameworkX::ResourceManager
{
public:
    // Installs itself as the handle resource manager and restores the previous one on destruction,
    // so instances must be destroyed in the reverse order of creation.
    PanelResources() : mPrevious(GetHandleResourceManager()) { SetHandleResourceManager(this); }
    ~PanelResources() override { SetHandleResourceManager(mPrevious); }

    // Ids not in mImages fall through to the base class; known ids get a handle onto the image,
    // and mImages keeps ownership.
    FrameworkX::SharedImageHandle GetImageOrThrow(const std::string& id) override
    {
        auto it = mImages.find(id);
        if (it == mImages.end())
            return ResourceManager::GetImageOrThrow(id);
        FrameworkX::SharedImageHandle handle;
        handle = it->second.get();
        return handle;
    }
    FrameworkX::Font* GetFontOrThrow(const std::string& id) override
    {
        auto it = mFonts.find(id);
        return it == mFonts.end() ? ResourceManager::GetFontOrThrow(id) : it->second;
    }

    // Cels stacked in rows, as the game's control pictures are.
    void AddImage(const std::string& id, int w, int h, SourceAlpha alpha, int rows = 1)
    {
        // The bitmap is h × rows tall: the slider bar's 2 rows of 22 give 220 × 44, and the dialog
        // button's 3 rows of 44 give 150 × 132.
        auto image = std::make_unique<MemoryImage>();
        std::vector<uint32_t> p = SourcePixels(w, h * rows, alpha);
        image->SetBits(p.data(), w, h * rows, true);
        image->mRows = rows;
        mImages[id] = std::move(image);
    }

    std::map<std::string, std::unique_ptr<MemoryImage>> mImages;
    std::map<std::string, FrameworkX::Font*> mFonts;

private:
    FrameworkX::ResourceManager* mPrevious;
};

std::string PanelRoot()
{
    return benchlevel::TempRoot("bench_shell_screens");
}

class PanelScene
{
public:
    // mHost is declared first, so it is built from PanelRoot() before the constructor body runs;
    // an early return leaves mResources, mLevel and mPanel null.
    PanelScene() : mHost(PanelRoot(), "")
    {
        mTitle = GameFont("title.txt");
        mBody = GameFont("body.txt");
        if (!mTitle || !mBody)
        {
            mError = "the game's fonts did not load";
            return;
        }
        // Created after the host's application, which would otherwise take
        // the handles back.
        mResources = std::make_unique<PanelResources>();
        mResources->AddImage("MV_IMG_INTF_DIALOG_BOX", 96, 96, SourceAlpha::kTranslucent);
        mResources->AddImage("MV_IMG_INTF_SLIDER_BAR", 220, 22, SourceAlpha::kSprite, 2);
        mResources->AddImage("MV_IMG_INTF_SLIDER_BUTTON", 22, 30, SourceAlpha::kSprite);
        mResources->AddImage("MV_IMG_INTF_CHECK_BOX", 30, 30, SourceAlpha::kSprite, 2);
        mResources->AddImage("MV_IMG_INTF_DIALOG_BUTTON", 150, 44, SourceAlpha::kSprite, 3);
        // The map holds raw pointers owned by mTitle and mBody; mResources is declared after them,
        // so it is destroyed before the fonts it points to.
        mResources->mFonts["MV_FONT_DLG_HEADER"] = mTitle.get();
        mResources->mFonts["MV_FONT_DLG_BUTTON"] = mTitle.get();
        mResources->mFonts["MV_FONT_OPTIONS_TXT"] = mBody.get();
        mResources->mFonts["MV_FONT_DLG_TXT"] = mBody.get();
        LoadStrings();

        // These images go to the host's image map rather than to PanelResources: a full-screen
        // opaque background and a sprite.
        auto add = [&](const std::string& id, int w, int h, SourceAlpha alpha)
        {
            auto image = std::make_unique<MemoryImage>();
            std::vector<uint32_t> p = SourcePixels(w, h, alpha);
            image->SetBits(p.data(), w, h, true);
            mHost.mImages[id] = std::move(image);
        };
        add("BG", kDestW, kDestH, SourceAlpha::kOpaque);
        add("SPRITE", 96, 96, SourceAlpha::kSprite);
        mLevel = benchscene::MakeSpriteLevel(mHost);

        // Owned through the raw pointer: the destructor removes it from the level, while mLevel is
        // still alive, before deleting it.
        mPanel = new VuOptionsWidget(&mHost, mLevel.get(), true);
        mPanel->Resize(0, 0, kDestW, kDestH);
        mLevel->AddChild(mPanel);
        mPanel->Open();
        // Stops as soon as the panel reports kOpen, or after 1000 updates.
        for (int i = 0; i < 1000 && mPanel->mState != VuOptionsWidget::kOpen; ++i)
            UpdateWidgetTree(*mPanel);
        // Any fade still running in a control comes to its end.
        for (int i = 0; i < 100; ++i)
            UpdateWidgetTree(*mPanel);
        // Construction goes on after an error, and a later message overwrites an earlier one, so a
        // hidden control replaces "did not open".
        if (mPanel->mState != VuOptionsWidget::kOpen)
            mError = "the options panel did not open";
        for (FrameworkX::Widget* control : mPanel->mControls)
            if (!control->mVisible)
                mError = "a control of the options panel is hidden";

        MakeScreen(mTarget);
    }
    ~PanelScene()
    {
        if (mLevel && mPanel)
            mLevel->RemoveChild(mPanel);
        delete mPanel;
    }

    void Draw(Graphics& g) { DrawWidgetTree(*mLevel, g); }

    benchlevel::BenchHost mHost;
    std::unique_ptr<FrameworkX::ImageFont> mTitle;
    std::unique_ptr<FrameworkX::ImageFont> mBody;
    std::unique_ptr<PanelResources> mResources;
    std::unique_ptr<XeLevelPlayData> mLevel;
    VuOptionsWidget* mPanel = nullptr;
    MemoryImage mTarget;
    std::string mError;

private:
    void LoadStrings()
    {
        const std::pair<const char*, const char*> strings[] = {
            {"MV_INTF_OPTIONS", "Options"},
            {"MV_INTF_SFXVOL", "Sound effects volume"},
            {"MV_INTF_MUSVOL", "Music volume"},
            {"MV_INTF_WINMODE", "Play in a window"},
            {"MV_INTF_3DMODE", "Hardware acceleration"},
            {"MV_INTF_HARDCUR", "Custom cursors"},
            {"MV_INTF_HINTS", "Show hints"},
            {"MV_INTF_EXIT", "Exit"},
            {"MV_INTF_DONE", "Done"},
        };
        // None of the ids or values contain quotes or ampersands, so they are pasted into the
        // attributes without escaping.
        std::string text = "<ResourceManifest><Resources>";
        for (const auto& [id, value] : strings)
            text += std::string("<String id=\"") + id + "\" Value=\"" + value + "\"/>";
        text += "</Resources></ResourceManifest>";
        const std::string path = mHost.mFolder + "/strings.xml";
        // The temporary stream is flushed and closed at the end of this statement, before
        // LoadStrings reads the file.
        std::ofstream(path) << text;
        mHost.mData.LoadStrings(path);
    }

};

// Heap-allocated on first use and deleted explicitly in main before the temporary folder is
// removed; it stays null if no panel benchmark ran.
PanelScene* gPanel = nullptr;

PanelScene& ThePanel()
{
    if (!gPanel)
        gPanel = new PanelScene;
    return *gPanel;
}

void BM_OptionsPanelFrame(benchmark::State& state)
{
    PanelScene& scene = ThePanel();
    benchscene::TimeFrame(state, scene);
}

void BM_SdlReplayOptionsPanelFrame(benchmark::State& state)
{
    PanelScene& scene = ThePanel();
    benchscene::TimeReplay(state, scene);
}

// ---- summary ---------------------------------------------------------------------

class ShellReporter : public benchlevel::BestTimeReporter
{
public:
    // Each line names the benchmark pair whose best times the base reporter compares, with the
    // goal text.
    void PrintSummary() const
    {
        Heading();
        Line("a) end credits frame", "BM_CreditsFrame", "BM_SdlReplayCreditsFrame",
             "goal at most 1x");
        Line("b) options panel over a level", "BM_OptionsPanelFrame",
             "BM_SdlReplayOptionsPanelFrame", "goal at most 1x");
    }
};

} // namespace

BENCHMARK(BM_CreditsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayCreditsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OptionsPanelFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayOptionsPanelFrame)->Unit(benchmark::kMicrosecond);

// Replaces BENCHMARK_MAIN so that the custom reporter can collect the results and print the
// summary after every benchmark has run.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Leftover command-line arguments end the run with exit status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ShellReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    // Deleting a null gPanel does nothing; the panel scene is gone before its folder is removed.
    delete gPanel;
    platform::RemoveTree(PanelRoot());
    return 0;
}
