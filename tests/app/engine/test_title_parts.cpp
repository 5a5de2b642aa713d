// The title screen's parts that stand alone: a logo's show, fade and skip,
// the loading bars' fades and drawing, and the game-logo object carrying its
// particles.

#include "app/engine/mv_res_loader_bar.h"
#include "app/engine/mv_tscr_object.h"
#include "app/engine/xe_title_sprite.h"
#include "app/engine/xe_tscr_loading_bar.h"

#include "../../widgets/draw_recorder.h"
#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using FrameworkX::Color;
using FrameworkX::Rect;

namespace
{

// Counts the deletions of images of this kind.
class CountedImage : public FrameworkX::MemoryImage
{
public:
    // The 8x8 allocation gives the image pixels. The counter lives outside the image so the count
    // can still be read after the image is gone.
    explicit CountedImage(int* deletions) : mDeletions(deletions) { Allocate(8, 8); }
    // Each destruction adds one to the shared counter, so a test can see how many times owned
    // images were released.
    ~CountedImage() override { ++*mDeletions; }
    int* mDeletions;
};

// A logo as the title screen makes it: centred, transparent until started.
XeTitleSprite MakeLogo(FrameworkX::Image* image)
{
    XeSimpleSprite sprite(image);
    // Starting at alpha 0 keeps the logo invisible until Start fades it in, as the title screen
    // expects.
    sprite.mAlpha.SetCurrent(0);
    return XeTitleSprite(sprite);
}

// Updates until the state changes; the number of updates it took.
int UpdatesInState(XeTitleSprite& logo)
{
    const int state = logo.mState;
    int n = 0;
    // The 10000 cap ends the loop even if the state never changes. A stuck timeline then fails the
    // count comparison instead of hanging the test.
    while (logo.mState == state && n < 10000)
    {
        // Each counted step is one Update followed by one Move of a single unit, the same pairing
        // the fade-in loop below uses.
        logo.Update();
        logo.Move(1);
        ++n;
    }
    return n;
}

// Each case's showing count is the show time plus a fade-in of 80 updates (400 + 80 = 480, 300 +
// 80 = 380), while the fading-out count equals the fade-out time passed to Start.
TEST(TitleSprite, ShowAndFadeOutTimes)
{
    struct Case
    {
        int fadeOut, show;
        int showing, fadingOut; // updates spent in each state
    } cases[] = {
        {60, 400, 480, 60}, // the first logo
        {60, 300, 380, 60}, // a middle logo
        {1, 400, 480, 1},   // the maker's logo after publishers
    };
    FrameworkX::MemoryImage image;
    image.Allocate(8, 8);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "fade-out " << c.fadeOut << " show " << c.show);
        XeTitleSprite logo = MakeLogo(&image);
        logo.Start(c.fadeOut, c.show);
        EXPECT_EQ(logo.mState, XeTitleSprite::kShowing);
        // This runs exactly the fade-in length, so full alpha must be reached just as the fade-in
        // ends.
        for (int i = 0; i < XeTitleSprite::kFadeInTime; ++i)
        {
            logo.Update();
            logo.Move(1);
        }
        EXPECT_NEAR(logo.mSprite.mAlpha.GetVal(), 255, 1e-3);
        // UpdatesInState counts only what is left of kShowing after the fade-in. Adding the
        // fade-in back gives the whole time spent in that state.
        EXPECT_EQ(UpdatesInState(logo) + XeTitleSprite::kFadeInTime, c.showing);
        EXPECT_EQ(logo.mState, XeTitleSprite::kFadingOut);
        EXPECT_EQ(UpdatesInState(logo), c.fadingOut);
        EXPECT_EQ(logo.mState, XeTitleSprite::kDone);
        EXPECT_NEAR(logo.mSprite.mAlpha.GetVal(), 0, 1e-3);
    }
}

