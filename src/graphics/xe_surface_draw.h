#pragma once
// Flat-colour fills and lines written straight into a locked display-format
// surface (16-bit of any channel masks, or 32-bit). Each drawer packs the
// colour into the surface format by its own rule: an opaque white fill packs
// to the full channel values, while lines round every channel down a step
// (white is 0xF7DE on 5-6-5), as the game's pictures were made with.
//
// Rectangles and end points are expected inside the target (the drawing
// context clips them); whatever lies outside is cut off or not drawn, never
// written. Other bit counts than 16 and 32 are left untouched.

#include "graphics/xe_color.h"
#include "graphics/xe_geometry.h"

namespace FrameworkX
{

struct SurfaceTarget;

void FillRectNormal(const SurfaceTarget& target, const Rect& rect, const Color& color);
// Adds the colour, scaled by its alpha, to every channel with saturation.
void FillRectAdditive(const SurfaceTarget& target, const Rect& rect, const Color& color);

// Bresenham on the real end points: the first pixel is the start truncated,
// and the walk never leaves the end points' bounding box. A line whose end
// points do not both lie inside the target draws nothing.
void DrawLineNormal(const SurfaceTarget& target, double x1, double y1, double x2, double y2,
                    const Color& color);
void DrawLineAdditive(const SurfaceTarget& target, double x1, double y1, double x2, double y2,
                      const Color& color);

} // namespace FrameworkX
