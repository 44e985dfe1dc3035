#pragma once
// PopupRate: marks the rating popup's object, so that it can be found by type.
#include "platform/engine/Component.h"

namespace rl {

class PopupRate : public Component {};

}  // namespace rl
