// The main menu screen: the variant chosen from the hour, the profile and
// the configuration; the boards' reveal and what each does; hover texts; the
// music, the ambience and the music restart; wind; lightning; the frame
// animation; the board picture's first draws; the welcome line; missing
// content; and what the menu leaves behind.

#include "screens/mv_menu.h"

#include "app/core/xe_common.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_registry.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_music_interface.h"
#include "screens/mv_menu_groups.h"
#include "screens/mv_profile_dialog.h"
#include "screens/vu_credits_widget.h"
#include "screens/vu_options_widget.h"
#include "widgets/mv_widget_button.h"

#include "../graphics/display_fixture.h"
#include "../level/box_services_fixture.h"
#include "../support/xe_recording_image.h"
#include "../support/xe_test_support.h"
#include "menu_content.h"
#include "options_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Strings = std::vector<std::string>;

// Effects and music by name, into one log: "sfx <id>", "in <music>" when a
// track starts, "out <music>" when one is faded. A track plays until the
// test stops it.
class FakeAudio : public FrameworkX::SoundManager,
                  public FrameworkX::MusicInterface,
                  public XeSoundIdSource,
                  public XeMusicIdSource
{
public:
    // Sound instances that do nothing and report themselves not playing and already discarded;
    // they exist so CreateInstance can hand back a valid pointer.
    class Instance : public FrameworkX::SoundInstance
    {
    public:
        void Discard() override {}
        void SetBaseVolume(double) override {}
        void SetBasePan(int) override {}
        void ShiftPitch(double) override {}
        void SetVolume(double) override {}
        void SetPan(int) override {}
        bool Play(bool, bool) override { return true; }
        void Stop() override {}
        bool IsPlaying() override { return false; }
        bool IsDiscarded() override { return true; }
        double GetVolume() override { return 1; }
    };

    // This never throws. Every request, a repeated name included, is appended and gets the next
    // index, which CreateInstance maps back to the name.
    int GetSoundOrThrow(const std::string& id) override
    {
        mNames.push_back(id);
        return int(mNames.size()) - 1;
    }
    // Logs the effect when an instance is created, not when it plays. mInstances owns the
    // instance, so the returned pointer lives as long as the fake.
    FrameworkX::SoundInstance* CreateInstance(int id) override
    {
        mLog.push_back("sfx " + mNames.at(size_t(id)));
        mInstances.push_back(std::make_unique<Instance>());
        return mInstances.back().get();
    }
    // Returns -1 for an empty or missing name. Any other name gets its index in mTracks and is
    // added on first request, so the first name asked for is 0 and asking again gives the same id.
    int GetMusicId(const std::string& name) override
    {
        if (name.empty() || mMissing.count(name))
            return -1;
        for (size_t i = 0; i < mTracks.size(); ++i)
            if (mTracks[i] == name)
                return int(i);
        mTracks.push_back(name);
        return int(mTracks.size()) - 1;
    }
    void FadeInTrack(int id, int, double, bool) override
    {
        mLog.push_back("in " + mTracks.at(size_t(id)));
        mPlaying[id] = true;
    }
    // Logs only: a faded track still counts as playing until Stop is called.
    void FadeOutTrack(int id, bool, double) override
    {
        mLog.push_back("out " + mTracks.at(size_t(id)));
    }
    // operator[] inserts false for an id never faded in, so an unknown track reads as not playing.
    bool IsTrackPlaying(int id) override { return mPlaying[id]; }
    // This is the only way a track stops playing. The name goes through GetMusicId, so a name not
    // yet known is added first.
    void Stop(const std::string& name) { mPlaying[GetMusicId(name)] = false; }
    // Hands over the log and leaves it empty, so each check sees only what happened since the
    // previous Take.
    Strings Take() { return std::exchange(mLog, {}); }

    bool IsReady() override { return true; }
    // The rest of the sound manager is inert: loads fail, and lengths and counts are zero.
    int LoadSoundByName(const std::string&) override { return -1; }
    bool LoadSoundAt(int, const std::string&) override { return false; }
    void FreeSound(int) override {}
    void SetAppVolume(double) override {}
    bool SetSoundBaseVolume(int, double) override { return false; }
    bool SetSoundBasePan(int, int) override { return false; }
    void ReleaseAllSounds() override {}
    void ReleaseAllInstances() override {}
    double GetSystemVolume() override { return 1; }
    void SetSystemVolume(double) override {}
    void Idle() override {}
    void AttachWindow(platform::Window*, bool) override {}
    void StopAllInstances() override {}
    int FindFreeSoundId() override { return -1; }
    int CountLoadedSounds() override { return 0; }
    uint32_t GetSoundByteLength(int) override { return 0; }
    uint32_t GetSoundByteRate(int) override { return 0; }

    // Indexed by the ids GetSoundOrThrow returned.
    Strings mNames;
    // Indexed by music id.
    Strings mTracks;
    // Names that GetMusicId treats as absent.
    std::set<std::string> mMissing;
    std::map<int, bool> mPlaying;
    std::vector<std::unique_ptr<Instance>> mInstances;
    Strings mLog;
};

// The options panel's host with the menu's content: its pictures (named by
// their file path), fonts that record their texts, strings, emitters and
// the recording audio above.
class MenuHost : public optionstest::OptionsHost
{
public:
    // Leaves the emitters named out.
    explicit MenuHost(const Strings& missingEmitters = {})
    {
        // Each menu picture becomes a memory image with its cels side by side, celW * cols wide
        // and celH high. Its id becomes its file path, so DrawOnce can name what was drawn.
        // mImages owns the image and the resources hold a raw pointer to it.
        for (const menutest::Picture& p : menutest::MenuPictures())
        {
            auto image = std::make_unique<FrameworkX::MemoryImage>();
            image->Allocate(p.celW * p.cols, p.celH);
            image->mCols = p.cols;
            image->mFilePath = p.id;
            mResources.mImages[p.id] = image.get();
            mImages[p.id] = std::move(image);
        }
        mResources.mFonts["MV_FONT_LINE_INFO_TEXT"] = &mInfoFont;
        mResources.mFonts["MV_FONT_PLAYER_NAME"] = &mNameFont;
        mResources.mFonts["XE_FNT_DEFAULT"] = &mFont; // the profiles list
        std::map<std::string, std::string> strings = menutest::MenuStrings();
        strings["MV_INTF_SELPLR"] = "Players";
        SetStrings(strings);
        // Emitter files are written under the test directory, leaving out the named ones so that
        // looking them up fails.
        menutest::LoadMenuEmitters(mData, mDir.Path(), missingEmitters);
        // The one fake serves all four audio roles, so every effect and track lands in a single
        // log.
        mSound.SetServices(XeSoundServices{&mAudio, &mAudio, &mAudio, &mAudio});
        // An empty configuration with no MenuState, so the variant comes from the hour and the
        // profile unless a test sets it.
        mCfg.Parse("<XE_GAME_CONFIG/>");
    }
    void SetCfg(const std::string& key, int value) { XeXmlData::set_int(mCfg, key, value); }
    // Writes into the current profile, which holds PreviousMenuScene, GameExited and SwitchToMap.
    void SetProfile(const std::string& key, int value)
    {
        XeXmlData::set_int(*mProfiles.get_current_profile(), key, value);
    }
    // at() throws std::out_of_range for an id that is not a menu picture.
    FrameworkX::Image* Picture(const std::string& id) { return mImages.at(id).get(); }

    FakeAudio mAudio;
    std::vector<boxtest::TextCall> mTexts;
    // Both fonts append to mTexts, so a test sees every text drawn and where it was drawn.
    boxtest::FakeFont mInfoFont{20, 15, mTexts};
    boxtest::FakeFont mNameFont{30, 22, mTexts};
};

