// The pictures of the game's shell: the title screen (logos, the loading
// room and bar), the stage loader's bar, the dialog and button pieces, the
// menu boards and the level-wide pieces, and the sample publisher picture.
// Sizes are the ones the screens place them at; the looks are placeholders
// in the shell palette.

#include "art.h"

#include "glyphs.h"
#include "platform/random.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

using namespace shell;

Mask Fill(const Canvas& c, const Contour& contour)
{
    return FillPolygon(c.Width(), c.Height(), contour);
}

// The largest line height up to `px` at which the text's ink fits `width`.
double FitPx(const std::string& text, double px, int width, bool bold = true)
{
    const GlyphFont& face = bold ? BoldFace() : RegularFace();
    const double natural = face.Advance(text) * px / std::max(1, face.Height());
    return natural > width ? px * width / natural : px;
}

// ---- the harbour at night: the title's room and the menu's backdrop ---------------------

void HarbourNight(Canvas& c, const std::string& seedName)
{
    const int w = c.Width(), h = c.Height();
    const int horizon = h * 470 / 768;
    c.Gradient(0, 0, w, horizon, Hex(0x070C22), Hex(0x24405E));
    platform::SeedRand(HashName(seedName));
    for (int i = 0; i < 140; ++i)
    {
        const int x = platform::Rand() % w, y = platform::Rand() % (horizon * 3 / 4);
        const int a = 60 + platform::Rand() % 160;
        const double r = 0.6 + (platform::Rand() % 10) / 10.0;
        c.Paint(Fill(c, EllipseContour(x + 0.5, y + 0.5, r, r)), Hex(0xE8EEFF, a));
    }
    // The moon and its halo.
    c.Paint(Fill(c, EllipseContour(w * 0.15, h * 0.15, 80, 80)), Hex(0xBFD4FF, 22));
    c.Paint(Fill(c, EllipseContour(w * 0.15, h * 0.15, 38, 38)), Hex(0xE9EEF7));
    c.Paint(Fill(c, EllipseContour(w * 0.15 + 12, h * 0.15 - 6, 30, 30)), Hex(0xC9D3E4, 120));
    // The sea with the moon's shimmer.
    c.Gradient(0, horizon, w, h - horizon, Hex(0x163447), Hex(0x050E15));
    for (int i = 0; i < 90; ++i)
    {
        const int y = horizon + 4 + platform::Rand() % (h - horizon - 8);
        const double spread = 40 + (y - horizon) * 0.5;
        const double x = w * 0.15 + (platform::Rand() % 2001 - 1000) / 1000.0 * spread;
        const double len = 8 + platform::Rand() % 30;
        c.Paint(Fill(c, RectContour(x - len / 2, y, len, 1.5)),
                Hex(0xB8CCE8, 40 + platform::Rand() % 60));
    }
    // The cliff on the right with Marrow House on top, and the quay's roofs
    // on the left.
    const Contour cliff = {{w * 0.62, double(horizon + 2)},
                           {w * 0.70, h * 0.50},
                           {w * 0.74, h * 0.47},
                           {w * 1.0, h * 0.45},
                           {w * 1.0, double(horizon + 40)},
                           {w * 0.66, double(horizon + 40)}};
    c.Paint(Fill(c, cliff), Hex(0x0B0F17));
    const double hx = w * 0.78, hy = h * 0.47;
    c.Paint(Fill(c, RectContour(hx, hy - 70, 130, 72)), Hex(0x10141D));
    c.Paint(Fill(c, {{hx - 10, hy - 68}, {hx + 65, hy - 118}, {hx + 140, hy - 68}}), Hex(0x10141D));
    c.Paint(Fill(c, RectContour(hx + 96, hy - 150, 22, 60)), Hex(0x10141D));
    for (int i = 0; i < 4; ++i)
        c.Paint(Fill(c, RectContour(hx + 12 + i * 30, hy - 50, 12, 16)), Hex(0xF2B84B, 220));
    // The lantern room's glow at the tower's top.
    c.Paint(Fill(c, EllipseContour(hx + 107, hy - 158, 34, 34)), Hex(0xF2B84B, 40));
    c.Paint(Fill(c, EllipseContour(hx + 107, hy - 158, 8, 8)), Hex(0xFFE2A0, 230));
    for (int i = 0; i < 7; ++i)
    {
        const double x = w * (0.02 + 0.075 * i), top = horizon - 20 - (i * 37 % 45);
        c.Paint(Fill(c, RectContour(x, top, w * 0.06, horizon - top + 6)), Hex(0x0D1119));
        c.Paint(Fill(c, {{x - 4, top}, {x + w * 0.03, top - 22}, {x + w * 0.06 + 4, top}}),
                Hex(0x0D1119));
        if (i % 2 == 0)
            c.Paint(Fill(c, RectContour(x + 10, top + 14, 8, 10)), Hex(0xF2B84B, 170));
    }
}

Canvas LoadingRoom(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight, Hex(0x000000));
    HarbourNight(c, e.mId);
    // The title painted in where the game-logo object sits (301, 208), a
    // 420 x 160 area, so the logo's particles play over it.
    Label(c, "MORVESSA", FitPx("MORVESSA", 110, 400), kAmber, Hex(0x2A1706), 511, 268, 4);
    Label(c, "THE TIDE LANTERN", 30, kCream, Hex(0x14100C), 511, 336, 3);
    return c;
}

