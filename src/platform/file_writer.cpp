/*
 * Runs whole-file writes on one worker thread, started by the first Add. Queue and Write both
 * enter Add under mMutex, which numbers the job, drops an older unstarted Queue job for the same
 * normalised path, and wakes Run. Run takes jobs in order and writes each with the lock released,
 * then stores Write's outcome or a Queue failure and raises mDoneId, which Write and Wait sleep on
 * through mDone. The destructor sets mStopping, and Run leaves only once the queue is empty.
 */
#include "platform/file_writer.h"

#include "platform/files.h"

#include <algorithm>

namespace platform
{

FileWriter::~FileWriter()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mWork.notify_all();
    // The thread leaves once the queue is empty.
    mThread.Join();
}

uint64_t FileWriter::Add(Job job)
{
    // Ids rise by one per Add, so mDoneId >= id means this job and every earlier one is done or
    // dropped.
    job.id = ++mLastId;
    job.key = NormalizePath(job.path);
    // Waited jobs are never dropped, so Write always finds its outcome.
    if (!job.waited)
    {
        // Bytes no one waits for and not yet written give way to newer ones.
        const auto old = std::find_if(mJobs.begin(), mJobs.end(),
                                      [&job](const Job& queued)
                                      { return !queued.waited && queued.key == job.key; });
        if (old != mJobs.end())
            mJobs.erase(old);
    }
    const uint64_t id = job.id;
    mJobs.push_back(std::move(job));
    if (!mThread.IsRunning())
        mThread.Start([this] { Run(); });
    mWork.notify_one();
    return id;
}

void FileWriter::Queue(const std::string& path, std::string bytes, int label)
{
    Job job;
    job.path = path;
    job.bytes = std::move(bytes);
    job.label = label;
    std::lock_guard<std::mutex> lock(mMutex);
    Add(std::move(job));
}

bool FileWriter::Write(const std::string& path, std::string bytes, std::string* error)
{
    Job job;
    job.path = path;
    job.bytes = std::move(bytes);
    job.waited = true;
    std::unique_lock<std::mutex> lock(mMutex);
    const uint64_t id = Add(std::move(job));
    mDone.wait(lock, [this, id] { return mDoneId >= id; });
    // Run stores the outcome before raising mDoneId past this id, so the entry exists here.
    const auto outcome = mOutcomes.find(id);
    const bool ok = outcome->second.first;
    if (error)
        *error = std::move(outcome->second.second);
    mOutcomes.erase(outcome);
    return ok;
}

void FileWriter::Wait()
{
    std::unique_lock<std::mutex> lock(mMutex);
    // Only jobs added before this call are waited for; later ones do not extend the wait.
    const uint64_t last = mLastId;
    mDone.wait(lock, [this, last] { return mDoneId >= last; });
}

std::vector<FileWriteFailure> FileWriter::TakeFailures(int label)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<FileWriteFailure> out;
    // The stable partition keeps both groups in their order, so the taken failures come out oldest
    // first.
    const auto taken = std::stable_partition(mFailures.begin(), mFailures.end(),
                                             [label](const FileWriteFailure& failure)
                                             { return failure.label != label; });
    std::move(taken, mFailures.end(), std::back_inserter(out));
    mFailures.erase(taken, mFailures.end());
    return out;
}

void FileWriter::Run()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;)
    {
        mWork.wait(lock, [this] { return mStopping || !mJobs.empty(); });
        if (mJobs.empty())
            return;
        Job job = std::move(mJobs.front());
        mJobs.pop_front();
        // The disk write runs unlocked so callers can keep adding jobs meanwhile.
        lock.unlock();
        std::string error;
        const bool ok = AtomicWriteFile(job.path, job.bytes.data(), job.bytes.size(), &error);
        lock.lock();
        if (job.waited)
            mOutcomes[job.id] = {ok, error};
        else if (!ok)
            mFailures.push_back({job.path, error, job.label});
        // Raised for failed jobs too.
        mDoneId = job.id;
        mDone.notify_all();
    }
}

FileWriter& SaveFileWriter()
{
    // Destroyed at the process's exit, after the writes still queued.
    static FileWriter writer;
    return writer;
}

} // namespace platform
