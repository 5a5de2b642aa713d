// The fifteen puzzle's pictures (the Hall's tile box): the box's open lid,
// walnut with a felt tray, and fifteen tiles cut from one painting of the
// harbour at dusk, the Tide Lantern burning on its rock. The puzzle centres
// its board on the panel (460 x 500): 4 x 4 tiles of 96 from (38, 58), or
// 3 x 3 from (86, 106) in easy mode; the tray holds either. The easy board
// takes tiles 1 to 8 of the same painting, which do not make a picture on
// a 3 x 3 board, so every tile carries its number small in a corner.
// Three cels per tile: normal, hover (lit), pressed (darker, one pixel down).

#include "art.h"
#include "art_grain.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

constexpr int kTile = 96;
constexpr int kPicture = 4 * kTile;
constexpr int kPanelW = 460, kPanelH = 500;
constexpr int kTrayX = 34, kTrayY = 54, kTraySize = 392;

const Rgba kWalnut = Hex(0x5A3A22);
const Rgba kWalnutDark = Hex(0x2C1A0E);
const Rgba kBrass = Hex(0xC9963A);
const Rgba kFelt = Hex(0x1F2A24);
const Rgba kLanternGlow = Hex(0xFFD27A);

// Where the lantern burns in the painting.
constexpr double kLanternX = 270, kLanternY = 118;

ArtEntry FifteenEntry(const std::string& id, int w, int h, int cols,
                      std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage0", id, "images/puzzles/" + id, w, h, 1, cols, std::move(paint));
}

