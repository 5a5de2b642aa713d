// The story board's rules: the deal from the random source, carrying and
// dropping, swaps, right clicks to the tray, the right flags and the win
// test, and the stored pictures, both kept and refused.

#include "puzzles/boards/mv_story_board.h"

#include "gamedata/xe_custom_data.h"
#include "widgets/xe_widget_app_host.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <deque>

namespace
{

class StoryBoardTest : public ::testing::Test
{
protected:
    StoryBoardTest() { mBoard.mPanelSize = XeVector2d(1024, 768); }

    int NextRand()
    {
        if (mRands.empty())
            return mCounter++;
        const int value = mRands.front();
        mRands.pop_front();
        return value;
    }
    // Ends the move under way and runs the landing.
    MvStoryReaction Settle(XeVector2d lastMouse = XeVector2d(400, 400))
    {
        for (int i = 0; i < MvStoryBoard::kMoveUpdates; ++i)
            mBoard.StepMover(1);
        return mBoard.Land(lastMouse);
    }
    // Left click, then the move's end.
    MvStoryReaction Click(int x, int y, XeVector2d lastMouse = XeVector2d(400, 400))
    {
        mBoard.MouseDown(x, y, 1);
        return Settle(lastMouse);
    }
    // The tray's topmost picture carried into cell (c, r), or home when c
    // is negative; answers its home cell.
    std::pair<int, int> CarryTop(int c = -1, int r = -1)
    {
        const MvStoryImage top = mBoard.mTray.back();
        Click(top.mRect.mX + 87, top.mRect.mY + 87);
        EXPECT_EQ(mBoard.mHeldImage.mImageId, top.mImageId);
        if (c < 0)
        {
            c = top.mHomeCol;
            r = top.mHomeRow;
        }
        const XeVector2d centre = mBoard.CellCentre(c, r);
        Click(int(centre.x), int(centre.y));
        return {top.mHomeCol, top.mHomeRow};
    }
    void ClickCell(int c, int r)
    {
        const XeVector2d centre = mBoard.CellCentre(c, r);
        Click(int(centre.x), int(centre.y));
    }
    const MvStoryImage& Find(int k)
    {
        for (auto* list : {&mBoard.mTray, &mBoard.mBoard})
            for (const MvStoryImage& image : *list)
                if (image.mImageId == mBoard.PictureId(k))
                    return image;
        ADD_FAILURE() << "picture " << k << " is nowhere";
        static MvStoryImage none;
        return none;
    }
    // Every picture laid out without the mouse: the tray ones in tray order.
    void LayOut(std::initializer_list<int> tray, std::initializer_list<int> board)
    {
        mBoard.mTray.clear();
        mBoard.mBoard.clear();
        mBoard.mHeldState = MvStoryBoard::kHeldNone;
        for (int k : tray)
        {
            MvStoryImage image;
            image.mImageId = mBoard.PictureId(k);
            image.mHomeCol = MvStoryBoard::HomeCol(k);
            image.mHomeRow = MvStoryBoard::HomeRow(k);
            image.PlaceAt(XeVector2d(790, 100));
            mBoard.mTray.push_back(image);
        }
        for (int k : board)
        {
            MvStoryImage image;
            image.mImageId = mBoard.PictureId(k);
            image.mHomeCol = MvStoryBoard::HomeCol(k);
            image.mHomeRow = MvStoryBoard::HomeRow(k);
            image.PlaceAt(XeVector2d(45.0f + 175.0f * float(image.mHomeCol),
                                     75.0f + 175.0f * float(image.mHomeRow)));
            image.mPlacedRight = true;
            mBoard.mBoard.push_back(image);
        }
    }

