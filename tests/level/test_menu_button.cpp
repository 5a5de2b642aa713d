// The level's menu button and the in-game menu it opens, on a level of
// level_fixture.h inside the application's widget tree. The button's picture
// has three cels of 130 by 80 (normal, hover, down), its font is 18 high with
// every character 10 wide, and its label is "Menu"; the host's menu is a
// plain widget it counts.

#include "box_services_fixture.h"
#include "level_fixture.h"

#include "../support/xe_recording_image.h"

#include "graphics/xe_graphics.h"
#include "level/mv_info_overlay.h"
#include "level/mv_play_menu_btn.h"
#include "level/xe_level_key_cover.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using FrameworkX::Color;
using leveltest::LevelHostFixture;
using leveltest::LevelRun;
using State = XeLevelPlayData::State;

// Screen points: inside the polygon, on the picture's transparent corners,
// and beside its slanted left edge (inside the rectangle, outside the face).
constexpr int kInX = 60, kInY = 688 + 45;
constexpr int kCornerX = 5, kCornerY = 688 + 5;
constexpr int kEdgeX = 25, kEdgeY = 688 + 35;
constexpr int kAwayX = 400, kAwayY = 300;

// The label's draws as "<text>@<x>,<y> <r>,<g>,<b>/<alpha>".
class ColourFont : public boxtest::FakeFont
{
public:
    explicit ColourFont(std::vector<std::string>& out) : FakeFont(18, 14, Unused()), mOut(&out) {}
    void DrawString(FrameworkX::Graphics* g, int x, int y, const std::string& text,
                    const Color& color, const FrameworkX::Rect&) override
    {
        mOut->push_back(text + "@" + std::to_string(x + int(g->mTranslateX)) + "," +
                        std::to_string(y + int(g->mTranslateY)) + " " +
                        std::to_string(color.mRed) + "," + std::to_string(color.mGreen) + "," +
                        std::to_string(color.mBlue) + "/" + std::to_string(color.mAlpha));
    }
    Font* Clone() override { return new ColourFont(*mOut); }

private:
    static std::vector<boxtest::TextCall>& Unused()
    {
        static std::vector<boxtest::TextCall> calls;
        return calls;
    }
    std::vector<std::string>* mOut;
};

// Selected before the level is built, so the level finds the button's
// picture; let go after it is gone.
struct MenuServices : boxtest::FakeBoxServices
{
    MenuServices() : mFont(mLabels)
    {
        AddImage("MV_IMG_INTF_GAME_SCR_BUTTON", 130, 80, 3);
        // The info overlay's pictures.
        AddImage("MV_IMG_CMN_InfoOverlay", 1024, 768);
        AddImage("MV_IMG_CMN_InfoOverlayTextStrip", 800, 100);
        AddImage("MV_IMG_CMN_InfoOverlayMorvessa", 64, 64, 23);
        mStrings["MV_INTF_MENU"] = "Menu";
        SelectBoxServices(this);
    }
    ~MenuServices() override { SelectBoxServices(nullptr); }
    FrameworkX::Font* BoxFont(const std::string& id) override
    {
        return id == "MV_FONT_DLG_BUTTON" ? &mFont : nullptr;
    }

    std::vector<std::string> mLabels;
    ColourFont mFont;
};

