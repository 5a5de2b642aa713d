// The test driver running a real application in-process: reseeding, a
// recording replayed, the user and local-time overrides, and the exit codes
// of driven programs.

#include "app/core/xe_common.h"
#include "app/framework/xe_test_driver.h"
#include "app_harness.h"
#include "platform/device3d.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/random.h"
#include "support/xe_child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace FrameworkX;
using namespace platform;
using xetest::RealWindow;
using xetest::TestApp;
using xetest::WindowedApp;

namespace
{

// Sets an environment variable for a scope (unset when value is null).
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : mName(name)
    {
        if (const char* old = std::getenv(name))
            mOld = old, mHad = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (mHad)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName;
    std::string mOld;
    bool mHad = false;
};

XeTestDriver::Options ScriptOptions(const std::string& script)
{
    XeTestDriver::Options options;
    std::string error;
    EXPECT_TRUE(ParseScript(script, "test", options.mSteps, &error)) << error;
    options.mTraceOut = nullptr;
    return options;
}

TEST_F(RealWindow, SeedRepeatsBothGeneratorsSequences)
{
    std::map<std::string, std::vector<int>> drawn;
    XeTestDriver::Options options =
        ScriptOptions("seed 42\ncheck a\nwait 3\nseed 42\ncheck b\nseed 43\ncheck c\n");
    options.mCheck = [&](const std::string& label, std::string*)
    {
        for (int i = 0; i < 4; ++i)
        {
            drawn[label].push_back(Rand());
            drawn[label].push_back(NextRandom());
        }
        return true;
    };
    WindowedApp app;
    app.StartTestDriver(std::make_unique<XeTestDriver>(std::move(options)));
    app.Initialize();
    app.Run();
    EXPECT_FALSE(app.mTestDriver->Failed()) << app.mTestDriver->Failure();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn["a"], drawn["b"]);
    EXPECT_NE(drawn["a"], drawn["c"]);
    EXPECT_EQ(app.mUpdateCount, 3) << "the script's end closes the program";
}

// Logs the input that reaches it with the update it came at; as a person, it
// can also make input at given updates through the window.
class InputLogger : public Widget
{
public:
    explicit InputLogger(LumoAppBase* app) : mApp(app) { Resize(0, 0, 1024, 768); }

    void Update() override
    {
        auto it = mPersonInput.find(mApp->mUpdateCount);
        if (it != mPersonInput.end())
            for (const MessageRecord& r : it->second)
                mApp->mHWnd->PostMessage(r);
    }
    void KeyDown(int key) override { Log("key down " + std::to_string(key)); }
    void KeyUp(int key) override { Log("key up " + std::to_string(key)); }
    void CharTyped(char c) override { Log("char " + std::to_string(int(c))); }
    void MouseDown(int x, int y, int count) override
    {
        Log(FormatString("mouse down %d,%d %d", x, y, count));
    }
    void MouseUp(int x, int y, int count) override
    {
        Log(FormatString("mouse up %d,%d %d", x, y, count));
    }

    std::map<int, std::vector<MessageRecord>> mPersonInput;

private:
    void Log(const std::string& what)
    {
        mApp->LogLine(FormatString("input at %d: ", mApp->mUpdateCount.load()) + what);
    }
    LumoAppBase* mApp;
};

// What a run traced into a temporary file; the file is closed.
std::string ReadAndClose(FILE* trace)
{
    std::rewind(trace);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, trace)) > 0;)
        text.append(buffer, n);
    std::fclose(trace);
    return text;
}

// The input lines of a run of the application under a driver (which reads
// its script or opens its recording first).
std::vector<std::string> InputLines(XeTestDriver::Options options,
                                    std::map<int, std::vector<MessageRecord>> person = {})
{
    auto driver = std::make_unique<XeTestDriver>(std::move(options));
    std::string error;
    EXPECT_TRUE(driver->Load(&error)) << error;
    WindowedApp app;
    app.StartTestDriver(std::move(driver));
    app.Initialize();
    InputLogger logger(&app);
    logger.mPersonInput = std::move(person);
    app.mWidgetManager->AddChild(&logger);
    app.mWidgetManager->SetFocusWidget(&logger);
    app.Run();
    EXPECT_FALSE(app.mTestDriver->Failed()) << app.mTestDriver->Failure();
    std::vector<std::string> lines;
    for (const std::string& line : app.mTestDriver->LogLines())
        if (line.rfind("input at ", 0) == 0)
            lines.push_back(line);
    app.mWidgetManager->RemoveChild(&logger);
    return lines;
}

