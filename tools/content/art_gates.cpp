// The Sluice Gallery arcade machine's back panel: a logic-gate board of teal
// and green circuit board in a brass frame, copper traces from the input
// pad past four gate sockets to the result lamp, a felt tray above where the
// gates lie loose, the gate modules themselves (seated upright or lying
// tilted), the nine trace lamps (cel 0 current, cel 1 a high signal), the
// result lamp (off, lit) and the test button (up, pressed). The light comes
// from the top left; every surface carries a seeded grain.
//
// The places are the puzzle's own: slots, lamps, light and button where the
// board lays them out on the 1024 x 768 panel.

#include "art.h"
#include "art_grain.h"

#include <cmath>

namespace content
{

namespace
{

constexpr int kW = 1024;
constexpr int kH = 768;
constexpr double kPi = 3.14159265358979;

const Rgba kBoard = Hex(0x1F5F55);
const Rgba kBoardDark = Hex(0x0E2E2A);
const Rgba kGreen = Hex(0x2F7A3E);
const Rgba kFelt = Hex(0x173634);
const Rgba kCopper = Hex(0xB8683A);
const Rgba kCopperLight = Hex(0xF2B27E);
const Rgba kBrass = Hex(0xB88A3E);
const Rgba kBrassLight = Hex(0xF0D28A);
const Rgba kBrassDark = Hex(0x5E4218);
const Rgba kShadow = Hex(0x081412);

struct P
{
    double x, y;
};

// A surface lit from the top left, with grain.
std::function<Rgba(int, int)> Lit(Rgba base, int x0, int y0, int w, int h, uint32_t seed,
                                  double grain = 0.06, double light = 0.35)
{
    return LitFrom(base, x0, y0, w, h, seed, grain, light);
}

void SoftShadow(Canvas& c, const Mask& shape, int dx = 3, int dy = 4, int alpha = 40)
{
    for (int r = 3; r >= 1; --r)
        c.Paint(Shifted(Dilated(shape, r), dx, dy), WithAlpha(kShadow, alpha));
}

Contour Rotated(const Contour& contour, double cx, double cy, double degrees)
{
    const double a = degrees * kPi / 180, ca = std::cos(a), sa = std::sin(a);
    Contour out;
    for (const PointF& p : contour)
        out.push_back({cx + (p.x - cx) * ca - (p.y - cy) * sa, cy + (p.x - cx) * sa + (p.y - cy) * ca});
    return out;
}

// Lamp k's centre on the board (its picture is 40 x 40 at the lamp's place).
constexpr P kLampCentre[9] = {{177, 405}, {200, 463}, {263, 537}, {278, 568}, {320, 434},
                              {468, 395}, {565, 464}, {679, 435}, {792, 403}};
constexpr int kSlot[4][4] = {
    {193, 379, 110, 112}, {341, 320, 110, 112}, {438, 454, 110, 112}, {672, 324, 110, 112}};
constexpr P kLightCentre = {932, 344};

// The copper runs, each a polyline of centres.
const std::vector<std::vector<P>>& Traces()
{
    // The wiring reads as the passing arrangement: one wire into sockets 0
    // and 3 (the NOT gates), two into sockets 1 and 2 (AND and OR); the
    // outputs of 1 and 2 meet at a solder joint before the single wire into
    // socket 3, whose contact is lamp 7 at the socket's corner.
    static const std::vector<std::vector<P>> traces = {
        // Input pad, round slot 0 by the first four lamps, into its foot.
        {{96, 405}, {177, 405}, {200, 463}, {263, 537}, {278, 568}, {248, 568}, {248, 491}},
        // The pad's second run, over slot 0 into slot 1's upper input.
        {{120, 405}, {120, 346}, {341, 346}},
        // Slot 0's output to the split: slot 1's lower input, and both of
        // slot 2's inputs.
        {{303, 435}, {320, 434}, {330, 434}},
        {{330, 434}, {330, 400}, {341, 400}},
        {{330, 434}, {330, 610}, {470, 610}, {470, 566}},
        {{470, 610}, {516, 610}, {516, 566}},
        // Slot 1's and slot 2's outputs meet at the joint.
        {{451, 376}, {468, 395}, {600, 395}, {632, 432}},
        {{548, 510}, {565, 464}, {600, 464}, {632, 432}},
        // One wire from the joint into slot 3, and out to the result lamp.
        {{632, 432}, {679, 435}},
        {{782, 380}, {792, 403}, {860, 403}, {900, 360}},
    };
    return traces;
}

Mask TraceMask(double width, int dx = 0, int dy = 0)
{
    Mask m(kW, kH);
    for (const auto& run : Traces())
        for (size_t i = 0; i + 1 < run.size(); ++i)
        {
            const P a = run[i], b = run[i + 1];
            m.Merge(FillPolygon(kW, kH, SegmentContour(a.x + dx, a.y + dy, b.x + dx, b.y + dy, width)));
            m.Merge(FillPolygon(kW, kH, EllipseContour(b.x + dx, b.y + dy, width / 2, width / 2)));
        }
    return m;
}

Canvas BoardBg(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    Canvas c(kW, kH);
    // The brass frame of the cabinet's back.
    const Mask frame = FillPolygon(kW, kH, RoundRectContour(36, 160, 956, 500, 26));
    SoftShadow(c, frame, 5, 7, 60);
    c.Paint(frame, Lit(kBrass, 36, 160, 956, 500, seed, 0.05, 0.5));
    // The felt tray above the board.
    const Mask tray = FillPolygon(kW, kH, RoundRectContour(52, 176, 760, 138, 14));
    c.Paint(tray,
            [&](int x, int y)
            {
                Rgba base = Lit(kFelt, 52, 176, 760, 138, seed + 1, 0.12, 0.25)(x, y);
                const double fold = Smooth(x, y, 30, seed + 2);
                return fold > 0 ? Lighter(base, fold * 0.12) : Darker(base, -fold * 0.12);
            });
    c.Paint(Minus(Dilated(tray, 3), tray), WithAlpha(kBrassDark, 200));
    // The circuit board: teal at the top left, greener towards the bottom.
    const Mask board = FillPolygon(kW, kH, RoundRectContour(60, 326, 912, 318, 12));
    c.Paint(Minus(Dilated(board, 3), board), WithAlpha(kBrassDark, 220));
    c.Paint(board,
            [&](int x, int y)
            {
                const Rgba base = Mix(kBoard, kGreen, double(y - 326) / 318 * 0.6);
                Rgba lit = Lit(base, 60, 326, 912, 318, seed + 3, 0.05, 0.3)(x, y);
                const double stain = Smooth(x, y, 50, seed + 4);
                return stain > 0.3 ? Mix(lit, kBoardDark, (stain - 0.3) * 0.5) : lit;
            });
    // A faint grid of fine tracks in the board's lacquer.
    for (int x = 80; x < 960; x += 24)
        c.Paint(FillPolygon(kW, kH, RectContour(x, 332, 1, 306)), WithAlpha(kBoardDark, 40));
    // The copper traces, raised: shadow, body, highlight.
    c.Paint(TraceMask(9, 2, 2), WithAlpha(kShadow, 120));
    c.Paint(TraceMask(8), Lit(kCopper, 60, 326, 912, 318, seed + 5, 0.05, 0.4));
    c.Paint(TraceMask(2, -1, -1), WithAlpha(kCopperLight, 150));
    // The joint where the two middle outputs meet, and a bead on each of
    // the split's branches.
    for (const P& joint : {P{632, 432}, P{330, 434}, P{120, 405}, P{470, 610}})
    {
        const Mask bead = FillPolygon(kW, kH, EllipseContour(joint.x, joint.y, 8, 8));
        SoftShadow(c, bead, 1, 2, 70);
        c.Paint(bead, Lit(kCopperLight, int(joint.x) - 8, int(joint.y) - 8, 16, 16, seed + 13, 0.04, 0.7));
    }
    // The input pad.
    const Mask pad = FillPolygon(kW, kH, EllipseContour(92, 405, 16, 16));
    SoftShadow(c, pad, 2, 2, 60);
    c.Paint(pad, Lit(kBrass, 76, 389, 32, 32, seed + 6, 0.05, 0.6));
    c.Paint(FillPolygon(kW, kH, EllipseContour(92, 405, 6, 6)), kBrassDark);
    // Lamp seats: small copper rings where the trace lamps light.
    for (const P& lamp : kLampCentre)
    {
        const Mask ring = Minus(FillPolygon(kW, kH, EllipseContour(lamp.x, lamp.y, 10, 10)),
                                FillPolygon(kW, kH, EllipseContour(lamp.x, lamp.y, 5, 5)));
        c.Paint(ring, Lit(kCopperLight, int(lamp.x) - 10, int(lamp.y) - 10, 20, 20, seed + 7, 0.05, 0.6));
    }
    // The four sockets: recessed, with rows of brass contacts.
    for (const auto& s : kSlot)
    {
        const Mask socket = FillPolygon(kW, kH, RoundRectContour(s[0] + 6, s[1] + 6, s[2] - 12, s[3] - 12, 8));
        c.Paint(Dilated(socket, 3), WithAlpha(kBrassDark, 230));
        c.Paint(socket, Lit(kBoardDark, s[0], s[1], s[2], s[3], seed + 8, 0.05, -0.3));
        for (int i = 0; i < 5; ++i)
            for (int side = 0; side < 2; ++side)
            {
                const double x = s[0] + 20 + i * (s[2] - 40) / 4.0;
                const double y = side ? s[1] + s[3] - 20 : s[1] + 16;
                const Mask pin = FillPolygon(kW, kH, RoundRectContour(x - 4, y - 3, 8, 6, 2));
                c.Paint(pin, Lit(kBrass, int(x) - 4, int(y) - 3, 8, 6, seed + 9, 0.04, 0.6));
            }
    }
    // The result lamp's bezel and the button's plate.
    const Mask bezel = FillPolygon(kW, kH, EllipseContour(kLightCentre.x, kLightCentre.y, 44, 44));
    SoftShadow(c, bezel, 3, 4, 60);
    c.Paint(bezel, Lit(kBrass, 888, 300, 88, 88, seed + 10, 0.05, 0.6));
    c.Paint(FillPolygon(kW, kH, EllipseContour(kLightCentre.x, kLightCentre.y, 36, 36)), kBrassDark);
    const Mask plate = FillPolygon(kW, kH, RoundRectContour(812, 226, 96, 76, 10));
    SoftShadow(c, plate, 3, 4, 60);
    c.Paint(plate, Lit(Hex(0x3B4A48), 812, 226, 96, 76, seed + 11, 0.06, 0.5));
    // Rivets round the frame.
    for (int i = 0; i < 16; ++i)
        for (int side = 0; side < 2; ++side)
        {
            const double x = 56 + i * (916 / 15.0);
            const double y = side ? 650 : 168;
            const Mask rivet = FillPolygon(kW, kH, EllipseContour(x, y, 4, 4));
            c.Paint(rivet, Lit(kBrassLight, int(x) - 4, int(y) - 4, 8, 8, seed + 12, 0.03, 0.7));
        }
    return c;
}

// The gate symbol's outline on a module's face, centred at (cx, cy).
Mask GateSymbol(int w, int h, int type, double cx, double cy)
{
    Mask m(w, h);
    auto stroke = [&](double x0, double y0, double x1, double y1)
    { m.Merge(FillPolygon(w, h, SegmentContour(x0, y0, x1, y1, 3))); };
    if (type == 0) // NOT: a triangle and its bubble
    {
        stroke(cx - 14, cy - 13, cx - 14, cy + 13);
        stroke(cx - 14, cy - 13, cx + 9, cy);
        stroke(cx - 14, cy + 13, cx + 9, cy);
        m.Merge(Minus(FillPolygon(w, h, EllipseContour(cx + 13, cy, 4.5, 4.5)),
                      FillPolygon(w, h, EllipseContour(cx + 13, cy, 2, 2))));
    }
    else if (type == 2) // AND: a flat back and a round front
    {
        stroke(cx - 14, cy - 13, cx - 14, cy + 13);
        stroke(cx - 14, cy - 13, cx, cy - 13);
        stroke(cx - 14, cy + 13, cx, cy + 13);
        for (int i = 0; i < 12; ++i)
        {
            const double a0 = -kPi / 2 + kPi * i / 12, a1 = -kPi / 2 + kPi * (i + 1) / 12;
            stroke(cx + 13 * std::cos(a0), cy + 13 * std::sin(a0), cx + 13 * std::cos(a1),
                   cy + 13 * std::sin(a1));
        }
    }
    else // OR: a curved back and a pointed front
    {
        for (int i = 0; i < 10; ++i)
        {
            const double t0 = i / 10.0, t1 = (i + 1) / 10.0;
            auto back = [&](double t) { return P{cx - 14 + 6 * std::sin(kPi * t), cy - 13 + 26 * t}; };
            auto top = [&](double t) { return P{cx - 14 + 28 * t, cy - 13 + 13 * t * t}; };
            auto bottom = [&](double t) { return P{cx - 14 + 28 * t, cy + 13 - 13 * t * t}; };
            const P b0 = back(t0), b1 = back(t1), u0 = top(t0), u1 = top(t1), d0 = bottom(t0),
                    d1 = bottom(t1);
            stroke(b0.x, b0.y, b1.x, b1.y);
            stroke(u0.x, u0.y, u1.x, u1.y);
            stroke(d0.x, d0.y, d1.x, d1.y);
        }
    }
    return m;
}

// A gate module: a brass-capped block with copper legs, its symbol engraved
// on the cap. Lying loose it tilts and casts a longer shadow.
Canvas GateModule(const ArtEntry& e, int type, double tilt)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const double cx = 60, cy = 40;
    auto shape = [&](const Contour& contour) { return FillPolygon(w, h, Rotated(contour, cx, cy, tilt)); };
    Mask legs(w, h);
    for (int i = 0; i < 4; ++i)
        legs.Merge(shape(RoundRectContour(34 + i * 16, 64, 5, 30, 2)));
    const Mask body = shape(RoundRectContour(26, 10, 70, 58, 9));
    const Mask cap = shape(RoundRectContour(32, 15, 58, 46, 7));
    const bool loose = tilt != 0;
    SoftShadow(c, Union(body, legs), loose ? 6 : 3, loose ? 8 : 4, loose ? 55 : 45);
    c.Paint(legs, Lit(kCopper, 30, 60, 70, 36, seed, 0.05, 0.5));
    c.Paint(body, Lit(Hex(0x2A3836), 26, 10, 70, 58, seed + 1, 0.05, 0.5));
    c.Paint(cap, Lit(kBrass, 32, 15, 58, 46, seed + 2, 0.06, 0.55));
    // The symbol, engraved: a dark cut with a light lower lip.
    const Mask flat = GateSymbol(w, h, type, cx + 1, cy - 2);
    // Tilted with the module: each pixel samples the upright symbol.
    Mask symbol(w, h, 0, 0, w, h);
    const double a = -tilt * kPi / 180, ca = std::cos(a), sa = std::sin(a);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const double sx = cx + (x - cx) * ca - (y - cy) * sa;
            const double sy = cy + (x - cx) * sa + (y - cy) * ca;
            symbol.Set(x, y, flat.At(int(std::lround(sx)), int(std::lround(sy))));
        }
    c.Paint(Shifted(symbol, 1, 1), WithAlpha(kBrassLight, 170));
    c.Paint(symbol, WithAlpha(kBrassDark, 230));
    // Two pinhole screws on the cap.
    for (double sx : {36.0, 86.0})
        c.Paint(shape(EllipseContour(sx, 20, 2.5, 2.5)), WithAlpha(kBrassDark, 200));
    return c;
}

