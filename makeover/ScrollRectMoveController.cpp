/*
 * On every frame, tests whether the pointer lies over the object's box collider, publishes the
 * answer in a static flag and enables the scroll view to match.
 */
#include "makeover/ScrollRectMoveController.h"

#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace rl {

void ScrollRectMoveController::Start() {
    box.Reset(GetComponent<BoxCollider2D>());
    scroll.Reset(GetComponent<ScrollRect>());
    if (!box || !scroll)
        Log::Warning("ScrollRectMoveController on '{}': needs a box collider and a scroll view on the same object",
                     gameObject().name());
}

void ScrollRectMoveController::Update() {
    Camera* cam = Camera::main();
    // An early return leaves OnScroll and the scroll view as the last full update set them.
    if (!box || !cam) return;
    const Vec2 screen = Input::pointerPosition();
    const Vec3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    const bool over = box->OverlapPoint({world.x, world.y});
    OnScroll = over;
    if (scroll) scroll->SetEnabled(over);
}

}  // namespace rl
