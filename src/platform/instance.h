#pragma once
// Single-instance check for one user: a lock file held with flock in the
// per-user data folder (the files two instances would both write live
// there), and a datagram socket beside it through which a second instance
// asks the first to come to the front. Only messages from the same user are
// accepted.

#include <string>

namespace platform
{

class InstanceLock
{
public:
    InstanceLock() = default;
    // Releases the lock (a first instance also removes its socket).
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock "<folder>/<name>.lock", the folder being the user data
    // folder (created with mode 0700 where missing) or, when that cannot
    // hold it, the runtime folder. False
    // only when another holder has the lock. When no lock can be made at all
    // the result is true, as for a first instance, and IsHeld stays false.
    bool Acquire(const std::string& name);
    bool IsHeld() const { return mLockFd >= 0; }
    // Gives the lock up; a later Acquire may take it again.
    void Release();

    // For a second instance, after Acquire returned false: sends message to
    // the first. False when it cannot be delivered.
    bool NotifyFirst(const std::string& message);

    // For the first instance; never blocks. True when at least one message
    // from a process of the same user arrived since the last poll (and, when
    // message is not empty, carried exactly that text). Other messages are
    // dropped.
    bool PollNotify(const std::string& message = std::string());

private:
    std::string mSocketPath;
    int mLockFd = -1;
    int mSocketFd = -1;
};

} // namespace platform
