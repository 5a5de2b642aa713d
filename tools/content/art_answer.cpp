// The typed answer's panel: a bronze-framed slate tablet hung in the Hall,
// its face a dark slate with a soft grain where the question is written, and
// a sunken well under the place of the edit box. The light comes from the
// top left; the bronze carries a seeded patina, the slate a faint grain.
//
// The places are the panel's own: the question area runs from (23, 30),
// 220 wide, to y 172 where the OK button stands; the edit box lies 10 pixels
// above the button.

#include "art.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

constexpr int kPanelW = 266;
constexpr int kPanelH = 200;

const Rgba kBronze = Hex(0x8A5A2B);
const Rgba kBronzeLight = Hex(0xE0B070);
const Rgba kPatina = Hex(0x3E6A5A);
const Rgba kSlateFace = Hex(0x263038);
const Rgba kShadow = Hex(0x100A06);

double Noise(int x, int y, uint32_t seed)
{
    uint32_t h = seed ^ (uint32_t(x) * 0x9E3779B1u) ^ (uint32_t(y) * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return double(h & 0xFFFF) / 32767.5 - 1.0;
}

Rgba Shade(Rgba c, double n)
{
    return n >= 0 ? Lighter(c, n) : Darker(c, -n);
}

// Brighter towards the top left of the box, darker towards its bottom right.
Rgba LitAt(Rgba base, int x, int y, int w, int h, double light)
{
    const double t = (double(x) / w + double(y) / h) / 2;
    return t < 0.5 ? Lighter(base, light * (0.5 - t) * 2) : Darker(base, light * (t - 0.5) * 2);
}

Canvas Tablet(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = kPanelW, h = kPanelH;
    Canvas c(w, h);
    // The bronze frame, its patina gathering in blotches.
    const Mask frame = FillPolygon(w, h, RoundRectContour(1, 1, w - 4, h - 4, 14));
    for (int r = 3; r >= 1; --r)
        c.Paint(Shifted(Dilated(frame, r), 2, 3), WithAlpha(kShadow, 50));
    c.Paint(frame,
            [&](int x, int y)
            {
                const double blot = 0.5 + 0.5 * Noise(x / 9, y / 9, seed + 1);
                const Rgba metal = Mix(kBronze, kPatina, 0.35 * blot * blot);
                return Shade(LitAt(metal, x, y, w, h, 0.45), Noise(x, y, seed) * 0.05);
            });
    // A bright bevel along the frame's top and left edges.
    const Mask inner = FillPolygon(w, h, RoundRectContour(4, 4, w - 10, h - 10, 11));
    c.Paint(Minus(frame, Shifted(frame, 2, 2)), WithAlpha(kBronzeLight, 120));
    // The slate face, sunk into the frame behind a dark lip.
    c.Paint(inner, kShadow);
    const Mask face = FillPolygon(w, h, RoundRectContour(10, 10, w - 22, h - 22, 8));
    c.Paint(face,
            [&](int x, int y)
            {
                const double streak = Noise(x / 17, y / 3, seed + 2) * 0.04;
                return Shade(LitAt(kSlateFace, x, y, w, h, 0.35),
                             Noise(x, y, seed + 3) * 0.04 + streak);
            });
    // The well the edit box sits in, lit from below its lower lip.
    const Mask well = FillPolygon(w, h, RoundRectContour(24, 90, 218, 32, 5));
    c.Paint(Shifted(well, -1, -1), WithAlpha(kShadow, 170));
    c.Paint(well, [&](int x, int y) { return LitAt(Hex(0x161C22), x - 24, y - 90, 218, 32, 0.3); });
    c.Paint(Minus(Shifted(well, 1, 1), well), WithAlpha(kBronzeLight, 60));
    // The light's sheen over the face's upper left.
    c.Paint(face,
            [&](int x, int y)
            {
                const double d = std::hypot(x - 50.0, y - 30.0) / 220.0;
                return WithAlpha(Hex(0xFFF2D8), int(std::max(0.0, 1 - d) * 22));
            });
    // Four bronze studs in the frame's corners.
    for (const auto& at : {std::pair<int, int>{6, 6}, {w - 11, 6}, {6, h - 11}, {w - 11, h - 11}})
    {
        const double cx = at.first + 0.5, cy = at.second + 0.5;
        const Mask stud = FillPolygon(w, h, EllipseContour(cx, cy, 3.5, 3.5));
        c.Paint(Shifted(stud, 1, 1), WithAlpha(kShadow, 120));
        c.Paint(stud, kBronzeLight);
        c.Paint(FillPolygon(w, h, EllipseContour(cx - 1, cy - 1, 1.2, 1.2)),
                WithAlpha(Hex(0xFFFFFF), 140));
    }
    return c;
}

} // namespace

std::vector<ArtEntry> AnswerArt()
{
    ArtEntry e;
    e.mGroup = "Interface";
    e.mId = "MV_IMG_INTF_MV_DIALOG_BOX";
    e.mPath = "images/intf/mv_dialog_box";
    e.mCelWidth = kPanelW;
    e.mCelHeight = kPanelH;
    e.mPaint = Tablet;
    return {e};
}

} // namespace content
