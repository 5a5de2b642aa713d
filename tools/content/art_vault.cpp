// The vault dials' pictures (the Observatory's star vault): the two door
// panels, the knob's 40 turning cels, the 13 numbered pegs and the two push
// buttons. Night blue and violet steel under a brass rim, lit from the top
// left: soft shadows below and right, gradients on every face and a seeded
// grain so the large fields are not flat.
//
// The panels hold the dials' layouts: every place is a socket for a 48-pixel
// peg at the dial's place, engraved with the mark of the peg that belongs
// there, and each ring is a groove around its 76-pixel knob.

#include "art.h"
#include "art_grain.h"

#include <cmath>
#include <string>
#include <vector>

namespace content
{

namespace
{

const Rgba kNight = Hex(0x0C1030);
const Rgba kViolet = Hex(0x2C1A4A);
const Rgba kSteel = Hex(0x28305A);
const Rgba kSteelDark = Hex(0x151936);
const Rgba kBrass = Hex(0xC89B45);
const Rgba kBrassLight = Hex(0xF3D68A);
const Rgba kBrassDark = Hex(0x6A4A18);
const Rgba kEnamel = Hex(0x4B2A78);
const Rgba kStar = Hex(0xE8E4FF);

constexpr int kPeg = 48;
constexpr int kKnob = 76;
constexpr double kPi = 3.14159265358979323846;

// A soft shadow of the shape, offset down and right.
void SoftShadow(Canvas& c, const Mask& shape, int offset, int blur, int alpha)
{
    for (int r = blur; r >= 0; r -= std::max(1, blur / 3))
        c.Paint(Shifted(Dilated(shape, r), offset, offset),
                WithAlpha(Hex(0x000000), alpha / (blur / std::max(1, blur / 3) + 1)));
}

// The peg marks: Roman numerals, one per peg number.
std::string Mark(int n)
{
    static const char* const kMarks[] = {"I",    "II", "III", "IV", "V",   "VI",  "VII",
                                         "VIII", "IX", "X",   "XI", "XII", "XIII"};
    return kMarks[n % 13];
}

struct DialArt
{
    std::vector<PointF> places; // top-left of each peg
    PointF knobs[2];            // top-left of each knob
    std::vector<int> rings[2];
};

DialArt HardDial()
{
    return {{{200, 274},
             {326, 202},
             {454, 280},
             {580, 201},
             {703, 276},
             {703, 418},
             {579, 489},
             {454, 418},
             {326, 489},
             {200, 418}},
            {{313, 338}, {566, 338}},
            {{0, 1, 2, 7, 8, 9}, {4, 5, 6, 7, 2, 3}}};
}

DialArt EasyDial()
{
    return {{{170, 283},
             {273, 203},
             {398, 231},
             {457, 346},
             {514, 230},
             {644, 203},
             {744, 283},
             {744, 412},
             {642, 491},
             {514, 462},
             {397, 463},
             {269, 489},
             {168, 411}},
            {{290, 333}, {600, 333}},
            {{0, 1, 2, 3, 10, 11, 12}, {6, 7, 8, 9, 3, 4, 5}}};
}

// The door: night sky behind, a steel door with a brass rim, two ring
// grooves around the knob bosses, a socket per place with its peg's mark.
Canvas VaultPanel(const ArtEntry& e, const DialArt& dial)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    const uint32_t seed = HashName(e.mId);
    Canvas c(w, h);
    // The vault's chamber: night blue into violet, with faint stars.
    c.Paint(FillPolygon(w, h, RectContour(0, 0, w, h)),
            [&](int x, int y)
            {
                const double t = double(y) / h * 0.7 + double(x) / w * 0.3;
                return Grained(Mix(kNight, kViolet, t), x, y, seed, 0.04);
            });
    for (int i = 0; i < 160; ++i)
    {
        const int x = int((Grain(i, 1, seed) + 1) / 2 * (w - 1));
        const int y = int((Grain(i, 2, seed) + 1) / 2 * (h - 1));
        const double r = 0.6 + (Grain(i, 3, seed) + 1) * 0.7;
        c.Paint(FillPolygon(w, h, EllipseContour(x, y, r, r)),
                WithAlpha(kStar, 90 + int((Grain(i, 4, seed) + 1) * 60)));
    }

