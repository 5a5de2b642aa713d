#include "graphics/xe_polygon2d.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace
{

// Compiled-in check; thrown so that a script or a data file asking for the
// area of a line gets an error it can report instead of ending the game.
void Check(bool ok, const char* expr)
{
    if (!ok)
        throw std::runtime_error(std::string("Assertion failed in xe_polygon2d: ") + expr);
}

} // namespace

bool PointInPolygon(const XeVector2d& point, const std::vector<XeVector2d>& poly)
{
    // An active click area may well have no corners yet (scripts build them
    // point by point); it answers "outside" instead of reading before the list.
    if (poly.empty())
        return false;
    const XeVector2d* a = &poly.back();
    bool flagA = a->y >= point.y;
    bool inside = false;
    for (const XeVector2d& b : poly)
    {
        bool flagB = b.y >= point.y;
        if (flagA != flagB)
        {
            float d1 = (b.y - point.y) * (a->x - b.x);
            float d2 = (b.x - point.x) * (a->y - b.y);
            if ((d1 >= d2) == flagB)
                inside = !inside;
        }
        a = &b;
        flagA = flagB;
    }
    return inside;
}

float PolygonArea(const std::vector<XeVector2d>& pPoly)
{
    Check(pPoly.size() > 2, "pPoly.size() > 2");
    double sum = 0;
    const XeVector2d* a = &pPoly.back();
    for (const XeVector2d& b : pPoly)
    {
        sum += double(a->x) * double(b.y) - double(b.x) * double(a->y);
        a = &b;
    }
    return float(std::fabs(sum) / 2);
}

float PolygonPerimeter(const std::vector<XeVector2d>& pPoly)
{
    Check(pPoly.size() > 1, "pPoly.size() > 1");
    float sum = 0;
    const XeVector2d* a = &pPoly.back();
    for (const XeVector2d& b : pPoly)
    {
        sum += XeVector2d(b.x - a->x, b.y - a->y).Length();
        a = &b;
    }
    return sum;
}
