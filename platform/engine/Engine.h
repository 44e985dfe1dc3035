#pragma once
// The engine core: owns the scenes and the frame.
//
// One Engine exists at a time (the host's, or a test's); the static helpers
// (Time, Settings, SceneManager, MainThread, Destroy, ...) reach the current
// one. Step() runs one frame in this order:
//   1. input stage hooks          6. timed calls, then routines waiting for
//   2. main-thread queue, bridge     seconds, a frame, a condition or an op
//   3. Start                      7. LateUpdate
//   4. physics stage hooks        8. render stage hooks, then overlays
//   5. Update                     9. routines waiting for the end of frame
//                                10. deferred destruction, scene activation
// While the application is paused, steps 3 to 7 run only for routines that
// wait on real time; game time stands still.
//
// The lifecycle is re-entrant (see EngineLifecycle.cpp): every hook may
// destroy, add, create or deactivate anything, itself included.
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"

namespace rl {

enum class Stage { Input, Physics, Render, Overlay, EndOfFrame };

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();       // aborts with a message when none exists
    static Engine* CurrentOrNull();

    // Runs one frame of dt game seconds.
    void Step(float dt);
    void RunFrames(int frames, float dt);
    bool InFrame() const { return inFrame_; }

    // Stage hooks: the platform's servers (input, physics, renderer) plug in
    // here. Returns an id for RemoveStageHook.
    int AddStageHook(Stage stage, std::function<void()> fn);
    void RemoveStageHook(int id);

    SettingsStore& settings() { return settings_; }
    MainThreadQueue& mainQueue() { return mainQueue_; }

    // ---- clock ----
    double time() const { return time_; }
    float deltaTime() const { return delta_; }
    double unscaledTime() const { return unscaledTime_; }
    // Seconds since the engine started: the steady clock, or, once the host
    // asks for it (headless runs), the sum of the steps it was given, so a
    // run replays exactly. Either way it moves while the game is paused.
    // With time from the steps, a background load's preparation also counts
    // as taking kStepPreparationFrames frames: it is waited for at the end of
    // the last of them, and reported unfinished before, however soon it was
    // done. How long it takes on the machine would otherwise decide in which
    // frame the scene comes.
    double realtime() const;
    void SetRealtimeFromSteps(bool fromSteps);
    static constexpr int kStepPreparationFrames = 10;
    bool realtimeFromSteps() const { return stepClock_.has_value(); }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s; }
    uint64_t frameCount() const { return frame_; }

    // ---- objects ----
    GameObject* CreateObject(std::string name, GameObject* parent, Scene* scene = nullptr);
    void Destroy(Object* target, float delay = 0);
    void DestroyImmediate(Object* target);
    void MarkSurvivesLoads(GameObject* object);
    // Every loaded scene, the persistent one first.
    std::vector<Scene*> LoadedScenes() const;
    Scene* ActiveScene() const { return active_; }
    // Visits every object of the loaded scenes in hierarchy order.
    void ForEachObject(const std::function<void(GameObject&)>& fn) const;

    // Awake/OnEnable of components created inside a batch wait until the
    // outermost batch ends, so builders can fill fields first.
    void BeginBatch() { ++batch_; }
    void EndBatch();

    // ---- scenes ----
    void RegisterScene(const std::string& name, SceneRecipe recipe);
    bool HasScene(const std::string& name) const { return recipes_.count(name) != 0; }
    // Every registered scene, by name.
    std::vector<std::string> SceneNames() const;
    // The name is copied first: it may belong to an object the load destroys.
    void LoadScene(std::string name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string name);
    void PrepareSceneAhead(std::string name);

    // ---- timed calls ----
    void Invoke(Component* c, std::string_view method, float delay, float interval = -1);
    void CancelInvoke(Component* c, std::string_view method);  // empty: all
    bool IsInvoking(const Component* c, std::string_view method) const;
    size_t PendingTimedCalls() const;  // of components that still exist

    // ---- routines ----
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineHandle h);
    void StopRoutinesOf(const Component* owner);
    bool RoutineRunning(RoutineHandle h) const;
    size_t RunningRoutines() const;

    // Called when a method name is unknown; logs once per class and name.
    void ReportUnknownMethod(const Component& c, std::string_view method);

    // Application events from the host, delivered in the input stage. While
    // the application is paused no game time passes and no Start, Update,
    // LateUpdate, timed call, physics step or game-time routine runs; input,
    // the main-thread queue, real-time waits and rendering go on.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    bool applicationPaused() const { return paused_; }

    // Live scene objects and components (tests, the monkey).
    size_t LiveComponents() const { return registry_.size() - registryHoles_; }

