// The memory cards' pictures (the Workshop's card table): the table, green
// baize in a walnut and brass frame lit from the top left; the card back,
// amber with a brass lantern rose; and the face sheet, fifteen cards in a
// 5 x 3 grid, each a motif of the harbour and the house drawn in its own
// colour on cream: a lantern, an anchor, a gull, a key, a clock, a ship's
// wheel, a bell, a fish, a shell, a compass rose, a sailing boat, the
// house, a crescent moon, a candle and a teacup. The puzzle spreads 6 x 5
// cards of the face cel's size over the table at (47, 44), 640 x 450, so
// the panel is that plus the same margins.

#include "art.h"
#include "art_grain.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

constexpr int kCardW = 80, kCardH = 72;
constexpr int kTableX = 47, kTableY = 44, kTableW = 640, kTableH = 450;
// Worked: 640 + 2 × 47 = 734 wide and 450 + 2 × 44 = 538 high, so the frame round the cloth is as
// wide on the right as on the left, and as deep below as above.
constexpr int kPanelW = kTableW + 2 * kTableX, kPanelH = kTableH + 2 * kTableY;

const Rgba kWalnut = Hex(0x5A3A22);
const Rgba kWalnutDark = Hex(0x2C1A0E);
const Rgba kBrass = Hex(0xC9963A);
const Rgba kAmber = Hex(0xE0A040);
const Rgba kBaize = Hex(0x1F5A36);
const Rgba kCream = Hex(0xF3E9D2);
const Rgba kGlow = Hex(0xFFD27A);

constexpr double kPi = 3.14159265358979323846;

// A shape painted lit from the top left: its colour lighter up and left,
// darker down and right, with a soft shadow below and right.
void Lit(Canvas& c, const Mask& shape, Rgba colour, double cx, double cy, double size)
{
    // The shadow goes down before the shape, so the shape covers all of it except the fringe two
    // pixels down and right.
    c.Paint(Shifted(shape, 2, 2), WithAlpha(Hex(0x000000), 70));
    c.Paint(shape,
            [&](int x, int y)
            {
                // t is 0 at (cx, cy) and 1 at (cx + size, cy + size). With size 20, a pixel 20
                // right and 20 below gets -0.35, and its mirror up and left gets +0.35. Nothing
                // here clamps points farther out.
                const double t = ((x - cx) + (y - cy)) / (2.0 * size);
                return Shade(colour, -0.35 * t + Grain(x, y, 41) * 0.03);
            });
}

