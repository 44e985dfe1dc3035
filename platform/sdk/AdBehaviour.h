#pragma once
// What the ad networks' stand-ins share of their behaviour: the keys their
// services sections have in common (see docs/services.md), with the
// defaults a network may change before it reads its section.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/sdk/BehaviourReader.h"

namespace rl::sdk {

struct AdBehaviour {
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
    // What each impression earns, in millionths of the currency unit.
    int64_t paidValueMicros = 1200;
    // Seeds the draws that decide which requests are filled, so a run replays.
    uint64_t seed = 20240611;

    // The shared keys with this behaviour's values.
    nlohmann::json SharedKeys() const;
    // The shared keys' good values from the section.
    void ReadShared(const BehaviourReader& read);
};

}  // namespace rl::sdk
