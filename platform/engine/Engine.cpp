#include "platform/engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

// The engine's work is split by concern:
//   Engine.cpp           the current engine, the clock, stage hooks, app events
//   EngineFrame.cpp      the frame: Start, Update, LateUpdate, the registry
//   EngineLifecycle.cpp  objects and components coming, going, (de)activating
//   EngineTimed.cpp      timed calls by method name
//   EngineRoutines.cpp   frame routines
//   EngineScenes.cpp     scenes and loading them

namespace rl {

namespace {
std::atomic<Engine*> g_current{nullptr};
}

Engine* Engine::current_ = nullptr;

Engine::Engine() : persistent_(std::make_unique<Scene>("DontDestroyOnLoad")), start_(std::chrono::steady_clock::now()) {
    Engine* expected = nullptr;
    if (!g_current.compare_exchange_strong(expected, this)) {
        std::fprintf(stderr, "rosalume: a second engine was created while one runs\n");
        std::abort();
    }
    current_ = this;
}

Engine::~Engine() {
    // Every component gets its OnDisable/OnDestroy, so listeners leave the
    // static events they joined before their memory goes away.
    pendingLoad_.clear();
    CancelBackgroundLoads();
    for (auto& s : scenes_)
        while (!s->roots_.empty()) DestroyNow(s->roots_.back().get());
    while (!persistent_->roots_.empty()) DestroyNow(persistent_->roots_.back().get());
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    for (auto& f : abandonedPreparations_) f.wait();
    abandonedPreparations_.clear();
    current_ = nullptr;
    g_current.store(nullptr);
}

Engine& Engine::Current() {
    Engine* e = g_current.load();
    if (!e) {
        std::fprintf(stderr, "rosalume: the engine is used before it was created\n");
        std::abort();
    }
    return *e;
}

Engine* Engine::CurrentOrNull() { return g_current.load(); }

double Engine::realtime() const {
    if (stepClock_) return *stepClock_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// Before the first step the step clock starts at zero, so that every run
// reads the same times; later switches go on from the time reached, so real
// time never jumps back.
void Engine::SetRealtimeFromSteps(bool fromSteps) {
    if (fromSteps == stepClock_.has_value()) return;
    if (fromSteps) stepClock_ = frame_ == 0 ? 0.0 : realtime();
    else {
        start_ = std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(*stepClock_));
        stepClock_.reset();
    }
}

// ---------------------------------------------------------------- stage hooks

int Engine::AddStageHook(Stage stage, std::function<void()> fn) {
    int id = nextHookId_++;
    hooks_.push_back({stage, {id, std::move(fn)}});
    return id;
}

void Engine::RemoveStageHook(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](auto& h) { return h.second.first == id; }), hooks_.end());
}

void Engine::RunHooks(Stage s) {
    std::vector<std::function<void()>> now;
    for (auto& h : hooks_)
        if (h.first == s) now.push_back(h.second.second);
    for (auto& fn : now) fn();
}

// ---------------------------------------------------------------- application events

void Engine::SendApplicationPause(bool paused) {
    if (paused == paused_) return;
    // Hooks see the new state: a component told about the pause may ask
    // whether the game is paused.
    paused_ = paused;
    ForEachActiveComponent([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::SendApplicationFocus(bool focused) {
    ForEachActiveComponent([focused](Component& c) { c.OnApplicationFocus(focused); });
}

// Components of active objects, gathered first so that a hook may change
// the hierarchy or destroy what it likes.
void Engine::ForEachActiveComponent(const std::function<void(Component&)>& fn) {
    std::vector<Ref<Component>> targets;
    ForEachObject([&](GameObject& g) {
        if (g.activeInHierarchy())
            for (auto& c : g.components()) targets.emplace_back(c.get());
    });
    for (auto& t : targets)
        if (auto* c = t.Get(); c && c->IsAlive() && c->owner_->activeInHierarchy_) fn(*c);
}

// ---------------------------------------------------------------- free helpers

void Destroy(Object* target, float delay) { Engine::Current().Destroy(target, delay); }
void DestroyImmediate(Object* target) { Engine::Current().DestroyImmediate(target); }

void DontDestroyOnLoad(GameObject* object) { Engine::Current().MarkSurvivesLoads(object); }

// ---------------------------------------------------------------- clock

float Time::time() { return static_cast<float>(Engine::Current().time()); }
double Time::timeAsDouble() { return Engine::Current().time(); }
float Time::deltaTime() { return Engine::Current().deltaTime(); }
float Time::unscaledTime() { return static_cast<float>(Engine::Current().unscaledTime()); }
float Time::realtimeSinceStartup() { return static_cast<float>(Engine::Current().realtime()); }
float Time::timeScale() { return Engine::Current().timeScale(); }
void Time::SetTimeScale(float s) { Engine::Current().SetTimeScale(s); }
uint64_t Time::frameCount() { return Engine::Current().frameCount(); }

namespace detail {
double NowGameSeconds() { auto* e = Engine::CurrentOrNull(); return e ? e->time() : 0; }
double NowRealSeconds() { auto* e = Engine::CurrentOrNull(); return e ? e->realtime() : 0; }
uint64_t NowFrame() { auto* e = Engine::CurrentOrNull(); return e ? e->frameCount() : 0; }
bool RoutineRunning(RoutineHandle h) { auto* e = Engine::CurrentOrNull(); return e && e->RoutineRunning(h); }
}  // namespace detail

}  // namespace rl