// The table: walnut frame with brass edges, baize with a lamp's pool of
// light from the top left, a soft vignette and the cloth's grain.
Canvas Table(const ArtEntry& e)
{
    // The cel size comes from the entry, which MemoryArt makes the whole panel.
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    // This mask is used twice: for the frame's wood, and to clip the brass corners to the rounded
    // outline.
    const Mask body = FillPolygon(w, h, RoundRectContour(0, 0, w, h, 18));
    c.Paint(body,
            [&](int x, int y)
            {
                // Light weighs height more than width (0.6 against 0.4): +0.2 at the top-left
                // corner, down to -0.15 at the bottom right.
                const double light = 0.2 - 0.35 * (double(x) / w * 0.4 + double(y) / h * 0.6);
                // The sine runs across x with its phase swayed by y, giving wavy vertical figure.
                // Sampling Grain at y / 4 stretches the noise four times taller than wide.
                const double grain =
                    std::sin(x * 0.19 + std::sin(y * 0.017 + x * 0.002) * 5.0) * 0.06 +
                    Grain(x, y / 4, 43) * 0.03;
                return Shade(kWalnut, light + grain);
            });
    // Subtracting a rect inset by 3 leaves a 3 px dark band round the whole outer edge.
    c.Paint(Minus(body, FillPolygon(w, h, RoundRectContour(3, 3, w - 6, h - 6, 16))), kWalnutDark);
    // Brass inlay round the cloth, its shadow cast down and right.
    c.Paint(FillPolygon(w, h,
                        RoundRectContour(kTableX - 4, kTableY - 2, kTableW + 12, kTableH + 12, 8)),
            WithAlpha(Hex(0x000000), 80));
    // The brass spans 40..694 by 37..501. The shadow painted before it spans 43..695 by 42..504,
    // so only a 1 px sliver shows on the right and 3 px below.
    c.Paint(FillPolygon(w, h,
                        RoundRectContour(kTableX - 7, kTableY - 7, kTableW + 14, kTableH + 14, 8)),
            [&](int x, int y) {
                // x - kTableX + y - kTableY runs from 0 at the cloth's top-left to 1090 = kTableW
                // + kTableH at its bottom right. The brass therefore goes from +0.25 to -0.25 over
                // the cloth's diagonal.
                return Shade(kBrass,
                             0.25 - 0.5 * double(x - kTableX + y - kTableY) / (kTableW + kTableH));
            });
    // A 3 px dark groove is left between the brass and the cloth, which is painted next over its
    // inner part.
    c.Paint(FillPolygon(w, h, RectContour(kTableX - 3, kTableY - 3, kTableW + 6, kTableH + 6)),
            kWalnutDark);
    // Worked: the lamp centre is (47 + 192, 44 + 112.5) = (239, 156.5).
    const double lx = kTableX + kTableW * 0.3, ly = kTableY + kTableH * 0.25;
    c.Paint(FillPolygon(w, h, RectContour(kTableX, kTableY, kTableW, kTableH)),
            [&](int x, int y)
            {
                // d is the distance from the lamp in units of 520 px.
                const double d = std::hypot(x - lx, y - ly) / 520.0;
                // The cloth is +0.18 under the lamp and loses 0.45 per 520 px away from it.
                Rgba cloth = Shade(kBaize, 0.18 - 0.45 * d + Grain(x, y, 47) * 0.06);
                // The frame's edge shades the cloth just inside it.
                const double edge =
                    std::min({double(x - kTableX), double(y - kTableY),
                              double(kTableX + kTableW - x), double(kTableY + kTableH - y)});
                // Within 12 px of the frame the cloth darkens linearly: edge 0 gives -0.3, edge 6
                // gives -0.15, and 12 or more gives none.
                cloth = Shade(cloth, -std::max(0.0, 1.0 - edge / 12.0) * 0.3);
                // The warm glow reaches only where d < 0.5, which is within 260 px of the lamp. It
                // peaks at a 0.09 mix right under it.
                return Mix(cloth, kGlow, std::max(0.0, 0.5 - d) * 0.18);
            });
    // Brass corners, screwed on.
    for (int corner = 0; corner < 4; ++corner)
    {
        const double tip = 34;
        // corner % 2 picks the right side and corner / 2 the bottom, so 0..3 are top-left,
        // top-right, bottom-left and bottom-right.
        const double x0 = corner % 2 ? w : 0, y0 = corner / 2 ? h : 0;
        // dx and dy point inward, so each triangle's legs run 34 px along the two edges from the
        // panel's corner.
        const double dx = corner % 2 ? -tip : tip, dy = corner / 2 ? -tip : tip;
        // Intersecting with body trims the triangle's tip to the frame's rounded corner.
        c.Paint(Intersect(body, FillPolygon(w, h, Contour{{x0, y0}, {x0 + dx, y0}, {x0, y0 + dy}})),
                [&](int x, int y) { return Shade(kBrass, 0.25 - 0.5 * double(x + y) / (w + h)); });
        // Each screw sits 12 px in from both edges, inside its brass triangle.
        const double sx = corner % 2 ? w - 12 : 12, sy = corner / 2 ? h - 12 : 12;
        c.Paint(FillPolygon(w, h, EllipseContour(sx, sy, 3, 3)), Darker(kBrass, 0.5));
    }
    return c;
}

// A card's body: rounded, a thin brass edge, a soft shadow, the field in the
// given colour lit from the top left.
void CardBody(Canvas& c, int ox, Rgba field)
{
    // The card is drawn on its own 80 x 72 canvas, whatever the target's size, and then placed at
    // (ox, 0).
    const int w = kCardW, h = kCardH;
    Canvas card(w, h);
    // The outer shape spans 1..78 by 1..70, which leaves room on the right and bottom for the
    // shadow shifted by 1 to stay inside the 80 x 72 canvas.
    const Mask outer = FillPolygon(w, h, RoundRectContour(1, 1, w - 3, h - 3, 7));
    // Inset 3 px from the outer shape, this leaves a brass rim about 3 px wide on every side.
    const Mask inner = FillPolygon(w, h, RoundRectContour(4, 4, w - 9, h - 9, 5));
    card.Paint(Shifted(outer, 1, 1), WithAlpha(Hex(0x000000), 90));
    card.Paint(outer,
               [&](int x, int y) { return Shade(kBrass, 0.3 - 0.6 * double(x + y) / (w + h)); });
    card.Paint(inner,
               [&](int x, int y)
               {
                   // t runs from 0 at the top-left to 1 at the bottom right, so the field goes
                   // from +0.12 to about -0.13.
                   const double t = double(x + y) / (w + h);
                   return Shade(field, 0.12 - 0.25 * t + Grain(x, y, 53) * 0.025);
               });
    c.Put(card, ox, 0);
}

