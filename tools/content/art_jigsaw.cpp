// The jigsaw's pictures (the Observatory's map table): a star chart of the
// sky over Morvessa inked in night blue and violet on old parchment, torn
// along its edges, lit by a lamp at the upper left. The chart is 560 x 400,
// cut 7 x 5 into pieces of 80 (the piece sheet is the chart itself, each
// piece's edge darkened a little so it reads as a piece in the hand); the
// guide is a dimmer copy in the same colours that shows under the board;
// the finished picture is the chart whole. The panel (720 x 500) is the
// table's frame: the board's felt at (39, 51) and the tray of five wells at
// (613, 50).

#include "art.h"
#include "art_grain.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

constexpr int kChartW = 560, kChartH = 400;
constexpr int kPanelW = 720, kPanelH = 500;
constexpr double kLampX = -80, kLampY = -60;

const Rgba kParchment = Hex(0xD9C39A);
const Rgba kNight = Hex(0x1B2350);
const Rgba kViolet = Hex(0x5A3A7A);
const Rgba kStarInk = Hex(0xF4E9C8);

// Light falling from the lamp: 1 near it, about 0.55 at the far corner.
double Lamp(double x, double y)
{
    return 1.0 - std::min(0.45, std::hypot(x - kLampX, y - kLampY) / 1500.0);
}

// The parchment's torn outline: ragged edges a few pixels inside the
// picture, with a bite out of the lower right corner.
Contour TornEdge()
{
    Contour c;
    auto rag = [](int i, uint32_t seed) { return 4 + (Grain(i, 0, seed) + 1) * 3.5; };
    for (int x = 0; x <= kChartW; x += 8)
        c.push_back({double(x), rag(x, 1)});
    for (int y = 0; y <= kChartH; y += 8)
        c.push_back({kChartW - rag(y, 2), double(y)});
    for (int x = kChartW; x >= 0; x -= 8)
    {
        double y = kChartH - rag(x, 3);
        if (x > 470)
            y -= (x - 470) * 0.35; // the torn corner
        c.push_back({double(x), y});
    }
    for (int y = kChartH; y >= 0; y -= 8)
        c.push_back({rag(y, 4), double(y)});
    return c;
}

struct Star
{
    double x, y, size;
};

// The constellations: the Lantern (a tall kite), the Tide (a long wave) and
// the Crown of Morvessa (a ring).
const std::vector<std::vector<Star>> kFigures = {
    {{96, 70, 3.2}, {140, 42, 2.4}, {176, 88, 2.8}, {150, 150, 3.6}, {110, 132, 2.2}},
    {{230, 210, 2.6},
     {276, 186, 2.2},
     {320, 204, 3.0},
     {366, 178, 2.4},
     {410, 196, 2.8},
     {452, 170, 3.4}},
    {{400, 70, 2.4},
     {430, 52, 2.2},
     {464, 58, 2.8},
     {480, 88, 2.2},
     {456, 116, 2.6},
     {420, 112, 2.2}},
};

