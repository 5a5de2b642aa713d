// The main menu's scene objects: the hover line's fades and drawing, the
// base object's blink, fade and particles, the cloud that comes back after
// dying out, the clock's hands and chimes, the torch's fade-in before its
// flame, the flickering lamp, and the sparkles' bounds.

#include "app/core/xe_common.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "screens/mv_menu_object.h"
#include "screens/mv_menu_services.h"
#include "screens/mv_menu_twinkle.h"

#include "../level/box_services_fixture.h"
#include "../widgets/resource_fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using boxtest::CelImage;
using boxtest::FakeFont;
using boxtest::TextCall;
using FrameworkX::Color;
using Kind = xetest::RecordingImage::Kind;

// Serves the menu objects from maps that each test fills: pictures, fonts and emitter lists by id,
// a fixed 1024 by 768 screen, and sounds written as text into mCalls in the order they play.
class FakeMenuServices : public MvMenuServices
{
public:
    // A second call with the same id replaces the picture, and the old pointer then dangles. The
    // width covers the whole cel grid: "LAMP" at 30 by 20 with 2 columns is 60 wide, while a blit
    // of its first cel reads "src 0,0,30,20".
    CelImage* AddImage(const std::string& id, int celW, int celH, int cols = 1, int rows = 1)
    {
        auto& slot = mImages[id];
        slot = std::make_unique<CelImage>(id, celW, celH, rows);
        slot->mCols = cols;
        slot->mWidth = celW * cols;
        return slot.get();
    }

    // The hover band's expected "FillRect 0,706,1024,28" spans this full width.
    int MenuScreenWidth() override { return 1024; }
    int MenuScreenHeight() override { return 768; }
    // An unknown id throws with the id in the text; the sparkles' constructor is expected to let
    // this through once mImages is cleared.
    FrameworkX::Image* MenuImage(const std::string& id) override
    {
        auto it = mImages.find(id);
        if (it == mImages.end())
            throw std::runtime_error("Image resource not found: " + id);
        return it->second.get();
    }
    // Throws like MenuImage does, so a hover line that has text and an unknown font fails when it
    // draws.
    FrameworkX::Font* MenuFont(const std::string& id) override
    {
        auto it = mFonts.find(id);
        if (it == mFonts.end())
            throw std::runtime_error("Font resource not found: " + id);
        return it->second.get();
    }
    // A missing id returns false and leaves out untouched; the objects are expected to turn that
    // into a runtime_error naming the id. A found id overwrites out with the stored list.
    bool MenuEmitterInfos(const std::string& id, std::vector<XeParticleInitInfo>& out) override
    {
        auto it = mEmitters.find(id);
        if (it == mEmitters.end())
            return false;
        out = it->second;
        return true;
    }
    // The tests find the update that played a sound by checking whether mCalls grew during it.
    void MenuPlaySfx(const std::string& id) override { mCalls.push_back("sfx " + id); }
    // Written as "fade loops N"; the clock's destruction is expected to leave "fade loops 20"
    // last.
    void MenuFadeoutLoopingSfx(int time) override
    {
        mCalls.push_back("fade loops " + std::to_string(time));
    }

    // std::map keeps each entry's node fixed, so pointers from AddImage stay valid while other ids
    // are added.
    std::map<std::string, std::unique_ptr<CelImage>> mImages;
    std::map<std::string, std::unique_ptr<FakeFont>> mFonts;
    std::map<std::string, std::vector<XeParticleInitInfo>> mEmitters;
    // Handed to each FakeFont when it is made, so every string a font draws lands here with its
    // position and alpha.
    std::vector<TextCall> mTexts;
    std::vector<std::string> mCalls;
};

// An emitter at pos that stops emitting after maxAge ticks, spawning rate
// particles per tick that live 50 ticks.
XeParticleInitInfo Emitter(float x, float y, int maxAge, float rate, const std::string& image = "")
{
    // Gives each info a fixed setup, so the counts of live particles and emitter ages follow only
    // from maxAge and rate.
    XeParticleInitInfo info;
    info.mPos = XeVector2d(x, y);
    info.mMaxAge = maxAge;
    info.mSpawnRate = rate;
    // Equal minimum and maximum life leave no random spread in how long a particle lives.
    info.mMinLife = info.mMaxLife = 50;
    info.mMinStartSize = info.mMaxStartSize = info.mMidSize = info.mEndSize = 1;
    // Left empty, the particles carry no picture id; the torch passes "SPARK" so that its flame's
    // blits can be matched to that picture.
    info.mImage = image;
    return info;
}

