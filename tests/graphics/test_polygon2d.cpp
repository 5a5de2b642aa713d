#include "graphics/xe_polygon2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace
{

TEST(PointInPolygon, EvenOddCrossing)
{
    using Poly = std::vector<XeVector2d>;
    const Poly square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Poly squareBack = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
    // The bow tie crosses itself at (5, 5); its lobes are left and right.
    const Poly bowTie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    // Wound twice round the square: every inner point is crossed twice.
    const Poly twice = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Poly triangle = {{0, 0}, {20, 0}, {0, 20}};
    struct Case
    {
        const char* name;
        const Poly* poly;
        XeVector2d point;
        bool inside;
    } cases[] = {
        {"square centre", &square, {5, 5}, true},
        {"square right of it", &square, {15, 5}, false},
        {"square above it", &square, {5, -1}, false},
        {"reversed winding centre", &squareBack, {5, 5}, true},
        {"reversed winding outside", &squareBack, {-0.5f, 5}, false},
        {"bow tie left lobe", &bowTie, {2, 5}, true},
        {"bow tie right lobe", &bowTie, {8, 5}, true},
        {"bow tie upper gap", &bowTie, {5, 2}, false},
        {"wound twice", &twice, {5, 5}, false},
        {"triangle near the hypotenuse inside", &triangle, {9, 10.5f}, true},
        {"triangle past the hypotenuse", &triangle, {10, 10.5f}, false},
        {"level with a corner, beside it", &triangle, {-1, 0}, false},
        // Points on an edge go by the comparisons, so the winding decides.
        {"on the right edge", &square, {10, 5}, true},
        {"on the right edge, reversed winding", &squareBack, {10, 5}, false},
        {"on an edge level with two corners", &triangle, {5, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PointInPolygon(c.point, *c.poly), c.inside);
    }
}

TEST(PointInPolygon, NoCornersContainsNothing)
{
    EXPECT_FALSE(PointInPolygon({0, 0}, {}));
    EXPECT_FALSE(PointInPolygon({3, 4}, {{3, 4}}));
}

TEST(PolygonMeasures, AreaAndPerimeter)
{
    using Poly = std::vector<XeVector2d>;
    struct Case
    {
        const char* name;
        Poly poly;
        float area;
        float perimeter;
    } cases[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100, 40},
        {"square, other winding", {{0, 10}, {10, 10}, {10, 0}, {0, 0}}, 100, 40},
        {"3-4-5 triangle", {{0, 0}, {4, 0}, {0, 3}}, 6, 12},
        // The lobes of a bow tie cancel in the signed sum.
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 0, 20 + 2 * std::sqrt(200.0f)},
        // Far from the origin the products are large; the double sum keeps
        // the unit square's area exact where a float sum would lose it.
        {"unit square far out",
         {{10000, 10000}, {10001, 10000}, {10001, 10001}, {10000, 10001}},
         1,
         4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(PolygonArea(c.poly), c.area);
        EXPECT_FLOAT_EQ(PolygonPerimeter(c.poly), c.perimeter);
    }
    // Two corners have a perimeter (there and back) but no area.
    EXPECT_FLOAT_EQ(PolygonPerimeter({{0, 0}, {3, 4}}), 10);
}

TEST(PolygonMeasures, TooFewCornersThrow)
{
    EXPECT_THROW(PolygonArea({{0, 0}, {3, 4}}), std::runtime_error);
    EXPECT_THROW(PolygonArea({}), std::runtime_error);
    EXPECT_THROW(PolygonPerimeter({{1, 1}}), std::runtime_error);
    EXPECT_THROW(PolygonPerimeter({}), std::runtime_error);
}

} // namespace
