#pragma once
// The vocabulary every piece of the ad framework shares: enumerations,
// placement id records and the player's location.
//
// Value names are printed in log lines ("Country: ES, Region: NON_RUSSIA"),
// so they are spelled exactly as the logs show them and each has a ToString.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Vesperlin {

// Which network adapter serves ads for the run of the app.
enum class AdNetwork { ADMOB = 0, LEVELPLAY = 1 };

// The time-based placement phase. NO_ADS holds back banners, interstitials
// and app-open ads; the priced phases choose the AdMob placement id.
enum class AdPhase { NO_ADS = 0, HIGH_CPM = 1, MEDIUM_CPM = 2, NORMAL_CPM = 3 };

enum class Region { RUSSIA = 0, NON_RUSSIA = 1 };

// The banner the game last asked for.
enum class BannerType { NONE = 0, NORMAL = 1, COLLAPSIBLE = 2 };

// The format a log line is about; the ad log overlay colours lines by it.
enum class AdLogContext { GENERAL = 0, BANNER = 1, INTERSTITIAL = 2, REWARDED = 3, REWARDED_INTERSTITIAL = 4, APP_OPEN_AD = 5 };

enum class AdFormat { BANNER = 0, INTERSTITIAL = 1, REWARDED = 2, REWARDED_INTERSTITIAL = 3, APP_OPEN_AD = 4 };

// Every format, in enumeration order (the adapters report each one's state
// at start-up and shut-down in this order).
inline constexpr std::array<AdFormat, 5> kAllAdFormats = {
    AdFormat::BANNER, AdFormat::INTERSTITIAL, AdFormat::REWARDED, AdFormat::REWARDED_INTERSTITIAL, AdFormat::APP_OPEN_AD};

// Names as written above; a value outside the enumeration prints as its
// number, so a corrupt value still shows in a log line.
std::string ToString(AdNetwork v);
std::string ToString(AdPhase v);
std::string ToString(Region v);
std::string ToString(BannerType v);
std::string ToString(AdLogContext v);
std::string ToString(AdFormat v);

// RUSSIA only for the exact code "RU": "ru", " RU" or no code at all are
// elsewhere.
Region RegionFromCountryCode(const std::optional<std::string>& countryCode);

// An ad-unit id or app key without the white space around it (ids are
// pasted into the settings by hand).
std::string TrimmedId(const std::string& id);

// The ad-unit ids of one format for the three priced phases.
struct PhasesAdId {
    std::string m_highCPM;
    std::string m_mediumCPM;
    std::string m_normalCPM;

    bool operator==(const PhasesAdId&) const = default;
};

// The iOS variant has no high-priced id.
struct PhasesAdId_iOS {
    std::string m_mediumCPM;
    std::string m_normalCPM;

    bool operator==(const PhasesAdId_iOS&) const = default;
};

// Where the device says it is: made once when the network is chosen and not
// changed afterwards. The country code may be empty; it is absent only when
// the platform gave no locale at all.
struct LocationInfo {
    LocationInfo(std::optional<std::string> countryCode, Region region)
        : _countryCode(std::move(countryCode)), _region(region) {}

    std::optional<std::string> _countryCode;
    Region _region;
};

}  // namespace Vesperlin

namespace Vesperlin::Utils {

// Labels of settings held once per region, in Region order. Only the
// settings editor reads them; nothing changes at run time.
struct CountryCodeAttribute {
    static constexpr std::array<std::string_view, 2> Countries = {"Rusia", "Resto"};
};

}  // namespace Vesperlin::Utils
