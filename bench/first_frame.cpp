// How long the game takes from exec to its first frame shown, next to the
// floor: tools/first_frame_floor, the plainest program that shows one frame
// the same way (see there). Both are started fresh for every iteration, the
// game with an empty data folder (a first run: nothing stored yet), and
// timed from just before the spawn to the arrival of the line each prints
// once its first frame is finished ("First frame shown"); then stopped.
//
// Headless always; windowed on $DISPLAY, or on an Xvfb of its own when there
// is none and Xvfb is installed (else the windowed rows are skipped). Goal:
// the game <= 1.5 x the floor, both ways.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchStats.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using rl::bench::Clock;

fs::path BuildDir() { return fs::canonical("/proc/self/exe").parent_path().parent_path(); }

// Starts argv with stdin and stdout+stderr on pipes; times until a line with
// `marker` comes out. The process is killed either way. Empty on failure.
std::optional<double> TimeToLine(const std::vector<std::string>& args, const std::string& marker,
                                 const std::map<std::string, std::string>& env, std::string& error) {
    int out[2], in[2];
    if (pipe(out) != 0 || pipe(in) != 0) {
        error = "pipe failed";
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        if (!env.count(kv.substr(0, kv.find('=')))) envText.push_back(kv);
    }
    for (auto& [k, v] : env)
        if (!v.empty()) envText.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    const auto start = Clock::now();
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(in[0]);
    std::optional<double> result;
    if (rc != 0) {
        error = "cannot start " + args[0];
    } else {
        std::string seen;
        char buf[4096];
        const auto giveUp = start + std::chrono::seconds(20);
        while (!result) {
            pollfd p{out[0], POLLIN, 0};
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()).count());
            if (left <= 0 || poll(&p, 1, left) <= 0) {
                error = args[0] + " printed no '" + marker + "' within 20 s";
                break;
            }
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) {
                error = args[0] + " ended before '" + marker + "'; it printed: " + seen.substr(0, 2000);
                break;
            }
            seen.append(buf, static_cast<size_t>(n));
            if (seen.find(marker) != std::string::npos) result = rl::bench::Millis(Clock::now() - start);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(out[0]);
    close(in[1]);
    return result;
}

// An X server for the windowed rows when the bench has none.
struct OwnX {
    pid_t pid = 0;
    std::string display;
    ~OwnX() {
        if (pid) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

std::string WindowedDisplay() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) return d;
    static OwnX x;
    if (!x.display.empty()) return x.display;
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", nullptr};
    int rc = posix_spawnp(&x.pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        x.pid = 0;
        close(fds[0]);
        return {};
    }
    char buf[32] = {};
    pollfd p{fds[0], POLLIN, 0};
    ssize_t n = poll(&p, 1, 10000) > 0 ? read(fds[0], buf, sizeof buf - 1) : 0;
    close(fds[0]);
    if (n <= 0) return {};
    x.display = ":" + std::string(buf, static_cast<size_t>(n)).substr(0, std::string(buf).find('\n'));
    return x.display;
}

void FirstFrame(benchmark::State& state, bool windowed) {
    const fs::path build = BuildDir();
    const std::string game = (build / "rosalume").string();
    const std::string floor = (build / "tools" / "first_frame_floor").string();
    std::map<std::string, std::string> env;
    if (windowed) {
        env["DISPLAY"] = WindowedDisplay();
        if (env["DISPLAY"].empty()) {
            state.SkipWithError("no X display and no Xvfb to start");
            return;
        }
    } else {
        env["DISPLAY"] = "";
        env["WAYLAND_DISPLAY"] = "";
    }
    const fs::path scratch = fs::temp_directory_path() / ("rosalume-first-frame-" + std::to_string(getpid()));
    std::vector<double> games, floors;
    int round = 0;
    for (auto _ : state) {
        // Alternating, so that both see the same machine.
        std::string error;
        std::vector<std::string> floorArgs = {floor, "--size", "1280x720"};
        if (!windowed) floorArgs.push_back("--headless");
        auto f = TimeToLine(floorArgs, "First frame shown", env, error);
        const fs::path data = scratch / std::to_string(round++);
        std::vector<std::string> gameArgs = {game, "--size", "1280x720", "--data-dir", (data / "data").string(),
                                             "--gallery", (data / "gallery").string()};
        if (!windowed) gameArgs.push_back("--headless");
        std::optional<double> g = f ? TimeToLine(gameArgs, "First frame shown", env, error) : std::nullopt;
        std::error_code ec;
        fs::remove_all(data, ec);
        if (!f || !g) {
            state.SkipWithError(error.c_str());
            break;
        }
        floors.push_back(*f);
        games.push_back(*g);
        state.SetIterationTime(*g / 1e3);
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    if (games.empty()) return;
    const double g = rl::bench::Percentile(games, 0.5), f = rl::bench::Percentile(floors, 0.5);
    state.counters["game_ms"] = g;
    state.counters["floor_ms"] = f;
    state.counters["ratio"] = g / f;
    rl::bench::TableRow(std::string("first frame from exec, ") + (windowed ? "windowed" : "headless") + " 1280x720",
                        g, f, 1.5);
}

}  // namespace

BENCHMARK_CAPTURE(FirstFrame, headless, false)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstFrame, windowed, true)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
