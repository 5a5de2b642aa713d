/*
 * Tests XeSimpleSprite, which draws one cel of an image through a Graphics whose calls a
 * DrawRecorder captures. The fixture builds a 20 x 10 strip of two 10 x 10 cels with a looping
 * animation. Tick advances time as the sprite's owner does: Update integrates the values, then
 * each animator's own Update runs. The tests cover the defaults and ownership flag, and how alpha
 * and scale decide whether and in what colour the cel is drawn. They also cover the draw's source
 * cel and transform, fades that reverse midway, and one Update moving every animator together.
 */
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "widgets/xe_sprite_simple.h"

#include "draw_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using FrameworkX::Color;
using FrameworkX::Rect;

namespace
{

struct SimpleSprite : ::testing::Test
{
    SimpleSprite()
    {
        // Two 10 x 10 cels side by side, cel 1 from time 5 on.
        strip.Allocate(20, 10);
        strip.mCols = 2;
        strip.mAnimation = new FrameworkX::ImageAnimation;
        strip.mAnimation->mAnimType = FrameworkX::ImageAnimation::ANIM_LOOP;
        strip.mAnimation->mFrameDelay = 5;
        // With a frame delay of 5, the later test's time of 7 picks cel 1, whose source rect
        // starts at x 10.
        strip.mAnimation->Build(2, 0, 0);
    }
    // Steps as the owner does: the integration, then the timers.
    void Tick(XeSimpleSprite& s, int times)
    {
        // Each pass is one unit of time, so Tick(s, 50) advances 50 units.
        for (int i = 0; i < times; ++i)
        {
            s.Update(1);
            s.mMover.Update(1);
            s.mAlpha.Update(1);
            s.mScale.Update(1);
            s.mRotation.Update(1);
        }
    }
    FrameworkX::MemoryImage strip;
    xetest::DrawRecorder target;
    FrameworkX::Graphics g{&target};
};

TEST_F(SimpleSprite, StartsOpaqueUnscaledAndUnowned)
{
    XeSimpleSprite s(&strip);
    EXPECT_EQ(s.mIptr, &strip);
    EXPECT_EQ(s.mScale.GetVal(), 1);
    EXPECT_EQ(s.mAlpha.GetVal(), 255);
    EXPECT_EQ(s.mRotation.GetVal(), 0);
    EXPECT_EQ(s.mMover.GetPos().x, 0);
    EXPECT_EQ(s.mAnimTime, 0);
    EXPECT_FALSE(s.mOwnsImage);
    s.ReleaseImage(); // not owned: kept
    EXPECT_EQ(s.mIptr, &strip);
    // A null image is rejected when the sprite is built.
    EXPECT_THROW(XeSimpleSprite(nullptr), std::runtime_error);
}

TEST_F(SimpleSprite, DrawAlphaAndScale)
{
    struct Case
    {
        float alpha, scale;
        bool drawn;
        Color color; // what the image is multiplied by
    } cases[] = {
        {255, 1, true, Color::White},
        {300, 1, true, Color::White},    // overshoot: opaque
        {255.9f, 1, true, Color::White}, // truncated to 255
        {256, 2, true, Color::White},    // 256 and above count as 255
        {254.9f, 1, true, Color(255, 255, 255, 254)},
        {1, 0.5f, true, Color(255, 255, 255, 1)},
        {0.9f, 1, false, {}},
        {0, 1, false, {}},
        {-20, 1, false, {}},
        {255, 0, false, {}},
        {255, -1, false, {}},
        {1e30f, 1, true, Color::White}, // set by a script: no overflow
        {std::nanf(""), 1, false, {}},
    };
    // Alpha is truncated and capped at 255 before it becomes the colour's alpha. Values that
    // truncate below 1, negatives, NaN and any scale of 0 or less produce no draw.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " scale " << c.scale);
        target.mDraws.clear();
        XeSimpleSprite s(&strip);
        s.mAlpha.SetCurrent(c.alpha);
        s.mScale.SetCurrent(c.scale);
        XeSimpleSprite::Draw(&g, s);
        ASSERT_EQ(target.mDraws.size(), c.drawn ? 1u : 0u);
        if (c.drawn)
        {
            EXPECT_EQ(target.mDraws[0].color, c.color);
            // With no rotation, the matrix's first entry is the scale itself.
            EXPECT_FLOAT_EQ(target.mDraws[0].matrix.m[0][0], c.scale);
        }
        // Drawn or skipped, Draw must leave image colourising off on the Graphics.
        EXPECT_FALSE(g.GetColorizeImages());
    }
}

