// The test driver's glue between the script runner and the application: the
// clock it installs, the input it posts to the window (and the person's input
// it records), the log lines and audio calls it collects, and the frames it
// saves. Everything it changes outside the application is put back when it
// goes.

#include "app/framework/xe_test_driver.h"

#include "app/core/xe_common.h"
#include "app/framework/xe_app_base.h"
#include "graphics/xe_dd_interface.h"
#include "platform/clock.h"
#include "platform/device3d.h"
#include "platform/file_writer.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/random.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_music_interface.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace FrameworkX
{

namespace
{

using Ms = std::chrono::duration<double, std::milli>;

// "HH:MM" to hour and minute; false for anything else.
bool ParseLocalTime(const std::string& text, int* hour, int* minute)
{
    // Exactly five characters with the colon third; "7:30" is rejected.
    if (text.size() != 5 || text[2] != ':')
        return false;
    for (size_t i : {0u, 1u, 3u, 4u})
        if (text[i] < '0' || text[i] > '9')
            return false;
    *hour = (text[0] - '0') * 10 + (text[1] - '0');
    *minute = (text[3] - '0') * 10 + (text[4] - '0');
    // The digits are already checked, so only the ranges remain; "24:00" is rejected.
    return *hour < 24 && *minute < 60;
}

// The driver's own line "fail3d N": the 3D device's next render-target
// creation (1), scene begin (2) or geometry call (3) fails.
const ScriptCommand kFail3D{"fail3d", 1, 1};

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable reads the same as one set to nothing.
    return value ? value : "";
}

// Copies every regular file below `from` into `to`, keeping the relative
// paths: the snapshot a whole-game run takes at each "check <label>", so that
// its test can read the files as they were at that moment after the run.
bool CopyTree(const std::string& from, const std::string& to, std::string* why)
{
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDirectory(from, "*", entries))
    {
        *why = from + ": cannot be read";
        return false;
    }
    if (!platform::MakeDirectories(to))
    {
        *why = to + ": cannot be made";
        return false;
    }
    for (const platform::DirEntry& entry : entries)
    {
        // Links are neither followed nor copied.
        if (entry.isLink)
            continue;
        const std::string source = from + "/" + entry.name;
        const std::string target = to + "/" + entry.name;
        if (entry.isDirectory)
        {
            // The first failure anywhere stops the whole copy; files already copied stay where
            // they are.
            if (!CopyTree(source, target, why))
                return false;
            continue;
        }
        std::string data, error;
        // Each file is read whole and written with AtomicWriteFile; the reason names the source
        // file whichever call failed.
        if (!platform::ReadRegularFile(source, data, &error) ||
            !platform::AtomicWriteFile(target, data.data(), data.size(), &error))
        {
            *why = source + ": " + error;
            return false;
        }
    }
    return true;
}

} // namespace

void XeTestClock::SleepMs(uint32_t ms)
{
    // Only the main thread moves the test clock; other threads really sleep.
    if (std::this_thread::get_id() != mMainThread)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // The main thread's sleep advances game time by the asked milliseconds instead of waiting them
    // out.
    AdvanceMs(ms);
    // Threads that work in real time (loading) still get the processor.
    if (mPaced)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
        std::this_thread::yield();
}

XeTestDriver::XeTestDriver(Options options) : mOptions(std::move(options)) {}

XeTestDriver::~XeTestDriver()
{
    // Stop does nothing when the driver never started, so a driver that was only loaded can be
    // dropped.
    Stop();
}

