// The Warden's Hall (stage 1, level 1) and its portal meter, in slate and
// ember: the hall's background (slate courses under the glow of the Tide
// Lantern, wet flags, two braziers), the lantern drawn additively (its
// black adds nothing, so only the glow and the lit brass show), Orvund the
// drowned warden, the back stairs, and the meter's plate, glass, button and
// two gauge fillings (fire on the left, water on the right). The light
// comes from the lantern and from the top left; every surface carries a
// seeded grain.
//
// The meter's places are the widget's own: the gauge pictures at (14, 7) and
// (218, 8), 90 x 170; readings centred on x 102 and 192 near y 152; the
// caption from (146, 188); the button at (106, 219). The readings and the
// caption lie between the gauges, so each tube fills only the outer half of
// its picture (the fire's left, the water's right) and the rest stays clear.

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

constexpr int kMeterW = 340;
constexpr int kMeterH = 260;
constexpr int kBarW = 90;
constexpr int kBarH = 170;
constexpr int kTubeW = 44;
// The tubes' left edges on the plate.
constexpr int kFireTubeX = 14;
constexpr int kWaterTubeX = 218 + kBarW - kTubeW;

// A surface lit from the top left, with grain.
std::function<Rgba(int, int)> Lit(Rgba base, int x0, int y0, int w, int h, uint32_t seed,
                                  double grain = 0.05, double light = 0.4)
{
    return LitFrom(base, x0, y0, w, h, seed, grain, light);
}

void SoftShadow(Canvas& c, const Mask& shape, int dx = 3, int dy = 4, int alpha = 45)
{
    for (int r = 3; r >= 1; --r)
        c.Paint(Shifted(Dilated(shape, r), dx, dy), WithAlpha(kSlateDark, alpha));
}

Mask Shape(const Canvas& c, const Contour& contour)
{
    return FillPolygon(c.Width(), c.Height(), contour);
}

// A soft round light: alpha falls off with the distance from the centre.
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

ArtEntry Entry(const std::string& id, const std::string& path, int w, int h, int cols,
               std::function<Canvas(const ArtEntry&)> paint, ArtFormat format = ArtFormat::Png)
{
    return MakeArt("Stage1", id, path, w, h, 1, cols, std::move(paint), format);
}

// ---- the hall ----------------------------------------------------------------------------

// The lantern's place in the hall, where its light falls from.
constexpr double kLightX = 515;
constexpr double kLightY = 230;
constexpr int kFloorY = 560;

