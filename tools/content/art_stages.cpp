// The stages' pictures. Stage 0 (Marrow House: the Hall, the Workshop, the
// Observatory): the three backgrounds, the scene objects with their cels,
// the close-up pictures and the carried items. Stage 1 (the Undertide): the
// Sluice Gallery's background, objects, water and items. Each location has its own
// palette; objects are flat silhouettes whose outline tells them apart, with
// their name written on them, and exits carry an arrow.

#include "art.h"

#include "art_grain.h"
#include "glyphs.h"
#include "platform/random.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace content
{

namespace
{

// Used only to set angles in radians: the safe dial's ticks, the sluice gauge, the clock's hour
// marks, the valve's spokes and the mirror's swirl arms.
constexpr double kPi = 3.14159265358979323846;

const Palette kHall = {Hex(0x5E3E2A), Hex(0x3F2819), Hex(0x4A3020),
                       Hex(0x24160D), Hex(0x8C5C38), Hex(0xDDA65E)};
const Palette kWorkshop = {Hex(0x4F3C1F), Hex(0x33270F), Hex(0x3E2F17),
                           Hex(0x1D150A), Hex(0xA37C38), Hex(0xEBB649)};
const Palette kObservatory = {Hex(0x1A1D46), Hex(0x2D2152), Hex(0x241A3E),
                              Hex(0x110C21), Hex(0x55599A), Hex(0xA890E6)};
const Palette kGallery = {Hex(0x1F4A4A), Hex(0x163636), Hex(0x1C3B30),
                          Hex(0x0C1E18), Hex(0x3F7F6A), Hex(0x8FE0C0)};

const Rgba kDark = Hex(0x0B0806);
const Rgba kPaper = Hex(0xEEE3C8);

// ---- light ------------------------------------------------------------------------------

// Where a location's light comes from and its colour: the Hall's
// chandelier, the Workshop's hanging lamp, the Observatory's moonlit slit,
// the Gallery's grating; each hangs or opens where no object stands.
struct Light
{
    double x, y;  // on the 1024 x 768 screen
    double reach; // radius of the pool it casts
    Rgba colour;
};

// Matches palettes by address, not by value, so only the four named palette objects are told
// apart; any other palette, even a copy of one of them, gets the Hall's warm default light. The
// coordinates are on the screen; Room adds its own top offset when it paints the source.
Light LightOf(const Palette& p)
{
    if (&p == &kWorkshop)
        return {540, 50, 560, Hex(0xFFC05A)};
    if (&p == &kObservatory)
        return {512, 40, 560, Hex(0xB8C4FF)};
    if (&p == &kGallery)
        return {700, 60, 560, Hex(0x9FF0D8)};
    // The Hall's light, and the fallback: it sits at the screen's top centre, and its reach of 600
    // is the widest of the four.
    return {512, 40, 600, Hex(0xFFD9A0)};
}

// A shape lit from the top left: darker outline, a gradient from a lit
// corner (tinted by the light) to a shaded one, texture from smooth noise,
// a bright rim on the lit edges and a dark one on the far edges.
void Lit(Canvas& c, const Mask& shape, Rgba colour, uint32_t seed, Rgba light = Hex(0xFFE8C0))
{
    // An empty mask has no ink box to scale by, so it is skipped before InkBox and the divisions
    // below.
    if (shape.Empty())
        return;
    const content::Box b = InkBox(shape);
    // Each side is at least 1, so the gradient never divides by zero, even for a shape one pixel
    // wide or tall.
    const double bw = std::max(1, b.x1 - b.x0), bh = std::max(1, b.y1 - b.y0);
    // The outline goes first, grown 2 pixels and darkened, so the body painted next covers all of
    // it but a 2 pixel rim. It keeps the colour's own alpha, so a translucent colour gets an
    // equally translucent outline.
    c.Paint(Dilated(shape, 2), WithAlpha(Darker(colour, 0.62), colour.a));
    // The lit end is lightened and tinted 10% toward the location's light; the shaded end is only
    // darkened, so the light's hue shows on the top left alone.
    const Rgba top = Mix(Lighter(colour, 0.26), light, 0.1), bottom = Darker(colour, 0.34);
    c.Paint(shape,
            [&](int x, int y)
            {
                // The ramp runs diagonally and leans on height: at the ink box's top left t is 0
                // (pure `top`), at its bottom right 1, and at its top right only 0.35, so shapes
                // darken mostly from top to bottom.
                const double t = std::clamp((x - b.x0) / bw * 0.35 + (y - b.y0) / bh * 0.65, 0.0, 1.0);
                // Smooth texture only: per-pixel grain would cost the PNG
                // files several times their size.
                return Grained(Mix(top, bottom, t), Smooth(x, y, 14, seed) * 0.05);
            });
    // Pixels of the shape that are not in the shape moved 1 right and 1 down lie on its top and
    // left edges. They get the light rim at two thirds of the colour's alpha (255 gives 170).
    c.Paint(Minus(shape, Shifted(shape, 1, 1)),
            WithAlpha(Lighter(Mix(colour, light, 0.3), 0.5), colour.a * 2 / 3));
    // The same trick reversed: removing the shape moved 2 up and left leaves a 2 pixel band on the
    // bottom and right edges, darkened at two fifths of the alpha (255 gives 102).
    c.Paint(Minus(shape, Shifted(shape, -2, -2)), WithAlpha(Darker(colour, 0.55), colour.a * 2 / 5));
}

// A soft shadow: the shape moved by (dx, dy) and grown in steps of falling
// alpha.
void SoftShadow(Canvas& c, const Mask& shape, int dx, int dy, int alpha)
{
    // Four copies, grown by 3, 2, 1 and 0 pixels and each a quarter of `alpha`, so the shadow's
    // core stacks all four layers while its fringe gets only the outer one; 120 paints each layer
    // at 30.
    for (int r = 3; r >= 0; --r)
        c.Paint(Shifted(Dilated(shape, r), dx, dy), Hex(0x000000, alpha / 4));
}

// ---- backgrounds -------------------------------------------------------------------------

// Wall and floor lit from the location's light: plaster or stone with smooth
// noise, a wainscot, boards or flags running to a vanishing point, a pool of
// light and the light's source, fittings along the ceiling, darker corners,
// and the location's name in the top left corner. The objects stand over
// most of the wall, so no furniture is painted in.
void Room(Canvas& c, int top, const Palette& p, const std::string& name, bool dark, bool jpeg)
{
    // Fine grain only where JPEG keeps it cheap.
    const double fine = jpeg ? 1.0 : 0.0;
    // The wall covers rows 0 to 519 below `top` and the floor the 248 rows after it. `top` lets
    // two rooms share one tall canvas, as the Workshop's two rows do.
    const int w = c.Width(), floorY = top + 520, bottom = top + 768;
    // Seeding the noise with the room's name keeps each background's texture the same from run to
    // run and different from the other rooms'.
    const uint32_t seed = HashName(name);
    const Light light = LightOf(p);
    // Wooden boards for the Hall and Workshop, stone flags elsewhere. This changes both the
    // floor's grain and how strong the cross joints are drawn.
    const bool boards = &p == &kHall || &p == &kWorkshop;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int sy = y - top;
            Rgba base;
            if (sy < 520)
            {
                // Wall colour runs from the palette's top to its bottom shade over the wall's 520
                // rows. Coarse noise (scale 70) always applies; the finer noise and per-pixel
                // grain are multiplied by `fine`, so they drop out for a PNG background.
                base = Mix(p.wallTop, p.wallBottom, sy / 520.0);
                base = Grained(base, Smooth(x, sy, 70, seed) * 0.07 + Smooth(x, sy, 11, seed + 1) * 0.03 * fine +
                                         Grain(x, sy, seed) * 0.015 * fine);
                // The wainscot fills the wall's last 90 rows. Its first 6 rows are the lightened
                // top rail; below that, each 128 pixel panel gets a dark 3 pixel stile at its
                // left, plus inner moulding lines at columns 14 and 113 between rows 447 and 499.
                if (sy >= 430)
                {
                    // The wainscot: panels with a lit top rail.
                    base = Darker(base, 0.18);
                    const int px = x % 128;
                    if (sy < 436)
                        base = Lighter(base, 0.22);
                    else if (px < 3 || (sy > 446 && sy < 500 && (px == 14 || px == 113)))
                        base = Darker(base, 0.25);
                }
            }
            else
            {
                // t is 0 at the horizon and nearly 1 at the screen's bottom edge. It blends the
                // floor from far to near colour and drives the perspective below.
                const double t = (sy - 520) / 248.0;
                base = Mix(p.floorFar, p.floorNear, t);
                // Along the boards (or across the flags) the grain runs with
                // the perspective.
                const double u = (x - 512) / (0.35 + t * 0.65);
                base = Grained(base, boards ? Smooth(u * 0.15, sy * 2.0, 9, seed + 2) * 0.08
                                            : Smooth(u, sy * 3.0, 40, seed + 3) * 0.07);
                base = Grained(base, Grain(x, sy, seed + 4) * 0.02 * fine);
            }
            // The pool of light.
            const double d = std::hypot((x - light.x) / light.reach,
                                        (sy - light.y) / (light.reach * 0.9));
            // The pool is an ellipse whose vertical radius is 0.9 of the reach. Squaring the
            // falloff keeps it soft: at the light's centre the pixel mixes 32% toward the light's
            // colour, and at half the reach only 8%.
            const double glow = std::max(0.0, 1.0 - d);
            base = Mix(base, light.colour, glow * glow * 0.32);
            c.Set(x, y, ToArgb(base));
        }
    // Used to clip the fanned lines below, so they show on the floor and not on the wall.
    const Mask floor = FillPolygon(w, c.Height(), RectContour(0, floorY, w, 248));
    // Thirteen lines fan from a vanishing point 380 rows down the wall, centred on x 512, to the
    // bottom edge at 190 pixel spacing. Only their parts on the floor survive the intersection.
    for (int i = -6; i <= 6; ++i)
        c.Paint(
            Intersect(floor, FillPolygon(w, c.Height(),
                                         SegmentContour(512, top + 380, 512 + i * 190, bottom, 2))),
            WithAlpha(Darker(p.floorFar, 0.5), 90));
    for (int i = 0; i < 4; ++i)
    {
        // The cross joints are spaced by the square of their index, at 30, 48, 102 and 192 rows
        // below the skirting, so they open out toward the viewer. Board joints are fainter (alpha
        // 30) than flag joints (70).
        const int y = floorY + 30 + i * i * 18;
        c.Fill(0, y, w, 1, WithAlpha(Darker(p.floorFar, 0.5), boards ? 30 : 70));
    }
    // The skirting: lit top edge, shadow on the floor below.
    c.Gradient(0, floorY - 10, w, 10, Darker(p.object, 0.3), Darker(p.object, 0.55));
    // The skirting's top row, lightened, over the gradient just laid.
    c.Fill(0, floorY - 10, w, 1, WithAlpha(Lighter(p.object, 0.3), 160));
    // The shadow the skirting casts on the floor fades out over 14 rows.
    c.Gradient(0, floorY, w, 14, Hex(0x000000, 90), Hex(0x000000, 0));
    // Pipes along the ceiling of the Workshop and the Gallery, a picture
    // rail in the Hall.
    if (&p == &kWorkshop || &p == &kGallery)
        for (int i = 0; i < 2; ++i)
        {
            // The two pipes differ in height and depth: the upper one 10 pixels thick at 44 rows
            // down, the lower 7 pixels thick at 60.
            const Rgba metal = &p == &kGallery ? Hex(0x4A6A60) : Hex(0x8A6A3A);
            const Mask pipe =
                FillPolygon(w, c.Height(), RectContour(0, top + 44 + i * 16, w, 10 - i * 3));
            SoftShadow(c, pipe, 0, 4, 50);
            Lit(c, pipe, metal, seed + 20 + i, light.colour);
            // Clamps every 180 pixels, the lower pipe's row starting 90 pixels further right so
            // the two rows alternate. Each clamp is a little taller than its pipe and starts 2
            // rows above it.
            for (int x = 60 + i * 90; x < w; x += 180)
                Lit(c, FillPolygon(w, c.Height(), RectContour(x, top + 42 + i * 16, 8, 14 - i * 3)),
                    Darker(metal, 0.25), seed + 30, light.colour);
        }
    else if (&p == &kHall)
    {
        // The picture rail: a 5 row dark band with a 1 row highlight along its top.
        c.Fill(0, top + 96, w, 5, Darker(p.wallTop, 0.3));
        c.Fill(0, top + 96, w, 1, Lighter(p.wallTop, 0.25));
    }
    // The light's source.
    if (&p == &kWorkshop || &p == &kHall)
    {
        // The Workshop's lamp on a chain, its shade lit from inside; the
        // Hall's chandelier, a brass ring of candles.
        const double lx = light.x, ly = top + light.y;
        // Six ellipses, each shrinking by 17 by 13 pixels, at alpha 8 each. Their overlaps build a
        // halo brightest where all six meet, around the source.
        for (int i = 0; i < 6; ++i)
            c.Paint(FillPolygon(w, c.Height(), EllipseContour(lx, ly + 10, 120 - i * 17, 90 - i * 13)),
                    WithAlpha(light.colour, 8));
        // The chain or rod hangs from the canvas top to 20 rows above the light point, leaving
        // room for the shade or ring painted below it.
        c.Fill(int(lx) - 1, top, 2, int(light.y) - 20, Hex(0x1A120A, 230));
        if (&p == &kWorkshop)
        {
            // The lampshade is a trapezoid, 32 pixels wide at its top and 88 at its bottom. The
            // bright ellipse painted just under its lower rim is the lit opening.
            Lit(c,
                FillPolygon(w, c.Height(),
                            Contour{{lx - 16, ly - 22}, {lx + 16, ly - 22}, {lx + 44, ly + 12},
                                    {lx - 44, ly + 12}}),
                Hex(0x6A4A1E), seed, light.colour);
            c.Paint(FillPolygon(w, c.Height(), EllipseContour(lx, ly + 14, 22, 7)), Hex(0xFFF0C0));
        }
        else
        {
            // The two ellipse contours make a ring rather than a filled disc, as the paired
            // contours do for the portrait's frame, so the wall shows through the chandelier's
            // middle.
            Lit(c,
                FillPolygon(w, c.Height(),
                            {EllipseContour(lx, ly + 8, 70, 12), EllipseContour(lx, ly + 8, 62, 7)}),
                Hex(0xB8883A), seed, light.colour);
            for (int i = -3; i <= 3; ++i)
            {
                // Seven candles 19 pixels apart. Each step toward the middle raises a candle by
                // 1.5 pixels, so the centre one stands 4.5 pixels above the two outer ones,
                // following the ring's curve.
                const double x = lx + i * 19, y = ly + 2 - (3 - std::abs(i)) * 1.5;
                c.Fill(int(x) - 3, int(y) - 10, 6, 12, Hex(0xF2E8D0));
                c.Paint(FillPolygon(w, c.Height(), EllipseContour(x, y - 16, 3.5, 6)), Hex(0xFFD070));
                c.Paint(FillPolygon(w, c.Height(), EllipseContour(x, y - 16, 10, 12)),
                        Hex(0xFFD070, 40));
            }
            // Two wall sconces whose candles the Hall's flame emitters burn
            // on (their tips at x 195 and 390, y 186): clear of the
            // cabinet, the notice and the portrait.
            for (const double x : {195.0, 390.0})
            {
                // These sconces are centred on the emitter tips' own coordinates. Moving them
                // means moving the flames to match.
                const double y = top + 186;
                for (int i = 0; i < 4; ++i)
                    c.Paint(FillPolygon(w, c.Height(), EllipseContour(x, y - 4, 44 - i * 9, 40 - i * 8)),
                            WithAlpha(light.colour, 10));
                // Each sconce is built from the bottom up: a drip cup below, a stem, a dish, then
                // the candle with a shaded strip on its right side.
                Lit(c, FillPolygon(w, c.Height(), EllipseContour(x, y + 44, 9, 16)), Hex(0x9A7030),
                    seed + 40, light.colour);
                Lit(c, FillPolygon(w, c.Height(), SegmentContour(x, y + 40, x, y + 26, 4)),
                    Hex(0xB8883A), seed + 41, light.colour);
                Lit(c, FillPolygon(w, c.Height(), EllipseContour(x, y + 24, 12, 4)), Hex(0xB8883A),
                    seed + 42, light.colour);
                c.Fill(int(x) - 4, int(y), 8, 22, Hex(0xF2E8D0));
                c.Fill(int(x) + 2, int(y), 2, 22, Hex(0xD8CCB0));
            }
        }
    }
    else
    {
        // A round star slit in the Observatory's dome, a grating in the
        // Gallery's vault.
        const double wx = light.x;
        // The Observatory's opening is a tall round-ended slit, 120 by 300 with a radius of 58.
        // The Gallery's is a circle of radius 80 centred 110 rows down.
        const Mask window =
            &p == &kObservatory
                ? FillPolygon(w, c.Height(), RoundRectContour(wx - 60, top + 20, 120, 300, 58))
                : FillPolygon(w, c.Height(), EllipseContour(wx, top + 110, 80, 80));
        const Rgba sky = &p == &kGallery ? Hex(0x5FB8A8) : Hex(0x1A1E52);
        // A frame 8 pixels wide around the opening. The next paint lightens only its top and left
        // band, by subtracting the frame moved 2 right and down.
        c.Paint(Dilated(window, 8), WithAlpha(Darker(p.wallTop, 0.5), 220));
        c.Paint(Minus(Dilated(window, 8), Shifted(Dilated(window, 8), 2, 2)),
                WithAlpha(Lighter(p.wallTop, 0.4), 160));
        const content::Box wb = InkBox(window);
        c.Paint(window,
                [&](int x, int y)
                {
                    // Sky brightness follows the row within the opening's own ink box, light at
                    // its top and dark at its foot, whatever the shape.
                    const double t = double(y - wb.y0) / std::max(1, wb.y1 - wb.y0);
                    return Grained(Mix(Lighter(sky, 0.25), Darker(sky, 0.25), t),
                                   Smooth(x, y, 30, seed + 5) * 0.05);
                });
        const Rgba bar = WithAlpha(Darker(p.wallTop, 0.5), 230);
        if (&p == &kObservatory)
        {
            // Seeding the shared generator with the room's name repeats the same stars on each
            // run. Every later Rand call continues from this state, so any code that draws random
            // numbers must seed its own sequence first, as Shelf and Water do.
            platform::SeedRand(seed);
            for (int i = 0; i < 40; ++i)
            {
                // Stars fall in a 110 by 290 box inside the slit. Those landing in its rounded
                // ends are clipped away by the intersection with the window, and their alpha
                // ranges from 120 to 249.
                const double sx = wx - 55 + platform::Rand() % 110;
                const double sy = top + 24 + platform::Rand() % 290;
                c.Paint(Intersect(window, FillPolygon(w, c.Height(), EllipseContour(sx, sy, 1.2, 1.2))),
                        Hex(0xF4F0FF, 120 + platform::Rand() % 130));
            }
            // The dome's ribs.
            for (int i = 1; i <= 4; ++i)
                for (int side : {-1, 1})
                    c.Paint(FillPolygon(w, c.Height(),
                                        SegmentContour(512 + side * 80 * i, top,
                                                       512 + side * (110 * i + 40), top + 430, 5)),
                            WithAlpha(Darker(p.wallTop, 0.45), 150));
        }
        else
            for (int i = -2; i <= 2; ++i)
                c.Paint(Intersect(window, FillPolygon(w, c.Height(),
                                                      RectContour(wx + i * 28 - 3, top + 20, 6, 200))),
                        bar);
        // The light falling through it onto the floor.
        c.Paint(FillPolygon(w, c.Height(),
                            Contour{{wx - 70, double(floorY)},
                                    {wx + 70, double(floorY)},
                                    {wx + 200, double(bottom)},
                                    {wx - 200, double(bottom)}}),
                WithAlpha(light.colour, 24));
    }
    // The title is drawn twice, black and 2 pixels down and right first, so it reads as a shadowed
    // label on any wall colour.
    Text(c, name, 24, Hex(0x000000, 150), 18, top + 12, true);
    Text(c, name, 24, WithAlpha(shell::kCream, 215), 16, top + 10, true);
    // Corners fall into shadow.
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The vignette is an ellipse about the screen's centre (512, 384) with radii 640 by
            // 500. Past 0.62 of it, pixels darken by 0.9 per unit, capped at half. The top left
            // corner sits at 1.11 and darkens by 0.44.
            const double v = std::hypot((x - 512) / 640.0, (y - top - 384) / 500.0);
            if (v > 0.62)
                c.Set(x, y, ToArgb(Darker(FromArgb(c.Get(x, y)), std::min(0.5, (v - 0.62) * 0.9))));
        }
    // The unlit version: a black veil at alpha 150 over this room's 768 rows only, leaving any
    // room above or below it on the same canvas untouched.
    if (dark)
        c.Fill(0, top, w, 768, Hex(0x000000, 150));
}

