// The LevelPlay adapter on the LevelPlay stand-in: start-up and its meta
// data, the banner's wish, load, retry and height, the interstitial's
// guards, loader and interval, rewarded videos that the SDK loads itself,
// impressions and the application's pause.
#include <gtest/gtest.h>

#include "tests/ads/LevelPlayKit.h"

using namespace Vesperlin;
using namespace Vesperlin::adstest;
using rl::sdk::levelplay::BannerSize;
using rl::sdk::levelplay::LevelPlayStandIn;
using nlohmann::json;

namespace {

// ---- start-up ----

TEST(LevelPlayStartup, TheChildDirectedMetaDataIsSetBeforeTheTrimmedAppKeyStartsTheSdk) {
    // Both values are run, so a setting fixed to either one would fail in the other round.
    for (bool childDirected : {true, false}) {
        SCOPED_TRACE(childDirected);
        LevelPlayOptions o;
        o.childDirected = childDirected;
        LevelPlayRun run(o);
        run.adapter->Initialize();
        // Every format starts out not loaded, before the SDK says anything.
        ASSERT_GE(run.events.size(), kAllAdFormats.size());
        // The size check above must be an ASSERT, because the loop indexes events by format. It
        // also fixes the order: these state lines are the very first events, in the order of
        // kAllAdFormats.
        for (size_t i = 0; i < kAllAdFormats.size(); ++i)
            EXPECT_EQ(run.events[i], Line("State", kAllAdFormats[i], false));
        EXPECT_FALSE(run.adapter->IsSDKInitialized()) << "completion comes in a later frame";
        EXPECT_EQ(LevelPlayStandIn::MetaData("is_child_directed"), childDirected ? "true" : "false");
        auto init = LevelPlayRun::Calls("init");
        ASSERT_EQ(init.size(), 1u);
        // The recorded init call carries the meta data known at that moment, so finding the key
        // here proves the order: meta data first, start second. The check on MetaData above would
        // also pass if it were set too late.
        EXPECT_NE(init[0].dump().find("is_child_directed"), std::string::npos) << "known at Init: " << init[0].dump();
        EXPECT_EQ(LevelPlayStandIn::AppKey(), "1f3a9c2bd");
        EXPECT_EQ(LevelPlayRun::Calls("validate_integration").size(), 1u);
        EXPECT_TRUE(run.Logged("Initializing LevelPlay SDK..."));
        EXPECT_TRUE(run.Logged("[Init IronSource]: 1f3a9c2bd"));

        // Completion arrives while frames run, so the test has to drive them. The plugin line and
        // the SDKInitialized event are checked after this wait because they belong to that
        // completion.
        ASSERT_TRUE(run.RunUntil([&] { return run.adapter->IsSDKInitialized(); }));
        EXPECT_TRUE(run.Logged("[OnLevelPlayInitializedEvent]: plugin version: " +
                               rl::sdk::levelplay::LevelPlay::PluginVersion() + ", Rosalume engine version: " +
                               rl::sdk::levelplay::LevelPlay::EngineVersion()));
        EXPECT_EQ(run.CountEvent("SDKInitialized"), 1);
    }
}

// Two calls before completion and one after it cover both states in which a second start can
// happen.
TEST(LevelPlayStartup, StartingTwiceListensOnceAndStartsTheSdkOnce) {
    LevelPlayRun run;
    run.adapter->Initialize();
    run.adapter->Initialize();  // before the first completed
    ASSERT_TRUE(run.RunUntil([&] { return run.adapter->IsSDKInitialized(); }));
    // A few more frames give a second completion event time to arrive. Counting right after the
    // wait could miss a duplicate.
    run.Step(3);
    EXPECT_EQ(run.CountEvent("SDKInitialized"), 1) << "one listener, one event";
    EXPECT_EQ(run.CountLine("[OnLevelPlayInitializedEvent]: plugin version: " +
                            rl::sdk::levelplay::LevelPlay::PluginVersion() + ", Rosalume engine version: " +
                            rl::sdk::levelplay::LevelPlay::EngineVersion()),
              1);
    run.adapter->Initialize();  // once started: the SDK is left alone
    run.Step(3);
    // Three calls give two lines: the first two came before completion and both logged, while the
    // third returned before reaching the log.
    EXPECT_EQ(run.CountLine("Initializing LevelPlay SDK..."), 2);
    EXPECT_EQ(run.CountEvent("SDKInitialized"), 1);
}

// The exact counts also show that start-up sends neither a pause nor a resume of its own.
TEST(LevelPlayStartup, TheApplicationsPauseGoesOnToTheSdkBothWays) {
    LevelPlayRun run;
    ASSERT_TRUE(run.Initialize());
    run.adapter->OnApplicationPause(true);
    EXPECT_TRUE(LevelPlayStandIn::ApplicationPaused());
    run.adapter->OnApplicationPause(false);
    EXPECT_FALSE(LevelPlayStandIn::ApplicationPaused());
    EXPECT_EQ(LevelPlayRun::Calls("pause").size(), 1u);
    EXPECT_EQ(LevelPlayRun::Calls("resume").size(), 1u);
}

// ---- banner ----

TEST(LevelPlayBanner, AWishBeforeStartUpIsCarriedOutOnceTheSdkHasStarted) {
    LevelPlayRun run;
    run.adapter->Initialize();
    // The wish and the load are separate. The call is logged as cancelled and sends no load, yet
    // ShouldShowBanner stays true, and that remembered wish is what start-up carries out later.
    run.adapter->ShowBanner(false);
    EXPECT_TRUE(run.Logged("Banner ENABLED"));
    EXPECT_TRUE(run.Logged("SDK not initialized. Show banner cancelled"));
    EXPECT_TRUE(run.adapter->ShouldShowBanner());
    EXPECT_TRUE(LevelPlayRun::Calls("load", "banner").empty());

    // No second ShowBanner is made here, so the banner can only come from the wish made before
    // start-up.
    ASSERT_TRUE(run.RunUntil([&] { return run.adapter->IsBannerShowing(); }));
    EXPECT_EQ(LevelPlayRun::Calls("load", "banner").size(), 1u);
    // Loaded is showing: the SDK puts a loaded banner on screen itself.
    const auto loaded = std::find(run.events.begin(), run.events.end(), "BannerLoaded");
    // Both bounds are asserted before the neighbours are read. Reading loaded - 1 needs no such
    // check, since the state lines written at Initialize come earlier in the list.
    ASSERT_NE(loaded, run.events.end());
    ASSERT_NE(loaded + 1, run.events.end());
    EXPECT_EQ(*(loaded + 1), "BannerShown");
    // Together with the line above this fixes the order State, BannerLoaded, BannerShown, so a
    // listener to BannerLoaded can already rely on the loaded state.
    EXPECT_EQ(*(loaded - 1), Line("State", AdFormat::BANNER, true));
    EXPECT_TRUE(run.adapter->bannerSystemRunning());
    EXPECT_TRUE(run.adapter->bannerLoaded());
    EXPECT_TRUE(LevelPlayStandIn::BannerStripRect().has_value());

    // With the banner system running, a repeated wish is declined with a line and the load count
    // stays at 1.
    run.adapter->ShowBanner(false);
    EXPECT_TRUE(run.Logged("Banner already requested (banner system running). Show banner cancelled"));
    EXPECT_EQ(LevelPlayRun::Calls("load", "banner").size(), 1u);
}

TEST(LevelPlayBanner, ACollapsibleWishIsAnOrdinaryOne) {
    // Plays one whole run and returns its log lines, events and banner loads, so that the two
    // kinds of wish can be compared as complete records.
    auto play = [](bool collapsible) {
        LevelPlayRun run;
        // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which does not compile in
        // a lambda that returns one.
        EXPECT_TRUE(run.Initialize());
        run.adapter->ShowBanner(collapsible);
        run.Run(1);
        std::vector<std::string> loads;
        for (auto& l : LevelPlayRun::Calls("load", "banner")) {
            // The time stamp is dropped so that two loads count as equal by their content,
            // whatever moment they were made at.
            l.erase("time");
            loads.push_back(l.dump());
        }
        // make_tuple copies the lines and events, so the result outlives the run, which is
        // destroyed on return.
        return std::make_tuple(run.lines, run.events, loads);
    };
    EXPECT_EQ(play(true), play(false));
}

TEST(LevelPlayBanner, AFailedLoadIsTriedAgainAfterTheIntervalUntilTheBannerIsDestroyed) {
    LevelPlayOptions o;
    // A fill rate of 0 makes the loads fail, and the message given here is expected back in the
    // adapter's log line.
    o.levelplay = {{"fill_rate", 0}, {"fail_message", "No ads to show"}};
    o.timeBetweenAdRequests = 2;
    LevelPlayRun run(o);
    ASSERT_TRUE(run.Initialize());
    run.adapter->ShowBanner(false);
    ASSERT_TRUE(run.RunUntil([&] { return run.CountEvent("BannerFailed") == 1; }));
    EXPECT_TRUE(run.Logged("[Banner.OnFailedToLoadEvent]: No ads to show"));
    EXPECT_FALSE(run.adapter->IsBannerShowing());
    run.Run(1.9);
    EXPECT_EQ(LevelPlayRun::Calls("load", "banner").size(), 1u) << "the retry waits the interval";
    // The limit of 0.5 s closes the window from above: with an interval of 2 s the retry must come
    // after 1.9 s and by about 2.4 s.
    ASSERT_TRUE(run.RunUntil([&] { return LevelPlayRun::Calls("load", "banner").size() == 2; }, 0.5));
    // Waiting for the second failure puts the adapter back into its waiting state, so that
    // DestroyBanner has a pending retry to stop.
    ASSERT_TRUE(run.RunUntil([&] { return run.CountEvent("BannerFailed") == 2; }));

    run.adapter->DestroyBanner();
    EXPECT_TRUE(run.Logged("Banner DISABLED"));
    EXPECT_TRUE(run.Logged("Banner destroyed"));
    EXPECT_FALSE(run.adapter->ShouldShowBanner());
    EXPECT_EQ(run.events.back(), Line("State", AdFormat::BANNER, false));
    // Six seconds are three intervals of 2 s, so a retry that survived would show up as a third
    // load.
    run.Run(6);
    EXPECT_EQ(LevelPlayRun::Calls("load", "banner").size(), 2u) << "the waiting retry was stopped";
}

TEST(LevelPlayBanner, DestroyingTakesTheBannerOffTheScreenAndBeforeStartUpLeavesTheSdkAlone) {
    {
        LevelPlayRun run;
        ASSERT_TRUE(run.Initialize());
        run.adapter->ShowBanner(false);
        ASSERT_TRUE(run.RunUntil([&] { return run.adapter->IsBannerShowing(); }));
        run.adapter->HideBanner();  // hiding is destroying
        EXPECT_FALSE(run.adapter->IsBannerShowing());
        EXPECT_FALSE(run.adapter->bannerLoaded());
        EXPECT_FALSE(run.adapter->bannerSystemRunning());
        EXPECT_FALSE(LevelPlayStandIn::BannerStripRect().has_value());
        EXPECT_EQ(LevelPlayRun::Calls("destroy", "banner").size(), 1u);
        // A wish after that loads again.
        run.adapter->ShowBanner(false);
        ASSERT_TRUE(run.RunUntil([&] { return run.adapter->IsBannerShowing(); }));
        // The count covers the whole run: one load before hiding and one after it.
        EXPECT_EQ(LevelPlayRun::Calls("load", "banner").size(), 2u);
    }
    {
        LevelPlayRun run;
        run.adapter->Initialize();
        run.adapter->ShowBanner(false);
        // Destroying before completion withdraws the wish but sends no destroy to the SDK, hence
        // the DISABLED line without the destroyed line.
        run.adapter->DestroyBanner();
        EXPECT_TRUE(run.Logged("Banner DISABLED"));
        EXPECT_FALSE(run.Logged("Banner destroyed"));
        EXPECT_TRUE(LevelPlayRun::Calls("destroy", "banner").empty());
        ASSERT_TRUE(run.RunUntil([&] { return run.adapter->IsSDKInitialized(); }));
        // The extra second after start-up gives a leftover wish time to load. Checking at once
        // could pass too early.
        run.Run(1);
        EXPECT_TRUE(LevelPlayRun::Calls("load", "banner").empty()) << "the wish was withdrawn";
    }
}

TEST(LevelPlayBanner, WithoutBannersNothingIsWishedAndTheHeightIsZero) {
    LevelPlayRun run;
    // The switch is turned off before Initialize, so the adapter starts with banners already
    // disabled.
    run.manager->m_useBanner = false;
    ASSERT_TRUE(run.Initialize());
    run.adapter->ShowBanner(false);
    EXPECT_TRUE(run.Logged("Not using banners. Show banner cancelled"));
    EXPECT_FALSE(run.adapter->ShouldShowBanner());
    EXPECT_EQ(run.adapter->GetBannerHeight(), 0.f);
}

TEST(LevelPlayBanner, HeightBySizeDensityAndScreen) {
    // One row is a banner size, a screen and the height expected in dp. The Smart rows sit in
    // pairs around the limit, because the comparison is strict: at 480 dpi, 2160 gives 50 and 2161
    // gives 90.
    struct Case {
        BannerSize size;
        float dpi;
        int screenHeight;
        int dp;
    } cases[] = {
        {BannerSize::Banner, 320, 1080, 50},
        {BannerSize::Large, 320, 1080, 90},
        {BannerSize::Rectangle, 320, 1080, 250},
        {BannerSize::Rectangle, 480, 1920, 250},
        // Smart: 90 dp when the screen is taller than 720 px per whole density step.
        {BannerSize::Smart, 480, 1920, 50},   // r = 3: 1920 is not above 2160
        {BannerSize::Smart, 480, 2161, 90},
        {BannerSize::Smart, 480, 2160, 50},
        {BannerSize::Smart, 160, 721, 90},    // r = 1
        {BannerSize::Smart, 160, 720, 50},
        {BannerSize::Smart, 240, 1441, 90},   // 1.5 rounds to 2
        {BannerSize::Smart, 240, 1440, 50},
        {BannerSize::Smart, 400, 1441, 90},   // 2.5 rounds to the even 2
        {BannerSize::Smart, 560, 2881, 90},   // 3.5 rounds to the even 4
        {BannerSize::Smart, 560, 2880, 50},
        {BannerSize::Smart, 72, 1, 90},       // 0.45 rounds to 0: any screen is taller
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("size {} dpi {} height {}", static_cast<int>(c.size), c.dpi, c.screenHeight));
        // The dp rule is checked first on its own, without an adapter, so a failure here tells a
        // wrong rule from a wrong conversion below.
        EXPECT_EQ(LevelPlayAdsSystem::BannerHeightDP(c.size, c.dpi, static_cast<float>(c.screenHeight)), c.dp);
        LevelPlayOptions o;
        o.bannerSize = c.size;
        o.dpi = c.dpi;
        o.screenHeight = c.screenHeight;
        // The screen is square, with a width of at least 16. This matters for the last row, whose
        // height is 1.
        o.screenWidth = std::max(c.screenHeight, 16);
        LevelPlayRun run(o);
        // Completion is not awaited, so the height must be available from the options alone,
        // before the SDK has started.
        run.adapter->Initialize();
        // The height is a fraction of the screen height. One dp is one pixel at 160 dpi, so 50 dp
        // at 320 dpi is 100 px, and on 1080 px that gives about 0.093. The result is not capped at
        // 1: the last row gives 0.45 * 90 / 1 = 40.5.
        const float expected = (c.dpi / 160.f) * static_cast<float>(c.dp) / static_cast<float>(c.screenHeight);
        EXPECT_FLOAT_EQ(run.adapter->GetBannerHeight(), expected);
    }
}

