#pragma once
// Splash_Lumaro: the self-running logo of the maker.
//
// When created it asks for the screen's refresh rate as the frame rate. When
// it first runs it loads sceneToGo in the background with the activation held
// back, and lets the new scene in once the logo's sound has had its length
// and the load is ready, so the switch itself shows no loading pause. The
// logo animation asks for the sound ("PlaySoundFromAnimation").
//
// Bad data never keeps the game on the logo: without a sound the switch
// comes as soon as the load is ready, and a scene name that the game does not
// know is logged and replaced by the menu's.
#include <memory>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace rl {

namespace splash {

// Where a logo goes when the scene it names does not exist.
inline constexpr const char* kFallbackScene = "MainMenu";
// A load whose activation is held back stops at this progress once only the
// activation is left to do.
inline constexpr float kReadyProgress = 0.9f;

// Starts loading `scene` (or the fallback, when the game has no such scene)
// in the background as the only scene, with the activation held back. Null,
// after logging why, when there is nothing to load. `who` names the caller in
// the log.
std::shared_ptr<AsyncOperation> StartHeldLoad(const std::string& scene, std::string_view who);

}  // namespace splash

class Splash_Lumaro : public Component {
public:
    // ---- fields ----
    std::string sceneToGo = "NOMBRE_ESCENA";
    Ref<AudioSource> audioSource;  // its clip's length is the logo's duration

    // ---- operations ----
    // Loads `scene` in the background and switches to it once `waitTime`
    // seconds have passed and the load is ready. A request while a switch is
    // underway is ignored (logged).
    void LoadScene(const std::string& scene, float waitTime);
    // Called by the logo animation.
    void PlaySoundFromAnimation();

    // True from a LoadScene that started a load until the switch or its end.
    bool switching() const;

    void Awake() override;
    void Start() override;
    const MethodTable& Methods() const override;

private:
    Routine CoLoadScene(std::shared_ptr<AsyncOperation> load, float waitTime);

    RoutineHandle switch_;
};

}  // namespace rl