    std::deque<int> mRands;
    int mCounter = 0;
    MvStoryBoard mBoard{[this] { return NextRand(); }};
};

TEST_F(StoryBoardTest, DealsTwelvePicturesIntoTheTrayInARandomOrder)
{
    // Places of pictures 1..12, then the picks of the stacking order.
    for (int k = 1; k <= 12; ++k)
    {
        mRands.push_back(k * 100 + 7); // x: % 19 + 781
        mRands.push_back(k * 1000);    // y: % 343 + 86
    }
    for (int pick : {11, 0, 3, 3, 0, 0, 0, 0, 0, 0, 1, 0})
        mRands.push_back(pick);
    mBoard.Deal();
    ASSERT_EQ(mBoard.mTray.size(), 12u);
    EXPECT_TRUE(mBoard.mBoard.empty());
    const int order[] = {12, 1, 5, 6, 2, 3, 4, 7, 8, 9, 11, 10};
    for (int i = 0; i < 12; ++i)
    {
        const MvStoryImage& image = mBoard.mTray[size_t(i)];
        const int k = order[i];
        EXPECT_EQ(image.mImageId, "sc9_story_" + std::to_string(k)) << i;
        EXPECT_EQ(image.mPos.x, float((k * 100 + 7) % 19 + 781)) << k;
        EXPECT_EQ(image.mPos.y, float((k * 1000) % 343 + 86)) << k;
        EXPECT_EQ(image.mRect, FrameworkX::Rect(int(image.mPos.x), int(image.mPos.y), 175, 175));
        EXPECT_EQ(image.mMover.GetPos().x, image.mPos.x + 87) << k;
        EXPECT_EQ(image.mHomeCol, (k - 1) % 4);
        EXPECT_EQ(image.mHomeRow, (k - 1) / 4);
        EXPECT_FALSE(image.mPlacedRight);
    }
}

TEST_F(StoryBoardTest, CarriesAPictureToItsCellAndBackToTheTray)
{
    LayOut({3, 5}, {});
    // The topmost of the two stacked tray pictures is taken.
    MvStoryReaction picked = mBoard.MouseDown(800, 150, 1);
    EXPECT_EQ(picked.mSound, MvStoryReaction::kPicked);
    EXPECT_EQ(picked.mCursor, FrameworkX::CURSOR_HAND);
    EXPECT_EQ(picked.mShadow, MvStoryReaction::kShadowIn);
    EXPECT_EQ(mBoard.mHeldImage.mImageId, "sc9_story_5");
    Settle();
    EXPECT_EQ(mBoard.mHeldImage.mMover.GetPos().x, 800);
    // It follows the mouse, kept 87 pixels inside the panel.
    mBoard.MouseMove(10, 2000);
    EXPECT_EQ(mBoard.mHeldImage.mMover.GetPos().x, 87);
    EXPECT_EQ(mBoard.mHeldImage.mMover.GetPos().y, 768 - 87);

    // Dropped inside its home cell (0, 1): centred there, right.
    MvStoryReaction placed = mBoard.MouseDown(60, 300, 1);
    EXPECT_EQ(placed.mSound, MvStoryReaction::kPlaced);
    EXPECT_EQ(placed.mCursor, FrameworkX::CURSOR_POINTER);
    EXPECT_EQ(placed.mShadow, MvStoryReaction::kShadowOut);
    EXPECT_EQ(mBoard.mHeldState, MvStoryBoard::kHeldLanding);
    // Clicks while it moves do nothing.
    EXPECT_FALSE(mBoard.MouseDown(800, 150, 1).Any());
    Settle();
    ASSERT_EQ(mBoard.mBoard.size(), 1u);
    EXPECT_EQ(mBoard.mBoard[0].mPos.x, 45);
    EXPECT_EQ(mBoard.mBoard[0].mPos.y, 250);
    EXPECT_TRUE(mBoard.mBoard[0].mPlacedRight);

    // Carried back into the tray near its edge: kept wholly inside it.
    Click(100, 300);
    Click(970, 100);
    ASSERT_EQ(mBoard.mTray.size(), 2u);
    EXPECT_EQ(mBoard.mTray[1].mPos.x, 800.5f);
    EXPECT_EQ(mBoard.mTray[1].mPos.y, 86.5f);
    EXPECT_FALSE(mBoard.mTray[1].mPlacedRight);

    // Below the board and just left of the tray a carried picture stays
    // carried; outside the panel nothing reacts at all.
    Click(800, 150);
    for (auto [x, y] : {std::pair{500, 620}, std::pair{770, 300}, std::pair{2000, 300}})
    {
        EXPECT_FALSE(mBoard.MouseDown(x, y, 1).Any()) << x << "," << y;
        EXPECT_EQ(mBoard.mHeldState, MvStoryBoard::kHeldCarried);
    }
    // Column 4 lies in the tray: the picture lands there.
    Click(750, 300);
    EXPECT_EQ(mBoard.mTray.size(), 2u);
    EXPECT_EQ(mBoard.mTray.back().mPos.x, 45 + 700);
}

TEST_F(StoryBoardTest, ADropOnAnOccupiedCellSwaps)
{
    struct Case
    {
        const char* what;
        int x, y; // the drop
    };
    const Case cases[] = {
        {"inside the picture", 400, 150},
        {"on its edge", 395, 75},
        // Left of the board's first column a drop still means column 0:
        // the picture there is swapped out, not covered.
        {"in the margin beside it", 20, 150},
    };
    for (const Case& c : cases)
    {
        // Picture 6 lies in cell (2, 0) (and (0, 0) for the margin case).
        LayOut({1}, {});
        MvStoryImage six;
        six.mImageId = "sc9_story_6";
        six.mHomeCol = 1;
        six.mHomeRow = 1;
        const int col = c.x < 45 ? 0 : 2;
        six.PlaceAt(XeVector2d(45.0f + 175.0f * float(col), 75));
        mBoard.mBoard = {six};
        Click(800, 150);
        MvStoryReaction swap = mBoard.MouseDown(c.x, c.y, 1);
        EXPECT_EQ(swap.mSound, MvStoryReaction::kPicked) << c.what;
        EXPECT_EQ(swap.mCursor, FrameworkX::CURSOR_HAND) << c.what;
        EXPECT_EQ(mBoard.mHeldState, MvStoryBoard::kHeldSwapBase + 0) << c.what;
        MvStoryReaction jump = Settle(XeVector2d(300, 500));
        EXPECT_EQ(jump.mShadow, MvStoryReaction::kShadowIn) << c.what;
        // Picture 1 lies in the cell, right when it is its home; 6 is carried
        // towards the mouse.
        ASSERT_EQ(mBoard.mBoard.size(), 1u) << c.what;
        EXPECT_EQ(mBoard.mBoard[0].mImageId, "sc9_story_1") << c.what;
        EXPECT_EQ(mBoard.mBoard[0].mPos.x, 45.0f + 175.0f * float(col)) << c.what;
        EXPECT_EQ(mBoard.mBoard[0].mPlacedRight, col == 0) << c.what;
        EXPECT_EQ(mBoard.mHeldState, MvStoryBoard::kHeldCarried) << c.what;
        EXPECT_EQ(mBoard.mHeldImage.mImageId, "sc9_story_6") << c.what;
        Settle();
        EXPECT_EQ(mBoard.mHeldImage.mMover.GetPos().x, 300) << c.what;
        EXPECT_EQ(mBoard.mHeldImage.mMover.GetPos().y, 500) << c.what;
    }
}

TEST_F(StoryBoardTest, OnlyTheLastDropCountsAndAllTwelveRightWin)
{
    // Eleven right and one not: no win, and no second test before a landing.
    LayOut({}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    mBoard.mBoard[11].mPlacedRight = false;
    EXPECT_FALSE(mBoard.WinTest());
    EXPECT_TRUE(mBoard.mWinChecked);
    mBoard.mBoard[11].mPlacedRight = true;
    EXPECT_FALSE(mBoard.WinTest());
    // Lifted and put home: the landing runs the test again, which wins once.
    ClickCell(3, 2);
    EXPECT_FALSE(mBoard.mHeldImage.mPlacedRight);
    ClickCell(3, 2);
    EXPECT_TRUE(mBoard.WinTest());
    EXPECT_FALSE(mBoard.WinTest());

    // A right picture lifted loses its flag; 5 and 6 traded are two wrong.
    ClickCell(0, 1);
    ClickCell(1, 1); // 5 lands on 6, 6 is carried
    ClickCell(0, 1);
    EXPECT_EQ(mBoard.mBoard.size(), 12u);
    EXPECT_FALSE(mBoard.WinTest());
    ClickCell(0, 1); // 6 lifted
    ClickCell(1, 1); // 6 home, 5 carried
    EXPECT_EQ(mBoard.mBoard.size(), 11u);
    EXPECT_FALSE(mBoard.WinTest());
    ClickCell(0, 1);
    EXPECT_TRUE(mBoard.WinTest());
}

TEST_F(StoryBoardTest, RightClicksSendPicturesToASeededTrayPlace)
{
    LayOut({1}, {6});
    // A board picture straight to the tray: centre at random % 19 + 781 + 87
    // and random % 343 + 86 + 87.
    mRands = {40, 1000};
    MvStoryReaction back = mBoard.MouseDown(300, 300, -1);
    EXPECT_EQ(back.mSound, MvStoryReaction::kPlaced);
    EXPECT_EQ(mBoard.mHeldState, MvStoryBoard::kHeldLanding);
    EXPECT_FALSE(mBoard.mHeldImage.mPlacedRight);
    EXPECT_TRUE(mBoard.mBoard.empty());
    Settle();
    ASSERT_EQ(mBoard.mTray.size(), 2u);
    EXPECT_EQ(mBoard.mTray[1].mImageId, "sc9_story_6");
    EXPECT_EQ(mBoard.mTray[1].mPos.x, float(40 % 19 + 781));
    EXPECT_EQ(mBoard.mTray[1].mPos.y, float(1000 % 343 + 86));

    // A carried picture too (double right clicks count), with the pointer.
    Click(800, 450, XeVector2d());
    mRands = {18, 342};
    MvStoryReaction carried = mBoard.MouseDown(300, 300, -2);
    EXPECT_EQ(carried.mCursor, FrameworkX::CURSOR_POINTER);
    Settle();
    EXPECT_EQ(mBoard.mTray.back().mPos.x, float(18 + 781));
    EXPECT_EQ(mBoard.mTray.back().mPos.y, float(342 + 86));

    // In the tray, or on no picture, a right click does nothing.
    EXPECT_FALSE(mBoard.MouseDown(800, 300, -1).Any());
    EXPECT_FALSE(mBoard.MouseDown(300, 300, -1).Any());
    EXPECT_EQ(mBoard.mHeldState, MvStoryBoard::kHeldNone);
}

TEST_F(StoryBoardTest, SavedListsRestoreExactly)
{
    mBoard.Deal();
    const auto home = CarryTop(); // right
    const int wrongCol = (home.first + 1) % 4;
    CarryTop(wrongCol, home.second); // wrong
    Click(mBoard.mTray.back().mRect.mX + 87, mBoard.mTray.back().mRect.mY + 87);
    Click(955, 584); // a tray picture moved within the tray
    MvCustomData data;
    mBoard.Save(data);
    EXPECT_EQ(data.GetInt("StoryImageInvSize"), 10);
    EXPECT_EQ(data.GetInt("StoryImagePlacedSize"), 2);
    EXPECT_EQ(data.GetInt("StoryImagePlaced_Col_0"), home.first);
    EXPECT_TRUE(data.GetBool("StoryImagePlaced_rite_0"));
    EXPECT_FALSE(data.GetBool("StoryImagePlaced_rite_1"));

    MvStoryBoard again{[] { return 0; }};
    again.mPanelSize = mBoard.mPanelSize;
    ASSERT_TRUE(MvStoryBoard::HasStored(data));
    ASSERT_EQ(again.Restore(data), "");
    for (auto [a, b] :
         {std::pair{&mBoard.mTray, &again.mTray}, std::pair{&mBoard.mBoard, &again.mBoard}})
    {
        ASSERT_EQ(a->size(), b->size());
        for (size_t i = 0; i < a->size(); ++i)
        {
            EXPECT_EQ((*a)[i].mImageId, (*b)[i].mImageId) << i;
            EXPECT_EQ((*a)[i].mPos.x, (*b)[i].mPos.x) << i;
            EXPECT_EQ((*a)[i].mPos.y, (*b)[i].mPos.y) << i;
            EXPECT_EQ((*a)[i].mRect, (*b)[i].mRect) << i;
            EXPECT_EQ((*a)[i].mMover.GetPos().x, (*b)[i].mMover.GetPos().x) << i;
            EXPECT_EQ((*a)[i].mHomeCol, (*b)[i].mHomeCol) << i;
            EXPECT_EQ((*a)[i].mHomeRow, (*b)[i].mHomeRow) << i;
            EXPECT_EQ((*a)[i].mPlacedRight, (*b)[i].mPlacedRight) << i;
        }
    }
}

TEST_F(StoryBoardTest, StoredPicturesThatDoNotFitAreRefused)
{
    struct Case
    {
        const char* what;
        void (*spoil)(MvCustomData&);
    };
    const Case cases[] = {
        {"a tray size short", [](MvCustomData& d) { d.SetVal("StoryImageInvSize", 9); }},
        {"sizes past twelve", [](MvCustomData& d) { d.SetVal("StoryImagePlacedSize", 3); }},
        {"a negative size",
         [](MvCustomData& d)
         {
             d.SetVal("StoryImageInvSize", 14);
             d.SetVal("StoryImagePlacedSize", -2);
         }},
        {"only the board's size",
         [](MvCustomData& d) { d = MvCustomData(), d.SetVal("StoryImagePlacedSize", 0); }},
        {"a picture twice",
         [](MvCustomData& d) { d.SetVal("StoryImageInv_3", d.GetString("StoryImageInv_4")); }},
        {"an unknown picture",
         [](MvCustomData& d) { d.SetVal("StoryImageInv_0", "sc9_story_13"); }},
        {"a missing picture", [](MvCustomData& d) { d.SetVal("StoryImagePlaced_1", ""); }},
        {"a column out of range", [](MvCustomData& d) { d.SetVal("StoryImageInv_Col_2", 4); }},
        {"a row out of range", [](MvCustomData& d) { d.SetVal("StoryImagePlaced_Row_0", -1); }},
        {"another picture's home", [](MvCustomData& d)
         { d.SetVal("StoryImageInv_Col_5", (d.GetInt("StoryImageInv_Col_5") + 1) % 4); }},
        {"a place off the panel", [](MvCustomData& d) { d.SetValf("StoryImageInv_x_1", 5000.0f); }},
        {"a place that is no number",
         [](MvCustomData& d) { d.SetValf("StoryImagePlaced_y_0", std::nanf("")); }},
        {"a place beyond the int range",
         [](MvCustomData& d) { d.SetValf("StoryImageInv_x_1", 1e30f); }},
        {"sizes whose sum overflows",
         [](MvCustomData& d)
         {
             d.SetVal("StoryImageInvSize", INT_MAX);
             d.SetVal("StoryImagePlacedSize", INT_MAX);
         }},
    };
    mBoard.Deal();
    CarryTop();
    CarryTop();
    MvCustomData good;
    mBoard.Save(good);
    for (const Case& c : cases)
    {
        MvCustomData data = good;
        c.spoil(data);
        MvStoryBoard again{[] { return 0; }};
        again.mPanelSize = mBoard.mPanelSize;
        EXPECT_NE(again.Restore(data), "") << c.what;
        EXPECT_TRUE(again.mTray.empty() && again.mBoard.empty()) << c.what;
    }
}

} // namespace
