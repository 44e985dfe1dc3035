#include <gtest/gtest.h>

#include "ads/AdsManager.h"
#include "platform/engine/Log.h"
#include "tests/ads/AdsTestKit.h"

using namespace Vesperlin;
using namespace Vesperlin::adstest;

namespace {

constexpr float kStep = 0.1f;

// Before start-up has chosen a network (and for a run where none could be),
// the whole façade is inert: nothing answers true, nothing is raised,
// nothing is written, nothing breaks.
TEST(AdsFacade, WithoutANetworkEveryOperationIsInert) {
    AdsFixture f;
    Journal events;
    ManagerEventRecorder recorder(events);
    rl::LogCapture log;
    auto& m = *f.manager;
    int rewards = 0;

    EXPECT_FALSE(m.IsSDKInitialized());
    EXPECT_FALSE(m.IsAdNetworkSelected());
    EXPECT_FALSE(m.GetSelectedAdNetwork().has_value());
    m.SetAppPausedInternally();
    m.ShowBanner(false);
    EXPECT_FALSE(m.IsBannerShowing());
    EXPECT_FALSE(m.ShouldShowBanner());
    EXPECT_EQ(m.GetBannerHeight(), 0.f);
    m.HideBanner();
    m.DestroyBanner();
    EXPECT_FALSE(m.IsInterstitialAdLoaded());
    EXPECT_FALSE(m.WillInterstitialBeShown());
    m.ShowInterstitialAd();
    EXPECT_FALSE(m.IsRewardedAdLoaded());
    m.ShowRewarded();
    m.ShowRewarded(&m, [&] { ++rewards; });
    EXPECT_FALSE(m.IsRewardedInterstitialAdLoaded());
    m.ShowRewardedInterstitial();
    m.ShowRewardedInterstitial(&m, [&] { ++rewards; });
    EXPECT_FALSE(m.IsAppOpenAdLoaded());
    m.ShowAppOpenAd();
    EXPECT_EQ(m.GetAppOpenAdFrequency(), 2);
    AdsManagerTestAccess::RegisterToEvents(m);  // no adapter: registers nothing
    f.engine.RunFrames(3, kStep);

    EXPECT_TRUE(events.empty()) << events.front();
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(AdmobAdsSystem::OnSDKInitialized.Count() + LevelPlayAdsSystem::OnSDKInitialized.Count(), 0u);
}

// A banner asked for before the network exists comes once its SDK reports
// that it has started.
TEST(AdsFacade, BannerWishFromBeforeTheNetworkIsShownWhenTheSDKStarts) {
    AdsFixture f;
    f.manager->ShowBanner(true);
    EXPECT_EQ(f.WishedBanner(), BannerType::COLLAPSIBLE);
    auto& adapter = f.Attach(AdNetwork::ADMOB);
    EXPECT_TRUE(f.journal.empty());
    adapter.RaiseSDKInitialized();
    EXPECT_EQ(f.journal, (Journal{"ShowBanner(true)"}));
}

// Which operations NO_ADS holds back. Every other phase, and no phase at all
// (phases not run, or not set up yet), holds back nothing.
TEST(AdsFacade, NoAdsPhaseGatesExactlyBannersInterstitialsAndAppOpenAds) {
    struct Case {
        const char* name;
        bool gated;
        std::function<std::optional<bool>(AdsManager&)> call;  // a query's answer; none for commands
        const char* reaches;                   // the adapter call it makes when not gated
    };
    auto command = [](void (AdsManager::*op)()) {
        return [op](AdsManager& m) -> std::optional<bool> { (m.*op)(); return std::nullopt; };
    };
    const Case cases[] = {
        {"IsSDKInitialized", false, [](AdsManager& m) -> std::optional<bool> { return m.IsSDKInitialized(); }, "IsSDKInitialized"},
        {"GetSelectedAdNetwork", false, [](AdsManager& m) -> std::optional<bool> { return m.GetSelectedAdNetwork() == AdNetwork::ADMOB; }, nullptr},
        {"SetAppPausedInternally", false, command(&AdsManager::SetAppPausedInternally), "SetAppPausedInternally"},
        {"ShowBanner(false)", true, [](AdsManager& m) -> std::optional<bool> { m.ShowBanner(false); return std::nullopt; }, "ShowBanner(false)"},
        {"ShowBanner(true)", true, [](AdsManager& m) -> std::optional<bool> { m.ShowBanner(true); return std::nullopt; }, "ShowBanner(true)"},
        {"IsBannerShowing", false, [](AdsManager& m) -> std::optional<bool> { return m.IsBannerShowing(); }, "IsBannerShowing"},
        {"ShouldShowBanner", false, [](AdsManager& m) -> std::optional<bool> { return m.ShouldShowBanner(); }, "ShouldShowBanner"},
        {"GetBannerHeight", false, [](AdsManager& m) -> std::optional<bool> { return m.GetBannerHeight() == 0.25f; }, "GetBannerHeight"},
        {"HideBanner", true, command(&AdsManager::HideBanner), "HideBanner"},
        {"DestroyBanner", true, command(&AdsManager::DestroyBanner), "DestroyBanner"},
        {"IsInterstitialAdLoaded", true, [](AdsManager& m) -> std::optional<bool> { return m.IsInterstitialAdLoaded(); }, "IsInterstitialAdLoaded"},
        {"WillInterstitialBeShown", true, [](AdsManager& m) -> std::optional<bool> { return m.WillInterstitialBeShown(); }, "WillInterstitialBeShown"},
        {"ShowInterstitialAd", true, command(&AdsManager::ShowInterstitialAd), "ShowInterstitialAd"},
        {"IsRewardedAdLoaded", false, [](AdsManager& m) -> std::optional<bool> { return m.IsRewardedAdLoaded(); }, "IsRewardedAdLoaded"},
        {"ShowRewarded()", false, [](AdsManager& m) -> std::optional<bool> { m.ShowRewarded(); return std::nullopt; }, "ShowRewarded"},
        {"ShowRewarded(cb)", false, [](AdsManager& m) -> std::optional<bool> { m.ShowRewarded(&m, [] {}); return std::nullopt; }, "ShowRewarded"},
        {"IsRewardedInterstitialAdLoaded", false, [](AdsManager& m) -> std::optional<bool> { return m.IsRewardedInterstitialAdLoaded(); },
         "IsRewardedInterstitialAdLoaded"},
        {"ShowRewardedInterstitial()", false, [](AdsManager& m) -> std::optional<bool> { m.ShowRewardedInterstitial(); return std::nullopt; },
         "ShowRewardedInterstitial"},
        {"ShowRewardedInterstitial(cb)", false, [](AdsManager& m) -> std::optional<bool> { m.ShowRewardedInterstitial(&m, [] {}); return std::nullopt; },
         "ShowRewarded"},
        {"IsAppOpenAdLoaded", true, [](AdsManager& m) -> std::optional<bool> { return m.IsAppOpenAdLoaded(); }, "IsAppOpenAdLoaded"},
        {"ShowAppOpenAd", true, command(&AdsManager::ShowAppOpenAd), "ShowAppOpenAd"},
    };
    const std::optional<AdPhase> phases[] = {std::nullopt, AdPhase::NO_ADS, AdPhase::HIGH_CPM, AdPhase::MEDIUM_CPM,
                                             AdPhase::NORMAL_CPM};

    AdsFixture f;
    f.Attach(AdNetwork::ADMOB);
    for (auto& phase : phases) {
        f.SetPhase(phase);
        for (auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in phase '" + rl::OptionalText(phase) + "'");
            bool blocked = c.gated && phase == AdPhase::NO_ADS;
            f.journal.clear();
            std::optional<bool> answer = c.call(*f.manager);
            if (c.reaches) {
                EXPECT_EQ(f.journal, blocked ? Journal{} : Journal{c.reaches});
            }
            // The fake answers true to everything: a held-back query answers false.
            if (answer) {
                EXPECT_EQ(*answer, !blocked);
            }
        }
    }
}

TEST(AdsFacade, FormatUseFlagsWithBannerAsTheFallback) {
    AdsFixture f;
    auto& m = *f.manager;
    m.m_useBanner = true;
    m.m_useInterstitial = false;
    m.m_useRewarded = true;
    m.m_useRewardedInterstitial = false;
    m.m_useAppOpenAd = true;
    EXPECT_TRUE(m.IsUsingAdFormat(AdFormat::BANNER));
    EXPECT_FALSE(m.IsUsingAdFormat(AdFormat::INTERSTITIAL));
    EXPECT_TRUE(m.IsUsingAdFormat(AdFormat::REWARDED));
    EXPECT_FALSE(m.IsUsingAdFormat(AdFormat::REWARDED_INTERSTITIAL));
    EXPECT_TRUE(m.IsUsingAdFormat(AdFormat::APP_OPEN_AD));
    EXPECT_TRUE(m.IsUsingAdFormat(static_cast<AdFormat>(42)));
    m.m_useBanner = false;
    EXPECT_FALSE(m.IsUsingAdFormat(static_cast<AdFormat>(42)));
}

// LevelPlay has no rewarded interstitials, app-open ads or pause flag: the
// manager goes by the network's name, not by what the object happens to
// implement.
TEST(AdsFacade, AdmobOnlyOperationsDoNothingOnLevelPlay) {
    AdsFixture f;
    f.Attach(AdNetwork::LEVELPLAY);
    auto& m = *f.manager;
    m.SetAppPausedInternally();
    EXPECT_FALSE(m.IsRewardedInterstitialAdLoaded());
    m.ShowRewardedInterstitial();
    EXPECT_FALSE(m.IsAppOpenAdLoaded());
    m.ShowAppOpenAd();
    EXPECT_TRUE(f.journal.empty()) << f.journal.front();
    EXPECT_EQ(m.GetSelectedAdNetwork(), AdNetwork::LEVELPLAY);
}

TEST(AdsFacade, BannerWishIsRecordedWheneverTheCallIsHeldBack) {
    struct Case {
        const char* name;
        std::function<void(AdsFixture&)> setUp;
    };
    const Case cases[] = {
        {"no adapter", [](AdsFixture&) {}},
        {"NO_ADS phase", [](AdsFixture& f) { f.Attach(AdNetwork::ADMOB); f.SetPhase(AdPhase::NO_ADS); }},
        {"banner reset running", [](AdsFixture& f) {
             f.Attach(AdNetwork::ADMOB);
             AdsManagerTestAccess::StartBannerReset(*f.manager);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdsFixture f;
        c.setUp(f);
        f.journal.clear();
        f.manager->ShowBanner(true);
        EXPECT_EQ(f.WishedBanner(), BannerType::COLLAPSIBLE);
        f.manager->ShowBanner(false);
        EXPECT_EQ(f.WishedBanner(), BannerType::NORMAL);
        EXPECT_TRUE(f.journal.empty()) << f.journal.front();
    }
}

// Hiding during NO_ADS reaches no adapter but still clears the wish, so the
// banner does not come back when the SDK (re)starts or the phase ends.
TEST(AdsFacade, HideOrDestroyDuringNoAdsClearsTheWish) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "DestroyBanner" : "HideBanner");
        AdsFixture f;
        auto& adapter = f.Attach(AdNetwork::ADMOB);
        f.SetPhase(AdPhase::NO_ADS);
        f.manager->ShowBanner(true);
        if (destroy) f.manager->DestroyBanner();
        else f.manager->HideBanner();
        EXPECT_EQ(f.WishedBanner(), BannerType::NONE);
        f.SetPhase(AdPhase::HIGH_CPM);
        adapter.RaiseSDKInitialized();
        EXPECT_TRUE(f.journal.empty()) << f.journal.front();
    }
}

