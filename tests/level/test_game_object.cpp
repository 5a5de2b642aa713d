// The game object: its steps, script calls and their results, hit tests,
// the sparkle of discovered objects, emitter placement and the level's copies.

#include "game_object_fixture.h"

#include "app/core/xe_profiler.h"
#include "gamedata/xe_data_manager.h"
#include "resources/xe_resource_manager.h"

#include <tinyxml.h>

using namespace leveltest;

namespace
{

XeParticleInitInfo Emitter(int shape, float rate, std::vector<XeVector2d> points = {})
{
    XeParticleInitInfo info;
    info.mGenShape = shape;
    info.mSpawnRate = rate;
    info.mUndying = true;
    info.mMaxLife = info.mMinLife = 10;
    info.mPts = std::move(points);
    return info;
}

} // namespace

TEST_F(GameObjectTest, UpdatesCallTheScriptOnEvenCountsAndDoneObjectsAreInert)
{
    Run("n = 0 T = {} function T.OnUpdate(o) n = n + 1 end "
        "function T.NormalSize(o) end");
    auto o = MakeObject();
    o->Update();
    EXPECT_EQ(o->mUpdateCount, 1);
    EXPECT_EQ(Number("n"), 0);
    o->Update();
    EXPECT_EQ(Number("n"), 1);
    o->Update();
    o->Update();
    EXPECT_EQ(Number("n"), 2);

    // Done: no count, no move, no drawing, and the close button waits.
    o->mCb.StartAppearing(5, 5);
    o->mMover.SetupMove(XeVector2d(100, 0), XE_AMM_LINEAR, 10);
    o->mIsDone = true;
    o->mDrawer = "DrawSimpleBg";
    o->mSmallImage = "S";
    mHost.AddImage("S", 10, 10);
    RecordingImage dest;
    FrameworkX::Graphics g(&dest);
    o->Update();
    o->Move(1);
    o->Draw(&g);
    EXPECT_EQ(o->mUpdateCount, 4);
    EXPECT_EQ(o->GetPosition().x, 0);
    EXPECT_EQ(o->mCb.mTimer, 5);
    EXPECT_TRUE(dest.Drawn().empty());
}

// Every handler gets the object as one value, its own, which the state
// keeps while the object lives (a new value each call was garbage a hundred
// times a second) and lets go when it goes.
TEST_F(GameObjectTest, HandlersGetTheObjectAsOneValueKeptWhileItLives)
{
    Run("seen = {} T = {} "
        "function T.OnUpdate(o) seen[#seen + 1] = o end "
        "function T.OnDraw(o, g) seen[#seen + 1] = o end "
        "function T.OnClick(o) seen[#seen + 1] = o return true end");
    auto a = MakeObject();
    auto b = MakeObject();
    b->mName = "other";
    RecordingImage dest;
    FrameworkX::Graphics g(&dest);
    a->CallScriptFunction("OnUpdate");
    a->Draw(&g);
    a->OnClick(0, 0, 0, nullptr);
    b->CallScriptFunction("OnUpdate");
    Run("same = (rawequal(seen[1], seen[2]) and rawequal(seen[1], seen[3])) and 1 or 0 "
        "other = rawequal(seen[1], seen[4]) and 0 or 1 "
        "names = seen[1].mName .. ',' .. seen[4].mName "
        "kept = setmetatable({seen[1], seen[4]}, {__mode = 'v'}) seen = {} collectgarbage() "
        "alive = (kept[1] ~= nil and kept[2] ~= nil) and 1 or 0");
    EXPECT_EQ(Number("same"), 1) << "the same value at every call";
    EXPECT_EQ(Number("other"), 1) << "each object its own";
    EXPECT_EQ(Text("names"), "obj,other");
    EXPECT_EQ(Number("alive"), 1) << "kept while the objects live";

    a.reset();
    Run("collectgarbage() gone = (kept[1] == nil and kept[2] ~= nil) and 1 or 0");
    EXPECT_EQ(Number("gone"), 1) << "let go with its object only";
    b->CallScriptFunction("OnUpdate");
    Run("same = rawequal(kept[2], seen[1]) and 1 or 0");
    EXPECT_EQ(Number("same"), 1);
}

