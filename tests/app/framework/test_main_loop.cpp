// The main loop on a manual clock: update rate, catch-up cap, in-row limit,
// vertical-sync pacing and its detector, forced presents, deferred deletes
// across nested steps, closing from another thread, and the volume rules.

#include "app_harness.h"

#include "platform/audio_mixer.h"
#include "platform/screen_saver.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_music_interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace FrameworkX;
using xetest::ClockScope;
using xetest::ProbeWidget;
using xetest::TestApp;
using xetest::Tracked;

namespace
{

class MainLoop : public ::testing::Test
{
protected:
    MainLoop() : mProbe(&mClockScope.mClock) { mApp.mWidgetManager->AddChild(&mProbe); }
    ~MainLoop() override { gScreenSaverIdle = false; }

    platform::ManualClock& Clock() { return mClockScope.mClock; }

    // Steps the loop for ms of clock time.
    void RunFor(uint32_t ms)
    {
        const uint32_t start = Clock().TimeMs();
        long steps = 0;
        while (Clock().TimeMs() - start < ms)
        {
            ASSERT_TRUE(mApp.AdvanceStep(nullptr));
            ASSERT_LT(++steps, 5000000) << "the clock stopped moving";
        }
    }

    // Marks the loading thread's completion as handled (the in-row limit
    // applies from then on).
    void LoadingDone()
    {
        mApp.mLoadingThreadStarted = true;
        mApp.mLoadingThreadDone = true;
        mApp.mLoadingCompletionHandled = true;
    }

    ClockScope mClockScope;
    ProbeWidget mProbe;
    TestApp mApp;
};

struct RateCase
{
    int drawMs;
    int updateMs;
    bool loadingDone;
};

TEST_F(MainLoop, TimerModeRunsOneHundredUpdatesASecondWhateverTheDrawTime)
{
    const RateCase cases[] = {
        {0, 0, false}, {1, 0, true}, {45, 0, true}, {45, 0, false}, {20, 4, true},
    };
    for (const RateCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "draw " << c.drawMs << " ms, update " << c.updateMs
                                        << " ms, loading done " << c.loadingDone);
        ClockScope clock;
        ProbeWidget probe(&clock.mClock);
        probe.mDrawMs = c.drawMs;
        probe.mUpdateMs = c.updateMs;
        TestApp app;
        app.mWidgetManager->AddChild(&probe);
        if (c.loadingDone)
        {
            app.mLoadingThreadStarted = true;
            app.mLoadingThreadDone = true;
            app.mLoadingCompletionHandled = true;
        }
        const uint32_t start = clock.mClock.TimeMs();
        while (clock.mClock.TimeMs() - start < 10000)
            app.AdvanceStep(nullptr);
        EXPECT_NEAR(app.mUpdateCount, 1000, 2);
        EXPECT_EQ(probe.mUpdates, app.mUpdateCount);
        if (c.drawMs == 0)
        {
            EXPECT_GT(app.mSleepCount, 500) << "an idle loop sleeps instead of spinning";
        }
    }
}

struct StallCase
{
    double speed;
    bool loadingDone;
    int catchUpUpdates; // updates run before the loop sleeps again
    int inRowLimit;     // updates between two draws
};

TEST_F(MainLoop, AStallIsCaughtUpForAtMost200MsWithinTheInRowLimit)
{
    const StallCase cases[] = {
        {1.0, false, 20, 20}, // no limit before loading completes
        {1.0, true, 20, 10},
        {0.25, true, 5, 3}, // 40 ms updates
    };
    for (const StallCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "speed " << c.speed << ", loading done " << c.loadingDone);
        ClockScope clock;
        ProbeWidget probe(&clock.mClock);
        TestApp app;
        app.mWidgetManager->AddChild(&probe);
        app.mSpeed = c.speed;
        if (c.loadingDone)
        {
            app.mLoadingThreadStarted = true;
            app.mLoadingThreadDone = true;
            app.mLoadingCompletionHandled = true;
        }
        const uint32_t start = clock.mClock.TimeMs();
        while (clock.mClock.TimeMs() - start < 1000)
            app.AdvanceStep(nullptr);

        clock.mClock.AdvanceMs(5000);
        app.AccumulateUpdateTime();
        EXPECT_EQ(app.mUpdateTimeAccum, 200.0);

        int run = 0;
        int maxRun = 0;
        probe.mOnUpdate = [&] { maxRun = std::max(maxRun, ++run); };
        const int drawsBefore = probe.mDraws;
        int lastDraws = drawsBefore;
        const int updatesBefore = app.mUpdateCount;
        const int sleepsBefore = app.mSleepCount;
        while (app.mSleepCount == sleepsBefore)
        {
            app.AdvanceStep(nullptr);
            if (probe.mDraws != lastDraws)
            {
                lastDraws = probe.mDraws;
                run = 0;
            }
        }
        EXPECT_EQ(app.mUpdateCount - updatesBefore, c.catchUpUpdates);
        // The pass that decides to draw counts towards the limit.
        EXPECT_LE(maxRun, c.inRowLimit);
        EXPECT_GE(maxRun, c.inRowLimit - 1);
        probe.mOnUpdate = nullptr;
    }
}

