// The Sluice Gallery arcade machine's front: an old cabinet's glass in teal
// and green, the maze of data/puzzles/arcade.xml drawn behind it as raised
// green walls on a dark teal field, a brass bezel, the four direction
// buttons at the right, the steel ball, and three glass layers drawn over
// the play: the glare while it plays, a red wash after a fail, and the
// phosphor glow that swings round the bezel. The light comes from the top
// left; every surface carries a seeded grain.
//
// The maze below must stay the one in game/data/puzzles/arcade.xml (one hex
// digit a cell: 1 up, 2 left, 4 down, 8 right open).

#include "art.h"
#include "art_grain.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

constexpr int kW = 1024;
constexpr int kH = 768;
constexpr int kRows = 13;
constexpr int kCols = 18;
constexpr double kGridX = 82;
constexpr double kGridY = 135;
constexpr double kCellW = 38.5;
constexpr double kCellH = 38.5384;

const char* const kMaze[kRows] = {
    "CEEAAAEAAAAA68E6C6", "97D2CA3CAAA69A3935", "49BA3C25CA6DAAA645", "D6C64D655C3DA6CB35",
    "555D359B3D61C39EEB", "5935C34CE39A3CE396", "D68396551CA6C35C65", "55CA6D79AB25549355",
    "59B259FA2CE797C2D7", "586CF25C6975C3D693", "96D75CB79A71965DA6", "49F71545C61C6515C3",
    "9A39AB3939A39BA3D2",
};

const Rgba kCabinet = Hex(0x14433F);
const Rgba kCabinetDark = Hex(0x081E1C);
const Rgba kField = Hex(0x0B2A2C);
const Rgba kWall = Hex(0x3FA860);
const Rgba kWallLight = Hex(0xA8F0B4);
const Rgba kBrass = Hex(0xB88A3E);
const Rgba kBrassLight = Hex(0xF0D28A);
const Rgba kTeal = Hex(0x2FB7A8);
const Rgba kShadow = Hex(0x050D0C);

int Open(int row, int col)
{
    const char ch = kMaze[row][col];
    return ch <= '9' ? ch - '0' : ch - 'A' + 10;
}

// Lit from the top left over the box, with grain.
std::function<Rgba(int, int)> Lit(Rgba base, int x0, int y0, int w, int h, uint32_t seed,
                                  double grain = 0.05, double light = 0.35)
{
    return LitFrom(base, x0, y0, w, h, seed, grain, light);
}

void SoftShadow(Canvas& c, const Mask& shape, int dx, int dy, int alpha)
{
    for (int r = 4; r >= 1; --r)
        c.Paint(Shifted(Dilated(shape, r), dx, dy), WithAlpha(kShadow, alpha));
}

Mask WallMask(double grow)
{
    Mask m(kW, kH);
    auto bar = [&](double x0, double y0, double x1, double y1)
    {
        m.Merge(FillPolygon(kW, kH, RoundRectContour(x0 - grow, y0 - grow, x1 - x0 + 2 * grow,
                                                     y1 - y0 + 2 * grow, 2 + grow)));
    };
    const double t = 3.0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
        {
            const double x = kGridX + c * kCellW, y = kGridY + r * kCellH;
            const int open = Open(r, c);
            if (!(open & 1))
                bar(x - t, y - t, x + kCellW + t, y + t);
            if (!(open & 2))
                bar(x - t, y - t, x + t, y + kCellH + t);
            if (!(open & 4))
                bar(x - t, y + kCellH - t, x + kCellW + t, y + kCellH + t);
            if (!(open & 8))
                bar(x + kCellW - t, y - t, x + kCellW + t, y + kCellH + t);
        }
    return m;
}

