// The stages' pictures. Stage 0 (Marrow House: the Hall, the Workshop, the
// Observatory): the three backgrounds, the scene objects with their cels,
// the close-up pictures and the carried items. Stage 1 (the Undertide): the
// Sluice Gallery's background, objects, water and items. Each location has its own
// palette; objects are flat silhouettes whose outline tells them apart, with
// their name written on them, and exits carry an arrow.

#include "art.h"

#include "glyphs.h"
#include "platform/random.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace content
{

namespace
{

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

// ---- backgrounds -------------------------------------------------------------------------

// Wall and floor, perspective lines to a vanishing point, dim shapes for the
// furniture nobody clicks, and the location's name in the top left corner.
void Room(Canvas& c, int top, const Palette& p, const std::string& name, bool dark)
{
    const int w = c.Width(), floorY = top + 520, bottom = top + 768;
    c.Gradient(0, top, w, 520, p.wallTop, p.wallBottom);
    c.Gradient(0, floorY, w, 248, p.floorFar, p.floorNear);
    const Mask floor = FillPolygon(w, c.Height(), RectContour(0, floorY, w, 248));
    for (int i = -6; i <= 6; ++i)
        c.Paint(
            Intersect(floor, FillPolygon(w, c.Height(),
                                         SegmentContour(512, top + 380, 512 + i * 190, bottom, 2))),
            WithAlpha(Darker(p.floorFar, 0.5), 90));
    for (int i = 0; i < 4; ++i)
    {
        const int y = floorY + 30 + i * i * 18;
        c.Fill(0, y, w, 1, WithAlpha(Darker(p.floorFar, 0.5), 60));
    }
    c.Fill(0, floorY - 10, w, 10, Darker(p.object, 0.45));
    c.Fill(0, top + 430, w, 4, WithAlpha(Darker(p.wallBottom, 0.4), 160));
    // An arched window and two dim cupboards.
    const Mask window = Union(FillPolygon(w, c.Height(), RectContour(432, top + 150, 160, 200)),
                              FillPolygon(w, c.Height(), EllipseContour(512, top + 150, 80, 80)));
    c.Paint(Dilated(window, 6), WithAlpha(Darker(p.wallTop, 0.4), 200));
    c.Paint(window, Mix(p.wallTop, p.accent, 0.18));
    c.Fill(510, top + 70, 4, 280, WithAlpha(Darker(p.wallTop, 0.4), 200));
    c.Fill(432, top + 240, 160, 4, WithAlpha(Darker(p.wallTop, 0.4), 200));
    c.Paint(FillPolygon(w, c.Height(), RoundRectContour(30, top + 200, 170, 310, 6)),
            WithAlpha(Darker(p.wallBottom, 0.35), 110));
    c.Paint(FillPolygon(w, c.Height(), RoundRectContour(830, top + 260, 160, 250, 6)),
            WithAlpha(Darker(p.wallBottom, 0.35), 110));
    Text(c, name, 24, WithAlpha(shell::kCream, 215), 16, top + 10, true);
    if (dark)
        c.Fill(0, top, w, 768, Hex(0x000000, 150));
}

ArtEntry Picture(int stage, const std::string& name, int w, int h, int rows, int cols,
                 std::function<Canvas(const ArtEntry&)> paint, ArtFormat format = ArtFormat::Png)
{
    const std::string n = std::to_string(stage);
    ArtEntry e;
    e.mGroup = "Stage" + n;
    e.mId = "MV_IMG_S" + n + "_" + name;
    std::string file = name;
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
    Marks,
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

struct ObjectArt
{
    const char* mName; // the id after MV_IMG_S0_ or MV_IMG_S1_
    int mWidth;
    int mHeight;
    int mCels; // in one row
    Kind mKind;
    const char* mLabel;
    int mArrow; // degrees (0 right, 90 down) for exits; -1 none
    const Palette* mPalette;
};

// Paints one cel of an object into the cel at (ox, 0).
class ObjectPainter
{
public:
    ObjectPainter(Canvas& c, const ObjectArt& o, int cel)
        : mC(c), mO(o), mCel(cel), mX(cel * o.mWidth), mW(o.mWidth), mH(o.mHeight),
          mColour(o.mPalette->object), mAccent(o.mPalette->accent)
    {
    }

    void Paint()
    {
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
        case Kind::Marks:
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
        if (mO.mArrow >= 0)
            Silhouette(mC,
                       Shape(ArrowContour(mX + mW / 2.0, mH * 0.3, std::min(mW * 0.6, 60.0),
                                          std::min(mW * 0.35, 30.0), mO.mArrow)),
                       mAccent);
        const double px = mO.mKind == Kind::Marks ? mH * 0.6 : 17;
        Label(mC, mO.mLabel, px, shell::kCream, shell::kInk, mX + mW / 2,
              mO.mKind == Kind::Marks ? mH / 2 : int(mH * 0.62), 2);
    }

private:
    Canvas& mC;
    const ObjectArt& mO;
    int mCel;
    double mX, mW, mH;
    Rgba mColour, mAccent;

    static constexpr double kM = 4; // room for the outline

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
    bool Open() const { return mCel >= 1; }

    void Door()
    {
        const double w = mW - 2 * kM, r = w / 2;
        const Mask body = Union(Rect(kM, kM + r, w, mH - 2 * kM - r), Disc(mW / 2, kM + r, r));
        if (Open())
        {
            Silhouette(mC, body, kDark);
            Silhouette(mC,
                       Shape(Contour{{mX + kM, kM + r},
                                     {mX + kM + w * 0.25, kM + r + 20},
                                     {mX + kM + w * 0.25, mH - kM - 20},
                                     {mX + kM, mH - kM}}),
                       mColour);
            return;
        }
        Silhouette(mC, body, mColour);
        mC.Paint(Round(kM + 14, kM + r + 10, w - 28, (mH - r) * 0.3, 4), Darker(mColour, 0.2));
        mC.Paint(Round(kM + 14, mH * 0.62, w - 28, mH * 0.3, 4), Darker(mColour, 0.2));
        Silhouette(mC, Disc(mW - kM - 16, mH * 0.55, 5), mAccent);
    }

    void Cabinet()
    {
        Silhouette(mC, Rect(kM - 2, kM, mW - 2 * kM + 4, 16), Darker(mColour, 0.1));
        const Mask body = Rect(kM, kM + 14, mW - 2 * kM, mH - 2 * kM - 14);
        Silhouette(mC, body, Open() ? kDark : mColour);
        if (Open())
        {
            for (int i = 0; i < 3; ++i)
                mC.Paint(Bar(mW * (0.3 + 0.2 * i), 50, mW * (0.3 + 0.2 * i), 70, 3), mAccent);
            Silhouette(mC, Rect(kM, kM + 14, 10, mH - 2 * kM - 14), mColour);
            Silhouette(mC, Rect(mW - kM - 10, kM + 14, 10, mH - 2 * kM - 14), mColour);
            return;
        }
        mC.Paint(Rect(mW / 2 - 1, kM + 18, 2, mH - 2 * kM - 22), Darker(mColour, 0.5));
        Silhouette(mC, Disc(mW / 2 - 9, mH * 0.5, 4), mAccent);
        Silhouette(mC, Disc(mW / 2 + 9, mH * 0.5, 4), mAccent);
    }

    // Brass Tobb: a rounded body, a round head with lit eyes, arms that move
    // from cel to cel.
    void Figure()
    {
        const double cx = mW / 2, headR = mW * 0.18, bow = mCel == 2 ? 14 : 0;
        const double bodyTop = mH * 0.32 + bow;
        const Rgba brass = Mix(mColour, mAccent, 0.5);
        for (int side : {-1, 1})
        {
            const double lift = mCel == 1 && side > 0 ? -40 : 0;
            Silhouette(mC,
                       Bar(cx + side * mW * 0.3, bodyTop + 20, cx + side * mW * 0.38,
                           bodyTop + 90 + lift, 14),
                       Darker(brass, 0.1));
        }
        Silhouette(mC, Round(cx - mW * 0.3, bodyTop, mW * 0.6, mH - bodyTop - kM, 24), brass);
        Silhouette(mC, Disc(cx, bodyTop - headR + 4, headR), brass);
        for (int side : {-1, 1})
            mC.Paint(Disc(cx + side * headR * 0.4, bodyTop - headR + 2, 4), Hex(0xFFE08A));
        mC.Paint(Shape(Contour{{mX + cx - 14, bodyTop + 8},
                               {mX + cx, bodyTop + 16},
                               {mX + cx + 14, bodyTop + 8},
                               {mX + cx + 14, bodyTop + 24},
                               {mX + cx, bodyTop + 16},
                               {mX + cx - 14, bodyTop + 24}}),
                 kDark);
    }

    // A portrait whose eyes look about (cels 0-3) and which swings aside
    // (cel 4) to show the wall behind it.
    void Frame()
    {
        if (mCel == 4)
        {
            mC.Paint(Rect(kM + 20, kM + 20, mW - 2 * kM - 40, mH - 2 * kM - 40), kDark);
            Silhouette(mC,
                       Shape(Contour{{mX + kM, kM},
                                     {mX + kM + 30, kM + 20},
                                     {mX + kM + 30, mH - kM - 20},
                                     {mX + kM, mH - kM}}),
                       Mix(mColour, mAccent, 0.4));
            return;
        }
        const Mask frame = Shape(std::vector<Contour>{
            RectContour(mX + kM, kM, mW - 2 * kM, mH - 2 * kM),
            RectContour(mX + kM + 14, kM + 14, mW - 2 * kM - 28, mH - 2 * kM - 28)});
        mC.Paint(Rect(kM + 14, kM + 14, mW - 2 * kM - 28, mH - 2 * kM - 28), Hex(0x2E3A2C));
        Silhouette(mC, Shape(EllipseContour(mX + mW / 2, mH * 0.45, mW * 0.22, mH * 0.26)),
                   Hex(0xC9A27C));
        const double look[4][2] = {{-3, 0}, {3, 0}, {0, -2}, {0, 2}};
        for (int side : {-1, 1})
            mC.Paint(Disc(mW / 2 + side * mW * 0.08 + look[mCel][0], mH * 0.4 + look[mCel][1], 3),
                     kDark);
        Silhouette(mC, frame, Mix(mColour, mAccent, 0.4));
    }

    void Safe()
    {
        const Mask body = Round(kM, kM, mW - 2 * kM, mH - 2 * kM, 6);
        Silhouette(mC, body, Hex(0x5B6068));
        if (Open())
        {
            mC.Paint(Rect(kM + 10, kM + 10, mW - 2 * kM - 20, mH - 2 * kM - 20), kDark);
            return;
        }
        Silhouette(mC, Disc(mW / 2, mH * 0.42, mW * 0.18), Hex(0x8D949E));
        for (int i = 0; i < 8; ++i)
        {
            const double t = i * kPi / 4;
            mC.Paint(Bar(mW / 2 + std::cos(t) * mW * 0.12, mH * 0.42 + std::sin(t) * mW * 0.12,
                         mW / 2 + std::cos(t) * mW * 0.17, mH * 0.42 + std::sin(t) * mW * 0.17, 2),
                     kDark);
        }
    }

    void Sheet()
    {
        Silhouette(mC,
                   Shape(Contour{{mX + kM + 4, kM + 6},
                                 {mX + mW - kM, kM},
                                 {mX + mW - kM - 4, mH - kM},
                                 {mX + kM, mH - kM - 4}}),
                   kPaper);
        for (int i = 0; i < 6; ++i)
            mC.Paint(Rect(kM + 12, kM + 22 + i * 12, mW - 2 * kM - 26 - (i % 3) * 8, 2),
                     Hex(0x6A5A48));
        Silhouette(mC, Disc(mW / 2, kM + 8, 4), Hex(0xB03A2E));
    }

    void Shelf()
    {
        Silhouette(mC, Rect(kM, kM, mW - 2 * kM, mH - 2 * kM), Darker(mColour, 0.15));
        platform::SeedRand(HashName(mO.mName));
        const int shelves = 4;
        const double inner = (mH - 2 * kM - 16) / shelves;
        for (int s = 0; s < shelves; ++s)
        {
            const double base = kM + 8 + (s + 1) * inner;
            mC.Paint(Rect(kM + 6, base - 4, mW - 2 * kM - 12, 4), Darker(mColour, 0.5));
            for (double x = kM + 10; x < mW - kM - 18;)
            {
                const double bw = 8 + platform::Rand() % 9,
                             bh = inner * (0.55 + (platform::Rand() % 30) / 100.0);
                const Rgba spine = Hex(0x703030 + uint32_t(platform::Rand() % 4) * 0x102010);
                mC.Paint(Rect(x, base - 4 - bh, bw, bh), spine);
                x += bw + 2;
            }
        }
    }

    void Box()
    {
        const double lidY = mH * 0.35;
        Silhouette(mC, Rect(kM, lidY, mW - 2 * kM, mH - lidY - kM), mColour);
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
    }

    void Projector()
    {
        if (Open())
            mC.Paint(Shape(Contour{{mX + mW * 0.75, mH * 0.55},
                                   {mX + mW - 1, mH * 0.35},
                                   {mX + mW - 1, mH * 0.75}}),
                     Hex(0xFFE6A0, 110));
        Silhouette(mC, Round(kM, mH * 0.45, mW * 0.72, mH * 0.5 - kM, 6), Hex(0x4A4640));
        for (double cx : {mW * 0.25, mW * 0.55})
            Silhouette(mC, Disc(cx, mH * 0.3, mW * 0.13), Hex(0x6A655C));
        Silhouette(mC, Disc(mW * 0.75, mH * 0.6, 9), Open() ? Hex(0xFFE6A0) : Hex(0x9AA3AD));
    }

    void Desk()
    {
        Silhouette(mC, Rect(kM, mH * 0.3, mW - 2 * kM, 18), Lighter(mColour, 0.1));
        for (double x : {kM + 8, mW - kM - 22})
            Silhouette(mC, Rect(x, mH * 0.3 + 16, 14, mH * 0.7 - 16 - kM), mColour);
        const double dy = Open() ? 16 : 0;
        if (Open())
            mC.Paint(Rect(mW * 0.3, mH * 0.3 + 18, mW * 0.4, 12), kDark);
        Silhouette(mC, Rect(mW * 0.3, mH * 0.3 + 20 + dy, mW * 0.4, 34), Darker(mColour, 0.1));
        if (Open())
            mC.Paint(Rect(mW * 0.36, mH * 0.3 + 22 + dy, mW * 0.2, 8), kPaper);
        Silhouette(mC, Disc(mW / 2, mH * 0.3 + 37 + dy, 4), mAccent);
    }

    // A wall panel with rows of small fittings.
    void Board()
    {
        Silhouette(mC, Round(kM, kM, mW - 2 * kM, mH - 2 * kM, 5), Hex(0x4C4A46));
        const int cols = std::max(2, int(mW / 40)), rows = std::max(2, int(mH / 45));
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < cols; ++k)
                mC.Paint(Rect(kM + 10 + k * (mW - 2 * kM - 20) / cols,
                              kM + 10 + r * (mH - 2 * kM - 20) / rows,
                              (mW - 2 * kM - 20) / cols - 6, (mH - 2 * kM - 20) / rows - 6),
                         Hex(0x2A2826));
    }

    void Lamp()
    {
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
        const double gears[3][3] = {{0.3, 0.25, 0.2}, {0.62, 0.2, 0.15}, {0.75, 0.5, 0.12}};
        for (const auto& g : gears)
        {
            const double r = g[2] * mW;
            Silhouette(mC,
                       Shape(StarContour(mX + g[0] * mW, g[1] * mH + mH * 0.1, r, r * 0.82, 12)),
                       Mix(mColour, mAccent, 0.6));
            mC.Paint(Disc(g[0] * mW, g[1] * mH + mH * 0.1, r * 0.3), kDark);
        }
    }

    // A long-case clock whose pendulum swings across the cels.
    void Clock()
    {
        Silhouette(mC, Round(mW * 0.12, kM, mW * 0.76, mH * 0.3, 20), mColour);
        Silhouette(mC, Rect(mW * 0.2, mH * 0.3, mW * 0.6, mH * 0.7 - kM), mColour);
        Silhouette(mC, Disc(mW / 2, mH * 0.16, mW * 0.27), kPaper);
        mC.Paint(Bar(mW / 2, mH * 0.16, mW / 2 + 14, mH * 0.16 - 22, 3), kDark);
        mC.Paint(Bar(mW / 2, mH * 0.16, mW / 2 - 18, mH * 0.16 + 4, 3), kDark);
        mC.Paint(Rect(mW * 0.3, mH * 0.36, mW * 0.4, mH * 0.52), kDark);
        const double swing[4] = {-14, -5, 5, 14};
        const double angle = swing[mCel % 4] * kPi / 180, len = mH * 0.42;
        const double px = mW / 2 + std::sin(angle) * len, py = mH * 0.38 + std::cos(angle) * len;
        mC.Paint(Bar(mW / 2, mH * 0.38, px, py, 3), mAccent);
        mC.Paint(Disc(px, py, 10), mAccent);
    }

    void Drawer()
    {
        Silhouette(mC, Rect(kM, kM, mW - 2 * kM, mH - 2 * kM), mColour);
        const double dy = Open() ? 10 : 0;
        if (Open())
            mC.Paint(Rect(kM + 10, mH * 0.3, mW - 2 * kM - 20, mH * 0.5), kDark);
        Silhouette(mC, Rect(kM + 10, mH * 0.3 + dy, mW - 2 * kM - 20, mH * 0.5 - dy),
                   Darker(mColour, 0.1));
        Silhouette(mC, Rect(mW / 2 - 14, mH * 0.5 + dy / 2, 28, 6), mAccent);
    }

    void Table()
    {
        Silhouette(mC,
                   Shape(Contour{{mX + kM + 20, mH * 0.3},
                                 {mX + mW - kM - 20, mH * 0.3},
                                 {mX + mW - kM, mH * 0.5},
                                 {mX + kM, mH * 0.5}}),
                   mColour);
        for (double x : {kM + 12, mW - kM - 24})
            Silhouette(mC, Rect(x, mH * 0.5, 12, mH * 0.5 - kM), Darker(mColour, 0.1));
        for (int i = 0; i < 5; ++i)
            Silhouette(mC, Rect(mW * 0.25 + i * mW * 0.1, mH * 0.33, mW * 0.07, mH * 0.12),
                       i % 2 ? kPaper : Hex(0x8B2F2F));
    }

    void Gate()
    {
        const Mask frame = Shape(std::vector<Contour>{
            RectContour(mX + kM, kM, mW - 2 * kM, mH - 2 * kM),
            RectContour(mX + kM + 10, kM + 10, mW - 2 * kM - 20, mH - 2 * kM - 20)});
        mC.Paint(Rect(kM + 10, kM + 10, mW - 2 * kM - 20, mH - 2 * kM - 20),
                 Open() ? Hex(0x0B0806, 230) : Hex(0x0B0806, 90));
        if (Open())
            for (int i = 0; i < 6; ++i)
                mC.Paint(Rect(kM + 12, mH - kM - 40 - i * 40, mW - 2 * kM - 24 - i * 8, 6),
                         Darker(mColour, 0.3));
        else
            for (double x = kM + 22; x < mW - kM - 14; x += 22)
                Silhouette(mC, Rect(x, kM + 10, 6, mH - 2 * kM - 20), Hex(0x6B6660));
        Silhouette(mC, frame, Hex(0x57524C));
    }

    void Telescope()
    {
        for (double x : {mW * 0.3, mW * 0.5, mW * 0.7})
            Silhouette(mC, Bar(mW / 2, mH * 0.55, x, mH - kM - 2, 6), Darker(mColour, 0.2));
        Silhouette(mC, Bar(mW * 0.15, mH * 0.7, mW * 0.85, mH * 0.2, 26), mColour);
        Silhouette(mC, Bar(mW * 0.78, mH * 0.25, mW * 0.88, mH * 0.17, 34),
                   Mix(mColour, mAccent, 0.5));
        if (Open())
            mC.Paint(Shape(StarContour(mX + mW * 0.88, mH * 0.17, 16, 4, 4)), Hex(0xFFFFFF, 230));
    }

    void Vault()
    {
        const double r = std::min(mW, mH) / 2 - kM;
        if (Open())
        {
            Silhouette(mC, Disc(mW / 2, mH / 2, r), kDark);
            Silhouette(mC, Shape(EllipseContour(mX + kM + 10, mH / 2, 10, r)), mColour);
            return;
        }
        Silhouette(mC, Disc(mW / 2, mH / 2, r), mColour);
        for (int i = 0; i < 6; ++i)
        {
            const double t = i * kPi / 3;
            mC.Paint(Bar(mW / 2, mH / 2, mW / 2 + std::cos(t) * r * 0.8,
                         mH / 2 + std::sin(t) * r * 0.8, 6),
                     Darker(mColour, 0.35));
        }
        Silhouette(mC, Disc(mW / 2, mH / 2, r * 0.2), mAccent);
    }

    void Step()
    {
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
        const double cx = mW / 2, cy = mH / 2, rx = mW / 2 - kM, ry = mH / 2 - kM;
        Silhouette(mC, Shape(EllipseContour(mX + cx, cy, rx, ry)), Hex(0x8A7448));
        const Mask glass = Shape(EllipseContour(mX + cx, cy, rx - 14, ry - 14));
        mC.Paint(glass,
                 [&](int, int y) { return Mix(Hex(0x243C6A), Hex(0x5FA6B8), double(y) / mH); });
        for (int arm = 0; arm < 3; ++arm)
            for (int i = 0; i < 24; ++i)
            {
                const double t = phase * kPi / 3 + arm * 2 * kPi / 3 + i * 0.22;
                const double rr = 6 + i * 5.0;
                mC.Paint(Intersect(glass, Disc(cx + std::cos(t) * rr * (rx / ry),
                                               cy + std::sin(t) * rr, 2.5 + i * 0.12)),
                         Hex(0xDFF6FF, 150));
            }
    }
};

Canvas PaintObject(const ArtEntry& e, const ObjectArt& o)
{
    Canvas c(e.mCelWidth * e.mCols, e.mCelHeight);
    for (int cel = 0; cel < e.mCols; ++cel)
        ObjectPainter(c, o, cel).Paint();
    MarkCels(c, e);
    return c;
}

const ObjectArt kObjects[] = {
    // The Hall.
    {"COAT_CABINET", 120, 330, 2, Kind::Cabinet, "CABINET", -1, &kHall},
    {"TOBB", 160, 260, 3, Kind::Figure, "TOBB", -1, &kHall},
    {"PORTRAIT", 180, 220, 5, Kind::Frame, "PORTRAIT", -1, &kHall},
    {"WALL_SAFE", 120, 140, 2, Kind::Safe, "SAFE", -1, &kHall},
    {"NOTICE", 90, 120, 1, Kind::Sheet, "NOTICE", -1, &kHall},
    {"BOOKSHELF", 180, 280, 1, Kind::Shelf, "BOOKS", -1, &kHall},
    {"TILE_BOX", 120, 90, 2, Kind::Box, "TILE BOX", -1, &kHall},
    {"PROJECTOR", 110, 120, 2, Kind::Projector, "PROJECTOR", -1, &kHall},
    {"WRITING_DESK", 240, 170, 2, Kind::Desk, "DESK", -1, &kHall},
    {"WORKSHOP_DOOR", 150, 380, 2, Kind::Door, "DOOR", 0, &kHall},
    // The Workshop.
    {"BACK_DOOR", 60, 400, 1, Kind::Door, "BACK", 180, &kWorkshop},
    {"FUSE_PANEL", 110, 150, 1, Kind::Board, "FUSES", -1, &kWorkshop},
    {"WORKBENCH_LAMP", 80, 80, 1, Kind::Lamp, "LAMP", -1, &kWorkshop},
    {"WINDING_MACHINE", 200, 200, 1, Kind::Machine, "WINDER", -1, &kWorkshop},
    {"GREAT_CLOCK", 160, 330, 4, Kind::Clock, "CLOCK", -1, &kWorkshop},
    {"BLOCK_DRAWER", 150, 90, 2, Kind::Drawer, "DRAWER", -1, &kWorkshop},
    {"CARD_TABLE", 220, 150, 1, Kind::Table, "CARDS", -1, &kWorkshop},
    {"STAIR_GATE", 150, 420, 2, Kind::Gate, "GATE", -90, &kWorkshop},
    // The Observatory.
    {"TELESCOPE", 240, 320, 2, Kind::Telescope, "TELESCOPE", -1, &kObservatory},
    {"STAR_VAULT", 160, 200, 2, Kind::Vault, "VAULT", -1, &kObservatory},
    {"WAYGLASS_STEP", 200, 60, 1, Kind::Step, "STEP", -1, &kObservatory},
    {"MAP_TABLE", 240, 110, 1, Kind::Table, "MAP TABLE", -1, &kObservatory},
    {"STAIRS_DOWN", 60, 180, 1, Kind::Door, "DOWN", 90, &kObservatory},
};

// Stage 1: the Sluice Gallery.
const ObjectArt kGalleryObjects[] = {
    {"GATE_PLAQUE", 120, 80, 1, Kind::Sheet, "PLAQUE", -1, &kGallery},
    {"LOCKER", 150, 300, 2, Kind::Cabinet, "LOCKER", -1, &kGallery},
    {"SLUICE_PANEL", 160, 200, 1, Kind::Board, "SLUICE", -1, &kGallery},
    {"STEAM_VALVE", 100, 100, 1, Kind::Vault, "VALVE", -1, &kGallery},
    {"WARDEN_DOOR", 140, 360, 2, Kind::Door, "WARDEN", 0, &kGallery},
};

// The flooded floor of the gallery: see-through water whose ripples the
// object's script moves.
Canvas Water(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    c.Gradient(0, 0, w, h, Hex(0x2E8C86, 150), Hex(0x0C2E30, 220));
    platform::SeedRand(HashName(e.mId));
    for (int i = 0; i < 120; ++i)
    {
        const int y = 6 + platform::Rand() % (h - 12);
        const double len = 20 + platform::Rand() % 80;
        const double x = platform::Rand() % w;
        c.Paint(FillPolygon(w, h, RectContour(x - len / 2, y, len, 2)),
                Hex(0xBFF2EA, 40 + platform::Rand() % 70));
    }
    c.Fill(0, 0, w, 3, Hex(0xDFFFF8, 160));
    MarkCels(c, e);
    return c;
}

// ---- close-ups and items -----------------------------------------------------------------

Canvas Note(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    Silhouette(c,
               FillPolygon(c.Width(), c.Height(),
                           Contour{{12, 18},
                                   {e.mCelWidth - 10.0, 8},
                                   {e.mCelWidth - 16.0, e.mCelHeight - 12.0},
                                   {8, e.mCelHeight - 20.0}}),
               kPaper);
    Text(c, "Apprentice -", 26, Hex(0x3A2A1A), 50, 50);
    for (int i = 0; i < 9; ++i)
        c.Fill(50, 100 + i * 28, 420 - (i * 37) % 120, 2, Hex(0x6A5A48));
    Text(c, "- Y. M.", 24, Hex(0x3A2A1A), 380, 340);
    MarkCels(c, e);
    return c;
}

Canvas CabinetBig(const ArtEntry& e)
{
    Canvas c(e.mCelWidth * 2, e.mCelHeight);
    for (int cel = 0; cel < 2; ++cel)
    {
        const double x = cel * e.mCelWidth;
        Silhouette(c,
                   FillPolygon(c.Width(), c.Height(),
                               RectContour(x + 6, 6, e.mCelWidth - 12, e.mCelHeight - 12)),
                   Hex(0x2A1A10));
        for (int i = 0; i < 4; ++i)
            Silhouette(c,
                       FillPolygon(c.Width(), c.Height(),
                                   SegmentContour(x + 90 + i * 110, 40, x + 90 + i * 110, 90, 6)),
                       kHall.accent);
        if (cel == 0)
        {
            Silhouette(c, FillPolygon(c.Width(), c.Height(), EllipseContour(x + 300, 300, 26, 26)),
                       Hex(0xD9B45A));
            Label(c, "T", 30, Hex(0x8A6A2A), Hex(0xF0D890), int(x + 300), 300, 1);
        }
    }
    MarkCels(c, e);
    return c;
}

Canvas TobbFace(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    const Rgba brass = Mix(kHall.object, kHall.accent, 0.5);
    Silhouette(c, FillPolygon(96, 96, EllipseContour(48, 50, 40, 42)), brass);
    for (int side : {-1, 1})
        c.Paint(FillPolygon(96, 96, EllipseContour(48 + side * 15, 44, 7, 7)), Hex(0xFFE08A));
    c.Paint(FillPolygon(96, 96, RectContour(32, 70, 32, 5)), Darker(brass, 0.5));
    MarkCels(c, e);
    return c;
}

Canvas AlmanacPlate(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight, Hex(0xE6D8B8));
    c.Paint(
        FillPolygon(220, 140,
                    std::vector<Contour>{RectContour(4, 4, 212, 132), RectContour(8, 8, 204, 124)}),
        Hex(0x6A5A48));
    for (int i = 0; i < 5; ++i)
        c.Paint(
            FillPolygon(220, 140,
                        SegmentContour(20, 110 - i * 6, 200, 110 - i * 6 - 30 * std::sin(i), 2)),
            Hex(0x3A6A8A, 200));
    Label(c, "TIDES", 22, Hex(0x3A2A1A), Hex(0xE6D8B8), 110, 30, 1);
    MarkCels(c, e);
    return c;
}

Canvas EaselPicture(const ArtEntry& e, bool diagram)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    const double w = e.mCelWidth, h = e.mCelHeight;
    for (double x : {w * 0.2, w * 0.8})
        Silhouette(c, FillPolygon(c.Width(), c.Height(), SegmentContour(w / 2, 10, x, h - 6, 8)),
                   kObservatory.object);
    Silhouette(c, FillPolygon(c.Width(), c.Height(), RectContour(14, 30, w - 28, h * 0.55)),
               kPaper);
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
    Label(c, diagram ? "DIAGRAM" : "SKETCHES", 16, shell::kCream, shell::kInk, int(w / 2),
          int(h * 0.9), 2);
    MarkCels(c, e);
    return c;
}

