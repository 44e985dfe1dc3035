#pragma once
// World-space shapes of colliders and the overlap tests between them.
//
// A box under its transform is a parallelogram (rotation and non-uniform
// scale, parents included); a circle stays a circle, its radius scaled by the
// larger of the two scale factors. Touching counts as overlapping.
#include "platform/engine/Math.h"

namespace rl {

struct WorldShape {
    enum class Kind { Polygon, Circle };
    Kind kind = Kind::Polygon;
    Vec2 corners[4];   // polygon, in order around it
    Vec2 center;       // circle
    float radius = 0;  // circle
    Rect bounds;       // axis-aligned bounds for a quick reject
    bool empty = true; // zero area (a zero scale or size): overlaps nothing
};

WorldShape BoxShape(const Affine2& toWorld, Vec2 offset, Vec2 size);
WorldShape CircleShape(const Affine2& toWorld, Vec3 lossyScale, Vec2 offset, float radius);

bool Overlaps(const WorldShape& a, const WorldShape& b);
bool Contains(const WorldShape& shape, Vec2 point);

}  // namespace rl
