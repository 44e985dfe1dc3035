#pragma once
// Where the 16:9 game view sits inside a window, and how window points map
// into game-view pixels.
#include "platform/engine/Math.h"

namespace rl {

struct Letterbox {
    int x = 0, y = 0, width = 0, height = 0;  // view rectangle in drawable pixels, origin bottom left

    // The largest 16:9 rectangle centred in a drawable area.
    static Letterbox Fit(int drawableWidth, int drawableHeight);
    // A window point (origin top left, window units) to game-view pixels
    // (origin bottom left). windowScale: drawable pixels per window unit.
    Vec2 WindowToView(float wx, float wy, int drawableHeight, float windowScale) const;
    bool Contains(Vec2 viewPoint) const {
        return viewPoint.x >= 0 && viewPoint.y >= 0 && viewPoint.x <= width && viewPoint.y <= height;
    }
};

}  // namespace rl
