// Particle stepping: one tick of move and update (dt 1) of 10 emitters with
// 3,000 live particles each, through the engine's particle system (records
// of 33 words, as the emitters keep them), against a plain structure-of-arrays
// loop of the same integration over the same particles. Prints the time per
// particle and tick of both and their ratio at the end.

#include "bench_reporter.h"

#include "platform/random.h"
#include "widgets/xe_particle_tav.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{

// Each emitter holds this many particles; the benchmarks assume every one of them stays alive for
// the whole run.
constexpr int kEmitters = 10;
constexpr int kLive = XeParticleEmitter::kPoolSize;

// Long lives (half of them past half life at once), a spread of sizes,
// turns, colours and accelerations, so every term of the integration works.
XeParticleInitInfo Description(int index)
{
    XeParticleInitInfo d;
    d.mName = "bench" + std::to_string(index);
    d.mUndying = true;
    d.mSpawnRate = kLive + 0.5f; // the whole pool in the first update
    d.mGenShape = 4;
    d.mRect = FrameworkX::FRect(-200, -150, 400, 300);
    d.mPos = XeVector2d(512, 384);
    d.mMinLife = 1000000;
    d.mMaxLife = 3000000;
    d.mMinStartSize = 0.5f;
    d.mMaxStartSize = 1.5f;
    d.mMidSize = 1;
    d.mEndSize = 0.25f;
    d.mStartColor = {255, 200, 120, 255};
    d.mMidColor = {200, 100, 255, 128};
    d.mEndColor = {0, 0, 0, 0};
    d.mColorVariance = 30;
    d.mMinAngle = 0;
    d.mMaxAngle = 360;
    d.mMinRot = -3;
    d.mMaxRot = 3;
    d.mSpread = 360;
    d.mMinSpeed = 0.1f;
    d.mMaxSpeed = 1;
    d.mMinRadAccel = -0.001f;
    d.mMaxRadAccel = 0.001f;
    d.mMinTanAccel = -0.001f;
    d.mMaxTanAccel = 0.001f;
    d.mGravity = 0.0005f;
    d.mImage = "MV_IMG_PARTICLE_SPARKLE01";
    return d;
}

// Seeds the random source with a fixed value, so each call builds the same particles and both
// benchmarks start from identical state. Create, Restart, then one Update spawns the whole pool.
XeParticleSystem FullSystem()
{
    platform::SeedRand(1);
    std::vector<XeParticleInitInfo> infos;
    for (int i = 0; i < kEmitters; ++i)
        infos.push_back(Description(i));
    XeParticleSystem system;
    CreateParticleSystem(infos, system);
    RestartParticleSystem(system);
    UpdateParticleSystem(system, 1);
    // Half way through their lives already, so both phases are stepped.
    for (auto& e : system.mEmitters)
        for (int i = 0; i < kLive; i += 2)
            e->mParticles[size_t(i)].mAge = e->mParticles[size_t(i)].mLife * 0.6f;
    return system;
}

// Each tick, like the plain-array version, moves then updates. ClobberMemory keeps the compiler
// from dropping the particle writes as unused.
void Engine(benchmark::State& state)
{
    XeParticleSystem system = FullSystem();
    for (auto _ : state)
    {
        MoveParticleSystem(system, 1);
        UpdateParticleSystem(system, 1);
        benchmark::ClobberMemory();
    }
    // Lives run 1,000,000 to 3,000,000 ticks at dt 1, so a death means the per-particle figures no
    // longer match kEmitters * kLive.
    int live = 0;
    for (const auto& e : system.mEmitters)
        live += e->mNumAlive;
    if (live != kEmitters * kLive)
        state.SkipWithError("particles died during the run");
    // One item is one particle stepped once, so the reported rate is particle-ticks per second.
    state.SetItemsProcessed(state.iterations() * kEmitters * kLive);
}

