// The drawing pieces every placeholder picture shares, and the writer that
// turns a table entry into its file.

#include "art.h"

#include "glyphs.h"
#include "image_files.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

// The id text's line height and the smallest cel that carries it.
constexpr double kIdTextPx = 8;
constexpr int kIdMinCelHeight = 48;

} // namespace

void Label(Canvas& c, const std::string& text, double px, Rgba fill, Rgba outline, int cx, int cy,
           int outlineRadius, bool bold)
{
    const GlyphFont& face = bold ? BoldFace() : RegularFace();
    const Mask m = TextMask(face, text, px, outlineRadius + 1);
    const Box ink = InkBox(m);
    // An empty ink box (empty text, or text with no visible ink) leaves the canvas untouched.
    if (ink.x1 <= ink.x0)
        return;
    // The offsets centre the ink's box, not the layout box, on (cx, cy); e.g. ink x0 = 2, x1 = 42
    // with cx = 100 gives dx = 78, so the ink spans 80 to 120.
    const int dx = cx - (ink.x0 + ink.x1) / 2, dy = cy - (ink.y0 + ink.y1) / 2;
    // The dilated outline goes down first so the fill covers its inner part and only a ring of
    // outlineRadius shows.
    if (outlineRadius > 0)
        c.Paint(Dilated(m, outlineRadius), outline, dx, dy);
    c.Paint(m, fill, dx, dy);
}

void Text(Canvas& c, const std::string& text, double px, Rgba fill, int x, int y, bool bold)
{
    const GlyphFont& face = bold ? BoldFace() : RegularFace();
    c.Paint(TextMask(face, text, px, 0), fill, x, y);
}

void MarkCels(Canvas& c, const ArtEntry& entry)
{
    // The id mask, its outline and its ink box are the same for every cel, so they are built once
    // outside the loop.
    const Mask id = TextMask(RegularFace(), entry.mId, kIdTextPx, 1);
    const Mask idOutline = Dilated(id, 1);
    const Box idInk = InkBox(id);
    const int idWidth = idInk.x1 - idInk.x0;
    const int cels = entry.mRows * entry.mCols;
    for (int row = 0; row < entry.mRows; ++row)
        for (int col = 0; col < entry.mCols; ++col)
        {
            const int x = col * entry.mCelWidth, y = row * entry.mCelHeight;
            // The id shows only in cels at least 48 px tall whose width fits the ink plus 3 px on
            // each side; e.g. a 40-px wide id needs cels 46 px wide or more.
            if (entry.mCelHeight >= kIdMinCelHeight && idWidth + 6 <= entry.mCelWidth)
            {
                // This puts the ink's left edge 3 px inside the cel and its bottom 3 px above the
                // cel's lower edge.
                const int dx = x + 3 - idInk.x0, dy = y + entry.mCelHeight - 3 - idInk.y1;
                c.Paint(idOutline, WithAlpha(shell::kInk, 170), dx, dy);
                c.Paint(id, WithAlpha(shell::kCream, 230), dx, dy);
            }
            // Single-cel images and cels under 24x20 get no index; the index counts row-major, so
            // row 1, col 2 in a 4-column grid reads 6.
            if (cels > 1 && entry.mCelWidth >= 24 && entry.mCelHeight >= 20)
            {
                const Mask index = TextMask(RegularFace(), std::to_string(row * entry.mCols + col),
                                            kIdTextPx + 2, 1);
                const Box ink = InkBox(index);
                const int w = ink.x1 - ink.x0, h = ink.y1 - ink.y0;
                // The badge is right-aligned 6 px in from the cel's right edge and sits 2 px below
                // its top.
                const int bx = x + entry.mCelWidth - w - 6, by = y + 2;
                c.Paint(FillPolygon(c.Width(), c.Height(),
                                    RoundRectContour(bx - 2, by, w + 4, h + 4, 2)),
                        WithAlpha(shell::kInk, 160));
                c.Paint(index, shell::kCream, bx - ink.x0, by + 2 - ink.y0);
            }
        }
}

void Silhouette(Canvas& c, const Mask& shape, Rgba colour)
{
    c.Paint(Dilated(shape, 2), Darker(colour, 0.55));
    c.Paint(shape, colour);
    // Shape pixels whose pixel above lies outside the shape form the 1-px top edge that is
    // lightened.
    c.Paint(Minus(shape, Shifted(shape, 0, 1)), Lighter(colour, 0.45));
}

void Panel(Canvas& c, int x, int y, int w, int h, Rgba field, Rgba border, int radius)
{
    const Mask outer = FillPolygon(c.Width(), c.Height(), RoundRectContour(x, y, w, h, radius));
    // The field is inset 3 px on every side with its radius 2 smaller, so the border shows as a
    // 3-px frame.
    const Mask inner = FillPolygon(c.Width(), c.Height(),
                                   RoundRectContour(x + 3, y + 3, w - 6, h - 6, radius - 2));
    c.Paint(outer, border);
    c.Paint(inner, field);
    c.Paint(Minus(inner, Shifted(inner, 0, 1)), Lighter(field, 0.3));
}

