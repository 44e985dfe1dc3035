// The ads manager's start-up: the wait for remote configuration, the remote
// ad settings, the network choice and its log lines, the device class and
// the placement phases counted with the stored play time.
#include <gtest/gtest.h>

#include "tests/ads/StartupKit.h"

using namespace Vesperlin;
using namespace Vesperlin::adstest;
using Change = StartupRun::PhaseChange;

namespace {

// A Spanish high-end device that never hung: every line of start-up, in
// order, with the defaults (no remote value).
TEST(AdsStartup, ASpanishHighEndDeviceLogsEveryStepInOrder) {
    StartupRun run;
    ASSERT_TRUE(run.RunUntilStarted());
    const std::vector<std::string> expected = {
        "Checking Firebase availability",
        "Retrieving AdsInfo",
        "AdsInfo Retrieved",
        "Consent info updated",
        "PrivacyOptionsRequirementStatus: NotRequired",
        "Can request Ads",
        "Country: ES, Region: NON_RUSSIA",
        "Device memory: 3 GB",
        "AdsInfo retrieved",
        "Time between fullscreen ads: 30",
        "High-end device (Limit: 2GB)",
        "NoAds time. high-end: 100. low-end: 200",
        "HighCPM time. high-end: 100. low-end: 200",
        "MediumCPM time. high-end: 100. low-end: 200",
    };
    EXPECT_EQ(run.lines, expected);
    EXPECT_TRUE(run.log.Contains("Locale country code: ES")) << "the engine log has the raw code";
    EXPECT_EQ(run.manager->CurrentAdPhase(), AdPhase::NO_ADS);
    EXPECT_EQ(run.manager->GetSelectedAdNetwork(), AdNetwork::ADMOB);
    EXPECT_EQ(Count(run.journal, "Initialize"), 1);
    EXPECT_EQ(run.manager->m_lastTimeFullScreenAdShown, -30.f) << "the first full-screen ad is not held back";
    EXPECT_EQ(run.manager->AdmobBannerID(), (PhasesAdId{"banner-high", "banner-medium", "banner-normal"}));
    ASSERT_TRUE(run.manager->Location());
    EXPECT_EQ(run.manager->Location()->_countryCode, "ES");
    EXPECT_EQ(run.consentCompleted, 1);
    EXPECT_TRUE(SystemControlKRV::Instance()) << "the hang tracker is on the manager's object";
}

// Remote configuration that is ready at once ends the wait at once; one that
// never comes ends it after about ten seconds, and the defaults are used.
TEST(AdsStartup, TheRemoteWaitEndsAtOnceWhenReadyElseAfterTenSeconds) {
    struct Case {
        const char* what;
        nlohmann::json firebase;
        double minWait, maxWait;
    } cases[] = {
        {"ready", nlohmann::json::object(), 0, 1.1},
        {"fetch fails", {{"fetch", "faulted"}}, 9.9, 11.1},
        {"service missing", {{"dependency_status", "UnavailableMissing"}}, 9.9, 11.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupOptions o;
        o.firebase = c.firebase;
        o.adSettings = R"({"TimeNoAds": 7})";
        StartupRun run(o);
        double checking = -1, retrieving = -1;
        while (run.engine.time() < 15 && retrieving < 0) {
            run.engine.Step(1.f / 60);
            if (checking < 0 && run.Logged("Checking Firebase availability")) checking = run.engine.time();
            if (run.Logged("Retrieving AdsInfo")) retrieving = run.engine.time();
        }
        ASSERT_GE(checking, 0);
        ASSERT_GE(retrieving, 0);
        EXPECT_GE(retrieving - checking, c.minWait);
        EXPECT_LE(retrieving - checking, c.maxWait);
        EXPECT_TRUE(run.Logged("AdsInfo Retrieved"));
        EXPECT_EQ(run.manager->AdsInfo().TimeNoAds, c.minWait == 0 ? 7 : 100) << "remote value only when ready";
    }
}

// With no remote value the phases last 100 s each on a high-end device and
// 200 s on a low-end one, counted in 10-second steps of play; each change
// is flushed with the played time.
TEST(AdsStartup, PhasesAdvanceWithPlayTimeByDeviceClass) {
    struct Case {
        int memoryMB;
        std::vector<Change> changes;
    } cases[] = {
        {3072, {{AdPhase::HIGH_CPM, 100}, {AdPhase::MEDIUM_CPM, 200}, {AdPhase::NORMAL_CPM, 300}}},
        {1536, {{AdPhase::HIGH_CPM, 200}, {AdPhase::MEDIUM_CPM, 400}, {AdPhase::NORMAL_CPM, 600}}},
        // Exactly the limit's gigabytes is high-end.
        {2048, {{AdPhase::HIGH_CPM, 100}, {AdPhase::MEDIUM_CPM, 200}, {AdPhase::NORMAL_CPM, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memoryMB);
        StartupOptions o;
        o.device.memoryMB = c.memoryMB;
        StartupRun run(o);
        ASSERT_TRUE(run.RunUntilStarted());
        EXPECT_EQ(run.manager->CurrentAdPhase(), AdPhase::NO_ADS);
        run.Run(c.changes.back().storedSeconds + 15, 0.25f);
        EXPECT_EQ(run.phaseChanges, c.changes);
        EXPECT_EQ(run.manager->CurrentAdPhase(), AdPhase::NORMAL_CPM);
        // Once in NORMAL_CPM the stored time stops growing.
        const int stored = rl::Settings::GetInt(AdsManager::kPlayedTimeKey);
        run.Run(30, 0.25f);
        EXPECT_EQ(rl::Settings::GetInt(AdsManager::kPlayedTimeKey), stored);
        EXPECT_EQ(run.StoredOnDisk(), c.changes.back().storedSeconds);
    }
}

// The store is flushed only when the phase changes: 10-second steps in
// between are in memory, and a crash loses at most the steps since.
TEST(AdsStartup, PlayedTimeReachesTheFileOnlyAtPhaseChanges) {
    StartupOptions o;
    o.storedPlayedSeconds = 60;
    StartupRun run(o);
    ASSERT_TRUE(run.RunUntilStarted());
    run.Run(20.5, 0.25f);
    EXPECT_EQ(rl::Settings::GetInt(AdsManager::kPlayedTimeKey), 80);
    EXPECT_EQ(run.StoredOnDisk(), 60);
    run.Run(20, 0.25f);
    EXPECT_EQ(run.phaseChanges, (std::vector<Change>{{AdPhase::HIGH_CPM, 100}}));
    EXPECT_EQ(run.StoredOnDisk(), 100);
}

// The phase at start comes from the stored time and that run's settings.
TEST(AdsStartup, ThePhaseAtStartFollowsTheStoredTime) {
    struct Case {
        const char* what;
        int stored;
        std::string adSettings;
        AdPhase phase;
    } cases[] = {
        {"nothing stored", -1, "", AdPhase::NO_ADS},
        {"just below TimeNoAds", 99, "", AdPhase::NO_ADS},
        {"exactly TimeNoAds (inclusive)", 100, "", AdPhase::HIGH_CPM},
        {"into MEDIUM_CPM", 250, "", AdPhase::MEDIUM_CPM},
        {"past every phase", 300, "", AdPhase::NORMAL_CPM},
        {"a zero-length HIGH_CPM is skipped at start", 100, R"({"TimeHighCPM": 0})", AdPhase::MEDIUM_CPM},
        {"raised remote times move a device back", 250, R"({"TimeNoAds": 1000})", AdPhase::NO_ADS},
        {"huge remote times do not wrap", 5, R"({"TimeNoAds": 2147483647, "TimeHighCPM": 2147483647})", AdPhase::NO_ADS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupOptions o;
        o.storedPlayedSeconds = c.stored;
        o.adSettings = c.adSettings;
        StartupRun run(o);
        ASSERT_TRUE(run.RunUntilStarted());
        EXPECT_EQ(run.manager->CurrentAdPhase(), c.phase);
        EXPECT_TRUE(run.phaseChanges.empty()) << "the phase at start raises no event";
    }
}

// In the timer a zero-length phase still takes one 10-second step.
TEST(AdsStartup, AZeroLengthHighCpmStillTakesOneStepInTheTimer) {
    StartupOptions o;
    o.storedPlayedSeconds = 90;
    o.adSettings = R"({"TimeHighCPM": 0})";
    StartupRun run(o);
    ASSERT_TRUE(run.RunUntilStarted());
    run.Run(25, 0.25f);
    EXPECT_EQ(run.phaseChanges, (std::vector<Change>{{AdPhase::HIGH_CPM, 100}, {AdPhase::MEDIUM_CPM, 110}}));
}

TEST(AdsStartup, AvoidingTheNoAdsPhaseStartsInNormalCpmWithoutATimer) {
    StartupOptions o;
    o.avoidNoAdsPhase = true;
    StartupRun run(o);
    ASSERT_TRUE(run.RunUntilStarted());
    EXPECT_EQ(run.manager->CurrentAdPhase(), AdPhase::NORMAL_CPM);
    EXPECT_EQ(run.manager->TimeBetweenFullScreenAdShow(), 1.f);
    EXPECT_EQ(run.manager->m_lastTimeFullScreenAdShown, -1.f);
    EXPECT_EQ(run.manager->AdsInfo().RAM_Limit_GB, 2) << "the memory limit is left as it was";
    EXPECT_TRUE(run.Logged("NoAds time. high-end: 0. low-end: 0"));
    run.Run(30, 0.25f);
    EXPECT_EQ(rl::Settings::GetInt(AdsManager::kPlayedTimeKey, -1), -1) << "no timer stores time";
}

// A banner the game asked for during NO_ADS is held back, then shown the
// moment HIGH_CPM starts.
TEST(AdsStartup, ABannerWishedDuringNoAdsShowsWhenItEnds) {
    StartupOptions o;
    o.storedPlayedSeconds = 80;
    StartupRun run(o);
    ASSERT_TRUE(run.RunUntilStarted());
    run.manager->ShowBanner(true);
    EXPECT_EQ(Count(run.journal, "ShowBanner(true)"), 0);
    run.Run(25, 0.25f);
    ASSERT_EQ(run.phaseChanges.size(), 1u);
    EXPECT_EQ(Count(run.journal, "ShowBanner(true)"), 1);
}

// In Russia LevelPlay serves ads: no phase, none of the device-class lines.
TEST(AdsStartup, RussiaGoesToLevelPlayWithoutPhases) {
    StartupOptions o;
    o.device.country = "RU";
    StartupRun run(o);
    ASSERT_TRUE(run.RunUntilStarted());
    EXPECT_EQ(run.manager->GetSelectedAdNetwork(), AdNetwork::LEVELPLAY);
    EXPECT_TRUE(run.Logged("Country: RU, Region: RUSSIA"));
    EXPECT_TRUE(run.Logged("Device memory: 3 GB"));
    for (const char* line : {"AdsInfo retrieved", "Time between fullscreen ads: 30", "High-end device (Limit: 2GB)"})
        EXPECT_FALSE(run.Logged(line)) << line;
    EXPECT_FALSE(run.manager->CurrentAdPhase());
    EXPECT_EQ(run.manager->LevelPlayAppKey(), "levelplay-key");
    EXPECT_EQ(Count(run.journal, "Initialize"), 1);
}

// The locale's country decides the region; a device without one is
// elsewhere, and says so.
TEST(AdsStartup, TheCountryCodeDecidesTheRegion) {
    struct Case {
        const char* country;
        const char* line;
        AdNetwork network;
    } cases[] = {
        {"ES", "Country: ES, Region: NON_RUSSIA", AdNetwork::ADMOB},
        {"RU", "Country: RU, Region: RUSSIA", AdNetwork::LEVELPLAY},
        {"", "Country: , Region: NON_RUSSIA", AdNetwork::ADMOB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        StartupOptions o;
        o.device.country = c.country;
        StartupRun run(o);
        std::vector<Region> regions;
        AdsManager::OnRegionDetected.Add(&regions, [&](Region r) { regions.push_back(r); });
        ASSERT_TRUE(run.RunUntilStarted());
        AdsManager::OnRegionDetected.Remove(&regions);
        EXPECT_TRUE(run.Logged(c.line));
        EXPECT_EQ(run.manager->GetSelectedAdNetwork(), c.network);
        EXPECT_EQ(regions.size(), 1u);
    }
}

// The hang rule of the network choice: only a device that hung before, and
// then as the remote ActionWithANR says.
TEST(AdsStartup, TheHangRuleDecidesBeforeTheRegion) {
    struct Case {
        int hangs;
        int action;
        const char* line;  // nullptr: none of the three
        std::optional<AdNetwork> network;
    } cases[] = {
        {0, 2, nullptr, AdNetwork::ADMOB},
        {1, 0, "User experienced ANRs before, but Ads will continue normally", AdNetwork::ADMOB},
        {3, 1, "User experienced ANRs before, Ads will be served by LevelPlay", AdNetwork::LEVELPLAY},
        {1, 2, "User experienced ANRs before, Ads will be disabled", std::nullopt},
        {2, 7, "User experienced ANRs before, but Ads will continue normally", AdNetwork::ADMOB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hangs) + " hangs, action " + std::to_string(c.action));
        StartupOptions o;
        o.storedHangs = c.hangs;
        o.adSettings = R"({"ActionWithANR": )" + std::to_string(c.action) + "}";
        StartupRun run(o);
        std::vector<std::optional<AdNetwork>> selected;
        AdsManager::OnAdNetworkSelected.Add(&selected, [&](std::optional<AdNetwork> n) { selected.push_back(n); });
        ASSERT_TRUE(run.RunUntilStarted());
        AdsManager::OnAdNetworkSelected.Remove(&selected);
        for (const char* l : {"User experienced ANRs before, but Ads will continue normally",
                              "User experienced ANRs before, Ads will be served by LevelPlay",
                              "User experienced ANRs before, Ads will be disabled"})
            EXPECT_EQ(run.Logged(l), c.line && std::string(c.line) == l) << l;
        EXPECT_EQ(selected, (std::vector<std::optional<AdNetwork>>{c.network}));
        EXPECT_EQ(run.manager->GetSelectedAdNetwork(), c.network);
        EXPECT_TRUE(run.manager->IsAdNetworkSelected());
        if (!c.network) {
            EXPECT_TRUE(run.Logged("AdsSystem could not be created, Ads will not be shown this session"));
            for (AdFormat f : kAllAdFormats) EXPECT_FALSE(run.manager->IsUsingAdFormat(f)) << ToString(f);
            EXPECT_FALSE(run.Logged("Device memory: 3 GB")) << "start-up ends there";
        }
        if (c.network == AdNetwork::LEVELPLAY) {
            EXPECT_FALSE(run.manager->CurrentAdPhase()) << "no phases for LevelPlay";
        }
    }
}

// Start-up waits for Initialize() when it does not start by itself.
TEST(AdsStartup, WithoutAutoInitConsentWaitsForInitialize) {
    StartupOptions o;
    o.autoInit = false;
    StartupRun run(o);
    run.Run(3);
    EXPECT_TRUE(run.Logged("AdsInfo Retrieved"));
    EXPECT_FALSE(run.Logged("Consent info updated"));
    run.manager->Initialize();
    ASSERT_TRUE(run.RunUntilStarted());
    EXPECT_EQ(run.manager->GetSelectedAdNetwork(), AdNetwork::ADMOB);
}

TEST(AdsStartup, TabletsByDiagonalAndShape) {
    struct Case {
        int w, h;
        float dpi;
        bool tablet;
    } cases[] = {
        {2160, 1080, 2160 / 6.26f, false},  // about 7 inches, but exactly 2:1
        {1920, 1200, 1920 / 6.78f, true},   // 8 inches, 16:10
        {1280, 800, 320, false},            // 4.7 inches
        {1080, 2160, 1080 / 3.13f, false},  // portrait, exactly 2:1
        {1920, 1080, 0, false},             // no dpi known
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(AdsManager::IsTablet(c.w, c.h, c.dpi), c.tablet);
    }
}

}  // namespace