// A trace lamp: a soft glow, teal-white for current (cel 0), green-gold for
// a high signal (cel 1).
Canvas Lamp(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas strip(w * 2, h);
    for (int cel = 0; cel < 2; ++cel)
    {
        Canvas c(w, h);
        const Rgba core = cel ? Hex(0xF4FFB8) : Hex(0xDAFFF6);
        const Rgba halo = cel ? Hex(0x8CE04A) : Hex(0x3FC7B4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const double d = std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0) / (w / 2.0);
                if (d >= 1)
                    continue;
                const double glow = std::pow(1 - d, 1.8);
                const Rgba col = d < 0.25 ? core : Mix(core, halo, std::min(1.0, (d - 0.25) / 0.4));
                c.Blend(x, y, WithAlpha(col, int(255 * std::min(1.0, glow * 1.4))));
            }
        strip.Put(c, cel * w, 0);
    }
    return strip;
}

// The result lamp: dark green glass (cel 0), lit (cel 1).
Canvas ResultLight(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas strip(w * 2, h);
    for (int cel = 0; cel < 2; ++cel)
    {
        Canvas c(w, h);
        const double r = w / 2.0 - 1;
        const Mask glass = FillPolygon(w, h, EllipseContour(w / 2.0, h / 2.0, r, r));
        c.Paint(glass,
                [&](int x, int y)
                {
                    const double d = std::hypot(x - w * 0.4, y - h * 0.4) / r;
                    const Rgba inner = cel ? Hex(0xF6FFC8) : Hex(0x2C4A34);
                    const Rgba outer = cel ? Hex(0x4FB43C) : Hex(0x0C1A12);
                    Rgba col = Mix(inner, outer, std::min(1.0, d));
                    const double n = Grain(x, y, seed) * 0.03;
                    return n >= 0 ? Lighter(col, n) : Darker(col, -n);
                });
        // The glass's highlight.
        c.Paint(FillPolygon(w, h, EllipseContour(w * 0.36, h * 0.32, w * 0.12, h * 0.07)),
                WithAlpha(Hex(0xFFFFFF), cel ? 200 : 110));
        strip.Put(c, cel * w, 0);
    }
    return strip;
}