// Builds the entry for one stage picture. For stage 0 and "BG_HALL" it gives group "Stage0", id
// "MV_IMG_S0_BG_HALL" and path "images/s0/bg_hall": the id keeps the name's case, and the path
// lower-cases it.
ArtEntry Picture(int stage, const std::string& name, int w, int h, int rows, int cols,
                 std::function<Canvas(const ArtEntry&)> paint, ArtFormat format = ArtFormat::Png)
{
    const std::string n = std::to_string(stage);
    ArtEntry e;
    e.mGroup = "Stage" + n;
    e.mId = "MV_IMG_S" + n + "_" + name;
    std::string file = name;
    // The ::tolower call without a locale comes from <cctype>. The names passed here are plain
    // ASCII upper case, digits and underscores.
    std::transform(file.begin(), file.end(), file.begin(), ::tolower);
    e.mPath = "images/s" + n + "/" + file;
    e.mCelWidth = w;
    e.mCelHeight = h;
    e.mRows = rows;
    e.mCols = cols;
    e.mFormat = format;
    e.mPaint = std::move(paint);
    return e;
}

// ---- scene objects -----------------------------------------------------------------------

enum class Kind
{
    Door,
    Cabinet,
    Figure,
    Frame,
    Safe,
    Sheet,
    Shelf,
    Box,
    Projector,
    Desk,
    Board,
    Lamp,
    Machine,
    Clock,
    Drawer,
    Table,
    Gate,
    Telescope,
    Vault,
    Step,
    Mirror,
};

// One row of the object tables: the cel size, how many cels lie side by side, which drawing
// routine paints it, an exit arrow, and the location palette that sets its colours and light.
struct ObjectArt
{
    const char* mName; // the id after MV_IMG_S0_ or MV_IMG_S1_
    int mWidth;
    int mHeight;
    // Also sets the entry's column count, so the canvas is mCels times mWidth wide.
    int mCels; // in one row
    Kind mKind;
    // Only angles of 0 or more draw an arrow; any negative value leaves the object without one.
    int mArrow; // degrees (0 right, 90 down) for exits; -1 none
    const Palette* mPalette;
};

// Paints one cel of an object into the cel at (ox, 0).
class ObjectPainter
{
public:
    // mX is the cel's left edge on the shared canvas. Every helper below adds it, so the drawing
    // routines can use cel-local x coordinates.
    ObjectPainter(Canvas& c, const ObjectArt& o, int cel)
        : mC(c), mO(o), mCel(cel), mX(cel * o.mWidth), mW(o.mWidth), mH(o.mHeight),
          mColour(o.mPalette->object), mAccent(o.mPalette->accent), mSeed(HashName(o.mName)),
          mLight(LightOf(*o.mPalette).colour)
    {
    }

    // Shadows come first so the object covers them, then the routine for its kind, then the arrow,
    // which lands on top of everything.
    void Paint()
    {
        Shadows();
        switch (mO.mKind)
        {
        case Kind::Door:
            Door();
            break;
        case Kind::Cabinet:
            Cabinet();
            break;
        case Kind::Figure:
            Figure();
            break;
        case Kind::Frame:
            Frame();
            break;
        case Kind::Safe:
            Safe();
            break;
        case Kind::Sheet:
            Sheet();
            break;
        case Kind::Shelf:
            Shelf();
            break;
        case Kind::Box:
            Box();
            break;
        case Kind::Projector:
            Projector();
            break;
        case Kind::Desk:
            Desk();
            break;
        case Kind::Board:
            Board();
            break;
        case Kind::Lamp:
            Lamp();
            break;
        case Kind::Machine:
            Machine();
            break;
        case Kind::Clock:
            Clock();
            break;
        case Kind::Drawer:
            Drawer();
            break;
        case Kind::Table:
            Table();
            break;
        case Kind::Gate:
            Gate();
            break;
        case Kind::Telescope:
            Telescope();
            break;
        case Kind::Vault:
            Vault();
            break;
        case Kind::Step:
            Step();
            break;
        case Kind::Mirror:
            Mirror(mCel);
            break;
        }
        // Exits carry an arrow, high on a door so that a knocker or handle
        // below stays in view.
        if (mO.mArrow >= 0)
            Silhouette(mC,
                       Shape(ArrowContour(mX + mW / 2.0, mO.mKind == Kind::Door ? mW * 0.38 : mH * 0.3,
                                          std::min(mW * 0.6, 60.0), std::min(mW * 0.35, 30.0),
                                          mO.mArrow)),
                       mAccent);
    }

private:
    Canvas& mC;
    const ObjectArt& mO;
    int mCel;
    double mX, mW, mH;
    Rgba mColour, mAccent;
    uint32_t mSeed;
    Rgba mLight;

    // Every shape of an object lit by its location's light.
    void Silhouette(Canvas& c, const Mask& shape, Rgba colour) { Lit(c, shape, colour, mSeed, mLight); }

