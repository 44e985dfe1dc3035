#pragma once
// Records of the LevelPlay SDK layer that the ad framework passes through
// without reading: the data of one impression, and the banner placement
// options.
#include <optional>
#include <string>

namespace rl::sdk::levelplay {

// What the SDK tells about one impression once its revenue is known.
struct ImpressionData {
    std::string auctionId;
    std::string adUnit;        // "banner", "interstitial", "rewarded_video"
    std::string adNetwork;
    std::string instanceId;
    std::string instanceName;
    std::string placement;
    std::string country;
    std::string precision;
    std::optional<double> revenue;  // in US dollars; absent when the network gives none

    bool operator==(const ImpressionData&) const = default;
};

enum class BannerPosition { Top = 1, Bottom = 2 };

// Banner kinds by their height: 50 dp, 90 dp, 250 dp, and the smart size
// that picks 50 or 90 dp by the screen.
enum class BannerSize { Banner, Large, Rectangle, Smart };

}  // namespace rl::sdk::levelplay
