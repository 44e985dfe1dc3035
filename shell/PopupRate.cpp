#include "shell/PopupRate.h"

// The marker has no behaviour of its own.