// The back: amber with a fine lattice and a brass rose at the middle.
Canvas Cover(const ArtEntry& e)
{
    // The drawing below uses kCardW x kCardH masks. It relies on the entry's cel being one card,
    // as MemoryArt sets it.
    Canvas c(e.mCelWidth, e.mCelHeight);
    CardBody(c, 0, kAmber);
    const int w = kCardW, h = kCardH;
    c.Paint(FillPolygon(w, h, RoundRectContour(4, 4, w - 9, h - 9, 5)),
            [&](int x, int y)
            {
                // These are diagonals every 8 px in both directions. Inside the card x - y is at
                // least -71, so adding 80 keeps the left operand of % non-negative and the test
                // exact.
                const bool line = (x + y) % 8 == 0 || (x - y + 80) % 8 == 0;
                // Pixels off the lattice get alpha 0, so only the lines tint the field.
                return WithAlpha(Darker(kAmber, 0.35), line ? 70 : 0);
            });
    c.Paint(FillPolygon(w, h, RoundRectContour(9, 9, w - 19, h - 19, 4)),
            WithAlpha(Hex(0x000000), 0));
    // The ring between the two insets (9 and 11) gives a 2 px brass frame inside the card.
    const Mask frame = Minus(FillPolygon(w, h, RoundRectContour(9, 9, w - 19, h - 19, 4)),
                             FillPolygon(w, h, RoundRectContour(11, 11, w - 23, h - 23, 3)));
    c.Paint(frame, WithAlpha(Lighter(kBrass, 0.3), 200));
    // The rose is centred at (39, 35), the card's middle less one pixel, and it is lit about that
    // same point.
    Lit(c, FillPolygon(w, h, StarContour(w / 2.0 - 1, h / 2.0 - 1, 20, 8, 8)), kBrass, 39, 35, 20);
    Lit(c, FillPolygon(w, h, EllipseContour(w / 2.0 - 1, h / 2.0 - 1, 6, 6)), kGlow, 39, 35, 6);
    return c;
}

using Motif = void (*)(Canvas&, double, double);

// Every motif builds its masks at the card's fixed 80 x 72 size around the centre (x, y) it is
// given. The canvas passed in must be one card.
void Lantern(Canvas& c, double x, double y)
{
    c.Paint(FillPolygon(80, 72, EllipseContour(x, y + 2, 22, 22)),
            [&](int px, int py)
            {
                // The glow alpha is 150 at the centre and fades linearly to 0 at radius 22.
                const double d = std::hypot(px - x, py - y - 2) / 22.0;
                return WithAlpha(kGlow, int(std::max(0.0, 1.0 - d) * 150));
            });
    Lit(c, FillPolygon(80, 72, Contour{{x - 11, y - 10}, {x, y - 20}, {x + 11, y - 10}}),
        Hex(0x3A2A20), x, y - 14, 10);
    Lit(c, FillPolygon(80, 72, RectContour(x - 9, y - 10, 18, 22)), Hex(0xFFE7A8), x, y, 12);
    // The glass spans x - 9..x + 9, and these 2 px bars lie at its left edge, its middle and its
    // right edge.
    for (double bx : {x - 9, x - 1, x + 7})
        c.Paint(FillPolygon(80, 72, RectContour(bx, y - 10, 2, 22)), Hex(0x3A2A20));
    Lit(c, FillPolygon(80, 72, RectContour(x - 12, y + 12, 24, 5)), Hex(0x3A2A20), x, y + 14, 12);
}

