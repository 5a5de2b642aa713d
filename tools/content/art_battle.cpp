// Orvund's element battle in the Warden's Hall, in slate and ember: the
// arena (a slate floor ringed by braziers, a carved meeting circle in the
// middle, a ledge for the warden's three elements above and a dais for the
// player's below, troughs for the two health bars), the two bars (cel 0
// the empty trough, cel 1 full: ember for the warden, sea-green for the
// player) and the three element medallions, air, fire and water. The light
// comes from the braziers and from the top left; every surface carries a
// seeded grain.
//
// The places are the battle widget's: the warden's bar at (95, 36), 834
// wide; the player's at (268, 703), 488 wide; the meeting point near
// (511, 371); the elements centred near y 105 and y 662.

#include "art.h"
#include "art_grain.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

const Rgba kSlate = Hex(0x3A424C);
const Rgba kSlateDark = Hex(0x15181D);
const Rgba kSlateLight = Hex(0x6A7480);
const Rgba kEmber = Hex(0xD9582A);
const Rgba kEmberLight = Hex(0xFFC26A);
const Rgba kEmberDark = Hex(0x6E200E);
const Rgba kBrass = Hex(0xB0873F);
const Rgba kBrassLight = Hex(0xF2D48E);
const Rgba kBrassDark = Hex(0x54391A);
const Rgba kWater = Hex(0x2A7C9E);
const Rgba kWaterLight = Hex(0xA8E6F4);
const Rgba kWaterDark = Hex(0x0E2E44);
const Rgba kAir = Hex(0xC9D8E4);
const Rgba kAirDark = Hex(0x5E7486);

constexpr int kEnemyBarW = 834;
constexpr int kEnemyBarH = 26;
constexpr int kPlayerBarW = 488;
constexpr int kPlayerBarH = 30;
constexpr int kElement = 128;

std::function<Rgba(int, int)> Lit(Rgba base, int x0, int y0, int w, int h, uint32_t seed,
                                  double grain = 0.05, double light = 0.4)
{
    return LitFrom(base, x0, y0, w, h, seed, grain, light);
}

Mask Shape(const Canvas& c, const Contour& contour)
{
    return FillPolygon(c.Width(), c.Height(), contour);
}

void SoftShadow(Canvas& c, const Mask& shape, int dx = 3, int dy = 4, int alpha = 45)
{
    for (int r = 3; r >= 1; --r)
        c.Paint(Shifted(Dilated(shape, r), dx, dy), WithAlpha(kSlateDark, alpha));
}

void Glow(Canvas& c, double cx, double cy, double radius, Rgba colour, int alpha)
{
    const Mask area = Shape(c, RectContour(cx - radius, cy - radius, 2 * radius, 2 * radius));
    c.Paint(area,
            [=](int x, int y)
            {
                const double d = std::hypot(x - cx, y - cy) / radius;
                const double f = d >= 1 ? 0 : (1 - d) * (1 - d);
                return WithAlpha(colour, int(alpha * f));
            });
}

ArtEntry Entry(const std::string& id, int w, int h, int cols,
               std::function<Canvas(const ArtEntry&)> paint, ArtFormat format = ArtFormat::Png)
{
    return MakeArt("Stage1", id, "images/puzzles/" + id, w, h, 1, cols, std::move(paint), format);
}

// A recessed trough for a bar, lit from the top left.
void Trough(Canvas& c, int x, int y, int w, int h, uint32_t seed)
{
    const Mask rim = Shape(c, RoundRectContour(x - 8, y - 7, w + 16, h + 14, 8));
    SoftShadow(c, rim, 3, 4, 60);
    c.Paint(rim, Lit(kBrass, x - 8, y - 7, w + 16, h + 14, seed, 0.08, 0.6));
    c.Paint(Shape(c, RoundRectContour(x - 2, y - 2, w + 4, h + 4, 5)), Hex(0x0B0D10));
}