std::unique_ptr<XeTestDriver> XeTestDriver::FromEnvironment(std::string* error)
{
    Options options;
    options.mScriptPath = Environment("XE_TEST_SCRIPT");
    options.mRecordPath = Environment("XE_TEST_RECORD");
    // With neither variable set there is no test run: nullptr with error left untouched, unlike
    // the failures below, which fill it.
    if (options.mScriptPath.empty() && options.mRecordPath.empty())
        return nullptr;
    options.mUser = Environment("XE_TEST_USER");
    options.mLocalTime = Environment("XE_TEST_LOCALTIME");
    const std::string slow = Environment("XE_TEST_SLOW_UPDATE_MS");
    if (!slow.empty())
    {
        char* end = nullptr;
        const long ms = std::strtol(slow.c_str(), &end, 10);
        // Anything after the digits, zero, negatives or more than 100000 is refused; "50ms" fails.
        if (*end || ms <= 0 || ms > 100000)
        {
            *error = "XE_TEST_SLOW_UPDATE_MS: '" + slow + "' is no number of milliseconds";
            return nullptr;
        }
        options.mSlowUpdateMs = int(ms);
    }
    // A run from the environment has no test in-process: with
    // XE_TEST_CHECK_DIR its checks keep a copy of XE_TEST_CHECK_FROM (the
    // per-user folder) under <dir>/<label>, read by the test afterwards.
    const std::string snapshots = Environment("XE_TEST_CHECK_DIR");
    const std::string watched = Environment("XE_TEST_CHECK_FROM");
    if (!snapshots.empty())
    {
        if (watched.empty())
        {
            *error = "XE_TEST_CHECK_DIR needs XE_TEST_CHECK_FROM, the folder it copies";
            return nullptr;
        }
        options.mCheck = [snapshots, watched](const std::string& label, std::string* why) {
            // The label becomes a folder under the snapshot directory, so it must be a bare file
            // name.
            if (!platform::IsBareFileName(label))
            {
                *why = "'" + label + "' cannot name a folder";
                return false;
            }
            // The saves as the game last asked for them.
            platform::SaveFileWriter().Wait();
            return CopyTree(watched, snapshots + "/" + label, why);
        };
    }
    auto driver = std::make_unique<XeTestDriver>(std::move(options));
    // Load's failures also give nullptr, with error filled.
    if (!driver->Load(error))
        return nullptr;
    return driver;
}

bool XeTestDriver::Load(std::string* error)
{
    // Relative script, record and picture paths all resolve against the directory current at load.
    mBaseDir = platform::CurrentDirectory();
    int hour = 0, minute = 0;
    // An empty local time is allowed; a malformed one fails here, so Start can parse it again
    // without checking.
    if (!mOptions.mLocalTime.empty() && !ParseLocalTime(mOptions.mLocalTime, &hour, &minute))
    {
        *error = "XE_TEST_LOCALTIME: '" + mOptions.mLocalTime + "' is no time of day (HH:MM)";
        return false;
    }
    // The driver's own fail3d line is added to the caller's commands so the script parser accepts
    // it.
    std::vector<ScriptCommand> commands = mOptions.mOwnCommands;
    commands.push_back(kFail3D);
    if (!mOptions.mScriptPath.empty() &&
        !LoadScript(mOptions.mScriptPath, mOptions.mSteps, error, commands))
        return false;
    // The fail3d number is checked before any update, so a bad kind fails the load instead of
    // doing nothing mid-run.
    for (const ScriptStep& step : mOptions.mSteps)
        if (step.action == ScriptAction::Own && step.command == kFail3D.name &&
            (step.numbers[0] < 1 || step.numbers[0] > 3))
        {
            *error = mOptions.mScriptPath + ":" + std::to_string(step.line) +
                     ": fail3d takes 1 (target creation), 2 (scene begin) or 3 (geometry call)";
            return false;
        }
    if (!mOptions.mRecordPath.empty())
    {
        std::string path = mOptions.mRecordPath;
        // A relative record path is taken from the base directory.
        if (path[0] != '/')
            path = mBaseDir + "/" + path;
        mRecord = std::fopen(path.c_str(), "w");
        if (!mRecord)
        {
            *error = "XE_TEST_RECORD: " + path + " cannot be written";
            return false;
        }
        std::fprintf(mRecord, "# Recorded input: each line runs the given number of updates "
                              "after the last wait\n");
        std::fflush(mRecord);
    }
    return true;
}

