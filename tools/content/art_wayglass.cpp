// The Observatory's Wayglass and the Workshop's open workbook (Stage0).
// The Wayglass is a tall oval mirror in a brass frame, lit from the upper
// left like the rest of the Observatory, in its night blue and violet. Its
// six pictures turn the glass from still, dark glass (0) through a
// tightening swirl to an open, tide-lit passage (5), so that the level's
// cel cycle reads as the mirror opening. The workbook is a small open book
// lying on the workbench, seen from above at a slant. Nothing is written
// on either picture: names come with the hover label.

#include "art.h"
#include "art_grain.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace content
{

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr int kGlassW = 240;
constexpr int kGlassH = 420;
constexpr int kGlassPictures = 6;

// The Observatory's light: cold moonlight from the upper left.
const Rgba kBrassLight = Hex(0xE9CF8A);
const Rgba kBrass = Hex(0xA8864A);
const Rgba kBrassDark = Hex(0x4E3A1C);
const Rgba kNight = Hex(0x0E0C24);
const Rgba kViolet = Hex(0x3A2A6E);
const Rgba kTide = Hex(0x59C7B4);
const Rgba kFoam = Hex(0xDFF8EE);

double Clamp01(double v)
{
    return std::max(0.0, std::min(1.0, v));
}

// Lit from the upper left: 1 on the lit side of an ellipse's rim, 0 on the
// far side.
double Lit(double dx, double dy)
{
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0)
        return 0.5;
    return Clamp01(0.5 - 0.5 * (dx * 0.6 + dy * 0.8) / len);
}

// A contour's coverage over the whole canvas.
Mask Shape(const Canvas& c, const Contour& contour)
{
    return FillPolygon(c.Width(), c.Height(), contour);
}

ArtEntry Stage0Picture(const std::string& name, int w, int h,
                       std::function<Canvas(const ArtEntry&)> paint)
{
    ArtEntry e;
    e.mGroup = "Stage0";
    e.mId = "MV_IMG_S0_" + name;
    std::string file = name;
    std::transform(file.begin(), file.end(), file.begin(), ::tolower);
    e.mPath = "images/s0/" + file;
    e.mCelWidth = w;
    e.mCelHeight = h;
    e.mPaint = std::move(paint);
    return e;
}

// One picture of the mirror; `phase` 0 (still) .. 5 (open).
Canvas Wayglass(int phase)
{
    Canvas c(kGlassW, kGlassH);
    const double open = double(phase) / (kGlassPictures - 1);
    const double cx = kGlassW / 2.0, cy = kGlassH / 2.0 - 6;
    const double rx = kGlassW / 2.0 - 10, ry = kGlassH / 2.0 - 18;
    const uint32_t seed = 0x5A7E61A5u;

    // Soft shadow on the wall below and right of the frame.
    for (int i = 0; i < 6; ++i)
        c.Paint(Shape(c, EllipseContour(cx + 6, cy + 10, rx + 4 - i * 2, ry + 4 - i * 2)),
                WithAlpha(kNight, 18));

    // The pedestal foot the frame stands on.
    const Mask foot = Shape(c, Contour{{cx - 46, kGlassH - 30.0},
                                    {cx + 46, kGlassH - 30.0},
                                    {cx + 60, kGlassH - 4.0},
                                    {cx - 60, kGlassH - 4.0}});
    c.Paint(foot, [&](int x, int y)
            { return Grained(Mix(kBrassLight, kBrassDark, Clamp01((x - (cx - 60)) / 120.0 + (y - (kGlassH - 30.0)) / 60.0)),
                             0.08 * Grain(x, y, seed)); });

    // The brass frame: a thick oval ring shaded by the light's direction,
    // with a bright bevel on its inner lit edge.
    const Mask outer = Shape(c, EllipseContour(cx, cy, rx, ry));
    const Mask inner = Shape(c, EllipseContour(cx, cy, rx - 16, ry - 16));
    const Mask ring = Minus(outer, inner);
    c.Paint(ring, [&](int x, int y)
            {
                const double l = Lit(x - cx, y - cy);
                const double n = 0.10 * Smooth(x, y, 5, seed) + 0.05 * Grain(x, y, seed + 1);
                return Grained(Mix(kBrassDark, kBrassLight, 0.25 + 0.7 * l), n);
            });
    const Mask bevel = Minus(Shape(c, EllipseContour(cx, cy, rx - 13, ry - 13)), inner);
    c.Paint(bevel, [&](int x, int y)
            { return WithAlpha(Mix(kBrassDark, kFoam, 1 - Lit(x - cx, y - cy)), 200); });
    // Rivets round the frame, each lit on its upper left.
    for (int i = 0; i < 16; ++i)
    {
        const double t = i * 2 * kPi / 16;
        const double px = cx + std::cos(t) * (rx - 8), py = cy + std::sin(t) * (ry - 8);
        c.Paint(Shape(c, EllipseContour(px, py, 3.2, 3.2)), kBrassDark);
        c.Paint(Shape(c, EllipseContour(px - 0.8, py - 0.8, 1.8, 1.8)), kBrassLight);
    }
    // The crank socket on the frame's right side.
    c.Paint(Shape(c, EllipseContour(cx + rx - 6, cy + 30, 9, 9)), kBrassDark);
    c.Paint(Shape(c, EllipseContour(cx + rx - 7, cy + 29, 5, 5)), Mix(kNight, kBrass, 0.3 + 0.5 * open));

    // The glass: night violet, deepening to the tide's green as it opens.
    const double grx = rx - 16, gry = ry - 16;
    c.Paint(inner, [&](int x, int y)
            {
                const double dx = (x - cx) / grx, dy = (y - cy) / gry;
                const double d = std::sqrt(dx * dx + dy * dy);
                const double angle = std::atan2(dy, dx);
                // A spiral that tightens with the phase: its arms wind in
                // towards the centre.
                const double arms = std::sin(3 * angle + d * (4 + 10 * open) - phase * 1.1);
                const double swirl = (0.5 + 0.5 * arms) * open * (1 - d * 0.6);
                const Rgba deep = Mix(kNight, kViolet, 0.35 + 0.4 * (1 - d));
                Rgba col = Mix(deep, kTide, Clamp01(swirl * 0.8));
                // The passage: a bright tide-lit core that widens to the
                // last picture.
                const double core = Clamp01((open * 0.75 - d) / 0.25) * open;
                col = Mix(col, kFoam, core * 0.85);
                // Still glass reflects the moonlight as a soft band.
                const double band = std::exp(-std::pow((dx + dy * 0.6 + 0.35) * 3.2, 2)) * (1 - open);
                col = Mix(col, Lighter(kViolet, 0.6), band * 0.45);
                return Grained(col, 0.05 * Smooth(x, y, 9, seed + 2));
            });
    // Motes of light on the swirl's arms.
    for (int arm = 0; arm < 3 && phase > 0; ++arm)
        for (int i = 0; i < 18; ++i)
        {
            const double t = phase * kPi / 3 + arm * 2 * kPi / 3 + i * 0.3;
            const double rr = (1 - i / 18.0) * 0.9;
            const double px = cx + std::cos(t) * rr * grx, py = cy + std::sin(t) * rr * gry;
            const double size = 1.2 + 2.0 * open * (1 - i / 18.0);
            c.Paint(Intersect(inner, Shape(c, EllipseContour(px, py, size, size))),
                    WithAlpha(kFoam, int(60 + 140 * open)));
        }
    // An inner shadow under the frame's upper rim.
    c.Paint(Minus(inner, Shifted(inner, 0, 7)), WithAlpha(kNight, 120));
    return c;
}

