#include "level/mv_info_overlay.h"

#include "app/core/xe_log.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_profile_manager.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_simd.h"
#include "level/mv_play_menu_btn.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "widgets/xe_widget_button.h"
#include "widgets/xe_widget_manager.h"

#include "box_services_fixture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

using namespace boxtest;

namespace
{

constexpr int kVoiceSound = 7;

// The level sits in the application's widget tree, so focus and removal
// work as in the game; the overlay is opened the way its script opener does.
class InfoOverlay : public BoxTest
{
protected:
    InfoOverlay()
    {
        mServices.AddImage("MV_IMG_CMN_InfoOverlay", 1024, 768);
        mStrip = mServices.AddImage("MV_IMG_CMN_InfoOverlayTextStrip", 800, 100);
        mEmblem = mServices.AddImage("MV_IMG_CMN_InfoOverlayMorvessa", 64, 64, 23);
        mServices.AddFont("MV_FONT_LINE_INFO_TEXT", 20, 15);
        mServices.AddFont("MV_FONT_LEVEL_INFO_SMALL", 10, 8);
        mServices.mStrings["MV_INTF_CONTINUE_STR"] = "Go on";
        mLevel.Resize(0, 0, 1024, 768);
        mHost.mApp.mWidgetManager->AddChild(&mLevel);
    }
    ~InfoOverlay() override { mHost.mApp.mWidgetManager->RemoveChild(&mLevel); }

    MvInfoOverlayWidget* Open(const std::string& text, const std::string& voice = "",
                              const std::string& key = "Seen")
    {
        mServices.mStrings["TXT"] = text;
        auto* o = new MvInfoOverlayWidget(
            &mHost, &mLevel, "MV_IMG_CMN_InfoOverlay", "MV_IMG_CMN_InfoOverlayTextStrip",
            "MV_IMG_CMN_InfoOverlayMorvessa", "MV_FONT_LINE_INFO_TEXT", XeVector2d(0, 560),
            XeVector2d(50, 20), "TXT", voice, key);
        o->Resize(0, 0, 1024, 768);
        o->Start();
        mLevel.AddChild(o);
        o->Invalidate();
        return o;
    }
    // Fixed updates, each with the frame covering it.
    static void Step(MvInfoOverlayWidget* o, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            o->Update();
            o->UpdateF(1.0f);
        }
    }
    // Updates until the state changes; the count, or -1 past the limit.
    static int UpdatesInState(MvInfoOverlayWidget* o, int limit = 2000)
    {
        const int state = o->mState;
        for (int n = 1; n <= limit; ++n)
        {
            Step(o, 1);
            if (o->mState != state)
                return n;
        }
        return -1;
    }
    std::vector<std::string> Bools()
    {
        std::vector<std::string> keys;
        mLevel.mCsData.StartBoolIter();
        std::string key;
        bool value = false;
        while (mLevel.mCsData.GetNext(key, value))
            keys.push_back(key + "=" + (value ? "1" : "0"));
        return keys;
    }
    int Count(const std::string& sound) const
    {
        return int(std::count(mServices.mSounds.begin(), mServices.mSounds.end(), sound));
    }
    FrameworkX::Widget* Focus() { return mHost.mApp.mWidgetManager->mFocusWidget; }
    std::vector<TextCall> TextsAt(MvInfoOverlayWidget* o)
    {
        mServices.mTexts.clear();
        o->Draw(&mG);
        return mServices.mTexts;
    }

    ConfigHost mHost;
    XeLevelPlayData mLevel{&mHost};
    CelImage* mStrip = nullptr;
    CelImage* mEmblem = nullptr;
};

} // namespace