// The wish keeps its kind through NO_ADS; when the SDK reports it has started
// the kind asked for is requested.
TEST(AdsFacade, CollapsibleWishDuringNoAdsIsRequestedOnceAllowed) {
    AdsFixture f;
    auto& adapter = f.Attach(AdNetwork::ADMOB);
    f.SetPhase(AdPhase::NO_ADS);
    f.manager->ShowBanner(true);
    adapter.RaiseSDKInitialized();  // still NO_ADS: held back again
    EXPECT_TRUE(f.journal.empty());
    f.SetPhase(AdPhase::HIGH_CPM);
    adapter.RaiseSDKInitialized();
    EXPECT_EQ(f.journal, (Journal{"ShowBanner(true)"}));
}

TEST(AdsFacade, LevelPlayGetsANormalBannerWhileTheWishStaysCollapsible) {
    for (auto network : {AdNetwork::LEVELPLAY, AdNetwork::ADMOB}) {
        SCOPED_TRACE(ToString(network));
        AdsFixture f;
        auto& adapter = f.Attach(network);
        bool collapsibleReaches = network == AdNetwork::ADMOB;
        f.manager->ShowBanner(true);
        EXPECT_EQ(f.WishedBanner(), BannerType::COLLAPSIBLE);
        adapter.RaiseSDKInitialized();  // the wish replayed on SDK start follows the same rule
        std::string expected = Line("ShowBanner", collapsibleReaches);
        EXPECT_EQ(f.journal, (Journal{expected, expected}));
    }
}

