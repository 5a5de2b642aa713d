// Brass Tobb's riddle panel (stage 0, the Hall), in the Hall's walnut and
// brass: a dark lacquered board inside a brass rim, with a small clock-face
// rosette in each corner. The panel may be drawn wider than it is, as a
// nine-slice box whose corners are a third of the picture each and whose
// edges and centre are tiled: so the shading runs only from top to bottom
// (a left-to-right gradient would show seams where the middle repeats),
// the rim is the same all along each side, and the rosettes stay inside the
// corner thirds. Light from the top; the wood carries a seeded grain.

#include "art.h"
#include "art_grain.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

const Rgba kWalnut = Hex(0x2E1C12);
const Rgba kWalnutDark = Hex(0x140B06);
const Rgba kBrass = Hex(0xB0873F);
const Rgba kBrassLight = Hex(0xF2D48E);
const Rgba kBrassDark = Hex(0x54391A);

constexpr int kPanelW = 540;
constexpr int kPanelH = 300;

Mask Shape(const Canvas& c, const Contour& contour)
{
    return FillPolygon(c.Width(), c.Height(), contour);
}

// The wood's streaks run along the board: they vary with y only (and a
// little with x in the period of the tiled middle, 180 pixels).
double WoodStreak(int x, int y, uint32_t seed)
{
    const double phase = std::sin((x % 180) * (2 * 3.14159265 / 180.0) + y * 0.7);
    return 0.05 * std::sin(y * 0.45 + 0.8 * phase) + Grain(x % 180, y, seed) * 0.04;
}

// A brass rosette like a tiny clock face: rim, dark dial, twelve ticks.
void Rosette(Canvas& c, double cx, double cy, uint32_t seed)
{
    const Mask rim = Shape(c, EllipseContour(cx, cy, 15, 15));
    c.Paint(Shifted(Dilated(rim, 2), 2, 3), WithAlpha(kWalnutDark, 90));
    c.Paint(rim, [&](int x, int y)
            {
                const double t = (y - (cy - 15)) / 30.0;
                return Grained(Mix(kBrassLight, kBrassDark, t), Grain(x, y, seed) * 0.05);
            });
    c.Paint(Shape(c, EllipseContour(cx, cy, 11, 11)),
            [&](int x, int y) { return Grained(Mix(kWalnutDark, kWalnut, (y - cy + 11) / 22.0), Grain(x, y, seed + 1) * 0.04); });
    for (int i = 0; i < 12; ++i)
    {
        const double a = i * 3.14159265 / 6;
        const double r0 = i % 3 == 0 ? 6 : 8;
        c.Paint(Shape(c, SegmentContour(cx + r0 * std::sin(a), cy - r0 * std::cos(a),
                                        cx + 10 * std::sin(a), cy - 10 * std::cos(a), 1.2)),
                WithAlpha(kBrassLight, 220));
    }
    c.Paint(Shape(c, SegmentContour(cx, cy, cx + 5, cy - 3, 1.5)), kBrass);
    c.Paint(Shape(c, EllipseContour(cx, cy, 1.8, 1.8)), kBrassLight);
}

Canvas RiddlePanel(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    Canvas c(kPanelW, kPanelH);
    // The rim: brass, lit from the top, straight along each side.
    const Mask outer = Shape(c, RectContour(0, 0, kPanelW, kPanelH));
    c.Paint(outer, [&](int x, int y)
            {
                const int edge = std::min({x, y, kPanelW - 1 - x, kPanelH - 1 - y});
                Rgba base = Mix(kBrassLight, kBrassDark, double(y) / kPanelH);
                // A rounded bevel: bright on the outer rows, darker inside.
                base = edge < 2 ? Darker(base, 0.35) : edge < 5 ? Lighter(base, 0.15) : Darker(base, 0.1 * (edge - 5));
                return Grained(base, Grain(x % 180, y, seed) * 0.05);
            });
    // The board inside the rim.
    const Mask board = Shape(c, RectContour(10, 10, kPanelW - 20, kPanelH - 20));
    c.Paint(board, [&](int x, int y)
            {
                const double t = double(y - 10) / (kPanelH - 20);
                Rgba base = Mix(Lighter(kWalnut, 0.12), kWalnutDark, t * 0.8);
                return Grained(base, WoodStreak(x, y, seed + 1));
            });
    // The rim's shadow on the board: the light is above.
    for (int i = 0; i < 6; ++i)
        c.Fill(10, 10 + i, kPanelW - 20, 1, WithAlpha(Hex(0x000000), 110 - i * 18));
    for (int i = 0; i < 3; ++i)
    {
        c.Fill(10 + i, 10, 1, kPanelH - 20, WithAlpha(Hex(0x000000), 60 - i * 18));
        c.Fill(kPanelW - 11 - i, 10, 1, kPanelH - 20, WithAlpha(Hex(0x000000), 60 - i * 18));
    }
    // A fine inlaid line inside the rim, straight along each side.
    c.Fill(20, 20, kPanelW - 40, 1, WithAlpha(kBrass, 150));
    c.Fill(20, kPanelH - 21, kPanelW - 40, 1, WithAlpha(kBrassDark, 170));
    c.Fill(20, 20, 1, kPanelH - 40, WithAlpha(kBrass, 150));
    c.Fill(kPanelW - 21, 20, 1, kPanelH - 40, WithAlpha(kBrassDark, 170));
    // The divider between question and answers, a little above the lines.
    c.Fill(40, 158, kPanelW - 80, 1, WithAlpha(kBrassDark, 200));
    c.Fill(40, 159, kPanelW - 80, 1, WithAlpha(kBrassLight, 60));
    // The rosettes, inside the corner thirds.
    for (const auto& [x, y] : {std::pair{32, 32}, std::pair{kPanelW - 33, 32},
                               std::pair{32, kPanelH - 33}, std::pair{kPanelW - 33, kPanelH - 33}})
        Rosette(c, x, y, seed + 2 + uint32_t(x + y));
    return c;
}

ArtEntry Entry(const std::string& id, const std::string& path, int w, int h, int cols,
               std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage0", id, path, w, h, 1, cols, std::move(paint));
}

} // namespace

std::vector<ArtEntry> RiddleArt()
{
    return {
        Entry("MV_IMG_CMN_RIDDLE_BG", "images/puzzles/riddle_bg", kPanelW, kPanelH, 1,
              RiddlePanel),
    };
}

} // namespace content
