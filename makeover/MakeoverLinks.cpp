/*
 * Supplies the default function behind each makeover link and wires them all in Reset. Each
 * default looks its manager up at the moment of the call, so a manager created after start-up is
 * still found and an absent one makes the call do nothing.
 */
#include "makeover/MakeoverLinks.h"

#include "ads/AdsManager.h"
#include "platform/input/Input.h"
#include "shell/AudioManager.h"
#include "shell/GameManager.h"
#include "shell/SoundListGame.h"

namespace rl {

namespace {

PointerState PrimaryPointer() {
    return {Input::GetPointerDown(), Input::GetPointer(), Input::GetPointerUp(), Input::pointerPosition()};
}

// Null when either the audio manager or the sound list is absent; MakeoverLinks::StopSound later
// skips a null source.
AudioSource* PlayPintarLoop() {
    if (!AudioManager::Instance || !SoundListGame::Instance) return nullptr;
    return AudioManager::Instance->PlaySound(SoundListGame::Instance->pintarloop, 1);
}

void StopEffect(AudioSource* source) {
    if (AudioManager::Instance) AudioManager::Instance->StopSound(source);
}

void ShowDressingRoomBanner() {
    if (auto* ads = Vesperlin::AdsManager::Instance()) ads->ShowBanner(false);
}

void RemoveBanner() {
    if (auto* ads = Vesperlin::AdsManager::Instance()) ads->DestroyBanner();
}

void AskInterstitial() {
    if (auto* ads = Vesperlin::AdsManager::Instance()) ads->ShowInterstitialAd();
}

void AskRewarded() {
    if (auto* ads = Vesperlin::AdsManager::Instance()) ads->ShowRewarded();
}

// An empty answer, unlike a look of five zeros, tells the painter to leave the scene's princess as
// she is.
std::optional<PrincessLook> ChosenPrincess() {
    if (!GameManager::Instance) return std::nullopt;
    const GameManager& gm = *GameManager::Instance;
    return PrincessLook{gm.skinToLoad, gm.eyeToLoad, gm.browsToLoad, gm.hairToLoad, gm.dressToLoad};
}

}  // namespace

// These must stay defined above kWired: the statics of one source file are initialised in order of
// definition, so a Reset that ran earlier would be undone when the functions were constructed.
std::function<PointerState()> MakeoverLinks::pointer;
std::function<AudioSource*()> MakeoverLinks::playPaintLoop;
std::function<void(AudioSource*)> MakeoverLinks::stopSound;
std::function<void()> MakeoverLinks::showBanner;
std::function<void()> MakeoverLinks::destroyBanner;
std::function<void()> MakeoverLinks::showInterstitial;
std::function<void()> MakeoverLinks::showRewarded;
std::function<std::optional<PrincessLook>()> MakeoverLinks::princess;

void MakeoverLinks::Reset() {
    pointer = PrimaryPointer;
    playPaintLoop = PlayPintarLoop;
    stopSound = StopEffect;
    showBanner = ShowDressingRoomBanner;
    destroyBanner = RemoveBanner;
    showInterstitial = AskInterstitial;
    showRewarded = AskRewarded;
    princess = ChosenPrincess;
}

namespace {
// The links start wired to the game's own managers.
const bool kWired = (MakeoverLinks::Reset(), true);
}  // namespace

}  // namespace rl