void XeTestDriver::Start(LumoAppBase* app)
{
    mApp = app;
    // A driver started without Load still gets a base directory for relative paths.
    if (mBaseDir.empty())
        mBaseDir = platform::CurrentDirectory();
    if (!mOptions.mRealClock)
    {
        // Whether input is being recorded goes to the test clock; SleepMs really sleeps only when
        // mPaced is set.
        mClock = std::make_unique<XeTestClock>(mRecord != nullptr);
        int hour = 0, minute = 0;
        // An empty or malformed local time parses false, and the clock's time of day is left
        // alone.
        if (ParseLocalTime(mOptions.mLocalTime, &hour, &minute))
            mClock->SetLocalTime(hour, minute);
        platform::SetClockSource(mClock.get());
    }
    if (!mOptions.mUser.empty())
        platform::SetUserNameOverride(mOptions.mUser);
    // Log output and audio calls now come to this driver; Stop removes both before anything else.
    XeSetLogSink(this);
    SetAudioCallListener(this);
    // The runner gets its own copy of the steps, with this driver as its host.
    mRunner = std::make_unique<ScriptRunner>(mOptions.mSteps, *this);
    mStarted = true;
    Trace(FormatString("running %zu script steps on %s%s", mOptions.mSteps.size(),
                       mClock ? "10 ms of game time per update" : "the real clock",
                       mRecord ? ", recording input" : ""));
}

void XeTestDriver::Stop()
{
    // Stop runs only once per Start, so the destructor after an explicit Stop does nothing more.
    if (!mStarted)
        return;
    mStarted = false;
    SetAudioCallListener(nullptr);
    XeSetLogSink(nullptr);
    if (!mOptions.mUser.empty())
        platform::SetUserNameOverride(std::string());
    // The clock source is cleared only when this driver installed one.
    if (mClock)
        platform::SetClockSource(nullptr);
    if (mRecord)
    {
        std::fclose(mRecord);
        mRecord = nullptr;
    }
}

void XeTestDriver::Trace(const std::string& line)
{
    if (!mOptions.mTraceOut)
        return;
    std::fprintf(mOptions.mTraceOut, "%s%s\n", mOptions.mTracePrefix.c_str(), line.c_str());
    std::fflush(mOptions.mTraceOut);
}

int XeTestDriver::ScriptTime() const
{
    // Held frames count as script time, so waits and pauses still advance while updates are held;
    // 100 updates and 3 held frames give 103.
    return mApp->mUpdateCount + mHeldFrames;
}

void XeTestDriver::BeforeFirstUpdate()
{
    // Presented frames are copied only for a script that saves them.
    const bool framesWanted =
        std::any_of(mOptions.mSteps.begin(), mOptions.mSteps.end(),
                    [](const ScriptStep& s) { return s.action == ScriptAction::Frame; });
    // Without a 3D device no frames are kept, and a frame line later fails with a reason.
    if (framesWanted && mApp->mDDInterface && mApp->mDDInterface->mDD)
        mApp->mDDInterface->mDD->SetKeepPresentedFrame(true);
    // Lines due at update 0 run before the first update.
    if (mRunner)
        mRunner->Step(ScriptTime());
}

void XeTestDriver::BeforeUpdate()
{
    // Slow-update timing is off without the option and starts only after the first presented
    // frame.
    if (!mOptions.mSlowUpdateMs || !mFramePresented)
        return;
    const auto now = std::chrono::steady_clock::now();
    const uint64_t cpu = platform::ThreadCpuNs();
    // The first timed call only sets the start; there is no earlier update to measure.
    if (mUpdateStart != std::chrono::steady_clock::time_point{})
    {
        // The driver's own work (screenshots, checks) is no player's wait.
        const double ms = Ms(now - mUpdateStart).count() - mDriverMs;
        // With 80 ms of wall time of which 30 were the driver's, 50 ms is compared against the
        // limit.
        if (ms > mOptions.mSlowUpdateMs)
        {
            // Wall time well over the processor time: the machine was busy
            // elsewhere.
            const double cpuMs = double(cpu - mUpdateCpuNs) / 1e6 - mDriverCpuMs;
            // Stays -1 when the application gives no such state.
            int coord = -1, level = -1;
            CoordinatorState(&coord);
            LevelState(&level);
            Trace(FormatString("slow update %d: %.1f ms (pass %.1f ms, processor %.1f ms), "
                               "coord %d, level %d, after line %d: ",
                               mApp->mUpdateCount.load(), ms, mUpdatePassMs, cpuMs, coord, level,
                               mUpdateScriptLine) +
                  mUpdateScriptText);
        }
    }
    mUpdateStart = now;
    mUpdateCpuNs = cpu;
    // The line last run when this update began is the one a slow update is reported after.
    mUpdateScriptLine = mLastScriptLine;
    mUpdateScriptText = mLastScriptText;
    // AfterUpdate fills these with its own time; they are taken off the next measurement.
    mDriverMs = 0;
    mDriverCpuMs = 0;
}