Canvas HallBackground(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    Canvas c(1024, 768);
    // Slate courses: blocks 96 x 52, every other course offset, each block
    // its own shade, warmed by the lantern's light.
    const Mask wall = Shape(c, RectContour(0, 0, 1024, kFloorY));
    c.Paint(wall,
            [&](int x, int y)
            {
                const int row = y / 52;
                const int bx = (x + (row % 2) * 48) / 96;
                const int lx = (x + (row % 2) * 48) % 96, ly = y % 52;
                Rgba base = Mix(kSlateDark, kSlate, 0.35 + 0.5 * double(y) / kFloorY);
                base = Grained(base, Grain(bx, row, seed) * 0.18 + Smooth(x, y, 30, seed + 1) * 0.06);
                if (lx < 3 || ly < 3)
                    base = Darker(base, 0.55);
                else if (ly < 5 || lx < 5)
                    base = Lighter(base, 0.12);
                const double d = std::hypot((x - kLightX) * 0.8, y - kLightY) / 620;
                const double warm = std::max(0.0, 1 - d);
                base = Mix(base, kEmber, 0.2 * warm * warm);
                return Grained(base, Grain(x, y, seed + 2) * 0.05);
            });
    // The alcove the lantern stands in: a dark arch with a lit rim.
    const Mask arch = Union(Shape(c, RectContour(395, 150, 240, 300)),
                            Shape(c, EllipseContour(515, 150, 120, 110)));
    c.Paint(Dilated(arch, 10), [&](int x, int y)
            { return Lit(Hex(0x555D68), 395, 40, 240, 420, seed + 3, 0.08, 0.5)(x, y); });
    c.Paint(arch,
            [&](int x, int y)
            {
                // Cold while the lantern is dark: its own glow is drawn
                // over the alcove once it burns.
                const double d = std::hypot(x - kLightX, (y - 260) * 0.7) / 260;
                return Grained(Mix(Mix(Hex(0x2A3440), kSlateDark, 0.4), kSlateDark, std::min(1.0, d)),
                               Grain(x, y, seed + 4) * 0.04);
            });
    c.Paint(Shape(c, RoundRectContour(495, 28, 40, 46, 4)),
            Lit(kSlateLight, 495, 28, 40, 46, seed + 5, 0.06, 0.5));
    // The lantern's plinth.
    const Mask plinth = Shape(c, RectContour(430, 400, 170, 60));
    SoftShadow(c, plinth, 4, 6, 60);
    c.Paint(plinth, Lit(Hex(0x59606A), 430, 400, 170, 60, seed + 6, 0.07, 0.5));
    c.Fill(430, 400, 170, 3, WithAlpha(kEmberLight, 120));
    // The floor: wet slate flags receding, the light lying in them.
    c.Paint(Shape(c, RectContour(0, kFloorY, 1024, 768 - kFloorY)),
            [&](int x, int y)
            {
                const double t = double(y - kFloorY) / (768 - kFloorY);
                Rgba base = Mix(Hex(0x23282F), Hex(0x3A414A), t);
                // Joints running to a point behind the lantern, and courses
                // closer together far away.
                const double u = (x - kLightX) / (40 + 600 * t);
                const double frac = u - std::floor(u);
                const double row = std::sqrt(t) * 9;
                if (frac < 0.04 || row - std::floor(row) < 0.05)
                    base = Darker(base, 0.45);
                base = Grained(base, Smooth(x, y, 24, seed + 7) * 0.1);
                // The lantern mirrored in the wet stone: a warm streak.
                const double streak = std::exp(-std::pow((x - kLightX) / (70 + 90 * t), 2));
                base = Mix(base, kEmberLight, 0.08 * streak * (1 - 0.5 * t));
                // Puddles shine.
                if (Smooth(x, y * 2.5, 60, seed + 8) > 0.35)
                    base = Mix(base, Hex(0x8B6A5A), 0.25);
                return Grained(base, Grain(x, y, seed + 9) * 0.04);
            });
    c.Fill(0, kFloorY - 8, 1024, 8, Hex(0x1A1D22));
    c.Fill(0, kFloorY - 8, 1024, 2, WithAlpha(kEmberLight, 70));
    // The way back: a dark stairwell on the left.
    const Mask well = Shape(c, RoundRectContour(-20, 390, 110, 280, 10));
    c.Paint(Dilated(well, 8), Lit(Hex(0x4B525C), 0, 380, 110, 300, seed + 10, 0.08, 0.5));
    c.Paint(well, [](int, int y) { return Mix(Hex(0x07080A), Hex(0x1B1F25), double(y - 390) / 280); });
    // Two braziers, their coals and the light they throw.
    for (double bx : {290.0, 960.0})
    {
        const double by = 470;
        const Mask legs = Union(Shape(c, SegmentContour(bx - 30, by + 90, bx - 10, by + 20, 6)),
                                Shape(c, SegmentContour(bx + 30, by + 90, bx + 10, by + 20, 6)));
        SoftShadow(c, legs, 5, 5, 50);
        c.Paint(legs, Lit(Hex(0x2A2522), int(bx) - 30, int(by), 60, 90, seed + 11, 0.05, 0.6));
        const Mask bowl = Shape(c, Contour{{bx - 46, by - 6},
                                           {bx + 46, by - 6},
                                           {bx + 30, by + 24},
                                           {bx - 30, by + 24}});
        SoftShadow(c, bowl, 4, 5, 60);
        c.Paint(bowl, Lit(Hex(0x4A3A2E), int(bx) - 46, int(by) - 6, 92, 30, seed + 12, 0.06, 0.6));
        c.Paint(Shape(c, EllipseContour(bx, by - 6, 44, 9)),
                [&](int x, int y)
                {
                    const double n = Smooth(x, y, 5, seed + 13);
                    return Mix(kEmberDark, kEmberLight, std::clamp(0.5 + n, 0.0, 1.0));
                });
        Glow(c, bx, by - 30, 150, kEmber, 90);
        Glow(c, bx, by - 14, 50, kEmberLight, 120);
    }
    // Darker corners.
    const Mask all = Shape(c, RectContour(0, 0, 1024, 768));
    c.Paint(all,
            [](int x, int y)
            {
                const double d = std::hypot((x - 512) / 512.0, (y - 360) / 420.0);
                return WithAlpha(Hex(0x000000), int(std::clamp((d - 0.7) * 260, 0.0, 170.0)));
            });
    return c;
}

