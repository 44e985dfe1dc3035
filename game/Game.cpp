#include "game/Game.h"

#include "game/scenes/MainMenuScene.h"
#include "game/scenes/PaintDemoScene.h"
#include "game/scenes/PrincessGameScene.h"
#include "game/scenes/RenderDemoScene.h"
#include "platform/engine/Scene.h"

namespace rosalume {

rl::app::GameDefinition Game() {
    rl::app::GameDefinition def;
    def.registerScenes = [] {
        rl::SceneManager::Register("MainMenu", rl::SceneRecipe{BuildMainMenuScene, PrepareMainMenuScene});
        rl::SceneManager::Register("PrincessGame", rl::SceneRecipe{BuildPrincessGameScene, PreparePrincessGameScene});
        rl::SceneManager::Register("paint-demo", BuildPaintDemoScene);
        rl::SceneManager::Register("render-demo", BuildRenderDemoScene);
    };
    def.firstScene = "MainMenu";
    return def;
}

}  // namespace rosalume