// The same particles, one array per field.
struct SoaEmitter
{
    // The emitter's position is the centre for the radial and tangential accelerations. gravity is
    // added to vy only.
    float ex, ey, gravity;
    int n = 0;
    std::vector<float> age, life, size, sizeVel, sizeVelSecond, angle, rotVel;
    std::vector<float> color[4], colorVel[4], colorVelSecond[4];
    std::vector<float> x, y, px, py, vx, vy, rad, tan;

    // Copies only the first mNumAlive particles, one field at a time, so the arrays hold the same
    // values the engine's records held.
    explicit SoaEmitter(const XeParticleEmitter& e)
        : ex(e.mInfo.mPos.x), ey(e.mInfo.mPos.y), gravity(e.mInfo.mGravity), n(e.mNumAlive)
    {
        for (int i = 0; i < n; ++i)
        {
            const XeParticle& p = e.mParticles[size_t(i)];
            age.push_back(p.mAge);
            life.push_back(p.mLife);
            size.push_back(p.mSize);
            sizeVel.push_back(p.mSizeVel);
            sizeVelSecond.push_back(p.mSizeVelSecond);
            angle.push_back(p.mAngle);
            rotVel.push_back(p.mRotVel);
            for (int c = 0; c < 4; ++c)
            {
                color[c].push_back(p.mColor[c]);
                colorVel[c].push_back(p.mColorVel[c]);
                colorVelSecond[c].push_back(p.mColorVelSecond[c]);
            }
            x.push_back(p.mPos[0]);
            y.push_back(p.mPos[1]);
            px.push_back(p.mPpos[0]);
            py.push_back(p.mPpos[1]);
            vx.push_back(p.mVel[0]);
            vy.push_back(p.mVel[1]);
            rad.push_back(p.mRadAccel);
            tan.push_back(p.mTanAccel);
        }
    }

    // Moves the last particle into slot i, as the emitter does.
    void Retire(int i)
    {
        // Swap-remove: with n = 5, retiring 1 copies slot 4 into slot 1 and leaves n = 4. The
        // vectors keep their length, slot order is not kept, and slots at n and beyond are stale.
        --n;
        for (std::vector<float>* v : {&age, &life, &size, &sizeVel, &sizeVelSecond, &angle, &rotVel,
                                      &x, &y, &px, &py, &vx, &vy, &rad, &tan})
            (*v)[size_t(i)] = (*v)[size_t(n)];
        for (int c = 0; c < 4; ++c)
            for (std::vector<float>* v : {&color[c], &colorVel[c], &colorVelSecond[c]})
                (*v)[size_t(i)] = (*v)[size_t(n)];
    }

    // One loop per group of fields, over restrict pointers, so that the
    // compiler is free to vectorise each.
    void Move(float dt)
    {
        {
            float* __restrict sz = size.data();
            const float* __restrict szv = sizeVel.data();
            float* __restrict an = angle.data();
            const float* __restrict rv = rotVel.data();
            for (int i = 0; i < n; ++i)
            {
                sz[i] += dt * szv[i];
                float a = an[i] + dt * rv[i];
                // A single wrap per step: 365 becomes 5 and -370 becomes -10.
                a = a > 360 ? a - 360 : a;
                an[i] = a < -360 ? a + 360 : a;
            }
        }
        for (int c = 0; c < 4; ++c)
        {
            float* __restrict col = color[c].data();
            const float* __restrict cv = colorVel[c].data();
            for (int i = 0; i < n; ++i)
            {
                const float v = col[i] + dt * cv[i];
                // Colour channels are clamped to 0..255 after each step.
                col[i] = v < 0 ? 0 : (v > 255 ? 255 : v);
            }
        }
        float* __restrict px_ = px.data();
        float* __restrict py_ = py.data();
        float* __restrict x_ = x.data();
        float* __restrict y_ = y.data();
        float* __restrict vx_ = vx.data();
        float* __restrict vy_ = vy.data();
        const float* __restrict rad_ = rad.data();
        const float* __restrict tan_ = tan.data();
        for (int i = 0; i < n; ++i)
        {
            // Unit vector from the emitter to the particle. At the emitter itself, where len is 0,
            // it is zero, so only gravity acts there instead of dividing by zero.
            float nx = x_[i] - ex, ny = y_[i] - ey;
            const float len = std::sqrt(nx * nx + ny * ny);
            const float inv = len > 0 ? 1 / len : 0;
            nx *= inv;
            ny *= inv;
            // Radial acceleration acts along (nx, ny) and tangential along the perpendicular (-ny,
            // nx).
            vx_[i] += dt * (rad_[i] * nx - tan_[i] * ny);
            vy_[i] += dt * (rad_[i] * ny + tan_[i] * nx) + dt * gravity;
            // The old position is saved as the previous one before it advances.
            px_[i] = x_[i];
            py_[i] = y_[i];
            x_[i] += dt * vx_[i];
            y_[i] += dt * vy_[i];
        }
    }

