#pragma once
// The LevelPlay SDK as it offers itself to the game: meta data, an
// integration check, start-up with the app key alone, banners that show
// themselves once loaded, interstitials, rewarded videos that the SDK loads
// by itself, impression data, and the application's pause state.
//
// Threads: every call is made on the main thread, and every event is raised
// on the main thread, in a later frame than the call that set it off (never
// inside it). Listeners are added to the static events below:
//
//   LevelPlayBannerEvents::OnAdLoaded.Add(this, &MyAdapter::BannerLoaded);
//
// On the desktop it is a stand-in that behaves as the services file's
// "levelplay" section says (see docs/services.md): how long start-up and
// loads take, the fill rate and the error of an unfilled load, how long a
// shown ad stays, when a banner refreshes and what an impression earns. A
// loaded banner is drawn as a labelled strip at the top or bottom of the game
// view (it takes the taps that land on it); a shown interstitial or rewarded
// video covers the game, pauses the application while it is up and resumes
// it as it closes; headless, a shown ad closes by itself after its time
// unless a script taps it. Every call, load, show, impression and click is
// recorded in the "ads" stream (<data>/ads.jsonl) with "network": "levelplay".
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/sdk/levelplay/ImpressionData.h"

namespace rl::sdk::levelplay {

// An error the SDK reports: a load that was not filled, a show that failed.
struct LevelPlayError {
    int code = 0;
    std::string description;
    const std::string& GetDescription() const { return description; }
    int GetCode() const { return code; }
    // "code: 509, description: No ads to show"
    std::string ToString() const;
};

// The placement a rewarded video was shown in, and what it grants.
struct Placement {
    std::string placementName = "DefaultRewardedVideo";
    std::string rewardName;
    int rewardAmount = 0;
};

// Raised once start-up has completed, and for each impression whose data is known.
struct LevelPlayEvents {
    static inline Event<> OnInitializationCompleted;
    static inline Event<const ImpressionData&> OnImpressionDataReady;
};

struct LevelPlayBannerEvents {
    static inline Event<> OnAdLoaded;
    static inline Event<const LevelPlayError&> OnAdLoadFailed;
    static inline Event<> OnAdClicked;
    static inline Event<> OnAdScreenPresented;
    static inline Event<> OnAdScreenDismissed;
    static inline Event<> OnAdLeftApplication;
};

struct LevelPlayInterstitialEvents {
    static inline Event<> OnAdReady;
    static inline Event<const LevelPlayError&> OnAdLoadFailed;
    static inline Event<> OnAdOpened;
    static inline Event<> OnAdClicked;
    static inline Event<> OnAdShowSucceeded;
    static inline Event<const LevelPlayError&> OnAdShowFailed;
    static inline Event<> OnAdClosed;
};

struct LevelPlayRewardedVideoEvents {
    static inline Event<> OnAdOpened;
    static inline Event<> OnAdClosed;
    static inline Event<> OnAdAvailable;
    static inline Event<> OnAdUnavailable;
    static inline Event<const LevelPlayError&> OnAdShowFailed;
    static inline Event<const Placement&> OnAdRewarded;
    static inline Event<const Placement&> OnAdClicked;
};

class LevelPlay {
public:
    // Meta data for the networks ("is_child_directed" -> "true"); set before Init.
    static void SetMetaData(const std::string& key, const std::string& value);
    // Checks the integration and writes its findings to the log.
    static void ValidateIntegration();
    // Starts the SDK with the app key; OnInitializationCompleted follows after
    // the configured start-up time. An empty key, or a second Init, is an
    // error in the log and changes nothing.
    static void Init(const std::string& appKey);
    // The application's pause state, both ways.
    static void OnApplicationPause(bool paused);

    // Loads a banner and shows it as soon as it has loaded (OnAdLoaded);
    // replaces the banner there is. Destroy takes it off the screen; no event
    // comes after it.
    static void LoadBanner(BannerSize size, BannerPosition position);
    static void DestroyBanner();

    static void LoadInterstitial();
    static bool IsInterstitialReady();
    static void ShowInterstitial();

    // The SDK keeps a rewarded video loaded from start-up on, and loads the
    // next one after each show (OnAdAvailable / OnAdUnavailable).
    static bool IsRewardedVideoAvailable();
    static void ShowRewardedVideo();

    // The SDK plugin's version ("8.4.0"), and the engine version it reports.
    static std::string PluginVersion();
    static std::string EngineVersion();
};

// The stand-in's own controls.
class LevelPlayStandIn {
public:
    static nlohmann::json Defaults();
    // Applies the services file's "levelplay" section; a bad value is a
    // warning and keeps the default.
    static void Configure(const nlohmann::json& section);
    // A new run: not initialised, no banner, no ads, no meta data; what is
    // on its way is dropped; the configured behaviour stays.
    static void Start();
    // Start, and the default behaviour (tests).
    static void Reset();

    // What the game told and asked the SDK (tests).
    static std::optional<std::string> MetaData(const std::string& key);
    static bool Initialised();
    static std::string AppKey();
    static bool ApplicationPaused();

    // ---- what a player does (tests, scripts, the monkey) ----
    // The full-screen ad on screen: "interstitial" or "rewarded_video";
    // empty when none.
    static std::string ShowingFullScreen();
    // Closes it as its close button would (false when none is showing, or
    // it cannot be closed yet).
    static bool CloseFullScreen();
    // A tap on the ad's body (a click) or on the banner.
    static bool ClickFullScreen();
    static bool ClickBanner();
    // The banner strip's rectangle in game-view pixels (origin bottom left);
    // empty when no banner is on screen.
    static std::optional<Rect> BannerStripRect();
    // Where the full-screen ad's parts lie, in game-view pixels (origin
    // bottom left); empty when none is showing.
    static std::optional<Rect> FullScreenBodyRect();
    static std::optional<Rect> FullScreenCloseRect();
    static bool FullScreenClosable();
};

}  // namespace rl::sdk::levelplay
