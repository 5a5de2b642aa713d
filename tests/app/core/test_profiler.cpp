/*
 * Tests the profiler and its scopes against a manual clock installed by the fixture. A scope
 * records a sample when it is destroyed, but only if the same run was live both when it opened and
 * when it closed. Samples() gives per-name count, total, min and max in milliseconds. Stop keeps
 * those figures and Start clears them. WriteReport writes them to a log, ordered by total.
 */
#include "app/core/xe_log.h"
#include "app/core/xe_profiler.h"
#include "platform/clock.h"

#include "../../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

class Profiler : public testing::Test
{
protected:
    // The profiler is global state, so the destructor stops it; otherwise a run would carry into
    // the next test.
    Profiler() { platform::SetClockSource(&mClock); }
    ~Profiler() override
    {
        XeProfiler::Stop();
        platform::SetClockSource(nullptr);
    }

    platform::ManualClock mClock;
};

struct Expected
{
    const char* mName;
    uint64_t mCount;
    // All three are milliseconds.
    double mTotal, mMin, mMax;
};

TEST_F(Profiler, ScopesRecordOnlyWhileRunningAtBothEnds)
{
    using Steps = std::function<void(platform::ManualClock&)>;
    struct Case
    {
        const char* mWhat;
        Steps mRun;
        std::vector<Expected> mExpect;
    };
    // Each case runs from a stopped profiler. Its scopes all close when the lambda returns, so
    // Samples is read after every scope has ended.
    const Case cases[] = {
        {"off: nothing",
         [](platform::ManualClock& clock) {
             XeProfileScope scope("Update");
             clock.AdvanceMs(3);
         },
         {}},
        {"on: one name summed over its samples",
         [](platform::ManualClock& clock) {
             XeProfiler::Start();
             for (uint32_t ms : {3u, 5u, 1u})
             {
                 // Three samples of 3, 5 and 1 ms: count 3, total 9, min 1, max 5.
                 XeProfileScope scope(std::string("Update"));
                 clock.AdvanceMs(ms);
             }
         },
         {{"Update", 3, 9, 1, 5}}},
        {"nested scopes each count their own time, the outer one including the inner",
         [](platform::ManualClock& clock) {
             XeProfiler::Start();
             // Trace: Frame opens, 1 ms, then two rounds of Draw 4 + 2 = 6 with Blit 2 inside it.
             // The inner Frame takes 1 ms and closes first. The outer Frame closes last at 1 + 12
             // + 1 = 14, so Frame totals 15, min 1, max 14. Names come out Frame, Draw, Blit here
             // although Blit closes first.
             XeProfileScope outer("Frame");
             clock.AdvanceMs(1);
             for (int i = 0; i < 2; ++i)
             {
                 XeProfileScope inner("Draw");
                 clock.AdvanceMs(4);
                 XeProfileScope innermost("Blit");
                 clock.AdvanceMs(2);
             }
             // The same name nested in itself: two samples, both timed.
             XeProfileScope again("Frame");
             clock.AdvanceMs(1);
         },
         {{"Frame", 2, 15, 1, 14}, {"Draw", 2, 12, 6, 6}, {"Blit", 2, 4, 2, 2}}},
        {"stopped before the scope ends: nothing",
         [](platform::ManualClock& clock) {
             XeProfiler::Start();
             XeProfileScope scope("Update");
             clock.AdvanceMs(2);
             // Stopping while the scope is open drops its sample.
             XeProfiler::Stop();
         },
         {}},
        {"started while the scope was open: nothing",
         [](platform::ManualClock& clock) {
             XeProfileScope scope("Update");
             // The scope opened before the run began, so it is not counted.
             XeProfiler::Start();
             clock.AdvanceMs(2);
         },
         {}},
        {"restarted while the scope was open: the new run does not count it",
         [](platform::ManualClock& clock) {
             XeProfiler::Start();
             {
                 XeProfileScope earlier("Load");
                 clock.AdvanceMs(7);
             }
             XeProfileScope scope("Update");
             XeProfiler::Stop();
             // The restart clears the finished "Load" sample, and "Update", opened in the earlier
             // run, does not count in the new one.
             XeProfiler::Start();
             clock.AdvanceMs(2);
         },
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // Stopped first so the "off" case really runs with the profiler off.
        XeProfiler::Stop();
        c.mRun(mClock);
        std::vector<XeProfiler::Stats> samples = XeProfiler::Samples();
        ASSERT_EQ(samples.size(), c.mExpect.size());
        for (size_t i = 0; i < samples.size(); ++i)
        {
            EXPECT_EQ(samples[i].mName, c.mExpect[i].mName);
            EXPECT_EQ(samples[i].mCount, c.mExpect[i].mCount);
            EXPECT_DOUBLE_EQ(samples[i].mTotal, c.mExpect[i].mTotal);
            EXPECT_DOUBLE_EQ(samples[i].mMin, c.mExpect[i].mMin);
            EXPECT_DOUBLE_EQ(samples[i].mMax, c.mExpect[i].mMax);
        }
    }
}

TEST_F(Profiler, StopKeepsTheFiguresAndStartClearsThem)
{
    XeProfiler::Start();
    {
        XeProfileScope scope("Draw");
        mClock.AdvanceMs(4);
    }
    XeProfiler::Stop();
    EXPECT_FALSE(XeProfiler::IsRunning());
    ASSERT_EQ(XeProfiler::Samples().size(), 1u);
    EXPECT_DOUBLE_EQ(XeProfiler::Samples()[0].mTotal, 4);
    XeProfiler::Start();
    EXPECT_TRUE(XeProfiler::IsRunning());
    // Start clears the figures that Stop kept.
    EXPECT_TRUE(XeProfiler::Samples().empty());
}

TEST_F(Profiler, ReportWritesOneLinePerNameLongestFirst)
{
    xetest::TempDir tmp;
    std::string path = tmp / "log.txt";
    {
        // The log lives in this block and is closed before the file is read.
        XeLog log(path, true, false);
        XeProfiler::Start();
        // These 2 ms are outside any scope but still count as profiled: 2 + 1 + 3 + 6.5 = 12.5.
        // The 100 ms after Stop do not count.
        mClock.AdvanceMs(2);
        for (uint32_t ms : {1u, 3u})
        {
            XeProfileScope scope("Draw");
            mClock.AdvanceMs(ms);
        }
        {
            XeProfileScope scope("Update");
            mClock.AdvanceUs(6500);
        }
        XeProfiler::Stop();
        mClock.AdvanceMs(100);
        // Update's total of 6.5 comes before Draw's 4.0. The mean is total divided by count: 4 / 2
        // = 2.
        XeProfiler::WriteReport(log);
    }
    EXPECT_EQ(xetest::ReadFileBytes(path),
              "Profiler report: 12.500 ms profiled\n"
              "  Update: count 1, total 6.500 ms, min 6.500 ms, max 6.500 ms, mean 6.500 ms\n"
              "  Draw: count 2, total 4.000 ms, min 1.000 ms, max 3.000 ms, mean 2.000 ms\n");
}

} // namespace
