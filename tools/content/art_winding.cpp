// The winding machine's pictures (the Workshop's clock-winding machine):
// a brass plate lit from the top left with clockwork at both ends, a smoked
// glass window along the top where the pressed steps show as amber marks,
// and a groove below it holding four brass winding keys, each engraved with
// the number of its step. The puzzle places the marks at (154, 27), one
// 42 x 25 mark after another, and the keys along the strip (150, 105,
// 183, 35); the close button sits on the plate's top-right corner.
// Keys: cels normal, lit, pressed (darker, one pixel down), resting (dull).
// Marks: one cel per step 0 to 3.

#include "art.h"
#include "art_grain.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

constexpr int kPanelW = 480, kPanelH = 160;
constexpr int kMarkW = 42, kMarkH = 25;
constexpr int kKeyW = 36, kKeyH = 30;

const Rgba kBrass = Hex(0xC08A34);
const Rgba kBrassLight = Hex(0xF0CB7A);
const Rgba kBrassDark = Hex(0x5E3E16);
const Rgba kAmberGlow = Hex(0xFFC45A);
const Rgba kSoot = Hex(0x1A120A);

ArtEntry WindingEntry(const std::string& id, const std::string& file, int w, int h, int cols,
                      std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage0", id, "images/puzzles/" + file, w, h, 1, cols, std::move(paint));
}

// Brushed brass at (x, y) of a w x h piece: lit from the top left, with fine
// horizontal brushing and a little grain.
Rgba BrushedBrass(int x, int y, int w, int h, uint32_t seed, Rgba base = kBrass)
{
    const double light = 0.3 - 0.55 * (double(x) / w * 0.35 + double(y) / h * 0.65);
    const double brush = Grain(x / 9, y, seed) * 0.05 + Grain(x, y, seed + 1) * 0.025;
    return Shade(base, light + brush);
}

