/*
 * Builds world-space shapes from a transform and tests them against each other and against points.
 * The two builders also fill in the bounds and the empty flag, which Overlaps checks before any
 * costlier work. Two circles are compared by distance; a pair with a polygon is searched for an
 * axis on which the projections leave a gap, and one such axis proves that they are apart.
 */
#include "platform/physics2d/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rl {

namespace {

constexpr float kAreaEpsilon = 1e-12f;

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

Rect BoundsOf(const Vec2* p, int n) {
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool BoundsMeet(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

// The axis need not have length 1, as both shapes are stretched alike; the circle's radius is
// therefore multiplied by the axis length. With centre (0, 3), radius 1 and axis (0, 2) the range
// is 6 - 2 to 6 + 2, so 4 to 8.
void Project(const WorldShape& s, Vec2 axis, float& lo, float& hi) {
    if (s.kind == WorldShape::Kind::Circle) {
        float c = Dot(s.center, axis), r = s.radius * std::sqrt(Dot(axis, axis));
        lo = c - r;
        hi = c + r;
        return;
    }
    lo = std::numeric_limits<float>::max();
    hi = -lo;
    for (const Vec2& p : s.corners) {
        float d = Dot(p, axis);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

// Separating axes: polygon edge normals, and for a circle the direction to
// the polygon corner nearest to its centre.
bool SeparatedOn(const WorldShape& a, const WorldShape& b, Vec2 axis) {
    // A circle centred exactly on a corner gives a zero axis, which has no direction and can prove
    // no gap.
    if (axis.x == 0 && axis.y == 0) return false;
    float alo, ahi, blo, bhi;
    Project(a, axis, alo, ahi);
    Project(b, axis, blo, bhi);
    return ahi < blo || bhi < alo;
}

bool PolygonSeparates(const WorldShape& poly, const WorldShape& other) {
    for (int i = 0; i < 4; ++i) {
        // The edge turned by 90 degrees is its normal: edge (2, 0) gives axis (0, 2).
        Vec2 e = poly.corners[(i + 1) % 4] - poly.corners[i];
        if (SeparatedOn(poly, other, {-e.y, e.x})) return true;
    }
    return false;
}

}  // namespace

WorldShape BoxShape(const Affine2& toWorld, Vec2 offset, Vec2 size) {
    WorldShape s;
    s.kind = WorldShape::Kind::Polygon;
    const Vec2 h{std::fabs(size.x) / 2, std::fabs(size.y) / 2};
    const Vec2 local[4] = {{offset.x - h.x, offset.y - h.y},
                           {offset.x + h.x, offset.y - h.y},
                           {offset.x + h.x, offset.y + h.y},
                           {offset.x - h.x, offset.y + h.y}};
    for (int i = 0; i < 4; ++i) s.corners[i] = toWorld.Apply(local[i]);
    s.bounds = BoundsOf(s.corners, 4);
    // Corners 1 and 3 are the neighbours of corner 0, so the cross product of the two sides is the
    // parallelogram's area: sides (2, 0) and (0, 3) give 6.
    float area = std::fabs(Cross(s.corners[1] - s.corners[0], s.corners[3] - s.corners[0]));
    s.empty = !(area > kAreaEpsilon);  // NaN positions are empty too
    return s;
}

WorldShape CircleShape(const Affine2& toWorld, Vec3 lossyScale, Vec2 offset, float radius) {
    WorldShape s;
    s.kind = WorldShape::Kind::Circle;
    s.center = toWorld.Apply(offset);
    // A mirrored object has a negative scale, hence the absolute values: radius 0.5 under scale
    // (2, -3) becomes 1.5.
    s.radius = std::fabs(radius) * std::max(std::fabs(lossyScale.x), std::fabs(lossyScale.y));
    s.bounds = {s.center.x - s.radius, s.center.y - s.radius, 2 * s.radius, 2 * s.radius};
    s.empty = !(s.radius > 0) || !std::isfinite(s.center.x) || !std::isfinite(s.center.y);
    return s;
}

bool Overlaps(const WorldShape& a, const WorldShape& b) {
    if (a.empty || b.empty || !BoundsMeet(a.bounds, b.bounds)) return false;
    const bool ac = a.kind == WorldShape::Kind::Circle, bc = b.kind == WorldShape::Kind::Circle;
    if (ac && bc) {
        float r = a.radius + b.radius;
        Vec2 d = a.center - b.center;
        // Squares are compared, which saves the root. Radii 1 and 2 with centres 3 apart give 9 <=
        // 9, so they touch.
        return Dot(d, d) <= r * r;
    }
    if (!ac && PolygonSeparates(a, b)) return false;
    if (!bc && PolygonSeparates(b, a)) return false;
    if (ac != bc) {
        const WorldShape& circle = ac ? a : b;
        const WorldShape& poly = ac ? b : a;
        Vec2 nearest = poly.corners[0];
        for (const Vec2& p : poly.corners)
            if (Dot(p - circle.center, p - circle.center) < Dot(nearest - circle.center, nearest - circle.center)) nearest = p;
        // Edge normals alone miss a circle lying off a corner. For a box from -1 to 1 and a circle
        // at (1.8, 1.8) with radius 1, the ranges overlap on x and y, yet the corner (1, 1) is
        // about 1.13 away; this axis finds the gap.
        if (SeparatedOn(a, b, nearest - circle.center)) return false;
    }
    return true;
}

bool Contains(const WorldShape& s, Vec2 p) {
    if (s.empty) return false;
    if (s.kind == WorldShape::Kind::Circle) {
        Vec2 d = p - s.center;
        return Dot(d, d) <= s.radius * s.radius;
    }
    // Inside when on the same side of every edge, whichever way the corners turn.
    float sign = 0;
    for (int i = 0; i < 4; ++i) {
        float c = Cross(s.corners[(i + 1) % 4] - s.corners[i], p - s.corners[i]);
        // The point is on the line through this edge; the other edges tell whether it is on the
        // edge itself or beyond its ends.
        if (c == 0) continue;
        if (sign == 0) sign = c;
        else if ((c > 0) != (sign > 0)) return false;
    }
    return true;
}

}  // namespace rl
