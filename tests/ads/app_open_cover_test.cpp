// The launch cover: which launches wait for an app-open ad, how long the
// cover stays, and that the game is let go exactly once however it ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "ads/AppOpenAdLoading.h"
#include "platform/engine/Settings.h"
#include "tests/ads/AdsTestKit.h"

using namespace Vesperlin;
using namespace Vesperlin::adstest;

namespace {

const std::string kSettings =
    (std::filesystem::temp_directory_path() / ("rl-app-open-cover-" + std::to_string(::getpid()) + ".json")).string();

// One launch of the app: the manager with an AdMob fake, and the cover.
struct Launch {
    AdsFixture f;
    AppOpenAdLoading* cover = nullptr;
    rl::GameObject* coverObject = nullptr;
    int stopped = 0, started = 0;

    explicit Launch(bool appOpenLoaded = true, int frequency = 2, bool useAppOpen = true) {
        f.engine.settings().Open(kSettings);
        f.engine.SetRealtimeFromSteps(true);
        auto& fake = f.Attach(AdNetwork::ADMOB);
        fake.appOpenLoaded = appOpenLoaded;
        f.manager->m_useAppOpenAd = useAppOpen;
        f.manager->m_appOpenAdFrequency = frequency;
        cover = AddCover();
    }
    AppOpenAdLoading* AddCover() {
        rl::BuildBatch batch;
        rl::GameObject* holder = rl::GameObject::Create("Cover");
        coverObject = rl::GameObject::Create("Loading", holder);
        auto* c = holder->AddComponent<AppOpenAdLoading>();
        c->m_loadingObject = coverObject;
        c->m_StopApp = {[this] { ++stopped; }};
        c->m_InitApp = {[this] { ++started; }};
        return c;
    }
    void Run(double seconds) {
        const double until = f.engine.time() + seconds;
        while (f.engine.time() + 1e-9 < until) f.engine.Step(1.f / 60);
    }
    int AdsAsked() const { return Count(f.journal, "ShowAppOpenAd"); }
    static int Stored() {
        rl::SettingsStore s;
        s.Open(kSettings);
        return s.GetInt(AppOpenAdLoading::PP_TIMES_OPENED, -1);
    }
};

class AppOpenCover : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::remove(kSettings); }
    void TearDown() override { std::filesystem::remove(kSettings); }
};

// Frequency 2 on a fresh device: the first launch only covers for two
// seconds, the second waits for an ad (here loaded: one second) and stays
// until it closes, the third is as the first.
TEST_F(AppOpenCover, EverySecondLaunchShowsAnAd) {
    {
        Launch l;
        l.Run(0.1);
        EXPECT_EQ(l.stopped, 1);
        EXPECT_TRUE(l.cover->covering());
        l.Run(1.85);
        EXPECT_TRUE(l.cover->covering()) << "two seconds";
        l.Run(0.2);
        EXPECT_FALSE(l.cover->covering());
        EXPECT_EQ(l.started, 1);
        EXPECT_EQ(l.AdsAsked(), 0);
        EXPECT_EQ(Launch::Stored(), 1);
    }
    {
        Launch l;
        l.Run(1.1);
        EXPECT_EQ(l.AdsAsked(), 1) << "after one second";
        EXPECT_EQ(Launch::Stored(), 0);
        l.Run(2);
        EXPECT_TRUE(l.cover->covering()) << "until the ad closes";
        AdsManager::OnAppOpenAdClosed.Raise();
        EXPECT_FALSE(l.cover->covering());
        l.Run(6);
        EXPECT_EQ(l.started, 1) << "the game is let go once";
    }
    {
        Launch l;
        l.Run(3);
        EXPECT_EQ(l.AdsAsked(), 0);
        EXPECT_EQ(Launch::Stored(), 1);
        EXPECT_EQ(l.started, 1);
    }
}

// A due launch whose ad loads during the wait asks for it then; one whose
// ad never loads lets go after the wait.
TEST_F(AppOpenCover, ADueLaunchWaitsForTheAdToLoad) {
    for (bool loads : {true, false}) {
        SCOPED_TRACE(loads);
        std::filesystem::remove(kSettings);
        Launch l(false, 1);
        l.Run(0.5);
        EXPECT_EQ(l.AdsAsked(), 0);
        if (loads) {
            AdsManager::OnAppOpenAdLoaded.Raise();
            EXPECT_EQ(l.AdsAsked(), 1);
            l.Run(2);
            EXPECT_TRUE(l.cover->covering());
            AdsManager::OnAppOpenAdClosed.Raise();
        } else {
            l.Run(1.6);
        }
        EXPECT_FALSE(l.cover->covering());
        l.Run(5);
        EXPECT_EQ(l.started, 1);
        AdsManager::OnAppOpenAdLoaded.Raise();  // a late load after the cover went
        EXPECT_EQ(l.AdsAsked(), loads ? 1 : 0);
    }
}

// An ad that was asked for but never opened releases the cover after a
// while instead of holding the game for ever.
TEST_F(AppOpenCover, AnAdThatNeverOpensReleasesTheCover) {
    Launch l(true, 1);
    l.Run(1.1);
    ASSERT_EQ(l.AdsAsked(), 1);
    l.Run(AppOpenAdLoading::kReleaseSeconds - 0.2);
    EXPECT_TRUE(l.cover->covering());
    l.Run(0.4);
    EXPECT_FALSE(l.cover->covering());
    EXPECT_EQ(l.started, 1);
    AdsManager::OnAppOpenAdClosed.Raise();  // a close that comes very late changes nothing
    EXPECT_EQ(l.started, 1);
}

TEST_F(AppOpenCover, FrequencyDecidesWhichLaunchesAreDue) {
    struct Case {
        int frequency;
        std::vector<int> stored;  // after launches 1, 2, 3
    } cases[] = {{1, {0, 0, 0}}, {2, {1, 0, 1}}, {3, {1, 2, 0}}, {0, {1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        std::filesystem::remove(kSettings);
        for (int launch = 0; launch < 3; ++launch) {
            Launch l(false, c.frequency);
            l.Run(0.1);
            EXPECT_EQ(Launch::Stored(), c.stored[launch]) << "launch " << launch + 1;
        }
    }
}

// Without app-open ads, or for a second cover in the same run, the game is
// let go at once.
TEST_F(AppOpenCover, NoCoverWhenThereIsNothingToWaitFor) {
    {
        Launch l(true, 2, false);
        l.Run(0.1);
        EXPECT_FALSE(l.cover->covering());
        EXPECT_EQ(l.stopped, 1);
        EXPECT_EQ(l.started, 1);
        EXPECT_EQ(Launch::Stored(), -1) << "the counter is left alone";
    }
    {
        Launch l;
        l.Run(0.1);
        EXPECT_TRUE(l.cover->covering());
        AppOpenAdLoading* second = l.AddCover();
        int before = l.started;
        l.Run(0.1);
        EXPECT_FALSE(second->covering());
        EXPECT_EQ(l.started, before + 1) << "the second cover lets go at once";
        EXPECT_TRUE(l.cover->covering()) << "the first goes on";
    }
}

}  // namespace
