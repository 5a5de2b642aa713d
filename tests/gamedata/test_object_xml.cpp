/*
 * Tests the XML reading and writing of game objects, movers, number changers, click polygons,
 * custom data, locations, stages and particle emitter lists. Most tests build an object with every
 * field off its default and write it with ToXml. They then change or remove one node in the
 * written tree, read it back, and check the result code: 2 for a full read, 1 when something
 * required was missing or unreadable, or, for custom data, skipped. Helpers find nodes by
 * slash-separated paths, print trees on one line so texts compare exactly, and catch the
 * runtime_error that the stage and file loaders throw.
 */
#include "gamedata/xe_object_xml.h"

#include "gamedata/xe_stage.h"
#include "gamedata/xe_xml_data.h"
#include "platform/files.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Data files sit below the directory the build passes in as XE_TEST_DATA_DIR.
const std::string kDataDir = std::string(XE_TEST_DATA_DIR) + "/gamedata/data/";

std::string Print(const TiXmlNode* node)
{
    TiXmlPrinter printer;
    // Stream printing puts the whole tree on one line without indentation, so two prints can be
    // compared as strings and searched for exact element text.
    printer.SetStreamPrinting();
    node->Accept(&printer);
    return printer.Str();
}

struct Doc
{
    TiXmlDocument doc;
    // A parse error is reported as a non-fatal failure that names the text, and the test carries
    // on.
    explicit Doc(const std::string& text)
    {
        doc.Parse(text.c_str());
        EXPECT_FALSE(doc.Error()) << text << ": " << doc.ErrorDesc();
    }
    TiXmlElement* Root() { return doc.RootElement(); }
};

// The child at a path of names ("mMover/mAmAccel") below node; null when any
// step is missing.
TiXmlNode* At(TiXmlNode* node, const std::string& path)
{
    // For "mMover/mAmAccel", the first pass looks up mMover and sets pos past the slash. The
    // second pass looks up mAmAccel and sets pos to size + 1, which ends the loop. A missing step
    // makes node null and ends the loop early.
    size_t pos = 0;
    while (node && pos <= path.size())
    {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        node = node->FirstChild(path.substr(pos, slash - pos).c_str());
        pos = slash + 1;
    }
    return node;
}

std::string ValueAt(TiXmlNode* node, const std::string& path, const char* attribute = "Value")
{
    TiXmlNode* child = At(node, path);
    const char* text =
        child && child->ToElement() ? child->ToElement()->Attribute(attribute) : nullptr;
    return text ? text : "<none>";
}

// Every field is off its default and offset by base, so mSize, mAngle and mAlpha write different
// texts. The fractions 0.5, 0.25, 0.125 and 0.0625 are exact in binary, so they survive a text
// round trip unchanged.
XeAutoNumChgr Changer(float base)
{
    XeAutoNumChgr c;
    c.mAncMode = XE_ANCM_DECCEL;
    c.mAncState = 3;
    c.mAncAnimTimer = base + 1;
    c.mAncVal = base + 0.5f;
    c.mAncPval = base + 0.25f;
    c.mAncTval = base + 2;
    c.mAncVel = 0.125f;
    c.mAncAccel = -0.0625f;
    c.mAncStartedChg = true;
    c.mAncChanging = true;
    c.mAncDone = true;
    c.mAncOverShoot = 1.5f;
    return c;
}

MvClickPoly Poly(bool active, std::vector<XeVector2d> points)
{
    MvClickPoly p;
    p.mActive = active;
    p.mPoly = std::move(points);
    return p;
}

// Every field away from its default.
MorvessaObject FullObject()
{
    // The custom data mixes a key that starts with a digit and contains a space with a string that
    // holds <, & and quotes, so the writer's escaping is exercised.
    MorvessaObject o;
    o.mId = 7;
    o.mState = 2;
    o.mStateTimer = 30;
    o.mZ = 4;
    o.mCurImg = 1;
    o.mCurCell = 3;
    o.mUpdateCount = 99;
    o.mIsDone = true;
    o.mDiscovered = true;
    o.mMouseOver = true;
    o.mPsysRelative = true;
    o.mMover.mAmMode = XE_AMM_OVERSHOOT;
    o.mMover.mAmState = 3;
    o.mMover.mAmAnimTimer = 12;
    o.mMover.mAmPos = {10.25f, 3};
    o.mMover.mAmPpos = {1, 2};
    o.mMover.mAmTpos = {300, 400};
    o.mMover.mAmVel = {0.5f, -0.5f};
    o.mMover.mAmAccel = {0.125f, 0.25f};
    o.mMover.mAmStartedMove = true;
    o.mMover.mAmMoving = true;
    o.mMover.mAmEndedMove = true;
    o.mMover.mAmOverShoot = 1.25f;
    o.mName = "Lantern";
    o.mType = "Key";
    o.mScriptTag = "LanternScript";
    o.mBigImage = "IMG_LANTERN_BIG";
    o.mSmallImage = "IMG_LANTERN";
    o.mDrawer = "DrawSimpleBg";
    o.mBigPos = {200, 150};
    o.mFrmPos = {180, 130};
    o.mSize = Changer(1);
    o.mAngle = Changer(10);
    o.mAlpha = Changer(200);
    o.mCurScrPoly = 1;
    o.mCurZoomPoly = 2;
    o.mScrHspots = {Poly(true, {{0, 0}, {10, 0}, {10, 10}}), Poly(false, {{1, 1}, {2, 2}, {1, 3}})};
    o.mZoomHspots = {Poly(true, {{5, 5}, {50, 5}, {50, 50}, {5, 50}})};
    o.mCsData.SetVal("Open", true);
    o.mCsData.SetVal("Visits", 3);
    o.mCsData.SetVal("1st visit", 1);
    o.mCsData.SetValf("Glow", 0.75f);
    o.mCsData.SetVal("Hint", "Try the <key> & \"lock\"");
    return o;
}

