// Protection against hangs and low memory: the hang count across runs and
// its analytics event, the first low-memory warning of a run, and the
// tracker's calls to its Android side.
#include <gtest/gtest.h>

#include "platform/android/HangWatcher.h"
#include "platform/engine/MainThread.h"
#include "platform/ui/Button.h"
#include "tests/ads/StartupKit.h"

using namespace Vesperlin;
using namespace Vesperlin::adstest;

namespace {

std::vector<nlohmann::json> Sent(const std::string& event) {
    std::vector<nlohmann::json> out;
    for (auto& e : rl::Records::Read("analytics"))
        if (e["event"] == event) out.push_back(e["params"]);
    return out;
}

// A hang found by the Android side reaches the tracker through the bridge,
// by the manager's object name: the count is stored at once (flushed), the
// event sent, and this run's answer of HadANR() stays as it was.
TEST(AdsProtection, AHangIsCountedAtOnceAndSent) {
    StartupRun run;
    ASSERT_TRUE(run.RunUntilStarted());
    SystemControlKRV* tracker = SystemControlKRV::Instance();
    ASSERT_TRUE(tracker);
    EXPECT_FALSE(tracker->HadANR());
    rl::MessageBridge::Send("AdsManager", "ANRDetected", "main thread stalled 6.0 s");
    run.Step(2);
    EXPECT_TRUE(run.log.Contains(rl::LogLevel::Warning, "[ANR tracker]: main thread stalled 6.0 s"));
    EXPECT_EQ(rl::Settings::GetInt(SystemControlKRV::PP_ANR_AMOUNT), 1);
    rl::SettingsStore onDisk;
    onDisk.Open(run.settingsFile);
    EXPECT_EQ(onDisk.GetInt(SystemControlKRV::PP_ANR_AMOUNT), 1) << "flushed at once";
    EXPECT_EQ(Sent("ANR"), (std::vector<nlohmann::json>{{{"count", "1"}}}));
    EXPECT_FALSE(tracker->HadANR()) << "the network choice of this run stands";

    // A second hang in the same run stores the same number again.
    rl::MessageBridge::Send("AdsManager", "ANRDetected", "again");
    run.Step(2);
    EXPECT_EQ(rl::Settings::GetInt(SystemControlKRV::PP_ANR_AMOUNT), 1);
    EXPECT_EQ(Sent("ANR").size(), 2u);

    rl::MessageBridge::Send("AdsManager", "DebugFromJava", "watching");
    run.Step(2);
    EXPECT_TRUE(run.log.Contains(rl::LogLevel::Warning, "[FROM JAVA]: watching"));
}

// The next start reads the count and answers HadANR() for its whole run.
TEST(AdsProtection, TheCountReadAtStartDecidesTheRun) {
    StartupOptions o;
    o.storedHangs = 1;
    StartupRun run(o);
    ASSERT_TRUE(run.RunUntilStarted());
    ASSERT_TRUE(SystemControlKRV::Instance());
    EXPECT_TRUE(SystemControlKRV::Instance()->HadANR());
    rl::MessageBridge::Send("AdsManager", "ANRDetected", "stall");
    run.Step(2);
    EXPECT_EQ(rl::Settings::GetInt(SystemControlKRV::PP_ANR_AMOUNT), 2);
    EXPECT_EQ(Sent("ANR"), (std::vector<nlohmann::json>{{{"count", "2"}}}));
}

// Only the first low-memory warning of a run is reported, with the memory in
// whole gigabytes (halves to even).
TEST(AdsProtection, TheFirstLowMemoryWarningIsReportedOnce) {
    struct Case {
        int memoryMB;
        const char* gigabytes;
    } cases[] = {{2560, "2"}, {3584, "4"}, {3072, "3"}, {1536, "2"}, {512, "0"}, {8191, "8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memoryMB);
        StartupOptions o;
        o.device.memoryMB = c.memoryMB;
        StartupRun run(o);
        ASSERT_TRUE(run.RunUntilStarted());
        rl::Device::RaiseLowMemory();
        run.manager->ForceLowMemoryEvent();
        rl::Device::RaiseLowMemory();
        run.Step(2);
        EXPECT_EQ(Sent("low_memory"),
                  (std::vector<nlohmann::json>{{{"memory", c.gigabytes}, {"model", "Pixel Test"}, {"action", "none"}}}));
    }
}

// Without an analytics manager the first warning is still the one handled.
TEST(AdsProtection, ALowMemoryWarningWithoutAnalyticsIsStillTheFirst) {
    StartupRun run;
    ASSERT_TRUE(run.RunUntilStarted());
    rl::DestroyImmediate(rl::GameObject::Find("Services"));
    run.manager->ForceLowMemoryEvent();
    run.Step();
    {
        rl::BuildBatch batch;
        rl::GameObject::Create("Services")->AddComponent<rl::FirebaseManager>();
    }
    run.manager->ForceLowMemoryEvent();
    run.Step();
    EXPECT_TRUE(Sent("low_memory").empty());
}

// The tracker's buttons switch themselves off and call the Android side.
TEST(AdsProtection, TheTrackersButtonsCallTheAndroidSide) {
    rl::android::HangWatcher::Configure({.thresholdSeconds = 5, .stallSeconds = 0.01, .target = "AdsManager"});
    StartupRun run;
    ASSERT_TRUE(run.RunUntilStarted());
    EXPECT_TRUE(rl::android::HangWatcher::Running()) << "started when the tracker first ran";
    auto* button = rl::GameObject::Create("Hang")->AddComponent<rl::Button>();
    run.manager->ForceANR(button);
    EXPECT_FALSE(button->interactable);
    rl::android::HangWatcher::Stop();
    rl::android::HangWatcher::Configure({});
}

}  // namespace