Canvas MakerLogo(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    const double cx = e.mCelWidth / 2.0, cy = 72;
    // A ring with a crossed X and a flame at its heart.
    c.Paint(Fill(c, EllipseContour(cx, cy, 56, 56)), Hex(0x3A2410));
    c.Paint(FillPolygon(c.Width(), c.Height(),
                        {EllipseContour(cx, cy, 52, 52), EllipseContour(cx, cy, 43, 43)}),
            kAmber);
    c.Paint(Fill(c, SegmentContour(cx - 28, cy - 28, cx + 28, cy + 28, 12)), kCream);
    c.Paint(Fill(c, SegmentContour(cx - 28, cy + 28, cx + 28, cy - 28, 12)), kCream);
    c.Paint(Fill(c, {{cx, cy - 22}, {cx + 11, cy + 2}, {cx, cy + 12}, {cx - 11, cy + 2}}),
            Hex(0xE0631C));
    Label(c, "XENTHORA", FitPx("XENTHORA", 48, 360), kCream, Hex(0x3A2410), int(cx), 158, 3);
    return c;
}

Canvas GameLogo(const ArtEntry& e, Rgba fill, Rgba outline)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    const int w = e.mCelWidth, h = e.mCelHeight;
    Label(c, "MORVESSA", FitPx("MORVESSA", h * 0.62, w - 24), fill, outline, w / 2, int(h * 0.38),
          4);
    Label(c, "THE TIDE LANTERN", h * 0.17, kCream, outline, w / 2, int(h * 0.74), 2);
    // A wave under the subtitle.
    Contour wave;
    for (int i = 0; i <= 40; ++i)
        wave.push_back({w * 0.2 + w * 0.6 * i / 40, h * 0.86 + 4 * std::sin(i * 0.6)});
    for (int i = 40; i >= 0; --i)
        wave.push_back({w * 0.2 + w * 0.6 * i / 40, h * 0.86 + 4 * std::sin(i * 0.6) + 3});
    c.Paint(Fill(c, wave), fill);
    return c;
}

// The loading bar's three pieces in a main colour.
Canvas BarBase(const ArtEntry& e, Rgba main)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    Panel(c, 0, 0, e.mCelWidth, e.mCelHeight, kSlateDark, Darker(main, 0.35), e.mCelHeight / 4);
    return c;
}

Canvas Bar(const ArtEntry& e, Rgba main)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    const int h = e.mCelHeight;
    const Mask body = Fill(c, RoundRectContour(0, 0, e.mCelWidth, h, h / 2.0));
    c.Paint(body,
            [&](int, int y) { return Mix(Lighter(main, 0.35), Darker(main, 0.3), double(y) / h); });
    c.Paint(Fill(c, RoundRectContour(h / 3.0, 3, e.mCelWidth - h / 1.5, h / 4.0, h / 8.0)),
            Hex(0xFFFFFF, 90));
    return c;
}

Canvas BarText(const ArtEntry& e, const std::string& text, Rgba main)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    Label(c, text, FitPx(text, e.mCelHeight * 0.8, e.mCelWidth - 8), main, kInk, e.mCelWidth / 2,
          e.mCelHeight / 2, 2);
    return c;
}

// ---- dialog and button pieces ----------------------------------------------------------

Canvas DialogBox(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    Panel(c, 0, 0, e.mCelWidth, e.mCelHeight, WithAlpha(kSlate, 235), kAmberDark, 10);
    return c;
}

Canvas Buttons(const ArtEntry& e, const std::string& label, Rgba face)
{
    Canvas c = ButtonStrip(e.mCelWidth, e.mCelHeight, e.mCols, label, face);
    return c;
}

// Unchecked and checked looks, as high as an options label so that the
// panel's rows of boxes and labels keep in step.
Canvas CheckBox(const ArtEntry& e)
{
    Canvas c(e.mCelWidth * 2, e.mCelHeight);
    const double k = e.mCelWidth / 32.0;
    for (int i = 0; i < 2; ++i)
    {
        const int x = i * e.mCelWidth;
        Panel(c, x + 1, 1, e.mCelWidth - 2, e.mCelHeight - 2, kSlateDark, kAmberDark, 4);
        if (i == 1)
        {
            const Contour tick = {{x + 8 * k, 16 * k},  {x + 13 * k, 21 * k}, {x + 24 * k, 8 * k},
                                  {x + 27 * k, 11 * k}, {x + 13 * k, 27 * k}, {x + 5 * k, 19 * k}};
            c.Paint(Fill(c, tick), kAmber);
        }
    }
    return c;
}

Canvas SliderBar(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight * 2);
    for (int row = 0; row < 2; ++row)
    {
        const double y = row * e.mCelHeight;
        const Mask track =
            Fill(c, RoundRectContour(2, y + 6, e.mCelWidth - 4, e.mCelHeight - 12, 4));
        c.Paint(Dilated(track, 1), kInk);
        c.Paint(track, row == 0 ? kSlateDark : kAmberDark);
    }
    return c;
}

Canvas SliderButton(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    Silhouette(c, Fill(c, RoundRectContour(3, 3, e.mCelWidth - 6, e.mCelHeight - 6, 4)), kAmber);
    return c;
}