class Menu : public ::testing::Test
{
protected:
    // The clock is fixed at 10:00, a day hour, and both random sources are seeded with 7 so that
    // reveals, gusts and flashes repeat from run to run.
    Menu() : mTarget(1024, 768), mG(&mTarget)
    {
        platform::SetClockSource(&mClock);
        mClock.SetLocalTime(10, 0);
        platform::SeedRand(7);
        FrameworkX::SeedRandom(7);
    }
    // Closes any menu a test left open, then unhooks the test's rand and clock sources so they do
    // not outlive the fixture.
    ~Menu() override
    {
        if (mMenu)
            Close();
        platform::SetRandSource(nullptr);
        platform::SetClockSource(nullptr);
    }

    // A menu in that variant ("MenuState"), or as the hour and profile give.
    MvMenu& Build(int variant = -1)
    {
        // -1 leaves the configuration alone. Any other value, even -1000 or -2, is written as
        // MenuState, so out-of-range variants reach the menu unchanged.
        if (variant >= 0 || variant < -1)
            mHost.SetCfg("MenuState", variant);
        mMenu = new MvMenu(&mHost);
        mMenu->Resize(0, 0, 1024, 768);
        // The menu is added to the widget manager so that Step and real mouse events reach it.
        mHost.mApp.mWidgetManager->AddChild(mMenu);
        return *mMenu;
    }
    void Close()
    {
        // The menu is removed before it is deleted, so the manager holds no dangling pointer, and
        // mMenu is cleared so the destructor does not close it again.
        mHost.mApp.mWidgetManager->RemoveChild(mMenu);
        delete mMenu;
        mMenu = nullptr;
    }
    // Updates as the application runs them: the music, the sound player,
    // the menu's own update and its children's, one movement step.
    void Step(int n = 1)
    {
        // The order is the music, then the sound player, then the tree's update pass and one
        // movement step of 1.
        for (int i = 0; i < n; ++i)
        {
            mHost.mAudio.Update();
            mHost.mSound.Update();
            mHost.mApp.mWidgetManager->RunUpdatePass();
            mHost.mApp.mWidgetManager->RunUpdatePassF(1);
        }
    }
    // Triggered and run until the boards take clicks.
    MvMenu& Idle(int variant = 0)
    {
        // One update before Trigger, then exactly kRevealUpdates more, so the boards have only
        // just become clickable.
        Build(variant);
        Step();
        mMenu->Trigger();
        Step(MvMenu::kRevealUpdates);
        EXPECT_EQ(mMenu->mState, MvMenu::kIdle);
        return *mMenu;
    }
    MvWidgetButton* Board(int id)
    {
        // mButtons is keyed by position, not by board id (key 0 holds id 3), hence the search; the
        // result is null when no board has the id.
        for (auto& [key, board] : mMenu->mButtons)
            if (board->mId == id)
                return board;
        return nullptr;
    }
    // The pictures drawn in one draw of the menu, by id.
    Strings DrawOnce()
    {
        // Cleared first so that only this draw's calls are listed; a call without a source shows
        // as "?".
        mTarget.mCalls.clear();
        mMenu->Draw(&mG);
        Strings out;
        for (const auto& call : mTarget.mCalls)
            out.push_back(call.mSource ? call.mSource->mFilePath : "?");
        return out;
    }
    Strings ClickSounds() { return mHost.TakeSounds(); }

    platform::ManualClock mClock;
    MenuHost mHost;
    xetest::RecordingImage mTarget;
    FrameworkX::Graphics mG;
    MvMenu* mMenu = nullptr;
};

int Count(const Strings& list, const std::string& item)
{
    return int(std::count(list.begin(), list.end(), item));
}

// ---------------------------------------------------------------------------

TEST_F(Menu, VariantFollowsTheHourTheLastVisitAndTheConfiguration)
{
    // Variants 0 and 1 are day ones (7:00 to 18:59) and 2 and 3 night ones. The previous variant
    // is kept when it suits the hour and the game was not exited; otherwise the variant is drawn
    // from Rand(), so at 20:00 rand 0 gives 2 and rand 1 gives 3. A first run forces rain (1 by
    // day, 3 by night), and a MenuState in the configuration overrides all of it, even 7.
    struct Case
    {
        int hour, minute;
        int previous, exited;
        int firstRun;
        int menuState; // -1: not in the configuration
        int rand;      // every Rand() gives this
        int variant;
    } cases[] = {
        {20, 0, 0, 0, 0, -1, 0, 2},   // day variant at night: a night one
        {20, 0, 0, 0, 0, -1, 1, 3},   //
        {10, 0, 0, 0, 0, -1, 1, 0},   // the day's variant kept
        {10, 0, 0, 1, 0, -1, 1, 1},   // after Exit: drawn afresh
        {10, 0, 1, 1, 0, -1, 0, 0},   //
        {10, 0, 3, 0, 0, -1, 0, 0},   // night variant by day
        {20, 0, 3, 0, 0, -1, 0, 3},   // the night's kept
        {7, 0, 2, 0, 0, -1, 1, 1},    // the day's first hour
        {18, 59, 1, 0, 0, -1, 0, 1},  // and its last minute
        {19, 0, 1, 0, 0, -1, 0, 2},   // the night's first
        {6, 59, 0, 0, 0, -1, 1, 3},   //
        {23, 59, 2, 0, 0, -1, 1, 2},  //
        {0, 0, 0, 0, 0, -1, 1, 3},    //
        {10, 0, 0, 0, 1, -1, 0, 1},   // first run: always rain
        {20, 0, 2, 0, 1, -1, 0, 3},   //
        {10, 0, 1, 0, 1, -1, 0, 1},   //
        {10, 0, 0, 0, 0, 2, 0, 2},    // the configuration wins
        {20, 0, 2, 1, 1, 0, 0, 0},    //
        {10, 0, 0, 0, 0, 7, 0, 7},    // taken as it is
        {20, 0, 9, 0, 0, -1, 1, 3},   // an edited profile's value: drawn afresh
        {10, 0, -1, 0, 0, -1, 0, 0},  //
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << " previous " << c.previous
                                        << " exited " << c.exited << " first run " << c.firstRun
                                        << " state " << c.menuState);
        // A fresh host per case, with its configuration cleared and parsed empty, so no key from
        // an earlier case remains.
        MenuHost host;
        host.mCfg.Clear();
        host.mCfg.Parse("<XE_GAME_CONFIG/>");
        host.SetCfg("FirstRun", c.firstRun);
        if (c.menuState != -1)
            host.SetCfg("MenuState", c.menuState);
        host.SetProfile("PreviousMenuScene", c.previous);
        host.SetProfile("GameExited", c.exited);
        mClock.SetLocalTime(c.hour, c.minute);
        const int r = c.rand;
        // Every Rand() returns the case's value.
        platform::SetRandSource([r] { return r; });
        EXPECT_EQ(MvMenuScene::ChooseVariant(host), c.variant);
        // Choosing clears GameExited, so an Exit affects only the next choice.
        EXPECT_EQ(host.ProfileInt("GameExited"), 0);
    }
}

TEST_F(Menu, TheMenuShowsTheChosenVariantAndStoresItWhenItGoes)
{
    // 21:30 is night and variant 3 is a night variant, so it is kept.
    mClock.SetLocalTime(21, 30);
    mHost.SetProfile("PreviousMenuScene", 3);
    MvMenu& menu = Build();
    EXPECT_EQ(menu.mScene->mVariant, MvMenuScene::kNightRain);
    // The profile is changed while the menu is open, and closing writes the menu's own variant
    // back over it.
    mHost.SetProfile("PreviousMenuScene", 0);
    Close();
    EXPECT_EQ(mHost.ProfileInt("PreviousMenuScene"), 3);
}

