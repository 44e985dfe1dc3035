/*
 * Sets up the shared text table in Awake: only the container that wins registration is kept across
 * loads, reads the table and picks a start language.
 */
#include "shell/GameTextsContainer.h"

#include "platform/engine/Scene.h"
#include "platform/engine/SingleInstance.h"
#include "shell/GameManager.h"

namespace rl {

Ref<GameTextsContainer> GameTextsContainer::Instance;

void GameTextsContainer::Awake() {
    if (!RegisterInstance(Instance, this, Duplicates::KeepFirst)) return;
    DontDestroyOnLoad(&gameObject());
    texts_ = Texts::Load(kTextsResource);
    language_ = Texts::ChooseStartLanguage(GameManager::kDefaultLanguageKey, "GameTextsContainer");
}

void GameTextsContainer::OnDestroy() { UnregisterInstance(Instance, this); }

}  // namespace rl
