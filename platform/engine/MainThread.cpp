/*
 * Queues closures from other threads under a mutex and builds messages by name on top of that.
 * Send copies its strings into a closure, so the object and method are looked up when it runs, not
 * when it was sent.
 */
#include "platform/engine/MainThread.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace rl {

void MainThreadQueue::Post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(fn));
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> now;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so the closures run unlocked; one that posts again would otherwise deadlock
        // on mutex_.
        now.swap(items_);
    }
    for (auto& fn : now) fn();
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

void MainThread::Post(std::function<void()> fn) {
    // With no current engine the closure is dropped without a message.
    if (auto* e = Engine::CurrentOrNull()) e->mainQueue().Post(std::move(fn));
}

void MessageBridge::Send(const std::string& objectName, const std::string& method, const std::string& arg) {
    MainThread::Post([objectName, method, arg] { Deliver(objectName, method, arg); });
}

bool MessageBridge::Deliver(const std::string& objectName, const std::string& method, const std::string& arg) {
    GameObject* target = GameObject::Find(objectName);
    if (!target) {
        Log::Warning("MessageBridge: no active object named '{}' for message '{}'", objectName, method);
        return false;
    }
    // Weak handles are gathered first because a called method may destroy components or change the
    // list; those gone by their turn are skipped.
    std::vector<Ref<Component>> takers;
    for (auto& c : target->components())
        if (c->Methods().Find(method)) takers.emplace_back(c.get());
    if (takers.empty()) {
        Log::Warning("MessageBridge: '{}' has no method '{}'", objectName, method);
        return false;
    }
    for (auto& t : takers)
        if (auto* c = t.Get()) (*c->Methods().Find(method))(*c, arg);
    return true;
}

}  // namespace rl
