/*
 * Runs the title as a chain of delayed calls: Start either queues OpenGame or goes straight to the
 * selection menu, OpenGame queues FadeDelay, and that queues Transition. The game manager's
 * fromFade flag picks the way and is cleared once the chain is underway. The sound button's faces
 * follow the stored setting.
 */
#include "shell/SplashManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "shell/AudioManager.h"
#include "shell/GameManager.h"

namespace rl {

namespace {

void SetActive(const Ref<GameObject>& object, bool on) {
    if (GameObject* g = object.Get()) g->SetActive(on);
}

}  // namespace

const MethodTable& SplashManager::Methods() const {
    static const auto table = MethodTable::Of<SplashManager>({
        {"OpenGame", &SplashManager::OpenGame},
        {"FadeDelay", &SplashManager::FadeDelay},
        {"Transition", &SplashManager::Transition},
        {"ToggleSound", &SplashManager::ToggleSound},
        {"OpenParental", &SplashManager::OpenParental},
    });
    return table;
}

void SplashManager::Start() {
    ShowSoundFaces();
    GameManager* gm = GameManager::Instance.Get();
    if (!gm) {
        // The scene set-up creates the game manager before the title; without
        // it there is no music and no fade, but the title still leads on.
        Log::Error("SplashManager: no GameManager in the loaded scenes; title without music or fade");
    }
    if (AudioManager* audio = AudioManager::Instance.Get(); audio && gm) audio->PlayMusic(gm->backgroundMusic, 1);
    if (!gm || gm->fromFade) {
        Invoke("OpenGame", splashTime);
    } else {
        gameObject().SetActive(false);
        SetActive(selectionMenu, true);
    }
}

// Clearing fromFade makes a second call return early instead of queueing another fade; without a
// game manager there is no flag and the chain goes on. With the default splashTime the menu
// appears 0.5 + 0.8 + 0.5 = 1.8 s after Start.
void SplashManager::OpenGame() {
    GameManager* gm = GameManager::Instance.Get();
    if (gm && !gm->fromFade) return;
    Invoke("FadeDelay", kFadeDelay);
    if (gm) gm->fromFade = false;
}

void SplashManager::FadeDelay() {
    if (GameManager* gm = GameManager::Instance.Get()) gm->InvokeFade();
    Invoke("Transition", kTransition);
}

void SplashManager::Transition() {
    SetActive(selectionMenu, true);
    gameObject().SetActive(false);
}

void SplashManager::ToggleSound() {
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->ToggleVolume();
    ShowSoundFaces();
}

void SplashManager::OpenParental() { SetActive(parental, true); }

// A setting that was never stored reads as 1, so the sound shows as on; any other value shows the
// off face.
void SplashManager::ShowSoundFaces() {
    const bool on = Settings::GetInt(AudioManager::SoundKey(), 1) == 1;
    SetActive(soundOn, on);
    SetActive(soundOff, !on);
}

}  // namespace rl
