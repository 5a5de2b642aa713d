// The loading thread loading manifest groups through the resource manager:
// a full pass hands its completion to the main thread, a failing entry is
// shown by the main thread and then closes the program, and a close before
// the thread was released ends the run without loading anything. Also the
// application's copies of images.

#include "app_harness.h"

#include "graphics/xe_dd_image.h"
#include "graphics/xe_memory_image.h"
#include "platform/files.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_resource_manager.h"
#include "support/xe_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace FrameworkX;
using xetest::TestApp;

namespace
{

// Loads its groups once released, the way a game's loading thread does.
class GroupLoadingApp : public TestApp
{
public:
    explicit GroupLoadingApp(std::vector<std::string> groups) : mGroups(std::move(groups))
    {
        // With this set the harness starts the loading thread itself, and the thread then blocks
        // on mLoadingEvent until FixedUpdate releases it.
        mAutoStartLoadingThread = true;
    }
    // Stops the loading thread in the derived destructor, while mGroups and mPassResult, which
    // LoadingThreadProc uses, still exist.
    ~GroupLoadingApp() override { StopLoadingThread(); }

    void LoadingThreadProc() override
    {
        // Nothing loads before the release, which is why FixedUpdate reads a fraction of 0.0 just
        // before setting the event.
        mLoadingEvent.Wait();
        // Written on the loading thread and read by the tests after Run, hence atomic; it starts
        // true, so only a pass's own result makes it false.
        mPassResult = LoadResourceGroups(mGroups);
    }
    // Like a game, a pass that ended in a close request moves nothing on
    // (the hand-over may still come before the close).
    void LoadingThreadCompleted() override
    {
        if (mCloseRequested)
            return;
        ++mCompletions;
        // The first test checks this flag: the hand-over must arrive on the main thread, not on
        // the loading thread.
        mCompletedOnMainThread = IsMainThread();
        // Once every counted task is done this is 1.0, as with 3 of 3 tasks in the first test.
        mFractionAtCompletion = LoadingProgressFraction();
        // Ends Run, so a full pass yields exactly one completion.
        CloseApp();
    }
    // The first pass through the loop releases the thread.
    void FixedUpdate() override
    {
        TestApp::FixedUpdate();
        // mReleased makes the release happen on the first pass only; the fraction is sampled
        // before Set, while nothing can have loaded.
        if (!mReleased)
        {
            mReleased = true;
            mFractionBeforeRelease = LoadingProgressFraction();
            mLoadingEvent.Set();
        }
    }

    std::vector<std::string> mGroups;
    std::atomic<bool> mPassResult{true};
    bool mReleased = false;
    int mCompletions = 0;
    bool mCompletedOnMainThread = false;
    // -1 marks a fraction never recorded, distinct from the 0.0 and 1.0 the tests expect.
    double mFractionBeforeRelease = -1;
    double mFractionAtCompletion = -1;
};

// Each test runs in a temporary directory holding three 4x4 PNGs and a manifest of three groups;
// Broken names gone.png, which is never written.
class LoadingThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved so TearDown can return to it after the test has worked inside mDir.
        mOldDir = platform::CurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory(mDir.Path()));
        platform::MakeDirectories("images");
        Png("images/red.png", 0xFFFF0000);
        Png("images/green.png", 0xFF00FF00);
        Png("images/blue.png", 0xFF0000FF);
        const std::string manifest = "<ResourceManifest>\n"
                                     "<Resources id=\"Init\">\n"
                                     "<SetDefaults path=\"images\" idprefix=\"IMG_\"/>\n"
                                     "<Image id=\"RED\" path=\"red.png\"/>\n"
                                     "<Image id=\"GREEN\" path=\"green.png\"/>\n"
                                     "</Resources>\n"
                                     "<Resources id=\"More\">\n"
                                     "<SetDefaults path=\"images\" idprefix=\"IMG_\"/>\n"
                                     "<Image id=\"BLUE\" path=\"blue.png\"/>\n"
                                     "</Resources>\n"
                                     "<Resources id=\"Broken\">\n"
                                     "<SetDefaults path=\"images\" idprefix=\"IMG_\"/>\n"
                                     "<Image id=\"GONE\" path=\"gone.png\"/>\n"
                                     "</Resources>\n"
                                     "</ResourceManifest>\n";
        ASSERT_TRUE(xetest::WriteFileBytes("resources.xml", manifest));
    }
    void TearDown() override { platform::SetCurrentDirectory(mOldDir); }

    static void Png(const std::string& name, uint32_t color)
    {
        ImageLib::Image image;
        ASSERT_TRUE(image.Allocate(4, 4));
        // Fills all 16 pixels of the 4x4 image with one colour, so any single pixel shows which
        // file was loaded.
        std::fill(image.mBits, image.mBits + 16, color);
        std::string error;
        ASSERT_TRUE(ImageLib::WritePng(name, &image, &error)) << error;
    }

    static void Prepare(GroupLoadingApp& app)
    {
        // The manifest must be parsed before CountLoadingTasks, which counts the entries of the
        // named groups: Init's two images plus More's one give 3.
        ASSERT_TRUE(app.mResourceManager->ParseManifest("resources.xml"))
            << app.mResourceManager->ErrorText();
        app.CountLoadingTasks(app.mGroups);
    }

    xetest::TempDir mDir;
    std::string mOldDir;
};

} // namespace