TEST(TitleSprite, SkipHalvesTheFadeOutOnce)
{
    struct Case
    {
        int fadeOut;
        // The skip moment covers a logo still fading in (10 updates) and one fully shown (200
        // updates).
        int skipAfter; // updates after Start
        int fadingOut;
    } cases[] = {
        {60, 10, 30}, // during the fade-in
        {60, 200, 30},
        {1, 10, 1}, // half of 1 is raised to 1
        {3, 10, 1},
    };
    FrameworkX::MemoryImage image;
    image.Allocate(8, 8);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "fade-out " << c.fadeOut << " at " << c.skipAfter);
        XeTitleSprite logo = MakeLogo(&image);
        logo.Start(c.fadeOut, 400);
        for (int i = 0; i < c.skipAfter; ++i)
            logo.Update();
        logo.Skip();
        EXPECT_EQ(logo.mState, XeTitleSprite::kFadingOut);
        int n = 0;
        while (logo.mState == XeTitleSprite::kFadingOut && n < 1000)
        {
            logo.Update();
            // A second Skip on the first fading update must not halve again. With a fade-out of
            // 60, a second halving would show up as 15 updates instead of 30.
            if (++n == 1 && logo.mState == XeTitleSprite::kFadingOut)
                logo.Skip(); // while fading out: nothing
        }
        EXPECT_EQ(n, c.fadingOut);
        EXPECT_EQ(logo.mState, XeTitleSprite::kDone);
    }
}

TEST(TitleSprite, DrawnOnlyWhileShowingOrFadingOut)
{
    FrameworkX::MemoryImage image;
    image.Allocate(8, 8);
    XeTitleSprite logo = MakeLogo(&image);
    // Alpha is forced to full so that only the state decides whether a draw reaches the recorder.
    logo.mSprite.mAlpha.SetCurrent(255);
    const int states[] = {XeTitleSprite::kIdle, XeTitleSprite::kShowing, XeTitleSprite::kFadingOut,
                          XeTitleSprite::kDone};
    for (int state : states)
    {
        xetest::DrawRecorder target;
        FrameworkX::Graphics g(&target);
        // The state is set directly, without Start, to check each of the four states in isolation.
        logo.mState = state;
        logo.Draw(&g);
        const bool drawn = state == XeTitleSprite::kShowing || state == XeTitleSprite::kFadingOut;
        EXPECT_EQ(target.mDraws.size(), drawn ? 1u : 0u) << "state " << state;
    }
}

TEST(TitleSprite, OwnedImageReleasedOnceWhereverTheLogoMoves)
{
    int deletions = 0;
    {
        std::vector<XeTitleSprite> logos;
        // Each reallocation moves the stored logos. If a move left ownership with both the source
        // and the target, more than five deletions would be counted.
        for (int i = 0; i < 5; ++i) // the vector grows and moves its logos
        {
            XeTitleSprite logo = MakeLogo(new CountedImage(&deletions));
            // Ownership is set on the local logo before it is moved into the vector. The emptied
            // local must then release nothing when it goes out of scope.
            logo.mSprite.mOwnsImage = true;
            logos.push_back(std::move(logo));
        }
        // Erasing shifts the four later logos down by move-assignment. The first logo's image is
        // released when it is overwritten, giving exactly one deletion so far.
        logos.erase(logos.begin()); // move-assigns over the first
        EXPECT_EQ(deletions, 1);
    }
    // Leaving the scope destroys the four remaining logos: 1 + 4 = 5.
    EXPECT_EQ(deletions, 5);

    // Unowned images stay.
    {
        // The logo does not own this stack image, so only the image's own destructor counts at
        // scope end: 5 + 1 = 6.
        CountedImage image(&deletions);
        XeTitleSprite logo = MakeLogo(&image);
    }
    EXPECT_EQ(deletions, 6);
}

struct LoadingBars : ::testing::Test
{
    LoadingBars()
    {
        // The three sizes drive the centring arithmetic checked below: frame 600x40, bar 580x24,
        // text 200x31.
        images.Add("FRAME", 600, 40);
        images.Add("BAR", 580, 24);
        images.Add("TEXT", 200, 31);
    }
    // Smooth steps of one update each.
    static void Step(XeLoadingBar& bar, int updates)
    {
        for (int i = 0; i < updates; ++i)
            bar.UpdateF(1);
    }
    static std::vector<int> Alphas(const XeLoadingBar& bar)
    {
        std::vector<int> out;
        for (const XeAutoNumChgr& a : bar.mAlphas)
            out.push_back(int(a.GetVal() + 0.5f));
        return out;
    }
    xetest::ScreenImages images;
    const std::vector<std::string> ids{"FRAME", "BAR", "TEXT"};
};

