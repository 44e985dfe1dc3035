#pragma once
// The AdMob SDK as it offers itself to the game: start-up with a request
// configuration, ad requests with extras, banner views and the four
// full-screen formats (interstitial, rewarded, rewarded interstitial,
// app-open), each with its events.
//
// Threads: the SDK calls back on a thread of its own (initialisation, loads,
// every ad event, rewards). The game's handlers must do nothing there but
// hand their bodies to the SDK layer's main-thread queue:
//
//   MobileAds::Initialize([](const InitializationStatus&) {
//       MobileAdsEventExecutor::ExecuteInUpdate([] { /* main thread, next frame */ });
//   });
//
// Every other call is made on the main thread.
//
// On the desktop it is a stand-in that behaves as the services file's
// "admob" section says (see docs/services.md): how long initialisation and
// loads take, the fill rate and the failure of an unfilled load, how long a
// shown ad stays and when a banner refreshes. A banner view that is shown is
// drawn as a labelled strip at the top or bottom of the game view; a shown
// full-screen ad covers the game (closable, a rewarded ad's countdown),
// pauses the application while it is up and resumes it as it closes, as a
// phone does; headless, a shown ad closes by itself after its time unless a
// script taps it. Every configuration, request (with its extras), show and
// paid event is recorded in the "ads" stream (<data>/ads.jsonl) with
// "network": "admob".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Math.h"
#include "platform/sdk/admob/AdValue.h"

namespace rl::sdk::admob {

struct AdError {
    int code = 0;
    std::string message;
    const std::string& GetMessage() const { return message; }
    int GetCode() const { return code; }
};
using LoadAdError = AdError;

struct ResponseInfo {
    std::string mediationAdapterClassName;
    const std::string& GetMediationAdapterClassName() const { return mediationAdapterClassName; }
};

struct Reward {
    std::string Type;
    double Amount = 0;
};

enum class TagForChildDirectedTreatment { Unspecified = -1, False = 0, True = 1 };
enum class TagForUnderAgeOfConsent { Unspecified = -1, False = 0, True = 1 };
enum class MaxAdContentRating { Unspecified, G, PG, T, MA };
const char* ToString(MaxAdContentRating r);  // "", "G", "PG", "T", "MA"

// The members are named as their types; inside the struct the types are
// named in full, or the members would hide them.
struct RequestConfiguration {
    admob::TagForChildDirectedTreatment TagForChildDirectedTreatment = admob::TagForChildDirectedTreatment::Unspecified;
    admob::TagForUnderAgeOfConsent TagForUnderAgeOfConsent = admob::TagForUnderAgeOfConsent::Unspecified;
    admob::MaxAdContentRating MaxAdContentRating = admob::MaxAdContentRating::Unspecified;
    std::vector<std::string> TestDeviceIds;
};

// One ad request: string extras for the network ("npa", "collapsible").
struct AdRequest {
    std::map<std::string, std::string> Extras;
};

struct InitializationStatus {
    // Adapter class name -> its state ("ready").
    std::map<std::string, std::string> adapterStatuses;
};

class MobileAds {
public:
    // iOS only; recorded, nothing else on the desktop.
    static void SetiOSAppPauseOnBackground(bool pause);
    static void SetRequestConfiguration(const RequestConfiguration& configuration);
    static RequestConfiguration GetRequestConfiguration();
    // Main thread. `onComplete` comes once, on the SDK's thread, after the
    // configured start-up time.
    static void Initialize(std::function<void(const InitializationStatus&)> onComplete);
    // The plugin's version ("rosalume-admob-standin 9.2.0").
    static std::string GetPluginVersion();
};

// The SDK layer's main-thread queue: any thread may hand it an action; the
// actions run in order on the main thread during the next frame.
class MobileAdsEventExecutor {
public:
    static void ExecuteInUpdate(std::function<void()> action);
    static bool IsMainThread();
};

struct AdSize {
    int width = 0;   // density-independent pixels; FullWidth: the screen's width
    int height = 0;
    bool adaptive = false;
    static constexpr int FullWidth = -1;
    static AdSize Banner() { return {320, 50, false}; }
    static AdSize Leaderboard() { return {728, 90, false}; }
    // The anchored adaptive size for the current orientation at `width`.
    static AdSize GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width);
    bool operator==(const AdSize&) const = default;
};