// The harbour at dusk, 384 x 384: sky, the cliff with Marrow House, the
// lantern's tower on its rock, the sea with the lantern's reflection, a
// boat and the quay in front. The lantern is the light.
Canvas Harbour()
{
    const int n = kPicture;
    Canvas c(n, n);
    const int horizon = 232;
    // Sky: night above, the last of the sunset at the horizon, brighter
    // towards the lantern.
    c.Paint(FillPolygon(n, n, RectContour(0, 0, n, horizon)),
            [&](int x, int y)
            {
                const double t = double(y) / horizon;
                Rgba sky = Mix(Hex(0x141A33), Hex(0x6A4A63), t * t);
                sky = Mix(sky, Hex(0xE09A58), std::max(0.0, (t - 0.72) / 0.28) * 0.8);
                const double d = std::hypot(x - kLanternX, y - kLanternY);
                return Mix(sky, kLanternGlow, std::max(0.0, 1.0 - d / 150.0) * 0.35);
            });
    // Stars in the upper sky.
    for (int i = 0; i < 70; ++i)
    {
        const int sx = int((Grain(i, 1, 11) + 1) * 0.5 * (n - 1));
        const int sy = int((Grain(i, 2, 11) + 1) * 0.5 * 120);
        if (std::hypot(sx - kLanternX, sy - kLanternY) < 60)
            continue;
        const int a = 90 + int((Grain(i, 3, 11) + 1) * 70);
        c.Blend(sx, sy, WithAlpha(Hex(0xF6EFD8), a));
    }
    // Sea: dark water with ripples, lit in a column under the lantern.
    c.Paint(FillPolygon(n, n, RectContour(0, horizon, n, n - horizon)),
            [&](int x, int y)
            {
                const double t = double(y - horizon) / (n - horizon);
                Rgba sea = Mix(Hex(0x2B4A5C), Hex(0x0D1A24), t);
                const double ripple = std::sin(y * 0.9 + std::sin(x * 0.05 + y * 0.3) * 2.0);
                sea = Shade(sea, ripple * 0.06 + Grain(x, y, 3) * 0.03);
                const double spread = 10 + (y - horizon) * 0.45;
                const double column = std::max(0.0, 1.0 - std::fabs(x - kLanternX) / spread);
                const double glint = std::max(0.0, ripple) * column;
                return Mix(sea, kLanternGlow, std::min(0.85, glint * (1.0 - t * 0.5)));
            });
    // The far shore along the horizon.
    c.Paint(FillPolygon(n, n,
                        Contour{{150, horizon + 1},
                                {190, horizon - 6},
                                {230, horizon - 3},
                                {330, horizon - 9},
                                {384, horizon - 4},
                                {384, horizon + 2},
                                {150, horizon + 2}}),
            Hex(0x2A2130));
    // The cliff on the left, lit a little along its lantern-side edge.
    const Contour cliff = {{0, 120},   {40, 112},  {96, 118},  {120, 140}, {134, 178},
                           {150, 212}, {176, 246}, {170, 262}, {0, 262}};
    c.Paint(FillPolygon(n, n, cliff),
            [&](int x, int y)
            {
                Rgba rock = Mix(Hex(0x3A2A2C), Hex(0x1C1418), double(y - 112) / 150.0);
                rock = Shade(rock, Grain(x / 3, y / 3, 5) * 0.08);
                return Mix(rock, Hex(0x9A6A48), std::max(0.0, (x - 100.0) / 80.0) * 0.35);
            });
    // Marrow House on the cliff top, its windows lit.
    const Contour house = {{28, 114}, {28, 84}, {52, 64}, {76, 84}, {76, 114}};
    c.Paint(FillPolygon(n, n, house), Hex(0x231A1E));
    c.Paint(FillPolygon(n, n, RectContour(66, 60, 6, 16)), Hex(0x231A1E));
    for (const auto& w : {std::pair<int, int>{36, 90}, {58, 90}, {36, 102}, {58, 102}})
    {
        c.Paint(FillPolygon(n, n, RectContour(w.first - 2, w.second - 2, 12, 10)),
                WithAlpha(kLanternGlow, 50));
        c.Paint(FillPolygon(n, n, RectContour(w.first, w.second, 8, 6)), Hex(0xF2C46A));
    }
    // The rock and the lantern's tower, tapering up, shaded on its far side.
    c.Paint(FillPolygon(n, n,
                        Contour{{222, 258},
                                {236, 236},
                                {262, 228},
                                {300, 232},
                                {320, 252},
                                {316, 262},
                                {226, 264}}),
            [&](int x, int y) { return Shade(Hex(0x2A2024), Grain(x / 2, y / 2, 7) * 0.1); });
    const Contour tower = {{252, 236}, {258, 140}, {282, 140}, {288, 236}};
    c.Paint(FillPolygon(n, n, tower),
            [&](int x, int y)
            {
                const double across = (x - 252.0) / 36.0;
                Rgba stone = Mix(Hex(0xCDBBA0), Hex(0x5A4A44), across);
                if ((y / 22) % 2 == 1)
                    stone = Mix(stone, Hex(0x8A3A32), 0.55); // the painted bands
                return Shade(stone, Grain(x, y, 9) * 0.05);
            });
    // The lantern room: a glass cage under a dark cap, burning.
    c.Paint(FillPolygon(n, n, RectContour(250, 136, 40, 6)), Hex(0x2A2024));
    c.Paint(FillPolygon(n, n, EllipseContour(kLanternX, kLanternY, 90, 90)),
            [&](int x, int y)
            {
                const double d = std::hypot(x - kLanternX, y - kLanternY) / 90.0;
                return WithAlpha(kLanternGlow, int(std::pow(std::max(0.0, 1.0 - d), 2.2) * 200));
            });
    c.Paint(FillPolygon(n, n, RectContour(258, 106, 24, 30)), Hex(0xFFF0C0));
    for (int bx : {258, 266, 274, 281})
        c.Paint(FillPolygon(n, n, RectContour(bx, 106, 1, 30)), WithAlpha(Hex(0x3A2A20), 160));
    c.Paint(FillPolygon(n, n, Contour{{252, 106}, {270, 90}, {288, 106}}), Hex(0x2A2024));
    // Beams reaching out left and right.
    for (int side : {-1, 1})
        c.Paint(FillPolygon(n, n,
                            Contour{{kLanternX, kLanternY - 4},
                                    {kLanternX + side * 190.0, kLanternY - 40},
                                    {kLanternX + side * 190.0, kLanternY + 24},
                                    {kLanternX, kLanternY + 6}}),
                [&](int x, int)
                {
                    const double t = std::fabs(x - kLanternX) / 190.0;
                    return WithAlpha(kLanternGlow, int(70 * (1.0 - t)));
                });
    // A moored boat, its hull lit on the lantern's side.
    c.Paint(FillPolygon(n, n, Contour{{190, 300}, {300, 300}, {288, 318}, {204, 318}}),
            [&](int x, int) { return Mix(Hex(0x2A1A12), Hex(0x7A4A2A), (x - 190.0) / 110.0); });
    c.Paint(FillPolygon(n, n, SegmentContour(240, 300, 240, 246, 3)), Hex(0x3A2A20));
    c.Paint(FillPolygon(n, n, Contour{{242, 250}, {276, 294}, {242, 294}}),
            [&](int x, int y) { return Shade(Hex(0xD8C8A8), Grain(x, y, 13) * 0.04 - 0.1); });
    // The quay: stone blocks along the bottom, two bollards.
    c.Paint(FillPolygon(n, n, Contour{{0, 330}, {170, 330}, {196, 384}, {0, 384}}),
            [&](int x, int y)
            {
                Rgba stone = Mix(Hex(0x5A4A44), Hex(0x2E2624), double(y - 330) / 54.0);
                const bool joint = (y - 330) % 18 == 0 || (x + ((y - 330) / 18) * 23) % 46 == 0;
                if (joint)
                    stone = Darker(stone, 0.4);
                stone = Shade(stone, Grain(x, y, 17) * 0.07);
                // Lantern light on the quay's far edge.
                return Mix(stone, Hex(0xB07A4A), std::max(0.0, (x - 110.0) / 90.0) * 0.3);
            });
    for (int bx : {40, 120})
    {
        c.Paint(FillPolygon(n, n, RoundRectContour(bx, 312, 16, 22, 4)), Hex(0x1E1816));
        c.Paint(FillPolygon(n, n, RectContour(bx + 11, 314, 3, 18)), WithAlpha(Hex(0xB07A4A), 140));
    }
    // Film grain over all, and a soft vignette.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const double dx = (x - n / 2.0) / (n / 2.0), dy = (y - n / 2.0) / (n / 2.0);
            const double v = std::max(0.0, std::hypot(dx, dy) - 0.75);
            c.Blend(x, y, WithAlpha(Hex(0x000000), int(std::min(110.0, v * 160))));
            const double g = Grain(x, y, 23);
            c.Blend(x, y, WithAlpha(g > 0 ? Hex(0xFFFFFF) : Hex(0x000000), int(std::fabs(g) * 10)));
        }
    return c;
}

