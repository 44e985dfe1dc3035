// The LevelPlay stand-in's start-up and calls: events come on the main
// thread in a later frame than the call that set them off; meta data and
// Init are recorded with what was known; a bad Init changes nothing; a new
// run and the engine's end drop what is on its way; the services section's
// bad values are warnings that keep the default.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/sdk/levelplay/LevelPlayBehaviour.h"
#include "tests/platform/sdk/levelplay/LevelPlayFixture.h"

using namespace rl;
using namespace rl::testing;
using json = nlohmann::json;

namespace {

TEST_F(LevelPlayTest, EventsComeOnTheMainThreadInALaterFrameNeverInsideTheCall) {
    // The delays are zero and a show lasts 0.25 s, two frames, so only the passing of frames
    // separates a call from its events.
    Configure({{"init_after_s", 0}, {"load_after_s", 0}, {"show_seconds", 0.25}, {"close_after_s", 0}});
    SetDevice(true);
    // Everything that sets events off, each call made inside a marked call,
    // with nothing between the calls and their events but frames.
    raised->Call([] {
        // Made before Init on purpose: the failure must also wait for a later frame.
        LevelPlay::LoadInterstitial();  // before Init: fails, later
        LevelPlay::Init("app-key-1");
    });
    Step(4);
    ASSERT_TRUE(LevelPlayStandIn::Initialised());
    ASSERT_TRUE(LevelPlay::IsRewardedVideoAvailable());
    raised->Call([] {
        LevelPlay::LoadInterstitial();
        LevelPlay::LoadBanner(BannerSize::Banner, BannerPosition::Bottom);
        LevelPlay::ShowRewardedVideo();
    });
    // 12 frames are 1.5 s: enough for the 0.25 s show to end by itself, for the reward and for the
    // next rewarded video to load.
    Step(12);
    raised->Call([] {
        EXPECT_TRUE(LevelPlayStandIn::ClickBanner());
        LevelPlay::ShowInterstitial();
    });
    Step(12);
    raised->Call([] { LevelPlay::ShowInterstitial(); });  // not ready: fails, later
    Step(2);

    EXPECT_EQ(raised->count("rewarded available"), 2u) << "at start-up, and again after the show";
    // "coins 10" is the default reward, since Configure above names none.
    for (const char* what : {"interstitial load failed 1", "initialized", "interstitial ready",
                             "banner loaded", "impression banner", "rewarded opened", "impression rewarded_video",
                             "rewarded rewarded DefaultRewardedVideo coins 10", "rewarded closed", "banner clicked",
                             "banner left application", "interstitial opened", "interstitial closed",
                             "interstitial show failed 2"})
        EXPECT_EQ(raised->count(what), 1u) << what;
    // Goes through everything raised, so an event that is not in the list above is held to the
    // same rule.
    for (auto& e : raised->entries) {
        EXPECT_TRUE(e.mainThread) << e.what;
        EXPECT_FALSE(e.insideCall) << e.what << " was raised inside the call";
    }
}

TEST_F(LevelPlayTest, InitCompletesAfterItsTimeAndARewardedVideoBecomesAvailable) {
    // Traced with frames of 0.125 s, counted from Init: the start-up is due in frame 4 and its
    // event comes in frame 5. The rewarded load starts in frame 4, takes 0.25 s, is due in frame 6
    // and is heard in frame 7. Hence the two frames between the events checked below.
    Configure({{"init_after_s", 0.5}, {"load_after_s", 0.25}});
    LevelPlay::SetMetaData("is_child_directed", "true");
    LevelPlay::SetMetaData("is_test_suite", "enable");
    LevelPlay::Init("app-key-1");
    EXPECT_FALSE(LevelPlayStandIn::Initialised());
    EXPECT_EQ(LevelPlayStandIn::AppKey(), "app-key-1");
    Step(4);  // 0.5 s: the start-up is done, its event comes in the next frame
    EXPECT_TRUE(raised->said().empty());
    Step();
    EXPECT_EQ(raised->said(), (std::vector<std::string>{"initialized"}));
    EXPECT_TRUE(LevelPlayStandIn::Initialised());
    EXPECT_FALSE(LevelPlay::IsRewardedVideoAvailable()) << "the SDK's own load takes load_after_s";
    StepUntil([] { return LevelPlay::IsRewardedVideoAvailable(); }, 10);
    // Checked as soon as the video reads as available: the event must have been heard by then, not
    // one frame later.
    EXPECT_EQ(raised->said(), (std::vector<std::string>{"initialized", "rewarded available"}));
    EXPECT_EQ(raised->frameOf("rewarded available") - raised->frameOf("initialized"), 2u)
        << "loaded after load_after_s, raised in the frame after";

    auto init = Records("init");
    ASSERT_EQ(init.size(), 1u);
    // The whole record is compared, so an unexpected key, such as the "error" of a refused Init,
    // would fail here.
    EXPECT_EQ(init[0], (json{{"network", "levelplay"}, {"call", "init"}, {"app_key", "app-key-1"},
                             {"meta_data", {{"is_child_directed", "true"}, {"is_test_suite", "enable"}}}}));
    EXPECT_EQ(Records("initialized").size(), 1u);
    // This test calls no load itself; the one record is the SDK's own load after start-up.
    ASSERT_EQ(Records("load").size(), 1u);
    EXPECT_EQ(Records("load")[0]["format"], "rewarded_video");
    // Records keep the order of the calls, so index 1 is the second SetMetaData.
    EXPECT_EQ(Records("meta_data")[1], (json{{"network", "levelplay"}, {"call", "meta_data"}, {"key", "is_test_suite"},
                                             {"value", "enable"}}));
}

TEST_F(LevelPlayTest, MetaDataAfterInitIsKeptWithAWarning) {
    LogCapture log;
    LevelPlay::SetMetaData("is_child_directed", "false");
    LevelPlay::SetMetaData("is_child_directed", "true");  // the last value counts
    // Setting a key twice before Init is allowed and logs nothing; only the call after Init warns.
    EXPECT_TRUE(log.Lines().empty());
    LevelPlay::Init("app-key-1");
    LevelPlay::SetMetaData("do_not_sell", "true");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "set meta data before Init"));
    EXPECT_EQ(LevelPlayStandIn::MetaData("is_child_directed"), "true");
    EXPECT_EQ(LevelPlayStandIn::MetaData("do_not_sell"), "true");
    // A key that was never set gives no value, which differs from an empty one.
    EXPECT_EQ(LevelPlayStandIn::MetaData("nothing"), std::nullopt);
    // Each call leaves a record, the replaced value included: two before Init and one after.
    EXPECT_EQ(Records("meta_data").size(), 3u);
    // The record holds the meta data as it stood at Init, so do_not_sell, set later, must not
    // appear in it.
    EXPECT_EQ(Records("init")[0]["meta_data"], (json{{"is_child_directed", "true"}})) << "what was known at Init";

    LevelPlayStandIn::Start();
    EXPECT_EQ(LevelPlayStandIn::MetaData("is_child_directed"), std::nullopt) << "a new run starts without it";
}

