// Full-screen ads: a shown ad raises its events in a phone's order on the
// SDK's thread, pauses the application while it is up and resumes it as it
// closes; rewarded kinds grant their reward when their countdown ends, then
// close; a headless player closes the others after a while of run time,
// which passes while the game is paused; an ad shows once; Destroy, a new
// run and a gone engine take it off the screen and tell nobody.
#include <gtest/gtest.h>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "tests/platform/sdk/admob/AdmobFixture.h"

using namespace rl;
using namespace rl::testing;
using json = nlohmann::json;

namespace {

// A game component that notes what the application tells it.
class PauseWatcher : public Component {
public:
    std::vector<std::string> told;
    int updates = 0;
    void Awake() override { UseUpdate(); }
    void Update() override { ++updates; }
    void OnApplicationPause(bool paused) override { told.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { told.push_back(focused ? "focus" : "focus lost"); }
};

class FullScreenTest : public AdmobTest {
protected:
    void SetUp() override {
        AdmobTest::SetUp();
        SetDevice(true);
        Configure({{"show_seconds", 2}, {"close_after_s", 1}});
        Initialise();
    }
    void Tap(Vec2 p) {
        Input::Feed({DisplayEvent{DisplayEvent::Kind::PointerDown, p.x, p.y},
                     DisplayEvent{DisplayEvent::Kind::PointerUp, p.x, p.y}});
        Step(3);  // the press, the lift, and the frame the game is told in
    }
    // Shows any format; the rewarded kinds with a reward handler.
    void Show(FullScreenAd& ad) {
        if (auto* a = dynamic_cast<InterstitialAd*>(&ad)) a->Show();
        else if (auto* r = dynamic_cast<RewardedAd*>(&ad)) r->Show(heard->OnReward());
        else if (auto* ri = dynamic_cast<RewardedInterstitialAd*>(&ad)) ri->Show(heard->OnReward());
        else if (auto* o = dynamic_cast<AppOpenAd*>(&ad)) o->Show();
    }
    std::shared_ptr<FullScreenAd> LoadFormat(const std::string& format) {
        if (format == "interstitial") return LoadAndWait<InterstitialAd>();
        if (format == "rewarded") return LoadAndWait<RewardedAd>();
        if (format == "rewarded_interstitial") return LoadAndWait<RewardedInterstitialAd>();
        return LoadAndWait<AppOpenAd>();
    }
};

TEST_F(FullScreenTest, AShownAdRaisesItsEventsInAPhonesOrderOnTheSdkThread) {
    struct Case {
        const char* format;
        bool rewards;
    } cases[] = {{"interstitial", false}, {"rewarded", true}, {"rewarded_interstitial", true}, {"app_open", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        heard->clear();
        Records::Clear();
        auto ad = LoadFormat(c.format);
        ASSERT_TRUE(ad);
        heard->Listen(*ad);
        EXPECT_TRUE(ad->CanShowAd());
        Show(*ad);
        EXPECT_FALSE(ad->CanShowAd()) << "an ad shows once";
        EXPECT_EQ(AdmobStandIn::ShowingFullScreen(), c.format);
        EXPECT_TRUE(heard->said().empty()) << "never inside the call";
        StepUntil([] { return AdmobStandIn::ShowingFullScreen().empty(); });
        Step();
        std::vector<std::string> expected{"opened", "impression", "paid 1200 USD"};
        if (c.rewards) expected.push_back("reward coins 10");
        expected.push_back("closed");
        EXPECT_EQ(heard->said(), expected);
        EXPECT_TRUE(heard->offThread().empty());
        EXPECT_FALSE(ad->CanShowAd());

        for (const char* call : {"show", "impression", "paid", "close"}) {
            auto r = Records(call);
            ASSERT_EQ(r.size(), 1u) << call;
            EXPECT_EQ(r[0]["format"], c.format);
            EXPECT_EQ(r[0]["unit"], "ca-app-pub-test/1");
        }
        EXPECT_EQ(Records("paid")[0]["value_micros"], 1200);
        EXPECT_EQ(Records("paid")[0]["currency"], "USD");
        EXPECT_EQ(Records("reward").size(), c.rewards ? 1u : 0u);
        EXPECT_EQ(Records("close")[0]["rewarded"], c.rewards);
    }
}

TEST_F(FullScreenTest, TheApplicationPausesUnderTheAdAndResumesAsItCloses) {
    auto* watcher = GameObject::Create("Game")->AddComponent<PauseWatcher>();
    Step();
    auto ad = LoadAndWait<InterstitialAd>();
    heard->Listen(*ad);
    const int updates = watcher->updates;
    const double gameTime = engine->time();
    ad->Show();
    EXPECT_EQ(watcher->told, (std::vector<std::string>{"focus lost", "pause"}));
    EXPECT_TRUE(Device::IsPaused());
    Step(8);  // 1 s of the 2 s a headless player watches
    EXPECT_EQ(AdmobStandIn::ShowingFullScreen(), "interstitial");
    EXPECT_EQ(watcher->updates, updates) << "no Update under the ad";
    EXPECT_EQ(engine->time(), gameTime) << "no game time under the ad";
    Step(8);
    EXPECT_EQ(AdmobStandIn::ShowingFullScreen(), "") << "closed by itself after show_seconds of run time";
    EXPECT_EQ(watcher->told, (std::vector<std::string>{"focus lost", "pause", "resume", "focus"}));
    EXPECT_FALSE(Device::IsPaused());
    Step();
    EXPECT_GT(watcher->updates, updates);
    EXPECT_EQ(heard->said().back(), "closed");
}

TEST_F(FullScreenTest, AHeadlessPlayerWaitsUntilTheAdMayBeClosed) {
    struct Case {
        const char* format;
        json section;
        int frames;  // until it closes by itself
    } cases[] = {
        {"interstitial", {{"show_seconds", 1}, {"close_after_s", 3}}, 24},  // 3 s: not before its close button
        {"interstitial", {{"show_seconds", 2}, {"close_after_s", 0}}, 16},
        {"app_open", {{"show_seconds", 0.5}}, 4},
        {"rewarded", {{"show_seconds", 1.5}}, 12},  // its countdown, whatever the player
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.section.dump());
        Configure(c.section);
        auto ad = LoadFormat(c.format);
        ASSERT_TRUE(ad);
        Show(*ad);
        Step(c.frames - 1);
        EXPECT_EQ(AdmobStandIn::ShowingFullScreen(), c.format);
        Step();
        EXPECT_EQ(AdmobStandIn::ShowingFullScreen(), "");
    }
}

TEST_F(FullScreenTest, AnAdThatCannotBeShownSaysSo) {
    auto first = LoadAndWait<InterstitialAd>();
    auto second = LoadAndWait<AppOpenAd>();
    heard->Listen(*first);
    second->OnAdFullScreenContentFailed = [this](const AdError& e) { heard->Add("second failed " + std::to_string(e.code)); };
    first->Show();
    second->Show();  // over another full-screen ad
    first->Show();   // a second time
    Step();
    EXPECT_EQ(heard->said(), (std::vector<std::string>{"opened", "impression", "paid 1200 USD", "second failed 3", "failed 1"}));
    EXPECT_EQ(AdmobStandIn::ShowingFullScreen(), "interstitial");
    EXPECT_TRUE(second->CanShowAd()) << "a refused show does not spend the ad";
    auto failed = Records("show_failed");
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[1]["code"], 1);
    EXPECT_NE(failed[1]["message"].get<std::string>().find("already been shown"), std::string::npos);
    EXPECT_TRUE(heard->offThread().empty());
}

TEST_F(FullScreenTest, InAWindowThePlayerClosesAndClicksTheAd) {
    SetDevice(false);
    auto ad = LoadAndWait<InterstitialAd>();
    heard->Listen(*ad);
    ad->Show();
    Step();
    EXPECT_FALSE(AdmobStandIn::FullScreenClosable());
    EXPECT_FALSE(AdmobStandIn::CloseFullScreen()) << "not before close_after_s";
    Tap(AdmobStandIn::FullScreenCloseRect()->Center());
    EXPECT_EQ(AdmobStandIn::ShowingFullScreen(), "interstitial") << "its close button waits too";
    Tap(AdmobStandIn::FullScreenBodyRect()->Center());
    EXPECT_TRUE(AdmobStandIn::ClickFullScreen());
    Step();
    EXPECT_EQ(heard->count("clicked"), 2u);
    EXPECT_EQ(Records("click").size(), 2u);
    Step(200);
    EXPECT_EQ(AdmobStandIn::ShowingFullScreen(), "interstitial") << "in a window it waits for the player";
    EXPECT_TRUE(AdmobStandIn::FullScreenClosable());
    Tap(AdmobStandIn::FullScreenCloseRect()->Center());
    EXPECT_EQ(AdmobStandIn::ShowingFullScreen(), "");
    EXPECT_FALSE(Input::captured()) << "the game has its pointer back";
    EXPECT_EQ(heard->said().back(), "closed");
    EXPECT_FALSE(AdmobStandIn::CloseFullScreen()) << "nothing left to close";
    EXPECT_FALSE(AdmobStandIn::ClickFullScreen());
}

TEST_F(FullScreenTest, ARewardedAdClosedBeforeItsCountdownEndsGrantsNothing) {
    auto ad = LoadAndWait<RewardedAd>();
    heard->Listen(*ad);
    ad->Show(heard->OnReward());
    Step();
    EXPECT_TRUE(AdmobStandIn::CloseFullScreen()) << "closable at once, giving up the reward";
    Step(40);
    EXPECT_EQ(heard->said(), (std::vector<std::string>{"opened", "impression", "paid 1200 USD", "closed"}));
    EXPECT_EQ(Records("close")[0]["rewarded"], false);
}

TEST_F(FullScreenTest, DestroyTakesTheAdAwayAndDropsItsEvents) {
    auto* watcher = GameObject::Create("Game")->AddComponent<PauseWatcher>();
    auto shown = LoadAndWait<RewardedAd>();
    auto unshown = LoadAndWait<InterstitialAd>();
    heard->Listen(*shown);
    shown->Show(heard->OnReward());
    shown->Destroy();  // its opened event is still on its way
    EXPECT_EQ(AdmobStandIn::ShowingFullScreen(), "");
    EXPECT_FALSE(Input::captured());
    EXPECT_EQ(watcher->told, (std::vector<std::string>{"focus lost", "pause", "resume", "focus"}));
    Step(40);
    EXPECT_TRUE(heard->said().empty()) << "no event, no reward after Destroy";

    unshown->Destroy();
    EXPECT_FALSE(unshown->CanShowAd());
    LogCapture log;
    unshown->Show();
    Step();
    EXPECT_EQ(AdmobStandIn::ShowingFullScreen(), "");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "was shown after it was destroyed"));
    EXPECT_EQ(Records("destroy").size(), 2u);
}

