#pragma once
// The analytics and remote-configuration managers, on one object that the
// first scene of a run places and that survives every load after it. Every
// scene the game can start in asks for it; when it is already there the
// call does nothing, so the service's readiness check runs once per run.
//
// Object paths: Services (FirebaseManager, RemoteConfigManager) and
// AdsManager (the ads manager, the revenue tracker and, once it runs, its
// hang tracker; the Android side's hang watcher sends its messages to this
// name).
namespace rosalume {

// The maker's built-in cross-promotion offer, shown until the remote one
// has loaded.
inline constexpr const char* kCrossPromoArt = "art/promo/unicorn_bakery.svg";
inline constexpr const char* kCrossPromoLinkAndroid =
    "https://play.google.com/store/apps/details?id=com.vesperlin.unicornbakery";
inline constexpr const char* kCrossPromoLinkIOS = "https://apps.apple.com/app/unicorn-bakery/id6478201935";
// The size the offer is shown at (design pixels), and so rasterised at.
inline constexpr float kCrossPromoSize = 400;

// Both objects, each unless it is there already.
void AddServices();
// What AddServices shows, made ahead on any thread (a scene's preparation).
void PrepareServices();

// Whether the ads manager that AddServices places creates the ad log
// overlay at its start (the command line's --ads-debugger). Off by default.
void SetAdsDebugger(bool on);

}  // namespace rosalume
