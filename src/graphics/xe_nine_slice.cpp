/*
 * Draws a box of any size from a source cut into nine pieces. DrawNineSliceBox first rejects a
 * missing context or image, or a source that falls outside the image. It then picks the corner
 * width and calls DrawNineSlicePieces. That function draws the four corners at their full source
 * size. The edge and centre tiles are drawn through copies of the Graphics, each with its own
 * narrowed clip.
 */
#include "graphics/xe_nine_slice.h"

#include "graphics/xe_graphics.h"

namespace FrameworkX
{

namespace
{

// Whole tiles of size `tile` needed to cover n pixels; none for an empty
// stretch or a tile of no size (which would otherwise divide by zero).
int TileCount(int n, int tile)
{
    if (n <= 0 || tile <= 0)
        return 0;
    return static_cast<int>((static_cast<long long>(n) + tile - 1) / tile);
}

} // namespace

void DrawNineSlicePieces(Graphics& g, Image* image, const Rect& dest, const Rect& src, int cornerW,
                         int cornerH)
{
    const Rect& D = dest;
    const Rect& S = src;
    const int c = cornerW;
    const int h = cornerH;
    // mw and mh are the sizes of the middle pieces. For a 30x30 source with 10x10 corners, both
    // are 10.
    const int mw = S.mWidth - 2 * c;
    const int mh = S.mHeight - 2 * h;

    const Rect topLeft(S.mX, S.mY, c, h);
    const Rect topRight(S.mX + mw + c, S.mY, c, h);
    const Rect bottomLeft(S.mX, S.mY + mh + h, c, h);
    const Rect bottomRight(S.mX + mw + c, S.mY + mh + h, c, h);
    const Rect topEdge(S.mX + c, S.mY, mw, h);
    const Rect bottomEdge(S.mX + c, S.mY + mh + h, mw, h);
    const Rect leftEdge(S.mX, S.mY + h, c, mh);
    const Rect rightEdge(S.mX + mw + c, S.mY + h, c, mh);
    const Rect centre(S.mX + c, S.mY + h, mw, mh);

    // These are the positions where the far corners start in dest. Corners are never scaled, so
    // only the middle pieces change with the size of dest.
    const int right = D.mX + D.mWidth - c;
    const int bottom = D.mY + D.mHeight - h;

    g.DrawImage(image, D.mX, D.mY, topLeft);
    g.DrawImage(image, right, D.mY, topRight);
    g.DrawImage(image, D.mX, bottom, bottomLeft);
    g.DrawImage(image, right, bottom, bottomRight);

    // For a dest width of 45 with c = 10 and mw = 10, the middle is 25 wide. TileCount gives 3
    // columns, and the clip cuts the third one to 5 pixels.
    const int columns = TileCount(D.mWidth - 2 * c, mw);
    const int rows = TileCount(D.mHeight - 2 * h, mh);

    if (columns > 0)
    {
        // Clipping a copy keeps the narrowed clip away from g, so the corners and the other passes
        // are not affected.
        Graphics edges(g);
        edges.ClipRect(D.mX + c, D.mY, D.mWidth - 2 * c, D.mHeight);
        for (int i = 0; i < columns; ++i)
        {
            const int x = D.mX + c + i * mw;
            edges.DrawImage(image, x, D.mY, topEdge);
            edges.DrawImage(image, x, bottom, bottomEdge);
        }
    }

    if (rows > 0)
    {
        Graphics edges(g);
        edges.ClipRect(D.mX, D.mY + h, D.mWidth, D.mHeight - 2 * h);
        for (int j = 0; j < rows; ++j)
        {
            const int y = D.mY + h + j * mh;
            edges.DrawImage(image, D.mX, y, leftEdge);
            edges.DrawImage(image, right, y, rightEdge);
        }
    }

    // The centre is tiled only when the middle has both width and height.
    if (columns > 0 && rows > 0)
    {
        Graphics inside(g);
        inside.ClipRect(D.mX + c, D.mY + h, D.mWidth - 2 * c, D.mHeight - 2 * h);
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j < rows; ++j)
                inside.DrawImage(image, D.mX + c + i * mw, D.mY + h + j * mh, centre);
    }
}

void DrawNineSliceBox(int centerWidth, const Rect& dest, Graphics* g, const Rect& src, Image* image)
{
    if (g == nullptr || image == nullptr)
        return;
    // The same rule as every image operation: the source must lie inside.
    if (src.mX < 0 || src.mY < 0 || src.mWidth < 0 || src.mHeight < 0 ||
        static_cast<long long>(src.mX) + src.mWidth > image->GetWidth() ||
        static_cast<long long>(src.mY) + src.mHeight > image->GetHeight())
        return;
    // The subtraction is done in long long so it cannot overflow. With centerWidth 10 and a source
    // 30 wide, the corner is 10; with centerWidth 0, it is 30 / 3, also 10.
    const long long cornerW =
        centerWidth != 0 ? (static_cast<long long>(src.mWidth) - centerWidth) / 2 : src.mWidth / 3;
    // A corner wider than the whole source has nothing to draw.
    if (cornerW < -src.mWidth || cornerW > src.mWidth)
        return;
    DrawNineSlicePieces(*g, image, dest, src, static_cast<int>(cornerW), src.mHeight / 3);
}

} // namespace FrameworkX
