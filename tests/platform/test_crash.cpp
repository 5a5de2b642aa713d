#include "platform/crash.h"
#include "platform/threads.h"
#include "support/xe_child_process.h"
#include "support/xe_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <regex>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The crashing functions have external linkage, so the report's stack can
// name them.
namespace crashtest
{
volatile int gZero = 0;
volatile bool gStop = false;
volatile int* volatile gNull = nullptr;

__attribute__((noinline, no_sanitize("undefined"))) void WriteThroughNull()
{
    *gNull = 1;
}

__attribute__((noinline, no_sanitize("undefined"))) int DivideByZero()
{
    return 7 / gZero;
}

__attribute__((noinline)) int Recurse(int depth)
{
    volatile char pad[512];
    pad[0] = char(depth);
    if (gStop)
        return 0;
    return Recurse(depth + 1) + pad[0];
}

// Each level asks the allocator for a block too large for its per-thread
// cache, so the stack runs out inside malloc, with the allocator's lock held
// (it takes the lock only once a second thread exists).
__attribute__((noinline)) int MallocRecurse(int depth)
{
    void* volatile block = std::malloc(size_t(2048 + depth % 64));
    std::free(block);
    if (gStop)
        return 0;
    // Read after the call, so the optimiser cannot turn the recursion into a loop.
    volatile int level = depth;
    return MallocRecurse(depth + 1) + level;
}

__attribute__((noinline)) void ThrowFromWorker()
{
    throw std::runtime_error("worker gave up");
}

__attribute__((noinline)) void ThrowFromMain()
{
    throw std::logic_error("nobody catches this");
}

// An application stand-in whose hiding faults again.
class FaultingHost : public platform::CrashReportHost
{
public:
    void AppendCrashReportLines(platform::CrashText& out, bool) override
    {
        out.Append("Product: Stand-in\r\n");
    }
    void HideForCrash() override { DivideByZero(); }
    bool CopyCrashReport(const std::string&) override { return false; }
};

// A lock the crashed code holds, and a host whose full description needs it:
// the wait a fault inside the allocator leaves behind, made certain.
std::mutex gHeld;

class WaitingHost : public platform::CrashReportHost
{
public:
    void AppendCrashReportLines(platform::CrashText& out, bool safeOnly) override
    {
        if (!safeOnly)
            std::lock_guard<std::mutex> wait(gHeld);
        out.Append("Product: Stand-in\r\n");
    }
    void HideForCrash() override {}
    bool CopyCrashReport(const std::string&) override { return true; }
};
} // namespace crashtest

namespace
{

using platform::CrashText;

// The children write into <XE_CRASH_DIR>/<name>; "missing" children are given
// a folder that does not exist and must fall back to <name>-fallback. What
// they write to standard error (the box, where nobody can answer it) goes to
// <name>/stderr.txt.
void InstallForChild(const char* name, bool missingFolder)
{
    const std::string root = std::getenv("XE_CRASH_DIR") ? std::getenv("XE_CRASH_DIR") : ".";
    const std::string folder = root + "/" + name;
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "-fallback").c_str(), 0755);
    const int err = open((folder + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0)
    {
        dup2(err, 2);
        close(err);
    }
    platform::SetCrashReportFolders(missingFolder ? folder + "/missing" : folder,
                                    folder + "-fallback");
    platform::InstallCrashHandler();
}

XE_TEST_CHILD(CrashNull)
{
    InstallForChild("CrashNull", false);
    crashtest::WriteThroughNull();
    return 0;
}

XE_TEST_CHILD(CrashDivide)
{
    InstallForChild("CrashDivide", false);
    return crashtest::DivideByZero();
}

XE_TEST_CHILD(CrashOverflow)
{
    InstallForChild("CrashOverflow", false);
    return crashtest::Recurse(0);
}

XE_TEST_CHILD(CrashWorkerThrow)
{
    InstallForChild("CrashWorkerThrow", false);
    platform::Thread worker;
    worker.Start([] { crashtest::ThrowFromWorker(); });
    worker.Join();
    return 0;
}

XE_TEST_CHILD(CrashUncaught)
{
    InstallForChild("CrashUncaught", true);
    crashtest::ThrowFromMain();
    return 0;
}