// The Tide Lantern in its two states, the same cage in the same place. Lit,
// it is drawn additively (its black adds nothing, so only the glow and the
// lit brass show): the glass drum full of the flame-heart's ember, and the
// halo round it. Dark, it is drawn as it is: cold brass round an empty,
// smoky drum with only the alcove's light on its left edge.
Canvas Lantern(const ArtEntry& e, bool lit)
{
    const uint32_t seed = HashName("MV_IMG_S1_TIDE_LANTERN");
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const double cx = w / 2.0;
    if (lit)
        Glow(c, cx, 150, 84, kEmber, 150);
    // The glass drum.
    const Mask glass = Shape(c, RoundRectContour(cx - 46, 70, 92, 150, 20));
    c.Paint(glass,
            [&](int x, int y)
            {
                const double d = std::hypot((x - cx) / 46, (y - 150) / 75.0);
                if (!lit)
                {
                    // Soot and a cold sheen down the left of the glass.
                    const double sheen = std::exp(-std::pow((x - (cx - 28)) / 7.0, 2));
                    const Rgba smoke = Mix(Hex(0x2A3038), Hex(0x0C0F13), std::min(1.0, d));
                    return WithAlpha(Grained(Mix(smoke, Hex(0x8C9AA6), 0.35 * sheen),
                                             Smooth(x, y, 12, seed + 3) * 0.12),
                                     235);
                }
                const Rgba warm = Mix(kEmberLight, kEmberDark, std::min(1.0, d));
                return WithAlpha(Grained(warm, Grain(x, y, seed) * 0.05), int(200 * (1 - 0.6 * d)));
            });
    if (lit)
    {
        // The ember within and its core.
        Glow(c, cx, 155, 34, kEmberLight, 220);
        Glow(c, cx, 158, 12, Hex(0xFFF1C8), 255);
    }
    else
    {
        // The empty cradle where the heart belongs.
        c.Paint(Shape(c, EllipseContour(cx, 176, 18, 6)), Hex(0x07090B));
        c.Paint(Shape(c, RectContour(cx - 2, 150, 4, 26)), Hex(0x3A3128));
    }
    // The brass: a crown, a base and four ribs, bright on the left.
    const Mask crown = Union(Shape(c, Contour{{cx - 56, 72}, {cx + 56, 72}, {cx + 30, 34}, {cx - 30, 34}}),
                             Shape(c, EllipseContour(cx, 24, 14, 14)));
    const Mask base = Union(Shape(c, RoundRectContour(cx - 60, 218, 120, 24, 6)),
                            Shape(c, Contour{{cx - 40, 242}, {cx + 40, 242}, {cx + 62, 296}, {cx - 62, 296}}));
    Mask ribs(w, h);
    for (double rx : {-46.0, -16.0, 16.0, 46.0})
        ribs.Merge(Shape(c, RectContour(cx + rx - 3, 70, 6, 150)));
    const Mask brass = Union(Union(crown, base), ribs);
    const Rgba brassLight = lit ? kBrassLight : Mix(kBrass, kSlateLight, 0.3);
    const Rgba brassDark = lit ? kBrassDark : Mix(kBrassDark, kSlateDark, 0.5);
    c.Paint(brass,
            [&](int x, int y)
            {
                const double t = double(x) / w;
                const Rgba shade = Mix(brassLight, brassDark, t);
                return Grained(shade, Grain(x, y, seed + 1) * 0.08);
            });
    c.Paint(Minus(brass, Shifted(brass, 1, 1)), WithAlpha(brassLight, 160));
    // Gear teeth round the base.
    for (int i = 0; i < 9; ++i)
        c.Paint(Shape(c, RectContour(cx - 54 + i * 13, 262, 6, 8)), WithAlpha(brassDark, 200));
    return c;
}

