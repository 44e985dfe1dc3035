// Scenes: registered builders, immediate and background loads.
#include <algorithm>
#include <future>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace rl {

// Registering a name again replaces its recipe. A background load already under way keeps the
// preparation it started, but DoLoadScene looks the name up afresh and so builds with the
// replacement.
void Engine::RegisterScene(const std::string& name, SceneRecipe recipe) { recipes_[name] = std::move(recipe); }

std::vector<std::string> Engine::SceneNames() const {
    std::vector<std::string> names;
    for (auto& [name, recipe] : recipes_) names.push_back(name);
    return names;
}

void Engine::LoadScene(std::string name) {
    if (!HasScene(name)) {
        Log::Error("SceneManager: no scene named '{}'", name);
        return;
    }
    // A later load wins over a background load still waiting to activate.
    CancelBackgroundLoads();
    // DoLoadScene destroys every object on the spot, so while inFrame_ is set the name only waits
    // for RunSceneLoads. A second call before then overwrites it, and the last one asked for is
    // loaded.
    if (inFrame_) pendingLoad_ = name;
    else DoLoadScene(name, true);
}

void Engine::CancelBackgroundLoads() {
    for (auto& load : asyncLoads_) {
        load.op->cancelled = true;
        load.op->isDone = true;  // whoever waits on it goes on and finds it cancelled
        // Dropping the last hold on a std::async future blocks until its task ends. An unfinished
        // preparation is therefore kept aside, while a finished one can go with the clear below.
        if (load.preparation.valid() &&
            load.preparation.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            abandonedPreparations_.push_back(load.preparation);
        Log::Info("SceneManager: the background load of '{}' was cancelled by a later load", load.name);
    }
    asyncLoads_.clear();
}

// Returns a handle shared with the engine, or null for an unknown name. The scene changes only in
// a later RunSceneLoads, once the preparation has ended and allowSceneActivation is set on the
// handle.
std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string name) {
    if (!HasScene(name)) {
        Log::Error("SceneManager: no scene named '{}'", name);
        return nullptr;
    }
    CancelBackgroundLoads();
    AsyncLoad load;
    load.name = name;
    load.op = std::make_shared<AsyncOperation>();
    auto& recipe = recipes_[name];
    // Without a prepare step the future stays invalid, which RunSceneLoads takes as already
    // prepared.
    if (recipe.prepare) load.preparation = std::async(std::launch::async, recipe.prepare).share();
    asyncLoads_.push_back(std::move(load));
    return asyncLoads_.back().op;
}

// Holds one early preparation at a time, for DoLoadScene to pick up if the next scene it loads by
// that route has this name. Asking again, even for the same name, abandons the former one and
// starts over.
void Engine::PrepareSceneAhead(std::string name) {
    if (!HasScene(name)) {
        Log::Error("SceneManager: no scene named '{}'", name);
        return;
    }
    AbandonPreparationAhead();
    auto& recipe = recipes_[name];
    if (!recipe.prepare) return;
    aheadName_ = name;
    aheadPreparation_ = std::async(std::launch::async, recipe.prepare).share();
}

void Engine::AbandonPreparationAhead() {
    if (aheadPreparation_.valid()) abandonedPreparations_.push_back(std::move(aheadPreparation_));
    aheadPreparation_ = {};
    aheadName_.clear();
}

