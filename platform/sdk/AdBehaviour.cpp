/*
 * Writes the settings the ad networks share as JSON and reads them back under the same ten keys.
 * ReadShared gives the reader each field to fill, with its bounds and a phrase for what a good
 * value is.
 */
#include "platform/sdk/AdBehaviour.h"

#include <limits>

namespace rl::sdk {

namespace {
// The phrases in ReadShared spell this limit out as 3600, so the two change together.
constexpr double kMaxSeconds = 3600;
}

nlohmann::json AdBehaviour::SharedKeys() const {
    return {{"init_after_s", initAfterSeconds},
            {"load_after_s", loadAfterSeconds},
            {"fill_rate", fillRate},
            {"fail_code", failCode},
            {"fail_message", failMessage},
            {"show_seconds", showSeconds},
            {"close_after_s", closeAfterSeconds},
            {"banner_refresh_s", bannerRefreshSeconds},
            {"paid_value_micros", paidValueMicros},
            {"seed", seed}};
}

void AdBehaviour::ReadShared(const BehaviourReader& read) {
    const char* seconds = "a number of seconds from 0 to 3600";
    read.Number("init_after_s", 0, kMaxSeconds, true, seconds, initAfterSeconds);
    read.Number("load_after_s", 0, kMaxSeconds, true, seconds, loadAfterSeconds);
    read.Number("fill_rate", 0, 1, true, "a number from 0 to 1", fillRate);
    // Negative codes are allowed, so the lower bound is the type's own minimum.
    read.Whole<int>("fail_code", std::numeric_limits<int>::min(), "a whole number", failCode);
    read.Text("fail_message", nullptr, "a text", failMessage);
    // The one duration that must be above 0, hence false where the others pass true.
    read.Number("show_seconds", 0, kMaxSeconds, false, "a number of seconds above 0, at most 3600", showSeconds);
    read.Number("close_after_s", 0, kMaxSeconds, true, seconds, closeAfterSeconds);
    read.Number("banner_refresh_s", 0, kMaxSeconds, true, "a number of seconds from 0 (never) to 3600",
                bannerRefreshSeconds);
    read.Whole<int64_t>("paid_value_micros", 0, "a whole number of micros, 0 or more", paidValueMicros);
    read.Whole<uint64_t>("seed", 0, "a whole number, 0 or more", seed);
}

}  // namespace rl::sdk
