#pragma once
// Moves one float towards a target over a number of update ticks, with
// constant acceleration chosen by the change mode. A plain value: embedded,
// copied memberwise and saved field by field by its owners, and stepped by
// them (Change then Update, with the ticks elapsed).

enum XeAncMode
{
    XE_ANCM_NONE = 0,
    XE_ANCM_LINEAR = 1,
    XE_ANCM_ACCEL = 2,     // starts at rest
    XE_ANCM_DECCEL = 3,    // arrives at rest
    XE_ANCM_OVERSHOOT = 4, // passes the target and comes back
};

class XeAutoNumChgr
{
public:
    XeAutoNumChgr() = default;
    explicit XeAutoNumChgr(float start) : mAncVal(start), mAncPval(start) {}

    void Reset() { *this = XeAutoNumChgr(); }
    void SetChangeMode(int mode) { mAncMode = mode; }
    void SetValues(float current, float target);
    void SetCurrent(float value) { mAncVal = value; }
    void SetTarget(float value) { mAncTval = value; }
    void SetVelAccel(float vel, float accel);
    void SetOverShootScale(float scale) { mAncOverShoot = scale; }

    // Starts a change from the current value to the target that lands on it
    // after time ticks. Needs a mode and a positive time; throws otherwise
    // (scripts can ask for it).
    void StartChange(int time);
    // One integration step of dt ticks while changing.
    void Change(float dt);
    // Counts the timer down; at its end the value is set to the target.
    void Update(float dt);
    // Stops where the value is.
    void EndChange();
    // Starts afresh from `from` to `to`, with the default overshoot factor.
    void SetupChange(float from, float to, int time, int mode);

    float GetVal() const { return mAncVal; }
    float GetTargetVal() const { return mAncTval; }
    bool IsChanging() const { return mAncChanging; }
    // True until a change starts, and again once it has ended.
    bool FinishedChange() const { return !mAncStartedChg || mAncDone; }

    static constexpr float kDefaultOverShoot = 1.1f;

    int mAncMode = XE_ANCM_NONE;
    int mAncState = 0; // 0 idle, 3 timed change running
    float mAncAnimTimer = 0;
    float mAncVal = 0;
    float mAncPval = 0;
    float mAncTval = 0;
    float mAncVel = 0;
    float mAncAccel = 0;
    bool mAncStartedChg = false;
    bool mAncChanging = false;
    bool mAncDone = false;
    float mAncOverShoot = kDefaultOverShoot;
};