std::string Write(const MorvessaObject& o, const std::string& name = "Obj")
{
    // The object is written under a scratch root, and only its own element is printed.
    TiXmlElement root("Root");
    o.ToXml(&root, name);
    return Print(root.FirstChild());
}

// Reads the state element of an object whose mAlpha is optional, as a game
// object's is.
class LenientObject : public MorvessaObject
{
public:
    // Passing false to ReadState makes mAlpha optional: removing it or its mAncVal still gives a
    // full read of 2.
    int FromElement(const TiXmlElement* e) override { return ReadState(e, false); }
};

// The message of the exception the call throws; "<no throw>" otherwise.
template <typename F> std::string ErrorOf(F call)
{
    // Only std::runtime_error is caught; any other exception escapes and fails the test.
    try
    {
        call();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "<no throw>";
}

TEST(ObjectXml, RequiredAndOptionalFields)
{
    // Each row removes one child from a freshly written object. strict is what a MorvessaObject
    // reads and lenient is what LenientObject reads; rows with 1 mark required fields.
    struct Case
    {
        const char* path; // child removed from the written object element
        int strict;       // result of MorvessaObject::FromXml
        int lenient;      // result when mAlpha is optional
    };
    // mAlpha and mAlpha/mAncVal are the only rows where the two readers differ.
    const Case cases[] = {
        {"mId", 1, 1},
        {"mState", 2, 2},
        {"mStateTimer", 2, 2},
        {"mZ", 2, 2},
        {"mCurImg", 2, 2},
        {"mCurCell", 2, 2},
        {"mUpdateCount", 1, 1},
        {"mIsDone", 2, 2},
        {"mDiscovered", 2, 2},
        {"mMouseOver", 2, 2},
        {"mPsysRelative", 2, 2},
        {"mMover", 1, 1},
        {"mName", 1, 1},
        {"mType", 2, 2},
        {"mScriptTag", 2, 2},
        {"mBigImage", 2, 2},
        {"mSmallImage", 1, 1},
        {"mDrawer", 2, 2},
        {"mBigPos", 2, 2},
        {"mFrmPos", 2, 2},
        {"mSize", 1, 1},
        {"mAngle", 1, 1},
        {"mAlpha", 1, 2},
        {"mCurScrPoly", 2, 2},
        {"mCurZoomPoly", 2, 2},
        {"mCsData", 2, 2},
        // The mover.
        {"mMover/mAmMode", 1, 1},
        {"mMover/mAmState", 2, 2},
        {"mMover/mAmAnimTimer", 2, 2},
        {"mMover/mAmPos", 2, 2},
        {"mMover/mAmPpos", 2, 2},
        {"mMover/mAmTpos", 2, 2},
        {"mMover/mAmVel", 2, 2},
        {"mMover/mAmAccel", 1, 1},
        {"mMover/mAmStartedMove", 2, 2},
        {"mMover/mAmMoving", 2, 2},
        {"mMover/mAmEndedMove", 2, 2},
        {"mMover/mAmOverShoot", 1, 1},
        // A number changer; mAlpha's failures matter only where it is required.
        {"mSize/mAncMode", 1, 1},
        {"mSize/mAncState", 2, 2},
        {"mSize/mAncAnimTimer", 2, 2},
        {"mSize/mAncVal", 1, 1},
        {"mSize/mAncPval", 2, 2},
        {"mSize/mAncTval", 2, 2},
        {"mSize/mAncVel", 2, 2},
        {"mSize/mAncAccel", 1, 1},
        {"mSize/mAncStartedChg", 2, 2},
        {"mSize/mAncChanging", 2, 2},
        {"mSize/mAncDone", 2, 2},
        {"mSize/mAncOverShoot", 1, 1},
        {"mAlpha/mAncVal", 1, 2},
    };
    const MorvessaObject full = FullObject();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        TiXmlElement root("Root");
        full.ToXml(&root, "Obj");
        // Paths are relative to the object element, which is root's only child.
        TiXmlNode* victim = At(root.FirstChild(), c.path);
        ASSERT_NE(victim, nullptr);
        // Removing through the parent works for nested paths such as mMover/mAmAccel as well as
        // for top-level ones.
        victim->Parent()->RemoveChild(victim);

        MorvessaObject strict;
        EXPECT_EQ(strict.FromXml(&root, "Obj"), c.strict);
        LenientObject lenient;
        EXPECT_EQ(lenient.FromXml(&root, "Obj"), c.lenient);
    }

    // An unparsable required value counts as missing.
    TiXmlElement root("Root");
    full.ToXml(&root, "Obj");
    // "fast" is not a number the mode reader accepts, so it counts like a removed field.
    At(root.FirstChild(), "mMover/mAmMode")->ToElement()->SetAttribute("Value", "fast");
    MorvessaObject o;
    EXPECT_EQ(o.FromXml(&root, "Obj"), 1);
}