Canvas Background(const ArtEntry&)
{
    Canvas c(kW, kH);
    // The cabinet's painted wood, darkening to the edges.
    c.Paint(FillPolygon(kW, kH, RectContour(0, 0, kW, kH)),
            [](int x, int y)
            {
                const double dx = (x - 512.0) / 512, dy = (y - 384.0) / 384;
                const double v = std::min(1.0, 0.55 * (dx * dx + dy * dy));
                return Grained(Mix(kCabinet, kCabinetDark, v), Grain(x / 2, y, 7) * 0.07);
            });
    // The brass bezel round the screen and the button plate.
    const Mask bezel = FillPolygon(kW, kH, RoundRectContour(52, 100, 754, 568, 26));
    SoftShadow(c, bezel, 6, 8, 50);
    c.Paint(bezel, Lit(kBrass, 52, 100, 754, 568, 11, 0.07, 0.45));
    const Mask plate = FillPolygon(kW, kH, RoundRectContour(818, 180, 130, 160, 20));
    SoftShadow(c, plate, 5, 6, 50);
    c.Paint(plate, Lit(kBrass, 818, 180, 130, 160, 12, 0.07, 0.45));
    c.Paint(FillPolygon(kW, kH, RoundRectContour(826, 188, 114, 144, 16)),
            Lit(kCabinetDark, 826, 188, 114, 144, 13, 0.05, 0.3));
    // The screen: a dark teal field with a soft phosphor bloom in its middle.
    const double sx = kGridX - 14, sy = kGridY - 14, sw = kCols * kCellW + 28, sh = kRows * kCellH + 28;
    c.Paint(FillPolygon(kW, kH, RoundRectContour(sx, sy, sw, sh, 14)),
            [=](int x, int y)
            {
                const double dx = (x - (sx + sw / 2)) / (sw / 2), dy = (y - (sy + sh / 2)) / (sh / 2);
                const double v = std::min(1.0, dx * dx * 0.6 + dy * dy * 0.6);
                Rgba base = Mix(Lighter(kField, 0.25), Darker(kField, 0.35), v);
                // Faint scan lines.
                if (y % 3 == 0)
                    base = Darker(base, 0.12);
                return Grained(base, Grain(x, y, 21) * 0.04);
            });
    // The walls: a shadow, the green bar, a light top edge.
    const Mask walls = WallMask(0);
    SoftShadow(c, walls, 2, 3, 60);
    c.Paint(walls, [](int x, int y)
            { return Grained(Mix(kWall, Darker(kWall, 0.3), double(y) / kH), Grain(x, y, 31) * 0.06); });
    c.Paint(Minus(walls, Shifted(walls, 1, 1)), WithAlpha(kWallLight, 170));
    // The way out glows teal, with an arrow beyond the wall. The drop at the
    // bottom has no glow: the maze never lets the ball roll into it, so a
    // light there only sent players hunting for a road that is not there;
    // a dull grate reads as shut.
    auto glow = [&](double cx, double cy, Rgba colour)
    {
        for (int r = 22; r >= 4; r -= 2)
            c.Paint(FillPolygon(kW, kH, EllipseContour(cx, cy, r, r)), WithAlpha(colour, 30));
    };
    const double exitX = kGridX + kCols * kCellW, exitY = kGridY + 4.5 * kCellH;
    glow(exitX, exitY, kTeal);
    c.Paint(FillPolygon(kW, kH, Contour{{exitX + 12, exitY - 9}, {exitX + 26, exitY},
                                        {exitX + 12, exitY + 9}}),
            WithAlpha(Lighter(kTeal, 0.5), 230));
    const double dropX = kGridX + 16 * kCellW, dropY = kGridY + kRows * kCellH;
    for (int k = 1; k < 5; ++k)
        c.Paint(FillPolygon(kW, kH, RectContour(dropX + k * kCellW / 5 - 1, dropY - 3, 3, 7)),
                WithAlpha(Darker(kWall, 0.3), 230));
    // Rivets on the bezel.
    for (int k = 0; k < 8; ++k)
    {
        const double x = 70 + k * 102.0;
        for (double y : {116.0, 652.0})
        {
            c.Paint(FillPolygon(kW, kH, EllipseContour(x + 1, y + 1, 5, 5)), WithAlpha(kShadow, 90));
            c.Paint(FillPolygon(kW, kH, EllipseContour(x, y, 5, 5)),
                    Lit(kBrassLight, int(x) - 5, int(y) - 5, 10, 10, 41, 0.03, 0.5));
        }
    }
    return c;
}

Canvas Ball(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const double cx = w / 2.0, cy = h / 2.0, r = w / 2.0 - 2;
    c.Paint(FillPolygon(w, h, EllipseContour(cx + 1.5, cy + 2, r, r)), WithAlpha(kShadow, 110));
    c.Paint(FillPolygon(w, h, EllipseContour(cx, cy, r, r)),
            [=](int x, int y)
            {
                const double dx = (x + 0.5 - (cx - r * 0.35)) / r, dy = (y + 0.5 - (cy - r * 0.35)) / r;
                const double d = std::min(1.0, std::sqrt(dx * dx + dy * dy) / 1.35);
                return Grained(Mix(Hex(0xF4FBF8), Hex(0x3A5B58), d), Grain(x, y, 51) * 0.03);
            });
    c.Paint(FillPolygon(w, h, EllipseContour(cx - r * 0.35, cy - r * 0.4, r * 0.28, r * 0.2)),
            WithAlpha(Hex(0xFFFFFF), 200));
    return c;
}

// The glass's glare while the machine plays: two soft diagonal streaks.
Canvas Glare(const ArtEntry&)
{
    Canvas c(kW, kH);
    for (int k = 0; k < 2; ++k)
    {
        const double x0 = 150 + k * 260, width = k == 0 ? 90 : 40;
        const Contour band = {{x0, 110}, {x0 + width, 110}, {x0 + width - 160, 660}, {x0 - 160, 660}};
        c.Paint(FillPolygon(kW, kH, band),
                [=](int, int y) { return WithAlpha(Hex(0xDFFFF6), int(34 - 24.0 * (y - 110) / 550)); });
    }
    return c;
}