class MenuButton : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (Manager().HasChild(&Level()))
            Manager().RemoveChild(&Level());
    }

    XeLevelPlayData& Level() { return mRun.mLevel; }
    MvPlayMenuBtn& Button() { return *Level().mMenuBtn; }
    FrameworkX::WidgetManager& Manager() { return *mHost.mApp.mWidgetManager; }
    // Triggered, in the tree and under the mouse's focus.
    void Play()
    {
        mRun.Start();
        Manager().AddChild(&Level());
        Manager().mHasFocus = true;
        Manager().MouseMove(kAwayX, kAwayY);
    }
    // The menu the host made last, still a child of the level.
    FrameworkX::Widget* OpenMenu()
    {
        return mHost.mMenus.empty() || !Level().HasChild(mHost.mMenus.back())
                   ? nullptr
                   : mHost.mMenus.back();
    }
    // What the panel does when it closes.
    void CloseMenu()
    {
        FrameworkX::Widget* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        Level().RemoveChild(menu);
        delete menu;
        Level().UnpauseLevel();
    }
    // The button drawn alone: its blits and its label.
    std::vector<std::string> Drawn()
    {
        xetest::RecordingImage target(1024, 768);
        FrameworkX::Graphics g(&target);
        mServices.mLabels.clear();
        Button().Draw(&g);
        std::vector<std::string> out;
        for (const auto& call : target.mCalls)
            out.push_back(call.mText + " a" + std::to_string(call.mColor.mAlpha));
        out.insert(out.end(), mServices.mLabels.begin(), mServices.mLabels.end());
        return out;
    }

    // An info overlay with an empty text (its prompt comes when its opening
    // ends) laid over the level the way its script opener lays it.
    MvInfoOverlayWidget* OpenOverlay()
    {
        auto* o = new MvInfoOverlayWidget(
            &mHost, &Level(), "MV_IMG_CMN_InfoOverlay", "MV_IMG_CMN_InfoOverlayTextStrip",
            "MV_IMG_CMN_InfoOverlayMorvessa", "MV_FONT_LINE_INFO_TEXT", XeVector2d(0, 560),
            XeVector2d(50, 20), "NO_TEXT", "", "Seen");
        o->Resize(0, 0, 1024, 768);
        o->Start();
        Level().AddChild(o);
        return o;
    }
    // Updates of the whole tree, each with its frame.
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            Manager().RunUpdatePass();
            Manager().RunUpdatePassF(1.0f);
        }
    }
    void Press(int key)
    {
        Manager().KeyDown(key);
        Manager().KeyUp(key);
    }

    MenuServices mServices;
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
};

TEST_F(MenuButton, BuiltInTheCornerAndDisabledUntilTheTrigger)
{
    ASSERT_NE(Level().mMenuBtn, nullptr);
    MvPlayMenuBtn& b = Button();
    EXPECT_TRUE(Level().HasChild(&b));
    EXPECT_EQ(b.GetBounds(), FrameworkX::Rect(0, 688, 130, 80));
    EXPECT_EQ(b.mId, XeLevelPlayData::XE_LPDCW_MENUBUTTON_ID);
    EXPECT_EQ(b.mListener, static_cast<FrameworkX::ButtonListener*>(&Level()));
    EXPECT_EQ(b.mLabel, "Menu");
    EXPECT_EQ(b.GetColorAt(0), Color(246, 221, 167, 255));
    EXPECT_EQ(b.GetColorAt(1), Color(246, 206, 133, 255));
    EXPECT_EQ(b.mPoly.size(), 9u);
    EXPECT_TRUE(b.mDisabled);
    Play();
    EXPECT_FALSE(b.mDisabled);

    // Services without the picture: no button, and its calls do nothing.
    mServices.mImages.clear();
    XeLevelPlayData bare(&mHost);
    EXPECT_EQ(bare.mMenuBtn, nullptr);
    bare.SetMenuButtonVisibility(true);
    bare.FadeInMenuButton(10);
    bare.KeyDown(platform::VK_ESCAPE);
    EXPECT_TRUE(mHost.mMenus.empty());
}

TEST_F(MenuButton, OnlyAPressAndReleaseInsideThePolygonOpensTheMenu)
{
    struct Case
    {
        const char* name;
        int downX, downY;
        int upX, upY; // dragged there before the release
        bool opens;
    } cases[] = {
        {"inside", kInX, kInY, kInX, kInY, true},
        {"a transparent corner", kCornerX, kCornerY, kCornerX, kCornerY, false},
        {"beside the slanted edge", kEdgeX, kEdgeY, kEdgeX, kEdgeY, false},
        {"pressed inside, released away", kInX, kInY, kAwayX, kAwayY, false},
        {"pressed inside, released on a corner", kInX, kInY, kCornerX, kCornerY, false},
    };
    Play();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mServices.mSounds.clear();
        Manager().MouseMove(c.downX, c.downY);
        EXPECT_EQ(Button().mMouseInside, c.downX == kInX);
        Manager().MouseDown(c.downX, c.downY, 1);
        if (c.upX != c.downX || c.upY != c.downY)
            Manager().MouseMotion(c.upX, c.upY);
        Manager().MouseUp(c.upX, c.upY, 1);
        // The corners take the click all the same: nothing below is clicked.
        for (const std::string& call : mHost.TakeCalls())
            EXPECT_EQ(call.find(":OnClick"), std::string::npos) << call;

        if (!c.opens)
        {
            EXPECT_EQ(OpenMenu(), nullptr);
            EXPECT_EQ(Level().mState, State::kStatePlay);
            EXPECT_TRUE(mServices.Sfx().empty());
            Manager().MouseMove(kAwayX, kAwayY);
            continue;
        }
        EXPECT_EQ(mServices.Sfx(), std::vector<std::string>{"MvSFX_ButtonClicked"});
        ASSERT_NE(OpenMenu(), nullptr);
        EXPECT_EQ(Level().mState, State::kStatePaused);
        CloseMenu();
        Manager().MouseMove(kAwayX, kAwayY);
    }
    EXPECT_EQ(mHost.mMenus.size(), 1u);
}