TEST_F(GameObjectTest, ScriptResultsAreConvertedOrFailAsCasts)
{
    Run("T = {} "
        "function T.OnClick(o, heldName, held, poly, x, y) "
        "  got = heldName .. '|' .. tostring(held == nil) .. '|' .. poly .. '|' .. x .. '|' .. y "
        "  return answer end "
        "function T.GetCursorInfo(o, poly, heldName) return { [0] = true, [1] = 13 + poly } end "
        "function T.GetParticleSystemInfo(o, poly, heldName) "
        "  return { [0] = false, [1] = 'PS_' .. heldName } end");
    auto o = MakeObject(100, 50);
    o->mScrHspots = {Square(0, 0, 10, false), Square(0, 0, 20)};
    MvGameObject held(kNoGobj, nullptr);
    held.mName = "key";

    Run("answer = true");
    EXPECT_TRUE(o->OnClick(7, 8, 1, &held));
    EXPECT_EQ(Text("got"), "key|false|1|7|8");
    Run("answer = false");
    EXPECT_FALSE(o->OnClick(7, 8, 1, nullptr));
    EXPECT_EQ(Text("got"), "|true|1|7|8");
    // Nothing, or a number, is no boolean.
    Run("answer = nil");
    EXPECT_THROW(o->OnClick(1, 2, 0, nullptr), luabind::cast_failed);
    Run("answer = 1");
    EXPECT_THROW(o->OnClick(1, 2, 0, nullptr), luabind::cast_failed);

    // Only the object under the mouse answers the cursor question.
    XeVector2d origin;
    MvClickPoly poly;
    int cursor = -1;
    mHost.mMouse.mMouseOldX = 105;
    mHost.mMouse.mMouseOldY = 55;
    EXPECT_FALSE(o->GetCursorInfo(origin, poly, cursor));
    mHost.mMouse.mMouseOverObject = o.get();
    mHost.mMouse.mMousedObj = &held;
    ASSERT_TRUE(o->GetCursorInfo(origin, poly, cursor));
    EXPECT_EQ(cursor, 14);
    EXPECT_EQ(origin.x, 100);
    EXPECT_EQ(poly.mPoly.size(), 4u);
    std::string id;
    EXPECT_FALSE(o->GetParticleSystemInfo(origin, poly, id));
    EXPECT_EQ(id, "PS_key");
    // A mouse on no polygon asks nothing.
    mHost.mMouse.mMouseOldX = 125;
    EXPECT_FALSE(o->GetCursorInfo(origin, poly, cursor));
}

TEST_F(GameObjectTest, HandlersAreFoundThroughMetatablesAndMissingOnesAreScriptErrors)
{
    Run("Base = {} function Base.OnInit(o) inited = o.mName end "
        "T = setmetatable({}, { __index = Base })");
    auto o = MakeObject();
    o->OnInit();
    EXPECT_EQ(Text("inited"), "obj");
    EXPECT_THROW(o->OnLevelLoad(), luabind::error);
    lua_settop(mLua.mLuaState, 0);
    auto lost = MakeObject(0, 0, "NoSuchTable");
    EXPECT_THROW(lost->OnInit(), luabind::error);
    lua_settop(mLua.mLuaState, 0);
}