TEST_F(LoadingBars, SetupCentresOnTheBar)
{
    XeTscrLoadingBar bar;
    bar.Setup(ids, XeVector2d(222, 670));
    ASSERT_EQ(bar.mImages.size(), 3u);
    EXPECT_EQ(bar.mImages[1], images.Get("BAR"));
    EXPECT_EQ(bar.mPositions[0].x, 212); // (600 - 580) / 2 to the left
    EXPECT_EQ(bar.mPositions[0].y, 662);
    EXPECT_EQ(bar.mPositions[1].x, 222);
    // The text is centred on the bar horizontally: 222 + (580 - 200) / 2 = 412.
    EXPECT_EQ(bar.mPositions[2].x, 412);
    EXPECT_EQ(bar.mPositions[2].y, 667); // (31 - 24) / 2 truncated to 3
    EXPECT_EQ(Alphas(bar), (std::vector<int>{0, 0, 0}));

    XeTscrLoadingBar one;
    // Fewer than three ids are rejected with a runtime_error, and an id without an image fails
    // with some std::exception.
    EXPECT_THROW(one.Setup({"BAR"}, XeVector2d()), std::runtime_error);
    XeTscrLoadingBar missing;
    EXPECT_THROW(missing.Setup({"FRAME", "NOPE"}, XeVector2d()), std::exception);

    MvResLoaderBar loader;
    loader.Setup(ids, XeVector2d(222, 680));
    // Unlike the title bar, the loader bar starts with its frame opaque. The frame is again raised
    // by (40 - 24) / 2 = 8: 680 - 8 = 672.
    EXPECT_EQ(Alphas(loader), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(loader.mPositions[0].y, 672);
}

TEST_F(LoadingBars, TitleBarFades)
{
    XeTscrLoadingBar bar;
    bar.Setup(ids, XeVector2d(222, 670));
    bar.Show();
    Step(bar, 15);
    // Frame and bar fade over 30 updates. Halfway, the alpha is 127.5, which reads as 128.
    EXPECT_EQ(Alphas(bar), (std::vector<int>{128, 128, 0}));
    Step(bar, 15);
    EXPECT_EQ(Alphas(bar), (std::vector<int>{255, 255, 0}));
    bar.mProgress = 0.5;
    bar.ShowText();
    // ShowText restarts progress at 0 before the text fades in.
    EXPECT_EQ(bar.mProgress, 0);
    Step(bar, 30);
    EXPECT_EQ(Alphas(bar), (std::vector<int>{255, 255, 255}));
    bar.HideText();
    Step(bar, 10);
    // Text fades out at 255 per 30 updates: 255 - 255 * 10 / 30 = 170.
    EXPECT_EQ(Alphas(bar), (std::vector<int>{255, 255, 170}));
    bar.HideAll(); // each from where it is
    Step(bar, 15);
    // HideAll starts each fade from its current alpha over 30 updates. After 15 of them the text's
    // 170 has halved to 85.
    EXPECT_EQ(Alphas(bar), (std::vector<int>{128, 128, 85}));
    Step(bar, 15);
    EXPECT_EQ(Alphas(bar), (std::vector<int>{0, 0, 0}));
    bar.HideText(); // at 0 already: nothing starts
    EXPECT_FALSE(bar.mAlphas[2].IsChanging());
}

TEST_F(LoadingBars, LoaderBarShowsTheBarAtOnce)
{
    MvResLoaderBar bar;
    bar.Setup(ids, XeVector2d(222, 680));
    bar.mProgress = 0.7;
    // Show resets progress and makes frame and bar opaque at once. Only the text fades, taking 20
    // updates (10 updates give 127.5, read as 128).
    bar.Show();
    EXPECT_EQ(bar.mProgress, 0);
    EXPECT_EQ(Alphas(bar), (std::vector<int>{255, 255, 0}));
    Step(bar, 10);
    EXPECT_EQ(Alphas(bar), (std::vector<int>{255, 255, 128}));
    Step(bar, 10);
    EXPECT_EQ(Alphas(bar), (std::vector<int>{255, 255, 255}));
    bar.HideText();
    Step(bar, 30);
    EXPECT_EQ(Alphas(bar), (std::vector<int>{255, 255, 0}));
}

TEST_F(LoadingBars, BarDrawnAsWideAsTheProgress)
{
    struct Case
    {
        double progress;
        // The width is progress times the bar's 580 pixels, truncated and clamped to 0..580: 0.25
        // gives 145, 0.999 gives 579.42, which becomes 579, and 1.5 stays at 580.
        int width; // of the bar's source rectangle; 0: not drawn
    } cases[] = {
        {0.0, 0}, {0.25, 145}, {0.5, 290}, {0.999, 579}, {1.0, 580}, {1.5, 580}, {-0.5, 0},
    };
    XeTscrLoadingBar bar;
    bar.Setup(ids, XeVector2d(222.6f, 670));
    // An alpha of 100.9 becomes 100 in the drawn colour, so alpha is truncated, not rounded.
    bar.mAlphas[0].SetCurrent(100.9f);
    bar.mAlphas[1].SetCurrent(255);
    bar.mAlphas[2].SetCurrent(300); // overshoot counts as opaque
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "progress " << c.progress);
        bar.mProgress = c.progress;
        xetest::BlitRecorder target;
        FrameworkX::Graphics g(&target);
        bar.Draw(&g);
        // Draw must leave image colourising switched off for whatever draws next.
        EXPECT_FALSE(g.GetColorizeImages());
        auto frame = target.DrawsOf(images.Get("FRAME"));
        ASSERT_EQ(frame.size(), 1u);
        EXPECT_EQ(frame[0].rect.mX, 213); // 212.6 + 0.5 truncated
        EXPECT_EQ(frame[0].color, Color(255, 255, 255, 100));
        auto barDraws = target.DrawsOf(images.Get("BAR"));
        ASSERT_EQ(barDraws.size(), c.width ? 1u : 0u);
        if (c.width)
        {
            // The bar's x of 222.6 is truncated to 222, while the frame's x is rounded.
            EXPECT_EQ(barDraws[0].rect.mX, 222);
            EXPECT_EQ(barDraws[0].src, Rect(0, 0, c.width, 24));
            EXPECT_EQ(barDraws[0].color, Color::White);
        }
        auto text = target.DrawsOf(images.Get("TEXT"));
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].color, Color::White);
    }
    // A null graphics context is rejected with a runtime_error.
    EXPECT_THROW(bar.Draw(nullptr), std::runtime_error);
}