    // A soft shadow on the floor under what stands there, or on the wall
    // behind and below what hangs there.
    void Shadows()
    {
        // Things standing on the floor get a shadow ellipse at their foot. Things hanging on the
        // wall get one cast down and right behind them. Doors, gates, vaults, steps and the mirror
        // get none.
        switch (mO.mKind)
        {
        case Kind::Cabinet:
        case Kind::Figure:
        case Kind::Shelf:
        case Kind::Box:
        case Kind::Projector:
        case Kind::Desk:
        case Kind::Lamp:
        case Kind::Machine:
        case Kind::Clock:
        case Kind::Table:
        case Kind::Telescope:
            // Four ellipses on the cel's bottom margin, each 5% of the width narrower and 1.5
            // pixels flatter, at alpha 40 each. The centre builds up darkest. For a 160 by 260 cel
            // the widest is 73.6 by 9.
            for (int i = 0; i < 4; ++i)
                mC.Paint(Shape(EllipseContour(mX + mW / 2, mH - kM, mW * (0.46 - i * 0.05),
                                              std::min(9.0, mH * 0.05) - i * 1.5)),
                         Hex(0x000000, 40));
            break;
        case Kind::Frame:
        case Kind::Safe:
        case Kind::Sheet:
        case Kind::Board:
        case Kind::Drawer:
            // A rectangle slightly inside the cel, shadowed 2 right and 3 down, so the plate or
            // frame seems to stand off the wall.
            SoftShadow(mC, Round(kM + 1, kM + 1, mW - 2 * kM - 4, mH - 2 * kM - 4, 6), 2, 3, 120);
            break;
        default:
            break;
        }
    }

    // Every routine insets its shapes by this margin, because Lit's outline grows 2 pixels past a
    // shape and a shape on the cel's edge would bleed into the next cel.
    static constexpr double kM = 4; // room for the outline

    // These overloads take contours in canvas coordinates and do not add mX; callers building
    // their own contours add it themselves, as the routines below do.
    Mask Shape(const Contour& c) { return FillPolygon(mC.Width(), mC.Height(), c); }
    Mask Shape(const std::vector<Contour>& c) { return FillPolygon(mC.Width(), mC.Height(), c); }
    Mask Rect(double x, double y, double w, double h)
    {
        return Shape(RectContour(mX + x, y, w, h));
    }
    Mask Round(double x, double y, double w, double h, double r)
    {
        return Shape(RoundRectContour(mX + x, y, w, h, r));
    }
    Mask Disc(double cx, double cy, double r) { return Shape(EllipseContour(mX + cx, cy, r, r)); }
    Mask Bar(double x0, double y0, double x1, double y1, double width)
    {
        return Shape(SegmentContour(mX + x0, y0, mX + x1, y1, width));
    }
    // For two-cel objects cel 1 is the opened, lit or fitted state. Routines with more cels (the
    // figure, the portrait, the clock, the mirror) read mCel directly.
    bool Open() const { return mCel >= 1; }

    // A panelled door under a round arch with iron strap hinges, a handle and,
    // on a wide door, a bronze ring knocker at (0.43, 0.28) of the picture.
    void Door()
    {
        // The arch's radius is half the door's inner width, so the semicircle spans it exactly. A
        // 150 wide door gives w 142, r 71, and its straight sides begin 75 rows down.
        const double w = mW - 2 * kM, r = w / 2;
        const Mask body = Union(Rect(kM, kM + r, w, mH - 2 * kM - r), Disc(mW / 2, kM + r, r));
        if (Open())
        {
            // The doorway's dark with a little light from beyond at its foot.
            mC.Paint(Dilated(body, 2), Darker(mColour, 0.6));
            // The doorway darkens to near black, and only its foot, where y / mH cubed nears 1,
            // takes on a dim mix of dark and the location's light.
            mC.Paint(body,
                     [&](int, int y)
                     { return Mix(Hex(0x050302), Mix(kDark, mLight, 0.25), std::pow(y / mH, 3.0)); });
            // The opened leaf is drawn as a narrow quadrilateral along the left edge, a quarter of
            // the width deep and 20 pixels shorter at each end, so it reads as swung inward.
            Silhouette(mC,
                       Shape(Contour{{mX + kM, kM + r},
                                     {mX + kM + w * 0.25, kM + r + 20},
                                     {mX + kM + w * 0.25, mH - kM - 20},
                                     {mX + kM, mH - kM}}),
                       mColour);
            return;
        }
        Silhouette(mC, body, mColour);
        // Planks.
        for (double x = kM + w / 5; x < mW - kM - 4; x += w / 5)
            mC.Paint(Intersect(body, Rect(x, kM, 1.5, mH)), WithAlpha(Darker(mColour, 0.5), 150));
        // The two sunk panels appear only on a door wider than 80 pixels; the narrow back door and
        // stair door are plain planks.
        if (w > 80)
        {
            mC.Paint(Round(kM + 14, kM + r + 40, w - 28, (mH - r) * 0.26, 4), WithAlpha(Darker(mColour, 0.25), 150));
            mC.Paint(Round(kM + 14, mH * 0.62, w - 28, mH * 0.3, 4), WithAlpha(Darker(mColour, 0.25), 150));
        }
        // Strap hinges.
        for (double y : {mH * 0.42, mH - 70})
        {
            Silhouette(mC, Rect(kM, y, w * 0.55, 7), Hex(0x3A3632));
            Silhouette(mC, Disc(kM + w * 0.55, y + 3.5, 5), Hex(0x3A3632));
        }
        Silhouette(mC, Disc(mW - kM - 16, mH * 0.55, 5), mAccent);
        Silhouette(mC, Bar(mW - kM - 16, mH * 0.55, mW - kM - 16, mH * 0.55 + 20, 4), mAccent);
        // The knocker needs more than 100 pixels of inner width, which the hall's workshop door
        // (142) and the gallery's warden door (132) have.
        if (w > 100)
        {
            // The knocker: a boss with a face and the ring hanging from it.
            const double kx = mW * 0.433, ky = mH * 0.27;
            const Rgba bronze = Hex(0xB07A3A);
            Silhouette(mC, Disc(kx, ky - 6, 13), Darker(bronze, 0.15));
            for (int side : {-1, 1})
                mC.Paint(Disc(kx + side * 4.5, ky - 9, 2), Hex(0x2A1A0A));
            // Paired ellipses again leave a ring, 6 pixels thick, hanging below the boss.
            Silhouette(mC, Shape(std::vector<Contour>{EllipseContour(mX + kx, ky + 8, 19, 18),
                                                      EllipseContour(mX + kx, ky + 8, 13, 12)}),
                       bronze);
        }
    }

    // A tall coat cabinet: cornice, two panelled doors on brass hinges, knobs,
    // bracket feet; open, a dark inside with hooks and a hanging coat.
    void Cabinet()
    {
        // Feet first, then the cornice, so the body painted next overlaps the tops of the feet.
        for (double x : {kM + 6, mW - kM - 20})
            Silhouette(mC, Rect(x, mH - kM - 14, 14, 12), Darker(mColour, 0.2));
        Silhouette(mC, Rect(kM - 2, kM, mW - 2 * kM + 4, 16), Darker(mColour, 0.05));
        // The body starts just under the cornice and stops 14 rows above the cel's bottom margin,
        // leaving the feet showing.
        const double top = kM + 14, h = mH - 2 * kM - 28, w = mW - 2 * kM;
        const Mask body = Rect(kM, top, w, h);
        // When open the routine paints the dark inside, the rail, hooks and coat, then the two
        // door edges, and returns before any closed-door detail.
        if (Open())
        {
            mC.Paint(Dilated(body, 2), Darker(mColour, 0.6));
            mC.Paint(body, [&](int, int y) { return Mix(Hex(0x1A100A), kDark, (y - top) / h); });
            mC.Paint(Rect(kM + 10, top + 30, w - 20, 3), Hex(0x5A4A3A));
            for (int i = 0; i < 3; ++i)
                Silhouette(mC, Bar(mW * (0.3 + 0.2 * i), top + 30, mW * (0.3 + 0.2 * i), top + 50, 3), mAccent);
            // A coat on the middle hook.
            Silhouette(mC,
                       Shape(Contour{{mX + mW * 0.42, top + 48},
                                     {mX + mW * 0.58, top + 48},
                                     {mX + mW * 0.74, top + 62},
                                     {mX + mW * 0.76, top + h * 0.55},
                                     {mX + mW * 0.68, top + h * 0.56},
                                     {mX + mW * 0.68, top + h * 0.82},
                                     {mX + mW * 0.32, top + h * 0.82},
                                     {mX + mW * 0.32, top + h * 0.56},
                                     {mX + mW * 0.24, top + h * 0.55},
                                     {mX + mW * 0.26, top + 62}}),
                       Hex(0x5A2A2A));
            mC.Paint(Bar(mW * 0.5, top + 50, mW * 0.5, top + h * 0.8, 1.5), Hex(0x2A1010, 200));
            for (int i = 0; i < 3; ++i)
                mC.Paint(Disc(mW * 0.54, top + 80 + i * 30, 2.5), mAccent);
            // The door edges go last, so their 10 pixel strips overlap the inside's sides like
            // doors folded back.
            Silhouette(mC, Rect(kM, top, 10, h), mColour);
            Silhouette(mC, Rect(mW - kM - 10, top, 10, h), mColour);
            return;
        }
        Silhouette(mC, body, mColour);
        // Two doors of half the width each, each with an upper panel 0.45 of the body's height
        // less 24 and a lower one from 0.45 down.
        const double dw = w / 2;
        for (int d = 0; d < 2; ++d)
        {
            const double x0 = kM + d * dw;
            for (int p = 0; p < 2; ++p)
            {
                const double py = p == 0 ? top + 14 : top + h * 0.45;
                const double ph = p == 0 ? h * 0.45 - 24 : h * 0.55 - 14;
                const Mask panel = Rect(x0 + 9, py, dw - 18, ph);
                mC.Paint(Minus(Dilated(panel, 1), panel), WithAlpha(Darker(mColour, 0.55), 200));
                // The light goes on the bottom and right inner edges, the part not covered by the
                // panel moved up and left by one. With the dark outer ring this makes the panels
                // read as sunk.
                mC.Paint(Minus(panel, Shifted(panel, -1, -1)), WithAlpha(Lighter(mColour, 0.35), 160));
            }
            // Hinges on the outer edge.
            for (double hy : {top + 26, top + h - 40})
                Silhouette(mC, Rect(d == 0 ? kM + 1 : mW - kM - 6, hy, 5, 16), mAccent);
        }
        mC.Paint(Rect(mW / 2 - 1, top + 2, 2, h - 4), Darker(mColour, 0.55));
        Silhouette(mC, Disc(mW / 2 - 9, top + h * 0.45, 4), mAccent);
        Silhouette(mC, Disc(mW / 2 + 9, top + h * 0.45, 4), mAccent);
    }

    // Brass Tobb, the clockwork butler: domed head with lit eyes and a
    // speaking grille, a white wing collar and black bow, a riveted barrel
    // body with buttons, arms in white gloves; cel 1 raises a hand, cel 2
    // bows.
    void Figure()
    {
        // Cel 2's bow pushes the body and head down by 14 pixels, and the arms, collar and face
        // move with it because all are measured from bodyTop.
        const double cx = mW / 2, headR = mW * 0.17, bow = mCel == 2 ? 14 : 0;
        const double bodyTop = mH * 0.34 + bow, legTop = mH * 0.8;
        const Rgba brass = Mix(mColour, mAccent, 0.5);
        const Rgba glove = Hex(0xF2EEE4);
        // Legs and feet.
        for (int side : {-1, 1})
        {
            Silhouette(mC, Rect(cx + side * mW * 0.12 - 8, legTop - 6, 16, mH - kM - 10 - legTop + 6),
                       Darker(brass, 0.2));
            Silhouette(mC, Shape(EllipseContour(mX + cx + side * mW * 0.14, mH - kM - 8, 18, 7)),
                       Hex(0x2A2420));
        }
        // Arms behind the body, the hands gloved.
        for (int side : {-1, 1})
        {
            // Only cel 1's right arm (positive side) is lifted: its hand goes out to 0.42 of the
            // width and above the shoulders, where the other hands hang at 0.36 and 92 rows below
            // bodyTop.
            const double lift = mCel == 1 && side > 0;
            const double hx = cx + side * mW * (lift ? 0.42 : 0.36);
            const double hy = lift ? bodyTop - 10 : bodyTop + 92;
            Silhouette(mC, Bar(cx + side * mW * 0.28, bodyTop + 16, hx, hy, 14), Darker(brass, 0.08));
            Silhouette(mC, Disc(hx, hy, 10), glove);
        }
        // The body is painted after the arms, so it covers their shoulder ends.
        Silhouette(mC, Round(cx - mW * 0.3, bodyTop, mW * 0.6, legTop - bodyTop, 26), brass);
        // Waistcoat front, rivets and buttons.
        mC.Paint(Shape(Contour{{mX + cx - mW * 0.16, bodyTop + 18},
                               {mX + cx + mW * 0.16, bodyTop + 18},
                               {mX + cx + mW * 0.2, legTop - 20},
                               {mX + cx, legTop - 6},
                               {mX + cx - mW * 0.2, legTop - 20}}),
                 WithAlpha(Hex(0x4A1E1A), 200));
        // Three buttons 26 rows apart, and rivets every 22 rows down both flanks at 0.26 of the
        // width from the centre.
        for (int i = 0; i < 3; ++i)
            Silhouette(mC, Disc(cx, bodyTop + 42 + i * 26, 3.5), Hex(0xE8C66A));
        for (int side : {-1, 1})
            for (double y = bodyTop + 20; y < legTop - 14; y += 22)
                mC.Paint(Disc(cx + side * mW * 0.26, y, 2), Darker(brass, 0.45));
        // Collar and bow tie.
        for (int side : {-1, 1})
            Silhouette(mC,
                       Shape(Contour{{mX + cx, bodyTop + 4},
                                     {mX + cx + side * 20, bodyTop - 4},
                                     {mX + cx + side * 16, bodyTop + 16}}),
                       glove);
        mC.Paint(Shape(Contour{{mX + cx - 14, bodyTop + 4},
                               {mX + cx, bodyTop + 11},
                               {mX + cx + 14, bodyTop + 4},
                               {mX + cx + 14, bodyTop + 20},
                               {mX + cx, bodyTop + 13},
                               {mX + cx - 14, bodyTop + 20}}),
                 Hex(0x100C0A));
        // Neck and head.
        const double hy = bodyTop - headR - 2;
        // For a 160 by 260 figure, headR is 27.2 and bodyTop 88.4 in cels 0 and 1, so the head's
        // centre sits at 59.2; in cel 2 every value is 14 lower.
        Silhouette(mC, Rect(cx - 8, hy + headR - 6, 16, 10), Darker(brass, 0.25));
        Silhouette(mC, Shape(EllipseContour(mX + cx, hy, headR * 1.05, headR)), brass);
        Silhouette(mC, Shape(EllipseContour(mX + cx, hy - headR - 2, 5, 5)), mAccent);
        for (int side : {-1, 1})
        {
            Silhouette(mC, Disc(cx + side * headR * 1.02, hy + 2, 6), Darker(brass, 0.1));
            mC.Paint(Disc(cx + side * headR * 0.4, hy - 3, 7), Hex(0x2A1A08));
            mC.Paint(Disc(cx + side * headR * 0.4, hy - 3, 4.5), Hex(0xFFE08A));
            mC.Paint(Disc(cx + side * headR * 0.4 - 1.5, hy - 4.5, 1.5), Hex(0xFFFFFF));
        }
        for (int i = -1; i <= 1; ++i)
            mC.Paint(Rect(cx + i * 7 - 2, hy + headR * 0.42, 3, 8), Hex(0x2A1A08));
    }

