#include <type_traits>

#include <gtest/gtest.h>

#include "ads/AdsManager.h"
#include "platform/engine/Log.h"
#include "tests/ads/AdsTestKit.h"

using namespace Vesperlin;
using namespace Vesperlin::adstest;

namespace {

// Listeners on every adapter list, both networks: what the relay leaves
// behind once it lets go must be zero.
size_t AdapterListeners() {
    auto shared = [](auto tag) {
        using R = typename decltype(tag)::type;
        return R::OnSDKInitialized.Count() + R::OnLogSent.Count() + R::OnBannerLoaded.Count() +
               R::OnBannerFailedToLoad.Count() + R::OnBannerShown.Count() + R::OnBannerClicked.Count() +
               R::OnInterstitialLoaded.Count() + R::OnInterstitialClosed.Count() + R::OnInterstitialClicked.Count() +
               R::OnRewardEarned.Count() + R::OnRewardedLoaded.Count() + R::OnRewardedClicked.Count() +
               R::OnAdStateChanged.Count();
    };
    using A = AdmobAdsSystem;
    return shared(std::type_identity<AdmobAdsSystem>{}) + shared(std::type_identity<LevelPlayAdsSystem>{}) + A::OnRewardedInterstitialLoaded.Count() +
           A::OnRewardedInterstitialClicked.Count() + A::OnAppOpenAdLoaded.Count() + A::OnAppOpenAdClosed.Count() +
           A::OnAppOpenAdClicked.Count() + A::OnPaidEvent.Count() + LevelPlayAdsSystem::OnImpressionDataReady.Count();
}

const Journal kSharedRelays = {
    "OnSDKInitialized()",
    Line("OnLogSent", std::string("[Rewarded.OnLoadedEvent]"), AdLogContext::REWARDED),
    "OnBannerLoaded()",
    "OnBannerFailedToLoad()",
    "OnBannerShown()",
    "OnBannerClicked()",
    "OnInterstitialLoaded()",
    "OnInterstitialClosed()",
    "OnInterstitialClicked()",
    "OnRewardEarned()",
    "OnRewardedLoaded()",
    "OnRewardedClicked()",
    Line("OnAdStateChanged", AdFormat::REWARDED_INTERSTITIAL, true),
};

Journal Concat(Journal a, const Journal& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each adapter event, raised once with its arguments, comes out once on the
// manager's event of the same meaning with the same arguments, in the same
// order. AdMob has the app-open and rewarded-interstitial events and its paid
// event; LevelPlay its impression data.
TEST(AdsRelay, EveryAdapterEventIsReRaisedOnceWithItsArguments) {
    struct Case {
        AdNetwork network;
        Journal expected;
    };
    const Case cases[] = {
        {AdNetwork::ADMOB, Concat(kSharedRelays, {
                                                     "OnRewardedInterstitialLoaded()",
                                                     "OnRewardedInterstitialClicked()",
                                                     "OnAppOpenAdLoaded()",
                                                     "OnAppOpenAdClosed()",
                                                     "OnAppOpenAdClicked()",
                                                     Line("OnPaidEvent_Admob", SampleAdValue(), kMediationClass),
                                                 })},
        {AdNetwork::LEVELPLAY, Concat(kSharedRelays, {Line("OnPaidEvent_LevelPlay", SampleImpression())})},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(ToString(c.network));
        AdsFixture f;
        auto& adapter = f.Attach(c.network);
        Journal events;
        ManagerEventRecorder recorder(events);
        rl::LogCapture log;

        adapter.RaiseEveryEvent();
        EXPECT_EQ(events, c.expected);
        // The relayed log line also reaches the engine log.
        EXPECT_TRUE(log.Contains(rl::LogLevel::Info, "[Rewarded.OnLoadedEvent]"));
        // No banner wish: the SDK start asked the adapter for nothing.
        EXPECT_TRUE(f.journal.empty()) << f.journal.front();
    }
}

// The revenue records are handed on as they are: the manager's listeners see
// the very object the adapter raised.
TEST(AdsRelay, RevenueRecordsPassThroughUntouched) {
    {
        AdsFixture f;
        f.Attach(AdNetwork::ADMOB);
        const rl::sdk::admob::AdValue value = SampleAdValue();
        const std::string adapterClass = kMediationClass;
        const void* seenValue = nullptr;
        const void* seenClass = nullptr;
        AdsManager::OnPaidEvent_Admob.Add(&f, [&](const rl::sdk::admob::AdValue& v, const std::string& name) {
            seenValue = &v;
            seenClass = &name;
        });
        AdmobAdsSystem::OnPaidEvent.Raise(value, adapterClass);
        AdsManager::OnPaidEvent_Admob.Remove(&f);
        EXPECT_EQ(seenValue, &value);
        EXPECT_EQ(seenClass, &adapterClass);
    }
    {
        AdsFixture f;
        f.Attach(AdNetwork::LEVELPLAY);
        const rl::sdk::levelplay::ImpressionData data = SampleImpression();
        const void* seenData = nullptr;
        AdsManager::OnPaidEvent_LevelPlay.Add(&f, [&](const rl::sdk::levelplay::ImpressionData& d) { seenData = &d; });
        LevelPlayAdsSystem::OnImpressionDataReady.Raise(data);
        AdsManager::OnPaidEvent_LevelPlay.Remove(&f);
        EXPECT_EQ(seenData, &data);
    }
}

// The relays sit on the lists of the adapter's own class only.
TEST(AdsRelay, TheOtherNetworksEventsAreNotHeard) {
    for (auto network : {AdNetwork::ADMOB, AdNetwork::LEVELPLAY}) {
        SCOPED_TRACE(ToString(network));
        AdsFixture f;
        f.Attach(network);
        Journal events;
        ManagerEventRecorder recorder(events);
        Journal unused;
        auto other = network == AdNetwork::ADMOB ? AdNetwork::LEVELPLAY : AdNetwork::ADMOB;
        f.managerObject->AddComponent<FakeAdsSystem>(other, unused)->RaiseEveryEvent();
        EXPECT_TRUE(events.empty()) << events.front();
    }
}

TEST(AdsRelay, SDKStartIsAnnouncedBeforeTheWishedBannerIsAskedFor) {
    for (auto network : {AdNetwork::ADMOB, AdNetwork::LEVELPLAY}) {
        SCOPED_TRACE(ToString(network));
        AdsFixture f;
        ManagerEventRecorder recorder(f.journal);  // one journal: events and adapter calls in order
        f.manager->ShowBanner(false);
        auto& adapter = f.Attach(network);
        adapter.RaiseSDKInitialized();
        EXPECT_EQ(f.journal, (Journal{"OnSDKInitialized()", "ShowBanner(false)"}));
    }
}

// Registering twice must not double every event.
TEST(AdsRelay, RegisteringAgainAddsNothing) {
    AdsFixture f;
    auto& adapter = f.Attach(AdNetwork::ADMOB);
    size_t once = AdapterListeners();
    EXPECT_EQ(once, 19u);
    AdsManagerTestAccess::RegisterToEvents(*f.manager);
    EXPECT_EQ(AdapterListeners(), once);
    Journal events;
    ManagerEventRecorder recorder(events);
    adapter.RaiseRewardEarned();
    EXPECT_EQ(events, (Journal{"OnRewardEarned()"}));
}

// Becoming inactive lets go of every adapter list, and nothing takes them up
// again afterwards. Destroying the manager (or losing the adapter first)
// lets go as well, so no list keeps a freed manager.
TEST(AdsRelay, InactiveOrDestroyedManagerLeavesNoListener) {
    struct Case {
        const char* name;
        std::function<void(AdsFixture&)> leave;
    };
    const Case cases[] = {
        {"deactivated", [](AdsFixture& f) { f.managerObject->SetActive(false); }},
        {"disabled", [](AdsFixture& f) { f.manager->SetEnabled(false); }},
        {"unregistered", [](AdsFixture& f) { AdsManagerTestAccess::UnregisterFromEvents(*f.manager); }},
        {"object destroyed", [](AdsFixture& f) { rl::DestroyImmediate(f.managerObject); }},
        {"component destroyed at frame end", [](AdsFixture& f) { rl::Destroy(f.manager); f.engine.Step(0.1f); }},
        {"adapter destroyed, then deactivated", [](AdsFixture& f) {
             rl::DestroyImmediate(f.adapter);
             f.managerObject->SetActive(false);
         }},
    };
    for (auto network : {AdNetwork::ADMOB, AdNetwork::LEVELPLAY}) {
        for (auto& c : cases) {
            SCOPED_TRACE(ToString(network) + " " + c.name);
            AdsFixture f;
            f.Attach(network);
            // Switched on, as a manager in a scene is (the fixture's is off
            // so that its start-up stays out of the façade tests).
            f.manager->SetEnabled(true);
            EXPECT_GT(AdapterListeners(), 0u);
            c.leave(f);
            EXPECT_EQ(AdapterListeners(), 0u);

            Journal events;
            ManagerEventRecorder recorder(events);
            Journal unused;
            auto* raiser = rl::GameObject::Create("raiser")->AddComponent<FakeAdsSystem>(network, unused);
            raiser->RaiseEveryEvent();
            if (f.managerObject && AdsManager::Instance()) {
                f.managerObject->SetActive(true);
                f.manager->SetEnabled(true);
                f.engine.Step(0.1f);
                raiser->RaiseEveryEvent();
            }
            // Switched on again, the manager begins its start-up, whose first
            // line is no relayed event.
            std::erase(events, "OnLogSent(\"Checking Firebase availability\", GENERAL)");
            EXPECT_TRUE(events.empty()) << events.front();
        }
    }
}

}  // namespace