TEST_F(MenuButton, DrawsTheLookOfThePolygonNotTheRectangle)
{
    struct Case
    {
        const char* name;
        int x, y;
        bool press;
        int dragX, dragY; // 0: no drag
        std::vector<std::string> drawn;
    } cases[] = {
        {"away", kAwayX, kAwayY, false, 0, 0,
         {"Blit 0,0 src 0,0,130,80 a255", "Menu@45,54 246,221,167/255"}},
        {"on a corner", kCornerX, kCornerY, false, 0, 0,
         {"Blit 0,0 src 0,0,130,80 a255", "Menu@45,54 246,221,167/255"}},
        {"inside", kInX, kInY, false, 0, 0,
         {"Blit 0,0 src 0,80,130,80 a255", "Menu@45,54 246,206,133/255"}},
        {"pressed inside", kInX, kInY, true, 0, 0,
         {"Blit 0,0 src 0,160,130,80 a255", "Menu@46,55 246,206,133/255"}},
        // Still pressed, the hover look stays; the label is no longer lit.
        {"pressed, then on a corner", kInX, kInY, true, kCornerX, kCornerY,
         {"Blit 0,0 src 0,80,130,80 a255", "Menu@45,54 246,221,167/255"}},
    };
    Play();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Manager().MouseMove(c.x, c.y);
        if (c.press)
            Manager().MouseDown(c.x, c.y, 1);
        if (c.dragX)
            Manager().MouseMotion(c.dragX, c.dragY);
        EXPECT_EQ(Drawn(), c.drawn);
        if (c.press)
        {
            Manager().MouseMotion(kAwayX, kAwayY);
            Manager().MouseUp(kAwayX, kAwayY, 1);
        }
        Manager().MouseMove(kAwayX, kAwayY);
    }
    EXPECT_TRUE(mHost.mMenus.empty());
}

