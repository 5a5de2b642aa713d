// The cross-fade: its timeline in updates, its veil, and the flags the
// coordinator reads.

#include "app/engine/xe_fader_widget.h"

#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

// The fader never looks at its application; any non-null pointer will do.
XeGobj* SomeApp()
{
    static int dummy;
    return reinterpret_cast<XeGobj*>(&dummy);
}

TEST(Fader, NullApplicationIsRefused)
{
    try
    {
        XeFader fader(nullptr, nullptr, nullptr, nullptr);
        FAIL() << "no error";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "XeFader(): Null sdata!");
    }
}

TEST(Fader, TimelineAndVeil)
{
    // After the given update (0: started, not yet updated).
    struct Case
    {
        int update;
        bool midpointSeen; // raised by this update
        bool finished;
        int alpha; // -1: nothing drawn
    } cases[] = {
        {0, false, false, 0},    {1, false, false, 0},    {26, false, false, 127},
        {50, false, false, 249}, {51, false, false, 255}, {52, true, false, 255},
        {92, false, false, 127}, {131, false, false, 3},  {132, false, false, 0},
        {133, false, true, -1},  {140, false, true, -1},
    };
    XeFader fader(SomeApp(), nullptr, nullptr, nullptr);
    fader.Resize(0, 0, 1024, 768);
    fader.Start();
    int done = 0;
    int midpoints = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "update " << c.update);
        bool seen = false;
        for (; done < c.update; ++done)
        {
            fader.Update();
            // As the coordinator does: notice the flag, then clear it.
            if (fader.mMidpoint)
            {
                ++midpoints;
                seen = done + 1 == c.update;
                fader.mMidpoint = false;
            }
        }
        EXPECT_EQ(seen, c.midpointSeen);
        EXPECT_EQ(fader.mFinished, c.finished);
        xetest::BlitRecorder target;
        FrameworkX::Graphics g(&target);
        fader.Draw(&g);
        if (c.alpha <= 0)
        {
            EXPECT_TRUE(target.mOps.empty());
        }
        else
        {
            ASSERT_EQ(target.mOps.size(), 1u);
            EXPECT_EQ(target.mOps[0].rect, FrameworkX::Rect(0, 0, 1024, 768));
            EXPECT_EQ(target.mOps[0].color, FrameworkX::Color(0, 0, 0, c.alpha));
        }
        if (c.alpha >= 0)
        {
            EXPECT_EQ(fader.VeilAlpha(), c.alpha);
        }
    }
    EXPECT_EQ(midpoints, 1);
}

TEST(Fader, DrawsNothingUntilStarted)
{
    XeFader fader(SomeApp(), nullptr, nullptr, nullptr);
    fader.Resize(0, 0, 100, 100);
    for (int i = 0; i < 60; ++i)
        fader.Update();
    EXPECT_FALSE(fader.mMidpoint);
    fader.mTotal = 50;
    fader.mLeft = 0; // would be opaque
    xetest::BlitRecorder target;
    FrameworkX::Graphics g(&target);
    fader.Draw(&g);
    EXPECT_TRUE(target.mOps.empty());
}

} // namespace
