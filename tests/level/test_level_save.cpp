/*
 * Tests the level save. It covers the record writers and readers for the play state, the play
 * statistics and the close button, the whole-level pair XeLevelPlayDataToXml and
 * XeLevelPlayDataFromXml, the file calls WriteLevelPlayState and ReadLevelPlayState, and
 * ResumeOrSetAside. Most tests build a level with MakeLevel, write it to a TiXmlElement or a file,
 * read it into a fresh XeLevelPlayData, and compare fields, element order or whole bytes. The
 * failure tests damage the written XML by removing children, editing attribute texts or replacing
 * runs of bytes. They then check the thrown message through ErrorOf or the first logged line.
 */
#include "gamedata/levelsave/xe_level_save.h"

#include "gamedata/xe_xml_data.h"
#include "level/xe_game_object.h"
#include "level/xe_level_play_data.h"
#include "platform/files.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The text of an element's "Value" at a path of names below node.
std::string ValueAt(const TiXmlNode* node, const std::string& path)
{
    // pos marks the start of the next name. After the last name, pos becomes path.size() + 1,
    // which ends the loop. For "mLpStats/mTPlayTime" the loop takes "mLpStats", sets pos to 9,
    // then takes "mTPlayTime" and sets pos to 20.
    size_t pos = 0;
    while (node && pos <= path.size())
    {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        node = node->FirstChild(path.substr(pos, slash - pos).c_str());
        pos = slash + 1;
    }
    const char* text = node && node->ToElement() ? node->ToElement()->Attribute("Value") : nullptr;
    return text ? text : "<none>";
}

TiXmlDocument Parse(const std::string& text)
{
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    // A parse error fails the current test, but the document is still returned. The message prints
    // the input that failed.
    EXPECT_FALSE(doc.Error()) << text;
    return doc;
}

TEST(LevelSaveRecords, PlayRecordAndStatisticsRoundTrip)
{
    XeLevelPlayState state;
    state.mGameMode = 1;
    state.mCurLevel = 3;
    // Fields marked as not saved must come back at the defaults of a fresh record: mNextLevel
    // reads back as 0 and mMouseObjIdx as -1.
    state.mNextLevel = 2; // not saved
    state.mFirstTime = true;
    state.mPlayerWon = true;
    state.mPlayerExit = true;
    state.mStageDone = true;
    XeLevelPlayStats stats;
    stats.mMouseOldX = -5;
    stats.mMouseOldY = 700;
    stats.mLPlayTime = 42;
    stats.mTPlayTime = 123456;
    stats.mDoShake = true;
    stats.mLevelFade = true;
    stats.mOrigVolume = 0.123456789;
    stats.mShakeAmplitude.mAncVal = 6.5f;
    stats.mZoom.mAncVal = 1.25f;
    stats.mMouseObjIdx = 4; // not saved

    TiXmlElement root("Root");
    XePstateToXml(state, &root, "mPstate");
    XeLpStatsToXml(stats, &root, "mLpStats");
    EXPECT_EQ(ValueAt(&root, "mLpStats/mTPlayTime"), "123456");
    // mOrigVolume is written with six significant digits, so 0.123456789 becomes "0.123457". The
    // value read back therefore compares to 0.123457, not to the original.
    EXPECT_EQ(ValueAt(&root, "mLpStats/mOrigVolume"), "0.123457");
    EXPECT_EQ(ValueAt(&root, "mPstate/mNextLevel"), "<none>");

    XeLevelPlayState stateBack;
    XeLevelPlayStats statsBack;
    // Each reader returns kRead when its element is found and all its required fields are present.
    EXPECT_EQ(XePstateFromXml(stateBack, &root, "mPstate"), XeXmlData::kRead);
    EXPECT_EQ(XeLpStatsFromXml(statsBack, &root, "mLpStats"), XeXmlData::kRead);
    EXPECT_EQ(stateBack.mGameMode, 1u);
    EXPECT_EQ(stateBack.mCurLevel, 3u);
    EXPECT_EQ(stateBack.mNextLevel, 0);
    EXPECT_TRUE(stateBack.mFirstTime);
    // mLevelDone and mPlayerLost were never set, so they read back false.
    EXPECT_FALSE(stateBack.mLevelDone);
    EXPECT_TRUE(stateBack.mPlayerWon);
    EXPECT_FALSE(stateBack.mPlayerLost);
    EXPECT_TRUE(stateBack.mPlayerExit);
    EXPECT_TRUE(stateBack.mStageDone);
    EXPECT_EQ(statsBack.mMouseOldX, -5);
    EXPECT_EQ(statsBack.mMouseOldY, 700);
    EXPECT_EQ(statsBack.mLPlayTime, 42u);
    EXPECT_EQ(statsBack.mTPlayTime, 123456u);
    EXPECT_TRUE(statsBack.mDoShake);
    EXPECT_TRUE(statsBack.mLevelFade);
    EXPECT_DOUBLE_EQ(statsBack.mOrigVolume, 0.123457);
    EXPECT_EQ(statsBack.mShakeAmplitude.mAncVal, 6.5f);
    EXPECT_EQ(statsBack.mZoom.mAncVal, 1.25f);
    EXPECT_EQ(statsBack.mMouseObjIdx, -1);
}