// Orvund, the drowned warden: a hooded, robed figure of sea-grey water,
// weed at its hem, two ember eyes and the flame-heart cupped at its chest.
Canvas Orvund(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const double cx = w / 2.0;
    const Mask robe = Shape(c, Contour{{cx - 26, 90},
                                       {cx + 26, 90},
                                       {cx + 70, 220},
                                       {cx + 100, 350},
                                       {cx + 40, 340},
                                       {cx, 356},
                                       {cx - 40, 340},
                                       {cx - 100, 350},
                                       {cx - 70, 220}});
    const Mask hood = Shape(c, EllipseContour(cx, 78, 46, 58));
    const Mask body = Union(robe, hood);
    c.Paint(body,
            [&](int x, int y)
            {
                const double t = double(y) / h;
                Rgba base = Mix(Hex(0x5E7D88), Hex(0x1E3440), t);
                // Light from the lantern on his left.
                base = Mix(base, kEmber, 0.25 * std::max(0.0, 1 - double(x) / w * 1.6));
                // Folds running down the robe.
                const double fold = std::sin((x - cx) / 9.0 + Smooth(x, y, 40, seed) * 2.5);
                base = Grained(base, fold * 0.12 + Grain(x, y, seed + 1) * 0.05);
                return WithAlpha(base, int(235 - 70 * t));
            });
    // The hood's shadow and the eyes in it.
    c.Paint(Shape(c, EllipseContour(cx, 86, 30, 36)), WithAlpha(Hex(0x081016), 220));
    for (double ex : {-11.0, 11.0})
    {
        Glow(c, cx + ex, 82, 10, kEmberLight, 220);
        c.Paint(Shape(c, EllipseContour(cx + ex, 82, 3, 2)), Hex(0xFFF1C8));
    }
    // Arms across the chest and the flame-heart in the hands.
    const Mask arms = Union(Shape(c, SegmentContour(cx - 60, 150, cx - 8, 200, 22)),
                            Shape(c, SegmentContour(cx + 60, 150, cx + 8, 200, 22)));
    SoftShadow(c, arms, 2, 4, 60);
    c.Paint(arms, Lit(Hex(0x4E6C78), int(cx) - 60, 150, 120, 60, seed + 2, 0.06, 0.5));
    Glow(c, cx, 196, 40, kEmber, 200);
    c.Paint(Shape(c, StarContour(cx, 194, 16, 7, 7, 0.3)),
            [&](int x, int y)
            {
                const double d = std::hypot(x - cx, y - 194) / 16;
                return Mix(Hex(0xFFF1C8), kEmber, std::min(1.0, d));
            });
    // Weed trailing from the hem, and drops.
    for (int i = 0; i < 14; ++i)
    {
        const double x = cx - 90 + i * 13 + Grain(i, 0, seed + 3) * 5;
        const double len = 20 + (Grain(i, 1, seed + 3) + 1) * 14;
        c.Paint(Shape(c, SegmentContour(x, 330, x + Grain(i, 2, seed + 3) * 8, 330 + len, 3)),
                WithAlpha(Hex(0x2F5A3A), 200));
    }
    return c;
}

// Orvund's face for his conversation: the same hooded figure as in the
// hall, head and shoulders, halved, on the dark water; the flame-heart's
// glow rises from below the frame.
Canvas OrvundFace(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    c.Paint(Shape(c, RectContour(0, 0, w, h)),
            [&](int x, int y)
            {
                const double d = std::hypot(x - w * 0.45, y - h * 0.4) / (w * 0.85);
                return Grained(Mix(Hex(0x1E4A58), kWaterDark, std::min(1.0, d)),
                               Smooth(x, y, 10, seed) * 0.08);
            });
    ArtEntry body = e;
    body.mCelWidth = 240;
    body.mCelHeight = 360;
    const Canvas figure = Orvund(body);
    // The hood sits at (120, 78) in the hall's picture: a 192-pixel square
    // round it, averaged two by two.
    const int x0 = 24, y0 = 6;
    Canvas half(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            double r = 0, g = 0, b = 0, a = 0;
            for (int k = 0; k < 4; ++k)
            {
                const int sx = x0 + 2 * x + (k & 1), sy = y0 + 2 * y + (k >> 1);
                if (sx >= figure.Width() || sy >= figure.Height())
                    continue;
                const Rgba p = FromArgb(figure.Get(sx, sy));
                r += p.r * p.a;
                g += p.g * p.a;
                b += p.b * p.a;
                a += p.a;
            }
            if (a > 0)
                half.Set(x, y, ToArgb(Rgba{int(r / a + 0.5), int(g / a + 0.5), int(b / a + 0.5),
                                           int(a / 4 + 0.5)}));
        }
    c.Draw(half, 0, 0);
    return c;
}

