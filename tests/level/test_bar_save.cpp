/*
 * Tests how the level save writes and reads the object bar, and how a stage resumes from its save
 * file. The bar tests write a filled bar under a named element, check the order of a slot's
 * children, read it back and compare each field, then write the read bar again and compare the
 * printed text. A table of hand-written bars checks the reader's result and how many slots it
 * appends. The resume test passes ResumeOrSetAside a reader that throws or returns, then checks
 * the log lines and where the save file ends up.
 */
#include "gamedata/levelsave/xe_level_save.h"

#include "gamedata/xe_xml_data.h"
#include "platform/files.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Stream printing puts the whole tree on one line without indentation, so two trees compare as
// plain strings.
std::string Print(const TiXmlNode* node)
{
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    node->Accept(&printer);
    return printer.Str();
}

// A mover element that the reader accepts, as the case with only the required fields shows; the
// cases append it to bars that must read.
const char kMover[] = "<mMover><mAmMode Value=\"0\"/><mAmAccel X=\"0\" Y=\"0\"/>"
                      "<mAmOverShoot Value=\"1.1\"/></mMover>";

// Sets every field away from its default, so a field the writer or reader drops shows up as a
// difference. The slots sit at x 160 and 216 (160 + 56), and only the first is occupied.
MvObjectBar FullBar()
{
    MvObjectBar bar;
    bar.mState = 3;
    bar.mAnimTimer = 7;
    // 4000000000 is above the largest 32-bit signed value (2147483647), so this checks that the
    // count survives as unsigned.
    bar.mUpdateCount = 4000000000u;
    bar.mMover.SetPositions({0, 747}, {0, 688});
    bar.mMover.mAmMode = XE_AMM_DECCEL;
    for (int i = 0; i < 2; ++i)
    {
        MvObjSlot slot;
        slot.mId = 10 + i;
        slot.mUpdateCount = 5u + i;
        slot.mOccupied = i == 0;
        slot.mDraw = true;
        slot.mImgName = "MV_IMG_SLOT" + std::to_string(i);
        slot.mMover.SetPositions({160.0f + 56 * i, 709}, {160.0f + 56 * i, 709});
        slot.mDim = FrameworkX::Rect(160 + 56 * i, 709, 56, 56);
        bar.mSlots.push_back(slot);
    }
    return bar;
}

TEST(BarSave, RoundTripKeepsEveryFieldAndTheWrittenOrder)
{
    MvObjectBar bar = FullBar();
    TiXmlElement root("Root");
    MvObjectBarToXml(bar, &root, "mBar");

    // The children in the order the file has always held them.
    std::vector<std::string> names;
    // Slots are written as Slot<index>, so Slot1 is the second slot.
    const TiXmlElement* slot = root.FirstChildElement("mBar")->FirstChildElement("Slot1");
    for (const TiXmlElement* e = slot->FirstChildElement(); e; e = e->NextSiblingElement())
        names.push_back(e->ValueStr());
    EXPECT_EQ(names, (std::vector<std::string>{"mId", "mUpdateCount", "mOccupied", "mDraw",
                                               "mImgName", "mDim_mHeight", "mDim_mWidth", "mDim_mX",
                                               "mDim_mY", "mMover"}));

    MvObjectBar back;
    ASSERT_EQ(MvObjectBarFromXml(back, &root, "mBar"), XeXmlData::kRead);
    EXPECT_EQ(back.mState, 3);
    EXPECT_EQ(back.mAnimTimer, 7);
    EXPECT_EQ(back.mUpdateCount, 4000000000u);
    EXPECT_EQ(back.mMover.GetTarget().y, 688.0f);
    ASSERT_EQ(back.mSlots.size(), 2u);
    EXPECT_EQ(back.mSlots[1].mId, 11);
    EXPECT_EQ(back.mSlots[1].mUpdateCount, 6u);
    EXPECT_FALSE(back.mSlots[1].mOccupied);
    EXPECT_TRUE(back.mSlots[0].mOccupied);
    EXPECT_TRUE(back.mSlots[1].mDraw);
    EXPECT_EQ(back.mSlots[1].mImgName, "MV_IMG_SLOT1");
    EXPECT_EQ(back.mSlots[1].mDim, FrameworkX::Rect(216, 709, 56, 56));
    EXPECT_EQ(back.mSlots[1].mMover.GetPos().x, 216.0f);
    // The object pointer is not written, so it reads back as null.
    EXPECT_EQ(back.mSlots[1].mPobj, nullptr);

    TiXmlElement again("Root");
    MvObjectBarToXml(back, &again, "mBar");
    // Writing the read bar again gives the same text, so reading loses nothing that the writer
    // stores.
    EXPECT_EQ(Print(&again), Print(&root));
}