// ---- interstitial ----

TEST(LevelPlayInterstitial, TheLoaderAsksOnTheFirstFrameAndThenOnlyAfterTheInterval) {
    LevelPlayOptions o;
    o.levelplay = {{"fill_rate", 0}};
    o.timeBetweenAdRequests = 3;
    LevelPlayRun run(o);
    // Frames are run before Initialize to show that the loader itself waits for start-up, not
    // merely for a first frame.
    run.Step(3);
    EXPECT_TRUE(LevelPlayRun::Calls("load", "interstitial").empty()) << "nothing before start-up";
    ASSERT_TRUE(run.Initialize());
    run.Step(2);
    ASSERT_EQ(LevelPlayRun::Calls("load", "interstitial").size(), 1u);
    EXPECT_TRUE(run.Logged("Requesting interstitial..."));
    // The failure ends with a state line, so waiting for it as the last event means the failure
    // has been handled in full before the interval is measured.
    ASSERT_TRUE(run.RunUntil([&] { return run.events.back() == Line("State", AdFormat::INTERSTITIAL, false); }));
    EXPECT_EQ(run.CountLine("[Interstitial.OnFailedToLoadEvent]: code: 509, description: No ads to show"), 1);
    run.Run(2.9);
    EXPECT_EQ(LevelPlayRun::Calls("load", "interstitial").size(), 1u) << "a failure waits for the interval";
    // 2.9 s plus 0.2 s makes 3.1 s, just past the interval of 3 s, so the retry must fall between
    // the two checks.
    run.Run(0.2);
    EXPECT_EQ(LevelPlayRun::Calls("load", "interstitial").size(), 2u);
}

