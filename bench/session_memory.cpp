// Peak resident memory of the game at 1920x1080, against the budget of
// 150 MiB: the scripted full session (bench/session/full_session.input: the
// title, the princesses, the dressing room with a dress, lipstick, a painted
// nail and two photos, and back), and the title alone for five seconds.
// Each run is headless, from fresh data and gallery folders, and its peak is
// the child's ru_maxrss from wait4. The floor, tools/first_frame_floor (an
// EGL context and one 1920x1080 framebuffer: what this machine's GL driver
// costs before anything is drawn), is a row without a goal.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchStats.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kBudgetMiB = 150;

fs::path BuildDir() { return fs::canonical("/proc/self/exe").parent_path().parent_path(); }
fs::path SourceDir() { return fs::path(__FILE__).parent_path().parent_path(); }

// Runs argv in `cwd` with stdout and stderr on /dev/null; stdin is a pipe
// kept open until `closeInputAfter` seconds have passed, when that is set
// (the floor waits for its input to close). The peak resident memory in
// MiB, or nothing when it could not be run or did not end well.
std::optional<double> PeakMiB(const std::vector<std::string>& args, const fs::path& cwd, std::string& error,
                              std::optional<int> closeInputAfter = std::nullopt) {
    int in[2];
    if (pipe(in) != 0) {
        error = "pipe failed";
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    if (rc != 0) {
        close(in[1]);
        error = "cannot start " + args[0];
        return std::nullopt;
    }
    if (closeInputAfter) sleep(static_cast<unsigned>(*closeInputAfter));
    close(in[1]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        error = "wait4 failed for " + args[0];
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = args[0] + " did not end well (status " + std::to_string(status) + ")";
        return std::nullopt;
    }
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB
}

// One run in a fresh scratch folder (data, gallery and screenshots go there).
std::optional<double> GameRun(std::vector<std::string> extra, std::string& error) {
    const fs::path scratch =
        fs::temp_directory_path() / ("rosalume-session-memory-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch);
    std::vector<std::string> args = {(BuildDir() / "rosalume").string(), "--headless", "--size", "1920x1080",
                                     "--quiet", "--data-dir", (scratch / "d").string(), "--gallery",
                                     (scratch / "g").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    auto peak = PeakMiB(args, scratch, error);
    fs::remove_all(scratch, ec);
    return peak;
}

// The median peak of the state's runs of `measure`, as a table row against
// the budget (goal 0: a row without a goal).
void Run(benchmark::State& state, const std::string& figure, double goal,
         const std::function<std::optional<double>(std::string&)>& measure) {
    std::vector<double> peaks;
    for (auto _ : state) {
        std::string error;
        auto peak = measure(error);
        if (!peak) {
            state.SkipWithError(error.c_str());
            return;
        }
        peaks.push_back(*peak);
        state.SetIterationTime(1);
    }
    const double peak = rl::bench::Percentile(peaks, 0.5);
    state.counters["peak_MiB"] = peak;
    rl::bench::TableRow(figure, peak, kBudgetMiB, goal, "MiB");
}

void FullSession(benchmark::State& state) {
    Run(state, "peak RSS, full session 1920x1080 (budget 150 MiB)", 1.0, [](std::string& error) {
        return GameRun({"--clock", "2026-12-18T10:05:31", "--input", (SourceDir() / "bench/session/full_session.input").string()},
                       error);
    });
}

void TitleAlone(benchmark::State& state) {
    Run(state, "peak RSS, title alone 1920x1080 (budget 150 MiB)", 1.0,
        [](std::string& error) { return GameRun({"--scene", "MainMenu", "--seconds", "5"}, error); });
}

void Floor(benchmark::State& state) {
    Run(state, "peak RSS, GL floor (EGL + one 1920x1080 framebuffer)", 0, [](std::string& error) {
        return PeakMiB({(BuildDir() / "tools" / "first_frame_floor").string(), "--headless", "--size", "1920x1080"},
                       fs::temp_directory_path(), error, 2);
    });
}

}  // namespace


BENCHMARK(FullSession)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(TitleAlone)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Floor)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
