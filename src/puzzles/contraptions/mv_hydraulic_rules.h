#pragma once
// The hydraulic panel's rules without widgets: five valves, the sixteen pipe
// junctions the oil runs through, the bubbles that show it running, and the
// two levers that flip or only twitch after each flow, by the pattern of
// the five valves. No drawing and no timing of its own: the panel
// (mv_hydraulic_panel.h) counts the updates and moves the levers.
//
// Positions are relative to the panel's top-left corner. Directions and
// motion codes share one numbering: 0 an end (stop and fade out), 1 right,
// 2 down, 3 left, 4 up, 5 keep moving and fade out, 6 keep moving and fade
// in.

#include "widgets/xe_auto_numc.h"

#include <array>
#include <functional>
#include <string>

enum MvOilMotion
{
    kOilEnd = 0,
    kOilRight = 1,
    kOilDown = 2,
    kOilLeft = 3,
    kOilUp = 4,
    kOilFadeOut = 5,
    kOilFadeIn = 6,
};

class MvOilBubble
{
public:
    // The alpha a bubble shows in the pipes, and its fades in updates.
    static constexpr float kAlpha = 0.2f;
    static constexpr int kFadeInUpdates = 20;
    static constexpr int kFadeOutUpdates = 10;

    bool mAlive = false;
    int mMotion = kOilEnd;
    float mX = 0;
    float mY = 0;
    bool mMoving = false;
    float mVelX = 0;
    float mVelY = 0;
    bool mFading = false; // dies when its fade out ends
    XeAutoNumChgr mAlpha;
    int mWobble = 0; // -2..2
    int mLastJunction = -1;
    int mPhase = 0;

    // Alive at (x, y) taking the motion, fading in; the wobble and phase
    // drawn from three numbers of the random source.
    void Spawn(float x, float y, int motion, const std::function<int()>& nextRandom);
    // A motion code as a junction hands it on.
    void SetMotion(int motion);
    // Stops where it is and fades out over time updates, then dies.
    void StopAndFade(int time);
    // One update: the phase, one pixel along its way, its alpha.
    void Step();
};

class MvOilJunction
{
public:
    int mId = 0;
    bool mActive = false;
    float mX = 0;
    float mY = 0;
    int mDir1 = kOilEnd;
    int mDir2 = 0; // 0: none
    bool mEmitting = false;
    bool mAlternate = false; // the next bubble takes mDir2

    // A live bubble within a pixel of the junction that did not come from it
    // takes its way on: the first direction, or the second every other time
    // when the junction has one.
    void Route(MvOilBubble& bubble);
};

class MvHydraulicRules
{
public:
    static constexpr int kValveCount = 5;
    static constexpr int kJunctionCount = 16;
    static constexpr int kBubbleCount = 100;
    static constexpr int kSourceJunction = 1;
    static constexpr int kUpper = 0;
    static constexpr int kLower = 1;
    // Lever commands.
    static constexpr int kLeverNone = 0;
    static constexpr int kLeverFlip = 1;
    static constexpr int kLeverTwitch = 2;
    // The fade of the bubbles when the flow stops.
    static constexpr int kStopFadeUpdates = 20;

    // V1..V5 as indexes 0..4.
    std::array<bool, kValveCount> mValveOpen{};
    std::array<MvOilJunction, kJunctionCount> mJunctions;
    std::array<MvOilBubble, kBubbleCount> mBubbles;
    std::array<bool, 2> mLeverUp{};
    std::array<int, 2> mLeverCommand{};
    int mEmitCounter = 0;

    MvHydraulicRules();

    // The junctions at their places, all inactive and without directions.
    void InitJunctions();
    // The valves as "10101", V1 first.
    std::string Pattern() const;
    // Sets the junctions' ways for the valves. False when nothing flows:
    // the junctions stay cleared and every live bubble stops and fades out.
    bool RouteOil();
    // Each lever's command from the valves (upper first); the level's setup
    // state 6..9 holds the lower lever down. Returns the commands set now
    // (kLeverNone where the pattern left a lever as it was).
    std::array<int, 2> CheckLevers(int setupState);

    // One update's emission: counts, and now and then spawns a bubble at the
    // source into the first free slot (dropped when none is free).
    void Emit(const std::function<int()>& nextRandom);
    // One update of the bubbles: each live one steps, then every active
    // junction routes every live one.
    void StepBubbles();
    int LiveBubbles() const;
};
