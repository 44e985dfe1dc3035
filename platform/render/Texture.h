#pragma once
// Textures: pixels kept on the CPU and in GL.
//
// Pixels start clear, and no CPU memory is taken for them until they are
// first read or written.
//
// Rows run bottom to top (row 0 is the bottom of the picture, as GL and
// texture coordinates see it). A texture can be made on any thread; its GL
// side is created on the main thread when it is first drawn or applied.
//
// CPU writes (SetPixel, mutableData) reach GL at Apply(). ReadPixels copies
// from the active render texture on the GPU and refreshes the CPU copy only
// when somebody reads it, so a bake that only draws the result pays one copy.
//
// Once uploaded, a texture of kDropPixelsBytes or more lets its CPU pixels go
// (the driver holds its own copy) unless keepPixels is set. Reading or
// editing them later copies them back from GL, on the main thread while the
// context lives; textures read often (photos, tests that look at pixels)
// set keepPixels. Small textures keep theirs: they outlive contexts as
// shared stock (dots, caps) and cost little.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace rl {

enum class TextureFormat { RGBA32, RGB24 };

class Texture {
public:
    // Pixels start as transparent black (black for RGB24).
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> Create(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    // From straight-alpha RGBA rows ordered top to bottom (images, cairo).
    static std::shared_ptr<Texture> FromTopDownRgba(int width, int height, const uint8_t* rgba, size_t stride);
    // A white n x n texture whose alpha is a function of the distance from
    // its centre, r: 0 at the centre, 1 halfway along an edge (dots, discs,
    // stroke caps).
    static std::shared_ptr<Texture> Radial(int n, const std::function<float(float r)>& alpha, std::string name);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    int bytesPerPixel() const { return format_ == TextureFormat::RGBA32 ? 4 : 3; }
    bool hasAlpha() const { return format_ == TextureFormat::RGBA32; }
    std::string name;
    // The CPU pixels stay after upload.
    bool keepPixels = false;
    static constexpr size_t kDropPixelsBytes = 64 * 1024;

    // ---- CPU pixels ----
    const uint8_t* data() const;
    uint8_t* mutableData();  // marks the texture as needing Apply()
    size_t byteSize() const { return static_cast<size_t>(width_) * height_ * bytesPerPixel(); }
    // The CPU copy is held now (false once dropped after an upload).
    // A texture holds none until its pixels are first read or written (a
    // render texture's colour never needs them).
    bool holdsPixels() const { return !pixels_.empty(); }
    // The pixels can still be had: held, or in a GL texture of the living
    // context (caches drop textures that lost them with a context).
    bool restorable() const;
    Color GetPixel(int x, int y) const;  // outside the texture: clear
    void SetPixel(int x, int y, Color c);
    void Fill(Color c);

    // Sends CPU changes to GL (main thread, with a context).
    void Apply();

    // Copies the rectangle `source` (pixels, origin bottom left) of the
    // active render texture (RenderTexture::active(), or the game view when
    // none is active) to (destX, destY) of this texture. The part that falls
    // outside either one is dropped with a warning. Main thread.
    void ReadPixels(Rect source, int destX, int destY);

    // Linear (default) or nearest filtering.
    void SetFilterLinear(bool linear);

    // ---- what all textures hold (tests, diagnostics; main thread, while no
    // other thread is writing a texture's pixels) ----
    struct Totals {
        size_t textures = 0;    // live Texture objects
        size_t glTextures = 0;  // of which hold a GL texture of the living context
        size_t glBytes = 0;     // bytes of those GL textures' texels
        size_t cpuBytes = 0;    // bytes of CPU pixels held
    };
    static Totals LiveTotals();
    // Calls `f` for each live texture (under the registry's lock: `f` must
    // not make or free textures).
    static void ForEachLive(const std::function<void(const Texture&)>& f);
    // The GL side is a texture of the living context.
    bool holdsGl() const;

    // ---- GL side (renderer internals) ----
    // The GL texture name, created or refreshed as needed; 0 without a context.
    uint32_t GlTexture();
    // Something drew into the GL texture: the CPU copy is refreshed when read.
    // `coverage` bounds the texels with alpha above zero after the drawing
    // (texels, origin bottom left), when the one who drew knows it.
    void MarkGpuWritten() { MarkGpuWritten({0, 0, static_cast<float>(width_), static_cast<float>(height_)}); }
    void MarkGpuWritten(Rect coverage) {
        SettleDeferred();
        Touch();
        gpuNewer_ = true;
        glOpaque_ = !hasAlpha();
        glTranslucent_ = glOpaque_ ? Rect{} : Rect{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
        glCoverage_ = coverage;
    }
    // Every texel of the GL side has full alpha: an RGB texture, or pixels
    // uploaded so. Unknown (false) once the GPU wrote an RGBA texture.
    bool glOpaque() const { return glOpaque_; }
    // Every texel of the GL side within `texels` (origin bottom left) has
    // full alpha. Decided when the pixels are uploaded; unknown (false) once
    // the GPU wrote an RGBA texture.
    bool OpaqueWithin(Rect texels) const {
        const Rect& t = glTranslucent_;
        if (!(t.w > 0 && t.h > 0)) return true;
        return texels.x + texels.w <= t.x || t.x + t.w <= texels.x || texels.y + texels.h <= t.y ||
               t.y + t.h <= texels.y;
    }
    // The texels of the GL side with alpha above zero lie in this rectangle
    // (texels, origin bottom left; empty when there are none); the whole
    // texture until uploaded or once the GPU wrote it, unless the drawing
    // said where it drew.
    Rect glCoverage() const { return glCoverage_; }

    // What the GL side holds, as a number that changes with every write to
    // it (upload, drawing, copy, clear, filter change). Numbers are never
    // reused, by this texture or any other: two equal versions mean the same
    // texture with the same texels.
    uint64_t version() const { return version_; }

    // ---- deferred drawing (renderer internals) ----
    // The renderer may hold back the game view's drawing to the end of the
    // frame. The textures that drawing samples, and the view's own colour
    // texture, are tied to it; the first write to one of them (or read of
    // it, or its destruction) carries the held-back drawing out first, so GL
    // sees the work in the order it was asked for.
    void TieToDeferred(uint64_t token) { deferredToken_ = token; }
    static void SetDeferred(uint64_t token, void (*carryOut)());
    void SettleDeferred() const;

private:
    void Touch();
    void EnsureCpu() const;
    void Upload();
    void DropPixelsIfUnneeded();

    int width_, height_;
    TextureFormat format_;
    mutable std::vector<uint8_t> pixels_;
    uint32_t gl_ = 0;
    uint64_t glGeneration_ = 0;
    bool linear_ = true;
    bool filterDirty_ = true;
    bool cpuDirty_ = true;           // CPU pixels newer than GL
    mutable bool gpuNewer_ = false;  // GL newer than the CPU pixels
    mutable bool cpuDropped_ = false;  // the CPU copy was let go after an upload
    mutable bool lazyClear_ = true;    // never written on the CPU: clear, and no pixels held yet
    bool glOpaque_ = false;
    uint64_t version_ = 0;
    uint64_t deferredToken_ = 0;
    // Around the texels with alpha below 255 (the whole texture until known).
    Rect glTranslucent_{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    Rect glCoverage_{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace rl
