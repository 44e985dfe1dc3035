#pragma once
// Records of the AdMob SDK layer that the ad framework passes through
// without reading: the value of one paid impression, and the banner
// positions the SDK knows.
#include <cstdint>
#include <string>

namespace rl::sdk::admob {

// Revenue of one impression, as the SDK reports it in a paid event.
struct AdValue {
    enum class PrecisionType { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };

    PrecisionType Precision = PrecisionType::Unknown;
    int64_t Value = 0;  // micros: millionths of the currency unit
    std::string CurrencyCode;

    bool operator==(const AdValue&) const = default;
};

// Where a banner view sits. Top and bottom are the anchored positions that
// collapsible banners can unfold from; the corners and the centre cannot.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

}  // namespace rl::sdk::admob
