/*
 * Simulates a particle emitter over a fixed pool of kPoolSize records whose first mNumAlive
 * entries are the live particles. Update ages the emitter and each particle, removes expired ones
 * by moving the last live record into their slot, and switches size and colour rates at half life.
 * It also spawns new particles from a fractional accumulator. MoveParticles then integrates size,
 * angle, colour, velocity and position. Both do nothing once the emitter stops emitting and its
 * last particle dies, until Restart revives it.
 */
#include "widgets/xe_particle.h"

#include "graphics/xe_polygon2d.h"
#include "platform/random.h"
#include "widgets/xe_toolkit_services.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{

// Degrees to radians (pi / 180) and a full turn in radians, as floats.
constexpr float kDegToRad = 0.017453293f;
constexpr float kTwoPi = 6.2831855f;

// A fresh number in 0..1.
float R()
{
    return float(platform::Rand()) / float(platform::kRandMax);
}

// count must be nonzero or the modulo divides by zero; callers reach it only for point lists
// ShapeUsable accepted.
int RandIndex(size_t count)
{
    return int(unsigned(platform::Rand()) % unsigned(count));
}

float Clamp255(float v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Whether the description holds what its spawn shape needs.
bool ShapeUsable(const XeParticleInitInfo& info)
{
    const size_t points = info.mPts.size();
    // Shapes 1, 2 and 5 need points, 3 and 6 a positive radius, 4 a rectangle of positive size;
    // any other shape needs nothing, as SpawnPosition places it at the emitter.
    switch (info.mGenShape)
    {
    case 1:
        return points >= 1;
    case 2:
        return points >= 2;
    case 3:
    case 6:
        return info.mR > 0;
    case 4:
        return info.mRect.mWidth > 0 && info.mRect.mHeight > 0;
    case 5:
        return points >= 3;
    default:
        return true;
    }
}

// What the description lacks for its own spawn shape, or "" when nothing.
std::string ShapeFault(const XeParticleInitInfo& info)
{
    if (ShapeUsable(info))
        return "";
    const size_t points = info.mPts.size();
    switch (info.mGenShape)
    {
    case 1:
        return points < 1 ? "shape 1 has no points" : "";
    case 2:
        return points < 2 ? "shape 2 has fewer than 2 points" : "";
    case 3:
    case 6:
        return info.mR > 0 ? "" : "shape " + std::to_string(info.mGenShape) + " has no radius";
    case 4:
        return info.mRect.mWidth > 0 && info.mRect.mHeight > 0 ? ""
                                                               : "shape 4 has an empty rectangle";
    case 5:
        return points < 3 ? "shape 5 has fewer than 3 points" : "";
    default:
        return "";
    }
}

// Reports the mended faults of a description, once per emitter name and run
// (owners rebuild their systems often, and one line says it all).
void ReportFaults(const XeParticleInitInfo& info)
{
    std::string faults;
    auto add = [&faults](const std::string& fault)
    {
        if (fault.empty())
            return;
        faults += faults.empty() ? "" : "; ";
        faults += fault;
    };
    if (info.mMaxLife < info.mMinLife)
        add("life range " + std::to_string(info.mMinLife) + ".." + std::to_string(info.mMaxLife) +
            " is inverted, particles live at least 1 tick");
    const std::string shape = ShapeFault(info);
    if (!shape.empty())
        add(shape + ", particles spawn at the emitter position");
    if (info.mMaxStartSize == 0 && info.mMinStartSize == 0 && info.mMidSize == 0 &&
        info.mEndSize == 0)
        add("every size is 0, particles are not drawn");
    if (faults.empty())
        return;

    // Keyed by name alone: a second emitter with the same name stays silent even if its faults
    // differ.
    static std::set<std::string> reported;
    if (!reported.insert(info.mName).second)
        return;
    ToolkitLog("XeParticleEmitter: emitter \"" + info.mName + "\": " + faults);
}

} // namespace

XeParticleEmitter::XeParticleEmitter(const XeParticleInitInfo& info)
    : mInfo(info), mParticles(kPoolSize), mName(info.mName)
{
    // A non-positive minimum life becomes 1 before the faults are reported, so a 0..0 range is
    // reported as 1..0, inverted.
    if (mInfo.mMinLife <= 0)
        mInfo.mMinLife = 1;
    ReportFaults(mInfo);
}

void XeParticleEmitter::Draw(FrameworkX::Graphics*) {}

void XeParticleEmitter::Restart()
{
    // Every flag is cleared, not just those below mNumAlive, so no stale alive marks remain in the
    // pool.
    for (XeParticle& p : mParticles)
        p.mAlive = false;
    mAlive = true;
    mEmitting = true;
    mStopped = false;
    mNumAlive = 0;
    mAge = 0;
    mSpawnAccum = 0;
}

