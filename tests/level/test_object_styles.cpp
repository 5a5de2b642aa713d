// The game object's drawing styles, as the blits and texts they produce.
// The object stands at (100, 50); its scene picture S is 40 x 30 in 2 x 2
// cels of 20 x 15, its close-up B 200 x 100 in 2 x 2 cels.

#include "game_object_fixture.h"

#include <functional>

using namespace leveltest;

namespace
{

using Calls = std::vector<std::string>;

// Each test builds an object with Styled, changes what its case needs, and compares the calls
// Drawn records, written as image:cel@x,y/alpha, against the expected list.
class ObjectStylesTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        // S has a 2 x 2 grid, so its cels run 0 to 3; cel numbers past 3 show how each style
        // limits or keeps them.
        mHost.AddImage("S", 40, 30, 2, 2);
        mHost.AddImage("B", 200, 100, 2, 2);
        mHost.AddImage("ICON", 30, 10);
        // The stack case names this font through StackTextFont, so its count text is recorded
        // here.
        mHost.mFonts["NUMBERS"] = std::make_unique<RecordingFont>();
        // OnDraw sets the global drawnWith to "true" when it is handed a graphics object; the
        // script-drawing test reads it back after each draw.
        Run("T = {} function T.OnUpdate(o) end "
            "function T.OnDraw(o, g) drawnWith = tostring(g ~= nil) end");
    }

    // Every case starts from here: the big picture B sits at (300, 200), and mFrmPos (250, 150) is
    // where the close button and zoom box blits land.
    std::unique_ptr<MvGameObject> Styled(const std::string& style)
    {
        auto o = MakeObject(100, 50);
        o->mDrawer = style;
        o->mSmallImage = "S";
        o->mBigImage = "B";
        o->mBigPos = XeVector2d(300, 200);
        o->mFrmPos = XeVector2d(250, 150);
        return o;
    }
    // A fresh recording image per call, so the list holds only this draw's calls.
    static Calls Drawn(MvGameObject& o)
    {
        RecordingImage dest;
        FrameworkX::Graphics g(&dest);
        o.Draw(&g);
        return dest.mCalls;
    }
    // A fade at alpha 100 that is still running.
    static void Fading(MvGameObject& o, int oldCell)
    {
        o.mCsData.SetVal("FadingToNext", true);
        o.mCsData.SetVal("OldCell", oldCell);
        // The fade cases expect the new cel at 100 from this alpha; the old cel's alpha depends on
        // the style.
        o.mAlpha.SetupChange(100, 255, 50, XE_ANCM_LINEAR);
    }
};

} // namespace

