#pragma once
// Moves a point towards a target over a number of update ticks, with constant
// acceleration per axis chosen by the movement mode, or by a velocity and
// acceleration set beforehand. A plain value like XeAutoNumChgr: embedded,
// copied, saved field by field and stepped by its owner (Move then Update).

#include "graphics/xe_geometry.h"

enum XeAmmMode
{
    XE_AMM_NONE = 0,
    XE_AMM_LINEAR = 1,
    XE_AMM_ACCEL = 2,
    XE_AMM_DECCEL = 3,
    XE_AMM_OVERSHOOT = 4,
    XE_AMM_ACCELX = 5,           // x starts at rest, y linear
    XE_AMM_ACCELY = 6,           // y starts at rest, x linear
    XE_AMM_PRESET_TIMED = 7,     // preset motion, lands on the target at the end
    XE_AMM_PRESET_INDEFNITE = 8, // preset motion until EndMove
};

class XeAutoMover
{
public:
    XeAutoMover() = default;
    explicit XeAutoMover(const XeVector2d& start) : mAmPos(start), mAmPpos(start), mAmTpos(start) {}

    void Reset() { *this = XeAutoMover(); }
    void SetMovementMode(int mode) { mAmMode = mode; }
    void SetPositions(const XeVector2d& current, const XeVector2d& target);
    void SetCurrentPosition(const XeVector2d& pos) { mAmPos = pos; }
    void SetTarget(const XeVector2d& target) { mAmTpos = target; }
    void SetVelAccel(const XeVector2d& vel, const XeVector2d& accel);
    void SetOverShootScale(float scale) { mAmOverShoot = scale; }

    // Starts a move from the current position to the target over time ticks
    // (untimed for XE_AMM_PRESET_INDEFNITE). Needs a mode; throws otherwise.
    void StartMove(int time);
    // One integration step of dt ticks of both axes while moving.
    void Move(float dt);
    // Counts the timer down; at its end the position is set to the target.
    void Update(float dt);
    // Stops where the position is.
    void EndMove();
    // Target and mode, then a move from wherever the mover is.
    void SetupMove(const XeVector2d& target, int mode, int time);
    void SetupMove(const XeVector2d& from, const XeVector2d& to, int mode, int time);

    XeVector2d GetPos() const { return mAmPos; }
    XeVector2d GetTarget() const { return mAmTpos; }
    XeVector2d GetVel() const { return mAmVel; }
    XeVector2d GetAccel() const { return mAmAccel; }
    bool IsMoving() const { return mAmMoving; }
    // True until a move starts, and again once it has ended.
    bool FinishedMove() const { return !mAmStartedMove || mAmEndedMove; }

    static constexpr float kDefaultOverShoot = 1.1f;

    int mAmMode = XE_AMM_NONE;
    int mAmState = 0; // 0 idle, 3 timed move, 4 untimed move (2: end at once)
    float mAmAnimTimer = 0;
    XeVector2d mAmPos;
    XeVector2d mAmPpos;
    XeVector2d mAmTpos;
    XeVector2d mAmVel;
    XeVector2d mAmAccel;
    bool mAmStartedMove = false;
    bool mAmMoving = false;
    bool mAmEndedMove = false;
    float mAmOverShoot = kDefaultOverShoot;
};