// The stairs back up: worn slate steps climbing to the left into the dark.
Canvas BackStairs(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    for (int i = 0; i < 8; ++i)
    {
        const double y = h - 28.0 * (i + 1);
        const double x = 6.0 * i;
        const Mask tread = Shape(c, RectContour(x, y, w - x, 10));
        const Mask riser = Shape(c, RectContour(x, y + 10, w - x, 18));
        const double fade = 1 - i / 9.0;
        c.Paint(riser, Lit(Mix(kSlateDark, kSlate, 0.6 * fade), int(x), int(y), w, 28, seed + i, 0.07, 0.4));
        c.Paint(tread, Lit(Mix(kSlateDark, Mix(kSlateLight, kEmber, 0.25), fade), int(x), int(y),
                           w, 10, seed + 20 + i, 0.07, 0.5));
        c.Fill(int(x), int(y), w - int(x), 1, WithAlpha(kEmberLight, int(90 * fade)));
    }
    // The wall's edge on the right throws the stairs into shade.
    c.Paint(Shape(c, RectContour(0, 0, w, h)),
            [&](int x, int y)
            {
                const double t = 1 - double(y) / h;
                return WithAlpha(Hex(0x000000), int(120 * t + 40 * (1 - double(x) / w)));
            });
    return c;
}

// ---- the portal meter ------------------------------------------------------------------

// The meter's plate: dark slate in a brass frame, two deep gauge wells,
// a round readout window between, the caption strip and the button's seat.
Canvas MeterPlate(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    Canvas c(kMeterW, kMeterH);
    const Mask plate = Shape(c, RoundRectContour(2, 2, kMeterW - 6, kMeterH - 6, 14));
    SoftShadow(c, plate, 2, 3, 60);
    c.Paint(plate, [&](int x, int y)
            { return Grained(Lit(kBrass, 0, 0, kMeterW, kMeterH, seed, 0.06, 0.6)(x, y),
                             Smooth(x, y, 20, seed + 1) * 0.06); });
    const Mask field = Shape(c, RoundRectContour(8, 4, kMeterW - 18, kMeterH - 14, 10));
    c.Paint(field,
            [&](int x, int y)
            {
                Rgba base = Mix(kSlate, kSlateDark, double(y) / kMeterH);
                base = Mix(base, kEmberDark, 0.2 * std::max(0.0, 1 - std::hypot(x - 170, y - 120) / 160));
                return Grained(base, Grain(x, y, seed + 2) * 0.06 + Smooth(x, y, 16, seed + 3) * 0.05);
            });
    // The gauge wells the fillings lie in, with a brass collar each.
    for (const auto& [wx, wy, tint, marksLeft] :
         {std::tuple{kFireTubeX, 7, kEmberDark, false}, std::tuple{kWaterTubeX, 8, kWaterDark, true}})
    {
        const Mask collar = Shape(c, RoundRectContour(wx - 5, wy - 4, kTubeW + 10, kBarH + 8, 10));
        SoftShadow(c, collar, 2, 3, 70);
        c.Paint(collar, Lit(kBrass, wx - 5, wy - 4, kTubeW + 10, kBarH + 8, seed + 4, 0.05, 0.6));
        const Mask well = Shape(c, RoundRectContour(wx, wy, kTubeW, kBarH, 6));
        c.Paint(well, [&, tint = tint, wy = wy](int x, int y)
                { return Grained(Mix(Hex(0x07090C), tint, 0.3 + 0.3 * double(y - wy) / kBarH),
                                 Grain(x, y, seed + 5) * 0.04); });
        // Scale marks every tenth, longer every half, on the side facing
        // the readings.
        for (int i = 0; i <= 10; ++i)
        {
            const int y = wy + kBarH - 1 - i * (kBarH - 1) / 10;
            const int len = i % 5 == 0 ? 12 : 7;
            c.Fill(marksLeft ? wx : wx + kTubeW - len, y, len, 1, WithAlpha(kBrassLight, 150));
        }
    }
    // The readout window between the tubes: a dark pane the numbers sit on.
    // (The font's baseline is the text's y: the numbers stand on y 162.)
    const Mask pane = Shape(c, RoundRectContour(70, 138, 154, 32, 10));
    SoftShadow(c, pane, 1, 2, 70);
    c.Paint(Dilated(pane, 3), Lit(kBrass, 70, 138, 154, 32, seed + 6, 0.05, 0.6));
    c.Paint(pane, [&](int x, int y)
            { return Grained(Mix(Hex(0x1A1210), Hex(0x301A12), double(y - 138) / 32), Grain(x, y, seed + 7) * 0.04); });
    // A small lantern emblem above it, and the two sides named.
    Glow(c, 161, 70, 40, kEmber, 110);
    c.Paint(Shape(c, RoundRectContour(149, 46, 24, 44, 8)), WithAlpha(kEmberLight, 200));
    c.Paint(Shape(c, RectContour(143, 40, 36, 6)), Lit(kBrass, 143, 40, 36, 6, seed + 8));
    c.Paint(Shape(c, RectContour(143, 90, 36, 8)), Lit(kBrass, 143, 90, 36, 8, seed + 9));
    Label(c, "FIRE", 15, kEmberLight, Hex(0x0A0C10), 102, 124, 2);
    Label(c, "WATER", 15, kWaterLight, Hex(0x0A0C10), 192, 124, 2);
    // The caption strip and the button's seat.
    c.Paint(Shape(c, RoundRectContour(138, 176, 120, 26, 6)), WithAlpha(Hex(0x0A0C10), 150));
    const Mask seat = Shape(c, RoundRectContour(102, 215, 108, 42, 10));
    c.Paint(seat, WithAlpha(kSlateDark, 220));
    return c;
}

