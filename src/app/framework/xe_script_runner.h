#pragma once
// Runs a parsed input script against updates: told after every update which
// update has just run, it delivers the lines now due to its host and works
// out how long to wait for the next ones. It knows nothing of windows or
// clocks, so the test driver and the developer tools share it and tests run
// it on a host of their own.

#include "app/framework/xe_input_script.h"

#include <functional>
#include <string>
#include <vector>

namespace FrameworkX
{

// What a script needs of the program it drives.
class ScriptHost
{
public:
    virtual ~ScriptHost() = default;
    // A line is about to run after `update`.
    virtual void ScriptLine(const ScriptStep& step, int update) = 0;
    virtual void PostRecord(const platform::MessageRecord& record) = 0;
    // False with the reason when the picture could not be saved.
    virtual bool SaveScreenshot(const std::string& file, std::string* error) = 0;
    // The frame last presented; false with the reason when there is none.
    virtual bool SavePresentedFrame(const std::string&, std::string* error)
    {
        *error = "this program keeps no presented frames";
        return false;
    }
    virtual void Reseed(uint32_t seed) = 0;
    virtual void PresentEvery(int updates) = 0;
    // False with the reason when the check failed.
    virtual bool Check(const std::string& label, std::string* why) = 0;
    // The coordinator's or the level's state; false when the program has
    // none to tell.
    virtual bool CoordinatorState(int* state) = 0;
    virtual bool LevelState(int* state) = 0;
    // Consumes the first log line since the last one consumed that holds the
    // text; false when none has come yet.
    virtual bool TakeLogLine(const std::string& text) = 0;
    // True while the program works in real time on something the updates
    // wait for (its loading thread): the updates run meanwhile, as many as
    // the machine's speed allows, do not count against a conditional wait's
    // timeout.
    virtual bool Loading() { return false; }
    // A program's own command: a condition to wait for (empty: none) and the
    // updates it may take. Called once when the line runs.
    struct OwnWait
    {
        std::function<bool()> mUntil;
        int mTimeout = 0;
        std::string mName;
    };
    virtual OwnWait RunOwnCommand(const ScriptStep&) { return OwnWait(); }
    // A wait ended at `update` (the mark that +N counts from).
    virtual void WaitEnded(const ScriptStep&, int /*update*/) {}
    virtual void ScriptFailed(const std::string& why) = 0;
    virtual void ScriptEnded() = 0;
};

class ScriptRunner
{
public:
    ScriptRunner(std::vector<ScriptStep> steps, ScriptHost& host);

    // After update `update` has run (0 before the first one): runs every line
    // now due, until one that waits.
    void Step(int update);

    bool Finished() const { return mFinished; }
    bool Failed() const { return !mFailure.empty(); }
    const std::string& Failure() const { return mFailure; }
    // The update the last wait ended at.
    int Mark() const { return mMark; }

private:
    // True when the conditional wait under way is over (met, or failed).
    bool ConditionOver(int update);
    void StartAwaiting(const ScriptStep& step, int update);
    void Fail(const std::string& why);

    std::vector<ScriptStep> mSteps;
    ScriptHost& mHost;
    size_t mPos = 0;
    int mMark = 0;
    // Plain updates still to run: no line before this update.
    int mResumeAt = 0;
    // The conditional wait under way, if any (an index into mSteps).
    const ScriptStep* mAwaited = nullptr;
    int mAwaitStart = 0;
    // Its updates so far: the last one seen, and those run while the program
    // was loading, which its timeout does not count.
    int mAwaitLast = 0;
    int mAwaitLoading = 0;
    ScriptHost::OwnWait mOwnWait;
    bool mFinished = false;
    std::string mFailure;
};

// How a step names itself in messages: its text, else its line number.
std::string DescribeStep(const ScriptStep& step);

} // namespace FrameworkX