TEST(ObjectXml, ReadStopsAtTheFirstMissingRequiredField)
{
    const MorvessaObject full = FullObject();
    TiXmlElement root("Root");
    full.ToXml(&root, "Obj");
    TiXmlNode* e = root.FirstChild();
    // The reader goes through the fields in written order and returns at the first required one
    // that is missing. Everything before mSmallImage is therefore set, and everything after it
    // keeps its default.
    e->RemoveChild(e->FirstChild("mSmallImage"));

    MorvessaObject o;
    ASSERT_EQ(o.FromXml(&root, "Obj"), 1);
    // mId .. mBigImage read; nothing after mSmallImage.
    EXPECT_EQ(o.mId, 7);
    EXPECT_EQ(o.mCurCell, 3);
    EXPECT_EQ(o.mUpdateCount, 99);
    EXPECT_TRUE(o.mPsysRelative);
    EXPECT_FLOAT_EQ(o.mMover.mAmPos.x, 10.25f);
    EXPECT_EQ(o.mName, "Lantern");
    EXPECT_EQ(o.mBigImage, "IMG_LANTERN_BIG");
    EXPECT_EQ(o.mSmallImage, "");
    EXPECT_EQ(o.mDrawer, "");
    EXPECT_FLOAT_EQ(o.mBigPos.x, 0);
    EXPECT_EQ(o.mSize.mAncMode, 0);
    EXPECT_TRUE(o.mScrHspots.empty());
    EXPECT_FALSE(o.mCsData.IfExistsInt("Visits"));

    // Elements that are missing or not elements read nothing.
    Doc text("<Root>Obj</Root>");
    // The root's only child is a text node whose value is Obj, so a lookup by that name finds a
    // node that is not an element.
    MorvessaObject untouched;
    EXPECT_EQ(untouched.FromXml(text.Root(), "Obj"), 1);
    EXPECT_EQ(untouched.FromXml(text.Root(), "Other"), 1);
    EXPECT_EQ(untouched.FromXml(nullptr, "Obj"), 1);
    EXPECT_EQ(untouched.mId, -1);
}

TEST(ObjectXml, MoverWithoutAccelerationKeepsTheLaterFields)
{
    // With mAmAccel gone, the mover read returns 1 at that point. Fields written before it are
    // read, while the flags after it stay false and mAmOverShoot keeps the 3 set beforehand.
    XeAutoMover source = FullObject().mMover;
    TiXmlElement root("Root");
    XeAutoMoverToXml(&root, source, "M");
    At(&root, "M")->RemoveChild(At(&root, "M/mAmAccel"));

    XeAutoMover m;
    m.mAmOverShoot = 3;
    ASSERT_EQ(XeAutoMoverFromXml(m, &root, "M"), 1);
    EXPECT_EQ(m.mAmMode, XE_AMM_OVERSHOOT);
    EXPECT_FLOAT_EQ(m.mAmVel.x, 0.5f);
    EXPECT_FALSE(m.mAmStartedMove);
    EXPECT_FALSE(m.mAmMoving);
    EXPECT_FALSE(m.mAmEndedMove);
    EXPECT_FLOAT_EQ(m.mAmOverShoot, 3);
}

TEST(ObjectXml, NumberForms)
{
    // Vector attributes are written with six decimals. Scalar values use a short form that drops
    // trailing zeros and switches to an exponent for large numbers, expected here with three
    // exponent digits as 1e+006. 0.1f is written as 0.1, not as its longer float expansion.
    TiXmlElement root("Root");
    XeAutoMover m;
    m.mAmPos = {10.25f, 3};
    m.mAmAnimTimer = 1000000;
    XeAutoMoverToXml(&root, m, "M");
    EXPECT_EQ(ValueAt(&root, "M/mAmPos", "X"), "10.250000");
    EXPECT_EQ(ValueAt(&root, "M/mAmPos", "Y"), "3.000000");
    EXPECT_EQ(ValueAt(&root, "M/mAmAnimTimer"), "1e+006");
    EXPECT_EQ(ValueAt(&root, "M/mAmOverShoot"), "1.1");

    XeAutoNumChgr c;
    c.mAncVal = 0.1f;
    XeAutoNumChgrToXml(c, &root, "C");
    EXPECT_EQ(ValueAt(&root, "C/mAncVal"), "0.1");
}

