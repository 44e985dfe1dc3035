#pragma once
#include "platform/app/Host.h"

namespace rosalume {

// The game's scenes and where it starts.
rl::app::GameDefinition Game();

}  // namespace rosalume
