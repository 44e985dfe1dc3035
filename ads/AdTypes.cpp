/*
 * Turns the ad enumerations into log text by using each value as an index into a list of names,
 * trims ids and maps a country code to a region.
 */
#include "ads/AdTypes.h"

namespace Vesperlin {

namespace {

// One lookup for every enumeration: the names in value order.
template <class E, size_t N>
std::string NameOf(E v, const std::array<const char*, N>& names) {
    auto i = static_cast<int>(v);
    // With the two AdNetwork names, 1 gives LEVELPLAY and 2 falls through to the text "2".
    if (i >= 0 && static_cast<size_t>(i) < N) return names[static_cast<size_t>(i)];
    return std::to_string(i);
}

}  // namespace

// The order of each list must follow the numbers of its enumeration; a value inserted in one but
// not the other shifts the names after it.
std::string ToString(AdNetwork v) { return NameOf(v, std::array{"ADMOB", "LEVELPLAY"}); }
std::string ToString(AdPhase v) { return NameOf(v, std::array{"NO_ADS", "HIGH_CPM", "MEDIUM_CPM", "NORMAL_CPM"}); }
std::string ToString(Region v) { return NameOf(v, std::array{"RUSSIA", "NON_RUSSIA"}); }
std::string ToString(BannerType v) { return NameOf(v, std::array{"NONE", "NORMAL", "COLLAPSIBLE"}); }
std::string ToString(AdLogContext v) {
    return NameOf(v, std::array{"GENERAL", "BANNER", "INTERSTITIAL", "REWARDED", "REWARDED_INTERSTITIAL", "APP_OPEN_AD"});
}
std::string ToString(AdFormat v) {
    return NameOf(v, std::array{"BANNER", "INTERSTITIAL", "REWARDED", "REWARDED_INTERSTITIAL", "APP_OPEN_AD"});
}

std::string TrimmedId(const std::string& id) {
    const size_t b = id.find_first_not_of(" \t\r\n\f\v"), e = id.find_last_not_of(" \t\r\n\f\v");
    // An id of white space alone gives an empty string. Two spaces, "abc" and a newline give b = 2
    // and e = 4, so 3 characters are kept.
    return b == std::string::npos ? std::string() : id.substr(b, e - b + 1);
}

Region RegionFromCountryCode(const std::optional<std::string>& countryCode) {
    return countryCode && *countryCode == "RU" ? Region::RUSSIA : Region::NON_RUSSIA;
}

}  // namespace Vesperlin