TEST(LevelSaveRecords, RequiredFieldsAndResults)
{
    // name labels the SCOPED_TRACE, element is the XML placed under Root, and result is the code
    // the reader must return.
    struct Case
    {
        const char* name;
        std::string element;
        int result;
    };
    const std::string won = "<mPlayerWon Value=\"0\"/>";
    // These cases show that mPstate requires mGameMode, mPlayerWon and mStageDone. A missing one
    // gives kNotRead, not an exception. Booleans are read as 0 or 1, so a hand-edited "true" also
    // gives kNotRead.
    const Case pstates[] = {
        {"missing", "<Other/>", XeXmlData::kNotRead},
        {"no mGameMode", "<mPstate>" + won + "<mStageDone Value=\"0\"/></mPstate>",
         XeXmlData::kNotRead},
        {"no mPlayerWon", "<mPstate><mGameMode Value=\"0\"/><mStageDone Value=\"0\"/></mPstate>",
         XeXmlData::kNotRead},
        {"no mStageDone", "<mPstate><mGameMode Value=\"0\"/>" + won + "</mPstate>",
         XeXmlData::kNotRead},
        {"hand-edited mStageDone",
         "<mPstate><mGameMode Value=\"0\"/>" + won + "<mStageDone Value=\"true\"/></mPstate>",
         XeXmlData::kNotRead},
        {"only the required fields",
         "<mPstate><mGameMode Value=\"0\"/>" + won + "<mStageDone Value=\"1\"/></mPstate>",
         XeXmlData::kRead},
    };
    for (const Case& c : pstates)
    {
        SCOPED_TRACE(c.name);
        // Each case parses its own document, so no element carries over between cases.
        TiXmlDocument doc = Parse("<Root>" + c.element + "</Root>");
        XeLevelPlayState state;
        EXPECT_EQ(XePstateFromXml(state, doc.RootElement(), "mPstate"), c.result);
    }

    const std::string x = "<mMouseOldX Value=\"1\"/>";
    const std::string shake = "<mDoShake Value=\"0\"/>";
    const std::string fade = "<mLevelFade Value=\"1\"/>";
    // For mLpStats the required fields are mMouseOldX, mDoShake and mLevelFade. Every other
    // statistic may be absent and the record still reads.
    const Case stats[] = {
        {"missing", "<Other/>", XeXmlData::kNotRead},
        {"no mMouseOldX", "<mLpStats>" + shake + fade + "</mLpStats>", XeXmlData::kNotRead},
        {"no mDoShake", "<mLpStats>" + x + fade + "</mLpStats>", XeXmlData::kNotRead},
        {"no mLevelFade", "<mLpStats>" + x + shake + "</mLpStats>", XeXmlData::kNotRead},
        {"only the required fields", "<mLpStats>" + x + shake + fade + "</mLpStats>",
         XeXmlData::kRead},
    };
    for (const Case& c : stats)
    {
        SCOPED_TRACE(c.name);
        TiXmlDocument doc = Parse("<Root>" + c.element + "</Root>");
        XeLevelPlayStats record;
        EXPECT_EQ(XeLpStatsFromXml(record, doc.RootElement(), "mLpStats"), c.result);
    }
}

