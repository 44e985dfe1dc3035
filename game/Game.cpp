/*
 * Hands the application its scenes, its option handling and the name of its first scene as one
 * definition; building it registers nothing, since that work waits in callbacks.
 */
#include "game/Game.h"

#include "ads/AdsDebugger.h"
#include "game/scenes/LogoScene.h"
#include "game/scenes/MainMenuScene.h"
#include "game/scenes/PaintDemoScene.h"
#include "game/scenes/PrincessGameScene.h"
#include "game/scenes/RenderDemoScene.h"
#include "game/scenes/ServicesObject.h"
#include "platform/engine/Scene.h"

namespace rosalume {

rl::app::GameDefinition Game() {
    rl::app::GameDefinition def;
    // Neither callback captures anything, so both stay valid after this function returns.
    def.applyOptions = [](const rl::app::Options& options) { SetAdsDebugger(options.adsDebugger); };
    def.registerScenes = [] {
        Vesperlin::RegisterAdsDebuggerTemplate();
        // The same constant names the first scene below, so the two cannot drift apart.
        rl::SceneManager::Register(kLogoScene, rl::SceneRecipe{BuildLogoScene, PrepareLogoScene});
        rl::SceneManager::Register("MainMenu", rl::SceneRecipe{BuildMainMenuScene, PrepareMainMenuScene});
        rl::SceneManager::Register("PrincessGame", rl::SceneRecipe{BuildPrincessGameScene, PreparePrincessGameScene});
        // The demos register a build function alone, with no prepare step.
        rl::SceneManager::Register("paint-demo", BuildPaintDemoScene);
        rl::SceneManager::Register("render-demo", BuildRenderDemoScene);
    };
    // The maker's logo, which then switches to "MainMenu".
    def.firstScene = kLogoScene;
    return def;
}

}  // namespace rosalume
