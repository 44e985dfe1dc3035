#include "platform/app/RunLimits.h"

#include <algorithm>

#include "platform/app/CommandLine.h"

namespace rl::app {

namespace {
// Steps add up in floating point: a limit or task within this much of the
// run time counts as reached, so 0.1 s steps reach 0.3 s on the third step.
constexpr double kSlack = 1e-6;
constexpr double kDefaultHeadlessSeconds = 10;
constexpr double kAfterScript = 0.5;
}  // namespace

RunLimits RunLimits::For(const Options& o, std::optional<double> scriptEnd) {
    RunLimits limits;
    if (o.frames) limits.frames = static_cast<uint64_t>(*o.frames);
    if (o.seconds) limits.seconds = *o.seconds;
    if (o.headless && !o.frames && !o.seconds) {
        limits.seconds = kDefaultHeadlessSeconds;
        if (scriptEnd) limits.seconds = std::max(*limits.seconds, *scriptEnd + kAfterScript);
    }
    return limits;
}

bool RunLimits::Reached(uint64_t framesRun, double runTime) const {
    return (frames && framesRun >= *frames) || (seconds && runTime + kSlack >= *seconds);
}

void RunDueTasks(std::vector<TimedTask>& tasks, double runTime) {
    for (auto& t : tasks)
        if (!t.done && runTime + kSlack >= t.at) {
            t.done = true;
            t.run();
        }
}

}  // namespace rl::app