// --- The whole level -----------------------------------------------------------------

std::unique_ptr<MvGameObject> Object(XeLevelPlayData* level, const std::string& name, int id)
{
    // The object has no XeGobj and belongs to level. Its x position grows with id (id 8 gives 82),
    // so each object writes different values. The "Seen" custom value lets the round trip check
    // each object's own custom data.
    auto obj = std::make_unique<MvGameObject>(static_cast<XeGobj*>(nullptr), level);
    obj->mId = id;
    obj->mName = name;
    obj->mSmallImage = "IMG_" + name;
    obj->mScriptTag = name + "Tag";
    obj->mMover.SetPositions({10.25f * id, 3}, {10.25f * id, 3});
    obj->mCsData.SetVal("Seen", true);
    return obj;
}

// A level in the middle of its stage: two carried objects, two locations
// with an object each, a database object, two slots and custom data whose
// keys include one that is no XML name.
std::unique_ptr<XeLevelPlayData> MakeLevel()
{
    auto level = std::make_unique<XeLevelPlayData>(nullptr);
    XeLevelPlayData* l = level.get();
    l->mState = XeLevelPlayData::kStatePlay;
    l->mPrevState = XeLevelPlayData::kStatePaused;
    l->mAnimTimer = 9;
    l->mNumba.mAncVal = 128;
    l->mPstate.mCurLevel = 1;
    l->mPstate.mPlayerWon = true;
    l->mLpStats.mTPlayTime = 123456;
    l->mLpStats.mOrigVolume = 0.123456789;
    // mObjs holds raw pointers, so release hands each object to the vector.
    // WhatTheReaderRestoresAndWhatItLeaves deletes them itself before clearing the vector.
    l->mObjs.push_back(Object(l, "Key", 7).release());
    l->mObjs.push_back(Object(l, "Coin", 8).release());
    // Only the second carried object gets a close-button timer, which the round trip checks comes
    // back as 20.
    static_cast<MvGameObject*>(l->mObjs[1])->mCb.mDisTimer = 20;
    l->mStage = std::make_unique<MvStage>("Stage two");
    l->mStage->mUniqueId = 9;
    l->mStage->mImageGrp = "STAGE_TWO";
    for (int i = 0; i < 2; ++i)
    {
        auto location = std::make_unique<MvLocation>("L" + std::to_string(i));
        location->mVisited = i == 1;
        location->mObjects.push_back(Object(l, "Thing" + std::to_string(i), 1 + i));
        l->mStage->mLocations.push_back(std::move(location));
    }
    // The database object reuses the name "Key" with id 0. This makes five game objects in all
    // across the carried list, the two locations and the database.
    l->mStage->mDbObjects.push_back(Object(l, "Key", 0));
    l->mBar.mState = MvObjectBar::kShown;
    // The slot ids 7 and 8 match the ids of the two carried objects.
    for (int id : {7, 8})
    {
        MvObjSlot slot;
        slot.mId = id;
        slot.mOccupied = true;
        slot.mImgName = "SLOT";
        l->mBar.mSlots.push_back(slot);
    }
    l->mCsData.SetVal("DoorOpen", true);
    // Keys that are no XML names are written in an escaped form, so they
    // cannot make the save unreadable.
    l->mCsData.SetVal("Talked to 7", 3);
    l->mCsData.SetVal("", true);
    // The value holds a "<", so the writer must escape it. The round trip checks that the text
    // comes back unchanged.
    l->mCsData.SetVal("Note", "a < b");
    return level;
}

// The message of what the call throws; empty when it does not throw.
template <typename F> std::string ErrorOf(F f)
{
    // Only exceptions derived from std::exception are caught. Any other thrown type leaves ErrorOf
    // and fails the test.
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "";
}

