/*
 * Tests the level's info box, object name label, info line and help box as the play level drives
 * them. The fixture registers the pictures and fonts these look up by name and puts the level in
 * its playing state. Each test steps the level through fixed updates, then reads back the recorded
 * blits, texts and sounds. Several cases run in sequence on one level, so a case starts from
 * whatever state the one before it left behind.
 */
#include "level/mv_obj_info_box.h"
#include "level/mv_show_info.h"

#include "app/core/xe_log.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_memory_image.h"
#include "level/xe_level_effects.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "level/xe_level_profile.h"
#include "level/xe_text_contrast.h"
#include "widgets/xe_widget_manager.h"

#include "box_services_fixture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <stdexcept>
#include <string>
#include <thread>

using namespace boxtest;

namespace
{

// The fonts are 20 pixels high with an ascent of 15, which is why expected baselines add 15 to a
// line's top.
class LevelBoxes : public BoxTest
{
protected:
    LevelBoxes()
    {
        mServices.AddImage("MV_IMG_CMN_INFO_BOX", 400, 200);
        mServices.AddImage("MV_IMG_CMN_ObjectInfoBox", 100, 40);
        mServices.AddImage("MV_IMG_CMN_HELP_BOX", 400, 300, 2);
        for (const char* font : {"MV_FONT_TEXT", "MV_FONT_LEVEL_INFO_SMALL", "MV_FONT_HELP_TEXT",
                                 "MV_FONT_LINE_INFO_TEXT"})
            mServices.AddFont(font, 20, 15);
        mLevel.Resize(0, 0, 1024, 768);
        // Puts the level in its playing state, as it would be during play.
        mLevel.mState = XeLevelPlayData::kStatePlay;
    }

    // Fixed updates of the playing level, each with the frame covering it.
    void Step(int n = 1)
    {
        // Each fixed update is followed by one frame of length 1, the pairing the game uses.
        for (int i = 0; i < n; ++i)
        {
            mLevel.Update();
            mLevel.UpdateF(1.0f);
        }
    }
    // A single left click, count 1. OnlySingleClicksCloseTheHelpAndTheLabel shows that the counts
    // 2, -2 and 3 are ignored.
    void Click() { mLevel.MouseDown(5, 6, 1); }

    ConfigHost mHost;
    XeLevelPlayData mLevel{&mHost};
};

// Builds n one-letter lines joined by line feeds, for example Lines(3) = "a\na\na". When n is 1 or
// less the result is just "a".
std::string Lines(int n)
{
    std::string text = "a";
    for (int i = 1; i < n; ++i)
        text += "\na";
    return text;
}

} // namespace

TEST_F(LevelBoxes, InfoBoxGrowsByFifthsAndLinesAroundItsPlace)
{
    struct Case
    {
        const char* name;
        std::string text;
        int w, h;
    };
    // The picture is 400 x 200: 100 pixels of text room above the continue
    // line; the text wraps at the width less 60, 10 pixels a character.
    const Case cases[] = {
        {"short", "Hello", 400, 200},
        {"empty", "", 400, 200},
        {"five lines fit", Lines(5), 400, 200},
        {"six lines: one line more", Lines(6), 400, 220},
        {"eight lines: a line at a time", Lines(8), 400, 260},
        // 9 lines at 340, then a fifth wider (8 lines at 420), another (6
        // lines at 516) and it fits the box that grew one line.
        {"a long word: fifths", std::string(300, 'x'), 576, 220},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mLevel.mInfo.Show(c.text, XeVector2d(100, 100), "", 60, 100);
        // For example, a box 576 wide stays centred on the 400-wide picture's place: x = 100 +
        // (400 - 576) / 2 = 12, and for a height of 220, y = 100 + (200 - 220) / 2 = 90.
        EXPECT_EQ(mLevel.mInfo.mWidth, c.w);
        EXPECT_EQ(mLevel.mInfo.mHeight, c.h);
        EXPECT_EQ(mLevel.mInfo.mPos.GetPos().x, 100 + (400 - c.w) / 2);
        EXPECT_EQ(mLevel.mInfo.mPos.GetPos().y, 100 + (200 - c.h) / 2);
        EXPECT_EQ(mLevel.mInfo.mState, MvShowInfo::kOpening);

        // The picture itself at its size, else a box of the grown size.
        Step(65);
        mTarget.mCalls.clear();
        mLevel.mInfo.Draw(&mG);
        ASSERT_FALSE(mTarget.mCalls.empty());
        const auto& first = mTarget.mCalls.front();
        // The picture is blitted whole in one call only when the size is unchanged. A grown box is
        // built from more than one call.
        if (c.w == 400 && c.h == 200)
            EXPECT_EQ(first.mText, "Blit 100,100 src 0,0,400,200");
        else
            EXPECT_GT(mTarget.mCalls.size(), 1u);
    }
}

