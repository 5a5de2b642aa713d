// The Sluice Gallery locker's password grid: a riveted plate of iron gone
// teal and green with a recessed field for the letters (the grid's 275 x 275
// area at (25, 21) of the 330 x 330 plate), and the letter buttons: round
// verdigris studs with a brass rim, their letter drawn by the puzzle on top.
// Cels: normal, lit (hover), pressed (sunk, darker), disabled (dimmed).
// The light comes from the top left; every surface carries a seeded grain.

#include "art.h"
#include "art_grain.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

constexpr int kPlate = 330;
constexpr int kGridX = 25, kGridY = 21, kGridSize = 275;

const Rgba kIron = Hex(0x2C3A38);
const Rgba kIronDark = Hex(0x121A19);
const Rgba kTeal = Hex(0x1D5557);
const Rgba kGreen = Hex(0x2F6E4C);
const Rgba kPatina = Hex(0x3C8A72);
const Rgba kBrass = Hex(0xB48A40);
const Rgba kBrassLight = Hex(0xF0D28A);

// Brighter towards the top-left light, with grain.
std::function<Rgba(int, int)> Lit(Rgba base, double x0, double y0, double w, double h,
                                  uint32_t seed, double grain = 0.06, double light = 0.4)
{
    return LitFrom(base, x0, y0, w, h, seed, grain, light);
}

void SoftShadow(Canvas& c, const Mask& shape, int dx, int dy, int alpha)
{
    for (int r = 3; r >= 1; --r)
        c.Paint(Shifted(Dilated(shape, r), dx, dy), WithAlpha(kIronDark, alpha));
}

void Rivet(Canvas& c, double x, double y, double r, uint32_t seed)
{
    const Mask head = FillPolygon(c.Width(), c.Height(), EllipseContour(x, y, r, r));
    SoftShadow(c, head, 1, 2, 50);
    c.Paint(head, Lit(Hex(0x55625F), x - r, y - r, 2 * r, 2 * r, seed, 0.02, 0.6));
}

Canvas PasswordPlate(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = kPlate, h = kPlate;
    Canvas c(w, h);
    const Mask plate = FillPolygon(w, h, RoundRectContour(2, 2, w - 6, h - 6, 16));
    SoftShadow(c, plate, 2, 3, 50);
    c.Paint(plate,
            [&](int x, int y)
            {
                const Rgba base = Mix(kIron, kTeal, double(y) / h * 0.8);
                Rgba lit = Lit(base, 0, 0, w, h, seed, 0.08)(x, y);
                const double bloom =
                    0.65 * Smooth(x, y, 34, seed + 7) + 0.35 * Smooth(x, y, 10, seed + 8);
                if (bloom > 0.15)
                    lit = Mix(lit, kPatina, std::min(0.7, (bloom - 0.15) * 1.6));
                return lit;
            });
    // The recessed field the letters sit in, shaded under its top-left lip.
    const Mask field =
        FillPolygon(w, h, RoundRectContour(kGridX, kGridY, kGridSize, kGridSize, 10));
    c.Paint(field,
            [&](int x, int y)
            {
                const Rgba base = Mix(Darker(kGreen, 0.35), Darker(kTeal, 0.45),
                                      double(x + y) / (2.0 * kGridSize));
                return Lit(base, kGridX, kGridY, kGridSize, kGridSize, seed + 2, 0.05, 0.2)(x,
                                                                                           y);
            });
    c.Paint(Minus(field, Shifted(field, 3, 4)), WithAlpha(kIronDark, 110));
    c.Paint(Minus(Shifted(field, 1, 1), field), WithAlpha(Lighter(kPatina, 0.4), 90));
    // Rivets along the plate's edges, outside the field.
    for (int i = 0; i < 8; ++i)
    {
        const double t = 20 + i * (w - 40) / 7.0;
        Rivet(c, t, h - 15, 3.5, seed + 20 + uint32_t(i));
        if (i > 0 && i < 7)
        {
            Rivet(c, 11, t, 3.5, seed + 30 + uint32_t(i));
            Rivet(c, w - 14, t, 3.5, seed + 40 + uint32_t(i));
        }
    }
    return c;
}

// A letter stud: a verdigris dome in a brass rim.
Canvas LetterStud(const ArtEntry& e)
{
    const uint32_t seed = HashName(e.mId);
    const int w = e.mCelWidth, h = e.mCelHeight, cels = e.mCols;
    Canvas strip(w * cels, h);
    for (int cel = 0; cel < cels; ++cel)
    {
        Canvas c(w, h);
        const int d = cel == 2 ? 1 : 0;
        const double cx = w / 2.0 - 1 + d, cy = h / 2.0 - 1 + d, r = w / 2.0 - 4;
        Rgba dome = Mix(kTeal, kGreen, 0.4);
        if (cel == 1)
            dome = Lighter(dome, 0.25);
        else if (cel == 2)
            dome = Darker(kGreen, 0.2);
        else if (cel == 3)
            dome = Mix(dome, Hex(0x4E5654), 0.7);
        const Mask rim = FillPolygon(w, h, EllipseContour(cx, cy, r, r));
        if (cel != 2)
            SoftShadow(c, rim, 2, 3, 55);
        const Rgba rimColour = cel == 3 ? Mix(kBrass, Hex(0x5C6361), 0.7) : kBrass;
        c.Paint(rim, Lit(rimColour, cx - r, cy - r, 2 * r, 2 * r, seed + uint32_t(cel), 0.04,
                         0.6));
        const Mask face = FillPolygon(w, h, EllipseContour(cx, cy, r - 4, r - 4));
        c.Paint(face,
                [&](int x, int y)
                {
                    // Round: lit at the top left, dark at the far edge.
                    const double dist =
                        std::hypot(x + 0.5 - (cx - r * 0.35), y + 0.5 - (cy - r * 0.35)) /
                        (1.6 * r);
                    const Rgba base = Mix(Lighter(dome, cel == 2 ? 0.05 : 0.3),
                                          Darker(dome, 0.45), std::min(1.0, dist));
                    const double n = Grain(x, y, seed + 10 + uint32_t(cel)) * 0.04;
                    return n >= 0 ? Lighter(base, n) : Darker(base, -n);
                });
        if (cel == 2)
            c.Paint(Minus(face, Shifted(face, 2, 2)), WithAlpha(kIronDark, 120));
        else
            c.Paint(Minus(rim, Shifted(rim, 1, 1)),
                    WithAlpha(kBrassLight, cel == 3 ? 40 : 130));
        strip.Put(c, cel * w, 0);
    }
    return strip;
}

ArtEntry Entry(const std::string& id, int w, int h, int cols,
               std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage1", id, "images/puzzles/" + id, w, h, 1, cols, std::move(paint));
}

} // namespace

std::vector<ArtEntry> PasswordArt()
{
    return {
        Entry("MV_IMG_CMN_PASSWORD_BG", kPlate, kPlate, 1, PasswordPlate),
        // normal, lit, pressed, disabled
        Entry("MV_IMG_CMN_PWORD_BTN", 52, 52, 4, LetterStud),
    };
}

} // namespace content