TEST(BarSave, ReaderResults)
{
    const std::string slot0 = "<Slot0><mId Value=\"3\"/><mImgName Value=\"A\"/></Slot0>";
    struct Case
    {
        const char* name;
        std::string bar;
        int result;
        size_t slots;
    };
    // mState and mMover are both required. Slots are read from Slot0 upward and stop at the first
    // one missing mId or mImgName, so a slot after a gap or after a broken slot is not read.
    const Case cases[] = {
        {"missing", "<Other/>", XeXmlData::kNotRead, 0},
        {"no mState", std::string("<mBar>") + kMover + "</mBar>", XeXmlData::kNotRead, 0},
        {"no mMover", "<mBar><mState Value=\"0\"/>" + slot0 + "</mBar>", XeXmlData::kNotRead, 0},
        {"only the required fields",
         std::string("<mBar><mState Value=\"0\"/>") + kMover + "</mBar>", XeXmlData::kRead, 0},
        // A slot without its image name ends the list; the bar still reads.
        {"slot 1 without mImgName",
         std::string("<mBar><mState Value=\"0\"/>") + kMover + slot0 +
             "<Slot1><mId Value=\"4\"/></Slot1><Slot2><mId Value=\"5\"/>"
             "<mImgName Value=\"C\"/></Slot2></mBar>",
         XeXmlData::kRead, 1},
        {"slot 0 without mId",
         std::string("<mBar><mState Value=\"0\"/>") + kMover +
             "<Slot0><mImgName Value=\"A\"/></Slot0></mBar>",
         XeXmlData::kRead, 0},
        {"slot gap",
         std::string("<mBar><mState Value=\"0\"/>") + kMover + slot0 +
             "<Slot2><mId Value=\"5\"/><mImgName Value=\"C\"/></Slot2></mBar>",
         XeXmlData::kRead, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TiXmlDocument doc;
        doc.Parse(("<Root>" + c.bar + "</Root>").c_str());
        ASSERT_FALSE(doc.Error());
        MvObjectBar bar;
        EXPECT_EQ(MvObjectBarFromXml(bar, doc.RootElement(), "mBar"), c.result);
        EXPECT_EQ(bar.mSlots.size(), c.slots);
    }
}

TEST(BarSave, SlotFieldsTheFileLeavesOutKeepTheirDefaults)
{
    TiXmlDocument doc;
    // The image name is present but empty, which still counts as present, so the slot reads.
    doc.Parse((std::string("<Root><mBar><mState Value=\"0\"/>") + kMover +
               "<Slot0><mId Value=\"3\"/><mImgName Value=\"\"/></Slot0></mBar></Root>")
                  .c_str());
    MvObjectBar bar;
    // The reader appends after the slots already in the bar, so the slot it reads lands at index
    // 1.
    bar.mSlots.emplace_back(); // the reader appends
    ASSERT_EQ(MvObjectBarFromXml(bar, doc.RootElement(), "mBar"), XeXmlData::kRead);
    ASSERT_EQ(bar.mSlots.size(), 2u);
    const MvObjSlot& slot = bar.mSlots[1];
    EXPECT_EQ(slot.mId, 3);
    EXPECT_EQ(slot.mUpdateCount, 0u);
    EXPECT_FALSE(slot.mOccupied);
    EXPECT_FALSE(slot.mDraw);
    EXPECT_EQ(slot.mImgName, "");
    EXPECT_EQ(slot.mDim, FrameworkX::Rect());
    EXPECT_EQ(slot.mMover.GetPos().x, 0.0f);
    EXPECT_EQ(slot.mPobj, nullptr);
}

TEST(LevelResume, ASaveThatFailsIsSetAsideAndTheStageStartsAfresh)
{
    xetest::TempDir dir;
    const std::string path = dir / "PlayerSave.xml";
    struct Case
    {
        const char* name;
        bool fails;
        bool fileExists;
        bool oldBadFile;
    };
    // In the missing-file case the reader still runs once and throws, as it would for a file that
    // cannot be opened.
    const Case cases[] = {
        {"read", false, true, false},
        {"failing read", true, true, false},
        {"failing read over an older set-aside file", true, true, true},
        {"missing file", true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removing both files first lets each case start only from the files it writes itself.
        platform::RemoveFile(path);
        platform::RemoveFile(path + ".bad");
        if (c.fileExists)
        {
            ASSERT_TRUE(xetest::WriteFileBytes(path, "save"));
        }
        if (c.oldBadFile)
        {
            ASSERT_TRUE(xetest::WriteFileBytes(path + ".bad", "older"));
        }
        std::vector<std::string> lines;
        int reads = 0;
        // The reader is called once with the save's path; a throw from it counts as a failed
        // resume.
        const bool resumed = ResumeOrSetAside(
            path,
            [&](const std::string& p)
            {
                ++reads;
                EXPECT_EQ(p, path);
                if (c.fails)
                    throw std::runtime_error("Failed to load mLpStats");
            },
            [&](const std::string& line) { lines.push_back(line); });
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(resumed, !c.fails);
        if (!c.fails)
        {
            EXPECT_TRUE(lines.empty());
            EXPECT_EQ(xetest::ReadFileBytes(path), "save");
            continue;
        }
        // The first log line must carry both the reader's error text and the path of the failed
        // save.
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find("Failed to load mLpStats"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
        EXPECT_FALSE(platform::FileExists(path));
        // After a failure the save is moved aside to path + ".bad", replacing any older file
        // there; when no save existed, the .bad file reads back empty.
        EXPECT_EQ(xetest::ReadFileBytes(path + ".bad"), c.fileExists ? "save" : "");
    }
}

} // namespace
