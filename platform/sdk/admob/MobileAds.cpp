// The SDK's start-up, its main-thread queue, and the stand-in's controls.
#include "platform/sdk/admob/MobileAds.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "platform/input/SceneDump.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/AdScreens.h"
#include "platform/sdk/admob/AdmobSession.h"

namespace rl::sdk::admob {

namespace {

using json = nlohmann::json;
using Completion = std::function<void(const InitializationStatus&)>;

constexpr const char* kPluginVersion = "rosalume-admob-standin 9.2.0";
// The anchored adaptive banner: this tall, but never more than this share of the view.
constexpr int kAdaptiveHeightDp = 90;
// StripRect in Banner.cpp holds adaptive strips to the same share with its own literal 0.15f;
// change one without the other and the measured height and the drawn height part.
constexpr float kAdaptiveMaxShare = 0.15f;

// Main thread only.
struct Startup {
    bool initialised = false;
    bool initialising = false;
    // Completions from Initialize calls made before start-up has finished; Complete hands them
    // over in call order.
    std::vector<Completion> waiting;
};

Startup& TheStartup() {
    static Startup s;
    return s;
}

InitializationStatus Status() { return {{{kAdapterClassName, "ready"}}}; }

// Runs from the timer that Initialize sets. The flags change before the completions go out, so a
// later Initialize takes the already-started path instead of joining a list that no timer will
// empty.
void Complete() {
    auto& s = TheStartup();
    s.initialised = true;
    s.initialising = false;
    session::Record({{"call", "initialized"}});
    Log::Info("AdMob: the Mobile Ads SDK is initialised");
    // The exchange empties the list as it is read, so each completion goes out once: three
    // Initialize calls during start-up give three deliveries from one timer.
    for (auto& done : std::exchange(s.waiting, {}))
        session::Deliver([done = std::move(done)] { done(Status()); });
}

}  // namespace

const char* ToString(MaxAdContentRating r) {
    switch (r) {
        case MaxAdContentRating::G: return "G";
        case MaxAdContentRating::PG: return "PG";
        case MaxAdContentRating::T: return "T";
        case MaxAdContentRating::MA: return "MA";
        default: return "";
    }
}

bool Initialised() { return TheStartup().initialised; }

// Completions still waiting are discarded uncalled, and the next Initialize starts a timer of its
// own.
void ForgetInitialisation() { TheStartup() = {}; }

// ---------------------------------------------------------------- MobileAds

void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
    session::Record({{"call", "ios_app_pause_on_background"}, {"pause", pause}});
}

void MobileAds::SetRequestConfiguration(const RequestConfiguration& c) {
    // The result is not looked at: the configuration is stored and recorded even without a running
    // engine, unlike Initialize, which stops there.
    session::Door();
    session::SetConfiguration(c);
    json entry = session::Tags(c);
    entry["call"] = "configure";
    entry["test_device_ids"] = c.TestDeviceIds;
    session::Record(entry);
}

RequestConfiguration MobileAds::GetRequestConfiguration() { return session::Configuration(); }

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    session::Record({{"call", "initialize"}});
    if (!session::Door()) {
        Log::Error("AdMob: Initialize without a running engine; it will never complete");
        return;
    }
    auto& s = TheStartup();
    if (s.initialised) {
        // Already started: the completion comes again, at once.
        if (onComplete) session::DeliverNextFrame([done = std::move(onComplete)] { done(Status()); });
        return;
    }
    // Queued before the check below, so a call made during start-up still gets its answer without
    // a second timer. An empty handler is left out because calling it would throw.
    if (onComplete) s.waiting.push_back(std::move(onComplete));
    if (s.initialising) return;
    s.initialising = true;
    session::Later(session::Clock::Unscaled, session::Behaviour().initAfterSeconds, Complete);
}

std::string MobileAds::GetPluginVersion() { return kPluginVersion; }

// ---------------------------------------------------------------- the main-thread queue

void MobileAdsEventExecutor::ExecuteInUpdate(std::function<void()> action) {
    // An empty std::function throws when called, so it is turned away here, while the caller is
    // still on the stack.
    if (!action) {
        Log::Warning("AdMob: ExecuteInUpdate was handed an empty action; nothing to run");
        return;
    }
    if (!session::PostToMainThread(std::move(action)))
        Log::Warning("AdMob: ExecuteInUpdate after the engine has gone; the action is dropped");
}

bool MobileAdsEventExecutor::IsMainThread() { return session::OnMainThread(); }

// ---------------------------------------------------------------- sizes

AdSize AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
    // A density-independent pixel is one pixel at 160 dpi. The lower bound of 1 keeps a reported
    // density of zero from dividing by zero.
    const float dpPerPixel = 160 / std::max(Device::Dpi(), 1.f);
    // At 320 dpi a view 800 pixels high gives 800 * 0.15 * 0.5 = 60, so the banner is 60 high; at
    // 2000 pixels the cap is 150 and the usual 90 stands. The width plays no part.
    const int cap = static_cast<int>(std::floor(Renderer::ViewSize().y * kAdaptiveMaxShare * dpPerPixel));
    // At least 1, so a tiny or empty view still yields a positive height.
    return {width, std::max(1, std::min(kAdaptiveHeightDp, cap)), true};
}

// ---------------------------------------------------------------- the stand-in

nlohmann::json AdmobStandIn::Defaults() { return AdmobBehaviour::Defaults(); }

void AdmobStandIn::Configure(const nlohmann::json& section) { session::SetBehaviour(AdmobBehaviour::Read(section)); }

// Banner views the game still holds are marked gone, so their LoadAd, Show and Hide only log a
// warning; a page on screen closes without its close event.
void AdmobStandIn::Start() {
    session::NewRun();
    ForgetInitialisation();
    ForgetFullScreen();
    ForgetBanners();
    // The lambda asks for the banner and the ad format each time it is called, so it reports the
    // screen as it is then, not as it was at Start.
    SetDumpSection("admob", [] { return DumpedFaces(TopBannerRect(), ShowingFormat()); });
}

void AdmobStandIn::Reset() {
    Configure(Defaults());
    Start();
}

std::string AdmobStandIn::ShowingFullScreen() { return ShowingFormat(); }
bool AdmobStandIn::CloseFullScreen() { return CloseShowing(); }
bool AdmobStandIn::ClickFullScreen() { return ClickShowing(); }
bool AdmobStandIn::ClickBanner() { return ClickTopBanner(); }
std::optional<Rect> AdmobStandIn::BannerStripRect() { return TopBannerRect(); }

// A bottom strip 100 pixels high gives 0 to 100; at the top of a 1000-pixel view it gives 900 to
// 1000. A corner strip yields its band too, though it need not span the width.
std::optional<std::pair<float, float>> AdmobStandIn::BannerStripYRange() {
    auto r = TopBannerRect();
    if (!r) return std::nullopt;
    return std::make_pair(r->y, r->y + r->h);
}

std::optional<Rect> AdmobStandIn::FullScreenBodyRect() { return FullScreenPage::BodyRect(ShowingPage()); }
std::optional<Rect> AdmobStandIn::FullScreenCloseRect() { return FullScreenPage::CloseRect(ShowingPage()); }
bool AdmobStandIn::FullScreenClosable() { return FullScreenPage::Closable(ShowingPage()); }

}  // namespace rl::sdk::admob
