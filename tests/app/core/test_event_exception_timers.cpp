/*
 * Tests the exception type, the auto-reset event, the high-resolution timer and the CPU tick
 * measurement. The exception's what() gives only a fixed text, while its wide message is reached
 * through the derived type. The timer and the tick measurement read the clock source installed
 * with platform::SetClockSource. Each test that installs a ManualClock or a subclass removes it
 * again with nullptr before the clock object goes away.
 */
#include "app/core/xe_event.h"
#include "app/core/xe_exception.h"
#include "app/core/xe_perf_timer.h"
#include "platform/clock.h"
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

using namespace FrameworkX;

namespace
{

TEST(XeExceptionTest, HandlersSeeTheFixedTextOnly)
{
    try
    {
        throw XeException(L"XeXmlData :: write(): caf\u00E9");
    }
    catch (const std::exception& e)
    {
        // what() gives the fixed text, not the message, so a handler that only knows
        // std::exception never prints the message.
        EXPECT_STREQ(e.what(), "Xe Run Time Error");
        const XeException* xe = dynamic_cast<const XeException*>(&e);
        ASSERT_NE(xe, nullptr);
        // A copy must carry the message: Message() returns the wide text and MessageUtf8() returns
        // its UTF-8 bytes.
        XeException copy(*xe);
        EXPECT_EQ(copy.Message(), L"XeXmlData :: write(): caf\u00E9");
        EXPECT_EQ(copy.MessageUtf8(), "XeXmlData :: write(): caf\xC3\xA9");
    }
    // A message that is not valid text still makes the exception, not another one.
    XeException odd(std::wstring(L"x") + wchar_t(0xD800));
    // A lone surrogate is not valid text. MessageUtf8 puts the Unicode replacement sequence in its
    // place instead of throwing, unlike XeWideToUtf8 in the log tests.
    EXPECT_EQ(odd.MessageUtf8(), "x\xEF\xBF\xBD");
}

TEST(XeEventTest, SignalBeforeWaitIsKept)
{
    XeEvent event;
    // WaitFor(0) only polls, so with no signal it returns false at once.
    EXPECT_FALSE(event.WaitFor(0));
    event.Set();
    EXPECT_TRUE(event.WaitFor(0));
    // A successful wait uses up the signal.
    EXPECT_FALSE(event.WaitFor(0)); // auto reset
    event.Set();
    // A Set with no waiter is kept until the next wait, so this Wait does not block.
    event.Wait(); // returns at once
}

TEST(XeEventTest, OneSignalReleasesOneWaiter)
{
    XeEvent event;
    std::atomic<int> released{0};
    auto waiter = [&]
    {
        if (event.WaitFor(5000))
            ++released;
    };
    std::thread a(waiter);
    std::thread b(waiter);
    // Set may come before either thread reaches WaitFor; the kept signal must still release
    // exactly one of them.
    event.Set();
    // Polls for up to 400 × 5 ms = 2 s for the first release.
    for (int i = 0; i < 400 && released.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Give a wrongly released second waiter the time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(released.load(), 1);
    // The second Set frees the other waiter well inside its 5000 ms limit, so both joins finish
    // and the count reaches 2.
    event.Set();
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 2);
}

class ManualClockTest : public testing::Test
{
protected:
    // TearDown removes the clock so no later test reads a fixture member that no longer exists.
    void SetUp() override { platform::SetClockSource(&mClock); }
    void TearDown() override { platform::SetClockSource(nullptr); }
    platform::ManualClock mClock;
};

TEST_F(ManualClockTest, StoppedTimerIsStable)
{
    HiResTimer timer;
    EXPECT_EQ(timer.Elapsed(), 0.0);
    timer.Start();
    mClock.AdvanceUs(250500);
    // Elapsed is in milliseconds: an advance of 250500 µs reads as 250.5.
    EXPECT_DOUBLE_EQ(timer.Elapsed(), 250.5);
    timer.Stop();
    mClock.AdvanceMs(1000);
    EXPECT_DOUBLE_EQ(timer.Elapsed(), 250.5);
    timer.Stop(); // not running: nothing changes
    EXPECT_DOUBLE_EQ(timer.Elapsed(), 250.5);
    timer.Start();
    mClock.AdvanceMs(10);
    // Start begins again from zero rather than adding on: 10 ms, not 260.5.
    EXPECT_DOUBLE_EQ(timer.Elapsed(), 10.0);
}

// A counter that moves one millisecond on every read, or none at all.
struct SteppingClock : platform::ManualClock
{
    uint64_t frequency = 1000000000ull;
    // Each counter read first moves the clock by 1 ms, so a measurement between two reads sees
    // time pass without any real waiting.
    uint64_t PerfCounter() override
    {
        AdvanceMs(1);
        return ManualClock::PerfCounter();
    }
    uint64_t PerfFrequency() override { return frequency; }
};

TEST(CpuTicks, MeasurementRestoresPriorityOnEveryPath)
{
    SteppingClock clock;
    platform::SetClockSource(&clock);
    // A non-default priority lets the test tell whether the measurement put back the priority it
    // found.
    platform::SetCurrentThreadPriority(platform::ThreadPriority::BelowNormal);

    EXPECT_GT(MeasureCpuTicksPerSecond(), 0);
    EXPECT_EQ(platform::GetCurrentThreadPriority(), platform::ThreadPriority::BelowNormal);

    clock.frequency = 0; // no performance counter
    // With a zero frequency the measurement gives up and returns 0, and it must restore the
    // priority on that path too.
    EXPECT_EQ(MeasureCpuTicksPerSecond(), 0);
    EXPECT_EQ(platform::GetCurrentThreadPriority(), platform::ThreadPriority::BelowNormal);

    platform::SetClockSource(nullptr);
    // Not a fixture, so this test puts back the clock and the priority itself.
    platform::SetCurrentThreadPriority(platform::ThreadPriority::Normal);
}

TEST(CpuTicks, ProfilerRunReportsTwoDecimals)
{
    EXPECT_FALSE(TickProfiler::IsRunning());
    TickProfiler::Begin();
    EXPECT_TRUE(TickProfiler::IsRunning());
    TickProfiler::End();
    EXPECT_FALSE(TickProfiler::IsRunning());
    EXPECT_GT(CpuTicksPerSecond(), 1);
    std::string report = TickProfiler::Report();
    std::smatch m;
    // The report must be exactly one line, with the total printed to two decimals.
    ASSERT_TRUE(std::regex_match(report, m, std::regex("Total Time: (\\d+\\.\\d\\d)\n"))) << report;
    // An empty run: nowhere near the 10 ms that the first End spends measuring.
    EXPECT_LT(std::stod(m[1]), 5.0);
}

} // namespace
