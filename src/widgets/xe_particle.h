#pragma once
// A particle emitter: built from one emitter description, it owns a fixed
// pool of particle records, spawns particles at a rate, and ages, moves,
// turns, resizes and recolours them over their lives. Everything is counted
// in ticks and scaled by the dt of each step, so an owner may step it once
// per fixed update or by the fraction of a tick a displayed frame stands for.
//
// The pool is allocated once, when the emitter is built; stepping allocates
// nothing. Live particles are kept packed at the front of the pool (a dead
// one is replaced by the last live one), so every loop runs over the live
// ones only. Random numbers come from platform::Rand, in 0..32767.
//
// Descriptions come from data files, so what would be impossible in them is
// mended rather than asserted: an inverted life range still gives lives of
// at least one tick, and a spawn shape without the points, rectangle or
// radius it needs spawns at the emitter position. Each mended emitter name
// is logged once per run.

#include "widgets/xe_particle_init_info.h"

#include <string>
#include <vector>

namespace FrameworkX
{
class Graphics;
} // namespace FrameworkX

// One particle: plain data, 33 words.
struct XeParticle
{
    bool mAlive = false;
    float mAge = 0;  // ticks lived
    float mLife = 0; // ticks to live
    float mSize = 0;
    float mSizeVel = 0; // size change per tick in force now
    float mSizeVelFirst = 0;
    float mSizeVelSecond = 0; // from half life on
    float mAngle = 0;         // degrees, kept within -360..360
    float mRotVel = 0;        // degrees per tick
    float mColor[4] = {};     // red, green, blue, alpha, kept within 0..255
    float mColorVel[4] = {};
    float mColorVelFirst[4] = {};
    float mColorVelSecond[4] = {};
    float mPos[2] = {};
    float mPpos[2] = {}; // before the last move
    float mVel[2] = {};  // pixels per tick
    float mRadAccel = 0; // away from the emitter
    float mTanAccel = 0;
};
static_assert(sizeof(XeParticle) == 33 * 4, "a particle is 33 words");

class XeParticleEmitter
{
public:
    static constexpr int kPoolSize = 3000;

    // Inert until Restart. A minimum life below 1 is raised to 1.
    explicit XeParticleEmitter(const XeParticleInitInfo& info);
    virtual ~XeParticleEmitter() = default;
    XeParticleEmitter(const XeParticleEmitter&) = delete;
    XeParticleEmitter& operator=(const XeParticleEmitter&) = delete;

    // Draws the live particles; this kind draws nothing.
    virtual void Draw(FrameworkX::Graphics* g);

    // Frees every record and starts emitting from age 0.
    void Restart();
    // Ages the emitter and its particles, retires the dead, switches the
    // particles past half life to their second phase, and spawns.
    void Update(float dt);
    // Moves, turns, resizes and recolours the live particles.
    void MoveParticles(float dt);
    // Fills one record from the description.
    void SpawnParticle(XeParticle& p);
    // The start position by the spawn shape.
    void SpawnPosition(XeParticle& p);

    XeParticleInitInfo mInfo;
    std::vector<XeParticle> mParticles; // always kPoolSize records
    bool mAlive = false;                // spawns or has live particles
    bool mEmitting = false;             // within its emission time
    bool mStopped = false;              // emission stopped from outside
    int mNumAlive = 0;                  // live particles, packed at the front
    float mAge = 0;                     // ticks since the last restart
    float mSpawnAccum = 0;              // particles owed
    std::string mName;
};
