#include "level/mv_teleport_tunnel.h"

#include "graphics/xe_dd_image.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_surface_blit_ops.h"

#include "../support/xe_allocation_counter.h"
#include "../support/xe_recording_image.h"
#include "../support/xe_surface_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

using FrameworkX::Color;
using FrameworkX::MemoryImage;
using Kind = xetest::RecordingImage::Kind;

namespace
{

// A level of a given size whose scene is one colour, with the tunnel's
// pictures made in memory.
class FakeLevel : public MvTunnelHost
{
public:
    int mWidth;
    int mHeight;
    Color mScene = Color(200, 0, 0);
    int mSnapshots = 0;
    std::map<std::string, std::unique_ptr<MemoryImage>> mImages;

    FakeLevel(int w, int h, int texW = 16, int texH = 32) : mWidth(w), mHeight(h)
    {
        // Texel (row, col) holds both numbers, so a frame pixel tells where
        // in the texture it was read.
        std::vector<uint32_t> texels(size_t(texW) * size_t(texH));
        for (int r = 0; r < texH; ++r)
            for (int c = 0; c < texW; ++c)
                texels[size_t(r) * size_t(texW) + size_t(c)] =
                    0xFF000000u | (uint32_t(r) << 8) | uint32_t(c);
        Add("Walls2D", texels, texW, texH);
        Add("MV_IMG_CMN_TunnelEnd", std::vector<uint32_t>(20 * 10, 0xFFFFFFFFu), 20, 10);
    }

    void Add(const std::string& id, const std::vector<uint32_t>& bits, int w, int h)
    {
        auto image = std::make_unique<MemoryImage>();
        image->SetBits(bits.data(), w, h, true);
        mImages[id] = std::move(image);
    }

    int TunnelWidth() override { return mWidth; }
    int TunnelHeight() override { return mHeight; }
    void DrawTunnelSnapshot(FrameworkX::Graphics* g) override
    {
        ++mSnapshots;
        g->SetColor(mScene);
        g->FillRect(0, 0, mWidth, mHeight);
    }
    FrameworkX::SharedImageHandle TunnelImage(const std::string& id) override
    {
        FrameworkX::SharedImageHandle handle;
        auto found = mImages.find(id);
        if (found != mImages.end())
            handle = found->second.get();
        return handle;
    }
};

// One update as the level runs it in its tunnel states: the update, then a
// drawn frame covering it.
void Step(MvTeleportTunnel& tunnel, int updates)
{
    for (int i = 0; i < updates; ++i)
    {
        tunnel.Update();
        tunnel.Move(1.0f);
    }
}

std::vector<xetest::RecordingImage::Call> DrawCalls(MvTeleportTunnel& tunnel, int w, int h)
{
    xetest::RecordingImage dest(w, h);
    FrameworkX::Graphics g(&dest);
    tunnel.Draw(&g);
    return dest.mCalls;
}

} // namespace