// A gear of `teeth` teeth round (cx, cy), brass shaded across, with a dark
// hub and spokes cut out.
void Gear(Canvas& c, double cx, double cy, double r, int teeth, double turn, uint32_t seed)
{
    const int w = c.Width(), h = c.Height();
    Contour rim;
    for (int i = 0; i < teeth * 4; ++i)
    {
        const double a = (i / 4.0) * 2 * M_PI / teeth + turn;
        const double rr = (i % 4 == 1 || i % 4 == 2) ? r : r * 0.84;
        rim.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    Mask body = FillPolygon(w, h, rim);
    for (int s = 0; s < 4; ++s)
    {
        const double a = s * M_PI / 2 + turn + M_PI / 4;
        body = Minus(body, FillPolygon(w, h,
                                       EllipseContour(cx + r * 0.5 * std::cos(a),
                                                      cy + r * 0.5 * std::sin(a), r * 0.2,
                                                      r * 0.2)));
    }
    // Its soft shadow falls down and right.
    c.Paint(Shifted(Dilated(body, 1), 3, 4), WithAlpha(kSoot, 90));
    c.Paint(body,
            [&](int x, int y)
            {
                const double t = ((x - cx) + (y - cy)) / (2 * r);
                return Shade(kBrass, 0.25 - 0.5 * (t + 0.5) + Grain(x, y, seed) * 0.04);
            });
    c.Paint(FillPolygon(w, h, EllipseContour(cx, cy, r * 0.22, r * 0.22)), kBrassDark);
    c.Paint(FillPolygon(w, h, EllipseContour(cx - 1, cy - 1, r * 0.1, r * 0.1)), kBrassLight);
}

// A domed rivet lit from the top left.
void Rivet(Canvas& c, double x, double y)
{
    const int w = c.Width(), h = c.Height();
    c.Paint(FillPolygon(w, h, EllipseContour(x + 1, y + 1.5, 3.2, 3.2)), WithAlpha(kSoot, 120));
    c.Paint(FillPolygon(w, h, EllipseContour(x, y, 3, 3)),
            [&](int px, int py)
            {
                const double d = std::hypot(px - (x - 1), py - (y - 1)) / 4.0;
                return Mix(kBrassLight, kBrassDark, std::min(1.0, d));
            });
}

// The plate: brushed brass in a dark bevelled frame, the marks' window and
// the keys' groove sunk into it, gears turning at both ends, a small dial
// with its hands between the window and the corner.
Canvas Plate(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const Mask body = FillPolygon(w, h, RoundRectContour(0, 0, w, h, 14));
    c.Paint(body, [&](int x, int y) { return BrushedBrass(x, y, w, h, 41); });
    // Frame: dark edge, light inner rim on the lit sides.
    c.Paint(Minus(body, FillPolygon(w, h, RoundRectContour(4, 4, w - 8, h - 8, 11))),
            [&](int x, int y) { return Shade(kBrassDark, 0.1 - 0.3 * double(x + y) / (w + h)); });
    c.Paint(Minus(FillPolygon(w, h, RoundRectContour(4, 4, w - 8, h - 8, 11)),
                  FillPolygon(w, h, RoundRectContour(5, 5, w - 9, h - 9, 11))),
            WithAlpha(kBrassLight, 150));
    // Clockwork at the ends, behind the window's frame.
    Gear(c, 62, 72, 44, 14, 0.1, 43);
    Gear(c, 112, 118, 22, 9, 0.4, 44);
    Gear(c, 410, 70, 38, 12, 0.3, 45);
    Gear(c, 370, 124, 20, 8, 0.0, 46);
    // The marks' window: smoked glass sunk into the plate, its top edge in
    // shadow, the lower edge catching the light; a faint amber backlight.
    const int wx = 148, wy = 21, ww = 180, wh = 37;
    c.Paint(FillPolygon(w, h, RoundRectContour(wx - 3, wy - 3, ww + 6, wh + 6, 6)), kBrassDark);
    c.Paint(FillPolygon(w, h, RoundRectContour(wx, wy, ww, wh, 4)),
            [&](int x, int y)
            {
                const double glow = std::max(0.0, 1.0 - std::hypot((x - (wx + ww / 2.0)) / ww,
                                                                    (y - (wy + wh)) / (wh * 1.4)));
                Rgba glass = Mix(Hex(0x120C08), Hex(0x3A2410), glow * 0.8);
                return Shade(glass, Grain(x, y, 47) * 0.05);
            });
    c.Paint(FillPolygon(w, h, RectContour(wx, wy, ww, 4)), WithAlpha(kSoot, 140));
    c.Paint(FillPolygon(w, h, RectContour(wx + 2, wy + wh - 1, ww - 4, 1)),
            WithAlpha(kBrassLight, 120));
    // Four faint slots in the window, where the marks will sit.
    for (int i = 0; i < 4; ++i)
        c.Paint(FillPolygon(w, h, RoundRectContour(154 + i * kMarkW + 3, 29, kMarkW - 6,
                                                   kMarkH - 4, 3)),
                WithAlpha(kAmberGlow, 14));
    // The keys' groove: a long slot with a soft inner shadow at its top.
    const int gx = 146, gy = 101, gw = 191, gh = 43;
    c.Paint(FillPolygon(w, h, RoundRectContour(gx - 2, gy - 2, gw + 4, gh + 4, 10)),
            WithAlpha(kBrassLight, 110));
    c.Paint(FillPolygon(w, h, RoundRectContour(gx, gy, gw, gh, 9)),
            [&](int x, int y)
            {
                const double depth = std::max(0.0, 1.0 - (y - gy) / 12.0);
                return Shade(Hex(0x3A2812), Grain(x, y, 48) * 0.05 - depth * 0.45);
            });
    // A small dial between the groove and the right-hand gears, its hands
    // at a quarter past three.
    const double dx = 300, dy = 80;
    c.Paint(FillPolygon(w, h, EllipseContour(dx + 2, dy + 3, 15, 15)), WithAlpha(kSoot, 90));
    c.Paint(FillPolygon(w, h, EllipseContour(dx, dy, 15, 15)), kBrassDark);
    c.Paint(FillPolygon(w, h, EllipseContour(dx, dy, 13, 13)),
            [&](int, int y) { return Mix(Hex(0xF4E6C4), Hex(0xC8B48A), (y - dy + 13) / 26.0); });
    for (int t = 0; t < 12; ++t)
    {
        const double a = t * M_PI / 6;
        c.Paint(FillPolygon(w, h, SegmentContour(dx + 9 * std::cos(a), dy + 9 * std::sin(a),
                                                 dx + 12 * std::cos(a), dy + 12 * std::sin(a),
                                                 1.2)),
                kSoot);
    }
    c.Paint(FillPolygon(w, h, SegmentContour(dx, dy, dx + 8, dy, 1.8)), kSoot);
    c.Paint(FillPolygon(w, h, SegmentContour(dx, dy, dx, dy - 10, 1.4)), kSoot);
    // Rivets along the frame.
    for (int x = 24; x < w - 10; x += 54)
    {
        Rivet(c, x, 12);
        Rivet(c, x, h - 12);
    }
    Rivet(c, 12, h / 2.0);
    Rivet(c, w - 12, h / 2.0);
    // A warm light over the upper left, and the shadow of the room at the
    // lower right.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const double t = double(x) / w * 0.5 + double(y) / h * 0.5;
            if (t > 0.6)
                c.Blend(x, y, WithAlpha(kSoot, int((t - 0.6) * 110)));
        }
    (void)e;
    return c;
}