void XeTestDriver::AfterUpdate()
{
    // Only updates whose start BeforeUpdate recorded are timed.
    const bool timed = mUpdateStart != std::chrono::steady_clock::time_point{};
    const auto passEnd = std::chrono::steady_clock::now();
    const uint64_t passCpu = timed ? platform::ThreadCpuNs() : 0;
    // The pass time ends before the runner's own step, so it is the update alone.
    if (timed)
        mUpdatePassMs = Ms(passEnd - mUpdateStart).count();
    if (mRunner)
        mRunner->Step(ScriptTime());
    if (timed)
    {
        // The runner's time is measured after its step and taken off at the next BeforeUpdate.
        mDriverMs = Ms(std::chrono::steady_clock::now() - passEnd).count();
        mDriverCpuMs = double(platform::ThreadCpuNs() - passCpu) / 1e6;
    }
}

void XeTestDriver::WhileHeld()
{
    ++mHeldFrames;
    if (mRunner)
        mRunner->Step(ScriptTime());
}

void XeTestDriver::MessagesPolled(const std::vector<platform::MessageRecord>& records)
{
    // The driver's own records come back first; what is left is a person's.
    std::vector<platform::MessageRecord> person;
    // Posted records are matched in the order they were posted, by message and both parameters.
    size_t posted = 0;
    for (const platform::MessageRecord& r : records)
    {
        if (posted < mPosted.size() && r.message == mPosted[posted].message &&
            r.wParam == mPosted[posted].wParam && r.lParam == mPosted[posted].lParam)
        {
            ++posted;
            continue;
        }
        // Of the rest, only messages IsRecordedInput accepts are kept as a person's input.
        if (IsRecordedInput(r.message))
            person.push_back(r);
    }
    // Posted records not seen were dropped by the window.
    mPosted.clear();
    if (!mRecord || person.empty())
        return;
    // Recorded lines count from the runner's mark: mark 200 at script time 230 writes "+30 ".
    const int mark = mRunner ? mRunner->Mark() : 0;
    const std::string prefix = "+" + std::to_string(ScriptTime() - mark) + " ";
    for (const std::string& line : ScriptLinesFor(person, prefix))
        std::fprintf(mRecord, "%s\n", line.c_str());
    std::fflush(mRecord);
}

bool XeTestDriver::MayPresent() const
{
    // With present-every 4 and the last frame at update 100, update 104 may present again.
    return mApp->mUpdateCount - mLastPresentUpdate >= mPresentEvery;
}

void XeTestDriver::FramePresented()
{
    mLastPresentUpdate = mApp->mUpdateCount;
    mFramePresented = true;
    // When the awaited state first reached the screen: what start-up timing
    // reads.
    if (mTraceNextPresent)
    {
        // Only the first present after a wait ends is traced.
        mTraceNextPresent = false;
        Trace(FormatString("frame presented at update %d", mLastPresentUpdate));
    }
}

std::unique_ptr<MusicInterface> XeTestDriver::TraceMusic(std::unique_ptr<MusicInterface> music)
{
    return std::make_unique<TracedMusicInterface>(std::move(music));
}

std::vector<std::string> XeTestDriver::LogLines()
{
    // A copy is made under the lock, since LogWritten also takes it.
    std::lock_guard<std::mutex> lock(mLogLock);
    return mLogLines;
}

void XeTestDriver::ScriptLine(const ScriptStep& step, int update)
{
    mLastScriptLine = step.line;
    mLastScriptText = step.text;
    // Lines without text are not traced; the update shown is the application's when there is one.
    if (!step.text.empty())
        Trace(FormatString("%d: ", mApp ? mApp->mUpdateCount.load() : update) + step.text);
}

