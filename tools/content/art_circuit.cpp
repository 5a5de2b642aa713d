// The Workshop's electric circuit (the fuse panel's close-up): a brass
// panel with a recessed slate board for a 5 x 5 grid of 48-pixel cells at
// (49, 49) and room for the plugs one cell outside it; six wire pieces of
// three cels (unlit, lit, and the glow layer the puzzle adds on top), the
// breaker, and four plugs (off, live, solved, glow), one per side of the
// grid, each with its prong pointing into the grid. Light falls from the
// top left; the glow cels are soft light on a clear ground.

#include "art.h"

#include "platform/random.h"

#include <cmath>

namespace content
{

namespace
{

constexpr int kCell = 48;
constexpr int kGridAt = 49;
constexpr int kGridCells = 5;

const Rgba kBrass = Hex(0xB58A3C);
const Rgba kBrassDark = Hex(0x5A3E16);
const Rgba kSlate = Hex(0x26292C);
const Rgba kTile = Hex(0x3A3530);
const Rgba kCopper = Hex(0x8A5A32);
const Rgba kCopperLit = Hex(0xFFC65A);
const Rgba kHot = Hex(0xFFF4C8);
const Rgba kGlow = Hex(0xFFB43C);

ArtEntry CircuitEntry(const std::string& id, const std::string& file, int w, int h, int cols,
                      std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage0", id, "images/puzzles/" + file, w, h, 1, cols, std::move(paint));
}

Mask Shape(int w, int h, const Contour& contour)
{
    return FillPolygon(w, h, contour);
}

// Seeded grain over a box: each pixel a little lighter or darker.
void Grain(Canvas& c, int x, int y, int w, int h, uint32_t seed, int strength)
{
    platform::SeedRand(seed);
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px)
        {
            const int n = platform::Rand() % (2 * strength + 1) - strength;
            c.Blend(px, py, n >= 0 ? Hex(0xFFFFFF, n) : Hex(0x000000, -n));
        }
}

// Light from the top left: a soft sheen over the box, fading to the bottom
// right.
void Sheen(Canvas& c, int x, int y, int w, int h, int alpha)
{
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px)
        {
            const double t = (double(px - x) / w + double(py - y) / h) * 0.5;
            const int a = static_cast<int>(alpha * (1.0 - t) * (1.0 - t));
            if (a > 0)
                c.Blend(px, py, Hex(0xFFFFFF, a));
        }
}

// A soft shadow of the mask, offset down and right, widening as it fades.
void SoftShadow(Canvas& c, const Mask& shape, int dx, int dy, int alpha)
{
    for (int r = 3; r >= 1; --r)
        c.Paint(Shifted(Dilated(shape, r), dx, dy), Hex(0x000000, alpha / (r + 1)));
}

// A soft halo around the mask: rings of light fading outwards.
void Halo(Canvas& c, const Mask& shape, Rgba colour, int radius, int alpha)
{
    for (int r = radius; r >= 1; r -= 2)
        c.Paint(Dilated(shape, r), WithAlpha(colour, alpha * (radius - r + 2) / (radius + 2) / 3));
    c.Paint(shape, WithAlpha(colour, alpha));
}

// The wire of a piece: a band joining the middles of two sides of the cel
// at (ox, 0); a corner piece bends in a quarter circle about the corner
// between them. Sides: 0 top, 1 left, 2 bottom, 3 right.
Mask Wire(int w, int h, int ox, int a, int b, double width)
{
    const double half = kCell / 2.0;
    auto mid = [&](int side)
    {
        switch (side)
        {
        case 0:
            return PointF{half, 0};
        case 1:
            return PointF{0, half};
        case 2:
            return PointF{half, double(kCell)};
        default:
            return PointF{double(kCell), half};
        }
    };
    const PointF p = mid(a), q = mid(b);
    Mask m(w, h);
    if ((a + 2) % 4 == b)
    {
        m.Merge(Shape(w, h, SegmentContour(ox + p.x, p.y, ox + q.x, q.y, width)));
        return m;
    }
    // The corner both sides share.
    const double cx = (a == 1 || b == 1) ? 0 : kCell;
    const double cy = (a == 0 || b == 0) ? 0 : kCell;
    const double start = std::atan2(p.y - cy, p.x - cx);
    double end = std::atan2(q.y - cy, q.x - cx);
    if (end - start > M_PI)
        end -= 2 * M_PI;
    if (start - end > M_PI)
        end += 2 * M_PI;
    constexpr int kSteps = 12;
    for (int i = 0; i < kSteps; ++i)
    {
        const double t0 = start + (end - start) * i / kSteps;
        const double t1 = start + (end - start) * (i + 1) / kSteps;
        m.Merge(
            Shape(w, h,
                  SegmentContour(ox + cx + half * std::cos(t0), cy + half * std::sin(t0),
                                 ox + cx + half * std::cos(t1), cy + half * std::sin(t1), width)));
        m.Merge(Shape(w, h,
                      EllipseContour(ox + cx + half * std::cos(t1), cy + half * std::sin(t1),
                                     width / 2, width / 2)));
    }
    return m;
}