    // The door, with its bounds around the layout.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const PointF& p : dial.places)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x + kPeg);
        maxY = std::max(maxY, p.y + kPeg);
    }
    const int dx0 = int(minX) - 70, dy0 = int(minY) - 70;
    const int dw = int(maxX - minX) + 140, dh = int(maxY - minY) + 140;
    const Mask door = FillPolygon(w, h, RoundRectContour(dx0, dy0, dw, dh, 60));
    SoftShadow(c, door, 14, 18, 200);
    // Brass rim, lit top-left.
    c.Paint(door,
            [&](int x, int y)
            {
                const double t = Shade(x, y, dx0, dy0, dw, dh);
                return Grained(Mix(kBrassLight, kBrassDark, t), x, y, seed + 1, 0.05);
            });
    const Mask face = FillPolygon(w, h, RoundRectContour(dx0 + 16, dy0 + 16, dw - 32, dh - 32, 46));
    c.Paint(face,
            [&](int x, int y)
            {
                const double t = Shade(x, y, dx0, dy0, dw, dh);
                return Grained(Mix(Lighter(kSteel, 0.25), kSteelDark, t), x, y, seed + 2, 0.06);
            });
    // The face's inner edge: dark on the lit side, light on the other.
    c.Paint(Minus(face, Shifted(face, 3, 3)), WithAlpha(Hex(0x000000), 120));
    c.Paint(Minus(face, Shifted(face, -2, -2)), WithAlpha(kBrassLight, 60));
    // Rivets along the rim.
    for (int i = 0; i < 14; ++i)
    {
        const double t = (i + 0.5) / 14.0;
        for (const PointF& p :
             {PointF{dx0 + t * dw, double(dy0 + 8)}, PointF{dx0 + t * dw, double(dy0 + dh - 8)}})
        {
            c.Paint(FillPolygon(w, h, EllipseContour(p.x + 1, p.y + 1, 4, 4)),
                    WithAlpha(Hex(0x000000), 120));
            c.Paint(FillPolygon(w, h, EllipseContour(p.x, p.y, 4, 4)), kBrassLight);
            c.Paint(FillPolygon(w, h, EllipseContour(p.x + 1, p.y + 1, 2.5, 2.5)), kBrass);
        }
    }

    // The ring grooves, around each knob's middle through its places.
    for (int k = 0; k < 2; ++k)
    {
        const double cx = dial.knobs[k].x + kKnob / 2.0, cy = dial.knobs[k].y + kKnob / 2.0;
        double r = 0;
        for (int p : dial.rings[k])
            r += std::hypot(dial.places[size_t(p)].x + kPeg / 2.0 - cx,
                            dial.places[size_t(p)].y + kPeg / 2.0 - cy);
        r /= double(dial.rings[k].size());
        const Mask groove = FillPolygon(
            w, h, {EllipseContour(cx, cy, r + 9, r + 9), EllipseContour(cx, cy, r - 9, r - 9)});
        c.Paint(groove, WithAlpha(kSteelDark, 230));
        c.Paint(Minus(groove, Shifted(groove, 2, 2)), WithAlpha(Hex(0x000000), 140));
        c.Paint(Minus(groove, Shifted(groove, -2, -2)), WithAlpha(kBrassLight, 70));
        // The knob's boss: a brass ring the knob turns in.
        const Mask boss = FillPolygon(w, h,
                                      {EllipseContour(cx, cy, kKnob / 2.0 + 10, kKnob / 2.0 + 10),
                                       EllipseContour(cx, cy, kKnob / 2.0 - 2, kKnob / 2.0 - 2)});
        SoftShadow(c, boss, 4, 6, 160);
        c.Paint(boss,
                [&](int x, int y)
                {
                    const double t = Shade(x, y, int(cx - 48), int(cy - 48), 96, 96);
                    return Grained(Mix(kBrassLight, kBrassDark, t), x, y, seed + 3, 0.05);
                });
    }

    // A socket per place, with the mark of the peg that belongs there.
    for (size_t i = 0; i < dial.places.size(); ++i)
    {
        const double cx = dial.places[i].x + kPeg / 2.0, cy = dial.places[i].y + kPeg / 2.0;
        const Mask rim = FillPolygon(w, h, EllipseContour(cx, cy, 29, 29));
        c.Paint(rim,
                [&](int x, int y)
                {
                    const double t = Shade(x, y, int(cx - 29), int(cy - 29), 58, 58);
                    return Mix(kBrassDark, kBrassLight, t);
                });
        const Mask hole = FillPolygon(w, h, EllipseContour(cx, cy, 25, 25));
        c.Paint(hole,
                [&](int x, int y)
                {
                    const double t = Shade(x, y, int(cx - 25), int(cy - 25), 50, 50);
                    return Mix(Hex(0x07081A), Darker(kSteel, 0.2), t);
                });
        Label(c, Mark(int(i)), 15, WithAlpha(kBrass, 150), Hex(0x000000, 0), int(cx), int(cy + 38),
              0, true);
    }