TEST_F(MainLoop, VerticalSyncCarriesFractionalUpdatesPerFrame)
{
    for (bool windowed : {false, true})
    {
        SCOPED_TRACE(windowed ? "windowed: timer mode with the refresh period" : "full screen");
        ClockScope clock;
        ProbeWidget probe(&clock.mClock);
        TestApp app;
        app.mWidgetManager->AddChild(&probe);
        app.mVSyncUpdates = true;
        app.mRefreshRate = 60;
        app.mWindowedNow = windowed;
        // A full-screen present waits for the next vertical blank.
        uint64_t vblankUs = uint64_t(clock.mClock.TimeMs()) * 1000;
        if (!windowed)
            app.mOnPresent = [&]
            {
                const uint64_t nowUs = clock.mClock.PerfCounter() / 1000;
                while (vblankUs <= nowUs)
                    vblankUs += 16667;
                clock.mClock.AdvanceUs(vblankUs - nowUs);
            };
        const uint32_t start = clock.mClock.TimeMs();
        long steps = 0;
        while (clock.mClock.TimeMs() - start < 10000)
        {
            app.AdvanceStep(nullptr);
            ASSERT_LT(++steps, 2000000) << "the clock stopped moving";
        }
        EXPECT_NEAR(app.mUpdateCount, 1000, 4);
        ASSERT_FALSE(probe.mFractions.empty());
        EXPECT_FLOAT_EQ(probe.mFractions.front(), 1000.0f / 600.0f);
        EXPECT_NEAR(double(probe.mFractions.size()), 600, 4) << "one smooth update per frame";
        EXPECT_FALSE(app.mVSyncBroken);
        if (!windowed)
        {
            EXPECT_NEAR(app.mPresents, 600, 4);
        }
    }
}

TEST_F(MainLoop, PresentsThatDoNotWaitMarkVerticalSyncBrokenForGood)
{
    mApp.mVSyncUpdates = true;
    mApp.mRefreshRate = 60;
    mApp.mWindowedNow = false;
    mApp.mOnPresent = [&] { Clock().AdvanceMs(1); };
    // Three fast periods of 100 decision updates after the first (slow) one.
    RunFor(800);
    EXPECT_TRUE(mApp.mVSyncBroken);
    const int before = mApp.mUpdateCount;
    RunFor(5000);
    EXPECT_TRUE(mApp.mVSyncBroken);
    EXPECT_NEAR(mApp.mUpdateCount - before, 500, 3) << "the timer mode paces the updates";
}

TEST_F(MainLoop, ANothingToDrawPassSleepsOnlyForTimeStillOwed)
{
    struct Case
    {
        const char* name;
        double owedBefore; // ms of update time already owed
        int inRow;         // updates run in a row before this pass
        uint32_t sleptMs;
    };
    const Case cases[] = {
        {"the rest of the update period", 3, 0, 7},
        {"less than a millisecond: to the clock's next one", 9.5, 0, 1},
        {"the in-row limit with updates overdue: none", 50, 9, 0},
    };
    LoadingDone();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mApp.mStepState = 1;
        mApp.mHasPendingDraw = false;
        mApp.mUpdatesInRow = c.inRow;
        mApp.mUpdateTimeAccum = c.owedBefore;
        mApp.mLastAccumTime = Clock().TimeMs();
        const uint32_t start = Clock().TimeMs();
        const int sleeps = mApp.mSleepCount;
        EXPECT_TRUE(mApp.TickScheduler(true));
        EXPECT_EQ(mApp.mStepState, 3) << "drew rather than updated";
        EXPECT_EQ(Clock().TimeMs() - start, c.sleptMs);
        EXPECT_EQ(mApp.mSleepCount - sleeps, c.sleptMs ? 1 : 0);
    }
}