// Each menu keeps its own time of day's pictures loaded and frees the other
// half's.
TEST_F(Menu, TheMenuKeepsOnlyItsTimeOfDaysPicturesLoaded)
{
    FrameworkX::ImageLib::Image image;
    ASSERT_TRUE(image.Allocate(4, 4));
    ASSERT_TRUE(FrameworkX::ImageLib::WritePng(mHost.mDir / "half.png", &image));
    // The attribute text that goes between an image's id and its variant, so both images use the
    // one 4 by 4 PNG.
    const std::string picture = "\" path=\"" + mHost.mDir / "half.png" + "\" variant=\"";
    ASSERT_TRUE(xetest::WriteFileBytes(
        mHost.mDir / "halves.xml",
        "<ResourceManifest><Resources id=\"MenuDay\"><Image id=\"DAY" + picture +
            "d\"/></Resources><Resources id=\"MenuNight\"><Image id=\"NIGHT" + picture +
            "n\"/></Resources></ResourceManifest>"));
    FrameworkX::ResourceManager& resources = mHost.mResources;
    ASSERT_TRUE(resources.ParseManifest(mHost.mDir / "halves.xml")) << resources.ErrorText();
    // The halves alternate on each build, so every build has to load its own half and free the
    // other.
    for (int variant : {MvMenuScene::kNightRain, MvMenuScene::kDayClear, MvMenuScene::kDayRain,
                        MvMenuScene::kNightClear})
    {
        SCOPED_TRACE(variant);
        Build(variant);
        const bool day = variant == MvMenuScene::kDayClear || variant == MvMenuScene::kDayRain;
        EXPECT_EQ(resources.FindLoadedImage("DAY").GetImage() != nullptr, day);
        EXPECT_EQ(resources.FindLoadedImage("NIGHT").GetImage() != nullptr, !day);
        Close();
    }
}

TEST_F(Menu, BoardsAreBuiltHiddenAndDisabledWithTheirPicturesAndPolygons)
{
    MvMenu& menu = Build(0);
    // Keys and ids differ: key 0 holds Options (id 3), key 1 Play (1), key 2 Exit (2) and key 3
    // Profile (0).
    struct Case
    {
        int key, id;
        const char* image;
        const char* highlight;
        int step;
        FrameworkX::Rect bounds;
        XeVector2d firstPoint;
    } cases[] = {
        {0, 3, "MV_IMG_MENU_OPTION", "MV_IMG_MENU_HIGHLIGHT_OPTION", 24, {748, 365, 180, 100},
         {19, 48}},
        {1, 1, "MV_IMG_MENU_PLAY", "MV_IMG_MENU_HIGHLIGHT_PLAY", 22, {741, 283, 180, 100},
         {45, 50}},
        {2, 2, "MV_IMG_MENU_EXIT", "MV_IMG_MENU_HIGHLIGHT_EXIT", 20, {760, 544, 180, 100},
         {53, 42}},
        {3, 0, "MV_IMG_MENU_PROFILE", "MV_IMG_MENU_HIGHLIGHT_PROFILES", 22, {752, 454, 180, 100},
         {26, 42}},
    };
    ASSERT_EQ(menu.mButtons.size(), 4u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.image);
        MvWidgetButton* b = menu.mButtons.at(c.key);
        EXPECT_EQ(b->mId, c.id);
        EXPECT_EQ(b->mImageName, c.image);
        EXPECT_EQ(b->mHighlightImage, c.highlight);
        EXPECT_EQ(b->mHoverSound, "MvSFX_ToolBoxOpens");
        EXPECT_EQ(b->mTicksPerFrame, c.step);
        EXPECT_EQ(b->GetBounds(), c.bounds);
        ASSERT_EQ(b->mClickPoly.size(), 4u);
        EXPECT_EQ(b->mClickPoly[0].x, c.firstPoint.x);
        EXPECT_EQ(b->mClickPoly[0].y, c.firstPoint.y);
        // Boards are visible from construction but transparent (fade 0) and disabled until the
        // reveal ends.
        EXPECT_TRUE(b->mVisible);
        EXPECT_TRUE(b->mDisabled);
        EXPECT_EQ(b->mFade.GetVal(), 0);
        EXPECT_EQ(b->mParent, &menu);
    }
}

// After Trigger the boards fade in one every five updates, Profile first and
// Options last, and take clicks only from update 35: a real click through
// the widget manager on Play's polygon does nothing before.
TEST_F(Menu, BoardsRevealInOrderAndTakeClicksAfterThirtyFiveUpdates)
{
    MvMenu& menu = Build(0);
    Step(3);
    EXPECT_EQ(menu.mState, MvMenu::kWaitingForTrigger);
    menu.Trigger();
    EXPECT_EQ(menu.mState, MvMenu::kRevealing);
    // The reveal starts at key 3, the Profile board, counts down to key 0, Options, and ends at
    // -1.
    EXPECT_EQ(menu.mRevealKey, 3);

    FrameworkX::WidgetManager& manager = *mHost.mApp.mWidgetManager;
    auto click = [&](int x, int y)
    {
        manager.MouseMotion(x, y);
        manager.MouseDown(x, y, 1);
        manager.MouseUp(x, y, 1);
    };
    std::map<int, int> shownAt; // board id: update its fade began
    for (int update = 1; update <= MvMenu::kRevealUpdates; ++update)
    {
        // (829, 345) lies (88, 62) inside Play's 180 by 100 bounds at (741, 283). Clicked on every
        // update, it must neither end the reveal nor play a sound.
        click(829, 345); // inside Play's polygon
        ASSERT_EQ(menu.mState, MvMenu::kRevealing) << update;
        Step();
        for (auto& [key, board] : menu.mButtons)
            if (board->mFade.IsChanging() && !shownAt.count(board->mId))
                shownAt[board->mId] = update;
        // Every board stays disabled until the 35th update, when all of them are enabled at once.
        const bool last = update == MvMenu::kRevealUpdates;
        for (auto& [key, board] : menu.mButtons)
            ASSERT_EQ(board->mDisabled, !last) << update;
    }
    EXPECT_EQ(menu.mState, MvMenu::kIdle);
    EXPECT_EQ(menu.mRevealKey, -1);
    // Fades begin every five updates in key order 3, 2, 1, 0.
    EXPECT_EQ(shownAt, (std::map<int, int>{{MvMenu::kProfileBoard, 5},
                                           {MvMenu::kExitBoard, 10},
                                           {MvMenu::kPlayBoard, 15},
                                           {MvMenu::kOptionsBoard, 20}}));
    EXPECT_TRUE(ClickSounds().empty());

    click(829, 345);
    EXPECT_EQ(menu.mState, MvMenu::kPlayChosen);
    EXPECT_EQ(ClickSounds(), Strings{"MvSFX_ButtonClicked"});
}

TEST_F(Menu, HoverTextsOnlyWhenIdle)
{
    MvMenu& menu = Build(0);
    Step();
    menu.Trigger();
    // 20 updates after Trigger: still inside the 35-update reveal.
    Step(20);
    menu.ButtonHoverStart(MvMenu::kPlayBoard); // still revealing
    EXPECT_EQ(menu.mHoveredId, -1);
    EXPECT_EQ(menu.mInfo.mText, "");
    EXPECT_FALSE(menu.mScene->mAnimOutro);
    // 20 + 15 = 35 updates after Trigger, so the menu is now idle.
    Step(15);
    ASSERT_EQ(menu.mState, MvMenu::kIdle);

    struct Case
    {
        int id;
        const char* text;
    } cases[] = {{MvMenu::kProfileBoard, "Who plays"},
                 {MvMenu::kPlayBoard, "Play the game"},
                 {MvMenu::kExitBoard, "Leave"},
                 {MvMenu::kOptionsBoard, "Settings"}};
    for (const Case& c : cases)
    {
        menu.ButtonHoverStart(c.id);
        EXPECT_EQ(menu.mHoveredId, c.id);
        EXPECT_EQ(menu.mInfo.mText, c.text);
        menu.ButtonHoverEnd(c.id);
        EXPECT_EQ(menu.mHoveredId, -1);
    }
    // The line fades out; the Play hover started the animation's outro.
    Step(MvMenuObjInfo::kFadeUpdates);
    EXPECT_EQ(menu.mInfo.mTextAlpha.GetVal(), 0);
    EXPECT_TRUE(menu.mScene->mAnimOutro);

    // An unknown id neither sets a hover nor shows a line.
    menu.ButtonHoverStart(9); // no such board
    EXPECT_EQ(menu.mHoveredId, -1);
    EXPECT_EQ(menu.mInfo.mTextAlpha.GetVal(), 0);
}