// Gives each test a 1024 by 768 recording target and a Graphics that draws into it. The destructor
// clears the rand and clock sources, so a scripted draw or a manual clock never carries over into
// the next test.
class MenuObjectTest : public ::testing::Test
{
protected:
    // mTarget is declared before mG, so it is already built when mG takes its address; reversing
    // the declarations would hand mG an unconstructed target.
    MenuObjectTest() : mTarget(1024, 768), mG(&mTarget) {}
    ~MenuObjectTest() override
    {
        platform::SetRandSource(nullptr);
        platform::SetClockSource(nullptr);
    }

    // The picture blits since the last look: kind, source, position, mode
    // and colour alpha.
    std::vector<xetest::RecordingImage::Call> TakeCalls()
    {
        std::vector<xetest::RecordingImage::Call> out;
        // Swapping empties the target's record, so each call returns only the blits made since the
        // last one.
        out.swap(mTarget.mCalls);
        return out;
    }
    // Rand gives these numbers in turn, then 0.
    void ScriptRand(std::vector<int> values)
    {
        // The queue sits behind a shared_ptr because the lambda is copied into the rand source and
        // outlives this call; the pointer also lets a non-mutable lambda pop from it.
        auto queue = std::make_shared<std::deque<int>>(values.begin(), values.end());
        platform::SetRandSource(
            [queue]
            {
                // Once the script runs out, every further draw gives 0 instead of failing.
                if (queue->empty())
                    return 0;
                const int v = queue->front();
                queue->pop_front();
                return v;
            });
    }

    FakeMenuServices mServices;
    xetest::RecordingImage mTarget;
    FrameworkX::Graphics mG;
};

// ---------------------------------------------------------------------------
// The hover line

