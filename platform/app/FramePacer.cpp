/*
 * Turns a frame rate into a period, and the last deadline into the next, which is never more than
 * one period away from now.
 */
#include "platform/app/FramePacer.h"

#include <algorithm>

namespace rl::app {

namespace {
constexpr int kMinRate = 1, kMaxRate = 1000;
constexpr std::chrono::nanoseconds kPausedPeriod = std::chrono::milliseconds(100);
}  // namespace

std::chrono::nanoseconds FramePeriod(int framesPerSecond, bool paused) {
    int rate = std::clamp(framesPerSecond, kMinRate, kMaxRate);
    std::chrono::nanoseconds period = std::chrono::nanoseconds(std::chrono::seconds(1)) / rate;
    return paused ? std::max(period, kPausedPeriod) : period;
}

SteadyTime NextFrameDeadline(SteadyTime lastDeadline, SteadyTime now, std::chrono::nanoseconds period) {
    SteadyTime next = lastDeadline + period;
    // With a 16 ms period, a deadline 10 ms past is kept, while one 20 ms past becomes now.
    if (next < now - period) return now;
    if (next > now + period) return now + period;
    return next;
}

}  // namespace rl::app
