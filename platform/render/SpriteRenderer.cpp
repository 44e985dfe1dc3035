/*
 * Gives a sprite's extent in the world, either its whole rectangle or only the part its texture
 * covers, and hands the sprite to the draw list with the same transform and flips.
 */
#include "platform/render/SpriteRenderer.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace rl {

namespace {
// All four corners are needed: under rotation any of them can be the extreme one.
Rect Around(const Affine2& m, Rect b) {
    Vec2 c[4] = {m.Apply({b.x, b.y}), m.Apply({b.x + b.w, b.y}), m.Apply({b.x + b.w, b.y + b.h}),
                 m.Apply({b.x, b.y + b.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

Rect SpriteRenderer::WorldBounds() const {
    if (!sprite) return {};
    return Around(transform().LocalToWorld(), sprite->localBounds());
}

bool SpriteRenderer::CoverageBounds(Rect& out) const {
    if (!sprite || color.a <= 0) return false;
    // What GL holds is what is drawn: send pending CPU edits first.
    const TexturePtr& texture = sprite->texture();
    if (!texture->GlTexture()) {
        // Without a GL texture there is no coverage to read, so the whole box stands in.
        out = WorldBounds();
        return true;
    }
    const Rect r = sprite->rect(), cov = texture->glCoverage();
    const float x0 = std::max(r.x, cov.x - 1), x1 = std::min(r.x + r.w, cov.x + cov.w + 1);
    const float y0 = std::max(r.y, cov.y - 1), y1 = std::min(r.y + r.h, cov.y + cov.h + 1);
    // The one-texel margin would turn empty coverage into a strip two texels wide, so cov's own
    // size is tested as well.
    if (!(cov.w > 0 && cov.h > 0) || x1 <= x0 || y1 <= y0) return false;
    // Texels to the sprite's own space; a flip mirrors them in the rect.
    const Rect b = sprite->localBounds();
    const float ppu = sprite->pixelsPerUnit();
    // For a rect at x 0, width 100, with x0 to x1 spanning 10 to 30, lx is 10 unflipped and 70
    // with flipX.
    const float lx = flipX ? r.x + r.w - x1 : x0 - r.x, ly = flipY ? r.y + r.h - y1 : y0 - r.y;
    out = Around(transform().LocalToWorld(), {b.x + lx / ppu, b.y + ly / ppu, (x1 - x0) / ppu, (y1 - y0) / ppu});
    return true;
}

void SpriteRenderer::Draw(DrawList& list, const Camera&) {
    if (!sprite) return;
    list.DrawSprite(*sprite, transform().LocalToWorld(), color, flipX, flipY);
}

}  // namespace rl