TEST_F(FullScreenTest, ANewRunTakesTheAdAwayAndTellsNobody) {
    auto ad = LoadAndWait<InterstitialAd>();
    heard->Listen(*ad);
    ad->Show();
    AdmobStandIn::Start();
    EXPECT_EQ(AdmobStandIn::ShowingFullScreen(), "");
    EXPECT_FALSE(Input::captured());
    EXPECT_FALSE(Device::IsPaused());
    EXPECT_FALSE(ad->CanShowAd()) << "an ad of an earlier run";
    Step(40);
    EXPECT_TRUE(heard->said().empty());
}

TEST_F(FullScreenTest, AnEngineThatGoesUnderAShownAdTellsNobody) {
    auto ad = LoadAndWait<RewardedAd>();
    heard->Listen(*ad);
    ad->Show(heard->OnReward());
    ASSERT_TRUE(Input::captured());
    engine.reset();
    EXPECT_FALSE(Input::captured()) << "the capture goes with the page";
    EXPECT_FALSE(Device::IsPaused());
    EXPECT_EQ(AdmobStandIn::ShowingFullScreen(), "");
    engine = std::make_unique<Engine>();
    engine->SetRealtimeFromSteps(true);
    Step(40);
    EXPECT_TRUE(heard->said().empty());
    EXPECT_FALSE(ad->CanShowAd());
}

}  // namespace
