// The stage's XML forms on a stage of 10 locations of 30 objects (each with
// two screen polygons, a zoom polygon and a few custom values), against
// TinyXML alone on the same document in the same run: parsing the text is
// the floor under reading a stage; printing a built document, and making a
// copy of it node by node and printing that, bound writing one from below.

#include "gamedata/xe_object_xml.h"
#include "gamedata/xe_stage.h"
#include "gamedata/xe_xml_data.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>
#include <string>

namespace
{

constexpr int kLocations = 10;
constexpr int kObjectsPerLocation = 30;
constexpr int kObjects = kLocations * kObjectsPerLocation;

std::unique_ptr<MorvessaObject> MakeObject(int id)
{
    auto o = std::make_unique<MorvessaObject>();
    o->mId = id;
    o->mZ = id % 7;
    o->mName = "Object" + std::to_string(id);
    o->mType = id % 5 == 0 ? "Key" : "Prop";
    o->mScriptTag = "Script" + std::to_string(id);
    o->mSmallImage = "IMG_OBJECT_" + std::to_string(id);
    o->mBigImage = "IMG_OBJECT_BIG_" + std::to_string(id);
    o->mDrawer = "DrawSimpleBg";
    o->mMover.mAmMode = XE_AMM_LINEAR;
    o->mMover.mAmPos = {float(id * 3 % 800), float(id * 7 % 600)};
    o->mBigPos = {200.5f, 150.25f};
    o->mFrmPos = {180, 130};
    o->mSize.mAncVal = 1;
    o->mAlpha.mAncVal = 255;
    MvClickPoly a;
    a.mActive = true;
    a.mPoly = {{0, 0}, {40, 0}, {40, 60}, {0, 60}};
    MvClickPoly b;
    b.mPoly = {{5, 5}, {15, 5}, {10, 20}};
    o->mScrHspots = {a, b};
    o->mZoomHspots = {a};
    o->mCsData.SetVal("Visited", id % 2 == 0);
    o->mCsData.SetVal("Count", id);
    o->mCsData.SetValf("Glow", 0.5f);
    o->mCsData.SetVal("Hint", "Look closer.");
    return o;
}

std::unique_ptr<MvStage> MakeStage()
{
    auto stage = std::make_unique<MvStage>("Bench stage");
    stage->mLastStage = true;
    stage->mUniqueId = kObjects + 1;
    for (int l = 0; l < kLocations; ++l)
    {
        auto location = std::make_unique<MvLocation>("Location " + std::to_string(l));
        for (int i = 0; i < kObjectsPerLocation; ++i)
            location->mObjects.push_back(MakeObject(l * kObjectsPerLocation + i));
        stage->mLocations.push_back(std::move(location));
    }
    return stage;
}

void BuildDocument(const MvStage& stage, TiXmlDocument& document)
{
    TiXmlElement* root = NewChildElement(&document, "MorvessaData");
    mvStageToXml(root, stage, "GameStage");
}

std::string Print(const TiXmlDocument& document)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

struct Fixture
{
    std::unique_ptr<MvStage> stage = MakeStage();
    TiXmlDocument document;
    std::string text;

    Fixture()
    {
        BuildDocument(*stage, document);
        text = Print(document);
    }
};

const Fixture& Shared()
{
    static const Fixture fixture;
    return fixture;
}

// Build the document from the stage and print it.
void BM_StageWrite(benchmark::State& state)
{
    const Fixture& f = Shared();
    for (auto _ : state)
    {
        TiXmlDocument document;
        BuildDocument(*f.stage, document);
        benchmark::DoNotOptimize(Print(document));
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(state.iterations() * int64_t(f.text.size()));
}
BENCHMARK(BM_StageWrite)->Unit(benchmark::kMicrosecond);

// TinyXML alone: print the same document, already built.
void BM_TinyXmlPrint(benchmark::State& state)
{
    const Fixture& f = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(Print(f.document));
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(state.iterations() * int64_t(f.text.size()));
}
BENCHMARK(BM_TinyXmlPrint)->Unit(benchmark::kMicrosecond);

// TinyXML alone: make the same document (a deep copy, node by node) and print
// it; the floor under any writer that builds the document first.
void BM_TinyXmlCopyAndPrint(benchmark::State& state)
{
    const Fixture& f = Shared();
    for (auto _ : state)
    {
        TiXmlDocument document(f.document);
        benchmark::DoNotOptimize(Print(document));
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(state.iterations() * int64_t(f.text.size()));
}
BENCHMARK(BM_TinyXmlCopyAndPrint)->Unit(benchmark::kMicrosecond);

// Parse the text and read the stage from it.
void BM_StageRead(benchmark::State& state)
{
    const Fixture& f = Shared();
    for (auto _ : state)
    {
        TiXmlDocument document;
        document.Parse(f.text.c_str());
        MvStage stage;
        mvStageFromXml(document.FirstChild(), stage, "GameStage");
        benchmark::DoNotOptimize(stage.mLocations.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(state.iterations() * int64_t(f.text.size()));
}
BENCHMARK(BM_StageRead)->Unit(benchmark::kMicrosecond);

// TinyXML alone: parse the same text.
void BM_TinyXmlParse(benchmark::State& state)
{
    const Fixture& f = Shared();
    for (auto _ : state)
    {
        TiXmlDocument document;
        document.Parse(f.text.c_str());
        benchmark::DoNotOptimize(document.FirstChild());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(state.iterations() * int64_t(f.text.size()));
}
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Keep freed memory in the process: otherwise every print maps fresh
    // pages for its 1.5 MB of text, and the page faults, whose cost swings
    // with the machine's load, drown the work being measured.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
