#include "gamedata/levelsave/xe_level_save.h"

#include "gamedata/xe_xml_data.h"
#include "level/xe_level_play_data.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The text of an element's "Value" at a path of names below node.
std::string ValueAt(const TiXmlNode* node, const std::string& path)
{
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
    EXPECT_FALSE(doc.Error()) << text;
    return doc;
}

TEST(LevelSaveRecords, PlayRecordAndStatisticsRoundTrip)
{
    XeLevelPlayState state;
    state.mGameMode = 1;
    state.mCurLevel = 3;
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
    EXPECT_EQ(ValueAt(&root, "mLpStats/mOrigVolume"), "0.123457");
    EXPECT_EQ(ValueAt(&root, "mPstate/mNextLevel"), "<none>");

    XeLevelPlayState stateBack;
    XeLevelPlayStats statsBack;
    EXPECT_EQ(XePstateFromXml(stateBack, &root, "mPstate"), XeXmlData::kRead);
    EXPECT_EQ(XeLpStatsFromXml(statsBack, &root, "mLpStats"), XeXmlData::kRead);
    EXPECT_EQ(stateBack.mGameMode, 1u);
    EXPECT_EQ(stateBack.mCurLevel, 3u);
    EXPECT_EQ(stateBack.mNextLevel, 0);
    EXPECT_TRUE(stateBack.mFirstTime);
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
    struct Case
    {
        const char* name;
        std::string element;
        int result;
    };
    const std::string won = "<mPlayerWon Value=\"0\"/>";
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
        TiXmlDocument doc = Parse("<Root>" + c.element + "</Root>");
        XeLevelPlayState state;
        EXPECT_EQ(XePstateFromXml(state, doc.RootElement(), "mPstate"), c.result);
    }

    const std::string x = "<mMouseOldX Value=\"1\"/>";
    const std::string shake = "<mDoShake Value=\"0\"/>";
    const std::string fade = "<mLevelFade Value=\"1\"/>";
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

} // namespace
