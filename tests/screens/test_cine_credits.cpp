// The end credits: the list built from the credits records, the scroll that
// follows the number of lines and loops, the fades at the band's edges, the
// input that ends the screen, and what one frame draws.

#include "screens/mv_cine_credits.h"

#include "credits_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using creditstest::FakeCreditsServices;
using creditstest::Record;
using creditstest::Text;
using FrameworkX::Color;

// One fixed update and the frame drawn after it.
void Step(MvCineCredits& s, int updates = 1)
{
    for (int i = 0; i < updates; ++i)
    {
        s.Update();
        s.UpdateF(1);
    }
}

TEST(CineCredits, BuildsCentredLinesAndSkipsUnknownKinds)
{
    FakeCreditsServices services;
    services.AddImage("LOGO", 200, 120);
    services.mRecords = {Record(MvCreditsRecord::kImage, "LOGO"),
                         Record(MvCreditsRecord::kHeader, "Team", 20), Record(7, "ignored", 30),
                         Text("Ann"), Record(-1, "", 5)};
    MvCineCredits screen(services);
    screen.Trigger();

    struct Want
    {
        int isText;
        std::string id;
        std::string text;
        float x, y;
        Color color;
        int height;
    };
    const Want want[] = {
        {0, "LOGO", "", 412, 0, Color(), 120},
        {1, MvCreditsEntry::kHeaderFont, "Team", 492, 140, MvCreditsEntry::kHeaderColor, 30},
        // The unknown kind leaves its 30 pixels and no line.
        {1, MvCreditsEntry::kTextFont, "Ann", 497, 200, MvCreditsEntry::kTextColor, 20},
    };
    ASSERT_EQ(screen.mEntries.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i)
    {
        const MvCreditsEntry& e = screen.mEntries[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.mIsText, want[i].isText);
        EXPECT_EQ(e.mIsText ? e.mFontId : e.mImageId, want[i].id);
        EXPECT_EQ(e.mText, want[i].text);
        EXPECT_FLOAT_EQ(e.mPos.x, want[i].x);
        EXPECT_FLOAT_EQ(e.mPos.y, want[i].y);
        EXPECT_EQ(e.mColor, want[i].color);
        EXPECT_EQ(e.GetHeight(), want[i].height);
        EXPECT_EQ(e.mAlpha.GetVal(), 0);
    }
    // The trailing unknown kind still counts its offset.
    EXPECT_EQ(screen.mTotalHeight, 225);
    EXPECT_FLOAT_EQ(screen.mScroll.GetVal(), 672);
}

// A picture or font the resources do not have: the log names it, its line
// is left out with only its offset kept, and the rest still scrolls.
TEST(CineCredits, MissingPictureOrFontLeavesItsLineOut)
{
    FakeCreditsServices services;
    services.mRecords = {Text("a"), Record(MvCreditsRecord::kImage, "NO_SUCH_PICTURE", 7),
                         Text("b")};
    MvCineCredits screen(services);
    screen.Trigger();
    ASSERT_EQ(screen.mEntries.size(), 2u);
    EXPECT_FLOAT_EQ(screen.mEntries[1].mPos.y, 27);
    EXPECT_EQ(services.mLog, std::vector<std::string>{"Credits: Image resource not found: "
                                                      "NO_SUCH_PICTURE; the line is left out\n"});

    FakeCreditsServices noFont;
    noFont.mFonts.erase(MvCreditsEntry::kHeaderFont);
    noFont.mRecords = {Record(MvCreditsRecord::kHeader, "Team", 5), Text("b")};
    MvCineCredits other(noFont);
    other.Trigger();
    ASSERT_EQ(other.mEntries.size(), 1u);
    EXPECT_EQ(other.mEntries[0].mText, "b");
    EXPECT_FLOAT_EQ(other.mEntries[0].mPos.y, 5);
    EXPECT_EQ(noFont.mLog.size(), 1u);
}

// Forty lines take 6000 updates whatever their height: the list reaches
// its end, wholly above the band, on the 6000th update, which starts it
// again below the band.
TEST(CineCredits, ScrollTimeFollowsTheLineCount)
{
    for (int lineHeight : {20, 90})
    {
        SCOPED_TRACE(lineHeight);
        FakeCreditsServices services;
        services.AddFont(MvCreditsEntry::kTextFont, lineHeight, 10);
        services.mRecords.assign(40, Text("name"));
        MvCineCredits screen(services);
        screen.Trigger();
        const float end = float(100 - 40 * lineHeight);
        EXPECT_EQ(screen.mTotalHeight, 40 * lineHeight);
        EXPECT_FLOAT_EQ(screen.mScroll.GetTargetVal(), end);
        Step(screen, 5999);
        EXPECT_NEAR(screen.mScroll.GetVal(), end + (672 - end) / 6000, 0.5);
        screen.Update();
        EXPECT_TRUE(screen.mScroll.IsChanging());
        EXPECT_FLOAT_EQ(screen.mScroll.GetVal(), 672);
        EXPECT_FLOAT_EQ(screen.mScroll.GetTargetVal(), end);
    }
}

