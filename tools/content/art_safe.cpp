// The Hall's wall safe, close up: a steel door set in a walnut surround,
// six bolts in their tracks across the top (each with an unset and a set
// look: the bolt drawn up or thrown down into the brass keeper, its lamp dim
// or lit) and four brass push buttons on an engraved plaque, each marked by
// its number of pips. The light comes from the top left; steel carries a
// brushed grain and wood a seeded figure, so no two pieces look alike.
//
// The places are the panel's own: the bolts' tracks and the buttons' plaque
// lie where the puzzle lays its pieces on the 600 x 420 door.

#include "art.h"
#include "art_grain.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

constexpr int kPanelW = 600;
constexpr int kPanelH = 420;
constexpr int kBoltW = 60;
constexpr int kBoltH = 120;
constexpr int kButton = 64;

const Rgba kWalnut = Hex(0x5A3A22);
const Rgba kWalnutDark = Hex(0x2A180C);
const Rgba kSteel = Hex(0x7C848A);
const Rgba kSteelDark = Hex(0x2E3338);
const Rgba kBrass = Hex(0xB98A3C);
const Rgba kBrassLight = Hex(0xF2D38C);
const Rgba kBrassDark = Hex(0x5C4016);
const Rgba kShadow = Hex(0x140C06);

// Bolts and buttons on the door, as the puzzle places them.
constexpr int kBoltAt[6][2] = {{111, 5}, {182, 5}, {262, 4}, {331, 3}, {409, 2}, {475, 4}};
constexpr int kButtonAt[4][2] = {{230, 227}, {283, 227}, {338, 227}, {389, 222}};

// Lit from the top left across the box, with grain.
std::function<Rgba(int, int)> Lit(Rgba base, int x0, int y0, int w, int h, uint32_t seed,
                                  double grain = 0.05, double light = 0.35)
{
    return LitFrom(base, x0, y0, w, h, seed, grain, light);
}

// Brushed steel: lit, with long horizontal streaks.
std::function<Rgba(int, int)> Brushed(Rgba base, int x0, int y0, int w, int h, uint32_t seed)
{
    const auto lit = Lit(base, x0, y0, w, h, seed, 0.02, 0.3);
    return [=](int x, int y) { return Shade(lit(x, y), Grain(x / 23, y, seed + 7) * 0.05); };
}

void SoftShadow(Canvas& c, const Mask& shape, int dx, int dy, int alpha)
{
    for (int r = 3; r >= 1; --r)
        c.Paint(Shifted(Dilated(shape, r), dx, dy), WithAlpha(kShadow, alpha));
}

Mask Disc(int w, int h, double cx, double cy, double r)
{
    return FillPolygon(w, h, EllipseContour(cx, cy, r, r));
}

void Rivet(Canvas& c, double cx, double cy, uint32_t seed)
{
    const int w = c.Width(), h = c.Height();
    const Mask head = Disc(w, h, cx, cy, 5);
    SoftShadow(c, head, 1, 2, 60);
    c.Paint(head, Lit(kSteel, int(cx) - 5, int(cy) - 5, 10, 10, seed, 0.03, 0.7));
    c.Paint(Disc(w, h, cx - 1.5, cy - 1.5, 1.6), WithAlpha(Hex(0xFFFFFF), 120));
}