// The glass over the plate: a glint across each well (kept for the meter,
// not drawn by it).
Canvas MeterGlass(const ArtEntry&)
{
    Canvas c(kMeterW, kMeterH);
    for (int wx : {kFireTubeX, kWaterTubeX})
        c.Paint(Shape(c, Contour{{wx + 6.0, 12.0}, {wx + 16.0, 12.0}, {wx + 10.0, 170.0}, {wx + 4.0, 170.0}}),
                WithAlpha(Hex(0xFFFFFF), 50));
    return c;
}

// One gauge filling: a glowing column, bright at the top edge, with
// bubbles or tongues of flame; the meter cuts it from the top.
Canvas GaugeFill(const ArtEntry& e, bool fire)
{
    const uint32_t seed = HashName(e.mId);
    Canvas c(kBarW, kBarH);
    const Rgba lightTone = fire ? kEmberLight : kWaterLight;
    const Rgba mid = fire ? kEmber : kWater;
    const Rgba dark = fire ? kEmberDark : kWaterDark;
    // The tube's left edge within the picture.
    const int tx = fire ? 0 : kBarW - kTubeW;
    const double mx = tx + kTubeW / 2.0;
    const Mask column = Shape(c, RoundRectContour(tx + 3, 0, kTubeW - 6, kBarH - 2, 5));
    c.Paint(column,
            [&](int x, int y)
            {
                const double across = std::abs(x - mx) / (kTubeW / 2.0);
                Rgba base = Mix(mid, dark, 0.2 + 0.6 * across * across);
                base = Mix(base, lightTone, 0.25 * (1 - double(y) / kBarH));
                const double n = fire ? Smooth(x * 1.5, y * 0.6, 10, seed) : Smooth(x, y, 14, seed);
                return Grained(base, n * 0.18 + Grain(x, y, seed + 1) * 0.04);
            });
    // The lit edge along the left and the glass's sheen.
    c.Paint(Shape(c, RectContour(tx + 8, 2, 4, kBarH - 6)), WithAlpha(lightTone, 90));
    for (int i = 0; i < 8; ++i)
    {
        const double x = tx + 12 + (Grain(i, 0, seed + 2) + 1) * 10;
        const double y = 10 + (Grain(i, 1, seed + 2) + 1) * (kBarH - 24) / 2;
        const double r = 2 + (Grain(i, 2, seed + 2) + 1) * 2;
        if (fire)
            c.Paint(Shape(c, Contour{{x - r, y + 3 * r}, {x + r, y + 3 * r}, {x, y - 2 * r}}),
                    WithAlpha(Hex(0xFFF1C8), 120));
        else
        {
            c.Paint(Shape(c, EllipseContour(x, y, r, r)), WithAlpha(lightTone, 110));
            c.Paint(Shape(c, EllipseContour(x - r * 0.3, y - r * 0.3, r * 0.35, r * 0.35)),
                    WithAlpha(Hex(0xFFFFFF), 170));
        }
    }
    return c;
}