TEST_F(MenuObjectTest, InfoLineFadesTakeTheirShareOfFortyUpdates)
{
    struct Case
    {
        const char* name;
        int start;
        bool show; // SetText, else FadeOut
        int updates;
        float end;
    };
    // Each fade is expected to take the distance's share of 40 updates, rounded: 127/255 of 40 is
    // 19.9 and 128/255 is 20.1, both 20 updates. The distance of 2 would round to 0 yet still
    // takes one update, and a fade with nothing to cover starts nothing.
    const Case cases[] = {
        {"fade-in from 0", 0, true, 40, 255},
        {"fade-in from 128", 128, true, 20, 255},
        {"fade-out from 255", 255, false, 40, 0},
        {"fade-out from 128", 128, false, 20, 0},
        {"fade-out from 2 still takes one update", 2, false, 1, 0},
        {"new text at full opacity shows at once", 255, true, 0, 255},
        {"fade-out at 0 stays out", 0, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The last argument is the opacity the line starts at.
        MvMenuObjInfo info(Color(234, 181, 89), &mServices, "FONT", {512, 720}, c.start);
        info.mText = "old";
        if (c.show)
            info.SetText("Play");
        else
            info.FadeOut();
        // The text changes at once; a fade-out keeps it.
        EXPECT_EQ(info.mText, c.show ? "Play" : "old");
        // After update u the value must lie on the straight line: from 0 to 255 over 40 updates,
        // update 10 expects 63.75.
        for (int u = 1; u <= c.updates; ++u)
        {
            // Checked before each update, so the fade has to stay in progress until its final
            // step.
            ASSERT_TRUE(info.mTextAlpha.IsChanging()) << u;
            info.Update();
            const float want = c.start + (c.end - c.start) * u / c.updates;
            EXPECT_NEAR(info.mTextAlpha.GetVal(), want, 0.01) << u;
        }
        // After exactly c.updates steps the fade has stopped; the cases with zero updates check
        // that no fade was started at all.
        EXPECT_FALSE(info.mTextAlpha.IsChanging());
        EXPECT_FLOAT_EQ(info.mTextAlpha.GetVal(), c.end);
    }
}

// The mouse going straight from one board to the next ends the first hover
// and starts the second within one update: the new text must stay.
TEST_F(MenuObjectTest, InfoLineKeepsTheTextShownWhenHoverMovesOnAtOnce)
{
    MvMenuObjInfo info(Color(234, 181, 89), &mServices, "FONT", {512, 720}, 255);
    // A fade-out and a fade-in asked for in the same update: the later SetText wins, and at 255
    // there is nothing left to fade.
    info.FadeOut();
    info.SetText("Exit");
    for (int u = 0; u < 50; ++u)
        info.Update();
    EXPECT_FLOAT_EQ(info.mTextAlpha.GetVal(), 255);

    // Half faded out, it comes back in over half the time.
    info.FadeOut();
    // 20 of a full fade's 40 updates take 255 down to 127.5.
    for (int u = 0; u < 20; ++u)
        info.Update();
    EXPECT_NEAR(info.mTextAlpha.GetVal(), 127.5, 0.01);
    // From 127.5 the way back is half the range, so 20 updates: still changing after 19, at 255 on
    // the 20th.
    info.SetText("Play");
    for (int u = 0; u < 19; ++u)
        info.Update();
    EXPECT_TRUE(info.mTextAlpha.IsChanging());
    info.Update();
    EXPECT_FLOAT_EQ(info.mTextAlpha.GetVal(), 255);

    // And a fade-in just asked for is dropped by an immediate fade-out.
    MvMenuObjInfo out(Color(), &mServices, "FONT", {512, 720}, 0);
    out.SetText("Play");
    // The fade-out cancels the fade-in that began from 0, so the line stays invisible.
    out.FadeOut();
    for (int u = 0; u < 50; ++u)
        out.Update();
    EXPECT_FLOAT_EQ(out.mTextAlpha.GetVal(), 0);
}

// With text, a font and opacity, one band blit is recorded and the text is drawn through the font.
TEST_F(MenuObjectTest, InfoLineDrawsABandAndCentredTextOnlyWhenThereIsSomethingToShow)
{
    mServices.mFonts["FONT"] = std::make_unique<FakeFont>(20, 16, mServices.mTexts);
    MvMenuObjInfo info(Color(234, 181, 89), &mServices, "FONT", {512, 720}, 200);
    info.mText = "Play";
    info.Draw(&mG);
    const auto calls = TakeCalls();
    ASSERT_EQ(calls.size(), 1u);
    // 706 plus half of 28 is 720, so the band is centred on the line's y.
    EXPECT_EQ(calls[0].mText, "FillRect 0,706,1024,28");
    // The band keeps its own alpha of 100 whatever the text's opacity, which here is 200.
    EXPECT_EQ(calls[0].mColor, Color(0, 0, 0, 100));
    ASSERT_EQ(mServices.mTexts.size(), 1u);
    EXPECT_EQ(mServices.mTexts[0].text, "Play");
    // 492 lies left of the 512 position, so the text is centred around it rather than starting
    // there.
    EXPECT_EQ(mServices.mTexts[0].x, 492);
    EXPECT_EQ(mServices.mTexts[0].y, 726);
    EXPECT_EQ(mServices.mTexts[0].alpha, 200);
    // Draw puts the Graphics colour back to opaque black after tinting.
    EXPECT_EQ(mG.GetColor(), Color(0, 0, 0, 255)); // the state is put back

    struct Case
    {
        const char* name;
        std::string text;
        std::string font;
        float alpha;
    };
    // Each case lacks one thing to show, and each must record neither a blit nor a text; an
    // opacity of 0.9 counts as nothing.
    const Case nothing[] = {
        {"no text", "", "FONT", 255},
        {"no font id", "Play", "", 255},
        {"no opacity", "Play", "FONT", 0},
        {"opacity below one", "Play", "FONT", 0.9f},
    };
    for (const Case& c : nothing)
    {
        SCOPED_TRACE(c.name);
        mServices.mTexts.clear();
        MvMenuObjInfo line(Color(), &mServices, c.font, {512, 720}, 0);
        line.mText = c.text;
        // SetCurrent sets the opacity straight away, with no fade.
        line.mTextAlpha.SetCurrent(c.alpha);
        line.Draw(&mG);
        EXPECT_TRUE(TakeCalls().empty());
        EXPECT_TRUE(mServices.mTexts.empty());
    }

    // Unlike the empty font id above, an id that names no font reaches the service and throws.
    MvMenuObjInfo unknown(Color(), &mServices, "NO_FONT", {512, 720}, 255);
    unknown.mText = "Play";
    EXPECT_THROW(unknown.Draw(&mG), std::runtime_error);
}

// ---------------------------------------------------------------------------
// The base object

TEST_F(MenuObjectTest, BaseBlinksAndDrawsItsPictureOnceMoreWhenLit)
{
    MvMenuObject obj(&mServices);
    // The mover's 10.7, 20.2 is expected to blit at 10, 20, and the picture's first 30 by 20 cel
    // is drawn.
    obj.mImage = mServices.AddImage("LAMP", 30, 20, 2, 2);
    obj.mMover = XeAutoMover(XeVector2d(10.7f, 20.2f));

    // Not blinking: the state never moves.
    obj.mBlinkState = 1;
    obj.mBlinkTimer = 1;
    obj.Update();
    EXPECT_EQ(obj.mBlinkState, 1);

    obj.mBlinks = true;
    obj.mBlinkTimer = 3;
    // The first draw, 15, sets the lit time; the second, 4, sets the next unlit time.
    ScriptRand({15, 4});
    for (int u = 0; u < 2; ++u)
        obj.Update();
    EXPECT_EQ(obj.mBlinkState, 1);
    obj.Update();
    EXPECT_EQ(obj.mBlinkState, MvMenuObject::kBlinkLit);
    // The lit time is 2 plus the draw modulo 10: 2 + 15 % 10 = 7.
    EXPECT_EQ(obj.mBlinkTimer, 2 + 15 % 10);

    // Lit, the picture is drawn twice: once normally, then once more additively on top.
    obj.Draw(&mG);
    auto calls = TakeCalls();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& c : calls)
        EXPECT_EQ(c.mText, "Blit 10,20 src 0,0,30,20");
    EXPECT_EQ(calls[0].mMode, FrameworkX::DRAWMODE_NORMAL);
    EXPECT_EQ(calls[1].mMode, FrameworkX::DRAWMODE_ADDITIVE);

    // The 7 lit updates run out and the state returns to 1 with a timer of 2 + 4 % 10 = 6.
    for (int u = 0; u < 7; ++u)
        obj.Update();
    EXPECT_EQ(obj.mBlinkState, 1);
    EXPECT_EQ(obj.mBlinkTimer, 2 + 4);
    obj.Draw(&mG);
    EXPECT_EQ(TakeCalls().size(), 1u);
}