TEST(LevelPlayInterstitial, AReadyAdIsNotAskedForAgainAndShowsOnceThenTheIntervalHoldsTheNext) {
    LevelPlayOptions o;
    o.levelplay = {{"show_seconds", 60}, {"close_after_s", 1}};  // closed by the test
    LevelPlayRun run(o);
    ASSERT_TRUE(run.Initialize());
    ASSERT_TRUE(run.RunUntil([&] { return run.adapter->IsInterstitialAdLoaded(); }));
    EXPECT_EQ(run.CountEvent("InterstitialLoaded"), 1);
    // Ten seconds with a ready ad leave the load count at 1: a loaded ad stops the loader, however
    // much time passes.
    run.Run(10);
    EXPECT_EQ(LevelPlayRun::Calls("load", "interstitial").size(), 1u);
    EXPECT_TRUE(run.adapter->WillInterstitialBeShown());

    run.adapter->ShowInterstitialAd();
    EXPECT_TRUE(run.Logged("Interstitial is loaded -> Showing interstitial..."));
    EXPECT_TRUE(run.adapter->interstitialShowing());
    ASSERT_TRUE(run.RunUntil([&] { return LevelPlayStandIn::ShowingFullScreen() == "interstitial"; }));
    run.Run(6);  // past the interval: the loader waits while it shows
    EXPECT_EQ(LevelPlayRun::Calls("load", "interstitial").size(), 1u);
    ASSERT_TRUE(LevelPlayStandIn::CloseFullScreen());
    ASSERT_TRUE(run.RunUntil([&] { return run.CountEvent("InterstitialClosed") == 1; }));
    EXPECT_FALSE(run.adapter->interstitialShowing());
    // The time is taken at closing. Had it been taken at opening, it would lag by the six seconds
    // the ad was on screen, far beyond the tolerance.
    EXPECT_NEAR(run.manager->m_lastTimeFullScreenAdShown, run.Now(), 0.05);
    for (const char* l : {"[Interstitial.OnAdOpenedEvent]", "[Interstitial.OnAdShowSucceededEvent]", "[Interstitial.OnClosedEvent]"})
        EXPECT_TRUE(run.Logged(l)) << l;

    // The next one loads, but waits for the time between full-screen ads.
    ASSERT_TRUE(run.RunUntil([&] { return run.adapter->IsInterstitialAdLoaded(); }));
    // Being loaded is not enough: WillInterstitialBeShown also weighs the time since the last
    // full-screen ad, which has only just closed.
    EXPECT_FALSE(run.adapter->WillInterstitialBeShown());
    run.adapter->ShowInterstitialAd();
    EXPECT_TRUE(run.Logged("Max interstitial interval has not been reached. Show interstitial cancelled"));
    EXPECT_FALSE(run.adapter->interstitialShowing());
}