TEST_F(MenuButton, EscapeOpensTheMenuOverThePausedLevelAndReturnsTheHeldItem)
{
    Play();
    Level().AddKeyObject("inv_key", 500, 500);
    MorvessaObject* key = Level().FindObjectByName("inv_key");
    const double music = mHost.mApp.GetMusicLevel();

    struct Case
    {
        const char* name;
        const char* how; // "escape" or "click"
    } cases[] = {{"Escape", "escape"}, {"the button", "click"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Level().MouseTheObject(key);
        mHost.TakeCalls();
        if (std::string(c.how) == "escape")
            Level().KeyDown(platform::VK_ESCAPE);
        else
        {
            Manager().MouseMove(kInX, kInY);
            Manager().MouseDown(kInX, kInY, 1);
            Manager().MouseUp(kInX, kInY, 1);
        }
        FrameworkX::Widget* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(mHost.mMenuLevel, &Level());
        EXPECT_EQ(menu->GetBounds(), FrameworkX::Rect(0, 0, 1024, 768));
        EXPECT_EQ(Level().mState, State::kStatePaused);
        EXPECT_EQ(Level().mPrevState, State::kStatePlay);
        EXPECT_FALSE(Level().mLpStats.mDrawPause);
        EXPECT_EQ(mHost.mApp.GetMusicLevel(), music);
        EXPECT_TRUE(Button().mDisabled);
        EXPECT_FALSE(Level().IsMoused());
        EXPECT_EQ(mHost.TakeCalls(), std::vector<std::string>{"inv_key:OnUnMoused"});

        // Neither opens a second menu over the first, and the pause keys do
        // not resume play under it.
        Level().KeyDown(platform::VK_ESCAPE);
        Level().ButtonClicked(XeLevelPlayData::XE_LPDCW_MENUBUTTON_ID);
        Level().KeyDown(platform::VK_SPACE);
        Level().KeyDown(platform::VK_PAUSE);
        EXPECT_EQ(Level().mState, State::kStatePaused);
        EXPECT_EQ(OpenMenu(), menu);

        CloseMenu();
        EXPECT_EQ(Level().mState, State::kStatePlay);
        EXPECT_FALSE(Button().mDisabled);
        Manager().MouseMove(kAwayX, kAwayY);
    }
    EXPECT_EQ(mHost.mMenus.size(), 2u);

    // A panel that cannot be built is logged; the level plays on.
    mHost.mMenuFails = true;
    Level().KeyDown(platform::VK_ESCAPE);
    EXPECT_EQ(Level().mState, State::kStatePlay);
    EXPECT_FALSE(Button().mDisabled);
    EXPECT_NE(mHost.LogText().find("XeLevelPlayData :: OpenInGameMenu(): Image resource not found: "
                                   "MV_IMG_INTF_DIALOG_BOX"),
              std::string::npos);
    mHost.mMenuFails = false;

    // A button made invisible by a script is disabled: Escape does nothing.
    Level().SetMenuButtonVisibility(false);
    Level().KeyDown(platform::VK_ESCAPE);
    EXPECT_EQ(Level().mState, State::kStatePlay);
    EXPECT_EQ(mHost.mMenus.size(), 2u);
}

TEST_F(MenuButton, EnabledOnlyWhileTheLevelPlays)
{
    Play();
    MvPlayMenuBtn& b = Button();
    Level().PauseLevel(true);
    EXPECT_TRUE(b.mDisabled);
    Level().KeyDown(platform::VK_ESCAPE);
    EXPECT_TRUE(mHost.mMenus.empty());
    Level().UnpauseLevel();
    EXPECT_FALSE(b.mDisabled);

    // Completion disables it through the level change; the tunnel's end
    // enables it, and a pause taken in the tunnel does not.
    Level().SetNextLevel(1);
    Level().LevelComplete(false, 1);
    mRun.Update();
    EXPECT_EQ(Level().mState, State::kStateLevelDone);
    EXPECT_TRUE(b.mDisabled);
    mRun.Update(3);
    ASSERT_EQ(Level().mState, State::kStateTunnel);
    Level().KeyDown(platform::VK_SPACE);
    Level().KeyDown(platform::VK_SPACE);
    EXPECT_EQ(Level().mState, State::kStateTunnel);
    EXPECT_TRUE(b.mDisabled);
    mRun.Update(XeLevelPlayData::kTunnelUpdates);
    EXPECT_EQ(Level().mState, State::kStatePlay);
    EXPECT_FALSE(b.mDisabled);

    // A script may show the button before the trigger, but a menu opened
    // then would be lost to the trigger and leave the level waiting.
    XeLevelPlayData waiting(&mHost);
    waiting.Update();
    ASSERT_EQ(waiting.mState, State::kStateWaitTrigger);
    waiting.SetMenuButtonVisibility(true);
    EXPECT_FALSE(waiting.mMenuBtn->mDisabled);
    waiting.KeyDown(platform::VK_ESCAPE);
    waiting.ButtonClicked(XeLevelPlayData::XE_LPDCW_MENUBUTTON_ID);
    EXPECT_EQ(waiting.mState, State::kStateWaitTrigger);
    EXPECT_TRUE(mHost.mMenus.empty());
}

// The Hall opens its intro overlay as it loads, before the trigger: the
// trigger leaves the overlay the keyboard and the faded button, so Space and
// Escape neither pause the level nor open its menu under it, and Return at
// the prompt closes it; then the keys and the button are the level's again.
TEST_F(MenuButton, AnOverlayOpenedAsTheLevelLoadsKeepsTheKeysAndTheFadedButton)
{
    Manager().AddChild(&Level());
    Manager().mHasFocus = true;
    mRun.Update();
    ASSERT_EQ(Level().mState, State::kStateWaitTrigger);
    MvInfoOverlayWidget* o = OpenOverlay();
    ASSERT_EQ(Manager().mFocusWidget, o);
    // As the coordinator does when its fade ends.
    Manager().SetFocusWidget(&Level());
    Level().Trigger();
    EXPECT_EQ(Manager().mFocusWidget, o);
    EXPECT_TRUE(Button().mDisabled);

    mHost.mApp.SetMusicLevel(0.8);
    for (int key : {platform::VK_SPACE, platform::VK_ESCAPE, platform::VK_PAUSE})
    {
        Press(key);
        // Nor through the level itself, were a key to reach it.
        Level().KeyDown(key);
    }
    EXPECT_EQ(Level().mState, State::kStatePlay);
    EXPECT_TRUE(mHost.mMenus.empty());
    EXPECT_DOUBLE_EQ(mHost.mApp.GetMusicLevel(), 0.8);
    EXPECT_EQ(o->mState, MvInfoOverlayWidget::kOpening) << "the keys skip nothing";

    Tick(MvInfoOverlayWidget::kOpenUpdates);
    ASSERT_EQ(o->mState, MvInfoOverlayWidget::kWaiting);
    Press(platform::VK_RETURN);
    EXPECT_EQ(o->mState, MvInfoOverlayWidget::kClosing);
    EXPECT_TRUE(Level().mCsData.GetBool("Seen"));
    Tick(MvInfoOverlayWidget::kCloseUpdates);
    EXPECT_FALSE(Level().HasChild(o));
    EXPECT_EQ(Manager().mFocusWidget, &Level());
    EXPECT_FALSE(Button().mDisabled);
    mHost.mApp.ProcessDeferredDeletes();
    Press(platform::VK_ESCAPE);
    EXPECT_NE(OpenMenu(), nullptr);
    CloseMenu();
}

// What fades the button out (a script hiding it, an overlay opened in a
// level change) outlasts the level's own enabling: an unpause, the trigger
// and the tunnel's end, which also leaves the overlay the keyboard.
TEST_F(MenuButton, AHiddenButtonStaysOutThroughTheLevelsOwnEnabling)
{
    Play();
    Manager().mHasFocus = true;
    Manager().SetFocusWidget(&Level());
    MvPlayMenuBtn& b = Button();
    Level().SetMenuButtonVisibility(false);
    Press(platform::VK_SPACE);
    ASSERT_EQ(Level().mState, State::kStatePaused);
    Press(platform::VK_SPACE);
    ASSERT_EQ(Level().mState, State::kStatePlay);
    EXPECT_TRUE(b.mDisabled);
    Level().SetMenuButtonVisibility(true);
    EXPECT_FALSE(b.mDisabled);

    // Hidden as a level loads: faded out at once though not yet enabled, and
    // kept so by the trigger.
    XeLevelPlayData loading(&mHost);
    loading.Update();
    loading.SetMenuButtonVisibility(false);
    EXPECT_FLOAT_EQ(loading.mMenuBtn->mAlpha.GetTargetVal(), 0.0f);
    loading.Trigger();
    EXPECT_TRUE(loading.mMenuBtn->mDisabled);

    // An overlay opened as the next level loads, under the tunnel.
    Level().SetNextLevel(1);
    Level().LevelComplete(false, 1);
    mRun.Update(3);
    ASSERT_EQ(Level().mState, State::kStateTunnelStart);
    MvInfoOverlayWidget* o = OpenOverlay();
    mRun.Update(1 + XeLevelPlayData::kTunnelUpdates);
    ASSERT_EQ(Level().mState, State::kStatePlay);
    EXPECT_EQ(Manager().mFocusWidget, o);
    EXPECT_TRUE(b.mDisabled);
    Level().RemoveChild(o);
    delete o;
}

TEST_F(MenuButton, VisibilityAskedTwiceFadesOnce)
{
    Play();
    MvPlayMenuBtn& b = Button();
    auto steps = [&](int n) {
        for (int i = 0; i < n; ++i)
            b.Update();
    };
    Level().SetMenuButtonVisibility(false);
    EXPECT_TRUE(b.mDisabled);
    steps(50);
    EXPECT_NEAR(b.mAlpha.GetVal(), 0.5f, 1e-3);
    Level().SetMenuButtonVisibility(false);
    steps(50);
    EXPECT_NEAR(b.mAlpha.GetVal(), 0.0f, 1e-3);
    EXPECT_TRUE(Drawn().empty());

    Level().SetMenuButtonVisibility(true);
    EXPECT_FALSE(b.mDisabled);
    steps(50);
    Level().SetMenuButtonVisibility(true);
    steps(50);
    EXPECT_NEAR(b.mAlpha.GetVal(), 1.0f, 1e-3);
}

} // namespace

