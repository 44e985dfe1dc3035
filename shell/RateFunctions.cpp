/*
 * Turns the player's answer to the rating popup into its effects. The buttons and the back key all
 * pass through TakeChoice, which lets one of them win and plays the click; the winner then reports
 * its tap and triggers the closing animation. Agreeing also starts the review through RateNativo,
 * and both agreeing and refusing for good store the mark through RateController.
 */
#include "shell/RateFunctions.h"

#include <string>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/input/Input.h"
#include "services/FirebaseManager.h"
#include "shell/GameManager.h"
#include "shell/RateController.h"
#include "shell/RateNativo.h"

namespace rl {

namespace {

// Lost when analytics is not there or not ready yet, as every button tap.
void ReportTap(const char* button) {
    if (FirebaseManager* analytics = FirebaseManager::Instance())
        analytics->FirebaseButtonTapEvent(button, RateFunctions::kScreenName);
}

}  // namespace

const MethodTable& RateFunctions::Methods() const {
    static const auto table = MethodTable::Of<RateFunctions>({
        {"OpenRate", &RateFunctions::OpenRate},
        {"CloseRate", &RateFunctions::CloseRate},
        {"DontShowAgainRate", &RateFunctions::DontShowAgainRate},
        {"Disable", &RateFunctions::Disable},
    });
    return table;
}

void RateFunctions::Start() {
    animator = GetComponent<Animator>();
    audio_source = GetComponent<AudioSource>();
    if (!animator) Log::Error("RateFunctions on '{}': no animator; the popup neither opens nor closes", gameObject().name());
    Trigger("Open");
}

void RateFunctions::Update() {
    // The key is tested first because TakeChoice uses up the single choice: in the other order the
    // first frame would take it with no key pressed, and the buttons would be dead.
    if (!Input::GetBackDown() || !TakeChoice()) return;
    Trigger("Close");
    ReportTap("btn_android_return");
}

// Stores no mark, unlike the other two buttons, so a later occasion can bring the popup up again.
void RateFunctions::CloseRate() {
    if (!TakeChoice()) return;
    ReportTap("btn_no");
    Trigger("Close");
}

void RateFunctions::OpenRate() {
    if (!TakeChoice()) return;
    if (RateNativo* review = RateNativo::Instance.Get()) review->Rate();
    else Log::Error("RateFunctions: no review flow in the scene; the player agreed to rate and nothing opens");
    // Runs whether or not a review flow was found: the player's agreement alone settles that the
    // popup is not offered again.
    RateController::DoNotShow();
    ReportTap("btn_yes");
    Trigger("Close");
}

void RateFunctions::DontShowAgainRate() {
    if (!TakeChoice()) return;
    RateController::DoNotShow();
    ReportTap("btn_dontAskAgain");
    Trigger("Close");
}

void RateFunctions::Disable() { gameObject().SetActive(false); }

bool RateFunctions::TakeChoice() {
    // Input that arrives while the popup is closing stops here, so a quick double tap gives one
    // click, one report and one Close.
    if (clicked) return false;
    clicked = true;
    Click();
    return true;
}

void RateFunctions::Click() {
    GameManager* gm = GameManager::Instance.Get();
    // Without a game manager the default key is read, so the stored sound setting can still be
    // looked up.
    const std::string key = gm ? gm->PP_Sound : GameManager::kDefaultSoundKey;
    if (Settings::GetInt(key, 0) != 1) return;
    if (!audio_source) audio_source = GetComponent<AudioSource>();  // before Start, as in Trigger
    if (AudioSource* source = audio_source.Get()) source->Play();
}

void RateFunctions::Trigger(const char* name) {
    // A tap can come in the popup's first frame, before Start has run.
    if (!animator) animator = GetComponent<Animator>();
    if (Animator* a = animator.Get()) a->SetTrigger(name);
}

}  // namespace rl
