#pragma once
// How the LevelPlay stand-in behaves in this run: the services file's
// "levelplay" section, checked (see docs/services.md).
#include <string>

#include <nlohmann/json.hpp>

#include "platform/sdk/AdBehaviour.h"

namespace rl::sdk::levelplay {

// The shared keys (start-up, loads, fill, shows, banner refresh, what an
// impression earns, the seed) with LevelPlay's own error, and its own keys.
struct LevelPlayBehaviour : AdBehaviour {
    LevelPlayBehaviour() {
        failCode = 509;
        failMessage = "No ads to show";
    }
    // Whether impressions carry their revenue; without it the network gives none.
    bool revenueKnown = true;
    // What a rewarded video grants.
    std::string rewardName = "coins";
    int rewardAmount = 10;

    static nlohmann::json Defaults();
    // The section's values over the defaults. A bad value is a warning in
    // the log naming its key, and the default stays.
    static LevelPlayBehaviour Read(const nlohmann::json& section);
};

}  // namespace rl::sdk::levelplay