// Each case gets its own object from Styled, an optional setup, and its expected calls; the case
// name is printed on a mismatch.
TEST_F(ObjectStylesTest, EveryStyleDrawsWhatItsOptionsSay)
{
    struct Case
    {
        const char* name;
        const char* style;
        std::function<void(MvGameObject&)> setup;
        Calls expected;
    };
    // Cel 0 of the close button at mFrmPos, at full alpha, is what the unmatched style names below
    // draw.
    const std::string cb = "MV_IMG_CMN_ZOOM_BOX_CLOSE:0@250,150/255";
    const Case cases[] = {
        {"plain cel", "DrawSimpleBg", [](MvGameObject& o) { o.mCurCell = 2; }, {"S:2@100,50/255"}},
        {"multi", "DrawSimpleMulti", nullptr, {"S:0@100,50/255"}},
        // A name in another case is no style: only the close button shows.
        {"letter case", "drawSimpleBg", [](MvGameObject& o) { o.mCb.InstantAppear(5); }, {cb}},
        {"unknown name", "NoSuchStyle", [](MvGameObject& o) { o.mCb.InstantAppear(5); }, {cb}},
        {"styles hide the button",
         "DrawSimpleBg",
         [](MvGameObject& o) { o.mCb.InstantAppear(5); },
         {"S:0@100,50/255"}},
        {"particles only", "DrawSimpleParticles", nullptr, {}},
        {"spawner in state 2",
         "DrawSimpleSpawner",
         [](MvGameObject& o)
         {
             // An alpha of 77.9 shows as 77 in state 2; the state 1 case below draws at 255 with
             // no alpha set.
             o.mState = 2;
             o.mAlpha.SetValues(77.9f, 77.9f);
         },
         {"S:0@100,50/77"}},
        {"spawner in state 1",
         "DrawSimpleSpawner",
         [](MvGameObject& o) { o.mState = 1; },
         {"S:0@100,50/255"}},
        // The close-up limits its cel to the grid; an old cel is not.
        {"zoomable cel past the grid",
         "DrawSimpleZoomable",
         [](MvGameObject& o) { o.mCurCell = 7; },
         {"S:3@100,50/255"}},
        {"zoomable fade",
         "DrawSimpleZoomable",
         [](MvGameObject& o)
         {
             // The old cel 0 is drawn under the new cel 1: 205 below, 100 above.
             o.mCurCell = 1;
             Fading(o, 0);
         },
         {"S:0@100,50/205", "S:1@100,50/100"}},
        {"zoomable fade from outside the grid",
         "DrawSimpleZoomable",
         [](MvGameObject& o)
         {
             o.mCurCell = 1;
             // Old cel 9 lies outside the 2 x 2 grid; with DontFadePrevious also set, only the new
             // cel at 100 is expected.
             Fading(o, 9);
             o.mCsData.SetVal("DontFadePrevious", true);
         },
         {"S:1@100,50/100"}},
        {"close-up",
         "DrawSimpleZoomable",
         [](MvGameObject& o)
         {
             // mCurImg 1 shows the close-up: cel 5 is drawn as 3 in both S and B, and the alpha
             // 99.5 draws B, the zoom box and the button at 100 while S stays at 255.
             o.mCurImg = 1;
             o.mCurCell = 5;
             o.mAlpha.SetValues(99.5f, 99.5f);
             o.mCsData.SetVal("ShowBox", true);
             o.mCb.InstantAppear(5);
         },
         // A shown button draws in the close-up's colour: it fades with it.
         {"S:3@100,50/255", "B:3@300,200/100", "MV_IMG_CMN_ZOOM_BOX:0@250,150/100",
          "MV_IMG_CMN_ZOOM_BOX_CLOSE:0@250,150/100"}},
        {"close-up fade",
         "DrawSimpleZoomable",
         [](MvGameObject& o)
         {
             // No close button is expected here, since mCb is never shown; the big picture fades
             // from cel 0 at 205 to cel 1 at 100.
             o.mCurImg = 1;
             o.mCurCell = 1;
             Fading(o, 0);
             o.mCsData.SetVal("ShowBox", true);
         },
         {"S:1@100,50/255", "B:0@300,200/205", "B:1@300,200/100",
          "MV_IMG_CMN_ZOOM_BOX:0@250,150/255"}},
        {"fade",
         "DrawFadeMulti",
         [](MvGameObject& o)
         {
             // The old cel is drawn at 155, which is 255 minus the new cel's 100.
             o.mCurCell = 1;
             Fading(o, 0);
         },
         {"S:0@100,50/155", "S:1@100,50/100"}},
        {"front fade",
         "DrawFrontFadeMulti",
         [](MvGameObject& o)
         {
             // Unlike DrawFadeMulti, the old cel stays at 255 and only the new cel fades in over
             // it.
             o.mCurCell = 1;
             Fading(o, 0);
         },
         {"S:0@100,50/255", "S:1@100,50/100"}},
        {"no fade", "DrawFadeMulti", [](MvGameObject& o) { o.mCurCell = 3; }, {"S:3@100,50/255"}},
        {"item",
         "DrawSimpleKey",
         [](MvGameObject& o) { o.mCsData.SetVal("StackCount", 1); },
         {"S:0@100,50/255"}},
        // 12 is 12 wide: 2 inside the corner, then centred in a width of -1.
        {"stack",
         "DrawSimpleKey",
         [](MvGameObject& o)
         {
             // The count text follows the picture at the same alpha.
             o.mCsData.SetVal("StackCount", 12);
             o.mCsData.SetVal("StackTextFont", std::string("NUMBERS"));
         },
         {"S:0@100,50/255", "text '12'@100,59/255"}},
        {"stack moving to its slot",
         "DrawSimpleKey",
         [](MvGameObject& o)
         {
             // While it moves to its slot, the count of 12 is not drawn, and the picture takes the
             // object's alpha of 40.
             o.mCsData.SetVal("StackCount", 12);
             o.mCsData.SetVal("MovingToSlot", true);
             o.mAlpha.SetValues(40, 40);
         },
         {"S:0@100,50/40"}},
        {"item fading",
         "DrawSimpleKey",
         [](MvGameObject& o)
         {
             // Same as the zoomable fade with DontFadePrevious, but the old cel 0 still draws at
             // 255 under the new cel.
             o.mCurCell = 1;
             Fading(o, 0);
             o.mCsData.SetVal("DontFadePrevious", true);
         },
         {"S:0@100,50/255", "S:1@100,50/100"}},
        {"glow",
         "DrawGlowImages",
         [](MvGameObject& o) { o.mAlpha.SetValues(60, 60); },
         {"S:0@100,50/255+", "S:0@100,50/60+"}},
        {"separate images",
         "DrawSeparateImages",
         [](MvGameObject& o)
         {
             // The image name is the prefix plus the cel number: "I" and cel 1 give I1, drawn at
             // its own cel 0.
             o.mCsData.SetVal("ImagePrefix", std::string("I"));
             o.mCurCell = 1;
         },
         {"I1:0@100,50/255"}},
        {"separate images without a delay",
         "DrawSeparateImages",
         [](MvGameObject& o)
         {
             // I1 is added with no frame delay, so cycling two cels at update 3 leaves cel 1, and
             // I1 is still drawn.
             o.mCsData.SetVal("ImagePrefix", std::string("I"));
             o.mCsData.SetVal("CycleImages", true);
             o.mCsData.SetVal("NumCyclingCells", 2);
             o.mCurCell = 1;
             o.mUpdateCount = 3;
         },
         {"I1:0@100,50/255"}},
        {"next stage, mouse away",
         "DrawGotoNextStage",
         [](MvGameObject& o)
         {
             // ICON is 30 x 10, so (105, 52) is 100 + 20 - 15 and 50 + 7 - 5: the icon is centred
             // on the text position.
             o.mCsData.SetVal("NextStageIcon", std::string("ICON"));
             o.mCsData.SetVal("NSTextPosX", 20);
             o.mCsData.SetVal("NSTextPosY", 7);
         },
         {"S:0@100,50/255", "ICON:0@105,52/50"}},
    };
    // Added here rather than in SetUp; only the separate-image cases use it.
    mHost.AddImage("I1", 8, 8);
    for (const Case& c : cases)
    {
        auto o = Styled(c.style);
        if (c.setup)
            c.setup(*o);
        // The case name tags a failure, since every case runs in this one test.
        EXPECT_EQ(Drawn(*o), c.expected) << c.name;
    }
}