    // A portrait in a gilt frame, a painted lady whose eyes look about (cels
    // 0-3); cel 4 shows it swung aside on its hinge, the wall's recess behind.
    void Frame()
    {
        const Rgba gilt = Hex(0xC8993E);
        // Cel 4 paints the open recess with the frame swung to the left edge and returns, so the
        // eye table below is read only for cels 0 to 3.
        if (mCel == 4)
        {
            const Mask recess = Rect(kM + 20, kM + 20, mW - 2 * kM - 40, mH - 2 * kM - 40);
            mC.Paint(Dilated(recess, 3), Darker(mColour, 0.4));
            mC.Paint(recess, [&](int x, int) { return Mix(Hex(0x050302), Hex(0x2A1C12), (x - mX) / mW); });
            Silhouette(mC,
                       Shape(Contour{{mX + kM, kM},
                                     {mX + kM + 30, kM + 20},
                                     {mX + kM + 30, mH - kM - 20},
                                     {mX + kM, mH - kM}}),
                       gilt);
            return;
        }
        const double ix = kM + 16, iy = kM + 16, iw = mW - 2 * kM - 32, ih = mH - 2 * kM - 32;
        const Mask canvas = Rect(ix, iy, iw, ih);
        mC.Paint(canvas,
                 [&](int x, int y)
                 {
                     // The background darkens with distance from a point left of centre and high,
                     // so the figure seems lit from the top left.
                     const double d = std::hypot((x - mX - mW * 0.4) / iw, (y - mH * 0.35) / ih);
                     return Grained(Mix(Hex(0x46583A), Hex(0x141C12), std::min(1.0, d * 1.4)),
                                    Smooth(x, y, 6, mSeed) * 0.05);
                 });
        const double cx = mW / 2, fy = mH * 0.42;
        // Shoulders in a dark gown with a lace collar.
        mC.Paint(Intersect(canvas, Shape(EllipseContour(mX + cx, iy + ih + 10, iw * 0.46, ih * 0.34))),
                 Hex(0x2A1A2E));
        mC.Paint(Intersect(canvas, Shape(EllipseContour(mX + cx, fy + mH * 0.2, 20, 8))), Hex(0xE8E0D0));
        // Neck, hair, then the face.
        mC.Paint(Rect(cx - 7, fy + mH * 0.1, 14, mH * 0.1), Hex(0xC8A080));
        mC.Paint(Shape(EllipseContour(mX + cx, fy - 8, mW * 0.17, mH * 0.19)), Hex(0x3A2418));
        const double fw = mW * 0.12, fh = mH * 0.15;
        mC.Paint(Shape(EllipseContour(mX + cx, fy + 4, fw, fh)),
                 [&](int x, int y)
                 {
                     const double t = std::clamp((x - mX - cx + fw) / (2 * fw) * 0.6 + (y - fy + fh) / (2 * fh) * 0.4, 0.0, 1.0);
                     return Mix(Hex(0xF0CFA8), Hex(0xA8785A), t);
                 });
        // One eye offset per cel: cel 0 looks left, 1 right, 2 up and 3 down. With the portrait's
        // looping frame delay this makes the eyes move about.
        const double look[4][2] = {{-2.5, 0}, {2.5, 0}, {0, -1.5}, {0, 1.5}};
        for (int side : {-1, 1})
        {
            // Both eyes share the same offset, so they look the same way together.
            const double ex = cx + side * fw * 0.42, ey = fy;
            mC.Paint(Shape(EllipseContour(mX + ex, ey, 5, 3)), Hex(0xF4F0E8));
            mC.Paint(Disc(ex + look[mCel][0], ey + look[mCel][1], 2.2), Hex(0x1E2A18));
            mC.Paint(Bar(ex - 5, ey - 5.5, ex + 5, ey - 5.5, 1.5), Hex(0x3A2418));
        }
        mC.Paint(Bar(cx, fy + 1, cx + 1.5, fy + 10, 1.5), WithAlpha(Hex(0x8A5A40), 200));
        mC.Paint(Shape(EllipseContour(mX + cx, fy + 16, 5, 1.8)), Hex(0x9A3A34));
        // The gilt frame, lit, with an inner bevel.
        const Mask frame = Shape(std::vector<Contour>{
            RectContour(mX + kM, kM, mW - 2 * kM, mH - 2 * kM),
            RectContour(mX + ix, iy, iw, ih)});
        // The frame is a rectangle with the picture's rectangle cut out, so it is painted last and
        // still leaves the face in view.
        Silhouette(mC, frame, gilt);
        mC.Paint(Minus(Shape(RectContour(mX + kM + 7, kM + 7, mW - 2 * kM - 14, mH - 2 * kM - 14)),
                       Shape(RectContour(mX + kM + 8, kM + 8, mW - 2 * kM - 16, mH - 2 * kM - 16))),
                 WithAlpha(Darker(gilt, 0.5), 200));
    }

    void Safe()
    {
        // The body is painted in both states; the open state adds only its dark inside and a
        // shelf, then returns before the hinges, lever and dial.
        const Mask body = Round(kM, kM, mW - 2 * kM, mH - 2 * kM, 6);
        Silhouette(mC, body, Hex(0x5B6068));
        if (Open())
        {
            const Mask inside = Rect(kM + 10, kM + 10, mW - 2 * kM - 20, mH - 2 * kM - 20);
            mC.Paint(inside, [&](int, int y) { return Mix(Hex(0x2A2C30), kDark, y / mH); });
            mC.Paint(Rect(kM + 10, mH * 0.55, mW - 2 * kM - 20, 4), Hex(0x4A4E56));
            return;
        }
        // Hinges on the left, the dial and a lever handle.
        for (double y : {mH * 0.2, mH * 0.72})
            Silhouette(mC, Rect(kM + 2, y, 7, 16), Hex(0x3A3E46));
        Silhouette(mC, Bar(mW / 2, mH * 0.72, mW / 2 + 22, mH * 0.72, 6), Hex(0xB89A5A));
        Silhouette(mC, Disc(mW / 2, mH * 0.72, 6), Hex(0xB89A5A));
        // The dial sits at 0.42 of the height with a radius of 0.18 of the width. Its eight ticks,
        // every 45 degrees, run from 0.12 to 0.17 of the width out from the centre.
        Silhouette(mC, Disc(mW / 2, mH * 0.42, mW * 0.18), Hex(0x8D949E));
        for (int i = 0; i < 8; ++i)
        {
            const double t = i * kPi / 4;
            mC.Paint(Bar(mW / 2 + std::cos(t) * mW * 0.12, mH * 0.42 + std::sin(t) * mW * 0.12,
                         mW / 2 + std::cos(t) * mW * 0.17, mH * 0.42 + std::sin(t) * mW * 0.17, 2),
                     kDark);
        }
    }

    // A notice pinned to the wall; in the Gallery a brass plaque screwed to
    // the stone, its lines engraved.
    void Sheet()
    {
        // This routine is chosen by name: only GATE_PLAQUE is painted as a brass plaque; every
        // other sheet is a pinned paper notice.
        if (std::string(mO.mName) == "GATE_PLAQUE")
        {
            const Rgba brass = Hex(0xB08A48);
            Silhouette(mC, Round(kM, kM, mW - 2 * kM, mH - 2 * kM, 6), brass);
            mC.Paint(Minus(Round(kM + 6, kM + 6, mW - 2 * kM - 12, mH - 2 * kM - 12, 4),
                           Round(kM + 7, kM + 7, mW - 2 * kM - 14, mH - 2 * kM - 14, 4)),
                     WithAlpha(Darker(brass, 0.5), 200));
            // Four screws, 8 pixels in from each corner of the plate.
            for (double x : {kM + 8, mW - kM - 8})
                for (double y : {kM + 8, mH - kM - 8})
                    Silhouette(mC, Disc(x, y, 3), Darker(brass, 0.2));
            for (int i = 0; i < 3; ++i)
            {
                const double y = kM + 22 + i * 14, len = mW - 2 * kM - 40 - (i % 2) * 16;
                mC.Paint(Rect((mW - len) / 2, y, len, 2), Darker(brass, 0.55));
                mC.Paint(Rect((mW - len) / 2, y + 2, len, 1), WithAlpha(Lighter(brass, 0.5), 180));
            }
            return;
        }
        // The paper is a slightly skewed quadrilateral; each corner is pulled in by up to 6
        // pixels, so the notice hangs askew.
        Silhouette(mC,
                   Shape(Contour{{mX + kM + 4, kM + 6},
                                 {mX + mW - kM, kM},
                                 {mX + mW - kM - 4, mH - kM},
                                 {mX + kM, mH - kM - 4}}),
                   kPaper);
        // Six lines of scribble, their lengths cycling through three values 8 pixels apart.
        for (int i = 0; i < 6; ++i)
            mC.Paint(Rect(kM + 12, kM + 22 + i * 12, mW - 2 * kM - 26 - (i % 3) * 8, 2),
                     Hex(0x6A5A48));
        Silhouette(mC, Disc(mW / 2, kM + 8, 4), Hex(0xB03A2E));
    }

    void Shelf()
    {
        Silhouette(mC, Rect(kM, kM, mW - 2 * kM, mH - 2 * kM), Darker(mColour, 0.15));
        // Reseeding from the object's name makes the books identical on every run, whatever random
        // calls came before.
        platform::SeedRand(HashName(mO.mName));
        const int shelves = 4;
        // The inner height is split into four bays; each bay's shelf board sits at its bottom
        // edge, and its books stand on that board.
        const double inner = (mH - 2 * kM - 16) / shelves;
        for (int s = 0; s < shelves; ++s)
        {
            const double base = kM + 8 + (s + 1) * inner;
            mC.Paint(Rect(kM + 6, base - 4, mW - 2 * kM - 12, 4), Darker(mColour, 0.5));
            // Books are added from the left until one would start past 18 pixels from the right
            // margin; the last book may still reach close to the side.
            for (double x = kM + 10; x < mW - kM - 18;)
            {
                // Widths run from 8 to 16 pixels and heights from 55% to 84% of the bay, drawn in
                // that order from the generator, with a 2 pixel gap between books.
                const double bw = 8 + platform::Rand() % 9,
                             bh = inner * (0.55 + (platform::Rand() % 30) / 100.0);
                const Rgba spine = Hex(0x703030 + uint32_t(platform::Rand() % 4) * 0x102010);
                const Mask book = Rect(x, base - 4 - bh, bw, bh);
                mC.Paint(book, [&](int px, int)
                         { return Mix(Lighter(spine, 0.2), Darker(spine, 0.35), (px - mX - x) / bw); });
                mC.Paint(Rect(x, base - bh + 2, bw, 2), WithAlpha(Hex(0xE0C070), 170));
                mC.Paint(Rect(x, base - 14, bw, 2), WithAlpha(Hex(0xE0C070), 170));
                x += bw + 2;
            }
        }
    }