TEST(ObjectXml, NonFiniteNumbersAreWrittenAsZero)
{
    // Each non-finite value is written as 0 in its field's number form, so the text stays
    // readable; the float key Ratio inside the custom data behaves the same way.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    XeAutoMover m;
    m.mAmAnimTimer = nan;
    m.mAmPos = {inf, nan};
    m.mAmOverShoot = -inf;
    XeAutoNumChgr c;
    c.mAncVal = nan;
    MvCustomData data;
    data.SetValf("Ratio", inf);
    data.SetVal("Later", 5);

    TiXmlElement root("Root");
    XeAutoMoverToXml(&root, m, "M");
    XeAutoNumChgrToXml(c, &root, "C");
    MvCustomDataToXml(&root, data, "D");
    EXPECT_EQ(ValueAt(&root, "M/mAmAnimTimer"), "0");
    EXPECT_EQ(ValueAt(&root, "M/mAmPos", "X"), "0.000000");
    EXPECT_EQ(ValueAt(&root, "M/mAmPos", "Y"), "0.000000");
    EXPECT_EQ(ValueAt(&root, "M/mAmOverShoot"), "0");
    EXPECT_EQ(ValueAt(&root, "C/mAncVal"), "0");
    EXPECT_EQ(ValueAt(&root, "D/Floats/Ratio"), "0");

    // And what was written reads back whole.
    XeAutoMover back;
    // A full read of 2 shows that the zeros parse, and Later, written after the bad float, still
    // comes back.
    EXPECT_EQ(XeAutoMoverFromXml(back, &root, "M"), 2);
    MvCustomData readBack;
    EXPECT_EQ(MvCustomDataFromXml("D", readBack, &root), 2);
    EXPECT_EQ(readBack.GetInt("Later"), 5);
}

TEST(ObjectXml, WriterOrder)
{
    TiXmlElement root("Root");
    FullObject().ToXml(&root, "Obj");
    std::vector<std::string> names;
    for (TiXmlNode* n = root.FirstChild()->FirstChild(); n; n = n->NextSibling())
        names.push_back(n->ValueStr());
    // Hotspot elements are named by the list name plus the index, one element per polygon:
    // FullObject has two screen polygons and one zoom polygon.
    const std::vector<std::string> expected = {
        "mId",           "mState",       "mStateTimer",  "mZ",          "mCurImg",
        "mCurCell",      "mUpdateCount", "mIsDone",      "mDiscovered", "mMouseOver",
        "mPsysRelative", "mMover",       "mName",        "mType",       "mScriptTag",
        "mBigImage",     "mSmallImage",  "mDrawer",      "mBigPos",     "mFrmPos",
        "mSize",         "mAngle",       "mAlpha",       "mCurScrPoly", "mCurZoomPoly",
        "mScrHspots0",   "mScrHspots1",  "mZoomHspots0", "mCsData"};
    EXPECT_EQ(names, expected);

    // The stage writes mLastStage before mStartLevel, locations before the
    // database objects.
    MvStage stage("S");
    stage.mLocations.push_back(std::make_unique<MvLocation>("L"));
    stage.mDbObjects.push_back(std::make_unique<MorvessaObject>(FullObject()));
    TiXmlElement stageRoot("Root");
    // Each location and database object gets its own indexed element after the stage's scalar
    // fields.
    mvStageToXml(&stageRoot, stage, "GameStage");
    names.clear();
    for (TiXmlNode* n = stageRoot.FirstChild()->FirstChild(); n; n = n->NextSibling())
        names.push_back(n->ValueStr());
    EXPECT_EQ(names,
              (std::vector<std::string>{"mState", "mName", "mUniqueId", "mLastStage", "mStartLevel",
                                        "mImageGrp", "Location0", "DbObject0"}));
}

TEST(ObjectXml, FullObjectRoundTrip)
{
    const MorvessaObject full = FullObject();
    // A key that is not a valid element name is written as a _k element that carries the key in
    // its Key attribute.
    const std::string first = Write(full);
    // The escaped key and the escaped text are in the element as expected.
    EXPECT_NE(first.find("<_k Key=\"1st visit\" Value=\"1\" />"), std::string::npos) << first;

    Doc doc("<Root>" + first + "</Root>");
    MorvessaObject back;
    ASSERT_EQ(back.FromXml(doc.Root(), "Obj"), 2);
    // Writing what was read reproduces the first text exactly, which covers every field FullObject
    // sets.
    EXPECT_EQ(Write(back), first);

    EXPECT_EQ(back.mScrHspots.size(), 2u);
    EXPECT_FALSE(back.mScrHspots[1].mActive);
    EXPECT_EQ(back.mZoomHspots[0].mPoly.size(), 4u);
    EXPECT_EQ(back.mCsData.GetInt("1st visit"), 1);
    EXPECT_EQ(back.mCsData.GetString("Hint"), "Try the <key> & \"lock\"");
    EXPECT_TRUE(back.mMover.mAmMoving);
}

TEST(ObjectXml, WritingKeepsTheLiveWalks)
{
    // An integer walk started before writing continues afterwards with the next key, Visits, so
    // writing does not disturb a walk in progress.
    MorvessaObject o = FullObject();
    o.mCsData.StartIntIter();
    std::string key;
    int value = 0;
    ASSERT_TRUE(o.mCsData.GetNext(key, value));
    EXPECT_EQ(key, "1st visit");
    Write(o);
    ASSERT_TRUE(o.mCsData.GetNext(key, value));
    EXPECT_EQ(key, "Visits");
}

