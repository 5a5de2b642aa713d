// The stage map on a game of nine stages, opened directly, 1024 by 768. Its
// pictures are small stand-ins; the dialog button is 90 by 30 (three cels),
// the info box 200 by 60.

#include "over_level_fixture.h"

#include "screens/mv_map.h"
#include "widgets/xe_widget_button.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

// There are nine stages of one level each. Only stage 0's level carries "bg"/"door", and only the
// last stage has its first flag set.
std::vector<leveltest::StageSpec> NineStages()
{
    std::vector<leveltest::StageSpec> stages;
    for (int s = 0; s < 9; ++s)
        stages.push_back({s == 8, 0, {{s == 0 ? "bg" : "x", s == 0 ? "door" : "y"}}, {}});
    return stages;
}

// An undying glow with the given name and generation shape. Runes() reports the name of an
// object's first emitter, so each glow id below gets a name of its own.
XeParticleInitInfo Glow(const std::string& name, int shape)
{
    XeParticleInitInfo info;
    info.mName = name;
    info.mGenShape = shape;
    info.mR = 1;
    info.mUndying = true;
    info.mSpawnRate = 0.1f;
    info.mMinLife = info.mMaxLife = 5;
    info.mImage = "DOT";
    return info;
}

class Map : public screentest::OverLevel
{
protected:
    Map() : OverLevel(NineStages()) {}
    void SetUp() override
    {
        OverLevel::SetUp();
        AddPicture({"MV_IMG_MAP_STUDY_BG", "MV_IMG_MAP_STUDY_BG_2"}, 100, 100);
        AddPicture({"MV_IMG_MAP_CONTRAPTION_OVER"}, 60, 60);
        AddPicture({"MV_IMG_MAP_COIN1", "MV_IMG_MAP_COIN2", "MV_IMG_MAP_COIN3", "MV_IMG_MAP_COIN4",
                    "MV_IMG_MAP_COIN5", "MV_IMG_MAP_COIN6"},
                   20, 20);
        AddPicture({"MV_IMG_CMN_INFO_BOX"}, 200, 60);
        AddPicture({"MV_IMG_INTF_DIALOG_BUTTON"}, 90, 30, 3);
        AddPicture({"DOT"}, 4, 4);
        mServices.AddFont("MV_FONT_DLG_BUTTON", 20, 15);
        // There are four glows: the contraption's, a passed coin's ("n"), the current coin's ("g",
        // shape 3) and a coin still ahead ("r").
        mServices.mEmitters["MV_PSYS_MAP_CONTRAPTION_GLOW"] = {Glow("contraption", 0)};
        mServices.mEmitters["MV_PSYS_MAP_RUNE_GLOW"] = {Glow("n", 0)};
        mServices.mEmitters["MV_PSYS_MAP_RUNE_GLOW_GOLD"] = {Glow("g", 3)};
        mServices.mEmitters["MV_PSYS_MAP_RUNE_GLOW_RED"] = {Glow("r", 0)};
        mServices.mStrings = {{"MV_INTF_MENU", "Menu"},
                              {"MV_INTF_PLAY", "Play"},
                              {"MV_MAP_INFO_1", "The first stage is behind you."},
                              {"MV_MAP_INFO_2", "Onward."}};
    }
    // Sets the current stage in the profile, then builds a map sized to the whole 1024 by 768
    // screen; its objects appear only on the first Step.
    std::unique_ptr<MvMap> NewMap(int currentStage)
    {
        mHost.SetProfile("CurrentStage", currentStage);
        auto map = std::make_unique<MvMap>(&mHost);
        map->Resize(0, 0, 1024, 768);
        return map;
    }
    // Each step is one logic update followed by one movement step of 1.
    static void Step(MvMap& map, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            map.Update();
            map.UpdateF(1);
        }
    }
    // Per object after index 0: its glow ("-" for none), "*" for the
    // current one.
    static std::vector<std::string> Runes(MvMap& map)
    {
        std::vector<std::string> out;
        // The loop starts at 1 to skip the contraption at index 0; every later object is cast to
        // MvMapRune by reference, so an object of another type throws std::bad_cast.
        for (size_t i = 1; i < map.mObjects.size(); ++i)
        {
            auto& rune = dynamic_cast<MvMapRune&>(*map.mObjects[i]);
            std::string s = rune.mParticles.mEmitters.empty()
                                ? "-"
                                : rune.mParticles.mEmitters.front()->mInfo.mName;
            out.push_back(s + (rune.mCurrent ? "*" : ""));
        }
        return out;
    }
};