// Each case makes its Init calls in order and then checks four things: the error logged, the key
// kept, the start-up event and the records. A refused call must leave an earlier start-up running
// with its first key.
TEST_F(LevelPlayTest, ABadOrSecondInitIsAnErrorAndChangesNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // the calls, in order
        // One frame leaves the first start-up under way, eight let it finish.
        int framesBetween;              // after the first call
        const char* error;
        std::string startedWith;        // empty: never starts
    } cases[] = {
        {"an empty key", {""}, 0, "the app key is empty", ""},
        {"a blank key", {" \t\n"}, 0, "the app key is empty", ""},
        {"a second Init while starting", {"first", "second"}, 1, "the SDK was started already", "first"},
        {"a second Init once started", {"first", "", "second"}, 8, "the SDK was started already", "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelPlayStandIn::Reset();
        Records::Clear();
        raised->clear();
        LogCapture log;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            LevelPlay::Init(c.keys[i]);
            // Only the first call is followed by frames; in the last case "" and "second" arrive
            // in the same frame.
            if (i == 0) Step(c.framesBetween);
        }
        // Time for a wrongly accepted second Init to show itself as another "initialized".
        Step(8);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
        // AppKey() is empty while nothing was started, so the empty startedWith serves as the
        // expected value too.
        EXPECT_EQ(LevelPlayStandIn::AppKey(), c.startedWith);
        EXPECT_EQ(LevelPlayStandIn::Initialised(), !c.startedWith.empty());
        EXPECT_EQ(raised->count("initialized"), c.startedWith.empty() ? 0u : 1u) << "started once at most";
        auto init = Records("init");
        ASSERT_EQ(init.size(), c.keys.size()) << "every Init is recorded";
        // Looks at the last call's record. A record without an "error" reads as empty text, in
        // which the message is not found, so the check fails without throwing.
        EXPECT_NE(init.back().value("error", "").find(c.error), std::string::npos) << init.back().dump();
        EXPECT_EQ(Records("initialized").size(), c.startedWith.empty() ? 0u : 1u);
    }
}