// After a fail: the glass washed red, darker towards the rim.
Canvas FailWash(const ArtEntry&)
{
    Canvas c(kW, kH);
    const double sx = kGridX - 14, sy = kGridY - 14, sw = kCols * kCellW + 28, sh = kRows * kCellH + 28;
    c.Paint(FillPolygon(kW, kH, RoundRectContour(sx, sy, sw, sh, 14)),
            [=](int x, int y)
            {
                const double dx = (x - (sx + sw / 2)) / (sw / 2), dy = (y - (sy + sh / 2)) / (sh / 2);
                const double v = std::min(1.0, dx * dx + dy * dy);
                return WithAlpha(Mix(Hex(0xC03A2A), Hex(0x4A0C08), v), int(70 + 60 * v));
            });
    return c;
}

// The phosphor glow round the screen's edge, clear in the middle.
Canvas Glow(const ArtEntry&)
{
    Canvas c(kW, kH);
    const double sx = kGridX - 14, sy = kGridY - 14, sw = kCols * kCellW + 28, sh = kRows * kCellH + 28;
    const Mask ring = Minus(FillPolygon(kW, kH, RoundRectContour(sx - 10, sy - 10, sw + 20, sh + 20, 20)),
                            FillPolygon(kW, kH, RoundRectContour(sx + 18, sy + 18, sw - 36, sh - 36, 10)));
    c.Paint(ring,
            [=](int x, int y)
            {
                const double ex = std::min(std::abs(x - sx), std::abs(x - (sx + sw)));
                const double ey = std::min(std::abs(y - sy), std::abs(y - (sy + sh)));
                const double d = std::min(ex, ey);
                return WithAlpha(kTeal, std::max(0, int(120 - d * 7)));
            });
    return c;
}

// A direction button, 4 cels: up, hovered, pressed, asleep. The arrow
// points by `dir` (0 up, 1 right, 2 left, 3 down).
Canvas Button(const ArtEntry& e, int dir)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w * 4, h);
    for (int cel = 0; cel < 4; ++cel)
    {
        const int ox = cel * w, push = cel == 2 ? 1 : 0;
        const Rgba face = cel == 3 ? Hex(0x59615F) : cel == 1 ? Lighter(kWall, 0.2) : kWall;
        const Mask disc = FillPolygon(w * 4, h, EllipseContour(ox + w / 2.0 + push, h / 2.0 + push, w / 2.0 - 4, h / 2.0 - 4));
        if (cel != 2)
            c.Paint(Shifted(disc, 2, 3), WithAlpha(kShadow, 120));
        c.Paint(Dilated(disc, 2), Lit(kBrass, ox, 0, w, h, 61, 0.05, 0.5));
        c.Paint(disc, Lit(face, ox + 4, 4, w - 8, h - 8, 62 + uint32_t(cel), 0.05, 0.45));
        const double cx = ox + w / 2.0 + push, cy = h / 2.0 + push, s = 9;
        Contour arrow = {{0, -s}, {s, s * 0.6}, {-s, s * 0.6}};
        for (PointF& p : arrow)
        {
            const PointF q = p;
            if (dir == 1)
                p = {-q.y, q.x};
            else if (dir == 2)
                p = {q.y, -q.x};
            else if (dir == 3)
                p = {q.x, -q.y};
            p.x += cx;
            p.y += cy;
        }
        c.Paint(Shifted(FillPolygon(w * 4, h, arrow), 1, 1), WithAlpha(kShadow, 140));
        c.Paint(FillPolygon(w * 4, h, arrow), cel == 3 ? Hex(0xA0A8A6) : Hex(0xEFFFF2));
    }
    return c;
}

ArtEntry Arcade(const std::string& id, int w, int h, int cols,
                std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage1", id, "images/puzzles/" + id, w, h, 1, cols, std::move(paint));
}

} // namespace

std::vector<ArtEntry> ArcadeArt()
{
    std::vector<ArtEntry> art = {
        Arcade("arcade_bg", kW, kH, 1, Background),
        Arcade("arcade_ball", 30, 30, 1, Ball),
        Arcade("arcade_overlay1", kW, kH, 1, Glare),
        Arcade("arcade_overlay2", kW, kH, 1, FailWash),
        Arcade("arcade_overlay3", kW, kH, 1, Glow),
    };
    const char* const buttons[] = {"up", "right", "left", "down"};
    for (int k = 0; k < 4; ++k)
        art.push_back(Arcade(std::string("arcade_") + buttons[k] + "_button", 44, 44, 4,
                             [k](const ArtEntry& e) { return Button(e, k); }));
    return art;
}

} // namespace content