void Anchor(Canvas& c, double x, double y)
{
    const Rgba iron = Hex(0x2F4A66);
    // All the anchor's parts are unioned into one mask, so Lit casts a single shadow and one
    // gradient instead of overlapping ones.
    Mask m = FillPolygon(80, 72, RectContour(x - 2.5, y - 14, 5, 32));
    m = Union(m, FillPolygon(80, 72, RectContour(x - 12, y - 9, 24, 4)));
    m = Union(m, Minus(FillPolygon(80, 72, EllipseContour(x, y - 18, 6, 6)),
                       FillPolygon(80, 72, EllipseContour(x, y - 18, 3, 3))));
    const Mask arc = Minus(FillPolygon(80, 72, EllipseContour(x, y + 6, 18, 14)),
                           FillPolygon(80, 72, EllipseContour(x, y + 6, 13, 9.5)));
    // The band between the two ellipses is cut to y + 8 and below, leaving only the lower arc as
    // the arms.
    m = Union(m, Intersect(arc, FillPolygon(80, 72, RectContour(x - 20, y + 8, 40, 14))));
    m = Union(m, FillPolygon(80, 72, Contour{{x - 22, y + 6}, {x - 14, y + 4}, {x - 16, y + 12}}));
    m = Union(m, FillPolygon(80, 72, Contour{{x + 22, y + 6}, {x + 14, y + 4}, {x + 16, y + 12}}));
    Lit(c, m, iron, x, y, 20);
}

void Gull(Canvas& c, double x, double y)
{
    // The wings are one outline, symmetric about x, with tips at ±26 and the body dipping to y + 6
    // between them.
    Mask m = FillPolygon(80, 72,
                         Contour{{x - 26, y - 2},
                                 {x - 14, y - 12},
                                 {x - 2, y - 2},
                                 {x, y + 4},
                                 {x + 2, y - 2},
                                 {x + 14, y - 12},
                                 {x + 26, y - 2},
                                 {x + 14, y - 6},
                                 {x + 2, y + 6},
                                 {x - 2, y + 6},
                                 {x - 14, y - 6}});
    Lit(c, m, Hex(0xE8ECEF), x, y, 20);
    // Each dark tip shares its wing's outer vertex, so the tip follows the wing's point.
    c.Paint(FillPolygon(80, 72, Contour{{x - 26, y - 2}, {x - 20, y - 7}, {x - 18, y - 3}}),
            Hex(0x2A2A2A));
    c.Paint(FillPolygon(80, 72, Contour{{x + 26, y - 2}, {x + 20, y - 7}, {x + 18, y - 3}}),
            Hex(0x2A2A2A));
    c.Paint(FillPolygon(80, 72, Contour{{x - 1, y + 5}, {x + 1, y + 5}, {x, y + 9}}), kAmber);
    // A second gull, far off.
    c.Paint(FillPolygon(80, 72,
                        Contour{{x + 8, y + 14},
                                {x + 13, y + 10},
                                {x + 17, y + 14},
                                {x + 21, y + 10},
                                {x + 26, y + 14},
                                {x + 17, y + 12}}),
            WithAlpha(Hex(0x5A6A78), 200));
}

void Key(Canvas& c, double x, double y)
{
    // The bow is a ring of radius 9 with a hole of radius 4, which the shaft starting at x - 6
    // joins.
    Mask m = Minus(FillPolygon(80, 72, EllipseContour(x - 14, y, 9, 9)),
                   FillPolygon(80, 72, EllipseContour(x - 14, y, 4, 4)));
    m = Union(m, FillPolygon(80, 72, RectContour(x - 6, y - 2.5, 30, 5)));
    m = Union(m, FillPolygon(80, 72, RectContour(x + 14, y + 2, 4, 8)));
    m = Union(m, FillPolygon(80, 72, RectContour(x + 20, y + 2, 4, 6)));
    Lit(c, m, kBrass, x, y, 20);
}

void Clock(Canvas& c, double x, double y)
{
    Lit(c, FillPolygon(80, 72, EllipseContour(x, y, 22, 22)), Hex(0x7A4A2A), x, y, 22);
    Lit(c, FillPolygon(80, 72, EllipseContour(x, y, 18, 18)), Hex(0xF8F0DC), x, y, 18);
    for (int k = 0; k < 12; ++k)
    {
        // Angle 0 is at three o'clock. Because y grows downward, the 12 dots at radius 14 go round
        // clockwise, 30° apart.
        const double a = k * kPi / 6;
        c.Paint(FillPolygon(80, 72,
                            EllipseContour(x + std::cos(a) * 14, y + std::sin(a) * 14, 1.3, 1.3)),
                Hex(0x2A2020));
    }
    // The short hand points up and right at 45°, and the longer one points straight up.
    c.Paint(FillPolygon(80, 72, SegmentContour(x, y, x + 7, y - 7, 2.5)), Hex(0x2A2020));
    c.Paint(FillPolygon(80, 72, SegmentContour(x, y, x, y - 13, 1.8)), Hex(0x2A2020));
    c.Paint(FillPolygon(80, 72, EllipseContour(x, y, 2, 2)), kBrass);
}