TEST_F(GameObjectTest, PolygonsAtAPointInTheSceneAndInTheCloseUp)
{
    Run("T = {} function T.NormalSize(o) end");
    mHost.AddImage("S", 40, 30);
    mHost.AddImage("B", 500, 200); // wider than the zoom box: the box widens
    auto o = MakeObject(100, 100);
    o->mSmallImage = "S";
    o->mBigImage = "B";
    o->mScrHspots = {Square(0, 0, 100)};
    o->mFrmPos = XeVector2d(10, 20);
    o->mBigPos = XeVector2d(50, 60);
    o->mZoomHspots = {Square(0, 0, 50, false), Square(0, 0, 50)};
    o->mCb.SetPos(XeVector2d(380, 0));
    o->mCb.InstantAppear(30);

    struct Case
    {
        int curImg, x, y;
        bool testClose;
        int expected;
        bool inBox;
    } cases[] = {
        {0, 139, 129, false, 0, false},  // last pixel of the small image
        {0, 140, 110, false, -1, false}, // its right edge
        {0, 110, 130, false, -1, false}, // its bottom edge
        {0, 99, 110, false, -1, false},  // left of the object
        {1, 60, 70, false, 1, true},     // the first active zoom polygon
        {1, 300, 200, false, -1, true},  // in the box, on no polygon
        {1, 9, 70, false, -1, false},    // left of the box
        {1, 510, 70, false, -1, false},  // right of the widened box
        {1, 10, 20, false, -1, false},   // the corner, just outside the circle
        {1, 395, 25, true, -1, true},    // the close button
    };
    for (const Case& c : cases)
    {
        o->mCurImg = c.curImg;
        bool inBox = !c.inBox;
        EXPECT_EQ(o->GetPolyAt(c.x, c.y, c.testClose, &inBox), c.expected) << c.x << "," << c.y;
        EXPECT_EQ(inBox, c.inBox) << c.x << "," << c.y;
    }
    // The hit pressed the button; a pressed button takes no second click.
    EXPECT_EQ(o->mCb.mState, MvObjCloseBtn::STATE_PRESSED);
    bool inBox = false;
    EXPECT_EQ(o->GetPolyAt(60, 70, true, &inBox), 1);

    // A small image that is not loaded is the resource manager's error once
    // the point lies on a polygon; off them the object is simply missed.
    o->mCurImg = 0;
    o->mSmallImage = "NOT_LOADED";
    o->mScrHspots = {Square(0, 0, 10)};
    EXPECT_EQ(o->GetPolyAt(150, 150, false, &inBox), -1);
    EXPECT_THROW(o->GetPolyAt(105, 105, false, &inBox), FrameworkX::ResourceManagerException);
}

TEST_F(GameObjectTest, DiscoveredObjectsSparkleOnlyInTheScene)
{
    Run("T = {}");
    mHost.mEmitters["MV_PSYS_UNDYING_SPARKLE"] = {Emitter(MvGameObject::kShapeArea, 5)};
    mHost.mEmitters["GLOW"] = {Emitter(MvGameObject::kShapePoints, 1)};
    auto o = MakeObject(200, 100);
    o->mScrHspots = {Square(0, 0, 10, false), Square(0, 0, 20, false), Square(5, 5, 30, false)};
    o->mDiscovered = true;

    // No active polygon and no default polygon: nothing starts.
    o->Move(1);
    EXPECT_TRUE(o->mPsys.mEmitters.empty());

    // The default polygon counts even while inactive.
    o->mCsData.SetVal("DefaultParticleSystemPoly", 2);
    o->Move(1);
    ASSERT_EQ(o->mPsys.mEmitters.size(), 1u);
    EXPECT_EQ(o->mPsysId, "MV_PSYS_UNDYING_SPARKLE");
    EXPECT_EQ(Flat(o->mPsys.mEmitters[0]->mInfo.mPts), Flat(o->mScrHspots[2].mPoly));
    EXPECT_EQ(o->mPsys.mEmitters[0]->mInfo.mPos.x, 200);
    EXPECT_TRUE(o->mPsys.mEmitters[0]->mEmitting);

    // Opened in its close-up, the sparkle stops on the next step.
    o->mCurImg = 1;
    o->Move(1);
    EXPECT_TRUE(o->mPsys.mEmitters[0]->mStopped);
    // Closed again, it starts afresh once the old particles have died out.
    o->mCurImg = 0;
    int moves = 0;
    while (moves < 50 && !o->mPsys.mEmitters.empty() && o->mPsys.mEmitters[0]->mStopped)
    {
        o->Move(1);
        ++moves;
    }
    ASSERT_EQ(o->mPsys.mEmitters.size(), 1u);
    EXPECT_TRUE(o->mPsys.mEmitters[0]->mEmitting);
    EXPECT_GT(moves, 5); // the stopped particles lived their ten ticks first

    // The data tables' own system, and a default polygon past the list: the
    // emitter waits at the object's position.
    auto other = MakeObject(300, 100);
    other->mDiscovered = true;
    other->mCsData.SetVal("DefaultParticleSystem", std::string("GLOW"));
    other->mCsData.SetVal("DefaultParticleSystemPoly", 5);
    other->Move(1);
    ASSERT_EQ(other->mPsys.mEmitters.size(), 1u);
    EXPECT_EQ(other->mPsysId, "GLOW");
    EXPECT_EQ(other->mPsys.mEmitters[0]->mInfo.mPos.x, 300);
    EXPECT_TRUE(other->mPsys.mEmitters[0]->mInfo.mPts.empty());

    // An undiscovered object's system stops unless the script keeps it.
    auto plain = MakeObject();
    plain->SetupParticleSystem("GLOW");
    plain->StartParticleEmission();
    plain->mCsData.SetVal("DontAutoStopParticleSystem", true);
    plain->Move(1);
    EXPECT_FALSE(plain->mPsys.mEmitters[0]->mStopped);
    plain->mCsData.SetVal("DontAutoStopParticleSystem", false);
    plain->Move(1);
    EXPECT_TRUE(plain->mPsys.mEmitters[0]->mStopped);
}