    // Beside the door: a brass plate with the constellation the vault keeps.
    const int px = std::min(w - 150, dx0 + dw + 30), py = dy0 + 40;
    if (px + 120 <= w)
    {
        const Mask plate = FillPolygon(w, h, RoundRectContour(px, py, 120, 180, 12));
        SoftShadow(c, plate, 8, 10, 170);
        c.Paint(plate,
                [&](int x, int y) {
                    return Grained(Mix(kBrass, kBrassDark, Shade(x, y, px, py, 120, 180)), x, y,
                                   seed + 4, 0.05);
                });
        c.Paint(FillPolygon(w, h, RoundRectContour(px + 10, py + 10, 100, 160, 8)),
                WithAlpha(kNight, 230));
        const PointF stars[] = {{30, 30}, {70, 45}, {55, 85}, {85, 110}, {40, 130}, {75, 150}};
        for (size_t i = 0; i + 1 < std::size(stars); ++i)
            c.Paint(FillPolygon(w, h,
                                SegmentContour(px + 10 + stars[i].x, py + 10 + stars[i].y,
                                               px + 10 + stars[i + 1].x, py + 10 + stars[i + 1].y,
                                               1.2)),
                    WithAlpha(kStar, 110));
        for (const PointF& s : stars)
            c.Paint(FillPolygon(w, h, StarContour(px + 10 + s.x, py + 10 + s.y, 6, 2.4, 4)), kStar);
    }
    return c;
}

// The knob: a knurled brass disc with an enamel star pointer; cel n is
// turned n / 40 of a full turn clockwise. The light stays where it is.
Canvas Knob(const ArtEntry& e)
{
    const int cw = e.mCelWidth, ch = e.mCelHeight;
    Canvas all(cw * e.mCols, ch * e.mRows);
    for (int cel = 0; cel < e.mCols * e.mRows; ++cel)
    {
        Canvas c(cw, ch);
        const double cx = cw / 2.0, cy = ch / 2.0, r = cw / 2.0 - 4;
        const double turn = 2 * kPi * cel / 40.0;
        // Knurled edge: a notched rim turning with the knob.
        Contour rim;
        for (int i = 0; i < 80; ++i)
        {
            const double a = turn + 2 * kPi * i / 80.0;
            const double rr = (i % 2 == 0) ? r : r - 2.5;
            rim.push_back({cx + rr * std::sin(a), cy - rr * std::cos(a)});
        }
        const Mask disc = FillPolygon(cw, ch, rim);
        c.Paint(Shifted(Dilated(disc, 1), 3, 3), WithAlpha(Hex(0x000000), 110));
        c.Paint(disc, [&](int x, int y)
                { return Mix(kBrassLight, kBrassDark, Shade(x, y, 0, 0, cw, ch)); });
        const Mask cap = FillPolygon(cw, ch, EllipseContour(cx, cy, r - 9, r - 9));
        c.Paint(cap,
                [&](int x, int y) {
                    return Mix(Lighter(kEnamel, 0.35), Darker(kEnamel, 0.4),
                               Shade(x, y, 8, 8, cw - 16, ch - 16));
                });
        // The pointer: a star on the cap's edge and a brass line to it.
        const double px = cx + (r - 16) * std::sin(turn), py = cy - (r - 16) * std::cos(turn);
        c.Paint(FillPolygon(cw, ch, SegmentContour(cx, cy, px, py, 3)),
                WithAlpha(kBrassLight, 220));
        c.Paint(FillPolygon(cw, ch, StarContour(px, py, 7, 3, 5, turn)), kStar);
        c.Paint(FillPolygon(cw, ch, EllipseContour(cx, cy, 6, 6)), kBrass);
        c.Paint(FillPolygon(cw, ch, EllipseContour(cx - 1.5, cy - 1.5, 2.5, 2.5)),
                WithAlpha(kBrassLight, 230));
        // A highlight that stays top-left.
        c.Paint(
            FillPolygon(cw, ch, EllipseContour(cx - r * 0.35, cy - r * 0.4, r * 0.35, r * 0.18)),
            WithAlpha(Hex(0xFFFFFF), 45));
        all.Put(c, (cel % e.mCols) * cw, (cel / e.mCols) * ch);
    }
    return all;
}

