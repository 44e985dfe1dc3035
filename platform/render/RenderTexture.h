#pragma once
// Render textures: framebuffers with an RGBA colour texture and a stencil
// buffer (stencil only: nothing is depth tested), which cameras draw into and textures read back from.
//
// The GL objects are created on first use on the main thread. The colour
// texture is a Texture, so sprites can be made of a render texture directly.
#include <cstdint>
#include <memory>

#include "platform/engine/Math.h"
#include "platform/render/Texture.h"

namespace rl {

class RenderTexture {
public:
    RenderTexture(int width, int height);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    static std::shared_ptr<RenderTexture> Create(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // The colour texture (its CPU side is not kept in step; read back into
    // another texture to get pixels).
    const TexturePtr& colorTexture();

    // The render texture that ReadPixels reads from; null for none.
    static RenderTexture* active();
    static void SetActive(RenderTexture* rt);
    // The host's game view (what screen cameras draw into), set by the
    // display; ReadPixels falls back to it when none is active.
    static RenderTexture* gameView();
    static void SetGameView(RenderTexture* rt);

    // Clears colour (and stencil) to the given colour now (main thread).
    void Clear(Color c);

    // ---- renderer internals ----
    // Binds nothing; returns the framebuffer, creating it when needed. 0
    // without a context or when the framebuffer is incomplete (logged).
    uint32_t GlFramebuffer();
    // Bytes per texel of the stencil buffer the framebuffer has (1 stencil
    // only, 4 where the driver needed depth with it); 0 before it is built.
    int stencilBytesPerTexel() const { return stencilBytes_; }

private:
    bool Build();
    void Release();

    int width_, height_;
    TexturePtr color_;
    uint32_t fbo_ = 0, stencil_ = 0;
    int stencilBytes_ = 0;
    uint64_t generation_ = 0;
    bool failed_ = false;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace rl