Canvas PanelBg(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    Canvas c(kPanelW, kPanelH);
    // The walnut surround, its figure running in slow waves.
    const Mask surround =
        FillPolygon(kPanelW, kPanelH, RoundRectContour(2, 2, kPanelW - 6, kPanelH - 6, 18));
    SoftShadow(c, surround, 2, 3, 60);
    c.Paint(surround,
            [&](int x, int y)
            {
                const double wave = std::sin(y * 0.09 + std::sin(x * 0.013) * 3.0 +
                                             Grain(x / 40, y / 6, seed) * 0.6);
                const Rgba wood = Mix(kWalnut, kWalnutDark, 0.25 + 0.2 * wave);
                return Lit(wood, 0, 0, kPanelW, kPanelH, seed + 1, 0.04, 0.3)(x, y);
            });
    // The steel door inside it, sunk: a dark lip first.
    const Mask lip = FillPolygon(kPanelW, kPanelH, RoundRectContour(20, 18, 556, 380, 10));
    c.Paint(lip, kShadow);
    const Mask door = FillPolygon(kPanelW, kPanelH, RoundRectContour(24, 22, 550, 374, 8));
    c.Paint(door, Brushed(kSteel, 24, 22, 550, 374, seed + 2));
    // Soot and wear collect towards the bottom.
    c.Paint(door,
            [&](int x, int y)
            {
                const double v = 0.5 + 0.5 * Grain(x / 30, y / 30, seed + 3);
                return WithAlpha(kSteelDark, int(40 * v * double(y) / kPanelH));
            });
    // The bolts' tracks: recessed grooves under each bolt.
    for (const auto& at : kBoltAt)
    {
        const Mask groove = FillPolygon(kPanelW, kPanelH,
                                        RoundRectContour(at[0] + 14, at[1] + 2, 32, kBoltH - 4, 8));
        c.Paint(Shifted(groove, -1, -1), WithAlpha(kShadow, 160));
        c.Paint(groove, Lit(kSteelDark, at[0] + 14, at[1], 32, kBoltH, seed + 4, 0.04, 0.5));
    }
    // The brass keeper the bolts are thrown into.
    const Mask keeper = FillPolygon(kPanelW, kPanelH, RoundRectContour(96, 98, 454, 22, 6));
    SoftShadow(c, keeper, 2, 3, 70);
    c.Paint(keeper, Lit(kBrass, 96, 98, 454, 22, seed + 5, 0.05, 0.3));
    c.Paint(FillPolygon(kPanelW, kPanelH, RectContour(100, 100, 446, 2)),
            WithAlpha(kBrassLight, 110));
    for (const auto& at : kBoltAt)
        c.Paint(FillPolygon(kPanelW, kPanelH, RoundRectContour(at[0] + 20, 104, 20, 10, 4)),
                Hex(0x1A120A));
    // The plaque of the buttons, its border engraved.
    const Mask plaque = FillPolygon(kPanelW, kPanelH, RoundRectContour(212, 206, 262, 104, 14));
    SoftShadow(c, plaque, 3, 4, 70);
    c.Paint(plaque, Lit(kBrass, 212, 206, 262, 104, seed + 6, 0.06, 0.45));
    const Mask inner = FillPolygon(kPanelW, kPanelH, RoundRectContour(220, 214, 246, 88, 10));
    c.Paint(Minus(Dilated(inner, 1), inner), WithAlpha(kBrassDark, 200));
    for (const auto& at : kButtonAt)
    {
        const double cx = at[0] + kButton / 2.0, cy = at[1] + kButton / 2.0;
        c.Paint(Disc(kPanelW, kPanelH, cx + 1, cy + 2, 29), WithAlpha(kShadow, 80));
    }
    // The handle wheel on the left: a hub and four spokes in steel.
    const double hx = 112, hy = 290;
    Mask wheel = FillPolygon(
        kPanelW, kPanelH,
        std::vector<Contour>{EllipseContour(hx, hy, 62, 62), EllipseContour(hx, hy, 52, 52)});
    for (int k = 0; k < 4; ++k)
    {
        const double a = 0.4 + k * 3.14159265358979 / 2;
        wheel.Merge(
            FillPolygon(kPanelW, kPanelH,
                        SegmentContour(hx, hy, hx + std::cos(a) * 57, hy + std::sin(a) * 57, 10)));
    }
    wheel.Merge(Disc(kPanelW, kPanelH, hx, hy, 16));
    SoftShadow(c, wheel, 3, 4, 80);
    c.Paint(wheel, Lit(Hex(0x9AA2A8), int(hx) - 62, int(hy) - 62, 124, 124, seed + 8, 0.04, 0.6));
    c.Paint(Disc(kPanelW, kPanelH, hx, hy, 8),
            Lit(kBrass, int(hx) - 8, int(hy) - 8, 16, 16, seed + 9, 0.04, 0.7));
    // A keyhole escutcheon on the right.
    const double kx = 520, ky = 300;
    const Mask plate = FillPolygon(kPanelW, kPanelH, EllipseContour(kx, ky, 26, 38));
    SoftShadow(c, plate, 2, 3, 70);
    c.Paint(plate, Lit(kBrass, int(kx) - 26, int(ky) - 38, 52, 76, seed + 10, 0.05, 0.55));
    Mask hole = Disc(kPanelW, kPanelH, kx, ky - 8, 7);
    hole.Merge(FillPolygon(
        kPanelW, kPanelH,
        Contour{{kx - 4, ky - 6}, {kx + 4, ky - 6}, {kx + 6, ky + 16}, {kx - 6, ky + 16}}));
    c.Paint(hole, Hex(0x0C0805));
    // Rivets round the door.
    for (int i = 0; i < 12; ++i)
    {
        const double x = 36 + i * (526.0 / 11);
        Rivet(c, x, 378, seed + 20 + uint32_t(i));
    }
    for (double y : {40.0, 200.0})
    {
        Rivet(c, 40, y, seed + 40);
        Rivet(c, 560, y, seed + 41);
    }
    // The light's sheen over the upper left of the door.
    c.Paint(door,
            [&](int x, int y)
            {
                const double d = std::hypot(x - 120.0, y - 60.0) / 420.0;
                return WithAlpha(Hex(0xFFF2D8), int(std::max(0.0, 1 - d) * 28));
            });
    return c;
}

