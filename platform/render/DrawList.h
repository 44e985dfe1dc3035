#pragma once
// DrawList: how anything is drawn. The renderer hands one to every pass:
// camera passes get it set to the camera's world units, screen passes to
// game-view pixels (origin bottom left, y up). Quads are batched while the
// texture and the state stay the same, so callers just issue quads in order.
//
//   renderer->AddScreenPass(Renderer::Pass::ScreenUi, 0, [](rl::DrawList& d) {
//       d.DrawRect(buttonTexture.get(), {40, 40, 120, 120}, rl::Color::White());
//       d.DrawRect(nullptr, {0, 0, 1280, 4}, rl::Color::Rgb(0xff8fb1));   // plain colour
//   });
//
// Textures are straight (not premultiplied) alpha; colours multiply them.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/Math.h"

namespace rl {

class Texture;
class Sprite;

enum class MaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

class DrawList {
public:
    DrawList();
    ~DrawList();
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    // corners: bottom left, bottom right, top right, top left, in the pass's
    // units. uv: texture coordinates of the lower left corner and the extent.
    // A null texture draws the plain colour.
    void DrawQuad(Texture* texture, const Vec2 corners[4], Color color, Rect uv = {0, 0, 1, 1});
    void DrawRect(Texture* texture, Rect rect, Color color, Rect uv = {0, 0, 1, 1});
    // A sprite placed by a transform (its pivot at the transform's origin).
    void DrawSprite(const Sprite& sprite, const Affine2& toPass, Color color, bool flipX = false, bool flipY = false);

    // Clips what follows to a rectangle of the target, in target pixels
    // (origin bottom left); nullopt removes the clip.
    void SetClip(std::optional<Rect> targetPixels);

    // Stencil use of what follows (renderer and mask code): plain, visible
    // only inside (or outside) the masks of a group, or writing a group's
    // masks (no colour, fragments with alpha below the cut-off discarded).
    void SetMaskInteraction(MaskInteraction interaction, int group);
    void BeginMaskWrite(int group, float alphaCutoff);
    void EndMaskWrite();

    // Sends what is batched to GL.
    void Flush();

    // Counters since ResetStats (tests and benchmarks).
    struct Stats {
        int drawCalls = 0;
        int quads = 0;
        double pixels = 0;         // area covered by quads, in target pixels
        double visiblePixels = 0;  // the part of it inside the target (and the clip)
        double opaquePixels = 0;   // of which drawn without blending
    };
    const Stats& stats() const { return stats_; }
    void ResetStats() { stats_ = {}; }

    // ---- renderer internals ----
    // Starts drawing into a framebuffer of the given size; `view` is the
    // rectangle of pass units that fills it.
    void Begin(uint32_t framebuffer, int width, int height, Rect view);
    void End();
    static constexpr int kMaxMaskGroups = 8;

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    struct State {
        uint32_t texture = 0;
        int stencil = 0;  // 0 none, 1 inside, 2 outside, 3 write, 4 write the whole quad
        int group = 0;
        float cutoff = -1;
        bool blend = true;  // false: every fragment has alpha 1
        bool operator==(const State&) const = default;
    };
    void Use(const State& s);
    void Apply(const State& s);
    void EnsureGl();

    std::vector<Vertex> vertices_;
    State current_;  // what the caller asked for (texture unused)
    State batch_;    // what the batched vertices are drawn with
    State applied_;
    bool appliedValid_ = false;
    bool active_ = false;
    int width_ = 0, height_ = 0;
    Rect view_;
    std::optional<Rect> clip_;
    Stats stats_;
    // Colour: textured and tinted, blended unless the quad is opaque. Mask: the cut-off test on the alpha only.
    // Fill: masks whose every fragment passes the cut-off, without texture or
    // discard, so the rasteriser writes the stencil without shading.
    enum { kColour, kMask, kFill, kPrograms };
    struct Program {
        uint32_t id = 0;
        int scaleOffset = -1, cutoff = -1, texture = -1;
        float cutoffValue = 0;
        bool cutoffValid = false;
    };
    int ProgramFor(const State& s) const;
    Program programs_[kPrograms];
    uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    uint64_t generation_ = 0;
    size_t vboCapacity_ = 0;
};

}  // namespace rl