TEST_F(SimpleSprite, DrawsTheAnimationCelTurnedAtTheMover)
{
    XeSimpleSprite s(&strip);
    // The position reaches the draw unchanged, fractional x included.
    s.mMover.SetCurrentPosition(XeVector2d(100.5f, 40));
    // About a quarter turn at scale 3 sends (1, 0) to a point 3 away on the y axis. Comparing with
    // a Transform2D built the same way pins the sign of the turn.
    s.mRotation.SetCurrent(1.5707964f);
    s.mScale.SetCurrent(3);
    s.mAnimTime = 7;
    XeSimpleSprite::Draw(&g, s);
    ASSERT_EQ(target.mDraws.size(), 1u);
    const xetest::DrawRecorder::Draw& d = target.mDraws[0];
    EXPECT_EQ(d.src, Rect(10, 0, 10, 10));
    EXPECT_EQ(d.x, 100.5f);
    EXPECT_EQ(d.y, 40);
    // A positive turn in radians is the transform's own.
    FrameworkX::Transform2D t;
    t.Scale(3, 3);
    t.RotateRad(1.5707964f);
    const XeVector2d want = t.GetMatrix().TransformPoint({1, 0});
    const XeVector2d got = d.matrix.TransformPoint({1, 0});
    EXPECT_NEAR(got.x, want.x, 1e-5);
    EXPECT_NEAR(got.y, want.y, 1e-5);
    EXPECT_NEAR(std::abs(got.y), 3, 1e-5);
}

TEST_F(SimpleSprite, Fades)
{
    XeSimpleSprite s(&strip);
    s.FadeIn(); // already opaque: nothing
    EXPECT_FALSE(s.mAlpha.IsChanging());

    // Linear from 255 to 0 over 100 units: after 50 units the value is 127.5.
    s.FadeOut(100);
    Tick(s, 50);
    EXPECT_NEAR(s.mAlpha.GetVal(), 127.5, 1e-3);
    // Turned round where it is: back to 255 over 80 ticks.
    s.FadeIn();
    EXPECT_TRUE(s.mAlpha.IsChanging());
    EXPECT_EQ(s.mAlpha.GetTargetVal(), 255);
    Tick(s, 40);
    // The remaining 127.5 is covered in 80 units, 1.59375 per unit, so 40 units give 127.5 + 63.75
    // = 191.25.
    EXPECT_NEAR(s.mAlpha.GetVal(), 191.25, 1e-3);
    Tick(s, 40);
    EXPECT_NEAR(s.mAlpha.GetVal(), 255, 1e-3);
    EXPECT_FALSE(s.mAlpha.IsChanging());

    // A fade-in under way turned into a fade-out from where it is.
    s.mAlpha.SetCurrent(0);
    s.FadeIn();
    Tick(s, 20);
    // FadeOut retargets the running change to 0 rather than starting again from 255.
    s.FadeOut(10);
    EXPECT_EQ(s.mAlpha.GetTargetVal(), 0);
    Tick(s, 5);
    EXPECT_NEAR(s.mAlpha.GetVal(), 31.875, 1e-3);

    s.mAlpha.EndChange();
    s.mAlpha.SetCurrent(0);
    s.FadeOut(10); // already transparent: nothing
    EXPECT_FALSE(s.mAlpha.IsChanging());
    // The zero duration throws even though alpha is already 0, so the duration check runs before
    // the already-transparent early return.
    EXPECT_THROW(s.FadeOut(0), std::runtime_error);
}

TEST_F(SimpleSprite, UpdateIntegratesEveryAnimator)
{
    XeSimpleSprite s(&strip);
    s.mMover.SetupMove(XeVector2d(0, 0), XeVector2d(100, 50), XE_AMM_LINEAR, 10);
    s.mScale.SetupChange(1, 2, 10, XE_ANCM_LINEAR);
    s.mRotation.SetupChange(0, 1, 10, XE_ANCM_LINEAR);
    s.FadeOut(10);
    // A single Update of 2.5 is a quarter of every 10-unit change: x 25, scale 1.25, rotation 0.25
    // and alpha 255 - 63.75 = 191.25. No animator Update is needed for this.
    s.Update(2.5f);
    EXPECT_FLOAT_EQ(s.mMover.GetPos().x, 25);
    EXPECT_FLOAT_EQ(s.mScale.GetVal(), 1.25f);
    EXPECT_FLOAT_EQ(s.mRotation.GetVal(), 0.25f);
    EXPECT_FLOAT_EQ(s.mAlpha.GetVal(), 191.25f);
}

TEST(SimpleSpriteOwnership, ReleaseDeletesAnOwnedImageOnce)
{
    XeSimpleSprite s(new FrameworkX::MemoryImage);
    // Ownership is opt-in; the constructor leaves mOwnsImage false.
    s.mOwnsImage = true;
    s.ReleaseImage(); // the sanitizers see a leak or a double delete
    // A second release must do nothing, and Draw afterwards makes no draw call.
    s.ReleaseImage();
    xetest::DrawRecorder target;
    FrameworkX::Graphics g(&target);
    XeSimpleSprite::Draw(&g, s);
    EXPECT_TRUE(target.mDraws.empty());
}

} // namespace
