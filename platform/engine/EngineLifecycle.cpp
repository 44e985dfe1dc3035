// Objects and components coming, going, activating and deactivating.
//
// Every hook may destroy, add, create or deactivate anything, itself
// included. So the engine sets an object's or a component's state before
// its hooks run, walks snapshots of weak handles rather than live lists, and
// looks again after each hook at what is still there:
// - a second destroy of something already dying does nothing;
// - what is added or created under a dying tree is born dying: it gets no
//   hooks and is freed with the tree;
// - destroy and deactivate share one order: OnDisable leaves first (children
//   before their parent, components in order), then, for a destroy,
//   OnDestroy in the same order.
#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace rl {

namespace {

template <class T>
std::vector<Ref<T>> Snapshot(const std::vector<std::unique_ptr<T>>& list) {
    std::vector<Ref<T>> out;
    out.reserve(list.size());
    for (auto& u : list) out.emplace_back(u.get());
    return out;
}

// The subtree below root, children before their parent.
void CollectLeavesFirst(GameObject* g, std::vector<Ref<GameObject>>& out) {
    for (auto& child : g->children()) CollectLeavesFirst(child.get(), out);
    out.emplace_back(g);
}

}  // namespace

// ---------------------------------------------------------------- creation

GameObject* Engine::CreateObject(std::string name, GameObject* parent, Scene* scene) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* g = owned.get();
    if (parent) {
        g->parent_ = parent;
        g->scene_ = parent->scene_;
        // Under a dying parent the child dies with it, without hooks.
        if (!parent->IsAlive()) g->lifeState_ = Object::Life::Destroying;
        parent->children_.push_back(std::move(owned));
        parent->transform_.Changed();
        g->RefreshHierarchy(parent->activeInHierarchy_);
    } else {
        if (!scene) {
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
    if (!c->owner_->IsAlive()) {
        // Added under a dying tree: it never wakes and is freed with it.
        c->lifeState_ = Object::Life::Destroying;
        return;
    }
    c->registryIndex_ = registry_.size();
    registry_.push_back(c);
    hookListsDirty_ = true;
    c->objectActive_ = c->owner_->activeInHierarchy_;
    if (!c->owner_->activeInHierarchy_) return;  // Awake waits for activation
    if (batch_ > 0) pendingAwake_.emplace_back(c);
    else AwakeAndEnable(c);
}

void Engine::EndBatch() {
    if (--batch_ > 0) return;
    // Components created inside the batch wake in creation order; a component
    // whose object went inactive meanwhile waits for its activation. A batch
    // opened by one of these hooks keeps its own list.
    auto waking = std::move(pendingAwake_);
    pendingAwake_.clear();
    for (auto& r : waking) {
        Component* c = r.Get();
        if (c && c->IsAlive() && c->owner_->activeInHierarchy_) AwakeAndEnable(c);
    }
}

// ---------------------------------------------------------------- enable and disable

void Engine::AwakeAndEnable(Component* c) {
    Ref<Component> self(c);
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        if (!self || !c->IsAlive()) return;
    }
    if (c->enabled_ && c->owner_->activeInHierarchy_ && !c->enabledCalled_) CallEnable(c);
}

void Engine::CallEnable(Component* c) {
    c->enabledCalled_ = true;
    Ref<Component> self(c);
    c->OnEnable();
    if (self && c->IsAlive() && !c->started_) pendingStart_.emplace_back(c);
}

void Engine::CallDisable(Component* c) {
    c->enabledCalled_ = false;
    c->OnDisable();
}

void Engine::OnHierarchyActivated(GameObject& g) {
    for (auto& c : g.components_) c->objectActive_ = true;
    Ref<GameObject> self(&g);
    for (auto& r : Snapshot(g.components_)) {
        // A hook before may have destroyed or hidden the object again.
        if (!self || !g.activeInHierarchy_) return;
        Component* c = r.Get();
        if (!c || !c->IsAlive()) continue;
        if (batch_ > 0) pendingAwake_.emplace_back(c);
        else AwakeAndEnable(c);
    }
}

void Engine::OnHierarchyDeactivated(GameObject& g) {
    for (auto& c : g.components_) c->objectActive_ = false;
    Ref<GameObject> self(&g);
    for (auto& r : Snapshot(g.components_)) {
        if (!self || g.activeInHierarchy_) return;  // gone, or active again
        Component* c = r.Get();
        if (!c) continue;
        StopRoutinesOf(c);  // routines end with their object's activity
        if (c->enabledCalled_) CallDisable(c);
    }
}

void Engine::OnComponentEnabledChanged(Component* c) {
    if (!c->awoken_ || !c->owner_->activeInHierarchy_ || !c->IsAlive()) return;
    if (c->enabled_ && !c->enabledCalled_) CallEnable(c);
    else if (!c->enabled_ && c->enabledCalled_) CallDisable(c);
}

// ---------------------------------------------------------------- destruction

void Engine::Destroy(Object* target, float delay) {
    if (!target || target->IsDestroying()) return;
    if (delay <= 0) target->destroyQueued_ = true;
    destroys_.push_back({target->LifeToken(), target, time_ + std::max(0.f, delay)});
}

void Engine::DestroyImmediate(Object* target) { DestroyNow(target); }