XE_TEST_CHILD(CrashAbort)
{
    InstallForChild("CrashAbort", false);
    std::abort();
}

XE_TEST_CHILD(CrashTwice)
{
    InstallForChild("CrashTwice", false);
    static crashtest::FaultingHost host;
    platform::SetCrashReportHost(&host);
    crashtest::WriteThroughNull();
    return 0;
}

// On a second thread (the allocator takes its lock only once there is one)
// with a small stack, which runs out after a few thousand levels.
XE_TEST_CHILD(CrashInMalloc)
{
    InstallForChild("CrashInMalloc", false);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    const int rc = pthread_create(
        &thread, &attr,
        [](void*) -> void*
        {
            platform::CrashThreadStack handlerStack;
            crashtest::MallocRecurse(0);
            return nullptr;
        },
        nullptr);
    pthread_attr_destroy(&attr);
    if (rc == 0)
        pthread_join(thread, nullptr);
    return 3;
}

XE_TEST_CHILD(CrashHeldLock)
{
    InstallForChild("CrashHeldLock", false);
    static crashtest::WaitingHost host;
    platform::SetCrashReportHost(&host);
    crashtest::gHeld.lock();
    crashtest::WriteThroughNull();
    return 0;
}

TEST(CrashReport, SignalsGetTheirExceptionNames)
{
    struct Case
    {
        int mSignal;
        int mCode;
        bool mOverflow;
        const char* mLine;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, "Exception: Access Violation (code 0xc0000005)"},
        {SIGSEGV, SEGV_ACCERR, true, "Exception: Stack Overflow (code 0xc00000fd)"},
        {SIGBUS, BUS_ADRALN, false, "Exception: Data Type Misalignment (code 0x80000002)"},
        {SIGBUS, BUS_ADRERR, false, "Exception: In Page Error (code 0xc0000006)"},
        {SIGFPE, FPE_INTDIV, false, "Exception: Integer Divide by Zero (code 0xc0000094)"},
        {SIGFPE, FPE_INTOVF, false, "Exception: Integer Overflow (code 0xc0000095)"},
        {SIGFPE, FPE_FLTDIV, false, "Exception: Divide by Zero (code 0xc000008e)"},
        {SIGFPE, FPE_FLTINV, false, "Exception: Float Invalid Operation (code 0xc0000090)"},
        {SIGFPE, FPE_FLTSUB, false, "Exception: Array Bounds Exceeded (code 0xc000008c)"},
        {SIGILL, ILL_ILLOPC, false, "Exception: Illegal Instruction (code 0xc000001d)"},
        {SIGILL, ILL_PRVOPC, false, "Exception: Privileged Instruction (code 0xc0000096)"},
        {SIGTRAP, TRAP_BRKPT, false, "Exception: Breakpoint (code 0x80000003)"},
        {SIGTRAP, TRAP_TRACE, false, "Exception: Single step (code 0x80000004)"},
        {SIGABRT, 0, false, "Unknown exception: (code 0x40000015)"},
    };
    for (const Case& c : cases)
    {
        char buffer[256];
        CrashText text(buffer, sizeof(buffer));
        platform::AppendCrashHeadline(
            text, platform::CrashCodeForSignal(c.mSignal, c.mCode, c.mOverflow), 0x1234ABCD, 0x2A);
        EXPECT_EQ(std::string(text.Data()),
                  std::string(c.mLine) + " at address 000000001234ABCD in thread 2A\r\n")
            << "signal " << c.mSignal << " code " << c.mCode;
    }
    // The table is searched in order: code 0 is a name, not "unknown".
    EXPECT_STREQ(platform::CrashExceptionName(0), "Wait 0");
    EXPECT_EQ(platform::CrashExceptionName(platform::kCrashUncaughtException), nullptr);
}

