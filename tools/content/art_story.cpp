// The Observatory easel's story board: the board panel with its 4 x 3 cells
// (corners at (45 + 175c, 75 + 175r)) and its tray at (781, 86, 194, 518),
// the twelve 175-pixel sketches that tell the Wayglass story in order, the
// carried picture's soft shadow, and the rolling shutter's four frames
// with the shadow each casts. Night blue and violet under a warm lamp from
// the upper left; every surface carries seeded grain so that nothing looks
// flat, and the same calls give the same bytes.

#include "art.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

const Rgba kNight = Hex(0x121733);
const Rgba kViolet = Hex(0x3C2A63);
const Rgba kDeepViolet = Hex(0x221838);
const Rgba kSlat = Hex(0x3A3868);
const Rgba kBrass = Hex(0xC9A25A);
const Rgba kLamp = Hex(0xFFD48A);
const Rgba kPaper = Hex(0xE4DEEA);
const Rgba kInk = Hex(0x262151);
const Rgba kWash = Hex(0x5B6FB0);
const Rgba kWashViolet = Hex(0x8A6BB8);

constexpr int kPanelW = 1024, kPanelH = 768;
constexpr int kPicture = 175;
constexpr int kCellX = 45, kCellY = 75;
constexpr int kTrayX = 781, kTrayY = 86, kTrayW = 194, kTrayH = 518;
// The shutter: its box at the top, the rails at the sides and the bottom
// edge of each frame (frame 4 is rolled up into the box).
constexpr int kBoxH = 56;
constexpr int kRailW = 24;
constexpr int kShutterBottom[] = {768, 520, 292, 70};

// ---- grain, light and shadow -------------------------------------------------------------

double Hash01(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xFFFFFF) / 16777216.0;
}

// Smooth noise in 0..1 on a lattice of `cell` pixels (sx and sy stretch it).
double Smooth(double x, double y, double sx, double sy, uint32_t seed)
{
    const double fx = x / sx, fy = y / sy;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    double tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
    const double c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

Rgba Scale(Rgba c, double f)
{
    auto ch = [f](int v) { return std::clamp(int(std::lround(v * f)), 0, 255); };
    return Rgba{ch(c.r), ch(c.g), ch(c.b), c.a};
}

// The lamp stands above the upper left: 1.2 near it, falling towards 0.6.
double Lamp(double x, double y, double w, double h)
{
    const double dx = x / w + 0.1, dy = y / h + 0.25;
    return std::clamp(1.25 - 0.55 * std::sqrt(dx * dx + dy * dy), 0.55, 1.2);
}

// Soft-edged coverage: the mask blurred by two box passes of radius r.
std::vector<float> Blurred(const Mask& m, int w, int h, int r)
{
    std::vector<float> a(size_t(w) * size_t(h)), b(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[size_t(y) * size_t(w) + size_t(x)] = m.At(x, y);
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int y = 0; y < h; ++y)
        {
            double sum = 0;
            for (int x = -r; x <= r; ++x)
                sum += (x >= 0 && x < w) ? a[size_t(y) * size_t(w) + size_t(x)] : 0;
            for (int x = 0; x < w; ++x)
            {
                b[size_t(y) * size_t(w) + size_t(x)] = float(sum / (2 * r + 1));
                const int out = x - r, in = x + r + 1;
                if (out >= 0)
                    sum -= a[size_t(y) * size_t(w) + size_t(out)];
                if (in < w)
                    sum += a[size_t(y) * size_t(w) + size_t(in)];
            }
        }
        for (int x = 0; x < w; ++x)
        {
            double sum = 0;
            for (int y = -r; y <= r; ++y)
                sum += (y >= 0 && y < h) ? b[size_t(y) * size_t(w) + size_t(x)] : 0;
            for (int y = 0; y < h; ++y)
            {
                a[size_t(y) * size_t(w) + size_t(x)] = float(sum / (2 * r + 1));
                const int out = y - r, in = y + r + 1;
                if (out >= 0)
                    sum -= b[size_t(out) * size_t(w) + size_t(x)];
                if (in < h)
                    sum += b[size_t(in) * size_t(w) + size_t(x)];
            }
        }
    }
    return a;
}

