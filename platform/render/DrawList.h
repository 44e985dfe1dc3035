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

    // Clears the whole target (the clip does not apply): its stencil, and
    // its colour to `color` when one is given.
    void Clear(std::optional<Color> color);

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
    class Recording;
    // Starts drawing into a framebuffer of the given size; `view` is the
    // rectangle of pass units that fills it. With a recording, nothing goes
    // to GL: what would be drawn is appended to it (see Recording).
    void Begin(uint32_t framebuffer, int width, int height, Rect view, Recording* into = nullptr);
    void End();
    bool recording() const { return recording_ != nullptr; }
    // Stops recording in the middle of a Begin: what is batched goes into
    // the recording, and what follows to GL once ResumeGl() set it up.
    void StopRecording();
    // Sets GL up again for the Begin in progress, after somebody else drew
    // (a replay from another list).
    void ResumeGl();
    static constexpr int kMaxMaskGroups = 8;
    static constexpr int kMaxQuadsPerBatch = 16384;

    // Pixel rectangles of the target, origin bottom left.
    struct Area {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1)
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
        bool operator==(const Area&) const = default;
    };

    // Replays a recording into `framebuffer`, inside each of the areas only
    // (scissored): there every pixel ends as drawing the whole recording
    // would leave it, the recording's first command being a colour clear.
    void Replay(const Recording& recording, uint32_t framebuffer, const std::vector<Area>& areas);

    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
        bool operator==(const Vertex&) const = default;
    };
    struct State {
        uint32_t texture = 0;
        int stencil = 0;  // 0 none, 1 inside, 2 outside, 3 write, 4 write the whole quad
        int group = 0;
        float cutoff = -1;
        bool blend = true;  // false: every fragment has alpha 1
        bool operator==(const State&) const = default;
    };

    // The drawing a framebuffer received, as commands in order: a clear, or
    // one quad with everything that decides its pixels (state, texture
    // version, vertices, transform, clip). Two equal commands draw the same
    // pixels over the same pixels.
    struct Command {
        bool clear = false;
        bool clearColour = false;  // clears: colour too, not only the stencil
        Color clearWith;
        State state;
        uint64_t textureVersion = 0;
        float transform[4] = {0, 0, 0, 0};  // pass units to clip space: scale, offset
        bool clipped = false;
        Area clip;
        Vertex v[4] = {};
        Area bounds;  // the pixels it can touch (not compared)
        bool operator==(const Command& o) const;
    };
    class Recording {
    public:
        int width = 0, height = 0;
        uint32_t framebuffer = 0;
        std::vector<Command> commands;
        // Textures it samples get this token (Texture::TieToDeferred).
        uint64_t token = 0;
        // The first command clears the whole target's colour: pixels not
        // drawn again keep nothing of an earlier frame.
        bool StartsWithClear() const;
        void Reset() { commands.clear(); }
    };
    // Where two recordings of the same target differ: areas whose union
    // holds every pixel that replaying `now` over the result of `before`
    // could change (the old and new bounds of the commands that are not
    // matched between the two, in order). At most `maxAreas` areas; the
    // whole target when the two cannot be compared cheaply.
    static std::vector<Area> Changed(const Recording& before, const Recording& now, int maxAreas = 4);

private:
    void Use(const State& s);
    void Apply(const State& s);
    void EnsureGl();
    void SetUpGl();
    void ApplyClip();
    void RecordBatch();
    void DrawBatch();
    Area PixelBounds(const Vertex* v) const;
    Area ClipArea() const;

    std::vector<Vertex> vertices_;
    State current_;  // what the caller asked for (texture unused)
    State batch_;    // what the batched vertices are drawn with
    State applied_;
    bool appliedValid_ = false;
    bool active_ = false;
    int width_ = 0, height_ = 0;
    Rect view_;
    uint32_t framebuffer_ = 0;
    std::optional<Rect> clip_;
    Recording* recording_ = nullptr;
    std::vector<uint64_t> versions_;  // recording: each batched quad's texture version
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