TEST_F(GameObjectTest, EmittersArePlacedOnConsecutivePolygons)
{
    const std::vector<XeVector2d> unit = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mHost.mEmitters["AREA3"] = {Emitter(MvGameObject::kShapeArea, 1, unit),
                                Emitter(MvGameObject::kShapeArea, 1, unit),
                                Emitter(MvGameObject::kShapeArea, 1, unit)};
    auto o = MakeObject(10, 20);
    o->mScrHspots = {Square(0, 0, 2), Square(0, 0, 4)};
    o->SetupParticleSystem("AREA3");
    o->StartParticleEmission(0);
    const auto& e = o->mPsys.mEmitters;
    EXPECT_EQ(Flat(e[0]->mInfo.mPts), Flat(o->mScrHspots[0].mPoly));
    EXPECT_EQ(Flat(e[1]->mInfo.mPts), Flat(o->mScrHspots[1].mPoly));
    EXPECT_EQ(Flat(e[2]->mInfo.mPts), Flat(o->mScrHspots[1].mPoly));
    // Area 1 to 4 and 16: the rate follows the area.
    EXPECT_FLOAT_EQ(e[0]->mInfo.mSpawnRate, 4);
    EXPECT_FLOAT_EQ(e[1]->mInfo.mSpawnRate, 16);
    EXPECT_EQ(e[1]->mInfo.mRect.mWidth, 4);
    EXPECT_EQ(e[0]->mInfo.mPos.x, 10);

    struct Case
    {
        int shape;
        float rate;
        std::vector<XeVector2d> oldPts, newPts;
        float expected;
    } cases[] = {
        {MvGameObject::kShapeArea, 8, unit, {{0, 0}, {0.1f, 0}, {0.1f, 0.1f}, {0, 0.1f}}, 4},
        {MvGameObject::kShapeArea, 0.5f, unit, {{0, 0}, {0.1f, 0}, {0.1f, 0.1f}}, 0.02f},
        {MvGameObject::kShapePerimeter, 1, unit, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 2},
        // Polygons that cannot be measured leave the rate alone.
        {MvGameObject::kShapeArea, 3, {{0, 0}, {1, 0}}, {{0, 0}, {2, 0}, {2, 2}}, 3},
        {MvGameObject::kShapeArea, 3, {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {2, 0}, {2, 2}}, 3},
        {MvGameObject::kShapeArea, 3, unit, {{0, 0}, {2, 0}}, 3},
        {MvGameObject::kShapePerimeter, 3, {{0, 0}}, {{0, 0}, {2, 0}}, 3},
    };
    for (const Case& c : cases)
    {
        XeParticleEmitter emitter(Emitter(c.shape, c.rate, c.oldPts));
        auto obj = MakeObject();
        MvClickPoly poly;
        poly.mPoly = c.newPts;
        obj->mScrHspots = {poly};
        EXPECT_EQ(obj->PlaceEmitterOnPoly(emitter, 0), 0);
        EXPECT_FLOAT_EQ(emitter.mInfo.mSpawnRate, c.expected) << c.shape << " " << c.rate;
        EXPECT_TRUE(std::isfinite(emitter.mInfo.mSpawnRate));
    }

    // No polygons at all: the emitter sits at the anchor, its points kept.
    XeParticleEmitter lone(Emitter(MvGameObject::kShapePoints, 1, unit));
    auto bare = MakeObject(7, 8);
    EXPECT_EQ(bare->PlaceEmitterOnPoly(lone, 3), 3);
    EXPECT_EQ(lone.mInfo.mPos.x, 7);
    EXPECT_EQ(Flat(lone.mInfo.mPts), Flat(unit));
    bare->mPsysRelative = true;
    bare->PlaceEmitterOnPoly(lone, -1);
    EXPECT_EQ(lone.mInfo.mPos.x, 0);
}