void SoftShadow(Canvas& c, const Mask& shape, int dx, int dy, int radius, Rgba colour)
{
    const int w = c.Width(), h = c.Height();
    const std::vector<float> cover = Blurred(Shifted(shape, dx, dy), w, h, radius);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const float v = cover[size_t(y) * size_t(w) + size_t(x)]; v > 0.004f)
                c.Blend(x, y, WithAlpha(colour, int(std::lround(colour.a * v))));
}

// An ink line through the points, with round joints.
void Stroke(Canvas& c, const std::vector<PointF>& pts, double width, Rgba colour)
{
    std::vector<Contour> parts;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        parts.push_back(SegmentContour(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, width));
    Mask m(c.Width(), c.Height());
    for (const Contour& part : parts)
        m.Merge(FillPolygon(c.Width(), c.Height(), part));
    for (const PointF& p : pts)
        m.Merge(FillPolygon(c.Width(), c.Height(), EllipseContour(p.x, p.y, width / 2, width / 2)));
    c.Paint(m, colour);
}

void Shape(Canvas& c, const Contour& contour, Rgba colour)
{
    c.Paint(FillPolygon(c.Width(), c.Height(), contour), colour);
}

// An outline of the contour in ink.
void Outline(Canvas& c, const Contour& contour, double width, Rgba colour)
{
    std::vector<PointF> pts = contour;
    pts.push_back(contour.front());
    Stroke(c, pts, width, colour);
}

// A glow: discs fading out from the centre.
void Glow(Canvas& c, double cx, double cy, double radius, Rgba colour)
{
    for (int y = std::max(0, int(cy - radius)); y < std::min(c.Height(), int(cy + radius) + 1); ++y)
        for (int x = std::max(0, int(cx - radius)); x < std::min(c.Width(), int(cx + radius) + 1);
             ++x)
        {
            const double d = std::hypot(x - cx, y - cy) / radius;
            if (d < 1)
                c.Blend(x, y, WithAlpha(colour, int(colour.a * (1 - d) * (1 - d))));
        }
}

// A wavy line across the picture at height y.
void Waves(Canvas& c, double x0, double x1, double y, double amp, double period, double width,
           Rgba colour)
{
    std::vector<PointF> pts;
    for (double x = x0; x <= x1; x += 3)
        pts.push_back({x, y + amp * std::sin((x - x0) / period * 6.2832)});
    Stroke(c, pts, width, colour);
}

// ---- the panel -----------------------------------------------------------------------------