TEST(TeleportTunnel, TransitionsStartTheirStylesForTheirLengths)
{
    struct Case
    {
        int transition;
        int updates; // what the level counts down
        int style;
        float midScale; // after half of a short tunnel
        int centreX;    // the point the picture scales about
        int centreY;
    };
    // The mouse is at (10, 12) in a 64 x 48 level.
    const Case cases[] = {
        {0, 60, MvTeleportTunnel::kStyleFade, 1.0f, 0, 0},
        {1, 60, MvTeleportTunnel::kStyleZoomIn, 1.15f, 10, 12},
        {2, 60, MvTeleportTunnel::kStyleZoomOut, 0.9f, 32, 24}, // the centre, not the mouse
        {3, 542, MvTeleportTunnel::kStyle2D, 1.0f, 0, 0},
        {4, 60, MvTeleportTunnel::kStyleZoomIn, 1.15f, 32, 24},
        {5, 60, MvTeleportTunnel::kStyleZoomOut, 0.9f, 32, 24},
        {7, 60, MvTeleportTunnel::kStyleNone, 1.0f, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("transition " + std::to_string(c.transition));
        FakeLevel level(64, 48);
        MvTeleportTunnel tunnel;
        tunnel.SetImages(&level, "Walls2D", "Walls", "End");
        EXPECT_EQ(tunnel.StartTransition(c.transition, 10, 12), c.updates);
        EXPECT_EQ(tunnel.mStyle, c.style);
        if (c.style == MvTeleportTunnel::kStyleNone)
        {
            EXPECT_EQ(tunnel.mPhase, MvTeleportTunnel::kPhaseIdle);
            EXPECT_TRUE(DrawCalls(tunnel, 64, 48).empty());
            continue;
        }
        EXPECT_EQ(level.mSnapshots, 1);
        if (c.style == MvTeleportTunnel::kStyle2D)
            continue; // its phases are below

        Step(tunnel, 30);
        EXPECT_NEAR(tunnel.mScale.GetVal(), c.midScale, 1e-4);
        const auto calls = DrawCalls(tunnel, 64, 48);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].mSource, tunnel.mSnapshot.get());
        EXPECT_EQ(calls[0].mColor, Color(255, 255, 255, 128)); // half faded
        if (c.midScale == 1.0f)
        {
            EXPECT_EQ(calls[0].mKind, Kind::kBlit);
        }
        else
        {
            // Scaling about (cx, cy) moves the corner (0, 0) to cx - cx * s.
            const float s = tunnel.mScale.GetVal();
            ASSERT_EQ(calls[0].mKind, Kind::kBlitStretched);
            EXPECT_EQ(calls[0].mDest.mX, int(std::floor(-c.centreX * s)) + c.centreX);
            EXPECT_EQ(calls[0].mDest.mY, int(std::floor(-c.centreY * s)) + c.centreY);
            EXPECT_EQ(calls[0].mDest.mWidth, int(std::ceil(64 * s)));
        }

        Step(tunnel, 29);
        EXPECT_EQ(tunnel.mPhase, MvTeleportTunnel::kPhaseFade);
        Step(tunnel, 1);
        EXPECT_EQ(tunnel.mPhase, MvTeleportTunnel::kPhaseDone);
        EXPECT_EQ(tunnel.mScale.GetVal(), 1.0f);
        EXPECT_TRUE(DrawCalls(tunnel, 64, 48).empty());
    }
}

TEST(TeleportTunnel, TheSnapshotIsTheOldLevelAndTheNextStartTakesANewOne)
{
    FakeLevel level(8, 6);
    MvTeleportTunnel tunnel;
    tunnel.SetImages(&level, "Walls2D", "", "");
    tunnel.StartTransition(0, 0, 0);
    level.mScene = Color(0, 0, 200); // the new level, after the change
    Step(tunnel, 10);
    EXPECT_EQ(tunnel.mSnapshot->GetBits()[0], 0xFFC80000u);

    tunnel.StartTransition(1, 0, 0);
    EXPECT_EQ(tunnel.mSnapshot->GetBits()[0], 0xFF0000C8u);
    EXPECT_EQ(level.mSnapshots, 2);
}