TEST_F(Menu, ExitEndsAtOnceWithoutAClick)
{
    MvMenu& menu = Idle();
    ClickSounds();
    menu.ButtonClicked(MvMenu::kExitBoard);
    EXPECT_TRUE(menu.IsFinished());
    EXPECT_TRUE(menu.mExitRequested);
    EXPECT_TRUE(ClickSounds().empty());
    // Exit records GameExited, which the next variant choice reads and clears.
    EXPECT_EQ(mHost.ProfileInt("GameExited"), 1);
}

TEST_F(Menu, PlayEndsThirtyUpdatesLaterUnlessExitComesFirst)
{
    MvMenu& menu = Idle();
    ClickSounds();
    menu.ButtonClicked(MvMenu::kPlayBoard);
    EXPECT_EQ(ClickSounds(), Strings{"MvSFX_ButtonClicked"});
    EXPECT_EQ(menu.mState, MvMenu::kPlayChosen);
    // kPlayUpdates - 1 updates leave the menu running, and the next update finishes it.
    Step(MvMenu::kPlayUpdates - 1);
    EXPECT_FALSE(menu.IsFinished());
    Step();
    EXPECT_TRUE(menu.IsFinished());
    EXPECT_FALSE(menu.mExitRequested);
    EXPECT_EQ(mHost.ProfileInt("GameExited"), 0);
    Close();

    MvMenu& second = Idle();
    second.ButtonClicked(MvMenu::kPlayBoard);
    Step(10);
    // An Exit ten updates into Play's wait ends the menu at once, as an exit.
    second.ButtonClicked(MvMenu::kExitBoard);
    EXPECT_TRUE(second.IsFinished());
    EXPECT_TRUE(second.mExitRequested);
}

TEST_F(Menu, OptionsAndProfileOpenOverTheMenuWhichStaysIdle)
{
    MvMenu& menu = Idle();
    ClickSounds();
    menu.ButtonClicked(MvMenu::kOptionsBoard);
    // The four boards plus the panel.
    ASSERT_EQ(menu.mChildren.size(), 5u);
    auto* panel = dynamic_cast<VuOptionsWidget*>(menu.mChildren.back());
    ASSERT_NE(panel, nullptr);
    // The panel is opened from the menu, so it has no level data and is not in a level.
    EXPECT_EQ(panel->mPdata, nullptr);
    EXPECT_FALSE(panel->mInLevel);
    EXPECT_EQ(panel->mState, VuOptionsWidget::kWaitingForBox);
    EXPECT_EQ(panel->GetBounds(), FrameworkX::Rect(0, 0, 1024, 768));
    EXPECT_EQ(menu.mState, MvMenu::kIdle);

    menu.ButtonClicked(MvMenu::kProfileBoard);
    ASSERT_EQ(menu.mChildren.size(), 6u);
    auto* dialog = dynamic_cast<MvProfileDialog*>(menu.mChildren.back());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetBounds(), FrameworkX::Rect(0, 0, 1024, 768));
    EXPECT_EQ(dialog->mState, MvProfileDialog::kWaitingForBox);
    Step(10);
    EXPECT_EQ(menu.mState, MvMenu::kIdle);
    EXPECT_FALSE(menu.IsFinished());
    // One click sound for each dialog opened.
    EXPECT_EQ(Count(ClickSounds(), "MvSFX_ButtonClicked"), 2);

    menu.DialogButtonClicked(1, 2);
    EXPECT_EQ(ClickSounds(), Strings{"MvSFX_ButtonClicked"});
    // Closing with both open deletes them with the boards (the sanitizers
    // see a leak or a double delete).
}

TEST_F(Menu, EachVariantStartsItsMusicAndAmbience)
{
    struct Case
    {
        int variant;
        Strings audio;
    } cases[] = {
        {0, {"in MenuDaySunny", "in Ambient_OutsideAHouseFX"}},
        {1, {"in MenuDayRainy", "in Ambient_Menu_Rain"}},
        {2, {"in MenuNightNormal", "in Ambient_Menu_Night"}},
        {3, {"in MenuNightRainy", "in Ambient_Menu_Night", "in Ambient_Menu_Rain"}},
        {4, {}},
        {-2, {}},
    };
    // What each half's variants play, against what the start-up opens ahead
    // for the half.
    std::map<std::string, Strings> played;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.variant);
        Build(c.variant);
        Step(3);
        Strings audio;
        // Only fade-ins are kept, and they are sorted so that the comparison covers which tracks
        // start, not their order.
        for (const std::string& line : mHost.mAudio.Take())
            if (line.rfind("in ", 0) == 0)
                audio.push_back(line);
        std::sort(audio.begin(), audio.end());
        Strings expected = c.audio;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(audio, expected);
        // Variants outside the four belong to no half and add nothing to played.
        if (const char* half = MvMenuGroupOfVariant(c.variant))
            for (const std::string& line : audio)
                played[half].push_back(line.substr(3));
        Close();
        // Closing fades the tracks; the sound player's update and a Take drain that, so the next
        // case starts from an empty log.
        mHost.mSound.Update();
        mHost.mAudio.Take();
    }
    // Each half's list must equal the union of its variants' tracks: for day, MenuDaySunny,
    // MenuDayRainy, Ambient_OutsideAHouseFX and Ambient_Menu_Rain.
    for (const char* half : {kMvMenuDayGroup, kMvMenuNightGroup})
    {
        Strings names = played[half];
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        Strings ahead = MvMenuMusicOfGroup(half);
        std::sort(ahead.begin(), ahead.end());
        EXPECT_EQ(ahead, names) << half;
    }
    EXPECT_EQ(MvMenuMusicOfGroup(nullptr), Strings{});
}

TEST_F(Menu, MusicStartsAgainOnceTheNoMusicCounterPassesFiveThousand)
{
    MvMenu& menu = Idle(2);
    mHost.mAudio.Take();
    // With the track stopped, the sound player's no-music counter climbs.
    mHost.mAudio.Stop("MenuNightNormal");
    // Only the audio and sound player run, so the counter rises once per loop. At exactly
    // kMusicRestart the menu's update must not restart the music; it does so only once the counter
    // is past it.
    while (mHost.mSound.GetNoMusicTimer() <= MvMenu::kMusicRestart)
    {
        mHost.mAudio.Update();
        mHost.mSound.Update();
        if (mHost.mSound.GetNoMusicTimer() == MvMenu::kMusicRestart)
        {
            menu.Update(); // not yet
            EXPECT_FALSE(mHost.mSound.IsMusicPlaying("MenuNightNormal"));
        }
    }
    mHost.mAudio.Take();
    menu.Update();
    EXPECT_TRUE(mHost.mSound.IsMusicPlaying("MenuNightNormal"));
    mHost.mSound.Update();
    // The ambience at once, the music with the sound player's next update.
    EXPECT_EQ(mHost.mAudio.Take(), (Strings{"out Ambient_Menu_Night", "in Ambient_Menu_Night",
                                            "in MenuNightNormal"}));
    // The restart sets the counter back to zero.
    EXPECT_EQ(mHost.mSound.GetNoMusicTimer(), 0);
}