TEST(LevelPlayInterstitial, EachGuardDeclinesWithItsLine) {
    {
        LevelPlayRun run;
        run.adapter->ShowInterstitialAd();
        EXPECT_TRUE(run.Logged("LevelPlay SDK not initialized. Show interstitial cancelled"));
    }
    {
        LevelPlayRun run;
        // The switch holds back the loader as well as the show, which is why no load is expected
        // in this run.
        run.manager->m_useInterstitial = false;
        ASSERT_TRUE(run.Initialize());
        run.Run(1);
        EXPECT_TRUE(LevelPlayRun::Calls("load", "interstitial").empty());
        run.adapter->ShowInterstitialAd();
        EXPECT_TRUE(run.Logged("Interstitial is not enabled. Show interstitial cancelled"));
        EXPECT_FALSE(run.adapter->WillInterstitialBeShown());
    }
    {
        LevelPlayOptions o;
        o.levelplay = {{"fill_rate", 0}};
        LevelPlayRun run(o);
        ASSERT_TRUE(run.Initialize());
        run.Run(1);
        run.adapter->ShowInterstitialAd();
        EXPECT_TRUE(run.Logged("Interstitial not loaded. Show interstitial cancelled"));
        EXPECT_FALSE(run.adapter->interstitialShowing());
    }
}