TEST(TeleportTunnel, LongTunnelFadesItsWallsInAndOutOverItsPhases)
{
    FakeLevel level(64, 48);
    MvTeleportTunnel tunnel;
    tunnel.SetImages(&level, "Walls2D", "Walls", "End");
    tunnel.StartTransition(3, 5, 5);

    struct Point
    {
        int after; // updates since the start
        int phase;
        int wallsAlpha;
        bool snapshot;
    };
    const Point points[] = {
        {60, MvTeleportTunnel::kPhaseWallsIn, 128, true},
        {119, MvTeleportTunnel::kPhaseWallsIn, 253, true},
        {120, MvTeleportTunnel::kPhaseMiddle, 255, false},
        {471, MvTeleportTunnel::kPhaseMiddle, 255, false},
        {472, MvTeleportTunnel::kPhaseEnd, 251, false}, // one frame into the fade-out
        {499, MvTeleportTunnel::kPhaseEnd, 153, false},
        {542, MvTeleportTunnel::kPhaseEnd, 0, false},
        {700, MvTeleportTunnel::kPhaseEnd, 0, false}, // until the level lets go
    };
    int done = 0;
    for (const Point& p : points)
    {
        SCOPED_TRACE("after " + std::to_string(p.after));
        Step(tunnel, p.after - done);
        done = p.after;
        EXPECT_EQ(tunnel.mPhase, p.phase);
        EXPECT_EQ(tunnel.mShowSnapshot, p.snapshot);
        EXPECT_FLOAT_EQ(tunnel.mTime, float(p.after));

        // Only the middle's whole opaque walls hide the level under them.
        {
            xetest::RecordingImage target(64, 48);
            FrameworkX::Graphics g(&target);
            EXPECT_EQ(tunnel.HidesTheLevel(g), p.phase == MvTeleportTunnel::kPhaseMiddle);
            g.TranslateF(0.5f, 0.0f); // shaken: an edge shows
            EXPECT_FALSE(tunnel.HidesTheLevel(g));
            xetest::RecordingImage wider(65, 48);
            EXPECT_FALSE(tunnel.HidesTheLevel(FrameworkX::Graphics(&wider)));
        }

        const auto calls = DrawCalls(tunnel, 64, 48);
        // Snapshot (while shown), the frame, the far end turning about its centre.
        ASSERT_EQ(calls.size(), p.snapshot ? 3u : 2u);
        const auto& frame = calls[calls.size() - 2];
        EXPECT_EQ(frame.mSource, tunnel.mTunnelImage.get());
        EXPECT_EQ(frame.mColor.mAlpha, p.wallsAlpha);
        const auto& end = calls.back();
        ASSERT_EQ(end.mKind, Kind::kBlitRotated);
        EXPECT_FLOAT_EQ(end.mX + end.mCenterX, tunnel.mEndX);
        EXPECT_FLOAT_EQ(end.mY + end.mCenterY, tunnel.mEndY);
        EXPECT_NEAR(end.mAngle, -p.after / 3.0 * 3.14159265 / 180.0, 1e-4);
    }
}

// A level of odd size keeps the frame's last row and column clear, so the
// level shows there.
TEST(TeleportTunnel, AnOddLevelIsNeverHidden)
{
    FakeLevel level(63, 48);
    MvTeleportTunnel tunnel;
    tunnel.SetImages(&level, "Walls2D", "Walls", "End");
    tunnel.StartTransition(3, 5, 5);
    Step(tunnel, 200);
    ASSERT_EQ(tunnel.mPhase, MvTeleportTunnel::kPhaseMiddle);
    xetest::RecordingImage target(63, 48);
    EXPECT_FALSE(tunnel.HidesTheLevel(FrameworkX::Graphics(&target)));
}