// Tile n: its square of the painting with a bevelled edge, its number in the
// top-left corner; cels normal, lit, pressed.
Canvas Tile(const ArtEntry& e, int number)
{
    const int home = number - 1;
    const Canvas picture = Harbour().Cut((home % 4) * kTile, (home / 4) * kTile, kTile, kTile);
    Canvas c(kTile * 3, kTile);
    for (int cel = 0; cel < 3; ++cel)
    {
        Canvas t(kTile, kTile);
        t.Put(picture, 0, 0);
        const Mask all = FillPolygon(kTile, kTile, RectContour(0, 0, kTile, kTile));
        const Mask inner = FillPolygon(kTile, kTile, RectContour(3, 3, kTile - 6, kTile - 6));
        const Mask edge = Minus(all, inner);
        // Light from the top left: the top and left edges catch it.
        t.Paint(Intersect(edge, FillPolygon(kTile, kTile, Contour{{0, 0}, {kTile, 0}, {0, kTile}})),
                WithAlpha(Hex(0xFFF0D0), 90));
        t.Paint(Intersect(edge, FillPolygon(kTile, kTile,
                                            Contour{{kTile, 0}, {kTile, kTile}, {0, kTile}})),
                WithAlpha(Hex(0x000000), 120));
        t.Paint(Minus(all, FillPolygon(kTile, kTile, RectContour(1, 1, kTile - 2, kTile - 2))),
                WithAlpha(kWalnutDark, 220));
        Label(t, std::to_string(number), 13, WithAlpha(shell::kCream, 190),
              WithAlpha(Hex(0x000000), 150), 14, 12, 1);
        if (cel == 1)
            t.Paint(all, WithAlpha(Hex(0xFFE8B0), 34));
        if (cel == 2)
            t.Paint(all, WithAlpha(Hex(0x000000), 60));
        const int shift = cel == 2 ? 1 : 0;
        c.Put(t.Cut(0, 0, kTile - shift, kTile - shift), cel * kTile + shift, shift);
    }
    (void)e;
    return c;
}

