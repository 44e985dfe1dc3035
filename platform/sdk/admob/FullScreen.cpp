// The full-screen formats: a request hands the new ad (or an error) over;
// the ad shows once, over the game, pausing the application while it is up,
// with the events a phone raises in a phone's order.
#include <algorithm>
#include <atomic>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdk/admob/AdScreens.h"
#include "platform/sdk/admob/AdmobSession.h"

namespace rl::sdk::admob {

using json = nlohmann::json;

struct FullScreenAd::State {
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    ResponseInfo info;
    uint64_t generation = 0;  // the run it was loaded in
    std::atomic<bool> shown{false};
    // Read by the callbacks on the SDK's thread: once set, nothing more is told.
    std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>>(false);
};

// The formats' constructors are the SDK's own: only a load makes an ad.
struct FullScreenAdAccess {
    template <class Ad>
    static std::shared_ptr<Ad> Make(std::shared_ptr<FullScreenAd::State> state) {
        return std::shared_ptr<Ad>(new Ad(std::move(state)));
    }
};

namespace {

using State = FullScreenAd::State;

// The show errors, with the codes the SDK gives them.
const AdError kReused{1, "the ad has already been shown; load a new one"};
const AdError kNotForeground{3, "the app is not in the foreground: another full-screen ad is showing"};
const AdError kScreenTaken{3, "the app is not in the foreground: something else holds the screen"};

const char* Title(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::Rewarded: return "Rewarded";
        case AdFormat::RewardedInterstitial: return "Rewarded interstitial";
        case AdFormat::AppOpen: return "App open";
        case AdFormat::Banner: break;
    }
    return "Banner";
}

bool Rewarding(AdFormat format) { return format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial; }

// The ad on screen. It belongs to the engine it was shown under: when that
// engine goes, so does the page, and nobody is told.
class Showing : public FullScreenPage {
public:
    std::shared_ptr<State> ad;
    AdEvents events;  // the game's handlers as they were at Show
    std::function<void(const Reward&)> onReward;
    bool granted = false;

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

void Note(const State& ad, const char* call, json extra = json::object()) {
    json entry = {{"call", call}, {"format", FormatName(ad.format)}, {"unit", ad.unit}};
    entry.update(extra);
    session::Record(entry);
}

// Hands a handler to the SDK's thread; it is not called once the ad is destroyed.
template <class Fn, class... Args>
void Tell(const State& ad, bool nextFrame, const Fn& handler, Args... args) {
    if (!handler) return;
    auto job = [gone = ad.gone, handler, args...] {
        if (!gone->load()) handler(args...);
    };
    if (nextFrame) session::DeliverNextFrame(job);
    else session::Deliver(job);
}

// Takes the page off the screen and gives the game back; `told`: the game
// hears of the close.
void TakeDown(const std::shared_ptr<Showing>& showing, bool told) {
    if (TheShowing() != showing) return;
    TheShowing().reset();
    showing->Close();
    if (!told) return;
    Note(*showing->ad, "close", {{"rewarded", showing->granted}});
    Log::Info("AdMob: the {} ad {} closed", FormatName(showing->ad->format), showing->ad->unit);
    Tell(*showing->ad, true, showing->events.OnAdFullScreenContentClosed);
}

void Click(Showing& showing) {
    Note(*showing.ad, "click");
    Log::Info("AdMob: the {} ad {} was clicked", FormatName(showing.ad->format), showing.ad->unit);
    Tell(*showing.ad, true, showing.events.OnAdClicked);
}

// The countdown has ended: the reward, then the ad closes by itself.
void Grant(const std::shared_ptr<Showing>& showing) {
    if (TheShowing() != showing || showing->granted) return;
    showing->granted = true;
    const AdmobBehaviour b = session::Behaviour();
    const Reward reward{b.rewardType, b.rewardAmount};
    Note(*showing->ad, "reward", {{"type", reward.Type}, {"amount", reward.Amount}});
    Tell(*showing->ad, false, showing->onReward, reward);
    TakeDown(showing, true);
}

void Showing::EngineGone() {
    // The door's lock keeps this alive while it is let go.
    if (TheShowing().get() == this) TheShowing().reset();
}

template <class Ad>
void Load(AdFormat format, const std::string& unit, const AdRequest& request, typename Ad::LoadCallback callback) {
    session::Outcome outcome = session::Request(format, unit, request);
    bool scheduled =
        session::Later(session::Clock::Unscaled, outcome.delay, [format, unit, callback = std::move(callback), outcome] {
            session::RecordResult(format, unit, outcome.error);
            std::shared_ptr<Ad> ad;
            if (!outcome.error) {
                auto state = std::make_shared<State>();
                state->format = format;
                state->unit = unit;
                state->info = {kAdapterClassName};
                state->generation = session::Generation();
                ad = FullScreenAdAccess::Make<Ad>(std::move(state));
            }
            if (callback) session::Deliver([callback, ad, error = outcome.error] { callback(ad, error); });
        });
    if (!scheduled)
        Log::Error("AdMob: {} ad {} requested without a running engine; no answer will come", FormatName(format), unit);
}

}  // namespace

// ---------------------------------------------------------------- the stand-in's side

void ForgetFullScreen() {
    if (auto showing = TheShowing()) TakeDown(showing, false);
}

std::string ShowingFormat() { return TheShowing() ? FormatName(TheShowing()->ad->format) : ""; }

bool CloseShowing() { return FullScreenPage::TapClose(TheShowing().get()); }

bool ClickShowing() { return FullScreenPage::TapBody(TheShowing().get()); }

const FullScreenPage* ShowingPage() { return TheShowing().get(); }

// ---------------------------------------------------------------- FullScreenAd

FullScreenAd::~FullScreenAd() = default;

bool FullScreenAd::CanShowAd() const {
    return !state_->shown.load() && !state_->gone->load() && state_->generation == session::Generation();
}

void FullScreenAd::Destroy() {
    if (state_->gone->exchange(true)) return;
    Note(*state_, "destroy");
    // A destroyed ad leaves the screen at once, without a word.
    if (auto showing = TheShowing(); showing && showing->ad == state_) TakeDown(showing, false);
}

ResponseInfo FullScreenAd::GetResponseInfo() const { return state_->info; }

const std::string& FullScreenAd::adUnitId() const { return state_->unit; }

void FullScreenAd::ShowWithReward(std::function<void(const Reward&)> onReward) {
    State& s = *state_;
    Note(s, "show");
    auto door = session::Door();
    if (!door) {
        Log::Error("AdMob: the {} ad {} shown without a running engine; nothing happens", FormatName(s.format), s.unit);
        return;
    }
    if (s.gone->load() || s.generation != session::Generation()) {
        Log::Warning("AdMob: the {} ad {} was shown after it was destroyed (or in an earlier run); ignored",
                     FormatName(s.format), s.unit);
        return;
    }
    auto fail = [&](const AdError& e) {
        Note(s, "show_failed", {{"code", e.code}, {"message", e.message}});
        Log::Warning("AdMob: the {} ad {} cannot be shown: error {}: {}", FormatName(s.format), s.unit, e.code,
                     e.message);
        Tell(s, true, OnAdFullScreenContentFailed, e);
    };
    if (s.shown.load()) return fail(kReused);
    if (TheShowing()) return fail(kNotForeground);

    auto showing = std::make_shared<Showing>();
    showing->ad = state_;
    showing->events = *this;
    showing->onReward = std::move(onReward);
    const AdmobBehaviour b = session::Behaviour();
    const double now = Engine::Current().realtime();
    const bool rewarding = Rewarding(s.format);
    AdPage::Content content{"AdMob", Title(s.format), now, rewarding ? now + b.showSeconds : -1};
    // An interstitial makes the player wait before it can be closed; the
    // rewarded kinds may be closed at once, giving up the reward.
    if (s.format == AdFormat::Interstitial) content.closableAt = now + b.closeAfterSeconds;
    if (!FullScreenPage::OpenIn(
            TheShowing(), showing, door, content, [](const std::shared_ptr<Showing>& sh) { Click(*sh); },
            [](const std::shared_ptr<Showing>& sh) { TakeDown(sh, true); }))
        return fail(kScreenTaken);
    std::weak_ptr<Showing> weak = showing;
    s.shown = true;
    Log::Info("AdMob: the {} ad {} is on screen", FormatName(s.format), s.unit);

    Note(s, "impression");
    const AdValue value = session::Paid(s.format, s.unit);
    Tell(s, true, showing->events.OnAdFullScreenContentOpened);
    Tell(s, true, showing->events.OnAdImpressionRecorded);
    Tell(s, true, showing->events.OnAdPaid, value);

    // The ad's own time is the run's: the paused game's stands still.
    if (rewarding) {
        session::Later(session::Clock::Run, b.showSeconds, [weak] {
            if (auto sh = weak.lock()) Grant(sh);
        });
    } else if (Device::IsHeadless()) {
        // A headless player watches for a while and closes it, once it may.
        const double watch = std::max(b.showSeconds, content.closableAt - now);
        session::Later(session::Clock::Run, watch, [weak] {
            if (auto sh = weak.lock()) TakeDown(sh, true);
        });
    }
}

// ---------------------------------------------------------------- the formats

void InterstitialAd::Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback) {
    admob::Load<InterstitialAd>(AdFormat::Interstitial, adUnitId, request, std::move(callback));
}
void InterstitialAd::Show() { ShowWithReward({}); }

void RewardedAd::Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback) {
    admob::Load<RewardedAd>(AdFormat::Rewarded, adUnitId, request, std::move(callback));
}
void RewardedAd::Show(std::function<void(const Reward&)> onReward) { ShowWithReward(std::move(onReward)); }

void RewardedInterstitialAd::Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback) {
    admob::Load<RewardedInterstitialAd>(AdFormat::RewardedInterstitial, adUnitId, request, std::move(callback));
}
void RewardedInterstitialAd::Show(std::function<void(const Reward&)> onReward) { ShowWithReward(std::move(onReward)); }

void AppOpenAd::Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback) {
    admob::Load<AppOpenAd>(AdFormat::AppOpen, adUnitId, request, std::move(callback));
}
void AppOpenAd::Show() { ShowWithReward({}); }

}  // namespace rl::sdk::admob