// What every ad object shares: its events, set before it is shown (each
// comes on the SDK's thread), its response info, and its end.
struct AdEvents {
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void(const AdValue&)> OnAdPaid;
};

// A banner view shows itself once its ad is filled, as on the phone (Hide
// keeps it off the screen); it is seen (an impression and its paid event)
// once per filled ad, and the SDK reloads it every refresh period.
class BannerView : public AdEvents {
public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    std::function<void()> OnBannerAdLoaded;
    std::function<void(const LoadAdError&)> OnBannerAdLoadFailed;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    // No event comes after it; the view leaves the screen. Destroying the
    // object does the same.
    void Destroy();
    ResponseInfo GetResponseInfo() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The full-screen formats. Load hands the new ad (or an error) to its
// callback on the SDK's thread; the ad can be shown once. An interstitial's
// close button takes taps after a while; the other formats' at once (a
// rewarded ad closed before its countdown ends grants nothing). Destroy
// takes a shown ad off the screen; no event comes after it.
class FullScreenAd : public AdEvents {
public:
    virtual ~FullScreenAd();
    bool CanShowAd() const;
    void Destroy();
    ResponseInfo GetResponseInfo() const;
    const std::string& adUnitId() const;

    struct State;

protected:
    // Only a load makes an ad (through FullScreenAdAccess, the SDK's own).
    explicit FullScreenAd(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void ShowWithReward(std::function<void(const Reward&)> onReward);
    std::shared_ptr<State> state_;
    friend struct FullScreenAdAccess;
};

class InterstitialAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError> error)>;
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
    void Show();
    using FullScreenAd::FullScreenAd;
};

class RewardedAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedAd> ad, std::optional<LoadAdError> error)>;
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
    // `onReward` comes on the SDK's thread when the ad grants its reward.
    void Show(std::function<void(const Reward&)> onReward);
    using FullScreenAd::FullScreenAd;
};

class RewardedInterstitialAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedInterstitialAd> ad, std::optional<LoadAdError> error)>;
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
    void Show(std::function<void(const Reward&)> onReward);
    using FullScreenAd::FullScreenAd;
};

class AppOpenAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, std::optional<LoadAdError> error)>;
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
    void Show();
    using FullScreenAd::FullScreenAd;
};

// The stand-in's own controls.
class AdmobStandIn {
public:
    static nlohmann::json Defaults();
    // Applies the services file's "admob" section; a bad value is a warning
    // and keeps the default.
    static void Configure(const nlohmann::json& section);
    // A new run: not initialised, no views or ads; what is on its way is
    // dropped; the configured behaviour stays.
    static void Start();
    // Start, and the default behaviour (tests).
    static void Reset();

    // ---- what a player does (tests, scripts, the monkey) ----
    // The full-screen ad on screen, if any: its format ("interstitial",
    // "rewarded", "rewarded_interstitial", "app_open"); empty when none.
    static std::string ShowingFullScreen();
    // Closes it as its close button would (false when none is showing, or
    // it cannot be closed yet).
    static bool CloseFullScreen();
    // A tap on the ad's body (a click) or on the shown banner.
    static bool ClickFullScreen();
    static bool ClickBanner();
    // The shown banner strip's rectangle in game-view pixels (origin bottom
    // left); empty when no banner is on screen. With several on screen, the
    // one shown last (the one a tap reaches).
    static std::optional<Rect> BannerStripRect();
    // Its bottom and top edges: the band the game keeps its controls out of.
    static std::optional<std::pair<float, float>> BannerStripYRange();
    // Where the full-screen ad's parts lie, in game-view pixels (origin
    // bottom left): its body (a tap is a click) and its close button; empty
    // when none is showing.
    static std::optional<Rect> FullScreenBodyRect();
    static std::optional<Rect> FullScreenCloseRect();
    // Whether its close button takes a tap yet.
    static bool FullScreenClosable();
};

}  // namespace rl::sdk::admob
