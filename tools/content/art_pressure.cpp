// The Sluice Gallery's pressure gauge: a riveted iron plate gone teal and
// green, a brass-rimmed dial hanging from its hub near the top, whose needle
// swings to either side of straight down (the safe band green, the last six
// degrees to each stop red), the steam pipe that feeds it, two brass push
// buttons with iron arrows (normal, lit, pressed, dimmed) and a lamp on the
// dial's rim drawn over the needle. The light comes from the top left; every
// surface carries a seeded grain.
//
// The places are the gauge's own on its 320 x 320 plate: the needle turns
// about (157, 55), where the close button sits like a hub cap; the buttons
// lie at (83, 256) and (179, 258), the lamp at (75, 116).

#include "art.h"
#include "art_grain.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

constexpr int kPlate = 320;
constexpr double kPi = 3.14159265358979;
// The hub the needle turns about, and the dial's radii around it.
constexpr double kHubX = 157, kHubY = 55;
constexpr double kFaceR = 86, kRimR = 93;
constexpr double kTickIn = 67, kTickOut = 75, kBandIn = 77, kBandOut = 82;
// The needle's stops and the edge of the safe zone, in degrees.
constexpr double kStop = 40, kSafe = 34;
// The needle picture: its centre is the hub; the tip hangs this far below.
constexpr int kNeedleW = 12, kNeedleH = 140;
constexpr double kNeedleTip = 63;

const Rgba kIron = Hex(0x2F3B3A);
const Rgba kIronDark = Hex(0x141B1B);
const Rgba kPatina = Hex(0x2E6B5E);
const Rgba kTeal = Hex(0x1E5556);
const Rgba kGreen = Hex(0x3C7A4A);
const Rgba kBrass = Hex(0xB88A3E);
const Rgba kBrassLight = Hex(0xF0D28A);
const Rgba kBrassDark = Hex(0x5E4218);
const Rgba kIvory = Hex(0xE9E2C8);
const Rgba kRed = Hex(0xA3321F);

// A surface lit from the top left: brighter towards the light, with grain.
std::function<Rgba(int, int)> Lit(Rgba base, double x0, double y0, double w, double h,
                                  uint32_t seed, double grain = 0.06, double light = 0.4)
{
    return LitFrom(base, x0, y0, w, h, seed, grain, light);
}

// A soft shadow of the shape towards the bottom right, in faint layers.
void SoftShadow(Canvas& c, const Mask& shape, int dx = 3, int dy = 4, int alpha = 40)
{
    for (int r = 3; r >= 1; --r)
        c.Paint(Shifted(Dilated(shape, r), dx, dy), WithAlpha(kIronDark, alpha));
}

// A point at radius r from the hub, at the needle's angle a (0 straight
// down, positive towards the right).
PointF OnDial(double r, double degrees)
{
    const double a = degrees * kPi / 180;
    return {kHubX + r * std::sin(a), kHubY + r * std::cos(a)};
}

// The ring between two radii from a to b degrees, as one outline.
Contour ArcBand(double r0, double r1, double a, double b)
{
    Contour out;
    const int steps = std::max(2, int(std::fabs(b - a)));
    for (int i = 0; i <= steps; ++i)
        out.push_back(OnDial(r1, a + (b - a) * i / steps));
    for (int i = steps; i >= 0; --i)
        out.push_back(OnDial(r0, a + (b - a) * i / steps));
    return out;
}

void Rivet(Canvas& c, double x, double y, double r, uint32_t seed)
{
    const Mask head = FillPolygon(c.Width(), c.Height(), EllipseContour(x, y, r, r));
    SoftShadow(c, head, 1, 2, 50);
    c.Paint(head, Lit(Hex(0x55625F), x - r, y - r, 2 * r, 2 * r, seed, 0.02, 0.6));
}

