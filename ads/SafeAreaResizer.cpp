/*
 * Turns the device's safe-area rectangle into panel anchors: Awake finds the panel and fits it at
 * once, then each update compares the current rectangle with the last one and rewrites the anchors
 * only when they differ.
 */
#include "ads/SafeAreaResizer.h"

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Vesperlin {

void SafeAreaResizer::Awake() {
    Panel = rl::RectOf(gameObject());
    if (!Panel) {
        rl::Log::Error("Cannot apply safe area - no RectTransform found on {}", gameObject().name());
        rl::Destroy(gameObject());
        SetEnabled(false);
        return;
    }
    Refresh();
}

void SafeAreaResizer::Refresh() {
    const rl::Rect safe = rl::Device::SafeArea();
    if (safe.x != LastSafeArea.x || safe.y != LastSafeArea.y || safe.w != LastSafeArea.w || safe.h != LastSafeArea.h)
        ApplySafeArea(safe);
}

void SafeAreaResizer::ApplySafeArea(rl::Rect r) {
    LastSafeArea = r;
    rl::RectTransform* panel = Panel.Get();
    const float w = static_cast<float>(rl::Device::ScreenWidth()), h = static_cast<float>(rl::Device::ScreenHeight());
    if (!panel || w <= 0 || h <= 0) return;
    // Dividing by the screen size gives fractions: on a width of 1000, x = 50 and w = 900 become
    // anchors 0.05 and 0.95.
    panel->anchorMin = {r.x / w, r.y / h};
    panel->anchorMax = {(r.x + r.w) / w, (r.y + r.h) / h};
}

}  // namespace Vesperlin