void Engine::DestroyNow(Object* target) {
    if (!target) return;
    if (auto* g = dynamic_cast<GameObject*>(target)) DestroyObjectTree(g);
    else if (auto* c = dynamic_cast<Component*>(target)) DestroyComponentNow(c);
}

void Engine::TearDown(Component* c) {
    // Stopping a routine destroys its frame, whose locals may do anything.
    Ref<Component> self(c);
    StopRoutinesOf(c);
    if (self && c->enabledCalled_) CallDisable(c);
    if (!self) return;
    if (c->awoken_ && !c->destroyCalled_) {
        c->destroyCalled_ = true;
        c->OnDestroy();
    }
}

void Engine::DestroyComponentNow(Component* c) {
    if (!c->IsAlive()) return;  // already on its way out
    c->lifeState_ = Object::Life::Destroying;
    c->objectActive_ = false;
    Ref<Component> self(c);
    Ref<GameObject> owner(c->owner_);
    TearDown(c);
    // A hook may have destroyed the owner, and this component with it.
    if (!self || !owner) return;
    c->lifeState_ = Object::Life::Dead;
    Forget(c);
    auto& list = owner->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& u) { return u.get() == c; });
    if (it != list.end()) {
        auto freed = std::move(*it);
        list.erase(it);
    }
    // The departed component may have been the owner's watcher.
    owner->transform_.Changed();
    if (owner->parent_) owner->parent_->transform_.Changed();
}

void Engine::DestroyObjectTree(GameObject* root) {
    // A tree already dying (on its own or with an ancestor) finishes that way.
    if (!root->IsAlive()) return;
    Ref<GameObject> rootRef(root);

    // 1. The whole tree is dying before any hook runs.
    if (root->parent_) root->parent_->transform_.Changed();
    std::vector<Ref<GameObject>> tree;
    CollectLeavesFirst(root, tree);
    for (auto& r : tree) {
        GameObject* g = r.Get();
        g->lifeState_ = Object::Life::Destroying;
        g->activeInHierarchy_ = false;
        for (auto& c : g->components_) {
            c->lifeState_ = Object::Life::Destroying;
            c->objectActive_ = false;
        }
    }
    // 2. OnDisable, then 3. OnDestroy, leaves first. Components added by a
    // hook are born dying and get none; a hook that destroys an ancestor
    // takes the rest of this work over.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& r : tree) {
            if (!rootRef) return;
            GameObject* g = r.Get();
            if (!g) continue;
            for (auto& cr : Snapshot(g->components_)) {
                if (!rootRef) return;
                Component* c = cr.Get();
                if (!c || c->registryIndex_ == SIZE_MAX) continue;  // born dying
                if (pass == 0) {
                    StopRoutinesOf(c);
                    if (cr && c->enabledCalled_) CallDisable(c);
                } else {
                    TearDown(c);
                }
            }
        }
    }
    if (!rootRef) return;
    // 4. Nothing of the tree stays known to the frame loop, not even what a
    // hook moved into it, then the tree is unlinked and freed.
    std::vector<Ref<GameObject>> final;
    CollectLeavesFirst(root, final);
    std::vector<Ref<Component>> parts;
    for (auto& r : final) {
        GameObject* g = r.Get();
        g->lifeState_ = Object::Life::Dead;
        for (auto& c : g->components_) {
            c->lifeState_ = Object::Life::Dead;
            Forget(c.get());
            parts.emplace_back(c.get());
        }
    }
    for (auto& c : parts)
        if (c) StopRoutinesOf(c.Get());
    if (!rootRef) return;
    std::vector<std::unique_ptr<GameObject>>* list = nullptr;
    if (root->parent_) list = &root->parent_->children_;
    else if (root->scene_) list = &root->scene_->roots_;
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [root](auto& u) { return u.get() == root; });
    if (it != list->end()) {
        auto freed = std::move(*it);
        list->erase(it);
        if (root->parent_) root->parent_->transform_.Changed();
    }
}

void Engine::RunDestroys() {
    if (destroys_.empty()) return;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& d : destroys_) (d.due <= time_ + kTimeSlack ? due : later).push_back(d);
    destroys_ = std::move(later);
    for (auto& d : due)
        if (!d.token.expired()) DestroyNow(d.target);
}

// ---------------------------------------------------------------- roots and scenes

void Engine::RemoveRoot(GameObject* o) {
    if (!o->scene_) return;
    auto& roots = o->scene_->roots_;
    roots.erase(std::remove_if(roots.begin(), roots.end(), [o](auto& u) {
        if (u.get() == o) { (void)u.release(); return true; }
        return false;
    }), roots.end());
}

void Engine::AddRoot(GameObject* o, Scene* scene) {
    scene->roots_.emplace_back(o);
    o->SetSceneOfTree(scene);
}

void Engine::MarkSurvivesLoads(GameObject* object) {
    if (!object || !object->IsAlive()) return;
    GameObject* root = object;
    while (root->parent_) root = root->parent_;
    if (root->scene_ == persistent_.get() || !root->IsAlive()) return;
    RemoveRoot(root);
    AddRoot(root, persistent_.get());
}

std::vector<Scene*> Engine::LoadedScenes() const {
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
            fn(*g);
            for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
        }
    }
}

}  // namespace rl