TEST_F(RealWindow, ARecordingReplaysToTheSameLog)
{
    xetest::TempDir dir;
    std::vector<MessageRecord> ctrlS;
    AddKeyPress(ctrlS, 'S', true, false);
    const std::map<int, std::vector<MessageRecord>> person = {
        {3,
         {{WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(100, 120)},
          {WM_LBUTTONUP, 0, MakeLParam(100, 120)}}},
        {5, ctrlS},
        {8, {{WM_CHAR, 'h', 1}, {WM_CHAR, 'i', 1}}},
        {11, {{WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(50, 60)}}},
        {14, {{WM_LBUTTONUP, 0, MakeLParam(52, 61)}}},
        {20, {{WM_CLOSE, 0, 0}}},
    };
    XeTestDriver::Options recording;
    recording.mRecordPath = dir / "recorded.txt";
    recording.mTraceOut = nullptr;
    const std::vector<std::string> played = InputLines(recording, person);
    ASSERT_GE(played.size(), 10u);
    EXPECT_EQ(played.front(), "input at 3: mouse down 100,120 1");

    const std::string recorded = xetest::ReadFileBytes(dir / "recorded.txt");
    for (const char* line : {"+3 click 100 120\n", "+5 key ctrl+S\n", "+8 text hi\n",
                             "+11 down 50 60\n", "+14 up 52 61\n", "+20 close\n"})
        EXPECT_NE(recorded.find(line), std::string::npos) << line << " in:\n" << recorded;

    XeTestDriver::Options replay;
    replay.mScriptPath = dir / "recorded.txt";
    replay.mTraceOut = nullptr;
    EXPECT_EQ(InputLines(replay), played);
}

// Start-up timing reads when the awaited state first reached the screen.
TEST_F(RealWindow, TheFirstFramePresentedAfterAWaitIsTraced)
{
    FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    XeTestDriver::Options options =
        ScriptOptions("wait 2\ncheck mark\nwait log \"marked\"\nwait 150\n");
    options.mTraceOut = trace;
    WindowedApp app;
    options.mCheck = [&app](const std::string&, std::string*)
    {
        app.LogLine("marked");
        return true;
    };
    app.StartTestDriver(std::make_unique<XeTestDriver>(std::move(options)));
    app.Initialize();
    app.Run();
    EXPECT_FALSE(app.mTestDriver->Failed()) << app.mTestDriver->Failure();

    const std::string text = ReadAndClose(trace);
    const size_t over = text.find(": over: wait log");
    const size_t presented = text.find("frame presented at update ");
    ASSERT_NE(over, std::string::npos) << text;
    ASSERT_NE(presented, std::string::npos) << text;
    EXPECT_LT(over, presented) << "no frame is traced before the wait ends:\n" << text;
    EXPECT_EQ(text.find("frame presented", presented + 1), std::string::npos)
        << "only the first frame after the wait:\n"
        << text;
    const int waitEnded = std::atoi(text.c_str() + text.rfind("xetest: ", over) + 8);
    const int shown = std::atoi(text.c_str() + presented + 26);
    EXPECT_GE(shown, waitEnded) << text;
}

// A loading thread that ends only once the main loop has run a number of
// updates (never, for a negative number, until the program closes): a
// loading slower than the updates, as on a busy machine.
class SlowLoadingApp : public WindowedApp
{
public:
    explicit SlowLoadingApp(int updates) : mLoadUpdates(updates) { mAutoStartLoadingThread = true; }
    ~SlowLoadingApp() override { StopLoadingThread(); }
    void LoadingThreadProc() override
    {
        while ((mLoadUpdates < 0 || mUpdateCount < mLoadUpdates) && !mShutdown)
            SleepMs(1);
    }
    void LoadingThreadCompleted() override { LogLine("loaded"); }

