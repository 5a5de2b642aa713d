#include "platform/clock.h"
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

TEST(AutoResetEvent, SignalBeforeWaitPersists)
{
    platform::AutoResetEvent ev;
    ev.Signal();
    EXPECT_TRUE(ev.WaitFor(0));
    // Auto reset: the one signal was consumed.
    EXPECT_FALSE(ev.WaitFor(0));
}

TEST(AutoResetEvent, OneSignalReleasesOneWaiter)
{
    platform::AutoResetEvent ev;
    std::atomic<int> released{0};
    platform::Thread a, b;
    a.Start([&] { if (ev.WaitFor(2000)) ++released; });
    b.Start([&] { if (ev.WaitFor(2000)) ++released; });
    ev.Signal();
    // Wait until one waiter got through, then give the other time to (wrongly) pass.
    for (int i = 0; i < 200 && released.load() == 0; ++i)
        platform::SleepMs(5);
    platform::SleepMs(50);
    EXPECT_EQ(released.load(), 1);
    ev.Signal();
    a.Join();
    b.Join();
    EXPECT_EQ(released.load(), 2);
}

// A waiter owns the event and destroys it once released, while the thread
// that signalled may still be inside Signal. The use after the free is
// reported by ThreadSanitizer (tools/test.sh --tsan) when Signal touches the
// event after letting its lock go.
TEST(AutoResetEvent, TheReleasedWaiterMayDestroyIt)
{
    for (int i = 0; i < 200; ++i)
    {
        auto* ev = new platform::AutoResetEvent;
        std::atomic<bool> waiting{false};
        platform::Thread owner;
        owner.Start(
            [&]
            {
                waiting = true;
                ev->Wait();
                delete ev;
            });
        while (!waiting)
            std::this_thread::yield();
        ev->Signal();
        owner.Join();
    }
}

TEST(Clock, ManualSourceReplacesTimeAndSleep)
{
    platform::ManualClock clock(5000);
    platform::SetClockSource(&clock);
    EXPECT_EQ(platform::TimeMs(), 5000u);
    platform::SleepMs(25);
    EXPECT_EQ(platform::TimeMs(), 5025u);
    platform::SetClockSource(nullptr);
    // The real clock never starts near zero.
    EXPECT_GT(platform::TimeMs(), 1000000u);
}

} // namespace