// The pegs: brass-capped, an enamel face with the peg's mark.
Canvas Pegs(const ArtEntry& e)
{
    const int cw = e.mCelWidth, ch = e.mCelHeight;
    Canvas all(cw * e.mCols, ch * e.mRows);
    for (int n = 0; n < e.mCols * e.mRows; ++n)
    {
        Canvas c(cw, ch);
        const double cx = cw / 2.0 - 1, cy = ch / 2.0 - 1;
        const Mask body = FillPolygon(cw, ch, EllipseContour(cx, cy, 21, 21));
        c.Paint(Shifted(Dilated(body, 1), 3, 3), WithAlpha(Hex(0x000000), 120));
        c.Paint(body, [&](int x, int y)
                { return Mix(kBrassLight, kBrassDark, Shade(x, y, 2, 2, 42, 42)); });
        const Mask faceMask = FillPolygon(cw, ch, EllipseContour(cx, cy, 16, 16));
        // Each peg's face leans a little to its own hue, so marks are told
        // apart at a glance too.
        const Rgba hue = Mix(kEnamel, Hex(0x1E3C7A), (n % 4) / 3.0);
        c.Paint(faceMask, [&](int x, int y)
                { return Mix(Lighter(hue, 0.3), Darker(hue, 0.35), Shade(x, y, 6, 6, 34, 34)); });
        Label(c, Mark(n), n >= 10 ? 11 : 14, kBrassLight, Darker(hue, 0.6), int(cx), int(cy), 1,
              true);
        c.Paint(FillPolygon(cw, ch, EllipseContour(cx - 7, cy - 10, 8, 3.5)),
                WithAlpha(Hex(0xFFFFFF), 50));
        all.Put(c, (n % e.mCols) * cw, (n / e.mCols) * ch);
    }
    return all;
}

// A push button: a brass plate with a curved arrow; cels normal, lit,
// pressed.
Canvas PressButton(const ArtEntry& e, bool clockwise)
{
    const int cw = e.mCelWidth, ch = e.mCelHeight;
    Canvas all(cw * e.mCols, ch * e.mRows);
    for (int cel = 0; cel < e.mCols * e.mRows; ++cel)
    {
        Canvas c(cw, ch);
        const int d = cel == 2 ? 1 : 0;
        const Mask plate = FillPolygon(cw, ch, RoundRectContour(2 + d, 2 + d, cw - 6, ch - 6, 10));
        if (cel != 2)
            c.Paint(Shifted(plate, 2, 2), WithAlpha(Hex(0x000000), 120));
        const Rgba top = cel == 1 ? Lighter(kBrassLight, 0.2) : cel == 2 ? kBrass : kBrassLight;
        const Rgba bottom = cel == 2 ? Darker(kBrassDark, 0.2) : kBrassDark;
        c.Paint(plate, [&](int x, int y) { return Mix(top, bottom, Shade(x, y, 0, 0, cw, ch)); });
        // The arrow: an arc over the top with its head at the turning end.
        const double cx = cw / 2.0 + d, cy = ch / 2.0 + 5 + d, r = 11;
        Contour arc;
        for (int i = 0; i <= 16; ++i)
        {
            const double a = kPi * (1.1 + 0.8 * i / 16.0);
            arc.push_back({cx + (r + 2.5) * std::cos(a), cy + (r + 2.5) * std::sin(a)});
        }
        for (int i = 16; i >= 0; --i)
        {
            const double a = kPi * (1.1 + 0.8 * i / 16.0);
            arc.push_back({cx + (r - 2.5) * std::cos(a), cy + (r - 2.5) * std::sin(a)});
        }
        const double endA = clockwise ? kPi * 1.9 : kPi * 1.1;
        const double ex = cx + r * std::cos(endA), ey = cy + r * std::sin(endA);
        const double side = clockwise ? 1 : -1;
        const Contour head = {{ex - 7, ey - 1}, {ex + 7, ey - 1}, {ex + side * 1, ey + 9}};
        const Mask arrow = Union(FillPolygon(cw, ch, arc), FillPolygon(cw, ch, head));
        c.Paint(Shifted(arrow, 1, 1), WithAlpha(kBrassLight, 160));
        c.Paint(arrow, cel == 1 ? Lighter(kEnamel, 0.2) : kEnamel);
        all.Put(c, (cel % e.mCols) * cw, (cel / e.mCols) * ch);
    }
    return all;
}

ArtEntry VaultEntry(const std::string& id, int w, int h, int cols, int rows,
                    std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage0", id, "images/puzzles/" + id, w, h, rows, cols, std::move(paint));
}

} // namespace

std::vector<ArtEntry> VaultArt()
{
    return {
        VaultEntry("s06_sc01_vault_bg", 1024, 768, 1, 1,
                   [](const ArtEntry& e) { return VaultPanel(e, HardDial()); }),
        VaultEntry("s06_sc01_vault_easy_bg", 1024, 768, 1, 1,
                   [](const ArtEntry& e) { return VaultPanel(e, EasyDial()); }),
        VaultEntry("s06_sc01_vault_knob", kKnob, kKnob, 8, 5, Knob),
        VaultEntry("s06_sc01_vault_button", kPeg, kPeg, 13, 1, Pegs),
        VaultEntry("s06_sc01_vault_press_clock", 60, 40, 3, 1,
                   [](const ArtEntry& e) { return PressButton(e, true); }),
        VaultEntry("s06_sc01_vault_press_anticlock", 60, 40, 3, 1,
                   [](const ArtEntry& e) { return PressButton(e, false); }),
    };
}

} // namespace content