TEST(CrashReport, TextFormatsAndTruncates)
{
    struct Case
    {
        uint32_t mSeconds;
        const char* mText;
    };
    for (const Case& c : {Case{0, "00:00:00"}, Case{59, "00:00:59"}, Case{3723, "01:02:03"},
                          Case{90061, "25:01:01"}, Case{360000, "100:00:00"}})
    {
        char buffer[32];
        CrashText text(buffer, sizeof(buffer));
        platform::AppendElapsedTime(text, c.mSeconds);
        EXPECT_STREQ(text.Data(), c.mText) << c.mSeconds;
    }
    char small[8];
    CrashText text(small, sizeof(small));
    text.AppendHex(0xABC, 4);
    text.Append("overlong");
    EXPECT_STREQ(text.Data(), "0ABCove"); // the last byte stays the terminator
    EXPECT_EQ(text.Size(), 7u);
}

// The box says what happened and where the report went, in a few short
// lines: the report's own lines made it far wider and taller than a screen.
TEST(CrashReport, TheBoxNamesTheReportNotItsLines)
{
    struct Case
    {
        const char* mPath;
        bool mCopied;
        const char* mWhere; // the sentence about the report
    };
    const Case cases[] = {
        {"/home/ash/game/crash.txt", true,
         " A report of the error was written to\r\n/home/ash/game/crash.txt\r\nand copied to "
         "the clipboard."},
        {"/home/ash/game/crash.txt", false,
         " A report of the error was written to\r\n/home/ash/game/crash.txt"},
        {nullptr, true,
         " A report of the error could not be written to a file; it was copied to the "
         "clipboard."},
        {"", false, " A report of the error could not be written."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mPath ? c.mPath : "(none)");
        char buffer[512];
        CrashText text(buffer, sizeof(buffer));
        platform::AppendCrashBoxText(text, c.mPath, c.mCopied);
        EXPECT_EQ(std::string(text.Data()), std::string("An unexpected error has occured!\r\n\r\n"
                                                        "The program has to close.") +
                                                c.mWhere);
    }
}

