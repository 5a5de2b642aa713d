#include "platform/file_writer.h"

#include "../support/xe_child_process.h"
#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

constexpr int kLabel = 7;

// Whatever mix of queued and waited writes a file gets, once the writer is
// waited for the file holds the last bytes asked for, whichever separator
// named it; writes of other files are not lost by the replacing.
TEST(FileWriter, AWaitedReadGetsTheLastBytesAskedFor)
{
    xetest::TempDir tmp;
    const std::string path = tmp / "save.xml";
    const std::string other = tmp / "other.xml";
    const std::string backslashed = tmp.Path() + "\\save.xml";
    struct Case
    {
        const char* name;
        void (*steps)(platform::FileWriter&, const std::string& path, const std::string& alias);
        const char* expected;
    } cases[] = {
        {"queued",
         [](platform::FileWriter& w, const std::string& p, const std::string&)
         { w.Queue(p, "one", kLabel); },
         "one"},
        {"queued over queued",
         [](platform::FileWriter& w, const std::string& p, const std::string& alias)
         {
             for (int i = 0; i < 50; ++i)
                 w.Queue(i % 2 ? alias : p, "bytes " + std::to_string(i), kLabel);
         },
         "bytes 49"},
        {"written after queued",
         [](platform::FileWriter& w, const std::string& p, const std::string&)
         {
             w.Queue(p, "queued", kLabel);
             EXPECT_TRUE(w.Write(p, "written"));
         },
         "written"},
        {"queued after written",
         [](platform::FileWriter& w, const std::string& p, const std::string& alias)
         {
             EXPECT_TRUE(w.Write(p, "written"));
             w.Queue(alias, "queued", kLabel);
         },
         "queued"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        platform::FileWriter writer;
        writer.Queue(other, std::string("other ") + c.name, kLabel);
        c.steps(writer, path, backslashed);
        writer.Wait();
        EXPECT_EQ(xetest::ReadFileBytes(path), c.expected);
        EXPECT_EQ(xetest::ReadFileBytes(other), std::string("other ") + c.name);
        EXPECT_TRUE(writer.TakeFailures(kLabel).empty());
    }
}

// A writer that goes (the game's shutdown) finishes what was queued first.
TEST(FileWriter, GoingAwayFinishesTheQueuedWrites)
{
    xetest::TempDir tmp;
    {
        platform::FileWriter writer;
        for (int i = 0; i < 20; ++i)
            writer.Queue(tmp / ("f" + std::to_string(i)), "bytes " + std::to_string(i), kLabel);
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(xetest::ReadFileBytes(tmp / ("f" + std::to_string(i))),
                  "bytes " + std::to_string(i));
}

XE_TEST_CHILD(QueuesAndExits)
{
    const char* folder = std::getenv("XE_QUEUED_WRITER_DIR");
    if (!folder)
        return 2;
    const std::string big(4 << 20, 'q');
    platform::SaveFileWriter().Queue(std::string(folder) + "/Ash.xml", big, kLabel);
    return 0;
}

// The game's writer outlives the program's own code: a process that ends
// through exit with a write queued still writes it.
TEST(FileWriter, TheProcessEndsAfterTheSaveWritersQueue)
{
    xetest::TempDir tmp;
    setenv("XE_QUEUED_WRITER_DIR", tmp.Path().c_str(), 1);
    xetest::ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Start("QueuesAndExits", &error)) << error;
    int code = -1;
    ASSERT_TRUE(child.Wait(20000, &code));
    unsetenv("XE_QUEUED_WRITER_DIR");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(xetest::ReadFileBytes(tmp / "Ash.xml"), std::string(4 << 20, 'q'));
}

// A queued write that fails is kept, with the system's reason, for whoever
// asks for its label, once; a waited write's failure is its caller's alone.
TEST(FileWriter, FailuresAreKeptForTheirLabel)
{
    xetest::TempDir tmp;
    platform::FileWriter writer;
    writer.Queue(tmp / "missing/a.xml", "a", kLabel);
    writer.Queue(tmp / "b.xml", "b", kLabel);
    writer.Queue(tmp / "missing/c.xml", "c", kLabel + 1);
    std::string error;
    EXPECT_FALSE(writer.Write(tmp / "missing/d.xml", "d", &error));
    EXPECT_EQ(error, "No such file or directory");
    writer.Wait();

    const auto failures = writer.TakeFailures(kLabel);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, tmp / "missing/a.xml");
    EXPECT_EQ(failures[0].error, "No such file or directory");
    EXPECT_EQ(failures[0].label, kLabel);
    EXPECT_TRUE(writer.TakeFailures(kLabel).empty());
    const auto others = writer.TakeFailures(kLabel + 1);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].path, tmp / "missing/c.xml");
    EXPECT_EQ(xetest::ReadFileBytes(tmp / "b.xml"), "b");
}

} // namespace