// The reset takes the banner down for 5 game seconds; a banner asked for
// meanwhile is only recorded, and the wish at the end is what comes back.
TEST(AdsFacade, BannerResetTakesTheBannerDownAndRestoresTheWish) {
    AdsFixture f;
    f.Attach(AdNetwork::ADMOB);
    auto& m = *f.manager;
    m.ShowBanner(false);
    f.journal.clear();

    AdsManagerTestAccess::StartBannerReset(m);
    EXPECT_EQ(f.journal, (Journal{"DestroyBanner"}));
    EXPECT_TRUE(AdsManagerTestAccess::BannerResetRunning(m));
    EXPECT_EQ(f.WishedBanner(), BannerType::NORMAL) << "the reset must not touch the wish";
    m.ShowBanner(true);
    f.engine.RunFrames(48, kStep);  // 4.8 s
    EXPECT_EQ(f.journal, (Journal{"DestroyBanner"}));
    f.engine.RunFrames(4, kStep);
    EXPECT_FALSE(AdsManagerTestAccess::BannerResetRunning(m));
    EXPECT_EQ(f.journal, (Journal{"DestroyBanner", "ShowBanner(true)"}));

    // Hidden during the reset: nothing comes back at its end.
    f.journal.clear();
    AdsManagerTestAccess::StartBannerReset(m);
    m.HideBanner();
    f.engine.RunFrames(60, kStep);
    EXPECT_EQ(f.journal, (Journal{"DestroyBanner", "HideBanner"}));
    EXPECT_FALSE(AdsManagerTestAccess::BannerResetRunning(m));
}

