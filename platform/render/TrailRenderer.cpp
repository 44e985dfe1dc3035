/*
 * Keeps a list of timestamped positions, oldest first, and draws it as a strip of quads with a
 * disc on each point. LateUpdate drops expired points before it adds the current position. Draw
 * works on a copy of that list, so the head it appends is not stored.
 */
#include "platform/render/TrailRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Texture.h"

namespace rl {
namespace {
// A solid disc with a one-pixel soft edge, for the round joins.
Texture* Disc() {
    static TexturePtr disc = [] {
        constexpr float half = 32;  // 64 texels across
        // With r = 31/32 this gives 1 and with r = 1 it gives 0, so the fade is one texel wide.
        return Texture::Radial(64, [](float r) { return half - r * half; }, "trail-disc");
    }();
    return disc.get();
}

Color Mix(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
}  // namespace

void TrailRenderer::Clear() { points_.clear(); }

void TrailRenderer::LateUpdate() {
    double now = Time::timeAsDouble();
    // Runs even when not emitting, so a stopped trail still ages away.
    points_.erase(std::remove_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.born >= time; }),
                  points_.end());
    if (!emitting) return;
    Vec2 here = transform().position().xy();
    // Measured from the last stored point, not the last frame, so slow movement adds up until it
    // earns a point.
    if (points_.empty() || Distance(points_.back().position, here) >= minVertexDistance) points_.push_back({here, now});
}

void TrailRenderer::Draw(DrawList& list, const Camera&) {
    double now = Time::timeAsDouble();
    std::vector<Point> path = points_;
    Vec2 head = transform().position().xy();
    if (emitting && (path.empty() || !(path.back().position == head))) path.push_back({head, now});
    if (path.empty()) return;
    auto look = [&](const Point& p, float& width, Color& color) {
        // With time 5, a point of age 2 gets t = 0.4; a time of zero keeps the start look.
        float t = time > 0 ? Clamp01(static_cast<float>((now - p.born) / time)) : 0;
        width = Lerp(startWidth, endWidth, t);
        color = Mix(startColor, endColor, t);
    };
    // Segments first, then the joins over them, so overlaps blend once per
    // piece rather than leaving seams.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        float w0, w1;
        Color c0, c1;
        look(path[i], w0, c0);
        look(path[i + 1], w1, c1);
        Vec2 a = path[i].position, b = path[i + 1].position, d = b - a;
        float len = d.Length();
        // Coincident points have no direction, and the normal below would divide by zero.
        if (len <= 0) continue;
        Vec2 n{-d.y / len, d.x / len};
        const Vec2 corners[4] = {a - n * (w0 / 2), b - n * (w1 / 2), b + n * (w1 / 2), a + n * (w0 / 2)};
        list.DrawQuad(nullptr, corners, Mix(c0, c1, 0.5f));
    }
    for (const Point& p : path) {
        float w;
        Color c;
        look(p, w, c);
        list.DrawRect(Disc(), {p.position.x - w / 2, p.position.y - w / 2, w, w}, c);
    }
}

}  // namespace rl
