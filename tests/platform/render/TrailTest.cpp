// Trails: the ribbon follows the object's path and its points expire.
#include "platform/render/TrailRenderer.h"
#include "tests/platform/render/RenderFixture.h"

namespace rl::test {
namespace {

class Trails : public RenderFixture {};

TEST_F(Trails, RibbonCoversThePathAndPointsExpire) {
    MakeCamera();
    auto* go = GameObject::Create("Trail");
    go->transform().SetPosition({-6, 0, 0});
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->startWidth = trail->endWidth = 1;
    trail->startColor = trail->endColor = Color(1, 0, 1);
    // Move right 0.5 units a frame for 12 frames: from x = -6 to 0.
    for (int i = 0; i < 12; ++i) {
        go->transform().SetPosition({-6 + 0.5f * (i + 1), 0, 0});
        Frame();
    }
    auto view = ReadView();
    for (float x : {-5.5f, -3.f, -0.5f})  // along the path, between points too
        EXPECT_COLOR_NEAR(view->GetPixel(static_cast<int>(80 + x * 10), 45), Color(1, 0, 1)) << x;
    EXPECT_COLOR_NEAR(view->GetPixel(80, 60), Color::Black());  // off the path
    EXPECT_GT(trail->positionCount(), 10);

    // Standing still for longer than the points live leaves only the head.
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_LE(trail->positionCount(), 1);
    EXPECT_COLOR_NEAR(Pixel(static_cast<int>(80 - 4 * 10), 45), Color::Black());

    trail->emitting = false;
    trail->Clear();
    Frame();
    EXPECT_EQ(trail->positionCount(), 0);
    EXPECT_COLOR_NEAR(Pixel(80, 45), Color::Black());
}

}  // namespace
}  // namespace rl::test
