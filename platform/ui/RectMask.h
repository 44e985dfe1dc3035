#pragma once
// RectMask: children of the element are drawn and hit only inside its
// rectangle (a scroll view's viewport).
#include "platform/engine/Component.h"

namespace rl {

class RectMask : public Component {};

}  // namespace rl