TEST(TeleportTunnel, TablesHoldDepthAndAngleSeenFromTheCentre)
{
    // An 8 x 8 field, texture 64 wide and 100 high: depth 99798 / distance
    // (0.01 at the centre), the angle counter-clockwise from the right.
    auto tables = MvTunnelTables::Get(8, 8, 64, 100);
    struct Case
    {
        int row, col, depth, angle;
    };
    const Case cases[] = {
        {4, 4, 0, 0},   {4, 6, 99, 0}, {2, 4, 99, 16}, {4, 2, 99, 32},
        {6, 4, 99, 48}, {1, 7, 23, 8}, {0, 0, 42, 24}, {7, 1, 23, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        EXPECT_EQ(tables->Depth(c.row, c.col), c.depth);
        EXPECT_EQ(tables->Angle(c.row, c.col), c.angle);
    }
}

TEST(TeleportTunnel, TablesAreBuiltOncePerSize)
{
    FakeLevel level(30, 20);
    MvTeleportTunnel first;
    MvTeleportTunnel second;
    const int before = MvTunnelTables::BuildCount();
    first.SetImages(&level, "Walls2D", "", "");
    second.SetImages(&level, "Walls2D", "", "");
    EXPECT_EQ(MvTunnelTables::BuildCount(), before + 1);
    EXPECT_EQ(first.mTables, second.mTables);
    EXPECT_EQ(first.mTables->mRows, 40);
    EXPECT_EQ(first.mTables->mCols, 60);

    FakeLevel other(32, 20);
    MvTeleportTunnel third;
    third.SetImages(&other, "Walls2D", "", "");
    EXPECT_EQ(MvTunnelTables::BuildCount(), before + 2);
}

// Each 2 x 2 block is the texel at the shifted, wrapped depth and angle of
// its table entry; an odd last row or column is left as it was (clear).
// Sizes and times cover shifts of 0, wraps of both axes, angles equal to
// the texture's width (set in some entries), odd levels and textures, and a texture of two cels
// side by side (the tables are made for the first; its rows are wider).
TEST(TeleportTunnel, FrameReadsOneTexelPerBlockFromTheTables)
{
    const struct
    {
        int w, h, tw, th, cols;
        float time;
    } kCases[] = {
        {40, 30, 16, 32, 1, 37.0f}, {40, 30, 16, 32, 1, 0.0f},   {40, 30, 16, 32, 1, 2000.5f},
        {41, 31, 7, 5, 1, 123.0f},  {2, 2, 1, 1, 1, 11.0f},      {3, 5, 3, 9, 1, 77.7f},
        {64, 48, 9, 13, 2, 451.0f}, {33, 20, 16, 32, 2, 19.25f},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " texture " +
                     std::to_string(c.tw) + "x" + std::to_string(c.th) + " cels " +
                     std::to_string(c.cols) + " time " + std::to_string(c.time));
        FakeLevel level(c.w, c.h, c.tw * c.cols, c.th);
        level.mImages["Walls2D"]->mCols = c.cols;
        MvTeleportTunnel tunnel;
        tunnel.SetImages(&level, "Walls2D", "", "");
        ASSERT_NE(tunnel.mTables, nullptr);
        ASSERT_EQ(tunnel.mTables->mTexWidth, c.tw);
        // An angle can come out at the texture's width; a few entries are
        // set to it.
        auto edited = std::make_shared<MvTunnelTables>(*tunnel.mTables);
        for (std::vector<uint32_t>& plane : edited->mPlanes)
            for (size_t i = 0; i < plane.size(); i += 3)
                plane[i] = (plane[i] & 0xFFFFu) | uint32_t(c.tw) << 16;
        tunnel.mTables = edited;
        tunnel.mTime = c.time;
        tunnel.RenderFrame();

        const float t = c.time * 0.5f;
        const int lookX = int((std::sin(t / 150.0f) * 0.35f + 0.5f) * c.w);
        const int lookY = int((std::cos(t / 220.0f) * 0.185f + 0.5f) * c.h);
        EXPECT_EQ(tunnel.mEndX, float(c.w - lookX));
        EXPECT_EQ(tunnel.mEndY, float(c.h - lookY));
        const MvTunnelTables& tables = *tunnel.mTables;
        const uint32_t* out = tunnel.mTunnelImage->GetBits();
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
            {
                const int bx = x & ~1, by = y & ~1;
                uint32_t want = 0;
                if (bx + 1 < c.w && by + 1 < c.h)
                {
                    const int row = int(tables.Depth(lookY + by, lookX + bx) + t * 12.52f) % c.th;
                    const int col = int(tables.Angle(lookY + by, lookX + bx) + t * 1.2f) % c.tw;
                    want = 0xFF000000u | (uint32_t(row) << 8) | uint32_t(col);
                }
                ASSERT_EQ(out[size_t(y) * size_t(c.w) + size_t(x)], want) << x << "," << y;
            }
        const bool odd = c.w % 2 != 0 || c.h % 2 != 0;
        EXPECT_FALSE(tunnel.mTunnelImage->mHasAlpha);
        EXPECT_EQ(tunnel.mTunnelImage->mHasTrans, odd);
    }
}

TEST(TeleportTunnel, WithoutItsPicturesTheLongTunnelStillRunsItsCourse)
{
    FakeLevel level(64, 48);
    level.mImages.clear();
    MvTeleportTunnel tunnel;
    tunnel.SetImages(&level, "MV_IMG_CMN_TunnelWalls2D", "", "");
    EXPECT_EQ(tunnel.mTables, nullptr);
    EXPECT_EQ(tunnel.StartTransition(3, 0, 0), MvTeleportTunnel::kLongUpdates);
    Step(tunnel, MvTeleportTunnel::kLongUpdates);
    EXPECT_EQ(tunnel.mPhase, MvTeleportTunnel::kPhaseEnd);
    const auto calls = DrawCalls(tunnel, 64, 48);
    ASSERT_EQ(calls.size(), 1u); // the empty frame, no far end
    EXPECT_EQ(calls[0].mSource, tunnel.mTunnelImage.get());
}