TEST_F(LevelPlayTest, AStartDropsWhatIsOnItsWay) {
    // Each wait is four frames. The two steps after Init stop halfway through the start-up, so
    // Start meets it still pending.
    Configure({{"init_after_s", 0.5}, {"load_after_s", 0.5}});
    LevelPlay::Init("app-key-1");
    Step(2);
    LevelPlayStandIn::Start();
    // 20 frames are 2.5 s, well past the 1 s that start-up and first load would have taken
    // together.
    Step(20);
    EXPECT_TRUE(raised->said().empty()) << "the start-up on its way is dropped";
    EXPECT_FALSE(LevelPlayStandIn::Initialised());

    // The events already decided, one frame from being raised, are dropped too.
    Initialise();
    StepUntil([] { return LevelPlay::IsRewardedVideoAvailable(); });
    // Drops the start-up's own events, so that whatever is heard below can only come from the
    // calls that follow.
    raised->clear();
    LevelPlay::LoadInterstitial();
    LevelPlay::LoadBanner(BannerSize::Banner, BannerPosition::Top);
    LevelPlay::ShowRewardedVideo();
    LevelPlay::OnApplicationPause(true);
    // The page is up as soon as ShowRewardedVideo returns, before any frame; only its events wait.
    ASSERT_EQ(LevelPlayStandIn::ShowingFullScreen(), "rewarded_video");
    LevelPlayStandIn::Start();
    // Start does its clearing inside the call: page, pause and the application's paused flag are
    // checked before another step.
    EXPECT_EQ(LevelPlayStandIn::ShowingFullScreen(), "") << "the page leaves the screen";
    EXPECT_FALSE(Device::IsPaused()) << "and the game comes back";
    EXPECT_FALSE(LevelPlayStandIn::ApplicationPaused());
    // 60 frames, 7.5 s, so that anything left over would have had time to come out.
    Step(60);
    EXPECT_TRUE(raised->said().empty());
    EXPECT_EQ(LevelPlayStandIn::BannerStripRect(), std::nullopt);
    EXPECT_FALSE(LevelPlay::IsInterstitialReady());
    EXPECT_FALSE(LevelPlay::IsRewardedVideoAvailable()) << "not initialised in the new run: nothing loads";
    EXPECT_EQ(LevelPlayStandIn::AppKey(), "");
}

