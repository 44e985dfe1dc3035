// The AdMob adapter on the AdMob stand-in: start-up and its configuration,
// the banner's states, the full-screen formats' guards, loader and
// interval, the app-open ad's expiry and the return to the game.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/ads/AdmobKit.h"

using namespace Vesperlin;
using namespace Vesperlin::adstest;
using rl::sdk::admob::AdPosition;
using nlohmann::json;

namespace {

// ---- start-up ----

TEST(AdmobStartup, TheSdkStartsWithTheChildDirectedSettings) {
    // A null underAge expects the key to be missing or null. The rows show that the under-age tag
    // is sent under GDPR alone, where it repeats the child-directed flag, and that the "G" rating
    // follows the child-directed flag whatever GDPR says.
    struct Case {
        bool childDirected, underGdpr;
        json childTag, underAge, rating;
    } cases[] = {
        {true, false, true, nullptr, "G"},
        {true, true, true, true, "G"},
        {false, true, false, false, ""},
        {false, false, false, nullptr, ""},
    };
    for (const Case& c : cases) {
        // The trace is two digits: "10" is the child-directed case outside GDPR.
        SCOPED_TRACE(std::to_string(c.childDirected) + std::to_string(c.underGdpr));
        AdmobOptions o;
        o.childDirected = c.childDirected;
        o.underGdpr = c.underGdpr;
        AdmobRun run(o);
        ASSERT_TRUE(run.Initialize());
        auto configure = AdmobRun::Calls("configure");
        // Configuration must be recorded exactly once, and the checks below index that single
        // entry.
        ASSERT_EQ(configure.size(), 1u);
        EXPECT_EQ(configure[0]["child_directed"], c.childTag);
        // The default passed to value() turns a missing key into null, which lets one comparison
        // serve the rows with and without a tag.
        EXPECT_EQ(configure[0].value("under_age", json()), c.underAge);
        EXPECT_EQ(configure[0].value("max_ad_content_rating", std::string()), c.rating);
        EXPECT_TRUE(run.Logged("Initializing Google Mobile Ads..."));
        EXPECT_TRUE(run.Logged("[OnGMAInitializedEvent]: version " + rl::sdk::admob::MobileAds::GetPluginVersion()));
        // Every request then carries "npa" with the child-directed flag only.
        run.Step(3);
        for (auto& load : AdmobRun::Loads())
            EXPECT_EQ(load["extras"].value("npa", std::string()), c.childDirected ? "1" : "") << load.dump();
    }
}

TEST(AdmobStartup, TestAdsUseThePublishedTestUnits) {
    AdmobRun run;
    run.manager->m_testAds = true;
    ASSERT_TRUE(run.Initialize());
    run.manager->ShowBanner(false);
    run.adapter->ShowBanner(false);
    run.Step(3);
    for (auto& load : AdmobRun::Loads()) {
        const std::string unit = load["unit"];
        // A reverse search from position 0 can match at the start alone, so a result of 0 means
        // the unit begins with this prefix.
        EXPECT_EQ(unit.rfind("ca-app-pub-3940256099942544/", 0), 0u) << unit;
    }
    // Keeps the loop above from passing merely because no banner was requested.
    EXPECT_FALSE(AdmobRun::Loads("banner").empty());
}

// Shutting down reports each format as unloaded, but before initialisation there is nothing to
// report and no event may reach the game. The events are cleared in between so that those of the
// initialisation do not enter the count.
TEST(AdmobStartup, ShutDownBeforeInitialisationDoesNothing) {
    AdmobRun run;
    run.adapter->ShutDown();
    EXPECT_TRUE(run.events.empty());
    ASSERT_TRUE(run.Initialize());
    run.events.clear();
    run.adapter->ShutDown();
    EXPECT_EQ(run.events.size(), kAllAdFormats.size()) << "every format reported unloaded";
}

// ---- banner ----

TEST(AdmobBanner, AWishBeforeInitialisationIsCarriedOutOnceItCompletes) {
    AdmobRun run;
    // The call logs a cancellation, yet the wish itself is kept: after Initialize the banner is
    // requested and shown with no second ShowBanner.
    run.adapter->ShowBanner(false);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"Banner ENABLED", "SDK not initialized. Show banner cancelled"}));
    ASSERT_TRUE(run.Initialize());
    run.Step(3);
    EXPECT_TRUE(run.Logged("Requesting banner..."));
    EXPECT_TRUE(run.Logged("HIGH_CPM"));
    EXPECT_TRUE(run.Logged("Banner is loaded -> Showing loaded banner..."));
    EXPECT_TRUE(run.adapter->IsBannerShowing());
    ASSERT_EQ(AdmobRun::Loads("banner").size(), 1u);
    // The HIGH_CPM line checked above names the phase in force, hence the high unit.
    EXPECT_EQ(AdmobRun::Loads("banner")[0]["unit"], "b-high");
    EXPECT_EQ(run.CountEvent("BannerShown"), 1);
}

