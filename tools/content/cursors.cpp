// The mouse cursors: eleven 32 x 32 pictures (white shapes outlined in
// black), written as the images of the group "Init" and as the Windows
// cursor files of properties/.
//
// The game draws an image cursor centred on the mouse, so every picture
// puts the point that clicks (the arrow's tip, the finger's tip, the lens's
// middle) at the picture's centre, and the cursor files take that point as
// their hot spot. The files come in three encodings spread over the eleven:
// 1-bit with an AND mask, 32-bit with alpha, and a PNG entry.

#include "art.h"
#include "content.h"
#include "image_files.h"
#include "painter.h"

#include "../common/cursor_writer.h"

#include <cmath>
#include <string>
#include <vector>

namespace content
{

namespace
{

constexpr int kSize = 32;
constexpr int kHot = 16;
constexpr double kPi = 3.14159265358979323846;

enum class Encoding
{
    Mono,
    Argb,
    Png,
};

struct CursorArtwork
{
    const char* mImage; // after "XE_IMG_MOUSE_"
    const char* mFile;  // properties/win_mouse_<file>.cur
    Encoding mEncoding;
    int mCels; // the zoom turns its glint over four cels
};

// The numbers that show the image "HAND" use the file "grab" and the one
// that shows "GRAB" uses "hand", so each file holds the picture of the image
// shown for the same cursor number: both ways of showing a cursor agree.
const CursorArtwork kCursors[] = {
    {"POINTER", "pointer", Encoding::Mono, 1},
    {"HAND", "grab", Encoding::Png, 1},
    {"TEXT", "text", Encoding::Mono, 1},
    {"ZOOM", "zoom", Encoding::Argb, 4},
    {"MOVE_FORWARD", "forward", Encoding::Argb, 1},
    {"MOVE_RIGHT", "right", Encoding::Mono, 1},
    {"MOVE_BACK", "back", Encoding::Argb, 1},
    {"MOVE_LEFT", "left", Encoding::Mono, 1},
    {"MOVE_DOWN", "down", Encoding::Png, 1},
    {"MOVE_UP", "up", Encoding::Png, 1},
    {"GRAB", "hand", Encoding::Argb, 1},
};

Mask Shape(const std::vector<Contour>& contours)
{
    return FillPolygon(kSize, kSize, contours);
}

Mask Shapes(const std::vector<Contour>& parts)
{
    // Each part filled on its own, so overlapping parts do not cut holes.
    Mask m(kSize, kSize);
    for (const Contour& p : parts)
        m.Merge(Shape({p}));
    return m;
}

// The cursor's white body, the black lines drawn over it and white marks
// drawn without an outline.
struct Picture
{
    Mask body;
    Mask lines;
    Mask light;
};

Picture Draw(const std::string& name, int cel)
{
    Picture p{Mask(kSize, kSize), Mask(kSize, kSize), Mask(kSize, kSize)};
    if (name == "POINTER")
    {
        const Contour arrow = {{0, 0},      {0, 12.6},  {3.2, 9.5}, {5.4, 14.4},
                               {7.7, 13.5}, {5.4, 8.6}, {9, 8.6}};
        p.body = Shape({Translated(arrow, kHot, kHot)});
    }
    else if (name == "HAND")
    {
        p.body =
            Shapes({RoundRectContour(13.5, 16, 4, 12, 2), RoundRectContour(11, 22, 13.5, 9.5, 3),
                    RoundRectContour(17, 20.5, 3.5, 5, 1.5),
                    RoundRectContour(20.5, 21.5, 3.5, 5, 1.5), SegmentContour(13, 27, 9, 23, 3.5)});
        p.lines = Shapes({RectContour(17, 24, 0.8, 4), RectContour(20.5, 24.5, 0.8, 3.5)});
    }
    else if (name == "GRAB")
    {
        std::vector<Contour> parts = {RoundRectContour(9.5, 15, 14, 12, 3),
                                      SegmentContour(11, 23, 5.5, 17.5, 3.5)};
        for (int f = 0; f < 4; ++f)
            parts.push_back(
                RoundRectContour(10 + f * 3.4, 6.5 + (f == 0 || f == 3 ? 2 : 0), 3, 11, 1.5));
        p.body = Shapes(parts);
        p.lines = Shapes({RectContour(13.2, 12, 0.7, 5), RectContour(16.6, 11, 0.7, 6),
                          RectContour(20, 12, 0.7, 5)});
    }
    else if (name == "TEXT")
    {
        // An open book.
        p.body = Shapes({{{4, 10}, {16, 12.5}, {16, 25}, {4, 22.5}},
                         {{16, 12.5}, {28, 10}, {28, 22.5}, {16, 25}}});
        std::vector<Contour> lines = {RectContour(15.6, 12.5, 0.8, 12.5)};
        for (int i = 0; i < 3; ++i)
        {
            lines.push_back(SegmentContour(6.5, 14 + i * 3, 13.5, 15.4 + i * 3, 0.8));
            lines.push_back(SegmentContour(18.5, 15.4 + i * 3, 25.5, 14 + i * 3, 0.8));
        }
        p.lines = Shapes(lines);
    }
    else if (name == "ZOOM")
    {
        const double cx = 15, cy = 15;
        p.body = Shapes({EllipseContour(cx, cy, 9, 9), SegmentContour(21, 21, 27.5, 27.5, 4.5)});
        // The glass: a hole in the white ring, tinted below.
        p.body = Minus(p.body, Shape({EllipseContour(cx, cy, 6.5, 6.5)}));
        const double t = cel * kPi / 2 - kPi / 4;
        p.light = Shape({EllipseContour(cx + 3.2 * std::cos(t), cy + 3.2 * std::sin(t), 1.6, 1.6)});
    }
    else if (name == "MOVE_FORWARD")
        p.body = Shape({{{16, 4}, {26, 14}, {20.5, 14}, {22, 28}, {10, 28}, {11.5, 14}, {6, 14}}});
    else if (name == "MOVE_RIGHT")
        p.body = Shape({ArrowContour(16, 16, 24, 16, 0)});
    else if (name == "MOVE_LEFT")
        p.body = Shape({ArrowContour(16, 16, 24, 16, 180)});
    else if (name == "MOVE_UP")
        p.body = Shapes({ArrowContour(16, 13, 20, 15, -90), RectContour(7, 25, 9, 4),
                         RectContour(16, 22, 9, 7)});
    else if (name == "MOVE_DOWN")
        p.body = Shapes({ArrowContour(16, 19, 20, 15, 90), RectContour(7, 3, 18, 4)});
    else if (name == "MOVE_BACK")
    {
        // A U-turn: a half ring over the middle, its left end an arrow down.
        Contour arc;
        for (int i = 0; i <= 16; ++i)
        {
            const double a = kPi + kPi * i / 16;
            arc.push_back({16 + 10.5 * std::cos(a), 15 + 10.5 * std::sin(a)});
        }
        for (int i = 16; i >= 0; --i)
        {
            const double a = kPi + kPi * i / 16;
            arc.push_back({16 + 6 * std::cos(a), 15 + 6 * std::sin(a)});
        }
        p.body = Shapes({arc, RectContour(22, 15, 4.5, 12), {{2, 15}, {14, 15}, {8, 24}}});
    }
    return p;
}

Canvas Paint(const std::string& name, int cels)
{
    Canvas c(kSize * cels, kSize);
    for (int cel = 0; cel < cels; ++cel)
    {
        const Picture p = Draw(name, cel);
        const int dx = cel * kSize;
        c.Paint(Dilated(Union(p.body, p.lines), 1), Hex(0x000000), dx);
        if (name == "ZOOM")
            c.Paint(Shape({EllipseContour(15, 15, 6.5, 6.5)}), Hex(0x9FD0F0, 110), dx);
        c.Paint(p.body, Hex(0xFFFFFF), dx);
        c.Paint(p.lines, Hex(0x000000), dx);
        c.Paint(p.light, Hex(0xFFFFFF), dx);
    }
    return c;
}

// The first cel as a cursor file in the artwork's encoding.
std::string CursorFileOf(const Canvas& c, Encoding encoding)
{
    auto argb = [&](int x, int y) { return c.Get(x, y); };
    std::string data;
    switch (encoding)
    {
    case Encoding::Mono:
        // Opaque where alpha is at least half: white or black by brightness;
        // elsewhere the screen shows (AND set, XOR clear).
        data = xetool::CursorBitmap(
            kSize, kSize, 1, {0x000000, 0xFFFFFF},
            [&](int x, int y)
            {
                const uint32_t p = argb(x, y);
                const int light = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
                return (p >> 24) >= 128 && light >= 384 ? 1u : 0u;
            },
            [&](int x, int y) { return (argb(x, y) >> 24) < 128; });
        break;
    case Encoding::Argb:
        data = xetool::CursorBitmap(kSize, kSize, 32, {}, argb,
                                    [&](int x, int y) { return (argb(x, y) >> 24) == 0; });
        break;
    case Encoding::Png:
        data = EncodePng(c.Cut(0, 0, kSize, kSize).View());
        break;
    }
    return xetool::CursorFile({{kSize, kSize, kHot, kHot, data}});
}

} // namespace

std::vector<ArtEntry> CursorArt()
{
    std::vector<ArtEntry> art;
    for (const CursorArtwork& k : kCursors)
    {
        ArtEntry e;
        e.mGroup = "Init";
        e.mId = std::string("XE_IMG_MOUSE_") + k.mImage;
        std::string file = k.mImage;
        for (char& ch : file)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        e.mPath = "images/cursor/mouse_" + file;
        e.mCelWidth = kSize;
        e.mCelHeight = kSize;
        e.mCols = k.mCels;
        if (k.mCels > 1)
            e.mAttributes = "anim=\"loop\" framedelay=\"8\"";
        art.push_back(e);
    }
    return art;
}

bool MakeCursors(Output& out)
{
    bool ok = true;
    const std::vector<ArtEntry> art = CursorArt();
    for (size_t i = 0; i < art.size(); ++i)
    {
        const CursorArtwork& k = kCursors[i];
        const Canvas c = Paint(k.mImage, k.mCels);
        ok &= out.Write(art[i].mPath + ".png", EncodePng(c.View()));
        ok &= out.Write(std::string("properties/win_mouse_") + k.mFile + ".cur",
                        CursorFileOf(c, k.mEncoding));
    }
    return ok;
}

} // namespace content