void Wheel(Canvas& c, double x, double y)
{
    const Rgba wood = Hex(0x8A5A32);
    Mask m = Minus(FillPolygon(80, 72, EllipseContour(x, y, 17, 17)),
                   FillPolygon(80, 72, EllipseContour(x, y, 12, 12)));
    // The spokes reach radius 24, past the rim's outer 17, so they stick out 7 px as handles.
    for (int k = 0; k < 8; ++k)
    {
        const double a = k * kPi / 4;
        m = Union(m,
                  FillPolygon(80, 72,
                              SegmentContour(x, y, x + std::cos(a) * 24, y + std::sin(a) * 24, 3)));
    }
    m = Union(m, FillPolygon(80, 72, EllipseContour(x, y, 5, 5)));
    Lit(c, m, wood, x, y, 22);
    c.Paint(FillPolygon(80, 72, EllipseContour(x, y, 2.5, 2.5)), kBrass);
}

void Bell(Canvas& c, double x, double y)
{
    Mask m = FillPolygon(80, 72,
                         Contour{{x - 4, y - 18},
                                 {x + 4, y - 18},
                                 {x + 11, y - 10},
                                 {x + 13, y + 6},
                                 {x + 19, y + 12},
                                 {x - 19, y + 12},
                                 {x - 13, y + 6},
                                 {x - 11, y - 10}});
    Lit(c, m, kBrass, x, y, 18);
    // The clapper is centred at y + 15, just below the mouth's edge at y + 12.
    Lit(c, FillPolygon(80, 72, EllipseContour(x, y + 15, 4, 4)), Darker(kBrass, 0.3), x, y + 15, 4);
    c.Paint(FillPolygon(80, 72, RectContour(x - 2, y - 22, 4, 5)), Hex(0x3A2A20));
}

void Fish(Canvas& c, double x, double y)
{
    // The body is centred 3 px left so that the tail polygon can overlap its right end. The tail's
    // notch lies at x + 24.
    Mask m = FillPolygon(80, 72, EllipseContour(x - 3, y, 18, 10));
    m = Union(
        m,
        FillPolygon(80, 72, Contour{{x + 12, y}, {x + 26, y - 11}, {x + 24, y}, {x + 26, y + 11}}));
    Lit(c, m, Hex(0x3F8A8C), x, y, 18);
    c.Paint(FillPolygon(80, 72, EllipseContour(x - 14, y - 3, 2.5, 2.5)), Hex(0x102020));
    for (int k = 0; k < 3; ++k)
        c.Paint(FillPolygon(80, 72, SegmentContour(x - 6 + k * 6, y - 6, x - 9 + k * 6, y + 6, 1)),
                WithAlpha(Hex(0x1A4A4C), 160));
}

void Shell(Canvas& c, double x, double y)
{
    Contour fan;
    for (int k = 0; k <= 20; ++k)
    {
        // Angles π..2π with y downward trace the upper half-circle about (x, y + 8). Worked: k = 0
        // gives (x - 24, y + 8) and k = 20 gives (x + 24, y + 8).
        const double a = kPi + k * kPi / 20;
        // Even k get radius 24 and odd k get 22, which scallops the edge.
        const double r = 22 + ((k % 2) ? 0 : 2);
        fan.push_back({x + std::cos(a) * r, y + 8 + std::sin(a) * r});
    }
    fan.push_back({x + 5, y + 14});
    fan.push_back({x - 5, y + 14});
    Lit(c, FillPolygon(80, 72, fan), Hex(0xE8A08A), x, y, 20);
    // There are seven ribs, k = 1..7, fanned from the hinge at (x, y + 12) to radius 20. This
    // skips the two flat ends at π and 2π.
    for (int k = 1; k < 8; ++k)
    {
        const double a = kPi + k * kPi / 8;
        c.Paint(FillPolygon(
                    80, 72,
                    SegmentContour(x, y + 12, x + std::cos(a) * 20, y + 8 + std::sin(a) * 20, 1.2)),
                WithAlpha(Hex(0x8A4A3A), 150));
    }
}

