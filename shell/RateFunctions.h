#pragma once
// RateFunctions: the rating popup itself, on the popup's object.
//
// When it first runs it finds the animator and the click source on its
// object and opens with the animator's "Open". The player then makes one
// choice, with one of three buttons or the back key; every later tap and
// key is ignored. Each choice clicks (under the click rule below), is
// reported as an analytics button tap on "popup_rate_screen", and closes the
// popup with "Close", whose animation ends by calling Disable:
//   rate (OpenRate)                 "btn_yes": the store review flow starts
//                                   and the popup is never shown again
//   no (CloseRate)                  "btn_no"
//   don't ask (DontShowAgainRate)   "btn_dontAskAgain": never shown again
//   the back key                    "btn_android_return"
// The click plays only when the stored sound setting (the game manager's
// sound key) is 1: a player who never touched the sound switch hears none.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace rl {

class Animator;
class AudioSource;

class RateFunctions : public Component {
public:
    static constexpr const char* kScreenName = "popup_rate_screen";

    // ---- operations (the popup's buttons) ----
    void OpenRate();
    void CloseRate();
    void DontShowAgainRate();
    // The end of the close animation: the popup goes away.
    void Disable();

    RateFunctions() { UseUpdate(); }
    void Start() override;
    void Update() override;
    const MethodTable& Methods() const override;

private:
    // True when this is the player's first choice: it is taken and clicks.
    bool TakeChoice();
    void Click();
    void Trigger(const char* name);

    Ref<Animator> animator;
    Ref<AudioSource> audio_source;
    bool clicked = false;  // a choice has been made; later input is ignored
};

}  // namespace rl
