// Loading a resource group of 50 images (25 PNG, 25 JPEG, 512 x 384) through
// the resource manager, from loose files and from an archive, against
// decoding the same files with plain libpng and libjpeg calls into the same
// 32-bit BGRA layout. Goal: the manager within 10% of the plain decode.
//
// The images are made at start with the library's writers and packed with
// its archive writer into a temporary folder, removed at the end.
//
// Then the start-up's loading: the six groups the game queues for its
// loading thread (the demo's own manifest and files, copied to a temporary
// folder), loaded by the framework's loading thread while the main loop runs
// the real title screen at 100 updates a second (drawn and presented on an
// offscreen window), against the same thread loading them with the main
// thread idle. The game object goes through its real start-up; the title
// screen is brought to its loading state (logos skipped) before timing, and
// kept there: it is not told when a load completes. Goal: at least 0.8 of
// the idle throughput. Times are taken on the loading thread, from its
// release to its end, so the main loop's pace does not round them.

#include "app/engine/xe_gobj.h"
#include "app/engine/xe_title_screen.h"
#include "graphics/xe_image_registry.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/named_slot.h"
#include "platform/sanitizer_excuses.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_pak.h"
#include "resources/xe_music_interface.h"
#include "resources/xe_resource_manager.h"
#include "platform/window.h"
#include "widgets/xe_widget_manager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <png.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

constexpr int kImages = 50;
constexpr int kWidth = 512;
constexpr int kHeight = 384;

struct BenchFiles
{
    std::string mRoot;
    std::string mLoose;              // images and manifest as files
    std::string mPacked;             // the same in "main.pak" only
    std::vector<std::string> mNames; // relative to either folder
};

// Art-like content: smooth gradients with some grain, so neither format
// compresses it away.
std::unique_ptr<ImageLib::Image> MakeArt(int seed)
{
    auto image = std::make_unique<ImageLib::Image>();
    image->Allocate(kWidth, kHeight);
    uint32_t state = uint32_t(seed) * 2654435761u + 1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 29);
            const uint32_t r = uint32_t((x / 2 + seed * 7 + grain) & 0xFF);
            const uint32_t g = uint32_t((y * 2 / 3 + grain) & 0xFF);
            const uint32_t b = uint32_t(((x + y) / 4 + seed * 3) & 0xFF);
            const uint32_t a = (x / 64 + y / 64) % 3 == 0 ? 0x80 : 0xFF;
            image->mBits[size_t(y) * kWidth + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return image;
}