void Compass(Canvas& c, double x, double y)
{
    Lit(c, FillPolygon(80, 72, EllipseContour(x, y, 21, 21)), Hex(0xD8C8A8), x, y, 21);
    Lit(c, FillPolygon(80, 72, StarContour(x, y, 20, 5, 4)), Hex(0x2F3E5A), x, y, 20);
    Lit(c, FillPolygon(80, 72, StarContour(x, y, 12, 4, 4, 45)), Hex(0xB0403A), x, y, 12);
    c.Paint(FillPolygon(80, 72, EllipseContour(x, y, 2, 2)), kBrass);
}

void Boat(Canvas& c, double x, double y)
{
    Lit(c,
        FillPolygon(80, 72,
                    Contour{{x - 24, y + 8}, {x + 24, y + 8}, {x + 16, y + 18}, {x - 16, y + 18}}),
        Hex(0x6A3A22), x, y + 12, 20);
    c.Paint(FillPolygon(80, 72, RectContour(x - 1.5, y - 22, 3, 30)), Hex(0x3A2A20));
    Lit(c, FillPolygon(80, 72, Contour{{x + 2, y - 20}, {x + 20, y + 5}, {x + 2, y + 5}}),
        Hex(0xF4EEDD), x + 8, y - 4, 14);
    Lit(c, FillPolygon(80, 72, Contour{{x - 2, y - 14}, {x - 16, y + 5}, {x - 2, y + 5}}),
        Hex(0xC85A3A), x - 8, y - 2, 12);
}

void House(Canvas& c, double x, double y)
{
    Lit(c, FillPolygon(80, 72, Contour{{x - 20, y - 2}, {x, y - 20}, {x + 20, y - 2}}),
        Hex(0x5A3A3A), x, y - 10, 16);
    Lit(c, FillPolygon(80, 72, RectContour(x - 16, y - 2, 32, 22)), Hex(0x8A7A6A), x, y + 8, 16);
    // The chimney is painted after the roof, so it stands in front of the slope.
    c.Paint(FillPolygon(80, 72, RectContour(x + 8, y - 20, 5, 10)), Hex(0x3A2A2A));
    for (double wx : {x - 12, x + 5})
    {
        // Each window gets a glow 1 px larger on every side, and then the pane on top.
        c.Paint(FillPolygon(80, 72, RectContour(wx - 1, y + 2, 9, 8)), WithAlpha(kGlow, 90));
        c.Paint(FillPolygon(80, 72, RectContour(wx, y + 3, 7, 6)), Hex(0xF2C46A));
    }
    c.Paint(FillPolygon(80, 72, RectContour(x - 3, y + 11, 6, 9)), Hex(0x3A2A20));
}

void Moon(Canvas& c, double x, double y)
{
    // Taking away a disc shifted up and right leaves a crescent that opens toward the upper right.
    const Mask m = Minus(FillPolygon(80, 72, EllipseContour(x, y, 18, 18)),
                         FillPolygon(80, 72, EllipseContour(x + 9, y - 5, 15, 15)));
    c.Paint(FillPolygon(80, 72, EllipseContour(x, y, 24, 24)),
            [&](int px, int py)
            {
                // The halo's alpha is 90 at the centre and fades to 0 at radius 24. It is painted
                // before the crescent, so it shows only around it.
                const double d = std::hypot(px - x, py - y) / 24.0;
                return WithAlpha(Hex(0x6A7AA8), int(std::max(0.0, 1.0 - d) * 90));
            });
    Lit(c, m, Hex(0xF4E6B0), x, y, 18);
    for (const auto& s :
         {std::pair<double, double>{x + 14, y - 14}, {x + 18, y + 6}, {x + 6, y + 16}})
        c.Paint(FillPolygon(80, 72, StarContour(s.first, s.second, 3.5, 1.2, 4)), Hex(0xF4E6B0));
}

