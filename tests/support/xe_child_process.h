#pragma once
// A test can run a named piece of code in a freshly started copy of its own
// program. Unlike a fork, the copy carries none of the parent's threads, video
// system or locks, so it behaves like a second program started by the user.
//
//   XE_TEST_CHILD(SecondCopy) { ...; return exitCode; }
//   xetest::ChildProcess child;
//   child.Start("SecondCopy");

#include <string>
#include <sys/types.h>

namespace xetest
{

using ChildMain = int (*)();

struct ChildRegistrar
{
    ChildRegistrar(const char* name, ChildMain main);
};

#define XE_TEST_CHILD(name)                                                                        \
    static int name##ChildMain();                                                                  \
    static const ::xetest::ChildRegistrar name##ChildRegistrar(#name, &name##ChildMain);           \
    static int name##ChildMain()

// Called first by the test programs' entry: when the command line names a
// child, runs it and gives its exit code.
bool RunChildIfAsked(int argc, char** argv, int* exitCode);

class ChildProcess
{
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running is killed.
    ~ChildProcess();

    // Starts this program again running the child of that name, with the
    // current environment; false with the reason in *error.
    bool Start(const std::string& name, std::string* error = nullptr);
    // True once the child ended; its exit code (128 + signal when killed).
    bool TryWait(int* exitCode);
    // Waits up to timeoutMs; false when it did not end by then.
    bool Wait(int timeoutMs, int* exitCode);

private:
    pid_t mPid = -1;
};

} // namespace xetest