void XeTestDriver::PostRecord(const platform::MessageRecord& record)
{
    // Records sent to the window are remembered so MessagesPolled can tell them from a person's;
    // without a window they go straight to WindowProc.
    if (mApp->mHWnd)
    {
        mApp->mHWnd->PostMessage(record);
        mPosted.push_back(record);
    }
    else
        mApp->WindowProc(record);
}

std::string XeTestDriver::ScriptPath(const std::string& file) const
{
    // A relative name is joined to the base directory.
    const std::string path = file[0] == '/' ? file : mBaseDir + "/" + file;
    const size_t slash = path.find_last_of('/');
    // The file's folders are made first; a slash at the very start names the root, which is
    // skipped.
    if (slash != std::string::npos && slash > 0)
        platform::MakeDirectories(path.substr(0, slash));
    return path;
}

bool XeTestDriver::SaveScreenshot(const std::string& file, std::string* error)
{
    const std::string path = ScriptPath(file);
    // The frame of the update that just ran, whatever "fast" skipped.
    mApp->DrawFrameNow();
    if (!mApp->SaveScreenImage(path, error))
        return false;
    Trace("saved " + path);
    return true;
}

namespace
{

// A channel of a display pixel at the top of a byte, the low bits 0: the
// rule the screen's own read-back follows, so both give the same words.
uint32_t ChannelByte(uint32_t pixel, uint32_t mask)
{
    // A channel the format lacks reads as 0.
    if (!mask)
        return 0;
    int shift = 0;
    // shift finds the mask's lowest set bit.
    while (!(mask & (1u << shift)))
        ++shift;
    int bits = 0;
    // bits counts the run of set bits above it.
    while (bits + shift < 32 && (mask & (1u << (shift + bits))))
        ++bits;
    // A channel wider than 8 bits keeps its top 8.
    if (bits > 8)
    {
        shift += bits - 8;
        bits = 8;
    }
    // With mask 0xF800, shift 11 and bits 5, a full channel 0x1F becomes 0xF8.
    return (((pixel & mask) >> shift) << (8 - bits)) & 0xFF;
}

} // namespace

bool XeTestDriver::SavePresentedFrame(const std::string& file, std::string* error)
{
    platform::PresentedFrame frame;
    if (!mApp->mDDInterface || !mApp->mDDInterface->mDD ||
        !mApp->mDDInterface->mDD->ReadPresentedFrame(frame))
    {
        *error = "no frame has been presented since the script started";
        return false;
    }
    ImageLib::Image image;
    if (!image.Allocate(frame.mWidth, frame.mHeight))
    {
        *error = "the frame cannot be copied";
        return false;
    }
    const platform::PixelFormat& f = frame.mFormat;
    // Each pixel is rebuilt with red in bits 16 to 23, green in 8 to 15, blue in 0 to 7 and the
    // top byte all ones.
    for (size_t i = 0; i < frame.mPixels.size(); ++i)
    {
        const uint32_t p = frame.mPixels[i];
        image.mBits[i] = 0xFF000000u | ChannelByte(p, f.mRedMask) << 16 |
                         ChannelByte(p, f.mGreenMask) << 8 | ChannelByte(p, f.mBlueMask);
    }
    const std::string path = ScriptPath(file);
    if (!ImageLib::WritePng(path, &image, error))
        return false;
    Trace("saved " + path);
    return true;
}

void XeTestDriver::Reseed(uint32_t seed)
{
    // Both random sources get the same seed.
    platform::SeedRand(seed);
    SeedRandom(seed);
}

void XeTestDriver::PresentEvery(int updates)
{
    // Zero or negative counts mean every update.
    mPresentEvery = std::max(updates, 1);
}

bool XeTestDriver::Check(const std::string& label, std::string* why)
{
    // Without a check hook every check passes, with a trace line saying so.
    if (!mOptions.mCheck)
    {
        Trace("check " + label + ": no check hook in this run, skipped");
        return true;
    }
    return mOptions.mCheck(label, why);
}

bool XeTestDriver::CoordinatorState(int* state)
{
    // An application that is no XeTestStateSource has no state, and the runner fails the wait.
    const auto* source = dynamic_cast<const XeTestStateSource*>(mApp);
    if (!source)
        return false;
    *state = source->CoordinatorState();
    return true;
}