TEST_F(MainLoop, AFrameIsPresentedEverySecondEvenWhenNothingChanges)
{
    mProbe.mDirtyEachUpdate = false;
    RunFor(500);
    const int presents = mApp.mPresents;
    RunFor(10000);
    EXPECT_NEAR(mApp.mPresents - presents, 10, 1);

    // A cursor change is shown at once.
    const int before = mApp.mPresents;
    mApp.mCursorChanged = true;
    RunFor(20);
    EXPECT_EQ(mApp.mPresents, before + 1);
    EXPECT_FALSE(mApp.mCursorChanged);
}

TEST_F(MainLoop, WhileLoadingPresentsAreSpacedAndTheMainThreadYields)
{
    mApp.mLoadingThreadStarted = true;
    mApp.mLoadingInProgress = true;
    mProbe.mDrawMs = 5;
    std::vector<uint32_t> times;
    mApp.mOnPresent = [&] { times.push_back(Clock().TimeMs()); };
    RunFor(5000);
    // Each present is due (frame time, at least 15 ms) + 35 ms after the
    // previous one was due.
    ASSERT_GT(times.size(), 10u);
    EXPECT_LE(times.size(), 5000u / 50 + 1);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 40u) << "present " << i;
    // Updates may run without limit in a row: the game time still holds.
    EXPECT_NEAR(mApp.mUpdateCount, 500, 25);
}

TEST_F(MainLoop, DeferredDeletesWaitForTheirOwnNestingLevel)
{
    bool outerDeleted = false;
    bool innerDeleted = false;
    bool innerGoneBeforeReturn = false;
    bool outerAliveAfterNested = false;
    int depth = 0;
    mProbe.mOnUpdate = [&]
    {
        if (depth == 0 && !outerDeleted && !innerDeleted && mApp.mDeferredDeletes.empty() &&
            mProbe.mUpdates == 3)
        {
            // A modal loop: hand one widget over, then run nested steps.
            mApp.DeferWidgetDelete(new Tracked(&outerDeleted));
            ++depth;
            for (int i = 0; i < 40; ++i)
                mApp.AdvanceStep(nullptr);
            --depth;
            innerGoneBeforeReturn = innerDeleted;
            outerAliveAfterNested = !outerDeleted;
        }
        else if (depth == 1 && !innerDeleted && mApp.mDeferredDeletes.size() == 1)
            mApp.DeferWidgetDelete(new Tracked(&innerDeleted));
    };
    RunFor(200);
    EXPECT_TRUE(innerGoneBeforeReturn) << "handed over inside the nested loop";
    EXPECT_TRUE(outerAliveAfterNested) << "handed over before the nested loop";
    EXPECT_TRUE(outerDeleted);
    EXPECT_TRUE(mApp.mDeferredDeletes.empty());

    // A widget handed over twice is deleted once.
    bool twice = false;
    Tracked* w = new Tracked(&twice);
    mApp.DeferWidgetDelete(w);
    mApp.DeferWidgetDelete(w);
    mApp.ProcessDeferredDeletes();
    EXPECT_TRUE(twice);
    EXPECT_TRUE(mApp.mDeferredDeletes.empty());
}