TEST(ObjectXml, ClickPolygonLists)
{
    // The screen list is read as mScrHspots0, mScrHspots1, … up to the first missing index, so a
    // gap ends the list without failing. A polygon without mPoly also ends the list, and the
    // result is still a full read.
    struct Case
    {
        const char* name;
        std::vector<int> present; // screen polygon indices written
        int dropPolyOf;           // index whose mPoly is removed, or -1
        size_t expected;
    };
    const Case cases[] = {
        {"none", {}, -1, 0},
        {"gap after two", {0, 1, 3}, -1, 2},
        {"gap after one", {0, 2}, -1, 1},
        {"second without corners", {0, 1, 2}, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MorvessaObject source = FullObject();
        source.mScrHspots.clear();
        TiXmlElement root("Root");
        source.ToXml(&root, "Obj");
        TiXmlNode* e = root.FirstChild();
        for (int i : c.present)
        {
            // Polygon i starts at x = i and is active for even i, which the checks below compare
            // against.
            MvClickPoly p = Poly(i % 2 == 0, {{float(i), 0}, {10, 0}, {10, 10}});
            MvClickPolyToXml(p, e, "mScrHspots" + std::to_string(i));
        }
        if (c.dropPolyOf >= 0)
        {
            TiXmlNode* p = At(e, "mScrHspots" + std::to_string(c.dropPolyOf));
            p->RemoveChild(p->FirstChild("mPoly"));
        }

        MorvessaObject o;
        // The entry already in the list stays at index 0 and the read polygons follow it, hence
        // the offset of one in the checks below.
        o.mScrHspots = {Poly(true, {{-1, -1}})}; // the lists are appended to
        ASSERT_EQ(o.FromXml(&root, "Obj"), 2);
        ASSERT_EQ(o.mScrHspots.size(), c.expected + 1);
        for (size_t i = 1; i < o.mScrHspots.size(); ++i)
        {
            EXPECT_FLOAT_EQ(o.mScrHspots[i].mPoly[0].x, float(i - 1));
            EXPECT_EQ(o.mScrHspots[i].mActive, (i - 1) % 2 == 0);
            EXPECT_EQ(o.mScrHspots[i].mPoly.size(), 3u);
        }
        // The zoom list comes from FullObject's single polygon and is unaffected by the screen
        // edits.
        EXPECT_EQ(o.mZoomHspots.size(), 1u);
    }
}

TEST(ObjectXml, CustomDataReader)
{
    // A text node of the element's name comes first and is passed over.
    Doc doc(R"(<Root>D<D>
          <Extra><Ignored Value="1"/></Extra>
          <Bools><Yes Value="1"/><Word Value="true"/><No Value="0"/>
            <Twice Value="1"/><Twice Value="0"/><!--Hid--><Hid Value="1"/></Bools>
          <Floats><Half Value="0.5"/><Bad Value="inf"/><Tiny Value="1.5e-005"/></Floats>
          <Strings><Empty Value=""/><_k Key="a b" Value="spaced"/><_k Value="plain"/></Strings>
        </D></Root>)");
    // Bools accept only 0 and 1, so Word is skipped; inf is rejected as a float, while the
    // exponent form 1.5e-005 is read. A _k element without a Key attribute stores its value under
    // its own name, _k. Hid is skipped because the comment's text is also Hid and is the first
    // child of that name. Extra is not a known section and is ignored.
    MvCustomData data;
    data.SetVal("Kept", 4);
    // One bad value costs only itself; the result says something was skipped.
    EXPECT_EQ(MvCustomDataFromXml("D", data, doc.Root()), 1);
    EXPECT_TRUE(data.GetBool("Yes"));
    EXPECT_TRUE(data.IfExistsBool("No"));
    EXPECT_FALSE(data.IfExistsBool("Word"));
    // A key reads from the first child of its name, as the node-key readers do.
    EXPECT_TRUE(data.GetBool("Twice"));
    EXPECT_FALSE(data.IfExistsBool("Hid"));
    EXPECT_FLOAT_EQ(data.GetFloat("Half"), 0.5f);
    EXPECT_FALSE(data.IfExistsFloat("Bad"));
    EXPECT_FLOAT_EQ(data.GetFloat("Tiny"), 1.5e-5f);
    EXPECT_TRUE(data.IfExistsString("Empty"));
    EXPECT_EQ(data.GetString("a b"), "spaced");
    EXPECT_EQ(data.GetString("_k"), "plain");
    EXPECT_FALSE(data.IfExistsBool("Ignored"));
    EXPECT_EQ(data.GetInt("Kept"), 4); // no "Ints" section; the store is not cleared

    // A section element that is missing reads as 1.
    EXPECT_EQ(MvCustomDataFromXml("Missing", data, doc.Root()), 1);
}

TEST(ObjectXml, CustomDataKeysThatAreNoXmlNames)
{
    // Only plain is an ordinary element name. The other keys include a leading digit or dash,
    // markup characters, a quote, a byte above 127, the empty string, and the escape element's own
    // name _k.
    const std::vector<std::string> keys = {"1st visit", "",     "a<b&c", "_k",
                                           "-dash",     "x\"y", "plain", "caf\xE9"};
    MvCustomData data;
    int n = 0;
    for (const std::string& key : keys)
    {
        // Each type keeps its own value per key, so the four setters add four entries rather than
        // overwriting one another.
        data.SetVal(key, ++n);
        data.SetVal(key, key + "!");
        data.SetVal(key, n % 2 == 0);
        data.SetValf(key, float(n) / 4);
    }
    TiXmlElement root("Root");
    MvCustomDataToXml(&root, data, "D");
    // The printed file parses again: no key broke the document.
    const std::string text = Print(&root);
    Doc doc(text);

    MvCustomData back;
    ASSERT_EQ(MvCustomDataFromXml("D", back, doc.Root()), 2);
    TiXmlElement again("Root");
    MvCustomDataToXml(&again, back, "D");
    // Reading the text back and writing it again gives the same text, so every key came back in
    // the same form.
    EXPECT_EQ(Print(&again), text);
    n = 0;
    for (const std::string& key : keys)
    {
        SCOPED_TRACE(key);
        ++n;
        if (key.empty())
            continue; // stored, but no reader finds the empty key
        EXPECT_EQ(back.GetInt(key), n);
        EXPECT_EQ(back.GetString(key), key + "!");
        EXPECT_EQ(back.GetBool(key), n % 2 == 0);
        EXPECT_FLOAT_EQ(back.GetFloat(key), float(n) / 4);
    }
    // plain is the seventh key, so its integer is 7, stored under an element of its own name.
    EXPECT_EQ(ValueAt(&root, "D/Ints/plain"), "7");
}

TEST(ObjectXml, LocationObjects)
{
    // Objects are read as MorvessaObject0, MorvessaObject1, … up to the first missing index. A
    // failing object ends the read with 1 but keeps the objects read before it, as the
    // failing-second row shows with one object.
    struct Case
    {
        const char* name;
        std::vector<int> indices; // object elements written
        int brokenIndex;          // object written without mName, or -1
        int result;
        size_t objects;
    };
    const Case cases[] = {
        {"gap", {0, 2}, -1, 2, 1},
        {"all", {0, 1, 2}, -1, 2, 3},
        {"failing second", {0, 1, 2}, 1, 1, 1},
        {"empty", {}, -1, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MorvessaObject o = FullObject();
        TiXmlElement root("Root");
        TiXmlElement* loc = NewChildElement(&root, "L");
        XeXmlData::write_int("mState", loc, 5);
        XeXmlData::write_string("mName", loc, "Hall");
        for (int i : c.indices)
        {
            o.mId = i;
            o.ToXml(loc, "MorvessaObject" + std::to_string(i));
            if (i == c.brokenIndex)
            {
                TiXmlNode* e = loc->LastChild();
                e->RemoveChild(e->FirstChild("mName"));
            }
        }
        MvLocation location;
        EXPECT_EQ(MvLocationFromXml("L", location, &root), c.result);
        EXPECT_EQ(location.mState, 5);
        EXPECT_EQ(location.mName, "Hall");
        // mVisited is not written in this element, so it stays false.
        EXPECT_FALSE(location.mVisited);
        ASSERT_EQ(location.mObjects.size(), c.objects);
        for (size_t i = 0; i < c.objects; ++i)
            EXPECT_EQ(location.mObjects[i]->mId, int(i));
    }
    MvLocation location;
    Doc text("<Root>L</Root>");
    // A text node named L is not an element, so the location read fails.
    EXPECT_EQ(MvLocationFromXml("L", location, text.Root()), 1);
}

TEST(ObjectXml, StageReaderErrors)
{
    const std::string object = Write(FullObject(), "DbObject0");
    struct Case
    {
        const char* name;
        std::string root; // inner text of <Root>
        std::string error;
    };
    // Each message starts with the reader's prefix. A failing object inside a location is reported
    // as a failure of the whole location. An empty Location0 element loads, while the text node
    // Location1 fails.
    const std::string prefix = "mvStageFromXml(): Loading failed: ";
    const Case cases[] = {
        {"missing", "<Other/>", prefix + "The Node [GameStage] not found."},
        {"not an element", "GameStage", prefix + "The Node [GameStage] is not an TiXmlElement."},
        {"no mLastStage", "<GameStage><mName Value=\"S\"/></GameStage>",
         prefix + "Failed to load mLastStage"},
        {"unreadable mLastStage", "<GameStage><mLastStage Value=\"yes\"/></GameStage>",
         prefix + "Failed to load mLastStage"},
        {"failing location",
         "<GameStage><mLastStage Value=\"1\"/><Location0/>Location1</GameStage>",
         prefix + "Failed to load location [Location1]"},
        {"failing object in a location",
         "<GameStage><mLastStage Value=\"1\"/><Location0><MorvessaObject0/></Location0>"
         "</GameStage>",
         prefix + "Failed to load location [Location0]"},
        {"failing database object",
         "<GameStage><mLastStage Value=\"1\"/>" + object + "<DbObject1/></GameStage>",
         prefix + "Failed to load Object [DbObject1]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Doc doc("<Root>" + c.root + "</Root>");
        MvStage stage;
        EXPECT_EQ(ErrorOf([&] { mvStageFromXml(doc.Root(), stage, "GameStage"); }), c.error);
    }
    MvStage stage;
    // A null parent is reported the same way as a missing node.
    EXPECT_EQ(ErrorOf([&] { mvStageFromXml(nullptr, stage, "GameStage"); }),
              prefix + "The Node [GameStage] not found.");
}

TEST(ObjectXml, StageReadTwiceAndTheLevelSaveForm)
{
    MvStage source("Stage one");
    source.mState = 3;
    source.mUniqueId = 40;
    source.mStartLevel = 4;
    source.mLastStage = true;
    source.mImageGrp = "GRP";
    for (int i = 0; i < 2; ++i)
    {
        auto location = std::make_unique<MvLocation>("L" + std::to_string(i));
        location->mObjects.push_back(std::make_unique<MorvessaObject>(FullObject()));
        source.mLocations.push_back(std::move(location));
    }
    source.mDbObjects.push_back(std::make_unique<MorvessaObject>(FullObject()));
    TiXmlElement root("Root");
    mvStageToXml(&root, source, "GameStage");

    MvStage twice;
    // Reading into the same stage twice overwrites the scalar fields but appends the locations and
    // database objects, giving four locations and two database objects.
    mvStageFromXml(&root, twice, "GameStage");
    mvStageFromXml(&root, twice, "GameStage");
    EXPECT_EQ(twice.mName, "Stage one");
    EXPECT_EQ(twice.mStartLevel, 4);
    EXPECT_TRUE(twice.mLastStage);
    ASSERT_EQ(twice.mLocations.size(), 4u);
    EXPECT_EQ(twice.mLocations[2]->mName, "L0");
    EXPECT_EQ(twice.mDbObjects.size(), 2u);

    // The level's form builds its own objects and keeps its start level.
    int made = 0;
    // readStartLevel set to false leaves mStartLevel as it was. makeObject builds each object the
    // reader creates: three here, one in each of the two locations and one in the database.
    MvStageXmlForm form;
    form.readStartLevel = false;
    form.makeObject = [&made]() -> std::unique_ptr<MorvessaObject>
    {
        ++made;
        return std::make_unique<LenientObject>();
    };
    MvStage saved;
    saved.mStartLevel = 1;
    mvStageFromXml(&root, saved, "GameStage", form);
    EXPECT_EQ(saved.mStartLevel, 1);
    EXPECT_EQ(made, 3);
    EXPECT_NE(dynamic_cast<LenientObject*>(saved.mLocations[1]->mObjects[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<LenientObject*>(saved.mDbObjects[0].get()), nullptr);
}

TEST(ObjectXml, StageCopyAndClear)
{
    auto stage = MvLoadStage(kDataDir + "Stage_demo.xml");
    int copied = 0;
    // Copy calls the factory once per object, in the locations and the database alike.
    // Stage_demo.xml holds four objects, and each copy is a new object.
    auto copy = stage->Copy(
        [&copied](const MorvessaObject& o)
        {
            ++copied;
            return CopyPlainObject(o);
        });
    EXPECT_EQ(copied, 4);
    ASSERT_EQ(copy->mLocations.size(), 2u);
    EXPECT_NE(copy->mLocations[0]->mObjects[0].get(), stage->mLocations[0]->mObjects[0].get());
    EXPECT_EQ(copy->mLocations[1]->mName, "Cellar");
    EXPECT_TRUE(copy->mLocations[1]->mVisited);
    EXPECT_EQ(copy->mLocations[1]->mState, 2);
    EXPECT_EQ(copy->mStartLevel, 1);
    EXPECT_EQ(copy->mUniqueId, 100);
    EXPECT_EQ(copy->mImageGrp, "STAGE_DEMO");

    TiXmlElement a("Root"), b("Root");
    mvStageToXml(&a, *stage, "GameStage");
    // The copy is written after the original is cleared, and its text still matches the
    // original's, which shows the copy holds its own data.
    stage->Clear();
    mvStageToXml(&b, *copy, "GameStage");
    EXPECT_EQ(Print(&a), Print(&b));
    EXPECT_TRUE(stage->mLocations.empty());
    EXPECT_TRUE(stage->mDbObjects.empty());
    EXPECT_EQ(stage->mName, "");
    EXPECT_EQ(stage->mUniqueId, 0);
}

TEST(ObjectXml, LoadStageFile)
{
    auto stage = MvLoadStage(kDataDir + "Stage_demo.xml");
    EXPECT_EQ(stage->mName, "Demo stage");
    EXPECT_FALSE(stage->mLastStage);
    ASSERT_EQ(stage->mLocations.size(), 2u);
    const MvLocation& hall = *stage->mLocations[0];
    ASSERT_EQ(hall.mObjects.size(), 2u);
    const MorvessaObject& door = *hall.mObjects[0];
    EXPECT_EQ(door.mName, "Door");
    EXPECT_EQ(door.mZ, 2);
    EXPECT_FLOAT_EQ(door.mMover.mAmPos.x, 300);
    EXPECT_FLOAT_EQ(door.mAlpha.mAncVal, 255);
    ASSERT_EQ(door.mScrHspots.size(), 2u);
    EXPECT_TRUE(door.mScrHspots[0].mActive);
    EXPECT_FALSE(door.mScrHspots[1].mActive);
    EXPECT_EQ(door.mCsData.GetInt("1st visit"), 3);
    EXPECT_TRUE(door.mCsData.GetBool("Locked"));
    EXPECT_EQ(hall.mObjects[1]->mZoomHspots.size(), 1u);
    EXPECT_FLOAT_EQ(hall.mObjects[1]->mBigPos.x, 200);
    ASSERT_EQ(stage->mDbObjects.size(), 1u);
    EXPECT_EQ(stage->mDbObjects[0]->mType, "Key");
}

TEST(ObjectXml, BadStageFilesNameTheFile)
{
    // Every loader error starts with a fixed text for the step that failed and ends with the
    // quoted path. When the file's first node is not the root element, a hint is added before the
    // closing parenthesis.
    xetest::TempDir dir;
    const std::string base = "MvLoadStage(): Stage loading failed: ";
    const std::string docError = base + "Failed to load XmlDoc: (RunTimeError) ";
    const std::string stageError = base + "Failed to load MvStage from the Xml document: "
                                          "(RunTimeError): mvStageFromXml(): Loading failed: ";
    struct Case
    {
        const char* file;
        const char* bytes; // null: no file
        std::string start;
        const char* hint; // expected after the path, besides the closing
    };
    const Case cases[] = {
        {"missing.xml", nullptr, docError + "Failed to open file", ""},
        {"empty.xml", "", docError + "Error document empty.", ""},
        {"truncated.xml", "<Data><GameStage><mLastStage Value=\"1\"/>", docError, ""},
        {"binary.xml", "\x89PNG\r\n\x1a\n not xml at all", docError, ""},
        {"declaration.xml",
         "<?xml version=\"1.0\"?><Data><GameStage><mLastStage Value=\"1\"/></GameStage></Data>",
         stageError + "The Node [GameStage] not found.",
         ", which must begin with its root element"},
        {"comment.xml", "<!-- a stage --><Data><GameStage/></Data>",
         stageError + "The Node [GameStage] not found.",
         ", which must begin with its root element"},
        {"no stage.xml", "<Data><Stage/></Data>", stageError + "The Node [GameStage] not found.",
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string path = dir / c.file;
        if (c.bytes)
        {
            ASSERT_TRUE(xetest::WriteFileBytes(path, c.bytes));
        }
        const std::string error = ErrorOf([&] { MvLoadStage(path); });
        // rfind from position 0 returns 0 only when error starts with c.start.
        EXPECT_EQ(error.rfind(c.start, 0), 0u) << error;
        const std::string end = " (in \"" + path + "\"" + c.hint + ")";
        ASSERT_GE(error.size(), end.size()) << error;
        EXPECT_EQ(error.substr(error.size() - end.size()), end) << error;
    }
}

TEST(ObjectXml, EmitterFiles)
{
    std::vector<XeParticleInitInfo> infos;
    // Entries are read from XeParticleInitInfo0 upward, and fields missing in the file keep the
    // values of a newly built description.
    XeParticleInitInfoListFromXml(kDataDir + "emitters_demo.xml", infos);
    ASSERT_EQ(infos.size(), 2u);
    const XeParticleInitInfo& a = infos[0];
    EXPECT_EQ(a.mName, "sparkle");
    EXPECT_EQ(a.mMaxAge, 120);
    EXPECT_TRUE(a.mUndying);
    EXPECT_FLOAT_EQ(a.mSpawnRate, 0.5f);
    EXPECT_EQ(a.mGenShape, 4);
    EXPECT_FLOAT_EQ(a.mStartColor[1], 200);
    EXPECT_FLOAT_EQ(a.mMidColor[1], 255); // missing: a new description's white
    EXPECT_FLOAT_EQ(a.mEndColor[3], 0);
    EXPECT_FLOAT_EQ(a.mGravity, 0.05f);
    EXPECT_FLOAT_EQ(a.mRect.mX, -5);
    EXPECT_FLOAT_EQ(a.mRect.mHeight, 10);
    EXPECT_FLOAT_EQ(a.mPos.y, 20);
    EXPECT_EQ(a.mImage, "IMG_SPARK");
    EXPECT_FLOAT_EQ(a.mMinSpeed, 0);
    EXPECT_EQ(infos[1].mPts.size(), 2u);
    EXPECT_FLOAT_EQ(infos[1].mR, 12);

    // Appended to what the list held.
    XeParticleInitInfoListFromXml(kDataDir + "emitters_demo.xml", infos);
    EXPECT_EQ(infos.size(), 4u);

    struct Case
    {
        const char* name;
        const char* text; // null: no file
        size_t count;
        const char* error;
    };
    // Reading stops at the first missing index, so a file with only index 1 gives nothing. A
    // declaration before the root also gives nothing and raises no error, while a text node with
    // the entry's name throws. Errors from loading the document name the file, with @ standing for
    // the path.
    const Case cases[] = {
        {"only index 1", "<E><XeParticleInitInfo1/></E>", 0, nullptr},
        {"two empty", "<E><XeParticleInitInfo0/><XeParticleInitInfo1/></E>", 2, nullptr},
        {"declaration first", "<?xml version=\"1.0\"?><E><XeParticleInitInfo0/></E>", 0, nullptr},
        {"not an element", "<E>XeParticleInitInfo0</E>", 0,
         "XeParticleInfoFromXml(): Loading failed: The Node [XeParticleInitInfo0] is not an "
         "TiXmlElement."},
        // The document loader's own texts name the file.
        {"empty file", "", 0, "Error document empty. (in \"@\")"},
        {"no file", nullptr, 0, "Failed to open file (in \"@\")"},
    };
    xetest::TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "emitters.xml";
        // Removes any file left by an earlier case, so the no-file case really finds none.
        platform::RemoveFile(path);
        if (c.text)
        {
            ASSERT_TRUE(xetest::WriteFileBytes(path, c.text));
        }
        std::vector<XeParticleInitInfo> list;
        const std::string error = ErrorOf([&] { XeParticleInitInfoListFromXml(path, list); });
        std::string expected = c.error ? c.error : "<no throw>";
        if (expected.find('@') != std::string::npos)
            expected.replace(expected.find('@'), 1, path);
        EXPECT_EQ(error, expected);
        EXPECT_EQ(list.size(), c.count);
    }
}

} // namespace
