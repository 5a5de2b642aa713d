// The main menu drawn by our software drawing against the same calls
// replayed through SDL2's software renderer, in two variants:
//   night rain, the busiest: the sky, the garden, the pole and the logo, the
//     four boards, the rain over them, a gust's leaves and a lightning flash
//     (the lit garden, pole and boards);
//   day clear, the dearest: the sky, the big cloud drifting over it at a
//     fraction of a pixel, the small clouds, the garden, the frame
//     animation, the pole, the logo, the boards and a gust's leaves;
// and one update of the night scene's particle systems (rain and leaves).
// The pictures, fonts, strings and emitters are the demo game's own, loaded
// through the resource manager from game/. Every row builds its own scene
// (rows run in any order) and checks it draws the variant's pictures.
// Goal: the frame no slower than the replay.
//
// Ours draws into a memory image, not into the display surface the game
// draws its frames into (a DDImage), which takes the surface blits: the
// memory image's path is 2-3 times slower, so these rows compare drawings,
// not the game's frame time; bench_scenes times the game's own path.

#include "bench_common.h"

#include "bench_level_host.h"
#include "bench_scene.h"

#include "gamedata/xe_xml_data.h"
#include "platform/files.h"
#include "resources/xe_resource_manager.h"
#include "screens/mv_menu.h"
#include "screens/mv_menu_groups.h"
#include "screens/mv_menu_services.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace xebench;
using FrameworkX::Graphics;
using FrameworkX::MemoryImage;
using benchscene::DrawWidgetTree;
using benchscene::UpdateWidgetTree;

std::string MenuRoot()
{
    return benchlevel::TempRoot("bench_menu");
}

class MenuScene
{
public:
    explicit MenuScene(int variant) : mHost(MenuRoot(), ""), mVariant(variant)
    {
        const std::string game = std::string(XE_SOURCE_DIR) + "/game";
        const std::string oldCwd = platform::CurrentDirectory();
        // The manifest's and the data files' paths are the program folder's.
        platform::SetCurrentDirectory(game);
        Load();
        platform::SetCurrentDirectory(oldCwd);
        if (!mError.empty())
            return;
        try
        {
            Build();
        }
        catch (const std::exception& e)
        {
            mError = std::string("the menu did not build: ") + e.what();
        }
    }
    ~MenuScene() { delete mMenu; }

    void Draw(Graphics& g)
    {
        DrawWidgetTree(*mMenu, g);
        mMenu->DrawOverlay(&g);
    }

    // The rain and the leaves, one update.
    void UpdateParticles()
    {
        MoveParticleSystem(mMenu->mScene->mWeather, 1);
        UpdateParticleSystem(mMenu->mScene->mWeather, 1);
        MoveParticleSystem(mMenu->mLeaves, 1);
        UpdateParticleSystem(mMenu->mLeaves, 1);
    }
    // Live particles of the rain and the leaves.
    int Particles() const
    {
        int n = 0;
        for (const XeParticleSystem* system : {&mMenu->mScene->mWeather, &mMenu->mLeaves})
            for (const auto& emitter : system->mEmitters)
                n += emitter->mNumAlive;
        return n;
    }
    // A fresh gust, its leaves well under way.
    void StartGust()
    {
        std::vector<XeParticleInitInfo> infos;
        if (!mHost.mData.FindEmitterInfos(MvMenu::kLeavesId, infos))
        {
            mError = "no leaves";
            return;
        }
        DeleteParticleSystem(mMenu->mLeaves);
        CreateParticleSystem(infos, mMenu->mLeaves);
        const float origin[2] = {0, 0};
        SetParticleSystemPos(origin, mMenu->mLeaves);
        RestartParticleSystem(mMenu->mLeaves);
        for (int i = 0; i < 120; ++i)
        {
            MoveParticleSystem(mMenu->mLeaves, 1);
            UpdateParticleSystem(mMenu->mLeaves, 1);
        }
    }

    // Whether one frame draws the variant's pictures; the reason when not.
    bool DrawsVariant(std::string* why)
    {
        const auto calls = RecordDrawing([&](Graphics& g) { Draw(g); });
        const auto pictures = std::count_if(calls.begin(), calls.end(),
                                            [](const auto& c) { return c.mSource != nullptr; });
        const MvMenuScene& scene = *mMenu->mScene;
        const bool cloud =
            std::any_of(calls.begin(), calls.end(),
                        [&](const auto& c) { return c.mSource && c.mSource == scene.mBigCloud; });
        if (scene.mVariant != mVariant)
            *why = "the menu chose variant " + std::to_string(scene.mVariant);
        else if (pictures < 10)
            *why = "the frame drew " + std::to_string(pictures) + " pictures";
        else if (mVariant == MvMenuScene::kDayClear && !cloud)
            *why = "the frame drew no big cloud";
        else
            return true;
        return false;
    }

