#pragma once
// SplashManager: the title screen of "MainMenu".
//
// The first time the title is shown in a run it stays splashTime + 0.8 s,
// then the fade overlay starts and 0.5 s later the selection menu replaces
// the title ("OpenGame", "FadeDelay", "Transition"). Later visits (back from
// the dressing room) skip the title and open the selection menu at once.
// It also owns the sound button's two faces and opens the grown-ups' area.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace rl {

class SplashManager : public Component {
public:
    // ---- fields ----
    float splashTime = 0.5f;
    Ref<GameObject> selectionMenu;
    Ref<GameObject> soundOn;
    Ref<GameObject> soundOff;
    Ref<GameObject> parental;

    static constexpr float kFadeDelay = 0.8f;   // OpenGame -> FadeDelay
    static constexpr float kTransition = 0.5f;  // FadeDelay -> Transition

    // ---- operations ----
    void OpenGame();
    void FadeDelay();
    void Transition();
    void ToggleSound();
    void OpenParental();

    void Start() override;
    const MethodTable& Methods() const override;

private:
    void ShowSoundFaces();
};

}  // namespace rl