    void Box()
    {
        // The lid line sits at 35% of the height. The body fills everything below it in both
        // states.
        const double lidY = mH * 0.35;
        Silhouette(mC, Rect(kM, lidY, mW - 2 * kM, mH - lidY - kM), mColour);
        // Opened, a dark strip shows the box's mouth, and the lid becomes a slanted quadrilateral
        // standing above it.
        if (Open())
        {
            mC.Paint(Rect(kM + 6, lidY, mW - 2 * kM - 12, 10), kDark);
            Silhouette(mC,
                       Shape(Contour{{mX + kM, lidY},
                                     {mX + kM + 12, kM},
                                     {mX + mW - kM + 4, kM},
                                     {mX + mW - kM, lidY}}),
                       Lighter(mColour, 0.1));
            return;
        }
        Silhouette(mC, Rect(kM - 2, lidY - 14, mW - 2 * kM + 4, 16), Lighter(mColour, 0.1));
        // An inlay of tiles on the front, and a brass clasp.
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 4; ++k)
                mC.Paint(Rect(mW / 2 - 30 + k * 15, lidY + 10 + r * 15, 13, 13),
                         (r + k) % 2 ? Hex(0xE8DCC0) : Hex(0x6A3A22));
        Silhouette(mC, Rect(mW / 2 - 5, lidY - 4, 10, 10), mAccent);
    }

    // A magic lantern on three short legs: a japanned box with a chimney and
    // a brass lens barrel; lit (cel 1), its lens glows and throws a beam and
    // the chimney's vents shine.
    void Projector()
    {
        // The box spans 56% of the width and 40% of the height from 38% down; the lens barrel
        // projects past its right side.
        const Rgba japan = Hex(0x2E2A2A), brass = Hex(0xC8963E);
        const double bx = kM + 6, by = mH * 0.38, bw = mW * 0.56, bh = mH * 0.4;
        // The beam's glow goes down before the box and lens, so the lens covers its inner end.
        // Four ellipses, each growing by 3.5 by 4 pixels, stack at alpha 45.
        if (Open())
            for (int i = 0; i < 4; ++i)
                mC.Paint(Shape(EllipseContour(mX + bx + bw + 26, by + bh * 0.47, 8 + i * 3.5, bh * 0.3 + i * 4)),
                         Hex(0xFFE6A0, 45));
        // Legs splay outward from the box's middle by a fifth of their horizontal offset, so the
        // middle leg stays straight.
        for (double x : {bx + 8, bx + bw / 2, bx + bw - 8})
            Silhouette(mC, Bar(x, by + bh, x + (x - bx - bw / 2) * 0.2, mH - kM - 4, 4), Darker(brass, 0.3));
        // cx here is the helper declared below, giving kM + 6 plus a fraction of the width. In
        // methods with a local named cx, the local hides the helper.
        Silhouette(mC, Rect(cx(0.18), kM + 10, mW * 0.16, by - kM - 8), japan);
        Silhouette(mC, Rect(cx(0.14), kM + 4, mW * 0.24, 10), brass);
        // Three vents on the chimney glow only in the lit cel.
        for (int i = 0; i < 3; ++i)
            mC.Paint(Rect(cx(0.2), kM + 22 + i * 9, mW * 0.12, 3),
                     Open() ? Hex(0xFFD070) : Hex(0x141010));
        Silhouette(mC, Round(bx, by, bw, bh, 5), japan);
        mC.Paint(Round(bx + 6, by + 6, bw - 12, bh - 12, 3), WithAlpha(brass, 60));
        Silhouette(mC, Rect(bx + bw - 2, by + bh * 0.22, 26, bh * 0.5), brass);
        Silhouette(mC, Shape(EllipseContour(mX + bx + bw + 26, by + bh * 0.47, 7, bh * 0.3)),
                   Open() ? Hex(0xFFE6A0) : Hex(0x7A9AAE));
    }

    // The x of a fraction of the cel's width (from the cel's left).
    double cx(double f) const { return kM + 6 + mW * f; }

    void Desk()
    {
        Silhouette(mC, Rect(kM, mH * 0.3, mW - 2 * kM, 18), Lighter(mColour, 0.1));
        for (double x : {kM + 8, mW - kM - 22})
            Silhouette(mC, Rect(x, mH * 0.3 + 16, 14, mH * 0.7 - 16 - kM), mColour);
        // Opened, the drawer front drops 16 pixels. It first paints the dark gap it leaves, then a
        // strip of paper inside, and the knob moves down with it.
        const double dy = Open() ? 16 : 0;
        if (Open())
            mC.Paint(Rect(mW * 0.3, mH * 0.3 + 18, mW * 0.4, 12), kDark);
        Silhouette(mC, Rect(mW * 0.3, mH * 0.3 + 20 + dy, mW * 0.4, 34), Darker(mColour, 0.1));
        if (Open())
            mC.Paint(Rect(mW * 0.36, mH * 0.3 + 22 + dy, mW * 0.2, 8), kPaper);
        Silhouette(mC, Disc(mW / 2, mH * 0.3 + 37 + dy, 4), mAccent);
        // On the top: a sheet of paper, the inkwell and a quill.
        mC.Paint(Shape(Contour{{mX + mW * 0.2, mH * 0.3 + 2},
                               {mX + mW * 0.42, mH * 0.3 - 4},
                               {mX + mW * 0.44, mH * 0.3 + 3},
                               {mX + mW * 0.22, mH * 0.3 + 6}}),
                 kPaper);
        Silhouette(mC, Round(mW * 0.7, mH * 0.3 - 14, 18, 16, 4), Hex(0x1E2430));
        Silhouette(mC, Bar(mW * 0.7 + 9, mH * 0.3 - 12, mW * 0.7 + 30, mH * 0.3 - 44, 3), Hex(0xEDE6D6));
    }

    // A wall panel with rows of fittings: ceramic fuses between brass clips
    // on the Workshop's fuse board, the Gallery's sluice board a gauge over
    // three levers.
    void Board()
    {
        Silhouette(mC, Round(kM, kM, mW - 2 * kM, mH - 2 * kM, 5), Hex(0x4C4A46));
        for (double x : {kM + 6, mW - kM - 10})
            for (double y : {kM + 6, mH - kM - 10})
                Silhouette(mC, Disc(x + 2, y + 2, 2.5), Hex(0x9A9084));
        // The grid has at least two columns and two rows. The fuse panel at 110 by 150 gets two
        // columns of 41 pixels and three rows of about 40.7.
        const int cols = std::max(2, int(mW / 40)), rows = std::max(2, int(mH / 45));
        const double cw = (mW - 2 * kM - 20) / cols, rh = (mH - 2 * kM - 20) / rows;
        // This routine is also chosen by name: SLUICE_PANEL draws a gauge and three levers and
        // returns before the fuse grid.
        if (std::string(mO.mName) == "SLUICE_PANEL")
        {
            const double gx = mW / 2, gy = kM + 20 + mW * 0.2;
            Silhouette(mC, Disc(gx, gy, mW * 0.22), Hex(0xB08A48));
            Silhouette(mC, Disc(gx, gy, mW * 0.18), kPaper);
            for (int i = 0; i <= 6; ++i)
            {
                // Seven ticks from 0.8 pi to 2.2 pi, a 252 degree sweep with y pointing down. It
                // starts at the lower left, passes over the top and ends at the lower right,
                // leaving the arc open at the bottom.
                const double t = kPi * (0.8 + i * 1.4 / 6);
                mC.Paint(Bar(gx + std::cos(t) * mW * 0.13, gy + std::sin(t) * mW * 0.13,
                             gx + std::cos(t) * mW * 0.17, gy + std::sin(t) * mW * 0.17, 1.5),
                         Hex(0x2A2018));
            }
            mC.Paint(Bar(gx, gy, gx - mW * 0.1, gy + mW * 0.06, 2.5), Hex(0xA83A2A));
            for (int i = 0; i < 3; ++i)
            {
                // The three levers are spread evenly between 30 pixels in from each margin, at x
                // 34, 80 and 126 for a 160 wide panel. Each leans by (i - 1) times 6 pixels, so
                // the middle one stands upright.
                const double lx = kM + 30 + i * (mW - 2 * kM - 60) / 2, ly = mH * 0.72;
                mC.Paint(Round(lx - 6, ly - 30, 12, 60, 5), Hex(0x1E1C1A));
                Silhouette(mC, Bar(lx, ly + 10, lx + (i - 1) * 6, ly - 22, 6), Hex(0x8A8F96));
                Silhouette(mC, Disc(lx + (i - 1) * 6, ly - 24, 7), Hex(0xA83A2A));
            }
            return;
        }
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < cols; ++k)
            {
                const double x = kM + 10 + k * cw, y = kM + 10 + r * rh;
                mC.Paint(Rect(x, y, cw - 6, rh - 6), Hex(0x2A2826));
                const double fx = x + (cw - 6) / 2;
                // In each cell, a ceramic fuse runs between two brass clips placed near the cell's
                // top and bottom.
                Silhouette(mC, Round(fx - 7, y + 8, 14, rh - 22, 6), Hex(0xE8E0D0));
                for (double cy : {y + 8, y + rh - 18})
                    Silhouette(mC, Rect(fx - 9, cy, 18, 4), Hex(0xB08A48));
            }
    }

    void Lamp()
    {
        // The base, the stem and a glowing bulb come first, so the trapezoidal shade painted last
        // covers the bulb's top half.
        Silhouette(mC, Shape(EllipseContour(mX + mW / 2, mH - kM - 6, mW * 0.3, 6)), mColour);
        mC.Paint(Bar(mW / 2, mH - kM - 8, mW / 2, mH * 0.45, 5), Darker(mColour, 0.2));
        mC.Paint(Disc(mW / 2, mH * 0.42, 9), Hex(0xFFF0C0, 200));
        Silhouette(mC,
                   Shape(Contour{{mX + mW * 0.3, kM + 4},
                                 {mX + mW * 0.7, kM + 4},
                                 {mX + mW * 0.85, mH * 0.4},
                                 {mX + mW * 0.15, mH * 0.4}}),
                   mAccent);
    }

    void Machine()
    {
        Silhouette(mC, Round(kM, mH * 0.35, mW - 2 * kM, mH * 0.65 - kM, 8), mColour);
        // Each gear gives its centre as fractions of the width and height and its radius as a
        // fraction of the width. The drawn centre is moved down a further tenth of the height.
        const double gears[3][3] = {{0.3, 0.25, 0.2}, {0.62, 0.2, 0.15}, {0.75, 0.5, 0.12}};
        for (const auto& g : gears)
        {
            const double r = g[2] * mW;
            // A twelve-point star with its inner radius at 0.82 of its outer gives shallow teeth;
            // a dark hub a third of its radius covers the centre.
            Silhouette(mC,
                       Shape(StarContour(mX + g[0] * mW, g[1] * mH + mH * 0.1, r, r * 0.82, 12)),
                       Mix(mColour, mAccent, 0.6));
            mC.Paint(Disc(g[0] * mW, g[1] * mH + mH * 0.1, r * 0.3), kDark);
        }
        // The winding crank on the side and a dial on the case's face.
        Silhouette(mC, Bar(mW * 0.86, mH * 0.62, mW * 0.95, mH * 0.8, 7), Hex(0x8A8F96));
        Silhouette(mC, Disc(mW * 0.95, mH * 0.8, 6), Hex(0x5A2A1A));
        Silhouette(mC, Disc(mW * 0.86, mH * 0.62, 8), Mix(mColour, mAccent, 0.6));
        Silhouette(mC, Disc(mW * 0.3, mH * 0.75, mW * 0.1), kPaper);
        mC.Paint(Bar(mW * 0.3, mH * 0.75, mW * 0.36, mH * 0.71, 2), kDark);
    }

    // A long-case clock: arched hood with finials, a dial with its hour marks
    // and hands, a trunk whose glass shows the pendulum swinging across the
    // cels, and a plinth.
    void Clock()
    {
        // For the 160 by 330 clock, the dial has a radius of 40 and is centred 56 rows down on a
        // brass square 12 pixels wider than the circle.
        const double cx = mW / 2, dialY = mH * 0.17, dialR = mW * 0.25;
        Silhouette(mC, Rect(mW * 0.14, mH - kM - 28, mW * 0.72, 26), Darker(mColour, 0.1));
        Silhouette(mC, Rect(mW * 0.2, mH * 0.31, mW * 0.6, mH * 0.62), mColour);
        Silhouette(mC, Round(mW * 0.12, kM + 14, mW * 0.76, mH * 0.3 - 10, 10), mColour);
        Silhouette(mC, Shape(EllipseContour(mX + cx, kM + 20, mW * 0.32, 16)), Lighter(mColour, 0.05));
        for (double x : {mW * 0.16, mW * 0.84})
            Silhouette(mC, Disc(x, kM + 16, 5), mAccent);
        // The dial: a brass square with a paper ring.
        Silhouette(mC, Rect(cx - dialR - 6, dialY - dialR - 6, 2 * dialR + 12, 2 * dialR + 12),
                   Mix(mColour, mAccent, 0.6));
        Silhouette(mC, Disc(cx, dialY, dialR), kPaper);
        // Twelve marks every 30 degrees between 78% and 92% of the radius. Every third one, the 3,
        // 6, 9 and 12 positions, is drawn twice as thick.
        for (int i = 0; i < 12; ++i)
        {
            const double t = i * kPi / 6;
            mC.Paint(Bar(cx + std::cos(t) * dialR * 0.78, dialY + std::sin(t) * dialR * 0.78,
                         cx + std::cos(t) * dialR * 0.92, dialY + std::sin(t) * dialR * 0.92,
                         i % 3 == 0 ? 3 : 1.5),
                     Hex(0x2A2018));
        }
        mC.Paint(Bar(cx, dialY, cx + 14, dialY - 22, 3), kDark);
        mC.Paint(Bar(cx, dialY, cx - 18, dialY + 4, 3), kDark);
        mC.Paint(Disc(cx, dialY, 3), kDark);
        // The trunk's glass and the pendulum behind it.
        const Mask glass = Round(mW * 0.3, mH * 0.36, mW * 0.4, mH * 0.52, 8);
        mC.Paint(Dilated(glass, 2), Darker(mColour, 0.5));
        mC.Paint(glass, [&](int, int y) { return Mix(Hex(0x241A10), kDark, (y - mH * 0.36) / (mH * 0.52)); });
        // Angles in degrees for cels 0 to 3, swinging out to one side and back. The modulo keeps
        // any extra cel inside the table.
        const double swing[4] = {-14, -5, 5, 14};
        const double angle = swing[mCel % 4] * kPi / 180, len = mH * 0.42;
        // The pivot is 38% down and the bob hangs 42% of the height below it. On a 330 high clock,
        // cel 0's -14 degrees puts the bob 33.5 pixels left of centre and about 260 rows down.
        const double px = cx + std::sin(angle) * len, py = mH * 0.38 + std::cos(angle) * len;
        Silhouette(mC, Bar(cx, mH * 0.38, px, py, 3), mAccent);
        Silhouette(mC, Disc(px, py, 11), mAccent);
        // Two faint diagonal glints on the glass, clipped to it, painted after the pendulum so
        // they lie over it.
        mC.Paint(Intersect(glass, Bar(mW * 0.34, mH * 0.4, mW * 0.5, mH * 0.36 + 4, 5)),
                 Hex(0xFFFFFF, 40));
        mC.Paint(Intersect(glass, Bar(mW * 0.3, mH * 0.6, mW * 0.7, mH * 0.42, 10)), Hex(0xFFFFFF, 18));
    }

    void Drawer()
    {
        Silhouette(mC, Rect(kM, kM, mW - 2 * kM, mH - 2 * kM), mColour);
        // Opened, the drawer front drops 10 pixels and grows 10 shorter, so its bottom edge stays
        // put. The dark gap shows above it, and the handle moves half as far.
        const double dy = Open() ? 10 : 0;
        if (Open())
            mC.Paint(Rect(kM + 10, mH * 0.3, mW - 2 * kM - 20, mH * 0.5), kDark);
        Silhouette(mC, Rect(kM + 10, mH * 0.3 + dy, mW - 2 * kM - 20, mH * 0.5 - dy),
                   Darker(mColour, 0.1));
        Silhouette(mC, Rect(mW / 2 - 14, mH * 0.5 + dy / 2, 28, 6), mAccent);
    }

    void Table()
    {
        // The top is a trapezoid 20 pixels narrower at the back on each side. Two legs drop from
        // its front edge at half the height.
        Silhouette(mC,
                   Shape(Contour{{mX + kM + 20, mH * 0.3},
                                 {mX + mW - kM - 20, mH * 0.3},
                                 {mX + mW - kM, mH * 0.5},
                                 {mX + kM, mH * 0.5}}),
                   mColour);
        for (double x : {kM + 12, mW - kM - 24})
            Silhouette(mC, Rect(x, mH * 0.5, 12, mH * 0.5 - kM), Darker(mColour, 0.1));
        if (std::string(mO.mName) == "MAP_TABLE")
        {
            // A star chart spread on the table, held by two weights.
            const Mask chart = Shape(Contour{{mX + mW * 0.24, mH * 0.32},
                                             {mX + mW * 0.76, mH * 0.31},
                                             {mX + mW * 0.84, mH * 0.47},
                                             {mX + mW * 0.16, mH * 0.48}});
            Silhouette(mC, chart, kPaper);
            // Nine stars step across from 30% to 70% of the width. (i * 5) % 3 cycles 0, 2, 1,
            // placing them at 35%, 45% and 40% of the height, and each is clipped to the chart.
            for (int i = 0; i < 9; ++i)
                mC.Paint(Intersect(chart, Disc(mW * (0.3 + 0.05 * i), mH * (0.35 + 0.1 * ((i * 5) % 3) / 2.0), 1.6)),
                         Hex(0x2A3A7A));
            mC.Paint(Intersect(chart, Bar(mW * 0.3, mH * 0.36, mW * 0.7, mH * 0.44, 1)), Hex(0x2A3A7A, 160));
            for (double x : {mW * 0.22, mW * 0.78})
                Silhouette(mC, Disc(x, mH * 0.4, 5), Hex(0x8A7448));
        }
        else
            for (int i = 0; i < 5; ++i)
                Silhouette(mC, Rect(mW * 0.25 + i * mW * 0.1, mH * 0.33, mW * 0.07, mH * 0.12),
                           i % 2 ? kPaper : Hex(0x8B2F2F));
    }

    void Gate()
    {
        const Mask frame = Shape(std::vector<Contour>{
            RectContour(mX + kM, kM, mW - 2 * kM, mH - 2 * kM),
            RectContour(mX + kM + 10, kM + 10, mW - 2 * kM - 20, mH - 2 * kM - 20)});
        // The opening behind the frame is painted first: faint when shut, near black when open.
        mC.Paint(Rect(kM + 10, kM + 10, mW - 2 * kM - 20, mH - 2 * kM - 20),
                 Open() ? Hex(0x0B0806, 230) : Hex(0x0B0806, 90));
        // Open, six treads rise by 40 rows each and narrow by 8 pixels, so the stair climbs away
        // up the left side. Shut, iron bars stand every 22 pixels.
        if (Open())
            for (int i = 0; i < 6; ++i)
                mC.Paint(Rect(kM + 12, mH - kM - 40 - i * 40, mW - 2 * kM - 24 - i * 8, 6),
                         Darker(mColour, 0.3));
        else
            for (double x = kM + 22; x < mW - kM - 14; x += 22)
                Silhouette(mC, Rect(x, kM + 10, 6, mH - 2 * kM - 20), Hex(0x6B6660));
        // The frame is a rectangle with a hole cut in it, painted last so the bars and treads meet
        // its inner edge cleanly.
        Silhouette(mC, frame, Hex(0x57524C));
    }

    // A brass refractor on a tripod with its eyepiece low and its objective
    // high; the objective's cell is empty until the star lens is fitted (cel
    // 1), which then catches the moonlight.
    void Telescope()
    {
        const Rgba brass = Mix(Hex(0xB08A48), mColour, 0.15);
        // Three tripod legs spread from one hub at 55% of the height to feet at 30%, 50% and 70%
        // of the width.
        for (double x : {mW * 0.3, mW * 0.5, mW * 0.7})
            Silhouette(mC, Bar(mW / 2, mH * 0.55, x, mH - kM - 2, 6), Hex(0x4A3A2A));
        Silhouette(mC, Disc(mW / 2, mH * 0.53, 9), Darker(brass, 0.2));
        // The tube runs from low left to high right and is 26 wide. The two bands placed 35% and
        // 55% along it are 30 wide, so they stand proud of it.
        Silhouette(mC, Bar(mW * 0.15, mH * 0.7, mW * 0.85, mH * 0.2, 26), brass);
        for (double f : {0.35, 0.55})
            Silhouette(mC, Bar(mW * (0.15 + 0.7 * f), mH * (0.7 - 0.5 * f) + 0, mW * (0.15 + 0.7 * f) + 4,
                               mH * (0.7 - 0.5 * f) - 3, 30),
                       Darker(brass, 0.15));
        Silhouette(mC, Bar(mW * 0.1, mH * 0.74, mW * 0.17, mH * 0.69, 12), Hex(0x3A3028));
        Silhouette(mC, Bar(mW * 0.78, mH * 0.25, mW * 0.88, mH * 0.17, 34), Lighter(brass, 0.1));
        // The objective's cell at the dew cap's upper end: opened, it takes a sky gradient and a
        // four-point glint; closed, it stays near black.
        const Contour cell = EllipseContour(mX + mW * 0.885, mH * 0.165, 9, 14);
        if (Open())
        {
            mC.Paint(Shape(cell), [&](int, int y) { return Mix(Hex(0xCFE8FF), Hex(0x4A6AB0), (y - mH * 0.12) / 28); });
            mC.Paint(Shape(StarContour(mX + mW * 0.88, mH * 0.155, 14, 3, 4)), Hex(0xFFFFFF, 230));
        }
        else
            mC.Paint(Shape(cell), Hex(0x0A0808));
    }

    // A round door: the star vault (brass, its face engraved with stars, a
    // hub and spokes) or the steam valve's handwheel on its pipe.
    void Vault()
    {
        // The radius fits the shorter side inside the margin, so the round door stays circular in
        // a cel that is not square.
        const double r = std::min(mW, mH) / 2 - kM;
        const bool valve = std::string(mO.mName) == "STEAM_VALVE";
        // The open state is checked before the valve, but STEAM_VALVE has one cel and so only ever
        // reaches the closed branches.
        if (Open())
        {
            Silhouette(mC, Disc(mW / 2, mH / 2, r), kDark);
            Silhouette(mC, Shape(EllipseContour(mX + kM + 10, mH / 2, 10, r)), mColour);
            return;
        }
        // The valve: a pipe stem running down from the centre, then a red rim ring, five spokes
        // and a brass hub.
        if (valve)
        {
            Silhouette(mC, Rect(mW / 2 - 12, mH / 2, 24, mH / 2 - kM), Hex(0x4A5A54));
            Silhouette(mC, Shape(std::vector<Contour>{EllipseContour(mX + mW / 2, mH / 2, r, r),
                                                      EllipseContour(mX + mW / 2, mH / 2, r - 9, r - 9)}),
                       Hex(0xA83A2A));
            for (int i = 0; i < 5; ++i)
            {
                // Spokes every 72 degrees, offset by a quarter turn so the first points straight
                // up.
                const double t = i * 2 * kPi / 5 - kPi / 2;
                Silhouette(mC, Bar(mW / 2, mH / 2, mW / 2 + std::cos(t) * (r - 6), mH / 2 + std::sin(t) * (r - 6), 6),
                           Hex(0xA83A2A));
            }
            Silhouette(mC, Disc(mW / 2, mH / 2, r * 0.22), Hex(0xC8A050));
            return;
        }
        Silhouette(mC, Disc(mW / 2, mH / 2, r), mColour);
        mC.Paint(Shape(std::vector<Contour>{EllipseContour(mX + mW / 2, mH / 2, r - 8, r - 8),
                                            EllipseContour(mX + mW / 2, mH / 2, r - 10, r - 10)}),
                 WithAlpha(Darker(mColour, 0.5), 200));
        // Eight stars on 78% of the radius, offset half a step (22.5 degrees) from the axes so
        // they sit between the six spokes' positions.
        for (int i = 0; i < 8; ++i)
        {
            const double t = i * kPi / 4 + kPi / 8;
            mC.Paint(Shape(StarContour(mX + mW / 2 + std::cos(t) * r * 0.78, mH / 2 + std::sin(t) * r * 0.78, 5, 2, 4)),
                     WithAlpha(Lighter(mAccent, 0.3), 200));
        }
        for (int i = 0; i < 6; ++i)
        {
            const double t = i * kPi / 3;
            Silhouette(mC, Bar(mW / 2, mH / 2, mW / 2 + std::cos(t) * r * 0.62, mH / 2 + std::sin(t) * r * 0.62, 6),
                       Darker(mColour, 0.2));
        }
        Silhouette(mC, Disc(mW / 2, mH / 2, r * 0.2), mAccent);
    }

    void Step()
    {
        // A faint glow of the accent colour around the whole cel, under the step's trapezoid.
        mC.Paint(Shape(EllipseContour(mX + mW / 2, mH / 2, mW / 2 - 1, mH / 2 - 1)),
                 WithAlpha(mAccent, 70));
        Silhouette(mC,
                   Shape(Contour{{mX + mW * 0.2, kM + 8},
                                 {mX + mW * 0.8, kM + 8},
                                 {mX + mW - kM, mH - kM - 4},
                                 {mX + kM, mH - kM - 4}}),
                   Mix(mColour, mAccent, 0.3));
    }