void XeParticleEmitter::Update(float dt)
{
    if (!mAlive)
        return;
    mAge += dt;
    // Past mMaxAge the emitter stops spawning unless mUndying; its particles live on.
    if (float(mInfo.mMaxAge) <= mAge && !mInfo.mUndying)
        mEmitting = false;

    XeParticle* pool = mParticles.data();
    for (int j = 0; j < mNumAlive;)
    {
        XeParticle& p = pool[j];
        p.mAge += dt;
        if (p.mAge >= p.mLife)
        {
            // The last live record takes the slot and is aged in its turn.
            --mNumAlive;
            p = pool[mNumAlive];
            pool[mNumAlive].mAlive = false;
            continue;
        }
        // From half its life on, each particle follows its second size and colour rates, which run
        // from the mid values to the end values.
        if (p.mAge >= p.mLife * 0.5f)
        {
            p.mSizeVel = p.mSizeVelSecond;
            for (int c = 0; c < 4; ++c)
                p.mColorVel[c] = p.mColorVelSecond[c];
        }
        ++j;
    }

    // Spawning goes on while emitting or undying, unless stopped; otherwise the emitter dies once
    // its last particle has.
    if ((mInfo.mUndying || mEmitting) && !mStopped)
    {
        // Owed exactly one is not yet one to spawn: a rate of 1 spawns from
        // the second update on.
        mSpawnAccum += dt * mInfo.mSpawnRate;
        // With rate 30 and dt 0.1 the accumulator reaches 3, two particles spawn and 1 is carried,
        // since 1 is not over 1. A full pool stops spawning but keeps the debt.
        while (mSpawnAccum > 1 && mNumAlive < kPoolSize)
        {
            mSpawnAccum -= 1;
            SpawnParticle(pool[mNumAlive]);
            ++mNumAlive;
        }
        // The carried debt is capped at one pool's worth, limiting the burst once room frees up.
        mSpawnAccum = std::min(mSpawnAccum, float(kPoolSize));
    }
    else if (mNumAlive == 0)
        mAlive = false;
}

void XeParticleEmitter::SpawnParticle(XeParticle& p)
{
    const XeParticleInitInfo& d = mInfo;
    p.mAlive = true;
    p.mAge = 0;
    // The life is uniform between the limits; the floor below also catches NaN, since the
    // comparison is then false.
    p.mLife = float(d.mMinLife) + float(d.mMaxLife - d.mMinLife) * R();
    // Only an inverted range gets here below one tick (and was reported).
    if (!(p.mLife >= 1))
        p.mLife = 1;

    p.mSize = d.mMinStartSize + (d.mMaxStartSize - d.mMinStartSize) * R();
    // The first rate reaches the mid size at half the life: size 10, mid 20 and life 4 give (20 -
    // 10) * 2 / 4 = 5, so after 2 the size is 20; the second rate covers mid to end in the other
    // half.
    p.mSizeVelFirst = p.mSizeVel = (d.mMidSize - p.mSize) * 2 / p.mLife;
    p.mSizeVelSecond = (d.mEndSize - d.mMidSize) * 2 / p.mLife;

    // One random value sets both the angle and the rotation speed, so both sit at the same
    // fraction of their ranges.
    const float turn = R();
    p.mAngle = d.mMinAngle + (d.mMaxAngle - d.mMinAngle) * turn;
    p.mRotVel = d.mMinRot + (d.mMaxRot - d.mMinRot) * turn;

    // One offset within plus or minus half mColorVariance is added to all four channels alike, and
    // the mid colour is aimed at from the clamped result.
    const float w = (0.5f - R()) * d.mColorVariance;
    for (int c = 0; c < 4; ++c)
    {
        p.mColor[c] = Clamp255(d.mStartColor[size_t(c)] + w);
        p.mColorVelFirst[c] = p.mColorVel[c] = (d.mMidColor[size_t(c)] - p.mColor[c]) * 2 / p.mLife;
        p.mColorVelSecond[c] = (d.mEndColor[size_t(c)] - d.mMidColor[size_t(c)]) * 2 / p.mLife;
    }

    // The previous position starts equal to the spawn position.
    SpawnPosition(p);
    p.mPpos[0] = p.mPos[0];
    p.mPpos[1] = p.mPos[1];

    // Direction and spread are in degrees, centred on the direction: direction 90 and spread 20
    // give 80 to 100 degrees.
    const float theta = (d.mDirection + (0.5f - R()) * d.mSpread) * kDegToRad;
    const float speed = d.mMinSpeed + (d.mMaxSpeed - d.mMinSpeed) * R();
    p.mVel[0] = std::cos(theta) * speed;
    p.mVel[1] = std::sin(theta) * speed;

    // Radial and tangential acceleration share one random fraction of their ranges.
    const float accel = R();
    p.mRadAccel = d.mMinRadAccel + (d.mMaxRadAccel - d.mMinRadAccel) * accel;
    p.mTanAccel = d.mMinTanAccel + (d.mMaxTanAccel - d.mMinTanAccel) * accel;
}

