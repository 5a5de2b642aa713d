// The book and the info sheet over a running level. The book's page
// pictures are 740 by 580, so the picture sits at (142, 98), its left column
// at (236, 238) and its right one at (552, 238); the page buttons (40 by 20)
// at (756, 614) and (236, 614), the close button at (853, 618). The sheets
// are 400 by 500, at (312, 178).

#include "over_level_fixture.h"

#include "gamedata/xe_book_data.h"
#include "screens/mv_book_widget.h"
#include "scripting/xe_lua_include.h"
#include "widgets/xe_widget_button.h"

#include <gtest/gtest.h>

namespace
{

using Book = MvBookWidget;
using FrameworkX::Color;
using FrameworkX::Rect;

// The updates from opening to reading: fade-in, opening animation, text.
constexpr int kBookReadingAt = 1 + 30 + 60 + 6;
// A sheet has no animation.
constexpr int kSheetReadingAt = 1 + 30 + 5;

// Adds the book's pictures and a five-page book to the level fixture, so each test opens real
// widgets over the running level and drives them through the manager's update, draw and mouse
// passes.
class BookWidget : public screentest::OverLevel
{
protected:
    void SetUp() override
    {
        OverLevel::SetUp();
        std::vector<std::string> frames;
        // The eighteen opening frames, numbered 0 to 17, share one 740 by 580 picture; the first
        // test sees frame 1 after 31 updates and frame 17 after 91.
        for (int i = 0; i < 18; ++i)
            frames.push_back("MV_IMG_CMN_common_journal" + std::to_string(i));
        AddPicture(frames, 740, 580);
        AddPicture({"MV_IMG_CMN_INFO_BG", "MV_IMG_CMN_INFO_BG1", "MV_IMG_CMN_INFO_BG2"}, 400, 500);
        // The three button ids share one picture of four 40 by 20 columns, and each button's
        // bounds come out one column wide.
        AddPicture({"MV_IMG_CMN_BOOK_CLOSE", "MV_IMG_CMN_BOOK_NEXT", "MV_IMG_CMN_BOOK_PREV"}, 40,
                   20, 4);
        // The 100 by 50 picture that picture paragraphs name, used by the diary sheet and the
        // alignment test.
        AddPicture({"PLATE"}, 100, 50);
        // Page p gets the one text "p<p>" with no gap, so pages run 0 to 4 and the last spread has
        // only a left page.
        for (int p = 0; p < 5; ++p)
            mFivePages.AddPara(p, Color(10, 20, 30, 255), 0, "p" + std::to_string(p));
    }
    // The key "ShelfRead" is what the level's data gets set true for once the closed book is gone.
    Book* OpenFive() { return Book::OpenBook(&Level(), mDoor, "ShelfRead", mFivePages, kFont); }
    // The pages drawn: the texts alone, where they start.
    std::vector<std::string> Pages(Book& book)
    {
        std::vector<std::string> out;
        for (const std::string& d : Drawn(book))
            if (d.rfind("Blit", 0) != 0)
                out.push_back(d.substr(0, d.find('/')));
        return out;
    }
    // Null counts as hidden, so books and sheets built without page buttons read the same as ones
    // whose buttons are hidden or disabled.
    static bool Shown(const XeWidgetButton* b) { return b && b->mVisible && !b->mDisabled; }
    // Clicks the centre through the manager, so the click must pass hit-testing of the whole tree;
    // the next button at (756, 614, 40, 20) is clicked at (776, 624).
    void ClickButton(XeWidgetButton* b)
    {
        const Rect r = b->GetBounds();
        Click(r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
    }

    static constexpr const char* kFont = "MV_FONT_TEXT";
    MvBookPages mFivePages;
};

TEST_F(BookWidget, FivePagesTurnTwoAtATime)
{
    Book* book = OpenFive();
    EXPECT_TRUE(Level().HasChild(book));
    EXPECT_EQ(book->GetBounds(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(book->mPicRect, FrameworkX::FRect(142, 98, 740, 580));
    EXPECT_EQ(book->mCloseButton->GetBounds(), Rect(853, 618, 40, 20));
    EXPECT_EQ(book->mNextButton->GetBounds(), Rect(756, 614, 40, 20));
    EXPECT_EQ(book->mPrevButton->GetBounds(), Rect(236, 614, 40, 20));
    EXPECT_EQ(mServices.mSounds, std::vector<std::string>{"play release 7"});

    // The opening animation runs through the frames; no text, no buttons.
    Tick(31);
    EXPECT_EQ(book->mState, Book::kOpening);
    EXPECT_EQ(book->PictureId(), "MV_IMG_CMN_common_journal1");
    EXPECT_TRUE(Pages(*book).empty());
    Tick(60);
    EXPECT_EQ(book->PictureId(), "MV_IMG_CMN_common_journal17");
    // Five more make 96 updates, one short of kBookReadingAt (97), so the book still waits with
    // its close button hidden; the 97th update starts reading.
    Tick(kBookReadingAt - 92);
    EXPECT_EQ(book->mState, Book::kWaiting);
    EXPECT_FALSE(Shown(book->mCloseButton));
    Tick();
    EXPECT_EQ(book->mState, Book::kReading);
    EXPECT_TRUE(Shown(book->mCloseButton));
    EXPECT_TRUE(Shown(book->mNextButton));
    EXPECT_FALSE(Shown(book->mPrevButton));
    // Text y 253 is the column top 238 plus the fonts' ascent of 15.
    EXPECT_EQ(Pages(*book), (std::vector<std::string>{"p0@236,253", "p1@552,253"}));

    struct Step
    {
        int button;
        int page;
        bool next, prev;
        std::vector<std::string> drawn;
    };
    // Each step clicks once and ticks once: next adds two pages, previous takes two off; at page 4
    // only the left column has a page, so next hides.
    const Step steps[] = {
        {Book::kNextButtonId, 2, true, true, {"p2@236,253", "p3@552,253"}},
        {Book::kNextButtonId, 4, false, true, {"p4@236,253"}},
        {Book::kPrevButtonId, 2, true, true, {"p2@236,253", "p3@552,253"}},
        {Book::kPrevButtonId, 0, true, false, {"p0@236,253", "p1@552,253"}},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.page);
        ClickButton(s.button == Book::kNextButtonId ? book->mNextButton : book->mPrevButton);
        Tick();
        EXPECT_EQ(book->mPage, s.page);
        EXPECT_EQ(Shown(book->mNextButton), s.next);
        EXPECT_EQ(Shown(book->mPrevButton), s.prev);
        EXPECT_EQ(Pages(*book), s.drawn);
    }
    // The furthest page reached stays 4 after paging back to 0.
    EXPECT_EQ(book->mMaxPage, 4);
}

TEST_F(BookWidget, ClosingRemembersThePageAndReopeningStartsThere)
{
    Book* book = OpenFive();
    Tick(kBookReadingAt);
    // Calling ButtonClicked directly skips the click path; next, next, previous leave page 2 with
    // 4 reached.
    for (int id : {Book::kNextButtonId, Book::kNextButtonId, Book::kPrevButtonId})
        book->ButtonClicked(id);
    // At once the state is kClicked, both pages are stored on the door, every button is disabled
    // against further clicks and the close sound plays.
    ClickButton(book->mCloseButton);
    EXPECT_EQ(book->mState, Book::kClicked);
    EXPECT_EQ(mDoor->mCsData.GetInt("LastPage"), 2);
    EXPECT_EQ(mDoor->mCsData.GetInt("MaxPage"), 4);
    EXPECT_TRUE(book->mCloseButton->mDisabled);
    EXPECT_TRUE(book->mNextButton->mDisabled);
    EXPECT_TRUE(book->mPrevButton->mDisabled);
    EXPECT_EQ(mServices.Sfx(), std::vector<std::string>{"MvSFX_gen_CloseLook"});

    // Twenty updates later it is fading out and the level key is still unset; the next update sets
    // it, takes the book off the level and queues it for deferred deletion instead of deleting it.
    Tick(20);
    EXPECT_EQ(book->mState, Book::kFadingOut);
    EXPECT_FALSE(Level().mCsData.GetBool("ShelfRead"));
    Tick();
    EXPECT_EQ(book->mState, Book::kGone);
    EXPECT_TRUE(Level().mCsData.GetBool("ShelfRead"));
    EXPECT_FALSE(Level().HasChild(book));
    EXPECT_TRUE(Deferred(book));

    // The reopened book starts at the stored page 2, and its furthest page is 2, not the stored 4.
    Book* again = OpenFive();
    EXPECT_EQ(again->mPage, 2);
    EXPECT_EQ(again->mMaxPage, 2);
    Tick(kBookReadingAt);
    EXPECT_TRUE(Shown(again->mNextButton));
    EXPECT_TRUE(Shown(again->mPrevButton));
    EXPECT_EQ(Pages(*again), (std::vector<std::string>{"p2@236,253", "p3@552,253"}));
}

// A page stored by a script or a hand-edited save: never negative, always
// even, so that "previous" comes back to 0; beyond the book it shows nothing
// and "previous" leads back.
TEST_F(BookWidget, AStoredPageIsMadeUsable)
{
    struct Case
    {
        int stored;
        int page;
        bool next, prev;
        std::vector<std::string> drawn;
    };
    // A stored 3 goes down to 2; 8 stays 8 although the book ends at 4, so nothing is drawn, next
    // is hidden and previous is shown.
    const Case cases[] = {
        {-3, 0, true, false, {"p0@236,253", "p1@552,253"}},
        {3, 2, true, true, {"p2@236,253", "p3@552,253"}},
        {5, 4, false, true, {"p4@236,253"}},
        {8, 8, false, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        mDoor->mCsData.SetVal("LastPage", c.stored);
        Book* book = OpenFive();
        EXPECT_EQ(book->mPage, c.page);
        Tick(kBookReadingAt);
        EXPECT_EQ(Shown(book->mNextButton), c.next);
        EXPECT_EQ(Shown(book->mPrevButton), c.prev);
        EXPECT_EQ(Pages(*book), c.drawn);
        // Back to the start in steps of two, and the button goes there.
        while (Shown(book->mPrevButton))
            book->ButtonClicked(Book::kPrevButtonId);
        EXPECT_EQ(book->mPage, 0);
        // Removed and deleted by hand, so each case opens a fresh book on the same door after
        // setting LastPage.
        Level().RemoveChild(book);
        delete book;
    }
}

TEST_F(BookWidget, SheetsTakeTheirBackgroundAndShowTheirTextAtOnce)
{
    struct Case
    {
        bool paper, wood;
        const char* picture;
        Rect close;
    };
    // With neither flag the plain background and a close button at (672, 678); paper picks BG1,
    // wood picks BG2 and wins when both are set, and both move the close button to (658, 622).
    const Case cases[] = {
        {false, false, "MV_IMG_CMN_INFO_BG", Rect(672, 678, 40, 20)},
        {true, false, "MV_IMG_CMN_INFO_BG1", Rect(658, 622, 40, 20)},
        {false, true, "MV_IMG_CMN_INFO_BG2", Rect(658, 622, 40, 20)},
        {true, true, "MV_IMG_CMN_INFO_BG2", Rect(658, 622, 40, 20)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.picture);
        mDoor->mCsData.SetVal("Paper", c.paper);
        mDoor->mCsData.SetVal("Wood", c.wood);
        Book* sheet = Book::OpenInfo(&Level(), mDoor, "SheetRead", "Diary", kFont);
        EXPECT_EQ(sheet->PictureId(), c.picture);
        EXPECT_EQ(sheet->mPicRect, FrameworkX::FRect(312, 178, 400, 500));
        EXPECT_EQ(sheet->mCloseButton->GetBounds(), c.close);
        EXPECT_EQ(sheet->mNextButton, nullptr);
        EXPECT_EQ(sheet->mPrevButton, nullptr);
        // One update already gives full text alpha, where a book shows no text until its opening
        // ends.
        Tick();
        EXPECT_EQ(sheet->mTextAlpha.GetVal(), 1.0f);
        // kSheetReadingAt is 36; after 35 updates the sheet still waits and the 36th starts
        // reading.
        Tick(kSheetReadingAt - 2);
        EXPECT_EQ(sheet->mState, Book::kWaiting);
        Tick();
        EXPECT_EQ(sheet->mState, Book::kReading);
        // The diary's page: its plate at the column's left, the text below.
        EXPECT_EQ(Drawn(*sheet),
                  (std::vector<std::string>{"Blit 312,178 src 0,0,400,500",
                                            "Blit 379,270 src 0,0,100,50", "Day one@379,335/255"}));
        Level().RemoveChild(sheet);
        delete sheet;
    }
}

TEST_F(BookWidget, PictureParagraphsAlignAndGapsAreLinesOfTheFont)
{
    MvBookPages pages;
    pages.mPages.resize(1);
    auto picture = [](int align, int gap)
    {
        MvBookParagraph p;
        p.mText = "PLATE";
        p.mIsPicture = 1;
        p.mAlign = align;
        p.mGapLines = gap;
        return p;
    };
    // Column 247 wide: centred x is 236 + (247 - 100) / 2 = 309, right-aligned 236 + 147 = 383;
    // tops run 238, 238 + 50 + 20 = 308, 358, and the text's top 408 + 2 x 20 = 448 gives y 463
    // with the ascent.
    pages.mPages[0] = {picture(1, 0), picture(2, 1), picture(0, 0)};
    pages.AddPara(0, Color(1, 2, 3, 255), 2, "after");
    Book* book = Book::OpenBook(&Level(), mDoor, "k", pages, kFont);
    Tick(kBookReadingAt);
    // Column (236, 238), 247 wide: centred, right-aligned after a line of
    // 20, left; the text two lines below the last.
    EXPECT_EQ(Drawn(*book), (std::vector<std::string>{
                                "Blit 142,98 src 0,0,740,580", "Blit 309,238 src 0,0,100,50",
                                "Blit 383,308 src 0,0,100,50", "Blit 236,358 src 0,0,100,50",
                                "after@236,463/255"}));
}

TEST_F(BookWidget, UnknownBooksOpenEmptyAndMissingResourcesAddNothing)
{
    // An unknown and an empty name both give no pages and no next button, yet the book still
    // opens, shows its close button and draws its page picture.
    for (const char* name : {"NoSuchBook", ""})
    {
        Book* book = Book::OpenBook(&Level(), mDoor, "k", name, kFont);
        EXPECT_EQ(book->PageCount(), 0);
        EXPECT_EQ(book->mNextButton, nullptr);
        Tick(kBookReadingAt);
        EXPECT_TRUE(Shown(book->mCloseButton));
        EXPECT_EQ(Drawn(*book), std::vector<std::string>{"Blit 142,98 src 0,0,740,580"});
        Level().RemoveChild(book);
        delete book;
    }

    struct Case
    {
        const char* missing;
        const char* error;
    };
    // Each case takes away one resource that opening needs and expects the error that names it.
    const Case cases[] = {
        {"MV_IMG_CMN_common_journal1", "Image resource not found: MV_IMG_CMN_common_journal1"},
        {"MV_IMG_CMN_BOOK_NEXT", "Image resource not found: MV_IMG_CMN_BOOK_NEXT"},
        {"MV_FONT_TEXT", "Font resource not found: MV_FONT_TEXT"},
        {"MvSFX_gen_CloseLook", "Sound resource not found: MvSFX_gen_CloseLook"},
    };
    // A copy, so each case's manager starts from the full set of pictures and loses just one.
    const auto images = mResources.mImages;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.missing);
        // A manager of its own: a manager reports its first failed look-up.
        xetest::FakeResources resources;
        resources.mImages = images;
        resources.mImages.erase(c.missing);
        // Each name is erased from all three maps; only the map that holds it changes.
        mServices.mFonts.erase(c.missing);
        mServices.mLoadedSounds.erase(c.missing);
        // A failed open must leave the level's children as they were.
        const auto before = Level().mChildren.size();
        try
        {
            OpenFive();
            ADD_FAILURE() << "opened";
        }
        catch (const std::exception& e)
        {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        EXPECT_EQ(Level().mChildren.size(), before);
        // Fonts and sounds are erased from the shared services, so they are put back for the next
        // case; the pictures need nothing, each case starting from the copy.
        if (!mServices.mFonts.count(kFont))
            mServices.AddFont(kFont, 20, 15);
        mServices.mLoadedSounds["MvSFX_gen_CloseLook"] = 7;
    }
    // A null level or a null door is refused with runtime_error.
    EXPECT_THROW(Book::OpenBook(nullptr, mDoor, "k", mFivePages, kFont), std::runtime_error);
    EXPECT_THROW(Book::OpenInfo(&Level(), nullptr, "k", "Diary", kFont), std::runtime_error);
}

TEST_F(BookWidget, ScriptsOpenBothFormsAndSheets)
{
    // Makes the door a Lua global so the scripts below can pass it and its level.
    luabind::globals(mHost.mLua.mLuaState)["door"] = mDoor;
    // A paragraph on page 3 grows the book to four pages, the first three empty.
    mHost.Run("local pages = MvBookPages()"
              " pages:AddPara(3, Color(1, 2, 3, 255), 1, 'fourth')"
              " AddBookWidget(door.mPdata, door, 'Script', pages, 'MV_FONT_TEXT')");
    auto* book = dynamic_cast<Book*>(Level().mChildren.back());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->PageCount(), 4);
    EXPECT_TRUE(book->mPages.mPages[0].empty());
    EXPECT_NE(book->mNextButton, nullptr);
    EXPECT_EQ(book->mKey, "Script");

    // The named form loads the book by name: one page and 18 opening frames.
    mHost.Run("AddBookWidget(door.mPdata, door, 'Named', 'Diary', 'MV_FONT_TEXT')");
    book = dynamic_cast<Book*>(Level().mChildren.back());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->PageCount(), 1);
    EXPECT_EQ(book->mFrameCount, 18);

    // The door's paper flag reaches a sheet opened from a script too.
    mDoor->mCsData.SetVal("Paper", true);
    mHost.Run("AddInfoWidget(door.mPdata, door, 'Sheet', 'Diary', 'MV_FONT_TEXT')");
    book = dynamic_cast<Book*>(Level().mChildren.back());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->PictureId(), "MV_IMG_CMN_INFO_BG1");

    // A nil level or door raises runtime_error through the script and adds no widget.
    const auto before = Level().mChildren.size();
    EXPECT_THROW(mHost.Run("AddBookWidget(nil, door, 'k', 'Diary', 'MV_FONT_TEXT')"),
                 std::runtime_error);
    EXPECT_THROW(mHost.Run("AddInfoWidget(door.mPdata, nil, 'k', 'Diary', 'MV_FONT_TEXT')"),
                 std::runtime_error);
    EXPECT_EQ(Level().mChildren.size(), before);
}

} // namespace
