// Point and shape overlap under the transforms scenes really use: moved,
// rotated, scaled (also through parents), offset.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Physics2D.h"

using namespace rl;

namespace {

// Checks which points colliders cover and which shapes overlap, under moved, rotated, scaled and
// offset transforms. Place builds objects from a local position, rotation and scale, and tests
// then ask the collider itself, the Physics2D queries, or Overlaps on bare shapes. Expected
// results are worked out by hand and mostly lie just either side of a boundary, so a small slip in
// the transform order shows up.
struct Placement {
    Vec3 position{};
    float rotation = 0;
    Vec3 scale{1, 1, 1};
};

GameObject* Place(const char* name, Placement p, GameObject* parent = nullptr) {
    auto* g = GameObject::Create(name, parent);
    g->transform().SetLocalPosition(p.position);
    g->transform().SetLocalRotation(p.rotation);
    g->transform().SetLocalScale(p.scale);
    return g;
}

// The size and offset are in the box's own frame, while the point is in world units.
struct PointCase {
    const char* what;
    Placement parent;
    Placement box;
    Vec2 size, offset;
    Vec2 point;
    bool inside;
};

TEST(BoxCollider2D, OverlapPointInTheBoxFrame) {
    // In the parent rows, the child's local (1, 0) is doubled to (2, 0), turned by 90 degrees to
    // (0, 2) and moved to (5, 2). The unit box becomes 2 x 2 and spans y from 1 to 3, so (5, 2.9)
    // is inside. Without the rotation the centre would be (7, 0), which the last parent row rules
    // out.
    const std::vector<PointCase> cases = {
        {"centre", {}, {}, {2, 1}, {}, {0, 0}, true},
        {"edge counts", {}, {}, {2, 1}, {}, {1, 0.5f}, true},
        {"just outside", {}, {}, {2, 1}, {}, {1.01f, 0}, false},
        {"moved", {}, {{10, -5}}, {2, 2}, {}, {10.9f, -4.1f}, true},
        {"moved, old place", {}, {{10, -5}}, {2, 2}, {}, {0, 0}, false},
        {"offset", {}, {{1, 1}}, {1, 1}, {3, 0}, {4, 1}, true},
        {"offset, object centre", {}, {{1, 1}}, {1, 1}, {3, 0}, {1, 1}, false},
        {"rotated 90: long side vertical", {}, {{}, 90}, {4, 1}, {}, {0, 1.9f}, true},
        {"rotated 90: old long side", {}, {{}, 90}, {4, 1}, {}, {1.9f, 0}, false},
        {"rotated 45: corner region outside", {}, {{}, 45}, {2, 2}, {}, {0.9f, 0.9f}, false},
        {"rotated 45: tip inside", {}, {{}, 45}, {2, 2}, {}, {1.4f, 0}, true},
        {"scaled", {}, {{}, 0, {3, 0.5f}}, {2, 2}, {}, {2.9f, 0.4f}, true},
        {"scaled, beyond y", {}, {{}, 0, {3, 0.5f}}, {2, 2}, {}, {0, 0.6f}, false},
        {"mirrored", {}, {{}, 0, {-1, 1}}, {2, 2}, {0.5f, 0}, {-1.4f, 0}, true},
        {"parent scale and rotation", {{5, 0}, 90, {2, 2}}, {{1, 0}}, {1, 1}, {}, {5, 2.9f}, true},
        {"parent scale and rotation, unrotated spot", {{5, 0}, 90, {2, 2}}, {{1, 0}}, {1, 1}, {}, {7, 0}, false},
        {"zero scale covers nothing", {}, {{}, 0, {0, 1}}, {2, 2}, {}, {0, 0}, false},
        {"zero size covers nothing", {}, {}, {0, 2}, {}, {0, 0}, false},
    };
    for (auto& c : cases) {
        // A fresh engine per case, so a box from an earlier row cannot answer the server query.
        Engine engine;
        auto* parent = Place("parent", c.parent);
        auto* box = Place("box", c.box, parent)->AddComponent<BoxCollider2D>();
        box->size = c.size;
        box->offset = c.offset;
        EXPECT_EQ(box->OverlapPoint(c.point), c.inside) << c.what;
        EXPECT_EQ(Physics2D::OverlapPoint(c.point) == box, c.inside) << c.what << " (server query)";
    }
}

TEST(CircleCollider2D, RadiusScalesByTheLargerFactor) {
    Engine engine;
    // Scale (1, 3) turns radius 1 into 3 in all directions, so the circle reaches x = 2 + 3 = 5
    // although the x scale is 1.
    auto* circle = Place("c", {{2, 2}, 30, {1, 3}})->AddComponent<CircleCollider2D>();
    circle->radius = 1;
    EXPECT_TRUE(circle->OverlapPoint({4.9f, 2}));
    EXPECT_FALSE(circle->OverlapPoint({5.1f, 2}));
    circle->offset = {1, 0};  // rotated by 30 degrees, then scaled
    // The x scale of 1 leaves the offset at length 1, and turning it by 30 degrees puts the centre
    // near (2.866, 2.5). Applying the y scale of 3 after the turn would give y = 3.5 instead.
    WorldShape s = circle->Shape();
    EXPECT_NEAR(s.center.x, 2 + std::cos(30 * kDeg2Rad), 1e-5);
    EXPECT_NEAR(s.center.y, 2 + std::sin(30 * kDeg2Rad), 1e-5);
}

TEST(Shapes, OverlapBetweenKinds) {
    struct Case {
        const char* what;
        WorldShape a, b;
        bool overlap;
    };
    const Affine2 id;
    auto box = [](Vec2 at, float deg, Vec2 size) { return BoxShape(Affine2::Trs(at, deg, {1, 1}), {}, size); };
    // The transform is the identity, so the offset alone places the circle.
    auto circle = [&](Vec2 at, float r) { return CircleShape(id, {1, 1, 1}, at, r); };
    // The corner at (1, 1) decides the close rows. A diamond's flat side lies 1 from its centre:
    // from (2.3, 2.3) the corner is 1.84 away, from (1.6, 1.6) only 0.85. For circles of radius
    // 0.8, the corner is 0.85 from (1.6, 1.6) and 0.71 from (1.5, 1.5).
    const std::vector<Case> cases = {
        {"boxes apart", box({0, 0}, 0, {2, 2}), box({3, 0}, 0, {2, 2}), false},
        {"boxes touching", box({0, 0}, 0, {2, 2}), box({2, 0}, 0, {2, 2}), true},
        {"boxes overlapping", box({0, 0}, 0, {2, 2}), box({1.5f, 1.5f}, 0, {2, 2}), true},
        // The bounds of the diamond meet the square's corner; the shapes do not.
        {"diamond beside a corner", box({0, 0}, 0, {2, 2}), box({2.3f, 2.3f}, 45, {2, 2}), false},
        {"diamond into a corner", box({0, 0}, 0, {2, 2}), box({1.6f, 1.6f}, 45, {2, 2}), true},
        {"circle inside box", box({0, 0}, 0, {4, 4}), circle({0.5f, 0}, 0.2f), true},
        {"circle off a corner", box({0, 0}, 0, {2, 2}), circle({1.6f, 1.6f}, 0.8f), false},
        {"circle on a corner", box({0, 0}, 0, {2, 2}), circle({1.5f, 1.5f}, 0.8f), true},
        {"circle on an edge", box({0, 0}, 0, {2, 2}), circle({1.5f, 0}, 0.6f), true},
        {"circles apart", circle({0, 0}, 1), circle({2.1f, 0}, 1), false},
        {"circles meeting", circle({0, 0}, 1), circle({1.9f, 0}, 1), true},
        {"empty box", box({0, 0}, 0, {0, 2}), box({0, 0}, 0, {2, 2}), false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Overlaps(c.a, c.b), c.overlap) << c.what;
        // The answer must not depend on argument order, which matters most for the mixed box and
        // circle pairs.
        EXPECT_EQ(Overlaps(c.b, c.a), c.overlap) << c.what << " (swapped)";
    }
}

TEST(Physics2D, PointQueriesSkipDisabledAndMaskedColliders) {
    Engine engine;
    auto* low = Place("low", {})->AddComponent<BoxCollider2D>();
    auto* high = Place("high", {})->AddComponent<CircleCollider2D>();
    high->gameObject().SetLayer(5);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), low);
    EXPECT_EQ(Physics2D::OverlapPointAll({0, 0}).size(), 2u);
    // The mask has one bit per layer, so 1 << 5 lets through layer 5 alone.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, 1 << 5), high);
    low->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), high);
    high->gameObject().SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    // Enabled again before it is destroyed, so the empty result comes from the destruction and not
    // from the disabled state. The circle's object is still inactive.
    low->SetEnabled(true);
    DestroyImmediate(&low->gameObject());
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
}

}  // namespace