TEST(LevelPlayInterstitial, AShowThatFailsLetsTheLoaderGoOn) {
    LevelPlayRun run;
    ASSERT_TRUE(run.Initialize());
    // Both ads must be ready first. Otherwise one of the shows below would be declined for want of
    // an ad and there would be no clash on screen.
    ASSERT_TRUE(run.RunUntil([&] { return run.adapter->IsInterstitialAdLoaded() && run.adapter->IsRewardedAdLoaded(); }));
    run.adapter->ShowRewarded();  // holds the screen
    ASSERT_TRUE(run.RunUntil([&] { return LevelPlayStandIn::ShowingFullScreen() == "rewarded_video"; }));
    // Moves the last full-screen ad well into the past, so that the interval guard cannot decline
    // the show before it reaches the SDK.
    run.manager->m_lastTimeFullScreenAdShown = -100;
    run.adapter->ShowInterstitialAd();
    // The flag must be cleared by a failed show too, as the loader waits for as long as it is set.
    ASSERT_TRUE(run.RunUntil([&] { return !run.adapter->interstitialShowing(); }));
    bool failed = false;
    // rfind with position 0 tests whether the line starts with this prefix. The reason that
    // follows is left open.
    for (auto& l : run.lines) failed |= l.rfind("[Interstitial.OnAdShowFailedEvent]: ", 0) == 0;
    // Needed beside the wait above, which a show declined by a guard would also satisfy, since the
    // flag would then not be set at all.
    EXPECT_TRUE(failed);
}

