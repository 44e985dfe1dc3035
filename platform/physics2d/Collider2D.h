#pragma once
// 2D colliders: shapes on scene objects that answer "is this world point
// inside" and raise trigger-enter events when they begin to overlap a trigger.
//
// There are no bodies: a collider goes wherever its transform puts it
// (position, rotation and scale of the object and its parents). Only enabled
// colliders on active objects take part.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/physics2d/Shapes.h"

namespace rl {

class Collider2D : public Component {
public:
    // A trigger raises OnTriggerEnter2D on both objects when another collider
    // begins to overlap it.
    bool isTrigger = false;
    Vec2 offset{};  // centre of the shape in the object's local frame

    // True when the world point lies inside the shape (its edge included).
    virtual bool OverlapPoint(Vec2 world) const = 0;
    // The shape where the transform puts it now.
    virtual WorldShape Shape() const = 0;
    bool OverlapCollider(const Collider2D& other) const { return Overlaps(Shape(), other.Shape()); }

    void OnEnable() override;
    void OnDisable() override;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1, 1};

    bool OverlapPoint(Vec2 world) const override;
    WorldShape Shape() const override;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;

    bool OverlapPoint(Vec2 world) const override;
    WorldShape Shape() const override;
};

}  // namespace rl
