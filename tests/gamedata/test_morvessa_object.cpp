/*
 * Tests the base game object: its default field values, the hotspot polygon queries and switches,
 * movement and updates through its mover, copying, and point hit tests against click polygons.
 * Square builds an axis-aligned four-corner polygon. PolyFixture gives a fixed mix of active and
 * inactive polygons in the screen and zoom lists, which several tests reuse. Table-driven tests
 * name each case in the failure output, so one broken row is easy to find.
 */
#include "gamedata/xe_morvessa_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Corners run (x,y), (x+size,y), (x+size,y+size), (x,y+size); for example, Square(0, 0, 20, true)
// covers 0..20 on both axes.
MvClickPoly Square(float x, float y, float size, bool active)
{
    MvClickPoly p;
    p.mActive = active;
    p.mPoly = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    return p;
}

// Compares exactly rather than within a tolerance, because two movers stepped the same way from
// the same state should hold identical floats.
void ExpectSameMover(const XeAutoMover& a, const XeAutoMover& b)
{
    EXPECT_EQ(a.GetPos().x, b.GetPos().x);
    EXPECT_EQ(a.GetPos().y, b.GetPos().y);
    EXPECT_EQ(a.IsMoving(), b.IsMoving());
}

TEST(MorvessaObject, Defaults)
{
    // Every numeric field is cast to float so that one table can hold them all, and each vector
    // field is checked as the single number x + y.
    const MorvessaObject o;
    struct Case
    {
        const char* field;
        float value;
        float expected;
    } cases[] = {
        {"mId", float(o.mId), -1},
        {"mState", float(o.mState), 0},
        {"mStateTimer", float(o.mStateTimer), 0},
        {"mZ", float(o.mZ), 0},
        {"mCurImg", float(o.mCurImg), 0},
        {"mCurCell", float(o.mCurCell), 0},
        {"mUpdateCount", float(o.mUpdateCount), 0},
        {"mIsDone", float(o.mIsDone), 0},
        {"mDiscovered", float(o.mDiscovered), 0},
        {"mMouseOver", float(o.mMouseOver), 0},
        {"mPsysRelative", float(o.mPsysRelative), 0},
        {"mMover position", o.mMover.GetPos().x + o.mMover.GetPos().y, 0},
        {"mMover moving", float(o.mMover.IsMoving()), 0},
        {"mBigPos", o.mBigPos.x + o.mBigPos.y, 0},
        {"mFrmPos", o.mFrmPos.x + o.mFrmPos.y, 0},
        {"mSize", o.mSize.GetVal(), 0},
        {"mSize overshoot", o.mSize.mAncOverShoot, 1.1f},
        {"mAngle", o.mAngle.GetVal(), 0},
        {"mAngle overshoot", o.mAngle.mAncOverShoot, 1.1f},
        {"mAlpha", o.mAlpha.GetVal(), 0},
        {"mAlpha overshoot", o.mAlpha.mAncOverShoot, 1.1f},
        {"mCurScrPoly", float(o.mCurScrPoly), 0},
        {"mCurZoomPoly", float(o.mCurZoomPoly), 0},
        {"mScrHspots", float(o.mScrHspots.size()), 0},
        {"mZoomHspots", float(o.mZoomHspots.size()), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.field;
    for (const std::string* s :
         {&o.mName, &o.mType, &o.mScriptTag, &o.mBigImage, &o.mSmallImage, &o.mDrawer})
        EXPECT_TRUE(s->empty());

    MvClickPoly p;
    EXPECT_FALSE(p.mActive);
    EXPECT_TRUE(p.mPoly.empty());
    // Reset must clear both the active flag and the corners of a filled, active polygon.
    p = Square(0, 0, 1, true);
    p.Reset();
    EXPECT_FALSE(p.mActive);
    EXPECT_TRUE(p.mPoly.empty());
}

// Screen list: inactive, active, active; zoom list: inactive, active.
MorvessaObject PolyFixture()
{
    MorvessaObject o;
    o.mScrHspots = {Square(0, 0, 1, false), Square(0, 0, 1, true), Square(0, 0, 1, true)};
    o.mZoomHspots = {Square(0, 0, 1, false), Square(0, 0, 1, true)};
    return o;
}

// List 0 is the screen list and list 1 the zoom list. Any other list number, or any index below 0
// or at or past the list's size, reads as inactive rather than failing.
TEST(MorvessaObject, PolygonQueriesIgnoreBadListsAndIndices)
{
    const MorvessaObject o = PolyFixture();
    struct Case
    {
        int list;
        int index;
        bool active;
    } isActive[] = {
        {0, 0, false},  {0, 1, true}, {0, 2, true},  {0, 3, false}, // index == size
        {0, -1, false}, {1, 1, true}, {1, 2, false}, {2, 1, false}, // another list number
        {-1, 1, false},
    };
    for (const Case& c : isActive)
        EXPECT_EQ(o.IsPolyActive(c.list, c.index), c.active) << c.list << "/" << c.index;

    EXPECT_EQ(o.GetFirstActive(0), 1);
    EXPECT_EQ(o.GetFirstActive(1), 1);
    // List 2 does not exist, so the active polygons in lists 0 and 1 do not count for it.
    EXPECT_EQ(o.GetFirstActive(2), -1); // even though polygons are active
    EXPECT_EQ(o.GetFirstActive(-1), -1);
    MorvessaObject none;
    EXPECT_EQ(none.GetFirstActive(0), -1);
}

// An out-of-range list number or index leaves both lists as PolyFixture built them; only a valid
// list and index changes a single flag.
TEST(MorvessaObject, SetActiveChangesOnlyAnExistingPolygon)
{
    struct Case
    {
        const char* name;
        int list;
        int index;
        bool active;
        std::vector<bool> screen; // afterwards
        std::vector<bool> zoom;
    } cases[] = {
        {"zoom -1", 1, -1, true, {false, true, true}, {false, true}},
        {"screen past the end", 0, 3, false, {false, true, true}, {false, true}},
        {"list 2", 2, 0, true, {false, true, true}, {false, true}},
        {"screen 0 on", 0, 0, true, {true, true, true}, {false, true}},
        {"zoom 1 off", 1, 1, false, {false, true, true}, {false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MorvessaObject o = PolyFixture();
        o.SetActive(c.list, c.index, c.active);
        for (size_t i = 0; i < c.screen.size(); ++i)
            EXPECT_EQ(o.mScrHspots[i].mActive, c.screen[i]) << "screen " << i;
        for (size_t i = 0; i < c.zoom.size(); ++i)
            EXPECT_EQ(o.mZoomHspots[i].mActive, c.zoom[i]) << "zoom " << i;
    }

    MorvessaObject o = PolyFixture();
    o.DisablePolys();
    EXPECT_EQ(o.GetFirstActive(0), -1);
    EXPECT_EQ(o.GetFirstActive(1), -1);
    EXPECT_EQ(o.mScrHspots.size(), 3u); // polygons kept, only switched off
    EXPECT_EQ(o.mZoomHspots[1].mPoly.size(), 4u);
}

TEST(MorvessaObject, BaseOperations)
{
    MorvessaObject o;
    // A linear move from (0,0) to (8,4) over 2 frames has a velocity of (4,2) per frame, so
    // Move(0.5) advances the mover by (2,1).
    o.mMover.SetupMove(XeVector2d(0, 0), XeVector2d(8, 4), XE_AMM_LINEAR, 2);

    // A frame step moves by the fraction given; an update counts and runs the
    // mover's timer, which lands it on the target after two.
    o.Move(0.5f);
    EXPECT_FLOAT_EQ(o.mMover.GetPos().x, 2);
    EXPECT_FLOAT_EQ(o.mMover.GetPos().y, 1);
    o.Update();
    EXPECT_EQ(o.mUpdateCount, 1);
    EXPECT_TRUE(o.mMover.IsMoving());
    o.Update();
    EXPECT_EQ(o.mUpdateCount, 2);
    EXPECT_FALSE(o.mMover.IsMoving());
    EXPECT_EQ(o.mMover.GetPos().x, 8);
    o.Move(1); // at rest: stays
    EXPECT_EQ(o.mMover.GetPos().x, 8);

    // SetPosition puts the position only; a move under way keeps its target,
    // previous position and motion.
    o.mMover.SetupMove(XeVector2d(0, 0), XeVector2d(10, 0), XE_AMM_LINEAR, 10);
    // Over 10 frames toward (10,0) the velocity is 1, so after Move(1) the mover sits at x 1, and
    // before captures mAmPpos at that moment.
    o.Move(1);
    const XeVector2d before = o.mMover.mAmPpos;
    o.SetPosition(XeVector2d(50, 60));
    EXPECT_EQ(o.mMover.GetPos().x, 50);
    EXPECT_EQ(o.mMover.GetPos().y, 60);
    o.SetPosition(3.5f, -2);
    EXPECT_EQ(o.mMover.GetPos().x, 3.5f);
    EXPECT_EQ(o.mMover.GetPos().y, -2);
    EXPECT_EQ(o.mMover.GetTarget().x, 10);
    EXPECT_EQ(o.mMover.mAmPpos.x, before.x);
    EXPECT_TRUE(o.mMover.IsMoving());
    EXPECT_FLOAT_EQ(o.mMover.GetVel().x, 1);

    bool inBox = true;
    // The base object has no polygons, so GetPolyAt gives -1, sets the in-box flag to false, and
    // accepts a null flag pointer.
    EXPECT_EQ(o.GetPolyAt(0, 0, true, &inBox), -1);
    EXPECT_FALSE(inBox);
    EXPECT_EQ(o.GetPolyAt(0, 0, false, nullptr), -1);
    XeVector2d origin;
    MvClickPoly poly;
    int cursor = 0;
    std::string id;
    // The base object's cursor, particle and click hooks all report nothing to do.
    EXPECT_FALSE(o.GetCursorInfo(origin, poly, cursor));
    EXPECT_FALSE(o.GetParticleSystemInfo(origin, poly, id));
    EXPECT_FALSE(o.OnClick(1, 2, 0, nullptr));
}

// Three steps into a 12-frame overshoot move and a 12-frame alpha change, the copy must carry the
// mover's and the changer's inner state so that both objects then step in lockstep. After 3 + 10
// updates the 12-frame move has ended, and both sit on the target.
TEST(MorvessaObject, CopyKeepsMovingAlongTheSamePath)
{
    MorvessaObject o;
    o.mMover.SetupMove(XeVector2d(10, 20), XeVector2d(110, -30), XE_AMM_OVERSHOOT, 12);
    o.mAlpha.SetupChange(0, 255, 12, XE_ANCM_DECCEL);
    for (int i = 0; i < 3; ++i)
    {
        o.Move(1);
        o.Update();
        o.mAlpha.Change(1);
        o.mAlpha.Update(1);
    }
    MorvessaObject copy(o);
    ASSERT_TRUE(copy.mMover.IsMoving());
    EXPECT_EQ(copy.mMover.GetVel().x, o.mMover.GetVel().x);
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        for (MorvessaObject* p : {&o, &copy})
        {
            p->Move(0.5f);
            p->Move(0.5f);
            p->Update();
            p->mAlpha.Change(1);
            p->mAlpha.Update(1);
        }
        ExpectSameMover(o.mMover, copy.mMover);
        EXPECT_EQ(o.mAlpha.GetVal(), copy.mAlpha.GetVal());
        EXPECT_EQ(o.mUpdateCount, copy.mUpdateCount);
    }
    // Both arrived together on the target.
    EXPECT_FALSE(copy.mMover.IsMoving());
    EXPECT_EQ(copy.mMover.GetPos().x, 110);
    EXPECT_EQ(copy.mMover.GetPos().y, -30);
}

// Changing the copy's polygons, custom data and name must leave the original untouched, so none of
// them may be shared between the two.
TEST(MorvessaObject, CopyIsDeep)
{
    MorvessaObject o = PolyFixture();
    o.mName = "lamp";
    o.mCsData.SetVal("lit", true);
    MorvessaObject copy(o);
    copy.mScrHspots[1].mActive = false;
    copy.mScrHspots[1].mPoly[0].x = 99;
    copy.mZoomHspots.clear();
    copy.mCsData.SetVal("lit", false);
    copy.mCsData.SetVal("extra", 1);
    copy.mName = "other";

    EXPECT_TRUE(o.mScrHspots[1].mActive);
    EXPECT_EQ(o.mScrHspots[1].mPoly[0].x, 0);
    EXPECT_EQ(o.mZoomHspots.size(), 2u);
    EXPECT_TRUE(o.mCsData.GetBool("lit"));
    EXPECT_FALSE(o.mCsData.IfExistsInt("extra"));
    EXPECT_EQ(o.mName, "lamp");
}

TEST(MorvessaObject, HitTest)
{
    // The rows are ordered so that each case singles out one rule. Inactive polygons never hit, a
    // polygon without corners never hits, and of two containing polygons the lower index wins.
    const std::vector<MvClickPoly> polys = {
        Square(0, 0, 100, false), // covers everything, but off
        Square(50, 50, 10, true), // elsewhere
        {true, {}},               // active without corners
        Square(0, 0, 20, true),   // the first that contains (5, 5)
        Square(0, 0, 40, true),   // contains it too, but later
    };
    // The point is taken relative to the anchor: (105,205) minus (100,200) is (5,5), which falls
    // inside index 3.
    struct Case
    {
        const char* name;
        XeVector2d anchor;
        XeVector2d point;
        int expected;
    } cases[] = {
        {"first active containing one", {0, 0}, {5, 5}, 3},
        {"only the later one", {0, 0}, {30, 30}, 4},
        {"the small one", {0, 0}, {55, 55}, 1},
        {"no hit", {0, 0}, {70, 90}, -1},
        {"relative to the anchor", {100, 200}, {105, 205}, 3},
        {"anchor moves the areas away", {100, 200}, {5, 5}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPolyAt(polys, c.anchor, c.point), c.expected) << c.name;
    EXPECT_EQ(FindPolyAt({}, {0, 0}, {0, 0}), -1);

    // The object's screen areas hang on its position, the zoom areas on mBigPos.
    MorvessaObject o;
    // At position (300,100) the screen square spans 300..310 by 100..110. The zoom squares span
    // 40..50 by 50..60 from mBigPos, and only the second is active, so ZoomPolyAt gives 1.
    o.mScrHspots = {Square(0, 0, 10, true)};
    o.mZoomHspots = {Square(0, 0, 10, false), Square(0, 0, 10, true)};
    o.SetPosition(300, 100);
    o.mBigPos = XeVector2d(40, 50);
    EXPECT_EQ(o.ScreenPolyAt(305, 105), 0);
    EXPECT_EQ(o.ScreenPolyAt(5, 5), -1);
    EXPECT_EQ(o.ZoomPolyAt(45, 55), 1);
    EXPECT_EQ(o.ZoomPolyAt(305, 105), -1);
}

} // namespace