// The level's menu button: a plaque whose outline is the button's click
// polygon, so that what looks clickable is what reacts; the label is the
// button's own text, centred on (65, 47), and stays clear. The rest of the
// cel is transparent.
Canvas PlaqueButtons(const ArtEntry& e)
{
    static const double kPoly[][2] = {{35, 30}, {93, 30}, {104, 35}, {109, 46}, {102, 59},
                                      {94, 63}, {35, 63}, {26, 59},  {20, 47}};
    const double cx = 65, cy = 47;
    Canvas c(e.mCelWidth * e.mCols, e.mCelHeight);
    for (int i = 0; i < e.mCols; ++i)
    {
        const double dx = i * e.mCelWidth + (i == 2 ? 1 : 0), dy = i == 2 ? 1 : 0;
        Contour outer, inner;
        for (const auto& p : kPoly)
        {
            // The face sits 3 pixels inside the border.
            const double ox = p[0] - cx, oy = p[1] - cy;
            const double hx = ox < 0 ? 45.0 : 44.0, hy = oy < 0 ? 17.0 : 16.0;
            outer.push_back({dx + p[0], dy + p[1]});
            inner.push_back({dx + cx + ox * (hx - 3) / hx, dy + cy + oy * (hy - 3) / hy});
        }
        const Rgba face = i == 1   ? Lighter(kSlateLight, 0.2)
                          : i == 2 ? Darker(kSlateLight, 0.2)
                                   : kSlateLight;
        c.Paint(Fill(c, outer), i == 1 ? kAmber : kAmberDark);
        const Mask field = Fill(c, inner);
        c.Paint(field, face);
        c.Paint(Minus(field, Shifted(field, 0, 1)), Lighter(face, 0.35));
    }
    return c;
}

// ---- level-wide pieces -----------------------------------------------------------------

Canvas ObjectBar(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    // The tab at 510..630 x 0..20 and the bar below it.
    c.Paint(Fill(c, RoundRectContour(510, 0, 120, 28, 8)), Hex(0x5A3A20));
    c.Paint(Fill(c, ArrowContour(570, 10, 16, 12, -90)), kAmber);
    Panel(c, 0, 20, e.mCelWidth, e.mCelHeight - 20, Hex(0x3B2716, 235), Hex(0x5A3A20), 8);
    // The slots: from x 160, y 21, one every 56 pixels.
    for (int x = 160; x + 56 <= e.mCelWidth - 120; x += 56)
        c.Paint(FillPolygon(c.Width(), c.Height(),
                            {RectContour(x + 2, 23, 52, 52), RectContour(x + 4, 25, 48, 48)}),
                Hex(0xC9A66B, 120));
    return c;
}

// A frame with a clear middle, for the close-ups.
Canvas ZoomFrame(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    const int w = e.mCelWidth, h = e.mCelHeight;
    const Mask frame =
        FillPolygon(w, h, {RoundRectContour(0, 0, w, h, 14), RectContour(20, 20, w - 40, h - 40)});
    Silhouette(c, frame, Hex(0x6B4A2A));
    c.Paint(FillPolygon(w, h,
                        {RectContour(16, 16, w - 32, h - 32), RectContour(20, 20, w - 40, h - 40)}),
            kAmberDark);
    return c;
}

// Round buttons with a cross: normal, lit, pressed (and a fourth for books).
Canvas CloseButtons(const ArtEntry& e, int glyph)
{
    Canvas c(e.mCelWidth * e.mCols, e.mCelHeight);
    for (int i = 0; i < e.mCols; ++i)
    {
        const Rgba face = i == 1   ? Lighter(kAmberDark, 0.25)
                          : i == 2 ? Darker(kAmberDark, 0.25)
                          : i == 3 ? Hex(0x808080)
                                   : kAmberDark;
        const double s = i == 2 ? 1 : 0;
        const double cx = i * e.mCelWidth + e.mCelWidth / 2.0 + s, cy = e.mCelHeight / 2.0 + s;
        const double r = e.mCelWidth / 2.0 - 4;
        Silhouette(c, Fill(c, EllipseContour(cx, cy, r, r)), face);
        if (glyph == 0)
        {
            c.Paint(Fill(c, SegmentContour(cx - r / 2, cy - r / 2, cx + r / 2, cy + r / 2, 4)),
                    kCream);
            c.Paint(Fill(c, SegmentContour(cx - r / 2, cy + r / 2, cx + r / 2, cy - r / 2, 4)),
                    kCream);
        }
        else
            c.Paint(Fill(c, ArrowContour(cx, cy, r * 1.2, r * 0.9, glyph > 0 ? 0 : 180)), kCream);
    }
    return c;
}

// A speech box with its pointer's tip at (199, 240) in row 0 (below the
// box) and at (199, 0) in row 1 (above it).
Canvas HelpBox(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight * 2);
    for (int row = 0; row < 2; ++row)
    {
        const double y = row * e.mCelHeight;
        const double top = y + (row == 1 ? 26 : 2),
                     bottom = y + (row == 0 ? 214 : e.mCelHeight - 2);
        const Contour pointer = row == 0
                                    ? Contour{{184, bottom - 2}, {199, y + 240}, {214, bottom - 2}}
                                    : Contour{{184, top + 2}, {199, y + 1}, {214, top + 2}};
        const Mask box = Union(Fill(c, RoundRectContour(2, top, e.mCelWidth - 4, bottom - top, 14)),
                               Fill(c, pointer));
        c.Paint(Dilated(box, 2), kAmberDark);
        c.Paint(box, Hex(0xF4ECD8));
    }
    return c;
}

