// The level-wide pictures the overlay, the close look, the books and the
// dialogs draw, as the generator paints them: what each widget relies on in
// its picture (clear or opaque areas, used cels, room on screen).

#include "../../../tools/content/art.h"
#include "../../../tools/content/glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace content;

namespace
{

class LevelPictures : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(LoadFaces(XE_TEST_DATA_DIR "/../game/fonts", &error)) << error;
    }

    static ArtEntry Find(const std::string& id)
    {
        for (const std::vector<ArtEntry>& table : {ShellArt(), Stage0Art()})
            for (const ArtEntry& e : table)
                if (e.mId == id)
                    return e;
        ADD_FAILURE() << id << " is in no table";
        return ArtEntry();
    }

    static int Alpha(const Canvas& c, int x, int y) { return int(c.Get(x, y) >> 24); }

    // Pixels of a cel with any alpha, and a fingerprint of the cel.
    static int Inked(const Canvas& c, int x0, int y0, int w, int h, uint64_t* print)
    {
        int inked = 0;
        *print = 1469598103934665603ull;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
            {
                inked += Alpha(c, x, y) > 0;
                *print = (*print ^ c.Get(x, y)) * 1099511628211ull;
            }
        return inked;
    }
};

// The overlay's picture hides the level everywhere and is dark where the
// white prompt is written below the strip; the strip lets the picture show
// through its middle and fades out at its top and bottom edges.
TEST_F(LevelPictures, OverlayPictureIsOpaqueAndItsStripPartlyClear)
{
    const ArtEntry overlay = Find("MV_IMG_CMN_InfoOverlay");
    ASSERT_TRUE(overlay.mPaint);
    const Canvas picture = overlay.mPaint(overlay);
    int clear = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            clear += Alpha(picture, x, y) != 255;
    EXPECT_EQ(clear, 0);
    const Rgba prompt = FromArgb(picture.Get(512, 745));
    EXPECT_LT(prompt.r + prompt.g + prompt.b, 60);

    const ArtEntry stripEntry = Find("MV_IMG_CMN_InfoOverlayTextStrip");
    ASSERT_TRUE(stripEntry.mPaint);
    const Canvas strip = stripEntry.mPaint(stripEntry);
    ASSERT_EQ(strip.Width(), 1024);
    ASSERT_EQ(strip.Height(), 160);
    for (int x : {60, 512, 963})
    {
        SCOPED_TRACE(x);
        EXPECT_GT(Alpha(strip, x, 80), 60);
        EXPECT_LT(Alpha(strip, x, 80), 255);
        EXPECT_LT(Alpha(strip, x, 0), 20);
        EXPECT_LT(Alpha(strip, x, 159), 20);
    }
}

// The overlay plays 23 cels of the emblem's 4 x 6 grid in a loop: each used
// cel shows the emblem and differs from the one before, including the last
// from the first (the loop's seam).
TEST_F(LevelPictures, EmblemFillsTwentyThreeCelsThatAllMove)
{
    const ArtEntry e = Find("MV_IMG_CMN_InfoOverlayMorvessa");
    ASSERT_TRUE(e.mPaint);
    ASSERT_EQ(e.mRows * e.mCols, 24);
    EXPECT_NE(e.mAttributes.find("anim=\"loop\""), std::string::npos);
    EXPECT_NE(e.mAttributes.find("framedelay=\"10\""), std::string::npos);
    const Canvas c = e.mPaint(e);
    std::vector<uint64_t> prints;
    for (int k = 0; k < 23; ++k)
    {
        uint64_t print = 0;
        const int inked = Inked(c, k % e.mCols * e.mCelWidth, k / e.mCols * e.mCelHeight,
                                e.mCelWidth, e.mCelHeight, &print);
        EXPECT_GT(inked, e.mCelWidth * e.mCelHeight / 3) << "cel " << k;
        prints.push_back(print);
    }
    for (size_t k = 0; k < prints.size(); ++k)
        EXPECT_NE(prints[k], prints[(k + 1) % prints.size()]) << "cels " << k << ", " << k + 1;
}

// The book and close-look buttons have four cels (normal, lit, pressed,
// off) and the puzzles' close button three; every cel is drawn.
TEST_F(LevelPictures, ButtonStripsHaveTheirCels)
{
    const struct
    {
        const char* mId;
        int mCels;
    } cases[] = {{"MV_IMG_CMN_BOOK_CLOSE", 4},
                 {"MV_IMG_CMN_BOOK_NEXT", 4},
                 {"MV_IMG_CMN_BOOK_PREV", 4},
                 {"MV_IMG_CMN_PUZZLE_DIALOG_CLOSE", 3}};
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.mId);
        const ArtEntry e = Find(t.mId);
        ASSERT_TRUE(e.mPaint);
        EXPECT_EQ(e.mRows, 1);
        ASSERT_EQ(e.mCols, t.mCels);
        EXPECT_EQ(e.mCelWidth, 40);
        const Canvas c = e.mPaint(e);
        for (int k = 0; k < t.mCels; ++k)
        {
            uint64_t print = 0;
            EXPECT_GT(Inked(c, k * e.mCelWidth, 0, e.mCelWidth, e.mCelHeight, &print), 600)
                << "cel " << k;
        }
    }
}

