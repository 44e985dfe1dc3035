// Timed calls: a component's own method, by name, after a delay in game seconds.
#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace rl {

void Engine::Invoke(Component* c, std::string_view method, float delay, float interval) {
    if (!c->Methods().Find(method)) {
        ReportUnknownMethod(*c, method);
        return;
    }
    // Calls of destroyed components that are not due yet are dropped now and
    // then, when the list has doubled, so that they cannot pile up.
    if (timed_.size() >= timedPurgeAt_) {
        std::erase_if(timed_, [](const TimedCall& t) { return !t.target; });
        timedPurgeAt_ = 2 * timed_.size() + 64;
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

size_t Engine::PendingTimedCalls() const {
    return static_cast<size_t>(std::count_if(timed_.begin(), timed_.end(), [](const TimedCall& t) { return bool(t.target); }));
}

void Engine::RunTimedCalls() {
    if (timed_.empty()) return;
    // Due calls in the order they fall due (then in the order they were asked).
    // Calls of destroyed components go when they fall due, so that frames
    // with nothing due look at no component.
    std::vector<std::pair<double, uint64_t>> due;
    for (auto& t : timed_)
        if (t.due <= time_ + kTimeSlack) due.push_back({t.due, t.order});
    std::sort(due.begin(), due.end());
    for (auto& [when, order] : due) {
        auto it = std::find_if(timed_.begin(), timed_.end(), [order = order](const TimedCall& t) { return t.order == order; });
        if (it == timed_.end()) continue;  // cancelled by an earlier call
        Ref<Component> target = it->target;
        if (!target) {
            timed_.erase(it);
            continue;
        }
        std::string method = it->method;
        if (it->interval >= 0) it->due += std::max(it->interval, 1e-4f);
        else timed_.erase(it);
        if (Component* c = target.Get()) c->CallMethod(method);
    }
}

void Engine::ReportUnknownMethod(const Component& c, std::string_view method) {
    std::string key = c.TypeName() + "." + std::string(method);
    if (unknownMethodsLogged_.insert(key).second)
        Log::Error("{}: no method named '{}' to call", c.TypeName(), method);
}

}  // namespace rl