TEST_F(MenuObjectTest, StartFadeRunsLinearlyFromTheGivenOrCurrentOpacity)
{
    MvMenuObject obj(&mServices);
    EXPECT_FLOAT_EQ(obj.mAlpha.GetVal(), 255);
    // A start of -1 means the current opacity, here 255, fading to 0 over 30 updates.
    obj.StartFade(-1, 0, 30);
    // Half-update frames: sixty of them make the thirty updates.
    for (int f = 0; f < 30; ++f)
        obj.Move(0.5f);
    // 30 half-steps make 15 updates, half of 30, so the opacity is halfway at 127.5.
    EXPECT_NEAR(obj.mAlpha.GetVal(), 127.5, 0.01);
    for (int f = 0; f < 30; ++f)
        obj.Move(0.5f);
    EXPECT_FLOAT_EQ(obj.mAlpha.GetVal(), 0);
    EXPECT_FALSE(obj.mAlpha.IsChanging());

    // An explicit start sets the value at once: 100 to 200 over 4 updates moves 25 per whole
    // update.
    obj.StartFade(100, 200, 4);
    EXPECT_FLOAT_EQ(obj.mAlpha.GetVal(), 100);
    obj.Move(1);
    EXPECT_FLOAT_EQ(obj.mAlpha.GetVal(), 125);
}

TEST_F(MenuObjectTest, ParticlesArePlacedByKindAndUnknownIdsThrowNamingThem)
{
    mServices.AddImage("TORCH", 20, 40);
    // Two emitters at different spots show whether every emitter is moved, or only a copy of the
    // first emitter's spot is kept.
    mServices.mEmitters["TWO"] = {Emitter(300, 40, 100, 0), Emitter(5, 6, 100, 0)};

    MvMenuObject base(&mServices);
    base.mMover = XeAutoMover(XeVector2d(11, 12));
    base.SetupParticleSystem("TWO");
    // The cloud moves every emitter to its first emitter's spot (300, 40), ignoring its own
    // position; its last argument is its starting opacity.
    MvMenuObjCloud cloud(&mServices, "TWO", {11, 12}, 200);
    // The torch places its emitters at the flame position given after the emitter id, not at the
    // picture's position.
    MvMenuObjTorch torch(&mServices, "TORCH", {11, 12}, "TWO", {70, 80}, 0);
    struct Case
    {
        const char* name;
        MvMenuObject* obj;
        XeVector2d at;
    };
    const Case placed[] = {
        {"base at its position", &base, {11, 12}},
        {"cloud at its first emitter", &cloud, {300, 40}},
        {"torch at its flame", &torch, {70, 80}},
    };
    for (const Case& c : placed)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.obj->mParticles.mEmitters.size(), 2u);
        for (const auto& e : c.obj->mParticles.mEmitters)
        {
            EXPECT_FLOAT_EQ(e->mInfo.mPos.x, c.at.x);
            EXPECT_FLOAT_EQ(e->mInfo.mPos.y, c.at.y);
            EXPECT_TRUE(e->mAlive);
        }
    }
    EXPECT_FLOAT_EQ(cloud.mAlpha.GetVal(), 200);

    // Each object is expected to throw with exactly this text, which names the id it could not
    // find.
    const std::pair<MvMenuObject*, std::string> unknown[] = {
        {&base, "MvMenuObject::SetupParticleSystem(): Could not find emitter Id NONE"},
        {&cloud, "MvMenuObjTorch::SetupParticleSystem(): Could not find emitter Id NONE"},
        {&torch, "MvMenuObjTorch::SetupParticleSystem(): Could not find emitter Id NONE"},
    };
    for (const auto& [obj, text] : unknown)
    {
        try
        {
            obj->SetupParticleSystem("NONE");
            ADD_FAILURE() << "no throw for " << text;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ(std::string(e.what()), text);
        }
    }
    // The cloud sets up its particles while it is built, so an unknown id fails in the
    // constructor.
    EXPECT_THROW(MvMenuObjCloud(&mServices, "NONE", {0, 0}, 255), std::runtime_error);
}