// ---- rewarded video ----

TEST(LevelPlayRewarded, TheSdkLoadsItselfAndAClosedVideoSetsTheFullScreenTime) {
    LevelPlayOptions o;
    o.levelplay = {{"show_seconds", 1}};
    LevelPlayRun run(o);
    run.adapter->ShowRewarded();
    EXPECT_TRUE(run.Logged("LevelPlay SDK not initialized. Show rewarded ad cancelled"));
    ASSERT_TRUE(run.Initialize());
    // No request is made by the test or looked for in the calls; the ad becomes ready while frames
    // run.
    ASSERT_TRUE(run.RunUntil([&] { return run.adapter->IsRewardedAdLoaded(); }));
    EXPECT_EQ(run.CountEvent("RewardedLoaded"), 1);

    run.adapter->ShowRewarded();
    EXPECT_TRUE(run.Logged("Rewarded ad is loaded -> Showing rewarded ad..."));
    ASSERT_TRUE(run.RunUntil([&] { return run.CountEvent("RewardEarned") == 1; }, 30));
    // The reward and the closing are awaited separately, because the full-screen time checked next
    // belongs to the closing.
    ASSERT_TRUE(run.RunUntil([&] { return run.Logged("[Rewarded.OnAdClosedEvent]"); }, 30));
    EXPECT_NEAR(run.manager->m_lastTimeFullScreenAdShown, run.Now(), 0.05);
    EXPECT_TRUE(run.Logged("[Rewarded.OnAdOpenedEvent]"));
    EXPECT_TRUE(run.Logged("[Rewarded.OnAdRewardedEvent]"));

    // So an interstitial now waits the time between full-screen ads...
    ASSERT_TRUE(run.RunUntil([&] { return run.adapter->IsInterstitialAdLoaded(); }));
    // Both formats share m_lastTimeFullScreenAdShown: closing a rewarded video holds back the
    // interstitial, although no interstitial has been shown in this run.
    EXPECT_FALSE(run.adapter->WillInterstitialBeShown());
    // ...but the next rewarded video has no interval of its own.
    ASSERT_TRUE(run.RunUntil([&] { return run.adapter->IsRewardedAdLoaded(); }));
    // Counted beforehand so that the check is on the one call added. That call must reach the SDK
    // within ShowRewarded, as no frame is run in between.
    const size_t shown = LevelPlayRun::Calls("show", "rewarded_video").size();
    run.adapter->ShowRewarded();
    EXPECT_EQ(run.CountLine("Rewarded ad is loaded -> Showing rewarded ad..."), 2);
    EXPECT_EQ(LevelPlayRun::Calls("show", "rewarded_video").size(), shown + 1);
}

