// When a run ends and its tasks come: counted in run time, so a run whose
// game time stands still (paused, or a time scale of 0) still ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/CommandLine.h"
#include "platform/app/RunLimits.h"
#include "platform/engine/Engine.h"

using namespace rl;
using namespace rl::app;

namespace {

constexpr uint64_t kNoEnd = 1'000'000;  // frames after which a test calls the run endless

TEST(RunLimits, EveryHeadlessRunHasAnEnd) {
    struct Case {
        const char* what;
        bool headless;
        std::optional<int> frames;
        std::optional<double> seconds;
        std::optional<double> scriptEnd;
        std::optional<uint64_t> endFrames;
        std::optional<double> endSeconds;
    };
    // The columns are the inputs (headless, frames, seconds, script end) and then the expected
    // limits, where {} means no limit. A headless run gets at least 10 seconds, and a script
    // ending at 30 s gets half a second more, 30.5. An explicit limit replaces both, even when the
    // script is longer.
    const Case cases[] = {
        {"headless, no limit", true, {}, {}, {}, {}, 10.0},
        {"a short script", true, {}, {}, 2.0, {}, 10.0},
        {"a long script plays to its end", true, {}, {}, 30.0, {}, 30.5},
        {"--frames", true, 5, {}, 30.0, 5u, {}},
        {"--seconds", true, {}, 2.0, 30.0, {}, 2.0},
        {"--seconds 0", true, {}, 0.0, {}, {}, 0.0},
        {"both", true, 5, 2.0, {}, 5u, 2.0},
        {"a window runs until closed", false, {}, {}, 30.0, {}, {}},
        {"a window with --seconds", false, {}, 3.0, {}, {}, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Options o;
        o.headless = c.headless;
        o.frames = c.frames;
        o.seconds = c.seconds;
        RunLimits limits = RunLimits::For(o, c.scriptEnd);
        EXPECT_EQ(limits.frames, c.endFrames);
        EXPECT_EQ(limits.seconds, c.endSeconds);
    }
}

// What one Drive call observed: frames stepped, both clocks at the end, and the tasks in the order
// they ran.
struct Outcome {
    uint64_t frames = 0;
    double gameTime = 0, runTime = 0;
    std::vector<std::string> tasks;  // "name@frame"
};

// The host's headless loop: step, count, run due tasks, until a limit.
Outcome Drive(const Options& options, float timeScale, std::vector<std::pair<double, std::string>> taskTimes) {
    Engine engine;
    // Run time has to grow by the step passed to Step, not by elapsed wall time, or the frame
    // counts would depend on the machine.
    engine.SetRealtimeFromSteps(true);
    engine.SetTimeScale(timeScale);
    Outcome out;
    std::vector<TimedTask> tasks;
    // The name is copied into the closure, while the result is captured by reference so that the
    // frame count is read when the task runs.
    for (auto& [at, name] : taskTimes)
        tasks.push_back({at, [&out, name = name] { out.tasks.push_back(name + "@" + std::to_string(out.frames)); }});
    RunLimits limits = RunLimits::For(options, std::nullopt);
    const float step = 1.f / static_cast<float>(options.fps);
    // The limit is tested before stepping, so a limit of 0 frames runs neither a step nor a task
    // due at 0. The second condition turns an endless run into a failed expectation instead of a
    // hang.
    while (!limits.Reached(out.frames, engine.realtime()) && out.frames < kNoEnd) {
        engine.Step(step);
        ++out.frames;
        RunDueTasks(tasks, engine.realtime());
    }
    out.gameTime = engine.time();
    out.runTime = engine.realtime();
    return out;
}

TEST(RunLimits, ARunWhoseGameTimeStandsStillStillEndsAndTakesItsShots) {
    Options o;
    o.headless = true;
    o.seconds = 1.0;
    struct Case {
        float timeScale;
        double gameTime;
    };
    for (Case c : {Case{1, 1.0}, Case{0, 0.0}, Case{0.5f, 0.5}}) {
        SCOPED_TRACE(c.timeScale);
        // The tasks are given out of order. At 60 steps a second 0.25 s is frame 15 and 0.5 s is
        // frame 30; the two tasks due together keep their given order, and the one at 2.0 s falls
        // after the end.
        Outcome r = Drive(o, c.timeScale, {{0.5, "shot"}, {0.25, "dump"}, {0.5, "second shot"}, {2.0, "too late"}});
        EXPECT_EQ(r.frames, 60u) << "one second of 60 steps, whatever the game's time does";
        EXPECT_NEAR(r.runTime, 1.0, 1e-6);
        EXPECT_NEAR(r.gameTime, c.gameTime, 1e-6) << "with nothing slowed, --seconds is game seconds";
        EXPECT_EQ(r.tasks, (std::vector<std::string>{"dump@15", "shot@30", "second shot@30"}));
    }
}

TEST(RunLimits, DefaultAndFrameLimitsHoldWhileGameTimeStands) {
    Options o;
    o.headless = true;
    o.fps = 30;
    // 10 seconds at 30 steps a second make 300 frames.
    EXPECT_EQ(Drive(o, 0, {}).frames, 300u) << "the ten-second default, in run time";
    o.frames = 7;
    EXPECT_EQ(Drive(o, 0, {}).frames, 7u);
    o.frames = 0;
    EXPECT_EQ(Drive(o, 0, {{0, "at zero"}}).frames, 0u) << "--frames 0 runs nothing";
}

}  // namespace