TEST_F(GameObjectTest, ParticleSystemIdsColoursAndMoves)
{
    mHost.mEmitters["ONE"] = {Emitter(MvGameObject::kShapePoint, 1)};
    auto o = MakeObject(10, 10);
    o->SetupParticleSystem("ONE");
    try
    {
        o->SetupParticleSystem("NONE");
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(
            e.what(),
            "MvGameObject::SetupParticleSystem(): Could not find emitter info for Id NONE");
    }
    EXPECT_EQ(o->mPsysId, "ONE");
    ASSERT_EQ(o->mPsys.mEmitters.size(), 1u);

    o->SetEmitterColors(1, Color(1, 2, 3), Color(4, 5, 6), Color(7, 8, 9));
    EXPECT_EQ(o->mPsys.mEmitters[0]->mInfo.mStartColor[0], 255);
    o->SetEmitterColors(0, Color(1, 2, 3, 4), Color(4, 5, 6), Color(7, 8, 9));
    EXPECT_EQ(o->mPsys.mEmitters[0]->mInfo.mStartColor, (XeParticleInitInfo::ColorF{1, 2, 3, 4}));
    EXPECT_EQ(o->mPsys.mEmitters[0]->mInfo.mEndColor[2], 9);

    // Moves shift the system, except the relative two-number ones.
    o->StartParticleEmission();
    EXPECT_EQ(o->mPsys.mEmitters[0]->mInfo.mPos.x, 10);
    o->SetPos(XeVector2d(15, 10));
    EXPECT_EQ(o->mPsys.mEmitters[0]->mInfo.mPos.x, 15);
    o->mPsysRelative = true;
    o->SetPos(20, 10);
    o->SetPosition(25, 10);
    EXPECT_EQ(o->mPsys.mEmitters[0]->mInfo.mPos.x, 15);
    o->SetPos(XeVector2d(30, 10));
    EXPECT_EQ(o->mPsys.mEmitters[0]->mInfo.mPos.x, 20);
    EXPECT_EQ(o->GetPosition().x, 30);

    // A let-go object glides back; its flag clears once the glide is over.
    o->mCsData.SetVal("Unmousing", true);
    o->mMover.SetupMove(XeVector2d(40, 10), XE_AMM_LINEAR, 1);
    o->Move(0.5f);
    EXPECT_TRUE(o->mCsData.GetBool("Unmousing"));
    o->Update();
    o->Move(0.5f);
    EXPECT_FALSE(o->mCsData.GetBool("Unmousing"));
}

