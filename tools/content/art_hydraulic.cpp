// The Sluice Gallery's hydraulic panel: an iron plate gone teal and green
// with age, its pipes between the sixteen junctions the panel routes oil
// through, the oil that fills them, the brass fittings drawn over the
// bubbles, the two pistons, the bubble and the five valves' turning strips
// (cel 0 shut, the last cel open). The light comes from the top left; every
// surface carries a seeded grain so that no two plates look cast alike.
//
// The places are the panel's own: junctions, valves and lever rests as the
// puzzle lays them out on a 480 x 330 plate.

#include "art.h"
#include "art_grain.h"

#include <cmath>

namespace content
{

namespace
{

constexpr int kPanelW = 480;
constexpr int kPanelH = 330;
constexpr double kPi = 3.14159265358979;

const Rgba kIron = Hex(0x2F3B3A);
const Rgba kIronDark = Hex(0x141B1B);
const Rgba kPatina = Hex(0x2E6B5E);
const Rgba kTeal = Hex(0x1E5556);
const Rgba kBrass = Hex(0xB88A3E);
const Rgba kBrassLight = Hex(0xF0D28A);
const Rgba kBrassDark = Hex(0x5E4218);
const Rgba kOil = Hex(0x3C5A1E);
const Rgba kOilLight = Hex(0x9BBF4A);

struct P
{
    int x, y;
};
// The junctions, as the panel places them.
constexpr P kJ[16] = {{64, 57},   {243, 46},  {422, 57},  {64, 108},  {117, 108}, {243, 108},
                      {370, 108}, {422, 108}, {117, 201}, {184, 201}, {302, 201}, {370, 201},
                      {64, 274},  {184, 274}, {302, 274}, {422, 274}};
// The pipes between them.
constexpr int kPipes[][2] = {{1, 5},  {0, 3},  {2, 7},   {3, 4},   {4, 5},  {5, 6},
                             {6, 7},  {4, 8},  {6, 11},  {8, 9},   {9, 10}, {10, 11},
                             {3, 12}, {7, 15}, {12, 13}, {13, 14}, {14, 15}};
constexpr double kPipeWidth = 12;

// A surface lit from the top left: brighter towards the light, with grain.
std::function<Rgba(int, int)> Lit(Rgba base, int x0, int y0, int w, int h, uint32_t seed,
                                  double grain = 0.06, double light = 0.35)
{
    return LitFrom(base, x0, y0, w, h, seed, grain, light);
}

// A soft shadow of the shape: grown and shifted towards the bottom right,
// in a few faint layers.
void SoftShadow(Canvas& c, const Mask& shape, int dx = 3, int dy = 4, int alpha = 40)
{
    for (int r = 3; r >= 1; --r)
        c.Paint(Shifted(Dilated(shape, r), dx, dy), WithAlpha(kIronDark, alpha));
}

Mask PipeMask(int w, int h, double width, int dx = 0, int dy = 0)
{
    Mask m(w, h);
    for (const auto& pipe : kPipes)
    {
        const P a = kJ[pipe[0]], b = kJ[pipe[1]];
        // Square ends reach over the joint, so corners close.
        const double ex = a.x == b.x ? 0 : width / 2, ey = a.y == b.y ? 0 : width / 2;
        const double x0 = std::min(a.x, b.x) - ex + dx, x1 = std::max(a.x, b.x) + ex + dx;
        const double y0 = std::min(a.y, b.y) - ey + dy, y1 = std::max(a.y, b.y) + ey + dy;
        m.Merge(FillPolygon(w, h,
                            a.x == b.x ? RectContour(x0 - width / 2, y0, width, y1 - y0)
                                       : RectContour(x0, y0 - width / 2, x1 - x0, width)));
    }
    return m;
}

// Where a bubble is out of sight: the two cylinders the pistons run in.
const int kCylinders[2][4] = {{190, 192, 106, 20}, {190, 265, 106, 20}};

Canvas PanelBg(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    Canvas c(kPanelW, kPanelH);
    const Mask plate =
        FillPolygon(kPanelW, kPanelH, RoundRectContour(2, 2, kPanelW - 6, kPanelH - 6, 16));
    SoftShadow(c, plate, 2, 3, 50);
    // Iron weathered towards teal at the bottom.
    c.Paint(plate,
            [&](int x, int y)
            {
                const Rgba base = Mix(kIron, kTeal, double(y) / kPanelH * 0.8);
                Rgba lit = Lit(base, 0, 0, kPanelW, kPanelH, seed, 0.08)(x, y);
                // Patina blooms where the grain runs high.
                const double bloom =
                    0.65 * Smooth(x, y, 40, seed + 7) + 0.35 * Smooth(x, y, 13, seed + 8);
                if (bloom > 0.1)
                    lit = Mix(lit, kPatina, std::min(0.8, (bloom - 0.1) * 1.6));
                return lit;
            });
    // Bevel: a light rim on top and left, dark on the bottom and right.
    const Mask inner =
        FillPolygon(kPanelW, kPanelH, RoundRectContour(8, 8, kPanelW - 18, kPanelH - 18, 12));
    const Mask rim = Minus(plate, inner);
    c.Paint(rim,
            [](int x, int y)
            {
                const double t = (double(x) / kPanelW + 2.0 * y / kPanelH) / 3;
                return Mix(WithAlpha(Lighter(kIron, 0.5), 110), WithAlpha(kIronDark, 140), t);
            });
    // Rivets round the edge.
    for (int i = 0; i < 12; ++i)
        for (int side = 0; side < 2; ++side)
        {
            const double x = 22 + i * (kPanelW - 44) / 11.0;
            const double y = side ? kPanelH - 16 : 14;
            const Mask head = FillPolygon(kPanelW, kPanelH, EllipseContour(x, y, 4, 4));
            SoftShadow(c, head, 1, 2, 50);
            c.Paint(head, Lit(Hex(0x55625F), int(x) - 4, int(y) - 4, 8, 8, seed, 0.02, 0.6));
        }
    // The empty pipes: a dark channel with a lit upper lip.
    const Mask pipes = PipeMask(kPanelW, kPanelH, kPipeWidth);
    SoftShadow(c, pipes, 2, 3, 45);
    c.Paint(pipes, Lit(Hex(0x3E4A47), 0, 0, kPanelW, kPanelH, seed + 3, 0.05, 0.5));
    c.Paint(Minus(pipes, PipeMask(kPanelW, kPanelH, kPipeWidth - 4, 1, 1)),
            WithAlpha(Lighter(kIron, 0.6), 80));
    c.Paint(PipeMask(kPanelW, kPanelH, kPipeWidth - 6), WithAlpha(kIronDark, 200));
    // The reservoir over the source and the two outlets' funnels.
    const Mask tank = FillPolygon(kPanelW, kPanelH, RoundRectContour(203, 14, 80, 34, 8));
    SoftShadow(c, tank);
    c.Paint(tank, Lit(Hex(0x4F5C58), 203, 14, 80, 34, seed + 5, 0.05, 0.5));
    for (int outlet : {0, 2})
    {
        const P j = kJ[outlet];
        const Mask funnel = FillPolygon(kPanelW, kPanelH,
                                        Contour{{j.x - 16.0, j.y - 26.0},
                                                {j.x + 16.0, j.y - 26.0},
                                                {j.x + 6.0, j.y + 2.0},
                                                {j.x - 6.0, j.y + 2.0}});
        SoftShadow(c, funnel);
        c.Paint(funnel, Lit(Hex(0x4A5653), j.x - 16, j.y - 26, 32, 28, seed + 9, 0.05, 0.5));
    }
    // The plate's one instruction, engraved under the lower pipes.
    Label(c, "BOTH PISTONS TO THE RIGHT: THE SLUICE DRAINS", 12, kBrassLight,
          WithAlpha(kIronDark, 220), kPanelW / 2, 298, 1);
    // The pistons' slots: where each lever slides between its two rests.
    for (int lever = 0; lever < 2; ++lever)
    {
        const int y = lever == 0 ? 166 : 237;
        const Mask slot = FillPolygon(kPanelW, kPanelH, RoundRectContour(196, y - 2, 190, 30, 10));
        c.Paint(slot, WithAlpha(kIronDark, 170));
        c.Paint(Shifted(Minus(slot, Shifted(slot, 0, 2)), 0, 0), WithAlpha(kIronDark, 120));
        // Stops at both ends.
        for (int x : {200, 378})
            c.Fill(x, y + 1, 4, 24, WithAlpha(kBrassDark, 220));
    }
    return c;
}

Canvas OilSystem(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    Canvas c(kPanelW, kPanelH);
    // Oil shows through the pipes' channels, a shade lighter along the top.
    c.Paint(PipeMask(kPanelW, kPanelH, kPipeWidth - 6),
            [&](int x, int y)
            {
                const double n = Grain(x / 2, y / 2, seed) * 0.12;
                Rgba oil = Mix(kOil, kOilLight, 0.25 + n);
                return WithAlpha(oil, 230);
            });
    c.Paint(PipeMask(kPanelW, kPanelH, 2, 0, -2), WithAlpha(kOilLight, 110));
    // The reservoir's gauge glass full.
    const Mask level = FillPolygon(kPanelW, kPanelH, RoundRectContour(211, 24, 64, 18, 5));
    c.Paint(level, Lit(kOil, 211, 24, 64, 18, seed + 1, 0.08, 0.5));
    c.Paint(FillPolygon(kPanelW, kPanelH, RectContour(213, 25, 60, 2)), WithAlpha(kOilLight, 160));
    return c;
}

// A brass ring with a dark bore and a highlight towards the light.
void Fitting(Canvas& c, double cx, double cy, double r, uint32_t seed)
{
    const int w = c.Width(), h = c.Height();
    const Mask ring =
        FillPolygon(w, h, {EllipseContour(cx, cy, r, r), EllipseContour(cx, cy, r - 3, r - 3)});
    SoftShadow(c, ring, 1, 2, 45);
    c.Paint(ring, Lit(kBrass, int(cx - r), int(cy - r), int(2 * r), int(2 * r), seed, 0.05, 0.6));
    c.Paint(FillPolygon(w, h, EllipseContour(cx - r * 0.35, cy - r * 0.45, r * 0.3, r * 0.18)),
            WithAlpha(kBrassLight, 150));
}

Canvas Knobs(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    Canvas c(kPanelW, kPanelH);
    // The cylinders over the pipes' hidden runs: the oil drives the pistons
    // there, out of sight.
    for (const auto& cyl : kCylinders)
    {
        const Mask body =
            FillPolygon(kPanelW, kPanelH, RoundRectContour(cyl[0], cyl[1], cyl[2], cyl[3], 7));
        SoftShadow(c, body, 3, 4, 55);
        c.Paint(body, Lit(Hex(0x4B5855), cyl[0], cyl[1], cyl[2], cyl[3], seed, 0.05, 0.55));
        for (int band : {cyl[0] + 10, cyl[0] + cyl[2] - 14})
            c.Paint(FillPolygon(kPanelW, kPanelH, RectContour(band, cyl[1] + 1, 4, cyl[3] - 2)),
                    Lit(kBrass, band, cyl[1], 4, cyl[3], seed + 1, 0.04, 0.6));
    }
    // Brass collars at every junction.
    for (int i = 0; i < 16; ++i)
        if (i != 1)
            Fitting(c, kJ[i].x, kJ[i].y, 9, seed + 11 + uint32_t(i));
    // The reservoir's rim and its gauge frame.
    const Mask rim =
        FillPolygon(kPanelW, kPanelH,
                    {RoundRectContour(203, 14, 80, 34, 8), RoundRectContour(209, 22, 68, 22, 6)});
    c.Paint(rim, Lit(kBrass, 203, 14, 80, 34, seed + 2, 0.04, 0.6));
    return c;
}

Canvas Piston(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    // The rod and its brass head, lit from above.
    const Mask rod = FillPolygon(w, h, RoundRectContour(2, h / 2 - 5, w - 30, 10, 4));
    SoftShadow(c, rod, 1, 2, 50);
    c.Paint(rod, Lit(Hex(0x8E9A98), 0, h / 2 - 5, w, 10, seed, 0.03, 0.8));
    const Mask head = FillPolygon(w, h, RoundRectContour(w - 34, 2, 30, h - 6, 6));
    SoftShadow(c, head, 1, 2, 60);
    c.Paint(head, Lit(kBrass, w - 34, 2, 30, h - 6, seed + 1, 0.05, 0.7));
    c.Paint(FillPolygon(w, h, RectContour(w - 30, 5, 22, 3)), WithAlpha(kBrassLight, 170));
    return c;
}

Canvas Bubble(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    // The panel draws a bubble at a fifth of its opacity at most, so the
    // picture is large and fully bright: a white-gold core in a wide glow.
    // Neighbouring bubbles overlap along a pipe and add up to a bright
    // stream that shows the oil's route.
    const double cx = w / 2.0, cy = h / 2.0, r = w / 2.0 - 0.5;
    c.Paint(FillPolygon(w, h, EllipseContour(cx, cy, r, r)),
            [&](int x, int y)
            {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r;
                const double a = d < 0.6 ? 1.0 : std::max(0.0, 1 - (d - 0.6) / 0.4);
                return WithAlpha(Mix(Hex(0xFFFFF0), Hex(0xFFE070), std::min(1.0, d * 1.4)),
                                 int(255 * a));
            });
    return c;
}

// Where a valve's handle points in cel `cel` of `cels`: from 0 degrees
// (upright) to 90 (level). The outlet and branch valves sit on upright pipes,
// and the panel's "open" valve (its last cel) is the one that stops its
// pipe: so cel 0 lies along the pipe, letting oil by, and the last cel lies
// across it.
double TurnAngle(int cel, int cels)
{
    return cels > 1 ? 90.0 * cel / (cels - 1) : 0;
}

Contour Rotated(const Contour& in, double cx, double cy, double degrees)
{
    const double a = degrees * kPi / 180, s = std::sin(a), co = std::cos(a);
    Contour out;
    for (const PointF& p : in)
        out.push_back(
            {cx + (p.x - cx) * co - (p.y - cy) * s, cy + (p.x - cx) * s + (p.y - cy) * co});
    return out;
}

// The main valve: a handwheel with five spokes, turned half a turn over the
// strip.
Canvas MainValve(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight, cels = e.mCols;
    Canvas strip(w * cels, h);
    for (int cel = 0; cel < cels; ++cel)
    {
        Canvas c(w, h);
        const double cx = w / 2.0, cy = h / 2.0, r = w / 2.0 - 4;
        // Shut (cel 0) the wheel sends the oil left, open it sends it right:
        // its red knob swings over the top from the left to the right.
        const double turn = 180.0 * cel / std::max(1, cels - 1);
        Mask wheel =
            FillPolygon(w, h, {EllipseContour(cx, cy, r, r), EllipseContour(cx, cy, r - 5, r - 5)});
        for (int s = 0; s < 5; ++s)
            wheel.Merge(FillPolygon(
                w, h, Rotated(RectContour(cx - 2, cy - r + 3, 4, r - 3), cx, cy, turn + 72.0 * s)));
        wheel.Merge(FillPolygon(w, h, EllipseContour(cx, cy, 6, 6)));
        SoftShadow(c, wheel, 2, 3, 60);
        c.Paint(wheel, Lit(kBrass, 0, 0, w, h, seed, 0.05, 0.6));
        // The grip knob on the rim shows the turn at a glance.
        const double a = (turn - 180) * kPi / 180;
        const Mask knob = FillPolygon(
            w, h, EllipseContour(cx + std::cos(a) * (r - 2), cy + std::sin(a) * (r - 2), 4, 4));
        c.Paint(knob, Lit(Hex(0x7A2E1E), 0, 0, w, h, seed + 1, 0.03, 0.6));
        c.Paint(FillPolygon(w, h, EllipseContour(cx - 1.5, cy - 1.5, 2, 2)),
                WithAlpha(kBrassLight, 200));
        strip.Put(c, cel * w, 0);
    }
    return strip;
}

// An outlet's butterfly valve: a brass boss with an iron handle turning
// from across the pipe to along it.
Canvas OutletValve(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight, cels = e.mCols;
    Canvas strip(w * cels, h);
    for (int cel = 0; cel < cels; ++cel)
    {
        Canvas c(w, h);
        const double cx = w / 2.0, cy = h / 2.0;
        const Mask boss = FillPolygon(w, h, EllipseContour(cx, cy, 11, 11));
        SoftShadow(c, boss, 1, 2, 60);
        c.Paint(boss, Lit(kBrass, int(cx) - 11, int(cy) - 11, 22, 22, seed, 0.05, 0.6));
        // A butterfly handle across the boss, red at both tips.
        const double angle = TurnAngle(cel, cels);
        const Mask handle =
            FillPolygon(w, h, Rotated(RoundRectContour(cx - 3.5, 2, 7, h - 4, 3), cx, cy, angle));
        const Mask tips = Minus(
            handle, FillPolygon(w, h, Rotated(RectContour(cx - 4, 8, 8, h - 16), cx, cy, angle)));
        SoftShadow(c, handle, 2, 2, 60);
        c.Paint(handle, Lit(Hex(0x8A9694), 0, 0, w, h, seed + 1, 0.04, 0.7));
        c.Paint(tips, Lit(Hex(0x8C2E22), 0, 0, w, h, seed + 2, 0.04, 0.6));
        c.Paint(FillPolygon(w, h, EllipseContour(cx, cy, 3, 3)),
                Lit(kBrassDark, int(cx) - 3, int(cy) - 3, 6, 6, seed, 0.02, 0.5));
        strip.Put(c, cel * w, 0);
    }
    return strip;
}

// A branch valve's lever: a long iron arm with a red grip on a brass pivot.
Canvas LeverValve(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight, cels = e.mCols;
    Canvas strip(w * cels, h);
    for (int cel = 0; cel < cels; ++cel)
    {
        Canvas c(w, h);
        const double cx = w / 2.0, cy = h / 2.0;
        const double angle = TurnAngle(cel, cels);
        const Mask arm =
            FillPolygon(w, h, Rotated(RoundRectContour(cx - 2.5, 6, 5, cy - 6, 2), cx, cy, angle));
        const Mask grip =
            FillPolygon(w, h, Rotated(RoundRectContour(cx - 4.5, 1, 9, 9, 4), cx, cy, angle));
        const Mask pivot = FillPolygon(w, h, EllipseContour(cx, cy, 6, 6));
        SoftShadow(c, Union(Union(arm, grip), pivot), 2, 3, 60);
        c.Paint(arm, Lit(Hex(0x8A9694), 0, 0, w, h, seed, 0.04, 0.7));
        c.Paint(grip, Lit(Hex(0x8C2E22), 0, 0, w, h, seed + 1, 0.04, 0.6));
        c.Paint(pivot, Lit(kBrass, int(cx) - 8, int(cy) - 8, 16, 16, seed + 2, 0.05, 0.6));
        strip.Put(c, cel * w, 0);
    }
    return strip;
}

ArtEntry Hydraulic(const std::string& id, int w, int h, int cols,
                   std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage1", id, "images/puzzles/" + id, w, h, 1, cols, std::move(paint));
}

// The valves turn through six cels, shut to open.
constexpr int kValveCels = 6;

} // namespace

std::vector<ArtEntry> HydraulicArt()
{
    return {
        Hydraulic("WG_widget_bg", kPanelW, kPanelH, 1, PanelBg),
        Hydraulic("WG_oil_system", kPanelW, kPanelH, 1, OilSystem),
        Hydraulic("WG_piston", 112, 26, 1, Piston),
        Hydraulic("WG_bubble", 36, 36, 1, Bubble),
        Hydraulic("WG_oil_knobs", kPanelW, kPanelH, 1, Knobs),
        Hydraulic("WG_oil_main", 52, 52, kValveCels, MainValve),
        Hydraulic("WG_oil_outlet_left", 36, 36, kValveCels, OutletValve),
        Hydraulic("WG_oil_outlet_right", 36, 36, kValveCels, OutletValve),
        Hydraulic("WG_oil_lever", 44, 44, kValveCels, LeverValve),
    };
}

} // namespace content