namespace
{

enum class Walls
{
    kOpaque,
    kKeyed,       // some texels clear (0): the frame is keyed
    kTranslucent, // coloured texels of every alpha: the frame is premultiplied by a copy
};

// The level's walls texture replaced by one of another kind, the same size.
void SetWalls(FakeLevel& level, Walls walls, int texW = 16, int texH = 32)
{
    if (walls == Walls::kOpaque)
        return;
    std::vector<uint32_t> texels(size_t(texW) * size_t(texH));
    for (int r = 0; r < texH; ++r)
        for (int c = 0; c < texW; ++c)
        {
            const uint32_t rgb = (uint32_t(r) * 37u) << 16 | uint32_t(c) * 13u << 8 | 0x40u;
            const uint32_t alpha = uint32_t(r * 16 + c * 7) & 0xFF;
            uint32_t& t = texels[size_t(r) * size_t(texW) + size_t(c)];
            if (walls == Walls::kKeyed)
                t = (r + c) % 5 == 0 ? 0 : 0xFF000000u | rgb;
            else
                t = alpha << 24 | rgb;
        }
    level.Add("Walls2D", texels, texW, texH);
}

} // namespace

// The long tunnel drawn as the level draws it, into a 32-bit and a 5-6-5
// surface, against the same calls drawn from twins of every picture whose
// premultiplied forms are copies made pixel by pixel (as every frame's was
// before): the same to the bit while the walls fade in over the old level,
// in the middle, and while they fade out, two frames running each, for even
// and odd level sizes and opaque, keyed and translucent walls.
TEST(TeleportTunnel, FramesDrawAsFromAPremultipliedCopy)
{
    struct Case
    {
        int w, h;
        Walls walls;
    };
    const Case cases[] = {
        {64, 48, Walls::kOpaque},      {63, 47, Walls::kOpaque}, {64, 48, Walls::kKeyed},
        {64, 48, Walls::kTranslucent}, {63, 47, Walls::kKeyed},
    };
    const int kCheckpoints[] = {30, 150, 490}; // walls in, middle, walls out
    for (const Case& c : cases)
        for (bool is32 : {true, false})
        {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " walls " +
                         std::to_string(int(c.walls)) + (is32 ? " 32-bit" : " 5-6-5"));
            FakeLevel level(c.w, c.h);
            SetWalls(level, c.walls);
            MvTeleportTunnel tunnel;
            tunnel.SetImages(&level, "Walls2D", "", "");
            tunnel.StartTransition(MvTeleportTunnel::kTransitionLong, 0, 0);
            const FrameworkX::NativeDisplay format = is32 ? FrameworkX::NativeDisplay::Format8888()
                                                          : FrameworkX::NativeDisplay::Format565();
            xetest::SurfaceScreen ours(format, c.w, c.h);
            xetest::SurfaceScreen copies(format, c.w, c.h);
            copies.mTakesPixels = false; // the frame's picture blitted, as before
            std::vector<std::unique_ptr<MemoryImage>> twins;
            copies.mSourceFor = [&](MemoryImage* image)
            {
                twins.push_back(xetest::CopiedNativeTwin(*image, format));
                return twins.back().get();
            };
            int done = 0;
            for (int at : kCheckpoints)
                for (int frame = 0; frame < 2; ++frame)
                {
                    Step(tunnel, at + frame - done);
                    done = at + frame;
                    for (int y = 0; y < c.h; ++y)
                        for (int x = 0; x < c.w; ++x)
                        {
                            const uint32_t v = 0x9E3779B1u * uint32_t(y * c.w + x + done);
                            ours.mSurface.Set(x, y, v);
                            copies.mSurface.Set(x, y, v);
                        }
                    FrameworkX::Graphics g(&ours);
                    tunnel.Draw(&g);
                    FrameworkX::Graphics gCopies(&copies);
                    tunnel.Draw(&gCopies);
                    twins.clear();
                    int faults = 0;
                    for (int y = 0; y < c.h; ++y)
                        for (int x = 0; x < c.w; ++x)
                            if (ours.mSurface.Get(x, y) != copies.mSurface.Get(x, y) &&
                                ++faults <= 3)
                                ADD_FAILURE() << "after " << done << " at " << x << "," << y
                                              << ": got 0x" << std::hex << ours.mSurface.Get(x, y)
                                              << " want 0x" << copies.mSurface.Get(x, y);
                }
        }
}