namespace
{

// A puzzle's stand-in: open over the level until told otherwise.
struct CoveringWidget : FrameworkX::Widget, XeLevelKeyCover
{
    bool CoversLevelKeys() const override { return mOpen; }
    bool mOpen = true;
};

} // namespace

TEST_F(MenuButton, APuzzleOpenOverTheLevelHoldsThePauseAndMenuKeys)
{
    Play();
    CoveringWidget puzzle;
    Level().AddChild(&puzzle);
    for (int key : {platform::VK_ESCAPE, platform::VK_SPACE, platform::VK_PAUSE})
        Level().KeyDown(key);
    EXPECT_EQ(Level().mState, State::kStatePlay);
    EXPECT_TRUE(mHost.mMenus.empty());
    // Closing, it lets them through again.
    puzzle.mOpen = false;
    Level().KeyDown(platform::VK_SPACE);
    EXPECT_EQ(Level().mState, State::kStatePaused);
    Level().KeyDown(platform::VK_SPACE);
    Level().RemoveChild(&puzzle);
}

// A panel closing with the keyboard on one of its controls (a typed
// answer's edit box) leaves the keys to the level, or to the cover still
// open under it; Escape and Space then act again.
TEST_F(MenuButton, APanelThatGoesWithTheKeyboardGivesItBack)
{
    Play();
    // Opens a panel over the level with the keyboard on its box, closes it.
    auto openAndClose = [&] {
        CoveringWidget puzzle;
        FrameworkX::Widget box;
        puzzle.AddChild(&box);
        Level().AddChild(&puzzle);
        Manager().SetFocusWidget(&box);
        puzzle.mOpen = false;
        Level().RemoveChild(&puzzle);
        puzzle.RemoveChild(&box);
    };
    openAndClose();
    EXPECT_EQ(Manager().mFocusWidget, &Level());
    Press(platform::VK_ESCAPE);
    EXPECT_NE(OpenMenu(), nullptr);
    CloseMenu();
    Press(platform::VK_SPACE);
    EXPECT_EQ(Level().mState, State::kStatePaused);
    Press(platform::VK_SPACE);

    // Over an overlay still open, the overlay has the keys back.
    MvInfoOverlayWidget* overlay = OpenOverlay();
    openAndClose();
    EXPECT_EQ(Manager().mFocusWidget, overlay);
    Level().RemoveChild(overlay);
    delete overlay;
    EXPECT_EQ(Manager().mFocusWidget, &Level());
}