TEST_F(Menu, MissingMusicIsSilentLoggedOnceAndNotRetried)
{
    // GetMusicId returns -1 for this track, so the clear day has no music.
    mHost.mAudio.mMissing.insert("MenuDaySunny");
    MvMenu& menu = Idle(0);
    // 5100 sound updates take the no-music counter past the point where the menu would restart the
    // music.
    for (int i = 0; i < 5100; ++i)
        mHost.mSound.Update();
    mHost.mAudio.Take();
    Step(3);
    EXPECT_TRUE(mHost.mAudio.Take().empty()); // the ambience is not restarted every update
    EXPECT_FALSE(menu.IsFinished());
    // The line is logged exactly once: it is found, and not found again after that.
    const std::string log = xetest::ReadFileBytes(mHost.mDir / "log.txt");
    const std::string line = "MvMenuScene :: PlayAudio(): No music MenuDaySunny\n";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(log.find(line, at + 1), std::string::npos);
}

TEST_F(Menu, WindGustsShakeTheBoardsAndBlowLeavesOnce)
{
    MvMenu& menu = Idle(4); // a bare scene: no other sounds
    for (auto& [key, board] : menu.mButtons)
    {
        // All boards are at rest with no countdown, except board 0, which is already swinging and
        // must keep its countdown of 7.
        board->mAnimating = false;
        board->mWobbleCountdown = 0;
    }
    menu.mButtons.at(0)->mAnimating = true; // already swinging: left alone
    menu.mButtons.at(0)->mWobbleCountdown = 7;
    mHost.mAudio.Take();

    // Calm: 250, and that many steps until the next check.
    auto queue = std::make_shared<std::deque<int>>(std::deque<int>{50});
    // Values come from the queue in turn, then 0 once it is empty.
    platform::SetRandSource(
        [queue]
        {
            if (queue->empty())
                return 0;
            const int v = queue->front();
            queue->pop_front();
            return v;
        });
    // A timer of 0 makes this update check the wind.
    menu.mWindTimer = 0;
    menu.UpdateF(1);
    EXPECT_EQ(menu.mWindTimer, 250);
    EXPECT_TRUE(mHost.mAudio.Take().empty());
    EXPECT_FALSE(IsParticleSystemAlive(menu.mLeaves));
    // 250 updates run the timer down to 0 again.
    for (int i = 0; i < 250; ++i)
        menu.UpdateF(1);
    EXPECT_EQ(menu.mWindTimer, 0);

    // A gust: 350; countdowns 350 + 200 + 10, 20 and 30; shake sound 2.
    *queue = {150, 10, 20, 30, 1};
    menu.UpdateF(1);
    EXPECT_EQ(menu.mWindTimer, 350);
    EXPECT_EQ(menu.mButtons.at(0)->mWobbleCountdown, 7);
    EXPECT_EQ(menu.mButtons.at(1)->mWobbleCountdown, 560);
    EXPECT_EQ(menu.mButtons.at(2)->mWobbleCountdown, 570);
    EXPECT_EQ(menu.mButtons.at(3)->mWobbleCountdown, 580);
    // After a gust every board swings, including the one that was already swinging.
    for (auto& [key, board] : menu.mButtons)
        EXPECT_TRUE(board->mAnimating);
    EXPECT_EQ(mHost.mAudio.Take(), (Strings{"sfx MvSFX_menu_boards_shake_2", "sfx MvSFX_menu_wind"}));
    EXPECT_TRUE(IsParticleSystemAlive(menu.mLeaves));

    // Another gust while the leaves still fly: only the shake.
    const XeParticleEmitter* leaves = menu.mLeaves.mEmitters.at(0).get();
    menu.mWindTimer = 0;
    *queue = {101, 2}; // every board swings: no countdowns drawn
    menu.UpdateF(1);
    EXPECT_EQ(mHost.mAudio.Take(), Strings{"sfx MvSFX_menu_boards_shake_3"});
    ASSERT_FALSE(menu.mLeaves.mEmitters.empty());
    EXPECT_EQ(menu.mLeaves.mEmitters.at(0).get(), leaves);
}

TEST_F(Menu, LightningNeverLeavesABoardLit)
{
    MvMenu& menu = Idle(3);
    MvMenuScene& scene = *menu.mScene;
    // A board counts as lit when its image name has left its prefix or ends in a digit.
    auto lit = [&]
    {
        int n = 0;
        for (auto& [key, board] : menu.mButtons)
            n += board->mImageName != board->GetImagePrefix() ||
                 std::isdigit(static_cast<unsigned char>(board->mImageName.back()));
        return n;
    };
    int flashes = 0, litDraws = 0;
    Strings thunder;
    for (int draw = 0; draw < 1000; ++draw)
    {
        // Forcing the timer high on each quiet draw makes flashes frequent enough that 1000 draws
        // see more than ten.
        if (!scene.mFlashing)
            scene.mFlashTimer = 100000; // the next draw may start a flash
        const bool before = scene.mFlashing;
        const Strings drawn = DrawOnce();
        if (!before && scene.mFlashing)
            ++flashes;
        const int n = lit();
        // Lightning lights either no board or all four.
        ASSERT_TRUE(n == 0 || n == 4) << draw;
        if (n)
        {
            ++litDraws;
            EXPECT_EQ(Count(drawn, "MV_IMG_MENU_MENU_BG_NIGHT" + scene.mFlashSuffix), 1);
            EXPECT_EQ(Count(drawn, "MV_IMG_MENU_POLE" + scene.mFlashSuffix), 1);
        }
        if (!scene.mFlashing)
        {
            ASSERT_EQ(n, 0) << draw;
        }
        for (const std::string& line : mHost.mAudio.Take())
            if (line.find("thunder") != std::string::npos)
                thunder.push_back(line);
    }
    EXPECT_GT(flashes, 10);
    EXPECT_GT(litDraws, 100);
    // Each flash plays one thunder effect.
    EXPECT_EQ(int(thunder.size()), flashes);
}

TEST_F(Menu, TheBoardPictureIsDrawnInExactlyTheFirstThreeHundredDraws)
{
    MvMenu& menu = Build(2);
    for (int draw = 1; draw <= 305; ++draw)
    {
        const Strings drawn = DrawOnce();
        // Exactly the first 300 draws include the board picture, after which mBoardDraws stops
        // counting.
        ASSERT_EQ(Count(drawn, "MV_IMG_MENU_MENU_BOARD"), draw <= 300 ? 1 : 0) << draw;
        // The logo comes last.
        ASSERT_EQ(drawn.back(), "MV_IMG_MENU_MORVESSA");
    }
    EXPECT_EQ(menu.mScene->mBoardDraws, 300);
}

TEST_F(Menu, AVariantOutsideTheFourShowsPoleBoardAndLogoAndWorks)
{
    // 4 and -1000 both fall outside the four variants; each must still build, draw and exit.
    for (int variant : {4, -1000})
    {
        SCOPED_TRACE(variant);
        MvMenu& menu = Idle(variant);
        Strings drawn = DrawOnce();
        ASSERT_GT(drawn.size(), 3u);
        EXPECT_EQ(Strings(drawn.begin(), drawn.begin() + 3),
                  (Strings{"MV_IMG_MENU_POLE", "MV_IMG_MENU_MENU_BOARD", "MV_IMG_MENU_MORVESSA"}));
        // Then only the welcome line's box.
        EXPECT_EQ(Count(drawn, "MV_IMG_MENU_PLAYER_NAME_BG"), int(drawn.size()) - 3);
        menu.DrawOverlay(&mG);
        // 6000 sound updates pass the music restart point with no music to restart.
        for (int i = 0; i < 6000; ++i)
            mHost.mSound.Update();
        Step();
        menu.ButtonClicked(MvMenu::kExitBoard);
        EXPECT_TRUE(menu.IsFinished());
        Close();
        // The variant is stored as given, -1000 included.
        EXPECT_EQ(mHost.ProfileInt("PreviousMenuScene"), variant);
    }
}

