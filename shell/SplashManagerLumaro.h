#pragma once
// SplashManagerLumaro: a logo driven from outside (animation events or
// controls). "PlayMusicota" plays its sound through the audio manager;
// "LoadScene" loads scename in the background with the activation held back
// and lets it in the frame after the load was seen ready, so the switch never
// comes in the frame the load started. It does nothing by itself.
//
// A scene name that the game does not know is logged and replaced by the
// menu's, as for Splash_Lumaro.
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace rl {

class SplashManagerLumaro : public Component {
public:
    // ---- fields ----
    std::string scename;
    AudioClipPtr sonido;

    // ---- operations ----
    void PlayMusicota();
    // A request while a switch is underway is ignored (logged).
    void LoadScene();

    bool switching() const;

    const MethodTable& Methods() const override;

private:
    Routine CoLoadScene(std::shared_ptr<AsyncOperation> load);

    RoutineHandle switch_;
};

}  // namespace rl
