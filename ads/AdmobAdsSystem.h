#pragma once
// The AdMob adapter's vocabulary: the settings types the ads manager holds
// for it and the static events it raises. The manager relays every one of
// these events (AdsManagerRelay.cpp); the adapter's behaviour builds on this
// class.
#include <string>

#include "ads/AdEvents.h"
#include "ads/AdTypes.h"
#include "platform/sdk/admob/AdValue.h"

namespace Vesperlin {

class AdmobAdsSystem : public NetworkEvents<AdmobAdsSystem>, public AdmobFormatEvents<AdmobAdsSystem> {
public:
    // STANDARD is the fixed-size banner (leaderboard on tablets), ADAPTIVE
    // the anchored adaptive banner.
    enum class BannerSize { STANDARD = 0, ADAPTIVE = 1 };

    // The Android id set edited in the ads manager's settings.
    struct PlacementIds {
        PhasesAdId m_banner;
        PhasesAdId m_interstitial;
        std::string m_rewarded;
        std::string m_rewardedInterstitial;
        std::string m_appOpenAd;

        bool operator==(const PlacementIds&) const = default;
    };

    // Carried in the settings; an Android build reads only the Android set.
    struct PlacementIds_iOS {
        PhasesAdId_iOS m_banner;
        PhasesAdId_iOS m_interstitial;
        std::string m_rewarded;
        std::string m_rewardedInterstitial;
        std::string m_appOpenAd;

        bool operator==(const PlacementIds_iOS&) const = default;
    };

    // Revenue of one impression and the class name of the mediation adapter
    // that served it, passed on untouched.
    using Admob_PaidEvent = void(const rl::sdk::admob::AdValue& adValue, const std::string& mediationAdapterClassName);
    static inline EventOf<Admob_PaidEvent> OnPaidEvent;
};

std::string ToString(AdmobAdsSystem::BannerSize v);

}  // namespace Vesperlin
