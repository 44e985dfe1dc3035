#pragma once
// When a run ends, and when the host's timed tasks (--screenshot-at,
// --dump-at) are due.
//
// Both count run time: the engine's real time, which a headless run takes
// from its steps and a windowed run from the steady clock. Run time passes
// while the game is paused or its time scale is 0, so a paused headless run
// still ends, and a screenshot asked for at 3 s shows what a paused game
// shows at 3 s. While nothing pauses or slows the game, run time and game
// time are the same sums of the same steps, so "--seconds 2" is two game
// seconds of an ordinary run.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace rl::app {

struct Options;

struct RunLimits {
    std::optional<uint64_t> frames;  // frames the host has run
    std::optional<double> seconds;   // run time

    // From --frames and --seconds. A headless run given neither stops after
    // ten seconds, or half a second after its script's last command when
    // that is later; a windowed one runs until it is closed.
    static RunLimits For(const Options& options, std::optional<double> scriptEnd);
    bool Reached(uint64_t framesRun, double runTime) const;
};

// Work the host does at a given run time.
struct TimedTask {
    double at = 0;
    std::function<void()> run;
    bool done = false;
};

// Runs, in the order given, the tasks that are due and have not run yet.
void RunDueTasks(std::vector<TimedTask>& tasks, double runTime);

}  // namespace rl::app