TEST(AdsFacade, BannerResetCutShortByDeactivationDoesNotBlockLaterBanners) {
    AdsFixture f;
    f.Attach(AdNetwork::ADMOB);
    auto& m = *f.manager;
    AdsManagerTestAccess::StartBannerReset(m);
    m.gameObject().SetActive(false);  // the routine stops with its object
    m.gameObject().SetActive(true);
    EXPECT_FALSE(AdsManagerTestAccess::BannerResetRunning(m));
    f.journal.clear();
    m.ShowBanner(false);
    EXPECT_EQ(f.journal, (Journal{"ShowBanner(false)"}));
}

// Switching off only the component does not stop the routine: the reset
// still holds banners back to its end, and the banner is asked for once.
TEST(AdsFacade, BannerResetGoesOnWhenOnlyTheComponentIsSwitchedOff) {
    AdsFixture f;
    f.Attach(AdNetwork::ADMOB);
    auto& m = *f.manager;
    AdsManagerTestAccess::StartBannerReset(m);
    m.SetEnabled(true);
    m.SetEnabled(false);  // OnDisable runs; the routine does not stop
    EXPECT_TRUE(AdsManagerTestAccess::BannerResetRunning(m));
    f.journal.clear();
    m.ShowBanner(false);
    EXPECT_TRUE(f.journal.empty()) << "a banner during the reset waits for its end";
    f.engine.RunFrames(60, kStep);
    EXPECT_EQ(Count(f.journal, "ShowBanner(false)"), 1);
    EXPECT_FALSE(AdsManagerTestAccess::BannerResetRunning(m));
}

