#pragma once
// How the AdMob stand-in behaves in this run: the services file's "admob"
// section, checked (see docs/services.md).
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace rl::sdk::admob {

struct AdmobBehaviour {
    // Unscaled game seconds: the SDK's start-up and each ad request.
    double initAfterSeconds = 0.5;
    double loadAfterSeconds = 0.5;
    // The share of requests that are filled; the others fail with this error.
    double fillRate = 1;
    int failCode = 3;
    std::string failMessage = "No fill.";
    // Run seconds (they pass while the game is paused under the ad): how long
    // a rewarded ad counts down, and a headless player watches any ad.
    double showSeconds = 5;
    // When an interstitial's close button takes a tap.
    double closeAfterSeconds = 2;
    // Unscaled game seconds between a banner's own reloads; 0: it never reloads.
    double bannerRefreshSeconds = 60;
    // What each impression earns, as its paid event reports it.
    int64_t paidValueMicros = 1200;
    std::string paidCurrency = "USD";
    // What a rewarded ad grants.
    std::string rewardType = "coins";
    double rewardAmount = 10;
    // Seeds the draws that decide which requests are filled, so a run replays.
    uint64_t seed = 20240611;

    static nlohmann::json Defaults();
    // The section's values over the defaults. A bad value is a warning in
    // the log naming its key, and the default stays.
    static AdmobBehaviour Read(const nlohmann::json& section);
};

}  // namespace rl::sdk::admob
