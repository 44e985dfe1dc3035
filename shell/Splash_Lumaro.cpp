/*
 * Shows a logo while the next scene loads behind it. Start takes the length of the logo's clip as
 * the shortest stay and passes it to LoadScene, which starts a held load and a coroutine that
 * releases it once both the time and the load are done. The sound itself starts separately, when
 * PlaySoundFromAnimation is called. StartHeldLoad also serves SplashManagerLumaro.
 */
#include "shell/Splash_Lumaro.h"

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "shell/AudioManager.h"

namespace rl {

namespace splash {

// Falls back to kFallbackScene for an empty or unknown name, and returns null when that is missing
// as well, so callers must check. The scene stays held until the caller sets allowSceneActivation
// to true; who only labels the log lines.
std::shared_ptr<AsyncOperation> StartHeldLoad(const std::string& scene, std::string_view who) {
    std::string target = scene;
    if (!SceneManager::Has(target)) {
        if (target.empty()) Log::Error("{}: no scene to go to is set; going to '{}'", who, kFallbackScene);
        else Log::Error("{}: no scene named '{}'; going to '{}'", who, target, kFallbackScene);
        target = kFallbackScene;
        if (!SceneManager::Has(target)) {
            Log::Error("{}: no scene named '{}' either; staying here", who, target);
            return nullptr;
        }
    }
    std::shared_ptr<AsyncOperation> load = SceneManager::LoadSceneAsync(target);
    if (load) load->allowSceneActivation = false;
    return load;
}

}  // namespace splash

const MethodTable& Splash_Lumaro::Methods() const {
    static const auto table = MethodTable::Of<Splash_Lumaro>({
        {"PlaySoundFromAnimation", &Splash_Lumaro::PlaySoundFromAnimation},
    });
    return table;
}

void Splash_Lumaro::Awake() { Device::SetTargetFrameRate(Device::RefreshRate()); }

void Splash_Lumaro::Start() {
    float length = 0;
    const AudioSource* source = audioSource.Get();
    if (source && source->clip()) length = source->clip()->length();
    else Log::Warning("Splash_Lumaro: no logo sound; the logo lasts until the next scene is loaded");
    LoadScene(sceneToGo, length);
}

void Splash_Lumaro::LoadScene(const std::string& scene, float waitTime) {
    if (switching()) {
        Log::Warning("Splash_Lumaro: already switching scenes; the request for '{}' is ignored", scene);
        return;
    }
    std::shared_ptr<AsyncOperation> load = splash::StartHeldLoad(scene, "Splash_Lumaro");
    if (!load) return;
    // A negative or NaN wait (bad data) counts as none.
    if (!(waitTime > 0)) waitTime = 0;
    switch_ = StartCoroutine(CoLoadScene(std::move(load), waitTime));
}

void Splash_Lumaro::PlaySoundFromAnimation() {
    AudioSource* source = audioSource.Get();
    if (!source || !source->clip()) {
        Log::Warning("Splash_Lumaro: the logo animation asked for its sound, but there is none");
        return;
    }
    // The player's sound switch holds for the logo too, although the logo
    // plays its own source, outside the audio manager.
    if (Settings::GetInt(AudioManager::SoundKey(), 1) != 1) source->SetVolume(0);
    source->Play();
}

// A finished coroutine leaves its handle behind, so only one still running blocks a new request.
bool Splash_Lumaro::switching() const { return switch_ && Engine::Current().RoutineRunning(switch_); }

// The wait and the load overlap, so the logo lasts about as long as the slower of the two: with a
// 2 s clip, a load ready after 1 s is let in at 2 s, and one ready after 3 s at 3 s. A cancelled
// load ends the polling loop as well, since its progress might never reach the ready mark.
Routine Splash_Lumaro::CoLoadScene(std::shared_ptr<AsyncOperation> load, float waitTime) {
    // At least one frame passes here, so the switch never comes in the frame
    // the load started.
    co_await WaitForSeconds(waitTime);
    while (load->progress < splash::kReadyProgress && !load->cancelled) co_await NextFrame();
    if (load->cancelled) {
        Log::Info("Splash_Lumaro: another load replaced the switch");
        co_return;
    }
    load->allowSceneActivation = true;
}

}  // namespace rl