// The close look centres its picture at x (1024 - w) / 2, y (768 - 80 - h -
// 10) / 2 and puts the close button a quarter of its width inside the
// picture's right edge, 6 pixels below it; all of it must be on screen. The
// speaker's picture stands in the conversation box's 600 x 240 beside the
// text, under the name.
TEST_F(LevelPictures, CloseLookAndSpeakerPicturesFitTheirPlaces)
{
    const ArtEntry note = Find("MV_IMG_S0_NOTE_BIG");
    const ArtEntry close = Find("MV_IMG_CMN_BOOK_CLOSE");
    const int x = (1024 - note.mCelWidth) / 2, y = (768 - 80 - note.mCelHeight - 10) / 2;
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    const double buttonX = x + note.mCelWidth - close.mCelWidth + close.mCelWidth * 0.25;
    EXPECT_LE(buttonX + close.mCelWidth, 1024);
    EXPECT_LE(y + note.mCelHeight + 6 + close.mCelHeight, 768);

    const ArtEntry face = Find("MV_IMG_S0_TOBB_FACE");
    EXPECT_LE(face.mCelWidth, 600 / 4);
    EXPECT_LE(face.mCelHeight + 4 + 24, 240 - 2 * 20);
    EXPECT_GE(face.mCelWidth, 48);
}

// The shell dialogs' pieces have the cels their controls use (buttons three
// looks, check boxes two, the slider track empty and filled in two rows).
// The level's menu button sits at (0, 688), so it is at most 80 high, and
// its picture is the click polygon: opaque at the polygon's corners and
// where the label goes, clear outside it. The credits picture is taller
// than 100 pixels (its line fades more slowly).
TEST_F(LevelPictures, ShellDialogPiecesFitTheirControls)
{
    const struct
    {
        const char* mId;
        int mRows, mCols;
    } cases[] = {{"MV_IMG_INTF_DIALOG_BUTTON", 1, 3},   {"MV_IMG_INTF_CHECK_BOX", 1, 2},
                 {"MV_IMG_INTF_SLIDER_BAR", 2, 1},      {"MV_IMG_INTF_SLIDER_BUTTON", 1, 1},
                 {"MV_IMG_INTF_GAME_SCR_BUTTON", 1, 3}, {"MV_IMG_CREDITS_DIVIDER", 1, 1}};
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.mId);
        const ArtEntry e = Find(t.mId);
        ASSERT_TRUE(e.mPaint);
        EXPECT_EQ(e.mRows, t.mRows);
        EXPECT_EQ(e.mCols, t.mCols);
        const Canvas c = e.mPaint(e);
        for (int k = 0; k < t.mRows * t.mCols; ++k)
        {
            uint64_t print = 0;
            EXPECT_GT(Inked(c, k % e.mCols * e.mCelWidth, k / e.mCols * e.mCelHeight, e.mCelWidth,
                            e.mCelHeight, &print),
                      e.mCelWidth * e.mCelHeight / 20)
                << "cel " << k;
        }
    }

    const ArtEntry button = Find("MV_IMG_INTF_GAME_SCR_BUTTON");
    EXPECT_LE(button.mCelHeight, 80);
    const Canvas c = button.mPaint(button);
    // The polygon's corners, one pixel inside towards the label's centre.
    const int inside[][2] = {{36, 31}, {92, 31}, {103, 36}, {106, 46}, {101, 58},
                             {93, 62}, {36, 62}, {27, 58},  {23, 47},  {65, 47}};
    const int outside[][2] = {{2, 2}, {105, 22}, {2, 60}, {120, 70}, {65, 20}, {15, 47}, {114, 46}};
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE("cel " + std::to_string(k));
        const int x0 = k * button.mCelWidth;
        for (const auto& p : inside)
            EXPECT_EQ(Alpha(c, x0 + p[0], p[1]), 255) << p[0] << "," << p[1];
        for (const auto& p : outside)
            EXPECT_EQ(Alpha(c, x0 + p[0], p[1]), 0) << p[0] << "," << p[1];
    }

    EXPECT_GT(Find("MV_IMG_CREDITS_LANTERN").mCelHeight, 100);
}

} // namespace
