#pragma once
// The pressure gauge's rules without widgets: a needle that drifts at random
// once per update and that two buttons push by four degrees, and a countdown
// that the needle must outlast inside the safe zone. The gauge
// (mv_pressure_controller.h) counts the updates and draws.
//
// The drift takes a number of the 0..32767 source the puzzles share
// (MvPuzzleHost::PuzzleRand); the formula relies on that range, so a source
// of a wider range would throw the needle against its stop at once.

class MvPressureRules
{
public:
    // Updates the needle must be held once play starts.
    static constexpr int kCountdownUpdates = 3000;
    // The needle stops at +-40 degrees; beyond +-34 the puzzle is lost.
    static constexpr float kNeedleStop = 40.0f;
    static constexpr float kSafeLimit = 34.0f;
    // A press of either button.
    static constexpr float kPressStep = 4.0f;
    // The drift spans -1.6..1.6 degrees per update.
    static constexpr float kDriftSpan = 1.6f;
    static constexpr int kRandMax = 32767;

    float mNeedle = 0;  // degrees, 0 upright
    int mCountdown = 0; // updates left to hold the needle
    bool mSucceeded = false;
    bool mFailed = false;

    // The countdown starts over.
    void Start() { mCountdown = kCountdownUpdates; }
    // A press: -4 (left, direction < 0) or +4 degrees. Unclamped; the next
    // playing update clamps.
    void Press(int direction);
    // The drift of a random number r of 0..32767: 1.6 - r / 32767 * 3.2.
    static float Drift(int r);
    // One playing update: the countdown, the drift of r, the stops, Test.
    // True when play has ended.
    bool Step(int r);
    // While the countdown runs a needle beyond +-34 fails (exactly 34 is
    // still inside); once it has run out the puzzle succeeds. True when play
    // has ended.
    bool Test();
};