TEST_F(LevelBoxes, InfoBoxTextAndContinueLineSitInTheirColumn)
{
    // From this table the info text takes the third colour and the continue line takes the fourth,
    // so the expected alpha of 200 comes from Color(4, 5, 6, 200).
    mServices.mColors = {Color::White, Color::White, Color(1, 2, 3), Color(4, 5, 6, 200)};
    mServices.mStrings["MV_INTF_CONTINUE_STR"] = "Go on";
    mLevel.mInfo.Init(&mLevel, nullptr, "");
    mLevel.mInfo.Show("Hello", XeVector2d(100, 100), "", 60, 100);
    Step(65 + 60); // open, paused and the continue line faded in
    ASSERT_EQ(mLevel.mInfo.mState, MvShowInfo::kShown);
    mLevel.mInfo.Draw(&mG);
    ASSERT_EQ(mServices.mTexts.size(), 2u);
    EXPECT_EQ(mServices.mTexts[0].text, "Hello");
    // The text column starts 30 in, half of the 60 pixels the text loses to wrapping. Its first
    // baseline is the 40-pixel top margin plus the ascent of 15.
    EXPECT_EQ(mServices.mTexts[0].x, 130);
    EXPECT_EQ(mServices.mTexts[0].y, 100 + 40 + 15);
    EXPECT_EQ(mServices.mTexts[1].text, "Go on");
    EXPECT_EQ(mServices.mTexts[1].x, 130);
    // The continue line sits one 20-pixel line above the 40-pixel bottom margin.
    EXPECT_EQ(mServices.mTexts[1].y, 100 + 200 - 40 - 20 + 15);
    EXPECT_EQ(mServices.mTexts[1].alpha, 200);
}

TEST_F(LevelBoxes, InfoBoxClosesOnAClickOnlyOnceItsTextIsShown)
{
    mLevel.ShowImportantInfo("Hello");
    // x 312 = (1024 - 400) / 2, the 400-wide box centred across the level.
    EXPECT_EQ(mLevel.mInfo.mPos.GetPos().x, 312.0f);
    EXPECT_EQ(mLevel.mInfo.mPos.GetPos().y, 590.0f);
    struct Case
    {
        int updatesBefore;
        int stateAtClick;
        int stateAfter;
    };
    // The updates add up across the cases. After 59 the box is still opening, and the 60th ends
    // the opening. The pause covers updates 60 to 64, and at 65 the box is shown, so only that
    // last click starts the close.
    const Case cases[] = {
        {0, MvShowInfo::kOpening, MvShowInfo::kOpening},
        {59, MvShowInfo::kOpening, MvShowInfo::kOpening},
        {1, MvShowInfo::kPause, MvShowInfo::kPause},
        {4, MvShowInfo::kPause, MvShowInfo::kPause},
        {1, MvShowInfo::kShown, MvShowInfo::kClosing},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.updatesBefore);
        Step(c.updatesBefore);
        EXPECT_EQ(mLevel.mInfo.mState, c.stateAtClick);
        Click();
        EXPECT_EQ(mLevel.mInfo.mState, c.stateAfter);
    }
    // The mouse is only followed while the box is open.
    mLevel.MouseMove(40, 50);
    EXPECT_EQ(mLevel.mLpStats.mMouseOldX, 40);
    EXPECT_EQ(mLevel.mLpStats.mMouseOldY, 50);
    // The close lasts 100 updates. After 99 it is still closing, and the 100th moves it to the
    // sparkle state.
    Step(99);
    EXPECT_EQ(mLevel.mInfo.mState, MvShowInfo::kClosing);
    Step();
    EXPECT_EQ(mLevel.mInfo.mState, MvShowInfo::kSparkleOut);
    Step(); // no sparkle to run out
    EXPECT_FALSE(mLevel.mInfo.IsAlive());
    EXPECT_EQ(mServices.Sfx(),
              (std::vector<std::string>{"MvSFX_gen_CloseLook", "MvSFX_gen_CloseLook"}));
    mTarget.mCalls.clear();
    // Once the box is no longer alive, the level draws nothing at all.
    mLevel.Draw(&mG);
    EXPECT_TRUE(mTarget.mCalls.empty());
}

