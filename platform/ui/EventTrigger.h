#pragma once
// EventTrigger: a list of entries, each an event kind with callbacks, that
// the event system calls when this object receives that kind. Entries can be
// appended at any time (a drag forwarder appends its own beside the ones the
// scene bound); entries of the same kind run in list order.
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/PointerEvents.h"

namespace rl {

class EventTrigger : public Component, public PointerHandler {
public:
    using Callback = std::function<void(PointerEventData&)>;
    struct Entry {
        PointerEventKind eventID;
        std::vector<Callback> callback;
    };

    // ---- fields ----
    std::vector<Entry> triggers;

    // Appends an entry of that kind with one callback.
    void Add(PointerEventKind kind, Callback callback);

    bool Handles(PointerEventKind kind) const override;
    void OnPointerEvent(PointerEventKind kind, PointerEventData& data) override;
};

}  // namespace rl