Canvas PlateBg(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = kPlate, h = kPlate;
    Canvas c(w, h);
    const Mask plate = FillPolygon(w, h, RoundRectContour(2, 2, w - 6, h - 6, 16));
    SoftShadow(c, plate, 2, 3, 50);
    // Iron weathered towards teal at the bottom, patina where the grain runs
    // high.
    c.Paint(plate,
            [&](int x, int y)
            {
                const Rgba base = Mix(kIron, kTeal, double(y) / h * 0.8);
                Rgba lit = Lit(base, 0, 0, w, h, seed, 0.08)(x, y);
                const double bloom =
                    0.65 * Smooth(x, y, 36, seed + 7) + 0.35 * Smooth(x, y, 11, seed + 8);
                if (bloom > 0.12)
                    lit = Mix(lit, kPatina, std::min(0.75, (bloom - 0.12) * 1.6));
                return lit;
            });
    const Mask inner = FillPolygon(w, h, RoundRectContour(8, 8, w - 18, h - 18, 12));
    c.Paint(Minus(plate, inner),
            [&](int x, int y)
            {
                const double t = (double(x) / w + 2.0 * y / h) / 3;
                return Mix(WithAlpha(Lighter(kIron, 0.5), 110), WithAlpha(kIronDark, 140), t);
            });
    for (int i = 0; i < 7; ++i)
    {
        const double t = 22 + i * (w - 44) / 6.0;
        Rivet(c, t, h - 16, 4, seed + 20 + uint32_t(i));
        if (i > 0 && i < 6)
        {
            Rivet(c, 15, t, 4, seed + 30 + uint32_t(i));
            Rivet(c, w - 17, t, 4, seed + 40 + uint32_t(i));
        }
    }

    // The steam pipe rising from the floor of the plate into the dial, with
    // a brass collar where it meets it.
    const Mask pipe = FillPolygon(w, h, RectContour(kHubX - 9, 140, 18, 100));
    SoftShadow(c, pipe, 3, 3, 50);
    c.Paint(pipe,
            [&](int x, int y)
            {
                // Round: lit on its left flank.
                const double u = (x + 0.5 - (kHubX - 9)) / 18.0;
                const Rgba base = Mix(Lighter(Hex(0x4E5E5A), 0.35), kIronDark, u * u);
                const double n = Grain(x, y, seed + 3) * 0.05;
                return n >= 0 ? Lighter(base, n) : Darker(base, -n);
            });
    for (double y : {150.0, 222.0})
    {
        const Mask collar = FillPolygon(w, h, RoundRectContour(kHubX - 13, y, 26, 9, 3));
        SoftShadow(c, collar, 1, 2, 50);
        c.Paint(collar, Lit(kBrass, kHubX - 13, y, 26, 9, seed + 4, 0.04, 0.6));
    }
    // The sockets the push buttons sit in, and the pipe's foot between them.
    for (const auto& at : {PointF{83, 256}, PointF{179, 258}})
    {
        const Mask socket = FillPolygon(w, h, RoundRectContour(at.x - 5, at.y - 5, 66, 50, 10));
        c.Paint(socket, Lit(Hex(0x1B2423), at.x - 5, at.y - 5, 66, 50, seed + 5, 0.04, 0.2));
        c.Paint(Minus(socket, Shifted(socket, 1, 2)), WithAlpha(Lighter(kIron, 0.7), 90));
    }
    const Mask foot = FillPolygon(w, h, RoundRectContour(kHubX - 16, 236, 32, 22, 5));
    SoftShadow(c, foot, 2, 3, 50);
    c.Paint(foot, Lit(Hex(0x4A5653), kHubX - 16, 236, 32, 22, seed + 6, 0.05, 0.5));
    Rivet(c, kHubX, 247, 3, seed + 9);

    // The dial: a brass rim and an ivory face, shaded away from the light.
    // Its top is cut off under the strap it hangs from.
    const Mask below = FillPolygon(w, h, RectContour(0, 14, w, h - 14));
    const Mask rim =
        Intersect(FillPolygon(w, h, EllipseContour(kHubX, kHubY, kRimR, kRimR)), below);
    SoftShadow(c, rim, 4, 5, 55);
    c.Paint(rim, Lit(kBrass, kHubX - kRimR, kHubY - kRimR, 2 * kRimR, 2 * kRimR, seed + 10,
                     0.05, 0.6));
    c.Paint(Intersect(FillPolygon(w, h, {EllipseContour(kHubX, kHubY, kRimR - 1, kRimR - 1),
                                         EllipseContour(kHubX, kHubY, kRimR - 3, kRimR - 3)}),
                      below),
            WithAlpha(kBrassLight, 90));
    const Mask face =
        Intersect(FillPolygon(w, h, EllipseContour(kHubX, kHubY, kFaceR, kFaceR)), below);
    c.Paint(face,
            [&](int x, int y)
            {
                const double d = std::hypot(x + 0.5 - kHubX, y + 0.5 - kHubY) / kFaceR;
                Rgba col = Lit(kIvory, kHubX - kFaceR, kHubY - kFaceR, 2 * kFaceR, 2 * kFaceR,
                               seed + 11, 0.03, 0.25)(x, y);
                // Aged towards the rim, in a faint green.
                col = Mix(col, Hex(0xB9C3A2), std::max(0.0, d - 0.6) * 0.9);
                return col;
            });
    // The inner shadow the rim casts on the face, heavier at the top left.
    c.Paint(Minus(face, Shifted(face, 3, 4)), WithAlpha(kIronDark, 70));

    // The zones: green inside +-34, red out to the stops.
    c.Paint(FillPolygon(w, h, ArcBand(kBandIn, kBandOut, -kSafe, kSafe)),
            Lit(kGreen, kHubX - kBandOut, kHubY, 2 * kBandOut, kBandOut, seed + 12, 0.04, 0.3));
    for (double side : {-1.0, 1.0})
        c.Paint(FillPolygon(w, h, ArcBand(kBandIn, kBandOut, side * kSafe, side * kStop)),
                Lit(kRed, kHubX - kBandOut, kHubY, 2 * kBandOut, kBandOut, seed + 13, 0.04,
                    0.3));
    // Ticks every 2 degrees, longer every 10, to the stops.
    for (int a = -int(kStop); a <= int(kStop); a += 2)
    {
        const bool major = a % 10 == 0;
        const PointF p0 = OnDial(major ? kTickIn - 3 : kTickIn, a);
        const PointF p1 = OnDial(kTickOut, a);
        c.Paint(FillPolygon(w, h, SegmentContour(p0.x, p0.y, p1.x, p1.y, major ? 2.2 : 1.1)),
                WithAlpha(Hex(0x1C2422), major ? 230 : 170));
    }
    // The stops: two iron pins just past the scale.
    for (double side : {-1.0, 1.0})
    {
        const PointF p = OnDial(kTickIn - 5, side * (kStop + 3));
        const Mask pin = FillPolygon(w, h, EllipseContour(p.x, p.y, 3, 3));
        SoftShadow(c, pin, 1, 1, 60);
        c.Paint(pin, Lit(Hex(0x59635F), p.x - 3, p.y - 3, 6, 6, seed + 14, 0.02, 0.6));
    }
    // The hub's boss under the close button, and a glint on the glass over
    // the face.
    const Mask boss = FillPolygon(w, h, EllipseContour(kHubX, kHubY, 26, 26));
    SoftShadow(c, boss, 2, 3, 60);
    c.Paint(boss, Lit(kBrassDark, kHubX - 26, kHubY - 26, 52, 52, seed + 15, 0.04, 0.6));
    c.Paint(FillPolygon(w, h, {EllipseContour(kHubX, kHubY, 26, 26),
                               EllipseContour(kHubX, kHubY, 23, 23)}),
            Lit(kBrass, kHubX - 26, kHubY - 26, 52, 52, seed + 16, 0.04, 0.7));
    c.Paint(Minus(FillPolygon(w, h, EllipseContour(kHubX - 28, kHubY + 10, 52, 30)),
                  FillPolygon(w, h, EllipseContour(kHubX - 16, kHubY + 24, 58, 32))),
            [&](int x, int y)
            {
                const double d = std::hypot(x - kHubX, y - kHubY);
                return WithAlpha(Hex(0xFFFFFF), d < kFaceR && d > 30 ? 38 : 0);
            });
    // The strap the dial hangs from, riveted to the plate.
    const Mask strap = FillPolygon(w, h, RoundRectContour(40, 6, 234, 18, 6));
    SoftShadow(c, strap, 2, 4, 60);
    c.Paint(strap, Lit(kBrass, 40, 6, 234, 18, seed + 18, 0.05, 0.6));
    c.Paint(Minus(strap, Shifted(strap, 0, 2)), WithAlpha(kBrassLight, 130));
    for (double x : {52.0, 104.0, 210.0, 262.0})
        Rivet(c, x, 15, 3.5, seed + 50 + uint32_t(x));
    // A lamp on the rim's lower right, twin of the one drawn over the
    // needle at the lower left.
    const Mask lampRing = FillPolygon(w, h, EllipseContour(220, 135, 17, 17));
    SoftShadow(c, lampRing, 2, 3, 60);
    c.Paint(lampRing, Lit(kBrass, 203, 118, 34, 34, seed + 17, 0.05, 0.6));
    c.Paint(FillPolygon(w, h, EllipseContour(220, 135, 11, 11)),
            [&](int x, int y)
            {
                const double d = std::hypot(x + 0.5 - 217, y + 0.5 - 132) / 13;
                return Mix(Hex(0x9FE3C8), Hex(0x0E3B36), std::min(1.0, d));
            });
    return c;
}

