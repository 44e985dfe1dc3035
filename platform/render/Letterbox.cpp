/*
 * Fits a centred 16:9 rectangle into a drawable area and maps window points into it, flipping y.
 */
#include "platform/render/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace rl {

Letterbox Letterbox::Fit(int dw, int dh) {
    dw = std::max(dw, 16);
    dh = std::max(dh, 9);
    Letterbox b;
    // Integer arithmetic keeps the result exact for 16:9 areas.
    if (static_cast<long>(dw) * 9 <= static_cast<long>(dh) * 16) {
        // 1920x1200 lands here: 17280 <= 19200, so the view is 1920x1080 with y = 60.
        b.width = dw;
        b.height = static_cast<int>(std::lround(dw * 9.0 / 16.0));
    } else {
        b.height = dh;
        b.width = static_cast<int>(std::lround(dh * 16.0 / 9.0));
    }
    b.x = (dw - b.width) / 2;
    b.y = (dh - b.height) / 2;
    return b;
}

// Points in the bars give coordinates below 0 or beyond the view's size.
Vec2 Letterbox::WindowToView(float wx, float wy, int drawableHeight, float windowScale) const {
    return {wx * windowScale - x, (drawableHeight - wy * windowScale) - y};
}

}  // namespace rl