    const int mLoadUpdates;
};

// The updates the main loop runs while the loading thread works do not
// count against a wait's timeout; after the loading, and past the real-time
// allowance of one that never ends, they count again.
TEST_F(RealWindow, UpdatesRunWhileLoadingDoNotCountAgainstAWait)
{
    struct Case
    {
        const char* name;
        const char* script;
        int loadUpdates;
        int allowanceMs;
        const char* failure; // the start of the failure; null: none
    } cases[] = {
        {"a wait on a loading longer than its timeout", "wait log \"loaded\" 50\n", 300, 180000,
         nullptr},
        {"a wait after the loading", "wait log \"loaded\" 50\nwait log \"never\" 50\n", 300, 180000,
         "'wait log \"never\" 50' (line 2) timed out after 50 updates"},
        {"a loading that never ends", "wait log \"loaded\" 50\n", -1, 100,
         "'wait log \"loaded\" 50' (line 1) timed out after 50 updates (and "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XeTestDriver::Options options = ScriptOptions(c.script);
        options.mLoadingAllowanceMs = c.allowanceMs;
        SlowLoadingApp app(c.loadUpdates);
        app.StartTestDriver(std::make_unique<XeTestDriver>(std::move(options)));
        app.Initialize();
        app.Run();
        const XeTestDriver& driver = *app.mTestDriver;
        if (!c.failure)
        {
            EXPECT_FALSE(driver.Failed()) << driver.Failure();
            EXPECT_GE(app.mUpdateCount, 300);
            continue;
        }
        ASSERT_TRUE(driver.Failed());
        EXPECT_EQ(driver.Failure().rfind(c.failure, 0), 0u) << driver.Failure();
    }
}

// An update that holds the main thread past the limit, once frames show,
// is traced with its number and the script line last run; a limit that is
// no number of milliseconds is refused.
TEST_F(RealWindow, AnUpdateOverTheLimitIsTraced)
{
    // Holds the updates from the tenth after the loading on: by then frames
    // show at every pace of the machine (while the loading runs they may
    // not).
    class HoldingApp : public SlowLoadingApp
    {
    public:
        HoldingApp() : SlowLoadingApp(40) {}
        void LoadingThreadCompleted() override
        {
            mHoldFrom = mUpdateCount + 10;
            LogLine("loaded");
        }
        void FixedUpdate() override
        {
            SlowLoadingApp::FixedUpdate();
            if (mHoldFrom > 0 && mUpdateCount >= mHoldFrom && mHeld.size() < 3)
            {
                mHeld.push_back(mUpdateCount);
                // Real time: the driver's clock would not hold the thread.
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
        }
        int mHoldFrom = 0;
        std::vector<int> mHeld;
    };
    FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    XeTestDriver::Options options = ScriptOptions("wait log \"loaded\"\nwait 40\n");
    options.mTraceOut = trace;
    options.mSlowUpdateMs = 50;
    HoldingApp app;
    app.StartTestDriver(std::make_unique<XeTestDriver>(std::move(options)));
    app.Initialize();
    // Something to draw at every update, so that frames are presented.
    xetest::ProbeWidget probe;
    app.mWidgetManager->AddChild(&probe);
    app.Run();
    app.mWidgetManager->RemoveChild(&probe);
    EXPECT_FALSE(app.mTestDriver->Failed()) << app.mTestDriver->Failure();
    ASSERT_EQ(app.mHeld.size(), 3u);

    const std::string text = ReadAndClose(trace);
    // Every held update is traced under its own number, and no other.
    int traced = 0;
    for (size_t at = text.find("xetest: slow update "); at != std::string::npos;
         at = text.find("xetest: slow update ", at + 1))
    {
        const std::string rest = text.substr(at, text.find('\n', at) - at);
        const int update = std::atoi(rest.c_str() + std::strlen("xetest: slow update "));
        EXPECT_NE(std::find(app.mHeld.begin(), app.mHeld.end(), update), app.mHeld.end()) << rest;
        EXPECT_NE(rest.find(" ms (pass "), std::string::npos) << rest;
        EXPECT_NE(rest.find("after line 2: wait 40"), std::string::npos) << rest;
        ++traced;
    }
    EXPECT_EQ(traced, 3) << text;

    xetest::TempDir dir;
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "empty.txt", "# nothing\n"));
    ScopedEnv script("XE_TEST_SCRIPT", (dir / "empty.txt").c_str());
    for (const char* bad : {"0", "-5", "20ms", "fast"})
    {
        ScopedEnv limit("XE_TEST_SLOW_UPDATE_MS", bad);
        std::string error;
        EXPECT_FALSE(XeTestDriver::FromEnvironment(&error)) << bad;
        EXPECT_EQ(error, std::string("XE_TEST_SLOW_UPDATE_MS: '") + bad +
                             "' is no number of milliseconds");
    }
    ScopedEnv limit("XE_TEST_SLOW_UPDATE_MS", "20");
    std::string error;
    EXPECT_TRUE(XeTestDriver::FromEnvironment(&error)) << error;
}

