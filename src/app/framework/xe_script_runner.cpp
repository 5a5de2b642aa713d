/*
 * Runs a parsed script one update at a time. Each call to Step takes the update count and keeps
 * handing due steps to the host until one of four things happens: a step sets a resume point, a
 * conditional wait begins, the steps run out, or the run fails. A conditional wait waits for a
 * coordinator or level state, a log line, or a condition the host returns for its own command.
 * ConditionOver checks it on every later Step, and its timeout skips updates that ran while the
 * host reported loading. mMark holds the update the last wait ended at, and steps timed after a
 * wait count from it. Fail keeps only the first failure, and every loop stops once one is set.
 */
#include "app/framework/xe_script_runner.h"

namespace FrameworkX
{

std::string DescribeStep(const ScriptStep& step)
{
    // Steps without text name themselves by their command instead.
    const std::string text = step.text.empty() ? step.command : step.text;
    return "'" + text + "' (line " + std::to_string(step.line) + ")";
}

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, ScriptHost& host)
    : mSteps(std::move(steps)), mHost(host)
{
}

void ScriptRunner::Fail(const std::string& why)
{
    // Only the first reason is kept and passed to the host, so ScriptFailed is heard once per run.
    if (Failed())
        return;
    mFailure = why;
    mHost.ScriptFailed(why);
}

void ScriptRunner::StartAwaiting(const ScriptStep& step, int update)
{
    // mAwaited points into mSteps, which is filled once by the constructor, so the pointer stays
    // valid while the wait lasts.
    mAwaited = &step;
    mAwaitStart = update;
    mAwaitLast = update;
    mAwaitLoading = 0;
}

bool ScriptRunner::ConditionOver(int update)
{
    const ScriptStep& step = *mAwaited;
    // The updates since the last look belong to the loading when it is still
    // under way: the loading thread's pace is the machine's, not the game's.
    if (mHost.Loading())
        mAwaitLoading += update - mAwaitLast;
    // Moving mAwaitLast on every look means only the gap between two looks is charged to loading;
    // looks at 100 and 103 while loading add 3.
    mAwaitLast = update;
    bool met = false;
    int timeout = step.timeout;
    int state = 0;
    switch (step.action)
    {
    case ScriptAction::WaitCoord:
    case ScriptAction::WaitLevel:
    {
        const bool coord = step.action == ScriptAction::WaitCoord;
        if (!(coord ? mHost.CoordinatorState(&state) : mHost.LevelState(&state)))
        {
            Fail(DescribeStep(step) + ": the program tells no " +
                 (coord ? "coordinator" : "level") + " state");
            return true;
        }
        // A state wait is met when the state equals the step's first number.
        met = state == step.numbers[0];
        break;
    }
    case ScriptAction::WaitLog:
        // The matching log line is consumed, so two waits for the same text need two such lines.
        met = mHost.TakeLogLine(step.argument);
        break;
    default:
        // Own steps reach here: the condition and timeout come from the host's RunOwnCommand
        // result.
        met = mOwnWait.mUntil();
        timeout = mOwnWait.mTimeout;
        break;
    }
    if (met)
    {
        mAwaited = nullptr;
        // Steps timed AfterWait count from this update.
        mMark = update;
        mHost.WaitEnded(step, update);
        return true;
    }
    // A wait started at 100 with timeout 50 that spent 20 updates loading fails at update 170.
    if (update - mAwaitStart - mAwaitLoading >= timeout)
    {
        std::string why =
            DescribeStep(step) + " timed out after " + std::to_string(timeout) + " updates";
        if (mAwaitLoading > 0)
            why += " (and " + std::to_string(mAwaitLoading) + " more while loading)";
        if (step.action == ScriptAction::WaitCoord || step.action == ScriptAction::WaitLevel)
            why += " (the state stayed " + std::to_string(state) + ")";
        else if (step.action == ScriptAction::Own && !mOwnWait.mName.empty())
            why += " waiting for " + mOwnWait.mName;
        Fail(why);
        return true;
    }
    return false;
}

void ScriptRunner::Step(int update)
{
    while (!mFinished && !Failed())
    {
        if (update < mResumeAt)
            return;
        // A wait that is met falls through, so the next step can run in the same update.
        if (mAwaited && (!ConditionOver(update) || Failed()))
            return;
        if (mPos >= mSteps.size())
        {
            mFinished = true;
            mHost.ScriptEnded();
            return;
        }
        const ScriptStep& step = mSteps[mPos];
        if (step.timing != ScriptTiming::Next)
        {
            // AfterWait counts from mMark, other timings name an absolute update; mark 200 with
            // time 30 gives 230.
            const int due = step.timing == ScriptTiming::AfterWait ? mMark + step.time : step.time;
            if (update < due)
            {
                mResumeAt = due;
                return;
            }
        }
        // The position moves on before the action, so a step runs once even when it then sets a
        // pause.
        ++mPos;
        mHost.ScriptLine(step, update);
        for (const platform::MessageRecord& r : step.records)
            mHost.PostRecord(r);
        std::string why;
        switch (step.action)
        {
        case ScriptAction::Screenshot:
            if (!mHost.SaveScreenshot(step.argument, &why))
                Fail(DescribeStep(step) + ": " + why);
            break;
        case ScriptAction::Frame:
            if (!mHost.SavePresentedFrame(step.argument, &why))
                Fail(DescribeStep(step) + ": " + why);
            break;
        case ScriptAction::Seed:
            mHost.Reseed(uint32_t(step.numbers[0]));
            break;
        case ScriptAction::Fast:
            mHost.PresentEvery(int(step.numbers[0]));
            break;
        case ScriptAction::Check:
            if (!mHost.Check(step.argument, &why))
                Fail("check " + step.argument + " failed" + (why.empty() ? "" : ": " + why));
            break;
        case ScriptAction::WaitCoord:
        case ScriptAction::WaitLevel:
        case ScriptAction::WaitLog:
            StartAwaiting(step, update);
            break;
        case ScriptAction::Own:
            mOwnWait = mHost.RunOwnCommand(step);
            if (mOwnWait.mUntil)
                StartAwaiting(step, update);
            break;
        case ScriptAction::Wait:
            // A plain wait moves the mark to the update its pause ends at, so later +N lines count
            // from there.
            mMark = update + step.updates;
            break;
        case ScriptAction::Input:
            break;
        }
        // A step with updates 5 run at update 40 lets no further step run before update 45.
        if (step.updates > 0)
            mResumeAt = update + step.updates;
    }
}

} // namespace FrameworkX
