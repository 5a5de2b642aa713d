// The rune sequence's pictures (the Observatory telescope): the night-sky
// panel behind the slots, the brass and violet frame drawn over them with a
// window per slot, and the sheet of six star runes, each a constellation
// drawn as a rune on a dark stone tile. Lit from the top left: gradients on
// every face, soft shadows below and right, and a seeded grain so the large
// fields are not flat. Beside them, the chart on the Observatory wall that
// shows the four runes the sequence wants, in order. The same calls give
// the same bytes.
//
// The windows stand where a record of four 72 x 90 runes puts its slots:
// x = 49 + gap + k (72 + gap) with gap = (466 - 4 x 72) / 5, y = 109.

#include "art.h"
#include "art_grain.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace content
{

namespace
{

const Rgba kNight = Hex(0x0A0F2E);
const Rgba kNightBlue = Hex(0x18245A);
const Rgba kViolet = Hex(0x3A2266);
const Rgba kDeepViolet = Hex(0x1C1236);
const Rgba kBrass = Hex(0xC79C4E);
const Rgba kBrassLight = Hex(0xF2D894);
const Rgba kBrassDark = Hex(0x5E421A);
const Rgba kStone = Hex(0x232A4E);
const Rgba kStoneDark = Hex(0x10142C);
const Rgba kGlow = Hex(0xB9A6FF);
const Rgba kStar = Hex(0xF2EEFF);

constexpr int kPanelW = 564, kPanelH = 300;
constexpr int kRuneW = 72, kRuneH = 90;
constexpr int kSlots = 4;
constexpr int kBandX = 49, kBandW = 466, kSlotY = 109;

void SoftShadow(Canvas& c, const Mask& shape, int offset, int blur, int alpha)
{
    const int step = std::max(1, blur / 3);
    for (int r = blur; r >= 0; r -= step)
        c.Paint(Shifted(Dilated(shape, r), offset, offset),
                WithAlpha(Hex(0x000000), alpha / (blur / step + 1)));
}

// The slots' windows, in panel coordinates.
std::vector<int> WindowXs()
{
    const double gap = double(kBandW - kSlots * kRuneW) / (kSlots + 1);
    std::vector<int> xs;
    double x = kBandX + gap;
    for (int i = 0; i < kSlots; ++i, x += kRuneW + gap)
        xs.push_back(int(x));
    return xs;
}

void Stars(Canvas& c, int count, uint32_t seed, int alphaFrom)
{
    const int w = c.Width(), h = c.Height();
    for (int i = 0; i < count; ++i)
    {
        const double x = (Grain(i, 1, seed) + 1) / 2 * (w - 1);
        const double y = (Grain(i, 2, seed) + 1) / 2 * (h - 1);
        const double r = 0.5 + (Grain(i, 3, seed) + 1) * 0.6;
        c.Paint(FillPolygon(w, h, EllipseContour(x, y, r * 2.5, r * 2.5)), WithAlpha(kGlow, 18));
        c.Paint(FillPolygon(w, h, EllipseContour(x, y, r, r)),
                WithAlpha(kStar, alphaFrom + int((Grain(i, 4, seed) + 1) * 50)));
    }
}

// The night sky behind the slots: blue into violet, a faint milky band,
// stars, and a dark well behind each slot for the runes to stand in.
Canvas SeqBackground(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    const uint32_t seed = HashName(e.mId);
    Canvas c(w, h);
    const Mask all = FillPolygon(w, h, RoundRectContour(0, 0, w, h, 18));
    c.Paint(all,
            [&](int x, int y)
            {
                const double t = double(y) / h * 0.6 + double(x) / w * 0.4;
                Rgba base = Mix(kNightBlue, kViolet, t);
                // The milky band, a soft diagonal.
                const double d = std::abs((x - w * 0.1) * 0.35 - (y - h * 0.15)) / (h * 0.35);
                base = Lighter(base, std::max(0.0, 0.18 * (1.0 - d)));
                return Grained(base, x, y, seed, 0.05);
            });
    Stars(c, 140, seed, 80);
    for (int x : WindowXs())
    {
        const Mask well =
            FillPolygon(w, h, RoundRectContour(x - 4, kSlotY - 4, kRuneW + 8, kRuneH + 8, 6));
        c.Paint(well, [&](int px, int py)
                { return Mix(kStoneDark, kNight, Shade(px, py, x, kSlotY, kRuneW, kRuneH)); });
    }
    return c;
}

// The frame over the slots: a brass rim around the panel, a violet band
// along the row of slots with a bevelled window per slot, and a crescent
// and stars as a crest; transparent elsewhere so the sky shows.
Canvas SeqOverlay(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    const uint32_t seed = HashName(e.mId);
    Canvas c(w, h);
    const Mask outer = FillPolygon(w, h, RoundRectContour(0, 0, w, h, 18));
    const Mask inner = FillPolygon(w, h, RoundRectContour(14, 14, w - 28, h - 28, 12));
    const Mask rim = Minus(outer, inner);
    c.Paint(rim,
            [&](int x, int y) {
                return Grained(Mix(kBrassLight, kBrassDark, Shade(x, y, 0, 0, w, h)), x, y, seed,
                               0.05);
            });
    // The rim's inner lip in shadow.
    c.Paint(Minus(inner, Shifted(inner, 3, 3)), WithAlpha(Hex(0x000000), 90));

    Mask windows(w, h);
    for (int x : WindowXs())
    {
        const Mask win = FillPolygon(w, h, RectContour(x, kSlotY, kRuneW, kRuneH));
        windows.Merge(win);
    }
    const int bandY = kSlotY - 22, bandH = kRuneH + 44;
    const Mask band =
        Minus(FillPolygon(w, h, RoundRectContour(24, bandY, w - 48, bandH, 10)), windows);
    SoftShadow(c, band, 4, 6, 110);
    c.Paint(band,
            [&](int x, int y)
            {
                return Grained(Mix(kViolet, kDeepViolet, Shade(x, y, 24, bandY, w - 48, bandH)), x,
                               y, seed + 1, 0.06);
            });
    // Bevels: light along each window's bottom and right (the lit face of
    // the recess), dark along its top and left, and a brass bead around it.
    for (int x : WindowXs())
    {
        const Mask bead = Minus(
            FillPolygon(w, h, RoundRectContour(x - 5, kSlotY - 5, kRuneW + 10, kRuneH + 10, 5)),
            FillPolygon(w, h, RectContour(x - 1, kSlotY - 1, kRuneW + 2, kRuneH + 2)));
        c.Paint(bead,
                [&](int px, int py)
                {
                    return Mix(kBrassLight, kBrassDark,
                               Shade(px, py, x - 5, kSlotY - 5, kRuneW + 10, kRuneH + 10));
                });
        c.Paint(FillPolygon(w, h, RectContour(x, kSlotY, kRuneW, 5)),
                WithAlpha(Hex(0x000000), 120));
        c.Paint(FillPolygon(w, h, RectContour(x, kSlotY, 4, kRuneH)), WithAlpha(Hex(0x000000), 90));
    }
    // The crest: a crescent moon between two stars over the band.
    const double mx = w / 2.0, my = 46;
    const Mask moon = Minus(FillPolygon(w, h, EllipseContour(mx, my, 20, 20)),
                            FillPolygon(w, h, EllipseContour(mx + 9, my - 5, 17, 17)));
    SoftShadow(c, moon, 2, 3, 120);
    c.Paint(moon, [&](int x, int y)
            { return Mix(kBrassLight, kBrass, Shade(x, y, int(mx) - 20, int(my) - 20, 40, 40)); });
    for (int side : {-1, 1})
    {
        const Mask star = FillPolygon(w, h, StarContour(mx + side * 70, my + 4, 11, 4.5, 4, 0));
        SoftShadow(c, star, 2, 2, 110);
        c.Paint(star, kBrassLight);
    }
    return c;
}

// The six constellations as runes: star points in a 72 x 90 cel, joined in
// order (-1 breaks the line).
const std::vector<std::vector<int>> kRuneShapes = {
    // x, y pairs
    {20, 18, 36, 34, 52, 18, -1, 36, 34, 36, 72},             // the Crown's fork
    {18, 22, 54, 22, 36, 46, 18, 70, 54, 70},                 // the Hourglass
    {22, 16, 22, 74, -1, 22, 30, 50, 20, -1, 22, 52, 52, 72}, // the Lantern-bearer
    {36, 14, 56, 44, 36, 76, 16, 44, 36, 14},                 // the Lodestone
    {16, 62, 30, 24, 44, 54, 58, 18},                         // the Serpent
    {36, 14, 36, 76, -1, 14, 40, 58, 40, -1, 20, 64, 52, 64}, // the Wayglass
};

// One rune of the sheet: cel `cel` of the sheet `sheetId` on its stone tile.
Canvas RuneTile(const std::string& sheetId, int cel, int cw, int ch)
{
    const uint32_t seed = HashName(sheetId) + uint32_t(cel) * 7919u;
    Canvas c(cw, ch);
    // The stone tile, lit from the top left.
    c.Paint(FillPolygon(cw, ch, RectContour(0, 0, cw, ch)),
            [&](int x, int y)
            {
                return Grained(Mix(Lighter(kStone, 0.15), kStoneDark, Shade(x, y, 0, 0, cw, ch)), x,
                               y, seed, 0.07);
            });
    Stars(c, 10, seed, 30);
    const std::vector<int>& pts = kRuneShapes[size_t(cel) % kRuneShapes.size()];
    Mask lines(cw, ch), dots(cw, ch);
    bool pen = false;
    double px = 0, py = 0;
    for (size_t i = 0; i < pts.size();)
    {
        if (pts[i] < 0)
        {
            pen = false;
            ++i;
            continue;
        }
        const double x = pts[i], y = pts[i + 1];
        i += 2;
        const Mask dot = FillPolygon(cw, ch, EllipseContour(x, y, 4.2, 4.2));
        dots.Merge(dot);
        if (pen)
        {
            const Mask seg = FillPolygon(cw, ch, SegmentContour(px, py, x, y, 3.0));
            lines.Merge(seg);
        }
        pen = true;
        px = x;
        py = y;
    }
    const Mask rune = Union(lines, dots);
    // Carved: a dark groove offset down-right, the glow around, the light
    // line on top and bright stars at its joints.
    c.Paint(Shifted(rune, 2, 2), WithAlpha(Hex(0x000000), 140));
    c.Paint(Dilated(rune, 4), WithAlpha(kGlow, 40));
    c.Paint(Dilated(rune, 2), WithAlpha(kGlow, 70));
    c.Paint(rune, [&](int x, int y) { return Mix(kStar, kGlow, Shade(x, y, 0, 0, cw, ch)); });
    for (size_t i = 0; i + 1 < pts.size();)
    {
        if (pts[i] < 0)
        {
            ++i;
            continue;
        }
        c.Paint(FillPolygon(cw, ch, StarContour(pts[i], pts[i + 1], 6.5, 2.0, 4, 0)), kStar);
        i += 2;
    }
    return c;
}

Canvas StarRunes(const ArtEntry& e)
{
    const int cw = e.mCelWidth, ch = e.mCelHeight;
    Canvas all(cw * e.mCols, ch * e.mRows);
    for (int cel = 0; cel < e.mCols * e.mRows; ++cel)
        all.Put(RuneTile(e.mId, cel, cw, ch), (cel % e.mCols) * cw, (cel / e.mCols) * ch);
    return all;
}

// Half the size, each pixel the average of four (the tiles are opaque).
Canvas Halved(const Canvas& src)
{
    Canvas out(src.Width() / 2, src.Height() / 2);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x)
        {
            int r = 0, g = 0, b = 0, a = 0;
            for (int k = 0; k < 4; ++k)
            {
                const Rgba p = FromArgb(src.Get(2 * x + k % 2, 2 * y + k / 2));
                r += p.r;
                g += p.g;
                b += p.b;
                a += p.a;
            }
            out.Set(x, y, ToArgb(Rgba{r / 4, g / 4, b / 4, a / 4}));
        }
    return out;
}

// The order the telescope's sequence wants (data/puzzles/sequences.xml,
// record 0's Solution): the chart on the Observatory wall shows these runes
// left to right, numbered, so the answer is found in the room.
const int kRisingOrder[kSlots] = {2, 0, 3, 1};

// Ysolde's chart of the rising stars, pinned to the Observatory wall: old
// parchment with a night wash, the four star figures on their tiles as the
// telescope shows them, each numbered, and an arrow from the first to rise
// to the last.
Canvas SkyChart(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    const uint32_t seed = HashName(e.mId);
    Canvas c(w, h);
    const Rgba parchment = Hex(0xD9C39A), ink = Hex(0x2A2140);
    const Mask sheet = FillPolygon(w, h, RoundRectContour(4, 4, w - 8, h - 8, 4));
    SoftShadow(c, sheet, 3, 4, 120);
    c.Paint(sheet,
            [&](int x, int y)
            {
                const Rgba p =
                    Mix(Lighter(parchment, 0.08), Darker(parchment, 0.25), Shade(x, y, 0, 0, w, h));
                return Grained(p, x, y, seed, 0.06);
            });
    // Pins at the two top corners.
    for (int px : {14, w - 14})
        c.Paint(FillPolygon(w, h, EllipseContour(px, 13, 4, 4)), kBrass);
    Label(c, "THE RISING STARS", 15, ink, WithAlpha(parchment, 0), w / 2, 24, 0);
    constexpr int kTileW = kRuneW / 2, kTileH = kRuneH / 2;
    const int gap = (w - 16 - kSlots * kTileW) / (kSlots + 1);
    for (int k = 0; k < kSlots; ++k)
    {
        const int x = 8 + gap + k * (kTileW + gap), y = 40;
        c.Fill(x - 2, y - 2, kTileW + 4, kTileH + 4, WithAlpha(ink, 200));
        c.Put(Halved(RuneTile("MV_IMG_S0_STAR_RUNES", kRisingOrder[k], kRuneW, kRuneH)), x, y);
        Label(c, std::to_string(k + 1), 20, ink, WithAlpha(parchment, 0), x + kTileW / 2,
              y + kTileH + 16, 0);
    }
    // The arrow under the row: first on the left, last on the right.
    const int ay = h - 22;
    c.Paint(FillPolygon(w, h, SegmentContour(24, ay, w - 34, ay, 2.4)), ink);
    c.Paint(FillPolygon(w, h, ArrowContour(w - 28, ay, 16, 14, 0)), ink);
    return c;
}

ArtEntry RuneEntry(const std::string& id, const std::string& file, int w, int h, int cols,
                   std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage0", id, "images/puzzles/" + file, w, h, 1, cols, std::move(paint));
}

} // namespace

std::vector<ArtEntry> RunesArt()
{
    return {
        RuneEntry("sc03_seq_widget", "sc03_seq_widget", kPanelW, kPanelH, 1, SeqOverlay),
        RuneEntry("sc03_seq_widget_bg", "sc03_seq_widget_bg", kPanelW, kPanelH, 1, SeqBackground),
        RuneEntry("MV_IMG_S0_STAR_RUNES", "star_runes", kRuneW, kRuneH, 6, StarRunes),
        MakeArt("Stage0", "MV_IMG_S0_SKY_CHART", "images/s0/sky_chart", 200, 180, 1, 1, SkyChart),
    };
}

} // namespace content