// Drawn at 100 frames a second, the tunnel makes no copy of its frame and
// builds nothing from it: its frame is its own native form (an opaque
// texture's texels are), tinted frames need no run lengths, and (under the
// sanitizer, which sees every allocation) drawing a frame allocates nothing.
TEST(TeleportTunnel, DrawingItsFramesMakesNoCopyAndAllocatesNothing)
{
    FakeLevel level(64, 48);
    MvTeleportTunnel tunnel;
    tunnel.SetImages(&level, "Walls2D", "", "");
    tunnel.StartTransition(MvTeleportTunnel::kTransitionLong, 0, 0);
    xetest::SurfaceScreen screen(FrameworkX::NativeDisplay::Format8888(), 64, 48);
    FrameworkX::Graphics g(&screen);
    const MemoryImage& frame = *tunnel.mTunnelImage;
    for (int at : {30, 150, 490}) // walls fading in, the middle, fading out
    {
        SCOPED_TRACE("after " + std::to_string(at));
        Step(tunnel, at - int(tunnel.mTime));
        tunnel.Draw(&g); // the pictures that do not change build their forms once
        Step(tunnel, 1);
        tunnel.Draw(&g);
        EXPECT_EQ(frame.mNativeAlpha, frame.mBits);
        EXPECT_EQ(frame.mRLAlpha, nullptr);
        EXPECT_EQ(frame.mKeySpans, nullptr);

        xetest::AllocationCounter counter;
        for (int i = 0; i < 5; ++i)
        {
            Step(tunnel, 1);
            tunnel.Draw(&g);
        }
        if (counter.Available())
        {
            EXPECT_EQ(counter.Allocations(), 0);
        }
    }
}

// In the middle, over a 32-bit screen of byte channels, the frame is written
// straight into the screen: the same pixels as its picture blitted there,
// the odd last row and column left as they were, for level sizes whose
// blocks fill the vectors or leave some over, moved and clipped to parts
// that start and end in the middle of blocks, on both vector settings.
TEST(TeleportTunnel, FrameWrittenIntoTheScreenIsTheBlittedFrame)
{
    struct Case
    {
        int w, h;
        int dx, dy; // the context's translation
        FrameworkX::Rect clip;
    };
    const FrameworkX::Rect all(0, 0, 120, 60);
    const Case cases[] = {
        {100, 40, 0, 0, all},
        {99, 41, 0, 0, all},
        {100, 40, 7, 5, all},
        {101, 39, -9, -4, all},
        {100, 40, 0, 0, FrameworkX::Rect(5, 3, 34, 17)},
        {101, 41, 3, 2, FrameworkX::Rect(6, 7, 1, 1)},
        {64, 48, 1, 0, FrameworkX::Rect(0, 1, 61, 46)},
        {100, 40, 200, 0, all}, // off the screen
    };
    for (bool baseline : {false, true})
    {
        FrameworkX::surface_blit::UseBaselineVectors(baseline);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " moved " +
                         std::to_string(c.dx) + "," + std::to_string(c.dy) + " clip " +
                         std::to_string(c.clip.mX) + "," + std::to_string(c.clip.mY) + " " +
                         std::to_string(c.clip.mWidth) + "x" + std::to_string(c.clip.mHeight) +
                         (baseline ? " baseline" : " widest"));
            FakeLevel level(c.w, c.h, 40, 24);
            MvTeleportTunnel tunnel;
            tunnel.SetImages(&level, "Walls2D", "", "");
            tunnel.StartTransition(MvTeleportTunnel::kTransitionLong, 0, 0);
            const auto format = FrameworkX::NativeDisplay::Format8888();
            xetest::SurfaceScreen ours(format, all.mWidth, all.mHeight);
            xetest::SurfaceScreen blitted(format, all.mWidth, all.mHeight);
            blitted.mTakesPixels = false;
            for (int at : {150, 151, 333})
            {
                Step(tunnel, at - int(tunnel.mTime));
                for (int y = 0; y < all.mHeight; ++y)
                    for (int x = 0; x < all.mWidth; ++x)
                    {
                        const uint32_t v = 0x9E3779B1u * uint32_t(y * all.mWidth + x + at);
                        ours.mSurface.Set(x, y, v);
                        blitted.mSurface.Set(x, y, v);
                    }
                for (xetest::SurfaceScreen* screen : {&ours, &blitted})
                {
                    FrameworkX::Graphics g(screen);
                    g.Translate(c.dx, c.dy);
                    g.SetClipRect(c.clip.mX - c.dx, c.clip.mY - c.dy, c.clip.mWidth,
                                  c.clip.mHeight);
                    tunnel.Draw(&g);
                    // Only the blitted screen needs the frame's picture,
                    // and only where some of it shows.
                    EXPECT_EQ(tunnel.mFrameInImage, screen == &blitted && c.dx < all.mWidth);
                }
                int faults = 0;
                for (int y = 0; y < all.mHeight; ++y)
                    for (int x = 0; x < all.mWidth; ++x)
                        if (ours.mSurface.Get(x, y) != blitted.mSurface.Get(x, y) && ++faults <= 3)
                            ADD_FAILURE() << "after " << at << " at " << x << "," << y << ": got 0x"
                                          << std::hex << ours.mSurface.Get(x, y) << " want 0x"
                                          << blitted.mSurface.Get(x, y);
            }
        }
    }
    FrameworkX::surface_blit::UseBaselineVectors(false);
}

