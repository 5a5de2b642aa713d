// Loading a resource group of 50 images (25 PNG, 25 JPEG, 512 x 384) through
// the resource manager, from loose files and from an archive, against
// decoding the same files with plain libpng and libjpeg calls into the same
// 32-bit BGRA layout. Goal: the manager within 10% of the plain decode.
//
// The images are made at start with the library's writers and packed with
// its archive writer into a temporary folder, removed at the end.

#include "graphics/xe_image_registry.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/named_slot.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_pak.h"
#include "resources/xe_resource_manager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <png.h>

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

BENCHMARK(BM_PlainDecodeFormat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderDecodeFormat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GroupLoose)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GroupArchive)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::RemoveTree(Files().mRoot);
    return 0;
}