TEST(LevelSave, WriteReadWriteGivesTheSameBytes)
{
    xetest::TempDir dir;
    const std::string path = dir / "PlayerSave.xml";
    auto level = MakeLevel();
    WriteLevelPlayState(level.get(), path);
    const std::string first = xetest::ReadFileBytes(path);
    ASSERT_FALSE(first.empty());
    // rfind at position 0 checks that the file begins with the root element, with no XML
    // declaration before it. DamagedSavesAreSetAside shows that a leading declaration makes the
    // read fail.
    EXPECT_EQ(first.rfind("<XELEVELPLAYSTATE>", 0), 0u) << first.substr(0, 80);
    // The key that is no XML name is written as a _k element that holds the key in an attribute.
    EXPECT_NE(first.find("<_k Key=\"\" Value=\"1\" />"), std::string::npos);

    // The sections and the records' fields in the order the file has always held.
    TiXmlDocument doc = Parse(first);
    // Lists the element names directly under the level element, or under the named child of it,
    // separated by spaces. The expectations below fix both the section order and the field order.
    auto childNames = [&doc](const std::string& path)
    {
        const TiXmlNode* node = doc.FirstChild("XELEVELPLAYSTATE")->FirstChild("XeLevelPlayData");
        if (!path.empty())
            node = node->FirstChild(path.c_str());
        std::string names;
        for (const TiXmlElement* e = node->FirstChildElement(); e; e = e->NextSiblingElement())
            names += (names.empty() ? "" : " ") + e->ValueStr();
        return names;
    };
    // Carried objects are numbered by index as mObjs0 and mObjs1, and bar slots likewise as Slot0
    // and Slot1.
    EXPECT_EQ(childNames(""), "mState mPrevState mAnimTimer mNumba mPstate mLpStats mObjs0 mObjs1 "
                              "mStage mBar mCsData");
    EXPECT_EQ(childNames("mPstate"), "mGameMode mCurLevel mFirstTime mLevelDone mPlayerWon "
                                     "mPlayerLost mPlayerExit mStageDone");
    EXPECT_EQ(childNames("mLpStats"), "mMouseOldX mMouseOldY mLPlayTime mTPlayTime mDoShake "
                                      "mShakeSign mDrawPause mLevelFade aLFAlpha mOrigVolume "
                                      "mShakeAmplitude mZoom");
    EXPECT_EQ(childNames("mBar"), "mState mAnimTimer mUpdateCount mMover Slot0 Slot1");

    auto back = std::make_unique<XeLevelPlayData>(nullptr);
    ReadLevelPlayState(nullptr, path, back.get());
    EXPECT_EQ(back->mState, XeLevelPlayData::kStatePlay);
    EXPECT_EQ(back->mPrevState, XeLevelPlayData::kStatePaused);
    EXPECT_EQ(back->mAnimTimer, 9);
    EXPECT_EQ(back->mNumba.mAncVal, 128.0f);
    EXPECT_EQ(back->mPstate.mCurLevel, 1u);
    EXPECT_EQ(back->mLpStats.mTPlayTime, 123456u);
    EXPECT_DOUBLE_EQ(back->mLpStats.mOrigVolume, 0.123457);

    // Carried objects and every stage object are game objects of the new level.
    ASSERT_EQ(back->mObjs.size(), 2u);
    EXPECT_EQ(back->mObjs[1]->mName, "Coin");
    EXPECT_EQ(static_cast<MvGameObject*>(back->mObjs[1])->mCb.mDisTimer, 20);
    // all gathers every object for the checks below: 2 carried, 1 in each of the 2 locations and 1
    // database object, which makes 5.
    std::vector<MorvessaObject*> all(back->mObjs.begin(), back->mObjs.end());
    ASSERT_TRUE(back->mStage);
    ASSERT_EQ(back->mStage->mLocations.size(), 2u);
    for (const auto& location : back->mStage->mLocations)
        for (const auto& obj : location->mObjects)
            all.push_back(obj.get());
    ASSERT_EQ(back->mStage->mDbObjects.size(), 1u);
    all.push_back(back->mStage->mDbObjects[0].get());
    EXPECT_EQ(all.size(), 5u);
    for (MorvessaObject* obj : all)
    {
        auto* game = dynamic_cast<MvGameObject*>(obj);
        ASSERT_NE(game, nullptr) << obj->mName;
        // Each object read back must point to the new level, not to the level that was written.
        EXPECT_EQ(game->mPdata, back.get());
        EXPECT_TRUE(game->mCsData.GetBool("Seen"));
    }
    EXPECT_EQ(back->mStage->mLocations[1]->mObjects[0]->mName, "Thing1");
    EXPECT_TRUE(back->mStage->mLocations[1]->mVisited);
    EXPECT_EQ(back->mStage->mUniqueId, 9);

    ASSERT_EQ(back->mBar.mSlots.size(), 2u);
    EXPECT_EQ(back->mBar.mSlots[1].mId, 8);
    EXPECT_EQ(back->mBar.mState, MvObjectBar::kShown);
    EXPECT_TRUE(back->mCsData.GetBool("DoorOpen"));
    EXPECT_EQ(back->mCsData.GetInt("Talked to 7"), 3);
    EXPECT_EQ(back->mCsData.GetString("Note"), "a < b");

    // Writing the level that was read must give a byte-identical file. This shows the reader
    // restores every written field and the writer's order and formatting are repeatable.
    WriteLevelPlayState(back.get(), path);
    EXPECT_EQ(xetest::ReadFileBytes(path), first);
}