// A ceramic tile with a bevel, lit from the top left.
void Tile(Canvas& c, int ox, uint32_t seed)
{
    const int w = c.Width(), h = c.Height();
    c.Paint(Shape(w, h, RoundRectContour(ox + 1, 1, kCell - 2, kCell - 2, 5)), Darker(kTile, 0.45));
    const Mask face = Shape(w, h, RoundRectContour(ox + 3, 3, kCell - 6, kCell - 6, 4));
    c.Paint(face,
            [&](int x, int y)
            {
                const double t = (double(x - ox) + y) / (2.0 * kCell);
                return Mix(Lighter(kTile, 0.25), Darker(kTile, 0.25), t);
            });
    c.Fill(ox + 5, 3, kCell - 10, 1, Hex(0xFFFFFF, 50));
    c.Fill(ox + 3, 5, 1, kCell - 10, Hex(0xFFFFFF, 35));
    Grain(c, ox + 3, 3, kCell - 6, kCell - 6, seed, 6);
}

// A strip of cels painted one by one on cels of their own, so that no
// shadow or glow spills into the next.
Canvas Strip(int cels, const std::function<void(Canvas&, int)>& paint)
{
    Canvas strip(kCell * cels, kCell);
    for (int cel = 0; cel < cels; ++cel)
    {
        Canvas c(kCell, kCell);
        paint(c, cel);
        strip.Put(c, cel * kCell, 0);
    }
    return strip;
}

// One piece's three cels: the wire unlit on its tile, lit, and its glow.
Canvas Piece(const ArtEntry& e, int a, int b)
{
    return Strip(3,
                 [&](Canvas& c, int cel)
                 {
                     if (cel == 2)
                     {
                         Halo(c, Wire(kCell, kCell, 0, a, b, 8), kGlow, 9, 200);
                         return;
                     }
                     Tile(c, 0, HashName(e.mId) + uint32_t(cel));
                     const Mask wire = Wire(kCell, kCell, 0, a, b, 10);
                     SoftShadow(c, wire, 2, 2, 110);
                     c.Paint(wire, cel == 0 ? Darker(kCopper, 0.15) : kCopperLit);
                     const Mask core = Wire(kCell, kCell, 0, a, b, 4);
                     c.Paint(Shifted(core, -1, -1), cel == 0 ? Lighter(kCopper, 0.35) : kHot);
                 });
}

Canvas Breaker(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    Tile(c, 0, HashName(e.mId));
    const Mask box = Shape(w, h, RoundRectContour(10, 8, 28, 32, 4));
    SoftShadow(c, box, 2, 3, 140);
    c.Paint(box, [&](int, int y) { return Mix(Hex(0xA8342A), Hex(0x5A1612), (y - 8) / 32.0); });
    c.Fill(12, 9, 24, 1, Hex(0xFFFFFF, 90));
    // The lever, thrown down: the circuit is broken.
    const Mask slot = Shape(w, h, RoundRectContour(20, 13, 8, 22, 3));
    c.Paint(slot, Hex(0x1A0806));
    const Mask lever = Shape(w, h, RoundRectContour(19, 24, 10, 12, 3));
    SoftShadow(c, lever, 1, 2, 120);
    c.Paint(lever, [&](int x, int) { return Mix(Hex(0xE8E2D6), Hex(0x8A8478), (x - 19) / 10.0); });
    return c;
}

