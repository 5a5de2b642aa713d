/*
 * Checks, through their public fields, how MvDialogData attaches actions to named options and how
 * MvBookPages places paragraphs on numbered pages.
 */
#include "gamedata/xe_book_data.h"
#include "gamedata/xe_dialog_data.h"

#include <gtest/gtest.h>

using FrameworkX::Color;

// As the checks show, AddOption returns the new option's index, while AddAction returns the option
// count. AddAction appends its action to every option whose name matches exactly, and the colour
// form also sets mColor on those options.
TEST(ContentRecords, DialogActionsAttachByExactName)
{
    MvDialogData data;
    EXPECT_EQ(data.AddOption("Ask", "Who are you?", "SetBool", "asked"), 0);
    EXPECT_EQ(data.AddOption("Leave", "Bye", "Close", ""), 1);
    EXPECT_EQ(data.AddOption("Ask", "And you?", "SetInt", "n"), 2);

    EXPECT_EQ(data.AddAction("Ask", Color(1, 2, 3, 4), "LoadNextDialog", "D2"), 3);
    // Case matters: "ask" matches no option, so nothing is added, yet the count 3 is still
    // returned.
    EXPECT_EQ(data.AddAction("ask", "Late", "x"), 3);
    EXPECT_EQ(data.AddAction("Leave", "CallScript", "OnBye"), 3);

    using Actions = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(data.mOptions[0].mActions, (Actions{{"SetBool", "asked"}, {"LoadNextDialog", "D2"}}));
    EXPECT_EQ(data.mOptions[2].mActions, (Actions{{"SetInt", "n"}, {"LoadNextDialog", "D2"}}));
    EXPECT_EQ(data.mOptions[1].mActions, (Actions{{"Close", ""}, {"CallScript", "OnBye"}}));
    EXPECT_EQ(data.mOptions[0].mColor, Color(1, 2, 3, 4));
    EXPECT_EQ(data.mOptions[2].mColor, Color(1, 2, 3, 4));
    // The form without a colour leaves it alone.
    EXPECT_EQ(data.mOptions[1].mColor, Color(0, 0, 0, 255));
    EXPECT_EQ(data.mOptions[1].mText, "Bye");
}

// Page index 2 on an empty book grows the list to three pages and leaves page 1 empty. A negative
// index adds nothing, so the size stays 3. mIsPicture and mAlign stay 0 here.
TEST(ContentRecords, AddParaGrowsThePageList)
{
    MvBookPages book;
    book.AddPara(2, Color(9, 8, 7, 255), 1, "third page");
    book.AddPara(0, Color(), 0, "first page");
    book.AddPara(2, Color(), 3, "more");
    // No page before the first.
    book.AddPara(-1, Color(), 0, "nowhere");

    ASSERT_EQ(book.mPages.size(), 3u);
    EXPECT_EQ(book.mPages[0].size(), 1u);
    EXPECT_TRUE(book.mPages[1].empty());
    ASSERT_EQ(book.mPages[2].size(), 2u);
    const MvBookParagraph& p = book.mPages[2][0];
    EXPECT_EQ(p.mText, "third page");
    EXPECT_EQ(p.mColor, Color(9, 8, 7, 255));
    EXPECT_EQ(p.mGapLines, 1);
    EXPECT_EQ(p.mIsPicture, 0);
    EXPECT_EQ(p.mAlign, 0);
    EXPECT_EQ(book.mPages[2][1].mGapLines, 3);
}