// The door at (10, 0) lies under the menu; a script may unpause the level
// while the menu is still open.
TEST_F(MenuButton, TheOpenMenuHoldsTheHoverThoughTheLevelIsUnpaused)
{
    Play();
    Level().KeyDown(platform::VK_ESCAPE);
    ASSERT_NE(OpenMenu(), nullptr);
    Level().UnpauseLevel();
    ASSERT_EQ(Level().mState, State::kStatePlay);
    Level().mLpStats.mMouseOldX = 18;
    Level().mLpStats.mMouseOldY = 2;
    int poly = -1;
    EXPECT_EQ(Level().FindObjectUnderMouse(poly, true), -1);
    CloseMenu();
    EXPECT_GE(Level().FindObjectUnderMouse(poly, true), 0);
}

// The journal's id: a button that a script or the game gives the level as
// its listener. The level asks its host for the journal; a journal that
// cannot be made is logged and play goes on.
TEST_F(MenuButton, IdOneOpensTheJournalThroughTheHostAndReturnsTheHeldItem)
{
    Play();
    Level().AddKeyObject("inv_key", 500, 500);
    Level().MouseTheObject(Level().FindObjectByName("inv_key"));
    mHost.TakeCalls();
    mServices.mSounds.clear();

    Level().ButtonClicked(XeLevelPlayData::kJournalButtonId);
    EXPECT_EQ(mHost.mJournalLevels, std::vector<XeLevelPlayData*>{&Level()});
    EXPECT_EQ(mServices.Sfx(), std::vector<std::string>{"MvSFX_ButtonClicked"});
    EXPECT_FALSE(Level().IsMoused());
    EXPECT_EQ(mHost.TakeCalls(), std::vector<std::string>{"inv_key:OnUnMoused"});
    // Not the menu: the level keeps playing under the journal.
    EXPECT_TRUE(mHost.mMenus.empty());
    EXPECT_EQ(Level().mState, State::kStatePlay);

    mHost.mJournalFails = true;
    Level().ButtonClicked(XeLevelPlayData::kJournalButtonId);
    EXPECT_EQ(Level().mState, State::kStatePlay);
    EXPECT_NE(mHost.LogText().find("XeLevelPlayData :: OpenJournal(): Image resource not found: "
                                   "MV_IMG_CMN_JOURNAL"),
              std::string::npos);

    // Other ids are not the level's.
    mServices.mSounds.clear();
    Level().ButtonClicked(2);
    EXPECT_TRUE(mServices.Sfx().empty());
    EXPECT_EQ(mHost.mJournalLevels.size(), 1u);
}
