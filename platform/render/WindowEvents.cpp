/*
 * Turns SDL events into the game's DisplayEvents, appended to the caller's list. One pointer
 * exists at a time: holder_ says whether the mouse or a finger has it, from a press inside the
 * view until its release, and presses from others are ignored meanwhile. Positions go through
 * ToView, and moves and releases are then clamped to the view. Window events become focus changes
 * and a pause state that is reported only when it flips.
 */
#include "platform/render/WindowEvents.h"

#include <algorithm>

namespace rl {
namespace {

using K = DisplayEvent::Kind;

Vec2 ToView(float windowX, float windowY, const WindowGeometry& w) {
    // Drawable pixels per window unit: a 2560 pixel drawable in a 1280 unit window gives 2. The
    // max keeps a zero width from dividing.
    float scale = static_cast<float>(w.drawableWidth) / static_cast<float>(std::max(w.windowWidth, 1));
    return w.box.WindowToView(windowX, windowY, w.drawableHeight, scale);
}

// Where a pointer that went down inside the view is when it moves or lifts
// outside it: at the view's edge.
Vec2 Clamped(Vec2 p, const WindowGeometry& w) {
    // Both ends are included, so in a 1280 wide view x can be exactly 1280.
    return {Clamp(p.x, 0.f, static_cast<float>(w.box.width)), Clamp(p.y, 0.f, static_cast<float>(w.box.height))};
}

DisplayEvent Pointer(K kind, Vec2 p) { return {kind, p.x, p.y}; }

}  // namespace

void WindowEvents::Translate(const SDL_Event& e, const WindowGeometry& window, std::vector<DisplayEvent>& out) {
    switch (e.type) {
        case SDL_QUIT: out.push_back({K::Quit}); break;
        case SDL_KEYDOWN:
            // Key repeats are skipped, so holding the key down gives one Back.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                out.push_back({K::Back});
            break;
        case SDL_MOUSEBUTTONDOWN: {
            // SDL also sends touches as mouse events under this id; the finger events already
            // cover them, and taking both would count each touch twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (holder_ != Holder::None) break;
            Vec2 p = ToView(static_cast<float>(e.button.x), static_cast<float>(e.button.y), window);
            // A press on the black bars takes no hold, so its release is dropped as well.
            if (!window.box.Contains(p)) break;
            out.push_back(Pointer(K::PointerDown, p));
            holder_ = Holder::Mouse;
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // Only a press that was reported gets a release, which keeps PointerDown and PointerUp
            // paired.
            if (holder_ != Holder::Mouse) break;
            out.push_back(Pointer(K::PointerUp, Clamped(ToView(static_cast<float>(e.button.x),
                                                               static_cast<float>(e.button.y), window),
                                                        window)));
            holder_ = Holder::None;
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // Noted before the holder check, so the position stays current for the wheel even
            // while a finger has the pointer.
            mouseX_ = e.motion.x;
            mouseY_ = e.motion.y;
            if (holder_ == Holder::Finger) break;
            // Sent with no button down too, so the game sees hovering; over the bars the position
            // sticks to the nearest edge.
            out.push_back(Pointer(K::PointerMove, Clamped(ToView(static_cast<float>(e.motion.x),
                                                                 static_cast<float>(e.motion.y), window),
                                                          window)));
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID || holder_ == Holder::Finger) break;
#if SDL_VERSION_ATLEAST(2, 26, 0)
            // From SDL 2.26 the wheel event carries its own position; with older versions the last
            // motion's is used.
            mouseX_ = e.wheel.mouseX;
            mouseY_ = e.wheel.mouseY;
#endif
            Vec2 p = ToView(static_cast<float>(mouseX_), static_cast<float>(mouseY_), window);
            if (!window.box.Contains(p)) break;
            // SDL marks reversed scrolling as flipped; multiplying by -1 undoes it, so a flipped
            // preciseY of -1 becomes 1.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            DisplayEvent scroll = Pointer(K::Scroll, p);
            scroll.wheelX = e.wheel.preciseX * flip;
            scroll.wheelY = e.wheel.preciseY * flip;
            if (scroll.wheelX != 0 || scroll.wheelY != 0) out.push_back(scroll);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: Finger(e.tfinger, e.type, window, out); break;
        case SDL_WINDOWEVENT: Window(e.window, out); break;
        default: break;
    }
}

void WindowEvents::Finger(const SDL_TouchFingerEvent& f, Uint32 type, const WindowGeometry& window,
                          std::vector<DisplayEvent>& out) {
    // Touches SDL makes up from the mouse (when asked to) are the mouse.
    if (f.touchId == SDL_MOUSE_TOUCHID) return;
    // With no isTouchScreen set, touches from every device are taken.
    if (isTouchScreen && !isTouchScreen(f.touchId)) return;
    // Finger positions are fractions of the window.
    Vec2 p = ToView(f.x * static_cast<float>(window.windowWidth), f.y * static_cast<float>(window.windowHeight),
                    window);
    if (type == SDL_FINGERDOWN) {
        // A second finger is ignored, and does not take over when the first lifts.
        if (holder_ != Holder::None || !window.box.Contains(p)) return;
        holder_ = Holder::Finger;
        finger_ = f.fingerId;
        out.push_back(Pointer(K::PointerDown, p));
        return;
    }
    // Only the finger that went down may move or lift the pointer; finger_ means something only
    // while the holder is Finger.
    if (holder_ != Holder::Finger || f.fingerId != finger_) return;
    if (type == SDL_FINGERMOTION) {
        out.push_back(Pointer(K::PointerMove, Clamped(p, window)));
        return;
    }
    out.push_back(Pointer(K::PointerUp, Clamped(p, window)));
    holder_ = Holder::None;
}

void WindowEvents::Window(const SDL_WindowEvent& w, std::vector<DisplayEvent>& out) {
    switch (w.event) {
        // Losing focus does not pause by itself, since the window may still be visible.
        case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back({K::FocusLost}); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back({K::FocusGained}); break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: SetPaused(true, out); break;
        // A window comes back restored, maximised or just shown, depending
        // on the window manager; any of them ends the pause.
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: SetPaused(false, out); break;
        default: break;
    }
}

// Window managers send minimised and hidden together, and restored and shown.
void WindowEvents::SetPaused(bool paused, std::vector<DisplayEvent>& out) {
    // Drops repeats: a running window that is minimised, hidden, restored and shown gives one
    // Pause and one Resume.
    if (paused == paused_) return;
    paused_ = paused;
    out.push_back({paused ? K::Pause : K::Resume});
}

}  // namespace rl
