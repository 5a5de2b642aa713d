// The password grid's rules: ids to places, one pick per row, the delayed
// case-sensitive comparison and its clearing, short rows and the empty
// record that must never pass.

#include "puzzles/boards/mv_pwd_rules.h"

#include "gamedata/xe_puzzle_data.h"

#include <gtest/gtest.h>

namespace
{

MvPasswordInfo Record(std::vector<std::string> rows, std::string password)
{
    MvPasswordInfo record;
    record.mColumns = 4;
    record.mRows = int(rows.size());
    record.mRowTexts = std::move(rows);
    record.mExtraRow = std::move(password);
    return record;
}

MvPwdRules Loaded(const MvPasswordInfo& record)
{
    MvPwdRules rules;
    rules.Load(record);
    return rules;
}

// Steps until the comparison; the check must come on the 25th update.
MvPwdRules::Check RunCheck(MvPwdRules& rules)
{
    for (int i = 1; i < MvPwdRules::kCheckDelay; ++i)
        EXPECT_EQ(rules.Step(), MvPwdRules::Check::kWaiting) << "update " << i;
    return rules.Step();
}

} // namespace

TEST(PwdRules, IdsRunRowByRowOverThreeRowsOfFour)
{
    MvPwdRules rules = Loaded(Record({"TEAR", "BOLD", "WEBS"}, "EBB"));
    ASSERT_EQ(rules.Rows(), 3);
    ASSERT_EQ(rules.Columns(), 4);
    const struct
    {
        int id, row, column;
    } placed[] = {{1, 0, 0}, {4, 0, 3}, {5, 1, 0}, {6, 1, 1}, {11, 2, 2}, {12, 2, 3}};
    for (const auto& p : placed)
    {
        int row = -1, column = -1;
        EXPECT_TRUE(rules.PlaceOf(p.id, row, column)) << p.id;
        EXPECT_EQ(row, p.row) << p.id;
        EXPECT_EQ(column, p.column) << p.id;
        EXPECT_EQ(rules.Row(row)[size_t(column)].mLetter, "TEARBOLDWEBS"[p.id - 1]);
    }
    for (int id : {0, -1, 13})
    {
        int row = 0, column = 0;
        EXPECT_FALSE(rules.PlaceOf(id, row, column)) << id;
        EXPECT_FALSE(rules.Pick(id)) << id;
    }
}

TEST(PwdRules, OneCheckedPickPerRowAndClearedOnlyByAWrongCheck)
{
    MvPwdRules rules = Loaded(Record({"TEAR", "BOLD", "WEBS"}, "EBB"));
    EXPECT_TRUE(rules.Pick(1));
    EXPECT_FALSE(rules.Pick(2)); // the row holds a pick
    EXPECT_FALSE(rules.Pick(1));
    EXPECT_TRUE(rules.Pick(5));
    EXPECT_EQ(rules.ChosenCount(), 2);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(rules.Step(), MvPwdRules::Check::kIdle);
    EXPECT_TRUE(rules.Row(0)[0].mChosen);
    EXPECT_TRUE(rules.Pick(9));
    EXPECT_FALSE(rules.Pick(10)); // nothing changes during the wait
    EXPECT_EQ(RunCheck(rules), MvPwdRules::Check::kMismatched);
    EXPECT_EQ(rules.ChosenCount(), 0);
    for (int r = 0; r < 3; ++r)
        for (const MvPwdRules::Cell& cell : rules.Row(r))
            EXPECT_FALSE(cell.mChosen);
    // Free again: the right letters pass.
    for (int id : {2, 5, 11})
        EXPECT_TRUE(rules.Pick(id));
    EXPECT_EQ(RunCheck(rules), MvPwdRules::Check::kMatched);
}

TEST(PwdRules, LettersMatchByExactByte)
{
    const struct
    {
        const char* password;
        int picks[3];
        MvPwdRules::Check result;
    } cases[] = {
        {"EbB", {2, 7, 12}, MvPwdRules::Check::kMatched},
        {"EbB", {1, 7, 12}, MvPwdRules::Check::kMismatched}, // e for E
        {"EbB", {2, 8, 12}, MvPwdRules::Check::kMismatched}, // B for b
        {"EbB", {2, 7, 11}, MvPwdRules::Check::kMismatched}, // b for B, last row
        {"Eb", {2, 7, 12}, MvPwdRules::Check::kMismatched},  // no character for row 2
        {"", {2, 7, 12}, MvPwdRules::Check::kMismatched},
    };
    for (const auto& c : cases)
    {
        // Small e at id 1, capital E at 2; b at 7 and 11, B at 8 and 12.
        MvPwdRules rules = Loaded(Record({"eEeE", "xxbB", "xxbB"}, c.password));
        for (int id : c.picks)
            ASSERT_TRUE(rules.Pick(id));
        EXPECT_EQ(RunCheck(rules), c.result) << c.password << " " << c.picks[0];
    }
}

TEST(PwdRules, AnEmptyRecordNeverChecksAndNeverPasses)
{
    MvPwdRules rules = Loaded(MvPasswordInfo());
    EXPECT_EQ(rules.Rows(), 0);
    EXPECT_FALSE(rules.Pick(1));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(rules.Step(), MvPwdRules::Check::kIdle) << "update " << i;
}

TEST(PwdRules, ShortRowsBuildOnlyTheirLettersAndSaySo)
{
    MvPwdRules rules;
    MvPasswordInfo record = Record({"TE", "BOLD", ""}, "EBB");
    const std::vector<std::string> problems = rules.Load(record);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("row 0 \"TE\" has 2 of 4"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("row 2 \"\" has 0 of 4"), std::string::npos) << problems[1];
    EXPECT_EQ(rules.Row(0).size(), 2u);
    EXPECT_EQ(rules.Row(2).size(), 0u);
    EXPECT_FALSE(rules.Pick(3)); // past row 0's letters
    EXPECT_TRUE(rules.Pick(2));
    // Fewer row texts than rows reads as empty rows, not past the list.
    record.mRowTexts.resize(1);
    EXPECT_EQ(rules.Load(record).size(), 3u);
    EXPECT_EQ(rules.Rows(), 3);
}
