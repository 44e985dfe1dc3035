#include "game/Game.h"

namespace rosalume {

rl::app::GameDefinition Game() {
    rl::app::GameDefinition def;
    def.registerScenes = [] {};
    def.firstScene = rl::app::kEmptyScene;
    return def;
}

}  // namespace rosalume