// Without lines the scroll still gets one update instead of a change of no
// time, which the value animator refuses.
TEST(CineCredits, EmptyOrUnknownOnlyTablesScroll)
{
    struct Case
    {
        std::vector<MvCreditsRecord> records;
        int total;
    };
    const Case cases[] = {{{}, 0}, {{Record(5, "x", 30), Record(9, "y")}, 30}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.total);
        FakeCreditsServices services;
        services.mRecords = c.records;
        MvCineCredits screen(services);
        ASSERT_NO_THROW(screen.Trigger());
        EXPECT_TRUE(screen.mEntries.empty());
        EXPECT_EQ(screen.mTotalHeight, c.total);
        Step(screen);
        EXPECT_FLOAT_EQ(screen.mScroll.GetVal(), float(100 - c.total));
        Step(screen, 3);
        EXPECT_FALSE(screen.IsFinished());
        screen.KeyDown(32);
        EXPECT_TRUE(screen.IsFinished());
    }
}

// A line whose top is at the fade-out line (band top + 20) with the scroll
// held still there: the picture taller than 100 pixels fades out over 80
// updates, text over 30; below that line a faded line fades in over 50.
TEST(CineCredits, FadeTimesAtTheBandEdges)
{
    struct Case
    {
        MvCreditsRecord record;
        float scroll;
        int from, to, updates;
    };
    const Case cases[] = {
        {Record(MvCreditsRecord::kImage, "TALL"), 120, 255, 0, 80},
        {Record(MvCreditsRecord::kImage, "SHORT"), 120, 255, 0, 30},
        {Text("line"), 120, 255, 0, 30},
        {Text("line"), 400, 0, 255, 50},
        {Text("line"), 648, 0, 255, 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.record.mImageId + c.record.mText + " at " + xetest::Num(c.scroll));
        FakeCreditsServices services;
        services.AddImage("TALL", 50, 101);
        services.AddImage("SHORT", 50, 100);
        services.mRecords = {c.record};
        MvCineCredits screen(services);
        screen.Trigger();
        screen.mScroll.EndChange();
        screen.mScroll.SetCurrent(c.scroll);
        MvCreditsEntry& entry = screen.mEntries[0];
        entry.mAlpha.SetCurrent(float(c.from));

        Step(screen, c.updates - 1);
        EXPECT_TRUE(entry.mAlpha.IsChanging());
        EXPECT_NE(int(entry.mAlpha.GetVal()), c.to);
        Step(screen);
        EXPECT_FALSE(entry.mAlpha.IsChanging());
        EXPECT_EQ(entry.mAlpha.GetVal(), float(c.to));
    }

    // Below the fade-in line nothing starts.
    FakeCreditsServices services;
    services.mRecords = {Text("line")};
    MvCineCredits screen(services);
    screen.Trigger();
    Step(screen, 4); // the top at 672 - 4 x 592 / 150 > 648
    EXPECT_FALSE(screen.mEntries[0].mAlpha.IsChanging());
    EXPECT_EQ(screen.mEntries[0].mAlpha.GetVal(), 0);
}

// A line that has faded out at the top of the band stays out while it
// leaves; it does not blink back in.
TEST(CineCredits, FadedLineStaysOutAtTheTop)
{
    FakeCreditsServices services;
    services.mRecords = {Text("line")};
    MvCineCredits screen(services);
    screen.Trigger();
    screen.mScroll.EndChange();
    screen.mScroll.SetCurrent(110);
    MvCreditsEntry& entry = screen.mEntries[0];
    entry.mAlpha.SetCurrent(255);
    Step(screen, 30);
    for (int i = 0; i < 100; ++i)
    {
        Step(screen);
        ASSERT_EQ(entry.mAlpha.GetVal(), 0) << "update " << i;
    }
}