void XeParticleEmitter::SpawnPosition(XeParticle& p)
{
    const XeParticleInitInfo& d = mInfo;
    const std::vector<XeVector2d>& pts = d.mPts;
    const FrameworkX::FRect& rect = d.mRect;
    XeVector2d at; // relative to the emitter; a shape without its data spawns there
    // A shape that fails ShapeUsable falls to the default case and spawns at the emitter position.
    switch (ShapeUsable(d) ? d.mGenShape : 0)
    {
    case 1:
        at = pts[size_t(RandIndex(pts.size()))];
        break;
    case 2:
    {
        // A random segment between consecutive points, then a random point along it; n points give
        // n - 1 segments.
        const size_t i = size_t(RandIndex(pts.size() - 1));
        const float r = R();
        at = XeVector2d(pts[i].x + (pts[i + 1].x - pts[i].x) * r,
                        pts[i].y + (pts[i + 1].y - pts[i].y) * r);
        break;
    }
    case 3:
    {
        // Denser towards the centre, as the distance is not weighted.
        const float a = R() * kTwoPi;
        const float dist = R() * d.mR;
        at = XeVector2d(std::cos(a) * dist, std::sin(a) * dist);
        break;
    }
    case 4:
    {
        const float rx = R();
        const float ry = R();
        at = XeVector2d(rect.mX + rx * rect.mWidth, rect.mY + ry * rect.mHeight);
        break;
    }
    case 5:
    {
        bool found = false;
        // Points are sampled in mRect and kept only if inside the polygon; after 10 misses a
        // random vertex is used.
        for (int tries = 0; tries < 10 && !found; ++tries)
        {
            const float rx = R();
            const float ry = R();
            const XeVector2d q(rect.mX + rx * rect.mWidth, rect.mY + ry * rect.mHeight);
            if (PointInPolygon(q, pts))
            {
                at = q;
                found = true;
            }
        }
        if (!found)
            at = pts[size_t(RandIndex(pts.size()))];
        break;
    }
    case 6:
    {
        // On the circle of radius mR, not inside it.
        const float a = R() * kTwoPi;
        at = XeVector2d(std::cos(a) * d.mR, std::sin(a) * d.mR);
        break;
    }
    default:
        break;
    }
    // The offset is applied to the emitter's position at spawn time.
    p.mPos[0] = d.mPos.x + at.x;
    p.mPos[1] = d.mPos.y + at.y;
}

void XeParticleEmitter::MoveParticles(float dt)
{
    if (!mAlive)
        return;
    const float ex = mInfo.mPos.x;
    const float ey = mInfo.mPos.y;
    const float gravity = mInfo.mGravity;
    XeParticle* pool = mParticles.data();
    for (int i = 0; i < mNumAlive; ++i)
    {
        XeParticle& p = pool[i];
        p.mSize += dt * p.mSizeVel;

        p.mAngle += dt * p.mRotVel;
        // A single correction per step keeps the angle within about one turn either way.
        if (p.mAngle > 360)
            p.mAngle -= 360;
        if (p.mAngle < -360)
            p.mAngle += 360;

        for (int c = 0; c < 4; ++c)
            p.mColor[c] = Clamp255(p.mColor[c] + dt * p.mColorVel[c]);

        // Radial and tangential acceleration about where the emitter is now.
        float nx = p.mPos[0] - ex;
        float ny = p.mPos[1] - ey;
        // A particle exactly at the emitter keeps a zero vector and gets no radial or tangential
        // push.
        const float length = std::sqrt(nx * nx + ny * ny);
        if (length > 0)
        {
            nx /= length;
            ny /= length;
        }
        // The tangent is the outward unit vector turned 90 degrees, (-ny, nx); a positive
        // mRadAccel pushes away from the emitter.
        const float ax = p.mRadAccel * nx - p.mTanAccel * ny;
        const float ay = p.mRadAccel * ny + p.mTanAccel * nx;
        // Velocity is updated before position, so this step's move already uses the new
        // acceleration; gravity acts along y only.
        p.mVel[0] += dt * ax;
        p.mVel[1] += dt * ay;
        p.mVel[1] += dt * gravity;

        // The position before the move is kept in mPpos.
        p.mPpos[0] = p.mPos[0];
        p.mPpos[1] = p.mPos[1];
        p.mPos[0] += dt * p.mVel[0];
        p.mPos[1] += dt * p.mVel[1];
    }
}
