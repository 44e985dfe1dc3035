// Desktop window: SDL2 with a GLES 3.0 context. The game view is the largest
// 16:9 rectangle that fits the window's drawable area; it is drawn offscreen
// and copied into the window, centred, with black bars around it.
#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/engine/Log.h"
#include "platform/render/Display.h"
#include "platform/render/Letterbox.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/detail/Gl.h"
#include "platform/render/detail/OpenDisplay.h"

namespace rl {
namespace {

class WindowDisplay final : public Display {
public:
    ~WindowDisplay() override {
        if (context_) {
            MakeCurrent();
            RenderTexture::SetGameView(nullptr);
            view_.reset();
            gl::OnContextDestroyed();
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Open(int w, int h, std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("SDL video: ") + SDL_GetError();
            return false;
        }
        initialised_ = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        window_ = SDL_CreateWindow("Rosalume", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            error = std::string("SDL window: ") + SDL_GetError();
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            error = std::string("OpenGL ES 3.0 context: ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(window_, context_);
        SDL_GL_SetSwapInterval(1);
        gl::OnContextCreated();
        Relayout();
        if (!view_->GlFramebuffer()) {
            error = "cannot create the game view";
            return false;
        }
        Log::Info("Display: window {}x{}, view {}x{}, {} ({})", w, h, width(), height(),
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        return true;
    }

    int width() const override { return view_ ? view_->width() : 0; }
    int height() const override { return view_ ? view_->height() : 0; }
    bool windowed() const override { return true; }
    float dpi() const override {
        float diagonal = 0;
        int index = window_ ? SDL_GetWindowDisplayIndex(window_) : -1;
        if (index < 0 || SDL_GetDisplayDPI(index, &diagonal, nullptr, nullptr) != 0) return 0;
        return diagonal;
    }
    int refreshRate() const override {
        SDL_DisplayMode mode{};
        int index = window_ ? SDL_GetWindowDisplayIndex(window_) : -1;
        if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return 0;
        return mode.refresh_rate;
    }

    void PollEvents(std::vector<DisplayEvent>& out) override {
        using K = DisplayEvent::Kind;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: out.push_back({K::Quit}); break;
                case SDL_KEYDOWN:
                    if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                        out.push_back({K::Back});
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                        Vec2 p = ToView(e.button.x, e.button.y);
                        if (box_.Contains(p)) {
                            out.push_back({K::PointerDown, p.x, p.y});
                            pointerDown_ = true;
                        }
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && pointerDown_) {
                        Vec2 p = Clamped(ToView(e.button.x, e.button.y));
                        out.push_back({K::PointerUp, p.x, p.y});
                        pointerDown_ = false;
                    }
                    break;
                case SDL_MOUSEMOTION: {
                    Vec2 p = Clamped(ToView(e.motion.x, e.motion.y));
                    out.push_back({K::PointerMove, p.x, p.y});
                    break;
                }
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back({K::FocusLost}); break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back({K::FocusGained}); break;
                        case SDL_WINDOWEVENT_MINIMIZED: out.push_back({K::Pause}); break;
                        case SDL_WINDOWEVENT_RESTORED: out.push_back({K::Resume}); break;
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            if (Relayout())
                                out.push_back({K::Resized, static_cast<float>(width()), static_cast<float>(height())});
                            break;
                        default: break;
                    }
                    break;
                default: break;
            }
        }
    }

    void Present() override {
        MakeCurrent();
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, dw, dh);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, view_->GlFramebuffer());
        glBlitFramebuffer(0, 0, width(), height(), box_.x, box_.y, box_.x + width(), box_.y + height(),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::CheckErrors("WindowDisplay::Present");
        SDL_GL_SwapWindow(window_);
    }

    RenderTexture& view() override { return *view_; }
    void MakeCurrent() override { SDL_GL_MakeCurrent(window_, context_); }

private:
    // Fits the 16:9 view into the drawable area; true when its size changed.
    bool Relayout() {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        box_ = Letterbox::Fit(dw, dh);
        if (view_ && view_->width() == box_.width && view_->height() == box_.height) return false;
        view_ = RenderTexture::Create(box_.width, box_.height);
        RenderTexture::SetGameView(view_.get());
        return true;
    }

    Vec2 ToView(int x, int y) const {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        return box_.WindowToView(static_cast<float>(x), static_cast<float>(y), dh, static_cast<float>(dw) / std::max(ww, 1));
    }
    Vec2 Clamped(Vec2 p) const {
        return {Clamp(p.x, 0.f, static_cast<float>(width())), Clamp(p.y, 0.f, static_cast<float>(height()))};
    }

    bool initialised_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::shared_ptr<RenderTexture> view_;
    Letterbox box_;
    bool pointerDown_ = false;
};

}  // namespace

std::unique_ptr<Display> CreateWindowDisplay(int w, int h, std::string& error) {
    return detail::OpenDisplay<WindowDisplay>(w, h, "window display", error);
}

}  // namespace rl