TEST_F(InfoOverlay, TypesTwoUpdatesALetterOrForTheVoiceLength)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string voice;
        std::function<void(FakeBoxServices&)> sounds;
        int typing;         // updates from the end of the opening to the prompt
        const char* played; // the voice's instance, or nothing
    };
    const std::string fifty(50, 'x');
    const Case cases[] = {
        {"fifty letters, no voice", fifty, "", [](FakeBoxServices&) {}, 100, nullptr},
        {"a voice of 3.5 s listed by the resources", "Short text", "VO",
         [](FakeBoxServices& s)
         {
             s.mLoadedSounds["VO"] = kVoiceSound;
             s.mDurations[kVoiceSound] = 3.5f;
         },
         350, "play 7"},
        {"a voice's length rounded to updates", "Short text", "VO",
         [](FakeBoxServices& s)
         {
             s.mLoadedSounds["VO"] = kVoiceSound;
             s.mDurations[kVoiceSound] = 2.996f;
         },
         300, "play 7"},
        {"a voice loaded from its file", fifty, "VO",
         [](FakeBoxServices& s)
         {
             s.mLoadableSounds["VO"] = kVoiceSound;
             s.mDurations[kVoiceSound] = 1.5f;
         },
         150, "play 7"},
        {"a missing voice", fifty, "VO", [](FakeBoxServices&) {}, 100, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mServices.mLoadedSounds.clear();
        mServices.mLoadableSounds.clear();
        mServices.mSounds.clear();
        mServices.mLog.clear();
        c.sounds(mServices);
        MvInfoOverlayWidget* o = Open(c.text, c.voice);
        EXPECT_EQ(o->mState, MvInfoOverlayWidget::kOpening);

        EXPECT_EQ(UpdatesInState(o), 40);
        EXPECT_EQ(o->mState, MvInfoOverlayWidget::kTyping);
        EXPECT_EQ(mServices.mSounds.empty() ? "" : mServices.mSounds.back(),
                  c.played ? c.played : (c.voice.empty() ? "" : "load VO"));
        EXPECT_EQ(mServices.mLog.size(), c.voice.empty() || c.played ? 0u : 1u);

        // The last letter lands as the prompt comes.
        EXPECT_EQ(UpdatesInState(o), c.typing);
        EXPECT_EQ(o->mState, MvInfoOverlayWidget::kWaiting);
        EXPECT_EQ(o->mReveal.mRevealState, MvTextReveal::kShown);
        mLevel.RemoveChild(o);
        delete o;
    }
}

TEST_F(InfoOverlay, AnEmptyTextShowsThePromptWhenTheOpeningEnds)
{
    MvInfoOverlayWidget* o = Open("");
    EXPECT_EQ(UpdatesInState(o), 40);
    EXPECT_EQ(o->mState, MvInfoOverlayWidget::kWaiting);
}

