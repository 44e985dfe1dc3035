#pragma once
// Scenes and loading them.
//
// A scene is built by a registered builder function. Loading a scene as the
// only scene destroys every object not marked to survive loads, then builds
// the new one. Background loading runs the scene's preparation off the main
// thread, reports progress and, with activation held back, stops at 0.9.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace rl {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // Object by path of names from this scene's roots ("Canvas/Title/Play").
    GameObject* Find(std::string_view path) const;

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

struct SceneRecipe {
    // Builds the scene's objects (main thread, inside a build batch).
    std::function<void(Scene&)> build;
    // Optional heavy preparation (art, tables) run on a worker thread during
    // a background load, or on the main thread before an immediate load.
    std::function<void()> prepare;
};

class SceneManager {
public:
    static void Register(const std::string& name, SceneRecipe recipe);
    static void Register(const std::string& name, std::function<void(Scene&)> build);
    static bool Has(const std::string& name);
    // Loads as the only scene: during a frame it happens at the frame's end,
    // outside a frame at once. Unknown names are logged; nothing changes.
    static void LoadScene(const std::string& name);
    // Loads in the background; the operation reports progress and is done
    // once the scene has been activated.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Starts the scene's preparation on a worker now (the host does it for
    // the first scene while it makes the screen). The next immediate load of
    // that scene waits for it instead of preparing again; loading another
    // scene first leaves it to finish unused.
    static void PrepareAhead(const std::string& name);
    // The scene new objects go into.
    static Scene* ActiveScene();
    // The loaded scenes, the persistent one included (first).
    static std::vector<Scene*> LoadedScenes();
};

// Marks an object (its root, with all children) to survive scene loads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace rl
