// Interstitials and rewarded videos: loads by the fill rate (the SDK keeps
// a rewarded video loaded and tries again after a failure), a shown ad that
// pauses the game until it closes, a reward only once the countdown has
// run, shows that fail when nothing is ready or something else holds the
// screen, and each opened ad's impression data.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/input/SceneDump.h"
#include "platform/sdk/ModalCard.h"
#include "platform/sdk/admob/MobileAds.h"
#include "tests/platform/sdk/levelplay/LevelPlayFixture.h"

using namespace rl;
using namespace rl::testing;
using json = nlohmann::json;

namespace {

// The game under the ad: its updates stop while it is paused.
struct GameUnderAd : Component {
    std::vector<bool> pauses;
    int updates = 0;
    void Awake() override { UseUpdate(); }
    void Update() override { ++updates; }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

class LevelPlayFullScreenTest : public LevelPlayTest {
protected:
    // An interstitial can be closed after 1 s and closes itself after 2 s, which leaves a test one
    // second to close it by hand. The settings come before Init because Init starts a rewarded
    // video's load. Test bodies begin with that video available and no events noted.
    void SetUp() override {
        LevelPlayTest::SetUp();
        SetDevice(true);
        Configure({{"show_seconds", 2}, {"close_after_s", 1}, {"load_after_s", 0.25}});
        game = GameObject::Create("Game")->AddComponent<GameUnderAd>();
        Initialise();
        StepUntil([] { return LevelPlay::IsRewardedVideoAvailable(); });
        ASSERT_TRUE(LevelPlay::IsRewardedVideoAvailable());
        raised->clear();
    }
    void TearDown() override {
        // The base was given LevelPlay's reset alone, and one of these tests puts AdMob ads on
        // screen.
        sdk::admob::AdmobStandIn::Reset();
        LevelPlayTest::TearDown();
    }
    // Readiness turns in the same frame as "interstitial ready" is raised, so a clear right after
    // this removes that event; no further Step is needed, unlike with a banner's strip.
    void LoadInterstitialAndWait() {
        LevelPlay::LoadInterstitial();
        StepUntil([] { return LevelPlay::IsInterstitialReady(); }, 20);
        ASSERT_TRUE(LevelPlay::IsInterstitialReady());
    }
    // An AdMob interstitial on screen.
    void ShowAdmobInterstitial() {
        namespace admob = sdk::admob;
        // This flag and `ad` below are locals that callbacks write to, so each callback is waited
        // for. The flag is atomic and the pointer guarded by a mutex, which keeps both sound if a
        // callback comes on another thread.
        std::atomic<bool> started{false};
        admob::MobileAds::Initialize([&](const admob::InitializationStatus&) { started = true; });
        StepUntil([&] { return started.load(); });
        std::mutex mutex;
        std::shared_ptr<admob::InterstitialAd> ad;
        // The second argument is ignored: if `ad` is still null after the wait, the ASSERT below
        // fails.
        admob::InterstitialAd::Load("ca-app-pub-test/1", {}, [&](std::shared_ptr<admob::InterstitialAd> a, auto) {
            std::lock_guard lock(mutex);
            ad = std::move(a);
        });
        StepUntil([&] {
            std::lock_guard lock(mutex);
            return ad != nullptr;
        });
        ASSERT_TRUE(ad);
        ad->Show();
        // `ad` is let go when this returns, and the caller counts on the ad staying on screen
        // without it.
        ASSERT_EQ(admob::AdmobStandIn::ShowingFullScreen(), "interstitial");
    }