// Each phase with a price level has its own unit. NO_ADS and a phase not yet known both fall back
// to the normal one, so the banner is still requested in these cases.
TEST(AdmobBanner, TheIdFollowsThePhase) {
    struct Case {
        std::optional<AdPhase> phase;
        const char* unit;
    } cases[] = {{AdPhase::HIGH_CPM, "b-high"}, {AdPhase::MEDIUM_CPM, "b-medium"}, {AdPhase::NORMAL_CPM, "b-normal"},
                 {AdPhase::NO_ADS, "b-normal"}, {std::nullopt, "b-normal"}};
    for (const Case& c : cases) {
        AdmobOptions o;
        o.phase = c.phase;
        AdmobRun run(o);
        ASSERT_TRUE(run.Initialize());
        run.adapter->ShowBanner(false);
        run.Step(2);
        ASSERT_EQ(AdmobRun::Loads("banner").size(), 1u);
        EXPECT_EQ(AdmobRun::Loads("banner")[0]["unit"], c.unit);
    }
}

// The extra names the screen edge toward which the banner collapses, so it exists for the two full
// edges. For corners and the centre the key must be absent altogether, even though
// ShowBanner(true) asked for a collapsible banner.
TEST(AdmobBanner, TheCollapsibleExtraOnlyForTopAndBottom) {
    struct Case {
        AdPosition position;
        const char* extra;  // nullptr: none
    } cases[] = {{AdPosition::Top, "top"}, {AdPosition::Bottom, "bottom"}, {AdPosition::TopLeft, nullptr},
                 {AdPosition::BottomRight, nullptr}, {AdPosition::Center, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        AdmobOptions o;
        o.position = c.position;
        AdmobRun run(o);
        ASSERT_TRUE(run.Initialize());
        run.adapter->ShowBanner(true);
        run.Step(2);
        ASSERT_EQ(AdmobRun::Loads("banner").size(), 1u);
        const json extras = AdmobRun::Loads("banner")[0]["extras"];
        if (c.extra) EXPECT_EQ(extras.value("collapsible", std::string()), c.extra);
        else EXPECT_FALSE(extras.contains("collapsible"));
    }
}

TEST(AdmobBanner, ACollapsibleWishKeepsTheRunningViewAndARetryUsesIt) {
    // Each load fails one second after its request. The first fails at about 1 s, within the 1.5 s
    // run; the two-second wait then ends at about 3 s, before the second run stops at 4 s.
    AdmobRun run(AdmobOptions{.admob = {{"load_after_s", 1}, {"fill_rate", 0}}});
    ASSERT_TRUE(run.Initialize());
    run.manager->m_timeBetweenAdRequests = 2;
    run.adapter->ShowBanner(false);
    run.adapter->ShowBanner(true);
    EXPECT_TRUE(run.Logged("Banner already requested (banner system running). Show banner cancelled"));
    // The second call makes no request of its own and leaves the pending one unchanged. Its
    // collapsible wish is kept for later, and the retry at index 1 is the first request to carry
    // it.
    EXPECT_EQ(AdmobRun::Loads("banner").size(), 1u);
    EXPECT_FALSE(AdmobRun::Loads("banner")[0]["extras"].contains("collapsible"));
    run.Run(1.5);  // the load fails, the retry waits
    EXPECT_TRUE(run.Logged("Banner temporarily DISABLED"));
    EXPECT_EQ(run.CountEvent("BannerFailed"), 1);
    run.Run(2.5);
    ASSERT_GE(AdmobRun::Loads("banner").size(), 2u);
    EXPECT_EQ(AdmobRun::Loads("banner")[1]["extras"].value("collapsible", std::string()), "bottom");
}

TEST(AdmobBanner, DestroyingDuringAWaitingRetryStopsIt) {
    AdmobRun run(AdmobOptions{.admob = {{"fill_rate", 0}}});
    ASSERT_TRUE(run.Initialize());
    run.manager->m_timeBetweenAdRequests = 2;
    run.adapter->ShowBanner(false);
    run.Run(0.5);
    EXPECT_TRUE(run.Logged("Banner temporarily DISABLED"));
    run.adapter->DestroyBanner();
    EXPECT_TRUE(run.Logged("Banner DISABLED"));
    EXPECT_TRUE(run.Logged("Banner destroyed"));
    // Four seconds is twice the retry wait, so a retry that had survived the destroy would have
    // made its request by now.
    run.Run(4);
    EXPECT_EQ(AdmobRun::Loads("banner").size(), 1u) << "no request after the destroy";
    EXPECT_FALSE(run.adapter->ShouldShowBanner());

    // Hidden, then wanted again: a new view.
    rl::sdk::admob::AdmobStandIn::Configure({{"init_after_s", 0}, {"load_after_s", 0}, {"fill_rate", 1}});
    run.adapter->HideBanner();
    run.adapter->ShowBanner(false);
    run.Step(2);
    // The count includes the failed first request: one from before the destroy and one for the new
    // view.
    EXPECT_EQ(AdmobRun::Loads("banner").size(), 2u);
    EXPECT_TRUE(run.adapter->IsBannerShowing());
}

// With a refresh every two seconds, five seconds hold the first load and about two refreshes;
// asking for at least two leaves room for frame timing. Showing belongs to the first load alone,
// so its event and its log line must stay at one.
TEST(AdmobBanner, ARefreshReportsLoadedAgainButShowsOnce) {
    AdmobRun run(AdmobOptions{.admob = {{"banner_refresh_s", 2}}});
    ASSERT_TRUE(run.Initialize());
    run.adapter->ShowBanner(false);
    run.Run(5);
    EXPECT_GE(run.CountEvent("BannerLoaded"), 2);
    EXPECT_EQ(run.CountEvent("BannerShown"), 1);
    EXPECT_EQ(run.CountLine("Banner is loaded -> Showing loaded banner..."), 1);

    // A failed refresh of a showing banner is reported, and starts no retry.
    rl::sdk::admob::AdmobStandIn::Configure({{"init_after_s", 0}, {"load_after_s", 0}, {"fill_rate", 0}, {"banner_refresh_s", 2}});
    // Long enough for one refresh of the two-second cycle, now without fill. The ad already on
    // screen stays there, unlike a failed first load, which disables the banner and waits to
    // retry.
    run.Run(2.5);
    EXPECT_GE(run.CountEvent("BannerFailed"), 1);
    EXPECT_FALSE(run.Logged("Banner temporarily DISABLED"));
    EXPECT_TRUE(run.adapter->IsBannerShowing());
    EXPECT_EQ(run.CountLine("Requesting banner..."), 1) << "a refresh is the view's own, not a new request";
}

// The height is a fraction of the screen's height, with units turned into pixels by dpi / 160. For
// the phone, 50 units at 480 dpi are 150 pixels, and 150 / 1080 is about 0.139. In the capped row
// 90 units would be 270 of 720 pixels, or 0.375, so the limit of 0.15 applies.
TEST(AdmobBanner, HeightByKindAndDevice) {
    struct Case {
        const char* what;
        bool useBanner;
        AdmobAdsSystem::BannerSize size;
        int w, h;
        float dpi;
        float expected;
    } cases[] = {
        {"off", false, AdmobAdsSystem::BannerSize::STANDARD, 1920, 1080, 320, 0.f},
        // 4.6 inches: a phone.
        {"standard phone", true, AdmobAdsSystem::BannerSize::STANDARD, 1920, 1080, 480, 50.f * (480.f / 160) / 1080},
        // 8 inches at 16:10: a tablet.
        {"standard tablet", true, AdmobAdsSystem::BannerSize::STANDARD, 1920, 1200, 1920 / 6.78f,
         90.f * (1920 / 6.78f / 160) / 1200},
        {"adaptive", true, AdmobAdsSystem::BannerSize::ADAPTIVE, 1920, 1080, 160, 90.f / 1080},
        {"adaptive capped", true, AdmobAdsSystem::BannerSize::ADAPTIVE, 1280, 720, 480, 0.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdmobOptions o;
        o.screenWidth = c.w;
        o.screenHeight = c.h;
        o.dpi = c.dpi;
        o.bannerSize = c.size;
        AdmobRun run(o);
        run.manager->m_useBanner = c.useBanner;
        // Asked without Initialize: the height must be known before the SDK is up.
        EXPECT_FLOAT_EQ(run.adapter->GetBannerHeight(), c.expected);
    }
}

// ---- full-screen ----

TEST(AdmobFullScreen, EachShowDeclinesWithItsTextBeforeInitialisation) {
    // Comparing the whole list proves that each call writes its one line and nothing more.
    AdmobRun run;
    run.adapter->ShowInterstitialAd();
    run.adapter->ShowRewarded();
    run.adapter->ShowRewardedInterstitial();
    EXPECT_EQ(run.lines, (std::vector<std::string>{"Admob SDK not initialized. Show interstitial cancelled",
                                                   "Admob SDK not initialized. Show rewarded ad cancelled",
                                                   "Admob SDK not initialized. Show rewarded interstitial ad cancelled"}));
}

TEST(AdmobFullScreen, ShowsDeclineWhenTheFormatIsOffOrNotLoaded) {
    AdmobRun run(AdmobOptions{.admob = {{"fill_rate", 0}}});
    ASSERT_TRUE(run.Initialize());
    // Lets the loads come back without an ad; clearing the log afterwards leaves just the lines of
    // the four shows.
    run.Step(2);
    run.lines.clear();
    run.adapter->ShowInterstitialAd();
    run.adapter->ShowRewarded();
    run.adapter->ShowRewardedInterstitial();
    run.adapter->ShowAppOpenAd();
    EXPECT_EQ(run.lines, (std::vector<std::string>{"Interstitial not loaded. Show interstitial cancelled",
                                                   "Rewarded ad not loaded. Show rewarded ad cancelled",
                                                   "Rewarded Interstitial ad not loaded. Show rewarded interstitial ad cancelled",
                                                   "AppOpenAd ad not loaded. Show AppOpenAd cancelled"}));
    // Still nothing is loaded, yet the text changes to "not enabled", which fixes the order of the
    // guards: the format's switch is tested before its load state.
    run.manager->m_useInterstitial = run.manager->m_useRewarded = run.manager->m_useRewardedInterstitial =
        run.manager->m_useAppOpenAd = false;
    run.lines.clear();
    run.adapter->ShowInterstitialAd();
    run.adapter->ShowRewarded();
    run.adapter->ShowRewardedInterstitial();
    run.adapter->ShowAppOpenAd();
    EXPECT_EQ(run.lines, (std::vector<std::string>{"Interstitial is not enabled. Show interstitial cancelled",
                                                   "Rewarded ad is not enabled. Show rewarded ad cancelled",
                                                   "Rewarded Interstitial ad is not enabled. Show rewarded interstitialad cancelled",
                                                   "AppOpenAd is not enabled. Show AppOpenAd cancelled"}));
}

TEST(AdmobFullScreen, TheLoaderKeepsFormatsLoadedByThePhase) {
    // NO_ADS holds back interstitials and app-open ads while both rewarded kinds still load. A
    // phase not yet known counts as one that allows them all.
    struct Case {
        std::optional<AdPhase> phase;
        bool interstitials;
    } cases[] = {{AdPhase::NO_ADS, false}, {AdPhase::HIGH_CPM, true}, {std::nullopt, true}};
    for (const Case& c : cases) {
        AdmobOptions o;
        o.phase = c.phase;
        // The half-second delay keeps the first loads pending after two frames, so the test can
        // see the app-open load wait for the interstitial. The later one-second run lets that
        // finish and the next request go out.
        o.admob = {{"load_after_s", 0.5}};
        AdmobRun run(o);
        ASSERT_TRUE(run.Initialize());
        run.Step(2);
        EXPECT_EQ(AdmobRun::Loads("rewarded").size(), 1u);
        EXPECT_EQ(AdmobRun::Loads("rewarded_interstitial").size(), 1u);
        EXPECT_EQ(AdmobRun::Loads("interstitial").size(), c.interstitials ? 1u : 0u);
        // Interstitial and app-open share one slot: the app-open load waits.
        EXPECT_EQ(AdmobRun::Loads("app_open").size(), 0u);
        run.Run(1);
        EXPECT_EQ(AdmobRun::Loads("app_open").size(), c.interstitials ? 1u : 0u);
        EXPECT_EQ(AdmobRun::Loads("rewarded").size(), 1u) << "a loaded ad is not requested again";
    }
}

// Only interstitials wait for the minimum time since a full-screen ad
// closed; a rewarded ad's close counts, an app-open ad's does not.
TEST(AdmobFullScreen, TheIntervalHoldsBackInterstitialsOnly) {
    AdmobRun run(AdmobOptions{.admob = {{"show_seconds", 1}}});
    ASSERT_TRUE(run.Initialize());
    run.Run(1);
    ASSERT_TRUE(run.adapter->IsRewardedAdLoaded());
    ASSERT_TRUE(run.adapter->IsInterstitialAdLoaded());
    // No full-screen ad has closed yet, so the interval does not hold the first interstitial back.
    EXPECT_TRUE(run.adapter->WillInterstitialBeShown());
    run.adapter->ShowRewarded();
    run.Run(3);  // the countdown grants the reward, then it closes
    EXPECT_EQ(run.CountEvent("RewardEarned"), 1);
    EXPECT_TRUE(run.Logged("[Rewarded.OnUserEarnedRewardEvent]"));
    // The interstitial is loaded, so the refusal comes from the time since the rewarded ad closed,
    // as the logged text below confirms.
    EXPECT_FALSE(run.adapter->WillInterstitialBeShown());
    run.lines.clear();
    run.adapter->ShowInterstitialAd();
    EXPECT_EQ(run.lines, (std::vector<std::string>{"Max interstitial interval has not been reached. Show interstitial cancelled"}));
    // A rewarded ad does not wait (once the loader has a new one, five
    // seconds after its last request).
    run.Run(3);
    run.lines.clear();
    run.adapter->ShowRewarded();
    // The front line is enough here, since a show that goes ahead may log more after it.
    EXPECT_EQ(run.lines.front(), "Rewarded ad is loaded -> Showing rewarded ad...");
}

TEST(AdmobFullScreen, AnAppOpenAdExpiresAfterFourHours) {
    std::string error;
    // The clock is set before the run exists, so the ad's load time is taken from it and the jumps
    // below measure its age.
    ASSERT_TRUE(rl::Clock::Set(*rl::ParseClockSetting("2026-01-10T08:00:00Z", error), error)) << error;
    AdmobRun run;
    ASSERT_TRUE(run.Initialize());
    run.Run(1);
    ASSERT_TRUE(run.adapter->IsAppOpenAdLoaded());
    // 239 minutes is one short of the four-hour limit of 240, so the ad must still count as
    // loaded; the next minute brings it to the limit.
    rl::Clock::Advance(std::chrono::minutes(239));
    EXPECT_TRUE(run.adapter->IsAppOpenAdLoaded());
    rl::Clock::Advance(std::chrono::minutes(1));
    EXPECT_FALSE(run.adapter->IsAppOpenAdLoaded());
    run.Run(5);  // the next request waits for the interval since the last
    EXPECT_EQ(AdmobRun::Loads("app_open").size(), 2u) << "the loader replaced it";
    EXPECT_TRUE(run.adapter->IsAppOpenAdLoaded());
}

// The first return after start shows nothing; the return from an ad of the
// game's own is declined once; the player's next return shows one.
TEST(AdmobFullScreen, TheReturnToTheGameShowsAnAppOpenAdByTheRules) {
    AdmobRun run(AdmobOptions{.admob = {{"show_seconds", 1}}});
    ASSERT_TRUE(run.Initialize());
    run.Run(1);
    ASSERT_TRUE(run.adapter->IsAppOpenAdLoaded());
    run.lines.clear();
    // This resume stands for the launch itself and must pass without even a refusal in the log.
    run.adapter->OnApplicationPause(false);  // the first resume
    EXPECT_TRUE(run.lines.empty());

    run.adapter->ShowInterstitialAd();
    // Showing the game's own ad sets this flag, so the resume that follows its close is not taken
    // for the player coming back. That one resume clears it again.
    EXPECT_TRUE(run.adapter->appPausedInternally());
    run.Run(3);  // shown, closed by itself: the stand-in resumes the game
    EXPECT_EQ(run.CountEvent("InterstitialClosed"), 1);
    EXPECT_TRUE(run.Logged("App paused internally/intentionally. Show AppOpenAd cancelled"));
    EXPECT_FALSE(run.adapter->appPausedInternally()) << "the flag is spent";

    run.lines.clear();
    run.adapter->OnApplicationPause(true);
    run.adapter->OnApplicationPause(false);
    EXPECT_TRUE(run.Logged("AppOpenAd is loaded -> Showing AppOpenAd..."));
    EXPECT_FALSE(run.manager->m_checkForAppOpenAdAtStartup);
    // Read while the app-open ad is still open and after the interstitial's close. Exact equality
    // is right for this float, because the app-open close must not write it at all.
    const float before = run.manager->m_lastTimeFullScreenAdShown;
    run.Run(3);
    EXPECT_EQ(run.CountEvent("AppOpenAdClosed"), 1);
    EXPECT_EQ(run.manager->m_lastTimeFullScreenAdShown, before) << "an app-open ad's close does not count";
}

// Through the ads manager: a rewarded ad's reward reaches the game's event.
TEST(AdmobFullScreen, ARewardReachesTheManagersEvent) {
    AdmobRun run(AdmobOptions{.admob = {{"show_seconds", 1}}});
    // Connects the manager to the adapter's events; without this the reward would stop at the
    // adapter.
    AdsManagerTestAccess::RegisterToEvents(*run.manager);
    int rewards = 0;
    // The counter's address serves as the key for Remove, which must come before the counter goes
    // out of scope because the event is static.
    AdsManager::OnRewardEarned.Add(&rewards, [&] { ++rewards; });
    ASSERT_TRUE(run.Initialize());
    run.Run(1);
    // Called on the manager, not the adapter, so both the request and the reward pass through it.
    // Three seconds cover the one-second ad, and exactly one reward must arrive.
    run.manager->ShowRewarded();
    run.Run(3);
    AdsManager::OnRewardEarned.Remove(&rewards);
    EXPECT_EQ(rewards, 1);
}

}  // namespace
