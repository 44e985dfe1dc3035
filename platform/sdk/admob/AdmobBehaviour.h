#pragma once
// How the AdMob stand-in behaves in this run: the services file's "admob"
// section, checked (see docs/services.md).
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/sdk/AdBehaviour.h"

namespace rl::sdk::admob {

// The shared keys (start-up, loads, fill, shows, banner refresh, what an
// impression earns, the seed) and AdMob's own.
struct AdmobBehaviour : AdBehaviour {
    // The currency of the paid events.
    std::string paidCurrency = "USD";
    // What a rewarded ad grants.
    std::string rewardType = "coins";
    double rewardAmount = 10;

    static nlohmann::json Defaults();
    // The section's values over the defaults. A bad value is a warning in
    // the log naming its key, and the default stays.
    static AdmobBehaviour Read(const nlohmann::json& section);
};

}  // namespace rl::sdk::admob
