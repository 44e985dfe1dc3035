// Desktop window: SDL2 with a GLES 3.0 context. The game view is the largest
// 16:9 rectangle that fits the window's drawable area; it is drawn offscreen
// and copied into the window, centred, with black bars around it. What its
// events mean to the game is WindowEvents' business.
#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/engine/Log.h"
#include "platform/render/Display.h"
#include "platform/render/Letterbox.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/WindowEvents.h"
#include "platform/render/detail/Gl.h"
#include "platform/render/detail/OpenDisplay.h"

namespace rl {
namespace {

// Owns the SDL video subsystem, the window, its context and the offscreen view, acquired in that
// order by Open. After that, PollEvents keeps the view's size in step with the window and Present
// copies the view out.
class WindowDisplay final : public Display {
public:
    // Undoes Open from whichever step it reached. The view's GL objects need their context current
    // while they are freed, and the game view is unset first so that it does not point at a freed
    // one.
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
        // SDL reads these attributes when the window and context are created, so they must be set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        // With high DPI allowed, the drawable can have more pixels than the window has units, so
        // the two sizes are queried separately.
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
        // Asks for buffer swaps to wait for the vertical refresh; this applies to the current
        // context, so it follows MakeCurrent.
        SDL_GL_SetSwapInterval(1);
        gl::OnContextCreated();
        // Indirect devices are trackpads and the like, whose touches are not places on the window.
        // Any other type, an unknown one included, counts as a screen.
        events_.isTouchScreen = [](SDL_TouchID id) {
            SDL_TouchDeviceType type = SDL_GetTouchDeviceType(id);
            return type != SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE && type != SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
        };
        // Makes the first view, which the framebuffer check and the log line below rely on.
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
    // Dots per inch along the diagonal of the display the window is on, or 0 when it cannot be
    // told.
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
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // Resized tells of a new view size, not a new window size: widening a 1280x720
                // drawable to 1400x720 leaves the view at 1280x720 and only moves it between wider
                // bars.
                if (Relayout())
                    out.push_back({DisplayEvent::Kind::Resized, static_cast<float>(width()), static_cast<float>(height())});
                continue;
            }
            // The geometry is queried afresh for each event, so input that follows a resize in the
            // same batch is mapped with the new box.
            events_.Translate(e, Geometry(), out);
        }
    }

    void Present() override {
        MakeCurrent();
        // Drawing held back for the view must land before it is copied. It comes ahead of the
        // state set below, which that drawing could otherwise disturb.
        view_->colorTexture()->SettleDeferred();
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, dw, dh);
        // The scissor test and colour mask limit glClear, so settings left over from drawing could
        // leave parts of the bars uncleared.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, view_->GlFramebuffer());
        // Source and target have the same size, so texels are copied one to one. In a 1280x800
        // drawable, a centred 1280x720 view covers rows 40 to 760.
        glBlitFramebuffer(0, 0, width(), height(), box_.x, box_.y, box_.x + width(), box_.y + height(),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::CheckErrors("WindowDisplay::Present");
        SDL_GL_SwapWindow(window_);
    }

    // Valid once Open has succeeded. A resize replaces the view, so don't hold this reference
    // across PollEvents.
    RenderTexture& view() override { return *view_; }
    void MakeCurrent() override { SDL_GL_MakeCurrent(window_, context_); }

private:
    // Fits the 16:9 view into the drawable area; true when its size changed.
    bool Relayout() {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        // The box is stored even when the size turns out unchanged, because its offset may have
        // moved.
        box_ = Letterbox::Fit(dw, dh);
        if (view_ && view_->width() == box_.width && view_->height() == box_.height) return false;
        view_ = RenderTexture::Create(box_.width, box_.height);
        // The game view is registered as a bare pointer, so it must be set again whenever view_ is
        // replaced.
        RenderTexture::SetGameView(view_.get());
        return true;
    }

    WindowGeometry Geometry() const {
        WindowGeometry g;
        SDL_GetWindowSize(window_, &g.windowWidth, &g.windowHeight);
        SDL_GL_GetDrawableSize(window_, &g.drawableWidth, &g.drawableHeight);
        g.box = box_;
        return g;
    }

    // Set only after a successful init, so the destructor quits the subsystem only if this object
    // started it.
    bool initialised_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::shared_ptr<RenderTexture> view_;
    Letterbox box_;
    WindowEvents events_;
};

}  // namespace

std::unique_ptr<Display> CreateWindowDisplay(int w, int h, std::string& error) {
    return detail::OpenDisplay<WindowDisplay>(w, h, "window display", error);
}

}  // namespace rl
