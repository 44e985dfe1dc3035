/*
 * Builds the two long-lived service objects and fills in their settings in code. AddServices goes
 * through analytics first, then ads, and each half checks its own manager's Instance, so one can
 * be added while the other already exists. The debugger switch is shared state that SetAdsDebugger
 * writes and SetUpAds reads. PrepareServices requests the same sprite that AddAnalytics later
 * uses.
 */
#include "game/scenes/ServicesObject.h"

#include "game/scenes/MenuParts.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "ads/AdsManager.h"
#include "ads/SingularAdImpressionTracker.h"
#include "services/FirebaseManager.h"
#include "services/RemoteConfigManager.h"

using namespace rl;

namespace rosalume {

namespace {

// Copied into the ads manager once, when AddAdsManager creates it. SetAdsDebugger therefore has to
// run before the first AddServices; a later call changes only this variable.
bool g_adsDebugger = false;

// The maker's ad accounts for this game. The AdMob ids follow the
// account's placement plan: one id per priced phase for banners and
// interstitials.
void SetUpAds(Vesperlin::AdsManager& ads) {
    ads.m_tagForChildDirectedTreatment = true;  // a game for young children
    ads.m_enableDebugger = g_adsDebugger;
    ads.m_useBanner = true;
    ads.m_useInterstitial = true;
    ads.m_useRewarded = true;
    ads.m_useRewardedInterstitial = false;
    ads.m_useAppOpenAd = true;
    auto& ids = ads.m_admobIdsAndroid;
    ids.m_banner = {"ca-app-pub-5810329947168120/2741855130", "ca-app-pub-5810329947168120/7802610148",
                    "ca-app-pub-5810329947168120/6489528476"};
    ids.m_interstitial = {"ca-app-pub-5810329947168120/4176446804", "ca-app-pub-5810329947168120/1550283469",
                          "ca-app-pub-5810329947168120/9237201790"};
    ids.m_rewarded = "ca-app-pub-5810329947168120/8924120127";
    ids.m_rewardedInterstitial = "ca-app-pub-5810329947168120/3671793445";
    ids.m_appOpenAd = "ca-app-pub-5810329947168120/7611038453";
    ads.m_androidLevelPlayAppKey = "1f3a9c2bd";
    ads.m_iOSLevelPlayAppKey = "1f3a9e41d";
}

void AddAdsManager() {
    if (Vesperlin::AdsManager::Instance()) return;
    GameObject* object = GameObject::Create("AdsManager");
    DontDestroyOnLoad(object);
    SetUpAds(*object->AddComponent<Vesperlin::AdsManager>());
    // Each paid impression goes on to the attribution service.
    object->AddComponent<Vesperlin::SingularAdImpressionTracker>();
}

// Preparation and placement both come through here, so they ask for the same path and size.
SpritePtr CrossPromoSprite() { return menu::ArtSprite(kCrossPromoArt, {kCrossPromoSize, kCrossPromoSize}); }

void AddAnalytics() {
    if (FirebaseManager::Instance()) return;
    GameObject* object = GameObject::Create("Services");
    DontDestroyOnLoad(object);
    object->AddComponent<FirebaseManager>();
    auto* remote = object->AddComponent<RemoteConfigManager>();
    // One sprite serves both platforms; only the links differ.
    SpritePtr offer = CrossPromoSprite();
    remote->m_defaultCrossPromoImage_Android = offer;
    remote->m_defaultCrossPromoLink_Android = kCrossPromoLinkAndroid;
    remote->m_defaultCrossPromoImage_iOS = offer;
    remote->m_defaultCrossPromoLink_iOS = kCrossPromoLinkIOS;
}

}  // namespace

void AddServices() {
    AddAnalytics();
    AddAdsManager();
}

// The returned sprite is dropped, as the call is made only for the work ArtSprite does.
void PrepareServices() { CrossPromoSprite(); }

void SetAdsDebugger(bool on) { g_adsDebugger = on; }

}  // namespace rosalume
