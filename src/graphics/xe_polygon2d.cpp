#include "graphics/xe_polygon2d.h"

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