Canvas Chart(bool faded)
{
    Canvas c(kChartW, kChartH);
    const Mask sheet = FillPolygon(kChartW, kChartH, TornEdge());
    // The parchment, stained and lit by the lamp, with the sky washed over
    // it in night blue deepening to violet at the top.
    c.Paint(sheet,
            [&](int x, int y)
            {
                Rgba p = Shade(kParchment, Grain(x / 4, y / 4, 21) * 0.06 + Grain(x, y, 22) * 0.03);
                const double stain = std::sin(x * 0.013 + y * 0.021) * std::cos(y * 0.017);
                p = Darker(p, std::max(0.0, stain) * 0.12);
                const double skyT = double(y) / 300.0;
                Rgba sky = Mix(kViolet, kNight, std::min(1.0, skyT));
                p = Mix(p, sky, y < 300 ? 0.78 - 0.2 * skyT : 0.0);
                return Shade(p, (Lamp(x, y) - 0.78) * 0.8);
            });
    // The horizon: the hills and towers of Morvessa in ink, the sea beyond.
    const Contour land = {{0, 300},   {60, 288},  {110, 296}, {150, 270}, {170, 270},
                          {172, 250}, {182, 250}, {184, 270}, {240, 284}, {300, 276},
                          {340, 292}, {390, 286}, {400, 262}, {408, 262}, {410, 284},
                          {470, 296}, {560, 290}, {560, 330}, {0, 330}};
    c.Paint(Intersect(sheet, FillPolygon(kChartW, kChartH, land)),
            [&](int x, int y) { return Shade(Hex(0x24203A), Grain(x / 2, y / 2, 23) * 0.08); });
    // The sea: ruled ink lines below the land.
    for (int y = 336; y < kChartH - 10; y += 9)
        c.Paint(
            Intersect(sheet, FillPolygon(kChartW, kChartH, SegmentContour(20, y, 540, y + 2, 1.4))),
            WithAlpha(kNight, 150));
    // The chart's rings: a great circle and the ecliptic, in violet ink.
    for (double r : {150.0, 151.5})
        for (int a = 0; a < 360; a += 2)
        {
            const double t0 = a * M_PI / 180, t1 = (a + 2) * M_PI / 180;
            c.Paint(
                Intersect(sheet, FillPolygon(kChartW, kChartH,
                                             SegmentContour(280 + r * std::cos(t0),
                                                            150 + r * 0.7 * std::sin(t0),
                                                            280 + r * std::cos(t1),
                                                            150 + r * 0.7 * std::sin(t1), 1.0))),
                WithAlpha(Hex(0xB89AD8), 110));
        }
    // Faint background stars.
    for (int i = 0; i < 180; ++i)
    {
        const int sx = 10 + int((Grain(i, 1, 31) + 1) * 0.5 * (kChartW - 20));
        const int sy = 10 + int((Grain(i, 2, 31) + 1) * 0.5 * 260);
        c.Blend(sx, sy, WithAlpha(kStarInk, 90 + int((Grain(i, 3, 31) + 1) * 60)));
    }
    // The figures: joined by dashed ink, each star a glow and a bright core.
    for (const std::vector<Star>& figure : kFigures)
    {
        for (size_t k = 0; k + 1 < figure.size() + (figure.size() > 5 ? 0 : 1); ++k)
        {
            const Star& a = figure[k];
            const Star& b = figure[(k + 1) % figure.size()];
            for (int d = 0; d < 10; d += 2)
            {
                const double t0 = d / 10.0, t1 = (d + 1) / 10.0;
                c.Paint(FillPolygon(kChartW, kChartH,
                                    SegmentContour(a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0,
                                                   a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1,
                                                   1.2)),
                        WithAlpha(Hex(0xC8B6E8), 150));
            }
        }
        for (const Star& s : figure)
        {
            const double glow = s.size * 5;
            c.Paint(FillPolygon(kChartW, kChartH, EllipseContour(s.x, s.y, glow, glow)),
                    [&](int x, int y)
                    {
                        const double d = std::hypot(x - s.x, y - s.y) / glow;
                        return WithAlpha(Hex(0xFFE6A8),
                                         int(std::pow(std::max(0.0, 1 - d), 2) * 150));
                    });
            c.Paint(FillPolygon(kChartW, kChartH,
                                Contour{{s.x, s.y - s.size * 2.2},
                                        {s.x + s.size * 0.6, s.y},
                                        {s.x, s.y + s.size * 2.2},
                                        {s.x - s.size * 0.6, s.y}}),
                    kStarInk);
            c.Paint(FillPolygon(kChartW, kChartH,
                                Contour{{s.x - s.size * 2.2, s.y},
                                        {s.x, s.y - s.size * 0.6},
                                        {s.x + s.size * 2.2, s.y},
                                        {s.x, s.y + s.size * 0.6}}),
                    kStarInk);
        }
    }
    // A crescent moon over the sea, lit from the lamp's side.
    c.Paint(Minus(FillPolygon(kChartW, kChartH, EllipseContour(520, 60, 22, 22)),
                  FillPolygon(kChartW, kChartH, EllipseContour(530, 54, 20, 20))),
            Hex(0xF0DDA8));
    // The torn edge browned and curling: darker towards the rag.
    const Mask inner = Minus(
        sheet,
        Dilated(Minus(FillPolygon(kChartW, kChartH, RectContour(0, 0, kChartW, kChartH)), sheet),
                6));
    c.Paint(Minus(sheet, inner), WithAlpha(Hex(0x6A4A2A), 120));
    if (faded)
    {
        // The guide: the chart in its own colours, only dimmer, so that a
        // piece in the hand can be matched to the place it shows (the panel
        // draws it at half alpha over the felt besides).
        for (int y = 0; y < kChartH; ++y)
            for (int x = 0; x < kChartW; ++x)
            {
                const Rgba p = FromArgb(c.Get(x, y));
                Rgba q = Darker(p, 0.2);
                q.a = p.a;
                c.Set(x, y, ToArgb(q));
            }
    }
    return c;
}