BenchFiles& Files()
{
    static BenchFiles files;
    if (!files.mRoot.empty())
        return files;
    const char* tmp = std::getenv("TMPDIR");
    files.mRoot = std::string(tmp && *tmp ? tmp : "/tmp") + "/xe_bench_resource_load_" +
                  std::to_string(platform::ProcessId());
    files.mLoose = files.mRoot + "/loose";
    files.mPacked = files.mRoot + "/packed";
    platform::MakeDirectories(files.mLoose + "/images");
    platform::MakeDirectories(files.mLoose + "/properties");
    platform::MakeDirectories(files.mPacked);

    std::string manifest = "<ResourceManifest>\n<Resources id=\"Bench\">\n";
    std::vector<PakEntry> entries;
    for (int i = 0; i < kImages; ++i)
    {
        const bool png = i % 2 == 0;
        const std::string name = "images/art" + std::to_string(i) + (png ? ".png" : ".jpg");
        auto image = MakeArt(i);
        const std::string path = files.mLoose + "/" + name;
        std::string error;
        const bool ok = png ? ImageLib::WritePng(path, image.get(), &error)
                            : ImageLib::WriteJpeg(path, image.get(), &error);
        if (!ok)
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        files.mNames.push_back(name);
        manifest += "<Image id=\"ART" + std::to_string(i) + "\" path=\"" + name + "\"/>\n";
    }
    manifest += "</Resources>\n</ResourceManifest>\n";
    platform::AtomicWriteFile(files.mLoose + "/properties/resources.xml", manifest.data(),
                              manifest.size());

    std::vector<std::string> all = files.mNames;
    all.push_back("properties/resources.xml");
    for (const std::string& name : all)
    {
        PakEntry e;
        e.mName = name;
        for (char& c : e.mName)
            if (c == '/')
                c = '\\';
        platform::ReadWholeFile(files.mLoose + "/" + name, e.mData);
        entries.push_back(e);
    }
    std::string bytes, error;
    if (!BuildPakArchive(entries, bytes, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    platform::AtomicWriteFile(files.mPacked + "/main.pak", bytes.data(), bytes.size());
    return files;
}

// ---------------------------------------------------------------------------
// The reference: plain library calls, one buffer per image.

using Pixels = std::unique_ptr<uint32_t[]>;

Pixels DecodePlainPng(const std::string& path)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return nullptr;
    image.format = PNG_FORMAT_BGRA;
    Pixels bits(new uint32_t[size_t(image.width) * image.height]);
    if (!png_image_finish_read(&image, nullptr, bits.get(), 0, nullptr))
        return nullptr;
    return bits;
}

Pixels DecodePlainJpeg(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    const size_t width = cinfo.output_width;
    Pixels bits(new uint32_t[width * cinfo.output_height]);
    while (cinfo.output_scanline < cinfo.output_height)
    {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(bits.get() + width * cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return bits;
}

bool IsPng(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
}

// Like a loaded group, every decoded image is kept until the iteration ends;
// freeing them is not timed.
void BM_PlainDecode(benchmark::State& state)
{
    BenchFiles& files = Files();
    std::vector<Pixels> kept;
    for (auto _ : state)
    {
        for (const std::string& name : files.mNames)
        {
            const std::string path = files.mLoose + "/" + name;
            kept.push_back(IsPng(name) ? DecodePlainPng(path) : DecodePlainJpeg(path));
            if (!kept.back())
                state.SkipWithError("a plain decode failed");
        }
        state.PauseTiming();
        kept.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kImages);
}

// One format at a time, each image freed at once: the readers' own cost
// against the plain calls, without the cost of fresh memory.
void BM_PlainDecodeFormat(benchmark::State& state)
{
    BenchFiles& files = Files();
    const bool png = state.range(0) == 0;
    for (auto _ : state)
        for (const std::string& name : files.mNames)
            if (IsPng(name) == png)
            {
                const std::string path = files.mLoose + "/" + name;
                Pixels bits = png ? DecodePlainPng(path) : DecodePlainJpeg(path);
                benchmark::DoNotOptimize(bits.get());
            }
    state.SetLabel(png ? "PNG" : "JPEG");
}

void BM_ReaderDecodeFormat(benchmark::State& state)
{
    BenchFiles& files = Files();
    const bool png = state.range(0) == 0;
    for (auto _ : state)
        for (const std::string& name : files.mNames)
            if (IsPng(name) == png)
            {
                std::unique_ptr<ImageLib::Image> image(
                    ImageLib::LoadImageFile(files.mLoose + "/" + name, false));
                benchmark::DoNotOptimize(image.get());
            }
    state.SetLabel(png ? "PNG" : "JPEG");
}

// ---------------------------------------------------------------------------
// The resource manager, group at once.

void LoadGroupLoop(benchmark::State& state, const std::string& folder)
{
    const std::string oldCwd = platform::CurrentDirectory();
    platform::SetCurrentDirectory(folder);
    ResourceManager manager;
    if (!manager.ParseManifest("properties/resources.xml"))
    {
        state.SkipWithError(manager.ErrorText().c_str());
        platform::SetCurrentDirectory(oldCwd);
        return;
    }
    for (auto _ : state)
    {
        if (!manager.LoadGroup("Bench"))
        {
            state.SkipWithError(manager.ErrorText().c_str());
            break;
        }
        // Freeing the images is not part of loading.
        state.PauseTiming();
        manager.UnloadGroup("Bench");
        GetDefaultImageRegistryHost().PurgeUnusedSharedImages();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kImages);
    platform::SetCurrentDirectory(oldCwd);
}

void BM_GroupLoose(benchmark::State& state)
{
    LoadGroupLoop(state, Files().mLoose);
}

void BM_GroupArchive(benchmark::State& state)
{
    BenchFiles& files = Files();
    PakInterface pak;
    const std::string slot = "gPakInterfaceP_" + std::to_string(platform::ProcessId());
    PakInterface* old = FindPakInterface();
    if (!pak.MountArchive(files.mPacked + "/main.pak"))
    {
        state.SkipWithError(pak.ErrorText().c_str());
        return;
    }
    platform::SetNamedSlot(slot, &pak);
    LoadGroupLoop(state, files.mPacked);
    platform::SetNamedSlot(slot, old);
}

// ---------------------------------------------------------------------------
// The start-up's queued groups: behind the title screen, and alone.

// The game object as the start-up tests run it: no second-copy lock, no
// music library, windowed, and the current folder kept. The loading thread
// notes when its pass ends.
class BenchGobj : public XeGobj
{
public:
    BenchGobj()
    {
        mOnlyAllowOneCopyToRun = false;
        mAutoStartLoadingThread = false;
        mIsWindowed = true;
    }
    ~BenchGobj() override { mWidgetManager->RemoveAllChildren(false, true); }

    bool VetoDirectoryChange(const std::string&) override { return true; }
    std::unique_ptr<MusicInterface> CreateMusicInterface() override
    {
        return std::make_unique<MusicInterface>();
    }
    void LoadRegistrySettings() override
    {
        LumoAppBase::LoadRegistrySettings();
        mIsWindowed = true;
    }
    void ChangeScreenMode(bool windowed, bool, bool) override { mIsWindowed = windowed; }
    void LoadingThreadProc() override
    {
        XeGobj::LoadingThreadProc();
        mPassEnd = platform::PerfCounter();
    }

    std::atomic<uint64_t> mPassEnd{0};
};

// The demo game in a temporary folder with per-user folders of its own, and
// the game object started in it, its title screen waiting in the loading
// state. Made once, on first use.
class StartedGame
{
public:
    static StartedGame& Get()
    {
        if (!Instance())
            Instance().reset(new StartedGame);
        return *Instance();
    }
    // Closes the game (before its folder is removed).
    static void Release() { Instance().reset(); }
    ~StartedGame()
    {
        if (mApp)
        {
            mApp->mLoadingThread.Join();
            mApp.reset();
        }
        if (!mOldDir.empty())
            platform::SetCurrentDirectory(mOldDir);
    }

    BenchGobj* App() { return mApp.get(); }
    const std::string& Error() const { return mError; }

    // One pass of the loading thread over the queued groups from nothing
    // loaded; the main loop runs (frames counted) unless idle. Seconds from
    // the release to the pass's end; negative when the pass failed.
    double LoadQueued(bool idle, int* frames)
    {
        BenchGobj& app = *mApp;
        for (const std::string& group : app.mLoadingGroups)
            app.mResourceManager->UnloadGroup(group);
        app.PurgeUnusedSharedImages();
        app.mLoadingThreadStarted = false;
        app.mLoadingThreadDone = false;
        app.mLoadingCompletionHandled = false;
        app.mCompletedLoadingThreadTasks = 0;
        app.mLoadingDone = false;
        app.ResetUpdateClock();
        const int drawn = app.mDrawCount;

        const uint64_t start = platform::PerfCounter();
        app.mLoadingEvent.Set();
        app.RestartLoadingThread();
        if (idle)
        {
            app.mLoadingThread.Join();
            // What the main loop does with a finished pass, so both ways end
            // in the same state.
            app.StepUpdate();
        }
        else
            while (!app.mLoadingCompletionHandled && !app.mCloseRequested)
                app.AdvanceFrame();
        *frames = app.mDrawCount - drawn;
        if (!app.mLoadingDone)
            return -1;
        return double(app.mPassEnd - start) / double(platform::PerfFrequency());
    }

private:
    static std::unique_ptr<StartedGame>& Instance()
    {
        static std::unique_ptr<StartedGame> game;
        return game;
    }

    StartedGame()
    {
        namespace fs = std::filesystem;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!platform::Window::VideoAvailable(&mError))
            return;
        mRoot = Files().mRoot + "/game";
        fs::copy(fs::path(XE_SOURCE_DIR) / "game", mRoot, fs::copy_options::recursive);
        for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        {
            const std::string dir = Files().mRoot + "/" + var;
            platform::MakeDirectories(dir);
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
            setenv(var, dir.c_str(), 1);
        }
        mOldDir = platform::CurrentDirectory();
        platform::SetCurrentDirectory(mRoot);

        mApp = std::make_unique<BenchGobj>();
        mApp->Initialize();
        if (mApp->mStartupFailed || mApp->mCloseRequested)
        {
            mError = "the game's start-up failed; see its log";
            return;
        }
        if (mApp->mLoadingGroups.size() != 6)
        {
            mError = "the start-up did not queue six groups";
            return;
        }
        // To the loading state on a manual clock, each logo skipped at once.
        platform::ManualClock clock;
        platform::SetClockSource(&clock);
        mApp->ResetUpdateClock();
        for (int i = 0; i < 100000 && !mApp->mCloseRequested; ++i)
        {
            XeTitleScreen* title = mApp->mTscr;
            if (title && title->mState == XeTitleScreen::kLoading)
                break;
            if (title && (title->mState == XeTitleScreen::kLogos ||
                          title->mState == XeTitleScreen::kLastLogo))
                title->KeyDown(' ');
            mApp->AdvanceFrame();
        }
        platform::SetClockSource(nullptr);
        if (!mApp->mTscr || mApp->mTscr->mState != XeTitleScreen::kLoading)
        {
            mError = "the title screen did not reach its loading state";
            return;
        }
        // Not told of completed loads, the title screen stays in its loading
        // state: the bar, the room and the logo's particles, every frame.
        mApp->mTscr = nullptr;
    }

    std::unique_ptr<BenchGobj> mApp;
    std::string mRoot, mOldDir, mError;
};

void QueuedGroups(benchmark::State& state, bool idle)
{
    StartedGame& game = StartedGame::Get();
    if (!game.App())
    {
        state.SkipWithError(game.Error().empty() ? "no game" : game.Error().c_str());
        return;
    }
    int64_t resources = 0, frames = 0;
    for (auto _ : state)
    {
        int drawn = 0;
        const double seconds = game.LoadQueued(idle, &drawn);
        if (seconds < 0)
        {
            state.SkipWithError("a queued group failed to load; see the game's log");
            break;
        }
        state.SetIterationTime(seconds);
        resources += game.App()->mCompletedLoadingThreadTasks;
        frames += drawn;
    }
    state.SetItemsProcessed(resources);
    state.counters["frames"] =
        benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}

void BM_QueuedGroupsBehindTitle(benchmark::State& state)
{
    QueuedGroups(state, false);
}

void BM_QueuedGroupsAlone(benchmark::State& state)
{
    QueuedGroups(state, true);
}

BENCHMARK(BM_PlainDecodeFormat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderDecodeFormat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GroupLoose)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GroupArchive)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QueuedGroupsAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QueuedGroupsBehindTitle)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The usual table, then the queued groups' throughput behind the title
// screen as a share of their throughput alone (the fastest repetition of
// each: other work on the machine only slows a run down).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
            {
                double& best = mTimes[r.run_name.function_name];
                const double t = r.GetAdjustedRealTime();
                if (best == 0 || t < best)
                    best = t;
            }
    }
    void PrintRatio() const
    {
        const auto alone = mTimes.find("BM_QueuedGroupsAlone");
        const auto behind = mTimes.find("BM_QueuedGroupsBehindTitle");
        if (alone == mTimes.end() || behind == mTimes.end())
            return;
        std::printf("\nQueued groups: alone %.3f ms, behind the title screen %.3f ms: "
                    "throughput %.2fx of alone (goal at least 0.8x)\n",
                    alone->second, behind->second, alone->second / behind->second);
    }

private:
    std::map<std::string, double> mTimes;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Files();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    StartedGame::Release();
    platform::RemoveTree(Files().mRoot);
    return 0;
}