TEST(ScreenSaver, TheDecisionsFollowTheLoadingStateTheModeAndTheDesktop)
{
    struct AllowCase
    {
        bool loaded, windowed, screenSaver, monitorPower;
    };
    const AllowCase allowCases[] = {
        {false, true, false, false},
        {false, false, false, false},
        {true, true, true, true},
        {true, false, false, true},
    };
    for (const AllowCase& c : allowCases)
    {
        const PowerSavingAllowed a = AllowedPowerSaving(c.loaded, c.windowed);
        EXPECT_EQ(a.mScreenSaver, c.screenSaver) << c.loaded << c.windowed;
        EXPECT_EQ(a.mMonitorPower, c.monitorPower) << c.loaded << c.windowed;
    }

    EXPECT_EQ(ScreenSaverIdleTimeoutMs(600), 598000u);
    EXPECT_EQ(ScreenSaverIdleTimeoutMs(3), 1000u);
    EXPECT_EQ(ScreenSaverIdleTimeoutMs(0), 1000u);

    struct IdleCase
    {
        const char* name;
        bool idle, active;
        uint32_t idleMs;
        bool running;
        bool idleAfter, redraw;
    };
    const uint32_t timeout = 58000;
    const IdleCase idleCases[] = {
        {"screen saver off: never idle", true, false, 90000, true, false, false},
        {"recent input", false, true, 1000, false, false, false},
        {"idle just as long as the time-out", false, true, timeout, false, false, false},
        {"idle past the time-out", false, true, timeout + 1, false, true, false},
        {"input while the screen saver shows", true, true, 10, true, true, false},
        {"input after it ended: a full redraw", true, true, 10, false, false, true},
        {"still no input", true, true, timeout, false, true, false},
    };
    for (const IdleCase& c : idleCases)
    {
        SCOPED_TRACE(c.name);
        const ScreenSaverIdleStep step =
            DecideScreenSaverIdle(c.idle, c.active, timeout, c.idleMs, c.running);
        EXPECT_EQ(step.mIdle, c.idleAfter);
        EXPECT_EQ(step.mRedraw, c.redraw);
    }
}

TEST_F(MainLoop, BehindTheScreenSaverTheGameStandsStillUntilInput)
{
    struct Reset
    {
        ~Reset() { platform::screen_saver_test::Reset(); }
    } reset;
    // Ten minutes on the desktop; input 1 s ago.
    platform::screen_saver_test::Override(true, 600, 1000, false);
    mProbe.mDirtyEachUpdate = false;
    RunFor(1500);
    EXPECT_FALSE(platform::IsScreenSaverAllowed()) << "not while loading";
    LoadingDone();
    RunFor(1500);
    EXPECT_TRUE(platform::IsScreenSaverAllowed());
    EXPECT_FALSE(gScreenSaverIdle);

    // No input for 9 minutes 58 s and more: nothing runs and nothing shows.
    platform::screen_saver_test::Override(true, 600, 598001, false);
    RunFor(1100);
    ASSERT_TRUE(gScreenSaverIdle);
    const int updates = mApp.mUpdateCount;
    const int presents = mApp.mPresents;
    const int draws = mProbe.mDraws;
    RunFor(5000);
    EXPECT_EQ(mApp.mUpdateCount, updates);
    EXPECT_EQ(mApp.mPresents, presents);
    EXPECT_GT(mApp.mSleepCount, 100) << "it waits rather than spins";

    // Input while the screen saver still shows changes nothing; once it is
    // gone the game goes on, drawn afresh.
    platform::screen_saver_test::Override(true, 600, 5, true);
    RunFor(1100);
    EXPECT_TRUE(gScreenSaverIdle);
    platform::screen_saver_test::Override(true, 600, 5, false);
    RunFor(1100);
    EXPECT_FALSE(gScreenSaverIdle);
    EXPECT_GT(mApp.mUpdateCount, updates);
    EXPECT_GT(mProbe.mDraws, draws);
    EXPECT_GT(mApp.mPresents, presents);

    // Full screen: the desktop's screen saver is kept off and the game runs.
    mApp.mWindowedNow = false;
    platform::screen_saver_test::Override(true, 600, 598001, false);
    RunFor(1100);
    EXPECT_FALSE(platform::IsScreenSaverAllowed());
    EXPECT_FALSE(gScreenSaverIdle);
}

TEST_F(MainLoop, RefusedUpdatesStillLetMessagesThrough)
{
    RunFor(100);
    gScreenSaverIdle = true;
    const int updates = mApp.mUpdateCount;
    RunFor(100);
    EXPECT_EQ(mApp.mUpdateCount, updates);
    mApp.mWidgetManager->SetFocusWidget(&mProbe);
    mApp.WindowProc({platform::WM_KEYDOWN, 'A', 1});
    RunFor(100);
    ASSERT_EQ(mProbe.mLog.size(), 1u);
    EXPECT_EQ(mProbe.mLog[0], "down 65");
    gScreenSaverIdle = false;
    RunFor(100);
    EXPECT_GT(mApp.mUpdateCount, updates);
}