// For each style, a two-step fade still runs after one draw; two moves of 1 take the alpha to its
// end, and the next draw clears FadingToNext.
TEST_F(ObjectStylesTest, FadesEndWhenTheAlphaStopsAndBigAndSmallTrade)
{
    for (const char* style : {"DrawFadeMulti", "DrawSimpleZoomable", "DrawCyclingCells"})
    {
        auto o = Styled(style);
        o->mCsData.SetVal("OldImage", std::string("B"));
        // OldImage is set to B so each style has an image to fade from.
        o->StartFadeRects(2);
        Drawn(*o);
        EXPECT_TRUE(o->mCsData.GetBool("FadingToNext")) << style;
        o->Move(1);
        o->Move(1);
        Drawn(*o);
        EXPECT_FALSE(o->mCsData.GetBool("FadingToNext")) << style;
    }

    // A close-up of the scene picture's grid, so the cels read alike.
    mHost.AddImage("S2", 40, 30, 2, 2);
    // S2 shares S's grid, so cel 3 is the same in both pictures and only the alphas differ.
    auto o = Styled("DrawFadeBigSmall");
    o->mBigImage = "S2";
    o->mCurCell = 3;
    o->StartFadeRects(4);
    o->Move(1);
    // After one of four steps the big picture is at 63, a quarter of 255 rounded down from 63.75.
    EXPECT_EQ(Drawn(*o), (Calls{"S:3@100,50/255", "S2:3@100,50/63"}));
    o->Move(1);
    o->Move(1);
    o->Move(1);
    // After the fourth step both draw at 255, and the draw swaps the two image names.
    EXPECT_EQ(Drawn(*o), (Calls{"S:3@100,50/255", "S2:3@100,50/255"}));
    EXPECT_EQ(o->mSmallImage, "S2");
    EXPECT_EQ(o->mBigImage, "S");
    EXPECT_FALSE(o->mCsData.GetBool("FadingToNext"));
    // A second fade goes back.
    o->StartFadeRects(1);
    o->Move(1);
    Drawn(*o);
    EXPECT_EQ(o->mSmallImage, "S");
}

// With AppearStart 2 and DisappearEnd 5, states 0 and 1 and states 5 and 6 draw nothing.
TEST_F(ObjectStylesTest, AppearAndDisappearFollowTheState)
{
    auto o = Styled("DrawFadeAppearDisappear");
    o->mCsData.SetVal("AppearStart", 2);
    o->mCsData.SetVal("DisappearEnd", 5);
    o->mAlpha.SetValues(90, 90);
    // State 2 draws at the object's alpha of 90, while states 3 and 4 draw at 255.
    const Calls expected[] = {{}, {}, {"S:0@100,50/90"}, {"S:0@100,50/255"}, {"S:0@100,50/255"},
                              {}, {}};
    for (int state = 0; state < 7; ++state)
    {
        o->mState = state;
        EXPECT_EQ(Drawn(*o), expected[state]) << state;
    }
    // With DisappearStart at 4, state 4 also takes the object's alpha of 90.
    o->mCsData.SetVal("DisappearStart", 4);
    o->mState = 4;
    EXPECT_EQ(Drawn(*o), (Calls{"S:0@100,50/90"}));
}