TEST(TestDriver, UserAndLocalTimeAreOverriddenOnlyUnderTheDriver)
{
    xetest::TempDir dir;
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "empty.txt", "# nothing\n"));
    const std::string systemUser = UserName();
    // Twelve hours from the system's time, so that the two cannot meet
    // whatever the hour the test runs at.
    const int hour = (LocalTimeOfDay().mHour + 12) % 24;
    char hhmm[8];
    std::snprintf(hhmm, sizeof hhmm, "%02d:15", hour);
    ScopedEnv user("XE_TEST_USER", "Ash");
    ScopedEnv time("XE_TEST_LOCALTIME", hhmm);
    {
        ScopedEnv script("XE_TEST_SCRIPT", nullptr);
        ScopedEnv record("XE_TEST_RECORD", nullptr);
        TestApp app;
        EXPECT_FALSE(app.mTestDriver);
        EXPECT_EQ(UserName(), systemUser);
        EXPECT_NE(LocalTimeOfDay().mHour, hour);
    }
    {
        ScopedEnv script("XE_TEST_SCRIPT", (dir / "empty.txt").c_str());
        TestApp app;
        ASSERT_TRUE(app.mTestDriver);
        EXPECT_EQ(UserName(), "Ash");
        EXPECT_EQ(LocalTimeOfDay().mHour, hour);
        EXPECT_EQ(LocalTimeOfDay().mMinute, 15);
    }
    EXPECT_EQ(UserName(), systemUser) << "put back when the driver goes";

    ScopedEnv script("XE_TEST_SCRIPT", (dir / "empty.txt").c_str());
    for (const char* bad : {"25:00", "9:15", "10-15", "10:60", "ab:cd"})
    {
        ScopedEnv badTime("XE_TEST_LOCALTIME", bad);
        std::string error;
        EXPECT_FALSE(XeTestDriver::FromEnvironment(&error)) << bad;
        EXPECT_EQ(error, std::string("XE_TEST_LOCALTIME: '") + bad + "' is no time of day (HH:MM)");
    }
}

