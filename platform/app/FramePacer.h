#pragma once
// Pacing of windowed frames: each frame starts at a deadline one period
// after the one before, and the host sleeps until then. Headless runs are
// not paced; their time comes from the steps.
#include <chrono>

namespace rl::app {

using SteadyTime = std::chrono::steady_clock::time_point;

// The time between frames at a rate in frames per second (held to 1 to
// 1000). A paused window, minimised or hidden, draws only a few frames a
// second: enough to notice its return, without keeping a core busy.
std::chrono::nanoseconds FramePeriod(int framesPerSecond, bool paused);

// The deadline of the next frame, from the last deadline and the time now.
// Frames keep one period apart on average, so a frame that started a little
// late is followed by one a little early; after a stall longer than a period
// the schedule starts again from now rather than running a burst of frames
// to catch up, and a deadline never lies more than a period ahead.
SteadyTime NextFrameDeadline(SteadyTime lastDeadline, SteadyTime now, std::chrono::nanoseconds period);

}  // namespace rl::app
