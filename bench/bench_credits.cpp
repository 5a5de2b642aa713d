// One frame of the end credits (the black screen, the band, about thirty
// lines in the game's fonts and two pictures, some of them part-way through
// their fades) drawn by our software drawing, against the same calls
// replayed through SDL2's software renderer. Goal: no slower.

#include "bench_common.h"

#include "gamedata/xe_book_data.h"
#include "graphics/xe_font_data.h"
#include "graphics/xe_image_font.h"
#include "graphics/xe_image_registry.h"
#include "resources/xe_image_lib.h"
#include "screens/mv_cine_credits.h"
#include "screens/mv_credits_services.h"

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

// Builds a font descriptor path under game/fonts, rooted at the XE_SOURCE_DIR macro rather than
// the working directory.
std::string GameFontPath(const std::string& name)
{
    return std::string(XE_SOURCE_DIR) + "/game/fonts/" + name;
}

// Feeds the credits screen a fixed record list, two generated pictures and two fonts. Music,
// sound, cursor, log and deferred deletion do nothing, so drawing is the only work a frame does.
class BenchCredits : public MvCreditsServices
{
public:
    BenchCredits()
    {
        using namespace FrameworkX;
        // The image and descriptor loaders are installed before the two fonts are built from their
        // files below.
        InstallImageFileLoader(GetDefaultImageRegistryHost().GetSharedImages(), nullptr);
        InstallDescriptorFileLoader();
        mFonts[MvCreditsEntry::kHeaderFont] = std::make_unique<ImageFont>(
            static_cast<ImageRegistryHost*>(nullptr), GameFontPath("title.txt"));
        mFonts[MvCreditsEntry::kTextFont] = std::make_unique<ImageFont>(
            static_cast<ImageRegistryHost*>(nullptr), GameFontPath("body.txt"));
        // A font that fails to load leaves a message instead of throwing. If both fail, the later
        // id in the map's key order overwrites the first. Scene then builds no screen, and each
        // benchmark skips with this text.
        for (auto& [id, font] : mFonts)
            if (!font->mSharedData->mLoaded)
                mError = id + " did not load";
        AddPicture("LOGO", 320, 90);
        AddPicture("DIVIDER", 400, 140);

        // Logo, then four blocks of a header (offset 20) and six text lines, with the divider
        // after the second block: 1 + 4 × 7 + 1 = 30 records.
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
    bool CreditsRecord(int n, MvCreditsRecord& out) override
    {
        // Any index outside 0..size-1 returns false and leaves out untouched.
        if (n < 0 || n >= int(mRecords.size()))
            return false;
        out = mRecords[n];
        return true;
    }
    FrameworkX::Image* CreditsImage(const std::string& id) override
    {
        // at() throws std::out_of_range for an id that AddPicture never added. CreditsFont does
        // the same for unknown font ids.
        return mPictures.at(id).get();
    }
    FrameworkX::Font* CreditsFont(const std::string& id) override { return mFonts.at(id).get(); }
    void CreditsPlayMusic(const std::string&, int, float, float, bool) override {}
    void CreditsSetCursor(int) override {}
    void CreditsLog(const std::string&) override {}
    // Every colour comes back white, and every string is returned as its own id, so the text is
    // drawn as written in the records.
    FrameworkX::Color CreditsColor(unsigned) override { return FrameworkX::Color::White; }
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
                // dx and dy map the picture onto -1..1 about its centre, so d is the squared
                // elliptical distance.
                const float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
                const float d = dx * dx + dy * dy;
                // Alpha falls from 255 at the centre to 0 at the edge. For w = 320, x = 240, y =
                // h/2: dx = 0.5, d = 0.25, alpha = 191.
                const uint32_t a = d >= 1 ? 0 : uint32_t(255 * (1 - d));
                // Alpha goes in the top byte above the fixed RGB 0xC08040.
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
        // Pictures get a gap of 30; text lines default to 4 unless a header asks for more.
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
    Scene()
    {
        // With a service error, mScreen stays null, which both benchmarks test before drawing.
        if (!mServices.mError.empty())
            return;
        mScreen = std::make_unique<MvCineCredits>(mServices);
        mScreen->Resize(0, 0, kDestW, kDestH);
        mScreen->Trigger();
        // A fixed 2000 rounds of Update plus UpdateF(1). The position reached is not checked.
        for (int i = 0; i < 2000; ++i)
        {
            mScreen->Update();
            mScreen->UpdateF(1);
        }
        // A zero-filled screen-sized image is the draw target both benchmarks use.
        mTarget.SetBits(std::vector<uint32_t>(size_t(kDestW) * kDestH, 0).data(), kDestW,
                        kDestH, true);
    }
    void Draw(Graphics& g) { mScreen->Draw(&g); }

    BenchCredits mServices;
    std::unique_ptr<MvCineCredits> mScreen;
    MemoryImage mTarget;
};

Scene& TheScene()
{
    // Built once on first use and shared, so the 2000 updates run only once and both benchmarks
    // draw the same frame.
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
    Graphics g(&scene.mTarget);
    // Each pass redraws the same frame into the same target. ClobberMemory keeps the compiler from
    // treating those writes as dead.
    for (auto _ : state)
    {
        scene.Draw(g);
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
    // One Draw is recorded into calls, and SdlReplay replays them through SDL. When Ok() is false,
    // SDL's own error text is reported.
    SdlReplay replay(RecordDrawing([&](Graphics& g) { scene.Draw(g); }));
    if (!replay.Ok())
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state)
    {
        replay.Play();
        benchmark::ClobberMemory();
    }
    state.counters["calls"] = double(replay.Calls());
    state.counters["skipped"] = double(replay.Skipped());
    // Our frame is redrawn here so the target holds it even if the other benchmark never ran. The
    // count of differing pixels is then compared over the whole kDestW × kDestH frame.
    Graphics g(&scene.mTarget);
    scene.Draw(g);
    state.counters["differ"] = PixelDifference(scene.mTarget.GetBits(), replay.Pixels(),
                                               size_t(kDestW) * kDestH, 8);
}

} // namespace

BENCHMARK(BM_CreditsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayCreditsFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