Canvas BoardPanel(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    const uint32_t seed = HashName(e.mId);
    // Painted boards of night blue going violet, with a long grain.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
        {
            const double t = double(y) / c.Height();
            const Rgba base = Mix(kNight, kViolet, 0.25 + 0.5 * t);
            const double grain = 0.88 + 0.18 * Smooth(x, y, 90, 4, seed) +
                                 0.06 * Hash01(x, y, seed + 1);
            c.Set(x, y, ToArgb(Scale(base, grain * Lamp(x, y, c.Width(), c.Height()))));
        }
    // The board's recess, a shade deeper, with its soft edge shadow.
    const int bx = kCellX - 12, by = kCellY - 12, bw = 4 * kPicture + 24, bh = 3 * kPicture + 24;
    const Mask recess = FillPolygon(c.Width(), c.Height(), RoundRectContour(bx, by, bw, bh, 10));
    c.Paint(recess, WithAlpha(kDeepViolet, 150));
    SoftShadow(c, Minus(FillPolygon(c.Width(), c.Height(), RectContour(0, 0, c.Width(), c.Height())),
                        recess),
               6, 7, 6, WithAlpha(Hex(0x05040C), 170));
    // The cells: faintly lighter squares, lit along the bottom and right
    // edges (the lamp throws the recess's shadow on the top and left).
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 4; ++col)
        {
            const int x = kCellX + kPicture * col, y = kCellY + kPicture * r;
            c.Paint(FillPolygon(c.Width(), c.Height(), RectContour(x + 3, y + 3, 169, 169)),
                    [&](int px, int py)
                    {
                        const double n = Smooth(px, py, 30, 30, seed + 7 + uint32_t(r * 4 + col));
                        return WithAlpha(Mix(kViolet, kWash, 0.2 + 0.2 * n), 70);
                    });
            c.Fill(x + 3, y + 3, 169, 2, WithAlpha(Hex(0x000000), 90));
            c.Fill(x + 3, y + 3, 2, 169, WithAlpha(Hex(0x000000), 70));
            c.Fill(x + 3, y + 170, 169, 2, WithAlpha(kLamp, 40));
            c.Fill(x + 170, y + 3, 2, 169, WithAlpha(kLamp, 30));
            // The cell's place in the story, faint in its corner: the
            // sketch that belongs here carries the same number.
            Label(c, std::to_string(r * 4 + col + 1), 22, WithAlpha(kLamp, 110),
                  WithAlpha(kLamp, 0), x + 150, y + 24, 0);
        }
    // The tray: a box lined with violet felt.
    const Mask trayRim = FillPolygon(
        c.Width(), c.Height(), RoundRectContour(kTrayX - 10, kTrayY - 10, kTrayW + 20, kTrayH + 20, 12));
    SoftShadow(c, trayRim, 8, 10, 9, WithAlpha(Hex(0x05040C), 160));
    c.Paint(trayRim, [&](int x, int y)
            { return Scale(Mix(Hex(0x2A2248), kBrass, 0.18), Lamp(x, y, kPanelW, kPanelH) *
                                                                 (0.9 + 0.15 * Smooth(x, y, 40, 3, seed + 3))); });
    const Mask felt =
        FillPolygon(c.Width(), c.Height(), RoundRectContour(kTrayX, kTrayY, kTrayW, kTrayH, 6));
    c.Paint(felt, [&](int x, int y)
            { return Scale(kDeepViolet, 0.9 + 0.25 * Hash01(x, y, seed + 4)); });
    c.Fill(kTrayX, kTrayY, kTrayW, 6, WithAlpha(Hex(0x000000), 90));
    c.Fill(kTrayX - 10, kTrayY - 10, kTrayW + 20, 2, WithAlpha(kLamp, 70));
    // A scatter of stars along the top band and below the board.
    for (int i = 0; i < 60; ++i)
    {
        const double x = 20 + Hash01(i, 1, seed) * 980;
        const double y = Hash01(i, 2, seed) < 0.5 ? 8 + Hash01(i, 3, seed) * 44
                                                  : 624 + Hash01(i, 3, seed) * 130;
        const double s = 1 + 2.5 * Hash01(i, 4, seed);
        Shape(c, StarContour(x, y, s * 1.6, s * 0.6, 4), WithAlpha(kLamp, 70 + int(100 * Hash01(i, 5, seed))));
    }
    // A brass strip across the foot of the board, lit from above.
    c.Paint(FillPolygon(c.Width(), c.Height(), RoundRectContour(bx + 40, 622, bw - 80, 10, 4)),
            [&](int x, int y) { return Scale(kBrass, 0.75 + 0.4 * (632 - y) / 10.0 * Lamp(x, y, kPanelW, kPanelH) * 0.5); });
    return c;
}

// ---- the sketches ----------------------------------------------------------------------------

// Pale paper under the lamp, a thin inked border and the sketch's washes
// painted over it.
Canvas Paper(uint32_t seed)
{
    Canvas c(kPicture, kPicture);
    for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x)
        {
            const double fibre = 0.93 + 0.06 * Smooth(x, y, 12, 5, seed) + 0.03 * Hash01(x, y, seed);
            const double dx = (x - 87.0) / 87.0, dy = (y - 87.0) / 87.0;
            const double vignette = 1.0 - 0.12 * (dx * dx + dy * dy);
            c.Set(x, y, ToArgb(Scale(kPaper, fibre * vignette * (0.95 + 0.1 * Lamp(x, y, kPicture, kPicture) - 0.05))));
        }
    return c;
}

void Frame(Canvas& c)
{
    Outline(c, RectContour(7, 7, kPicture - 14, kPicture - 14), 1.6, WithAlpha(kInk, 200));
    c.Fill(0, 0, kPicture, 2, WithAlpha(Hex(0xFFFFFF), 80));
    c.Fill(0, kPicture - 2, kPicture, 2, WithAlpha(Hex(0x000000), 90));
    c.Fill(kPicture - 2, 0, 2, kPicture, WithAlpha(Hex(0x000000), 70));
}

Rgba InkA(int a)
{
    return WithAlpha(kInk, a);
}