// A plug on the side `side` of the grid (0 top, 1 left, 2 bottom, 3 right)
// with its prong towards the grid; cels off, live, solved, glow.
Canvas Plug(const ArtEntry&, int side)
{
    // The prong points into the grid: down from a top plug, and so on.
    const double dirs[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    const double dx = dirs[side][0], dy = dirs[side][1];
    return Strip(
        4,
        [&](Canvas& c, int cel)
        {
            const int w = kCell, h = kCell;
            const double cx = kCell / 2.0 - dx * 6, cy = kCell / 2.0 - dy * 6;
            const Mask prong = Shape(w, h, SegmentContour(cx, cy, cx + dx * 26, cy + dy * 26, 10));
            const Mask body = Shape(w, h, EllipseContour(cx, cy, 16, 16));
            const Mask lamp = Shape(w, h, EllipseContour(cx, cy, 6, 6));
            if (cel == 3)
            {
                Halo(c, Union(lamp, prong), kGlow, 11, 220);
                return;
            }
            SoftShadow(c, Union(body, prong), 2, 3, 140);
            c.Paint(prong, cel == 0 ? Darker(kCopper, 0.1) : kCopperLit);
            c.Paint(body,
                    [&](int x, int y) {
                        return Mix(Lighter(kBrass, 0.3), kBrassDark,
                                   ((x - cx) + (y - cy) + 32) / 64.0);
                    });
            c.Paint(Shape(w, h, EllipseContour(cx - 5, cy - 5, 6, 4)), Hex(0xFFFFFF, 60));
            const Rgba lampColour = cel == 0   ? Hex(0x2A2620)
                                    : cel == 1 ? Hex(0xFFB02E)
                                               : Hex(0x6CE06A);
            c.Paint(Dilated(lamp, 1), Darker(kBrassDark, 0.4));
            c.Paint(lamp, lampColour);
            if (cel > 0)
                c.Paint(Shape(w, h, EllipseContour(cx - 2, cy - 2, 2, 2)), Hex(0xFFFFFF, 170));
        });
}

Canvas CircuitPanel(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const Mask plate = Shape(w, h, RoundRectContour(0, 0, w, h, 16));
    c.Paint(plate, [&](int x, int y)
            { return Mix(Lighter(kBrass, 0.25), Darker(kBrass, 0.35), (x + y) / double(w + h)); });
    c.Paint(Minus(plate, Shape(w, h, RoundRectContour(6, 6, w - 12, h - 12, 12))),
            WithAlpha(kBrassDark, 150));
    Grain(c, 6, 6, w - 12, h - 12, HashName(e.mId), 8);
    Sheen(c, 6, 6, w - 12, h - 12, 60);
    // The board sunk into the plate: its shadow falls inside, along the top
    // and left edges.
    const int size = kGridCells * kCell;
    const int bx = kGridAt - 4, by = kGridAt - 4, bs = size + 8;
    c.Paint(Shape(w, h, RoundRectContour(bx - 2, by - 2, bs + 4, bs + 4, 6)), Lighter(kBrass, 0.4));
    c.Paint(Shape(w, h, RoundRectContour(bx, by, bs, bs, 5)), kSlate);
    for (int i = 0; i < 6; ++i)
    {
        c.Fill(bx + 2, by + 2 + i, bs - 4, 1, Hex(0x000000, 90 - i * 15));
        c.Fill(bx + 2 + i, by + 2, 1, bs - 4, Hex(0x000000, 90 - i * 15));
    }
    Grain(c, bx + 2, by + 2, bs - 4, bs - 4, HashName(e.mId) + 1, 5);
    // Rivets in the corners.
    for (int i = 0; i < 4; ++i)
    {
        const double rx = i % 2 ? w - 20 : 20, ry = i / 2 ? h - 20 : 20;
        const Mask rivet = Shape(w, h, EllipseContour(rx, ry, 6, 6));
        SoftShadow(c, rivet, 1, 2, 120);
        c.Paint(rivet,
                [&](int x, int y) {
                    return Mix(Lighter(kBrass, 0.5), kBrassDark, ((x - rx) + (y - ry) + 12) / 24.0);
                });
    }
    return c;
}

} // namespace

std::vector<ArtEntry> CircuitArt()
{
    std::vector<ArtEntry> art = {
        CircuitEntry("MvImg_S0_sc6_scr_circuit_breaker", "circuit_breaker", kCell, kCell, 1,
                     Breaker),
        CircuitEntry("MV_IMG_S0_CIRCUIT_PANEL", "circuit_panel", 340, 340, 1, CircuitPanel)};
    // Piece n joins: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left,
    // 4 left-right, 5 top-bottom.
    const int joins[6][2] = {{0, 1}, {0, 3}, {2, 3}, {2, 1}, {1, 3}, {0, 2}};
    for (int n = 0; n < 6; ++n)
        art.push_back(CircuitEntry("MV_IMG_CMN_piece_" + std::to_string(n),
                                   "circuit_piece_" + std::to_string(n), kCell, kCell, 3,
                                   [a = joins[n][0], b = joins[n][1]](const ArtEntry& e)
                                   { return Piece(e, a, b); }));
    // Plug n stands: 1 above, 2 right of, 3 below, 4 left of the grid.
    const int sides[4] = {0, 3, 2, 1};
    for (int n = 1; n <= 4; ++n)
        art.push_back(CircuitEntry(
            "MV_IMG_CMN_plug_" + std::to_string(n), "circuit_plug_" + std::to_string(n), kCell,
            kCell, 4, [side = sides[n - 1]](const ArtEntry& e) { return Plug(e, side); }));
    return art;
}

} // namespace content
