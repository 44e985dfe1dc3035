#include "platform/physics2d/Collider2D.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/physics2d/Physics2D.h"

namespace rl {

void Collider2D::OnEnable() { Physics2D::Register(this); }
void Collider2D::OnDisable() { Physics2D::Unregister(this); }

// In the box's own frame the test is exact whatever the rotation and scale.
bool BoxCollider2D::OverlapPoint(Vec2 world) const {
    const Affine2 m = transform().LocalToWorld();
    const float det = m.a * m.d - m.b * m.c;
    if (!(std::fabs(det) > 1e-12f)) return false;  // flattened by a zero scale
    const Vec2 p = m.Inverse().Apply(world) - offset;
    return std::fabs(p.x) <= std::fabs(size.x) / 2 && std::fabs(p.y) <= std::fabs(size.y) / 2 && size.x != 0 && size.y != 0;
}

WorldShape BoxCollider2D::Shape() const { return BoxShape(transform().LocalToWorld(), offset, size); }

bool CircleCollider2D::OverlapPoint(Vec2 world) const { return Contains(Shape(), world); }

WorldShape CircleCollider2D::Shape() const {
    return CircleShape(transform().LocalToWorld(), transform().lossyScale(), offset, radius);
}

}  // namespace rl
