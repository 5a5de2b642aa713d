#pragma once
// Whole-file replacements (AtomicWriteFile) made on a thread of their own, one
// at a time in the order they were asked for, so that the thread asking never
// waits on the disk. The player's saves go through the one writer
// SaveFileWriter gives: whoever reads or moves a file it may be writing waits
// for it first (Wait), and the process waits for it before it ends.

#include "platform/threads.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform
{

struct FileWriteFailure
{
    std::string path;
    // The C library's text for the step that failed (AtomicWriteFile's).
    std::string error;
    int label = 0;
};

class FileWriter
{
public:
    FileWriter() = default;
    // Finishes every write asked for.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Hands the bytes for path to the writer's thread and returns. A queued
    // write of the same path that has not started is dropped for this one,
    // which goes after everything asked for before it. A failure is kept,
    // under the caller's label, for TakeFailures.
    void Queue(const std::string& path, std::string bytes, int label);
    // Written after everything asked for before it, and waited for: the
    // outcome is the caller's (error as AtomicWriteFile gives it) and is not
    // kept.
    bool Write(const std::string& path, std::string bytes, std::string* error = nullptr);
    // Returns once every write asked for before the call is done.
    void Wait();
    // The queued writes with that label that failed since the last call,
    // oldest first.
    std::vector<FileWriteFailure> TakeFailures(int label);

private:
    struct Job
    {
        uint64_t id = 0;
        std::string path;
        // The path with '/' for '\', so either spelling replaces the other.
        std::string key;
        std::string bytes;
        int label = 0;
        // A Write's: its caller takes the outcome.
        bool waited = false;
    };

    // Under mMutex.
    uint64_t Add(Job job);
    void Run();

    std::mutex mMutex;
    std::condition_variable mWork;
    std::condition_variable mDone;
    std::deque<Job> mJobs;
    uint64_t mLastId = 0;
    // Jobs run in id order, so every id up to this one is done or dropped.
    uint64_t mDoneId = 0;
    bool mStopping = false;
    std::map<uint64_t, std::pair<bool, std::string>> mOutcomes;
    std::vector<FileWriteFailure> mFailures;
    Thread mThread;
};

// The writer of the player's profiles and level saves.
FileWriter& SaveFileWriter();

} // namespace platform