TEST_F(MainLoop, ACloseFromAnotherThreadIsCarriedOutByTheLoop)
{
    std::thread other([&] { mApp.CloseApp(); });
    other.join();
    EXPECT_TRUE(mApp.mCloseRequested);
    EXPECT_FALSE(mApp.mShutdown);
    mApp.RunMainLoop();
    EXPECT_TRUE(mApp.mShutdown);
    EXPECT_FALSE(mApp.AdvanceStep(nullptr)) << "nested loops end too";
    mApp.CloseApp();
    EXPECT_TRUE(mApp.mShutdown);
}

// What the loading thread below saw; kept outside the application, which
// may be gone by the time it is read.
std::atomic<int> gLoaderWorking{0};
std::atomic<int> gLoaderSawManagers{0};
std::atomic<int> gLoaderReturnedOnShutdown{0};

// A loading thread that waits to be released, then works for a while with
// the application's managers. It touches nothing of its own class.
class LoadingApp : public TestApp
{
public:
    LoadingApp()
    {
        mAutoStartLoadingThread = true;
        gLoaderWorking = 0;
        gLoaderSawManagers = 0;
        gLoaderReturnedOnShutdown = 0;
    }
    void LoadingThreadProc() override
    {
        mLoadingEvent.Wait();
        if (mShutdown)
        {
            gLoaderReturnedOnShutdown = 1;
            return;
        }
        gLoaderWorking = 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gLoaderSawManagers = mResourceManager != nullptr && mWidgetManager != nullptr;
    }
};

TEST_F(MainLoop, ACloseBeforeTheLoaderIsReleasedStillEndsTheRun)
{
    LoadingApp app;
    app.mCloseRequested = true; // a failed start-up step asks for the close
    app.Run();
    EXPECT_TRUE(app.mShutdown);
    EXPECT_TRUE(app.mLoadingThreadDone);
    EXPECT_EQ(gLoaderReturnedOnShutdown, 1);
}

TEST_F(MainLoop, TeardownWaitsForALoaderStillAtWork)
{
    {
        LoadingApp app;
        app.RestartLoadingThread();
        app.mLoadingEvent.Set();
        while (!gLoaderWorking)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(gLoaderSawManagers, 1) << "the managers outlived the loading thread";
}

TEST_F(MainLoop, AFailureReportedByAnotherThreadIsShownBeforeTheClose)
{
    testing::internal::CaptureStderr();
    std::thread loader(
        [&]
        {
            mApp.ShowErrorPopup("Failed to load MV_IMG_ROOM");
            mApp.CloseApp();
        });
    loader.join();
    EXPECT_FALSE(mApp.mShutdown);
    mApp.RunMainLoop();
    EXPECT_TRUE(mApp.mShutdown);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("FATAL ERROR: Failed to load MV_IMG_ROOM"), std::string::npos) << err;
}

TEST_F(MainLoop, SingleSteppingRunsOneUpdateAndOneDrawPerRequest)
{
    RunFor(100);
    mApp.mSingleStepMode = 1;
    const int updates = mApp.mUpdateCount;
    RunFor(1000);
    EXPECT_EQ(mApp.mUpdateCount, updates + 1);
    mApp.mSingleStepMode = 1;
    RunFor(100);
    EXPECT_EQ(mApp.mUpdateCount, updates + 2);
    mApp.mSingleStepMode = 0;
    mApp.ResetUpdateClock();
    RunFor(1000);
    EXPECT_NEAR(mApp.mUpdateCount, updates + 102, 2);
}

// --- Volumes and muting ----------------------------------------------------------

class FakeMusic : public MusicInterface
{
public:
    void SetMasterVolume(double volume) override { mVolume = volume; }
    double mVolume = -1;
};