TEST(LevelSave, WhatTheReaderRestoresAndWhatItLeaves)
{
    auto level = MakeLevel();
    // The start level is set before writing, yet it reads back as 0.
    level->mStage->mStartLevel = 4;
    // With no carried objects, no mObjs0 element is written and the reader leaves mObjs empty.
    for (MorvessaObject* obj : level->mObjs)
        delete obj;
    level->mObjs.clear();
    // A script's division by zero must not make the save unreadable.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN and infinity come back as 0 (the velocity's x and mOrigVolume), and the whole read still
    // returns kRead.
    level->mStage->mLocations[0]->mObjects[0]->mMover.mAmVel = {nan, 1};
    level->mStage->mLocations[0]->mObjects[0]->mSize.mAncVal = nan;
    level->mLpStats.mOrigVolume = std::numeric_limits<double>::infinity();
    // The root's name does not matter: the level is written as a child element of whatever element
    // is passed in.
    TiXmlElement root("SomeOtherRoot");
    XeLevelPlayDataToXml(&root, "XeLevelPlayData", level.get());
    EXPECT_EQ(root.FirstChild("XeLevelPlayData")->FirstChild("mObjs0"), nullptr);

    auto back = std::make_unique<XeLevelPlayData>(nullptr);
    EXPECT_EQ(XeLevelPlayDataFromXml(&root, "XeLevelPlayData", nullptr, back.get()),
              XeXmlData::kRead);
    EXPECT_TRUE(back->mObjs.empty());
    // The start level belongs to the stage as built, not to the save.
    EXPECT_EQ(back->mStage->mStartLevel, 0);
    EXPECT_EQ(back->mStage->mName, "Stage two");
    ASSERT_EQ(back->mStage->mLocations[0]->mObjects.size(), 1u);
    EXPECT_EQ(back->mStage->mLocations[0]->mObjects[0]->mMover.mAmVel.x, 0.0f);
    EXPECT_EQ(back->mLpStats.mOrigVolume, 0.0);
}

TEST(LevelSave, CarriedObjectsEndAtTheFirstThatDoesNotRead)
{
    auto level = MakeLevel();
    // A third carried object, Gem at index 2, lets the test remove index 1 and leave a gap in the
    // numbering.
    level->mObjs.push_back(Object(level.get(), "Gem", 9).release());
    TiXmlElement root("Root");
    XeLevelPlayDataToXml(&root, "XeLevelPlayData", level.get());
    TiXmlNode* e = root.FirstChild("XeLevelPlayData");
    // Index 1 missing: the objects 0 and 2 remain, only 0 comes back.
    e->RemoveChild(e->FirstChild("mObjs1"));

    auto back = std::make_unique<XeLevelPlayData>(nullptr);
    EXPECT_EQ(XeLevelPlayDataFromXml(&root, "XeLevelPlayData", nullptr, back.get()),
              XeXmlData::kRead);
    ASSERT_EQ(back->mObjs.size(), 1u);
    EXPECT_EQ(back->mObjs[0]->mName, "Key");

    // An object without a required field ends the list the same way.
    TiXmlElement root2("Root");
    XeLevelPlayDataToXml(&root2, "XeLevelPlayData", level.get());
    TiXmlNode* obj1 = root2.FirstChild("XeLevelPlayData")->FirstChild("mObjs1");
    // Removing mName makes the object at index 1 fail to read, so only index 0 comes back.
    obj1->RemoveChild(obj1->FirstChild("mName"));
    auto back2 = std::make_unique<XeLevelPlayData>(nullptr);
    XeLevelPlayDataFromXml(&root2, "XeLevelPlayData", nullptr, back2.get());
    EXPECT_EQ(back2->mObjs.size(), 1u);
}