// The needle: a tapered iron pointer with a red tip hanging from the
// picture's centre (the hub), a short counterweight above it.
Canvas Needle(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight;
    const double cx = w / 2.0, cy = h / 2.0;
    Canvas c(w, h);
    const Contour pointer = {{cx - 3, cy - 16}, {cx + 3, cy - 16}, {cx + 2.6, cy + 4},
                             {cx + 1.1, cy + kNeedleTip - 4}, {cx, cy + kNeedleTip},
                             {cx - 1.1, cy + kNeedleTip - 4}, {cx - 2.6, cy + 4}};
    const Mask shape = FillPolygon(w, h, pointer);
    c.Paint(Shifted(shape, 1, 1), WithAlpha(kIronDark, 90));
    c.Paint(shape,
            [&](int x, int y)
            {
                // Lit along its left edge.
                const double u = (x + 0.5 - (cx - 3)) / 6.0;
                Rgba base = Mix(Hex(0x3A4644), Hex(0x0F1414), std::clamp(u, 0.0, 1.0));
                if (y > cy + kNeedleTip - 16)
                    base = Mix(Lighter(kRed, 0.2), Darker(kRed, 0.4), std::clamp(u, 0.0, 1.0));
                const double n = Grain(x, y, seed) * 0.04;
                return n >= 0 ? Lighter(base, n) : Darker(base, -n);
            });
    const Mask counterweight = FillPolygon(w, h, EllipseContour(cx, cy - 14, 5, 5));
    c.Paint(counterweight, Lit(Hex(0x3A4644), cx - 5, cy - 19, 10, 10, seed + 1, 0.03, 0.6));
    return c;
}