    void Update(float dt)
    {
        // i advances only when the particle survives, because after Retire slot i holds the former
        // last particle, which must still be aged this tick.
        for (int i = 0; i < n;)
        {
            age[size_t(i)] += dt;
            if (age[size_t(i)] >= life[size_t(i)])
            {
                Retire(i);
                continue;
            }
            // In the second half of life, e.g. age 1,200,000 of life 2,000,000, the second-phase
            // size and colour velocities replace the first. This repeats on every later tick with
            // the same values.
            if (age[size_t(i)] >= life[size_t(i)] * 0.5f)
            {
                sizeVel[size_t(i)] = sizeVelSecond[size_t(i)];
                for (int c = 0; c < 4; ++c)
                    colorVel[c][size_t(i)] = colorVelSecond[c][size_t(i)];
            }
            ++i;
        }
    }
};

// The arrays are filled from a system built by FullSystem, so they start from the engine's own
// particles. Unlike Engine, this benchmark does not check for deaths.
void PlainArrays(benchmark::State& state)
{
    XeParticleSystem system = FullSystem();
    std::vector<SoaEmitter> emitters;
    for (const auto& e : system.mEmitters)
        emitters.emplace_back(*e);
    for (auto _ : state)
    {
        for (SoaEmitter& e : emitters)
            e.Move(1);
        for (SoaEmitter& e : emitters)
            e.Update(1);
        benchmark::ClobberMemory();
    }
    // Uses the same item count as Engine, so both rows' rates compare particle-ticks.
    state.SetItemsProcessed(state.iterations() * kEmitters * kLive);
}

class SummaryReporter : public xebench::FastestRunReporter
{
public:
    void PrintSummary() const
    {
        // The keys must match the names registered in main. Either row can be absent, for instance
        // when --benchmark_filter excludes it, and then nothing is printed.
        auto engine = mTimes.find("step/engine");
        auto plain = mTimes.find("step/plain_arrays");
        if (engine == mTimes.end() || plain == mTimes.end())
            return;
        const double particles = double(kEmitters) * kLive;
        std::printf("\nOne tick of move and update, %d emitters x %d particles "
                    "(fastest repetition):\n",
                    kEmitters, kLive);
        // Per particle: the time times 1000 over the particle count. With 30,000 particles, 300 us
        // gives 10.00 ns.
        std::printf("  engine        %8.1f us  %5.2f ns/particle\n", engine->second,
                    engine->second * 1000 / particles);
        std::printf("  plain arrays  %8.1f us  %5.2f ns/particle\n", plain->second,
                    plain->second * 1000 / particles);
        // Above 1 means the engine takes longer than the plain arrays for the same tick.
        std::printf("  engine / plain arrays: %.2fx\n", engine->second / plain->second);
    }

};

} // namespace

int main(int argc, char** argv)
{
    // Registered by hand rather than with BENCHMARK, so the names are fixed and match those
    // PrintSummary looks up.
    benchmark::RegisterBenchmark("step/engine", Engine)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("step/plain_arrays", PlainArrays)->Unit(benchmark::kMicrosecond);
    // Initialize removes the library's own flags from argv. Anything left over is reported and
    // exits with 1 before any run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    // The reporter sees every run as it happens. The summary is printed only after all of them are
    // done.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