// ---------------------------------------------------------------------------
// The cloud

// A cloud that has died out draws nothing and draws a NextRandom number each
// update until one in 37 rebuilds it; while it lives it draws none.
TEST_F(MenuObjectTest, DeadCloudComesBackOnItsOneIn37Draw)
{
    // An age of 1 and a spawn rate of 0 let the cloud die after one move with no particles left.
    mServices.mEmitters["SHORT"] = {Emitter(0, 0, 1, 0)};
    for (uint32_t seed : {7u, 20261214u})
    {
        SCOPED_TRACE(seed);
        FrameworkX::SeedRandom(seed);
        std::vector<int> sequence;
        int rebirth = 0;
        // The loop records numbers up to the first one divisible by kRebirthOdds, plus one more.
        // If the 5th qualifies, rebirth is 5 and 6 numbers are kept, so sequence[rebirth] is the
        // draw that follows the rebirth.
        while (rebirth == 0 || int(sequence.size()) <= rebirth)
        {
            sequence.push_back(FrameworkX::NextRandom());
            if (rebirth == 0 && sequence.back() % MvMenuObjCloud::kRebirthOdds == 0)
                rebirth = int(sequence.size());
        }
        // A rebirth on the first number would skip the dead updates this test is meant to check.
        ASSERT_GT(rebirth, 1);

        // Reseeding hands the cloud the same sequence that was recorded above.
        FrameworkX::SeedRandom(seed);
        MvMenuObjCloud cloud(&mServices, "SHORT", {0, 0}, 255);
        cloud.Update(); // alive: no draw
        cloud.Move(1);  // past its age, nothing spawned: gone
        ASSERT_FALSE(IsParticleSystemAlive(cloud.mParticles));
        // Updates 1 to rebirth-1 each draw a number that fails, and a dead cloud's Draw records
        // nothing.
        for (int u = 1; u < rebirth; ++u)
        {
            cloud.Update();
            ASSERT_FALSE(IsParticleSystemAlive(cloud.mParticles)) << u;
            cloud.Draw(&mG);
        }
        EXPECT_TRUE(TakeCalls().empty());
        // The rebirth-th update draws the number that passes and rebuilds the single emitter.
        cloud.Update();
        EXPECT_TRUE(IsParticleSystemAlive(cloud.mParticles));
        EXPECT_EQ(cloud.mParticles.mEmitters.size(), 1u);
        // Alive again, the cloud draws no number.
        cloud.Update();
        // If the living cloud had drawn a number, this draw would have come later in the sequence.
        EXPECT_EQ(FrameworkX::NextRandom(), sequence[rebirth]);
    }
}

// ---------------------------------------------------------------------------
// The clock

