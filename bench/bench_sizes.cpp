// Files of sizes the game never ships but a damaged or hostile file can
// reach below the reader's 64 MB limit: each must load in seconds, not
// minutes. Every case writes its file once into a temporary folder and times
// the reader alone (one iteration: the old readers took minutes).
//
//   riddles      one riddle with 100,000 responses
//   stage        one location with 50,000 objects
//   customdata   a level's custom data with 100,000 keys
//   clickpoly    a click polygon of 100,000 points
//   emitter      an emitter with 100,000 points
//   profiles     10,000 profile files, with and without their level save
//                names, and with names that all make the same file name

#include "gamedata/xe_custom_data.h"
#include "gamedata/xe_object_xml.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_puzzle_files.h"
#include "gamedata/xe_stage.h"
#include "gamedata/xe_xml_data.h"
#include "platform/files.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr int kResponses = 100000;
constexpr int kObjects = 50000;
constexpr int kKeys = 100000;
constexpr int kPoints = 100000;
constexpr int kProfiles = 10000;

std::string Folder()
{
    static const std::string folder = []
    {
        const fs::path path =
            fs::temp_directory_path() / ("xe_bench_sizes" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
        return path.string();
    }();
    return folder;
}

std::string Write(const std::string& name, const std::string& text)
{
    const std::string path = Folder() + "/" + name;
    platform::AtomicWriteFile(path, text.data(), text.size());
    return path;
}

std::string Points(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "<Point" + std::to_string(i) + " X=\"" + std::to_string(i % 1000) + "\" Y=\"" +
                std::to_string(i / 1000) + "\"/>\n";
    return text;
}

void Riddles(benchmark::State& state)
{
    std::string text = "<RiddleData><Riddle><Question Value=\"Q\"/>\n";
    for (int i = 0; i < kResponses; ++i)
        text += "<Response" + std::to_string(i) + " Value=\"answer\"/>\n";
    const std::string path = Write("riddles.xml", text + "<Answer Value=\"0\"/><WinText "
                                                         "Value=\"W\"/><Ignore Value=\"0\"/>"
                                                         "</Riddle></RiddleData>\n");
    for (auto _ : state)
    {
        std::vector<MvRiddleInfo> riddles;
        LoadRiddles(path, riddles);
        benchmark::DoNotOptimize(riddles);
    }
}

// The fields an object must have, and nothing more, so that the file stays
// below the size limit.
std::string Object(int i)
{
    const std::string changer =
        "><mAncMode Value=\"0\"/><mAncVal Value=\"1\"/><mAncAccel Value=\"0\"/><mAncOverShoot "
        "Value=\"0\"/></";
    const std::string tag = "MorvessaObject" + std::to_string(i);
    return "<" + tag + "><mId Value=\"" + std::to_string(i) +
           "\"/><mUpdateCount Value=\"0\"/><mMover><mAmMode Value=\"0\"/><mAmAccel X=\"0\" "
           "Y=\"0\"/><mAmOverShoot Value=\"0\"/></mMover><mName Value=\"o\"/><mSmallImage "
           "Value=\"i\"/><mSize" +
           changer + "mSize><mAngle" + changer + "mAngle><mAlpha" + changer + "mAlpha></" + tag +
           ">\n";
}

void Stage(benchmark::State& state)
{
    std::string text = "<StageFile><GameStage><mName Value=\"Big\"/><mLastStage Value=\"0\"/>"
                       "<Location0><mName Value=\"L0\"/>\n";
    for (int i = 0; i < kObjects; ++i)
        text += Object(i);
    const std::string path = Write("stage.xml", text + "</Location0></GameStage></StageFile>\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(MvLoadStage(path));
}

void CustomData(benchmark::State& state)
{
    MvCustomData data;
    for (int i = 0; i < kKeys; ++i)
        data.SetVal("Key" + std::to_string(i), i);
    TiXmlDocument document;
    XeXmlData::ensure_child(&document, "Save");
    MvCustomDataToXml(document.FirstChild(), data, "mCsData");
    const std::string path = Folder() + "/customdata.xml";
    XeXmlData::write(document, path);
    for (auto _ : state)
    {
        TiXmlDocument read;
        XeXmlData::load(read, path);
        MvCustomData out;
        MvCustomDataFromXml("mCsData", out, read.FirstChild());
        benchmark::DoNotOptimize(out);
    }
}

void ClickPoly(benchmark::State& state)
{
    const std::string path =
        Write("clickpoly.xml", "<Obj><Poly><mActive Value=\"1\"/><mPoly>" + Points(kPoints) +
                                   "</mPoly></Poly></Obj>\n");
    for (auto _ : state)
    {
        TiXmlDocument read;
        XeXmlData::load(read, path);
        MvClickPoly poly;
        MvClickPolyFromXml(poly, read.FirstChild(), "Poly");
        benchmark::DoNotOptimize(poly);
    }
}

void Emitter(benchmark::State& state)
{
    const std::string path =
        Write("emitter.xml", "<Emitters><XeParticleInitInfo0><mName Value=\"E\"/><mPts>" +
                                 Points(kPoints) + "</mPts></XeParticleInitInfo0></Emitters>\n");
    for (auto _ : state)
    {
        std::vector<XeParticleInitInfo> infos;
        XeParticleInitInfoListFromXml(path, infos);
        benchmark::DoNotOptimize(infos);
    }
}

// Profile names of Cyrillic letters, which no file name keeps: every
// profile's file names start from the same default.
std::string ForeignName(int i)
{
    std::string name;
    for (const char digit : std::to_string(i))
        name += std::string("\xD0") + char(0x90 + (digit - '0'));
    return name;
}

enum class ProfileKind
{
    kWhole,
    kNoSaveGameFile,
    kSameFileBase
};

void Profiles(benchmark::State& state)
{
    const auto kind = ProfileKind(state.range(0));
    const std::string folder = Folder() + "/profiles" + std::to_string(state.range(0));
    const std::string saves = folder + "_saves";
    fs::create_directories(folder);
    fs::create_directories(saves);
    for (int i = 0; i < kProfiles; ++i)
    {
        const std::string file = "P" + std::to_string(i) + ".xml";
        std::string text =
            "<XE_PLAYER_DATA><Name Value=\"" +
            (kind == ProfileKind::kSameFileBase ? ForeignName(i) : "Player" + std::to_string(i)) +
            "\"/><SaveName Value=\"" + file + "\"/>";
        if (kind == ProfileKind::kWhole)
            text += "<SaveGameFile Value=\"P" + std::to_string(i) + "Save.xml\"/>";
        text += "<IsCurrent Value=\"" + std::string(i == 0 ? "1" : "0") + "\"/></XE_PLAYER_DATA>\n";
        platform::AtomicWriteFile(folder + "/" + file, text.data(), text.size());
    }
    const ProfileLogSink previous = SetProfileLogSink([](const std::string&) {});
    for (auto _ : state)
    {
        XeProfileManager profiles;
        profiles.set_save_folder(saves);
        profiles.load_profiles(folder, "/");
        benchmark::DoNotOptimize(profiles.get_current_profile());
    }
    SetProfileLogSink(previous);
}

BENCHMARK(Riddles)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Stage)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CustomData)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ClickPoly)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Emitter)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Profiles)
    ->Arg(int(ProfileKind::kWhole))
    ->Arg(int(ProfileKind::kNoSaveGameFile))
    ->Arg(int(ProfileKind::kSameFileBase))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
