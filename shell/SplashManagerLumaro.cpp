/*
 * Plays a sound or switches scenes when told to by name. LoadScene gets a held load from
 * splash::StartHeldLoad and hands it to a coroutine, which polls its progress and finally lets the
 * scene in. The coroutine's handle is kept in switch_, which is how a second request is recognised
 * while the first still runs.
 */
#include "shell/SplashManagerLumaro.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "shell/AudioManager.h"
#include "shell/Splash_Lumaro.h"

namespace rl {

const MethodTable& SplashManagerLumaro::Methods() const {
    static const auto table = MethodTable::Of<SplashManagerLumaro>({
        {"PlayMusicota", &SplashManagerLumaro::PlayMusicota},
        {"LoadScene", &SplashManagerLumaro::LoadScene},
    });
    return table;
}

void SplashManagerLumaro::PlayMusicota() {
    if (!sonido) {
        Log::Warning("SplashManagerLumaro: no sound is set; nothing played");
        return;
    }
    AudioManager* audio = AudioManager::Instance.Get();
    if (!audio) {
        Log::Warning("SplashManagerLumaro: no AudioManager in the loaded scenes; '{}' not played", sonido->name());
        return;
    }
    audio->PlaySound(sonido, 1);
}

void SplashManagerLumaro::LoadScene() {
    if (switching()) {
        Log::Warning("SplashManagerLumaro: already switching scenes; the request for '{}' is ignored", scename);
        return;
    }
    std::shared_ptr<AsyncOperation> load = splash::StartHeldLoad(scename, "SplashManagerLumaro");
    if (load) switch_ = StartCoroutine(CoLoadScene(std::move(load)));
}

// The handle stays set after the coroutine ends, so the engine is asked whether it still runs.
bool SplashManagerLumaro::switching() const { return switch_ && Engine::Current().RoutineRunning(switch_); }

Routine SplashManagerLumaro::CoLoadScene(std::shared_ptr<AsyncOperation> load) {
    while (load->progress < splash::kReadyProgress) {
        if (load->cancelled) {
            Log::Info("SplashManagerLumaro: another load replaced the switch");
            co_return;
        }
        co_await NextFrame();
    }
    // Seen ready: the activation follows in the next frame.
    co_await NextFrame();
    // The load can be replaced during the extra frame too, after the loop's own check has passed.
    if (load->cancelled) co_return;
    load->allowSceneActivation = true;
}

}  // namespace rl
