/*
 * Lays sprite stamps at even distances along the object's path and draws them all every frame.
 */
#include "makeover/PaintTrail.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/render/DrawList.h"

namespace rl {

namespace {
// A runaway move (a jump across the screen) still stamps a bounded line.
constexpr size_t kMaxStampsPerStep = 512;
}  // namespace

void PaintTrail::Start() { Follow(); }

void PaintTrail::LateUpdate() { Follow(); }

void PaintTrail::Follow() {
    const Vec2 at = transform().position().xy();
    if (stamps_.empty()) {
        stamps_.push_back(at);
        return;
    }
    // The floor keeps a zero or negative spacing from dividing by zero below.
    const float step = std::max(spacing, 0.01f);
    const Vec2 last = stamps_.back();
    const float distance = Distance(last, at);
    if (distance < step) return;
    // Measured from the last stamp, so a remainder carries over: spacing 0.5 and a move of 1.3
    // give stamps at 0.5 and 1.0, with 0.3 left for the next call.
    const size_t n = std::min(kMaxStampsPerStep, static_cast<size_t>(distance / step));
    for (size_t i = 1; i <= n; ++i) stamps_.push_back(last + (at - last) * (static_cast<float>(i) * step / distance));
}

void PaintTrail::Draw(DrawList& list, const Camera&) {
    if (!sprite) return;
    for (const Vec2& p : stamps_) list.DrawSprite(*sprite, Affine2::Trs(p, 0, {size, size}), color);
}

}  // namespace rl