TEST_F(Menu, TheWelcomeLineNamesThePlayerFromTheRevealOn)
{
    MvMenu& menu = Build(1);
    Step();
    DrawOnce();
    // Nothing is written before Trigger.
    EXPECT_TRUE(mHost.mTexts.empty());
    menu.Trigger();
    const Strings drawn = DrawOnce();
    EXPECT_GE(Count(drawn, "MV_IMG_MENU_PLAYER_NAME_BG"), 9); // a nine-slice box
    ASSERT_EQ(mHost.mTexts.size(), 1u);
    const boxtest::TextCall& text = mHost.mTexts[0];
    EXPECT_EQ(text.text, "Welcome, Ash!");
    // 13 characters at 10 each make 130, so x = (1024 - 130) / 2 = 447, and the box begins 45 to
    // its left, at 402.
    const int tw = 10 * 13;
    EXPECT_EQ(text.x, (1024 - tw) / 2);
    EXPECT_EQ(text.y, 22 + 11);
    const auto box = std::find_if(mTarget.mCalls.begin(), mTarget.mCalls.end(),
                                  [](const auto& c)
                                  { return c.mSource && c.mSource->mFilePath == "MV_IMG_MENU_PLAYER_NAME_BG"; });
    ASSERT_NE(box, mTarget.mCalls.end());
    EXPECT_EQ(int(box->mX), (1024 - tw) / 2 - 45);
}

// The day's frame animation: the intro to frame 75, the loop from 76 to 119
// until Play is hovered, then the outro to 138, after which it is gone.
TEST_F(Menu, TheFrameAnimationRunsIntroLoopAndOutro)
{
    MvMenu& menu = Idle(0);
    MvMenuScene& scene = *menu.mScene;
    // Frame pictures are MV_IMG_MENU_ followed by a digit at index 12, and only their numbers are
    // kept.
    auto frames = [&]
    {
        Strings out;
        for (const std::string& id : DrawOnce())
            if (id.rfind("MV_IMG_MENU_", 0) == 0 && std::isdigit(static_cast<unsigned char>(id[12])))
                out.push_back(id.substr(12));
        return out;
    };
    int maxFrame = 0, updates = 0;
    while (!scene.mAnimLoop && updates < 1000)
    {
        // Each step cross-fades a frame over the one before; the intro's last
        // draw hands over to the loop, which draws its first step as well.
        const Strings f = frames();
        // A draw shows two consecutive frames, or four on the draw that hands over to the loop.
        ASSERT_EQ(f.size(), scene.mAnimLoop ? 4u : 2u);
        EXPECT_EQ(std::stoi(f[1]), std::stoi(f[0]) + 1);
        maxFrame = std::max(maxFrame, std::stoi(f[1]));
        Step();
        ++updates;
    }
    EXPECT_EQ(maxFrame, 75);
    // Round the loop once: from its end back to its start.
    bool wrapped = false;
    // The loop runs until the frame number drops, which shows the loop returns from its end; every
    // frame in between stays inside the loop's range.
    for (int i = 0; i < 1000 && !wrapped; ++i)
    {
        const int before = scene.mAnimFrame;
        frames();
        Step();
        ASSERT_GE(scene.mAnimFrame, MvMenuScene::kFirstLoopFrame);
        ASSERT_LE(scene.mAnimFrame, MvMenuScene::kLastLoopFrame);
        wrapped = scene.mAnimFrame < before;
    }
    EXPECT_TRUE(wrapped);
    // Hovering Play starts the outro.
    menu.ButtonHoverStart(MvMenu::kPlayBoard);
    updates = 0;
    while (scene.mAnimOutro && updates < 1000)
    {
        frames();
        Step();
        ++updates;
    }
    EXPECT_FALSE(scene.mAnimLoop);
    // Past the outro's last frame, 138, nothing is drawn.
    EXPECT_EQ(scene.mAnimFrame, 139);
    EXPECT_TRUE(frames().empty());
}