private:
    // The lifecycle is driven from GameObject and Component; nothing else
    // calls these.
    friend class GameObject;
    friend class Component;
    friend class Transform;
    void OnComponentAttached(Component* c);
    void OnHierarchyActivated(GameObject& g);     // g became active in hierarchy
    void OnHierarchyDeactivated(GameObject& g);   // g became inactive
    void OnComponentEnabledChanged(Component* c);
    void OnHooksChanged() { hookListsDirty_ = true; }
    void Forget(Component* c);  // drops a component from the registry
    void RemoveRoot(GameObject* o);
    void AddRoot(GameObject* o, Scene* scene);
    void DestroyNow(Object* target);

    // Game time adds up float steps; a due time within this much counts as
    // reached, so that 0.1 s steps reach 0.3 s waits on the third step.
    static constexpr double kTimeSlack = 1e-5;

    struct TimedCall {
        Ref<Component> target;
        std::string method;
        double due;
        float interval;  // < 0: once
        uint64_t order;
    };
    struct RoutineSlot {
        uint64_t id;
        Ref<Component> owner;
        Routine::Handle handle;
        bool running = false;
        bool stopRequested = false;
        RoutineWait::Kind waiting = RoutineWait::Kind::None;  // as of its last step
    };
    struct PendingDestroy {
        std::weak_ptr<const Object*> token;
        Object* target;
        double due;
    };
    struct AsyncLoad {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        std::shared_future<void> preparation;  // the recipe's prepare, off the main thread
        int framesSeen = 0;
    };

    void ForEachActiveComponent(const std::function<void(Component&)>& fn);
    void AwakeAndEnable(Component* c);
    void CallEnable(Component* c);
    void CallDisable(Component* c);
    // Runs what is left of a component's end: routines stop, OnDisable if it
    // was enabled, OnDestroy if it woke. Each step runs at most once.
    void TearDown(Component* c);
    void RunStarts();
    void RunUpdates(bool late);
    void RunTimedCalls();
    void ResumeRoutines(bool endOfFrame);
    void ResumeSlot(size_t index);
    void EraseRoutine(size_t index);
    void RunDestroys();
    void RunSceneLoads();
    void DoLoadScene(std::string name, bool prepare);
    void CancelBackgroundLoads();
    void AbandonPreparationAhead();
    std::vector<Ref<Component>>& pendingStartList();
    void CompactRegistry();
    void RunHooks(Stage s);
    void DestroyObjectTree(GameObject* o);
    void DestroyComponentNow(Component* c);

    static Engine* current_;

    SettingsStore settings_;
    MainThreadQueue mainQueue_;

    std::unique_ptr<Scene> persistent_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;

    std::vector<Component*> registry_;  // creation order; null where destroyed
    size_t registryHoles_ = 0;
    // Registry positions of the components whose Update / LateUpdate do
    // something, rebuilt when components come, go or turn out not to need one.
    std::vector<size_t> updateList_, lateList_;
    bool hookListsDirty_ = true;
    std::vector<Ref<Component>> pendingAwake_;
    std::vector<Ref<Component>> pendingStart_;
    int batch_ = 0;

    std::vector<TimedCall> timed_;
    uint64_t timedOrder_ = 0;
    size_t timedPurgeAt_ = 64;
    std::vector<RoutineSlot> routines_;
    uint64_t nextRoutineId_ = 1;
    std::vector<PendingDestroy> destroys_;

    std::map<std::string, SceneRecipe> recipes_;
    std::string pendingLoad_;
    // A scene's preparation started ahead of its load (PrepareAhead).
    std::string aheadName_;
    std::shared_future<void> aheadPreparation_;
    std::vector<AsyncLoad> asyncLoads_;
    // Cancelled loads whose preparation still runs on its worker: kept until
    // it ends, since dropping the last future of std::async would block.
    std::vector<std::shared_future<void>> abandonedPreparations_;

    std::vector<std::pair<Stage, std::pair<int, std::function<void()>>>> hooks_;
    int nextHookId_ = 1;
    std::set<std::string> unknownMethodsLogged_;
    std::vector<std::pair<bool, bool>> appEvents_;  // (isPause, value)

    double time_ = 0, unscaledTime_ = 0;
    float delta_ = 0, timeScale_ = 1;
    uint64_t frame_ = 0;
    bool inFrame_ = false;
    bool paused_ = false;
    std::chrono::steady_clock::time_point start_;
    std::optional<double> stepClock_;  // set: real time is the sum of the steps
};

// RAII form of BeginBatch/EndBatch.
class BuildBatch {
public:
    BuildBatch() { Engine::Current().BeginBatch(); }
    ~BuildBatch() { Engine::Current().EndBatch(); }
    BuildBatch(const BuildBatch&) = delete;
    BuildBatch& operator=(const BuildBatch&) = delete;
};

// Destroys at the end of the frame (or after delay game seconds).
void Destroy(Object* target, float delay = 0);
inline void Destroy(GameObject& target, float delay = 0) { Destroy(&target, delay); }
void DestroyImmediate(Object* target);

// The first component of type T in the loaded scenes, inactive objects included
// unless told otherwise.
template <class T>
T* FindFirstObjectOfType(bool includeInactive = true) {
    T* found = nullptr;
    Engine::Current().ForEachObject([&](GameObject& g) {
        if (found || (!includeInactive && !g.activeInHierarchy())) return;
        if (auto* t = g.GetComponent<T>()) found = t;
    });
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    Engine::Current().ForEachObject([&](GameObject& g) {
        if (!includeInactive && !g.activeInHierarchy()) return;
        for (auto* t : g.GetComponents<T>()) out.push_back(t);
    });
    return out;
}

}  // namespace rl