// Ends the engine with a strip and a page on screen and a load pending, then runs a new engine to
// see that nothing carries over.
TEST_F(LevelPlayTest, TheEngineEndingDropsWhatIsOnItsWayAndTakesItsFacesAway) {
    SetDevice(false);
    Configure({{"load_after_s", 0}});
    Initialise();
    StepUntil([] { return LevelPlay::IsRewardedVideoAvailable(); });
    LevelPlay::LoadBanner(BannerSize::Banner, BannerPosition::Bottom);
    Step(3);
    ASSERT_TRUE(LevelPlayStandIn::BannerStripRect());
    raised->clear();
    LevelPlay::LoadInterstitial();
    LevelPlay::ShowRewardedVideo();
    // The page pauses the device, which is state outside the engine; without a clean-up it would
    // stay paused after the engine is gone.
    ASSERT_TRUE(Device::IsPaused());

    // `raised` listens to this engine and Input is installed on it, so both must let go before it
    // is destroyed.
    raised.reset();
    Input::Uninstall();
    engine.reset();
    EXPECT_EQ(LevelPlayStandIn::ShowingFullScreen(), "");
    EXPECT_FALSE(Device::IsPaused()) << "the device is no longer under an ad";
    EXPECT_EQ(LevelPlayStandIn::BannerStripRect(), std::nullopt);

    // Set up again with input and a listener, so a leftover event would be heard and not just
    // lost.
    engine = std::make_unique<Engine>();
    engine->SetRealtimeFromSteps(true);
    Input::Install(*engine);
    raised = std::make_unique<Raised>(*engine);
    Step(40);
    EXPECT_TRUE(raised->said().empty()) << "nothing of the old engine is raised in the new one";
    EXPECT_EQ(LevelPlayStandIn::BannerStripRect(), std::nullopt);
}

TEST_F(LevelPlayTest, ValidationPauseAndVersions) {
    LogCapture log;
    // Set so that the validation report has a meta data value to print.
    LevelPlay::SetMetaData("is_child_directed", "true");
    LevelPlay::ValidateIntegration();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "VERIFIED"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "adapter levelplay_standin"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "is_child_directed=true"));
    EXPECT_EQ(Records("validate_integration").size(), 1u);

    EXPECT_FALSE(LevelPlayStandIn::ApplicationPaused());
    LevelPlay::OnApplicationPause(true);
    EXPECT_TRUE(LevelPlayStandIn::ApplicationPaused());
    LevelPlay::OnApplicationPause(false);
    EXPECT_FALSE(LevelPlayStandIn::ApplicationPaused());
    // One call with a flag leaves two kinds of record: "pause" for true and "resume" for false.
    EXPECT_EQ(Records("pause").size(), 1u);
    EXPECT_EQ(Records("resume").size(), 1u);

    EXPECT_EQ(LevelPlay::PluginVersion(), "8.4.0");
    EXPECT_EQ(LevelPlay::EngineVersion(), ROSALUME_VERSION);
    EXPECT_EQ((LevelPlayError{509, "No ads to show"}.ToString()), "code: 509, description: No ads to show");
}

TEST_F(LevelPlayTest, CallsWithoutAnEngineAreErrorsAndRaiseNothing) {
    // As above, the engine's users go before the engine.
    raised.reset();
    Input::Uninstall();
    engine.reset();
    LogCapture log;
    LevelPlay::Init("app-key-1");
    LevelPlay::LoadInterstitial();
    LevelPlay::LoadBanner(BannerSize::Banner, BannerPosition::Top);
    LevelPlay::ShowRewardedVideo();
    // One error for each of the four calls above.
    EXPECT_EQ(log.Count("without a running engine"), 4);
    EXPECT_EQ(Records("init").size(), 1u) << "recorded all the same";
    engine = std::make_unique<Engine>();
    engine->SetRealtimeFromSteps(true);
    raised = std::make_unique<Raised>(*engine);
    // 20 frames, 2.5 s: calls made without an engine are not saved up for the next one.
    Step(20);
    EXPECT_TRUE(raised->said().empty());
}