// One bolt: its track's lamp and the bolt drawn up (unset) or thrown down
// into the keeper (set).
void PaintBolt(Canvas& c, int ox, bool set, uint32_t seed)
{
    const int w = c.Width(), h = c.Height();
    const int top = set ? 50 : 18;
    const int len = 54;
    const Mask body = FillPolygon(w, h, RoundRectContour(ox + 19, top, 22, len, 6));
    SoftShadow(c, body, 2, 3, 90);
    c.Paint(body,
            [&](int x, int y)
            {
                // A round bar: bright along its left third.
                const double u = (x - (ox + 19)) / 22.0;
                const double lightness = std::cos((u - 0.35) * 2.6);
                return Shade(Mix(kSteelDark, Hex(0xC9D0D4), std::clamp(lightness, 0.0, 1.0)),
                             Grain(x, y / 9, seed) * 0.04);
            });
    // The brass grip on the bolt.
    const double gy = top + 18;
    const Mask grip = FillPolygon(w, h, RoundRectContour(ox + 12, gy - 6, 36, 12, 5));
    SoftShadow(c, grip, 1, 2, 80);
    c.Paint(grip, Lit(kBrass, ox + 12, int(gy) - 6, 36, 12, seed + 1, 0.04, 0.6));
    c.Paint(FillPolygon(w, h, RectContour(ox + 14, gy - 5, 32, 2)), WithAlpha(kBrassLight, 170));
    // The lamp at the track's head: dim red, or lit amber with a glow.
    const double lx = ox + 30, lampY = 13;
    if (set)
        for (int r = 10; r >= 6; --r)
            c.Paint(Disc(w, h, lx, lampY - 4, r), WithAlpha(Hex(0xFFC860), 14));
    const Mask lamp = Disc(w, h, lx, lampY - 4, 4.5);
    c.Paint(lamp, set ? Hex(0xFFD978) : Hex(0x5A1A12));
    c.Paint(Disc(w, h, lx - 1.3, lampY - 5.3, 1.4), WithAlpha(Hex(0xFFFFFF), set ? 220 : 90));
}

Canvas Bolt(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    Canvas c(kBoltW * 2, kBoltH);
    PaintBolt(c, 0, false, seed);
    PaintBolt(c, kBoltW, true, seed);
    return c;
}

// A push button's looks: normal, hover, pressed, disabled; its pips name it.
Canvas Button(const ArtEntry& e, int pips)
{
    const uint32_t seed = HashName(e.mId);
    Canvas strip(kButton * 4, kButton);
    for (int look = 0; look < 4; ++look)
    {
        Canvas c(kButton, kButton);
        const bool pressed = look == 2;
        const double cx = 32, cy = 32 + (pressed ? 1.5 : 0);
        const Mask bezel = Disc(kButton, kButton, 32, 32, 29);
        c.Paint(bezel, Lit(kSteel, 3, 3, 58, 58, seed, 0.03, 0.55));
        c.Paint(Disc(kButton, kButton, 32, 32, 24.5), kShadow);
        Rgba brass = kBrass;
        if (look == 1)
            brass = Lighter(kBrass, 0.18);
        else if (pressed)
            brass = Darker(kBrass, 0.2);
        else if (look == 3)
            brass = Mix(kBrass, Hex(0x777068), 0.7);
        const Mask cap = Disc(kButton, kButton, cx, cy, pressed ? 21.5 : 22.5);
        if (!pressed)
            c.Paint(Shifted(cap, 1, 2), WithAlpha(kShadow, 120));
        c.Paint(cap,
                [&](int x, int y)
                {
                    // Domed: lit towards the top left, darker at the rim.
                    const double d = std::hypot(x - (cx - 6), y - (cy - 7)) / 30.0;
                    return Shade(Mix(Lighter(brass, 0.35), Darker(brass, 0.4), std::min(1.0, d)),
                                 Grain(x, y, seed + 1) * 0.04);
                });
        // The pips, engraved in a row.
        for (int p = 0; p < pips; ++p)
        {
            const double px = cx + (p - (pips - 1) / 2.0) * 8;
            c.Paint(Disc(kButton, kButton, px + 0.6, cy + 0.8, 2.6), WithAlpha(kBrassLight, 120));
            c.Paint(Disc(kButton, kButton, px, cy, 2.6), Darker(brass, 0.55));
        }
        if (look == 1)
            c.Paint(Minus(Disc(kButton, kButton, 32, 32, 27), Disc(kButton, kButton, 32, 32, 25)),
                    WithAlpha(Hex(0xFFE2A0), 150));
        strip.Put(c, look * kButton, 0);
    }
    return strip;
}

ArtEntry Safe(const std::string& id, int w, int h, int cols,
              std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage0", id, "images/puzzles/" + id, w, h, 1, cols, std::move(paint));
}

} // namespace

std::vector<ArtEntry> SafeArt()
{
    std::vector<ArtEntry> art = {Safe("s05_sc02_safe_bg", kPanelW, kPanelH, 1, PanelBg)};
    for (int b = 1; b <= 6; ++b)
        art.push_back(Safe("s05_sc02_safe_sliders" + std::to_string(b), kBoltW, kBoltH, 2, Bolt));
    for (int b = 1; b <= 4; ++b)
        art.push_back(Safe("s05_sc02_safe_button" + std::to_string(b), kButton, kButton, 4,
                           [b](const ArtEntry& e) { return Button(e, b); }));
    return art;
}

} // namespace content