TEST(LevelSave, ReaderFailures)
{
    // Level reader errors share this prefix. The missing-stage case shows that the stage reader
    // throws its own message instead.
    const std::string prefix = "XeLevelPlayDataFromXml(): Error loading LevelPlay State: ";
    struct Case
    {
        const char* name;
        const char* remove;   // a child of the level element taken out
        const char* setState; // a field of mPstate set to a text
        const char* stateText;
        // A value of 0 keeps the two slots that MakeLevel gave the bar.
        int slots; // slots on the bar, when not 0
        std::string error;
    };
    // An empty error means the read must not throw. So mBar, mCsData and mPrevState are optional,
    // while mState, mNumba, mPstate, mLpStats and mStage are required. mCurLevel must be below the
    // location count of 2; "-1" is read into an unsigned field as 4294967295 and fails the same
    // check. The bar accepts at most 15 slots.
    const Case cases[] = {
        {"no mState", "mState", nullptr, nullptr, 0, prefix + "Failed to load mState."},
        {"no mNumba", "mNumba", nullptr, nullptr, 0, prefix + "Failed to load mNumba"},
        {"no mPstate", "mPstate", nullptr, nullptr, 0, prefix + "Failed to load mPstate"},
        {"no mLpStats", "mLpStats", nullptr, nullptr, 0, prefix + "Failed to load mLpStats"},
        {"no mStage", "mStage", nullptr, nullptr, 0,
         "mvStageFromXml(): Loading failed: The Node [mStage] not found."},
        {"no mBar", "mBar", nullptr, nullptr, 0, ""},
        {"no mCsData", "mCsData", nullptr, nullptr, 0, ""},
        {"no mPrevState", "mPrevState", nullptr, nullptr, 0, ""},
        {"mCurLevel past the locations", nullptr, "mCurLevel", "2", 0,
         prefix + "mCurLevel (2) is not a location of the stage, which has 2."},
        {"negative mCurLevel", nullptr, "mCurLevel", "-1", 0,
         prefix + "mCurLevel (4294967295) is not a location of the stage, which has 2."},
        {"mCurLevel on the last location", nullptr, "mCurLevel", "1", 0, ""},
        {"15 slots", nullptr, nullptr, nullptr, 15, ""},
        {"16 slots", nullptr, nullptr, nullptr, 16,
         prefix + "mBar holds 16 slots, more than the 15 that fit."},
    };
    // One level serves every case, and only its slot count changes. Each case rewrites it from
    // scratch, so no damage from an earlier case carries over.
    auto level = MakeLevel();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Resizing to 15 or 16 appends default slots. Later cases with 0 shrink the bar back to
        // the first two.
        level->mBar.mSlots.resize(c.slots ? c.slots : 2);
        TiXmlElement root("Root");
        XeLevelPlayDataToXml(&root, "XeLevelPlayData", level.get());
        TiXmlNode* e = root.FirstChild("XeLevelPlayData");
        if (c.remove)
            e->RemoveChild(e->FirstChild(c.remove));
        // The named field of mPstate gets a new Value text; for example, "2" moves mCurLevel past
        // the last location.
        if (c.setState)
            e->FirstChild("mPstate")
                ->FirstChildElement(c.setState)
                ->SetAttribute("Value", c.stateText);
        auto back = std::make_unique<XeLevelPlayData>(nullptr);
        EXPECT_EQ(
            ErrorOf([&] { XeLevelPlayDataFromXml(&root, "XeLevelPlayData", nullptr, back.get()); }),
            c.error);
    }
    // An element without the level child and a null element both give the same error.
    auto back = std::make_unique<XeLevelPlayData>(nullptr);
    TiXmlElement root("Root");
    EXPECT_EQ(
        ErrorOf([&] { XeLevelPlayDataFromXml(&root, "XeLevelPlayData", nullptr, back.get()); }),
        prefix + "Failed to find the child node.");
    EXPECT_EQ(
        ErrorOf([&] { XeLevelPlayDataFromXml(nullptr, "XeLevelPlayData", nullptr, back.get()); }),
        prefix + "Failed to find the child node.");
}

