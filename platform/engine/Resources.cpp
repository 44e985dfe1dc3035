/*
 * Turns names into assets and objects, with two function-local statics as the only state: the root
 * folder and the table of prefab builders. Text lookups pass the name check, are joined to the
 * root and are read whole from disk on each call, with nothing cached. Templates must be
 * registered before Find, whose result Instantiate runs on a fresh object inside a build batch.
 */
#include "platform/engine/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace rl {

namespace {

std::string& RootStorage() {
    // Worked out once, on first use; an empty variable counts as unset, and SetRoot later
    // overwrites the result.
    static std::string root = [] {
        if (const char* env = std::getenv("ROSALUME_ASSETS"); env && *env) return std::string(env);
#ifdef ROSALUME_SOURCE_DIR
        return std::string(ROSALUME_SOURCE_DIR) + "/assets";
#else
        return std::string("assets");
#endif
    }();
    return root;
}

std::map<std::string, std::function<void(GameObject&)>>& PrefabRegistry() {
    static std::map<std::string, std::function<void(GameObject&)>> reg;
    return reg;
}

// Asset names come from the game's own code; refuse anything that would step
// outside the assets folder all the same.
bool SafeRelative(std::string_view rel) {
    if (rel.empty() || rel.front() == '/') return false;
    std::filesystem::path p{std::string(rel)};
    // Compares whole path parts: "a..b" passes, while "a/../b" is refused even though it stays
    // inside.
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

}  // namespace

void Resources::SetRoot(const std::string& folder) { RootStorage() = folder; }
const std::string& Resources::Root() { return RootStorage(); }

std::string Resources::Path(std::string_view relative) { return Root() + "/" + std::string(relative); }

std::optional<std::string> Resources::ReadFile(std::string_view relative) {
    if (!SafeRelative(relative)) {
        Log::Error("Resources: refusing the asset name '{}'", relative);
        return std::nullopt;
    }
    std::ifstream in(Path(relative), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buf;
    // An empty file sets buf's failbit here, yet str() still returns empty text, so only a failed
    // open gives nullopt.
    buf << in.rdbuf();
    return buf.str();
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
    // The bare name goes first, so "Texts.csv" matches as given; a folder called "Texts" is
    // skipped and Texts.csv still found.
    for (const char* ext : {"", ".csv", ".txt", ".json"}) {
        std::string rel = std::string(name) + ext;
        std::error_code ec;
        if (!SafeRelative(rel) || !std::filesystem::is_regular_file(Path(rel), ec)) continue;
        if (auto text = ReadFile(rel)) return text;
    }
    return std::nullopt;
}

void Prefabs::Register(const std::string& name, std::function<void(GameObject&)> build) {
    // Registering a name again replaces its builder; Prefabs already found keep their own copy.
    PrefabRegistry()[name] = std::move(build);
}

Prefab Prefabs::Find(const std::string& name) {
    auto it = PrefabRegistry().find(name);
    if (it == PrefabRegistry().end()) {
        Log::Error("Prefabs: no template named '{}'", name);
        return {};
    }
    return Prefab{name, it->second};
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    if (!prefab) {
        Log::Error("Instantiate: empty template");
        return nullptr;
    }
    // Declared before Create so that it outlives the builder call.
    BuildBatch batch;
    GameObject* root = GameObject::Create(prefab.name + "(Clone)", parent ? &parent->gameObject() : nullptr);
    prefab.build(*root);
    return root;
}

GameObject* Instantiate(const Prefab& prefab, Vec3 position, Transform* parent) {
    // The batch spans the placing too, so Awake sees the object where it stands.
    BuildBatch batch;
    GameObject* root = Instantiate(prefab, parent);
    if (root) root->transform().SetPosition(position);
    return root;
}

}  // namespace rl