// The gadget's button: a round ember stud on a slate bar (normal, lit,
// pressed, greyed).
Canvas MeterButton(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight, cels = e.mCols;
    Canvas strip(w * cels, h);
    for (int cel = 0; cel < cels; ++cel)
    {
        Canvas c(w, h);
        const int shift = cel == 2 ? 1 : 0;
        Rgba stud = cel == 1 ? kEmberLight : cel == 3 ? Hex(0x807A76) : kEmber;
        const Mask bar = Shape(c, RoundRectContour(2 + shift, 4 + shift, w - 6, h - 9, 12));
        SoftShadow(c, bar, 1, 2, 70);
        c.Paint(bar, Lit(cel == 3 ? Hex(0x4A4C50) : kBrass, 2, 4, w - 6, h - 9, seed, 0.05, 0.6));
        const Mask face = Shape(c, RoundRectContour(8 + shift, 9 + shift, w - 18, h - 19, 8));
        c.Paint(face, Lit(kSlate, 8, 9, w - 18, h - 19, seed + 1, 0.05, 0.4));
        const double cx = w / 2.0 + shift, cy = h / 2.0 + shift - 1;
        if (cel != 3)
            Glow(c, cx, cy, 22, stud, cel == 1 ? 200 : 120);
        c.Paint(Shape(c, EllipseContour(cx, cy, 9, 9)),
                [&](int x, int y)
                {
                    const double d = std::hypot(x - cx + 3, y - cy + 3) / 12;
                    return Mix(Lighter(stud, 0.5), Darker(stud, 0.4), std::min(1.0, d));
                });
        strip.Put(c, cel * w, 0);
    }
    return strip;
}

} // namespace

std::vector<ArtEntry> WardenHallArt()
{
    // Ids as data/Stage01.xml looks them up: the object's name upper-cased.
    return {
        Entry("MV_IMG_S1_BG_WARDEN", "images/s1/bg_warden", 1024, 768, 1, HallBackground,
              ArtFormat::Jpeg),
        Entry("MV_IMG_S1_TIDE_LANTERN", "images/s1/tide_lantern", 170, 300, 1,
              [](const ArtEntry& e) { return Lantern(e, true); }),
        Entry("MV_IMG_S1_TIDE_LANTERN_DARK", "images/s1/tide_lantern_dark", 170, 300, 1,
              [](const ArtEntry& e) { return Lantern(e, false); }),
        Entry("MV_IMG_S1_ORVUND", "images/s1/orvund", 240, 360, 1, Orvund),
        Entry("MV_IMG_S1_ORVUND_FACE", "images/s1/orvund_face", 96, 96, 1, OrvundFace),
        Entry("MV_IMG_S1_BACK_STAIRS", "images/s1/back_stairs", 70, 230, 1, BackStairs),
    };
}

std::vector<ArtEntry> PortalMeterArt()
{
    return {
        Entry("MV_IMG_CMN_portal_meter_bg", "images/puzzles/portal_meter_bg", kMeterW, kMeterH, 1,
              MeterPlate),
        Entry("MV_IMG_CMN_portal_meter_fg", "images/puzzles/portal_meter_fg", kMeterW, kMeterH, 1,
              MeterGlass),
        Entry("MV_IMG_CMN_portal_button", "images/puzzles/portal_button", 100, 40, 4, MeterButton),
        Entry("MV_IMG_CMN_fire_bar", "images/puzzles/fire_bar", kBarW, kBarH, 1,
              [](const ArtEntry& e) { return GaugeFill(e, true); }),
        Entry("MV_IMG_CMN_water_bar", "images/puzzles/water_bar", kBarW, kBarH, 1,
              [](const ArtEntry& e) { return GaugeFill(e, false); }),
    };
}

} // namespace content
