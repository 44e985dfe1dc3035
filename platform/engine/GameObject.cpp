/*
 * Keeps the tree of game objects: world transforms, reparenting, sibling order, lookup by name and
 * active state. A placed object is owned by a unique_ptr in its parent's children_ or its scene's
 * roots_, so moving it means moving that pointer and keeping parent_ and scene_ in step. Only
 * local values are stored; world values are worked out on each call by walking up the parents.
 * SetParent and SetActive finish in RefreshHierarchy, which passes the active state down and lets
 * the engine run component hooks, and those may change the tree or destroy objects midway.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace rl {

// ---------------------------------------------------------------- Transform

Affine2 Transform::LocalToWorld() const {
    Affine2 local = Affine2::Trs(localPosition_.xy(), localRotation_, {localScale_.x, localScale_.y});
    // The parent's matrix goes on the left, so a point passes through this object's own transform
    // first and then outward to the root.
    if (auto* p = owner_->parent_) return p->transform_.LocalToWorld() * local;
    return local;
}

// Only x and y go through the matrices. Depth is a plain sum up the chain, untouched by scale or
// rotation: z -1 under a parent at z 5 gives 4.
Vec3 Transform::position() const {
    float z = localPosition_.z;
    for (auto* p = owner_->parent_; p; p = p->parent_) z += p->transform_.localPosition_.z;
    Vec2 w = owner_->parent_ ? owner_->parent_->transform_.LocalToWorld().Apply(localPosition_.xy()) : localPosition_.xy();
    return {w.x, w.y, z};
}

// Undoes position(): x and y go through the parent's inverse and its summed depth is subtracted,
// so world z 4 under a parent at z 5 is stored as -1.
void Transform::SetPosition(Vec3 world) {
    if (auto* p = owner_->parent_) {
        Vec2 l = p->transform_.WorldToLocal().Apply(world.xy());
        float pz = p->transform_.position().z;
        SetLocalPosition({l.x, l.y, world.z - pz});
    } else {
        SetLocalPosition(world);
    }
}

// Angles add up without wrapping: 300 under a parent at 100 gives 400.
float Transform::rotation() const {
    float r = localRotation_;
    for (auto* p = owner_->parent_; p; p = p->parent_) r += p->transform_.localRotation_;
    return r;
}

void Transform::SetRotation(float degrees) {
    float parentRot = owner_->parent_ ? owner_->parent_->transform_.rotation() : 0;
    SetLocalRotation(degrees - parentRot);
}

// A product per axis that leaves rotation out, so below a rotated parent with uneven scale it is
// only an approximation.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (auto* p = owner_->parent_; p; p = p->parent_) {
        s.x *= p->transform_.localScale_.x;
        s.y *= p->transform_.localScale_.y;
        s.z *= p->transform_.localScale_.z;
    }
    return s;
}

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }

// A null parent makes the object a root of its scene. The steps depend on their order: world
// values are read first, then ownership, parent and scene change, then local values are refitted,
// and hooks run last.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* self = owner_;
    GameObject* newParent = parent ? parent->owner_ : nullptr;
    if (newParent == self->parent_) return;
    // A dying tree is freed whole: nothing moves into it or out of it.
    if (!self->IsAlive() || (newParent && !newParent->IsAlive())) {
        Log::Warning("Transform: cannot move {} while it or its new parent is being destroyed", self->name_);
        return;
    }
    // The walk starts at the new parent itself, so parenting an object to itself is refused as
    // well. A cycle would leave the subtree owning itself, and the walks up parent_ would never
    // end.
    for (auto* p = newParent; p; p = p->parent_)
        if (p == self) {
            Log::Error("Transform: cannot make {} a child of its own descendant", self->name_);
            return;
        }
    // These must be read while parent_ still names the old parent.
    Vec3 worldPos = position();
    float worldRot = rotation();
    Vec3 worldScale = lossyScale();
    bool wasActive = self->activeInHierarchy_;

    // Take ownership out of the old place.
    std::unique_ptr<GameObject> owned;
    // The pointer is moved out before the erase, which would otherwise destroy the object.
    auto takeFrom = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == self; });
        if (it != list.end()) { owned = std::move(*it); list.erase(it); }
    };
    Scene* oldScene = self->scene_;
    if (self->parent_) self->parent_->transform_.Changed();
    if (self->parent_) takeFrom(self->parent_->children_);
    else if (oldScene) takeFrom(oldScene->roots_);
    // An object in neither list has no owner to take it from, so it stays as it was.
    if (!owned) return;

    self->parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(std::move(owned));
    } else {
        Scene* target = oldScene ? oldScene : Engine::Current().ActiveScene();
        target->roots_.push_back(std::move(owned));
    }
    self->SetSceneOfTree(newParent ? newParent->scene_ : (oldScene ? oldScene : Engine::Current().ActiveScene()));

    // Otherwise the local values are kept and the object shifts along with its new parent. The
    // setters read parent_, so they give the right result only now that it has changed.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = newParent ? newParent->transform_.lossyScale() : Vec3{1, 1, 1};
        // World scale 6 under a parent scaled 2 becomes local 3. A parent axis of 0 cannot be
        // divided by, so the world value is stored unchanged.
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
    }
    Changed();
    if (newParent) newParent->transform_.Changed();
    bool parentActive = newParent ? newParent->activeInHierarchy_ : true;
    // Last, because a hook may destroy this object; nothing after it touches a member.
    self->RefreshHierarchy(parentActive);
    (void)wasActive;
}

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }
// An index out of range throws std::out_of_range, a negative one too, since it turns into a huge
// size_t.
Transform& Transform::GetChild(int index) const { return owner_->children_.at(static_cast<size_t>(index))->transform_; }

// Goes down one level per path part and takes the first child of that name without backtracking:
// with two children "A", "A/B" searches only the first. An empty path returns this transform, and
// a trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
    const GameObject* g = owner_;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : g->children_)
            if (c->name_ == part && !c->IsDestroying()) { next = c.get(); break; }
        if (!next) return nullptr;
        g = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(&g->transform_);
}

// The list that owns g, or null when it has neither parent nor scene. The accessors hand it out as
// const; the cast lets SetSiblingIndex reorder it.
static std::vector<std::unique_ptr<GameObject>>* SiblingList(GameObject* g) {
    if (g->parent()) return const_cast<std::vector<std::unique_ptr<GameObject>>*>(&g->parent()->children());
    if (g->scene()) return const_cast<std::vector<std::unique_ptr<GameObject>>*>(&g->scene()->roots());
    return nullptr;
}

// An object in no list also gets 0, the same answer as a first child.
int Transform::GetSiblingIndex() const {
    auto* list = SiblingList(owner_);
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == owner_) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto* list = SiblingList(owner_);
    if (!list || list->empty()) return;
    int from = GetSiblingIndex();
    // The index means the place after the move. In A B C D, moving A to 2 first leaves B C D, and
    // inserting at 2 gives B C A D.
    int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (from == to) return;
    auto item = std::move((*list)[static_cast<size_t>(from)]);
    list->erase(list->begin() + from);
    list->insert(list->begin() + to, std::move(item));
    Changed();
}

// Any index past the end is clamped to the last place.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string name) : name_(std::move(name)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    return Engine::Current().CreateObject(std::move(name), parent);
}

// Matches a bare name, not a path, and skips inactive objects. The visit cannot be stopped early,
// so the test of found keeps the first match.
GameObject* GameObject::Find(std::string_view name) {
    GameObject* found = nullptr;
    Engine::Current().ForEachObject([&](GameObject& g) {
        if (!found && g.activeInHierarchy_ && !g.IsDestroying() && g.name_ == name) found = &g;
    });
    return found;
}

std::string GameObject::Path() const {
    std::string p = name_;
    for (auto* g = parent_; g; g = g->parent_) p = g->name_ + "/" + p;
    return p;
}

// The object's own flag is stored even under an inactive parent, where it takes effect once that
// parent becomes active.
void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    transform_.Changed();
    // A root counts as having an active parent only when it is in a scene.
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ != nullptr);
    RefreshHierarchy(parentActive);
}

// Recomputes activeInHierarchy below this object and tells the engine about
// every object whose state changed, so components get their hooks. The new
// state is set before any hook runs; the hooks may change the hierarchy, so
// children are walked from a snapshot and each is given the parent's state
// as it is at that moment. A tree going dark disables its leaves first.
void GameObject::RefreshHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_ && scene_ != nullptr && IsAlive();
    // Turns false once a hook destroys this object, so it is tested before members are used again.
    Ref<GameObject> self(this);
    auto children = [this] {
        // References and not raw pointers, so a child destroyed by a sibling's hook tests false
        // and is skipped.
        std::vector<Ref<GameObject>> out;
        out.reserve(children_.size());
        for (auto& c : children_) out.emplace_back(c.get());
        return out;
    };
    if (now == activeInHierarchy_) {
        // Children may still differ if this object just moved under another parent.
        for (auto& c : children()) {
            if (!self) return;
            if (c) c->RefreshHierarchy(activeInHierarchy_);
        }
        return;
    }
    auto& engine = Engine::Current();
    activeInHierarchy_ = now;
    if (now) {
        engine.OnHierarchyActivated(*this);
        if (!self) return;  // a component removed its own object when it woke
        for (auto& c : children()) {
            if (!self) return;
            if (c) c->RefreshHierarchy(activeInHierarchy_);
        }
    } else {
        // The frame loop stops calling this object's components at once,
        // before its children's hooks run.
        for (auto& c : components_) c->objectActive_ = false;
        for (auto& c : children()) {
            if (!self) return;
            if (c) c->RefreshHierarchy(activeInHierarchy_);
        }
        // Skipped if a child's hook destroyed this object or switched it back on, since the state
        // to report no longer holds.
        if (self && !activeInHierarchy_) engine.OnHierarchyDeactivated(*this);
    }
}

// Runs no hooks, so raw pointers are enough here. SetParent calls it before RefreshHierarchy,
// which treats an object without a scene as inactive.
void GameObject::SetSceneOfTree(Scene* scene) {
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        auto* g = stack.back();
        stack.pop_back();
        g->scene_ = scene;
        for (auto& c : g->children_) stack.push_back(c.get());
    }
}

// components_ takes ownership and the returned pointer is only borrowed. The owner is set and a
// watcher registered before Changed() and the engine are called, so both find the component fully
// in place.
Component* GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    if (auto* w = dynamic_cast<TransformWatcher*>(raw)) transform_.SetWatcher(w);
    transform_.Changed();
    Engine::Current().OnComponentAttached(raw);
    return raw;
}

}  // namespace rl