// The sketch's place in the story, on a paper tag over its lower right
// corner: the board's cells carry the same numbers.
void PageNumber(Canvas& c, int k)
{
    const double cx = kPicture - 22, cy = kPicture - 22;
    Shape(c, EllipseContour(cx, cy, 14, 14), WithAlpha(kPaper, 255));
    Outline(c, EllipseContour(cx, cy, 14, 14), 1.6, InkA(230));
    Label(c, std::to_string(k), 17, InkA(255), WithAlpha(kPaper, 0), int(cx), int(cy), 0);
}

// A standing figure: head, shoulders and a long coat, facing right.
void Figure(Canvas& c, double x, double y, double s, Rgba fill)
{
    Shape(c, {{x - 12 * s, y + 60 * s}, {x - 8 * s, y + 14 * s}, {x + 8 * s, y + 14 * s}, {x + 14 * s, y + 60 * s}},
          fill);
    Outline(c, {{x - 12 * s, y + 60 * s}, {x - 8 * s, y + 14 * s}, {x + 8 * s, y + 14 * s}, {x + 14 * s, y + 60 * s}},
            1.8, InkA(230));
    Shape(c, EllipseContour(x, y + 6 * s, 6.5 * s, 7 * s), fill);
    Outline(c, EllipseContour(x, y + 6 * s, 6.5 * s, 7 * s), 1.8, InkA(230));
}

// The Tide Lantern: a cage on a base with a ring on top; lit or dark.
void Lantern(Canvas& c, double cx, double top, double s, bool lit)
{
    if (lit)
        Glow(c, cx, top + 38 * s, 46 * s, WithAlpha(kLamp, 200));
    const Contour body = {{cx - 18 * s, top + 20 * s}, {cx + 18 * s, top + 20 * s},
                          {cx + 22 * s, top + 62 * s}, {cx - 22 * s, top + 62 * s}};
    Shape(c, body, lit ? WithAlpha(Hex(0xFFE7B0), 170) : WithAlpha(kWash, 110));
    Outline(c, body, 2, InkA(240));
    Shape(c, {{cx - 24 * s, top + 20 * s}, {cx, top + 4 * s}, {cx + 24 * s, top + 20 * s}},
          WithAlpha(kWashViolet, 150));
    Outline(c, {{cx - 24 * s, top + 20 * s}, {cx, top + 4 * s}, {cx + 24 * s, top + 20 * s}}, 2, InkA(240));
    Outline(c, EllipseContour(cx, top, 5 * s, 5 * s), 1.6, InkA(230));
    Shape(c, RectContour(cx - 26 * s, top + 62 * s, 52 * s, 8 * s), WithAlpha(kInk, 170));
    for (int i = -1; i <= 1; ++i)
        Stroke(c, {{cx + i * 9 * s, top + 22 * s}, {cx + i * 11 * s, top + 60 * s}}, 1.2, InkA(200));
    if (lit)
        Shape(c, {{cx, top + 30 * s}, {cx + 7 * s, top + 46 * s}, {cx, top + 54 * s}, {cx - 7 * s, top + 46 * s}},
              WithAlpha(Hex(0xFF9A3C), 230));
}

// A toothed wheel.
void Gear(Canvas& c, double cx, double cy, double r)
{
    Shape(c, StarContour(cx, cy, r, r * 0.78, 10), WithAlpha(kWashViolet, 120));
    Outline(c, StarContour(cx, cy, r, r * 0.78, 10), 1.4, InkA(220));
    Outline(c, EllipseContour(cx, cy, r * 0.3, r * 0.3), 1.2, InkA(220));
}

void Sea(Canvas& c, double level, double amp, Rgba wash)
{
    Shape(c, {{8, level}, {167, level}, {167, 167}, {8, 167}}, wash);
    for (int i = 0; i < 4; ++i)
        Waves(c, 10, 165, level + 6 + 14 * i, amp * (1 - 0.18 * i), 36 - 4 * i, 1.4, InkA(200 - 30 * i));
}

void Rain(Canvas& c, uint32_t seed, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const double x = 12 + Hash01(i, 7, seed) * 150, y = 12 + Hash01(i, 8, seed) * 130;
        Stroke(c, {{x, y}, {x - 5, y + 13}}, 1.0, InkA(150));
    }
}

void Cloud(Canvas& c, double cx, double cy, double s, Rgba wash)
{
    for (const auto& [dx, dy, r] : {std::tuple{-22.0, 4.0, 16.0}, {0.0, -6.0, 20.0}, {22.0, 3.0, 15.0}, {6.0, 10.0, 16.0}})
        Shape(c, EllipseContour(cx + dx * s, cy + dy * s, r * s, r * 0.8 * s), wash);
    Stroke(c, {{cx - 36 * s, cy + 14 * s}, {cx + 36 * s, cy + 14 * s}}, 1.4, InkA(200));
}