// Pictures made ahead go to the first tunnel of their level size, pixels
// already there (the first tunnel allocates none), and only once; another
// size, or a second tunnel, makes its own, which allocate at first use. The
// tunnel draws the same from either.
TEST(TeleportTunnel, TakesThePicturesMadeAheadForItsSize)
{
    struct Host : FakeLevel
    {
        using FakeLevel::FakeLevel;
        MvTunnelPictures* mPictures = nullptr;
        MvTunnelPictures* TunnelPictures() override { return mPictures; }
    };
    MvTunnelPictures pictures;
    pictures.Prepare(64, 48);
    Host other(32, 48);
    other.mPictures = &pictures;
    MvTeleportTunnel otherTunnel;
    otherTunnel.SetImages(&other, "Walls2D", "", "");
    EXPECT_EQ(otherTunnel.mSnapshot->mBits, nullptr);

    Host level(64, 48);
    level.mPictures = &pictures;
    MvTeleportTunnel ahead;
    ahead.SetImages(&level, "Walls2D", "", "");
    ASSERT_NE(ahead.mSnapshot->mBits, nullptr);
    ASSERT_NE(ahead.mTunnelImage->mBits, nullptr);
    MvTeleportTunnel fresh;
    fresh.SetImages(&level, "Walls2D", "", "");
    EXPECT_EQ(fresh.mSnapshot->mBits, nullptr);
    EXPECT_EQ(fresh.mTunnelImage->mBits, nullptr);

    MvTeleportTunnel* tunnels[2] = {&ahead, &fresh};
    for (MvTeleportTunnel* tunnel : tunnels)
    {
        EXPECT_EQ(tunnel->mSnapshot->mWidth, 64);
        EXPECT_EQ(tunnel->mTunnelImage->mHeight, 48);
        tunnel->StartTransition(MvTeleportTunnel::kTransitionLong, 0, 0);
    }
    const auto format = FrameworkX::NativeDisplay::Format8888();
    xetest::SurfaceScreen first(format, 64, 48), second(format, 64, 48);
    xetest::SurfaceScreen* screens[2] = {&first, &second};
    for (int at : {1, 60, 150})
    {
        for (int i = 0; i < 2; ++i)
        {
            Step(*tunnels[i], at - int(tunnels[i]->mTime));
            FrameworkX::Graphics g(screens[i]);
            tunnels[i]->Draw(&g);
        }
        int faults = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if (first.mSurface.Get(x, y) != second.mSurface.Get(x, y) && ++faults <= 3)
                    ADD_FAILURE() << "after " << at << " at " << x << "," << y;
    }
}
