/*
 * Owns a framebuffer made of a colour texture and a stencil buffer, and keeps the global pointers
 * to the active target and the game view. The colour texture object exists from construction,
 * while the framebuffer is built by the first GlFramebuffer call that finds a context. Each build
 * is stamped with the context generation, so names from a lost context are forgotten, not deleted.
 * The two global pointers own nothing; the destructor clears those that point to the dying object.
 */
#include "platform/render/RenderTexture.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/render/detail/Gl.h"

namespace rl {
namespace {
RenderTexture* activeTexture = nullptr;
RenderTexture* gameViewTexture = nullptr;
}  // namespace

RenderTexture::RenderTexture(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {
    color_ = Texture::Create(width_, height_, TextureFormat::RGBA32);
}

RenderTexture::~RenderTexture() {
    if (activeTexture == this) activeTexture = nullptr;
    if (gameViewTexture == this) gameViewTexture = nullptr;
    Release();
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height) {
    return std::make_shared<RenderTexture>(width, height);
}

const TexturePtr& RenderTexture::colorTexture() { return color_; }

RenderTexture* RenderTexture::active() { return activeTexture; }
void RenderTexture::SetActive(RenderTexture* rt) { activeTexture = rt; }
RenderTexture* RenderTexture::gameView() { return gameViewTexture; }
void RenderTexture::SetGameView(RenderTexture* rt) { gameViewTexture = rt; }

void RenderTexture::Release() {
    // Names from an earlier context may belong to other objects in the current one, so they are
    // deleted only in the context generation that made them.
    if (generation_ == gl::Generation() && gl::HasContext()) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (stencil_) glDeleteRenderbuffers(1, &stencil_);
    }
    fbo_ = stencil_ = 0;
    stencilBytes_ = 0;
}

bool RenderTexture::Build() {
    // Without a colour texture the build stops with failed_ unset, so a later call tries again.
    uint32_t colour = color_->GlTexture();
    if (!colour) return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &stencil_);
    generation_ = gl::Generation();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    // Nothing is depth tested: a stencil-only buffer (a byte a texel) is
    // enough, with depth and stencil together (four bytes) for a driver that
    // cannot attach one alone.
    glBindRenderbuffer(GL_RENDERBUFFER, stencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    stencilBytes_ = 1;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // Detached before the storage changes format, so that the same renderbuffer can go on the
        // combined attachment point.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        stencilBytes_ = 4;
    }
    gl::CheckErrors("RenderTexture stencil");
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        // New renderbuffer storage has undefined contents, so the target starts transparent with a
        // cleared stencil.
        glClearColor(0, 0, 0, 0);
        glStencilMask(0xff);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | (stencilBytes_ == 4 ? GL_DEPTH_BUFFER_BIT : 0));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    if (status == GL_FRAMEBUFFER_COMPLETE) color_->MarkGpuWritten(Rect{});
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("RenderTexture: {}x{} framebuffer incomplete (0x{:x})", width_, height_, status);
        Release();
        // Makes the refusal final: GlFramebuffer then returns 0 without building, or logging,
        // again on each call.
        failed_ = true;
        return false;
    }
    return true;
}

uint32_t RenderTexture::GlFramebuffer() {
    if (!gl::HasContext()) return 0;
    if (fbo_ && generation_ != gl::Generation()) {
        fbo_ = stencil_ = 0;
        stencilBytes_ = 0;
    }
    if (!fbo_ && !failed_) Build();
    return fbo_;
}

void RenderTexture::Clear(Color c) {
    uint32_t fbo = GlFramebuffer();
    if (!fbo) return;
    // Held-back drawing that samples this texture must run while the old texels are still there.
    color_->SettleDeferred();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glClearColor(c.r, c.g, c.b, c.a);
    // glClear obeys the write masks, so masks left narrowed by earlier drawing would leave bits or
    // channels uncleared.
    glStencilMask(0xff);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    // Its texels changed: samplers and read-backs must know.
    color_->MarkGpuWritten(c.a > 0 ? Rect{0, 0, static_cast<float>(width_), static_cast<float>(height_)} : Rect{});
}

}  // namespace rl