TEST_F(ObjectStylesTest, CelCyclesRunOnceOrTurnBack)
{
    // Four cels of five updates each.
    mHost.AddImage("C", 80, 20, 4, 1, 5);
    // Runs the given number of updates, recording the cel after each as a digit, and logs
    // mUpdateCount whenever CycleFlag is raised, clearing it so each raise is counted once.
    auto cycle = [&](bool autoReverse, int updates, std::vector<int>& flags)
    {
        auto o = Styled("DrawCyclingCells");
        o->mSmallImage = "C";
        o->mCsData.SetVal("CycleImages", true);
        o->mCsData.SetVal(autoReverse ? "AutoReverse" : "OneCycle", true);
        std::string cels;
        for (int u = 0; u < updates; ++u)
        {
            o->Update();
            Drawn(*o);
            cels += char('0' + o->mCurCell);
            if (o->mCsData.GetBool("CycleFlag"))
            {
                flags.push_back(o->mUpdateCount);
                o->mCsData.SetVal("CycleFlag", false);
            }
        }
        return std::make_pair(cels, o->mCsData.GetBool("CycleImages"));
    };

    std::vector<int> flags;
    auto once = cycle(false, 25, flags);
    // Cel 0 shows four times, not five, because the first update already counts; the run stops on
    // the last cel and CycleImages goes false.
    EXPECT_EQ(once.first, "0000111112222233333333333");
    EXPECT_FALSE(once.second);
    EXPECT_EQ(flags, std::vector<int>{20});

    flags.clear();
    auto back = cycle(true, 45, flags);
    // With AutoReverse the cels run back down from 3 to 0 and start again; the flag rises at
    // updates 20 and 40, and cycling stays on.
    EXPECT_EQ(back.first, "000011111222223333333333222221111100000000001");
    EXPECT_TRUE(back.second);
    EXPECT_EQ(flags, (std::vector<int>{20, 40}));

    // A cycle length given in the custom data; none without time.
    auto o = Styled("DrawCyclingCells");
    o->mCsData.SetVal("CycleImages", true);
    o->mCsData.SetVal("NumCyclingCells", 2);
    o->mUpdateCount = 7;
    Drawn(*o);
    EXPECT_EQ(o->mCurCell, 0); // S has no frame delay
    o->mSmallImage = "C";
    Drawn(*o);
    // C has a delay of 5, so at update 7 in a two-cel cycle the cel is 1.
    EXPECT_EQ(o->mCurCell, 1);
}

TEST_F(ObjectStylesTest, HeldItemsShowNoCountAndScriptsDrawTheirOwn)
{
    auto o = Styled("DrawSimpleKey");
    o->mCsData.SetVal("StackCount", 12);
    o->mCsData.SetVal("StackTextFont", std::string("NUMBERS"));
    // While the mouse holds this object, the count of 12 is not drawn.
    mHost.mMouse.mMousedObj = o.get();
    EXPECT_EQ(Drawn(*o), (Calls{"S:0@100,50/255"}));

    // The script draws; the close button and the particles follow.
    auto lua = Styled("DrawInLua");
    lua->mCb.InstantAppear(1);
    // The mouse is 10 right of and 1 below the close button's corner at mFrmPos; the button is
    // drawn with cel 1.
    mHost.mMouse.mMouseOldX = 260;
    mHost.mMouse.mMouseOldY = 151;
    EXPECT_EQ(Drawn(*lua), (Calls{"MV_IMG_CMN_ZOOM_BOX_CLOSE:1@250,150/255"}));
    EXPECT_EQ(Text("drawnWith"), "true");
    // Even with the style cleared, the script's OnDraw still runs and sets drawnWith again.
    lua->mDrawer.clear();
    Run("drawnWith = nil");
    Drawn(*lua);
    EXPECT_EQ(Text("drawnWith"), "true");

    // The next-stage icon lights up over a polygon.
    auto next = Styled("DrawGotoNextStage");
    next->mCsData.SetVal("NextStageIcon", std::string("ICON"));
    // With the mouse at (105, 55) over this square, the icon draws at (85, 45), which is centred
    // on (100, 50) because no text position is set, and at 180 instead of 50.
    next->mScrHspots = {Square(0, 0, 10)};
    mHost.mMouse.mMouseOldX = 105;
    mHost.mMouse.mMouseOldY = 55;
    EXPECT_EQ(Drawn(*next), (Calls{"S:0@100,50/255", "ICON:0@85,45/180"}));
}
