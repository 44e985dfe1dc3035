#include "platform/ui/EventTrigger.h"

namespace rl {

void EventTrigger::Add(PointerEventKind kind, Callback callback) {
    triggers.push_back({kind, {std::move(callback)}});
}

bool EventTrigger::Handles(PointerEventKind kind) const {
    for (auto& e : triggers)
        if (e.eventID == kind) return true;
    return false;
}

void EventTrigger::OnPointerEvent(PointerEventKind kind, PointerEventData& data) {
    // By index and over the entries present when the event came: a callback
    // may append entries (or callbacks) without invalidating the walk, or
    // destroy this trigger at once, which ends it.
    Ref<EventTrigger> self(this);
    size_t n = triggers.size();
    for (size_t i = 0; i < n && i < triggers.size(); ++i) {
        if (triggers[i].eventID != kind) continue;
        size_t m = triggers[i].callback.size();
        for (size_t j = 0; j < m && j < triggers[i].callback.size(); ++j) {
            Callback cb = triggers[i].callback[j];  // a copy: the list may grow meanwhile
            if (cb) cb(data);
            if (!self) return;
        }
    }
}

}  // namespace rl