void Candle(Canvas& c, double x, double y)
{
    c.Paint(FillPolygon(80, 72, EllipseContour(x, y - 14, 14, 14)),
            [&](int px, int py)
            {
                // Adding 14 measures from the flame's centre (x, y - 14), so the glow is brightest
                // on the flame, not on the candle.
                const double d = std::hypot(px - x, py - y + 14) / 14.0;
                return WithAlpha(kGlow, int(std::max(0.0, 1.0 - d) * 160));
            });
    Lit(c, FillPolygon(80, 72, RectContour(x - 6, y - 8, 12, 24)), Hex(0xF4ECD8), x, y, 12);
    c.Paint(FillPolygon(80, 72, EllipseContour(x, y - 15, 3.5, 6.5)), Hex(0xFFB040));
    c.Paint(FillPolygon(80, 72, EllipseContour(x, y - 14, 1.8, 3.5)), Hex(0xFFF4C0));
    // The holder is painted last, over the candle's bottom edge at y + 16.
    Lit(c, FillPolygon(80, 72, EllipseContour(x, y + 17, 16, 4)), kBrass, x, y + 17, 16);
}

void Teacup(Canvas& c, double x, double y)
{
    const Rgba china = Hex(0x4A78B0);
    // The saucer is painted first so the cup covers its middle.
    Lit(c, FillPolygon(80, 72, EllipseContour(x, y + 14, 22, 5)), Hex(0xE8E4DA), x, y + 14, 20);
    Mask cup = FillPolygon(
        80, 72, Contour{{x - 16, y - 6}, {x + 16, y - 6}, {x + 12, y + 10}, {x - 12, y + 10}});
    cup = Union(cup, Minus(FillPolygon(80, 72, EllipseContour(x + 17, y + 1, 7, 6)),
                           FillPolygon(80, 72, EllipseContour(x + 17, y + 1, 4, 3))));
    Lit(c, cup, china, x, y, 16);
    // The tea is an ellipse on the cup's top edge at y - 6, painted over the cup.
    c.Paint(FillPolygon(80, 72, EllipseContour(x, y - 6, 16, 3)), Hex(0x7A4A2A));
    // Steam.
    for (int k = 0; k < 2; ++k)
        c.Paint(
            FillPolygon(80, 72, SegmentContour(x - 4 + k * 7, y - 10, x - 1 + k * 7, y - 20, 2)),
            WithAlpha(Hex(0xFFFFFF), 150));
}

// The order fixes each face's cel: index i lands at column i % 5 and row i / 5. Fifteen entries
// match Faces' loop.
const Motif kMotifs[] = {Lantern, Anchor,  Gull, Key,   Clock, Wheel,  Bell,  Fish,
                         Shell,   Compass, Boat, House, Moon,  Candle, Teacup};

// The sheet: fifteen faces, 5 to a row.
Canvas Faces(const ArtEntry& e)
{
    // With one-card cels this sheet is 400 x 216.
    Canvas c(e.mCelWidth * e.mCols, e.mCelHeight * e.mRows);
    for (int i = 0; i < 15; ++i)
    {
        Canvas card(kCardW * 1, kCardH);
        CardBody(card, 0, kCream);
        // The motif centre is (39, 35), the same point Cover uses for its rose.
        kMotifs[i](card, kCardW / 2.0 - 1, kCardH / 2.0 - 1);
        // Columns wrap by the entry's column count, but the spacing is kCardW and kCardH. Worked:
        // i = 7 gives column 2 and row 1, so the card goes to (160, 72).
        c.Put(card, (i % e.mCols) * kCardW, (i / e.mCols) * kCardH);
    }
    return c;
}

} // namespace

std::vector<ArtEntry> MemoryArt()
{
    // The table's cel is the whole panel (734 x 538). The faces and cover cels are one card (80 x
    // 72), which Cover and the motifs' fixed-size masks rely on.
    return {MakeArt("Stage0", "MV_IMG_CMN_MEMORY_BG", "images/puzzles/memory_table", kPanelW,
                    kPanelH, 1, 1, Table),
            MakeArt("Stage0", "MV_IMG_CMN_MEMORY_CARD", "images/puzzles/memory_faces", kCardW,
                    kCardH, 3, 5, Faces),
            MakeArt("Stage0", "MV_IMG_CMN_MEMORY_CARD_COVER", "images/puzzles/memory_cover", kCardW,
                    kCardH, 1, 1, Cover)};
}

} // namespace content
