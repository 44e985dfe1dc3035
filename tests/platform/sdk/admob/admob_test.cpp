// The AdMob stand-in's start-up and requests: initialisation and loads end
// after their times on the SDK's own thread, never inside the call; the
// SDK's main-thread queue runs actions in the next frame, in order, and
// drops them once the engine has gone; requests fill by the fill rate,
// replayably; what the game asks is recorded; bad services values are
// warnings that keep the default.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/sdk/admob/AdmobBehaviour.h"
#include "tests/platform/sdk/admob/AdmobFixture.h"

using namespace rl;
using namespace rl::testing;
using json = nlohmann::json;

namespace {

// Time here is counted in steps of 0.125 s, so an init_after_s of 0.5 is reached exactly on the
// fourth step: three steps give 0.375 s and must still be silent.
TEST_F(AdmobTest, InitialisationCompletesOnTheSdkThreadAfterItsTime) {
    Configure({{"init_after_s", 0.5}});
    std::atomic<int> completions{0};
    InitializationStatus status;
    MobileAds::Initialize([&](const InitializationStatus& s) {
        heard->Add("initialised");
        // A plain object written on the SDK's thread. The atomic increment after it publishes it:
        // once the test reads a completion count of 1, the copy made before is visible too.
        // Counting first would let the test read a half-written status.
        status = s;
        ++completions;
    });
    // Asked while the first start-up is under way, this call joins it: both callbacks come in the
    // same frame, in the order of the calls, and the second does not begin its own wait.
    MobileAds::Initialize([&](const InitializationStatus&) { heard->Add("initialised again"); });
    EXPECT_EQ(completions, 0) << "never inside the call";
    Step(3);  // 0.375 s
    EXPECT_EQ(completions, 0) << "not before init_after_s";
    Step();  // 0.5 s
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(heard->said(), (std::vector<std::string>{"initialised", "initialised again"}));
    EXPECT_TRUE(heard->offThread().empty()) << "every completion on the SDK's thread";
    EXPECT_EQ(status.adapterStatuses.at("com.google.ads.mediation.admob.AdMobAdapter"), "ready");

    // Once started, a later call completes again, in the next frame.
    MobileAds::Initialize([&](const InitializationStatus&) { ++completions; });
    EXPECT_EQ(completions, 1);
    Step();
    EXPECT_EQ(completions, 2);
    // Ten more frames are 1.25 s, well past init_after_s, so a completion that repeated after
    // another wait would show up here.
    Step(10);
    EXPECT_EQ(completions, 2) << "each completion comes once";
    // Each of the three calls is recorded, but the start-up itself happened once, hence the single
    // "initialized" record below.
    EXPECT_EQ(Records("initialize").size(), 3u);
    EXPECT_EQ(Records("initialized").size(), 1u);
    EXPECT_EQ(Records("initialize")[0]["network"], "admob");
}

TEST_F(AdmobTest, ExecuteInUpdateRunsOnTheMainThreadInTheNextFrameInOrder) {
    EXPECT_TRUE(MobileAdsEventExecutor::IsMainThread());
    // Needs no lock although the actions are queued from the SDK's thread: they run, and the test
    // reads the list, on the main thread.
    std::vector<std::pair<int, uint64_t>> ran;  // main thread only
    std::atomic<bool> sdkThreadIsMain{true};
    Configure({{"init_after_s", 0}});
    MobileAds::Initialize([&](const InitializationStatus&) {
        sdkThreadIsMain = MobileAdsEventExecutor::IsMainThread();
        for (int i = 0; i < 3; ++i)
            MobileAdsEventExecutor::ExecuteInUpdate([&ran, this, i] {
                EXPECT_TRUE(MobileAdsEventExecutor::IsMainThread());
                ran.push_back({i, engine->frameCount()});
            });
    });
    // Stops at the first frame in which anything ran. Finding three entries right after it
    // therefore proves that one frame emptied the queue, and that the actions were not spread one
    // per frame.
    StepUntil([&] { return !ran.empty(); }, 10);
    EXPECT_FALSE(sdkThreadIsMain) << "the SDK's thread is not the main thread";
    ASSERT_EQ(ran.size(), 3u) << "all three in the same frame";
    EXPECT_EQ(ran[0].first, 0);
    EXPECT_EQ(ran[1].first, 1);
    EXPECT_EQ(ran[2].first, 2);
    const uint64_t frame = ran[0].second;
    EXPECT_EQ(ran[2].second, frame);

    // From the main thread too: never inside the call, in the next frame.
    MobileAdsEventExecutor::ExecuteInUpdate([&] { ran.push_back({3, engine->frameCount()}); });
    EXPECT_EQ(ran.size(), 3u);
    Step();
    ASSERT_EQ(ran.size(), 4u);
    // The count noted inside the action equals the count after the step, so the action ran within
    // that very frame.
    EXPECT_EQ(ran[3].second, engine->frameCount());
}

TEST_F(AdmobTest, ExecuteInUpdateDropsActionsOnceTheEngineHasGone) {
    std::atomic<int> ran{0};
    std::atomic<bool> posted{false};
    Configure({{"init_after_s", 0}});
    // The action is handed over on the SDK's thread at the end of a frame;
    // the engine goes before the next one.
    MobileAds::Initialize([&](const InitializationStatus&) {
        MobileAdsEventExecutor::ExecuteInUpdate([&] { ++ran; });
        posted = true;
    });
    // Stops in the frame that posted the action, before the next frame can run it. The action is
    // then still queued when the engine is destroyed.
    StepUntil([&] { return posted.load(); }, 10);
    ASSERT_TRUE(posted);
    // Heard shares ownership of the old engine's SDK thread, so it is let go before the engine is.
    // Input is also uninstalled while its engine still exists, the order TearDown uses.
    heard.reset();
    Input::Uninstall();
    engine.reset();

    LogCapture log;
    // Posts from a thread that is not the main one while no engine exists. Joining at once makes
    // sure the warning is in the log before it is looked for.
    std::thread([&] { MobileAdsEventExecutor::ExecuteInUpdate([&] { ++ran; }); }).join();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ExecuteInUpdate after the engine has gone"));

    engine = std::make_unique<Engine>();
    engine->SetRealtimeFromSteps(true);
    Step(5);
    // Covers two actions: the one queued in the old engine and the one posted between the engines.
    // Either of them carried over would have run within these five frames.
    EXPECT_EQ(ran, 0) << "nothing of the old engine runs in the new one";
    MobileAdsEventExecutor::ExecuteInUpdate([&] { ++ran; });
    Step();
    EXPECT_EQ(ran, 1) << "the new engine's main thread is found again";
    // An empty function is turned down with a warning at the call, so no step is needed before
    // looking at the log.
    MobileAdsEventExecutor::ExecuteInUpdate({});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ExecuteInUpdate was handed an empty action"));
}

TEST_F(AdmobTest, TheConfigurationAndEveryRequestAreRecorded) {
    RequestConfiguration c;
    c.TagForChildDirectedTreatment = TagForChildDirectedTreatment::True;
    c.TagForUnderAgeOfConsent = TagForUnderAgeOfConsent::True;
    c.MaxAdContentRating = MaxAdContentRating::G;
    c.TestDeviceIds = {"emulator"};
    MobileAds::SetRequestConfiguration(c);
    EXPECT_EQ(MobileAds::GetRequestConfiguration().MaxAdContentRating, MaxAdContentRating::G);
    ASSERT_EQ(Records("configure").size(), 1u);
    // Compares the whole record, so a key added to it fails here as well as a wrong value.
    EXPECT_EQ(Records("configure")[0],
              (json{{"network", "admob"}, {"call", "configure"}, {"child_directed", true}, {"under_age", true},
                    {"max_ad_content_rating", "G"}, {"test_device_ids", {"emulator"}}}));
    Initialise();

    AdRequest request;
    request.Extras = {{"npa", "1"}, {"collapsible", "bottom"}};
    Loaded<InterstitialAd> interstitial;
    Loaded<RewardedAd> rewarded;
    InterstitialAd::Load("unit/interstitial", request, interstitial.Callback());
    RewardedAd::Load("unit/rewarded", {}, rewarded.Callback());
    BannerView banner("unit/banner", AdSize::Banner(), AdPosition::Bottom);
    banner.LoadAd(request);
    // Waits for the two full-screen answers only. The banner was asked for in the same frame under
    // the same settings, and its success is checked through the third "loaded" record.
    StepUntil([&] { return interstitial.count() && rewarded.count(); });

    auto loads = Records("load");
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0]["format"], "interstitial");
    EXPECT_EQ(loads[0]["unit"], "unit/interstitial");
    EXPECT_EQ(loads[0]["extras"], (json{{"npa", "1"}, {"collapsible", "bottom"}}));
    // These three values come from the configuration set before start-up, not from the request,
    // which carries only the extras.
    EXPECT_EQ(loads[0]["child_directed"], true);
    EXPECT_EQ(loads[0]["under_age"], true);
    EXPECT_EQ(loads[0]["max_ad_content_rating"], "G");
    EXPECT_EQ(loads[1]["format"], "rewarded");
    // A request without extras is recorded with an empty object; a missing key or a null would not
    // compare equal.
    EXPECT_EQ(loads[1]["extras"], json::object());
    EXPECT_EQ(loads[2]["format"], "banner");
    EXPECT_EQ(loads[2]["extras"]["collapsible"], "bottom");
    EXPECT_EQ(loads[2]["size"], "320x50");
    EXPECT_EQ(loads[2]["position"], "bottom");
    EXPECT_EQ(Records("loaded").size(), 3u);

    // A new run starts without the game's configuration.
    AdmobStandIn::Start();
    EXPECT_EQ(MobileAds::GetRequestConfiguration().MaxAdContentRating, MaxAdContentRating::Unspecified);
}

