/*
 * Gathers quads into batches and either draws them with GL or writes them into a Recording. Begin
 * opens a pass, the mask and clip calls set what later quads are drawn with, and DrawQuad settles
 * the final state of its quad. Use flushes the pending batch when that state differs, so drawing
 * order is kept. Masks go into the stencil buffer, one bit per group, and later quads are tested
 * against the bit of their group. Outside a pass, drawing calls do nothing. GL objects are made at
 * the first Begin and again when gl::Generation() has changed.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/render/detail/Gl.h"

namespace rl {
namespace {

// Shared by all three programs. uScaleOffset maps the pass's view rectangle to GL's -1 to 1 range;
// SetUpGl computes it.
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec4 uScaleOffset;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition * uScaleOffset.xy + uScaleOffset.zw, 0.0, 1.0);
}
)";

// Colour: no cut-off, so the rasteriser never waits for the shader to
// decide whether a fragment lives (only the mask programs need one).
const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    outColor = texture(uTexture, vUv) * vColor;
}
)";

// Masks that pass the cut-off everywhere: the stencil takes the whole quad.
const char* kFillFragmentShader = R"(#version 300 es
precision mediump float;
out vec4 outColor;
void main() {
    outColor = vec4(1.0);
}
)";

// Masks: only the cut-off test on the alpha, no colour.
const char* kMaskFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform float uCutoff;
out vec4 outColor;
void main() {
    if (texture(uTexture, vUv).a * vColor.a < uCutoff) discard;
    outColor = vec4(1.0);
}
)";


// Rounds to the nearest step: 0.5 gives 128, and 0.999 already gives 255, which DrawQuad then
// treats as fully opaque.
uint8_t Byte(float v) { return static_cast<uint8_t>(Clamp01(v) * 255.f + 0.5f); }

}  // namespace

DrawList::DrawList() { vertices_.reserve(4 * 1024); }

DrawList::~DrawList() {
    // GL names mean something only in the context they were made in. After a change of generation
    // the same numbers could belong to other objects, so they are left alone. The colour program's
    // id also tells whether EnsureGl got as far as making the buffers.
    if (generation_ == gl::Generation() && gl::HasContext() && programs_[kColour].id) {
        for (Program& p : programs_)
            if (p.id) glDeleteProgram(p.id);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteTextures(1, &white_);
    }
}

void DrawList::EnsureGl() {
    if (programs_[kColour].id && generation_ == gl::Generation()) return;
    generation_ = gl::Generation();
    // The order must match kColour, kMask and kFill, because the same index picks the source and
    // the slot in programs_.
    const char* fragments[kPrograms] = {kFragmentShader, kMaskFragmentShader, kFillFragmentShader};
    for (int i = 0; i < kPrograms; ++i) {
        std::string error;
        Program& p = programs_[i];
        // Ids from an earlier generation are forgotten, not deleted, and the slot is 0 if the
        // build below fails.
        p = Program{};
        p.id = gl::BuildProgram(kVertexShader, fragments[i], error);
        if (!p.id) {
            // Without the colour program nothing is drawn; without the mask
            // ones masks go through the colour program, which has no cut-off:
            // they take their whole quads.
            if (i == kColour) {
                Log::Error("Renderer: shader program failed: {}", error);
                return;
            }
            Log::Error("Renderer: mask program {} failed ({}); masks take their whole quads", i, error);
            continue;
        }
        p.scaleOffset = glGetUniformLocation(p.id, "uScaleOffset");
        p.cutoff = glGetUniformLocation(p.id, "uCutoff");
        p.texture = glGetUniformLocation(p.id, "uTexture");
    }

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The new buffer has no storage yet; 0 makes the first DrawBatch allocate it.
    vboCapacity_ = 0;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    // One shared index list: quads are two triangles each.
    std::vector<uint16_t> indices;
    indices.reserve(kMaxQuadsPerBatch * 6);
    for (int q = 0; q < kMaxQuadsPerBatch; ++q) {
        // Quad 1 starts at vertex 4 and gets the indices 4, 5, 6, 4, 6, 7. Indices are 16 bits
        // wide, so kMaxQuadsPerBatch may not go above 16384 (65536 / 4).
        uint16_t b = static_cast<uint16_t>(q * 4);
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(b + i));
    }
    glGenBuffers(1, &ibo_);
    // The element buffer binding is part of the vertex array object, so it has to be bound while
    // vao_ is; binding vao_ later brings it back.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps. With only one level, the texture would be
    // incomplete without this setting.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::CheckErrors("DrawList setup");
}

void DrawList::Begin(uint32_t framebuffer, int width, int height, Rect view, Recording* into) {
    // A pass left open is finished first, so that its pending quads still go to its own target and
    // not to the new one.
    if (active_) End();
    EnsureGl();
    // When the colour program cannot be built, the pass stays inactive and later calls return
    // early. The next Begin tries to build it again.
    active_ = programs_[kColour].id != 0;
    if (!active_) return;
    width_ = width;
    height_ = height;
    view_ = view;
    framebuffer_ = framebuffer;
    clip_.reset();
    recording_ = into;
    if (into) {
        into->width = width;
        into->height = height;
        into->framebuffer = framebuffer;
    }
    current_ = batch_ = State{};
    vertices_.clear();
    versions_.clear();
    // A recorded pass leaves the framebuffer, viewport and blending of the GL as they are.
    if (!recording_) SetUpGl();
}

void DrawList::SetUpGl() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Straight alpha for colour, "over" for the alpha channel, so render
    // textures keep a correct coverage for the sprites made from them.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Scale and offset send the view's left and bottom edges to -1 and its right and top edges to
    // 1. For view_.x = -8 and view_.w = 16, sx is 0.125 and the offset -1 + 1 = 0, so x = 8 lands
    // on 1.
    float sx = 2.f / view_.w, sy = 2.f / view_.h;
    // Counts down so that the colour program, in the first slot, is the last one bound. Each
    // program has its own uniforms, so each needs the view set.
    for (int i = kPrograms - 1; i >= 0; --i) {
        Program& p = programs_[i];
        if (!p.id) continue;
        glUseProgram(p.id);
        glUniform4f(p.scaleOffset, sx, sy, -1.f - view_.x * sx, -1.f - view_.y * sy);
        if (p.texture >= 0) glUniform1i(p.texture, 0);
        p.cutoffValid = false;
    }
    // The colour program stays bound.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    appliedValid_ = false;
}

void DrawList::ApplyClip() {
    if (clip_) {
        const Area a = ClipArea();
        glEnable(GL_SCISSOR_TEST);
        // Area holds two corners, while glScissor wants a corner and a size.
        glScissor(a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

DrawList::Area DrawList::ClipArea() const {
    if (!clip_) return {0, 0, width_, height_};
    const int x = static_cast<int>(std::floor(clip_->x)), y = static_cast<int>(std::floor(clip_->y));
    return {x, y, x + static_cast<int>(std::ceil(std::max(clip_->w, 0.f))),
            y + static_cast<int>(std::ceil(std::max(clip_->h, 0.f)))};
}

// For use after other code has changed GL state in the middle of a pass. SetUpGl also marks the
// applied state as unknown, so the next batch sets its stencil and blending anew, and it turns the
// scissor off, so the clip has to follow it. Quads still waiting in vertices_ are kept.
void DrawList::ResumeGl() {
    if (!active_ || recording_) return;
    SetUpGl();
    ApplyClip();
}

// Ends the recording but not the pass. Pending quads are recorded first, as they were drawn while
// recording. Begin skipped SetUpGl for a recorded pass, so ResumeGl has to run before further
// quads are drawn directly.
void DrawList::StopRecording() {
    if (!active_ || !recording_) return;
    if (!vertices_.empty()) RecordBatch();
    recording_ = nullptr;
}

void DrawList::End() {
    if (!active_) return;
    Flush();
    if (!recording_) {
        // Later GL code finds no stencil test or clip and open write masks; a closed colour mask
        // would make even its glClear do nothing to the colours.
        glBindVertexArray(0);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xff);
    }
    recording_ = nullptr;
    active_ = false;
}

void DrawList::Clear(std::optional<Color> color) {
    if (!active_) return;
    // Quads drawn before the clear must come before it in the output as well.
    Flush();
    if (recording_) {
        Command c;
        c.clear = true;
        c.clearColour = color.has_value();
        if (color) c.clearWith = *color;
        c.bounds = {0, 0, width_, height_};
        recording_->commands.push_back(c);
        return;
    }
    // glClear obeys the scissor and the write masks. Without these lines it would be cut to the
    // clip, and after a mask batch it would clear one stencil bit and no colour. The clip is put
    // back at the end.
    glDisable(GL_SCISSOR_TEST);
    glStencilMask(0xff);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (color) {
        glClearColor(color->r, color->g, color->b, color->a);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        // Without a colour the picture stays and only the mask bits of all groups are reset.
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    appliedValid_ = false;
    ApplyClip();
}

void DrawList::Use(const State& s) {
    // The flush must come before batch_ changes, because the waiting quads are drawn with the old
    // value.
    if (!vertices_.empty() && !(s == batch_)) Flush();
    batch_ = s;
}

void DrawList::SetClip(std::optional<Rect> targetPixels) {
    // The scissor applies to a whole draw call, so quads waiting under the old clip have to go out
    // before it changes.
    Flush();
    clip_ = targetPixels;
    if (!active_ || recording_) return;
    ApplyClip();
}

void DrawList::SetMaskInteraction(MaskInteraction interaction, int group) {
    State s = current_;
    // Stencil modes: 0 ignores masks, 1 draws where the group's bit is set, 2 where it is not.
    // BeginMaskWrite uses 3, and DrawQuad turns that into 4 for masks needing no cut-off test.
    // This only changes current_, so quads already waiting keep their state.
    s.stencil = interaction == MaskInteraction::None ? 0 : interaction == MaskInteraction::VisibleInsideMask ? 1 : 2;
    s.group = std::clamp(group, 0, kMaxMaskGroups - 1);
    s.cutoff = -1;
    current_ = s;
}

void DrawList::BeginMaskWrite(int group, float alphaCutoff) {
    State s = current_;
    s.stencil = 3;
    s.group = std::clamp(group, 0, kMaxMaskGroups - 1);
    s.cutoff = alphaCutoff;
    current_ = s;
}

void DrawList::EndMaskWrite() { SetMaskInteraction(MaskInteraction::None, 0); }

int DrawList::ProgramFor(const State& s) const {
    const int wanted = s.stencil == 4 ? kFill : s.stencil == 3 ? kMask : kColour;
    // Falls back to the colour program when a mask program could not be built. Colour writes are
    // still off for modes 3 and 4, so only the cut-off is lost.
    return programs_[wanted].id ? wanted : kColour;
}

namespace {
void SetBlend(bool on) {
    if (on) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
}

// Area of a convex quad cut to a rectangle (Sutherland-Hodgman).
double AreaInside(const Vec2 quad[4], Rect r) {
    std::vector<Vec2> poly(quad, quad + 4), next;
    // Keeps the part of the polygon on one side of a line: corners inside stay, and each edge that
    // changes sides adds its crossing point. An empty polygon stays empty.
    auto cut = [&](auto inside, auto cross) {
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia) next.push_back(a);
            if (ia != ib) next.push_back(cross(a, b));
        }
        poly.swap(next);
    };
    auto atX = [](float x) {
        // Called only for edges with one end on each side of the line, so b.x - a.x is not 0; the
        // same holds for y below.
        return [x](Vec2 a, Vec2 b) { return Vec2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto atY = [](float y) {
        return [y](Vec2 a, Vec2 b) { return Vec2{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    const float x0 = r.x, x1 = r.x + r.w, y0 = r.y, y1 = r.y + r.h;
    cut([x0](Vec2 p) { return p.x >= x0; }, atX(x0));
    cut([x1](Vec2 p) { return p.x <= x1; }, atX(x1));
    cut([y0](Vec2 p) { return p.y >= y0; }, atY(y0));
    cut([y1](Vec2 p) { return p.y <= y1; }, atY(y1));
    // Shoelace formula; the absolute value makes the turning direction of the corners irrelevant.
    // A 10 by 10 quad at the origin cut to x >= 5 leaves 5 by 10: twice is 100 and the area 50.
    double twice = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(twice) / 2;
}
}  // namespace

void DrawList::Apply(const State& s) {
    if (appliedValid_ && s == applied_) return;
    // The colour program is bound at Begin.
    const int program = ProgramFor(s), before = appliedValid_ ? ProgramFor(applied_) : kColour;
    Program& p = programs_[program];
    if (program != before) glUseProgram(p.id);
    // Uploads may have bound other textures since the last batch.
    glBindTexture(GL_TEXTURE_2D, s.texture ? s.texture : white_);
    // A uniform keeps its value in its program while others are bound, so the last value sent is
    // remembered per program. Programs without uCutoff have location -1 and are skipped.
    if (p.cutoff >= 0 && (!p.cutoffValid || s.cutoff != p.cutoffValue)) {
        glUniform1f(p.cutoff, s.cutoff);
        p.cutoffValue = s.cutoff;
        p.cutoffValid = true;
    }
    if (!appliedValid_ || s.stencil != applied_.stencil || s.group != applied_.group || s.blend != applied_.blend) {
        // Each group owns one stencil bit: group 0 has value 1, group 2 has value 4.
        GLuint bit = 1u << s.group;
        switch (s.stencil) {
            case 0:
                SetBlend(s.blend);
                glDisable(GL_STENCIL_TEST);
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                break;
            case 1:
            case 2:
                SetBlend(s.blend);
                glEnable(GL_STENCIL_TEST);
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                glStencilMask(0);
                // Only the group's own bit is compared. For group 2, a stored 6 gives 6 & 4 = 4,
                // which is equal, so the pixel counts as inside the mask even though group 1 is
                // marked there too.
                glStencilFunc(s.stencil == 1 ? GL_EQUAL : GL_NOTEQUAL, static_cast<GLint>(bit), bit);
                glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
                break;
            default:
                // No colour is written, so nothing is blended.
                glDisable(GL_BLEND);
                glEnable(GL_STENCIL_TEST);
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                // Only this bit can be written, so masks of other groups survive: writing group 1
                // over a stored 4 gives 6. GL_REPLACE takes effect only for fragments the shader
                // did not discard.
                glStencilMask(bit);
                glStencilFunc(GL_ALWAYS, static_cast<GLint>(bit), bit);
                glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
                break;
        }
    }
    applied_ = s;
    appliedValid_ = true;
}

void DrawList::DrawQuad(Texture* texture, const Vec2 corners[4], Color color, Rect uv) {
    // An invisible quad can be skipped, but not in a mask: with a cut-off of 0 even alpha 0 passes
    // the test and marks the stencil.
    if (!active_ || (color.a <= 0 && current_.stencil != 3)) return;
    // What the rasteriser can reach: the part inside the target and the clip.
    // A quad with nothing there (shrunk to nothing, or off the target) is
    // left out before its texture is asked for, so art that is not seen yet
    // goes to GL only once it is.
    const float px = width_ / view_.w, py = height_ / view_.h;
    Vec2 inPixels[4];
    for (int i = 0; i < 4; ++i) inPixels[i] = {(corners[i].x - view_.x) * px, (corners[i].y - view_.y) * py};
    Rect reach{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    if (clip_) {
        const float x0 = std::max(reach.x, clip_->x), y0 = std::max(reach.y, clip_->y);
        const float x1 = std::min(reach.x + reach.w, clip_->x + clip_->w), y1 = std::min(reach.y + reach.h, clip_->y + clip_->h);
        reach = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    const double visible = AreaInside(inPixels, reach);
    // Written so that an area that is not a number is turned away too.
    if (!(visible > 0)) return;
    State s = current_;
    s.texture = texture ? texture->GlTexture() : 0;
    uint8_t r = Byte(color.r), g = Byte(color.g), b = Byte(color.b), a = Byte(color.a);
    if (s.stencil == 3 && programs_[kFill].id && a == 255 && s.cutoff < 1.f && (!texture || texture->glOpaque())) {
        // Every fragment has alpha 1, so none falls below the cut-off. Such
        // pieces batch together whatever their texture.
        s.stencil = 4;
        s.texture = 0;
        s.cutoff = -1;
    }
    // A fragment of alpha 1 replaces what lies below it, blended or not:
    // opaque art is drawn without blending. Filtering reads up to a texel
    // beyond the quad's texture rectangle, so that texel counts too.
    if (s.stencil < 3 && a == 255) {
        if (!texture) {
            s.blend = false;
        } else {
            const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
            // A flipped sprite has a negative uv width or height, hence min and max. For u from 0
            // to 0.5 on a texture 64 wide, u0 is 0 and u1 is 32, and the rectangle asked about
            // runs from -1 to 33.
            const float u0 = std::min(uv.x, uv.x + uv.w) * tw, u1 = std::max(uv.x, uv.x + uv.w) * tw;
            const float v0 = std::min(uv.y, uv.y + uv.h) * th, v1 = std::max(uv.y, uv.y + uv.h) * th;
            s.blend = !texture->OpaqueWithin({u0 - 1, v0 - 1, u1 - u0 + 2, v1 - v0 + 2});
        }
    }
    Use(s);
    // Keeps a batch within the shared index list. Use comes first because it may already have
    // emptied the batch.
    if (vertices_.size() >= static_cast<size_t>(kMaxQuadsPerBatch) * 4) Flush();
    const Vec2 uvs[4] = {{uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
    for (int i = 0; i < 4; ++i) vertices_.push_back({corners[i].x, corners[i].y, uvs[i].x, uvs[i].y, r, g, b, a});
    if (recording_) {
        // Read after GlTexture(), which may have uploaded new texels.
        versions_.push_back(texture ? texture->version() : 0);
        if (texture) texture->TieToDeferred(recording_->token);
    }
    // Counts the full quad, including what the target or clip cuts off, from world area times
    // pixels per unit. With a 16 by 9 view on 1280x720, px and py are 80, so a 2 by 1 quad counts
    // 12800 pixels.
    Vec2 e1 = corners[1] - corners[0], e2 = corners[3] - corners[0];
    float area = std::fabs(e1.x * e2.y - e1.y * e2.x);
    stats_.pixels += area * px * py;
    stats_.visiblePixels += visible;
    if (!s.blend) stats_.opaquePixels += visible;
    ++stats_.quads;
}

void DrawList::DrawRect(Texture* texture, Rect r, Color color, Rect uv) {
    // Corners run around the rectangle from bottom left, in the same order as uvs in DrawQuad;
    // another order would twist the picture.
    const Vec2 c[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    DrawQuad(texture, c, color, uv);
}

void DrawList::DrawSprite(const Sprite& sprite, const Affine2& toPass, Color color, bool flipX, bool flipY) {
    Rect b = sprite.localBounds();
    Rect uv = sprite.uv();
    // Flipping swaps the texture edges and leaves the corners in place: u 0.25 with width 0.5
    // becomes 0.75 with width -0.5, so the left corners read the former right edge.
    if (flipX) { uv.x += uv.w; uv.w = -uv.w; }
    if (flipY) { uv.y += uv.h; uv.h = -uv.h; }
    const Vec2 c[4] = {toPass.Apply({b.x, b.y}), toPass.Apply({b.x + b.w, b.y}), toPass.Apply({b.x + b.w, b.y + b.h}),
                       toPass.Apply({b.x, b.y + b.h})};
    DrawQuad(sprite.texture().get(), c, color, uv);
}

void DrawList::Flush() {
    // Nothing is counted for an empty batch, and quads left over outside a pass are dropped.
    if (vertices_.empty() || !active_) {
        vertices_.clear();
        versions_.clear();
        return;
    }
    if (recording_) RecordBatch();
    else DrawBatch();
    ++stats_.drawCalls;
}

void DrawList::DrawBatch() {
    Apply(batch_);
    size_t bytes = vertices_.size() * sizeof(Vertex);
    // Storage at least doubles when it is too small, so slowly growing batches do not reallocate
    // each time: a capacity of 8000 bytes asked for 8400 becomes 16000. Smaller batches reuse the
    // buffer from its start.
    if (bytes > vboCapacity_) {
        vboCapacity_ = std::max(bytes, vboCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    // Six indices for every four vertices: 8 vertices make 2 quads and 12 indices.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    vertices_.clear();
    versions_.clear();
}

}  // namespace rl