// Every line ends in CR LF, never CR CR LF, and so does the file.
void ExpectCrLfOnce(const std::string& text)
{
    EXPECT_EQ(text.find("\r\r"), std::string::npos);
    for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
    EXPECT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// Where a stack overflow strikes: under ThreadSanitizer, as often inside
// the checks it adds to every access as in the function itself.
#ifdef __SANITIZE_THREAD__
constexpr const char kOverflowModule[] = "";
#else
constexpr const char kOverflowModule[] = "test_platform";
#endif

TEST(CrashReport, CrashingChildrenLeaveTheirReport)
{
    // How the report ends, as standard error shows it.
    enum End
    {
        kBox,      // the box, answered by nobody, names the report
        kStuck,    // the work after the first copy waited on a held lock
        kUnchecked // a second fault, or either of the above
    };
    struct Case
    {
        const char* mChild;
        int mExit;
        const char* mHeadline; // regular expression for the first line
        const char* mModule;   // empty: not checked
        const char* mFunction; // a frame of the stack
        bool mFallback;        // the report lands in the fallback folder
        bool mProduct;         // a host added its lines
        End mEnd;
    };
    const Case cases[] = {
        {"CrashNull", 128 + SIGSEGV, "Exception: Access Violation \\(code 0xc0000005\\)",
         "test_platform", "crashtest::WriteThroughNull()+", false, false, kBox},
        {"CrashDivide", 128 + SIGFPE, "Exception: Integer Divide by Zero \\(code 0xc0000094\\)",
         "test_platform", "crashtest::DivideByZero()+", false, false, kBox},
        {"CrashOverflow", 128 + SIGSEGV, "Exception: Stack Overflow \\(code 0xc00000fd\\)",
         kOverflowModule, "crashtest::Recurse(int)+", false, false, kBox},
        {"CrashWorkerThrow", 128 + SIGABRT, "Unknown exception: \\(code 0xe06d7363\\)",
         "test_platform", "crashtest::ThrowFromWorker()+", false, false, kBox},
        {"CrashUncaught", 128 + SIGABRT, "Unknown exception: \\(code 0xe06d7363\\)",
         "test_platform", "crashtest::ThrowFromMain()+", true, false, kBox},
        {"CrashAbort", 128 + SIGABRT, "Unknown exception: \\(code 0x40000015\\)", "", " abort+",
         false, false, kBox},
        // The second fault (in the host's hiding) ends the process at once
        // with its own signal, the report already written.
        {"CrashTwice", 128 + SIGFPE, "Exception: Access Violation \\(code 0xc0000005\\)",
         "test_platform", "crashtest::WriteThroughNull()+", false, true, kUnchecked},
        // Faults that leave a lock held end after the first copy, whose names
        // are the symbol table's own. The allocator's lock is glibc's;
        // AddressSanitizer's allocator takes none there and may finish the
        // report. ThreadSanitizer holds an alarm back until the thread enters
        // one of the calls it counts as blocking, which a wait for a lock is
        // not, and a fault inside its own allocator leaves its runtime's lock
        // held: neither can end there.
#ifndef __SANITIZE_THREAD__
        {"CrashInMalloc", 128 + SIGSEGV, "Exception: Stack Overflow \\(code 0xc00000fd\\)", "",
         "MallocRecurse", false, false, kUnchecked},
        {"CrashHeldLock", 128 + SIGSEGV, "Exception: Access Violation \\(code 0xc0000005\\)",
         "test_platform", "_ZN9crashtest16WriteThroughNullEv+", false, true, kStuck},
#endif
    };
    xetest::TempDir dir;
    setenv("XE_CRASH_DIR", dir.Path().c_str(), 1);
    xetest::ChildProcess children[sizeof(cases) / sizeof(cases[0])];
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        std::string error;
        ASSERT_TRUE(children[i].Start(cases[i].mChild, &error)) << error;
    }
    unsetenv("XE_CRASH_DIR");

    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.mChild);
        int exitCode = -1;
        ASSERT_TRUE(children[i].Wait(60000, &exitCode)) << "the child hangs";
        EXPECT_EQ(exitCode, c.mExit);
        const std::string folder = dir / (std::string(c.mChild) + (c.mFallback ? "-fallback" : ""));
        const std::string report = xetest::ReadFileBytes(folder + "/crash.txt");
        ASSERT_FALSE(report.empty()) << "no crash.txt in " << folder;
        EXPECT_TRUE(std::regex_search(
            report, std::regex(std::string("^") + c.mHeadline +
                               " at address [0-9A-F]{16} in thread [0-9A-F]+\r\n")))
            << report;
        if (c.mModule[0])
        {
            EXPECT_NE(report.find(std::string("\r\nModule: ") + c.mModule + "\r\n"),
                      std::string::npos)
                << report;
        }
        EXPECT_TRUE(std::regex_search(
            report, std::regex("\r\nLogical Address: [0-9A-F]{4}:[0-9A-F]{8}\r\n")));
        EXPECT_NE(report.find(c.mFunction), std::string::npos) << report;
        EXPECT_TRUE(std::regex_search(
            report, std::regex("\r\nRIP:[0-9A-F]{16} RSP:[0-9A-F]{16}  RBP:[0-9A-F]{16}\r\n")))
            << report;
        EXPECT_TRUE(std::regex_search(report, std::regex("\r\nCS:[0-9A-F]{4} SS:[0-9A-F]{4} DS:")));
        EXPECT_NE(report.find("\r\nSystem Ver: Linux "), std::string::npos) << report;
        // The library and product lines belong to an application.
        EXPECT_EQ(report.find("SDL Ver: ") != std::string::npos, c.mProduct) << report;
        EXPECT_EQ(report.find("\r\n\r\nProduct: Stand-in\r\n") != std::string::npos, c.mProduct);
        ExpectCrLfOnce(report);
        EXPECT_FALSE(xetest::ReadFileBytes(folder + "/crash.txt.new").size()) << "temporary left";

        const std::string err = xetest::ReadFileBytes(dir / c.mChild + "/stderr.txt");
        const std::string path = folder + "/crash.txt";
        if (c.mEnd == kBox)
        {
            char buffer[1024];
            CrashText box(buffer, sizeof(buffer));
            platform::AppendCrashBoxText(box, path.c_str(), false);
            EXPECT_NE(
                err.find(std::string("[message box] Fatal Error!: ") + box.Data() + " [OK]\n"),
                std::string::npos)
                << err;
        }
        if (c.mEnd == kStuck)
        {
            EXPECT_NE(err.find("The crash report could not be finished; it is in " + path + ".\n"),
                      std::string::npos)
                << err;
            EXPECT_EQ(err.find("[message box]"), std::string::npos) << err;
        }
    }
}

} // namespace