// A carried item: a 48 x 48 icon.
Canvas Item(int which)
{
    Canvas c(48, 48);
    const Rgba brass = Hex(0xD9A441);
    auto shape = [&](const std::vector<Contour>& contours)
    { return FillPolygon(48, 48, contours); };
    switch (which)
    {
    case 0: // key
        Silhouette(c,
                   Union(shape({EllipseContour(14, 24, 9, 9), EllipseContour(14, 24, 4, 4)}),
                         Union(shape({RectContour(21, 22, 22, 5)}),
                               shape({RectContour(34, 27, 4, 8), RectContour(40, 27, 3, 6)}))),
                   brass);
        break;
    case 1: // coin
        Silhouette(c, shape({EllipseContour(24, 24, 18, 18)}), brass);
        c.Paint(shape({EllipseContour(24, 24, 13, 13), EllipseContour(24, 24, 11, 11)}),
                Darker(brass, 0.3));
        break;
    case 2: // lens
        Silhouette(c, shape({EllipseContour(24, 24, 18, 18), EllipseContour(24, 24, 13, 13)}),
                   Hex(0xA8A8B0));
        c.Paint(shape({EllipseContour(24, 24, 13, 13)}), Hex(0x9FD8F0, 170));
        c.Paint(shape({EllipseContour(19, 19, 4, 3)}), Hex(0xFFFFFF, 220));
        break;
    case 4: // oil can
        Silhouette(c,
                   Union(shape({RoundRectContour(8, 18, 26, 24, 4)}),
                         Union(shape({SegmentContour(32, 24, 44, 10, 4)}),
                               shape({RectContour(16, 12, 10, 7)}))),
                   Hex(0x5E7F6E));
        break;
    case 5: // flame-heart
        Silhouette(c, shape({StarContour(24, 25, 19, 9, 6)}), Hex(0xF08A2C));
        c.Paint(shape({EllipseContour(24, 26, 8, 9)}), Hex(0xFFE08A));
        break;
    default: // crank
        Silhouette(c,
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
    art.push_back(Picture(
        0, "BG_HALL", 1024, 768, 1, 1,
        [](const ArtEntry& e)
        {
            Canvas c(1024, 768);
            Room(c, 0, kHall, "MARROW HOUSE - HALL", false);
            MarkCels(c, e);
            return c;
        },
        ArtFormat::Jpeg));
    art.push_back(Picture(
        0, "BG_WORKSHOP", 1024, 768, 2, 1,
        [](const ArtEntry& e)
        {
            Canvas c(1024, 768 * 2);
            Room(c, 0, kWorkshop, "MARROW HOUSE - WORKSHOP", true);
            Room(c, 768, kWorkshop, "MARROW HOUSE - WORKSHOP", false);
            MarkCels(c, e);
            return c;
        },
        ArtFormat::Jpeg));
    art.push_back(Picture(0, "BG_OBSERVATORY", 1024, 768, 1, 1,
                          [](const ArtEntry& e)
                          {
                              Canvas c(1024, 768);
                              Room(c, 0, kObservatory, "MARROW HOUSE - OBSERVATORY", false);
                              MarkCels(c, e);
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
    const char* items[] = {"INV_KEY", "INV_COIN", "INV_LENS", "INV_CRANK"};
    for (int i = 0; i < 4; ++i)
        art.push_back(Picture(0, items[i], 48, 48, 1, 1, [i](const ArtEntry&) { return Item(i); }));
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
        [](const ArtEntry& e)
        {
            Canvas c(1024, 768);
            Room(c, 0, kGallery, "THE UNDERTIDE - SLUICE GALLERY", false);
            MarkCels(c, e);
            return c;
        },
        ArtFormat::Jpeg));
    for (const ObjectArt& o : kGalleryObjects)
        art.push_back(Picture(1, o.mName, o.mWidth, o.mHeight, 1, o.mCels,
                              [&o](const ArtEntry& e) { return PaintObject(e, o); }));
    // Wider than the screen by the sway on each side.
    art.push_back(Picture(1, "WATER", 1040, 200, 1, 1, Water));
    art.push_back(Picture(1, "INV_OILCAN", 48, 48, 1, 1, [](const ArtEntry&) { return Item(4); }));
    art.push_back(Picture(1, "INV_HEART", 48, 48, 1, 1, [](const ArtEntry&) { return Item(5); }));
    for (ArtEntry& e : WardenHallArt())
        art.push_back(std::move(e));
    return art;
}

} // namespace content