// The test button: a red-capped brass push button, up (cel 0) and pressed
// (cel 1, sunk and darker).
Canvas TestButton(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas strip(w * 2, h);
    for (int cel = 0; cel < 2; ++cel)
    {
        Canvas c(w, h);
        const Mask collar = FillPolygon(w, h, RoundRectContour(6, 6, w - 12, h - 10, 12));
        SoftShadow(c, collar, 2, 3, 60);
        c.Paint(collar, Lit(kBrass, 6, 6, w - 12, h - 10, seed, 0.05, 0.6));
        const int sink = cel ? 4 : 0;
        const Mask cap = FillPolygon(w, h, RoundRectContour(13, 9 + sink, w - 26, h - 22 - sink, 10));
        if (!cel)
            c.Paint(Shifted(cap, 0, 4), WithAlpha(Hex(0x4A120C), 255));
        c.Paint(cap, Lit(cel ? Hex(0x8C2418) : Hex(0xC8402C), 13, 9, w - 26, h - 22, seed + 1, 0.04,
                         cel ? 0.3 : 0.6));
        strip.Put(c, cel * w, 0);
    }
    return strip;
}

// The Sluice Gallery's arcade machine: a teal cabinet with brass trim, a
// dark screen with a faint maze, a control deck with a stick and two
// buttons, and on its right side (the last 50 px) the back panel's hatch,
// screwed shut, where the gate board sits.
Canvas ArcadeMachine(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const Mask front = FillPolygon(w, h, Contour{{6, 10}, {128, 4}, {128, 296}, {6, 296}});
    const Mask side = FillPolygon(w, h, Contour{{128, 4}, {174, 18}, {174, 290}, {128, 296}});
    SoftShadow(c, Union(front, side), 4, 3, 50);
    c.Paint(front, Lit(Hex(0x236B64), 6, 4, 122, 292, seed, 0.05, 0.45));
    c.Paint(side, Lit(Hex(0x174A45), 128, 4, 46, 292, seed + 1, 0.05, 0.3));
    // Brass trim along the edges.
    c.Paint(FillPolygon(w, h, SegmentContour(128, 6, 128, 296, 3)), Lit(kBrass, 120, 0, 16, 300, seed + 2, 0.04, 0.6));
    c.Paint(FillPolygon(w, h, SegmentContour(6, 12, 128, 6, 4)), Lit(kBrassLight, 0, 0, 130, 16, seed + 3, 0.04, 0.5));
    // The marquee, a lit green strip.
    const Mask marquee = FillPolygon(w, h, RoundRectContour(16, 18, 102, 26, 5));
    c.Paint(marquee, [&](int x, int y) {
        const double t = std::fabs(x - 67.0) / 51.0;
        return Mix(Hex(0xC8F4A0), Hex(0x3C9A52), t + 0.1 * Grain(x, y, seed + 4));
    });
    // The screen: dark glass with a faint maze and a ball.
    const Mask bezel = FillPolygon(w, h, RoundRectContour(14, 56, 106, 90, 8));
    c.Paint(bezel, Lit(Hex(0x0F2624), 14, 56, 106, 90, seed + 5, 0.03, -0.3));
    const Mask screen = FillPolygon(w, h, RoundRectContour(22, 64, 90, 74, 6));
    c.Paint(screen, [&](int x, int y) {
        const double d = std::hypot(x - 67.0, y - 101.0) / 60;
        return Mix(Hex(0x1A4038), Hex(0x061210), std::min(1.0, d));
    });
    for (int i = 0; i < 7; ++i)
    {
        const double x = 28 + (i * 37) % 78, y = 70 + (i * 23) % 60;
        const bool across = i % 2 == 0;
        c.Paint(Intersect(screen, FillPolygon(w, h, across ? RectContour(x, y, 24, 2) : RectContour(x, y, 2, 20))),
                WithAlpha(Hex(0x7FE0C0), 110));
    }
    c.Paint(FillPolygon(w, h, EllipseContour(58, 112, 4, 4)), Hex(0xF0E8A0));
    c.Paint(FillPolygon(w, h, RoundRectContour(26, 67, 40, 10, 5)), WithAlpha(Hex(0xFFFFFF), 28));
    // The control deck.
    const Mask deck = FillPolygon(w, h, Contour{{8, 160}, {126, 156}, {128, 186}, {6, 192}});
    SoftShadow(c, deck, 2, 3, 60);
    c.Paint(deck, Lit(Hex(0x2A3836), 6, 156, 122, 36, seed + 6, 0.05, 0.5));
    c.Paint(FillPolygon(w, h, EllipseContour(38, 172, 8, 5)), Hex(0x111817));
    c.Paint(FillPolygon(w, h, SegmentContour(38, 172, 40, 152, 4)), Lit(Hex(0x9AA6A4), 30, 150, 14, 24, seed + 7, 0.03, 0.6));
    c.Paint(FillPolygon(w, h, EllipseContour(40, 151, 6, 6)), Lit(Hex(0xC8402C), 34, 145, 12, 12, seed + 8, 0.03, 0.7));
    for (int b = 0; b < 2; ++b)
    {
        const double bx = 80 + b * 22, by = 172 - b * 2;
        c.Paint(FillPolygon(w, h, EllipseContour(bx, by + 2, 8, 5)), Hex(0x101816));
        c.Paint(FillPolygon(w, h, EllipseContour(bx, by, 7, 4.5)), Lit(b ? Hex(0xD8B040) : Hex(0x4CB860), int(bx) - 7, int(by) - 5, 14, 10, seed + 9 + uint32_t(b), 0.03, 0.6));
    }
    // The coin door below.
    const Mask door = FillPolygon(w, h, RoundRectContour(40, 220, 54, 56, 4));
    c.Paint(door, Lit(Hex(0x1C504A), 40, 220, 54, 56, seed + 11, 0.05, -0.35));
    c.Paint(FillPolygon(w, h, RoundRectContour(60, 236, 14, 24, 3)), Lit(kBrass, 60, 236, 14, 24, seed + 12, 0.04, 0.6));
    c.Paint(FillPolygon(w, h, RectContour(66, 240, 2, 16)), kBrassDark);
    // The back panel's hatch on the side, with its four screws.
    const Mask hatch = FillPolygon(w, h, Contour{{136, 60}, {168, 68}, {168, 230}, {136, 236}});
    c.Paint(Dilated(hatch, 2), WithAlpha(kBrassDark, 200));
    c.Paint(hatch, Lit(Hex(0x5C7068), 136, 60, 32, 176, seed + 13, 0.07, 0.5));
    for (const P& screw : {P{141, 68}, P{163, 74}, P{141, 226}, P{163, 222}})
        c.Paint(FillPolygon(w, h, EllipseContour(screw.x, screw.y, 2.5, 2.5)), Lit(kBrassLight, int(screw.x) - 3, int(screw.y) - 3, 6, 6, seed + 14, 0.03, 0.6));
    for (int v = 0; v < 5; ++v)
        c.Paint(FillPolygon(w, h, RectContour(144, 110 + v * 12, 18, 3)), WithAlpha(kShadow, 150));
    return c;
}