TEST(GameLogoObject, ParticlesFollowTheMover)
{
    xetest::ScreenImages images;
    images.Add("LOGO", 64, 32);
    images.Add("DOT", 4, 4);
    // An unknown image id fails at construction.
    EXPECT_THROW(MvTscrGameLogoObject(nullptr, "MISSING", XeVector2d()), std::exception);

    MvTscrGameLogoObject object(nullptr, "LOGO", XeVector2d(301, 208));
    EXPECT_EQ(object.mResId, "LOGO");
    EXPECT_EQ(object.mImage.GetImage(), images.Get("LOGO"));
    object.SetParticles(std::vector<XeParticleInitInfo>{});
    // An empty particle list leaves the object with no emitters.
    EXPECT_TRUE(object.mParticles.mEmitters.empty());

    XeParticleInitInfo info;
    info.mUndying = true;
    info.mSpawnRate = 1;
    info.mMinLife = info.mMaxLife = 1000;
    info.mMinStartSize = info.mMaxStartSize = 4;
    info.mImage = "DOT";
    object.SetParticles({info});
    ASSERT_EQ(object.mParticles.mEmitters.size(), 1u);
    // A new emitter starts at the object's position, not at a position carried in the particle
    // info.
    EXPECT_EQ(object.mParticles.mEmitters[0]->mInfo.mPos.x, 301);
    EXPECT_EQ(object.mParticles.mEmitters[0]->mInfo.mPos.y, 208);

    // A linear move of 100 units over 10 steps. Five Move(1) calls reach the halfway point: 301 +
    // 50 = 351, and the emitter follows.
    object.mMover.SetupMove(XeVector2d(401, 208), XE_AMM_LINEAR, 10);
    for (int i = 0; i < 5; ++i)
    {
        object.Move(1);
        object.Update();
    }
    EXPECT_NEAR(object.mParticles.mEmitters[0]->mInfo.mPos.x, 351, 1e-3);
    // With a spawn rate of 1 and a life of 1000, five updates are enough to leave living
    // particles.
    EXPECT_GT(object.mParticles.mEmitters[0]->mNumAlive, 0);

    // Only the particles are drawn, never the logo image itself.
    xetest::DrawRecorder target;
    FrameworkX::Graphics g(&target);
    object.Draw(&g);
    EXPECT_FALSE(target.mDraws.empty());
    for (const auto& d : target.mDraws)
        EXPECT_EQ(d.image, images.Get("DOT"));
}

} // namespace