Canvas PlainPanel(const ArtEntry& e, Rgba field)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    Panel(c, 0, 0, e.mCelWidth, e.mCelHeight, field, kAmberDark, std::min(12, e.mCelHeight / 4));
    return c;
}

// ---- the info overlay --------------------------------------------------------------------

constexpr double kTurn = 6.283185307179586;

// The harbour at night with the Tide Lantern gone dark, large in the middle;
// the lower third fades to black, where the text strip and the prompt lie.
// The movies' frame: a dark band above a clear 1024 x 512 window at y 128,
// brass lines along the window's edges, and the band below left clear, for
// the skip button drawn under the frame.
Canvas MovieBorder(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h, Hex(0x000000, 0));
    const int top = 128, bottom = 640;
    c.Gradient(0, 0, w, top, Hex(0x05070B), Hex(0x11161F));
    c.Fill(0, top - 4, w, 2, Hex(0xB08A4A));
    c.Fill(0, bottom + 2, w, 2, Hex(0xB08A4A, 200));
    c.Fill(0, top - 1, w, 1, Hex(0x000000, 160));
    return c;
}

Canvas InfoOverlay(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h, Hex(0x000000));
    HarbourNight(c, e.mId);
    c.Fill(0, 0, w, h, Hex(0x02040C, 110));
    // The lantern: a ring, a cap, a glass body between four bars and a base.
    const double cx = w / 2.0, top = 110;
    const Rgba iron = Hex(0x2A2F38), glass = Hex(0x1B2A36);
    c.Paint(FillPolygon(
                w, h, {EllipseContour(cx, top + 14, 20, 20), EllipseContour(cx, top + 14, 12, 12)}),
            iron);
    Silhouette(
        c,
        Fill(c,
             {{cx - 40, top + 34}, {cx + 40, top + 34}, {cx + 86, top + 92}, {cx - 86, top + 92}}),
        iron);
    const Mask body = Fill(c, RoundRectContour(cx - 72, top + 92, 144, 210, 10));
    c.Paint(body, [&](int, int y) { return Mix(glass, Hex(0x0C131A), (y - top - 92) / 210.0); });
    for (int k = 0; k < 4; ++k)
        c.Paint(Fill(c, RectContour(cx - 72 + k * 44, top + 92, 8, 210)), iron);
    // What is left of the flame: an ember at the wick.
    c.Paint(Fill(c, EllipseContour(cx, top + 270, 26, 14)), Hex(0xE0631C, 50));
    c.Paint(Fill(c, EllipseContour(cx, top + 272, 7, 4)), Hex(0xF2B84B, 200));
    Silhouette(c,
               Fill(c, {{cx - 90, top + 302},
                        {cx + 90, top + 302},
                        {cx + 70, top + 340},
                        {cx - 70, top + 340}}),
               iron);
    // Darkened edges, black below the picture's middle.
    c.Paint(Fill(c, RectContour(0, 0, w, h)),
            [&](int x, int y)
            {
                const double dx = (x - w / 2.0) / (w * 0.62), dy = (y - h * 0.4) / (h * 0.75);
                const double edge = std::clamp(std::sqrt(dx * dx + dy * dy) - 0.45, 0.0, 1.0);
                const double below = std::clamp((y - h * 0.58) / (h * 0.2), 0.0, 1.0);
                return Hex(0x000000, int(std::lround(255 * std::max(edge * 1.6, below * 0.92))));
            });
    return c;
}

// A dark band, clear at its top and bottom and faded towards its ends, with
// amber rules along both edges; the typed text sits in its middle.
Canvas InfoOverlayStrip(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    auto ramp = [](double d, double over) { return std::clamp(d / over, 0.0, 1.0); };
    c.Paint(Fill(c, RectContour(0, 0, w, h)),
            [&](int x, int y)
            {
                const double across = ramp(std::min(x + 0.5, w - x - 0.5), 140);
                const double down = ramp(std::min(y + 0.5, h - y - 0.5), 22);
                return Hex(0x0E141D, int(std::lround(200 * down * (0.45 + 0.55 * across))));
            });
    for (double y : {12.0, h - 14.0})
    {
        c.Paint(Fill(c, RectContour(40, y, w - 80, 2)),
                [&](int x, int) {
                    return WithAlpha(
                        kAmber, int(std::lround(200 * ramp(std::min(x - 40, w - 40 - x), 260))));
                });
        c.Paint(
            Fill(c,
                 {{w / 2.0, y - 5}, {w / 2.0 + 6, y + 1}, {w / 2.0, y + 7}, {w / 2.0 - 6, y + 1}}),
            kAmber);
    }
    return c;
}