TEST_F(MenuObjectTest, ClockRunsItsHandsToTheTimeAndChimesFullHours)
{
    struct Case
    {
        const char* name;
        int hour, minute;
        int startCel;
        int arrival; // update of the last step
        int finalCel;
        std::vector<int> dongs; // updates
    };
    // The target cel is the hour modulo 12 times 12 plus minutes divided by 5: 3:10 is 38 and
    // 23:59 is 143. The hand steps one cel every 10 updates, so 38 cels from 0 arrive at update
    // 380. Chimes count the hour modulo 12, with twelve for midnight. They fall on the next
    // multiples of 100 after arrival: 3:00 arrives at 360 and chimes at 400, 500 and 600.
    const Case cases[] = {
        {"03:10, no full hour", 3, 10, 0, 380, 38, {}},
        {"03:00 chimes three", 3, 0, 0, 360, 36, {400, 500, 600}},
        {"15:00 is three too", 15, 0, 24, 120, 36, {200, 300, 400}},
        {"23:59 runs to the last cel", 23, 59, 0, 1430, 143, {}},
        {"00:00 runs on through twelve",
         0,
         0,
         143,
         10,
         0,
         {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200}},
        {"already there: no step, no chime", 3, 0, 36, 0, 36, {}},
    };
    platform::ManualClock clock;
    platform::SetClockSource(&clock);
    mServices.AddImage("CLOCK", 10, 10, 12, 12);
    mServices.AddImage("PENDULUM", 4, 30, 15, 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        clock.SetLocalTime(c.hour, c.minute);
        mServices.mCalls.clear();
        {
            MvMenuObjClock obj(&mServices, "CLOCK", {100, 50}, "PENDULUM", {120, 90});
            obj.mHandCel = c.startCel;
            std::vector<int> dongs;
            // Running 1300 updates past arrival leaves room for all twelve midnight chimes 100
            // updates apart.
            for (int u = 1; u <= c.arrival + 1300; ++u)
            {
                const size_t before = mServices.mCalls.size();
                obj.Update();
                if (mServices.mCalls.size() > before)
                {
                    EXPECT_EQ(mServices.mCalls.back(), "sfx MvSFX_Dong");
                    dongs.push_back(u);
                }
                // Before arrival the hand moves one cel per 10 updates from its start, wrapping at
                // 144: from 143, update 10 gives cel 0.
                const int want = u >= c.arrival ? c.finalCel : (c.startCel + u / 10) % 144;
                ASSERT_EQ(obj.mHandCel, want) << "update " << u;
            }
            EXPECT_EQ(dongs, c.dongs);
            // The chime counter is expected back at 0 once every chime has sounded.
            EXPECT_EQ(obj.mChimes, 0);
        }
        // The clock's destruction at the end of the block is expected to fade looping sounds over
        // 20.
        EXPECT_EQ(mServices.mCalls.back(), "fade loops 20");
    }
}

TEST_F(MenuObjectTest, ClockDrawsItsHandsAndASwingingPendulum)
{
    platform::ManualClock clock;
    platform::SetClockSource(&clock);
    clock.SetLocalTime(1, 0);
    mServices.AddImage("CLOCK", 10, 10, 12, 12);
    mServices.AddImage("PENDULUM", 4, 30, 15, 1);
    MvMenuObjClock obj(&mServices, "CLOCK", {100, 50}, "PENDULUM", {120, 90});
    // Cel 13 of a 12-column grid is column 1, row 1, so the hand blits from 10,10.
    obj.mHandCel = 13;
    // Ticks and the pendulum's cel: there and back in 200 updates.
    const std::pair<int, int> swing[] = {{0, 0},   {6, 0},   {7, 1},   {100, 14}, {101, 14},
                                         {150, 7}, {199, 0}, {200, 0}, {307, 13}};
    for (const auto& [ticks, cel] : swing)
    {
        obj.mTicks = ticks;
        obj.Draw(&mG);
        const auto calls = TakeCalls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].mText, "Blit 100,50 src 10,10,10,10");
        EXPECT_EQ(calls[1].mText, "Blit 120,90 src " + std::to_string(4 * cel) + ",0,4,30")
            << ticks;
    }
}

// ---------------------------------------------------------------------------
// The torch