public:
    // The Wayglass: an oval mirror whose swirl turns a sixth per picture.
    void Mirror(int phase)
    {
        // The glass is inset 14 pixels from the frame's ellipse, leaving a ring of the frame
        // colour around it.
        const double cx = mW / 2, cy = mH / 2, rx = mW / 2 - kM, ry = mH / 2 - kM;
        Silhouette(mC, Shape(EllipseContour(mX + cx, cy, rx, ry)), Hex(0x8A7448));
        const Mask glass = Shape(EllipseContour(mX + cx, cy, rx - 14, ry - 14));
        mC.Paint(glass,
                 [&](int, int y) { return Mix(Hex(0x243C6A), Hex(0x5FA6B8), double(y) / mH); });
        // Three arms 120 degrees apart, each of 24 dots. The dots walk outward 5 pixels and 0.22
        // radians at a time and grow from 2.5 pixels in radius; those that fall beyond the glass
        // are clipped away.
        for (int arm = 0; arm < 3; ++arm)
            for (int i = 0; i < 24; ++i)
            {
                // Each phase adds pi / 3 to every angle, so six phases make a full turn. Because
                // the arms are 120 degrees apart, the picture already repeats after three.
                const double t = phase * kPi / 3 + arm * 2 * kPi / 3 + i * 0.22;
                const double rr = 6 + i * 5.0;
                // Stretching x by rx / ry makes the spiral follow the oval rather than a circle.
                mC.Paint(Intersect(glass, Disc(cx + std::cos(t) * rr * (rx / ry),
                                               cy + std::sin(t) * rr, 2.5 + i * 0.12)),
                         Hex(0xDFF6FF, 150));
            }
    }
};

