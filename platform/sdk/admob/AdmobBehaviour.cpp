#include "platform/sdk/admob/AdmobBehaviour.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "platform/engine/Log.h"

namespace rl::sdk::admob {

namespace {

using json = nlohmann::json;

constexpr double kMaxSeconds = 3600;

void Warn(const char* key, const char* must, const json& got) {
    Log::Warning("AdMob: 'admob.{}' must be {}, got {}; the default is kept", key, must, got.dump());
}

// Each reader leaves `out` alone unless the key holds a good value.
void ReadNumber(const json& section, const char* key, double low, double high, bool lowIncluded, const char* must,
                double& out) {
    auto it = section.find(key);
    if (it == section.end()) return;
    if (!it->is_number()) return Warn(key, must, *it);
    double v = it->get<double>();
    if (!std::isfinite(v) || v > high || v < low || (!lowIncluded && v == low)) return Warn(key, must, *it);
    out = v;
}

// A whole number from `low` up to what Int holds. JSON keeps numbers that
// are not negative as unsigned, the others as signed.
template <class Int>
void ReadWhole(const json& section, const char* key, Int low, const char* must, Int& out) {
    auto it = section.find(key);
    if (it == section.end()) return;
    constexpr uint64_t high = static_cast<uint64_t>(std::numeric_limits<Int>::max());
    bool good = false;
    if (it->is_number_unsigned()) {
        uint64_t v = it->get<uint64_t>();
        good = v <= high && (low <= 0 || v >= static_cast<uint64_t>(low));
    } else if (it->is_number_integer()) {
        int64_t v = it->get<int64_t>();
        good = v >= static_cast<int64_t>(low) && (v < 0 || static_cast<uint64_t>(v) <= high);
    }
    if (!good) return Warn(key, must, *it);
    out = it->get<Int>();
}

void ReadText(const json& section, const char* key, bool (*good)(const std::string&), const char* must,
              std::string& out) {
    auto it = section.find(key);
    if (it == section.end()) return;
    if (!it->is_string() || !good(it->get_ref<const std::string&>())) return Warn(key, must, *it);
    out = it->get<std::string>();
}

bool AnyText(const std::string&) { return true; }
bool SomeText(const std::string& s) { return !s.empty(); }
bool CurrencyCode(const std::string& s) {
    if (s.size() != 3) return false;
    for (char c : s)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

}  // namespace

json AdmobBehaviour::Defaults() {
    AdmobBehaviour d;
    return {{"init_after_s", d.initAfterSeconds},
            {"load_after_s", d.loadAfterSeconds},
            {"fill_rate", d.fillRate},
            {"fail_code", d.failCode},
            {"fail_message", d.failMessage},
            {"show_seconds", d.showSeconds},
            {"close_after_s", d.closeAfterSeconds},
            {"banner_refresh_s", d.bannerRefreshSeconds},
            {"paid_value_micros", d.paidValueMicros},
            {"paid_currency", d.paidCurrency},
            {"reward_type", d.rewardType},
            {"reward_amount", d.rewardAmount},
            {"seed", d.seed}};
}

AdmobBehaviour AdmobBehaviour::Read(const json& section) {
    AdmobBehaviour b;
    if (!section.is_object()) return b;
    const char* seconds = "a number of seconds from 0 to 3600";
    ReadNumber(section, "init_after_s", 0, kMaxSeconds, true, seconds, b.initAfterSeconds);
    ReadNumber(section, "load_after_s", 0, kMaxSeconds, true, seconds, b.loadAfterSeconds);
    ReadNumber(section, "fill_rate", 0, 1, true, "a number from 0 to 1", b.fillRate);
    ReadWhole<int>(section, "fail_code", std::numeric_limits<int>::min(), "a whole number", b.failCode);
    ReadText(section, "fail_message", AnyText, "a text", b.failMessage);
    ReadNumber(section, "show_seconds", 0, kMaxSeconds, false, "a number of seconds above 0, at most 3600",
               b.showSeconds);
    ReadNumber(section, "close_after_s", 0, kMaxSeconds, true, seconds, b.closeAfterSeconds);
    ReadNumber(section, "banner_refresh_s", 0, kMaxSeconds, true, "a number of seconds from 0 (never) to 3600",
               b.bannerRefreshSeconds);
    ReadWhole<int64_t>(section, "paid_value_micros", 0, "a whole number of micros, 0 or more", b.paidValueMicros);
    ReadText(section, "paid_currency", CurrencyCode, "a currency code of three capital letters (\"USD\")",
             b.paidCurrency);
    ReadText(section, "reward_type", SomeText, "a text that is not empty", b.rewardType);
    ReadNumber(section, "reward_amount", 0, 1e9, true, "a number from 0 to 1000000000", b.rewardAmount);
    ReadWhole<uint64_t>(section, "seed", 0, "a whole number, 0 or more", b.seed);
    return b;
}

}  // namespace rl::sdk::admob