// One face of the emblem: a bronze ring round a sea-blue field with the
// house's M over a wave (front) or the lantern's star (back).
Canvas EmblemFace(int size, bool front)
{
    Canvas c(size, size);
    const double r = size / 2.0, outer = r * 0.76, inner = r * 0.63;
    c.Paint(Fill(c, EllipseContour(r, r, outer + 2, outer + 2)), Hex(0x4A2E12));
    c.Paint(Fill(c, EllipseContour(r, r, outer, outer)),
            [&](int, int y) { return Mix(Lighter(kAmber, 0.3), kAmberDark, y / double(size)); });
    const Rgba field = front ? Hex(0x1E4A5A) : Hex(0x15323E);
    c.Paint(Fill(c, EllipseContour(r, r, inner, inner)), field);
    if (front)
    {
        Label(c, "M", size * 0.36, kCream, Darker(field, 0.5), int(r), int(r - size * 0.05), 1);
        Contour wave;
        for (int i = 0; i <= 16; ++i)
            wave.push_back(
                {r - inner * 0.6 + inner * 1.2 * i / 16, r + inner * 0.55 + 2 * std::sin(i * 0.8)});
        for (int i = 16; i >= 0; --i)
            wave.push_back({r - inner * 0.6 + inner * 1.2 * i / 16,
                            r + inner * 0.55 + 2 * std::sin(i * 0.8) + 2.5});
        c.Paint(Fill(c, wave), Hex(0x7FD0D8));
    }
    else
        c.Paint(Fill(c, StarContour(r, r, inner * 0.75, inner * 0.32, 8)), kAmber);
    return c;
}

// The emblem turning once round its upright axis over 23 cels while its
// halo swells and fades twice; the unused 24th cel holds only its index.
// Each face is squeezed across by the cosine of the turn and stands on the
// coin's edge, which shows most when the coin is side on.
Canvas InfoOverlayEmblem(const ArtEntry& e)
{
    constexpr int kUsed = 23;
    const int size = e.mCelWidth;
    const Canvas faces[2] = {EmblemFace(size, true), EmblemFace(size, false)};
    Canvas c(size * e.mCols, size * e.mRows);
    const double r = size / 2.0, radius = r * 0.76 + 2;
    for (int k = 0; k < kUsed; ++k)
    {
        const int ox = k % e.mCols * size, oy = k / e.mCols * size;
        const double angle = kTurn * k / kUsed;
        const double squeeze = std::cos(angle), side = std::sin(angle);
        const double glow = 0.5 + 0.5 * std::cos(2 * angle);
        c.Paint(Fill(c, EllipseContour(ox + r, oy + r, r - 1, r - 1)),
                Hex(0xF2B84B, int(20 + 40 * glow)));
        c.Paint(Fill(c, EllipseContour(ox + r, oy + r, r * 0.88, r * 0.88)),
                Hex(0xFFE2A0, int(15 + 35 * glow)));
        // The edge: the face's outline and its copy set off by the coin's
        // thickness, and the band between them.
        const double rx = std::max(0.5, radius * std::fabs(squeeze)), thick = 6 * side;
        const Mask edge = Union(Union(Fill(c, EllipseContour(ox + r, oy + r, rx, radius)),
                                      Fill(c, EllipseContour(ox + r + thick, oy + r, rx, radius))),
                                Fill(c, RectContour(ox + r + std::min(0.0, thick), oy + r - radius,
                                                    std::fabs(thick), 2 * radius)));
        c.Paint(edge, Hex(0x6B4516));
        const double scale = std::fabs(squeeze);
        if (scale < 0.03)
            continue;
        const Canvas& face = faces[squeeze >= 0 ? 0 : 1];
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // Bilinear across, on premultiplied colour so the rim does
                // not pick up the clear pixels' colour.
                const double u = r + (x + 0.5 - r) / scale - 0.5;
                const int u0 = int(std::floor(u));
                const double f = u - u0;
                double acc[4] = {0, 0, 0, 0};
                for (int t = 0; t < 2; ++t)
                {
                    const int sx = u0 + t;
                    if (sx < 0 || sx >= size)
                        continue;
                    const double wgt = t ? f : 1 - f;
                    const Rgba p = FromArgb(face.Get(sx, y));
                    acc[0] += wgt * p.r * p.a;
                    acc[1] += wgt * p.g * p.a;
                    acc[2] += wgt * p.b * p.a;
                    acc[3] += wgt * p.a;
                }
                if (acc[3] <= 0.5)
                    continue;
                c.Blend(ox + x, oy + y,
                        {int(std::lround(acc[0] / acc[3])), int(std::lround(acc[1] / acc[3])),
                         int(std::lround(acc[2] / acc[3])), int(std::lround(acc[3]))});
            }
    }
    return c;
}

// The credits' picture: the Tide Lantern lit, its glow spilling over the
// sea. Taller than 100 pixels, as the credits fade such lines more slowly.
Canvas CreditsLantern(const ArtEntry& e)
{
    const double w = e.mCelWidth, cx = w / 2;
    Canvas c(e.mCelWidth, e.mCelHeight);
    for (int r = 70; r >= 20; r -= 10)
        c.Paint(Fill(c, EllipseContour(cx, 70, r * 1.6, r)), Hex(0xF2B84B, 18));
    // Waves under it.
    for (int k = 0; k < 3; ++k)
        c.Paint(Fill(c, RoundRectContour(30 + k * 20, 132 + k * 8, w - 60 - k * 40, 4, 2)),
                Hex(0x4FB3B0, 160 - k * 40));
    // The lamp: a ring on top, a roof, the glass with its flame, a base.
    c.Paint(FillPolygon(c.Width(), c.Height(),
                        {EllipseContour(cx, 16, 9, 9), EllipseContour(cx, 16, 5, 5)}),
            kAmberDark);
    Silhouette(c, Fill(c, {{cx - 34, 48}, {cx, 24}, {cx + 34, 48}}), Hex(0x6B4A22));
    Silhouette(c, Fill(c, RoundRectContour(cx - 26, 48, 52, 62, 6)), Hex(0x6B4A22));
    c.Paint(Fill(c, RoundRectContour(cx - 20, 54, 40, 50, 4)), Hex(0xFFE2A0, 220));
    c.Paint(Fill(c, {{cx, 62}, {cx + 10, 86}, {cx, 98}, {cx - 10, 86}}), Hex(0xE0631C));
    c.Paint(Fill(c, {{cx, 72}, {cx + 5, 88}, {cx, 95}, {cx - 5, 88}}), Hex(0xFFF4C8));
    Silhouette(c, Fill(c, RoundRectContour(cx - 34, 110, 68, 12, 3)), Hex(0x6B4A22));
    return c;
}

