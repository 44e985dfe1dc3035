/*
 * At start, hooks callbacks onto the object's own event trigger, so that the begin, move and end
 * of a drag, the potential drag and the scroll wheel each call the scroll view's matching handler
 * with the same event data.
 */
#include "makeover/PropagateDrag.h"

#include "platform/engine/Log.h"
#include "platform/ui/EventTrigger.h"

namespace rl {

void PropagateDrag::Start() {
    auto* trigger = GetComponent<EventTrigger>();
    if (!trigger) {
        Log::Warning("PropagateDrag on '{}': no event trigger to add to", gameObject().name());
        return;
    }
    if (!scrollView)
        Log::Warning("PropagateDrag on '{}': no scroll view to pass drags to", gameObject().name());
    // The view may go away before the element: each event checks it.
    auto forward = [this](void (ScrollRect::*handler)(PointerEventData&)) {
        // Every callback keeps its own Ref, copied at Start, so a scrollView assigned later does
        // not redirect them. With no view set they are still added and do nothing.
        return [view = Ref<ScrollRect>(scrollView), handler](PointerEventData& data) {
            if (ScrollRect* v = view.Get()) (v->*handler)(data);
        };
    };
    trigger->Add(PointerEventKind::BeginDrag, forward(&ScrollRect::OnBeginDrag));
    trigger->Add(PointerEventKind::Drag, forward(&ScrollRect::OnDrag));
    trigger->Add(PointerEventKind::EndDrag, forward(&ScrollRect::OnEndDrag));
    trigger->Add(PointerEventKind::InitializePotentialDrag, forward(&ScrollRect::OnInitializePotentialDrag));
    trigger->Add(PointerEventKind::Scroll, forward(&ScrollRect::OnScroll));
}

}  // namespace rl
