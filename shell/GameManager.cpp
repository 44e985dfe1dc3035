#include "shell/GameManager.h"

#include "localization/Texts.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/engine/SingleInstance.h"
#include "shell/AudioManager.h"
#include "shell/FadeAnimController.h"

namespace rl {

Ref<GameManager> GameManager::Instance;

const MethodTable& GameManager::Methods() const {
    static const auto table = MethodTable::Of<GameManager>({
        {"InvokeFade", &GameManager::InvokeFade},
        {"DelayedLoad", &GameManager::DelayedLoad},
    });
    return table;
}

void GameManager::Awake() {
    // A duplicate's object is gone once this returns false: touch nothing.
    if (!RegisterInstance(Instance, this, Duplicates::DestroyObjectNow)) return;
    DontDestroyOnLoad(&gameObject());
}

// Runs once per run of the app: only the registered manager ever starts,
// and it survives every load.
void GameManager::Start() {
    ChooseLanguage();
    if (AudioManager* audio = AudioManager::Instance.Get())
        audioSourceGlit = audio->PlayLoopingSound(gliterSoundLoop, 1);
}

void GameManager::OnDestroy() { UnregisterInstance(Instance, this); }

void GameManager::ChooseLanguage() {
    language_ = Texts::ChooseStartLanguage(PP_LANG, "GameManager");
    Log::Info("GameManager: language_ = {}", ToString(language_));
}

void GameManager::LoadPrincesScene(int hair, int skin, int eye, int brows, int dress) {
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlaySound(buttonClip, 1);
    // The glitter loop belongs to the menus; it does not come back this run.
    if (AudioSource* glitter = audioSourceGlit.Get()) Destroy(glitter);
    audioSourceGlit.Reset();
    hairToLoad = hair;
    skinToLoad = skin;
    eyeToLoad = eye;
    browsToLoad = brows;
    dressToLoad = dress;
    // The load at 1 s meets the fade's full cover only if no frame is late.
    nextFadeUntilLoad_ = true;
    Invoke("InvokeFade", 0.5f);
    Invoke("DelayedLoad", 1.f);
}

void GameManager::InvokeFade() {
    if (nextFadeUntilLoad_) {
        nextFadeUntilLoad_ = false;
        ShowFadeUntilLoad();
        return;
    }
    if (GameObject* overlay = fade.Get()) overlay->SetActive(true);
}

void GameManager::ShowFadeUntilLoad() {
    GameObject* overlay = fade.Get();
    if (!overlay) return;
    overlay->SetActive(true);
    if (auto* controller = overlay->GetComponent<FadeAnimController>()) controller->HoldUntilLoad();
}

void GameManager::DelayedLoad() { SceneManager::LoadScene(kDressingRoomScene); }

}  // namespace rl
