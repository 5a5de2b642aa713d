/*
 * Exercises the particle system: creating emitters from descriptions, restarting them, stepping
 * them, stopping them, and drawing each particle as a tinted, scaled and turned image. Spawns only
 * begin after CreateParticleSystem is followed by RestartParticleSystem. UpdateParticleSystem
 * spawns, ages and removes particles and emitters, and MoveParticleSystem integrates motion, size,
 * colour and angle. ScopedRand fixes the random source, either by a seed or by a list of values,
 * so spawn counts and hand-traced numbers are reproducible. Draw tests record every image draw
 * through DrawRecorder, with images served by FakeResources.
 */
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_polygon2d.h"
#include "widgets/xe_particle_tav.h"

#include "draw_recorder.h"
#include "resource_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using xetest::ScopedRand;

namespace
{

// The cases treat this as the top of the random range: fed as the only number, it gives r = 1 and
// each range its maximum, while 0 gives its minimum.
constexpr int kMaxRand = 32767;

// An undying emitter at (0, 0) of fixed life and size 1, drawn with "DOT".
XeParticleInitInfo Info(float rate, int life, const std::string& name = "test")
{
    // Start, mid and end sizes are all 1, so size never changes. Min and max life are equal, so
    // every particle lives exactly life updates.
    XeParticleInitInfo d;
    d.mName = name;
    d.mUndying = true;
    d.mSpawnRate = rate;
    d.mMinLife = d.mMaxLife = life;
    d.mMinStartSize = d.mMaxStartSize = d.mMidSize = d.mEndSize = 1;
    d.mImage = "DOT";
    return d;
}

// Creation alone leaves the emitters inert, as NothingHappensWithoutRestart shows; the restart is
// what lets later updates spawn.
XeParticleSystem Restarted(const std::vector<XeParticleInitInfo>& infos)
{
    XeParticleSystem system;
    CreateParticleSystem(infos, system);
    RestartParticleSystem(system);
    return system;
}

XeParticleEmitter& First(XeParticleSystem& system)
{
    // at() throws std::out_of_range when every emitter has been removed, so such a test fails
    // loudly instead of reading past the vector.
    return *system.mEmitters.at(0);
}

// Steps as most owners do: move, then update, with the same dt.
void Step(XeParticleSystem& system, int times = 1, float dt = 1)
{
    // Moving before updating means a particle spawned in this step is first moved only in the next
    // one.
    for (int i = 0; i < times; ++i)
    {
        MoveParticleSystem(system, dt);
        UpdateParticleSystem(system, dt);
    }
}

TEST(ParticleSystem, NothingHappensWithoutRestart)
{
    XeParticleSystem system;
    XeParticleInitInfo info = Info(5, 10);
    info.mImage = "NOT_LOADED"; // a draw would throw if it looked the image up
    // Two copies of one description give two emitters, and each has its full pool of kPoolSize
    // records even before any restart.
    CreateParticleSystem({info, info}, system);
    ASSERT_EQ(system.mEmitters.size(), 2u);
    EXPECT_FALSE(IsParticleSystemAlive(system));
    EXPECT_EQ(First(system).mParticles.size(), size_t(XeParticleEmitter::kPoolSize));

    xetest::DrawRecorder target;
    FrameworkX::Graphics g(&target);
    MoveParticleSystem(system, 1);
    DrawParticleSystem(&g, system);
    // Nothing is drawn without a restart, so the unloaded image name is never looked up and
    // nothing throws.
    EXPECT_TRUE(target.mDraws.empty());
    UpdateParticleSystem(system, 1);
    EXPECT_TRUE(system.mEmitters.empty()) << "the first update deletes inert emitters";
}

TEST(ParticleSystem, EmptySystem)
{
    XeParticleSystem system;
    // A default system has no emitters, so every call below, including stopping with index -1 and
    // kill set, must leave it unchanged and must not throw.
    InitParticleSystem(system);
    EXPECT_FALSE(IsParticleSystemAlive(system));
    EXPECT_TRUE(IsParticleSystemEmissionDone(system));
    Step(system);
    const float at[2] = {1, 2};
    SetParticleSystemPos(at, system);
    OffsetParticleSystem(at, system);
    StopParticleSystemEmission(-1, system, true);
    xetest::DrawRecorder target;
    FrameworkX::Graphics g(&target);
    DrawParticleSystem(&g, system);
    EXPECT_TRUE(system.mEmitters.empty());
}

// Particles owed are spawned only while the count is strictly above one.
TEST(ParticleEmitter, SpawnRateTiming)
{
    struct Case
    {
        float rate;
        float dt;
        // Traced by the rule above: at rate 2 the first update owes 2, spawns one and keeps 1, so
        // 1 is alive; the next owes 3 and spawns two, giving 3. At rate 1 the first update owes
        // only 1, so nothing spawns until the second.
        std::vector<int> alive; // after each update
    } cases[] = {
        {1, 1, {0, 1, 2, 3, 4}},    {0.5f, 1, {0, 0, 1, 1, 2}}, {2, 1, {1, 3, 5, 7, 9}},
        {1, 0.5f, {0, 0, 1, 1, 2}}, {0, 1, {0, 0, 0, 0, 0}},    {-1, 1, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " dt " << c.dt);
        ScopedRand rand(7u);
        XeParticleSystem system = Restarted({Info(c.rate, 100)});
        for (size_t i = 0; i < c.alive.size(); ++i)
        {
            UpdateParticleSystem(system, c.dt);
            EXPECT_EQ(First(system).mNumAlive, c.alive[i]) << "update " << i + 1;
        }
    }
}

TEST(ParticleEmitter, FullPoolMakesSpawningWaitAndCapsWhatIsOwed)
{
    ScopedRand rand(3u);
    XeParticleSystem system = Restarted({Info(5000, 2)});
    XeParticleEmitter& e = First(system);
    UpdateParticleSystem(system, 1);
    EXPECT_EQ(e.mNumAlive, XeParticleEmitter::kPoolSize);
    // The test expects 2000 particles still owed once the pool is full; the later updates then
    // show this amount stops at 3000 however many more fall due.
    EXPECT_FLOAT_EQ(e.mSpawnAccum, 2000);
    UpdateParticleSystem(system, 1); // all at age 1, no room
    EXPECT_EQ(e.mNumAlive, XeParticleEmitter::kPoolSize);
    // Owed rose by 1000 rather than the rate of 5000, so the test pins the owed amount at 3000.
    EXPECT_FLOAT_EQ(e.mSpawnAccum, 3000);
    UpdateParticleSystem(system, 1); // all die, a fresh pool is spawned
    EXPECT_EQ(e.mNumAlive, XeParticleEmitter::kPoolSize);
    EXPECT_EQ(e.mParticles[0].mAge, 0);
    EXPECT_EQ(e.mParticles[XeParticleEmitter::kPoolSize - 1].mAge, 0);
    EXPECT_FLOAT_EQ(e.mSpawnAccum, 3000);
}

TEST(ParticleEmitter, EmissionTime)
{
    ScopedRand rand(11u);
    // No emission time and not undying: dead at the first update.
    XeParticleInitInfo none = Info(5, 10);
    none.mUndying = false;
    XeParticleSystem system = Restarted({none});
    UpdateParticleSystem(system, 1);
    EXPECT_TRUE(system.mEmitters.empty());

    // Three ticks of emission at rate 1: one particle (from the second
    // tick), which finishes its life of 10 before the emitter goes.
    XeParticleInitInfo brief = Info(1, 10);
    brief.mUndying = false;
    // With mMaxAge 3, emission ends at the third update; this is what IsParticleSystemEmissionDone
    // is checked against below.
    brief.mMaxAge = 3;
    system = Restarted({brief});
    UpdateParticleSystem(system, 1);
    UpdateParticleSystem(system, 1);
    EXPECT_FALSE(IsParticleSystemEmissionDone(system));
    UpdateParticleSystem(system, 1);
    EXPECT_TRUE(IsParticleSystemEmissionDone(system));
    EXPECT_EQ(First(system).mNumAlive, 1);
    for (int i = 0; i < 8; ++i)
        UpdateParticleSystem(system, 1);
    ASSERT_EQ(system.mEmitters.size(), 1u);
    // The particle spawned at age 0 on the second update, was age 1 after the third, and is age 9
    // after eight more.
    EXPECT_EQ(First(system).mNumAlive, 1) << "age 9 of 10";
    EXPECT_TRUE(IsParticleSystemAlive(system));
    // The last particle's death and the emitter's in the same update.
    UpdateParticleSystem(system, 1);
    EXPECT_TRUE(system.mEmitters.empty());

    // Undying ignores the emission time.
    XeParticleInitInfo undying = Info(1, 10);
    undying.mMaxAge = 0;
    system = Restarted({undying});
    Step(system, 50);
    EXPECT_FALSE(IsParticleSystemEmissionDone(system));
    // With a life of 10 and one spawn per update, the count settles at 10: each update one
    // particle dies as another is born.
    EXPECT_EQ(First(system).mNumAlive, 10);
}

// Deaths move the last live record into the slot, which is then aged in its
// own turn: every particle ages exactly once per update, and the live ones
// stay packed at the front of the pool.
TEST(ParticleEmitter, DeathsKeepLiveParticlesPackedAndAgedOnce)
{
    ScopedRand rand(5u);
    XeParticleInitInfo info = Info(3, 1);
    // Lives are drawn from 1 to 6, so deaths happen at many different ages and exercise the
    // repacking of the pool.
    info.mMaxLife = 6; // lives 1..6
    XeParticleSystem system = Restarted({info});
    XeParticleEmitter& e = First(system);
    for (int step = 0; step < 40; ++step)
    {
        SCOPED_TRACE(step);
        // Before each update this predicts which particles survive (age + 1 < life) and what their
        // ages add up to afterwards. Newly spawned particles have age 0, so they fall outside both
        // aged and ages.
        int survivors = 0;
        float agesAfter = 0;
        for (int i = 0; i < e.mNumAlive; ++i)
        {
            const XeParticle& p = e.mParticles[size_t(i)];
            if (p.mAge + 1 < p.mLife)
            {
                ++survivors;
                agesAfter += p.mAge + 1;
            }
        }
        UpdateParticleSystem(system, 1);
        int aged = 0;
        float ages = 0;
        for (int i = 0; i < e.mNumAlive; ++i)
        {
            const XeParticle& p = e.mParticles[size_t(i)];
            ASSERT_TRUE(p.mAlive);
            ASSERT_LT(p.mAge, p.mLife);
            aged += p.mAge > 0;
            ages += p.mAge;
        }
        EXPECT_EQ(aged, survivors);
        EXPECT_EQ(ages, agesAfter);
        for (int i = e.mNumAlive; i < XeParticleEmitter::kPoolSize; ++i)
            ASSERT_FALSE(e.mParticles[size_t(i)].mAlive);
    }
}

TEST(ParticleEmitter, SecondPhaseFromHalfLife)
{
    // Every random number is 0, so each range gives its minimum.
    ScopedRand rand(std::vector<int>{0});
    XeParticleInitInfo info = Info(1, 10);
    info.mMinStartSize = info.mMaxStartSize = 1;
    info.mMidSize = 3;
    info.mEndSize = 2;
    info.mStartColor = {100, 100, 100, 100};
    info.mMidColor = {200, 0, 100, 250};
    info.mEndColor = {0, 0, 0, 0};
    XeParticleSystem system = Restarted({info});
    XeParticleEmitter& e = First(system);
    UpdateParticleSystem(system, 1);
    UpdateParticleSystem(system, 1); // spawned, age 0
    // Stopping emitter 0 keeps any second particle from joining, so slot 0 is the one particle
    // traced below; p refers to that slot.
    StopParticleSystemEmission(0, system, false);
    const XeParticle& p = e.mParticles[0];
    ASSERT_EQ(e.mNumAlive, 1);
    // Speeds per update over the five updates of each half of a life of 10. First half, start to
    // mid: (200 - 100) / 5 = 20, -20, 0 and (250 - 100) / 5 = 30. Second half, mid to end: -40, 0,
    // -20, -50. Size moves (3 - 1) / 5 = 0.4, then (2 - 3) / 5 = -0.2.
    const float first[4] = {20, -20, 0, 30}, second[4] = {-40, 0, -20, -50};
    for (int age = 1; age <= 9; ++age)
    {
        UpdateParticleSystem(system, 1);
        SCOPED_TRACE(age);
        ASSERT_EQ(p.mAge, float(age));
        const bool late = age >= 5;
        EXPECT_FLOAT_EQ(p.mSizeVel, late ? -0.2f : 0.4f);
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(p.mColorVel[c], late ? second[c] : first[c]);
    }
    UpdateParticleSystem(system, 1);
    EXPECT_TRUE(system.mEmitters.empty()) << "dead at age 10, and the stopped emitter with it";
}

// With every random number 0 or every one 1, each range gives its minimum or
// its maximum (and the symmetric offsets their extremes).
TEST(ParticleEmitter, SpawnFromTheDescription)
{
    // Info gives a life of 0 here, but both bounds are set just below, so that value never reaches
    // a spawn.
    XeParticleInitInfo d = Info(1, 0);
    d.mMinLife = 4;
    d.mMaxLife = 20;
    d.mMinStartSize = 0.5f;
    d.mMaxStartSize = 1.5f;
    d.mMidSize = 2;
    d.mEndSize = 0;
    d.mMinAngle = -30;
    d.mMaxAngle = 60;
    d.mMinRot = 1;
    d.mMaxRot = 3;
    d.mStartColor = {250, 100, 10, 128};
    d.mMidColor = {0, 0, 0, 0};
    d.mEndColor = {255, 255, 255, 255};
    d.mColorVariance = 40;
    d.mDirection = 90;
    d.mSpread = 60;
    d.mMinSpeed = 2;
    d.mMaxSpeed = 4;
    d.mMinRadAccel = -1;
    d.mMaxRadAccel = 1;
    d.mMinTanAccel = 0.25f;
    d.mMaxTanAccel = 0.75f;
    d.mPos = XeVector2d(7, 8);
    struct Case
    {
        int rand;
        float life, size, angle, rot;
        float color[4];
        float direction, speed, radAccel, tanAccel;
    } cases[] = {
        // r = 0: the colour offset is +20, the direction 90 + 30.
        {0, 4, 0.5f, -30, 1, {255, 120, 30, 148}, 120, 2, -1, 0.25f},
        // r = 1: the colour offset is -20, the direction 90 - 30.
        {kMaxRand, 20, 1.5f, 60, 3, {230, 80, 0, 108}, 60, 4, 1, 0.75f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rand);
        ScopedRand rand(std::vector<int>{c.rand});
        // A fresh emitter for each case, so the only random numbers it sees are the case's own.
        XeParticleEmitter e(d);
        XeParticle p;
        e.SpawnParticle(p);
        EXPECT_TRUE(p.mAlive);
        EXPECT_EQ(p.mAge, 0);
        EXPECT_FLOAT_EQ(p.mLife, c.life);
        EXPECT_FLOAT_EQ(p.mSize, c.size);
        // The size reaches the mid size 2 at half life, so its speed is (2 - size) / (life / 2).
        // Afterwards it heads to the end size 0, at (0 - 2) / (life / 2).
        EXPECT_FLOAT_EQ(p.mSizeVel, (2 - c.size) * 2 / c.life);
        EXPECT_FLOAT_EQ(p.mSizeVelFirst, p.mSizeVel);
        EXPECT_FLOAT_EQ(p.mSizeVelSecond, -2 * 2 / c.life);
        EXPECT_FLOAT_EQ(p.mAngle, c.angle);
        EXPECT_FLOAT_EQ(p.mRotVel, c.rot);
        for (int k = 0; k < 4; ++k)
        {
            // Colours are kept within 0..255: for r = 0, 250 + 20 is held at 255; for r = 1, 10 -
            // 20 is held at 0.
            EXPECT_FLOAT_EQ(p.mColor[k], c.color[k]) << k;
            // The mid colour is all 0 and the end colour all 255, so the first speed is -colour /
            // (life / 2) and the second 255 / (life / 2).
            EXPECT_FLOAT_EQ(p.mColorVel[k], -c.color[k] * 2 / c.life) << k;
            EXPECT_FLOAT_EQ(p.mColorVelFirst[k], p.mColorVel[k]) << k;
            EXPECT_FLOAT_EQ(p.mColorVelSecond[k], 255 * 2 / c.life) << k;
        }
        EXPECT_EQ(p.mPos[0], 7); // shape 0: the emitter position
        EXPECT_EQ(p.mPos[1], 8);
        EXPECT_EQ(p.mPpos[0], 7);
        EXPECT_EQ(p.mPpos[1], 8);
        // Converts degrees to radians; the velocity is speed times the unit vector along the
        // direction.
        const float theta = c.direction * 0.017453293f;
        EXPECT_NEAR(p.mVel[0], std::cos(theta) * c.speed, 1e-5);
        EXPECT_NEAR(p.mVel[1], std::sin(theta) * c.speed, 1e-5);
        EXPECT_FLOAT_EQ(p.mRadAccel, c.radAccel);
        EXPECT_FLOAT_EQ(p.mTanAccel, c.tanAccel);
    }
}

// Two descriptions of every spawn shape, each spawning a few hundred
// particles from a seeded generator: every start position lies where its
// shape says, and the shapes with an extent spread their particles.
TEST(ParticleEmitter, SpawnShapes)
{
    using Pts = std::vector<XeVector2d>;
    const XeVector2d at(300, 200);
    auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    // A zero cross product means q lies on the line through a and b. A dot product between 0 and
    // the squared length means q lies between the two ends.
    auto onSegment = [](XeVector2d q, XeVector2d a, XeVector2d b)
    {
        const float cross = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
        const float dot = (q.x - a.x) * (b.x - a.x) + (q.y - a.y) * (b.y - a.y);
        const float len2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        return std::fabs(cross) < 1e-2f && dot >= -1e-3f && dot <= len2 + 1e-3f;
    };
    struct Case
    {
        const char* name;
        int shape;
        Pts pts;
        FrameworkX::FRect rect;
        float radius;
        bool spreads;
        std::function<bool(const Case&, XeVector2d)> holds; // q relative to the emitter
    };
    auto isVertex = [near](const Case& c, XeVector2d q)
    {
        for (const XeVector2d& v : c.pts)
            if (near(q.x, v.x) && near(q.y, v.y))
                return true;
        return false;
    };
    auto atEmitter = [near](const Case&, XeVector2d q) { return near(q.x, 0) && near(q.y, 0); };
    auto onPolyline = [onSegment](const Case& c, XeVector2d q)
    {
        for (size_t i = 0; i + 1 < c.pts.size(); ++i)
            if (onSegment(q, c.pts[i], c.pts[i + 1]))
                return true;
        return false;
    };
    auto inDisc = [](const Case& c, XeVector2d q) { return q.Length() <= c.radius + 1e-3f; };
    auto inRect = [](const Case& c, XeVector2d q)
    {
        return q.x >= c.rect.mX && q.x <= c.rect.mX + c.rect.mWidth && q.y >= c.rect.mY &&
               q.y <= c.rect.mY + c.rect.mHeight;
    };
    // Shape 5 must give a point both inside the polygon and inside the rectangle, or else one of
    // the vertices, which ShapeFiveFallsBackToVertices tests on its own.
    auto inPolygon = [isVertex, inRect](const Case& c, XeVector2d q)
    { return (PointInPolygon(q, c.pts) && inRect(c, q)) || isVertex(c, q); };
    auto onCircle = [](const Case& c, XeVector2d q)
    { return std::fabs(q.Length() - c.radius) < 1e-2f; };

    const Pts triangle = {{0, 0}, {40, 0}, {0, 30}};
    const Case cases[] = {
        {"shape 0", 0, triangle, {0, 0, 10, 10}, 5, false, atEmitter},
        {"an unknown shape", 9, triangle, {0, 0, 10, 10}, 5, false, atEmitter},
        {"one point", 1, {{5, -7}}, {}, 0, false, isVertex},
        {"three points", 1, triangle, {}, 0, true, isVertex},
        {"one segment", 2, {{-10, 0}, {10, 20}}, {}, 0, true, onPolyline},
        // An open polyline: nothing on the closing edge back to the start.
        {"an open L", 2, {{0, 0}, {50, 0}, {50, 50}}, {}, 0, true, onPolyline},
        {"small disc", 3, {}, {}, 5, true, inDisc},
        {"wide disc", 3, {}, {}, 80, true, inDisc},
        {"rectangle at the emitter", 4, {}, {0, 0, 30, 20}, 0, true, inRect},
        {"rectangle off it", 4, {}, {-50, 10, 8, 100}, 0, true, inRect},
        {"triangle in its box", 5, triangle, {0, 0, 40, 30}, 0, true, inPolygon},
        {"triangle in a larger box", 5, triangle, {-20, -20, 80, 80}, 0, true, inPolygon},
        {"small circle", 6, {}, {}, 3, true, onCircle},
        {"large circle", 6, {}, {}, 120, true, onCircle},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case uses the same seed, so a failing position can be reproduced by running that
        // case alone.
        ScopedRand rand(99u);
        XeParticleInitInfo d = Info(1, 10);
        d.mGenShape = c.shape;
        d.mPts = c.pts;
        d.mRect = c.rect;
        d.mR = c.radius;
        d.mPos = at;
        XeParticleEmitter e(d);
        float minX = 1e9f, maxX = -1e9f;
        for (int i = 0; i < 300; ++i)
        {
            XeParticle p;
            e.SpawnPosition(p);
            const XeVector2d q(p.mPos[0] - at.x, p.mPos[1] - at.y);
            ASSERT_TRUE(c.holds(c, q)) << "(" << q.x << ", " << q.y << ")";
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
        }
        // Shapes without extent place every particle at one x, so spreads must be false for them.
        // For the others, 300 samples must cover more than one x.
        EXPECT_EQ(maxX > minX, c.spreads);
    }
}

TEST(ParticleEmitter, ShapeFiveFallsBackToVertices)
{
    ScopedRand rand(21u);
    XeParticleInitInfo d = Info(1, 10);
    d.mGenShape = 5;
    d.mPts = {{100, 100}, {110, 100}, {100, 110}};
    // The rectangle and the polygon share no point, so no interior sample can succeed and every
    // position must come from the vertex fallback.
    d.mRect = FrameworkX::FRect(0, 0, 10, 10); // misses the polygon
    d.mPos = XeVector2d(1, 2);
    XeParticleEmitter e(d);
    int hits[3] = {};
    for (int i = 0; i < 60; ++i)
    {
        XeParticle p;
        e.SpawnPosition(p);
        int vertex = -1;
        for (int v = 0; v < 3; ++v)
            if (p.mPos[0] == d.mPts[size_t(v)].x + 1 && p.mPos[1] == d.mPts[size_t(v)].y + 2)
                vertex = v;
        ASSERT_NE(vertex, -1) << p.mPos[0] << ", " << p.mPos[1];
        ++hits[vertex];
    }
    // The product is nonzero only if each of the three vertices was picked at least once in 60
    // draws under this seed.
    EXPECT_GT(hits[0] * hits[1] * hits[2], 0) << "every vertex is used";
}

TEST(ParticleEmitter, AngleStaysWithinOneTurn)
{
    struct Case
    {
        // The angle is advanced by rot times dt and then brought back within one turn. For
        // example, 350 + 20 gives 370 and comes back to 10, while 10 + (-5 x 2) gives 0.
        float angle, rot, dt, after;
    } cases[] = {
        {350, 20, 1, 10},    {340, 20, 1, 360}, // 360 itself is kept
        {-350, -20, 1, -10}, {-340, -20, 1, -360}, {350, 40, 0.5f, 10}, {10, -5, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.angle << " + " << c.rot << " x " << c.dt);
        ScopedRand rand(std::vector<int>{0});
        XeParticleInitInfo d = Info(2, 100);
        d.mMinAngle = d.mMaxAngle = c.angle;
        d.mMinRot = d.mMaxRot = c.rot;
        XeParticleSystem system = Restarted({d});
        // At rate 2 the first update owes 2, spawns one and keeps 1, so exactly one particle is
        // traced.
        UpdateParticleSystem(system, 1);
        ASSERT_EQ(First(system).mNumAlive, 1);
        MoveParticleSystem(system, c.dt);
        EXPECT_FLOAT_EQ(First(system).mParticles[0].mAngle, c.after);
    }
}

// One particle at rest, placed by shape 1, under radial acceleration 2,
// tangential acceleration 1 and gravity 0.5 about an emitter at (50, 50).
TEST(ParticleEmitter, MoveIntegration)
{
    struct Case
    {
        const char* name;
        XeVector2d start; // relative to the emitter
        float dt;
        XeVector2d vel, pos;
    } cases[] = {
        // n = (1, 0): acceleration (2, 0) + 1 x (0, 1), then gravity.
        {"right of it", {10, 0}, 1, {2, 1.5f}, {62, 51.5f}},
        {"half a tick", {10, 0}, 0.5f, {1, 0.75f}, {60.5f, 50.375f}},
        // n = (0, -1): radial (0, -2), tangential (1, 0).
        {"above it", {0, -10}, 1, {1, -1.5f}, {51, 38.5f}},
        // On the emitter there is no direction: gravity only.
        {"on it", {0, 0}, 1, {0, 0.5f}, {50, 50.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedRand rand(std::vector<int>{0});
        XeParticleInitInfo d = Info(2, 100);
        d.mGenShape = 1;
        d.mPts = {c.start};
        d.mPos = XeVector2d(50, 50);
        d.mMinRadAccel = d.mMaxRadAccel = 2;
        d.mMinTanAccel = d.mMaxTanAccel = 1;
        d.mGravity = 0.5f;
        d.mMidSize = 3; // size 1 to 3 over the first half of a life of 100
        d.mStartColor = {10, 20, 30, 254};
        d.mMidColor = {60, 20, 0, 255};
        XeParticleSystem system = Restarted({d});
        UpdateParticleSystem(system, 1);
        ASSERT_EQ(First(system).mNumAlive, 1);
        // Velocity changes before position. For the particle right of the emitter, the velocity
        // becomes (2, 1 + 0.5) = (2, 1.5), and the position becomes (60 + 2, 50 + 1.5). Half a
        // tick halves both steps: (60 + 1 x 0.5, 50 + 0.75 x 0.5).
        MoveParticleSystem(system, c.dt);
        const XeParticle& p = First(system).mParticles[0];
        EXPECT_FLOAT_EQ(p.mVel[0], c.vel.x);
        EXPECT_FLOAT_EQ(p.mVel[1], c.vel.y);
        EXPECT_FLOAT_EQ(p.mPos[0], c.pos.x);
        EXPECT_FLOAT_EQ(p.mPos[1], c.pos.y);
        EXPECT_FLOAT_EQ(p.mPpos[0], 50 + c.start.x);
        EXPECT_FLOAT_EQ(p.mPpos[1], 50 + c.start.y);
        // Size goes from 1 to 3 over 50 updates, which is 0.04 a tick. Red goes 10 to 60 at 1,
        // blue 30 to 0 at -0.6, and alpha 254 to 255 at 0.02.
        EXPECT_FLOAT_EQ(p.mSize, 1 + 0.04f * c.dt);
        // Colours move by their speed and stay within 0..255.
        EXPECT_FLOAT_EQ(p.mColor[0], 10 + 1 * c.dt);
        EXPECT_FLOAT_EQ(p.mColor[2], 30 - 0.6f * c.dt);
        EXPECT_FLOAT_EQ(p.mColor[3], 254 + 0.02f * c.dt);
    }
}

TEST(ParticleSystem, OffsetMovesOnlyWhatComesNext)
{
    ScopedRand rand(std::vector<int>{0});
    // At rate 1.5 the first update owes 1.5, spawns one and keeps 0.5. The second owes 2.0 and
    // spawns again.
    XeParticleInitInfo d = Info(1.5f, 100);
    d.mMinRadAccel = d.mMaxRadAccel = 2;
    XeParticleSystem system = Restarted({d});
    const float at[2] = {10, 20};
    SetParticleSystemPos(at, system);
    UpdateParticleSystem(system, 1);
    ASSERT_EQ(First(system).mNumAlive, 1);
    const float delta[2] = {100, 0};
    OffsetParticleSystem(delta, system);
    EXPECT_FLOAT_EQ(First(system).mInfo.mPos.x, 110);
    EXPECT_FLOAT_EQ(First(system).mInfo.mPos.y, 20);
    const XeParticle& old = First(system).mParticles[0];
    EXPECT_EQ(old.mPos[0], 10) << "the particle already out stays";
    // The centre of the radial acceleration moved: it now pushes the old
    // particle to the left, away from (110, 20).
    MoveParticleSystem(system, 1);
    EXPECT_FLOAT_EQ(old.mVel[0], -2);
    EXPECT_FLOAT_EQ(old.mPos[0], 8);
    // The old particle, at x 10, lies left of the new centre (110, 20). Radial acceleration 2
    // pushes it outward to a velocity of -2 and a position of 10 - 2 = 8.
    UpdateParticleSystem(system, 1);
    ASSERT_EQ(First(system).mNumAlive, 2);
    EXPECT_EQ(First(system).mParticles[1].mPos[0], 110) << "new particles start at the new place";
}

TEST(ParticleSystem, StopEmission)
{
    ScopedRand rand(8u);
    auto three = [] { return Restarted({Info(1, 5, "a"), Info(1, 5, "b"), Info(1, 5, "c")}); };
    auto emitting = [](const XeParticleSystem& s)
    {
        std::string out;
        for (const auto& e : s.mEmitters)
            out += e->mEmitting ? e->mName : "-";
        return out;
    };

    struct Case
    {
        int index;
        std::string after;
    } cases[] = {{1, "a-c"}, {-1, "---"}, {3, "abc"}, {-5, "---"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        XeParticleSystem system = three();
        StopParticleSystemEmission(c.index, system, false);
        EXPECT_EQ(emitting(system), c.after);
        EXPECT_EQ(IsParticleSystemEmissionDone(system), c.after == "---");
    }

    // Without kill the particles finish their lives (of 5), and nothing new
    // comes.
    XeParticleSystem system = three();
    Step(system, 3);
    ASSERT_EQ(First(system).mNumAlive, 2); // ages 1 and 0
    StopParticleSystemEmission(-1, system, false);
    EXPECT_TRUE(IsParticleSystemEmissionDone(system));
    // The two particles go from ages 1 and 0 to ages 4 and 3, so both still live. The next step
    // brings the older to 5 and removes it, and the step after that removes the other.
    Step(system, 3);
    EXPECT_EQ(First(system).mNumAlive, 2);
    Step(system, 1);
    EXPECT_TRUE(IsParticleSystemAlive(system));
    EXPECT_EQ(First(system).mNumAlive, 1);
    Step(system, 1);
    EXPECT_FALSE(IsParticleSystemAlive(system));
    EXPECT_TRUE(system.mEmitters.empty());

    // With kill the emitter and its particles go at the next update.
    system = three();
    Step(system, 3);
    StopParticleSystemEmission(1, system, true);
    // With kill, the emitter stays in the list until an update removes it.
    EXPECT_EQ(system.mEmitters.size(), 3u);
    UpdateParticleSystem(system, 1);
    EXPECT_EQ(system.mEmitters.size(), 2u);
}

// A dead emitter is replaced by the last one of the list.
TEST(ParticleSystem, RemovalTakesFromTheBack)
{
    struct Case
    {
        std::vector<int> kill;
        std::string after;
    } cases[] = {
        {{0}, "dbc"},   {{1}, "adc"},       {{3}, "abc"}, {{0, 3}, "cb"},
        {{0, 1}, "dc"}, {{0, 1, 2, 3}, ""}, {{}, "abcd"},
    };
    for (const Case& c : cases)
    {
        std::string kill;
        for (int k : c.kill)
            kill += std::to_string(k);
        SCOPED_TRACE("kill " + kill);
        ScopedRand rand(4u);
        XeParticleSystem system =
            Restarted({Info(1, 5, "a"), Info(1, 5, "b"), Info(1, 5, "c"), Info(1, 5, "d")});
        for (int k : c.kill)
            StopParticleSystemEmission(k, system, true);
        UpdateParticleSystem(system, 1);
        std::string names;
        for (const auto& e : system.mEmitters)
            names += e->mName;
        EXPECT_EQ(names, c.after);
    }
}

TEST(ParticleSystem, CreateReplacesAndBuildsFromASource)
{
    struct Source : XeEmitterInfoSource
    {
        bool FindEmitterInfos(const std::string& id, std::vector<XeParticleInitInfo>& out) override
        {
            if (id != "MV_PSYS_TWO")
                return false;
            out = {Info(1, 5, "first"), Info(1, 5, "second")};
            return true;
        }
    } source;
    XeParticleSystem system;
    CreateParticleSystem({Info(1, 5, "old")}, system);
    // When the source does not know the id, creation fails and the existing emitter stays in
    // place.
    EXPECT_FALSE(CreateParticleSystem(source, "MV_PSYS_NONE", system));
    ASSERT_EQ(system.mEmitters.size(), 1u);
    EXPECT_EQ(First(system).mName, "old");
    EXPECT_TRUE(CreateParticleSystem(source, "MV_PSYS_TWO", system));
    ASSERT_EQ(system.mEmitters.size(), 2u);
    EXPECT_EQ(system.mEmitters[0]->mName, "first");
    EXPECT_EQ(system.mEmitters[1]->mName, "second");
    // The emitters built are XeTavrinEmitter objects, which the dynamic_cast confirms.
    EXPECT_NE(dynamic_cast<XeTavrinEmitter*>(system.mEmitters[1].get()), nullptr);
    DeleteParticleSystem(system);
    EXPECT_TRUE(system.mEmitters.empty());
}

// The DOT image is 8 x 4 in two columns, so each cel is 4 x 4 and every draw takes its source from
// cel 0.
struct ParticleDrawing : ::testing::Test
{
    ParticleDrawing()
    {
        dot.Allocate(8, 4);
        dot.mCols = 2; // cel 0 is the left half
        resources.mImages["DOT"] = &dot;
    }
    FrameworkX::MemoryImage dot;
    xetest::FakeResources resources;
    xetest::DrawRecorder target;
    FrameworkX::Graphics g{&target};
};

TEST_F(ParticleDrawing, EachParticleTintedScaledAndTurned)
{
    ScopedRand rand(std::vector<int>{0});
    XeParticleInitInfo d = Info(3, 100);
    d.mMinStartSize = d.mMaxStartSize = d.mMidSize = d.mEndSize = 2;
    d.mMinAngle = d.mMaxAngle = 90;
    d.mStartColor = d.mMidColor = d.mEndColor = {10.9f, 20.5f, 300, 128.99f};
    d.mPos = XeVector2d(40.25f, 30.5f);
    XeParticleInitInfo additive = d;
    additive.mBmode = 2;
    additive.mMinAngle = additive.mMaxAngle = 0;
    XeParticleSystem system = Restarted({d, additive});
    UpdateParticleSystem(system, 1);
    // At rate 3 the first update spawns two particles, keeping 1 owed, so the two emitters give
    // four draws.
    ASSERT_EQ(First(system).mNumAlive, 2);
    g.SetColor(FrameworkX::Color(1, 2, 3, 4));
    DrawParticleSystem(&g, system);

    ASSERT_EQ(target.mDraws.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const xetest::DrawRecorder::Draw& draw = target.mDraws[i];
        EXPECT_EQ(draw.image, &dot);
        EXPECT_EQ(draw.src, FrameworkX::Rect(0, 0, 4, 4));
        EXPECT_EQ(draw.x, 40.25f);
        EXPECT_EQ(draw.y, 30.5f);
        // Components truncated (the colour keeps 255 as its ceiling).
        EXPECT_EQ(draw.color, FrameworkX::Color(10, 20, 255, 128));
        EXPECT_EQ(draw.mode, i < 2 ? FrameworkX::DRAWMODE_NORMAL : FrameworkX::DRAWMODE_ADDITIVE);
        // Twice the size; an angle of 90 turns the image's x axis down the
        // screen, the direction of 90 degrees.
        const XeVector2d x = draw.matrix.TransformPoint({1, 0});
        // At size 2 the image's x axis becomes (0, 2) when turned 90 degrees and (2, 0) at angle
        // 0, for the additive emitter.
        EXPECT_NEAR(x.x, i < 2 ? 0 : 2, 1e-5);
        EXPECT_NEAR(x.y, i < 2 ? 2 : 0, 1e-5);
    }
    // The context is as it was.
    EXPECT_EQ(g.GetColor(), FrameworkX::Color(1, 2, 3, 4));
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_EQ(g.GetDrawMode(), FrameworkX::DRAWMODE_NORMAL);
}

// A particle faded to alpha 0 (its alpha truncates to 0) is not drawn: the
// blends would still mix it in, a step darker under it in 8-8-8.
TEST_F(ParticleDrawing, FadedOutParticlesAreNotDrawn)
{
    const struct
    {
        float alpha;
        bool drawn;
    } cases[] = {{0, false}, {0.99f, false}, {1, true}, {255, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.alpha);
        ScopedRand rand(std::vector<int>{0});
        XeParticleInitInfo d = Info(3, 100);
        d.mStartColor = d.mMidColor = d.mEndColor = {255, 255, 255, c.alpha};
        XeParticleSystem system = Restarted({d});
        UpdateParticleSystem(system, 1);
        const int alive = First(system).mNumAlive;
        ASSERT_GT(alive, 0);
        target.mDraws.clear();
        DrawParticleSystem(&g, system);
        EXPECT_EQ(target.mDraws.size(), c.drawn ? size_t(alive) : 0u);
    }
}

TEST_F(ParticleDrawing, ImageLookedUpOncePerDraw)
{
    ScopedRand rand(1u);
    XeParticleSystem system = Restarted({Info(50, 100)});
    UpdateParticleSystem(system, 1);
    DrawParticleSystem(&g, system);
    // Owing 50, the first update spawns while more than one is owed, so it spawns 49. The single
    // lookup shows the image is fetched once for the whole draw, not once per particle.
    EXPECT_EQ(target.mDraws.size(), 49u);
    EXPECT_EQ(resources.mImageLookups, 1);
}

TEST_F(ParticleDrawing, MissingImageThrowsTheHandlesError)
{
    XeParticleInitInfo d = Info(1, 10);
    d.mImage = "MV_IMG_PARTICLE_NONE";
    XeParticleSystem system = Restarted({d});
    try
    {
        DrawParticleSystem(&g, system);
        FAIL() << "nothing thrown";
    }
    catch (const FrameworkX::ResourceManagerException& e)
    {
        EXPECT_STREQ(e.what(), "Image resource not found: MV_IMG_PARTICLE_NONE");
    }
    // The fake's kEmptyId case must also end in a std::runtime_error, and image colouring must
    // stay off after the throw.
    d.mImage = xetest::FakeResources::kEmptyId;
    system = Restarted({d});
    EXPECT_THROW(DrawParticleSystem(&g, system), std::runtime_error);
    EXPECT_FALSE(g.GetColorizeImages()) << "the state is restored however the draw ends";
}

// Descriptions a data file may hold by mistake: each is mended, logged once
// under its name, and runs (moved, updated and drawn into a real image) under
// the sanitizers without a fault.
TEST_F(ParticleDrawing, FaultyDescriptionsAreMendedAndLogged)
{
    struct Case
    {
        const char* name;
        std::function<void(XeParticleInitInfo&)> change;
        const char* logged; // "" for nothing
        // The life floor every particle must meet: inverted bounds are expected to give their
        // smaller value, and a minimum of 0 is raised to 1.
        float minLife;      // of every particle spawned
    } cases[] = {
        {"inverted life", [](XeParticleInitInfo& d) { d.mMinLife = 10, d.mMaxLife = 2; },
         "life range 10..2 is inverted", 2},
        {"negative life", [](XeParticleInitInfo& d) { d.mMinLife = 1, d.mMaxLife = -5; },
         "life range 1..-5 is inverted", 1},
        {"no life", [](XeParticleInitInfo& d) { d.mMinLife = 0, d.mMaxLife = 0; },
         "life range 1..0 is inverted", 1},
        // A minimum of 0 is raised to one tick without a word.
        {"life from 0", [](XeParticleInitInfo& d) { d.mMinLife = 0, d.mMaxLife = 4; }, "", 1},
        {"zero sizes",
         [](XeParticleInitInfo& d)
         { d.mMinStartSize = d.mMaxStartSize = d.mMidSize = d.mEndSize = 0; },
         "every size is 0", 5},
        {"shape 1 without points", [](XeParticleInitInfo& d) { d.mGenShape = 1; },
         "shape 1 has no points", 5},
        {"shape 2 with one point",
         [](XeParticleInitInfo& d) {
             d.mGenShape = 2, d.mPts = {{1, 1}};
         },
         "shape 2 has fewer than 2 points", 5},
        {"shape 3 without radius", [](XeParticleInitInfo& d) { d.mGenShape = 3; },
         "shape 3 has no radius", 5},
        {"shape 4 with an empty rectangle",
         [](XeParticleInitInfo& d) { d.mGenShape = 4, d.mRect = FrameworkX::FRect(0, 0, 0, 9); },
         "shape 4 has an empty rectangle", 5},
        {"shape 5 with two points",
         [](XeParticleInitInfo& d) {
             d.mGenShape = 5, d.mPts = {{0, 0}, {5, 5}};
         },
         "shape 5 has fewer than 3 points", 5},
        {"shape 5 with an empty rectangle",
         [](XeParticleInitInfo& d) {
             d.mGenShape = 5, d.mPts = {{0, 0}, {5, 0}, {0, 5}};
         },
         "", 5},
        {"shape 6 with a negative radius",
         [](XeParticleInitInfo& d) { d.mGenShape = 6, d.mR = -3; }, "shape 6 has no radius", 5},
    };
    FrameworkX::MemoryImage screen;
    screen.Allocate(64, 48);
    FrameworkX::Graphics real(&screen);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        xetest::ToolkitLogCapture log;
        ScopedRand rand(31u);
        // A name of its own on every run: each name is reported once per process.
        static int runs = 0;
        // The counter makes every name unique across runs, so each case's one line is logged even
        // if an earlier case used the same description.
        const std::string name = "faulty " + std::string(c.name) + " " + std::to_string(++runs);
        XeParticleInitInfo d = Info(4, 5, name);
        d.mPos = XeVector2d(30, 20);
        d.mMinSpeed = 0.5f;
        d.mMaxSpeed = 1;
        d.mSpread = 360;
        c.change(d);
        // The two emitters share one name, so their common problem must produce a single log line
        // between them.
        XeParticleSystem system = Restarted({d, d});
        for (int i = 0; i < 30; ++i)
        {
            Step(system);
            DrawParticleSystem(&real, system);
            const XeParticleEmitter& e = First(system);
            for (int k = 0; k < e.mNumAlive; ++k)
                ASSERT_GE(e.mParticles[size_t(k)].mLife, c.minLife);
        }
        EXPECT_GT(First(system).mNumAlive, 0);
        const std::vector<std::string>& lines = xetest::ToolkitLogCapture::Lines();
        // The test reads the first character of logged; an empty literal means no line may be
        // logged at all.
        if (*c.logged)
        {
            ASSERT_EQ(lines.size(), 1u) << "one line for both emitters of the name";
            EXPECT_EQ(lines[0].rfind("XeParticleEmitter: emitter \"" + name + "\": ", 0), 0u)
                << lines[0];
            EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        }
        else
            EXPECT_TRUE(lines.empty()) << lines[0];
    }
}

} // namespace
