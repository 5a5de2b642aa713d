#pragma once
// Threads, locks and events. Threads are always joined; priorities are best
// effort (raising them needs privileges this program does not ask for).

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform
{

enum class ThreadPriority
{
    Lowest,
    BelowNormal,
    Normal,
    AboveNormal,
    Highest,
};

// Priority of the calling thread. Setting it records the request and asks the
// OS for it where allowed; reading it returns what was last requested.
void SetCurrentThreadPriority(ThreadPriority priority);
ThreadPriority GetCurrentThreadPriority();

// A joinable worker thread; the destructor joins a thread still running.
class Thread
{
public:
    Thread() = default;
    ~Thread() { Join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Start(std::function<void()> body);
    void Join();
    bool IsRunning() const { return mThread.joinable(); }

private:
    std::thread mThread;
};

// Re-entrant lock (the display lock is taken again by code it calls).
using RecursiveLock = std::recursive_mutex;

// Auto-reset event: a signal with no waiter persists until the next wait;
// one signal releases one waiter.
class AutoResetEvent
{
public:
    void Signal();
    void Wait();
    // Waits at most ms milliseconds; true when signalled.
    bool WaitFor(uint32_t ms);
    // Clears a pending signal.
    void Reset();

private:
    std::mutex mMutex;
    std::condition_variable mCond;
    bool mSignalled = false;
};

} // namespace platform
