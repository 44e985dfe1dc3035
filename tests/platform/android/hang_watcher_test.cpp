// The hang watcher: a real thread that notices when frames stop, reports
// through the message bridge, and is heard on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/android/HangWatcher.h"
#include "platform/android/JavaBridge.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using namespace rl;
using namespace rl::android;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the hang watcher against real time: the tests step the engine to show frames finishing,
// then let more than the threshold (in seconds) pass without a step. Control enters through the
// SystemControlKRV class or the static HangWatcher calls, and the report travels as a message to
// an object found by name. It is handed over during an engine step, so a test has to step once
// after a stall before it reads the tracker. The watcher's settings are static and are put back at
// the end of each test.
constexpr double kThreshold = 0.5;

// Stands where the game's tracker stands: a component that offers the two
// methods the Android side calls by name.
class Tracker : public Component {
public:
    std::vector<std::string> anrs, debug;
    // Filled together with anrs: entry i is the thread that delivered anrs[i].
    std::vector<std::thread::id> threads;
    void ANRDetected(const std::string& info) {
        anrs.push_back(info);
        threads.push_back(std::this_thread::get_id());
    }
    void DebugFromJava(const std::string& text) { debug.push_back(text); }
    const MethodTable& Methods() const override {
        static const auto t = MethodTable::Of<Tracker>({{"ANRDetected", &Tracker::ANRDetected}, {"DebugFromJava", &Tracker::DebugFromJava}});
        return t;
    }
};

class Watcher : public ::testing::Test {
protected:
    void SetUp() override {
        Device::Reset();
        // The third value names the object that receives reports, so it has to match the name of
        // the object created next.
        HangWatcher::Configure({kThreshold, 0, "AdsManager"});
        tracker = GameObject::Create("AdsManager")->AddComponent<Tracker>();
    }
    void TearDown() override {
        // The fixture's members are destroyed only after TearDown, so the engine is still alive
        // during this call.
        Shutdown();  // before the engine goes
        HangWatcher::Configure({});
        Device::Reset();
    }
    void StartThroughTheBridge() {
        JavaClass krv("SystemControlKRV");
        krv.CallStatic("create");
        krv.CallStatic("start");
    }
    // Frames at about 60 a second for a while of real time.
    void RunFor(double seconds) {
        // The end is a point in real time, as that is what the watcher measures. A frame count
        // would drift, because sleep_for waits at least 16 ms and can take longer.
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            engine.Step(1 / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    Engine engine;
    Tracker* tracker = nullptr;
};

TEST_F(Watcher, ForcedStallIsReportedOnceOnTheMainThreadNearItsThreshold) {
    StartThroughTheBridge();
    EXPECT_TRUE(HangWatcher::Running());
    // One second of steady frames is twice the threshold, so a watcher that ignored finished
    // frames would have reported by now.
    RunFor(2 * kThreshold);
    EXPECT_TRUE(tracker->anrs.empty()) << "frames keep finishing: no stall";
    EXPECT_FALSE(tracker->debug.empty()) << "the watcher says what it does";

    auto before = Clock::now();
    JavaClass("SystemControlKRV").CallStatic("forceANR");
    double blocked = std::chrono::duration<double>(Clock::now() - before).count();
    EXPECT_GT(blocked, kThreshold) << "forceANR blocks past the threshold";
    EXPECT_TRUE(tracker->anrs.empty()) << "nothing reaches game state while the main thread is blocked";

    // The report waits for this step, which is why the thread id noted by the tracker is the
    // test's own.
    engine.Step(1 / 60.f);
    ASSERT_EQ(tracker->anrs.size(), 1u);
    EXPECT_EQ(tracker->threads[0], std::this_thread::get_id()) << "delivered on the main thread";
    EXPECT_NE(tracker->anrs[0].find("has not finished a frame"), std::string::npos) << tracker->anrs[0];

    auto reports = HangWatcher::Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_GE(reports[0].stallSeconds, kThreshold);
    EXPECT_LE(reports[0].stallSeconds, kThreshold + 1.0) << "noticed within a second of the threshold";
    EXPECT_GT(reports[0].frames, 0u);

    RunFor(2 * kThreshold);
    EXPECT_EQ(tracker->anrs.size(), 1u) << "one report per stall";
}

TEST_F(Watcher, EachStallIsReportedAgainAfterFramesResume) {
    StartThroughTheBridge();
    for (int i = 0; i < 2; ++i) {
        // The first step marks a finished frame, 0.8 s without one passes the 0.5 s threshold, and
        // the last step delivers the report and ends the stall. Two passes therefore give two
        // reports.
        engine.Step(1 / 60.f);
        std::this_thread::sleep_for(std::chrono::duration<double>(kThreshold + 0.3));
        engine.Step(1 / 60.f);
    }
    EXPECT_EQ(tracker->anrs.size(), 2u);
}

TEST_F(Watcher, StartTwiceKeepsOneWatcherAndStopEndsIt) {
    StartThroughTheBridge();
    JavaClass("SystemControlKRV").CallStatic("start");
    EXPECT_TRUE(HangWatcher::Running());
    HangWatcher::Stop();
    EXPECT_FALSE(HangWatcher::Running());
    // A watcher left running, such as a second one made by the extra start, would report within
    // these 0.8 s without frames.
    std::this_thread::sleep_for(std::chrono::duration<double>(kThreshold + 0.3));
    engine.Step(1 / 60.f);
    EXPECT_TRUE(tracker->anrs.empty()) << "a stopped watcher reports nothing";
}

TEST_F(Watcher, PausedTimeDoesNotCount) {
    StartThroughTheBridge();
    engine.Step(1 / 60.f);
    Device::SetApplicationPaused(true);
    std::this_thread::sleep_for(std::chrono::duration<double>(kThreshold + 0.3));
    Device::SetApplicationPaused(false);
    engine.Step(1 / 60.f);
    // The second step also picks up a report that came in too late for the first.
    engine.Step(1 / 60.f);
    EXPECT_TRUE(tracker->anrs.empty());
}

TEST_F(Watcher, ReportToAMissingObjectIsAWarningNotACrash) {
    // Set before Start, so reports go to a name no object has. The fixture's tracker exists but
    // must not receive them instead.
    HangWatcher::Configure({kThreshold, 0.0, "Nobody"});
    LogCapture log;
    HangWatcher::Create();
    HangWatcher::Start();
    HangWatcher::ForceStall();
    engine.Step(1 / 60.f);
    EXPECT_TRUE(tracker->anrs.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no active object named 'Nobody' for message 'ANRDetected'"));
}

}  // namespace

namespace {

// Does without the Watcher fixture, which keeps one engine alive for the whole test; here an
// engine has to end halfway, with no Stop call before it.
TEST(WatcherLife, EndsWithTheEngineThatFedIt) {
    HangWatcher::Configure({kThreshold, 0, "AdsManager"});
    {
        Engine engine;
        HangWatcher::Start();
        EXPECT_TRUE(HangWatcher::Running());
    }
    EXPECT_FALSE(HangWatcher::Running()) << "no frames will come: the watcher must not report a stall";
    Engine next;
    HangWatcher::Stop();  // nothing left to stop; the new engine is untouched
    HangWatcher::Configure({});
}

}  // namespace