// A background load passes prepare as false, because its own preparation has already run and must
// not run twice.
void Engine::DoLoadScene(std::string name, bool prepare) {
    // A copy, so that the functions stay alive while they run even if one of them registers this
    // name again.
    SceneRecipe recipe = recipes_[name];
    // (A preparation made ahead for another scene, or not wanted, is left to
    // finish on its worker: dropping the last hold on it would wait here.)
    std::shared_future<void> ahead;
    // Once moved from, aheadPreparation_ is invalid, so the call below only clears the name and
    // does not abandon the future about to be used.
    if (prepare && aheadName_ == name) ahead = std::move(aheadPreparation_);
    AbandonPreparationAhead();
    // The last root is looked up anew each round, so the loop relies on DestroyNow taking it out
    // of roots_. The objects go before the Scene that lists them.
    for (auto& s : scenes_)
        while (!s->roots_.empty()) DestroyNow(s->roots_.back().get());
    scenes_.clear();
    scenes_.push_back(std::make_unique<Scene>(name));
    active_ = scenes_.back().get();
    if (ahead.valid()) ahead.get();  // what it threw is thrown here, as from a preparation on this thread
    else if (prepare && recipe.prepare) recipe.prepare();
    BeginBatch();
    if (recipe.build) recipe.build(*active_);
    EndBatch();
    Log::Info("SceneManager: loaded '{}'", name);
}

void Engine::RunSceneLoads() {
    // Finished preparations are let go here, where releasing them cannot block the frame.
    abandonedPreparations_.erase(
        std::remove_if(abandonedPreparations_.begin(), abandonedPreparations_.end(),
                       [](auto& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }),
        abandonedPreparations_.end());
    if (!pendingLoad_.empty()) {
        // The name is taken out before loading, so a LoadScene made by the new scene's build is
        // kept for the next call and not wiped afterwards.
        std::string name = std::move(pendingLoad_);
        pendingLoad_.clear();
        DoLoadScene(name, true);
    }
    for (size_t i = 0; i < asyncLoads_.size(); ++i) {
        AsyncLoad& load = asyncLoads_[i];
        // The count also feeds the progress shown while preparing: 3 frames give 0.3, and from the
        // 9th on it stays at 0.85.
        ++load.framesSeen;
        bool prepared = !load.preparation.valid();
        if (prepared) {
        } else if (realtimeFromSteps()) {
            // Here readiness follows the frame count and not the worker's speed, so activation
            // falls on the same step in each run. The wait makes up for a worker that is still
            // busy.
            prepared = load.framesSeen >= kStepPreparationFrames;
            if (prepared) load.preparation.wait();
        } else {
            prepared = load.preparation.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }
        // Progress creeps while preparing and stops at 0.9 until activation.
        load.op->progress = prepared ? 0.9f : std::min(0.85f, 0.1f * static_cast<float>(load.framesSeen));
        if (prepared && load.op->allowSceneActivation) {
            // Both are copied because the erase ends the life of what load refers to. The entry
            // leaves the list before the scene is built, so a load requested by the build does not
            // mark this one cancelled.
            auto op = load.op;
            std::string name = load.name;
            asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
            DoLoadScene(name, false);
            // Set after the build, so code that sees isDone without cancelled finds the new scene
            // in place.
            op->progress = 1;
            op->isDone = true;
            break;  // one activation per frame
        }
    }
}

void SceneManager::Register(const std::string& name, SceneRecipe recipe) { Engine::Current().RegisterScene(name, std::move(recipe)); }
void SceneManager::Register(const std::string& name, std::function<void(Scene&)> build) {
    Engine::Current().RegisterScene(name, SceneRecipe{std::move(build), {}});
}
bool SceneManager::Has(const std::string& name) { return Engine::Current().HasScene(name); }
void SceneManager::LoadScene(const std::string& name) { Engine::Current().LoadScene(std::string(name)); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) { return Engine::Current().LoadSceneAsync(name); }
void SceneManager::PrepareAhead(const std::string& name) { Engine::Current().PrepareSceneAhead(name); }
Scene* SceneManager::ActiveScene() { return Engine::Current().ActiveScene(); }
std::vector<Scene*> SceneManager::LoadedScenes() { return Engine::Current().LoadedScenes(); }

Scene::~Scene() = default;

// The first part of the path picks a root and the rest goes to Transform::Find: "Menu/Panel/Title"
// looks for "Panel/Title" under "Menu". If that fails, the next root of the same name is tried.
// Inactive objects are found too.
GameObject* Scene::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != first || r->IsDestroying()) continue;
        if (slash == std::string_view::npos) return r.get();
        if (auto* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace rl
