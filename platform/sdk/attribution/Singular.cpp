/*
 * Sends an ad-revenue record to the "attribution" stream: AdRevenue checks its platform, currency
 * and revenue, and only a record that passes is turned into JSON and appended.
 */
#include "platform/sdk/attribution/Singular.h"

#include <cmath>

#include "platform/device/Records.h"
#include "platform/engine/Log.h"

namespace rl::sdk::attribution {

nlohmann::json SingularAdData::ToJson() const {
    nlohmann::json j = {{"ad_platform", adPlatform_}, {"currency", currency_}, {"revenue", revenue_}};
    auto put = [&](const char* key, const std::optional<std::string>& v) {
        // An attribute never set gets no key at all, not a null; one set to an empty text is still
        // written.
        if (v) j[key] = *v;
    };
    put("ad_unit_id", adUnitId_);
    put("ad_unit_name", adUnitName_);
    put("impression_id", impressionId_);
    put("network_name", networkName_);
    put("placement_name", placementName_);
    put("ad_type", adType_);
    return j;
}

bool SingularSDK::AdRevenue(const SingularAdData& data) {
    std::string problem;
    // The chain stops at the first problem, so one reason is logged even if several apply; a
    // revenue of 0 passes.
    if (data.adPlatform().empty()) problem = "it has no ad platform";
    else if (data.currency().empty()) problem = "it has no currency";
    else if (!std::isfinite(data.revenue()) || data.revenue() < 0) problem = "its revenue is not a number of at least 0";
    if (!problem.empty()) {
        Log::Error("Attribution: an ad-revenue record was refused: {}", problem);
        return false;
    }
    Records::Append("attribution", data.ToJson());
    return true;
}

}  // namespace rl::sdk::attribution