TEST(LevelPlayRewarded, ARewardedVideoRightAfterAnInterstitial) {
    LevelPlayOptions o;
    o.levelplay = {{"show_seconds", 1}, {"close_after_s", 0}};
    LevelPlayRun run(o);
    ASSERT_TRUE(run.Initialize());
    // The rewarded video is loaded before the interstitial opens, so the show that follows depends
    // on the interval rule and not on loading.
    ASSERT_TRUE(run.RunUntil([&] { return run.adapter->IsInterstitialAdLoaded() && run.adapter->IsRewardedAdLoaded(); }));
    run.adapter->ShowInterstitialAd();
    ASSERT_TRUE(run.RunUntil([&] { return run.CountEvent("InterstitialClosed") == 1; }, 30));
    run.adapter->ShowRewarded();
    EXPECT_TRUE(run.Logged("Rewarded ad is loaded -> Showing rewarded ad..."));
    // The log line alone shows that the adapter agreed; this wait shows that the video really took
    // the screen after the interstitial had left it.
    ASSERT_TRUE(run.RunUntil([&] { return LevelPlayStandIn::ShowingFullScreen() == "rewarded_video"; }));
}

TEST(LevelPlayRewarded, DeclinedWithoutRewardedVideosOrWithoutOneLoaded) {
    {
        LevelPlayRun run;
        run.manager->m_useRewarded = false;
        ASSERT_TRUE(run.Initialize());
        run.adapter->ShowRewarded();
        EXPECT_TRUE(run.Logged("Rewarded ad is not enabled. Show rewarded ad cancelled"));
    }
    {
        LevelPlayOptions o;
        // The fill rate applies to rewarded videos too, so after a second of frames there is still
        // none to show.
        o.levelplay = {{"fill_rate", 0}};
        LevelPlayRun run(o);
        ASSERT_TRUE(run.Initialize());
        run.Run(1);
        run.adapter->ShowRewarded();
        EXPECT_TRUE(run.Logged("Rewarded ad not loaded. Show rewarded ad cancelled"));
        EXPECT_TRUE(LevelPlayStandIn::ShowingFullScreen().empty());
    }
}

// ---- impressions ----

TEST(LevelPlayImpressions, EachImpressionsDataIsPassedOnUnchanged) {
    LevelPlayOptions o;
    o.levelplay = {{"paid_value_micros", 1500}};
    LevelPlayRun run(o);
    ASSERT_TRUE(run.Initialize());
    run.adapter->ShowBanner(false);
    // A banner is the quickest source of an impression here, since it needs no show call once it
    // has loaded.
    ASSERT_TRUE(run.RunUntil([&] { return !run.impressions.empty(); }));
    const auto& d = run.impressions.front();
    EXPECT_EQ(d.adUnit, "banner");
    // Asserted before the value is read, because dereferencing an empty optional is undefined.
    ASSERT_TRUE(d.revenue.has_value());
    // Micros are millionths of a currency unit, so 1500 / 1,000,000 = 0.0015.
    EXPECT_DOUBLE_EQ(*d.revenue, 0.0015);
    EXPECT_FALSE(d.auctionId.empty());
}

}  // namespace
