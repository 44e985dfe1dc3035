// The low-memory warning: raised by hand, and from the kernel's memory
// pressure figures without repeating itself.
#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/device/MemoryPressure.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/platform/device/TempDir.h"

using namespace rl;
using rl::testing::TempDir;
using rl::testing::WriteFile;

namespace {

// Only the two avg10 values vary; the other fields are fixed. The values are printed with two
// decimals, so Figures(12.5, 3.25) starts with "some avg10=12.50".
std::string Figures(double some, double full) {
    return fmt::format("some avg10={:.2f} avg60=0.00 avg300=0.00 total=1\nfull avg10={:.2f} avg60=0.00 avg300=0.00 total=1\n", some, full);
}

TEST(PressureText, ParsesTheKernelForm) {
    auto f = ParsePressure(Figures(12.5, 3.25));
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->someAvg10, 12.5);
    EXPECT_DOUBLE_EQ(f->fullAvg10, 3.25);
    auto someOnly = ParsePressure("some avg10=7.00 avg60=0.00 avg300=0.00 total=0\n");
    ASSERT_TRUE(someOnly);
    EXPECT_DOUBLE_EQ(someOnly->fullAvg10, 0);
    // A lone some line was accepted above with full taken as 0, but a lone full line is refused,
    // as are a negative figure and a longer word that merely begins with "some".
    for (const char* bad : {"", "garbage", "some avg10=abc avg60=0", "full avg10=1.00", "some avg10=-1.0 avg60=0", "something avg10=1.0"})
        EXPECT_FALSE(ParsePressure(bad)) << bad;
}

TEST(PressureMonitor, OneWarningPerSqueeze) {
    // The monitor keeps state between samples, so the rows below only make sense in this order.
    // The warning at t=1 starts the quiet interval: t=10 is 9 s later and stays silent, t=62 is 61
    // s later and warns. No calm sample lies between those two, so a rise held back by the
    // interval still counts once it has ended.
    MemoryPressureMonitor m({/*some*/ 20, /*full*/ 5, /*quiet*/ 60});
    struct Step {
        double t, some, full;
        bool warn;
        const char* why;
    } steps[] = {
        {0, 1, 0, false, "calm"},
        {1, 25, 0, true, "some crosses its threshold"},
        {2, 40, 2, false, "still high: no repeat"},
        {3, 15, 0, false, "below the threshold but above half: not re-armed"},
        {4, 30, 0, false, "high again without having calmed"},
        {5, 5, 1, false, "calm: re-armed"},
        {10, 30, 0, false, "high again, but within the quiet interval"},
        {62, 30, 0, true, "quiet interval over"},
        {63, 0, 0, false, "calm"},
        {200, 0, 6, true, "full alone crosses its threshold"},
    };
    for (auto& s : steps) EXPECT_EQ(m.Sample({s.some, s.full}, s.t), s.warn) << "t=" << s.t << ": " << s.why;
}

class LowMemory : public ::testing::Test {
protected:
    // Device is reached through static calls, so what one test sets could otherwise meet the next
    // one. The listeners also capture the fixture, which is gone soon after TearDown.
    void SetUp() override { Device::Reset(); }
    void TearDown() override { Device::Reset(); }
    int raised = 0;
    void Count() { ++raised; }
};

TEST_F(LowMemory, RaiseReachesListenersUntilTheyLeave) {
    // The same pointer is the key that Remove uses below.
    Device::LowMemory().Add(this, [this] { Count(); });
    Device::RaiseLowMemory();
    Device::RaiseLowMemory();
    EXPECT_EQ(raised, 2);
    Device::LowMemory().Remove(this);
    Device::RaiseLowMemory();
    EXPECT_EQ(raised, 2);
}

TEST_F(LowMemory, PressureFileIsPolledAboutOnceASecondWhileAttached) {
    TempDir dir;
    std::string file = dir / "memory";
    WriteFile(file, Figures(0, 0));
    Device::SetPressureFile(file);
    Device::LowMemory().Add(this, [this] { Count(); });

    Engine engine;
    Device::Attach(engine);
    engine.Step(0.1f);
    WriteFile(file, Figures(50, 10));
    // Only 0.2 s have been stepped by now, so the high figures just written must not have been
    // noticed yet.
    engine.Step(0.1f);
    EXPECT_EQ(raised, 0) << "not read again within the second";
    // Ten more frames bring the total to 1.2 s, past the next poll.
    engine.RunFrames(10, 0.1f);
    EXPECT_EQ(raised, 1);
    engine.RunFrames(100, 0.1f);
    EXPECT_EQ(raised, 1) << "a long squeeze warns once";

    Device::Detach();
    // The calm stretch comes before the high one because a monitor that was still being fed would
    // need to see calm before it could warn again.
    WriteFile(file, Figures(0, 0));
    engine.RunFrames(20, 0.1f);
    WriteFile(file, Figures(50, 10));
    engine.RunFrames(20, 0.1f);
    EXPECT_EQ(raised, 1) << "detached: not polled";
}

TEST_F(LowMemory, MissingOrOddPressureFile) {
    TempDir dir;
    Device::LowMemory().Add(this, [this] { Count(); });
    Engine engine;
    LogCapture log;
    Device::SetPressureFile(dir / "absent");
    Device::Attach(engine);
    engine.RunFrames(30, 0.1f);
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "pressure"));

    WriteFile(dir / "odd", "this is not it\n");
    Device::SetPressureFile(dir / "odd");
    // Three seconds cover several polls of the odd file, yet the complaint below is expected once.
    engine.RunFrames(30, 0.1f);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(log.Count("is not in the expected form"), 1) << "said once";
}

TEST_F(LowMemory, DetachAfterTheEngineWentLeavesTheNextEngineAlone) {
    {
        Engine first;
        Device::Attach(first);
    }
    Engine second;
    int runs = 0;
    second.AddStageHook(Stage::Input, [&] { ++runs; });  // may get the same id the first engine gave
    // The engine that Device was attached to is already destroyed. If Detach removed its hook from
    // the living engine by id alone, the counting hook could go with it and runs would stay 0.
    Device::Detach();
    second.Step(0.1f);
    EXPECT_EQ(runs, 1);
}

}  // namespace
