#pragma once
// How a window's SDL events become the game's display events.
//
// The left mouse button and the first finger on a touch screen are the one
// pointer: whichever goes down first holds it until it lifts, and the other
// is ignored meanwhile. Both are mapped through the letterbox into game-view
// pixels; a press on the black bars is not a press. The events SDL makes up
// from touches for programs that only know a mouse are ignored, or one touch
// would be two pointers. The wheel turns where the mouse is. Escape and the
// Android back key are Back. A window minimised or hidden pauses the
// application until it is restored or shown again, once each way.
//
// Kept apart from the window so that made-up events can test it.
#include <SDL.h>

#include <functional>
#include <vector>

#include "platform/render/Display.h"
#include "platform/render/Letterbox.h"

namespace rl {

// The window as an event finds it.
struct WindowGeometry {
    int windowWidth = 1, windowHeight = 1;      // window units (mouse coordinates)
    int drawableWidth = 1, drawableHeight = 1;  // pixels (differ on high-density screens)
    Letterbox box;                              // the game view inside the drawable area
};

class WindowEvents {
public:
    // Appends what `event` means to the game. A change of the window's size
    // is the window's own business (it lays the view out again).
    void Translate(const SDL_Event& event, const WindowGeometry& window, std::vector<DisplayEvent>& out);

    // Whether a touch device is the screen itself. A touchpad's fingers move
    // the mouse instead (SDL reports them as fingers too, in the pad's own
    // coordinates). The window asks SDL; without an answer every touch
    // device counts as a screen.
    std::function<bool(SDL_TouchID)> isTouchScreen;

private:
    enum class Holder { None, Mouse, Finger };

    void Finger(const SDL_TouchFingerEvent& f, Uint32 type, const WindowGeometry& window,
                std::vector<DisplayEvent>& out);
    void Window(const SDL_WindowEvent& w, std::vector<DisplayEvent>& out);
    void SetPaused(bool paused, std::vector<DisplayEvent>& out);

    Holder holder_ = Holder::None;
    SDL_FingerID finger_ = 0;
    bool paused_ = false;
    int mouseX_ = 0, mouseY_ = 0;  // where the wheel turns when SDL does not say
};

}  // namespace rl