TEST_F(MainLoop, MutingCountsRequestsAndAutomaticOnesNeverEatTheUsers)
{
    auto music = std::make_unique<FakeMusic>();
    FakeMusic* m = music.get();
    mApp.mMusicInterface = std::move(music);
    mApp.SetMusicLevel(0.5);
    EXPECT_EQ(m->mVolume, 0.5);

    mApp.Silence(true);
    mApp.Silence(true);
    mApp.Unsilence(true);
    EXPECT_TRUE(mApp.IsSilenced());
    mApp.SetMusicLevel(0.7);
    EXPECT_EQ(m->mVolume, 0.0) << "silenced";
    mApp.Unsilence(true);
    EXPECT_FALSE(mApp.IsSilenced());
    EXPECT_EQ(m->mVolume, 0.7);

    // An automatic unsilence with no automatic mute outstanding leaves the
    // player's own mute alone.
    mApp.Silence(false);
    mApp.Unsilence(true);
    EXPECT_TRUE(mApp.IsSilenced());
    EXPECT_EQ(mApp.mAutoMuteCount, 0);
    mApp.Unsilence(false);
    EXPECT_FALSE(mApp.IsSilenced());
    mApp.Unsilence(false);
    EXPECT_EQ(mApp.mMuteCount, 0);

    // Levels past 1 are kept but reach the back end clamped.
    mApp.SetMusicLevel(1.5);
    EXPECT_EQ(mApp.GetMusicLevel(), 1.5);
    EXPECT_EQ(m->mVolume, 1.0);
}

TEST_F(MainLoop, TheEffectsLevelFollowsTheMuteAndTheSystemVolumeOnlyStoresIt)
{
    mApp.mSoundManager = std::make_unique<DSoundManager>(false);
    DSoundManager& sound = *mApp.mSoundManager;
    mApp.SetEffectsLevel(0.4);
    EXPECT_EQ(sound.GetAppVolume(), 0.4);
    mApp.Silence(false);
    EXPECT_EQ(sound.GetAppVolume(), 0.0);
    mApp.SetEffectsLevel(0.3);
    EXPECT_EQ(sound.GetAppVolume(), 0.0) << "silenced";
    EXPECT_EQ(mApp.GetEffectsLevel(), 0.3);
    mApp.Unsilence(false);
    EXPECT_EQ(sound.GetAppVolume(), 0.3);

    // The system volume is stored as the effects level without reaching the
    // application volume.
    mApp.SetSystemVolume(0.2);
    EXPECT_EQ(mApp.GetEffectsLevel(), 0.2);
    EXPECT_EQ(sound.GetAppVolume(), 0.3);
    EXPECT_NEAR(mApp.GetSystemVolume(), 0.2, 1e-4);
}

TEST_F(MainLoop, LevelsOutOfRangeAreKeptButPlayedClamped)
{
    // As a damaged settings file or the options panel may leave them.
    struct Case
    {
        double level;
        double played;
    };
    const Case cases[] = {{1.5, 1.0}, {-0.25, 0.0}, {0.6, 0.6}};
    auto music = std::make_unique<FakeMusic>();
    FakeMusic* m = music.get();
    mApp.mMusicInterface = std::move(music);
    mApp.mSoundManager = std::make_unique<DSoundManager>(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        mApp.SetMusicLevel(c.level);
        mApp.SetEffectsLevel(c.level);
        EXPECT_EQ(mApp.GetMusicLevel(), c.level);
        EXPECT_EQ(mApp.GetEffectsLevel(), c.level);
        EXPECT_EQ(m->mVolume, c.played);
        EXPECT_EQ(mApp.mSoundManager->GetAppVolume(), c.played);
    }
}

// A mono 16-bit 44100 Hz WAV file of the given samples.
std::string MonoWav(const std::vector<int16_t>& samples)
{
    auto le = [](uint32_t v, int bytes)
    {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out.push_back(char((v >> (8 * i)) & 0xFF));
        return out;
    };
    std::string data;
    for (int16_t v : samples)
        data += le(uint16_t(v), 2);
    std::string body = "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(44100, 4) + le(88200, 4) +
                       le(2, 2) + le(16, 2) + "data" + le(uint32_t(data.size()), 4) + data;
    return "RIFF" + le(uint32_t(body.size()), 4) + body;
}

