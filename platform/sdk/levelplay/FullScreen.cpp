// Interstitials and rewarded videos: loads (the game's for interstitials,
// the SDK's own for rewarded videos), and the ad on screen over the game,
// pausing the application while it is up, with the events in a phone's
// order.
#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdk/AdScreens.h"
#include "platform/sdk/levelplay/LevelPlaySession.h"

namespace rl::sdk::levelplay {

namespace {

using json = nlohmann::json;

constexpr const char* kInterstitial = "interstitial";
constexpr const char* kRewardedVideo = "rewarded_video";
constexpr const char* kInterstitialPlacement = "DefaultInterstitial";

const LevelPlayError kNotReady{2, "no interstitial is ready: load one and wait for OnAdReady"};
const LevelPlayError kNotAvailable{2, "no rewarded video is available: wait for OnAdAvailable"};

// Main thread only.
struct Ads {
    bool interstitialReady = false;
    bool rewardedLoading = false;
    bool rewardedAvailable = false;
};

Ads& TheAds() {
    static Ads a;
    return a;
}

Placement RewardedPlacement() {
    const LevelPlayBehaviour b = session::Behaviour();
    return {"DefaultRewardedVideo", b.rewardName, b.rewardAmount};
}

// The ad on screen. It belongs to the engine it was shown under: when that
// engine goes, so does the page, and nobody is told.
class Showing : public FullScreenPage {
public:
    const char* format = kInterstitial;
    bool granted = false;
    bool rewarded() const { return std::string_view(format) == kRewardedVideo; }

protected:
    void EngineGone() override;
};

// Main thread only. Never destroyed: a page may still be open when the
// process ends, and closing it then would reach into the input module's own
// statics.
std::shared_ptr<Showing>& TheShowing() {
    static auto* showing = new std::shared_ptr<Showing>();
    return *showing;
}

void Showing::EngineGone() {
    // The door's lock keeps this alive while it is let go.
    if (TheShowing().get() == this) TheShowing().reset();
}

void Note(const char* call, const char* format, json extra = json::object()) {
    json entry = {{"call", call}, {"format", format}};
    entry.update(extra);
    session::Record(entry);
}

// Takes the page off the screen and gives the game back; `told`: the game
// hears of the close (and a rewarded video's next one loads).
void TakeDown(const std::shared_ptr<Showing>& showing, bool told) {
    if (TheShowing() != showing) return;
    TheShowing().reset();
    showing->Close();
    if (!told) return;
    Note("close", showing->format, {{"rewarded", showing->granted}});
    Log::Info("LevelPlay: the {} closed", showing->format);
    if (showing->rewarded()) {
        session::Raise([] { LevelPlayRewardedVideoEvents::OnAdClosed.Raise(); });
        LoadRewardedVideo();
    } else {
        session::Raise([] { LevelPlayInterstitialEvents::OnAdClosed.Raise(); });
    }
}

void Click(const Showing& showing) {
    Note("click", showing.format);
    Log::Info("LevelPlay: the {} was clicked", showing.format);
    if (showing.rewarded())
        session::Raise([p = RewardedPlacement()] { LevelPlayRewardedVideoEvents::OnAdClicked.Raise(p); });
    else
        session::Raise([] { LevelPlayInterstitialEvents::OnAdClicked.Raise(); });
}

// The countdown has run: the reward, then the video closes by itself.
void Grant(const std::shared_ptr<Showing>& showing) {
    if (TheShowing() != showing || showing->granted) return;
    showing->granted = true;
    const Placement p = RewardedPlacement();
    Note("reward", kRewardedVideo, {{"placement", p.placementName}, {"name", p.rewardName}, {"amount", p.rewardAmount}});
    session::Raise([p] { LevelPlayRewardedVideoEvents::OnAdRewarded.Raise(p); });
    TakeDown(showing, true);
}

// The show's failure, told in the next frame.
void ShowFailed(const char* format, const LevelPlayError& error) {
    session::RecordFailure("show_failed", format, error);
    if (std::string_view(format) == kRewardedVideo)
        session::Raise([error] { LevelPlayRewardedVideoEvents::OnAdShowFailed.Raise(error); });
    else
        session::Raise([error] { LevelPlayInterstitialEvents::OnAdShowFailed.Raise(error); });
}

// A show of `format`, recorded: it fails (in the next frame) unless the ad
// is `ready` and the screen is free; else the ad's page goes over the game
// and the ad is no longer ready.
std::shared_ptr<Showing> Show(const char* call, const char* format, bool& ready, const LevelPlayError& notReady,
                              const char* title, double closableAfter, bool countdown) {
    Note("show", format);
    if (!session::Running(call)) return nullptr;
    if (!ready) {
        ShowFailed(format, notReady);
        return nullptr;
    }
    if (TheShowing() || FullScreenPage::ScreenTaken()) {
        ShowFailed(format, kScreenTaken);
        return nullptr;
    }
    const LevelPlayBehaviour b = session::Behaviour();
    const double now = Engine::Current().realtime();
    auto showing = std::make_shared<Showing>();
    showing->format = format;
    // No longer ready once the game hears of its pause under the ad.
    ready = false;
    if (!FullScreenPage::OpenIn(
            TheShowing(), showing, MainThreadDoor::Current(),
            {"LevelPlay", title, now + closableAfter, countdown ? now + b.showSeconds : -1},
            [](const std::shared_ptr<Showing>& sh) { Click(*sh); },
            [](const std::shared_ptr<Showing>& sh) { TakeDown(sh, true); })) {
        ready = true;
        ShowFailed(format, kScreenTaken);
        return nullptr;
    }
    Log::Info("LevelPlay: the {} is on screen", format);
    return showing;
}

}  // namespace

// ---------------------------------------------------------------- the SDK's own loads

void LoadRewardedVideo() {
    auto& a = TheAds();
    if (a.rewardedLoading || a.rewardedAvailable || !Initialised()) return;
    a.rewardedLoading = true;
    Note("load", kRewardedVideo);
    const session::Outcome outcome = session::Request();
    session::Later(StepClock::Unscaled, outcome.delay, [outcome] {
        TheAds().rewardedLoading = false;
        session::RecordResult(kRewardedVideo, outcome.error);
        if (outcome.error) {
            // The SDK tries again by itself a while later.
            const double again = std::max(5.0, session::Behaviour().loadAfterSeconds);
            session::Later(StepClock::Unscaled, again, LoadRewardedVideo);
            return;
        }
        // Available from the event on, until a show.
        TheAds().rewardedLoading = true;
        session::Raise([] {
            auto& a = TheAds();
            a.rewardedLoading = false;
            a.rewardedAvailable = true;
            LevelPlayRewardedVideoEvents::OnAdAvailable.Raise();
        });
    });
}

// ---------------------------------------------------------------- the stand-in's side

void ForgetFullScreen() {
    if (auto showing = TheShowing()) TakeDown(showing, false);
    TheAds() = {};
}

std::string ShowingFormat() { return TheShowing() ? TheShowing()->format : ""; }

bool CloseShowing() { return FullScreenPage::TapClose(TheShowing().get()); }

bool ClickShowing() { return FullScreenPage::TapBody(TheShowing().get()); }

const FullScreenPage* ShowingPage() { return TheShowing().get(); }

// ---------------------------------------------------------------- interstitials

void LevelPlay::LoadInterstitial() {
    Note("load", kInterstitial);
    if (!session::Running("LoadInterstitial")) return;
    if (!Initialised()) {
        session::RecordResult(kInterstitial, kNotInitialised);
        session::Raise([] { LevelPlayInterstitialEvents::OnAdLoadFailed.Raise(kNotInitialised); });
        return;
    }
    const session::Outcome outcome = session::Request();
    session::Later(StepClock::Unscaled, outcome.delay, [outcome] {
        session::RecordResult(kInterstitial, outcome.error);
        if (outcome.error) {
            session::Raise([e = *outcome.error] { LevelPlayInterstitialEvents::OnAdLoadFailed.Raise(e); });
            return;
        }
        // Ready from the event on, until a show.
        session::Raise([] {
            TheAds().interstitialReady = true;
            LevelPlayInterstitialEvents::OnAdReady.Raise();
        });
    });
}

bool LevelPlay::IsInterstitialReady() { return TheAds().interstitialReady; }

void LevelPlay::ShowInterstitial() {
    const LevelPlayBehaviour b = session::Behaviour();
    auto showing = Show("ShowInterstitial", kInterstitial, TheAds().interstitialReady, kNotReady, "Interstitial",
                        b.closeAfterSeconds, false);
    if (!showing) return;
    session::Raise([] {
        LevelPlayInterstitialEvents::OnAdOpened.Raise();
        LevelPlayInterstitialEvents::OnAdShowSucceeded.Raise();
    });
    session::Impression(kInterstitial, kInterstitialPlacement);
    if (Device::IsHeadless()) {
        // A headless player watches for a while and closes it, once it may.
        std::weak_ptr<Showing> weak = showing;
        session::Later(StepClock::Run, std::max(b.showSeconds, b.closeAfterSeconds), [weak] {
            if (auto sh = weak.lock()) TakeDown(sh, true);
        });
    }
}

// ---------------------------------------------------------------- rewarded videos

bool LevelPlay::IsRewardedVideoAvailable() { return TheAds().rewardedAvailable; }

void LevelPlay::ShowRewardedVideo() {
    // Closable at once: closed before its countdown has run, it grants nothing.
    auto showing =
        Show("ShowRewardedVideo", kRewardedVideo, TheAds().rewardedAvailable, kNotAvailable, "Rewarded video", 0, true);
    if (!showing) return;
    session::Raise([] {
        LevelPlayRewardedVideoEvents::OnAdOpened.Raise();
        LevelPlayRewardedVideoEvents::OnAdUnavailable.Raise();
    });
    session::Impression(kRewardedVideo, "DefaultRewardedVideo");
    std::weak_ptr<Showing> weak = showing;
    session::Later(StepClock::Run, session::Behaviour().showSeconds, [weak] {
        if (auto sh = weak.lock()) Grant(sh);
    });
}

}  // namespace rl::sdk::levelplay