// A thin amber rule with a diamond at its middle, between credits sections.
Canvas CreditsDivider(const ArtEntry& e)
{
    const double w = e.mCelWidth, h = e.mCelHeight, cx = w / 2, cy = h / 2;
    Canvas c(e.mCelWidth, e.mCelHeight);
    c.Paint(Fill(c, RoundRectContour(20, cy - 1, w - 40, 2, 1)), WithAlpha(kAmberDark, 220));
    c.Paint(Fill(c, {{cx, cy - 8}, {cx + 10, cy}, {cx, cy + 8}, {cx - 10, cy}}), kAmber);
    return c;
}

Canvas NextStage(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    const double r = e.mCelWidth / 2.0;
    c.Paint(Fill(c, EllipseContour(r, r, r - 1, r - 1)), Hex(0xF2B84B, 60));
    c.Paint(Fill(c, EllipseContour(r, r, r - 10, r - 10)), Hex(0xF2B84B, 110));
    Silhouette(c, Fill(c, ArrowContour(r, r, r * 1.2, r * 0.9, 0)), kCream);
    return c;
}

// The tunnel's wall texture: rings of stone blocks in the sea's teal, the
// mortar darker, so that the 2D and 3D tunnels show their rush of depth.
// Rows are depth, columns the angle round the tunnel; both wrap.
Canvas TunnelWalls(const ArtEntry& e, Rgba stone)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h, Darker(stone, 0.65));
    platform::SeedRand(HashName(e.mId));
    const int rows = 8, cols = 16, bh = h / rows, bw = w / cols;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k)
        {
            const int shift = (r % 2) * bw / 2;
            const int shade = platform::Rand() % 40;
            const Rgba face = Mix(stone, Hex(0x000000), shade / 160.0);
            const int x = k * bw + shift, y = r * bh;
            // Wrapped round the right edge (Fill clips each copy).
            for (int px : {x, x - w})
            {
                c.Fill(px + 2, y + 2, bw - 4, bh - 4, face);
                c.Fill(px + 3, y + 3, bw - 8, 1, Lighter(face, 0.25));
            }
        }
    return c;
}

// The far end of the tunnel: a bright disc with a soft halo, turned by the
// tunnel as it runs (the rays show the turn).
Canvas TunnelEnd(const ArtEntry& e)
{
    const double r = e.mCelWidth / 2.0;
    Canvas c(e.mCelWidth, e.mCelHeight);
    for (int i = 0; i < 6; ++i)
        c.Paint(Fill(c, EllipseContour(r, r, r - 1 - i * r / 8, r - 1 - i * r / 8)),
                Hex(0xDFF6FF, 30 + i * 12));
    for (int i = 0; i < 8; ++i)
    {
        const double t = i * 3.14159265358979323846 / 4;
        c.Paint(
            Fill(c, SegmentContour(r, r, r + std::cos(t) * (r - 6), r + std::sin(t) * (r - 6), 6)),
            Hex(0xFFFFFF, 90));
    }
    c.Paint(Fill(c, EllipseContour(r, r, r * 0.25, r * 0.25)), Hex(0xFFFFFF));
    return c;
}

// The clear picture the 3D tunnel's end is drawn with: white fading out.
Canvas Transparent(const ArtEntry& e)
{
    const double r = e.mCelWidth / 2.0;
    Canvas c(e.mCelWidth, e.mCelHeight);
    for (int i = 0; i < 8; ++i)
        c.Paint(Fill(c, EllipseContour(r, r, r - i * r / 8, r - i * r / 8)), Hex(0xFFFFFF, 24));
    return c;
}

// The big cloud that drifts over the menu: flat white blobs in three levels
// of alpha, the denser inside the lighter.
Canvas BigCloud(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    platform::SeedRand(HashName(e.mId));
    struct Blob
    {
        double x, y, r;
    };
    std::vector<Blob> blobs;
    for (int i = 0; i < 18; ++i)
    {
        const double t = i / 17.0;
        blobs.push_back({w * (0.12 + 0.76 * t) + platform::Rand() % 60 - 30,
                         h * (0.5 + 0.12 * std::sin(t * 6)) + platform::Rand() % 80 - 40,
                         90.0 + platform::Rand() % 90});
    }
    const double scales[3] = {1.0, 0.72, 0.45};
    const int alphas[3] = {70, 140, 210};
    Mask levels[3];
    for (int k = 0; k < 3; ++k)
    {
        levels[k] = Mask(w, h);
        for (const Blob& b : blobs)
            levels[k].Merge(FillPolygon(
                w, h, EllipseContour(b.x, b.y, b.r * scales[k], b.r * scales[k] * 0.7)));
    }
    Canvas c(w, h);
    for (int y = levels[0].mY0; y < levels[0].mY1; ++y)
        for (int x = levels[0].mX0; x < levels[0].mX1; ++x)
        {
            double a = 0;
            for (int k = 0; k < 3; ++k)
                a = std::max(a, double(levels[k].At(x, y)) * alphas[k]);
            if (a > 0)
                c.Set(x, y, uint32_t(std::lround(a)) << 24 | 0xFFFFFFu);
        }
    return c;
}

