#pragma once
// The interface each ad-network adapter implements, and the handle through
// which the ads manager holds the adapter of the run.
#include <concepts>
#include <cstddef>

#include "ads/AdTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace Vesperlin {

class IAdsSystem {
public:
    virtual ~IAdsSystem() = default;

    // Which network this adapter serves; fixed at creation.
    virtual AdNetwork NetworkName() const = 0;
    // Starts the network SDK with the ids and settings the ads manager holds.
    virtual void Initialize() = 0;
    // The SDK reported that its start-up finished.
    virtual bool IsSDKInitialized() const = 0;
    // The game currently wants a banner on screen.
    virtual bool ShouldShowBanner() const = 0;
    virtual bool IsBannerShowing() const = 0;
    // Fraction of the screen height; 0 when banners are not in use.
    virtual float GetBannerHeight() const = 0;
    virtual void ShowBanner(bool collapsible) = 0;
    // Both adapters hide by destroying.
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
    // SDK ready, interstitials in use, the minimum interval since the last
    // full-screen ad passed, and one is loaded.
    virtual bool WillInterstitialBeShown() const = 0;
    virtual bool IsInterstitialAdLoaded() const = 0;
    virtual void ShowInterstitialAd() = 0;
    virtual bool IsRewardedAdLoaded() const = 0;
    virtual void ShowRewarded() = 0;
};

// What only the AdMob adapter offers. The manager asks for it only when the
// adapter's NetworkName is ADMOB.
class IAdmobFormats {
public:
    virtual ~IAdmobFormats() = default;

    virtual void ShutDown() = 0;
    // The coming pause is the app's own doing: skip the next app-open show.
    virtual void SetAppPausedInternally() = 0;
    virtual bool IsRewardedInterstitialAdLoaded() const = 0;
    virtual void ShowRewardedInterstitial() = 0;
    virtual bool IsAppOpenAdLoaded() const = 0;
    virtual void ShowAppOpenAd() = 0;
};

// A weak handle to the adapter component seen through its interface: it
// reads empty once the component has been destroyed, so the manager never
// calls into a freed adapter.
class AdsSystemRef {
public:
    AdsSystemRef() = default;
    AdsSystemRef(std::nullptr_t) {}
    // An adapter seen through its interface; one that is not a component
    // (nothing the engine owns) is refused and reads empty.
    AdsSystemRef(IAdsSystem* adapter)
        : component_(dynamic_cast<rl::Component*>(adapter)),
          system_(component_ ? adapter : nullptr),
          admob_(component_ ? dynamic_cast<IAdmobFormats*>(adapter) : nullptr) {}
    template <class T>
        requires std::derived_from<T, rl::Component> && std::derived_from<T, IAdsSystem>
    AdsSystemRef(T* adapter)  // implicit: assigned like the pointer it stands for
        : component_(adapter), system_(adapter), admob_(dynamic_cast<IAdmobFormats*>(adapter)) {}

    IAdsSystem* Get() const { return component_ ? system_ : nullptr; }
    IAdsSystem* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // The AdMob-only operations, when the adapter serves AdMob and has them.
    IAdmobFormats* Admob() const {
        auto* s = Get();
        return s && s->NetworkName() == AdNetwork::ADMOB ? admob_ : nullptr;
    }

private:
    rl::Ref<rl::Component> component_;
    IAdsSystem* system_ = nullptr;
    IAdmobFormats* admob_ = nullptr;
};

}  // namespace Vesperlin
