// The level drives its tunnel: started by the completion's transition at the
// last mouse point, moved and drawn over the new level in the tunnel states
// only.

#include "level_fixture.h"

#include "gamedata/xe_morvessa_object.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_graphics.h"
#include "level/mv_teleport_tunnel.h"

#include "../graphics/display_fixture.h"
#include "../support/xe_recording_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

// How many blits of the tunnel's snapshot one drawn frame of the level makes.
int SnapshotBlits(XeLevelPlayData& level)
{
    xetest::RecordingImage dest(1024, 768);
    FrameworkX::Graphics g(&dest);
    level.Draw(&g);
    int n = 0;
    for (const auto& call : dest.mCalls)
        n += call.mSource == level.mTunnel.mSnapshot.get() ? 1 : 0;
    return n;
}

} // namespace

TEST(LevelTunnel, ALevelChangeZoomsThePictureOfTheOldLevelAboutTheMouse)
{
    LevelHostFixture host;
    host.SetCfg("LoadStage", "0");
    host.SetCfg("LoadLevel", "1");
    LevelRun run(host);
    run.Start();
    EXPECT_EQ(SnapshotBlits(run.mLevel), 0);

    run.mLevel.mLpStats.mMouseOldX = 100;
    run.mLevel.mLpStats.mMouseOldY = 200;
    run.mLevel.SetNextLevel(2);
    run.mLevel.LevelComplete(false, 1);
    run.Update(4); // done, leave, tunnel start, tunnel
    ASSERT_EQ(run.mLevel.mState, XeLevelPlayData::kStateTunnel);
    EXPECT_EQ(run.mLevel.mTunnel.mStyle, MvTeleportTunnel::kStyleZoomIn);
    EXPECT_EQ(run.mLevel.mTunnel.mX, 100);
    EXPECT_EQ(run.mLevel.mTunnel.mY, 200);

    for (int i = 0; i < 30; ++i)
    {
        run.Update();
        run.mLevel.UpdateF(1.0f);
    }
    EXPECT_GT(run.mLevel.mTunnel.mScale.GetVal(), 1.1f);
    EXPECT_EQ(SnapshotBlits(run.mLevel), 1);

    run.Update(run.mLevel.mAnimTimer);
    ASSERT_EQ(run.mLevel.mState, XeLevelPlayData::kStatePlay);
    EXPECT_EQ(run.mLevel.GetCurrentLevel(), 2);
    EXPECT_EQ(run.mLevel.mTunnel.mPhase, MvTeleportTunnel::kPhaseDone);
    EXPECT_EQ(SnapshotBlits(run.mLevel), 0);
}

namespace
{

// A carried object that paints what the test says.
class PaintedObject : public MorvessaObject
{
public:
    void Draw(FrameworkX::Graphics* g) override { mPaint(g); }
    std::function<void(FrameworkX::Graphics*)> mPaint;
};

std::unique_ptr<FrameworkX::DDImage> Picture(int w, int h, uint32_t seed)
{
    auto image = std::make_unique<FrameworkX::DDImage>(nullptr);
    image->Allocate(w, h);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < w * h; ++i)
        bits[i] = (seed * 2654435761u) ^ (uint32_t(i) * 40503u) ^ (uint32_t(i % 7) << 29);
    image->MarkBitsChanged();
    return image;
}

struct FrozenCase
{
    const char* mName;
    bool mCovered; // the scene starts with an opaque fill of the whole level
    // What changes before the seventh frame: nothing, the object's place,
    // the picture's pixels, the picture itself (a new one, made where the
    // old one was freed, as a frame's scratch picture would be).
    enum Change
    {
        kNothing,
        kMoves,
        kRepainted,
        kRemade
    } mChange;
    bool mReused; // still from the copy at the end
    int mTransition = MvTeleportTunnel::kTransitionZoomOut;
    bool mClipped = false; // the level drawn through a part of the screen
};

// A screen with a surface, as the game's, that counts the stretches drawn
// over pixels put down beneath them.
class SurfaceScreen : public FrameworkX::DDImage
{
public:
    explicit SurfaceScreen(FrameworkX::DDInterface* display) : DDImage(display) {}
    bool BlitStretchedOnto(Image* image, const FrameworkX::Rect& dest, const FrameworkX::Rect& src,
                           const FrameworkX::Rect& clip, const FrameworkX::Color& color, int mode,
                           const FrameworkX::PixelsBeneath& under,
                           FrameworkX::Rect* covered) override
    {
        const bool drawn =
            DDImage::BlitStretchedOnto(image, dest, src, clip, color, mode, under, covered);
        mOnto += drawn ? 1 : 0;
        return drawn;
    }
    int mOnto = 0;
};

} // namespace