    GameUnderAd* game = nullptr;
};

TEST_F(LevelPlayFullScreenTest, AnInterstitialLoadsShowsPausesTheGameAndClosesHeadless) {
    LevelPlay::LoadInterstitial();
    EXPECT_FALSE(LevelPlay::IsInterstitialReady());
    Step(2);  // loaded at 0.25 s; ready from the event on, in the next frame
    EXPECT_FALSE(LevelPlay::IsInterstitialReady());
    EXPECT_TRUE(raised->said().empty());
    Step();
    EXPECT_TRUE(LevelPlay::IsInterstitialReady());
    EXPECT_EQ(raised->said(), (std::vector<std::string>{"interstitial ready"}));

    raised->clear();
    const int updatesBefore = game->updates;
    // Screen, readiness and pause have all changed by the time this call returns, before a frame
    // has passed.
    LevelPlay::ShowInterstitial();
    EXPECT_EQ(LevelPlayStandIn::ShowingFullScreen(), "interstitial");
    EXPECT_EQ(json::parse(DumpScene())["overlays"]["levelplay"], (json{{"fullScreen", "interstitial"}}));
    EXPECT_FALSE(LevelPlay::IsInterstitialReady()) << "ready until shown";
    EXPECT_TRUE(engine->applicationPaused());
    EXPECT_EQ(game->pauses, std::vector<bool>{true});
    EXPECT_FALSE(LevelPlayStandIn::FullScreenClosable()) << "not before close_after_s";
    EXPECT_FALSE(LevelPlayStandIn::CloseFullScreen());
    Step(8);  // 1 s of run time
    // 8 frames of 1/8 s reach close_after_s; show_seconds takes another 8, after which the ad
    // closes by itself.
    EXPECT_TRUE(LevelPlayStandIn::FullScreenClosable());
    EXPECT_EQ(LevelPlayStandIn::ShowingFullScreen(), "interstitial") << "a headless player watches show_seconds";
    // The ad came closer to its end in these 8 frames all the same, so it runs on time that the
    // pause does not stop.
    EXPECT_EQ(game->updates, updatesBefore) << "no game time passes under the ad";
    StepUntil([] { return LevelPlayStandIn::ShowingFullScreen().empty(); });
    EXPECT_FALSE(engine->applicationPaused());
    EXPECT_EQ(game->pauses, (std::vector<bool>{true, false}));
    // The close event comes in the frame after the ad has left the screen.
    Step();
    EXPECT_EQ(raised->said(), (std::vector<std::string>{"interstitial opened", "interstitial show succeeded",
                                                        "impression interstitial", "interstitial closed"}));
    EXPECT_GT(game->updates, updatesBefore);
    EXPECT_EQ(Records("show").size(), 1u);
    EXPECT_EQ(Records("close")[0]["format"], "interstitial");

    LevelPlay::ShowInterstitial();  // shown once: not ready again until loaded
    // Code 2 is the failure of an ad that is not ready; a screen already taken gives 3, as a later
    // test shows.
    Step();
    EXPECT_EQ(raised->count("interstitial show failed 2"), 1u);
}

TEST_F(LevelPlayFullScreenTest, ARewardedVideoRewardsOnlyOnceItsCountdownHasRun) {
    struct Case {
        const char* name;
        // Divided by the step to give frames: 1 s is 8 frames, half of the 2 s countdown, and 0
        // closes the ad in the very frame of the show.
        double closeAt;  // run seconds after the show; below 0: watched to the end
        bool rewarded;
    } cases[] = {{"watched to the end", -1, true}, {"closed at once", 0, false}, {"closed half way", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raised->clear();
        Records::Clear();
        StepUntil([] { return LevelPlay::IsRewardedVideoAvailable(); });
        ASSERT_TRUE(LevelPlay::IsRewardedVideoAvailable());
        // Cleared once more because the wait for the video may have noted "rewarded available".
        raised->clear();
        LevelPlay::ShowRewardedVideo();
        EXPECT_FALSE(LevelPlay::IsRewardedVideoAvailable());
        EXPECT_TRUE(LevelPlayStandIn::FullScreenClosable()) << "a rewarded video may be closed at once";
        if (c.closeAt >= 0) {
            Step(static_cast<int>(c.closeAt / kStandInStep));
            EXPECT_TRUE(LevelPlayStandIn::CloseFullScreen());
        }
        // Returns at once when the ad was closed above; when it is watched, this runs until
        // show_seconds closes it.
        StepUntil([] { return LevelPlayStandIn::ShowingFullScreen().empty(); });
        Step();
        std::vector<std::string> expected{"rewarded opened", "rewarded unavailable", "impression rewarded_video"};
        // The reward goes in before "rewarded closed": the comparison checks the order and not
        // just that both came.
        if (c.rewarded) expected.push_back("rewarded rewarded DefaultRewardedVideo coins 10");
        expected.push_back("rewarded closed");
        EXPECT_EQ(raised->said(), expected);
        EXPECT_FALSE(engine->applicationPaused());
        ASSERT_EQ(Records("close").size(), 1u);
        EXPECT_EQ(Records("close")[0]["rewarded"], c.rewarded);
        EXPECT_EQ(Records("reward").size(), c.rewarded ? 1u : 0u);
        // 2.5 s, long enough for a late reward to turn up and for the next video's 0.25 s load.
        Step(20);
        EXPECT_EQ(raised->count("rewarded rewarded DefaultRewardedVideo coins 10"), c.rewarded ? 1u : 0u)
            << "no reward after the close";

        // After the close the SDK loads the next one by itself.
        EXPECT_EQ(Records("load").size(), 1u);
        EXPECT_EQ(raised->count("rewarded available"), 1u);
    }
}

TEST_F(LevelPlayFullScreenTest, ATapOnTheBodyIsAClick) {
    LoadInterstitialAndWait();
    raised->clear();
    LevelPlay::ShowInterstitial();
    Tap(LevelPlayStandIn::FullScreenBodyRect()->Center());
    EXPECT_EQ(raised->count("interstitial clicked"), 1u);
    EXPECT_EQ(LevelPlayStandIn::ShowingFullScreen(), "interstitial") << "a click leaves the ad up";
    // Before close_after_s the ad cannot be closed, and a second later it closes itself, so the
    // tap on the close rect comes right at the start of that second.
    StepUntil([] { return LevelPlayStandIn::FullScreenClosable(); });
    Tap(LevelPlayStandIn::FullScreenCloseRect()->Center());
    EXPECT_EQ(LevelPlayStandIn::ShowingFullScreen(), "");
    EXPECT_EQ(raised->count("interstitial closed"), 1u);

    LevelPlay::ShowRewardedVideo();
    // A click made by a call instead of a tap; no frame passes in it, so the event needs the Step
    // below.
    EXPECT_TRUE(LevelPlayStandIn::ClickFullScreen());
    Step();
    EXPECT_EQ(raised->count("rewarded clicked DefaultRewardedVideo"), 1u);
    // One click by tap on the interstitial and one by call on the video: both are recorded alike.
    EXPECT_EQ(Records("click").size(), 2u);
}

TEST_F(LevelPlayFullScreenTest, AShowFailsWhenNothingIsReadyOrTheScreenIsTaken) {
    // The order of the cases matters. LevelPlay is not reset between them and a show refused with
    // code 3 leaves its ad ready, so the case without an interstitial has to run before any case
    // loads one.
    struct Case {
        const char* name;
        bool interstitial;  // else a rewarded video
        const char* takenBy;  // "", "admob", "card", "levelplay"
        int code;
    } cases[] = {
        {"an interstitial not loaded", true, "", 2},
        {"an interstitial under an AdMob ad", true, "admob", 3},
        {"a rewarded video under an AdMob ad", false, "admob", 3},
        {"a rewarded video under a consent card", false, "card", 3},
        {"an interstitial over a rewarded video", true, "levelplay", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk::admob::AdmobStandIn::Reset();
        Records::Clear();
        // The interstitial cases that expect 3 first get an ad, so that the taken screen is the
        // one thing left to make the show fail.
        if (c.interstitial && c.code != 2) LoadInterstitialAndWait();
        StepUntil([] { return LevelPlay::IsRewardedVideoAvailable(); });
        // Declared outside the `if`, so that an opened card stays in being through the show below.
        sdk::ModalCard card;
        if (std::string(c.takenBy) == "admob") ShowAdmobInterstitial();
        if (std::string(c.takenBy) == "card") {
            ASSERT_TRUE(card.Open({"Your privacy", {"A line."}, {"Yes"}}, [](int) {}));
        }
        if (std::string(c.takenBy) == "levelplay") LevelPlay::ShowRewardedVideo();
        Step();  // what the screen's taker set off
        // Holds a value when LevelPlay's own video has the screen; an AdMob ad or a card is not
        // LevelPlay's and does not count here.
        const std::string before = LevelPlayStandIn::ShowingFullScreen();
        raised->clear();

        c.interstitial ? LevelPlay::ShowInterstitial() : LevelPlay::ShowRewardedVideo();
        EXPECT_EQ(LevelPlayStandIn::ShowingFullScreen(), before) << "nothing new on screen";
        EXPECT_TRUE(raised->said().empty()) << "never inside the call";
        Step();
        const std::string failed = std::string(c.interstitial ? "interstitial" : "rewarded") + " show failed " +
                                   std::to_string(c.code);
        EXPECT_EQ(raised->count(failed), 1u);
        EXPECT_EQ(raised->count("interstitial opened") + raised->count("rewarded opened"), 0u);
        ASSERT_EQ(Records("show_failed").size(), 1u);
        EXPECT_EQ(Records("show_failed")[0]["code"], c.code);
        // A show refused because the screen is taken does not use up the ad. With code 2 there was
        // no ad to keep.
        if (c.interstitial && c.code == 3) {
            EXPECT_TRUE(LevelPlay::IsInterstitialReady()) << "still ready for later";
        }
        if (!c.interstitial) {
            EXPECT_TRUE(LevelPlay::IsRewardedVideoAvailable()) << "still available for later";
        }

        // The next case needs a free screen, so each possible holder is seen to without asking
        // which one it was. The two frames let the resulting events pass before the next case
        // begins.
        card.Close();
        sdk::admob::AdmobStandIn::Start();
        LevelPlayStandIn::CloseFullScreen();
        Step(2);
    }
}

TEST_F(LevelPlayFullScreenTest, UnfilledLoadsFailWithTheConfiguredErrorAndTheRewardedVideoTriesAgain) {
    // SetUp left a rewarded video loaded; the reset takes it away, and the fill rate is 0 before
    // Init starts the next load, so no ad of either format can be had. Raised stays subscribed
    // through the reset.
    LevelPlayStandIn::Reset();
    Configure({{"fill_rate", 0}, {"load_after_s", 1}, {"fail_code", 606}, {"fail_message", "the network is down"}});
    Initialise();
    raised->clear();
    Records::Clear();

    LevelPlay::LoadInterstitial();
    // The interstitial alone can end this wait: a rewarded video that fails to load raises no
    // event, so it adds nothing to `errors`.
    StepUntil([this] { return !raised->errors.empty(); }, 20);
    ASSERT_EQ(raised->errors.size(), 1u);
    EXPECT_EQ(raised->errors[0].ToString(), "code: 606, description: the network is down");
    EXPECT_FALSE(LevelPlay::IsInterstitialReady());

    // The rewarded video of the start-up failed too: tried again after
    // max(5, load_after_s) unscaled seconds, without a word to the game.
    auto failed = [] {
        size_t n = 0;
        for (auto& r : Records("load_failed")) n += r["format"] == "rewarded_video";
        return n;
    };
    StepUntil([&] { return failed() >= 2; }, 100);
    ASSERT_EQ(failed(), 2u);
    // Taken at a failure, so that the interval to the next one is a whole round: max(5, 1) + 1 = 6
    // s, which is 48 frames of 1/8 s.
    const uint64_t secondFail = engine->frameCount();
    StepUntil([&] { return failed() >= 3; }, 100);
    EXPECT_EQ(engine->frameCount() - secondFail, 48u) << "5 s of retry and 1 s of load";
    EXPECT_FALSE(LevelPlay::IsRewardedVideoAvailable());
    EXPECT_EQ(raised->count("rewarded available"), 0u);
    // Both formats fail with the configured code, so it does not matter which one's record comes
    // first.
    EXPECT_EQ(Records("load_failed")[0]["code"], 606);

    // Once the network fills again, the next try succeeds.
    Configure({{"fill_rate", 1}, {"load_after_s", 1}});
    StepUntil([] { return LevelPlay::IsRewardedVideoAvailable(); }, 100);
    EXPECT_TRUE(LevelPlay::IsRewardedVideoAvailable());
}

TEST_F(LevelPlayFullScreenTest, BeforeInitAnInterstitialLoadFailsInTheNextFrameNamingTheCause) {
    // Takes back SetUp's Init and the video it had loaded, so both formats behave as if Init had
    // not been called.
    LevelPlayStandIn::Start();
    raised->clear();
    LevelPlay::LoadInterstitial();
    EXPECT_TRUE(raised->said().empty());
    Step();
    ASSERT_EQ(raised->errors.size(), 1u);
    // Searched for and not compared whole: the text has to name the cause and the call to make,
    // and the rest of its wording is free.
    EXPECT_NE(raised->errors[0].description.find("not initialised"), std::string::npos);
    EXPECT_NE(raised->errors[0].description.find("LevelPlay::Init"), std::string::npos);
    // Showing gives code 2, not ready, just as with an initialised SDK that has no ad; the text
    // about Init belongs to the load.
    LevelPlay::ShowRewardedVideo();
    Step();
    EXPECT_EQ(raised->count("rewarded show failed 2"), 1u) << "nothing loads before Init";
}

TEST_F(LevelPlayFullScreenTest, EachOpenedAdHasItsImpressionDataWithOrWithoutRevenue) {
    struct Case {
        json section;
        // Micros are millionths, so 2500 / 1,000,000 = 0.0025. An unknown revenue is an empty
        // optional and not 0, which would say that the ad earned nothing.
        std::optional<double> revenue;
    } cases[] = {
        {{{"paid_value_micros", 2500}}, 0.0025},
        {{{"paid_value_micros", 2500}, {"revenue_known", false}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section.dump());
        json section = c.section;
        // Adds the timing to the case's own keys, in a copy because the case is const: ads load
        // without delay, run for 0.25 s or two frames, and can be closed from the start.
        section.update({{"show_seconds", 0.25}, {"close_after_s", 0}, {"load_after_s", 0}});
        Configure(section);
        SetDevice(true, 160, "RU");
        // The banner has an impression too, but it falls before the clear below, so the two
        // counted belong to the full-screen ads.
        LevelPlay::LoadBanner(BannerSize::Banner, BannerPosition::Bottom);
        LoadInterstitialAndWait();
        // In the first case this video was loaded in SetUp, before the settings and the country
        // given above, and its data is still expected to carry both.
        StepUntil([] { return LevelPlay::IsRewardedVideoAvailable(); });
        raised->clear();
        Records::Clear();
        LevelPlay::ShowInterstitial();
        StepUntil([] { return LevelPlayStandIn::ShowingFullScreen().empty(); });
        LevelPlay::ShowRewardedVideo();
        StepUntil([] { return LevelPlayStandIn::ShowingFullScreen().empty(); });
        // The last ad has just left the screen; its remaining events come in this frame.
        Step();
        LevelPlay::DestroyBanner();

        ASSERT_EQ(raised->impressions.size(), 2u);
        const char* units[] = {"interstitial", "rewarded_video"};
        const char* placements[] = {"DefaultInterstitial", "DefaultRewardedVideo"};
        // Records and events are in the same order, so index i pairs them, and the auction id
        // compared in the loop confirms the pair.
        auto records = Records("impression");
        ASSERT_EQ(records.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            const ImpressionData& d = raised->impressions[i];
            EXPECT_EQ(d.adUnit, units[i]);
            EXPECT_EQ(d.placement, placements[i]);
            EXPECT_EQ(d.adNetwork, "levelplay_standin");
            EXPECT_EQ(d.country, "RU");
            EXPECT_EQ(d.precision, "BID");
            // The instance fields have to be filled, with whatever value; the fields above have to
            // match exactly.
            EXPECT_FALSE(d.instanceId.empty());
            EXPECT_FALSE(d.instanceName.empty());
            EXPECT_EQ(d.revenue, c.revenue);
            EXPECT_EQ(records[i]["auction_id"], d.auctionId);
            EXPECT_EQ(records[i]["revenue"], c.revenue ? json(*c.revenue) : json()) << "null when unknown";
        }
        // Each opened ad has an auction id of its own, so an id picks out one impression among the
        // records.
        EXPECT_NE(raised->impressions[0].auctionId, raised->impressions[1].auctionId);
    }
}

}  // namespace
