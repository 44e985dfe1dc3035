#pragma once
// Static events: a list of callbacks held by the class that raises it.
//
//   static rl::Event<AdFormat, bool> OnAdStateChanged;        // declared by the raiser
//   AdsManager::OnAdStateChanged.Add(this, &AdsDebugger::OnAdStateChanged);
//   AdsManager::OnAdStateChanged.Remove(this, &AdsDebugger::OnAdStateChanged);
//   AdsManager::OnAdStateChanged.Raise(AdFormat::REWARDED, true);
//
// Removal compares the object and the method. Adding or removing while the
// event is being raised is safe: the raise goes over the listeners present
// when it began, skipping any removed meanwhile. A listener that is a scene
// object or a component is dropped once it is destroyed, whether or not it
// removed itself.
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/engine/Object.h"

namespace rl {

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    template <class T>
    void Add(T* object, void (T::*method)(Args...)) {
        auto e = std::make_shared<Entry>();
        e->object = object;
        e->method = KeyOf(method);
        e->call = [object, method](Args... a) { (object->*method)(a...); };
        if constexpr (std::is_base_of_v<Object, T>) e->Watch(object);
        Push(std::move(e));
    }
    template <class T>
    void Remove(T* object, void (T::*method)(Args...)) {
        RemoveMatching(object, KeyOf(method));
    }

    // Free callbacks, identified by a key of the caller's choice (often `this`).
    void Add(const void* key, Callback cb) {
        auto e = std::make_shared<Entry>();
        e->object = key;
        e->call = std::move(cb);
        Push(std::move(e));
    }
    // A free callback owned by a scene object or component: dropped with it.
    void Add(const Object* owner, Callback cb) {
        auto e = std::make_shared<Entry>();
        e->object = owner;
        e->call = std::move(cb);
        e->Watch(owner);
        Push(std::move(e));
    }
    void Remove(const void* key) { RemoveMatching(key, {}); }

    void Raise(Args... args) const {
        if (entries_.empty()) return;
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (e->Live()) e->call(args...);
    }
    // Listeners still there (destroyed owners no longer count).
    size_t Count() const {
        size_t n = 0;
        for (auto& e : entries_) n += e->Live();
        return n;
    }
    bool Empty() const { return Count() == 0; }
    void Clear() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }

private:
    struct MethodKey {
        unsigned char bytes[2 * sizeof(void*)] = {};
        bool set = false;
        bool operator==(const MethodKey& o) const { return set == o.set && std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
    };
    struct Entry {
        const void* object = nullptr;
        MethodKey method;
        Callback call;
        bool removed = false;
        bool watched = false;
        std::weak_ptr<const Object*> owner;
        void Watch(const Object* o) {
            watched = true;
            owner = o->LifeToken();
        }
        bool Live() const { return !removed && !(watched && owner.expired()); }
    };
    // Entries of destroyed owners go when the next listener comes, so a
    // long-lived event does not collect them.
    void Push(std::shared_ptr<Entry> e) {
        std::erase_if(entries_, [](auto& x) { return x->watched && x->owner.expired(); });
        entries_.push_back(std::move(e));
    }
    template <class M>
    static MethodKey KeyOf(M m) {
        static_assert(sizeof(M) <= sizeof(MethodKey::bytes));
        MethodKey k;
        std::memcpy(k.bytes, &m, sizeof(M));
        k.set = true;
        return k;
    }
    // Removes the most recently added match, as a delegate list would.
    void RemoveMatching(const void* object, MethodKey method) {
        for (size_t i = entries_.size(); i-- > 0;) {
            auto& e = entries_[i];
            if (e->object == object && e->method == method && e->Live()) {
                e->removed = true;
                entries_.erase(entries_.begin() + static_cast<long>(i));
                return;
            }
        }
    }
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace rl