TEST_F(GameObjectTest, StageCopiesAreGameObjectsOfTheLevel)
{
    MvStage stage;
    stage.mLocations.push_back(std::make_unique<MvLocation>("hall"));
    auto tmpl = std::make_unique<MorvessaObject>();
    tmpl->mName = "door";
    tmpl->mScrHspots = {Square(0, 0, 5)};
    stage.mLocations[0]->mObjects.push_back(std::move(tmpl));
    stage.mDbObjects.push_back(std::make_unique<MorvessaObject>());

    auto* level = reinterpret_cast<XeLevelPlayData*>(&stage); // only carried, never used
    MvGameObjectFactory factory(kNoGobj, level);
    auto copy = MvDataManager::DuplicateStage(stage, factory);
    auto* door = dynamic_cast<MvGameObject*>(copy->mLocations[0]->mObjects[0].get());
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->mName, "door");
    EXPECT_EQ(door->mScrHspots.size(), 1u);
    EXPECT_EQ(door->mPdata, level);
    EXPECT_EQ(door->mCb.mOwner, door);
    EXPECT_NE(dynamic_cast<MvGameObject*>(copy->mDbObjects[0].get()), nullptr);
}

TEST_F(GameObjectTest, TheStateElementEndsWithTheCloseButtonAndNeedsNoAlpha)
{
    auto o = MakeObject(3, 4);
    o->mAlpha.SetValues(77, 77);
    o->mCb.SetPos(XeVector2d(8, 9));
    o->mCb.StartAppearing(20, 6);
    TiXmlDocument doc;
    TiXmlElement* root = new TiXmlElement("Root");
    doc.LinkEndChild(root);
    o->ToXml(root, "Obj");
    TiXmlElement* element = root->FirstChildElement("Obj");
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->LastChild()->Value(), "mCb");

    MvGameObject back(kNoGobj, nullptr);
    EXPECT_EQ(back.FromXml(root, "Obj"), 2);
    EXPECT_EQ(back.mName, "obj");
    EXPECT_EQ(back.GetPosition().y, 4);
    EXPECT_EQ(back.mCb.mState, MvObjCloseBtn::STATE_APPEARING);
    EXPECT_EQ(back.mCb.mTimer, 20);
    EXPECT_EQ(back.mCb.mDisTimer, 6);
    EXPECT_EQ(back.mCb.GetPos().y, 9);
    EXPECT_EQ(back.mCb.mOwner, &back);

    // Without "mAlpha" a game object still reads; a plain object does not.
    element->RemoveChild(element->FirstChildElement("mAlpha"));
    MvGameObject noAlpha(kNoGobj, nullptr);
    EXPECT_EQ(noAlpha.FromXml(root, "Obj"), 2);
    MorvessaObject plain;
    EXPECT_EQ(plain.FromXml(root, "Obj"), 1);
}

TEST_F(GameObjectTest, ProfiledOperationsAreSampledUnderTheObjectsName)
{
    Run("T = {} function T.OnUpdate(o) end function T.OnDraw(o, g) end "
        "function T.OnClick(o) return false end");
    auto o = MakeObject();
    XeProfiler::Start();
    o->Update();
    o->Update();
    o->Move(1);
    RecordingImage dest;
    FrameworkX::Graphics g(&dest);
    o->Draw(&g);
    o->OnClick(0, 0, 0, nullptr);
    XeProfiler::Stop();
    o->Update();

    std::map<std::string, uint64_t> counts;
    for (const XeProfiler::Stats& s : XeProfiler::Samples())
        counts[s.mName] = s.mCount;
    const std::map<std::string, uint64_t> expected = {
        {"obj :: Update()", 2},
        {"obj :: Update(): LuaCall()", 1},
        {"obj :: Move(float pScale)", 1},
        {"obj :: Draw(Graphics *pG)", 1},
        {"obj :: Draw(Graphics *pG) : LuaCall()", 1},
        {"obj :: OnClick()", 1},
    };
    for (const auto& [name, count] : expected)
        EXPECT_EQ(counts[name], count) << name;
}