TEST_F(Menu, MissingContentThrowsAndLeaksNothing)
{
    // Each case removes one picture or leaves out one emitter, and constructing the menu in that
    // variant must throw with a message that names it.
    struct Case
    {
        int variant;
        const char* picture;   // removed from the resources
        const char* emitter;   // left out of the emitters
        const char* message;   // part of the error
    } cases[] = {
        {0, "MV_IMG_MENU_EXIT", nullptr, "MV_IMG_MENU_EXIT"},
        {0, "MV_IMG_MENU_77", nullptr, "MV_IMG_MENU_77"},
        {3, "MV_IMG_MENU_PLAY2", nullptr, "MV_IMG_MENU_PLAY2"},
        {2, "MV_IMG_PARTICLE_SPARKLE02", nullptr, "MV_IMG_PARTICLE_SPARKLE02"},
        {1, nullptr, "MV_PSYS_MENU_RAIN",
         "MvMenuObjTorch::SetupParticleSystem(): Could not find emitter Id MV_PSYS_MENU_RAIN"},
        {2, nullptr, "MV_PSYS_MENU_STARS",
         "MvMenuObjTorch::SetupParticleSystem(): Could not find emitter Id MV_PSYS_MENU_STARS"},
        {0, nullptr, "MV_PSYS_MENU_CLOUDS_CLEAR4", "MV_PSYS_MENU_CLOUDS_CLEAR4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Each case has a host of its own, so a removed picture or emitter does not carry over to
        // the next case.
        MenuHost host(c.emitter ? Strings{c.emitter} : Strings{});
        host.SetCfg("MenuState", c.variant);
        if (c.picture)
            host.mResources.mImages.erase(c.picture);
        try
        {
            // The menu is built on the stack, so if the constructor throws, the test owns nothing
            // it must free.
            MvMenu menu(&host);
            ADD_FAILURE() << "built";
        }
        catch (const std::exception& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }

    // The leaves are looked up at the first gust.
    MenuHost host({"MV_PSYS_MENU_LEAVES"});
    host.SetCfg("MenuState", 4);
    MvMenu menu(&host);
    // 150 makes the first check a gust, as in the wind test, and the gust looks up the leaves.
    platform::SetRandSource([] { return 150; });
    EXPECT_THROW(
        {
            try
            {
                // The message is checked inside, then the exception is rethrown so that
                // EXPECT_THROW also sees a runtime_error.
                menu.UpdateF(1);
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ(e.what(), "MvMenuObjTorch::SetupParticleSystem(): Could not find "
                                       "emitter Id MV_PSYS_MENU_LEAVES");
                throw;
            }
        },
        std::runtime_error);
}

TEST_F(Menu, GoingFadesTheLoopsAndTheAmbience)
{
    // Day rain: closing fades only the rain ambience, which is logged after the sound player's
    // update.
    Idle(1);
    mHost.mAudio.Take();
    Close();
    mHost.mSound.Update();
    EXPECT_EQ(mHost.mAudio.Take(), Strings{"out Ambient_Menu_Rain"});
}

} // namespace

// What the background hides is not drawn: the sky, the cloud and what moves
// in them are clipped to the rows above its opaque bottom, and only there.
TEST_F(Menu, LayersUnderTheBackgroundStopAboveItsOpaqueBottom)
{
    // o is opaque, t has alpha 0xFE, one short of opaque, and c is fully clear.
    const uint32_t o = 0xFF102030u, t = 0xFE102030u, c = 0;
    struct Case
    {
        const char* name;
        std::vector<uint32_t> bits; // 2 pixels a row
        int from;
    };
    // The result is the first row of the fully opaque band at the bottom, or the row count when
    // the last row is not opaque. So {o, c, o, o, o, o} gives 1, because rows 1 and 2 are opaque
    // and row 0 is not, and a single 0xFE pixel in the last row gives 3.
    const Case cases[] = {
        {"all opaque", {o, o, o, o, o, o}, 0},
        {"nothing opaque", {c, c, c, c, c, c}, 3},
        {"one pixel of the last row not quite", {o, o, o, o, o, t}, 3},
        {"an opaque bottom under a mixed top", {o, c, o, o, o, o}, 1},
        {"an opaque middle over a clear bottom", {c, c, o, o, c, c}, 3},
        {"no rows", {}, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(MvMenuScene::OpaqueBottomFrom(k.bits.data(), 2, int(k.bits.size() / 2)), k.from);
    }

    auto* background = static_cast<FrameworkX::MemoryImage*>(mHost.Picture("MV_IMG_MENU_MENU_BG"));
    background->Allocate(1024, 768);
    // The layers under it as large as the game's.
    for (const char* id : {"MV_IMG_MENU_BLUE_SKY_CLEAR", "MV_IMG_MENU_BLUE_SKY_RAINY"})
        static_cast<FrameworkX::MemoryImage*>(mHost.Picture(id))->Allocate(1024, 768);
    static_cast<FrameworkX::MemoryImage*>(mHost.Picture("MV_IMG_EFFECT_big_cloud"))
        ->Allocate(1100, 800);
    uint32_t* bits = background->GetBits();
    const int w = 1024, h = 768;
    // Rows 500 to 767 are made opaque, so the background's opaque bottom starts at row 500.
    std::fill(bits + size_t(500) * size_t(w), bits + size_t(w) * size_t(h), o);
    for (int variant : {MvMenuScene::kDayClear, MvMenuScene::kDayRain})
    {
        SCOPED_TRACE(variant);
        Build(variant);
        Step();
        mTarget.mCalls.clear();
        mMenu->Draw(&mG);
        // Every call before the background's draw is a layer under it and must end by row 500; the
        // background itself runs to 768.
        int under = 0, backgrounds = 0;
        bool above = true;
        for (const auto& call : mTarget.mCalls)
        {
            // Plain blits come clipped; the others bring their clip.
            const int bottom = call.mClip.mHeight > 0 ? call.mClip.mY + call.mClip.mHeight
                                                      : int(call.mY) + call.mSrc.mHeight;
            const std::string id = call.mSource ? call.mSource->mFilePath : "";
            if (id == "MV_IMG_MENU_MENU_BG")
            {
                ++backgrounds;
                EXPECT_EQ(bottom, 768);
                above = false;
            }
            else if (above)
            {
                ++under;
                EXPECT_LE(bottom, 500) << id;
            }
        }
        EXPECT_EQ(backgrounds, 1);
        // The clear day draws both the sky and the cloud under the background, and the rainy day
        // at least the sky.
        EXPECT_GE(under, variant == MvMenuScene::kDayClear ? 2 : 1); // the sky, the cloud
        Close();
    }
}

// ---------------------------------------------------------------------------
// What lies under a dialog open over the menu: redrawn every few frames,
// shown from a copy in between.

// The menu as it drew before the copy: its whole tree every frame.
class LiveMenu : public MvMenu
{
public:
    using MvMenu::MvMenu;
    // Skips MvMenu's own DrawTree and calls the container's directly, so the whole tree is drawn
    // every frame; its frames are the reference for the copied ones.
    void DrawTree(FrameworkX::LayerFlags* flags, FrameworkX::Graphics* g) override
    {
        WidgetContainer::DrawTree(flags, g);
    }
};

using Frame = std::vector<uint32_t>;

using xetest::DifferingPixels;

// Opaque pictures of their own colours, so that every layer shows.
void PaintPictures(MenuHost& host)
{
    // Each picture takes the next value of a linear congruential sequence as its colour, fully
    // opaque, with the low six bits following the pixel index.
    uint32_t colour = 0xFF203040u;
    for (auto& [id, image] : host.mImages)
    {
        colour = colour * 1664525u + 1013904223u;
        const int n = image->GetWidth() * image->GetHeight();
        uint32_t* bits = image->GetBits();
        for (int i = 0; i < n; ++i)
            bits[i] = 0xFF000000u | (colour >> 8) | uint32_t(i & 0x3F);
        image->MarkBitsChanged();
    }
}

// The pixels inside (or, outside, those outside) the rectangle that differ.
int DifferingIn(const Frame& a, const Frame& b, const FrameworkX::Rect& rect, bool inside)
{
    // Counts the differing pixels whose membership in rect equals inside; with an empty rect and
    // inside false, every pixel counts.
    int n = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
        {
            const size_t i = size_t(y) * 1024 + size_t(x);
            n += rect.Contains(x, y) == inside && a[i] != b[i];
        }
    return n;
}

// Each dialog over the clear day, whose frame animation steps as it is drawn:
// opened, and its top dialog with the part of it that moves on its own.
struct UnderDialogCase
{
    const char* name;
    std::function<FrameworkX::Widget*(MvMenu&)> open;
    // Where the top dialog itself moves once steady.
    std::function<FrameworkX::Rect(FrameworkX::Widget*)> moving;
};

TEST_F(Menu, UnderADialogTheMenuIsRedrawnEveryFewFramesAndShownFromACopy)
{
    PaintPictures(mHost);
    // Nothing in these dialogs moves on its own, so an empty rectangle makes the comparisons cover
    // the whole screen.
    const auto none = [](FrameworkX::Widget*) { return FrameworkX::Rect(); };
    const UnderDialogCase cases[] = {
        {"options",
         [](MvMenu& menu)
         {
             menu.ButtonClicked(MvMenu::kOptionsBoard);
             return menu.mChildren.back();
         },
         none},
        {"profiles",
         [](MvMenu& menu)
         {
             menu.ButtonClicked(MvMenu::kProfileBoard);
             return menu.mChildren.back();
         },
         none},
        // Over the options panel; its lines scroll within the text area.
        {"credits",
         [this](MvMenu& menu) -> FrameworkX::Widget*
         {
             menu.ButtonClicked(MvMenu::kOptionsBoard);
             auto* panel = dynamic_cast<VuOptionsWidget*>(menu.mChildren.back());
             // Waits up to 400 steps for the panel's backdrop to settle, then presses the second
             // button, which opens the credits over the panel.
             for (int i = 0; i < 400 && panel && !panel->BackdropSteady(); ++i)
                 Step();
             if (!panel)
                 return nullptr;
             panel->ButtonClicked(VuOptionsWidget::kSecondButton);
             return panel->mChildren.back();
         },
         [](FrameworkX::Widget* top)
         {
             auto* credits = dynamic_cast<VuCreditsWidget*>(top);
             // The credits scroll within their text area; without credits, the whole screen is
             // treated as moving.
             return credits ? credits->mTextArea : FrameworkX::Rect(0, 0, 1024, 768);
         }},
    };
    FrameworkX::MemoryImage screen;
    screen.Allocate(1024, 768);
    ASSERT_NE(screen.GetBits(), nullptr);
    FrameworkX::WidgetManager& wm = *mHost.mApp.mWidgetManager;
    // The manager renders into this image, so each frame's pixels can be read back.
    wm.mScreenImage = &screen;
    // With R = kRedrawFrames, the redraws come at frames 0, R, 2R and 3R, which makes four of the
    // 3R + 2 frames; all the others come from the copy.
    constexpr int kFrames = 3 * MvUnderDialog::kRedrawFrames + 2;

    for (const UnderDialogCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FrameworkX::Rect moving;
        const auto run = [&](bool live, std::vector<int>* ages)
        {
            // Both runs reseed the same way, so the copied and live menus animate identically
            // frame for frame.
            platform::SeedRand(7);
            FrameworkX::SeedRandom(7);
            mHost.SetCfg("MenuState", 0);
            mMenu = live ? new LiveMenu(&mHost) : new MvMenu(&mHost);
            mMenu->Resize(0, 0, 1024, 768);
            wm.AddChild(mMenu);
            Step();
            mMenu->Trigger();
            Step(MvMenu::kRevealUpdates);
            FrameworkX::Widget* top = c.open(*mMenu);
            auto* dialog = dynamic_cast<MvBackdropDialog*>(top);
            // Waits up to 800 steps for the backdrop to become steady; frames are taken only after
            // that.
            for (int i = 0; i < 800 && dialog && !dialog->BackdropSteady(); ++i)
                Step();
            EXPECT_TRUE(dialog && dialog->BackdropSteady());
            moving = c.moving(top);
            std::vector<Frame> frames;
            for (int i = 0; i < kFrames; ++i)
            {
                Step();
                // The test's sky is small: nothing of the frame before may show.
                std::fill(screen.GetBits(), screen.GetBits() + 1024 * 768, 0xFF102030u);
                screen.MarkBitsChanged();
                // The whole tree is invalidated, so every frame is rendered afresh and any reuse
                // comes from the menu's own copy.
                wm.InvalidateTree();
                wm.RenderDirty();
                if (dialog)
                    EXPECT_FALSE(dialog->mBackdropInCopy);
                const uint32_t* bits = screen.GetBits();
                frames.emplace_back(bits, bits + 1024 * 768);
                if (ages)
                    ages->push_back(mMenu->mUnder.mAge);
            }
            Close();
            return frames;
        };
        std::vector<int> ages;
        const std::vector<Frame> copied = run(false, &ages);
        const std::vector<Frame> live = run(true, nullptr);

        // The animation moves: a frame shown from an old copy would show.
        ASSERT_GT(DifferingIn(live[0], live[MvUnderDialog::kRedrawFrames], moving, false), 0);
        int reused = 0;
        for (int i = 0; i < kFrames; ++i)
        {
            SCOPED_TRACE("frame " + std::to_string(i));
            if (ages[size_t(i)] == 0)
            {
                // Redrawn: exactly the frame the whole tree draws.
                EXPECT_EQ(DifferingPixels(copied[size_t(i)], live[size_t(i)]), 0);
                continue;
            }
            // From the copy: no more off than the menu moved since it was
            // taken, and where the dialog stands still the frame then.
            ++reused;
            // The live frame from when the copy was taken.
            const Frame& then = live[size_t(i - ages[size_t(i)])];
            EXPECT_LE(DifferingIn(copied[size_t(i)], live[size_t(i)], moving, false),
                      DifferingIn(then, live[size_t(i)], moving, false));
            EXPECT_EQ(DifferingIn(copied[size_t(i)], then, moving, false), 0);
        }
        // See the count worked out for kFrames.
        EXPECT_EQ(reused, kFrames - 4); // redrawn on the first frame and every few after
    }
    wm.mScreenImage = nullptr;
}

// The rainy night's sky and garden come from a copy of the screen's surface
// after they were drawn once: the same pixels as drawing both, whatever lay
// beneath, and drawn again when the clip changes.
TEST_F(Menu, TheRainyNightsSkyAndGardenFromACopyAreThePixelsDrawingThemGives)
{
    PaintPictures(mHost);
    // A whole-screen sky under a garden of every opacity.
    for (const char* id : {"MV_IMG_MENU_BLACK_SKY_RAINY", "MV_IMG_MENU_MENU_BG_NIGHT"})
    {
        FrameworkX::MemoryImage& image = *mHost.mImages.at(id);
        image.Allocate(1024, 768);
        uint32_t* bits = image.GetBits();
        const bool garden = std::string(id).find("_BG_") != std::string::npos;
        for (int i = 0; i < 1024 * 768; ++i)
        {
            // The index times a large odd constant, shifted down 8, gives colours that vary from
            // pixel to pixel.
            const uint32_t rgb = uint32_t(i * 2654435761u) >> 8;
            const uint32_t alpha = garden ? (i / 1024 < 300 ? 0 : uint32_t(i * 7) & 0xFF) : 0xFF;
            bits[i] = alpha << 24 | rgb;
        }
        image.MarkBitsChanged();
    }
    MvMenuScene& scene = *Idle(3).mScene;
    // Variant 3's sky covers the screen, which is the case the copy serves.
    ASSERT_TRUE(scene.mSkyCovers);

    // Screens with surfaces, as the game's.
    xetest::TestDisplayHost displayHost(1024, 768);
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<FrameworkX::DDInterface> display;
    ASSERT_NO_FATAL_FAILURE(xetest::OpenTestDisplay("MenuGround", displayHost, window, display));
    // Images build their surfaces on the test display until Restore runs.
    FrameworkX::GetDefaultImageRegistryHost().SetNativeDisplay(*display);
    struct Restore
    {
        // Puts back the 8888 native format when the scope ends, even after a failed assertion.
        ~Restore()
        {
            FrameworkX::GetDefaultImageRegistryHost().SetNativeDisplay(
                FrameworkX::NativeDisplay::Format8888());
        }
    } restore;
    const std::vector<uint32_t> blank(1024 * 768, 0xFF102030u);
    FrameworkX::DDImage screen(display.get()), expected(display.get());
    for (FrameworkX::DDImage* image : {&screen, &expected})
    {
        image->SetBits(blank.data(), 1024, 768, true);
        ASSERT_TRUE(image->BuildSurface());
    }
    // Locks the surface and reads it row by row at its pitch; given a fill, each row is painted
    // first, which changes what lies beneath.
    const auto pixels = [](FrameworkX::DDImage& image, uint32_t* fill)
    {
        std::vector<uint32_t> out;
        EXPECT_TRUE(image.LockSurface());
        const platform::LockedSurface& l = image.mLockedDesc;
        EXPECT_EQ(l.mBits, 32);
        for (int y = 0; y < l.mHeight; ++y)
        {
            auto* row = reinterpret_cast<uint32_t*>(l.mPixels + size_t(y) * size_t(l.mPitch));
            if (fill)
                std::fill(row, row + l.mWidth, *fill);
            out.insert(out.end(), row, row + l.mWidth);
        }
        image.UnlockSurface();
        return out;
    };

    const FrameworkX::Rect whole(0, 0, 1024, 768);
    const FrameworkX::Rect part(100, 50, 600, 500);
    // Three whole-screen frames, two with a smaller clip, then whole-screen again, so each change
    // of clip has to draw afresh while repeated clips may use the copy.
    const FrameworkX::Rect clips[] = {whole, whole, whole, part, part, whole};
    uint32_t fill = 0xFF102030u;
    for (size_t frame = 0; frame < std::size(clips); ++frame)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        pixels(screen, &fill);
        pixels(expected, &fill);
        // A new underlay colour each frame, so a copy that kept the old underlay would show.
        fill = fill * 1664525u + 1013904223u;
        const FrameworkX::Rect& clip = clips[frame];
        FrameworkX::Graphics g(&screen);
        g.ClipRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight);
        scene.DrawSkyAndGround(&g);
        FrameworkX::Graphics e(&expected);
        e.ClipRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight);
        // The reference: the sky, then the garden, drawn directly under the same clip.
        e.DrawImage(scene.mSky, 0, 0);
        e.DrawImage(scene.mBackground, 0, 0);
        // After each draw the copy holds the screen for this clip.
        EXPECT_TRUE(scene.mGroundCopy.Holds(&screen, clip));
        ASSERT_TRUE(pixels(screen, nullptr) == pixels(expected, nullptr));
    }
    // Colourised, both are drawn as before.
    FrameworkX::Graphics g(&screen);
    // Colourised drawing leaves no copy of the whole screen.
    g.SetColorizeImages(true);
    scene.DrawSkyAndGround(&g);
    EXPECT_FALSE(scene.mGroundCopy.Holds(&screen, whole));
}
