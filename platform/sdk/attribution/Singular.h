#pragma once
// The attribution service, as its SDK offers it to the game: ad-revenue
// records, each sent at once.
//
//   SingularAdData data("Admob", "EUR", 0.0015);
//   data.WithNetworkName("com.google.ads.mediation.admob.AdMobAdapter");
//   SingularSDK::AdRevenue(data);
//
// On the desktop it is a stand-in that records every ad-revenue record it is
// sent in the "attribution" stream (<data>/attribution.jsonl), one JSON line
// each: {"ad_platform", "currency", "revenue", and the attributes given}.
// A record without an ad platform or a currency, or whose revenue is not a
// finite number of at least 0, is refused with an error in the log, as the
// service refuses it. Main thread.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace rl::sdk::attribution {

class SingularAdData {
public:
    SingularAdData(std::string adPlatform, std::string currency, double revenue)
        : adPlatform_(std::move(adPlatform)), currency_(std::move(currency)), revenue_(revenue) {}

    SingularAdData& WithAdUnitId(std::string v) { return Set(adUnitId_, std::move(v)); }
    SingularAdData& WithAdUnitName(std::string v) { return Set(adUnitName_, std::move(v)); }
    SingularAdData& WithImpressionId(std::string v) { return Set(impressionId_, std::move(v)); }
    SingularAdData& WithNetworkName(std::string v) { return Set(networkName_, std::move(v)); }
    SingularAdData& WithPlacementName(std::string v) { return Set(placementName_, std::move(v)); }
    SingularAdData& WithAdType(std::string v) { return Set(adType_, std::move(v)); }

    const std::string& adPlatform() const { return adPlatform_; }
    const std::string& currency() const { return currency_; }
    double revenue() const { return revenue_; }
    // The record as the stand-in writes it.
    nlohmann::json ToJson() const;

private:
    SingularAdData& Set(std::optional<std::string>& field, std::string v) {
        field = std::move(v);
        return *this;
    }
    std::string adPlatform_, currency_;
    double revenue_ = 0;
    std::optional<std::string> adUnitId_, adUnitName_, impressionId_, networkName_, placementName_, adType_;
};

class SingularSDK {
public:
    // False (and an error in the log) when the record is refused.
    static bool AdRevenue(const SingularAdData& data);
};

}  // namespace rl::sdk::attribution
