#include "game/Game.h"

#include "game/scenes/RenderDemoScene.h"
#include "platform/engine/Scene.h"

namespace rosalume {

rl::app::GameDefinition Game() {
    rl::app::GameDefinition def;
    def.registerScenes = [] {
        rl::SceneManager::Register("render-demo", BuildRenderDemoScene);
    };
    def.firstScene = rl::app::kEmptyScene;
    return def;
}

}  // namespace rosalume
