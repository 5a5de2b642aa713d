#pragma once
// Framed boxes of any size from one small picture cut into a 3x3 grid: the
// corners are drawn once at the corners of the target, the edge pieces are
// repeated along the edges and the centre piece over the inside.

#include "graphics/xe_geometry.h"

namespace FrameworkX
{

class Graphics;
class Image;

// Draws the source cut with corners of cornerW x cornerH; the middle pieces
// take the rest of the source. Every piece goes through Graphics::DrawImage,
// so the context's scale and clip apply; the last tile of a row or column is
// cut by a clip narrowed to its part of dest. A middle of no width (or no
// height) draws no tiles along that axis.
void DrawNineSlicePieces(Graphics& g, Image* image, const Rect& dest, const Rect& src, int cornerW,
                         int cornerH);

// The corner width is (src width - centerWidth) / 2, or a third of the source
// width when centerWidth is 0; the corner height is a third of the source.
void DrawNineSliceBox(int centerWidth, const Rect& dest, Graphics* g, const Rect& src,
                      Image* image);

} // namespace FrameworkX