void House(Canvas& c, double x, double base, double w, double h)
{
    const Contour shape = {{x, base}, {x, base - h}, {x + w / 2, base - h - w / 2}, {x + w, base - h}, {x + w, base}};
    Shape(c, shape, WithAlpha(kWashViolet, 140));
    Outline(c, shape, 1.6, InkA(230));
    Shape(c, RectContour(x + w * 0.35, base - h * 0.6, w * 0.3, h * 0.3), WithAlpha(kLamp, 200));
}

void Spiral(Canvas& c, double cx, double cy, double r, double width, Rgba colour)
{
    std::vector<PointF> pts;
    for (double t = 0; t < 3 * 6.2832; t += 0.2)
    {
        const double rr = r * t / (3 * 6.2832);
        pts.push_back({cx + rr * std::cos(t), cy + rr * std::sin(t) * 1.3});
    }
    Stroke(c, pts, width, colour);
}

void Mirror(Canvas& c, double cx, double cy, double rx, double ry)
{
    Shape(c, EllipseContour(cx, cy, rx + 7, ry + 7), WithAlpha(kWashViolet, 170));
    Outline(c, EllipseContour(cx, cy, rx + 7, ry + 7), 2, InkA(240));
    Shape(c, EllipseContour(cx, cy, rx, ry), WithAlpha(Hex(0xC9D6F2), 200));
    Outline(c, EllipseContour(cx, cy, rx, ry), 1.6, InkA(230));
    Stroke(c, {{cx - rx * 0.5, cy - ry * 0.2}, {cx - rx * 0.1, cy - ry * 0.6}}, 2, WithAlpha(Hex(0xFFFFFF), 200));
    Stroke(c, {{cx - rx * 0.45, cy + ry * 0.15}, {cx + rx * 0.05, cy - ry * 0.35}}, 1.4, WithAlpha(Hex(0xFFFFFF), 160));
}

