// The game's whole data load (MvDataManager::LoadData) on the demo's data
// tree and on a large generated one (20 stage files of 10 locations x 30
// objects, 500 strings, 50 emitter files), against TinyXML parsing the same
// XML files alone in a loop. Goal: the load within 2x of the plain parse,
// i.e. reading the values and building the tables costs no more than the
// parse itself.
//
// The large tree is the demo's tree copied into a temporary folder with its
// stages, strings and emitters replaced, made once per run and removed at
// the end.

#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_data_owner.h"
#include "platform/files.h"
#include "platform/folders.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Sizes of the generated tree: each of the 20 stage files holds 10 locations of 30 objects, so 300
// objects plus one DbObject per file, 6020 objects in all.
constexpr int kStages = 20;
constexpr int kLocations = 10;
constexpr int kObjects = 30;
constexpr int kStrings = 500;
constexpr int kEmitterFiles = 50;

// Answers the data manager's property queries with fixed file and folder names, gives no music
// interface, and sends its log lines to stderr.
class BenchOwner : public MvDataOwner
{
public:
    std::string GetPropertyText(const std::string& id) override
    {
        // Built once on the first call and shared by every owner.
        static const std::map<std::string, std::string> kProps = {
            {"MvDataDir", "data"},
            {"MvScriptsFile", "scripts.xml"},
            {"MvEmittersFile", "emitters.xml"},
            {"MvStringsFile", "strings.xml"},
            {"MvDialogsFile", "dialogs.xml"},
            {"MvCreditsFile", "credits.xml"},
            {"MvBooksDir", "books"},
            {"MvSeqPuzzleFile", "sequences.xml"},
            {"MvRiddlesFile", "riddles.xml"},
            {"MvPasswordPuzzleFile", "passwords.xml"},
            {"MvCircuitsFile", "circuits.xml"},
            {"MvArcadeFile", "arcade.xml"},
            {"MvJigsawPuzzleDir", "jigsaw"},
            {"MvSliderPuzzleDir", "slider"}};
        const auto it = kProps.find(id);
        // Any id not in the table gets an empty string.
        return it == kProps.end() ? std::string() : it->second;
    }
    FrameworkX::MusicInterface* GetMusicInterface() override { return nullptr; }
    void LogLine(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
};

struct Tree
{
    std::string mRoot;               // the program folder
    std::vector<std::string> mFiles; // every XML file below it, relative
};

void WriteText(const std::string& path, const std::string& text)
{
    // Creates the parent folders first, since the strings and emitter files sit in subfolders of
    // data; a failed write only prints a message and the run goes on.
    platform::MakeDirectories(fs::path(path).parent_path().string());
    if (!platform::AtomicWriteFile(path, text.data(), text.size()))
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// Walks only the data folder, so the copied scripts are not listed, and stores each path relative
// to the root, which BM_PlainParse joins back on. It appends, so each tree is listed once, after
// all its files exist.
void ListXml(Tree& tree)
{
    for (const auto& entry : fs::recursive_directory_iterator(tree.mRoot + "/data"))
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            tree.mFiles.push_back(fs::relative(entry.path(), tree.mRoot).string());
}

// One changer element: mAncVal takes the given value and its other three children are zero.
std::string Changer(const char* name, const char* value)
{
    return std::string("      <") + name + "><mAncMode Value=\"0\"/><mAncVal Value=\"" + value +
           "\"/><mAncAccel Value=\"0\"/><mAncOverShoot Value=\"0\"/></" + name + ">\n";
}

// Text of one object element: the head, filled in through a fixed 512-byte buffer, then the size,
// angle and alpha changers, one active four-point screen polygon and one bool and one int custom
// value. Positions are printed as integers followed by .000000 to read as float text.
std::string Object(const std::string& tag, int id, int x, int y)
{
    char head[512];
    std::snprintf(
        head, sizeof head,
        "    <%s>\n      <mId Value=\"%d\"/>\n      <mZ Value=\"%d\"/>\n"
        "      <mUpdateCount Value=\"0\"/>\n"
        "      <mMover><mAmMode Value=\"0\"/><mAmPos X=\"%d.000000\" Y=\"%d.000000\"/>"
        "<mAmAccel X=\"0.000000\" Y=\"0.000000\"/><mAmOverShoot Value=\"0\"/></mMover>\n"
        "      <mName Value=\"object_%d\"/>\n      <mScriptTag Value=\"DefaultHandlers\"/>\n"
        "      <mSmallImage Value=\"MV_IMG_OBJECT_%d\"/>\n"
        "      <mDrawer Value=\"DrawSimpleMulti\"/>\n",
        tag.c_str(), id, id % 3, x, y, id, id);
    return head + Changer("mSize", "1") + Changer("mAngle", "0") + Changer("mAlpha", "255") +
           "      <mScrHspots0><mActive Value=\"1\"/><mPoly><Point0 X=\"0\" Y=\"0\"/>"
           "<Point1 X=\"40\" Y=\"0\"/><Point2 X=\"40\" Y=\"40\"/><Point3 X=\"0\" Y=\"40\"/>"
           "</mPoly></mScrHspots0>\n"
           "      <mCsData><Bools><Seen Value=\"0\"/></Bools><Ints><Count Value=\"3\"/></Ints>"
           "</mCsData>\n    </" +
           tag + ">\n";
}

std::string StageFile(int stage)
{
    std::string text = "<StageFile>\n  <GameStage>\n    <mName Value=\"Stage " +
                       std::to_string(stage) +
                       "\"/>\n    <mUniqueId Value=\"100\"/>\n    <mLastStage Value=\"0\"/>\n";
    // Runs on across locations, so the objects of a file get ids 1 to 300; after the last loop it
    // is 301, the id of the closing DbObject.
    int id = 1;
    for (int l = 0; l < kLocations; ++l)
    {
        text += "    <Location" + std::to_string(l) + "><mName Value=\"L" + std::to_string(l) +
                "\"/>\n";
        for (int o = 0; o < kObjects; ++o, ++id)
            text +=
                Object("MorvessaObject" + std::to_string(o), id, (o * 37) % 1024, (o * 53) % 768);
        text += "    </Location" + std::to_string(l) + ">\n";
    }
    return text + Object("DbObject0", id, 0, 0) + "  </GameStage>\n</StageFile>\n";
}

// Filled on the first call; an empty root marks it as not yet built.
const Tree& DemoTree()
{
    static Tree tree;
    if (tree.mRoot.empty())
    {
        tree.mRoot = XE_SOURCE_DIR "/game";
        ListXml(tree);
    }
    return tree;
}

// Built once: main calls it before any benchmark, so the copying and writing are never timed, and
// again at the end only to learn the root to remove.
const Tree& LargeTree()
{
    static Tree tree;
    if (!tree.mRoot.empty())
        return tree;
    // An unset or empty TMPDIR falls back to /tmp; the process id in the name keeps two runs from
    // sharing a folder.
    const char* tmp = std::getenv("TMPDIR");
    tree.mRoot = std::string(tmp && *tmp ? tmp : "/tmp") + "/xe_bench_gamedata_load_" +
                 std::to_string(platform::ProcessId());
    const std::string demo = DemoTree().mRoot;
    platform::MakeDirectories(tree.mRoot);
    fs::copy(demo + "/data", tree.mRoot + "/data", fs::copy_options::recursive);
    fs::copy(demo + "/scripts", tree.mRoot + "/scripts", fs::copy_options::recursive);
    // Drops every direct entry of data whose name contains Stage, so only the generated stages are
    // loaded.
    for (const auto& entry : fs::directory_iterator(tree.mRoot + "/data"))
        if (entry.path().filename().string().find("Stage") != std::string::npos)
            fs::remove(entry.path());
    for (int s = 0; s < kStages; ++s)
    {
        char name[32];
        // Two-digit names, Stage00.xml to Stage19.xml.
        std::snprintf(name, sizeof name, "/data/Stage%02d.xml", s);
        WriteText(tree.mRoot + name, StageFile(s));
    }

    std::string strings = "<ResourceManifest>\n  <Resources id=\"Strings\">\n";
    // Each value carries non-ASCII UTF-8 bytes, so the load handles multi-byte text.
    for (int i = 0; i < kStrings; ++i)
        strings += "    <String id=\"MV_BENCH_TEXT_" + std::to_string(i) +
                   "\" Value=\"A line of text for the player, caf\xC3\xA9 number " +
                   std::to_string(i) + ".\"/>\n";
    WriteText(tree.mRoot + "/data/misc/strings.xml",
              strings + "  </Resources>\n</ResourceManifest>\n");

    std::string emitterFile;
    {
        std::string bytes;
        // The demo's candle flame emitter is read once and its bytes are written under each of the
        // 50 generated names.
        platform::ReadWholeFile(demo + "/data/misc/emitters/MV_PSYS_CANDLE_FLAME.xml", bytes);
        emitterFile = bytes;
    }
    // SetDefaults points each relative emitter Path at the folder the copies are written to.
    std::string emitters = "<ResourceManifest>\n  <Resources id=\"Emitters\">\n"
                           "    <SetDefaults path=\"data/misc/emitters\"/>\n";
    for (int i = 0; i < kEmitterFiles; ++i)
    {
        const std::string id = "MV_PSYS_BENCH_" + std::to_string(i);
        emitters += "    <Emitter id=\"" + id + "\" Path=\"" + id + ".xml\"/>\n";
        WriteText(tree.mRoot + "/data/misc/emitters/" + id + ".xml", emitterFile);
    }
    WriteText(tree.mRoot + "/data/misc/emitters.xml",
              emitters + "  </Resources>\n</ResourceManifest>\n");
    ListXml(tree);
    return tree;
}

// range(0) picks the tree: 0 the demo's, anything else the large one.
const Tree& TreeOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? DemoTree() : LargeTree();
}

void SetLabel(benchmark::State& state)
{
    const Tree& tree = TreeOf(state);
    state.SetLabel(std::string(state.range(0) == 0 ? "demo" : "large") + ", " +
                   std::to_string(tree.mFiles.size()) + " XML files");
}

// TinyXML alone: every XML file of the tree parsed once per iteration.
void BM_PlainParse(benchmark::State& state)
{
    const Tree& tree = TreeOf(state);
    // Full paths are joined before the timed loop so their building is not measured.
    std::vector<std::string> paths;
    for (const std::string& file : tree.mFiles)
        paths.push_back(tree.mRoot + "/" + file);
    for (auto _ : state)
    {
        for (const std::string& path : paths)
        {
            TiXmlDocument document;
            if (!document.LoadFile(path.c_str()))
                state.SkipWithError(("cannot parse " + path).c_str());
            benchmark::DoNotOptimize(document.FirstChild());
        }
    }
    SetLabel(state);
}

// The whole load into fresh tables once per iteration.
void BM_LoadData(benchmark::State& state)
{
    const Tree& tree = TreeOf(state);
    // The owner's names are relative, so the tree root becomes the current directory for the run
    // and the old one is restored afterwards.
    const std::string old = platform::CurrentDirectory();
    platform::SetCurrentDirectory(tree.mRoot);
    BenchOwner owner;
    for (auto _ : state)
    {
        // A new manager each iteration, so every load fills empty tables and its building and
        // teardown are timed with it.
        MvDataManager data(&owner);
        try
        {
            data.LoadData("/");
        }
        catch (const std::exception& e)
        {
            // A failed load ends the benchmark with its message rather than letting the exception
            // leave the run.
            state.SkipWithError(e.what());
            break;
        }
        benchmark::DoNotOptimize(data.Stages().size());
    }
    platform::SetCurrentDirectory(old);
    SetLabel(state);
}

// Each benchmark runs on both trees, 0 for the demo and 1 for the large one.
BENCHMARK(BM_PlainParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadData)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    LargeTree();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // LargeTree returns the cached tree here, so this only removes the temporary folder made at
    // the start.
    platform::RemoveTree(LargeTree().mRoot);
    return 0;
}
