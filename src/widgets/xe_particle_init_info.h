#pragma once
// The description an emitter is built from, as the emitter file gives it:
// emission, life, size, colour, rotation, speed and acceleration ranges, the
// spawn shape with its points, rectangle and radius, and the image. Times
// are in ticks, angles in degrees, colours 0..255 per component.
//
// The emitter reader fills the numbers; any it leaves out stay 0 (false), so
// a short description is inert rather than random. Colours start opaque white.

#include "graphics/xe_geometry.h"

#include <array>
#include <string>
#include <vector>

struct XeParticleInitInfo
{
    using ColorF = std::array<float, 4>; // red, green, blue, alpha

    int mMaxAge = 0;       // emission stops when the emitter is this old
    bool mUndying = false; // emits for ever, whatever mMaxAge says
    float mSpawnRate = 0;  // particles per tick
    int mBmode = 0;        // 0 normal, otherwise additive drawing
    int mGenShape = 0;     // spawn shape 1..6; others spawn at mPos
    int mMaxLife = 0;
    int mMinLife = 0;
    float mMaxStartSize = 0;
    float mMinStartSize = 0;
    float mMidSize = 0; // at half life
    float mEndSize = 0;
    ColorF mStartColor = {255, 255, 255, 255};
    ColorF mMidColor = {255, 255, 255, 255};
    ColorF mEndColor = {255, 255, 255, 255};
    float mColorVariance = 0; // width of the random offset of the start colour
    float mMaxAngle = 0;
    float mMinAngle = 0;
    float mMaxRot = 0; // degrees per tick
    float mMinRot = 0;
    float mDirection = 0; // degrees; 0 is +x, 90 is down the screen
    float mSpread = 0;    // full width of the direction range
    float mMaxSpeed = 0;
    float mMinSpeed = 0;
    float mMaxRadAccel = 0; // away from the emitter position
    float mMinRadAccel = 0;
    float mMaxTanAccel = 0;
    float mMinTanAccel = 0;
    float mGravity = 0;           // added to the y velocity every tick
    bool mRelative = false;       // kept from the file; the runtime ignores it
    XeVector2d mPos;              // the emitter, moved at run time
    std::vector<XeVector2d> mPts; // points of shapes 1, 2 and 5, relative to mPos
    FrameworkX::FRect mRect;      // rectangle of shapes 4 and 5, relative to mPos
    float mR = 0;                 // radius of shapes 3 and 6
    std::string mImage;           // resource id of the particle image
    std::string mName;
};