TEST_F(InfoOverlay, InputCountsOnlyAtThePromptAndTheFlagIsSetAtTheClick)
{
    struct Case
    {
        const char* name;
        std::string key;
        std::function<void(MvInfoOverlayWidget*)> input;
        std::vector<std::string> bools;
    };
    const Case cases[] = {
        {"a key", "Seen", [](MvInfoOverlayWidget* o) { o->KeyDown('A'); }, {"Seen=1"}},
        {"a click", "Seen", [](MvInfoOverlayWidget* o) { o->MouseDown(5, 6, 1); }, {"Seen=1"}},
        {"an empty key sets no flag", "", [](MvInfoOverlayWidget* o) { o->KeyDown('A'); }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mLevel.mCsData.Clear();
        MvInfoOverlayWidget* o = Open(std::string(10, 'x'), "", c.key);
        // Started before it was in the tree: it takes the keyboard once added.
        EXPECT_EQ(Focus(), o);
        mHost.mApp.ChangeCursor(3);
        o->MouseEnter();
        EXPECT_EQ(mHost.mApp.CurrentCursor(), 0);

        for (int i = 0; i < 40 + 20 - 1; ++i)
        {
            Step(o, 1);
            c.input(o);
            ASSERT_NE(o->mState, MvInfoOverlayWidget::kClosing) << "after update " << i + 1;
        }
        Step(o, 1);
        ASSERT_EQ(o->mState, MvInfoOverlayWidget::kWaiting);
        EXPECT_TRUE(Bools().empty());

        c.input(o);
        EXPECT_EQ(o->mState, MvInfoOverlayWidget::kClosing);
        EXPECT_EQ(Bools(), c.bools);
        c.input(o);
        EXPECT_EQ(o->mTimer, 20);

        Step(o, 19);
        EXPECT_TRUE(mLevel.HasChild(o));
        Step(o, 1);
        EXPECT_EQ(o->mState, MvInfoOverlayWidget::kGone);
        EXPECT_FALSE(mLevel.HasChild(o));
        EXPECT_EQ(o->mParent, nullptr);
        EXPECT_EQ(Focus(), &mLevel);
        // Gone, and a late update changes nothing.
        Step(o, 1);
        EXPECT_EQ(o->mState, MvInfoOverlayWidget::kGone);
        mHost.mApp.ProcessDeferredDeletes();
    }
}

// A voice listed by the resource manager stays loaded for its other users;
// one loaded here is freed once; the instance is discarded once, at the
// click, and not again at the end.
TEST_F(InfoOverlay, FreesOnlyTheVoiceItLoadedAndReleasesTheInstanceOnce)
{
    struct Case
    {
        const char* name;
        bool listed;
        bool click;
        int frees;
    };
    const Case cases[] = {
        {"listed, clicked", true, true, 0},
        {"loaded here, clicked", false, true, 1},
        {"loaded here, deleted while typing", false, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mServices.mLoadedSounds.clear();
        mServices.mLoadableSounds.clear();
        mServices.mSounds.clear();
        (c.listed ? mServices.mLoadedSounds : mServices.mLoadableSounds)["VO"] = kVoiceSound;
        mServices.mDurations[kVoiceSound] = 1.0f;
        MvInfoOverlayWidget* o = Open("Words", "VO");
        Step(o, 40 + (c.click ? 100 : 10));
        if (c.click)
        {
            ASSERT_EQ(o->mState, MvInfoOverlayWidget::kWaiting);
            o->MouseDown(1, 1, 1);
            EXPECT_EQ(Count("discard 7"), 1);
            Step(o, 20);
            mHost.mApp.ProcessDeferredDeletes();
        }
        else
        {
            mLevel.RemoveChild(o);
            delete o;
        }
        EXPECT_EQ(Count("play 7"), 1);
        EXPECT_EQ(Count("discard 7"), 1);
        EXPECT_EQ(Count("free 7"), c.frees);
    }
}

TEST_F(InfoOverlay, TheMenuButtonIsFadedOutWhileItShowsAndBackWhenItCloses)
{
    auto* button = new MvPlayMenuBtn(mEmblem, &mLevel);
    mLevel.AddChild(button);
    mLevel.mMenuBtn = button;

    MvInfoOverlayWidget* o = Open("");
    EXPECT_TRUE(button->mDisabled);
    EXPECT_FLOAT_EQ(button->mAlpha.GetTargetVal(), 0.0f);
    for (int i = 0; i < 30; ++i)
        button->Update();
    EXPECT_FLOAT_EQ(button->mAlpha.GetVal(), 0.0f);

    Step(o, 40);
    o->KeyDown(' ');
    Step(o, 20);
    EXPECT_FALSE(button->mDisabled);
    EXPECT_TRUE(button->mVisible);
    EXPECT_FLOAT_EQ(button->mAlpha.GetVal(), 0.0f);
    for (int i = 0; i < 10; ++i)
        button->Update();
    EXPECT_NEAR(button->mAlpha.GetVal(), 0.5f, 1e-4);
    for (int i = 0; i < 10; ++i)
        button->Update();
    EXPECT_FLOAT_EQ(button->mAlpha.GetVal(), 1.0f);
}

TEST_F(InfoOverlay, TheEmblemLoopsTwentyThreeCelsAndADelayOfZeroCountsAsOne)
{
    struct Case
    {
        int ticks, delay, cel;
    };
    const Case cases[] = {
        {0, 1, 0},  {22, 1, 22}, {23, 1, 0}, {5, 3, 1},  {68, 3, 22},
        {69, 3, 0}, {5, 0, 5},   {23, 0, 0}, {7, -4, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MvInfoOverlayWidget::EmblemCel(c.ticks, c.delay), c.cel)
            << c.ticks << " ticks, delay " << c.delay;

    // Drawn: the cel of the update count, through the picture's own delay.
    mEmblem->mAnimation = new FrameworkX::ImageAnimation();
    mEmblem->mAnimation->mFrameDelay = 0;
    MvInfoOverlayWidget* o = Open("x");
    Step(o, 30);
    mTarget.mCalls.clear();
    o->Draw(&mG);
    std::vector<FrameworkX::Rect> emblem;
    for (const auto& call : mTarget.mCalls)
        if (call.mSource == mEmblem)
            emblem.push_back(call.mSrc);
    ASSERT_EQ(emblem.size(), 1u);
    EXPECT_EQ(emblem[0].mY, 7 * 64);
}

// Line feeds end lines and a word wider than the strip is cut; the block of
// lines is centred in the strip, and the prompt comes under the strip only
// once the typing is done.
TEST_F(InfoOverlay, TextLinesSitCentredInTheStripAndThePromptBelowIt)
{
    // The strip is 800 wide: 680 for the text, 68 letters of 10 pixels.
    const std::string text = "One\nTwo " + std::string(70, 'w');
    MvInfoOverlayWidget* o = Open(text);
    EXPECT_EQ(o->mTextWidth, 680);
    EXPECT_EQ(o->mReveal.mLines,
              (std::vector<std::string>{"One", "Two", std::string(68, 'w'), "ww"}));

    Step(o, 40 + 2 * int(text.size()) - 1);
    ASSERT_EQ(o->mState, MvInfoOverlayWidget::kTyping);
    for (const TextCall& t : TextsAt(o))
        EXPECT_NE(t.text, "Go on");

    Step(o, 1);
    ASSERT_EQ(o->mState, MvInfoOverlayWidget::kWaiting);
    Step(o, 30);
    const std::vector<TextCall> texts = TextsAt(o);
    ASSERT_EQ(texts.size(), 5u);
    // Four lines of 20 in a strip of 100 at y 560: the block starts at 570,
    // the first baseline 15 lower.
    const int baselines[] = {585, 605, 625, 645};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(texts[i].text, o->mReveal.mLines[i]);
        EXPECT_EQ(texts[i].x, 60);
        EXPECT_EQ(texts[i].y, baselines[i]);
        EXPECT_EQ(texts[i].alpha, 255);
    }
    // Centred over the whole width, 20 under the strip plus the ascent.
    EXPECT_EQ(texts[4].text, "Go on");
    EXPECT_EQ(texts[4].x, (1024 - 50) / 2);
    EXPECT_EQ(texts[4].y, 560 + 100 + 20 + 8);
    EXPECT_EQ(texts[4].alpha, 255);

    // Half-way through the close every alpha is halved with the picture's.
    o->KeyDown(' ');
    Step(o, 10);
    for (const TextCall& t : TextsAt(o))
        EXPECT_NEAR(t.alpha, 64, 1) << t.text;
}

// The picture zooms about the screen's centre and the strip about its own,
// from 1.2 down to 1 over the opening, while both fade in over its first half.
TEST_F(InfoOverlay, PictureAndStripZoomAndFadeIn)
{
    struct Case
    {
        int updates; // since the start
        const char* picture;
        const char* strip;
        int alpha;
    };
    const Case cases[] = {
        {0, "-102,-76,1228,921", "-79,550,960,120", 0},
        {10, "-57,-43,1139,854", "-44,554,890,111", 128},
        {40, "0,0,1024,768", "0,560,800,100", 255},
    };
    MvInfoOverlayWidget* o = Open("x");
    int done = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.updates);
        Step(o, c.updates - done);
        done = c.updates;
        mTarget.mCalls.clear();
        o->Draw(&mG);
        ASSERT_EQ(mTarget.mCalls.size(), 3u);
        EXPECT_EQ(xetest::RectText(mTarget.mCalls[0].mDest), c.picture);
        EXPECT_EQ(xetest::RectText(mTarget.mCalls[1].mDest), c.strip);
        for (const auto& call : mTarget.mCalls)
            EXPECT_EQ(call.mColor.mAlpha, c.alpha);
    }
}