Canvas Sketch(const ArtEntry& e, int k)
{
    const uint32_t seed = HashName(e.mId);
    Canvas c = Paper(seed);
    switch (k)
    {
    case 1: // Ysolde the lamp-wright at her bench, a lamp in hand
        Shape(c, RectContour(14, 120, 147, 8), WithAlpha(kWashViolet, 150));
        Stroke(c, {{14, 120}, {161, 120}}, 1.8, InkA(230));
        Stroke(c, {{30, 128}, {30, 160}}, 1.8, InkA(220));
        Stroke(c, {{145, 128}, {145, 160}}, 1.8, InkA(220));
        Gear(c, 122, 106, 12);
        Gear(c, 142, 110, 8);
        Figure(c, 62, 40, 1.35, WithAlpha(kWash, 150));
        Stroke(c, {{70, 70}, {92, 74}}, 2, InkA(230));
        Glow(c, 98, 80, 26, WithAlpha(kLamp, 220));
        Outline(c, EllipseContour(98, 82, 7, 9), 1.6, InkA(230));
        break;
    case 2: // The Tide Lantern, clockwork and shining
        Glow(c, 87, 90, 80, WithAlpha(kLamp, 120));
        Lantern(c, 87, 30, 1.5, true);
        Gear(c, 34, 140, 14);
        Gear(c, 140, 140, 11);
        break;
    case 3: // the harbour under the cliff, the lantern keeping the tide gentle
        Shape(c, {{8, 50}, {52, 60}, {62, 110}, {8, 110}}, WithAlpha(kWashViolet, 150));
        Outline(c, {{8, 50}, {52, 60}, {62, 110}, {8, 110}}, 1.6, InkA(220));
        Lantern(c, 32, 24, 0.45, true);
        Sea(c, 110, 2.5, WithAlpha(kWash, 110));
        Shape(c, {{96, 106}, {140, 106}, {132, 116}, {102, 116}}, WithAlpha(kInk, 170));
        Stroke(c, {{118, 106}, {118, 74}}, 1.6, InkA(230));
        Shape(c, {{119, 76}, {136, 102}, {119, 102}}, WithAlpha(kPaper, 230));
        Outline(c, {{119, 76}, {136, 102}, {119, 102}}, 1.3, InkA(220));
        Shape(c, EllipseContour(140, 34, 10, 10), WithAlpha(kLamp, 160));
        break;
    case 4: // the storm night
        c.Paint(FillPolygon(kPicture, kPicture, RectContour(8, 8, 159, 159)), WithAlpha(kNight, 90));
        Cloud(c, 55, 40, 1.2, WithAlpha(Hex(0x40456E), 210));
        Cloud(c, 125, 52, 1.0, WithAlpha(Hex(0x4B4178), 200));
        Shape(c, {{92, 60}, {80, 98}, {92, 96}, {78, 134}, {106, 88}, {93, 90}, {104, 60}},
              WithAlpha(Hex(0xFFF0B8), 240));
        Rain(c, seed, 40);
        Sea(c, 138, 7, WithAlpha(kWash, 140));
        break;
    case 5: // the lantern goes dark
        c.Paint(FillPolygon(kPicture, kPicture, RectContour(8, 8, 159, 159)), WithAlpha(kNight, 130));
        Lantern(c, 87, 32, 1.45, false);
        Stroke(c, {{80, 70}, {84, 62}, {78, 54}, {84, 44}}, 1.6, WithAlpha(Hex(0xB9BCD6), 200));
        Rain(c, seed + 1, 30);
        break;
    case 6: // the tide floods the quay
        House(c, 22, 130, 30, 26);
        House(c, 60, 130, 26, 34);
        House(c, 118, 130, 32, 24);
        {
            std::vector<PointF> wave = {{8, 150}, {30, 120}, {60, 96}, {96, 82}, {130, 84}, {150, 98}, {146, 114},
                                        {132, 108}, {124, 116}, {167, 132}, {167, 167}, {8, 167}};
            Shape(c, wave, WithAlpha(kWash, 170));
            Outline(c, wave, 1.8, InkA(230));
        }
        Waves(c, 12, 160, 148, 4, 26, 1.4, InkA(200));
        break;
    case 7: // the workshop left empty, the door open to the night
        Shape(c, RectContour(100, 34, 50, 110), WithAlpha(kNight, 220));
        Outline(c, RectContour(100, 34, 50, 110), 1.8, InkA(240));
        Shape(c, {{100, 34}, {84, 44}, {84, 150}, {100, 144}}, WithAlpha(kWashViolet, 170));
        Outline(c, {{100, 34}, {84, 44}, {84, 150}, {100, 144}}, 1.6, InkA(230));
        for (int i = 0; i < 5; ++i)
            Shape(c, StarContour(110 + 8 * i, 50 + 13 * (i % 3), 2.4, 0.9, 4), WithAlpha(kLamp, 230));
        Stroke(c, {{28, 112}, {60, 112}}, 2, InkA(230));
        Stroke(c, {{32, 112}, {28, 146}}, 1.8, InkA(220));
        Stroke(c, {{56, 112}, {60, 146}}, 1.8, InkA(220));
        Outline(c, EllipseContour(48, 152, 8, 5), 1.5, InkA(220));
        Stroke(c, {{40, 150}, {30, 156}}, 1.4, InkA(200));
        break;
    case 8: // the Wayglass in the observatory
        Mirror(c, 87, 78, 34, 52);
        Stroke(c, {{70, 134}, {60, 160}}, 2, InkA(230));
        Stroke(c, {{104, 134}, {114, 160}}, 2, InkA(230));
        Shape(c, StarContour(140, 30, 7, 2.5, 4), WithAlpha(kLamp, 230));
        Shape(c, StarContour(30, 40, 5, 2, 4), WithAlpha(kLamp, 200));
        break;
    case 9: // the Wayglass opens onto the Undertide
        Glow(c, 87, 80, 70, WithAlpha(kWashViolet, 150));
        Mirror(c, 87, 80, 36, 54);
        Spiral(c, 87, 80, 30, 1.6, WithAlpha(kInk, 210));
        Figure(c, 40, 104, 0.75, WithAlpha(kWash, 170));
        break;
    case 10: // Orvund, the drowned warden, in the deep
        c.Paint(FillPolygon(kPicture, kPicture, RectContour(8, 8, 159, 159)), WithAlpha(kWash, 90));
        Figure(c, 87, 40, 1.7, WithAlpha(kNight, 190));
        Shape(c, StarContour(87, 42, 12, 6, 5), WithAlpha(kInk, 200));
        Shape(c, EllipseContour(82, 52, 2.4, 1.6), WithAlpha(Hex(0x9FE8FF), 255));
        Shape(c, EllipseContour(93, 52, 2.4, 1.6), WithAlpha(Hex(0x9FE8FF), 255));
        for (int i = 0; i < 9; ++i)
            Outline(c,
                    EllipseContour(30 + Hash01(i, 1, seed) * 120, 20 + Hash01(i, 2, seed) * 130,
                                   2 + 3 * Hash01(i, 3, seed), 2 + 3 * Hash01(i, 3, seed)),
                    1.1, InkA(200));
        break;
    case 11: // the flame-heart taken from the lantern
        Glow(c, 87, 74, 48, WithAlpha(Hex(0xFF9A3C), 200));
        Shape(c, {{87, 100}, {62, 72}, {66, 54}, {78, 52}, {87, 62}, {96, 52}, {108, 54}, {112, 72}},
              WithAlpha(Hex(0xFF8A3A), 230));
        Outline(c, {{87, 100}, {62, 72}, {66, 54}, {78, 52}, {87, 62}, {96, 52}, {108, 54}, {112, 72}},
                1.8, InkA(230));
        for (int i = 0; i < 4; ++i)
            Stroke(c, {{60.0 + 18 * i, 150}, {62.0 + 16 * i, 118}, {70.0 + 12 * i, 104}}, 3, WithAlpha(kNight, 210));
        break;
    default: // the lantern relit, the tide calm at dawn
        Shape(c, EllipseContour(87, 138, 70, 30), WithAlpha(kLamp, 110));
        Lantern(c, 87, 22, 1.1, true);
        for (int i = 0; i < 12; ++i)
        {
            const double a = i * 6.2832 / 12;
            Stroke(c, {{87 + 44 * std::cos(a), 64 + 44 * std::sin(a)}, {87 + 58 * std::cos(a), 64 + 58 * std::sin(a)}},
                   1.4, WithAlpha(Hex(0xE0A040), 220));
        }
        Sea(c, 128, 1.8, WithAlpha(kWash, 100));
        break;
    }
    Frame(c);
    PageNumber(c, k);
    return c;
}