// Without a test in-process, a check copies the watched folder (nested
// folders too) under its label, as the files stand at that moment; a label
// that would leave the snapshot folder, or a snapshot folder without the
// folder it copies, is refused.
TEST(TestDriver, ChecksFromTheEnvironmentKeepSnapshotsOfAFolder)
{
    xetest::TempDir dir;
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "empty.txt", "# nothing\n"));
    ASSERT_TRUE(platform::MakeDirectories(dir / "user/profiles"));
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "user/cfg.xml", "<cfg/>"));
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "user/profiles/Ash.xml", "first"));
    ScopedEnv script("XE_TEST_SCRIPT", (dir / "empty.txt").c_str());
    ScopedEnv snapshots("XE_TEST_CHECK_DIR", (dir / "snap").c_str());
    {
        ScopedEnv from("XE_TEST_CHECK_FROM", nullptr);
        std::string error;
        EXPECT_FALSE(XeTestDriver::FromEnvironment(&error));
        EXPECT_NE(error.find("XE_TEST_CHECK_FROM"), std::string::npos) << error;
    }
    ScopedEnv from("XE_TEST_CHECK_FROM", (dir / "user").c_str());
    std::string error;
    auto driver = XeTestDriver::FromEnvironment(&error);
    ASSERT_TRUE(driver) << error;
    std::string why;
    ASSERT_TRUE(driver->Check("one", &why)) << why;
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "user/profiles/Ash.xml", "second"));
    ASSERT_TRUE(driver->Check("two", &why)) << why;
    EXPECT_EQ(xetest::ReadFileBytes(dir / "snap/one/profiles/Ash.xml"), "first");
    EXPECT_EQ(xetest::ReadFileBytes(dir / "snap/two/profiles/Ash.xml"), "second");
    EXPECT_EQ(xetest::ReadFileBytes(dir / "snap/one/cfg.xml"), "<cfg/>");
    for (const char* bad : {"..", "a/b", ""})
    {
        EXPECT_FALSE(driver->Check(bad, &why)) << bad;
    }
    EXPECT_FALSE(platform::FileExists(dir / "snap/a"));
}

// "fail3d N" arms the next failure of one kind of 3D device call; a kind
// outside 1..3 is a bad script.
TEST(TestDriver, Fail3DLinesArmTheDevicesFailures)
{
    xetest::TempDir dir;
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "fail.txt", "fail3d 1\nfail3d 2\nfail3d 3\n"));
    XeTestDriver::Options options;
    options.mScriptPath = dir / "fail.txt";
    XeTestDriver driver(options);
    std::string error;
    ASSERT_TRUE(driver.Load(&error)) << error;
    platform::device3d_test::Reset();
    ScriptStep step;
    step.action = ScriptAction::Own;
    step.command = "fail3d";
    HResult (*const taken[])() = {platform::device3d_test::TakeTargetFailure,
                                  platform::device3d_test::TakeSceneFailure,
                                  platform::device3d_test::TakeGeometryFailure};
    for (int kind = 1; kind <= 3; ++kind)
    {
        step.numbers = {kind};
        driver.RunOwnCommand(step);
        for (int other = 1; other <= 3; ++other)
            EXPECT_EQ(taken[other - 1]() != 0, other == kind) << kind << " " << other;
    }

    ASSERT_TRUE(xetest::WriteFileBytes(dir / "bad.txt", "wait 2\nfail3d 4\n"));
    options.mScriptPath = dir / "bad.txt";
    XeTestDriver bad(options);
    EXPECT_FALSE(bad.Load(&error));
    EXPECT_EQ(error, dir / "bad.txt" + ":2: fail3d takes 1 (target creation), 2 (scene begin) "
                                       "or 3 (geometry call)");
}

XE_TEST_CHILD(DrivenProgram)
{
    // Like a program that never asks the driver how the run went.
    WindowedApp app;
    app.Initialize();
    app.Run();
    return 0;
}

TEST_F(RealWindow, ADrivenProgramExitsWithTheOutcomeOfItsScript)
{
    xetest::TempDir dir;
    struct Case
    {
        const char* script;
        int exitCode;
    } cases[] = {
        {"wait 2\n", 0},
        {"wait log \"never\" 5\n", 1},
        {"jump\n", 2},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(xetest::WriteFileBytes(dir / "script.txt", c.script));
        ScopedEnv script("XE_TEST_SCRIPT", (dir / "script.txt").c_str());
        xetest::ChildProcess child;
        std::string error;
        ASSERT_TRUE(child.Start("DrivenProgram", &error)) << error;
        int exitCode = -1;
        ASSERT_TRUE(child.Wait(60000, &exitCode)) << c.script;
        EXPECT_EQ(exitCode, c.exitCode) << c.script;
    }
}

} // namespace
