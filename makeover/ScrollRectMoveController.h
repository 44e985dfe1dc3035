#pragma once
// ScrollRectMoveController: a tray's scroll view follows the pointer only
// while the pointer is over the tray's area, and the painting brush hides
// there (OnScroll).
#include "platform/engine/Component.h"

namespace rl {

class ScrollRectMoveController : public Component {
public:
    // The pointer is over the area of the tray that ran last.
    static inline bool OnScroll = false;
};

}  // namespace rl
