#pragma once
// The even-odd point-in-polygon test that click areas and particle spawn
// shapes use. A polygon is its corners in order, closed implicitly.

#include "graphics/xe_geometry.h"

#include <vector>

// True when the point lies inside by the crossing rule. A point on an edge or
// a corner is decided by the crossing comparisons alone (a corner level with
// the point counts as above it). A polygon without corners contains nothing.
bool PointInPolygon(const XeVector2d& point, const std::vector<XeVector2d>& poly);