// Damaged files through the level's resume road: each is logged, set aside
// as .bad, and nothing crashes (the sanitised build watches the reads).
TEST(LevelSave, DamagedSavesAreSetAside)
{
    xetest::TempDir dir;
    const std::string path = dir / "PlayerSave.xml";
    std::string good;
    {
        auto level = MakeLevel();
        WriteLevelPlayState(level.get(), path);
        good = xetest::ReadFileBytes(path);
    }
    // The good file with every occurrence of a text replaced.
    auto replaced = [&good](const std::string& from, const std::string& to)
    {
        std::string text = good;
        EXPECT_NE(text.find(from), std::string::npos) << from;
        for (size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    // A null logged value means the file must resume with nothing logged. A root element with
    // another name still reads, while a declaration before the root makes the reader miss the
    // child node.
    const Case cases[] = {
        {"empty", "", "Error document empty."},
        {"truncated at a third", good.substr(0, good.size() / 3), "Error"},
        {"truncated before the end", good.substr(0, good.size() - 5), "Error"},
        {"a declaration first", "<?xml version=\"1.0\" ?>\n" + good,
         "Failed to find the child node."},
        {"mCurLevel out of range",
         replaced("<mCurLevel Value=\"1\" />", "<mCurLevel Value=\"7\" />"), "mCurLevel (7)"},
        {"a stage without mLastStage", replaced("<mLastStage Value=\"0\" />", ""),
         "Failed to load mLastStage"},
        {"another root, still whole", replaced("XELEVELPLAYSTATE>", "OTHER>"), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removing the earlier .bad file makes sure the bytes compared at the end come from this
        // case.
        platform::RemoveFile(path + ".bad");
        ASSERT_TRUE(xetest::WriteFileBytes(path, c.bytes));
        auto level = std::make_unique<XeLevelPlayData>(nullptr);
        std::vector<std::string> lines;
        // ResumeOrSetAside runs the reader on path. As the cases show, it returns true when the
        // read succeeds. When the read throws, it logs lines, returns false and moves the file to
        // path plus ".bad", so path no longer exists.
        const bool resumed = ResumeOrSetAside(
            path, [&](const std::string& p) { ReadLevelPlayState(nullptr, p, level.get()); },
            [&](const std::string& line) { lines.push_back(line); });
        if (!c.logged)
        {
            EXPECT_TRUE(resumed);
            EXPECT_TRUE(lines.empty());
            continue;
        }
        EXPECT_FALSE(resumed);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        EXPECT_FALSE(platform::FileExists(path));
        EXPECT_EQ(xetest::ReadFileBytes(path + ".bad"), c.bytes);
    }
}

TEST(LevelSave, MissingFileAndFailedWrite)
{
    xetest::TempDir dir;
    auto level = std::make_unique<XeLevelPlayData>(nullptr);
    // A missing file throws "Failed to open file" and leaves the level without a stage.
    EXPECT_EQ(ErrorOf([&] { ReadLevelPlayState(nullptr, dir / "none.xml", level.get()); }),
              "Failed to open file");
    EXPECT_FALSE(level->mStage);

    // A save into a missing folder throws and leaves nothing behind.
    auto full = MakeLevel();
    // Only the fact that it throws is checked, not the message text.
    EXPECT_NE(ErrorOf([&] { WriteLevelPlayState(full.get(), dir / "no/PlayerSave.xml"); }), "");
    EXPECT_FALSE(platform::FileExists(dir / "no/PlayerSave.xml"));
}

// A save nested deep enough to run the parser off the stack, or too large to
// read at every start, is refused before it is parsed and set aside.
TEST(LevelSave, SavesTooDeepOrTooLargeAreSetAside)
{
    xetest::TempDir dir;
    const std::string path = dir / "PlayerSave.xml";
    // 40000 nested elements that are never closed. The expected log shows the file is refused
    // before parsing, so the unclosed tags never reach the parser.
    std::string deep = "<XELEVELPLAYSTATE><XeLevelPlayData>";
    for (int i = 0; i < 40000; ++i)
        deep += "<a>";
    struct Case
    {
        const char* name;
        std::string bytes; // empty: a sparse file past the size limit
        const char* logged;
    };
    const Case cases[] = {
        {"deeply nested", deep, "Document refused: elements nested deeper than"},
        {"huge", "", "File refused: larger than"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        platform::RemoveFile(path + ".bad");
        ASSERT_TRUE(xetest::WriteFileBytes(path, c.bytes));
        // An empty case is grown to one byte past XeXmlData::kMaxFileBytes without writing its
        // content. The size check alone must then refuse it.
        if (c.bytes.empty())
            fs::resize_file(path, uintmax_t(XeXmlData::kMaxFileBytes) + 1);
        auto level = std::make_unique<XeLevelPlayData>(nullptr);
        std::vector<std::string> lines;
        EXPECT_FALSE(ResumeOrSetAside(
            path, [&](const std::string& p) { ReadLevelPlayState(nullptr, p, level.get()); },
            [&](const std::string& line) { lines.push_back(line); }));
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        EXPECT_FALSE(platform::FileExists(path));
        EXPECT_TRUE(platform::FileExists(path + ".bad"));
        // Because the file is refused before reading, the level gets no stage.
        EXPECT_FALSE(level->mStage);
    }
}

TEST(LevelSave, CloseButtonElement)
{
    MvObjCloseBtn button;
    button.mState = MvObjCloseBtn::STATE_SHOWN;
    button.mTimer = 3;
    button.mDisTimer = 20;
    button.mAreaMode = MvObjCloseBtn::kAreaCircle;
    button.mPos = {10.25f, 3};
    button.mRect = FrameworkX::FRect(1, 2, 30, 40);
    button.mRad = 12.5f;
    button.mAlpha.mAncVal = 200;
    TiXmlElement root("Root");
    MvObjCloseBtnToXml(&root, "mCb", button);
    // Positions are written with six decimals, so 10.25 becomes "10.250000".
    EXPECT_EQ(std::string(root.FirstChild("mCb")->FirstChildElement("mPos")->Attribute("X")),
              "10.250000");

    MvObjCloseBtn back;
    EXPECT_EQ(MvObjCloseBtnFromXml(back, &root, "mCb"), XeXmlData::kRead);
    EXPECT_EQ(back.mState, MvObjCloseBtn::STATE_SHOWN);
    EXPECT_EQ(back.mTimer, 3);
    EXPECT_EQ(back.mDisTimer, 20);
    EXPECT_EQ(back.mAreaMode, MvObjCloseBtn::kAreaCircle);
    EXPECT_EQ(back.mPos.x, 10.25f);
    EXPECT_EQ(back.mRect, FrameworkX::FRect(1, 2, 30, 40));
    EXPECT_EQ(back.mRad, 12.5f);
    EXPECT_EQ(back.mAlpha.mAncVal, 200.0f);

    // Every field is optional; only a missing element reads 1.
    MvObjCloseBtn untouched;
    TiXmlDocument doc = Parse("<Root><mCb><mTimer Value=\"5\"/></mCb></Root>");
    EXPECT_EQ(MvObjCloseBtnFromXml(untouched, doc.RootElement(), "mCb"), XeXmlData::kRead);
    EXPECT_EQ(untouched.mTimer, 5);
    // Fields that are absent keep the defaults of a freshly built button.
    EXPECT_EQ(untouched.mState, MvObjCloseBtn().mState);
    // When there is no "Other" element, the reader returns kNotRead.
    EXPECT_EQ(MvObjCloseBtnFromXml(untouched, doc.RootElement(), "Other"), XeXmlData::kNotRead);
}

} // namespace