Canvas ArenaBackground(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    Canvas c(1024, 768);
    // The floor: large slate flags seen from above, darker towards the rim,
    // warmed by two braziers at the sides.
    c.Paint(Shape(c, RectContour(0, 0, 1024, 768)),
            [&](int x, int y)
            {
                const int bx = x / 128, by = y / 96;
                const int lx = x % 128, ly = y % 96;
                Rgba base = Mix(kSlateDark, kSlate, 0.55);
                base = Grained(base, Grain(bx, by, seed) * 0.14 + Smooth(x, y, 40, seed + 1) * 0.08);
                if (lx < 3 || ly < 3)
                    base = Darker(base, 0.5);
                else if (lx < 5 || ly < 5)
                    base = Lighter(base, 0.1);
                const double vignette = std::hypot((x - 512) / 560.0, (y - 384) / 430.0);
                base = Darker(base, std::clamp(vignette - 0.55, 0.0, 0.6));
                for (double bxz : {70.0, 954.0})
                {
                    const double d = std::hypot(x - bxz, y - 384) / 420;
                    const double warm = std::max(0.0, 1 - d);
                    base = Mix(base, kEmber, 0.4 * warm * warm);
                }
                return Grained(base, Grain(x, y, seed + 2) * 0.05);
            });
    // The meeting circle: a carved ring with runic notches around (511, 371).
    const Mask outer = Shape(c, EllipseContour(511, 371, 170, 150));
    const Mask inner = Shape(c, EllipseContour(511, 371, 150, 132));
    c.Paint(Minus(outer, inner), Lit(kSlateDark, 341, 221, 340, 300, seed + 3, 0.06, 0.5));
    c.Paint(Minus(Shape(c, EllipseContour(511, 370, 152, 134)), inner),
            WithAlpha(kEmberLight, 60));
    for (int k = 0; k < 12; ++k)
    {
        const double a = k * 3.14159265358979 / 6;
        const double x = 511 + std::cos(a) * 160, y = 371 + std::sin(a) * 141;
        c.Paint(Shape(c, StarContour(x, y, 7, 3, 4, a)), WithAlpha(kEmberLight, 110));
    }
    Glow(c, 511, 371, 140, kEmber, 50);
    // The warden's ledge at the top and the player's dais at the bottom.
    const Mask ledge = Shape(c, RoundRectContour(330, 70, 364, 78, 18));
    SoftShadow(c, ledge, 4, 6, 70);
    c.Paint(ledge, Lit(Hex(0x4B525C), 330, 70, 364, 78, seed + 4, 0.08, 0.5));
    c.Fill(340, 72, 344, 2, WithAlpha(kEmberLight, 90));
    const Mask dais = Shape(c, RoundRectContour(350, 622, 324, 74, 18));
    SoftShadow(c, dais, 4, 6, 70);
    c.Paint(dais, Lit(Hex(0x4B525C), 350, 622, 324, 74, seed + 5, 0.08, 0.5));
    c.Fill(360, 624, 304, 2, WithAlpha(kWaterLight, 80));
    // Two braziers burning at the sides.
    for (int bxz : {70, 954})
    {
        const Mask bowl = Union(Shape(c, EllipseContour(bxz, 390, 44, 18)),
                                Shape(c, RectContour(bxz - 10, 390, 20, 70)));
        SoftShadow(c, bowl, 4, 6, 80);
        c.Paint(bowl, Lit(kBrassDark, bxz - 44, 372, 88, 90, seed + 6, 0.08, 0.6));
        c.Paint(Shape(c, EllipseContour(bxz, 384, 38, 10)), kEmberDark);
        Glow(c, bxz, 368, 90, kEmber, 150);
        Glow(c, bxz, 372, 36, kEmberLight, 220);
    }
    // The troughs the bars lie in.
    Trough(c, 95, 36, kEnemyBarW, kEnemyBarH, seed + 7);
    Trough(c, 268, 703, kPlayerBarW, kPlayerBarH, seed + 8);
    // Each side's medallions named, the warden's below his ledge and the
    // player's above the dais, and who is who by the bars.
    const char* const names[3] = {"AIR", "FIRE", "WATER"};
    const Rgba tints[3] = {kAir, kEmberLight, kWaterLight};
    const int enemyX[3] = {405, 514, 621}, playerX[3] = {417, 512, 609};
    for (int k = 0; k < 3; ++k)
    {
        Label(c, names[k], 16, tints[k], kSlateDark, enemyX[k], 166, 2);
        Label(c, names[k], 18, tints[k], kSlateDark, playerX[k], 603, 2);
    }
    Label(c, "ORVUND", 16, kEmberLight, kSlateDark, 140, 82, 2);
    Label(c, "YOU", 16, kWaterLight, kSlateDark, 230, 718, 2);
    // The rule, carved on a slate tablet at the lower left: each element
    // beats the next.
    const Mask tablet = Shape(c, RoundRectContour(28, 560, 200, 112, 12));
    SoftShadow(c, tablet, 4, 6, 70);
    c.Paint(tablet, Lit(Hex(0x1E2329), 28, 560, 200, 112, seed + 9, 0.06, 0.3));
    c.Paint(Minus(tablet, Shape(c, RoundRectContour(32, 564, 192, 104, 10))), WithAlpha(kBrass, 220));
    Label(c, "WATER beats FIRE", 17, kWaterLight, Hex(0x0A0C10), 128, 588, 2);
    Label(c, "FIRE beats AIR", 17, kEmberLight, Hex(0x0A0C10), 128, 616, 2);
    Label(c, "AIR beats WATER", 17, kAir, Hex(0x0A0C10), 128, 644, 2);
    return c;
}

