#pragma once
// The whole-game test driver. XE_TEST_SCRIPT=<file> runs any application
// built on LumoAppBase under it: the clock is replaced so that every update
// is exactly 10 ms of game time and the main loop never really sleeps, the
// script's input reaches the window as its own messages do, and the script
// can wait for a state, a log line or a number of updates, reseed the random
// generators, present only every k-th frame, save frames and call a test's
// check hook. Every sound and music call becomes a log line ("sound: play 3
// Click"), and a timed-out wait, a failed check or a bad script fails the
// run: the program's exit code is then non-zero. While the loading thread
// works, the main loop runs updates as fast as the machine lets it, so the
// updates a wait runs meanwhile do not count against its timeout (up to a
// real-time allowance, after which a loading that never ends fails it). The
// first frame presented after a conditional wait is traced, so a run can time
// when the awaited state first reached the screen. A script read from a file may also say
// "fail3d N": the 3D device's next render-target creation (1), scene begin
// (2) or geometry call (3) fails.
//
// XE_TEST_RECORD=<file> records what a person does (alone or after a
// script): every input as a script line timed from the last wait, while the
// updates keep to the wall clock. XE_TEST_USER names the user and
// XE_TEST_LOCALTIME=HH:MM sets the local time of day, for as long as the
// driver runs and only then.
//
// XE_TEST_SLOW_UPDATE_MS=<ms> traces every update, from the first frame
// presented on, whose wall time (its update pass, then the pumping, drawing
// and presenting up to the next update's start) is over <ms>, with the
// script line last run and the states: where a player would see a hitch.
//
// A test that wants check hooks makes the driver itself and hands it to the
// application before Initialize (StartTestDriver).
// Without one, XE_TEST_CHECK_DIR=<dir> and XE_TEST_CHECK_FROM=<folder> make
// each "check <label>" copy the folder's files to <dir>/<label>.