TEST_F(AdmobTest, LoadsFillOrFailByTheFillRate) {
    struct Case {
        const char* name;
        json section;
        std::optional<AdError> error;
    } cases[] = {
        {"every request filled", {{"fill_rate", 1.0}}, std::nullopt},
        {"none filled", {{"fill_rate", 0.0}, {"fail_code", 2}, {"fail_message", "the network is down"}},
         AdError{2, "the network is down"}},
        {"none filled, the default error", {{"fill_rate", 0.0}}, AdError{3, "No fill."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdmobStandIn::Reset();
        Records::Clear();
        heard->clear();
        json section = c.section;
        section["load_after_s"] = 0.5;
        Configure(section);
        Initialise();

        Loaded<InterstitialAd> interstitial;
        Loaded<RewardedAd> rewarded;
        Loaded<RewardedInterstitialAd> rewardedInterstitial;
        Loaded<AppOpenAd> appOpen;
        InterstitialAd::Load("u/1", {}, interstitial.Callback());
        RewardedAd::Load("u/2", {}, rewarded.Callback());
        RewardedInterstitialAd::Load("u/3", {}, rewardedInterstitial.Callback());
        AppOpenAd::Load("u/4", {}, appOpen.Callback());
        BannerView banner("u/5", AdSize::Banner(), AdPosition::Top);
        heard->Listen(banner);
        banner.LoadAd({});
        // The loads wait 0.5 s from their own calls, however many frames the start-up took: three
        // steps are 0.375 s and the fourth completes them.
        Step(3);
        EXPECT_EQ(interstitial.count() + rewarded.count() + rewardedInterstitial.count() + appOpen.count(), 0)
            << "not before load_after_s";
        EXPECT_TRUE(heard->said().empty());
        Step();
        EXPECT_EQ(interstitial.count() + rewarded.count() + rewardedInterstitial.count() + appOpen.count(), 4);

        // Generic because each Loaded has its own ad type. An ad and an error exclude each other:
        // exactly one must be present, and which one depends on whether the case expects an error.
        auto check = [&](auto& loaded, const char* format) {
            SCOPED_TRACE(format);
            std::lock_guard lock(loaded.mutex);
            EXPECT_EQ(loaded.ad == nullptr, c.error.has_value());
            EXPECT_EQ(loaded.error.has_value(), c.error.has_value());
            // Both are tested before they are read, so a missing error is reported by the
            // expectation above and not by a crash.
            if (c.error && loaded.error) {
                EXPECT_EQ(loaded.error->GetCode(), c.error->code);
                EXPECT_EQ(loaded.error->GetMessage(), c.error->message);
            }
            if (loaded.ad) {
                EXPECT_TRUE(loaded.ad->CanShowAd());
                EXPECT_EQ(loaded.ad->GetResponseInfo().GetMediationAdapterClassName(),
                          "com.google.ads.mediation.admob.AdMobAdapter");
            }
        };
        check(interstitial, "interstitial");
        check(rewarded, "rewarded");
        check(rewardedInterstitial, "rewarded_interstitial");
        check(appOpen, "app_open");
        if (c.error) {
            // The list holds one line because only the banner reports to heard; the four
            // full-screen loads answer through their Loaded. The records count all of them, four
            // plus the banner making five.
            EXPECT_EQ(heard->said(), (std::vector<std::string>{"load failed " + std::to_string(c.error->code) + " " +
                                                               c.error->message}));
            EXPECT_EQ(AdmobStandIn::BannerStripRect(), std::nullopt) << "nothing to show";
            auto failed = Records("load_failed");
            ASSERT_EQ(failed.size(), 5u);
            EXPECT_EQ(failed[0]["code"], c.error->code);
            EXPECT_EQ(failed[0]["message"], c.error->message);
        } else {
            // Only "loaded" is counted, so other events of a shown banner do not disturb the
            // check.
            EXPECT_EQ(heard->count("loaded"), 1u);
            EXPECT_EQ(banner.GetResponseInfo().GetMediationAdapterClassName(),
                      "com.google.ads.mediation.admob.AdMobAdapter");
            EXPECT_EQ(Records("loaded").size(), 5u);
        }
        EXPECT_TRUE(heard->offThread().empty());
    }
}

TEST_F(AdmobTest, ThePartlyFilledRequestsOfARunReplayWithItsSeed) {
    // Each run starts afresh and sets its seed before the first load. Start comes first so that
    // nothing of the previous run, its draws included, reaches into this one.
    auto run = [&](uint64_t seed) {
        AdmobStandIn::Start();
        Configure({{"fill_rate", 0.5}, {"seed", seed}, {"load_after_s", 0}, {"init_after_s", 0}});
        Initialise();
        // Each Loaded is held by pointer because its callback keeps its address: a growing vector
        // would move its elements, and a mutex cannot be moved.
        std::vector<std::unique_ptr<Loaded<InterstitialAd>>> loads;
        for (int i = 0; i < 32; ++i) {
            loads.push_back(std::make_unique<Loaded<InterstitialAd>>());
            InterstitialAd::Load("u/" + std::to_string(i), {}, loads.back()->Callback());
        }
        Step(2);
        std::string pattern;
        for (auto& l : loads) {
            std::lock_guard lock(l->mutex);
            // One character per request: '?' unless it was answered exactly once, then 'F' for
            // filled and '-' for failed. Filled, failed, filled gives "F-F", so two runs compare
            // as plain strings.
            pattern += l->calls != 1 ? '?' : l->ad ? 'F' : '-';
        }
        return pattern;
    };
    const std::string first = run(7);
    EXPECT_NE(first.find('F'), std::string::npos) << first;
    EXPECT_NE(first.find('-'), std::string::npos) << first;
    EXPECT_EQ(first.find('?'), std::string::npos) << first;
    // The first run has already used 32 draws, so an equal pattern shows that the sequence begins
    // again and does not carry on.
    EXPECT_EQ(run(7), first) << "the same seed, the same run";
    EXPECT_NE(run(8), first) << "another seed, other draws";
}

TEST_F(AdmobTest, RequestsTheSdkCannotServeFailInTheNextFrame) {
    struct Case {
        const char* name;
        bool initialise;
        std::string unit;
        int code;
        const char* message;
    } cases[] = {
        {"before initialisation", false, "u/1", 0, "not initialised"},
        {"without an ad unit", true, "", 1, "the ad unit id is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdmobStandIn::Reset();
        Records::Clear();
        if (c.initialise) Initialise();
        Loaded<RewardedAd> loaded;
        RewardedAd::Load(c.unit, {}, loaded.Callback());
        // Even a request refused at once is not answered inside Load; the callback comes with the
        // step below.
        EXPECT_EQ(loaded.count(), 0);
        Step();
        ASSERT_EQ(loaded.count(), 1);
        EXPECT_FALSE(loaded.ad);
        ASSERT_TRUE(loaded.error);
        EXPECT_EQ(loaded.error->code, c.code);
        // Looks for a part of the message only, so the wording around it may change.
        EXPECT_NE(loaded.error->message.find(c.message), std::string::npos) << loaded.error->message;
        EXPECT_EQ(Records("load").size(), 1u) << "recorded all the same";
        ASSERT_EQ(Records("load_failed").size(), 1u);
        EXPECT_EQ(Records("load_failed")[0]["code"], c.code);
    }
}

TEST_F(AdmobTest, StartAndResetDropWhatIsOnItsWay) {
    Configure({{"init_after_s", 0.5}});
    std::atomic<int> initialised{0};
    MobileAds::Initialize([&](const InitializationStatus&) { ++initialised; });
    // One step uses 0.125 s of the 0.5 s, so the start-up is still waiting when Start drops it.
    // The ten steps after that are 1.25 s, more than enough for it to have completed otherwise.
    Step();
    AdmobStandIn::Start();
    Step(10);
    EXPECT_EQ(initialised, 0) << "a new run drops the start-up on its way";

    Initialise();
    Loaded<InterstitialAd> loaded;
    InterstitialAd::Load("u/1", {}, loaded.Callback());
    AdmobStandIn::Reset();
    Step(10);
    EXPECT_EQ(loaded.count(), 0) << "and the loads on their way";
    // A second Loaded keeps this answer apart from the dropped one, whose callback must stay
    // uncalled.
    Loaded<InterstitialAd> again;
    InterstitialAd::Load("u/1", {}, again.Callback());
    Step();
    ASSERT_EQ(again.count(), 1);
    std::lock_guard lock(again.mutex);
    // The load was refused with code 0, the same code as any request made before initialisation,
    // so Reset has undone the start-up as well.
    EXPECT_EQ(again.error->code, 0) << "the new run is not initialised";
}

TEST_F(AdmobTest, AnEngineThatGoesWhileALoadIsOnItsWayTellsNobody) {
    Initialise();
    Loaded<InterstitialAd> loaded;
    InterstitialAd::Load("u/1", {}, loaded.Callback());
    BannerView banner("u/2", AdSize::Banner(), AdPosition::Bottom);
    heard->Listen(banner);
    banner.LoadAd({});
    // A single step leaves both requests waiting when the engine is destroyed.
    Step();
    Input::Uninstall();
    engine.reset();
    engine = std::make_unique<Engine>();
    engine->SetRealtimeFromSteps(true);
    // 2.5 s in the new engine: a request that had moved over to it would be answered in this time.
    Step(20);
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_TRUE(heard->said().empty());
    EXPECT_EQ(AdmobStandIn::BannerStripRect(), std::nullopt);
    banner.Show();  // a view of the gone engine: a warning, nothing else
    Step();
    EXPECT_EQ(AdmobStandIn::BannerStripRect(), std::nullopt);
}

// Read takes the section as plain JSON, so neither an engine nor the fixture is needed.
TEST(AdmobBehaviourTest, BadValuesAreWarningsAndTheDefaultStays) {
    const AdmobBehaviour d;
    // The values fail in different ways: out of range, of the wrong kind, or a fraction where a
    // whole number is due. Zero is refused for show_seconds but accepted for banner_refresh_s
    // further down, and a currency in small letters or of four letters is refused where "EUR"
    // passes.
    struct Case {
        const char* key;
        json value;
    } cases[] = {
        {"init_after_s", -1},          {"init_after_s", 4000},        {"load_after_s", "soon"},
        {"fill_rate", 1.5},            {"fill_rate", -0.1},           {"fail_code", 2.5},
        {"fail_code", 1e12},           {"fail_message", 3},           {"show_seconds", 0},
        {"close_after_s", -2},         {"banner_refresh_s", -60},     {"paid_value_micros", -1},
        {"paid_value_micros", 12.5},   {"paid_currency", "usd"},      {"paid_currency", "EURO"},
        {"reward_type", ""},           {"reward_amount", -1},         {"seed", -3},
        {"seed", 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        LogCapture log;
        AdmobBehaviour b = AdmobBehaviour::Read({{c.key, c.value}});
        EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string("'admob.") + c.key + "' must be"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "the default is kept"));
        // Compares every setting and not just the one given, so a bad value must neither be taken
        // over nor disturb its neighbours.
        EXPECT_EQ(AdmobBehaviour::Defaults(), (json{{"init_after_s", b.initAfterSeconds},
                                                    {"load_after_s", b.loadAfterSeconds},
                                                    {"fill_rate", b.fillRate},
                                                    {"fail_code", b.failCode},
                                                    {"fail_message", b.failMessage},
                                                    {"show_seconds", b.showSeconds},
                                                    {"close_after_s", b.closeAfterSeconds},
                                                    {"banner_refresh_s", b.bannerRefreshSeconds},
                                                    {"paid_value_micros", b.paidValueMicros},
                                                    {"paid_currency", b.paidCurrency},
                                                    {"reward_type", b.rewardType},
                                                    {"reward_amount", b.rewardAmount},
                                                    {"seed", b.seed}}));
    }

    // The edges of each range are good values.
    LogCapture log;
    // The seed is the largest 64-bit unsigned value, 2^64 - 1. A double cannot hold it and would
    // round it to 2^64, so the check below also shows that it is read as an integer.
    AdmobBehaviour b = AdmobBehaviour::Read({{"init_after_s", 0}, {"fill_rate", 0}, {"fail_code", -1},
                                             {"show_seconds", 3600}, {"banner_refresh_s", 0}, {"paid_currency", "EUR"},
                                             {"paid_value_micros", 0}, {"seed", 18446744073709551615ull}});
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(b.fillRate, 0);
    EXPECT_EQ(b.failCode, -1);
    EXPECT_EQ(b.showSeconds, 3600);
    EXPECT_EQ(b.bannerRefreshSeconds, 0);
    EXPECT_EQ(b.paidCurrency, "EUR");
    EXPECT_EQ(b.seed, 18446744073709551615ull);
    // A key left out of the section keeps its default, without a warning.
    EXPECT_EQ(b.loadAfterSeconds, d.loadAfterSeconds);
}

TEST(AdmobServicesTest, TheSectionIsBuiltInAndAWrongKindRefusesTheFile) {
    Services::Reset();
    EXPECT_EQ(Services::Section("admob"), AdmobStandIn::Defaults());
    std::string error;
    // A text where a number belongs is a wrong kind and fails the whole load, with the reason in
    // error and not in the log.
    EXPECT_FALSE(Services::LoadText(R"({"admob": {"fill_rate": "most"}})", "bad.json", error));
    EXPECT_NE(error.find("'admob.fill_rate' must be a number, got a text"), std::string::npos) << error;
    LogCapture log;
    // A number outside the range and an unknown key are milder: the file still loads, and each is
    // named in a warning.
    EXPECT_TRUE(Services::LoadText(R"({"admob": {"fill_rate": 2, "fill": 1}})", "odd.json", error)) << error;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown key 'admob.fill'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'admob.fill_rate' must be a number from 0 to 1, got 2"));
    // This test has no fixture to clean up after it, so it puts the services back itself for the
    // tests that follow.
    Services::Reset();
}

}  // namespace
