#pragma once
// Pieces the menu scenes are built from: a camera, a canvas laid out at
// 1920x1080, art images from SVG, and icon buttons that answer every tap at
// once with a soft click and a small bounce.
#include <functional>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Math.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

namespace rl {
class Camera;
}

namespace rosalume::menu {

inline constexpr float kDesignWidth = 1920, kDesignHeight = 1080;
// Corner controls keep this far from the screen's edges (design pixels).
inline constexpr float kEdgeMargin = 48;

// Screen pixels per design pixel (a quarter at least), so art is
// rasterised at the size it is shown.
float ArtScale();

rl::Camera* AddCamera(rl::Color background);
// A root canvas over the screen, scaled from the 1920x1080 design: on a new
// object, or on an existing UI object.
rl::Canvas* AddCanvas(const std::string& name, int sortingOrder);
rl::Canvas* MakeCanvas(rl::GameObject& object, int sortingOrder);

// A sprite of the SVG at `svgPath` (under the assets folder) for an image
// `size` design pixels large.
rl::SpritePtr ArtSprite(const std::string& svgPath, rl::Vec2 size);

// The panel a screen's edge controls stand on, named kControlsPanel: a
// full-screen child of `parent` kept inside the screen's safe area and,
// with `clearOfBanner`, out of the band a shown banner takes. Art that
// reaches the screen's edges (backgrounds) goes beside it, not on it.
inline constexpr const char* kControlsPanel = "SafeArea";
rl::GameObject* AddControlsPanel(rl::GameObject* parent, bool clearOfBanner);

// An image of the SVG at `svgPath` (under the assets folder), anchored at
// `anchor` of its parent (0..1, also its pivot), offset by `offset` design
// pixels, `size` design pixels large. Controls at the screen's edges go on a
// controls panel, which keeps them inside the safe area.
rl::Image* AddArt(const std::string& name, rl::GameObject* parent, const std::string& svgPath, rl::Vec2 anchor,
                  rl::Vec2 offset, rl::Vec2 size);
// An image covering its whole parent.
rl::Image* AddFullArt(const std::string& name, rl::GameObject* parent, const std::string& svgPath);

// A tap handler that calls a component's method while the component exists.
template <class T>
std::function<void()> Calls(T* target, void (T::*method)()) {
    rl::Ref<T> handle(target);
    return [handle, method] {
        if (T* t = handle.Get()) (t->*method)();
    };
}

// How a button looks while it waits: still, or slowly swelling ("tap me").
enum class Idle { Still, Breathing };

// The answer every tap gets at once: a short bounce, and with `click` the
// ordinary click through the audio manager.
void AddTapBounce(rl::Button& button, bool click, Idle idle = Idle::Still);

// A button showing the SVG; `onTap` runs on each tap after the bounce starts.
// With `click` the tap also plays the ordinary click through the audio manager.
rl::Button* AddIconButton(const std::string& name, rl::GameObject* parent, const std::string& svgPath,
                          rl::Vec2 anchor, rl::Vec2 offset, rl::Vec2 size, std::function<void()> onTap,
                          bool click = true, Idle idle = Idle::Still);

// A button without art of its own (its children show it): a clear image
// takes the taps over `size` design pixels.
rl::Button* AddPlainButton(const std::string& name, rl::GameObject* parent, rl::Vec2 anchor, rl::Vec2 offset,
                           rl::Vec2 size, std::function<void()> onTap, bool click = true);

}  // namespace rosalume::menu