// Each cel gets its own painter on the shared canvas, numbered left to right from 0, so cel 1 is
// the open or second state.
Canvas PaintObject(const ArtEntry& e, const ObjectArt& o)
{
    Canvas c(e.mCelWidth * e.mCols, e.mCelHeight);
    for (int cel = 0; cel < e.mCols; ++cel)
        ObjectPainter(c, o, cel).Paint();
    return c;
}

// Each row's lambda in Stage0Art keeps a reference to its element, which stays valid because these
// arrays have static storage.
const ObjectArt kObjects[] = {
    // The Hall.
    {"COAT_CABINET", 120, 330, 2, Kind::Cabinet, -1, &kHall},
    {"TOBB", 160, 260, 3, Kind::Figure, -1, &kHall},
    {"PORTRAIT", 180, 220, 5, Kind::Frame, -1, &kHall},
    {"WALL_SAFE", 120, 140, 2, Kind::Safe, -1, &kHall},
    {"NOTICE", 90, 120, 1, Kind::Sheet, -1, &kHall},
    {"BOOKSHELF", 180, 280, 1, Kind::Shelf, -1, &kHall},
    {"TILE_BOX", 120, 90, 2, Kind::Box, -1, &kHall},
    {"PROJECTOR", 110, 120, 2, Kind::Projector, -1, &kHall},
    {"WRITING_DESK", 240, 170, 2, Kind::Desk, -1, &kHall},
    {"WORKSHOP_DOOR", 150, 380, 2, Kind::Door, 0, &kHall},
    // The Workshop.
    {"BACK_DOOR", 60, 400, 1, Kind::Door, 180, &kWorkshop},
    {"FUSE_PANEL", 110, 150, 1, Kind::Board, -1, &kWorkshop},
    {"WORKBENCH_LAMP", 80, 80, 1, Kind::Lamp, -1, &kWorkshop},
    {"WINDING_MACHINE", 200, 200, 1, Kind::Machine, -1, &kWorkshop},
    {"GREAT_CLOCK", 160, 330, 4, Kind::Clock, -1, &kWorkshop},
    {"BLOCK_DRAWER", 150, 90, 2, Kind::Drawer, -1, &kWorkshop},
    {"CARD_TABLE", 220, 150, 1, Kind::Table, -1, &kWorkshop},
    {"STAIR_GATE", 150, 420, 2, Kind::Gate, -90, &kWorkshop},
    // The Observatory.
    {"TELESCOPE", 240, 320, 2, Kind::Telescope, -1, &kObservatory},
    {"STAR_VAULT", 160, 200, 2, Kind::Vault, -1, &kObservatory},
    {"WAYGLASS_STEP", 200, 60, 1, Kind::Step, -1, &kObservatory},
    {"MAP_TABLE", 240, 110, 1, Kind::Table, -1, &kObservatory},
    {"STAIRS_DOWN", 60, 180, 1, Kind::Door, 90, &kObservatory},
};

// Stage 1: the Sluice Gallery.
const ObjectArt kGalleryObjects[] = {
    {"GATE_PLAQUE", 120, 80, 1, Kind::Sheet, -1, &kGallery},
    {"LOCKER", 150, 300, 2, Kind::Cabinet, -1, &kGallery},
    {"SLUICE_PANEL", 160, 200, 1, Kind::Board, -1, &kGallery},
    {"STEAM_VALVE", 100, 100, 1, Kind::Vault, -1, &kGallery},
    {"WARDEN_DOOR", 140, 360, 2, Kind::Door, 0, &kGallery},
};

// The flooded floor of the gallery: see-through water whose ripples the
// object's script moves.
Canvas Water(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    // Seeding from the id gives the same swells and streaks on every run.
    const uint32_t seed = HashName(e.mId);
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Alpha rises from 150 at the top to 225 at the foot, so the water shows the floor
            // through it most at the far edge.
            const double t = double(y) / h;
            Rgba base = Mix(Hex(0x2E8C86, 150), Hex(0x0C2E30, 225), t);
            // Long swells with the grating's light on their crests.
            const double swell = Smooth(x * 0.25, y * 2.5, 18, seed);
            base = Grained(base, swell * 0.12);
            // Crests above 0.45 are mixed toward pale green, with the mix fading by up to 60% down
            // the picture. A swell of 0.65 mixes 18% at the top row and about 7% at the bottom.
            // The mix keeps the pixel's own alpha, so crests do not change the water's
            // transparency.
            if (swell > 0.45)
                base = Mix(base, Hex(0xBFF2EA, base.a), (swell - 0.45) * 0.9 * (1 - t * 0.6));
            c.Set(x, y, ToArgb(base));
        }
    // Eighty thin streaks, each 20 to 99 pixels long and 1.5 high, at alpha 30 to 89, kept at
    // least 6 rows from the top and bottom edges.
    platform::SeedRand(seed);
    for (int i = 0; i < 80; ++i)
    {
        // The modulus needs a picture more than 12 rows tall; at 200 rows, y runs from 6 to 193.
        const int y = 6 + platform::Rand() % (h - 12);
        const double len = 20 + platform::Rand() % 80;
        const double x = platform::Rand() % w;
        c.Paint(FillPolygon(w, h, RectContour(x - len / 2, y, len, 1.5)),
                Hex(0xBFF2EA, 30 + platform::Rand() % 60));
    }
    // A brighter band across the first 4 rows marks the water's surface line.
    c.Gradient(0, 0, w, 4, Hex(0xDFFFF8, 170), Hex(0xDFFFF8, 40));
    return c;
}

// ---- close-ups and items -----------------------------------------------------------------

// A close-up's or item's shape, lit from the top left in a warm light.
void Shaded(Canvas& c, const Mask& shape, Rgba colour)
{
    // A fixed seed and Lit's default warm light, so close-ups and items all share one texture and
    // one light whatever location they belong to.
    Lit(c, shape, colour, 7);
}

// Ysolde's message as the glyph sheet's bytes (cp1252: 0x97 the long dash).
const char* const kNoteText =
    "The lantern's flame-heart is stolen and every tide floods the quay. I have gone down "
    "through the Wayglass after it. Tobb knows the house; he will trust you once you answer "
    "him. The almanac keeps the stair gate's tide numbers. Fit the crank, feed the glass three "
    "tide coins, and follow me.";

// Words laid into lines no wider than `width` at line height `px`.
std::vector<std::string> Wrap(const std::string& text, double px, int width)
{
    const GlyphFont& face = RegularFace();
    // Glyph advances come in the face's own pixel size, so they are scaled by px over the face's
    // height. The max guards a face that reports a height of 0.
    const double k = px / std::max(1, face.Height());
    std::vector<std::string> lines;
    std::string line, word;
    auto flush = [&]()
    {
        // Runs of spaces produce empty words, which are skipped, so extra spaces never start a
        // line or leave double gaps.
        if (word.empty())
            return;
        const std::string tried = line.empty() ? word : line + " " + word;
        // A line breaks only if it already holds a word. A single word wider than `width`
        // therefore still gets a line of its own instead of looping or vanishing.
        if (!line.empty() && face.Advance(tried) * k > width)
        {
            lines.push_back(line);
            line = word;
        }
        else
            line = tried;
        word.clear();
    };
    for (char ch : text)
        if (ch == ' ')
            flush();
        else
            word += ch;
    flush();
    // Flushing after the loop places the last word; this check keeps a text with no words from
    // adding an empty line.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// One line of handwriting: the text leaning right, each row shifted by its
// height above the baseline.
void Handwriting(Canvas& c, const std::string& text, double px, Rgba ink, int x, int y)
{
    const Mask m = TextMask(RegularFace(), text, px, 2);
    const double lean = 0.22;
    for (int my = m.mY0; my < m.mY1; ++my)
        for (int mx = m.mX0; mx < m.mX1; ++mx)
        {
            const float a = m.At(mx, my);
            if (a <= 0)
                continue;
            // Rows higher in the mask shift further right, by 0.22 of their height above its
            // bottom edge, so a row 20 pixels up moves 4 pixels. The int cast makes the lean step
            // in whole pixels.
            const double shift = (m.Height() - my) * lean;
            // The glyph mask's own coordinates are added to (x, y), so (x, y) is the mask's origin
            // rather than the text's baseline.
            const int tx = x + mx + int(shift), ty = y + my;
            c.Blend(tx, ty, WithAlpha(ink, int(ink.a * a)));
        }
}

// Ysolde's note: a sheet of laid paper, a little askew, with her message in
// a leaning hand and her initials at the foot.
Canvas Note(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    const uint32_t seed = HashName(e.mId);
    Canvas c(w, h);
    // The sheet's corners are each set in by a few pixels differently, so it lies slightly askew
    // on a transparent canvas.
    const Contour sheet = {{12, 18}, {w - 10.0, 8}, {w - 16.0, h - 12.0}, {8, h - 20.0}};
    const Mask paper = FillPolygon(w, h, sheet);
    // A soft shadow under the sheet.
    for (int i = 3; i >= 1; --i)
        c.Paint(Shifted(Dilated(paper, i), 3, 4), Hex(0x000000, 22));
    c.Paint(paper,
            [&](int x, int y)
            {
                // Distance to the nearest of four fixed margins, not to the skewed sheet's edge.
                // Within 24 pixels of a margin the paper darkens, up to 18% at or past it.
                const double edge = std::min({x - 10.0, w - 14.0 - x, y - 14.0, h - 18.0 - y});
                Rgba p = Mix(Hex(0xF3E9CF), Hex(0xE2D1AA), double(y) / h * 0.6 + 0.2);
                if (edge < 24)
                    p = Darker(p, (24 - std::max(0.0, edge)) / 24 * 0.18);
                p = Grained(p, Smooth(x, y, 40, seed) * 0.05);
                // Laid lines of the paper.
                if (y % 6 == 0)
                    p = Darker(p, 0.03);
                return p;
            });
    // A 1 pixel edge line outside the sheet.
    c.Paint(Minus(Dilated(paper, 1), paper), Hex(0x8A7658, 200));
    const Rgba ink = Hex(0x1C1838, 250);
    const double px = 20;
    Handwriting(c, "Apprentice \x97", 24, ink, 44, 30);
    // Lines wrap 110 pixels narrower than the picture, 450 pixels for the 560 wide note. The body
    // starts 76 rows down and steps 32 rows per line.
    const std::vector<std::string> lines = Wrap(kNoteText, px, w - 110);
    int y = 76;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // Every second line starts 2 pixels further right, so the left margin wavers like a hand.
        Handwriting(c, lines[i], px, ink, 52 + int(i % 2) * 2, y);
        y += 32;
    }
    // The signature follows the last line but is held at least 62 rows above the bottom, so a long
    // message cannot push it off the sheet.
    Handwriting(c, "\x97 Y. M.", 24, ink, w - 150, std::min(y + 6, h - 62));
    return c;
}

// Inside the coat cabinet, lit from the open doors: plank back, a row of
// hooks, two coats hanging at the sides and, on the floor of cel 0, the
// tide coin stamped with Tobb's T.
Canvas CabinetBig(const ArtEntry& e)
{
    const int cw = e.mCelWidth, ch = e.mCelHeight;
    // Two cels side by side; everything below is placed from each cel's left edge x.
    Canvas c(cw * 2, ch);
    const uint32_t seed = HashName(e.mId);
    auto fill = [&](const Contour& k) { return FillPolygon(c.Width(), c.Height(), k); };
    for (int cel = 0; cel < 2; ++cel)
    {
        const double x = cel * cw;
        const Mask back = fill(RectContour(x + 6, 6, cw - 12, ch - 12));
        c.Paint(Dilated(back, 2), Hex(0x120A06));
        c.Paint(back,
                [&](int px, int py)
                {
                    const double d = std::hypot((px - x - cw * 0.5) / cw, (py - ch * 0.35) / ch);
                    Rgba wood = Mix(Hex(0x5A3A22), Hex(0x1A0E08), std::min(1.0, d * 1.5));
                    wood = Grained(wood, Smooth((px - x) * 0.2, py, 8, seed) * 0.05);
                    // The back's planks are 64 pixels wide, with a dark 2 pixel seam starting 6
                    // pixels in.
                    if (int(px - x - 6) % 64 < 2)
                        wood = Darker(wood, 0.4);
                    return wood;
                });
        // The floor board and its shadowed edge.
        Shaded(c, fill(RectContour(x + 6, ch - 70, cw - 12, 64)), Hex(0x4A2E1A));
        c.Gradient(int(x) + 6, ch - 70, cw - 12, 10, Hex(0x000000, 120), Hex(0x000000, 0));
        // The hook rail and hooks.
        Shaded(c, fill(RectContour(x + 30, 34, cw - 60, 10)), Hex(0x6A4428));
        // Four hooks 110 pixels apart at x 90, 200, 310 and 420 within the cel, each a post with
        // an upturned tip.
        for (int i = 0; i < 4; ++i)
        {
            const double hx = x + 90 + i * 110;
            Shaded(c, fill(SegmentContour(hx, 40, hx, 90, 6)), kHall.accent);
            Shaded(c, fill(SegmentContour(hx, 88, hx + 12, 78, 5)), kHall.accent);
        }
        // Coats on the outer hooks.
        for (double hx : {x + 90, x + 420})
        {
            // Coats hang only on the outer hooks. Left of 200 within the cel the coat is red, and
            // the other is blue grey.
            const Contour coat = {{hx - 22, 84},  {hx + 22, 84},  {hx + 60, 110},
                                  {hx + 66, 250}, {hx + 46, 252}, {hx + 44, 300},
                                  {hx - 44, 300}, {hx - 46, 252}, {hx - 66, 250},
                                  {hx - 60, 110}};
            c.Paint(Shifted(fill(coat), 8, 6), Hex(0x000000, 70));
            Shaded(c, fill(coat), hx < x + 200 ? Hex(0x5A2A2A) : Hex(0x2E3A4A));
            c.Paint(fill(SegmentContour(hx, 90, hx, 296, 2)), Hex(0x000000, 90));
        }
        // The coin appears in cel 0 only, so cel 1 is the same view after it has been taken.
        if (cel == 0)
        {
            c.Paint(fill(EllipseContour(x + 303, 306, 28, 9)), Hex(0x000000, 90));
            Shaded(c, fill(EllipseContour(x + 300, 300, 26, 26)), Hex(0xD9B45A));
            Label(c, "T", 30, Hex(0x8A6A2A), Hex(0xF0D890), int(x + 300), 300, 1);
        }
    }
    return c;
}