// The sheet: the chart with each 80-pixel piece's rim shaded, lit on its
// upper left and dark on its lower right.
Canvas Pieces(const ArtEntry&)
{
    Canvas c = Chart(false);
    for (int y = 0; y < kChartH; ++y)
        for (int x = 0; x < kChartW; ++x)
        {
            const int px = x % 80, py = y % 80;
            double edge = 0;
            if (px < 2 || py < 2)
                edge = 0.18;
            else if (px > 77 || py > 77)
                edge = -0.3;
            if (edge == 0)
                continue;
            Rgba p = FromArgb(c.Get(x, y));
            if (p.a == 0)
                continue;
            const int a = p.a;
            p = Shade(p, edge);
            p.a = a;
            c.Set(x, y, ToArgb(p));
        }
    return c;
}

// The map table: dark oak lit from the upper left, the board's felt sunk
// in, the tray of five wells on the right and brass corner plates.
Canvas Table(const ArtEntry&)
{
    const int w = kPanelW, h = kPanelH;
    Canvas c(w, h);
    const Mask body = FillPolygon(w, h, RoundRectContour(0, 0, w, h, 18));
    c.Paint(Shifted(body, 4, 6), WithAlpha(Hex(0x000000), 90));
    c.Paint(body,
            [&](int x, int y)
            {
                Rgba wood = Mix(Hex(0x4A3222), Hex(0x22160E), double(y) / h);
                const double vein = std::sin(y * 0.09 + std::sin(x * 0.02) * 3.0);
                wood = Shade(wood, vein * 0.06 + Grain(x / 2, y, 41) * 0.05);
                return Shade(wood, (Lamp(x, y) - 0.75) * 0.6);
            });
    // A bevelled rim: light on the upper left edges, shadow lower right.
    c.Paint(Minus(body, FillPolygon(w, h, RoundRectContour(6, 6, w - 12, h - 12, 14))),
            [&](int x, int y)
            { return WithAlpha(x + y < w / 2 ? Hex(0xB08A5A) : Hex(0x0E0804), 110); });
    auto well = [&](int x, int y, int ww, int hh, Rgba felt)
    {
        // Shadow thrown into the well from its upper left rim.
        c.Paint(FillPolygon(w, h, RoundRectContour(x - 3, y - 3, ww + 6, hh + 6, 6)),
                Hex(0x120A06));
        c.Paint(FillPolygon(w, h, RectContour(x, y, ww, hh)),
                [&](int px, int py)
                {
                    Rgba f = Shade(felt, Grain(px, py, 43) * 0.05);
                    const double shade = std::min(1.0, std::min(px - x, py - y) / 10.0);
                    return Darker(f, 0.45 * (1 - shade));
                });
    };
    well(39, 51, kChartW, kChartH, Hex(0x23264A));
    well(613, 50, 75, 402, Hex(0x2E2244));
    for (int k = 0; k < 5; ++k)
    {
        const int sy = 50 + 48 * k + 27 * (k + 1);
        c.Paint(FillPolygon(w, h, EllipseContour(613 + 37.5, sy + 24, 30, 30)),
                [&](int x, int y)
                {
                    const double d = std::hypot(x - 650.5, y - (sy + 24.0)) / 30.0;
                    return WithAlpha(Hex(0xB89AD8), int((1 - d) * 40));
                });
    }
    for (int corner = 0; corner < 4; ++corner)
    {
        const double x0 = corner % 2 ? w : 0, y0 = corner / 2 ? h : 0;
        const double dx = corner % 2 ? -34 : 34, dy = corner / 2 ? -34 : 34;
        c.Paint(Intersect(body, FillPolygon(w, h, Contour{{x0, y0}, {x0 + dx, y0}, {x0, y0 + dy}})),
                [&](int x, int y)
                { return Shade(Hex(0xC9963A), 0.25 - 0.5 * double(x + y) / (w + h)); });
    }
    return c;
}

ArtEntry Entry(const std::string& id, const std::string& file, int w, int h,
               std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage0", id, "images/puzzles/" + file, w, h, 1, 1, std::move(paint));
}

} // namespace

std::vector<ArtEntry> JigsawArt()
{
    return {Entry("MV_IMG_CMN_JIGSAW_BG", "jigsaw_table", kPanelW, kPanelH, Table),
            Entry("MV_IMG_CMN_JIGSAW_PCS_0", "jigsaw_pieces_0", kChartW, kChartH, Pieces),
            Entry("MV_IMG_CMN_JIGSAW_IMG_0", "jigsaw_guide_0", kChartW, kChartH,
                  [](const ArtEntry&) { return Chart(true); }),
            Entry("MV_IMG_CMN_JIGSAW_IMG_ORIG_0", "jigsaw_chart_0", kChartW, kChartH,
                  [](const ArtEntry&) { return Chart(false); })};
}

} // namespace content