    benchlevel::BenchHost mHost;
    int mVariant;
    MvMenu* mMenu = nullptr;
    MemoryImage mTarget;
    std::string mError;

private:
    void Load()
    {
        FrameworkX::ResourceManager& resources = *mHost.mApp.mResourceManager;
        if (!resources.ParseManifest("properties/resources.xml"))
        {
            mError = resources.ErrorText();
            return;
        }
        // The menu's pictures of any time of day and those of the variant's.
        for (const char* group :
             {"Effects", "Fonts", "Interface", kMvMenuGroup, MvMenuGroupOfVariant(mVariant)})
            if (!resources.LoadGroup(group))
            {
                mError = std::string(group) + ": " + resources.ErrorText();
                return;
            }
        mHost.mData.LoadStrings("data/misc/strings.xml");
        mHost.mData.LoadEmitters("data/misc/emitters.xml");
    }

    void Build()
    {
        mHost.mCfg.Clear();
        mHost.mCfg.LinkEndChild(new TiXmlElement("XE_GAME_CONFIG"));
        XeXmlData::set_int(mHost.mCfg, "MenuState", mVariant);
        mMenu = new MvMenu(&mHost);
        mMenu->Resize(0, 0, kDestW, kDestH);
        mMenu->Trigger();
        // The boards revealed and faded in, the rain at its full density.
        for (int i = 0; i < 200; ++i)
            UpdateWidgetTree(*mMenu);
        if (mMenu->mState != MvMenu::kIdle)
            mError = "the menu did not come to rest";
        StartGust();
        if (mVariant == MvMenuScene::kNightRain)
        {
            // A flash that lasts: the lit garden, pole and boards in every
            // draw but the rare dark one.
            MvMenuScene& scene = *mMenu->mScene;
            scene.mFlashing = true;
            scene.mFlashLength = 1 << 30;
            scene.mFlashTimer = 0;
            scene.mFlashSuffix = "1";
            scene.mLitBackground = mMenu->mServices->MenuImage("MV_IMG_MENU_MENU_BG_NIGHT1");
            scene.mLitPole = mMenu->mServices->MenuImage("MV_IMG_MENU_POLE1");
        }
        mTarget.SetBits(std::vector<uint32_t>(size_t(kDestW) * kDestH, 0xFF000000u).data(),
                        kDestW, kDestH, true);
        mTarget.ForceAlphaFlags(false, false);
        // Past the board frame's draws, which a running menu leaves behind
        // in its first three seconds.
        Graphics g(&mTarget);
        for (int i = 0; i < MvMenuScene::kBoardDraws; ++i)
            Draw(g);
    }
};

// The scene's error, or the frame's when it does not draw its variant.
bool SkipBroken(benchmark::State& state, MenuScene& scene, const char* when)
{
    std::string why = scene.mError;
    if (why.empty() && scene.DrawsVariant(&why))
        return false;
    state.SkipWithError((when + why).c_str());
    return true;
}

void TimeMenuFrame(benchmark::State& state, int variant)
{
    MenuScene scene(variant);
    if (SkipBroken(state, scene, ""))
        return;
    benchscene::TimeFrame(state, scene);
    if (SkipBroken(state, scene, "after timing: "))
        return;
    state.counters["particles"] = double(scene.Particles());
}

void TimeMenuReplay(benchmark::State& state, int variant)
{
    MenuScene scene(variant);
    if (SkipBroken(state, scene, ""))
        return;
    benchscene::TimeReplay(state, scene);
}

void BM_MenuNightRainFrame(benchmark::State& state)
{
    TimeMenuFrame(state, MvMenuScene::kNightRain);
}

void BM_SdlReplayMenuNightRainFrame(benchmark::State& state)
{
    TimeMenuReplay(state, MvMenuScene::kNightRain);
}

void BM_MenuDayClearFrame(benchmark::State& state)
{
    TimeMenuFrame(state, MvMenuScene::kDayClear);
}

void BM_SdlReplayMenuDayClearFrame(benchmark::State& state)
{
    TimeMenuReplay(state, MvMenuScene::kDayClear);
}

// One update of the rain and the leaves; a new gust every 200 updates, so
// that the leaves never all die out.
void BM_MenuParticlesUpdate(benchmark::State& state)
{
    MenuScene scene(MvMenuScene::kNightRain);
    if (SkipBroken(state, scene, ""))
        return;
    int n = 0;
    for (auto _ : state)
    {
        scene.UpdateParticles();
        if (++n % 200 == 0)
        {
            state.PauseTiming();
            scene.StartGust();
            state.ResumeTiming();
        }
    }
    state.counters["particles"] = double(scene.Particles());
}

class MenuReporter : public benchlevel::BestTimeReporter
{
public:
    void PrintSummary() const
    {
        Heading();
        MemoryImageNote();
        Line("menu, night rain frame", "BM_MenuNightRainFrame", "BM_SdlReplayMenuNightRainFrame",
             "goal at most 1x");
        Line("menu, day clear frame", "BM_MenuDayClearFrame", "BM_SdlReplayMenuDayClearFrame",
             "goal at most 1x");
    }
};

} // namespace

BENCHMARK(BM_MenuNightRainFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayMenuNightRainFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuDayClearFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlReplayMenuDayClearFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuParticlesUpdate)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MenuReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    platform::RemoveTree(MenuRoot());
    return reporter.AnyFailed() ? 1 : 0;
}