// Tobb's face for the conversation box: the domed head, lit eyes, the
// speaking grille and the collar's points.
Canvas TobbFace(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    const Rgba brass = Mix(kHall.object, kHall.accent, 0.5);
    // The fixed 96 by 96 mask size matches the TOBB_FACE entry; a different cel size would need
    // these shapes sized to match.
    auto fill = [&](const Contour& k) { return FillPolygon(96, 96, k); };
    // The collar's points go first, then the ears, then the head, which covers their inner ends.
    for (int side : {-1, 1})
        Shaded(c, fill(Contour{{48, 84}, {48 + side * 24.0, 78}, {48 + side * 18.0, 95}}),
               Hex(0xF2EEE4));
    for (int side : {-1, 1})
        Shaded(c, fill(EllipseContour(48 + side * 38, 48, 7, 9)), Darker(brass, 0.1));
    Shaded(c, fill(EllipseContour(48, 46, 36, 38)), brass);
    Shaded(c, fill(EllipseContour(48, 8, 5, 5)), kHall.accent);
    for (int side : {-1, 1})
    {
        c.Paint(fill(EllipseContour(48 + side * 14, 42, 10, 10)), Hex(0x2A1A08));
        c.Paint(fill(EllipseContour(48 + side * 14, 42, 6.5, 6.5)), Hex(0xFFE08A));
        c.Paint(fill(EllipseContour(48 + side * 14 - 2, 40, 2, 2)), Hex(0xFFFFFF));
    }
    for (int i = -1; i <= 1; ++i)
        c.Paint(fill(RectContour(48 + i * 9 - 2, 62, 4, 11)), Hex(0x2A1A08));
    return c;
}

Canvas AlmanacPlate(const ArtEntry& e)
{
    // Drawn at a fixed 220 by 140 with a paper background, matching the ALMANAC_PLATE entry.
    Canvas c(e.mCelWidth, e.mCelHeight, Hex(0xE6D8B8));
    c.Paint(
        FillPolygon(220, 140,
                    std::vector<Contour>{RectContour(4, 4, 212, 132), RectContour(8, 8, 204, 124)}),
        Hex(0x6A5A48));
    // Five tide lines rise up the plate 6 rows apart, with their right ends tilted by 30 times
    // sin(i): the first is flat and the others lean by differing amounts.
    for (int i = 0; i < 5; ++i)
        c.Paint(
            FillPolygon(220, 140,
                        SegmentContour(20, 110 - i * 6, 200, 110 - i * 6 - 30 * std::sin(i), 2)),
            Hex(0x3A6A8A, 200));
    Label(c, "TIDES", 22, Hex(0x3A2A1A), Hex(0xE6D8B8), 110, 30, 1);
    return c;
}

Canvas EaselPicture(const ArtEntry& e, bool diagram)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    const double w = e.mCelWidth, h = e.mCelHeight;
    // Two legs splay from the top centre to 20% and 80% of the width, and the board goes over
    // them.
    for (double x : {w * 0.2, w * 0.8})
        Shaded(c, FillPolygon(c.Width(), c.Height(), SegmentContour(w / 2, 10, x, h - 6, 8)),
                   kObservatory.object);
    Shaded(c, FillPolygon(c.Width(), c.Height(), RectContour(14, 30, w - 28, h * 0.55)),
               kPaper);
    // The diagram is an oval ring with a diagonal line across it; the sketches are six rectangles
    // in a three by two grid.
    if (diagram)
    {
        c.Paint(FillPolygon(c.Width(), c.Height(),
                            std::vector<Contour>{EllipseContour(w / 2, 30 + h * 0.27, 40, 56),
                                                 EllipseContour(w / 2, 30 + h * 0.27, 36, 52)}),
                Hex(0x3A4A8A));
        c.Paint(FillPolygon(c.Width(), c.Height(), SegmentContour(20, 160, w - 20, 40, 2)),
                Hex(0x3A4A8A));
    }
    else
        for (int i = 0; i < 6; ++i)
            c.Paint(FillPolygon(c.Width(), c.Height(),
                                RectContour(24 + (i % 3) * 42, 44 + (i / 3) * 60, 34, 48)),
                    Hex(0x8A7A60));
    return c;
}

// A carried item: a 48 x 48 icon.
Canvas Item(int which)
{
    Canvas c(48, 48);
    const Rgba brass = Hex(0xD9A441);
    auto shape = [&](const std::vector<Contour>& contours)
    { return FillPolygon(48, 48, contours); };
    // Cases 0, 1, 2, 4 and 5 have their own shapes; any other value, including 3, paints the
    // crank.
    switch (which)
    {
    case 0: // key
        Shaded(c,
                   Union(shape({EllipseContour(14, 24, 9, 9), EllipseContour(14, 24, 4, 4)}),
                         Union(shape({RectContour(21, 22, 22, 5)}),
                               shape({RectContour(34, 27, 4, 8), RectContour(40, 27, 3, 6)}))),
                   brass);
        break;
    case 1: // coin
        Shaded(c, shape({EllipseContour(24, 24, 18, 18)}), brass);
        c.Paint(shape({EllipseContour(24, 24, 13, 13), EllipseContour(24, 24, 11, 11)}),
                Darker(brass, 0.3));
        break;
    case 2: // lens
        Shaded(c, shape({EllipseContour(24, 24, 18, 18), EllipseContour(24, 24, 13, 13)}),
                   Hex(0xA8A8B0));
        c.Paint(shape({EllipseContour(24, 24, 13, 13)}), Hex(0x9FD8F0, 170));
        c.Paint(shape({EllipseContour(19, 19, 4, 3)}), Hex(0xFFFFFF, 220));
        break;
    case 4: // oil can
        Shaded(c,
                   Union(shape({RoundRectContour(8, 18, 26, 24, 4)}),
                         Union(shape({SegmentContour(32, 24, 44, 10, 4)}),
                               shape({RectContour(16, 12, 10, 7)}))),
                   Hex(0x5E7F6E));
        break;
    case 5: // flame-heart
        Shaded(c, shape({StarContour(24, 25, 19, 9, 6)}), Hex(0xF08A2C));
        c.Paint(shape({EllipseContour(24, 26, 8, 9)}), Hex(0xFFE08A));
        break;
    default: // crank
        Shaded(c,
                   Union(shape({SegmentContour(10, 38, 34, 14, 6)}),
                         Union(shape({SegmentContour(34, 14, 42, 22, 6)}),
                               shape({EllipseContour(10, 38, 6, 6)}))),
                   Hex(0x8C8F96));
        break;
    }
    return c;
}

} // namespace

std::vector<ArtEntry> Stage0Art()
{
    // Every id is the stage file's object name upper-cased (bg_hall:
    // MV_IMG_S0_BG_HALL), as data/Stage00.xml looks them up.
    std::vector<ArtEntry> art;
    // Hall and Workshop are JPEG with fine grain on; the Observatory is PNG and Room is called
    // with jpeg false, so its fine grain is left out.
    art.push_back(Picture(
        0, "BG_HALL", 1024, 768, 1, 1,
        [](const ArtEntry&)
        {
            Canvas c(1024, 768);
            Room(c, 0, kHall, "MARROW HOUSE - HALL", false, true);
            return c;
        },
        ArtFormat::Jpeg));
    // Two rows on one canvas: row 0 is the dark workshop (Room's veil), row 1 the lit one starting
    // 768 rows down.
    art.push_back(Picture(
        0, "BG_WORKSHOP", 1024, 768, 2, 1,
        [](const ArtEntry&)
        {
            Canvas c(1024, 768 * 2);
            Room(c, 0, kWorkshop, "MARROW HOUSE - WORKSHOP", true, true);
            Room(c, 768, kWorkshop, "MARROW HOUSE - WORKSHOP", false, true);
            return c;
        },
        ArtFormat::Jpeg));
    art.push_back(Picture(0, "BG_OBSERVATORY", 1024, 768, 1, 1,
                          [](const ArtEntry&)
                          {
                              Canvas c(1024, 768);
                              Room(c, 0, kObservatory, "MARROW HOUSE - OBSERVATORY", false, false);
                              return c;
                          }));
    for (const ObjectArt& o : kObjects)
        art.push_back(Picture(0, o.mName, o.mWidth, o.mHeight, 1, o.mCels,
                              [&o](const ArtEntry& e) { return PaintObject(e, o); }));
    art.push_back(Picture(0, "EASEL_SKETCHES", 170, 260, 1, 1,
                          [](const ArtEntry& e) { return EaselPicture(e, false); }));
    art.push_back(Picture(0, "EASEL_DIAGRAM", 170, 260, 1, 1,
                          [](const ArtEntry& e) { return EaselPicture(e, true); }));
    art.push_back(Picture(0, "NOTE_BIG", 560, 400, 1, 1, Note));
    art.push_back(Picture(0, "CABINET_BIG", 520, 380, 1, 2, CabinetBig));
    art.push_back(Picture(0, "TOBB_FACE", 96, 96, 1, 1, TobbFace));
    art.push_back(Picture(0, "ALMANAC_PLATE", 220, 140, 1, 1, AlmanacPlate));
    // Indexes 0 to 3 go to Item, so INV_CRANK, index 3, falls to Item's default case and gets the
    // crank.
    const char* items[] = {"INV_KEY", "INV_COIN", "INV_LENS", "INV_CRANK"};
    for (int i = 0; i < 4; ++i)
        art.push_back(Picture(0, items[i], 48, 48, 1, 1, [i](const ArtEntry&) { return Item(i); }));
    // Entries built elsewhere join the list before the attribute pass below, so that pass also
    // reaches their ids.
    for (ArtEntry& e : BlocksAndLockArt())
        art.push_back(std::move(e));
    for (ArtEntry& e : FifteenArt())
        art.push_back(std::move(e));
    // Cel cycles run on the images' own frame delays.
    for (ArtEntry& e : art)
        if (e.mId == "MV_IMG_S0_PORTRAIT")
            e.mAttributes = "anim=\"loop\" framedelay=\"25\"";
        else if (e.mId == "MV_IMG_S0_GREAT_CLOCK")
            e.mAttributes = "anim=\"loop\" framedelay=\"20\"";
    return art;
}

std::vector<ArtEntry> Stage1Art()
{
    std::vector<ArtEntry> art;
    art.push_back(Picture(
        1, "BG_GALLERY", 1024, 768, 1, 1,
        [](const ArtEntry&)
        {
            Canvas c(1024, 768);
            Room(c, 0, kGallery, "THE UNDERTIDE - SLUICE GALLERY", false, true);
            return c;
        },
        ArtFormat::Jpeg));
    // Gallery objects use stage 1, so their ids read MV_IMG_S1_ and their files go under
    // images/s1.
    for (const ObjectArt& o : kGalleryObjects)
        art.push_back(Picture(1, o.mName, o.mWidth, o.mHeight, 1, o.mCels,
                              [&o](const ArtEntry& e) { return PaintObject(e, o); }));
    // Wider than the screen by the sway on each side.
    art.push_back(Picture(1, "WATER", 1040, 200, 1, 1, Water));
    // Items 4 and 5 are the oil can and flame-heart cases in Item.
    art.push_back(Picture(1, "INV_OILCAN", 48, 48, 1, 1, [](const ArtEntry&) { return Item(4); }));
    art.push_back(Picture(1, "INV_HEART", 48, 48, 1, 1, [](const ArtEntry&) { return Item(5); }));
    for (ArtEntry& e : WardenHallArt())
        art.push_back(std::move(e));
    return art;
}

} // namespace content
