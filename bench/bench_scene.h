#pragma once
// What the screen and puzzle benchmarks share: the game's fonts, a level of
// one location (its background and twenty sprites) in play, and a widget
// tree updated and drawn as the widget manager does it.

#include "bench_common.h"
#include "bench_level_host.h"

#include "gamedata/xe_stage.h"
#include "graphics/xe_font_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_font.h"
#include "graphics/xe_image_registry.h"
#include "level/xe_game_object.h"
#include "level/xe_level_play_data.h"
#include "resources/xe_image_lib.h"
#include "widgets/xe_widget.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace benchscene
{

inline std::string GameFontPath(const std::string& name)
{
    return std::string(XE_SOURCE_DIR) + "/game/fonts/" + name;
}

// A font of the game's, or null when it does not load.
inline std::unique_ptr<FrameworkX::ImageFont> GameFont(const std::string& name)
{
    using namespace FrameworkX;
    InstallImageFileLoader(GetDefaultImageRegistryHost().GetSharedImages(), nullptr);
    InstallDescriptorFileLoader();
    auto font =
        std::make_unique<ImageFont>(static_cast<ImageRegistryHost*>(nullptr), GameFontPath(name));
    if (!font->mSharedData->mLoaded)
        return nullptr;
    return font;
}

// Each widget drawn at its place, clipped to itself, then its visible
// children, as the widget manager draws the tree.
inline void DrawWidgetTree(FrameworkX::Widget& widget, FrameworkX::Graphics& g)
{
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
        FrameworkX::Graphics copy(g);
        copy.Translate(child->mX, child->mY);
        DrawWidgetTree(*child, copy);
    }
}

inline void UpdateWidgetTree(FrameworkX::Widget& widget)
{
    widget.Update();
    widget.UpdateF(1);
    for (FrameworkX::Widget* child : widget.mChildren)
        UpdateWidgetTree(*child);
}

// One location in play on the screen: the picture "BG" behind twenty
// "SPRITE" objects spread over it.
inline std::unique_ptr<XeLevelPlayData> MakeSpriteLevel(benchlevel::BenchHost& host)
{
    auto level = std::make_unique<XeLevelPlayData>(&host);
    level->Resize(0, 0, xebench::kDestW, xebench::kDestH);
    level->mStage = std::make_unique<MvStage>("Bench");
    auto location = std::make_unique<MvLocation>("L0");
    for (int id = 1; id <= 21; ++id)
    {
        auto obj = std::make_unique<MvGameObject>(host.LevelGobj(), level.get());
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
    level->mStage->mLocations.push_back(std::move(location));
    level->mStage->mUniqueId = 22;
    level->mPstate.mCurLevel = 0;
    for (const auto& obj : level->mStage->mLocations[0]->mObjects)
        level->mLevelObjs.push_back(obj.get());
    level->mState = level->mPrevState = XeLevelPlayData::kStatePlay;
    return level;
}

// The frame benchmarks of a scene with mError, mTarget and Draw(Graphics&).
// A scene that could not be built skips with its reason.
template <class Scene> bool SkipBroken(benchmark::State& state, const Scene& scene)
{
    if (scene.mError.empty())
        return false;
    state.SkipWithError(scene.mError.c_str());
    return true;
}

// Our drawing of one frame.
template <class Scene> void TimeFrame(benchmark::State& state, Scene& scene)
{
    if (SkipBroken(state, scene))
        return;
    FrameworkX::Graphics g(&scene.mTarget);
    for (auto _ : state)
    {
        scene.Draw(g);
        benchmark::ClobberMemory();
    }
}

// SDL's replay of the same frame's drawing.
template <class Scene> void TimeReplay(benchmark::State& state, Scene& scene)
{
    if (SkipBroken(state, scene))
        return;
    xebench::TimeSdlReplay(
        state, [&](FrameworkX::Graphics& g) { scene.Draw(g); }, scene.mTarget);
}

} // namespace benchscene