TEST_F(Map, TheStageChoosesTheGlowsAndTheTurningRune)
{
    struct Case
    {
        int currentStage;
        std::vector<std::string> runes; // cover rune, then the six coins
    };
    // Coins before the stage glow "n", the stage's own coin glows "g" and is current, and later
    // coins glow "r". At stage 0 the cover rune is current and every coin is ahead. Stage 3 is the
    // third coin, object 4. Stage 9 shows as stage 0, and -1 shows as stage 7 does: every coin
    // passed and none current.
    const Case cases[] = {
        {0, {"-*", "r", "r", "r", "r", "r", "r"}},
        {3, {"-", "n", "n", "g*", "r", "r", "r"}},
        {6, {"-", "n", "n", "n", "n", "n", "g*"}},
        // Past the table the stage wraps, and a negative one wraps too.
        {9, {"-*", "r", "r", "r", "r", "r", "r"}},
        {-1, {"-", "n", "n", "n", "n", "n", "n"}},
        // Stages past the seventh have no rune of their own.
        {7, {"-", "n", "n", "n", "n", "n", "n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.currentStage);
        auto map = NewMap(c.currentStage);
        EXPECT_TRUE(map->mObjects.empty());
        // The first step builds eight objects: the contraption and seven runes.
        Step(*map);
        EXPECT_EQ(map->mState, MvMap::kWaitTrigger);
        ASSERT_EQ(map->mObjects.size(), 8u);
        EXPECT_EQ(Runes(*map), c.runes);
    }

    // The gold glow (of shape 3) sits on its coin's centre, the others at
    // the corner; the contraption's glow at its offset.
    auto map = NewMap(3);
    Step(*map);
    auto at = [&](size_t i)
    {
        const XeVector2d p = map->mObjects[i]->mParticles.mEmitters.front()->mInfo.mPos;
        return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
    };
    EXPECT_EQ(at(0), "409,352");
    EXPECT_EQ(at(3), "605,245");
    EXPECT_EQ(at(4), "622,337");
    EXPECT_EQ(at(5), "546,373");
}

TEST_F(Map, RunesFollowTheContraptionTenUpdatesApartAndTheInfoBoxOpens)
{
    struct Case
    {
        int currentStage;
        const char* text;
    };
    // Stage 10 shows the same text as stage 1, and stages 0 and 2 share the other text.
    const Case cases[] = {{1, "The first stage is behind you."},
                          {10, "The first stage is behind you."},
                          {0, "Onward."},
                          {2, "Onward."}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.currentStage);
        auto map = NewMap(c.currentStage);
        Step(*map);
        // Nothing moves before the trigger.
        Step(*map, 50);
        EXPECT_EQ(map->mState, MvMap::kWaitTrigger);
        EXPECT_EQ(map->mObjects[0]->mState, MvMapObject::kHidden);

        // Trigger starts the contraption, which is still appearing 30 steps later.
        map->Trigger();
        Step(*map, 30);
        EXPECT_EQ(map->mState, MvMap::kContraption);
        EXPECT_EQ(map->mObjects[0]->mState, MvMapObject::kAppearing);
        int updates = 0;
        // The loop runs until the runes begin, capped at 100 updates so that a stuck contraption
        // fails the assert instead of looping forever.
        while (map->mState == MvMap::kContraption && updates < 100)
        {
            Step(*map);
            ++updates;
        }
        ASSERT_EQ(map->mState, MvMap::kRunes);
        EXPECT_TRUE(map->mObjects[0]->IsShown());

        // Index 0 is the contraption and stays -1. Object i first leaves kHidden on update 10 * i,
        // so object 7 appears on update 70, after which the map is idle and the info box is
        // opening.
        std::vector<int> appeared(8, -1);
        for (int u = 1; u <= 70; ++u)
        {
            Step(*map);
            for (size_t i = 1; i < 8; ++i)
                if (appeared[i] < 0 && map->mObjects[i]->mState != MvMapObject::kHidden)
                    appeared[i] = u;
        }
        EXPECT_EQ(appeared, (std::vector<int>{-1, 10, 20, 30, 40, 50, 60, 70}));
        EXPECT_EQ(map->mState, MvMap::kIdle);
        EXPECT_EQ(map->mInfo.mState, MvMapInfoBox::kOpening);
        EXPECT_EQ(map->mInfo.mText, c.text);
        // Centred across, 30 from the top.
        EXPECT_EQ(map->mInfo.mMover.GetPos().y, 30.0f);
        Step(*map, 10);
        EXPECT_EQ(int(map->mObjects[1]->mAlpha.GetVal()), 190);
        EXPECT_EQ(int(map->mObjects[2]->mAlpha.GetVal()), 250);
    }
}

TEST_F(Map, TheInfoBoxClosesOnlyOnceOpenAndTheButtonsEndTheScreen)
{
    auto map = NewMap(0);
    Step(*map);
    // The buttons, labelled, near the bottom corners.
    ASSERT_EQ(map->mMapButtons.size(), 2u);
    // The left button sits 80 from the left edge and the right one at 854 = 1024 - 80 - 90; both
    // sit at 698 = 768 - 40 - 30, which is 40 above the bottom.
    EXPECT_EQ(map->mMapButtons[0]->GetBounds(), FrameworkX::Rect(80, 698, 90, 30));
    EXPECT_EQ(map->mMapButtons[1]->GetBounds(), FrameworkX::Rect(854, 698, 90, 30));
    EXPECT_EQ(map->mMapButtons[0]->mLabel, "Menu");
    EXPECT_EQ(map->mMapButtons[1]->mLabel, "Play");
    EXPECT_TRUE(map->HasChild(map->mMapButtons[0]));

    map->Trigger();
    while (map->mState != MvMap::kIdle)
        Step(*map);
    // The first update after the map goes idle plays the info box's sound.
    mServices.mSounds.clear();
    Step(*map);
    EXPECT_EQ(mServices.Sfx(), std::vector<std::string>{"MvSFX_gen_CloseLook"});
    int updates = 0;
    // Clicks are ignored while the box opens: 19 + 5 = 24 updates pass before it is open, and no
    // click in them may start the closing.
    while (map->mInfo.mState != MvMapInfoBox::kOpen)
    {
        map->MouseDown(500, 400, 1);
        EXPECT_NE(map->mInfo.mState, MvMapInfoBox::kClosing);
        Step(*map);
        ++updates;
    }
    EXPECT_EQ(updates, 19 + 5);
    // Once the box is open, a click closes it and plays the second sound.
    map->MouseDown(500, 400, 1);
    EXPECT_EQ(map->mInfo.mState, MvMapInfoBox::kClosing);
    EXPECT_EQ(mServices.Sfx().size(), 2u);
    // The box closes over 20 updates, sparkles for one more, then is done.
    Step(*map, 20);
    EXPECT_EQ(map->mInfo.mState, MvMapInfoBox::kSparkling);
    Step(*map);
    EXPECT_EQ(map->mInfo.mState, MvMapInfoBox::kDone);

    struct Case
    {
        int id;
        bool backToMenu;
        const char* sound;
        int switchToMap;
    };
    // Menu goes back to the menu and leaves SwitchToMap at 1; Play clears it to 0 and plays the
    // teleport sound.
    const Case cases[] = {{MvMap::kMenuButtonId, true, "MvSFX_ButtonClicked", 1},
                          {MvMap::kPlayButtonId, false, "MvSFX_PlayerTeleports", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sound);
        auto screen = NewMap(0);
        // SwitchToMap is set to 1 first so that Play's clearing of it shows.
        mHost.SetProfile("SwitchToMap", 1);
        Step(*screen);
        mServices.mSounds.clear();
        EXPECT_FALSE(screen->IsFinished());
        // A click on the first update, with no Trigger, ends the screen at once and disables both
        // buttons.
        screen->ButtonClicked(c.id);
        EXPECT_TRUE(screen->IsFinished());
        EXPECT_EQ(screen->mBackToMenu, c.backToMenu);
        EXPECT_TRUE(screen->mMapButtons[0]->mDisabled);
        EXPECT_TRUE(screen->mMapButtons[1]->mDisabled);
        EXPECT_EQ(mServices.Sfx(), std::vector<std::string>{c.sound});
        EXPECT_EQ(mHost.ProfileInt("SwitchToMap"), c.switchToMap);
    }
}

TEST_F(Map, DrawsTheTurningRuneTwiceTheSecondTimeAdded)
{
    auto map = NewMap(0);
    Step(*map);
    // The map is run through the whole reveal so that the current rune, the cover rune at stage 0,
    // is shown.
    map->Trigger();
    while (map->mState != MvMap::kIdle)
        Step(*map);
    xetest::RecordingImage target(1024, 768);
    FrameworkX::Graphics g(&target);
    map->mObjects[1]->Draw(&g);
    std::vector<int> modes;
    // Only the calls that drew the contraption-over picture count: first a normal draw, then an
    // additive one over it.
    for (const auto& call : target.mCalls)
        if (call.mSource == mResources.mImages["MV_IMG_MAP_CONTRAPTION_OVER"])
            modes.push_back(call.mMode);
    EXPECT_EQ(modes,
              (std::vector<int>{FrameworkX::DRAWMODE_NORMAL, FrameworkX::DRAWMODE_ADDITIVE}));
    // A coin that is not the current one is drawn once, at its corner.
    target.mCalls.clear();
    map->mObjects[2]->Draw(&g);
    ASSERT_FALSE(target.mCalls.empty());
    EXPECT_EQ(target.mCalls.back().mText, "Blit 531,210 src 0,0,20,20");
}

TEST_F(Map, MissingEmittersThrow)
{
    // Stage 0's coins all glow red, so the first update, which builds them, looks up the erased
    // emitter and throws.
    mServices.mEmitters.erase("MV_PSYS_MAP_RUNE_GLOW_RED");
    auto map = NewMap(0);
    try
    {
        Step(*map);
        ADD_FAILURE() << "built";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "MvMenuObject::SetupParticleSystem(): Could not find emitter Id "
                               "MV_PSYS_MAP_RUNE_GLOW_RED");
    }
}

} // namespace
