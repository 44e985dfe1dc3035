#pragma once
// Resources by name: text resources and files from the assets folder, and
// object templates ("prefabs") built by registered builder functions.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Math.h"

namespace rl {

class GameObject;
class Transform;

class Resources {
public:
    // Folder that holds the game's assets.
    static void SetRoot(const std::string& folder);
    static const std::string& Root();
    // Full path of an asset given relative to the root.
    static std::string Path(std::string_view relative);
    // A text resource by name without extension ("Texts" -> Texts.csv,
    // Texts.txt or Texts.json under the root). Empty when missing.
    static std::optional<std::string> LoadText(std::string_view name);
    static std::optional<std::string> ReadFile(std::string_view relative);
};

// An object template: a builder that fills a fresh root object.
struct Prefab {
    std::string name;
    std::function<void(GameObject& root)> build;
    explicit operator bool() const { return bool(build); }
};

class Prefabs {
public:
    static void Register(const std::string& name, std::function<void(GameObject& root)> build);
    static Prefab Find(const std::string& name);  // empty when unknown (logged)
};

// Builds a new object from a template. The template's components are created
// (Awake, OnEnable) only once the whole template has been built, as a loaded
// scene's are.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, Vec3 position, Transform* parent = nullptr);

}  // namespace rl