#include "app/core/xe_log.h"
#include "app/framework/xe_script_runner.h"
#include "platform/clock.h"
#include "resources/xe_audio_trace.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace FrameworkX
{

class LumoAppBase;
class MusicInterface;

// What the driver's state waits read; the game's application object
// implements it (a program without one cannot use them).
class XeTestStateSource
{
public:
    virtual ~XeTestStateSource() = default;
    // The screen coordinator's mState.
    virtual int CoordinatorState() const = 0;
    // The running level's mState (-1 without a level).
    virtual int LevelState() const = 0;
};

// The driver's clock: time moves only when the main thread sleeps, by as
// much as it sleeps, so the main loop runs its updates back to back, 10 ms of
// game time each. Other threads (loading, cursor) sleep for real and leave
// the time alone. Paced, the main thread also sleeps for real (a person is
// playing).
class XeTestClock : public platform::ManualClock
{
public:
    explicit XeTestClock(bool paced) : mPaced(paced), mMainThread(std::this_thread::get_id()) {}
    void SleepMs(uint32_t ms) override;

private:
    bool mPaced;
    std::thread::id mMainThread;
};

class XeTestDriver : public ScriptHost, public XeLogSink, public AudioCallListener
{
public:
    struct Options
    {
        std::string mScriptPath; // read by Load
        std::vector<ScriptStep> mSteps;
        std::string mRecordPath; // "" records nothing
        std::string mUser;       // "" keeps the system's
        std::string mLocalTime;  // "HH:MM"; "" keeps the system's
        // Keep the real clock (a developer tool replaying a session).
        bool mRealClock = false;
        // The program's own script commands and their runner.
        std::vector<ScriptCommand> mOwnCommands;
        std::function<OwnWait(const ScriptStep&)> mOwnCommand;
        // The check hook; a run without one skips its checks.
        std::function<bool(const std::string& label, std::string* why)> mCheck;
        // Where the driver's lines go besides the log ("" keeps them out).
        std::string mTracePrefix = "xetest: ";
        FILE* mTraceOut = stdout;
        // Real time one loading may hold the waits' timeouts; past it the
        // updates count again, so a loading that hangs still fails its wait.
        int mLoadingAllowanceMs = 180000;
        // Updates slower than this in wall time are traced; 0 times none.
        int mSlowUpdateMs = 0;
    };

    explicit XeTestDriver(Options options);
    ~XeTestDriver() override;
    XeTestDriver(const XeTestDriver&) = delete;
    XeTestDriver& operator=(const XeTestDriver&) = delete;

    // The driver the environment asks for: null when it asks for none, or
    // when it is wrong (the reason in *error, naming the file and line).
    static std::unique_ptr<XeTestDriver> FromEnvironment(std::string* error);
    // Reads mScriptPath into the steps and checks the options; false with
    // the reason.
    bool Load(std::string* error);

    // --- Called by the application -------------------------------------------
    // Takes over the clock, the user name, the local time, the log and the
    // audio trace until the driver goes.
    void Start(LumoAppBase* app);
    // Before the first update, and before and after every update.
    void BeforeFirstUpdate();
    void BeforeUpdate();
    void AfterUpdate();
    // A frame's time passed with the updates held (single-stepping): it
    // counts as an update for the script's timing, so the script can press
    // keys while the game stands still.
    void WhileHeld();
    // The records the window gave the application in one message step.
    void MessagesPolled(const std::vector<platform::MessageRecord>& records);
    // Whether this draw may be presented (fast K), and that one was.
    bool MayPresent() const;
    void FramePresented();
    // Wraps the application's music so every call is logged.
    std::unique_ptr<MusicInterface> TraceMusic(std::unique_ptr<MusicInterface> music);

    bool Failed() const { return mFailed; }
    const std::string& Failure() const { return mFailure; }
    // Every log line seen so far (for check hooks).
    std::vector<std::string> LogLines();
    XeTestClock* Clock() { return mClock.get(); }

    // --- ScriptHost ------------------------------------------------------------
    void ScriptLine(const ScriptStep& step, int update) override;
    void PostRecord(const platform::MessageRecord& record) override;
    bool SaveScreenshot(const std::string& file, std::string* error) override;
    bool SavePresentedFrame(const std::string& file, std::string* error) override;
    void Reseed(uint32_t seed) override;
    void PresentEvery(int updates) override;
    bool Check(const std::string& label, std::string* why) override;
    bool CoordinatorState(int* state) override;
    bool LevelState(int* state) override;
    bool TakeLogLine(const std::string& text) override;
    bool Loading() override;
    OwnWait RunOwnCommand(const ScriptStep& step) override;
    void WaitEnded(const ScriptStep& step, int update) override;
    void ScriptFailed(const std::string& why) override;
    void ScriptEnded() override;

    // --- XeLogSink, AudioCallListener -----------------------------------------
    void LogWritten(const std::string& text) override;
    void AudioCall(const std::string& line) override;

private:
    void Trace(const std::string& line);
    void Stop();
    // The script's clock: updates run plus frames held.
    int ScriptTime() const;
    std::string ScriptPath(const std::string& file) const;

    Options mOptions;
    LumoAppBase* mApp = nullptr;
    std::unique_ptr<ScriptRunner> mRunner;
    std::unique_ptr<XeTestClock> mClock;
    bool mStarted = false;
    bool mFailed = false;
    std::string mFailure;
    std::string mBaseDir; // relative file names are taken from here

    // Log lines, from any thread.
    std::mutex mLogLock;
    std::vector<std::string> mLogLines;
    std::string mPartialLine;
    size_t mLogCursor = 0;

    int mHeldFrames = 0;

    // When the loading under way was first seen busy (zero: none is).
    std::chrono::steady_clock::time_point mLoadingSince{};

    // fast K
    int mPresentEvery = 1;
    int mLastPresentUpdate = -1000000;
    // The next presented frame is traced: a conditional wait has just ended.
    bool mTraceNextPresent = false;

    // Slow updates: when the update under way started (zero before the
    // first frame is presented), how long its pass took, the driver's own
    // time in it, and the script line last run (then and now).
    bool mFramePresented = false;
    std::chrono::steady_clock::time_point mUpdateStart{};
    uint64_t mUpdateCpuNs = 0;
    double mUpdatePassMs = 0;
    double mDriverMs = 0;
    double mDriverCpuMs = 0;
    int mUpdateScriptLine = 0;
    std::string mUpdateScriptText;
    int mLastScriptLine = 0;
    std::string mLastScriptText;

    // Records the driver posted and has not yet seen come back.
    std::vector<platform::MessageRecord> mPosted;
    FILE* mRecord = nullptr;
    int mRecordedMark = -1;
};

} // namespace FrameworkX
