/*
 * Runs a registered function of this test program in a separate process. ChildRegistrar files
 * named functions in a shared map. ChildProcess::Start re-executes the program with a
 * --xe-test-child=<name> flag, and RunChildIfAsked, called from the child's main, finds the flag
 * and runs that function for an exit code. The parent polls with TryWait or Wait, and a child
 * still running when its ChildProcess is destroyed is killed and reaped.
 */
#include "support/xe_child_process.h"

#include <chrono>
#include <cstring>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace xetest
{

namespace
{

constexpr const char kChildFlag[] = "--xe-test-child=";

std::map<std::string, ChildMain>& Children()
{
    // A function-local static, so registrars running in other files' static initializers find the
    // map already built.
    static std::map<std::string, ChildMain> children;
    return children;
}

int ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A signal gives 128 plus its number, as shells report it; SIGKILL (9) gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

ChildRegistrar::ChildRegistrar(const char* name, ChildMain main)
{
    Children()[name] = main;
}

bool RunChildIfAsked(int argc, char** argv, int* exitCode)
{
    const size_t n = sizeof(kChildFlag) - 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], kChildFlag, n) != 0)
            continue;
        const auto it = Children().find(argv[i] + n);
        *exitCode = it == Children().end() ? 125 : it->second();
        return true;
    }
    return false;
}

ChildProcess::~ChildProcess()
{
    if (mPid > 0)
    {
        kill(mPid, SIGKILL);
        int status = 0;
        waitpid(mPid, &status, 0);
    }
}

bool ChildProcess::Start(const std::string& name, std::string* error)
{
    char self[4096];
    // readlink writes no terminating NUL, so one byte is kept free for it.
    const ssize_t len = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (len <= 0)
    {
        if (error)
            *error = "cannot find this program: " + std::string(std::strerror(errno));
        return false;
    }
    self[len] = '\0';
    std::string flag = kChildFlag + name;
    std::vector<char*> args = {self, &flag[0], nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, self, nullptr, nullptr, args.data(), environ);
    if (rc != 0)
    {
        if (error)
            *error = "cannot start " + std::string(self) + ": " + std::strerror(rc);
        return false;
    }
    mPid = pid;
    return true;
}

bool ChildProcess::TryWait(int* exitCode)
{
    if (mPid <= 0)
        return false;
    int status = 0;
    if (waitpid(mPid, &status, WNOHANG) != mPid)
        return false;
    // Clearing mPid keeps the destructor from killing a pid that was already reaped.
    mPid = -1;
    *exitCode = ExitCodeOf(status);
    return true;
}

bool ChildProcess::Wait(int timeoutMs, int* exitCode)
{
    // Polls every 5 ms; on timeout it returns false and leaves the child running.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        if (TryWait(exitCode))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace xetest