// The carried picture's shadow: the picture's square a little down and
// right, blurred, on a canvas that leaves room for the blur.
Canvas PieceShadow(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    SoftShadow(c, FillPolygon(e.mCelWidth, e.mCelHeight, RectContour(0, 0, kPicture, kPicture)), 10,
               12, 6, WithAlpha(Hex(0x05040E), 170));
    return c;
}

// ---- the shutter -----------------------------------------------------------------------------

// Frame n (1 closed .. 4 rolled up): the box, the two rails and the slats
// down to the frame's bottom edge with its handle bar.
Canvas Shutter(const ArtEntry& e, int frame)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    const uint32_t seed = HashName("board_shutter");
    const int bottom = kShutterBottom[frame - 1];
    const double w = c.Width(), h = c.Height();
    // Slats of 32 pixels, each rounded from a lit top to a shaded groove.
    for (int y = kBoxH; y < bottom - 16; ++y)
    {
        const int inSlat = (y - kBoxH) % 32;
        const double round = inSlat < 2 ? 0.6 : inSlat > 28 ? 0.55 : 1.08 - 0.012 * inSlat;
        for (int x = kRailW; x < c.Width() - kRailW; ++x)
        {
            const double grain = 0.9 + 0.14 * Smooth(x, y - inSlat * 0.5, 70, 3, seed) + 0.04 * Hash01(x, y, seed);
            c.Set(x, y, ToArgb(Scale(Mix(kSlat, kViolet, 0.35 * Smooth(x, y, 300, 300, seed + 2)),
                                     round * grain * Lamp(x, y, w, h))));
        }
    }
    // The bottom bar with a brass pull.
    for (int y = std::max(kBoxH, bottom - 16); y < bottom; ++y)
        for (int x = kRailW; x < c.Width() - kRailW; ++x)
            c.Set(x, y, ToArgb(Scale(kDeepViolet, (1.15 - 0.03 * (y - bottom + 16)) * Lamp(x, y, w, h))));
    const Mask pull = FillPolygon(c.Width(), c.Height(), RoundRectContour(472, bottom - 13, 80, 9, 4));
    c.Paint(pull, [&](int x, int y) { return Scale(kBrass, (1.2 - 0.06 * (y - bottom + 13)) * Lamp(x, y, w, h)); });
    // The rails, brass-edged.
    for (int side = 0; side < 2; ++side)
    {
        const int x0 = side == 0 ? 0 : c.Width() - kRailW;
        for (int y = 0; y < c.Height(); ++y)
            for (int x = x0; x < x0 + kRailW; ++x)
            {
                const double edge = (x - x0 == (side == 0 ? kRailW - 3 : 2)) ? 1.35 : 1.0;
                c.Set(x, y, ToArgb(Scale(Mix(kDeepViolet, kNight, 0.4),
                                         edge * (0.92 + 0.1 * Hash01(x, y, seed + 5)) * Lamp(x, y, w, h))));
            }
    }
    // The box the shutter rolls into, with its rivets.
    for (int y = 0; y < kBoxH; ++y)
        for (int x = 0; x < c.Width(); ++x)
        {
            const double t = double(y) / kBoxH;
            const double shade = (y < 3 ? 1.3 : 1.05 - 0.3 * t) * (0.93 + 0.09 * Smooth(x, y, 120, 6, seed + 6));
            c.Set(x, y, ToArgb(Scale(Mix(kViolet, kNight, 0.3), shade * Lamp(x, y, w, h))));
        }
    c.Fill(0, kBoxH - 3, c.Width(), 3, Hex(0x0C0A18));
    for (int i = 0; i < 12; ++i)
    {
        const double x = 40 + i * 86.5;
        Shape(c, EllipseContour(x, kBoxH / 2.0, 4, 4), Scale(kBrass, 0.8));
        Shape(c, EllipseContour(x - 1, kBoxH / 2.0 - 1, 1.6, 1.6), Lighter(kBrass, 0.5));
    }
    return c;
}

