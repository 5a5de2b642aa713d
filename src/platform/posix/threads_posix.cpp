#include "platform/threads.h"

#include "platform/crash.h"

#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <sys/syscall.h>

namespace platform
{

namespace
{
thread_local ThreadPriority tPriority = ThreadPriority::Normal;

int NiceFor(ThreadPriority p)
{
    switch (p)
    {
    case ThreadPriority::Lowest: return 10;
    case ThreadPriority::BelowNormal: return 5;
    case ThreadPriority::Normal: return 0;
    case ThreadPriority::AboveNormal: return -5;
    case ThreadPriority::Highest: return -10;
    }
    return 0;
}
} // namespace

void SetCurrentThreadPriority(ThreadPriority priority)
{
    tPriority = priority;
    // Per-thread nice value on Linux; fails harmlessly without privileges.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), NiceFor(priority));
}

ThreadPriority GetCurrentThreadPriority() { return tPriority; }

void Thread::Start(std::function<void()> body)
{
    Join();
    mThread = std::thread(
        [body = std::move(body)]
        {
            // The crash handler needs a stack of its own when this one overflows.
            CrashThreadStack crashStack;
            body();
        });
}

void Thread::Join()
{
    if (mThread.joinable())
        mThread.join();
}

void AutoResetEvent::Signal()
{
    // Notified under the lock: the waiter it releases may destroy the event
    // as soon as it returns, which it cannot do before the lock is let go.
    std::lock_guard<std::mutex> lock(mMutex);
    mSignalled = true;
    mCond.notify_one();
}

void AutoResetEvent::Wait()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mCond.wait(lock, [this] { return mSignalled; });
    mSignalled = false;
}

bool AutoResetEvent::WaitFor(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mCond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return mSignalled; }))
        return false;
    mSignalled = false;
    return true;
}

void AutoResetEvent::Reset()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSignalled = false;
}

} // namespace platform