// The two cels of a bar: empty, and full in the side's colours.
Canvas Bar(const ArtEntry& e, Rgba dark, Rgba mid, Rgba light)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w * 2, h);
    const Mask empty = Shape(c, RoundRectContour(0, 0, w, h, 5));
    c.Paint(empty,
            [&](int x, int y)
            {
                const double t = double(y) / h;
                return Grained(Mix(Hex(0x1E2329), Hex(0x0C0E11), t), Grain(x, y, seed) * 0.06);
            });
    const Mask full = Shape(c, RoundRectContour(w, 0, w, h, 5));
    c.Paint(full,
            [&](int x, int y)
            {
                // A rounded tube: bright along its upper third, deep below.
                const double t = double(y) / h;
                const double shine = std::exp(-std::pow((t - 0.3) / 0.18, 2));
                Rgba base = Mix(mid, dark, std::clamp((t - 0.3) * 1.4, 0.0, 1.0));
                base = Mix(base, light, 0.6 * shine);
                return Grained(base, Smooth(x, y, 9, seed + 1) * 0.08 + Grain(x, y, seed + 2) * 0.03);
            });
    c.Fill(w + 2, 1, w - 4, 1, WithAlpha(light, 160));
    return c;
}

// A slate medallion with a brass rim; the emblem painted by `emblem`.
Canvas Medallion(const ArtEntry& e, Rgba tint,
                 const std::function<void(Canvas&, double, double, uint32_t)>& emblem)
{
    const uint32_t seed = HashName(e.mId);
    Canvas c(kElement, kElement);
    const double m = kElement / 2.0;
    Glow(c, m, m, 64, tint, 120);
    const Mask rim = Shape(c, EllipseContour(m, m, 50, 50));
    SoftShadow(c, rim, 3, 4, 70);
    c.Paint(rim, Lit(kBrass, 14, 14, 100, 100, seed, 0.07, 0.7));
    const Mask face = Shape(c, EllipseContour(m, m, 43, 43));
    c.Paint(face,
            [&](int x, int y)
            {
                const double d = std::hypot(x - m + 10, y - m + 10) / 70;
                Rgba base = Mix(Mix(kSlateLight, tint, 0.25), kSlateDark, std::min(1.0, d));
                return Grained(base, Grain(x, y, seed + 1) * 0.06);
            });
    emblem(c, m, m, seed + 2);
    return c;
}

