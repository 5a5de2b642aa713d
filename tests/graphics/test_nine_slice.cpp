#include "graphics/xe_graphics.h"
#include "graphics/xe_nine_slice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace FrameworkX;

namespace
{

// Records the blits of the pieces: where each lands and which part of the
// source it takes after clipping.
class BlitRecorder : public Image
{
public:
    struct Piece
    {
        int x, y;
        Rect src;
    };
    std::vector<Piece> mPieces;

    BlitRecorder(int w, int h)
    {
        mWidth = w;
        mHeight = h;
    }

    void Blit(Image*, int x, int y, const Rect& src, const Color&, int) override
    {
        mPieces.push_back({x, y, src});
    }

    // How many pieces came from each source origin (x, y) with that size
    // before any cut on the right or bottom.
    int CountFrom(int sx, int sy) const
    {
        int n = 0;
        for (const Piece& p : mPieces)
            n += p.src.mX == sx && p.src.mY == sy;
        return n;
    }
};

TEST(NineSlice, TilesOfABoxLargerThanTheSource)
{
    // A 30 x 30 source into (0, 0, 95, 50): 10 x 10 pieces; 75 pixels of edge
    // need eight tiles, 30 pixels of side three.
    BlitRecorder sheet(30, 30);
    BlitRecorder dest(200, 200);
    Graphics g(&dest);
    const Rect clipBefore = g.mClip;
    g.DrawNineSlice(Rect(0, 0, 95, 50), &sheet);

    EXPECT_EQ(dest.mPieces.size(), 4u + 16u + 6u + 24u);
    EXPECT_EQ(dest.CountFrom(0, 0), 1);    // top left
    EXPECT_EQ(dest.CountFrom(20, 0), 1);   // top right
    EXPECT_EQ(dest.CountFrom(0, 20), 1);   // bottom left
    EXPECT_EQ(dest.CountFrom(20, 20), 1);  // bottom right
    EXPECT_EQ(dest.CountFrom(10, 0), 8);   // top edge
    EXPECT_EQ(dest.CountFrom(10, 20), 8);  // bottom edge
    EXPECT_EQ(dest.CountFrom(0, 10), 3);   // left edge
    EXPECT_EQ(dest.CountFrom(20, 10), 3);  // right edge
    EXPECT_EQ(dest.CountFrom(10, 10), 24); // centre, 8 x 3

    // Corners once, at the corners of the box.
    EXPECT_EQ(dest.mPieces[1].x, 85);
    EXPECT_EQ(dest.mPieces[3].y, 40);
    // The last top tile starts at 80 and is cut at 85 by the narrowed clip.
    const BlitRecorder::Piece& lastTop = dest.mPieces[4 + 2 * 7];
    EXPECT_EQ(lastTop.x, 80);
    EXPECT_EQ(lastTop.src, Rect(10, 0, 5, 10));
    // The centre goes column by column; its last tile is cut on both sides.
    const BlitRecorder::Piece& lastCentre = dest.mPieces.back();
    EXPECT_EQ(std::make_tuple(lastCentre.x, lastCentre.y), std::make_tuple(80, 30));
    EXPECT_EQ(lastCentre.src, Rect(10, 10, 5, 10));
    EXPECT_EQ(g.mClip, clipBefore);

    // The box helper with no centre width cuts the same way.
    BlitRecorder again(200, 200);
    Graphics g2(&again);
    DrawNineSliceBox(0, Rect(0, 0, 95, 50), &g2, Rect(0, 0, 30, 30), &sheet);
    ASSERT_EQ(again.mPieces.size(), dest.mPieces.size());
    for (size_t i = 0; i < again.mPieces.size(); ++i)
    {
        EXPECT_EQ(again.mPieces[i].x, dest.mPieces[i].x) << i;
        EXPECT_EQ(again.mPieces[i].y, dest.mPieces[i].y) << i;
        EXPECT_EQ(again.mPieces[i].src, dest.mPieces[i].src) << i;
    }
}

TEST(NineSlice, BoxCornerAndMiddleSizes)
{
    struct Case
    {
        const char* name;
        int centerWidth;
        Rect src;
        Rect dest;
        // source origin -> count
        std::map<std::pair<int, int>, int> counts;
        size_t total;
    };
    // The sheet is 100 x 100; sources sit at (5, 5).
    const std::vector<Case> cases = {
        {"target the size of the source: each piece once in its place",
         0,
         Rect(5, 5, 30, 30),
         Rect(40, 40, 30, 30),
         {{{5, 5}, 1},
          {{15, 5}, 1},
          {{25, 5}, 1},
          {{5, 15}, 1},
          {{15, 15}, 1},
          {{25, 15}, 1},
          {{5, 25}, 1},
          {{15, 25}, 1},
          {{25, 25}, 1}},
         9},
        {"narrower than two corners: corners only",
         0,
         Rect(5, 5, 30, 30),
         Rect(40, 40, 15, 15),
         {{{5, 5}, 1}, {{25, 5}, 1}, {{5, 25}, 1}, {{25, 25}, 1}},
         4},
        // Corners (60 - 20) / 2 = 20 wide, middle 20; rows are thirds of 30.
        {"centre width 20",
         20,
         Rect(5, 5, 60, 30),
         Rect(0, 0, 60, 30),
         {{{5, 5}, 1}, {{25, 5}, 1}, {{45, 5}, 1}, {{25, 15}, 1}},
         9},
        // Corners 61 / 3 = 20, middle 21.
        {"61 wide source",
         0,
         Rect(5, 5, 61, 30),
         Rect(0, 0, 61, 30),
         {{{5, 5}, 1}, {{25, 5}, 1}, {{46, 5}, 1}, {{25, 15}, 1}},
         9},
        // Corners (60 + 1) / 2 = 30: no middle column. Only corners and the
        // left and right edges, and no division by zero.
        {"zero-width middle",
         -1,
         Rect(5, 5, 60, 30),
         Rect(0, 0, 95, 50),
         {{{5, 5}, 1}, {{35, 5}, 1}, {{5, 15}, 3}, {{35, 15}, 3}, {{5, 25}, 1}, {{35, 25}, 1}},
         10},
        // A source with no height draws nothing, and divides by nothing.
        {"zero-height source", 0, Rect(5, 5, 30, 0), Rect(0, 0, 95, 50), {}, 0},
    };
    BlitRecorder sheet(100, 100);
    for (const Case& c : cases)
    {
        BlitRecorder dest(200, 200);
        Graphics g(&dest);
        DrawNineSliceBox(c.centerWidth, c.dest, &g, c.src, &sheet);
        EXPECT_EQ(dest.mPieces.size(), c.total) << c.name;
        for (const auto& [origin, n] : c.counts)
            EXPECT_EQ(dest.CountFrom(origin.first, origin.second), n)
                << c.name << " from " << origin.first << "," << origin.second;
    }

    // Pieces are drawn where their part of the source would sit.
    BlitRecorder dest(200, 200);
    Graphics g(&dest);
    DrawNineSliceBox(0, Rect(40, 40, 30, 30), &g, Rect(5, 5, 30, 30), &sheet);
    for (const BlitRecorder::Piece& p : dest.mPieces)
    {
        EXPECT_EQ(p.x - 40, p.src.mX - 5);
        EXPECT_EQ(p.y - 40, p.src.mY - 5);
    }
}

TEST(NineSlice, SourceOutsideTheSheetDrawsNothing)
{
    BlitRecorder sheet(30, 30);
    BlitRecorder dest(200, 200);
    Graphics g(&dest);
    DrawNineSliceBox(0, Rect(0, 0, 95, 50), &g, Rect(10, 0, 30, 30), &sheet);
    DrawNineSliceBox(0, Rect(0, 0, 95, 50), &g, Rect(-1, 0, 30, 30), &sheet);
    g.DrawNineSlice(Rect(0, 0, 95, 50), Rect(0, 5, 30, 30), &sheet);
    DrawNineSliceBox(0, Rect(0, 0, 95, 50), nullptr, Rect(0, 0, 30, 30), &sheet);
    DrawNineSliceBox(0, Rect(0, 0, 95, 50), &g, Rect(0, 0, 30, 30), nullptr);
    EXPECT_TRUE(dest.mPieces.empty());
}

} // namespace