// Gives each setting a value of the right kind but out of range, or of the wrong kind, and expects
// a warning naming the key and an unchanged default. Read is called directly, so even wrong kinds
// get this far; a services file with them is refused earlier.
TEST(LevelPlayBehaviourTest, BadValuesAreWarningsAndTheDefaultStays) {
    struct Case {
        const char* key;
        // 2.5 and 12.5 fail where whole numbers are wanted; 3e9 is whole but larger than a 32-bit
        // int holds.
        json value;
    } cases[] = {
        {"init_after_s", -1},      {"load_after_s", 4000},   {"fill_rate", 1.5},        {"fail_code", 2.5},
        {"fail_code", 1e12},       {"fail_message", 3},      {"show_seconds", 0},       {"close_after_s", -2},
        {"banner_refresh_s", -60}, {"paid_value_micros", -1}, {"paid_value_micros", 12.5}, {"revenue_known", "yes"},
        {"reward_name", ""},       {"reward_name", 5},       {"reward_amount", -1},     {"reward_amount", 2.5},
        {"reward_amount", 3e9},    {"seed", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        LogCapture log;
        // The section holds this one key, so all the others must come out as their defaults.
        LevelPlayBehaviour b = LevelPlayBehaviour::Read({{c.key, c.value}});
        EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string("LevelPlay: 'levelplay.") + c.key + "' must be"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "the default is kept"));
        // SharedKeys lacks the three LevelPlay settings added on the next line. Together they must
        // equal Defaults() exactly, so a new default key has to be returned by one of the two or
        // every case fails.
        json read = b.SharedKeys();
        read.update({{"revenue_known", b.revenueKnown}, {"reward_name", b.rewardName}, {"reward_amount", b.rewardAmount}});
        EXPECT_EQ(read, LevelPlayBehaviour::Defaults());
    }
    const json defaults = LevelPlayBehaviour::Defaults();
    EXPECT_EQ(defaults["fail_code"], 509);
    EXPECT_EQ(defaults["fail_message"], "No ads to show");
    EXPECT_EQ(defaults["paid_value_micros"], 1200);
    EXPECT_EQ(defaults["revenue_known"], true);
    EXPECT_EQ(defaults["reward_name"], "coins");
    EXPECT_EQ(defaults["reward_amount"], 10);

    LogCapture log;
    // The lower limits are valid: 0 is accepted here for the fill rate, reward amount and banner
    // refresh, while show_seconds 0 is refused above.
    LevelPlayBehaviour b = LevelPlayBehaviour::Read({{"fill_rate", 0}, {"revenue_known", false}, {"reward_amount", 0},
                                                     {"reward_name", "gems"}, {"banner_refresh_s", 0}});
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(b.fillRate, 0);
    EXPECT_FALSE(b.revenueKnown);
    EXPECT_EQ(b.rewardAmount, 0);
    EXPECT_EQ(b.rewardName, "gems");
    EXPECT_EQ(b.bannerRefreshSeconds, 0);
}

TEST(LevelPlayServicesTest, TheSectionIsBuiltInAndAWrongKindRefusesTheFile) {
    // This test has no fixture, so it clears the static settings itself, here and at the end.
    Services::Reset();
    EXPECT_EQ(Services::Section("levelplay"), LevelPlayStandIn::Defaults());
    std::string error;
    // A value of the wrong JSON kind refuses the whole file: 1 does not pass for true.
    EXPECT_FALSE(Services::LoadText(R"({"levelplay": {"revenue_known": 1}})", "bad.json", error));
    EXPECT_NE(error.find("'levelplay.revenue_known' must be true or false, got a number"), std::string::npos) << error;
    LogCapture log;
    // 2.5 is of the right kind, a number, so the file loads; the bad value and the unknown key are
    // only warned about.
    EXPECT_TRUE(Services::LoadText(R"({"levelplay": {"reward_amount": 2.5, "ad_units": 1}})", "odd.json", error)) << error;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown key 'levelplay.ad_units'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'levelplay.reward_amount' must be a whole number, 0 or more, got 2.5"));
    Services::Reset();
    LevelPlayStandIn::Reset();
}

}  // namespace