// The marks: an amber glass lamp per step, its number lit inside.
Canvas Marks(const ArtEntry& e)
{
    Canvas c(kMarkW * 4, kMarkH);
    for (int cel = 0; cel < 4; ++cel)
    {
        Canvas m(kMarkW, kMarkH);
        const Mask lamp = FillPolygon(kMarkW, kMarkH, RoundRectContour(3, 2, kMarkW - 6, kMarkH - 4, 5));
        m.Paint(Dilated(lamp, 2), WithAlpha(kAmberGlow, 50));
        m.Paint(lamp,
                [&](int x, int y)
                {
                    const double d = std::hypot((x - kMarkW / 2.0) / kMarkW, (y - kMarkH / 2.0) / kMarkH);
                    return Shade(Mix(Hex(0xFFE2A0), Hex(0xB8660E), std::min(1.0, d * 2.2)),
                                 Grain(x, y, 50 + uint32_t(cel)) * 0.04);
                });
        m.Paint(FillPolygon(kMarkW, kMarkH, RoundRectContour(6, 3, kMarkW - 12, 4, 2)),
                WithAlpha(Hex(0xFFFFFF), 80));
        Label(m, std::to_string(cel), 17, Hex(0x4A2406), WithAlpha(Hex(0xFFF0C0), 120),
              kMarkW / 2, kMarkH / 2 + 1, 1);
        c.Put(m, cel * kMarkW, 0);
    }
    (void)e;
    return c;
}

// Key n: a round brass winding key head on a short shank, its number
// engraved; normal, lit, pressed, resting.
Canvas Key(const ArtEntry& e, int number)
{
    Canvas c(kKeyW * 4, kKeyH);
    for (int cel = 0; cel < 4; ++cel)
    {
        Canvas k(kKeyW, kKeyH);
        const int shift = cel == 2 ? 1 : 0;
        const Mask head =
            FillPolygon(kKeyW, kKeyH, RoundRectContour(2, 1 + shift, kKeyW - 4, kKeyH - 4, 9));
        k.Paint(Shifted(head, 1, 2), WithAlpha(kSoot, cel == 2 ? 70 : 130));
        Rgba base = kBrass;
        if (cel == 3)
            base = Mix(kBrass, Hex(0x6A6258), 0.55);
        k.Paint(head,
                [&](int x, int y)
                {
                    Rgba b = BrushedBrass(x, y, kKeyW, kKeyH, 60 + uint32_t(number), base);
                    if (cel == 1)
                        b = Mix(b, Hex(0xFFE6A8), 0.25);
                    if (cel == 2)
                        b = Darker(b, 0.25);
                    return b;
                });
        k.Paint(Minus(head, Shifted(head, 0, 1)), WithAlpha(kBrassLight, cel == 3 ? 60 : 170));
        k.Paint(Minus(head, Shifted(head, 0, -1)), WithAlpha(kBrassDark, 200));
        // Knurled grips at both sides.
        for (int gx : {5, kKeyW - 8})
            for (int gy = 6; gy < kKeyH - 8; gy += 3)
                k.Paint(FillPolygon(kKeyW, kKeyH, RectContour(gx, gy + shift, 3, 1)),
                        WithAlpha(kBrassDark, 150));
        Label(k, std::to_string(number), 16,
              cel == 3 ? Hex(0x3A342C) : Hex(0x2A1606),
              WithAlpha(cel == 3 ? Hex(0x8A8276) : kBrassLight, 150), kKeyW / 2,
              kKeyH / 2 - 1 + shift, 1);
        c.Put(k, cel * kKeyW, 0);
    }
    (void)e;
    return c;
}

// The machine's winding drum, loading: a spring coiled round a brass arbor.
Canvas Loading(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    Gear(c, w / 2.0, h / 2.0, w * 0.45, 12, 0.2, 70);
    for (int i = 0; i < 220; ++i)
    {
        const double a = i * 0.12, r = 4 + i * 0.085;
        c.Paint(FillPolygon(w, h, EllipseContour(w / 2.0 + r * std::cos(a),
                                                 h / 2.0 + r * std::sin(a), 1.1, 1.1)),
                Mix(Hex(0x3A3A40), Hex(0xA8A8B0), 0.5 + 0.5 * std::sin(a - 0.8)));
    }
    return c;
}

} // namespace

std::vector<ArtEntry> WindingArt()
{
    std::vector<ArtEntry> art = {
        WindingEntry("MV_IMG_STG5_SC4_WIDGET_BG", "winding_bg", kPanelW, kPanelH, 1, Plate),
        WindingEntry("MV_IMG_STG5_SC4_WIDGET_MARK", "winding_mark", kMarkW, kMarkH, 4, Marks),
        WindingEntry("MV_IMG_STG5_SC4_SCR_CUPBOARD_MACHINE_LOADING", "winding_loading", 64, 64,
                     1, Loading)};
    for (int n = 0; n < 4; ++n)
        art.push_back(WindingEntry("MV_IMG_STG5_SC4_WIDGET_BTN_0" + std::to_string(n),
                                   "winding_btn_0" + std::to_string(n), kKeyW, kKeyH, 4,
                                   [n](const ArtEntry& e) { return Key(e, n); }));
    return art;
}

} // namespace content
