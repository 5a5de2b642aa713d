// The crash report of a program with an application object: the product
// lines, and a crash while another thread holds the display lock.
#include "app_harness.h"
#include "platform/crash.h"
#include "platform/threads.h"
#include "support/xe_child_process.h"
#include "support/xe_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace appcrash
{
volatile int* volatile gNull = nullptr;

__attribute__((noinline, no_sanitize("undefined"))) void CrashInGame()
{
    *gNull = 2;
}
} // namespace appcrash

namespace
{

using xetest::TestApp;

void InstallForChild(const char* name)
{
    const char* root = std::getenv("XE_CRASH_DIR");
    const std::string folder = std::string(root ? root : ".") + "/" + name;
    mkdir(folder.c_str(), 0755);
    platform::SetCrashReportFolders(folder, folder);
    platform::InstallCrashHandler();
}

// Holds the application's display lock on a worker thread until the process ends.
void HoldDisplayLock(TestApp& app, platform::Thread& holder)
{
    platform::AutoResetEvent taken;
    holder.Start(
        [&app, &taken]
        {
            app.GetDisplayLock().lock();
            taken.Signal();
            platform::AutoResetEvent never;
            never.Wait();
        });
    taken.Wait();
}

// The main thread crashes while a worker holds the display lock: hiding the
// game must not wait for it.
XE_TEST_CHILD(AppCrashLockHeld)
{
    InstallForChild("AppCrashLockHeld");
    TestApp app;
    app.mProdName = "MorvessaTn";
    platform::Thread holder;
    HoldDisplayLock(app, holder);
    appcrash::CrashInGame();
    return 0;
}

// The worker holding the display lock crashes; the main thread waits for it.
XE_TEST_CHILD(AppWorkerCrash)
{
    InstallForChild("AppWorkerCrash");
    TestApp app;
    app.mProdName = "MorvessaTn";
    platform::Thread worker;
    worker.Start(
        [&app]
        {
            std::lock_guard<FrameworkX::DisplayLock> lock(app.GetDisplayLock());
            appcrash::CrashInGame();
        });
    worker.Join();
    return 0;
}

// An application that is gone is not asked for its lines.
XE_TEST_CHILD(AppGoneCrash)
{
    InstallForChild("AppGoneCrash");
    {
        TestApp app;
    }
    appcrash::CrashInGame();
    return 0;
}

TEST(AppCrashReport, ProductLinesWhileTheApplicationExists)
{
    struct Case
    {
        const char* mChild;
        bool mProduct;
    };
    const Case cases[] = {
        {"AppCrashLockHeld", true}, {"AppWorkerCrash", true}, {"AppGoneCrash", false}};
    xetest::TempDir dir;
    setenv("XE_CRASH_DIR", dir.Path().c_str(), 1);
    xetest::ChildProcess children[3];
    for (int i = 0; i < 3; ++i)
    {
        std::string error;
        ASSERT_TRUE(children[i].Start(cases[i].mChild, &error)) << error;
    }
    unsetenv("XE_CRASH_DIR");
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(cases[i].mChild);
        int exitCode = -1;
        ASSERT_TRUE(children[i].Wait(60000, &exitCode)) << "the crash handler hangs";
        EXPECT_EQ(exitCode, 128 + SIGSEGV);
        const std::string report = xetest::ReadFileBytes(dir / cases[i].mChild + "/crash.txt");
        ASSERT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u)
            << report;
        EXPECT_NE(report.find(" appcrash::CrashInGame()+"), std::string::npos) << report;
        const size_t product = report.find("\r\n\r\nProduct: MorvessaTn\r\nVersion: ");
        EXPECT_EQ(product != std::string::npos, cases[i].mProduct) << report;
        EXPECT_EQ(report.find("\r\nSDL Ver: ") != std::string::npos, cases[i].mProduct);
        if (product == std::string::npos)
            continue;
        const std::string tail = report.substr(product);
        EXPECT_NE(tail.find("\r\nTime Loaded: 00:00:"), std::string::npos) << tail;
        EXPECT_NE(tail.find("\r\nFullscreen: Yes\r\nPrimary ThreadId: "), std::string::npos)
            << tail;
    }
}

} // namespace
