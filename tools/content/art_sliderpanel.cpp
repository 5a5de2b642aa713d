// The Workshop's lamp tuning panel (the slider panel): the brass plate with
// the lamp's amber lens and five engraved slots, the five tracks and the
// five thumbs; and in the Workshop itself, the panel on the wall and the
// marks its focused beam throws. Warm brass lit from the top left, amber glass glowing from
// within; soft shadows fall down and right and a seeded grain keeps the
// large fields from looking flat.
//
// The plate holds the slider layout: slot k runs along the row at
// kRows[k] + 14 from x 62 to 362, where the panel lays its sliders (300
// wide, as tall as a thumb). Each slot carries a bright notch where its knob
// belongs (the lamp panel's "Ans1".."Ans5" in data/Stage00.xml), covered by
// the thumb that sits on it; the telltale left of the slot is dull glass,
// and the lit telltale is a picture of its own that the panel draws there
// while the knob is on its notch.

#include "art.h"
#include "art_grain.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace content
{

namespace
{

const Rgba kBrass = Hex(0xC8973F);
const Rgba kBrassLight = Hex(0xF6DC96);
const Rgba kBrassDark = Hex(0x5E3F14);
const Rgba kBronze = Hex(0x3A2810);
const Rgba kAmber = Hex(0xFFB640);
const Rgba kAmberDeep = Hex(0xB3560E);
const Rgba kAmberGlow = Hex(0xFFE8A8);

constexpr int kPanelW = 420;
constexpr int kPanelH = 340;
constexpr int kSliderX = 62;
constexpr int kSliderW = 300;
constexpr int kThumbW = 24;
constexpr int kThumbH = 28;
constexpr int kTrackH = 20;
constexpr int kRows[5] = {140, 173, 204, 235, 267};
// Where each knob belongs, in hundredths of its travel: the lamp panel's
// targets in the stage data.
constexpr int kMarks[5] = {20, 75, 40, 90, 55};
constexpr int kTelltale = 20;

void SoftShadow(Canvas& c, const Mask& shape, int offset, int blur, int alpha)
{
    const int step = std::max(1, blur / 3);
    for (int r = blur; r >= 0; r -= step)
        c.Paint(Shifted(Dilated(shape, r), offset, offset),
                WithAlpha(Hex(0x000000), alpha / (blur / step + 1)));
}

// A slot engraved along a track: dark groove, light lower lip, ticks every
// tenth. (x, cy) is the track's left end and its middle line.
void Slot(Canvas& c, int x, int cy, int w)
{
    const int inset = kThumbW / 2;
    const Mask groove = FillPolygon(
        c.Width(), c.Height(), RoundRectContour(x + inset - 4, cy - 4, w - 2 * inset + 8, 8, 4));
    c.Paint(Shifted(groove, 0, 1), WithAlpha(kBrassLight, 150));
    c.Paint(
        groove, [&](int, int py)
        { return Mix(Hex(0x1A1006), kBronze, std::clamp(double(py - (cy - 4)) / 8.0, 0.0, 1.0)); });
    for (int i = 0; i <= 10; ++i)
    {
        const double tx = x + inset + (w - 2 * inset) * i / 10.0;
        const double len = i % 5 == 0 ? 5 : 3;
        const Mask tick =
            FillPolygon(c.Width(), c.Height(), RectContour(tx - 0.75, cy + 6, 1.5, len));
        c.Paint(Shifted(tick, 1, 1), WithAlpha(kBrassLight, 120));
        c.Paint(tick, WithAlpha(kBrassDark, 220));
    }
}

// The bright notch cut across a slot at a knob's place: (x, cy) is the
// track's left end and its middle line, `w` its width, `mark` hundredths.
void Notch(Canvas& c, int x, int cy, int w, int mark)
{
    const int inset = kThumbW / 2;
    const double nx = x + inset + (w - 2 * inset) * mark / 100.0;
    const Mask cut = FillPolygon(c.Width(), c.Height(), RectContour(nx - 1.5, cy - 9, 3, 18));
    const Mask tip = FillPolygon(
        c.Width(), c.Height(),
        Contour{{nx - 5.0, cy - 13.0}, {nx + 5.0, cy - 13.0}, {nx, cy - 7.0}});
    c.Paint(Shifted(Dilated(cut, 1), 1, 1), WithAlpha(kBronze, 160));
    c.Paint(cut, kAmberGlow);
    c.Paint(tip, kAmberGlow);
}

// A domed rivet centred on (cx, cy).
void Rivet(Canvas& c, double cx, double cy, double r)
{
    const Mask head = FillPolygon(c.Width(), c.Height(), EllipseContour(cx, cy, r, r));
    SoftShadow(c, head, 2, 2, 110);
    c.Paint(head,
            [&](int x, int y)
            {
                const double d = std::hypot(x - (cx - r * 0.4), y - (cy - r * 0.4)) / (r * 1.6);
                return Mix(kBrassLight, kBrassDark, std::clamp(d, 0.0, 1.0));
            });
}

Canvas PanelBg(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const Mask plate = FillPolygon(w, h, RoundRectContour(6, 6, w - 14, h - 14, 18));
    SoftShadow(c, plate, 5, 6, 150);
    c.Paint(plate,
            [&](int x, int y)
            {
                const Rgba base =
                    Mix(Lighter(kBrass, 0.18), Darker(kBrass, 0.45), Shade(x, y, 0, 0, w, h));
                // Brushed: a faint streak along each row and a finer grain.
                return Grained(Grained(base, 0, y, 7, 0.05), x, y, 11, 0.04);
            });
    // The bevel: light along the top and left, dark along the bottom and right.
    const Mask inner = FillPolygon(w, h, RoundRectContour(12, 12, w - 26, h - 26, 14));
    const Mask rim = Minus(plate, inner);
    c.Paint(rim,
            [&](int x, int y) {
                return WithAlpha(Mix(kBrassLight, kBrassDark, Shade(x, y, 6, 6, w - 14, h - 14)),
                                 170);
            });
    for (auto [rx, ry] : {std::pair{24.0, 24.0},
                          {double(w) - 32, 24.0},
                          {24.0, double(h) - 32},
                          {double(w) - 32, double(h) - 32}})
        Rivet(c, rx, ry, 6);

    // The lamp's lens in a bronze bezel above the sliders, glowing amber
    // from its heart.
    const double lx = w / 2.0, ly = 68, lr = 46, lry = 40;
    const Mask bezel = FillPolygon(w, h, EllipseContour(lx, ly, lr + 9, lry + 9));
    SoftShadow(c, bezel, 3, 4, 130);
    c.Paint(bezel,
            [&](int x, int y)
            {
                return Mix(kBrassLight, kBronze,
                           Shade(x, y, int(lx - lr), int(ly - lry), int(2 * lr), int(2 * lry)));
            });
    const Mask lens = FillPolygon(w, h, EllipseContour(lx, ly, lr, lry));
    c.Paint(lens,
            [&](int x, int y)
            {
                const double d = std::hypot((x - lx) / lr, (y - ly + 6) / lry);
                const Rgba glass =
                    d < 0.5 ? Mix(kAmberGlow, kAmber, d / 0.5)
                            : Mix(kAmber, kAmberDeep, std::clamp((d - 0.5) / 0.5, 0.0, 1.0));
                return Grained(glass, x, y, 23, 0.03);
            });
    // Concentric ridges of the lens and a highlight at the top left.
    for (double k : {0.78, 0.56, 0.34})
    {
        const Mask ring = Minus(FillPolygon(w, h, EllipseContour(lx, ly, lr * k + 1, lry * k + 1)),
                                FillPolygon(w, h, EllipseContour(lx, ly, lr * k, lry * k)));
        c.Paint(ring, WithAlpha(kAmberDeep, 90));
    }
    c.Paint(FillPolygon(w, h, EllipseContour(lx - 18, ly - 16, 14, 7)),
            WithAlpha(Hex(0xFFFFFF), 110));

    // The slots, each with its notch and a dull telltale at its left.
    for (int k = 0; k < 5; ++k)
    {
        const int cy = kRows[k] + kThumbH / 2;
        Slot(c, kSliderX, cy, kSliderW);
        Notch(c, kSliderX, cy, kSliderW, kMarks[k]);
        const Mask lamp = FillPolygon(w, h, EllipseContour(kSliderX - kTelltale, cy, 5, 5));
        c.Paint(Dilated(lamp, 2), WithAlpha(kBronze, 200));
        c.Paint(lamp,
                [&](int x, int y)
                {
                    const double d = std::hypot(x - (kSliderX - 22.0), y - (cy - 2.0)) / 7.0;
                    return Mix(Darker(kAmberDeep, 0.2), Darker(kAmberDeep, 0.7),
                               std::clamp(d, 0.0, 1.0));
                });
    }
    return c;
}

// The telltale lit: the same glass glowing from its heart, with a soft halo
// round it, centred in its square.
Canvas Telltale(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const double cx = w / 2.0 - 0.5, cy = h / 2.0 - 0.5;
    const Mask halo = FillPolygon(w, h, EllipseContour(cx, cy, cx, cy));
    c.Paint(halo,
            [&](int x, int y)
            {
                const double d = std::hypot(x - cx, y - cy) / cx;
                const int a = static_cast<int>(150 * std::pow(std::clamp(1.0 - d, 0.0, 1.0), 1.5));
                return WithAlpha(kAmber, a);
            });
    const Mask lamp = FillPolygon(w, h, EllipseContour(cx, cy, 5, 5));
    c.Paint(lamp,
            [&](int x, int y)
            {
                const double d = std::hypot(x - (cx - 2.0), y - (cy - 2.0)) / 7.0;
                return Mix(Hex(0xFFFFF0), kAmber, std::clamp(d, 0.0, 1.0));
            });
    return c;
}

// A track picture: the same slot on a strip of plate, 300 x 20.
Canvas Track(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const Mask strip = FillPolygon(w, h, RoundRectContour(0, 0, w, h, 6));
    c.Paint(strip,
            [&](int x, int y)
            {
                return Grained(
                    Mix(Lighter(kBrass, 0.1), Darker(kBrass, 0.3), Shade(x, y, 0, 0, w, h)), x, y,
                    31, 0.04);
            });
    Slot(c, 0, h / 2 - 4, w);
    return c;
}

// A thumb: a brass slide with a ribbed grip and an amber jewel; each of the
// five a touch warmer or cooler.
Canvas Thumb(const ArtEntry& e, int which)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const Mask body = FillPolygon(w, h, RoundRectContour(2, 1, w - 5, h - 4, 5));
    SoftShadow(c, body, 2, 2, 140);
    c.Paint(body,
            [&](int x, int y) {
                return Grained(Mix(kBrassLight, kBrassDark, Shade(x, y, 2, 1, w - 5, h - 4)), x, y,
                               41, 0.03);
            });
    for (int i = 0; i < 3; ++i)
    {
        const double rx = 6 + i * 5.0;
        const Mask rib = FillPolygon(w, h, RectContour(rx, 4, 1.6, 6));
        c.Paint(Shifted(rib, 1, 0), WithAlpha(kBrassLight, 140));
        c.Paint(rib, WithAlpha(kBronze, 200));
    }
    const Rgba jewel = Mix(kAmber, which % 2 ? Hex(0xFF8A2A) : Hex(0xFFD060), 0.2 * (which % 3));
    const double jx = w / 2.0 - 0.5, jy = h - 10.0;
    const Mask stone = FillPolygon(w, h, EllipseContour(jx, jy, 5, 5));
    c.Paint(Dilated(stone, 1), WithAlpha(kBronze, 220));
    c.Paint(stone,
            [&](int x, int y)
            {
                const double d = std::hypot(x - (jx - 1.5), y - (jy - 1.5)) / 6.0;
                return Mix(kAmberGlow, Darker(jewel, 0.35), std::clamp(d, 0.0, 1.0));
            });
    return c;
}

// The lamp panel as it hangs on the Workshop wall: a small brass box with
// the lamp's lens and five short slots, each with its notch, the knobs
// resting at the slots' left ends as the panel starts.
Canvas LampPanel(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const Mask box = FillPolygon(w, h, RoundRectContour(4, 4, w - 12, h - 12, 9));
    SoftShadow(c, box, 4, 4, 150);
    c.Paint(box,
            [&](int x, int y)
            {
                return Grained(Grained(Mix(Lighter(kBrass, 0.1), Darker(kBrass, 0.55),
                                           Shade(x, y, 0, 0, w, h)),
                                       0, y, 5, 0.05),
                               x, y, 13, 0.04);
            });
    const Mask inner = FillPolygon(w, h, RoundRectContour(8, 8, w - 20, h - 20, 6));
    c.Paint(Minus(box, inner),
            [&](int x, int y) {
                return WithAlpha(Mix(kBrassLight, kBrassDark, Shade(x, y, 4, 4, w - 12, h - 12)),
                                 160);
            });
    for (auto [rx, ry] : {std::pair{14.0, 14.0},
                          {double(w) - 20, 14.0},
                          {14.0, double(h) - 20},
                          {double(w) - 20, double(h) - 20}})
        Rivet(c, rx, ry, 3);
    // The lens, dull until the panel is tuned.
    const double lx = 38, ly = h / 2.0 - 2, lr = 20;
    const Mask bezel = FillPolygon(w, h, EllipseContour(lx, ly, lr + 5, lr + 5));
    SoftShadow(c, bezel, 2, 3, 120);
    c.Paint(bezel,
            [&](int x, int y)
            {
                return Mix(kBrassLight, kBronze,
                           Shade(x, y, int(lx - lr), int(ly - lr), int(2 * lr), int(2 * lr)));
            });
    c.Paint(FillPolygon(w, h, EllipseContour(lx, ly, lr, lr)),
            [&](int x, int y)
            {
                const double d = std::hypot(x - lx, y - ly + 3) / lr;
                return Grained(
                    Mix(Darker(kAmber, 0.2), Darker(kAmberDeep, 0.45), std::clamp(d, 0.0, 1.0)), x,
                    y, 17, 0.03);
            });
    c.Paint(FillPolygon(w, h, EllipseContour(lx - 7, ly - 8, 6, 3)), WithAlpha(Hex(0xFFFFFF), 90));
    // Five slots with their knobs.
    for (int k = 0; k < 5; ++k)
    {
        const int sy = 24 + k * 14;
        const Mask slot = FillPolygon(w, h, RoundRectContour(72, sy - 2, 68, 4, 2));
        c.Paint(Shifted(slot, 0, 1), WithAlpha(kBrassLight, 140));
        c.Paint(slot, Hex(0x1A1006));
        const double nx = 78 + 56 * kMarks[k] / 100.0;
        c.Paint(FillPolygon(w, h, RectContour(nx - 0.75, sy - 4, 1.5, 8)), kAmberGlow);
        const double kx = 78;
        const Mask knob = FillPolygon(w, h, RoundRectContour(kx - 4, sy - 5, 8, 10, 2));
        SoftShadow(c, knob, 1, 1, 120);
        c.Paint(knob, [&](int x, int y)
                { return Mix(kBrassLight, kBrassDark, Shade(x, y, int(kx - 4), sy - 5, 8, 10)); });
    }
    return c;
}

// The focused beam on the Workshop wall: a warm pool of lamplight with the
// winding order thrown into it, brighter where the lens gathers it.
Canvas WallMarks(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const double cx = w / 2.0, cy = h / 2.0;
    const Mask pool = FillPolygon(w, h, EllipseContour(cx, cy, cx - 1, cy - 1));
    c.Paint(pool,
            [&](int x, int y)
            {
                const double d = std::hypot((x - cx) / (cx - 1), (y - cy) / (cy - 1));
                const double fall = std::clamp(1.0 - d, 0.0, 1.0);
                const int a = static_cast<int>(170 * std::pow(fall, 1.4) + 8 * Grain(x, y, 29));
                return WithAlpha(Mix(kAmberGlow, kAmber, std::clamp(d, 0.0, 1.0)),
                                 std::clamp(a, 0, 255));
            });
    // The digits: a soft halo, then the light itself.
    Label(c, "3 0 1 2", h * 0.62, WithAlpha(kAmber, 0), WithAlpha(kAmber, 70), int(cx), int(cy), 4);
    Label(c, "3 0 1 2", h * 0.62, WithAlpha(kAmberGlow, 235), WithAlpha(Hex(0xFFF4D8), 120),
          int(cx), int(cy), 1);
    return c;
}

ArtEntry SceneEntry(const std::string& name, const std::string& file, int w, int h,
                    std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage0", "MV_IMG_S0_" + name, "images/s0/" + file, w, h, 1, 1,
                   std::move(paint));
}

ArtEntry PanelEntry(const std::string& id, int w, int h,
                    std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage0", id, "images/puzzles/" + id, w, h, 1, 1, std::move(paint));
}

} // namespace

std::vector<ArtEntry> SliderPanelArt()
{
    std::vector<ArtEntry> art = {PanelEntry("sc11_panel_bg", kPanelW, kPanelH, PanelBg)};
    for (int i = 1; i <= 5; ++i)
        art.push_back(
            PanelEntry("sc11_panel_slider" + std::to_string(i), kSliderW, kTrackH, Track));
    for (int i = 1; i <= 5; ++i)
        art.push_back(PanelEntry("sc11_panel_thumb" + std::to_string(i), kThumbW, kThumbH,
                                 [i](const ArtEntry& e) { return Thumb(e, i); }));
    art.push_back(PanelEntry("sc11_panel_telltale", kTelltale, kTelltale, Telltale));
    // The Workshop's lamp panel and the marks its beam throws.
    art.push_back(SceneEntry("LAMP_PANEL", "lamp_panel", 160, 110, LampPanel));
    art.push_back(SceneEntry("WALL_MARKS", "wall_marks", 220, 60, WallMarks));
    return art;
}

} // namespace content
