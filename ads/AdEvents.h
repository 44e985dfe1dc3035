#pragma once
// The static events of the ad framework.
//
// Three classes raise events: the AdMob adapter, the LevelPlay adapter and
// the ads manager. Each holds its own lists; the adapters' lists are heard
// only by the manager, which re-raises every event on its own set for the
// rest of the game. The events the three share are declared once here as a
// base that each raiser inherits with itself as the tag, so
// AdsManager::OnBannerLoaded and AdmobAdsSystem::OnBannerLoaded are separate
// lists of the same shape.
//
// Each event has its own callback type, named as the event without "On":
//
//   AdsManager::OnLogSent.Add(this, &AdsDebugger::OnAdsLog);
//   void AdsDebugger::OnAdsLog(const std::string& text, AdLogContext context);
#include <string>

#include "ads/AdTypes.h"
#include "platform/engine/Event.h"

namespace Vesperlin {

namespace detail {
template <class Signature> struct EventOfSignature;
template <class... Args> struct EventOfSignature<void(Args...)> { using type = rl::Event<Args...>; };
}  // namespace detail

// The static event whose listeners have the callback type Signature.
template <class Signature>
using EventOf = typename detail::EventOfSignature<Signature>::type;

// Raised by all three: adapters and manager.
template <class Raiser>
struct NetworkEvents {
    using SDKInitialized = void();
    using LogSent = void(const std::string& text, AdLogContext context);
    using BannerLoaded = void();
    using BannerFailedToLoad = void();
    using BannerShown = void();
    using BannerClicked = void();
    using InterstitialLoaded = void();
    using InterstitialClosed = void();
    using InterstitialClicked = void();
    using RewardEarned = void();
    using RewardedLoaded = void();
    using RewardedClicked = void();
    using AdStateChanged = void(AdFormat format, bool isLoaded);

    static inline EventOf<SDKInitialized> OnSDKInitialized;
    static inline EventOf<LogSent> OnLogSent;
    static inline EventOf<BannerLoaded> OnBannerLoaded;
    static inline EventOf<BannerFailedToLoad> OnBannerFailedToLoad;
    static inline EventOf<BannerShown> OnBannerShown;
    static inline EventOf<BannerClicked> OnBannerClicked;
    static inline EventOf<InterstitialLoaded> OnInterstitialLoaded;
    static inline EventOf<InterstitialClosed> OnInterstitialClosed;
    static inline EventOf<InterstitialClicked> OnInterstitialClicked;
    static inline EventOf<RewardEarned> OnRewardEarned;
    static inline EventOf<RewardedLoaded> OnRewardedLoaded;
    static inline EventOf<RewardedClicked> OnRewardedClicked;
    static inline EventOf<AdStateChanged> OnAdStateChanged;
};

// The formats only AdMob serves; raised by the AdMob adapter and the manager.
template <class Raiser>
struct AdmobFormatEvents {
    using RewardedInterstitialLoaded = void();
    using RewardedInterstitialClicked = void();
    using AppOpenAdLoaded = void();
    using AppOpenAdClosed = void();
    using AppOpenAdClicked = void();

    static inline EventOf<RewardedInterstitialLoaded> OnRewardedInterstitialLoaded;
    static inline EventOf<RewardedInterstitialClicked> OnRewardedInterstitialClicked;
    static inline EventOf<AppOpenAdLoaded> OnAppOpenAdLoaded;
    static inline EventOf<AppOpenAdClosed> OnAppOpenAdClosed;
    static inline EventOf<AppOpenAdClicked> OnAppOpenAdClicked;
};

}  // namespace Vesperlin