// The shadow frame n casts: below the box, beside the rails and under the
// bottom bar, soft and dark blue.
Canvas ShutterShadow(const ArtEntry& e, int frame)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    const int bottom = kShutterBottom[frame - 1];
    Mask shade = FillPolygon(c.Width(), c.Height(), RectContour(0, 0, c.Width(), kBoxH));
    shade.Merge(FillPolygon(c.Width(), c.Height(), RectContour(0, 0, kRailW, c.Height())));
    shade.Merge(FillPolygon(c.Width(), c.Height(), RectContour(c.Width() - kRailW, 0, kRailW, c.Height())));
    shade.Merge(FillPolygon(c.Width(), c.Height(), RectContour(0, 0, c.Width(), bottom)));
    const std::vector<float> soft = Blurred(Shifted(shade, 7, 9), c.Width(), c.Height(), 8);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
        {
            // Only where the shutter itself is not: the shadow falls on the
            // board.
            if (shade.At(x, y) > 0.99f)
                continue;
            const float v = soft[size_t(y) * size_t(c.Width()) + size_t(x)] * (1.0f - shade.At(x, y));
            if (v > 0.004f)
                c.Set(x, y, ToArgb(WithAlpha(Hex(0x05040E), int(std::lround(190 * v)))));
        }
    return c;
}

ArtEntry StoryEntry(const std::string& id, int w, int h, std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage0", id, "images/puzzles/" + id, w, h, 1, 1, std::move(paint));
}

} // namespace

std::vector<ArtEntry> StoryArt()
{
    std::vector<ArtEntry> art = {StoryEntry("sc9_story_bg", kPanelW, kPanelH, BoardPanel)};
    for (int k = 1; k <= 12; ++k)
        art.push_back(StoryEntry("sc9_story_" + std::to_string(k), kPicture, kPicture,
                                 [k](const ArtEntry& e) { return Sketch(e, k); }));
    art.push_back(StoryEntry("sc9_piece_shadow", kPicture + 25, kPicture + 25, PieceShadow));
    for (int f = 1; f <= 4; ++f)
    {
        art.push_back(StoryEntry("board_shutter" + std::to_string(f), kPanelW, kPanelH,
                                 [f](const ArtEntry& e) { return Shutter(e, f); }));
        art.push_back(StoryEntry("board_shadow" + std::to_string(f), kPanelW, kPanelH,
                                 [f](const ArtEntry& e) { return ShutterShadow(e, f); }));
    }
    return art;
}

} // namespace content
