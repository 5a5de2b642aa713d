// A font descriptor error found off the main thread (the loading thread reads
// the "Fonts" group) is shown by the main thread, never by the thread that
// found it.
#include "app_harness.h"
#include "graphics/xe_font_data.h"
#include "support/xe_test_support.h"

#include <gtest/gtest.h>

#include <thread>

TEST(FontDescriptorErrors, FoundOnAnotherThreadAreShownByTheMainThread)
{
    xetest::ScopedUserFolders folders;
    xetest::TempDir dir;
    const std::string path = dir / "broken.txt";
    ASSERT_TRUE(xetest::WriteFileBytes(path, "Define Size 10;\nNoSuchCommand 1;\n"));

    xetest::TestApp app;
    testing::internal::CaptureStderr();
    std::thread loader(
        [&]
        {
            FrameworkX::FontData data;
            data.Load(&app, path);
        });
    loader.join();
    const std::string whileLoading = testing::internal::GetCapturedStderr();
    EXPECT_EQ(whileLoading.find("Font Descriptor Error in "), std::string::npos)
        << "the loading thread showed the box itself: " << whileLoading;

    testing::internal::CaptureStderr();
    app.ShowQueuedPopups();
    const std::string shown = testing::internal::GetCapturedStderr();
    const size_t at = shown.find("Font Descriptor Error in ");
    ASSERT_NE(at, std::string::npos) << shown;
    EXPECT_NE(shown.find("broken.txt", at), std::string::npos) << shown;
    EXPECT_NE(shown.find("on Line 2", at), std::string::npos) << shown;
}