// After the last line leaves the band the list starts again below it and the
// lines fade in again.
TEST(CineCredits, LoopRestartsBelowTheBand)
{
    FakeCreditsServices services;
    services.mRecords = {Text("one"), Text("two")};
    MvCineCredits screen(services);
    screen.Trigger();
    const MvCreditsEntry& last = screen.mEntries[1];

    int maxFirstPass = 0;
    for (int i = 0; i < 299; ++i)
    {
        Step(screen);
        maxFirstPass = std::max(maxFirstPass, int(last.mAlpha.GetVal()));
    }
    EXPECT_EQ(maxFirstPass, 255);
    EXPECT_LT(screen.mScroll.GetVal(), 100 - 40 + 3);

    screen.Update();
    EXPECT_TRUE(screen.mScroll.IsChanging());
    EXPECT_FLOAT_EQ(screen.mScroll.GetVal(), 672);
    for (const MvCreditsEntry& e : screen.mEntries)
        EXPECT_GT(screen.mScroll.GetVal() + e.mPos.y, 648);
    screen.UpdateF(1);

    int maxSecondPass = 0;
    for (int i = 0; i < 150; ++i)
    {
        Step(screen);
        maxSecondPass = std::max(maxSecondPass, int(last.mAlpha.GetVal()));
    }
    EXPECT_EQ(maxSecondPass, 255);
}

// Input ends the screen only while it scrolls; the music starts at
// construction, the cursor is hidden by Trigger and back on deletion.
TEST(CineCredits, InputMusicAndCursor)
{
    FakeCreditsServices services;
    services.mRecords = {Text("a")};
    auto screen = std::make_unique<MvCineCredits>(services);
    EXPECT_EQ(services.mCalls, std::vector<std::string>{"music XeMusicCredits 30 0.02 0.04 loop"});
    screen->KeyDown(27);
    screen->MouseDown(5, 5, 1);
    Step(*screen, 3);
    EXPECT_FALSE(screen->IsFinished());
    EXPECT_EQ(screen->mState, MvCineCredits::kBuilt);

    screen->Trigger();
    EXPECT_EQ(services.mCalls.back(), "cursor 11");
    Step(*screen, 3);
    EXPECT_FALSE(screen->IsFinished());
    screen->KeyDown(65);
    EXPECT_TRUE(screen->IsFinished());
    screen->MouseDown(5, 5, 1);
    EXPECT_EQ(screen->mState, MvCineCredits::kEnded);

    MvCineCredits clicked(services);
    clicked.Trigger();
    clicked.MouseDown(1, 1, 2);
    EXPECT_TRUE(clicked.IsFinished());

    screen.reset();
    EXPECT_EQ(services.mCalls.back(), "cursor 0");
}

// One frame: black over the screen, the band, and the lines clipped to the
// band at their fade's alpha; a line that has not faded in draws nothing.
TEST(CineCredits, DrawsTheBandAndFadedLines)
{
    FakeCreditsServices services;
    services.AddImage("PIC", 100, 40);
    services.mRecords = {Record(MvCreditsRecord::kImage, "PIC"), Text("Ann"), Text("Bob")};
    MvCineCredits screen(services);
    screen.Resize(0, 0, 1024, 768);
    screen.Trigger();
    screen.mScroll.EndChange();
    // The picture's top 20 rows lie above the band.
    screen.mScroll.SetCurrent(80.4f);
    screen.mEntries[0].mAlpha.SetCurrent(127.9f);
    screen.mEntries[1].mAlpha.SetCurrent(255.5f);
    screen.mEntries[2].mAlpha.SetCurrent(0.9f);

    xetest::RecordingImage target(1024, 768);
    FrameworkX::Graphics g(&target);
    screen.Draw(&g);

    ASSERT_GE(target.mCalls.size(), 3u);
    EXPECT_EQ(target.mCalls[0].mKind, xetest::RecordingImage::Kind::kFillRect);
    EXPECT_EQ(xetest::RectText(target.mCalls[0].mDest), "0,0,1024,768");
    EXPECT_EQ(target.mCalls[0].mColor, Color::Black);
    EXPECT_EQ(xetest::RectText(target.mCalls[1].mDest), "0,100,1024,568");
    EXPECT_EQ(target.mCalls[1].mColor, Color(25, 19, 19));
    const auto& blit = target.mCalls[2];
    EXPECT_EQ(blit.mKind, xetest::RecordingImage::Kind::kBlit);
    EXPECT_EQ(blit.mText, "Blit 462,100 src 0,20,100,20");
    EXPECT_EQ(blit.mColor.mAlpha, 127);
    EXPECT_EQ(target.mCalls.size(), 3u);

    ASSERT_EQ(services.mTexts.size(), 1u);
    EXPECT_EQ(services.mTexts[0].text, "Ann");
    EXPECT_EQ(services.mTexts[0].x, 497);
    EXPECT_EQ(services.mTexts[0].y, 120 + 16);
    EXPECT_EQ(services.mTexts[0].alpha, 255);
    // The state is left as it was found.
    EXPECT_FALSE(g.GetColorizeImages());
}

} // namespace