TEST_F(LevelBoxes, InfoBoxSparkleBurstsOverTheBoxOnOpenAndClose)
{
    XeParticleInitInfo burst;
    burst.mMaxAge = 2;
    burst.mSpawnRate = 5;
    burst.mMinLife = burst.mMaxLife = 5;
    mServices.mEmitters["MV_PSYS_SUDDEN_SPARKLE"] = {burst};
    MvShowInfo& info = mLevel.mInfo;
    // The 300-letter text gives the 576 x 220 box of the first test. Its top-left corner, 12,90,
    // is where the burst is placed over a rect of the box's size.
    info.Show(std::string(300, 'x'), XeVector2d(100, 100), "", 10, 10);
    ASSERT_EQ(info.mSparkle.mEmitters.size(), 1u);
    const XeParticleInitInfo& placed = info.mSparkle.mEmitters[0]->mInfo;
    EXPECT_EQ(placed.mGenShape, 4);
    EXPECT_EQ(placed.mRect, FrameworkX::FRect(0, 0, 576, 220));
    EXPECT_EQ(placed.mPos.x, 12.0f);
    EXPECT_EQ(placed.mPos.y, 90.0f);

    // Each particle lives 5 updates and the emitter 2, so 200 updates are enough for the opening
    // burst to die out.
    Step(200); // the first burst is over long before the click
    ASSERT_EQ(info.mState, MvShowInfo::kShown);
    Click();
    // The click starts a new burst, which keeps the system alive again.
    EXPECT_TRUE(IsParticleSystemAlive(info.mSparkle));
    // With 10 as the last count given to Show, the close ends after 10 updates, then the box waits
    // for the sparkle to run out before it is done.
    Step(10);
    EXPECT_EQ(info.mState, MvShowInfo::kSparkleOut);
    Step(200);
    EXPECT_EQ(info.mState, MvShowInfo::kDone);
}