bool XeTestDriver::LevelState(int* state)
{
    const auto* source = dynamic_cast<const XeTestStateSource*>(mApp);
    if (!source)
        return false;
    *state = source->LevelState();
    return true;
}

bool XeTestDriver::TakeLogLine(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mLogLock);
    // The search starts at the cursor and moves it past the match, so lines before the match are
    // passed over too.
    for (size_t i = mLogCursor; i < mLogLines.size(); ++i)
    {
        if (mLogLines[i].find(text) != std::string::npos)
        {
            mLogCursor = i + 1;
            return true;
        }
    }
    return false;
}

bool XeTestDriver::Loading()
{
    // Leaving loading resets the start, so the next loading gets a full allowance.
    if (!mApp || !mApp->mLoadingInProgress)
    {
        mLoadingSince = {};
        return false;
    }
    // Real time, not the driver's clock: how long the machine takes is the
    // point.
    const auto now = std::chrono::steady_clock::now();
    if (mLoadingSince == std::chrono::steady_clock::time_point{})
        mLoadingSince = now;
    // Loading counts only for the allowance in real time; after that its updates count against the
    // timeout again.
    return now - mLoadingSince < std::chrono::milliseconds(mOptions.mLoadingAllowanceMs);
}

ScriptHost::OwnWait XeTestDriver::RunOwnCommand(const ScriptStep& step)
{
    if (step.command == kFail3D.name)
    {
        // With no number nothing is set to fail.
        const long long kind = step.numbers.empty() ? 0 : step.numbers[0];
        if (kind == 1)
            platform::device3d_test::FailNextTargetCreation();
        else if (kind == 2)
            platform::device3d_test::FailNextSceneBegin();
        else if (kind == 3)
            platform::device3d_test::FailNextGeometry();
        return OwnWait();
    }
    // Other own commands go to the caller's hook, and without one they wait for nothing.
    return mOptions.mOwnCommand ? mOptions.mOwnCommand(step) : OwnWait();
}

void XeTestDriver::WaitEnded(const ScriptStep& step, int update)
{
    // Plain waits are not traced.
    if (step.action == ScriptAction::Wait)
        return;
    Trace(FormatString("%d: over: ", update) + step.text);
    // The next present is traced, showing when the awaited state reached the screen.
    mTraceNextPresent = true;
    if (mRecord)
    {
        std::fprintf(mRecord, "# %s ended at update %d\n", step.text.c_str(), update);
        std::fflush(mRecord);
    }
}

void XeTestDriver::ScriptFailed(const std::string& why)
{
    mFailed = true;
    mFailure = why;
    Trace("FAILED: " + why);
    // The failure also goes to stderr unless the trace already goes there.
    if (mOptions.mTraceOut != stderr)
        std::fprintf(stderr, "%sFAILED: %s\n", mOptions.mTracePrefix.c_str(), why.c_str());
    mApp->LogLine("Test driver: FAILED: " + why);
    // A failure closes the application unless it is already shutting down.
    if (!mApp->mShutdown)
        mApp->CloseApp();
}

void XeTestDriver::ScriptEnded()
{
    // While recording, the program keeps running after the script until it closes.
    if (mRecord)
    {
        Trace("script ended: recording until the program closes");
        return;
    }
    Trace("script ended: closing");
    if (!mApp->mShutdown)
        mApp->CloseApp();
}

void XeTestDriver::LogWritten(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mLogLock);
    // Only complete lines are stored; "a\nb" stores "a" and keeps "b" for the next write.
    mPartialLine += text;
    size_t start = 0;
    for (size_t end; (end = mPartialLine.find('\n', start)) != std::string::npos; start = end + 1)
    {
        std::string line = mPartialLine.substr(start, end - start);
        // A trailing carriage return is removed, so Windows line ends match the same texts.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        mLogLines.push_back(std::move(line));
    }
    mPartialLine.erase(0, start);
}

void XeTestDriver::AudioCall(const std::string& line)
{
    // Into the run log (and so to the waits and checks), and on the trace.
    mApp->LogLine(line);
    // The same line also goes to the trace, if there is one.
    Trace(line);
}

} // namespace FrameworkX