// The open lid: walnut lit from the top left, brass corners, a brass inlay
// round the felt tray the tiles lie in.
Canvas Lid(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    const int w = e.mCelWidth, h = e.mCelHeight;
    const Mask body = FillPolygon(w, h, RoundRectContour(0, 0, w, h, 16));
    c.Paint(body,
            [&](int x, int y)
            {
                const double light = 0.18 - 0.3 * (double(x) / w * 0.4 + double(y) / h * 0.6);
                const double grain =
                    std::sin(y * 0.21 + std::sin(x * 0.013 + y * 0.002) * 6.0) * 0.06 +
                    Grain(x / 4, y, 29) * 0.03;
                return Shade(kWalnut, light + grain);
            });
    c.Paint(Minus(body, FillPolygon(w, h, RoundRectContour(3, 3, w - 6, h - 6, 14))), kWalnutDark);
    c.Paint(Minus(FillPolygon(w, h, RoundRectContour(3, 3, w - 6, h - 6, 14)),
                  FillPolygon(w, h, RoundRectContour(3, 4, w - 6, h - 6, 14))),
            WithAlpha(Hex(0xFFE0B0), 90));
    // The tray: a soft shadow cast down and right, brass inlay, felt.
    c.Paint(FillPolygon(
                w, h, RoundRectContour(kTrayX - 4, kTrayY - 2, kTraySize + 12, kTraySize + 12, 6)),
            WithAlpha(Hex(0x000000), 70));
    c.Paint(FillPolygon(w, h, RectContour(kTrayX - 6, kTrayY - 6, kTraySize + 12, kTraySize + 12)),
            [&](int, int y) { return Shade(kBrass, 0.2 - 0.4 * double(y - kTrayY) / kTraySize); });
    c.Paint(FillPolygon(w, h, RectContour(kTrayX - 3, kTrayY - 3, kTraySize + 6, kTraySize + 6)),
            kWalnutDark);
    c.Paint(FillPolygon(w, h, RectContour(kTrayX, kTrayY, kTraySize, kTraySize)),
            [&](int x, int y)
            {
                // Felt, darker under the tray's top edge.
                const double under = std::max(0.0, 1.0 - (y - kTrayY) / 14.0) * 0.35;
                return Shade(kFelt, Grain(x, y, 31) * 0.08 - under);
            });
    // Brass corners, screwed on.
    for (int corner = 0; corner < 4; ++corner)
    {
        const double tip = 30;
        const double x0 = corner % 2 ? w : 0, y0 = corner / 2 ? h : 0;
        const double dx = corner % 2 ? -tip : tip, dy = corner / 2 ? -tip : tip;
        const Contour plate = {{x0, y0}, {x0 + dx, y0}, {x0, y0 + dy}};
        c.Paint(Intersect(body, FillPolygon(w, h, plate)), [&](int x, int y)
                { return Shade(kBrass, 0.25 - 0.5 * (double(x + y) / double(w + h))); });
        const double sx = corner % 2 ? w - 11 : 11, sy = corner / 2 ? h - 11 : 11;
        c.Paint(FillPolygon(w, h, EllipseContour(sx, sy, 3, 3)), Darker(kBrass, 0.5));
    }
    // A small brass lantern set into the lid above the tray.
    const double lx = w / 2.0, ly = 27;
    c.Paint(FillPolygon(w, h, EllipseContour(lx, ly, 26, 20)),
            [&](int x, int y)
            {
                const double d = std::hypot(x - lx, (y - ly) * 1.3) / 26.0;
                return WithAlpha(kLanternGlow, int(std::max(0.0, 1.0 - d) * 120));
            });
    c.Paint(FillPolygon(w, h, Contour{{lx - 8, ly - 8}, {lx, ly - 16}, {lx + 8, ly - 8}}), kBrass);
    c.Paint(FillPolygon(w, h, RectContour(lx - 7, ly - 8, 14, 16)), Hex(0xFFE7A8));
    c.Paint(FillPolygon(w, h, RectContour(lx - 9, ly + 8, 18, 4)), Darker(kBrass, 0.3));
    return c;
}

} // namespace

std::vector<ArtEntry> FifteenArt()
{
    std::vector<ArtEntry> art = {FifteenEntry("sc06_scr_puzzle_bg", kPanelW, kPanelH, 1, Lid)};
    for (int n = 1; n <= 15; ++n)
        art.push_back(FifteenEntry("sc06_scr_puzzle_" + std::to_string(n), kTile, kTile, 3,
                                   [n](const ArtEntry& e) { return Tile(e, n); }));
    return art;
}

} // namespace content