ArtEntry Entry(const std::string& group, const std::string& id, const std::string& path, int w,
               int h, int rows, int cols, std::function<Canvas(const ArtEntry&)> paint,
               ArtFormat format = ArtFormat::Png, const std::string& attributes = "")
{
    ArtEntry e;
    e.mGroup = group;
    e.mId = id;
    e.mPath = path;
    e.mCelWidth = w;
    e.mCelHeight = h;
    e.mRows = rows;
    e.mCols = cols;
    e.mFormat = format;
    e.mAttributes = attributes;
    e.mPaint = std::move(paint);
    return e;
}

} // namespace

std::vector<ArtEntry> ShellArt()
{
    const Rgba teal = Hex(0x4FB3B0);
    std::vector<ArtEntry> art = {
        // The title screen.
        Entry("TitleScreen", "MV_IMG_TSCR_XENTHORA_LOGO", "images/title/xenthora_logo", 400, 200, 1,
              1, MakerLogo, ArtFormat::JpegWithMask),
        Entry("TitleScreen", "MV_IMG_TSCR_MORVESSA", "images/title/morvessa", 420, 160, 1, 1,
              [](const ArtEntry& e) { return GameLogo(e, kAmber, Hex(0x2A1706)); }),
        Entry("TitleScreen", "MV_IMG_TSCR_LOADING_BAR_BASE", "images/title/loading_bar_base", 600,
              40, 1, 1, [](const ArtEntry& e) { return BarBase(e, kAmber); }),
        Entry("TitleScreen", "MV_IMG_TSCR_LOADING_BAR", "images/title/loading_bar", 580, 24, 1, 1,
              [](const ArtEntry& e) { return Bar(e, kAmber); }),
        Entry("TitleScreen", "MV_IMG_TSCR_LOADING_TEXT", "images/title/loading_text", 200, 30, 1, 1,
              [](const ArtEntry& e) { return BarText(e, "LOADING", kAmber); }),
        Entry("TitleScreen", "MV_IMG_TSCR_LOADING_ROOM", "images/title/loading_room", 1024, 768, 1,
              1, LoadingRoom, ArtFormat::Jpeg),
        // The day menu's big cloud, loaded with the day's half of the menu.
        Entry("MenuDay", "MV_IMG_EFFECT_big_cloud", "images/effects/big_cloud", 1100, 800, 1, 1,
              BigCloud),
        // The stage loader's bar, in the sea's teal.
        Entry("LevelLoader", "MV_IMG_LLDR_LOADING_BAR_BASE", "images/loader/loading_bar_base", 600,
              40, 1, 1, [teal](const ArtEntry& e) { return BarBase(e, teal); }),
        Entry("LevelLoader", "MV_IMG_LLDR_LOADING_BAR", "images/loader/loading_bar", 580, 24, 1, 1,
              [teal](const ArtEntry& e) { return Bar(e, teal); }),
        Entry("LevelLoader", "MV_IMG_LLDR_LOADING_TEXT", "images/loader/loading_text", 200, 30, 1,
              1, [teal](const ArtEntry& e) { return BarText(e, "LOADING", teal); }),
        // Dialog and button pieces.
        Entry("Interface", "MV_IMG_INTF_DIALOG_BOX", "images/intf/dialog_box", 60, 60, 1, 1,
              DialogBox),
        Entry("Interface", "MV_IMG_INTF_DIALOG_BUTTON", "images/intf/dialog_button", 150, 44, 1, 3,
              [](const ArtEntry& e) { return Buttons(e, "", kSlateLight); }),
        Entry("Interface", "MV_IMG_INTF_CHECK_BOX", "images/intf/check_box", 20, 20, 1, 2,
              CheckBox),
        Entry("Interface", "MV_IMG_INTF_SLIDER_BAR", "images/intf/slider_bar", 220, 20, 2, 1,
              SliderBar),
        Entry("Interface", "MV_IMG_INTF_SLIDER_BUTTON", "images/intf/slider_button", 18, 30, 1, 1,
              SliderButton),
        Entry("Interface", "MV_IMG_INTF_GAME_SCR_BUTTON", "images/intf/game_scr_button", 130, 80, 1,
              3, PlaqueButtons),
        Entry("Interface", "MV_IMG_INTF_SKIP_BUTTON", "images/intf/skip_button", 150, 44, 1, 3,
              [](const ArtEntry& e) { return Buttons(e, "SKIP", kAmberDark); }),
        // The menu's logo (the rest of the menu: art_menu.cpp).
        Entry("Menu", "MV_IMG_MENU_MORVESSA", "images/menu/morvessa", 560, 200, 1, 1,
              [](const ArtEntry& e) { return GameLogo(e, kAmber, Hex(0x2A1706)); }),
        // Level-wide pieces.
        Entry("Common", "MV_IMG_CMN_OBJ_BAR", "images/cmn/obj_bar", 1024, 100, 1, 1, ObjectBar),
        Entry("Common", "MV_IMG_CMN_ZOOM_BOX", "images/cmn/zoom_box", 560, 420, 1, 1, ZoomFrame),
        Entry("Common", "MV_IMG_CMN_ZOOM_BOX_CLOSE", "images/cmn/zoom_box_close", 40, 40, 1, 3,
              [](const ArtEntry& e) { return CloseButtons(e, 0); }),
        Entry("Common", "MV_IMG_CMN_HELP_BOX", "images/cmn/help_box", 400, 260, 2, 1, HelpBox),
        Entry("Common", "MV_IMG_CMN_INFO_BOX", "images/cmn/info_box", 480, 150, 1, 1,
              [](const ArtEntry& e) { return PlainPanel(e, WithAlpha(kSlate, 235)); }),
        Entry("Common", "MV_IMG_CMN_ObjectInfoBox", "images/cmn/object_info_box", 60, 30, 1, 1,
              [](const ArtEntry& e) { return PlainPanel(e, WithAlpha(kSlateDark, 220)); }),
        Entry("Common", "MV_IMG_CMN_dialogbox", "images/cmn/dialogbox", 600, 240, 1, 1,
              [](const ArtEntry& e) { return PlainPanel(e, WithAlpha(kSlate, 240)); }),
        Entry("Common", "MV_IMG_CMN_PUZZLE_DIALOG_CLOSE", "images/cmn/puzzle_dialog_close", 40, 40,
              1, 3, [](const ArtEntry& e) { return CloseButtons(e, 0); }),
        // The books' (and the close look's) buttons: normal, lit, pressed, off.
        Entry("Common", "MV_IMG_CMN_BOOK_CLOSE", "images/cmn/book_close", 40, 40, 1, 4,
              [](const ArtEntry& e) { return CloseButtons(e, 0); }),
        Entry("Common", "MV_IMG_CMN_BOOK_NEXT", "images/cmn/book_next", 40, 40, 1, 4,
              [](const ArtEntry& e) { return CloseButtons(e, 1); }),
        Entry("Common", "MV_IMG_CMN_BOOK_PREV", "images/cmn/book_prev", 40, 40, 1, 4,
              [](const ArtEntry& e) { return CloseButtons(e, -1); }),
        // The info overlay: picture, text strip and the turning emblem.
        Entry("Common", "MV_IMG_CMN_InfoOverlay", "images/cmn/info_overlay", 1024, 768, 1, 1,
              InfoOverlay),
        Entry("Common", "MV_IMG_CMN_InfoOverlayTextStrip", "images/cmn/info_overlay_text_strip",
              1024, 160, 1, 1, InfoOverlayStrip),
        Entry("Common", "MV_IMG_CMN_MovieBorder", "images/cmn/movie_border", 1024, 768, 1, 1,
              MovieBorder),
        Entry("Common", "MV_IMG_CMN_InfoOverlayMorvessa", "images/cmn/info_overlay_morvessa", 96,
              96, 4, 6, InfoOverlayEmblem, ArtFormat::Png, "anim=\"loop\" framedelay=\"10\""),
        Entry("Common", "MV_IMG_CMN_NEXT_STAGE", "images/cmn/next_stage", 64, 64, 1, 1, NextStage,
              ArtFormat::Tga),
        // The credits' pictures (the end credits and the credits dialog).
        Entry("Common", "MV_IMG_CREDITS_LANTERN", "images/cmn/credits_lantern", 300, 160, 1, 1,
              CreditsLantern),
        Entry("Common", "MV_IMG_CREDITS_DIVIDER", "images/cmn/credits_divider", 400, 20, 1, 1,
              CreditsDivider),
        // The level-to-level tunnel.
        Entry("Common", "MV_IMG_CMN_TunnelWalls2D", "images/cmn/tunnel_walls_2d", 256, 256, 1, 1,
              [teal](const ArtEntry& e) { return TunnelWalls(e, teal); }),
        Entry("Common", "MV_IMG_CMN_TunnelWalls", "images/cmn/tunnel_walls", 256, 256, 1, 1,
              [](const ArtEntry& e) { return TunnelWalls(e, Hex(0x6E7F8C)); }),
        Entry("Common", "MV_IMG_CMN_TunnelEnd", "images/cmn/tunnel_end", 256, 256, 1, 1, TunnelEnd),
        Entry("Common", "MV_IMG_CMN_ElTransparento", "images/cmn/el_transparento", 64, 64, 1, 1,
              Transparent),
    };
    return art;
}

Canvas PublisherPicture()
{
    Canvas c(512, 256, Hex(0x000000));
    Panel(c, 16, 16, 480, 224, Hex(0x1B2430), Hex(0x8A8F99), 18);
    Silhouette(c, FillPolygon(512, 256, StarContour(256, 96, 46, 20, 5)), Hex(0xC9CED6));
    Label(c, "MORVESSA HARBOUR PRESS", FitPx("MORVESSA HARBOUR PRESS", 34, 440), Hex(0xE8ECF2),
          kInk, 256, 186, 2);
    return c;
}

} // namespace content
