#pragma once
// PropagateDrag: on an element inside a scroll view that takes the pointer
// itself (a tray item, a princess card). It passes the element's drag and
// scroll events on to the scroll view, so that the view still scrolls when a
// drag starts on the element; the element's own handlers keep working.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/ui/ScrollRect.h"

namespace rl {

class PropagateDrag : public Component {
public:
    // ---- fields ----
    Ref<ScrollRect> scrollView;

    void Start() override;
};

}  // namespace rl