ArtEntry Gates(const std::string& id, int w, int h, int cols,
               std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage1", id, "images/puzzles/" + id, w, h, 1, cols, std::move(paint));
}

std::function<Canvas(const ArtEntry&)> Module(int type, double tilt)
{
    return [=](const ArtEntry& e) { return GateModule(e, type, tilt); };
}

} // namespace

std::vector<ArtEntry> GatesArt()
{
    std::vector<ArtEntry> art = {
        Gates("MV_IMG_CMN_mobo_bg", kW, kH, 1, BoardBg),
        Gates("MV_IMG_CMN_not_gate", 110, 112, 1, Module(0, 0)),
        Gates("MV_IMG_CMN_rest_not_1", 110, 112, 1, Module(0, -9)),
        Gates("MV_IMG_CMN_rest_not_2", 110, 112, 1, Module(0, 7)),
        Gates("MV_IMG_CMN_or_gate", 110, 112, 1, Module(1, 0)),
        Gates("MV_IMG_CMN_rest_or", 110, 112, 1, Module(1, -5)),
        Gates("MV_IMG_CMN_and_gate", 110, 112, 1, Module(2, 0)),
        Gates("MV_IMG_CMN_rest_and", 110, 112, 1, Module(2, 6)),
        Gates("MV_IMG_CMN_mobo_light", 72, 72, 2, ResultLight),
        Gates("MV_IMG_CMN_mobo_button", 76, 56, 2, TestButton),
    };
    for (int k = 0; k <= 8; ++k)
        art.push_back(Gates("MV_IMG_CMN_transform" + std::to_string(k), 40, 40, 2, Lamp));
    ArtEntry machine = Gates("MV_IMG_S1_ARCADE_MACHINE", 180, 300, 1, ArcadeMachine);
    machine.mPath = "images/s1/arcade_machine";
    art.push_back(machine);
    return art;
}

} // namespace content