// An open book lying on the bench: two pages with lines of ink, a leather
// cover under them, a shadow on the bench.
Canvas Workbook()
{
    const int w = 96, h = 28;
    Canvas c(w, h);
    const uint32_t seed = 0x0B00C5u;
    c.Paint(Shape(c, EllipseContour(w / 2.0 + 3, h - 5.0, w / 2.0 - 4, 5)), WithAlpha(Hex(0x120C06), 110));
    const Mask cover = Shape(c, Contour{{6, 5}, {w - 6.0, 5}, {w - 2.0, h - 5.0}, {2, h - 5.0}});
    c.Paint(cover, [&](int x, int y)
            { return Grained(Mix(Hex(0x7A3B1E), Hex(0x3E1A0C), double(y) / h), 0.08 * Grain(x, y, seed)); });
    for (int side = 0; side < 2; ++side)
    {
        const double x0 = side == 0 ? 8 : w / 2.0 + 1, x1 = side == 0 ? w / 2.0 - 1 : w - 8.0;
        const Mask page = Shape(c, Contour{{x0 + 1, 3}, {x1 - 1, 3}, {x1 + (side ? 3 : 0), h - 8.0},
                                        {x0 - (side ? 0 : 3), h - 8.0}});
        c.Paint(page, [&](int x, int y)
                {
                    // Warm lamp light from the left: the left page brighter.
                    const double l = side == 0 ? 0.95 : 0.82;
                    return Grained(Mix(Hex(0xB9A27A), Hex(0xF4E8C8), l - 0.2 * double(y) / h),
                                   0.04 * Grain(x, y, seed + 1));
                });
        for (int line = 0; line < 4; ++line)
        {
            const double y = 7 + line * 4.0;
            const double len = (x1 - x0 - 8) * (line == 3 ? 0.55 : 0.9);
            c.Paint(Shape(c, RectContour(x0 + 4, y, len, 1)), WithAlpha(Hex(0x3C2814), 150));
        }
    }
    // The spine's fold.
    c.Paint(Shape(c, RectContour(w / 2.0 - 1, 3, 2, h - 11.0)), WithAlpha(Hex(0x5A4426), 160));
    return c;
}

} // namespace

std::vector<ArtEntry> WayglassArt()
{
    std::vector<ArtEntry> art;
    for (int i = 0; i < kGlassPictures; ++i)
        art.push_back(Stage0Picture("WAYGLASS_" + std::to_string(i), kGlassW, kGlassH,
                                    [i](const ArtEntry&) { return Wayglass(i); }));
    art.push_back(Stage0Picture("WORKBOOK", 96, 28,
                                [](const ArtEntry&) { return Workbook(); }));
    return art;
}

} // namespace content