// Every frame of a short tunnel is the frame drawn with the reuse off: a
// still scene comes from the copy of its picture, and one that moves, or
// whose picture changes or is another, or that does not cover what lies
// beneath, is drawn. On a screen with a surface the copy goes down under the
// shrinking or growing snapshot in the same pass, through the whole screen
// or a part of it; on one without, first.
TEST(LevelTunnel, AFrozenSceneFromItsCopyIsTheSceneDrawn)
{
    const FrozenCase cases[] = {
        {"still", true, FrozenCase::kNothing, true},
        {"moved", true, FrozenCase::kMoves, false},
        {"repainted", true, FrozenCase::kRepainted, false},
        {"remade", true, FrozenCase::kRemade, false},
        {"uncovered", false, FrozenCase::kNothing, false},
        {"zoomed in", true, FrozenCase::kNothing, true, MvTeleportTunnel::kTransitionZoomIn},
        {"clipped", true, FrozenCase::kNothing, true, MvTeleportTunnel::kTransitionZoomOut, true},
        {"clipped, moved", true, FrozenCase::kMoves, false, MvTeleportTunnel::kTransitionZoomOut,
         true},
    };
    // Small: the frames are compared whole.
    constexpr int kW = 256;
    constexpr int kH = 192;
    xetest::TestDisplayHost displayHost(kW, kH);
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<FrameworkX::DDInterface> display;
    ASSERT_NO_FATAL_FAILURE(xetest::OpenTestDisplay("FrozenScene", displayHost, window, display));
    for (bool surface : {false, true})
        for (const FrozenCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.mName << (surface ? " on a surface" : ""));
            LevelHostFixture host;
            host.SetCfg("LoadStage", "0");
            host.SetCfg("LoadLevel", "1");
            LevelRun run(host);
            run.mLevel.Resize(0, 0, kW, kH);
            run.Start();
            XeLevelPlayData& level = run.mLevel;
            level.mLpStats.mMouseOldX = 90;
            level.mLpStats.mMouseOldY = 70;
            level.SetNextLevel(2);
            level.LevelComplete(false, c.mTransition);
            run.Update(4);
            ASSERT_EQ(level.mState, XeLevelPlayData::kStateTunnel);

            std::unique_ptr<FrameworkX::DDImage> picture = Picture(60, 50, 7);
            auto* object = new PaintedObject();
            float x = 1.25f;
            object->mPaint = [&](FrameworkX::Graphics* g)
            {
                g->SetColor(FrameworkX::Color(20, 40, 60, c.mCovered ? 255 : 128));
                g->FillRect(0, 0, kW, kH);
                g->DrawImageF(picture.get(), x, 20.5f);
                g->DrawImage(picture.get(), 210, 150);
            };
            level.mObjs.push_back(object);

            // Half-way, where the old level's picture has shrunk off the
            // edges (or grown past them).
            for (int i = 0; i < 30; ++i)
            {
                run.Update();
                level.UpdateF(1.0f);
            }
            SurfaceScreen on(surface ? display.get() : nullptr);
            SurfaceScreen off(surface ? display.get() : nullptr);
            const std::vector<uint32_t> ground(size_t(kW) * kH, 0xFF302010u);
            for (SurfaceScreen* screen : {&on, &off})
            {
                screen->SetBits(ground.data(), kW, kH, true);
                if (surface)
                    ASSERT_TRUE(screen->BuildSurface());
            }
            auto pixels = [&](SurfaceScreen& screen)
            {
                std::vector<uint32_t> out(ground.size());
                if (surface)
                    EXPECT_TRUE(screen.ReadSurfaceBits(out.data()));
                else
                    std::memcpy(out.data(), screen.GetBits(), out.size() * 4);
                return out;
            };
            auto draw = [&](SurfaceScreen& screen)
            {
                FrameworkX::Graphics g(&screen);
                // As the screen's widgets draw.
                g.SetFastStretch(surface);
                if (c.mClipped)
                    g.ClipRect(9, 7, 200, 150);
                level.Draw(&g);
            };
            for (int frame = 0; frame < 12; ++frame)
            {
                if (frame == 6 && c.mChange == FrozenCase::kMoves)
                    x += 1.0f;
                if (frame == 6 && c.mChange == FrozenCase::kRepainted)
                {
                    picture->GetBits()[5 * 60 + 5] ^= 0x00FFFFFFu;
                    picture->MarkBitsChanged();
                }
                if (frame == 6 && c.mChange == FrozenCase::kRemade)
                {
                    picture.reset();
                    picture = Picture(60, 50, 8);
                }
                run.Update();
                level.UpdateF(1.0f);
                ASSERT_EQ(level.mState, XeLevelPlayData::kStateTunnel);
                draw(on);
                level.mReuseFrozenScene = false;
                draw(off);
                level.mReuseFrozenScene = true;
                const bool same = pixels(on) == pixels(off);
                EXPECT_TRUE(same) << "frame " << frame;
                if (!same)
                    break;
            }
            EXPECT_EQ(!level.mFrozen.mCalls.empty() && !level.mFrozen.mOff, c.mReused);
            EXPECT_EQ(off.mOnto, 0);
            // The first frame takes the copy; the others put it down under
            // the snapshot until the scene changes, but on a screen without a
            // surface.
            EXPECT_EQ(on.mOnto, !surface || !c.mCovered ? 0 : c.mReused ? 11 : 5);
        }
}
