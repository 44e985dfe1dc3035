#pragma once
// The scene dump: every object of every loaded scene, in hierarchy order,
// as JSON, so that tests and demos can see what is on the screen.
//
//   {"time": 1.5, "frame": 90, "view": {"width": 1280, "height": 720},
//    "scenes": ["DontDestroyOnLoad", "MainMenu"],
//    "objects": [{"path": "Canvas/Play", "name": "Play", "scene": "MainMenu",
//                 "siblingIndex": 0, "activeSelf": true, "activeInHierarchy": true,
//                 "components": ["RectTransform", "Image", "Button"],
//                 "disabledComponents": [],
//                 "text": null, "sprite": "play", "position": [640, 360, 0],
//                 "scale": [1, 1, 1], "sortingOrder": null,
//                 "screenRect": {"x": 580, "y": 300, "w": 120, "h": 120}}]}
//
// position is the world position, scale the local scale; screenRect is in
// image pixels (origin top left, as screenshots), null for objects that are
// not on the screen as a rectangle.
//
// What is on the screen besides the scene's objects (the stand-in services'
// own faces: a banner strip, a full-screen ad, a consent form) is listed
// under "overlays", one entry per registered section that has something to
// say: "overlays": {"admob": {"banner": {...}}}.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Math.h"

namespace rl {

class GameObject;

// Screen rectangle (pixels, origin bottom left) of a UI element, or of a
// sprite renderer (else a 2D collider) as the camera that shows it sees it.
std::optional<Rect> ScreenRectOf(const GameObject& object);

// A section of "overlays": called at each dump on the main thread; null
// leaves it out of that dump. An empty function removes the section.
using DumpSection = std::function<nlohmann::json()>;
void SetDumpSection(const std::string& name, DumpSection section);

std::string DumpScene();
// Writes the dump through a temporary file and a rename. False with the
// reason in `error`.
bool WriteSceneDump(const std::string& path, std::string& error);

}  // namespace rl