TEST_F(MenuObjectTest, TorchFadesInTintedAndLightsItsFlameAtFullOpacity)
{
    xetest::FakeResources resources;
    FrameworkX::MemoryImage spark;
    spark.Allocate(4, 4);
    resources.mImages["SPARK"] = &spark;
    CelImage* picture = mServices.AddImage("TORCH", 20, 40);
    mServices.mEmitters["FLAME"] = {Emitter(0, 0, 1000, 2, "SPARK")};

    // The torch fades in over 10 updates and holds its flame back until it reaches full opacity.
    MvMenuObjTorch torch(&mServices, "TORCH", {10, 20}, "FLAME", {18, 22}, 10);
    const XeParticleEmitter& flame = *torch.mParticles.mEmitters.at(0);
    for (int f = 0; f < 5; ++f)
    {
        torch.Update();
        torch.Move(1);
    }
    torch.Draw(&mG);
    auto calls = TakeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mText, "Blit 10,20 src 0,0,20,40");
    // After 5 of the 10 updates the tint's alpha is 127, half of 255 dropped to a whole number.
    EXPECT_EQ(calls[0].mColor, Color(255, 255, 255, 127));
    EXPECT_EQ(flame.mAge, 0); // the flame waits

    for (int f = 0; f < 10; ++f)
    {
        torch.Update();
        torch.Move(1);
    }
    EXPECT_FLOAT_EQ(torch.mAlpha.GetVal(), 255);
    // The flame started on the update that reached full opacity.
    EXPECT_EQ(flame.mAge, 6);
    ASSERT_GT(flame.mNumAlive, 0);
    torch.Draw(&mG);
    calls = TakeCalls();
    // Each live particle blits the spark picture; the torch picture comes last, untinted.
    ASSERT_EQ(calls.size(), size_t(flame.mNumAlive) + 1);
    for (size_t i = 0; i + 1 < calls.size(); ++i)
        EXPECT_EQ(calls[i].mSource, &spark);
    EXPECT_EQ(calls.back().mSource, picture);
    EXPECT_EQ(calls.back().mColor, Color::White);

    // Without a fade it burns at once.
    MvMenuObjTorch lit(&mServices, "TORCH", {10, 20}, "FLAME", {18, 22}, 0);
    lit.Move(1);
    // With no fade, the first move already ages the flame.
    EXPECT_EQ(lit.mParticles.mEmitters.at(0)->mAge, 1);
}

// ---------------------------------------------------------------------------
// The lamp

TEST_F(MenuObjectTest, BulbRestsThenFlickersWithASoundEachTime)
{
    CelImage* lamp = mServices.AddImage("LAMP", 16, 16);
    CelImage* glow = mServices.AddImage("GLOW", 64, 64);
    // Rest 50, three flickers chosen (two shown), lit 5, dark 6, lit 7,
    // dark 8, then rest 60.
    ScriptRand({100, 1, 0, 1, 2, 3, 10});
    MvMenuObjBulb bulb(&mServices, "LAMP", {40, 30}, "GLOW", {16, 6});
    std::vector<std::pair<int, int>> changes; // update, new state
    std::vector<int> sounds;
    // Only the updates where the state changes are recorded; becoming state 2 is expected to play
    // the flicker sound, and 0 is where it comes to rest.
    int state = bulb.mBlinkState;
    for (int u = 1; u <= 100; ++u)
    {
        const size_t before = mServices.mCalls.size();
        bulb.Update();
        if (bulb.mBlinkState != state)
            changes.emplace_back(u, state = bulb.mBlinkState);
        if (mServices.mCalls.size() > before)
            sounds.push_back(u);
        // Update 52 falls in the first lit spell: lamp, then additive glow at its own position,
        // then the lamp again additively.
        if (u == 52)
        {
            bulb.Draw(&mG);
            const auto calls = TakeCalls();
            ASSERT_EQ(calls.size(), 3u);
            EXPECT_EQ(calls[0].mSource, lamp);
            EXPECT_EQ(calls[0].mMode, FrameworkX::DRAWMODE_NORMAL);
            EXPECT_EQ(calls[1].mSource, glow);
            EXPECT_EQ(calls[1].mText, "Blit 16,6 src 0,0,64,64");
            EXPECT_EQ(calls[1].mMode, FrameworkX::DRAWMODE_ADDITIVE);
            EXPECT_EQ(calls[2].mSource, lamp);
            EXPECT_EQ(calls[2].mMode, FrameworkX::DRAWMODE_ADDITIVE);
        }
    }
    const std::vector<std::pair<int, int>> want = {{50, 1}, {51, 2}, {56, 3}, {62, 1},
                                                   {63, 2}, {70, 3}, {78, 1}, {79, 0}};
    EXPECT_EQ(changes, want);
    EXPECT_EQ(sounds, (std::vector<int>{51, 63}));
    EXPECT_EQ(mServices.mCalls.front(), "sfx MvSFX_BlubFlickers");
    bulb.Draw(&mG);
    // Back at rest, the lamp is drawn once with no glow.
    EXPECT_EQ(TakeCalls().size(), 1u);
}

// ---------------------------------------------------------------------------
// The sparkles

