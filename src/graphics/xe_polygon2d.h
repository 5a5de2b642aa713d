#pragma once
// The 2D polygon functions: the even-odd point-in-polygon test that click
// areas and particle spawn shapes use, and the area and perimeter by which
// scene objects scale effects to a polygon. A polygon is its corners in
// order, closed implicitly (the last corner joins the first).

#include "graphics/xe_geometry.h"

#include <vector>

// True when the point lies inside by the crossing rule. A point on an edge or
// a corner is decided by the crossing comparisons alone (a corner level with
// the point counts as above it). A polygon without corners contains nothing.
bool PointInPolygon(const XeVector2d& point, const std::vector<XeVector2d>& poly);

// Absolute shoelace area, whichever the winding; summed in double so that
// large coordinates keep their precision. Needs at least three corners
// (throws otherwise).
float PolygonArea(const std::vector<XeVector2d>& pPoly);

// Length of all edges, the closing one included. Needs at least two corners
// (throws otherwise).
float PolygonPerimeter(const std::vector<XeVector2d>& pPoly);
