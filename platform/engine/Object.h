#pragma once
// Base of everything the engine owns (scene objects and components) and the
// weak handle that the rest of the game keeps instead of pointers.
//
// A Ref<T> compares empty as soon as its target has been destroyed, which is
// how "does it still exist" checks are written:  if (Instance) ...
#include <cstdint>
#include <memory>
#include <string>

namespace rl {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique id for dumps and logs; never reused within a run.
    uint64_t Id() const { return id_; }
    // Where the object is in its life. The state is set before any hook of
    // the change runs, so a hook that destroys or adds things re-entrantly
    // finds it and the engine never starts the same destruction twice.
    //   Alive       the normal state (a destroy may be queued for later)
    //   Destroying  OnDisable/OnDestroy are running; nothing new starts here
    //   Dead        the hooks are done; the memory goes with its owner
    enum class Life : unsigned char { Alive, Destroying, Dead };
    Life life() const { return lifeState_; }
    bool IsAlive() const { return lifeState_ == Life::Alive; }
    // True once Destroy() was asked for (the object still exists until the
    // end of the frame) or its destruction is under way.
    bool IsDestroying() const { return destroyQueued_ || lifeState_ != Life::Alive; }

    // Shared token that expires with the object: weak handles watch it.
    const std::shared_ptr<const Object*>& LifeToken() const { return life_; }

    // Scene objects and components alive in the process, every engine's
    // together: what leak checks watch.
    static size_t LiveCount();

protected:
    friend class Engine;
    friend class GameObject;
    Life lifeState_ = Life::Alive;
    bool destroyQueued_ = false;

private:
    uint64_t id_;
    std::shared_ptr<const Object*> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) { Reset(o.Get()); }

    void Reset(T* p = nullptr) {
        ptr_ = p;
        if (p) token_ = static_cast<const Object*>(p)->LifeToken(); else token_.reset();
    }
    T* Get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const Object*> token_;
};

}  // namespace rl