void AirEmblem(Canvas& c, double cx, double cy, uint32_t)
{
    // Three swirling strokes.
    for (int k = 0; k < 3; ++k)
    {
        const double r = 12 + k * 9;
        Contour arc;
        for (int i = 0; i <= 24; ++i)
        {
            const double a = -2.4 + 3.6 * i / 24.0 + k * 0.6;
            arc.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r * 0.8 - 4 + k * 3});
        }
        for (int i = 24; i >= 0; --i)
        {
            const double a = -2.4 + 3.6 * i / 24.0 + k * 0.6;
            arc.push_back({cx + std::cos(a) * (r - 4), cy + std::sin(a) * (r - 4) * 0.8 - 4 + k * 3});
        }
        const Mask stroke = Shape(c, arc);
        c.Paint(Shifted(stroke, 1, 2), WithAlpha(kSlateDark, 120));
        c.Paint(stroke, [&](int x, int y)
                { return Mix(kAir, kAirDark, std::clamp((y - cy + 30) / 70.0 + (x - cx) / 200.0, 0.0, 1.0)); });
    }
}

void FireEmblem(Canvas& c, double cx, double cy, uint32_t)
{
    Contour flame;
    for (int i = 0; i <= 40; ++i)
    {
        const double t = double(i) / 40 * 2 * 3.14159265358979;
        // Narrow at the tip, round at the base.
        const double r = std::cos(t) > 0 ? 1 - 0.7 * std::cos(t) : 1.0;
        flame.push_back({cx + std::sin(t) * 22 * r, cy + 8 - std::cos(t) * (std::cos(t) > 0 ? 34 : 20)});
    }
    const Mask outer = Shape(c, flame);
    c.Paint(Shifted(outer, 1, 2), WithAlpha(kSlateDark, 120));
    c.Paint(outer, [&](int x, int y)
            { return Mix(kEmberLight, kEmberDark, std::clamp((y - cy + 24) / 60.0, 0.0, 1.0) * 0.6 +
                                                       std::abs(x - cx) / 60.0); });
    Glow(c, cx, cy + 10, 16, kEmberLight, 200);
}

void WaterEmblem(Canvas& c, double cx, double cy, uint32_t)
{
    const Mask drop = Union(Shape(c, EllipseContour(cx, cy + 8, 20, 20)),
                            Shape(c, Contour{{cx, cy - 30}, {cx + 17, cy + 2}, {cx - 17, cy + 2}}));
    c.Paint(Shifted(drop, 1, 2), WithAlpha(kSlateDark, 120));
    c.Paint(drop, [&](int x, int y)
            { return Mix(kWaterLight, kWaterDark, std::clamp((y - cy + 30) / 62.0 + (x - cx) / 80.0, 0.0, 1.0)); });
    Glow(c, cx - 7, cy + 2, 8, Hex(0xFFFFFF), 200);
}

} // namespace

std::vector<ArtEntry> BattleArt()
{
    return {
        Entry("sc01_wg_bg1", 1024, 768, 1, ArenaBackground, ArtFormat::Jpeg),
        Entry("sc01_wg_enemy_health_bar", kEnemyBarW, kEnemyBarH, 2,
              [](const ArtEntry& e) { return Bar(e, kEmberDark, kEmber, kEmberLight); }),
        Entry("sc01_wg_player_health_bar", kPlayerBarW, kPlayerBarH, 2,
              [](const ArtEntry& e) { return Bar(e, kWaterDark, Hex(0x2A9E86), kWaterLight); }),
        Entry("sc01_wg_air_element", kElement, kElement, 1,
              [](const ArtEntry& e) { return Medallion(e, kAir, AirEmblem); }),
        Entry("sc01_wg_fire_element", kElement, kElement, 1,
              [](const ArtEntry& e) { return Medallion(e, kEmber, FireEmblem); }),
        Entry("sc01_wg_water_element", kElement, kElement, 1,
              [](const ArtEntry& e) { return Medallion(e, kWater, WaterEmblem); }),
    };
}

} // namespace content