// A sound played through the application is a new instance played once at
// the given pan (on top of the sound's own), which hands its slot back when
// it has finished; what is heard is what the mixer mixes.
TEST_F(MainLoop, PlayingASoundUsesOneSelfReleasingInstanceAtItsPan)
{
    constexpr int kFrames = 441;
    xetest::TempDir dir;
    ASSERT_TRUE(
        xetest::WriteFileBytes(dir / "dc.wav", MonoWav(std::vector<int16_t>(kFrames, 16384))));
    platform::AudioMixer mixer(44100);
    mApp.mSoundManager = std::make_unique<DSoundManager>(mixer);
    DSoundManager& sound = *mApp.mSoundManager;
    ASSERT_TRUE(sound.LoadSoundAt(7, dir / "dc")) << sound.LastLoadError();
    std::vector<int16_t> out;
    auto mix = [&](int frames)
    {
        out.assign(size_t(frames) * 2, 0);
        mixer.Mix(out.data(), frames);
    };

    mApp.PlaySoundById(7);
    EXPECT_EQ(mixer.PlayingCount(), 1);
    mix(64);
    EXPECT_EQ(out[0], 16384);
    EXPECT_EQ(out[1], 16384);
    mix(kFrames); // once, not looping: it ends with its data
    EXPECT_EQ(mixer.PlayingCount(), 0);

    // -3000 on a sound whose own pan is 2000 cuts the right side by 10 dB.
    ASSERT_TRUE(sound.SetSoundBasePan(7, 2000));
    mApp.PlaySoundPanned(7, -3000);
    mix(64);
    EXPECT_EQ(out[0], 16384);
    EXPECT_NEAR(out[1], 16384 * platform::AttenuationToGain(-1000), 2);
    mix(kFrames);

    // 48 plays take every instance slot; once they have finished, each slot
    // is free again without anyone discarding them.
    for (int i = 0; i < DSoundManager::MAX_CHANNELS; ++i)
        mApp.PlaySoundById(7);
    EXPECT_EQ(mixer.PlayingCount(), DSoundManager::MAX_CHANNELS);
    EXPECT_EQ(sound.CreateInstance(7), nullptr) << "every slot holds a playing sound";
    mix(kFrames + 1);
    EXPECT_EQ(mixer.PlayingCount(), 0);
    for (int i = 0; i < DSoundManager::MAX_CHANNELS; ++i)
        ASSERT_NE(sound.CreateInstance(7), nullptr) << "slot " << i;

    // Unknown and unloaded sounds play nothing.
    sound.ReleaseAllInstances();
    for (int id : {-1, 5, 100000})
    {
        mApp.PlaySoundById(id);
        mApp.PlaySoundPanned(id, 300);
    }
    EXPECT_EQ(mixer.PlayingCount(), 0);
    mApp.mSoundManager.reset();
}

// A missing music module ends the program after the error box, which the
// application shows through the system dialogs (written to standard error
// where no one could answer it).
TEST_F(MainLoop, AMissingMusicModuleShowsTheErrorBoxBeforeTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    xetest::TempDir empty;
    EXPECT_EXIT(
        {
            setenv("XE_NONINTERACTIVE", "1", 1);
            NewMusicInterface(true, false, nullptr, empty.Path());
        },
        testing::ExitedWithCode(1),
        "\\[message box\\] Error: Can't find libxemusic\\.so\\. \\[OK\\]");
}

TEST_F(MainLoop, MinimisingSilencesTwiceAndRestoringUndoesBoth)
{
    auto music = std::make_unique<FakeMusic>();
    FakeMusic* m = music.get();
    mApp.mMusicInterface = std::move(music);
    mApp.SetMusicLevel(0.6);
    mApp.Deliver({{platform::WM_SIZE, platform::SIZE_MINIMIZED, 0}});
    EXPECT_EQ(mApp.mMuteCount, 2);
    EXPECT_EQ(m->mVolume, 0.0);
    mApp.Deliver({{platform::WM_SIZE, platform::SIZE_RESTORED, 0}});
    EXPECT_EQ(mApp.mMuteCount, 0);
    EXPECT_EQ(mApp.mAutoMuteCount, 0);
    EXPECT_EQ(m->mVolume, 0.6);
    EXPECT_TRUE(mProbe.mDirty) << "restoring redraws everything";
}

} // namespace