TEST(AdsFacade, BannerResetWithoutAdapterEndsQuietly) {
    AdsFixture f;
    f.manager->ShowBanner(false);
    AdsManagerTestAccess::StartBannerReset(*f.manager);
    f.engine.RunFrames(60, kStep);
    EXPECT_FALSE(AdsManagerTestAccess::BannerResetRunning(*f.manager));
    EXPECT_EQ(f.WishedBanner(), BannerType::NORMAL);
}

// Who hears a reward: the callback of the last ShowRewarded(callback) or
// ShowRewardedInterstitial(callback) while it is set, OnRewardEarned
// otherwise.
TEST(AdsFacade, RewardGoesToTheCallbackWhileSetElseToTheEvent) {
    for (auto network : {AdNetwork::ADMOB, AdNetwork::LEVELPLAY}) {
        SCOPED_TRACE(ToString(network));
        AdsFixture f;
        auto& adapter = f.Attach(network);
        Journal events;
        ManagerEventRecorder recorder(events);
        auto& m = *f.manager;
        int first = 0, second = 0;

        m.ShowRewarded(&m, [&] { ++first; });
        adapter.RaiseRewardEarned();
        adapter.RaiseRewardEarned();  // it stays set
        EXPECT_EQ(first, 2);
        EXPECT_TRUE(events.empty()) << "listeners must not hear a reward a callback took";

        m.ShowRewarded();
        adapter.RaiseRewardEarned();
        EXPECT_EQ(first, 2);
        EXPECT_EQ(events, (Journal{"OnRewardEarned()"}));

        // The "rewarded interstitial with a callback" is a rewarded ad on
        // either network, and its callback takes the reward.
        f.journal.clear();
        m.ShowRewardedInterstitial(&m, [&] { ++second; });
        EXPECT_EQ(f.journal, (Journal{"ShowRewarded"}));
        adapter.RaiseRewardEarned();
        EXPECT_EQ(second, 1);

        // Without a callback: AdMob clears it and shows a rewarded
        // interstitial; LevelPlay does nothing and keeps the callback.
        f.journal.clear();
        m.ShowRewardedInterstitial();
        adapter.RaiseRewardEarned();
        if (network == AdNetwork::ADMOB) {
            EXPECT_EQ(f.journal, (Journal{"ShowRewardedInterstitial"}));
            EXPECT_EQ(second, 1);
            EXPECT_EQ(Count(events, "OnRewardEarned()"), 2);
        } else {
            EXPECT_TRUE(f.journal.empty());
            EXPECT_EQ(second, 2);
            EXPECT_EQ(Count(events, "OnRewardEarned()"), 1);
        }
    }
}

// A callback that asks for the next rewarded ad replaces itself while it
// runs; it must finish safely, and the replacement decides the next reward.
TEST(AdsFacade, CallbackMayReplaceItselfWhileRunning) {
    AdsFixture f;
    auto& adapter = f.Attach(AdNetwork::ADMOB);
    Journal events;
    ManagerEventRecorder recorder(events);
    auto& m = *f.manager;
    std::string captured = "a long enough text to live on the heap, not in the small buffer";
    std::string seen;
    int next = 0;
    m.ShowRewarded(&m, [&m, captured, &seen, &next] {
        m.ShowRewarded(&m, [&next] { ++next; });
        seen = captured;  // reads the callback's own state after replacing it
    });
    adapter.RaiseRewardEarned();
    EXPECT_EQ(seen, captured);
    adapter.RaiseRewardEarned();
    EXPECT_EQ(next, 1);

    m.ShowRewarded(&m, [&m] { m.ShowRewarded(); });
    adapter.RaiseRewardEarned();
    EXPECT_FALSE(AdsManagerTestAccess::HasRewardedCallback(m));
    adapter.RaiseRewardEarned();
    EXPECT_EQ(events, (Journal{"OnRewardEarned()"}));
}

