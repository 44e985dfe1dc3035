/*
 * Keeps plain pointers to all cameras, from constructor to destructor, and converts between target
 * pixels and world units. Both conversions go through pixelSize and WorldRect, so they undo each
 * other as long as the camera and its target stay unchanged.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/render/Renderer.h"

namespace rl {
namespace {
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

Camera::Camera() { Registry().push_back(this); }
Camera::~Camera() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<Camera*>& Camera::all() { return Registry(); }

Camera* Camera::main() {
    Camera* firstScreen = nullptr;
    for (Camera* c : Registry()) {
        if (!c->isActiveAndEnabled()) continue;
        // A tagged camera wins at once, even when it draws into a texture or a screen camera came
        // earlier.
        if (c->gameObject().tag() == "MainCamera") return c;
        if (!firstScreen && !c->targetTexture) firstScreen = c;
    }
    return firstScreen;
}

Vec2 Camera::pixelSize() const {
    if (targetTexture) return {static_cast<float>(targetTexture->width()), static_cast<float>(targetTexture->height())};
    return Renderer::ViewSize();
}

float Camera::aspect() const {
    Vec2 s = pixelSize();
    return s.y > 0 ? s.x / s.y : 1.f;
}

Rect Camera::WorldRect() const {
    Vec3 p = transform().position();
    // Half sizes: orthographicSize 5 on a 1280x720 target gives a half width of about 8.9, so the
    // rectangle is about 17.8 by 10 units.
    float h = orthographicSize, w = orthographicSize * aspect();
    return {p.x - w, p.y - h, 2 * w, 2 * h};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 px = pixelSize();
    Rect r = WorldRect();
    float z = transform().position().z;
    return {r.x + screen.x / px.x * r.w, r.y + screen.y / px.y * r.h, z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec2 px = pixelSize();
    Rect r = WorldRect();
    float z = transform().position().z;
    return {(world.x - r.x) / r.w * px.x, (world.y - r.y) / r.h * px.y, world.z - z};
}

}  // namespace rl
