// The face-makeup trail: stamps every `spacing` units along its object's
// path, in world space, and a jump across the screen stamps a bounded line.
#include <gtest/gtest.h>

#include "makeover/PaintTrail.h"
#include "platform/engine/Engine.h"

namespace rl::test {
namespace {

TEST(PaintTrail, StampsAlongThePathAtItsSpacingAndStaysInWorldSpace) {
    Engine engine;
    auto* parent = GameObject::Create("Strokes");
    auto* go = GameObject::Create("Trail", parent);
    go->transform().SetPosition({1, 1, 0});
    auto* trail = go->AddComponent<PaintTrail>();
    trail->spacing = 0.5f;
    engine.Step(1.f / 60);
    ASSERT_EQ(trail->stamps().size(), 1u);
    EXPECT_EQ(trail->stamps()[0], (Vec2{1, 1}));

    go->transform().SetPosition({3.2f, 1, 0});  // 2.2 units: four stamps, the rest waits
    engine.Step(1.f / 60);
    ASSERT_EQ(trail->stamps().size(), 5u);
    EXPECT_NEAR(trail->stamps()[4].x, 3.0f, 1e-5);
    go->transform().SetPosition({3.4f, 1, 0});  // 0.4 from the last stamp: none
    engine.Step(1.f / 60);
    EXPECT_EQ(trail->stamps().size(), 5u);

    parent->transform().SetPosition({10, 0, 0});  // moving the parent moves the trail's object...
    engine.Step(1.f / 60);
    EXPECT_NEAR(trail->stamps()[1].x, 1.5f, 1e-5) << "...but not the stamps already laid";

    const size_t before = trail->stamps().size();
    go->transform().SetPosition({1e6f, 0, 0});
    engine.Step(1.f / 60);
    EXPECT_EQ(trail->stamps().size(), before + 512);
}

}  // namespace
}  // namespace rl::test
