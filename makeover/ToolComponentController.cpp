/*
 * Sorts a pointer gesture on a tray item into a scroll or a choice by how far it has moved in
 * world units. PointDown stores the start and reopens the decision; each Drag measures from that
 * start until one side wins, and ignoreDrag then blocks further decisions until the next
 * PointDown. A choice goes to the dressing room's ClickItem, the same entry that handles locked
 * items.
 */
#include "makeover/ToolComponentController.h"

#include <cmath>

#include "makeover/IsLocked.h"
#include "makeover/MakeoverLinks.h"
#include "makeover/VestidorController.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"

namespace rl {

const MethodTable& ToolComponentController::Methods() const {
    static const auto table = MethodTable::Of<ToolComponentController>({
        {"PointDown", &ToolComponentController::PointDown},
        {"Drag", &ToolComponentController::Drag},
    });
    return table;
}

void ToolComponentController::Start() {
    isLocked.Reset(GetComponent<IsLocked>());
    if (!isLocked && !warnedNoLock_) {
        warnedNoLock_ = true;
        Log::Error("ToolComponentController: '{}' has no IsLocked; its drags cannot hold back its click",
                   gameObject().name());
    }
}

Vec2 ToolComponentController::PointerWorld() {
    const Vec2 screen = MakeoverLinks::Pointer().screen;
    Camera* cam = Camera::main();
    if (!cam) {
        if (!warnedNoCamera_) {
            warnedNoCamera_ = true;
            Log::Warning("ToolComponentController: no main camera; '{}' takes screen pixels as world units",
                         gameObject().name());
        }
        return screen;
    }
    const Vec3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    return {w.x, w.y};
}

void ToolComponentController::PointDown() {
    startDragPoint = PointerWorld();
    ignoreDrag = false;
}

void ToolComponentController::Drag() {
    // This comes before the ignoreDrag test, so drag events after the decision still renew the
    // cooldown.
    if (IsLocked* lock = isLocked.Get()) {
        lock->clickCooldown = IsLocked::kClickCooldown;
        lock->isClickable = false;
    }
    if (ignoreDrag) return;

    const Vec2 p = PointerWorld();
    const float dx = p.x - startDragPoint.x, dy = p.y - startDragPoint.y;
    if (std::sqrt(dx * dx + dy * dy) <= minDragThreshold) return;
    // A move of (2, 1) is a scroll; (2, 2) is a tie, fails the strict comparison and falls through
    // to the choice; (1, 1) is past the threshold but stays undecided, so later events measure
    // again from the same start.
    if (std::abs(dx) > kDecide && std::abs(dx) > std::abs(dy)) {
        ignoreDrag = true;  // the tray scrolls
    } else if (std::abs(dy) > kDecide) {
        ignoreDrag = true;
        if (VestidorController* room = vCont.Get()) {
            room->ClickItem(&gameObject());
        } else if (!warnedNoRoom_) {
            warnedNoRoom_ = true;
            Log::Error("ToolComponentController: '{}' has no vCont; the drag chooses nothing", gameObject().name());
        }
    }
}

}  // namespace rl