TEST_F(MenuObjectTest, SparklesStayWithinTheirBoundsThroughEveryState)
{
    mServices.AddImage(MvMenuTwinkle::kImageId, 70, 70);
    // A fixed seed makes the long run repeat exactly on every pass.
    platform::SeedRand(99);
    MvMenuTwinkle twinkle(&mServices);
    ASSERT_EQ(twinkle.mSparkles.size(), 5u);
    int visits[4] = {};
    int respawns = 0;
    for (int u = 0; u < 20000; ++u)
    {
        // One update followed by one or two half-steps, so some updates see a whole step of
        // movement and others a step and a half.
        twinkle.Update();
        // Frames faster than updates now and then: two steps per update.
        twinkle.Move(0.5f);
        if (u % 3 == 0)
            twinkle.Move(0.5f);
        for (const MvMenuSparkle& s : twinkle.mSparkles)
        {
            ASSERT_GE(s.mState, 0);
            ASSERT_LE(s.mState, 3);
            ++visits[s.mState];
            respawns += s.mState == MvMenuSparkle::kRespawning;
            ASSERT_GE(s.mSize, 2) << u;
            ASSERT_LE(s.mSize, 15) << u;
            ASSERT_GE(s.mAlpha, 0) << u;
            ASSERT_LE(s.mAlpha, 255) << u;
            ASSERT_GE(s.mX, 0);
            ASSERT_LT(s.mX, 1024);
            ASSERT_GE(s.mY, 0);
            ASSERT_LT(s.mY, 768);
            ASSERT_GE(s.mAngle, -360);
            ASSERT_LE(s.mAngle, 360);
        }
    }
    // All four states are expected to come up during the run, or the bounds would go unchecked for
    // some.
    for (int n : visits)
        EXPECT_GT(n, 0);
    EXPECT_GT(respawns, 0);

    // Several frames between two updates: the fade stops at 0, and the next
    // update sends the sparkle elsewhere.
    MvMenuSparkle& s = twinkle.mSparkles[0];
    s.mState = MvMenuSparkle::kFading;
    s.mAlpha = 1;
    // Three steps of 0.3 from an opacity of 1 would go below 0; the fade is expected to stop at 0.
    for (int f = 0; f < 3; ++f)
        twinkle.Move(0.3f);
    EXPECT_EQ(s.mAlpha, 0);
    // A sparkle's move is expected to begin respawning on the next update, and the update after
    // that leaves it resting at 100 again.
    twinkle.Update();
    EXPECT_EQ(s.mState, MvMenuSparkle::kRespawning);
    twinkle.Update();
    EXPECT_EQ(s.mState, MvMenuSparkle::kResting);
    EXPECT_EQ(s.mAlpha, 100);
}

TEST_F(MenuObjectTest, SparklesStartAtRestAndDrawTintedThroughATransform)
{
    CelImage* image = mServices.AddImage(MvMenuTwinkle::kImageId, 70, 70);
    platform::SeedRand(5);
    MvMenuTwinkle twinkle(&mServices);
    // Every sparkle starts resting at size 2, an idle timer of 500, a grow timer below 100 and a
    // spin of plus or minus one.
    for (const MvMenuSparkle& s : twinkle.mSparkles)
    {
        EXPECT_EQ(s.mState, MvMenuSparkle::kResting);
        EXPECT_FLOAT_EQ(s.mSize, 2);
        EXPECT_EQ(s.mIdleTimer, 500);
        EXPECT_GE(s.mGrowTimer, 0);
        EXPECT_LT(s.mGrowTimer, 100);
        EXPECT_TRUE(s.mSpin == 1 || s.mSpin == -1);
        EXPECT_EQ(s.mAlpha, 100);
    }
    for (size_t i = 0; i < twinkle.mSparkles.size(); ++i)
    {
        // Opacities of 50, 90, 130, 170 and 210 let each blit be matched to its sparkle by the
        // alpha of its tint.
        twinkle.mSparkles[i].mAlpha = 50 + int(i) * 40;
        twinkle.mSparkles[i].mSize = 35;
    }
    twinkle.Draw(&mG);
    const auto calls = TakeCalls();
    ASSERT_EQ(calls.size(), 5u);
    for (size_t i = 0; i < calls.size(); ++i)
    {
        EXPECT_EQ(calls[i].mSource, image);
        EXPECT_EQ(calls[i].mColor, Color(255, 255, 255, 50 + int(i) * 40));
    }
    // Drawing switches image colouring back off when it is done.
    EXPECT_FALSE(mG.GetColorizeImages());

    mServices.mImages.clear();
    // The constructor asks for its picture straight away, so an empty picture map throws.
    EXPECT_THROW(MvMenuTwinkle{&mServices}, std::runtime_error);
}

} // namespace