Canvas ButtonStrip(int w, int h, int cels, const std::string& label, Rgba face, double radius)
{
    Canvas c(w * cels, h);
    for (int i = 0; i < cels; ++i)
    {
        // Cels 0 and any index from 4 up keep the plain face; only cels 1 to 3 change it.
        Rgba f = face;
        int shift = 0;
        if (i == 1)
            f = Lighter(face, 0.22);
        else if (i == 2)
        {
            f = Darker(face, 0.25);
            shift = 1;
        }
        else if (i == 3)
        {
            // Integer mean of the channels, e.g. (200, 100, 0) gives grey 100.
            const int grey = (face.r + face.g + face.b) / 3;
            f = {grey, grey, grey, face.a};
        }
        // Only the pressed cel 2 moves, one pixel right and one down, inside its own slot.
        const int x = i * w + shift, y = shift;
        const Mask outer = FillPolygon(c.Width(), c.Height(),
                                       RoundRectContour(x + 1, y + 1, w - 3, h - 3, radius));
        const Mask inner = FillPolygon(c.Width(), c.Height(),
                                       RoundRectContour(x + 3, y + 3, w - 7, h - 7, radius - 2));
        c.Paint(outer, Darker(f, 0.6));
        // A vertical gradient from lighter at the button's top y to darker at y + h.
        c.Paint(inner, [&](int, int py)
                { return Mix(Lighter(f, 0.15), Darker(f, 0.15), double(py - y) / h); });
        c.Paint(Minus(inner, Shifted(inner, 0, 1)), Lighter(f, 0.5));
        if (!label.empty())
            Label(c, label, h * 0.5, i == 3 ? Hex(0xC8C8C8) : shell::kCream, Darker(f, 0.7),
                  x + w / 2, y + h / 2, 2);
    }
    return c;
}

Contour ArrowContour(double cx, double cy, double length, double width, double degrees)
{
    // The head is the smaller of 45% of the length and 1.1 times the width; length 40, width 10
    // gives min(18, 11) = 11.
    const double head = std::min(length * 0.45, width * 1.1);
    const double shaft = width * 0.45;
    // Pointing right, centred on the origin.
    const Contour right = {{-length / 2, -shaft / 2},       {length / 2 - head, -shaft / 2},
                           {length / 2 - head, -width / 2}, {length / 2, 0},
                           {length / 2 - head, width / 2},  {length / 2 - head, shaft / 2},
                           {-length / 2, shaft / 2}};
    // A standard rotation; with y growing downward, 90 degrees turns the arrow to point down.
    const double t = degrees * kPi / 180;
    Contour out;
    for (const PointF& p : right)
        out.push_back({cx + p.x * std::cos(t) - p.y * std::sin(t),
                       cy + p.x * std::sin(t) + p.y * std::cos(t)});
    return out;
}

std::string ArtExtension(ArtFormat format)
{
    switch (format)
    {
    case ArtFormat::Jpeg:
    case ArtFormat::JpegWithMask:
        return ".jpg";
    case ArtFormat::Tga:
        return ".tga";
    case ArtFormat::Png:
        // Png, and any value outside the listed cases, ends at ".png" below.
        break;
    }
    return ".png";
}

ArtEntry MakeArt(std::string group, std::string id, std::string path, int celWidth, int celHeight,
                 int rows, int cols, std::function<Canvas(const ArtEntry&)> paint, ArtFormat format)
{
    ArtEntry e;
    e.mGroup = std::move(group);
    e.mId = std::move(id);
    e.mPath = std::move(path);
    e.mCelWidth = celWidth;
    e.mCelHeight = celHeight;
    e.mRows = rows;
    e.mCols = cols;
    e.mFormat = format;
    e.mPaint = std::move(paint);
    return e;
}

bool WriteArt(Output& out, const ArtEntry& entry, bool debugMarks)
{
    // Entries without a painter count as written and produce no file.
    if (!entry.mPaint)
        return true;
    Canvas c = entry.mPaint(entry);
    // Marks are drawn before the size check, so they never change the canvas size.
    if (debugMarks)
        MarkCels(c, entry);
    // The canvas must match the cel grid exactly; four 44x44 cels in one row must paint 176x44.
    if (c.Width() != entry.mCelWidth * entry.mCols || c.Height() != entry.mCelHeight * entry.mRows)
        return out.Fail(entry.mId + ": painted " + std::to_string(c.Width()) + "x" +
                        std::to_string(c.Height()) + ", not the cel grid's size");
    std::string bytes;
    switch (entry.mFormat)
    {
    case ArtFormat::Png:
        bytes = EncodePng(c.View());
        break;
    case ArtFormat::Jpeg:
        bytes = EncodeJpeg(c.View());
        break;
    case ArtFormat::Tga:
        bytes = EncodeTga(c.View());
        break;
    case ArtFormat::JpegWithMask:
    {
        bytes = EncodeJpeg(c.View());
        Canvas mask(c.Width(), c.Height());
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x)
            {
                // Alpha sits in the top byte; it becomes the grey level of an opaque mask pixel.
                const uint32_t a = c.Get(x, y) >> 24;
                mask.Set(x, y, 0xFF000000u | a << 16 | a << 8 | a);
            }
        // The mask is written before the JPEG, so a failed mask write stops before the colour
        // file.
        if (!out.Write(entry.mPath + "_mask.png", EncodePng(mask.View())))
            return false;
        break;
    }
    }
    // The result is the write's own success, also for JpegWithMask after its mask.
    return out.Write(entry.mPath + ArtExtension(entry.mFormat), bytes);
}

} // namespace content