// The lamp at the rim's lower left, drawn over the needle: a brass ring
// round a teal glass, lit from the top left.
Canvas NeedleCover(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const double cx = w / 2.0 - 1, cy = h / 2.0 - 1;
    const Mask ring = FillPolygon(w, h, EllipseContour(cx, cy, 17, 17));
    SoftShadow(c, ring, 2, 2, 60);
    c.Paint(ring, Lit(kBrass, cx - 17, cy - 17, 34, 34, seed, 0.05, 0.6));
    c.Paint(FillPolygon(w, h, EllipseContour(cx, cy, 11, 11)),
            [&](int x, int y)
            {
                const double d = std::hypot(x + 0.5 - (cx - 3), y + 0.5 - (cy - 3)) / 13;
                return Mix(Hex(0x9FE3C8), Hex(0x0E3B36), std::min(1.0, d));
            });
    c.Paint(FillPolygon(w, h, EllipseContour(cx - 4, cy - 5, 3.5, 2.2)),
            WithAlpha(Hex(0xFFFFFF), 200));
    return c;
}

// A push button: a brass plate with an iron arrow pointing left or right.
// Cels: normal, lit (hover), pressed (darker, one pixel down and right),
// dimmed (the blocked look).
Canvas PushButton(const ArtEntry& e, double arrowDegrees)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight, cels = e.mCols;
    Canvas strip(w * cels, h);
    for (int cel = 0; cel < cels; ++cel)
    {
        Canvas c(w, h);
        const int d = cel == 2 ? 1 : 0;
        Rgba face = kBrass;
        if (cel == 1)
            face = Lighter(kBrass, 0.22);
        else if (cel == 2)
            face = Darker(kBrass, 0.18);
        else if (cel == 3)
            face = Mix(kBrass, Hex(0x5C6361), 0.75);
        const Mask plate = FillPolygon(w, h, RoundRectContour(2 + d, 2 + d, w - 7, h - 7, 8));
        if (cel != 2)
            SoftShadow(c, plate, 2, 3, 55);
        c.Paint(plate, Lit(face, 2 + d, 2 + d, w - 7, h - 7, seed + uint32_t(cel), 0.05,
                           cel == 2 ? 0.2 : 0.55));
        // The bevel's light top-left lip.
        c.Paint(Minus(plate, Shifted(plate, 1, 1)), WithAlpha(kBrassLight, cel == 3 ? 40 : 120));
        const Mask arrow = FillPolygon(
            w, h, ArrowContour(w / 2.0 - 1 + d, h / 2.0 - 1 + d, 28, 18, arrowDegrees));
        c.Paint(Shifted(arrow, 1, 1), WithAlpha(kBrassLight, cel == 3 ? 40 : 110));
        c.Paint(arrow, Lit(cel == 3 ? Hex(0x4B5250) : Hex(0x2A3331), 0, 0, w, h,
                           seed + 10 + uint32_t(cel), 0.03, 0.4));
        strip.Put(c, cel * w, 0);
    }
    return strip;
}

ArtEntry Gauge(const std::string& id, int w, int h, int cols,
               std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage1", id, "images/puzzles/" + id, w, h, 1, cols, std::move(paint));
}

// normal, lit, pressed, dimmed
constexpr int kButtonCels = 4;

} // namespace

std::vector<ArtEntry> PressureArt()
{
    return {
        Gauge("MV_IMG_STG5_SC5_SCR_WIDGET_BG", kPlate, kPlate, 1, PlateBg),
        Gauge("MV_IMG_STG5_SC5_SCR_WIDGET_BUTTON_LEFT", 56, 40, kButtonCels,
              [](const ArtEntry& e) { return PushButton(e, 180); }),
        Gauge("MV_IMG_STG5_SC5_SCR_WIDGET_BUTTON_RIGHT", 56, 40, kButtonCels,
              [](const ArtEntry& e) { return PushButton(e, 0); }),
        Gauge("MV_IMG_STG5_SC5_SCR_WIDGET_NEEDLE", kNeedleW, kNeedleH, 1, Needle),
        Gauge("MV_IMG_STG5_SC5_SCR_WIDGET_NEEDLE_COVER", 40, 40, 1, NeedleCover),
    };
}

} // namespace content