TEST_F(LoadingThread, APassLoadsEveryGroupAndHandsItsCompletionToTheMainThread)
{
    GroupLoadingApp app({"Init", "More"});
    Prepare(app);
    EXPECT_EQ(app.mNumLoadingThreadTasks, 3);
    app.Run();

    EXPECT_TRUE(app.mPassResult);
    EXPECT_EQ(app.mCompletions, 1);
    EXPECT_TRUE(app.mCompletedOnMainThread);
    EXPECT_EQ(app.mFractionBeforeRelease, 0.0);
    EXPECT_EQ(app.mFractionAtCompletion, 1.0);
    EXPECT_EQ(app.mCompletedLoadingThreadTasks, 3);
    EXPECT_FALSE(app.mLoadingInProgress);
    MemoryImage* blue = app.mResourceManager->GetImageOrThrow("IMG_BLUE");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->GetBits()[0], 0xFF0000FFu);
}

TEST_F(LoadingThread, AFailingEntryIsShownByTheMainThreadAndThenCloses)
{
    // Broken sits between two good groups: Init's two loads complete, gone.png fails, and More
    // never starts, so 2 tasks finish.
    GroupLoadingApp app({"Init", "Broken", "More"});
    Prepare(app);
    // The fatal error is written to standard error, which is captured here so its text can be
    // checked after Run.
    testing::internal::CaptureStderr();
    app.Run();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(app.mPassResult);
    EXPECT_TRUE(app.mShutdown);
    EXPECT_EQ(app.mCompletions, 0) << "a failed pass never completes";
    EXPECT_EQ(app.mCompletedLoadingThreadTasks, 2) << "the group after the failure never starts";
    const size_t shown = err.find("FATAL ERROR: ");
    ASSERT_NE(shown, std::string::npos) << err;
    EXPECT_NE(err.find("gone.png", shown), std::string::npos) << "the error names the file";
}

TEST_F(LoadingThread, ACloseBeforeTheReleaseLoadsNothingAndEndsTheRun)
{
    GroupLoadingApp app({"Init", "More"});
    Prepare(app);
    // The close is requested before Run, so the loop ends before any release; the test expects the
    // thread done with no task completed.
    app.mCloseRequested = true;
    app.Run();

    EXPECT_TRUE(app.mShutdown);
    EXPECT_TRUE(app.mLoadingThreadDone);
    EXPECT_FALSE(app.mPassResult);
    EXPECT_EQ(app.mCompletedLoadingThreadTasks, 0);
    EXPECT_EQ(app.mCompletions, 0);
}

TEST(ImageOperations, ADuplicatedRectangleHoldsThoseSourcePixelsAndTheCelLayout)
{
    // An application is needed because the duplicates are made through it.
    TestApp app;
    MemoryImage source;
    source.Allocate(8, 6);
    uint32_t* bits = source.GetBits();
    // Each pixel encodes its position, red x*30 and blue y*40, so a wrong offset shows as a wrong
    // channel; pixel (3,2) is 0xFF5A0050.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            bits[y * 8 + x] = 0xFF000000u | uint32_t(x * 30) << 16 | uint32_t(y * 40);
    source.MarkBitsChanged();
    // A cel layout of 2 rows by 4 columns, which both copies must carry over unchanged.
    source.mRows = 2;
    source.mCols = 4;

    // Rect(3, 2, 4, 3) covers x 3..6 and y 2..4, so output pixel (x, y) is compared with source
    // pixel (x+3, y+2).
    std::unique_ptr<DDImage> part(app.DuplicateImageRect(&source, Rect(3, 2, 4, 3)));
    ASSERT_EQ(part->GetWidth(), 4);
    ASSERT_EQ(part->GetHeight(), 3);
    EXPECT_EQ(part->mRows, 2);
    EXPECT_EQ(part->mCols, 4);
    // A surface may round a channel by a step of its format.
    const auto near = [](uint32_t a, uint32_t b)
    {
        // Compares all four 8-bit channels in turn, allowing a difference of at most 8 in each.
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8)
                return false;
        return true;
    };
    uint32_t* out = part->GetBits();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_PRED2(near, out[y * 4 + x], bits[(y + 2) * 8 + x + 3]) << x << "," << y;

    // Index 47 is the last pixel of the 8x6 image, (7,5), with red 210 and blue 200.
    std::unique_ptr<DDImage> whole(app.DuplicateImage(&source));
    EXPECT_EQ(whole->GetWidth(), 8);
    EXPECT_PRED2(near, whole->GetBits()[47], bits[47]);
}
