#pragma once
// Where an object's sprite appears on the screen (scene dumps, scripted taps
// on named objects).
#include <optional>

#include "platform/engine/Math.h"

namespace rl {

class GameObject;
class Camera;

// The screen camera that shows objects of this layer on top: the enabled one
// with the greatest depth whose culling mask includes it; null when none.
Camera* ScreenCameraFor(int layer);

// The game-view rectangle (pixels, origin bottom left) of the object's own
// sprite renderer as that camera shows it; nullopt when the object has no
// sprite renderer with a sprite, is not active, or no screen camera sees it.
std::optional<Rect> SpriteScreenRect(const GameObject& object);

}  // namespace rl