TEST_F(LevelBoxes, InfoBoxVoiceOver)
{
    struct Case
    {
        const char* name;
        bool loaded, loadable;
        std::vector<std::string> sounds;
        bool logged;
    };
    const Case cases[] = {
        {"loaded with the resources", true, false, {"play 7", "stop 7", "discard 7"}, false},
        {"loaded here, freed here",
         false,
         true,
         {"load V", "play 12", "stop 12", "discard 12", "free 12"},
         false},
        {"unknown: logged and silent", false, false, {"load V"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mServices.mSounds.clear();
        mServices.mLog.clear();
        mServices.mLoadedSounds.clear();
        mServices.mLoadableSounds.clear();
        if (c.loaded)
            mServices.mLoadedSounds["V"] = 7;
        if (c.loadable)
            mServices.mLoadableSounds["V"] = 12;
        {
            // This box is not part of the level, so its own Update is called directly. It is
            // destroyed at the end of the block, so any release made on destruction is included in
            // the recorded sounds.
            MvShowInfo info;
            info.Show("Hello", XeVector2d(0, 0), "V", 2, 2);
            for (int i = 0; i < 10; ++i)
                info.Update();
            ASSERT_EQ(info.mState, MvShowInfo::kShown);
            info.Close();
        }
        std::vector<std::string> voice;
        // rfind with position 0 acts as a prefix test, so sound effects are dropped and only the
        // voice calls remain.
        for (const std::string& s : mServices.mSounds)
            if (s.rfind("sfx ", 0) != 0)
                voice.push_back(s);
        // A voice listed by the resources is stopped and discarded but never freed. One loaded by
        // the box is also freed. An unknown one is only attempted as a load.
        EXPECT_EQ(voice, c.sounds);
        EXPECT_EQ(mServices.mLog.size(), c.logged ? 1u : 0u);
        if (c.logged)
        {
            EXPECT_NE(mServices.mLog[0].find("V"), std::string::npos);
        }
    }
}

TEST_F(LevelBoxes, InfoBoxSizingEndsWithBadFontsAndTexts)
{
    struct Case
    {
        const char* name;
        int fontHeight;
        int boxSize;
        size_t words;
    };
    const Case cases[] = {
        // Nothing a line can add makes the text fit a box smaller than its
        // margins.
        {"font of height 0", 0, 50, 3},
        {"no picture", 20, 0, 3},
        {"empty text", 20, 400, 0},
        {"very long text", 20, 400, 4000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case replaces the fonts and picture registered by the previous one.
        mServices.AddFont("MV_FONT_TEXT", c.fontHeight, 0);
        mServices.AddFont("MV_FONT_LEVEL_INFO_SMALL", c.fontHeight, 0);
        if (c.boxSize > 0)
            mServices.AddImage("MV_IMG_CMN_INFO_BOX", c.boxSize, c.boxSize);
        else
            mServices.mImages.erase("MV_IMG_CMN_INFO_BOX");
        std::string text;
        for (size_t i = 0; i < c.words; ++i)
            text += "word ";
        mLevel.mInfo.Show(text, XeVector2d(0, 0), "", 60, 100);
        EXPECT_EQ(mLevel.mInfo.mState, MvShowInfo::kOpening);
        // These cases only need Show to return and a draw after 70 updates to finish. After the
        // loop the box holds the last case, the very long text.
        Step(70);
        mLevel.mInfo.Draw(&mG);
    }
    // The long text grew the box both ways until it fitted above the
    // continue line.
    const MvShowInfo& info = mLevel.mInfo;
    EXPECT_GT(info.mWidth, 400);
    FrameworkX::Graphics measure;
    measure.SetFont(mServices.BoxFont("MV_FONT_TEXT"));
    // The 80 is the two 40-pixel margins and the 20 is the continue line's height, the same layout
    // InfoBoxTextAndContinueLineSitInTheirColumn measures.
    EXPECT_LE(measure.GetWordWrappedHeight(info.mWidth - 60, info.mText, -1, nullptr),
              info.mHeight - 80 - 20);
}

TEST_F(LevelBoxes, CurrentLevelInfoShowsTheJournalTextAboveTheBar)
{
    ConfigHost& host = mHost;
    XeLevelPlayData& level = mLevel;
    level.mPstate.mCurLevel = 1;
    level.mBar.mMover.SetCurrentPosition(XeVector2d(0, 650));
    mServices.mStrings = {{"MV_JE_STG3_LV1", "Profile stage"}, {"MV_JE_STG2_LV1", "Forced stage"}};

    host.mProfiles.create_profile("p", true);
    host.mProfiles.select_profile("p");
    AddProfileDefaults(*host.mProfiles.get_current_profile());
    // With current stage 3 and level 1, the text comes from "MV_JE_STG3_LV1".
    XeLevelProfile(host).SetInt("CurrentStage", 3);
    level.ShowCurLevelInfo();
    EXPECT_EQ(level.mInfo.mText, "Profile stage");
    EXPECT_EQ(level.mInfo.mPos.GetPos().x, 312.0f);
    // The box stands 10 pixels above the bar's top at 650.
    EXPECT_EQ(level.mInfo.mPos.GetPos().y, 650.0f - 200 - 10);
    EXPECT_TRUE(level.mInfo.mVoiceName.empty());

    // The configuration's LoadStage takes precedence over the profile's stage, which selects
    // "MV_JE_STG2_LV1".
    XeXmlData::set_int(host.mConfig, "LoadStage", 2);
    level.ShowCurLevelInfo("V");
    EXPECT_EQ(level.mInfo.mText, "Forced stage");
    EXPECT_EQ(level.mInfo.mVoiceName, "V");
}

TEST_F(LevelBoxes, ObjectLabelShowsAfterFiftyUpdatesUnlessClosedBefore)
{
    mLevel.ShowObjInfo("Door", XeVector2d(500, 300));
    MvObjInfoBox& label = mLevel.mObjInfo;
    EXPECT_EQ(label.mState, MvObjInfoBox::kWaiting);
    // After 49 updates nothing is drawn, and the 50th shows the label. Its blit at 450,260 is the
    // 100 x 40 picture centred on x 500 and standing its full height above y 300.
    Step(49);
    mLevel.Draw(&mG);
    EXPECT_TRUE(TakeBlits().empty());
    Step();
    EXPECT_EQ(label.mState, MvObjInfoBox::kShown);
    mLevel.Draw(&mG);
    EXPECT_EQ(TakeBlits(), std::vector<std::string>{"Blit 450,260 src 0,0,100,40 a255"});
    Step(10);
    EXPECT_EQ(mServices.Sfx(), std::vector<std::string>{"MvSFX_gen_InfoMouseOver"});
    // A click closes it with a fade.
    Click();
    EXPECT_EQ(label.mState, MvObjInfoBox::kClosing);
    Step();
    // The closing fade ends after a single update.
    EXPECT_EQ(label.mState, MvObjInfoBox::kDone);

    // Moved off before the delay: closed at once, never drawn.
    mLevel.ShowObjInfo("Door", XeVector2d(500, 300));
    Step(30);
    label.Close();
    EXPECT_EQ(label.mState, MvObjInfoBox::kDone);
    Step(100);
    mLevel.Draw(&mG);
    EXPECT_TRUE(TakeBlits().empty());
    // The label closed before its delay played no sound, so only the first label's sound is
    // recorded.
    EXPECT_EQ(mServices.Sfx().size(), 1u);
}

TEST_F(LevelBoxes, ObjectLabelStandsAboveItsPointInsideTheScreen)
{
    struct Case
    {
        const char* name;
        std::string text;
        XeVector2d pos;
        int x, y, w, h;
    };
    // The picture is 100 x 40 with margins of 10; 10 pixels a character.
    const Case cases[] = {
        {"centred above", "Door", {500, 300}, 450, 260, 100, 40},
        {"right edge", "Door", {1020, 300}, 923, 260, 100, 40},
        {"bottom edge", "Door", {500, 790}, 450, 727, 100, 40},
        {"top-left corner", "Door", {10, 20}, 0, 0, 100, 40},
        {"widened to the text", std::string(15, 'x'), {500, 300}, 415, 260, 170, 40},
        {"twice the picture, wrapped", "xxxxxxxxxx xxxxxxxxxx xxxx", {500, 300}, 400, 240, 200, 60},
        // Lines break at spaces only: the box takes its longest word.
        {"wide enough for its longest word", "Magic-lantern-slide box", {500, 300}, 395, 240,
         210, 60},
    };
    // The width is the text at 10 pixels a letter plus 20 of margins, capped at 200. For example,
    // 15 letters give 170, so x = 500 - 85 = 415. The 26-letter text wraps into two lines, giving
    // height 2 * 20 + 20 = 60 and y = 300 - 60. A single word of 19 letters goes past the cap,
    // giving width 210 and x = 395. At the edges the box is clamped: 1020 puts it at 923 = 1024 -
    // 100 - 1, and 790 puts it at 727 = 768 - 40 - 1.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mLevel.ShowObjInfo(c.text, c.pos);
        const MvObjInfoBox& label = mLevel.mObjInfo;
        EXPECT_EQ(label.mPos.GetPos().x, c.x);
        EXPECT_EQ(label.mPos.GetPos().y, c.y);
        EXPECT_EQ(label.mWidth, c.w);
        EXPECT_EQ(label.mHeight, c.h);
    }
}

TEST_F(LevelBoxes, InfoLineKeepFlagAndOnTop)
{
    struct Case
    {
        unsigned firstFlags;
        bool secondReplaces;
        bool onTop;
    };
    // The table expects the raw value 3 both to keep the line against a replacement and to be
    // drawn on top.
    const Case cases[] = {
        {XeLevelPlayData::XE_LPIDM_NORMAL_INFO, true, false},
        {XeLevelPlayData::XE_LPIDM_NORMAL_INFO_FULL_STAY, false, false},
        {XeLevelPlayData::XE_LPIDM_NORMAL_INFO_OVERLAY, true, true},
        {3, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.firstFlags);
        mLevel.ShowInfo("first", c.firstFlags, 100);
        Step(40);
        mServices.mTexts.clear();
        mLevel.Draw(&mG);
        // The line's text is drawn either by Draw or by DrawOverlay, never by both.
        EXPECT_EQ(mServices.mTexts.size(), c.onTop ? 0u : 1u);
        mServices.mTexts.clear();
        mLevel.DrawOverlay(&mG);
        EXPECT_EQ(mServices.mTexts.size(), c.onTop ? 1u : 0u);

        mLevel.ShowInfo("second", 0, 100);
        auto* line = dynamic_cast<XeEffectInfoText*>(mLevel.mInfoText);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->mText, c.secondReplaces ? "second" : "first");
        // Once done the level drops it, and a new line is taken.
        Step(200);
        // After 200 updates the line has ended and the level has cleared its pointer.
        EXPECT_EQ(mLevel.mInfoText, nullptr);
        mLevel.ShowInfo("third", 0, 100);
        ASSERT_NE(mLevel.mInfoText, nullptr);
        EXPECT_EQ(dynamic_cast<XeEffectInfoText*>(mLevel.mInfoText)->mText, "third");
        Step(200);
    }
}

TEST_F(LevelBoxes, HelpBoxFromTheLevelAndItsDismissal)
{
    mLevel.ShowHelp("Look", XeVector2d(500, 400), false, true);
    auto* help = dynamic_cast<XeHelpEffect*>(mLevel.mHelp);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->mLowerCel);
    EXPECT_EQ(help->mMover.GetPos().y, 400.0f); // the pointer at the top
    mLevel.ShowHelp("Look", XeVector2d(500, 400), true, false);
    help = dynamic_cast<XeHelpEffect*>(mLevel.mHelp);
    ASSERT_NE(help, nullptr);
    // With the third argument set, the box stands at 299,160 relative to the pointed spot.
    EXPECT_EQ(help->mMover.GetPos().x, 500.0f - 201);
    EXPECT_EQ(help->mMover.GetPos().y, 400.0f - 240);
    EXPECT_EQ(mServices.Sfx(), std::vector<std::string>(2, "MvSFX_HELPBOXAPPEARS"));

    // Clicks and keys while it fades in leave it; once shown, a key, a
    // click or a right click dismisses it.
    struct Case
    {
        const char* name;
        void (*input)(XeLevelPlayData&);
    };
    const Case cases[] = {
        {"key", [](XeLevelPlayData& l) { l.KeyDown('A'); }},
        {"click", [](XeLevelPlayData& l) { l.MouseDown(5, 6, 1); }},
        {"right click", [](XeLevelPlayData& l) { l.MouseDown(5, 6, -1); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mLevel.ShowHelp("Look", XeVector2d(500, 400), false, false);
        help = dynamic_cast<XeHelpEffect*>(mLevel.mHelp);
        ASSERT_NE(help, nullptr);
        // The fade-in lasts 30 updates. Input after 29 is ignored, state 1. One more update gives
        // state 2, where input moves it to state 3. The close then takes 30 updates before the
        // level drops the effect.
        Step(29);
        c.input(mLevel);
        EXPECT_EQ(help->mState, 1);
        Step();
        c.input(mLevel);
        EXPECT_EQ(help->mState, 3);
        Step(29);
        EXPECT_NE(mLevel.mHelp, nullptr);
        Step();
        EXPECT_EQ(mLevel.mHelp, nullptr);
    }
}

TEST_F(LevelBoxes, OnlySingleClicksCloseTheHelpAndTheLabel)
{
    mLevel.ShowHelp("Look", XeVector2d(500, 400), false, false);
    mLevel.ShowObjInfo("Door", XeVector2d(500, 300));
    // Fifty updates are enough both for the help to finish fading in and for the label to finish
    // its 50-update delay.
    Step(50);
    auto* help = dynamic_cast<XeHelpEffect*>(mLevel.mHelp);
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(help->mState, 2);
    ASSERT_EQ(mLevel.mObjInfo.mState, MvObjInfoBox::kShown);
    // Double, negative double and triple click counts leave both open. Only the plain right click
    // that follows closes them.
    for (int count : {2, -2, 3})
    {
        mLevel.MouseDown(5, 6, count);
        EXPECT_EQ(help->mState, 2) << count;
        EXPECT_EQ(mLevel.mObjInfo.mState, MvObjInfoBox::kShown) << count;
    }
    mLevel.MouseDown(5, 6, -1);
    EXPECT_EQ(help->mState, 3);
    EXPECT_EQ(mLevel.mObjInfo.mState, MvObjInfoBox::kClosing);
}

namespace
{

// The level info box and the name label write in the palette's amber and
// cream where these read on the box pictures the content paints (dark
// slate), and in an ink that reads where they would not (a light picture).
TEST_F(LevelBoxes, InfoBoxAndLabelTextsReadOnTheirPictures)
{
    struct Case
    {
        const char* name;
        uint32_t argb;
        bool palette; // the palette's own colours stay
    };
    const Case cases[] = {
        {"dark slate boxes", 0xFF323844u, true},
        {"parchment boxes", 0xFFF3E9D8u, false},
    };
    const Color amber(234, 181, 89);
    const Color text(255, 173, 30);
    const Color cream(255, 209, 128);
    // The first colour is the label's text, the third the info text and the fourth the continue
    // line.
    mServices.mColors = {amber, Color(84, 22, 14), text, cream};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The box colour is taken from the pixel's RGB bytes, with the alpha dropped.
        const Color box((c.argb >> 16) & 0xFF, (c.argb >> 8) & 0xFF, c.argb & 0xFF);
        FrameworkX::MemoryImage info;
        info.Allocate(400, 200);
        std::fill(info.GetBits(), info.GetBits() + 400 * 200, c.argb);
        info.MarkBitsChanged();
        FrameworkX::MemoryImage label;
        label.Allocate(100, 40);
        std::fill(label.GetBits(), label.GetBits() + 100 * 40, c.argb);
        label.MarkBitsChanged();
        mServices.mPictures = {{"MV_IMG_CMN_INFO_BOX", &info},
                               {"MV_IMG_CMN_ObjectInfoBox", &label}};
        const auto reads = [&](const Color& ink)
        {
            // The ink's alpha is dropped, so readability is judged on its RGB against the box
            // colour alone.
            return xetext::ContrastRatio(Color(ink.mRed, ink.mGreen, ink.mBlue), box) >=
                   xetext::kMinContrast;
        };
        const auto same = [](const Color& a, const Color& b)
        { return a.mRed == b.mRed && a.mGreen == b.mGreen && a.mBlue == b.mBlue; };

        mLevel.ShowImportantInfo("Listen.");
        Step(200);
        ASSERT_EQ(mLevel.mInfo.mState, MvShowInfo::kShown);
        mServices.mTexts.clear();
        mLevel.mInfo.Draw(&mG);
        ASSERT_EQ(mServices.mTexts.size(), 2u);
        EXPECT_TRUE(reads(mServices.mTexts[0].color));
        EXPECT_TRUE(reads(mServices.mTexts[1].color));
        EXPECT_EQ(same(mServices.mTexts[0].color, text), c.palette);
        EXPECT_EQ(same(mServices.mTexts[1].color, cream), c.palette);
        // The box is closed and run out so the next round can open a new one.
        Click();
        Step(200);

        mLevel.ShowObjInfo("Door", XeVector2d(500, 300));
        EXPECT_TRUE(reads(mLevel.mObjInfo.mTextColor));
        EXPECT_EQ(same(mLevel.mObjInfo.mTextColor, amber), c.palette);
        mServices.mPictures.clear();
    }
}

} // namespace