// Open over the level, at full fade and unscaled, an opaque picture hides
// it: the overlay then draws the same pixels whatever lies beneath, on both
// vector widths, so the level may leave its scene out. Zooming, with a
// translucent pixel or short of the clip, it does not hide the level (and
// where the picture is, what lies beneath shows).
TEST_F(InfoOverlay, AnOpaqueUnscaledPictureAtFullFadeHidesTheLevel)
{
    struct Case
    {
        const char* name;
        int updates;      // since the start
        bool translucent; // one pixel of the picture
        int shift;        // of the level's graphics, to the right
        bool hides;
        bool compared; // the pixels drawn over two colours
    };
    const Case cases[] = {
        {"open, opaque", 40, false, 0, true, true},
        {"still zooming in", 10, false, 0, false, false},
        {"a translucent pixel", 40, true, 0, false, true},
        {"the picture short of the clip", 40, false, 8, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FrameworkX::MemoryImage picture;
        picture.Allocate(1024, 768);
        uint32_t* bits = picture.GetBits();
        for (size_t i = 0; i < size_t(1024) * 768; ++i)
            bits[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        if (c.translucent)
            bits[1024 * 300 + 500] = 0x80406080u;
        picture.MarkBitsChanged();
        mServices.mPictures = {{"MV_IMG_CMN_InfoOverlay", &picture}};
        MvInfoOverlayWidget* o = Open("x");
        Step(o, c.updates);

        FrameworkX::MemoryImage screen;
        screen.Allocate(1024, 768);
        for (const bool baseline : {false, true})
        {
            SCOPED_TRACE(baseline ? "baseline vectors" : "widest vectors");
            FrameworkX::simd::UseBaselineMemoryImageVectors(baseline);
            std::vector<uint32_t> drawn[2];
            for (int k = 0; k < 2; ++k)
            {
                std::fill(screen.GetBits(), screen.GetBits() + 1024 * 768,
                          k == 0 ? 0xFF102030u : 0xFFC0B0A0u);
                screen.MarkBitsChanged();
                FrameworkX::Graphics g(&screen);
                g.Translate(c.shift, 0);
                EXPECT_EQ(o->HidesTheLevel(g), c.hides);
                o->Draw(&g);
                drawn[k].assign(screen.GetBits(), screen.GetBits() + 1024 * 768);
            }
            if (c.compared)
                EXPECT_EQ(drawn[0] == drawn[1], c.hides);
        }
        FrameworkX::simd::UseBaselineMemoryImageVectors(false);
        mLevel.RemoveChild(o);
        delete o;
        mServices.mPictures.clear();
    }
}