// A callback belongs to its owner: once the owner is gone (and with it what
// the callback captured), the reward goes to the event instead of into
// freed memory.
TEST(AdsFacade, ACallbackWhoseOwnerIsGoneIsDroppedAndTheEventHearsTheReward) {
    AdsFixture f;
    auto& adapter = f.Attach(AdNetwork::ADMOB);
    Journal events;
    ManagerEventRecorder recorder(events);
    auto& m = *f.manager;
    struct Owner : rl::Component {
        int rewards = 0;
    };
    auto* owner = rl::GameObject::Create("Owner")->AddComponent<Owner>();
    m.ShowRewarded(owner, [owner] { ++owner->rewards; });
    adapter.RaiseRewardEarned();
    EXPECT_EQ(owner->rewards, 1);
    rl::DestroyImmediate(&owner->gameObject());
    adapter.RaiseRewardEarned();
    EXPECT_EQ(events, (Journal{"OnRewardEarned()"}));
    EXPECT_FALSE(AdsManagerTestAccess::HasRewardedCallback(m));

    // No owner at all: refused with a line, and the reward is the event's.
    m.ShowRewarded(nullptr, [] { ADD_FAILURE() << "an ownerless callback ran"; });
    adapter.RaiseRewardEarned();
    EXPECT_EQ(Count(events, "OnRewardEarned()"), 2);
}

TEST(AdsFacade, LogWritesTheEngineLogThenRaisesLogSent) {
    AdsFixture f;
    Journal events;
    ManagerEventRecorder recorder(events);
    rl::LogCapture log;

    AdsManager::Log("Checking Firebase availability", AdLogContext::GENERAL, true);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, rl::LogLevel::Info);
    EXPECT_EQ(log.Lines()[0].text, "Checking Firebase availability");
    EXPECT_EQ(events, (Journal{Line("OnLogSent", std::string("Checking Firebase availability"), AdLogContext::GENERAL)}));

    // Texts are written as they are, braces included (SDK error texts carry
    // anything).
    log.Clear();
    events.clear();
    f.manager->Log("[Banner.OnFailedToLoadEvent]: {code: 3} 100%", AdLogContext::BANNER, true);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "[Banner.OnFailedToLoadEvent]: {code: 3} 100%");

    log.Clear();
    events.clear();
    AdsManager::Log("overlay only", AdLogContext::REWARDED, false);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(events, (Journal{Line("OnLogSent", std::string("overlay only"), AdLogContext::REWARDED)}));
}

// The manager holds its adapter weakly: once the adapter component is gone
// the façade answers as if there were none, instead of calling freed memory.
TEST(AdsFacade, DestroyedAdapterIsNotCalled) {
    AdsFixture f;
    f.Attach(AdNetwork::ADMOB);
    EXPECT_TRUE(f.manager->IsSDKInitialized());
    rl::DestroyImmediate(f.adapter);
    f.journal.clear();
    EXPECT_FALSE(f.manager->IsSDKInitialized());
    EXPECT_FALSE(f.manager->GetSelectedAdNetwork().has_value());
    EXPECT_FALSE(f.manager->IsAppOpenAdLoaded());
    f.manager->ShowBanner(true);
    f.manager->ShowRewardedInterstitial();
    EXPECT_TRUE(f.journal.empty());
}

TEST(AdsFacade, LaterDuplicateRemovesItselfAndTheFirstStaysInstance) {
    rl::Engine engine;
    auto* first = rl::GameObject::Create("Ads")->AddComponent<AdsManager>();
    EXPECT_EQ(AdsManager::Instance(), first);
    auto* otherObject = rl::GameObject::Create("Ads (2)");
    otherObject->AddComponent<AdsManager>();
    EXPECT_EQ(AdsManager::Instance(), first);
    engine.Step(kStep);
    EXPECT_EQ(otherObject->GetComponent<AdsManager>(), nullptr);
    EXPECT_EQ(AdsManager::Instance(), first);
    rl::DestroyImmediate(&first->gameObject());
    EXPECT_EQ(AdsManager::Instance(), nullptr);
}

}  // namespace
