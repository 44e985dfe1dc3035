// Windowed frame pacing, as pure arithmetic on deadlines (nothing sleeps).
#include <gtest/gtest.h>

#include "platform/app/FramePacer.h"

using namespace rl::app;
using namespace std::chrono;

namespace {

const SteadyTime kBase = SteadyTime{} + hours{1};
SteadyTime At(double ms) { return kBase + duration_cast<nanoseconds>(duration<double, std::milli>(ms)); }

TEST(FramePacer, PeriodFollowsTheRateAndSlowsWhilePaused) {
    struct Case {
        int rate;
        bool paused;
        nanoseconds period;
    };
    const Case cases[] = {
        {60, false, nanoseconds{16'666'666}},
        {30, false, nanoseconds{33'333'333}},
        {144, false, nanoseconds{6'944'444}},
        {1000, false, milliseconds{1}},
        {100000, false, milliseconds{1}},  // held to 1000 a second
        {0, false, seconds{1}},            // never a division by zero
        {-60, false, seconds{1}},
        {60, true, milliseconds{100}},     // hidden: a few frames a second
        {1000, true, milliseconds{100}},
        {5, true, milliseconds{200}},      // already slower than that: kept
    };
    for (const auto& c : cases) EXPECT_EQ(FramePeriod(c.rate, c.paused), c.period) << c.rate << (c.paused ? " paused" : "");
}

TEST(FramePacer, NextDeadlineKeepsTheScheduleAndRestartsAfterAStall) {
    struct Case {
        const char* what;
        double last, now, expected;  // ms
    };
    const Case cases[] = {
        {"early: wait for one period after the last", 0, 5, 16},
        {"work took the whole period: start at once", 0, 16, 16},
        {"a little late: the deadline has passed, no wait", 0, 20, 16},
        {"late by exactly a period: still caught up", 0, 32, 16},
        {"late by more than a period: start again from now", 0, 40, 40},
        {"a long stall: no burst of frames", 0, 5000, 5000},
        {"a deadline far ahead (the clock's first reading): at most a period", 100, 0, 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextFrameDeadline(At(c.last), At(c.now), milliseconds{16}), At(c.expected)) << c.what << ", 16 ms period";
}

// Frames that each take 5 ms of a 60 Hz period: the deadlines do not drift,
// and after one slow frame the schedule goes on without a burst.
TEST(FramePacer, ASimulatedRunHoldsItsRate) {
    const nanoseconds period = FramePeriod(60, false);
    SteadyTime deadline = kBase, now = kBase, afterStall{};
    int startedWithoutWaiting = 0;
    for (int frame = 1; frame <= 600; ++frame) {
        now += milliseconds{frame == 300 ? 80 : 5};  // frame 300 stalls
        SteadyTime next = NextFrameDeadline(deadline, now, period);
        if (next <= now) ++startedWithoutWaiting;
        now = std::max(now, next);  // the host sleeps until the deadline
        deadline = next;
        if (frame == 299) {
            EXPECT_EQ(deadline, kBase + 299 * period) << "no drift before the stall";
        }
        if (frame == 300) afterStall = deadline;
    }
    EXPECT_EQ(startedWithoutWaiting, 1) << "only the frame after the stall starts at once";
    EXPECT_EQ(deadline - afterStall, 300 * period) << "and the rate holds from there";
}

}  // namespace
