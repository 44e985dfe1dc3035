/*
 * Runs the game loop: each step advances the clocks, then calls components, timed calls and
 * routines in a fixed order, and leaves queued destruction and scene loading for the end. Scenes
 * own root objects, objects own their children and components, and the registry holds plain
 * pointers to attached components for the frame loop. Almost any hook may destroy, create or stop
 * things, so the loops work on snapshots, indexes and life tokens instead of trusting pointers
 * across a call. Registry slots of destroyed components become null and are squeezed out only at
 * the end of a step, which keeps indexes valid while a frame runs.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace rl {

namespace {
std::atomic<Engine*> g_current{nullptr};
// Game time adds up float steps; a due time within this much counts as reached,
// so that 0.1 s steps reach 0.3 s waits on the third step, not the fourth.
constexpr double kTimeSlack = 1e-5;
}

Engine* Engine::current_ = nullptr;

Engine::Engine() : persistent_(std::make_unique<Scene>("DontDestroyOnLoad")), start_(std::chrono::steady_clock::now()) {
    Engine* expected = nullptr;
    // The exchange succeeds only while no engine is registered, so a second one aborts here
    // instead of taking over the first one's callers.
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
    // Takes the last root again and again instead of iterating, since OnDestroy hooks may add or
    // remove roots while this runs.
    for (auto& s : scenes_)
        while (!s->roots_.empty()) DestroyNow(s->roots_.back().get());
    while (!persistent_->roots_.empty()) DestroyNow(persistent_->roots_.back().get());
    // Destroying a handle frees the coroutine frame and the locals in it; dropping the handle
    // alone would leak them.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    // Releasing the last future of a std::async task waits for it, so this blocks until a
    // preparation still running has finished.
    asyncLoads_.clear();
    current_ = nullptr;
    // Cleared only after the teardown above, because the OnDisable and OnDestroy hooks may still
    // call Engine::Current().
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
    // Reads the steady clock directly, so it moves on within a frame and ignores the time scale,
    // unlike time_ and unscaledTime_, which change only in Step.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// ---------------------------------------------------------------- the frame

void Engine::Step(float dt) {
    // While this is set, LoadScene only notes the name, so objects whose hooks are on the call
    // stack are not destroyed under them.
    inFrame_ = true;
    ++frame_;
    // Only game time is scaled: a dt of 0.02 at time scale 0.5 adds 0.01 to time_ and 0.02 to
    // unscaledTime_.
    delta_ = dt * timeScale_;
    time_ += delta_;
    unscaledTime_ += dt;

    RunHooks(Stage::Input);
    mainQueue_.Drain();
    // Comes before the updates because RunUpdates skips components that have not started; one
    // enabled before this point can get Start and its first Update in the same frame.
    RunStarts();
    RunHooks(Stage::Physics);
    RunUpdates(false);
    // Timed calls and routines run between Update and LateUpdate, so LateUpdate sees what they
    // changed in this frame.
    RunTimedCalls();
    ResumeRoutines(false);
    RunUpdates(true);
    RunHooks(Stage::Render);
    RunHooks(Stage::Overlay);
    // This second pass resumes only routines waiting for the end of the frame, after the render
    // and overlay hooks.
    ResumeRoutines(true);
    RunHooks(Stage::EndOfFrame);
    // Destroys come before scene loads, so objects queued in this frame are gone before a new
    // scene is built. Compaction comes last, when no update loop holds registry indexes.
    RunDestroys();
    RunSceneLoads();
    CompactRegistry();
    inFrame_ = false;
}

void Engine::RunFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
}

int Engine::AddStageHook(Stage stage, std::function<void()> fn) {
    int id = nextHookId_++;
    hooks_.push_back({stage, {id, std::move(fn)}});
    return id;
}

void Engine::RemoveStageHook(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](auto& h) { return h.second.first == id; }), hooks_.end());
}

void Engine::RunHooks(Stage s) {
    // Works on copies, so a hook may add or remove hooks. One removed during the pass still runs
    // in it, and one added waits for the stage's next pass.
    std::vector<std::function<void()>> now;
    for (auto& h : hooks_)
        if (h.first == s) now.push_back(h.second.second);
    for (auto& fn : now) fn();
}

void Engine::SendApplicationPause(bool paused) {
    // The enabled flag is not checked, so disabled components on active objects are told too.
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
    // A Ref yields null once its component is freed, so targets destroyed by an earlier callback
    // are skipped.
    for (auto& t : targets)
        if (auto* c = t.Get()) fn(*c);
}

// ---------------------------------------------------------------- objects

GameObject* Engine::CreateObject(std::string name, GameObject* parent, Scene* scene) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* g = owned.get();
    // A parent decides the scene, and the scene argument is then ignored. Without a parent the
    // object becomes a root of the given scene or, failing that, of the active one.
    if (parent) {
        g->parent_ = parent;
        g->scene_ = parent->scene_;
        parent->children_.push_back(std::move(owned));
        g->RefreshHierarchy(parent->activeInHierarchy_);
    } else {
        if (!scene) {
            // Objects may be created before any scene is loaded; the first such root makes an
            // "Untitled" scene to live in.
            if (!active_) {
                scenes_.push_back(std::make_unique<Scene>("Untitled"));
                active_ = scenes_.back().get();
            }
            scene = active_;
        }
        g->scene_ = scene;
        scene->roots_.push_back(std::move(owned));
        g->RefreshHierarchy(true);
    }
    return g;
}

void Engine::OnComponentAttached(Component* c) {
    // The index is the slot about to be filled: with 5 entries the component gets index 5. It must
    // match the slot, as teardown clears the slot through it.
    c->registryIndex_ = registry_.size();
    registry_.push_back(c);
    hookListsDirty_ = true;
    c->objectActive_ = c->owner_->activeInHierarchy_;
    if (!c->owner_->activeInHierarchy_) return;  // Awake waits for activation
    // Inside a batch Awake is put off, so a component can find siblings and children that are
    // built after it.
    if (batch_ > 0) pendingAwake_.emplace_back(c);
    else AwakeAndEnable(c);
}

void Engine::EndBatch() {
    // Batches nest, and only the outermost end wakes components.
    if (--batch_ > 0) return;
    // Components created inside the batch wake in creation order; a component
    // whose object went inactive meanwhile waits for its activation.
    for (size_t i = 0; i < pendingAwake_.size(); ++i) {
        // A component can be queued twice, once when attached and again when its object is
        // reactivated inside the batch. The awoken_ and enabledCalled_ flags keep its hooks from
        // running twice.
        Component* c = pendingAwake_[i].Get();
        if (c && c->owner_->activeInHierarchy_) AwakeAndEnable(c);
    }
    pendingAwake_.clear();
}

void Engine::AwakeAndEnable(Component* c) {
    // Awake may destroy its own component, so the token is checked before c is touched again.
    std::weak_ptr<const Object*> alive = c->LifeToken();
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        if (alive.expired()) return;
    }
    // Checked after Awake, which may have disabled the component or deactivated its object; a
    // later activation or SetEnabled then comes back for OnEnable.
    if (c->enabled_ && c->owner_->activeInHierarchy_ && !c->enabledCalled_) CallEnable(c);
}

void Engine::CallEnable(Component* c) {
    // Set before the hook runs, so a SetEnabled(false) inside OnEnable finds the flag and gets its
    // matching OnDisable.
    c->enabledCalled_ = true;
    std::weak_ptr<const Object*> alive = c->LifeToken();
    c->OnEnable();
    // Start runs once in a component's life, so one that has started is not queued when it is
    // enabled again.
    if (!alive.expired() && !c->started_) pendingStartList().emplace_back(c);
}

void Engine::CallDisable(Component* c) {
    // Cleared first so that a nested call cannot run OnDisable twice. Nothing touches c after the
    // hook, which may have destroyed it.
    c->enabledCalled_ = false;
    c->OnDisable();
}

void Engine::OnHierarchyActivated(GameObject& g) {
    // All mirrors are set before any hook runs, so a hook that deactivates the object again has
    // the last word on them.
    for (auto& c : g.components_) c->objectActive_ = true;
    // Goes by index because Awake may add components and reallocate the vector.
    for (size_t i = 0; i < g.components_.size(); ++i) {
        Component* c = g.components_[i].get();
        if (batch_ > 0) {
            pendingAwake_.emplace_back(c);
            continue;
        }
        std::weak_ptr<const Object*> alive = g.LifeToken();
        AwakeAndEnable(c);
        // Stops when a hook freed the object or switched it off, since the remaining components
        // must not wake on an inactive object.
        if (alive.expired() || !g.activeInHierarchy_) return;
    }
}

void Engine::OnHierarchyDeactivated(GameObject& g) {
    for (auto& c : g.components_) c->objectActive_ = false;
    for (size_t i = 0; i < g.components_.size(); ++i) {
        Component* c = g.components_[i].get();
        StopRoutinesOf(c);  // routines end with their object's activity
        if (c->enabledCalled_) CallDisable(c);
    }
}

void Engine::OnComponentEnabledChanged(Component* c) {
    // A component that has not woken gets its OnEnable from AwakeAndEnable later. Disabling a
    // component does not stop its routines; deactivating its object does.
    if (!c->awoken_ || !c->owner_->activeInHierarchy_) return;
    if (c->enabled_ && !c->enabledCalled_) CallEnable(c);
    else if (!c->enabled_ && c->enabledCalled_) CallDisable(c);
}

void Engine::Destroy(Object* target, float delay) {
    if (!target || target->destroying_) return;
    // Marked at once when there is no delay, so a repeated Destroy is ignored and Scene::Find
    // skips the object, though it lives until RunDestroys. A delayed target stays unmarked and may
    // be queued more than once.
    if (delay <= 0) target->destroying_ = true;
    // The due time is in game time: a delay of 2 asked at 10 falls due at 12, and a time scale of
    // 0 holds it back. Negative delays count as 0.
    destroys_.push_back({target->LifeToken(), target, time_ + std::max(0.f, delay)});
}

void Engine::DestroyImmediate(Object* target) { DestroyNow(target); }

void Engine::DestroyNow(Object* target) {
    if (!target) return;
    if (auto* g = dynamic_cast<GameObject*>(target)) DestroyObjectTree(g);
    else if (auto* c = dynamic_cast<Component*>(target)) DestroyComponentNow(c);
}

void Engine::DestroyComponentNow(Component* c) {
    if (c->registryIndex_ == SIZE_MAX) return;  // already on its way out
    GameObject* owner = c->owner_;
    c->destroying_ = true;
    StopRoutinesOf(c);
    if (c->enabledCalled_) CallDisable(c);
    // OnDestroy goes only to components that got Awake, so one on an object that was never active
    // leaves without either hook.
    if (c->awoken_) c->OnDestroy();
    if (c->registryIndex_ < registry_.size() && registry_[c->registryIndex_] == c) {
        // The slot is emptied, not erased, so other components keep their indexes and a running
        // update loop stays valid.
        registry_[c->registryIndex_] = nullptr;
        ++registryHoles_;
    }
    // Tells ~Component that the registry entry is already dealt with.
    c->registryIndex_ = SIZE_MAX;
    auto& list = owner->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& u) { return u.get() == c; });
    if (it != list.end()) list.erase(it);  // frees the component
}

void Engine::DestroyObjectTree(GameObject* root) {
    // Gather the subtree first: hooks below may change the hierarchy.
    std::vector<Ref<GameObject>> all;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        all.emplace_back(g);
        // Pushed in reverse so that siblings pop in their own order: a root A with children B and
        // C gives A, B, C, parents before children.
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
    }
    if (root->destroying_ && root->components_.empty() && root->children_.empty() && !root->scene_) return;
    // The whole subtree is marked before the first hook runs, so a hook that calls Destroy on any
    // part of it changes nothing.
    for (auto& r : all)
        if (auto* g = r.Get()) g->destroying_ = true;
    for (auto& r : all) {
        GameObject* g = r.Get();
        if (!g) continue;
        // Components stay in their object here, unlike in DestroyComponentNow, and are freed
        // together with it at the end.
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->registryIndex_ == SIZE_MAX) continue;
            c->destroying_ = true;
            StopRoutinesOf(c);
            std::weak_ptr<const Object*> alive = g->LifeToken();
            if (c->enabledCalled_) CallDisable(c);
            if (c->awoken_) c->OnDestroy();
            // A hook may have freed the object along with its components, so neither g nor c may
            // be read after that.
            if (alive.expired()) break;
            if (c->registryIndex_ < registry_.size() && registry_[c->registryIndex_] == c) {
                registry_[c->registryIndex_] = nullptr;
                ++registryHoles_;
            }
            c->registryIndex_ = SIZE_MAX;
        }
    }
    GameObject* g = Ref<GameObject>(root).Get() ? root : nullptr;
    if (!g || !all.front().Get()) return;
    // Unlink and free the tree.
    std::vector<std::unique_ptr<GameObject>>* list = nullptr;
    if (g->parent_) list = &g->parent_->children_;
    else if (g->scene_) list = &g->scene_->roots_;
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [g](auto& u) { return u.get() == g; });
    if (it != list->end()) {
        // Moved out and unlinked before it is freed, so the owner's list holds no dying entry
        // while destructors run.
        auto owned = std::move(*it);
        list->erase(it);
        owned.reset();
    }
}

void Engine::RemoveRoot(GameObject* o) {
    if (!o->scene_) return;
    auto& roots = o->scene_->roots_;
    roots.erase(std::remove_if(roots.begin(), roots.end(), [o](auto& u) {
        // release() gives up ownership without freeing the object. The caller must hand the
        // pointer to a new owner, as MarkSurvivesLoads does with AddRoot.
        if (u.get() == o) { u.release(); return true; }
        return false;
    }), roots.end());
}

void Engine::AddRoot(GameObject* o, Scene* scene) {
    // Takes ownership of the raw pointer, then gives the whole subtree the new scene. No lifecycle
    // hooks run for the move.
    scene->roots_.emplace_back(o);
    std::vector<GameObject*> stack{o};
    while (!stack.empty()) {
        auto* g = stack.back();
        stack.pop_back();
        g->scene_ = scene;
        for (auto& c : g->children_) stack.push_back(c.get());
    }
}

void Engine::MarkSurvivesLoads(GameObject* object) {
    if (!object) return;
    GameObject* root = object;
    while (root->parent_) root = root->parent_;
    if (root->scene_ == persistent_.get()) return;
    RemoveRoot(root);
    AddRoot(root, persistent_.get());
}

std::vector<Scene*> Engine::LoadedScenes() const {
    // The persistent scene comes first, so walks over all objects visit it before the loaded ones.
    std::vector<Scene*> out{persistent_.get()};
    for (auto& s : scenes_) out.push_back(s.get());
    return out;
}

void Engine::ForEachObject(const std::function<void(GameObject&)>& fn) const {
    std::vector<GameObject*> stack;
    for (Scene* s : LoadedScenes()) {
        for (auto it = s->roots_.rbegin(); it != s->roots_.rend(); ++it) stack.push_back(it->get());
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            // The children are read after this call, so fn must not destroy g or change the tree.
            // Callers that need to do so gather references first, as ForEachActiveComponent does.
            fn(*g);
            for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
        }
    }
}

// ---------------------------------------------------------------- per-frame steps

std::vector<Ref<Component>>& Engine::pendingStartList() { return pendingStart_; }

void Engine::RunStarts() {
    // The queue is moved out, so a component enabled by another's Start waits for the next frame.
    auto now = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& r : now) {
        Component* c = r.Get();
        // Skipping drops the entry for good. A component disabled before its Start is queued again
        // by its next CallEnable, since started_ is still false.
        if (!c || c->started_ || !c->enabled_ || !c->owner_->activeInHierarchy_ || c->destroying_) continue;
        c->started_ = true;
        c->Start();
    }
}

void Engine::RunUpdates(bool late) {
    if (hookListsDirty_) {
        // The lists hold registry indexes, not pointers, so a component destroyed during the frame
        // shows up as a null slot instead of a dangling pointer.
        updateList_.clear();
        lateList_.clear();
        for (size_t i = 0; i < registry_.size(); ++i) {
            Component* c = registry_[i];
            if (!c) continue;
            if (!(c->unusedHooks_ & Component::kUnusedUpdate)) updateList_.push_back(i);
            if (!(c->unusedHooks_ & Component::kUnusedLateUpdate)) lateList_.push_back(i);
        }
        hookListsDirty_ = false;
    }
    const auto& list = late ? lateList_ : updateList_;
    const unsigned char unused = late ? Component::kUnusedLateUpdate : Component::kUnusedUpdate;
    const size_t n = list.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t i = list[k];
        Component* c = registry_[i];
        // objectActive_ spares a look at the owner for each component, and the checks run just
        // before each call because earlier hooks may have changed any of them.
        if (!c || !c->started_ || !c->enabled_ || !c->objectActive_) continue;
        if (late) c->LateUpdate();
        else c->Update();
        if (registry_[i] == c && (c->unusedHooks_ & unused)) hookListsDirty_ = true;
    }
}

void Engine::CompactRegistry() {
    // Waits for at least 64 holes that make up a quarter of the slots: 64 holes in 256 slots
    // compact, 64 in 300 do not.
    if (registryHoles_ < 64 || registryHoles_ * 4 < registry_.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < registry_.size(); ++r) {
        if (!registry_[r]) continue;
        // Live entries move down in order, so components keep their update order. The index lists
        // are stale afterwards and must be rebuilt.
        registry_[w] = registry_[r];
        registry_[w]->registryIndex_ = w;
        ++w;
    }
    registry_.resize(w);
    registryHoles_ = 0;
    hookListsDirty_ = true;
}

void Engine::RunDestroys() {
    if (destroys_.empty()) return;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& d : destroys_) (d.due <= time_ + kTimeSlack ? due : later).push_back(d);
    // Put back before anything is destroyed, because OnDestroy may queue more. Those entries wait
    // for the next frame even with no delay.
    destroys_ = std::move(later);
    for (auto& d : due)
        if (!d.token.expired()) DestroyNow(d.target);
}

// ---------------------------------------------------------------- timed calls

void Engine::Invoke(Component* c, std::string_view method, float delay, float interval) {
    // The name is checked when the call is asked for, so a misspelt one is reported here and not
    // after the delay.
    if (!c->Methods().Find(method)) {
        ReportUnknownMethod(*c, method);
        return;
    }
    timed_.push_back({Ref<Component>(c), std::string(method), time_ + std::max(0.f, delay), interval, ++timedOrder_});
}

void Engine::CancelInvoke(Component* c, std::string_view method) {
    timed_.erase(std::remove_if(timed_.begin(), timed_.end(), [&](const TimedCall& t) {
        return t.target.Get() == c && (method.empty() || t.method == method);
    }), timed_.end());
}

bool Engine::IsInvoking(const Component* c, std::string_view method) const {
    for (auto& t : timed_)
        if (t.target.Get() == c && (method.empty() || t.method == method)) return true;
    return false;
}

void Engine::RunTimedCalls() {
    if (timed_.empty()) return;
    // Due calls in the order they fall due (then in the order they were asked).
    std::vector<std::pair<double, uint64_t>> due;
    timed_.erase(std::remove_if(timed_.begin(), timed_.end(), [](const TimedCall& t) { return !t.target; }), timed_.end());
    for (auto& t : timed_)
        if (t.due <= time_ + kTimeSlack) due.push_back({t.due, t.order});
    std::sort(due.begin(), due.end());
    for (auto& [when, order] : due) {
        auto it = std::find_if(timed_.begin(), timed_.end(), [order = order](const TimedCall& t) { return t.order == order; });
        if (it == timed_.end()) continue;  // cancelled by an earlier call
        Ref<Component> target = it->target;
        std::string method = it->method;
        // Rescheduled or removed before the call, so the method can cancel itself or invoke itself
        // again. It fires at most once a frame: with interval 0.1 and steps of 0.25, a call due at
        // 0.1 runs at 0.25, then is due at 0.2 and runs at 0.5. The minimum keeps an interval of 0
        // moving forward.
        if (it->interval >= 0) it->due += std::max(it->interval, 1e-4f);
        else timed_.erase(it);
        if (Component* c = target.Get()) c->CallMethod(method);
    }
}

void Engine::ReportUnknownMethod(const Component& c, std::string_view method) {
    std::string key = c.TypeName() + "." + std::string(method);
    // insert reports whether the key is new, so a repeating call with a bad name logs one error
    // per type and method.
    if (unknownMethodsLogged_.insert(key).second)
        Log::Error("{}: no method named '{}' to call", c.TypeName(), method);
}

// ---------------------------------------------------------------- routines

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
    // Release hands the coroutine frame to the engine, which must destroy it on every path from
    // here, including the refusal below.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!owner->owner_->activeInHierarchy_) {
        Log::Warning("{}: a routine cannot start while {} is inactive", owner->TypeName(), owner->owner_->name());
        h.destroy();
        return {};
    }
    uint64_t id = nextRoutineId_++;
    routines_.push_back({id, Ref<Component>(owner), h});
    // Counted before the first step runs, because StopRoutinesOf returns early at 0 and that step
    // may call it.
    ++owner->routineCount_;
    // The first step runs right away, up to the first wait. A routine without waits is finished
    // and erased before the handle is returned.
    ResumeSlot(routines_.size() - 1);
    return RoutineHandle{id};
}

void Engine::ResumeSlot(size_t index) {
    uint64_t id = routines_[index].id;
    // Id and handle are copied, since the routine may start others and reallocate the vector while
    // it runs.
    Routine::Handle h = routines_[index].handle;
    // A coroutine may be destroyed only while suspended, so a stop during this step just sets
    // stopRequested, and the slot is erased after resume returns.
    routines_[index].running = true;
    h.resume();
    // The slot usually stays where it was; search only if the routine's own
    // step started or stopped others.
    auto it = index < routines_.size() && routines_[index].id == id
                  ? routines_.begin() + static_cast<long>(index)
                  : std::find_if(routines_.begin(), routines_.end(), [id](auto& r) { return r.id == id; });
    if (it == routines_.end()) return;
    it->running = false;
    if (h.done() || it->stopRequested) EraseRoutine(static_cast<size_t>(it - routines_.begin()));
}

void Engine::EraseRoutine(size_t i) {
    auto& r = routines_[i];
    // The owner may already be freed; only a live one has a count to keep right.
    if (Component* o = r.owner.Get()) --o->routineCount_;
    r.handle.destroy();
    routines_.erase(routines_.begin() + static_cast<long>(i));
}

void Engine::StopRoutine(RoutineHandle rh) {
    auto it = std::find_if(routines_.begin(), routines_.end(), [&](auto& r) { return r.id == rh.id; });
    if (it == routines_.end()) return;
    if (it->running) { it->stopRequested = true; return; }
    EraseRoutine(static_cast<size_t>(it - routines_.begin()));
}

void Engine::StopRoutinesOf(const Component* owner) {
    if (owner && owner->routineCount_ == 0) return;
    for (size_t i = 0; i < routines_.size();) {
        auto& r = routines_[i];
        Component* o = r.owner.Get();
        // A null owner selects the routines whose component no longer exists.
        if (o == owner || (!o && owner == nullptr)) {
            if (r.running) { r.stopRequested = true; ++i; continue; }
            // i stays put, because the next slot has moved into this place.
            EraseRoutine(i);
        } else {
            ++i;
        }
    }
}

bool Engine::RoutineRunning(RoutineHandle h) const {
    if (!h) return false;
    for (auto& r : routines_)
        if (r.id == h.id && !r.stopRequested) return true;
    return false;
}

size_t Engine::RunningRoutines() const { return routines_.size(); }

void Engine::ResumeRoutines(bool endOfFrame) {
    if (routines_.empty()) return;
    // The ids are fixed up front, so routines started during this pass, which have already had
    // their first step, are not resumed again in it.
    std::vector<uint64_t> ids;
    ids.reserve(routines_.size());
    for (auto& r : routines_) ids.push_back(r.id);
    const double real = realtime();
    size_t hint = 0;
    for (uint64_t id : ids) {
        // Slots keep their order; search from where the last one was found.
        size_t i = hint < routines_.size() && routines_[hint].id == id ? hint : routines_.size();
        if (i == routines_.size())
            for (size_t k = 0; k < routines_.size(); ++k)
                if (routines_[k].id == id) { i = k; break; }
        if (i == routines_.size()) continue;
        hint = i + 1;
        RoutineSlot& slot = routines_[i];
        if (!slot.owner) {
            EraseRoutine(i);
            hint = i;
            continue;
        }
        const RoutineWait& w = slot.handle.promise().wait;
        bool ready = false;
        using K = RoutineWait::Kind;
        if (endOfFrame) {
            ready = w.kind == K::EndOfFrame;
        } else {
            switch (w.kind) {
                case K::EndOfFrame: ready = false; break;
                // The frame check holds a wait back even when its time is already due: with
                // afterFrame 5 it can end in frame 6 at the earliest.
                case K::Seconds: ready = frame_ > w.afterFrame && time_ + kTimeSlack >= w.until; break;
                case K::RealSeconds: ready = frame_ > w.afterFrame && real >= w.until; break;
                case K::Frame: case K::None: ready = frame_ > w.afterFrame; break;
                case K::Until: ready = frame_ > w.afterFrame && w.condition && w.condition(); break;
                // Has no frame check; a missing operation counts as finished, so the routine does
                // not wait forever on a failed LoadSceneAsync.
                case K::Operation: ready = !w.operation || w.operation->isDone; break;
            }
        }
        if (!ready) continue;
        size_t before = routines_.size();
        ResumeSlot(i);
        // When slot i is erased the next routine moves into i, so the search starts there and not
        // at i + 1.
        if (routines_.size() < before) hint = i;
    }
}

// ---------------------------------------------------------------- scenes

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
    // One name is kept, so the last LoadScene of a frame wins. Outside a frame the scene is loaded
    // before the call returns.
    if (inFrame_) pendingLoad_ = name;
    else DoLoadScene(name, true);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string name) {
    if (!HasScene(name)) {
        Log::Error("SceneManager: no scene named '{}'", name);
        return nullptr;
    }
    AsyncLoad load;
    load.name = name;
    load.op = std::make_shared<AsyncOperation>();
    auto& recipe = recipes_[name];
    // The preparation runs on another thread, so a recipe's prepare must not depend on the game
    // thread; build runs later inside a step.
    if (recipe.prepare) load.preparation = std::async(std::launch::async, recipe.prepare).share();
    asyncLoads_.push_back(std::move(load));
    return asyncLoads_.back().op;
}

void Engine::DoLoadScene(std::string name, bool prepare) {
    // A copy, so a hook that registers the same name again during the load does not change the
    // recipe in use.
    SceneRecipe recipe = recipes_[name];
    // Only loaded scenes are emptied; objects in the persistent scene live on.
    for (auto& s : scenes_)
        while (!s->roots_.empty()) DestroyNow(s->roots_.back().get());
    scenes_.clear();
    scenes_.push_back(std::make_unique<Scene>(name));
    // Made active before build runs, so objects created without a parent or scene land in the new
    // one.
    active_ = scenes_.back().get();
    if (prepare && recipe.prepare) recipe.prepare();
    // Building in a batch holds back every Awake until the recipe has created all its objects.
    BeginBatch();
    if (recipe.build) recipe.build(*active_);
    EndBatch();
    Log::Info("SceneManager: loaded '{}'", name);
}

void Engine::RunSceneLoads() {
    if (!pendingLoad_.empty()) {
        std::string name = std::move(pendingLoad_);
        // Cleared before loading, because a moved-from string has no guaranteed value.
        pendingLoad_.clear();
        DoLoadScene(name, true);
    }
    for (size_t i = 0; i < asyncLoads_.size(); ++i) {
        AsyncLoad& load = asyncLoads_[i];
        ++load.framesSeen;
        bool prepared = !load.preparation.valid() ||
                        load.preparation.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        // Progress creeps while preparing and stops at 0.9 until activation.
        load.op->progress = prepared ? 0.9f : std::min(0.85f, 0.1f * static_cast<float>(load.framesSeen));
        if (prepared && load.op->allowSceneActivation) {
            // The operation and the name are copied out because erasing the entry leaves load
            // dangling.
            auto op = load.op;
            std::string name = load.name;
            asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
            // Passes false because the preparation already ran when the load was requested.
            DoLoadScene(name, false);
            op->progress = 1;
            // Set once the scene stands, at the end of the step, so a routine waiting on the
            // operation resumes in the next frame.
            op->isDone = true;
            break;  // one activation per frame
        }
    }
}

// ---------------------------------------------------------------- free helpers

void Destroy(Object* target, float delay) { Engine::Current().Destroy(target, delay); }
// The target is freed before this returns, so pointers to it or its children must not be used
// afterwards.
void DestroyImmediate(Object* target) { Engine::Current().DestroyImmediate(target); }

void DontDestroyOnLoad(GameObject* object) { Engine::Current().MarkSurvivesLoads(object); }

void SceneManager::Register(const std::string& name, SceneRecipe recipe) { Engine::Current().RegisterScene(name, std::move(recipe)); }
void SceneManager::Register(const std::string& name, std::function<void(Scene&)> build) {
    // A recipe given as a bare function has no preparation, so an asynchronous load of it counts
    // as prepared at once.
    Engine::Current().RegisterScene(name, SceneRecipe{std::move(build), {}});
}
bool SceneManager::Has(const std::string& name) { return Engine::Current().HasScene(name); }
void SceneManager::LoadScene(const std::string& name) { Engine::Current().LoadScene(std::string(name)); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) { return Engine::Current().LoadSceneAsync(name); }
Scene* SceneManager::ActiveScene() { return Engine::Current().ActiveScene(); }
std::vector<Scene*> SceneManager::LoadedScenes() { return Engine::Current().LoadedScenes(); }

Scene::~Scene() = default;

GameObject* Scene::Find(std::string_view path) const {
    // For "A/B/C" the root must be named "A" and "B/C" is looked up below it. A path without a
    // slash names a root.
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != first || r->IsDestroying()) continue;
        if (slash == std::string_view::npos) return r.get();
        // If several roots share the name, one without the rest of the path does not end the
        // search. Inactive roots are found too.
        if (auto* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

// ---------------------------------------------------------------- clock

float Time::time() { return static_cast<float>(Engine::Current().time()); }
// Keeps the precision that the float version loses: from 131072 seconds, about 36 hours, floats
// are 1/64 s apart.
double Time::timeAsDouble() { return Engine::Current().time(); }
float Time::deltaTime() { return Engine::Current().deltaTime(); }
float Time::unscaledTime() { return static_cast<float>(Engine::Current().unscaledTime()); }
float Time::realtimeSinceStartup() { return static_cast<float>(Engine::Current().realtime()); }
float Time::timeScale() { return Engine::Current().timeScale(); }
void Time::SetTimeScale(float s) { Engine::Current().SetTimeScale(s); }
uint64_t Time::frameCount() { return Engine::Current().frameCount(); }

namespace detail {
// These helpers answer 0 or false when no engine exists, where Engine::Current() would abort.
double NowGameSeconds() { auto* e = Engine::CurrentOrNull(); return e ? e->time() : 0; }
double NowRealSeconds() { auto* e = Engine::CurrentOrNull(); return e ? e->realtime() : 0; }
uint64_t NowFrame() { auto* e = Engine::CurrentOrNull(); return e ? e->frameCount() : 0; }
bool RoutineRunning(RoutineHandle h) { auto* e = Engine::CurrentOrNull(); return e && e->RoutineRunning(h); }
}  // namespace detail

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrows the exception in flight to learn its type. Nothing leaves this function, so the
        // coroutine goes on to its final suspend point and ResumeSlot erases it as done, while the
        // frame loop carries on.
        throw;
    } catch (const std::exception& e) {
        Log::Error("Routine stopped by an exception: {}", e.what());
    } catch (...) {
        Log::Error("Routine stopped by an unknown exception");
    }
}

}  // namespace rl
