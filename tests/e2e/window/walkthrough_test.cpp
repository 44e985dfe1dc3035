// The game in a real window on a private X server, played with the mouse
// through xdotool: the logo, the title, the selection menu, a card, a dress,
// lipstick on her lips and polish on a nail, a photo, back with the Escape
// key and the back buttons, the rating popup closed, and the title again.
//
// The clicks go through X and SDL as a player's would; the game itself only
// tells where things are and what state it reached: its input script does
// nothing but write a scene dump every fifth of a second, and each step
// waits on those dumps (objects shown, a camera come to rest), never on
// fixed sleeps. Screenshots are read from the X server's own framebuffer
// (Xvfb -fbdir), cropped to the window: what the window shows, not what the
// game drew offscreen.
//
// Without Xvfb or xdotool the test skips, saying which is missing. With
// ROSALUME_WALKTHROUGH_DIR set the screenshots are kept there (the README's
// pictures come from such a run); otherwise the run's folder is removed
// after a pass and kept, and named, after a failure.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/scenes/PrincessPieces.h"
#include "platform/engine/Math.h"
#include "platform/render/Png.h"
#include "platform/render/Texture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kViewWidth = 960, kViewHeight = 540;
// The longest any one step may take on a loaded machine (or under a
// sanitizer) before the walkthrough gives up on it.
constexpr double kStepSeconds = 30;

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// A child process with its output in a file.
class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() { Stop(); }

    // Starts argv[0] (searched on PATH) with `extraEnv` added to this
    // process's environment; `keepFd` stays open in the child.
    bool Start(const std::vector<std::string>& argv, const fs::path& output, const std::vector<std::string>& extraEnv,
               int keepFd = -1) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool replaced = false;
            for (auto& x : extraEnv) replaced |= entry.rfind(x.substr(0, x.find('=') + 1), 0) == 0;
            if (!replaced) env.push_back(entry);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> args, envp;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        (void)keepFd;  // not close-on-exec, so the child has it
        const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = -1;
        return rc == 0;
    }
    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = status;
            return false;
        }
        return true;
    }
    // Asks the process to end (SIGTERM) and waits up to `seconds`; then kills it.
    int Stop(double seconds = 10) {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            const auto until = Clock::now() + std::chrono::duration<double>(seconds);
            while (Running() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (pid_ > 0) {
                ::kill(pid_, SIGKILL);
                int status = 0;
                ::waitpid(pid_, &status, 0);
                pid_ = -1;
                status_ = -1;
            }
        }
        return status_;
    }
    // The exit status: the code when it exited, -1 when it was killed or is unknown.
    int ExitCode() const { return status_ >= 0 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a command line (the test's own words, no outside input) and returns
// what it printed; nullopt when it failed.
std::optional<std::string> Output(const std::string& command) {
    std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    return ::pclose(p) == 0 ? std::optional(out) : std::nullopt;
}

// A window's place and size on the X screen.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// The X server's screen from the file Xvfb keeps it in (an XWD image,
// updated in place), cropped to `area`; null when it cannot be read.
rl::TexturePtr ReadXwdScreen(const fs::path& file, const Geometry& area, std::string& error) {
    const std::string d = ReadFile(file);
    auto card = [&](size_t i) -> uint32_t {
        const auto* b = reinterpret_cast<const unsigned char*>(d.data()) + 4 * i;
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    };
    if (d.size() < 100) {
        error = "the X screen file " + file.string() + " is missing or short";
        return nullptr;
    }
    const uint32_t headerSize = card(0), version = card(1), format = card(2), width = card(4), height = card(5),
                   byteOrder = card(7), bitsPerPixel = card(11), bytesPerLine = card(12), redMask = card(14),
                   greenMask = card(15), blueMask = card(16), colours = card(19);
    if (version != 7 || format != 2 || bitsPerPixel != 32) {
        error = "unexpected XWD image (version " + std::to_string(version) + ", format " + std::to_string(format) +
                ", " + std::to_string(bitsPerPixel) + " bits a pixel)";
        return nullptr;
    }
    const size_t pixels = size_t(headerSize) + size_t(colours) * 12;
    if (d.size() < pixels + size_t(bytesPerLine) * height || area.x < 0 || area.y < 0 ||
        uint32_t(area.x + area.width) > width || uint32_t(area.y + area.height) > height) {
        error = "the window lies outside the X screen, or the screen file is cut short";
        return nullptr;
    }
    auto channel = [](uint32_t v, uint32_t mask) {
        int shift = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++shift;
        return static_cast<uint8_t>(mask ? ((v >> shift) & mask) * 255 / mask : 0);
    };
    std::vector<uint8_t> rgba(size_t(area.width) * area.height * 4);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            const auto* b =
                reinterpret_cast<const unsigned char*>(d.data()) + pixels + size_t(area.y + y) * bytesPerLine + 4 * (area.x + x);
            const uint32_t v = byteOrder == 0 ? uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24
                                              : uint32_t(b[3]) | uint32_t(b[2]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[0]) << 24;
            uint8_t* o = &rgba[(size_t(y) * area.width + x) * 4];
            o[0] = channel(v, redMask);
            o[1] = channel(v, greenMask);
            o[2] = channel(v, blueMask);
            o[3] = 255;
        }
    return rl::Texture::FromTopDownRgba(area.width, area.height, rgba.data(), size_t(area.width) * 4);
}

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;  // view pixels, top left, y down
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
    bool operator==(const Rect&) const = default;
};

class Walkthrough : public ::testing::Test {
protected:
    fs::path dir, shots;
    bool keepShots = false;
    Process xvfb, game;
    std::string display;
    std::string window;
    Geometry geometry;
    json dump;  // the latest scene dump read
    int64_t dumpFrame = -1;
    Clock::time_point started;
    std::vector<std::pair<std::string, double>> timings;

    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (!OnPath(tool))
                GTEST_SKIP() << tool << " is not installed: the real-window walkthrough cannot run "
                             << "(scripts/bootstrap installs xvfb and xdotool)";
        dir = fs::path(::testing::TempDir()) / ("rosalume-walkthrough-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "fb");
        if (const char* keep = std::getenv("ROSALUME_WALKTHROUGH_DIR"); keep && *keep) {
            shots = keep;
            keepShots = true;
        } else {
            shots = dir / "shots";
        }
        fs::create_directories(shots);
    }
    void TearDown() override {
        game.Stop(2);
        xvfb.Stop(2);
        if (dir.empty()) return;
        if (HasFailure()) {
            std::printf("The walkthrough's files are kept in %s (game.log, run.log, live.json, shots/)\n", dir.c_str());
            if (fs::exists(dir / "game.log")) std::printf("--- game.log ---\n%s\n", ReadFile(dir / "game.log").c_str());
        } else {
            fs::remove_all(dir);
        }
    }

    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - started).count(); }

    // A private X server on a display it chooses itself (-displayfd), so
    // runs side by side never take the same one.
    void StartX() {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // The screen is larger than the window, as a desktop's would be.
        const bool ok = xvfb.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24",
                                    "-nolisten", "tcp", "-fbdir", (dir / "fb").string()},
                                   dir / "xvfb.log", {}, fds[1]);
        ::close(fds[1]);
        ASSERT_TRUE(ok) << "Xvfb did not start";
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display: " << ReadFile(dir / "xvfb.log");
        display = ":" + number;
        ::setenv("DISPLAY", display.c_str(), 1);  // for xdotool
    }

    void StartGame() {
        // The script only writes the dumps the walkthrough reads.
        {
            std::ofstream script(dir / "live.input");
            for (int i = 1; i <= 5 * 300; ++i)
                script << "at " << i * 0.2 << " dump " << (dir / "live.json").string() << "\n";
        }
        const std::string size = std::to_string(kViewWidth) + "x" + std::to_string(kViewHeight);
        ASSERT_TRUE(game.Start({ROSALUME_BINARY, "--size", size, "--data-dir", (dir / "data").string(), "--gallery",
                                (dir / "gallery").string(), "--input", (dir / "live.input").string(), "--quiet",
                                "--log", (dir / "run.log").string()},
                               dir / "game.log",
                               {"DISPLAY=" + display,
                                // X and GL drivers' leftovers at exit show as leaks
                                // of unknown modules; the headless tests watch ours.
                                "ASAN_OPTIONS=detect_leaks=0" +
                                    std::string(std::getenv("ASAN_OPTIONS") ? std::string(":") + std::getenv("ASAN_OPTIONS") : "")}));
        started = Clock::now();
        // The window, by its title.
        const auto until = Clock::now() + std::chrono::duration<double>(kStepSeconds);
        while (window.empty() && Clock::now() < until) {
            ASSERT_TRUE(game.Running()) << "the game ended before its window showed";
            if (auto out = Output("xdotool search --name '^Rosalume$'")) window = out->substr(0, out->find('\n'));
            if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_FALSE(window.empty()) << "no window titled Rosalume appeared";
        auto out = Output("xdotool getwindowgeometry --shell " + window);
        ASSERT_TRUE(out);
        std::map<std::string, int> g;
        std::stringstream lines(*out);
        for (std::string line; std::getline(lines, line);)
            if (auto eq = line.find('='); eq != std::string::npos && line.substr(0, eq) != "SCREEN")
                g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        geometry = {g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]};
        ASSERT_EQ(geometry.width, kViewWidth) << "the window has the size asked for";
        ASSERT_EQ(geometry.height, kViewHeight);
    }

    // ---- the game's state, from its dumps ----

    // Reads the newest dump; false when there is none newer than the last.
    bool ReadDump() {
        std::ifstream in(dir / "live.json");
        if (!in) return false;
        json d = json::parse(in, nullptr, false);
        if (d.is_discarded() || !d.contains("frame")) return false;
        if (d["frame"].get<int64_t>() <= dumpFrame) return false;
        dumpFrame = d["frame"].get<int64_t>();
        dump = std::move(d);
        return true;
    }
    const json* Find(const std::string& path) const {
        if (!dump.contains("objects")) return nullptr;
        for (auto& o : dump["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }
    bool Shown(const std::string& path) const {
        const json* o = Find(path);
        return o && (*o)["activeInHierarchy"].get<bool>();
    }
    bool InScene(const std::string& name) const {
        for (auto& s : dump["scenes"])
            if (s == name) return true;
        return false;
    }
    std::optional<Rect> RectOf(const std::string& path) const {
        const json* o = Find(path);
        if (!o || !(*o)["screenRect"].is_object()) return std::nullopt;
        const json& r = (*o)["screenRect"];
        return Rect{r["x"].get<double>(), r["y"].get<double>(), r["w"].get<double>(), r["h"].get<double>()};
    }
    // The shown children of `group`, by index.
    std::vector<int> ShownChildren(const std::string& group) const {
        std::vector<int> out;
        for (auto& o : dump["objects"]) {
            const std::string path = o["path"];
            if (path.rfind(group + "/", 0) == 0 && path.find('/', group.size() + 1) == std::string::npos &&
                o["activeSelf"].get<bool>())
                out.push_back(o["siblingIndex"].get<int>());
        }
        return out;
    }
    // The names of the shown children of `group`.
    std::vector<std::string> ShownNames(const std::string& group) const {
        std::vector<std::string> out;
        for (auto& o : dump["objects"]) {
            const std::string path = o["path"];
            if (path.rfind(group + "/", 0) == 0 && path.find('/', group.size() + 1) == std::string::npos &&
                o["activeSelf"].get<bool>())
                out.push_back(o["name"]);
        }
        return out;
    }
    // No fade is covering the screen (it swallows every tap).
    bool Clear() const { return !Shown("GameManager/Fade"); }

    // Waits for newer dumps until `ready` holds; a step that never gets
    // there fails the test, naming the step.
    void WaitFor(const std::string& what, const std::function<bool()>& ready) {
        const auto until = Clock::now() + std::chrono::duration<double>(kStepSeconds);
        while (Clock::now() < until) {
            ASSERT_TRUE(game.Running()) << "the game ended while waiting for " << what;
            if (ReadDump() && ready()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        FAIL() << "the game did not reach: " << what << " (last dump frame " << dumpFrame << ", scenes "
               << dump["scenes"].dump() << ")";
    }
    // Waits until `path` is shown and its place on screen holds still over
    // two dumps in a row (a camera zoom, a glide or a pop-in has ended).
    void WaitSettled(const std::string& path) {
        std::optional<Rect> last;
        WaitFor(path + " shown and still", [&] {
            std::optional<Rect> now = Shown(path) && Clear() ? RectOf(path) : std::nullopt;
            const bool still = now && last && *now == *last;
            last = now;
            return still;
        });
    }

    // ---- the player's hand, through X ----

    // View pixels to the window's pixels: the game centres its 16:9 view in
    // the window (here the window is exactly the view's size).
    std::pair<int, int> ToWindow(double x, double y) const {
        const int vw = dump["view"]["width"].get<int>(), vh = dump["view"]["height"].get<int>();
        return {static_cast<int>(std::lround(x + (geometry.width - vw) / 2.0)),
                static_cast<int>(std::lround(y + (geometry.height - vh) / 2.0))};
    }
    void Xdo(const std::string& args) {
        ASSERT_TRUE(Output("xdotool " + args)) << "xdotool " << args << " failed";
    }
    std::string MoveTo(double x, double y) const {
        auto [wx, wy] = ToWindow(x, y);
        return "mousemove --window " + window + " " + std::to_string(wx) + " " + std::to_string(wy);
    }
    // A click in the middle of a shown object, waiting first for it to hold still.
    void Tap(const std::string& path) {
        WaitSettled(path);
        if (HasFatalFailure()) return;
        const Rect r = *RectOf(path);
        Xdo(MoveTo(r.cx(), r.cy()) + " click 1");
    }
    // A finger stroke: pressed at `from`, held while the game shows where
    // the brush's tip is, then moved so that the tip passes over `points`.
    void Paint(const std::string& brush, Rect from, const std::vector<std::pair<double, double>>& points) {
        Xdo(MoveTo(from.x, from.y) + " mousedown 1");
        if (HasFatalFailure()) return;
        const std::string tip = "Princess/Brushes/" + brush + "/" + brush + " glow";
        WaitFor("the brush's tip shown under the held finger", [&] { return Shown(tip) && RectOf(tip); });
        if (HasFatalFailure()) return;
        const Rect t = *RectOf(tip);
        const double dx = t.cx() - from.x, dy = t.cy() - from.y;
        // One point at a time, each followed until the game shows the tip
        // there: a slow frame (a sanitizer build, a busy machine) would
        // otherwise see several moves and the lift at once, and paint only
        // where the stroke began.
        for (auto [x, y] : points) {
            Xdo(MoveTo(x - dx, y - dy));
            if (HasFatalFailure()) return;
            WaitFor("the brush's tip at the finger's next point", [&, x = x, y = y] {
                const auto r = RectOf(tip);
                return r && std::abs(r->cx() - x) < 3 && std::abs(r->cy() - y) < 3;
            });
            if (HasFatalFailure()) return;
        }
        Xdo("mouseup 1");
    }

    // ---- screenshots from the X server ----
    rl::TexturePtr Screenshot(const std::string& name) {
        std::string error;
        rl::TexturePtr shot = ReadXwdScreen(dir / "fb" / "Xvfb_screen0", geometry, error);
        EXPECT_TRUE(shot) << error;
        if (!shot) return nullptr;
        EXPECT_TRUE(rl::SaveTexturePng(*shot, (shots / (name + ".png")).string(), error)) << error;
        timings.emplace_back(name, Elapsed());
        return shot;
    }
    // The shot's colour at view pixel (x, y), top left.
    static rl::Color At(const rl::Texture& shot, double x, double y) {
        return shot.GetPixel(static_cast<int>(x), shot.height() - 1 - static_cast<int>(y));
    }
    static bool Near(rl::Color a, rl::Color b, float tolerance = 0.12f) {
        return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance && std::abs(a.b - b.b) < tolerance;
    }
    // The window shows a picture, not a blank: many colours across a row.
    static int Colours(const rl::Texture& shot, double y) {
        std::map<uint32_t, int> seen;
        for (int x = 0; x < shot.width(); x += 4) {
            rl::Color c = At(shot, x, y);
            seen[uint32_t(c.r * 31) << 10 | uint32_t(c.g * 31) << 5 | uint32_t(c.b * 31)]++;
        }
        return static_cast<int>(seen.size());
    }
};

const std::string kRow = "Canvas/SelectionMenu/Princesses/Content/";
const std::string kControls = "MainCanvas/SafeArea/";

TEST_F(Walkthrough, LogoTitleSelectionDressPaintPhotoAndBackToTheTitle) {
    ASSERT_NO_FATAL_FAILURE(StartX());
    ASSERT_NO_FATAL_FAILURE(StartGame());

    // The maker's logo, drawn in the window.
    ASSERT_NO_FATAL_FAILURE(WaitFor("the logo with its name", [&] { return InScene("Logo") && Shown("Canvas/Logo/Name"); }));
    ASSERT_NO_FATAL_FAILURE(WaitSettled("Canvas/Logo/Name"));
    auto logo = Screenshot("01-logo");
    ASSERT_TRUE(logo);
    EXPECT_GT(Colours(*logo, RectOf("Canvas/Logo/Mark")->cy()), 4) << "the window shows the logo, not a blank";

    // The title, once the launch cover has lifted; it gives way to the
    // princesses by itself.
    ASSERT_NO_FATAL_FAILURE(WaitFor("the title uncovered", [&] {
        return Shown("Canvas/Title/SafeArea/Play") && !Shown("LaunchCover/Cover") && Clear();
    }));
    auto title = Screenshot("02-title");
    ASSERT_TRUE(title);
    EXPECT_GT(Colours(*title, RectOf("Canvas/Title/SafeArea/Play")->cy()), 4);

    // The selection menu, its row at rest; the card in the middle (the one
    // with the outline) takes the click.
    // The card in the middle, once the row has come to rest.
    std::string card;
    std::optional<Rect> last;
    ASSERT_NO_FATAL_FAILURE(WaitFor("the princesses' row at rest with a card in the middle", [&] {
        if (Shown("Canvas/Title") || !Shown("Canvas/SelectionMenu") || !Clear()) return false;
        std::string centre;
        for (int i = 0; i < 8; ++i)
            if (Shown(kRow + "Princess " + std::to_string(i) + "/Outline")) centre = kRow + "Princess " + std::to_string(i);
        const std::optional<Rect> now = centre.empty() ? std::nullopt : RectOf(centre + "/Button");
        const bool still = now && centre == card && last && *now == *last;
        card = centre;
        last = now;
        return still;
    }));
    const std::vector<std::string> cardDress = ShownNames(card + "/Doll/Dress");
    ASSERT_EQ(cardDress.size(), 1u);
    Screenshot("03-selection");
    ASSERT_NO_FATAL_FAILURE(Tap(card + "/Button"));

    // The dressing room, with the princess of that card.
    ASSERT_NO_FATAL_FAILURE(WaitFor("the dressing room", [&] {
        return InScene("PrincessGame") && Shown(kControls + "mainButtons") && Clear();
    }));
    EXPECT_EQ(ShownNames("Princess/Body/dressZone"), cardDress) << "she wears the dress of her card";

    // A dress from the dresses' tray.
    ASSERT_NO_FATAL_FAILURE(Tap(kControls + "mainButtons/Open 1"));
    ASSERT_NO_FATAL_FAILURE(Tap(kControls + "dressButtons/View/Content/Item 2"));
    ASSERT_NO_FATAL_FAILURE(
        WaitFor("the third dress on", [&] { return ShownChildren("Princess/Body/dressZone") == std::vector<int>{2}; }));
    ASSERT_NO_FATAL_FAILURE(WaitSettled(kControls + "backButtonSeleccion"));
    Screenshot("04-dress");
    ASSERT_NO_FATAL_FAILURE(Tap(kControls + "backButtonSeleccion"));

    // Her face, the lipstick, and a stroke along her lower lip.
    ASSERT_NO_FATAL_FAILURE(Tap(kControls + "mainButtons/Open 0"));
    ASSERT_NO_FATAL_FAILURE(Tap(kControls + "editFaceButtons/Open 1"));
    ASSERT_NO_FATAL_FAILURE(Tap(kControls + "lipsButtons/View/Content/Item 0"));
    const std::string lips = "Princess/Body/Face/lipsZone/lipsZone 0";
    ASSERT_NO_FATAL_FAILURE(WaitFor("the lips in view", [&] { return RectOf(lips).has_value(); }));
    const Rect lip = *RectOf(lips);
    const double lipY = lip.y + lip.h * 0.62;
    std::vector<std::pair<double, double>> along;
    for (double f = 0.25; f <= 0.751; f += 0.05) along.emplace_back(lip.x + lip.w * f, lipY);
    ASSERT_NO_FATAL_FAILURE(Paint("brushLips", {lip.x - lip.w * 0.3, lipY + lip.h, 0, 0}, along));
    ASSERT_NO_FATAL_FAILURE(WaitFor("the lipstick on her lips", [&] {
        return ShownChildren("Princess/Body/Face/lipsZone") == std::vector<int>{0} &&
               !Shown("Princess/Brushes/brushLips/brushLips glow");
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the brush's sparkles fade
    auto painted = Screenshot("05-lipstick");
    ASSERT_TRUE(painted);
    const rl::Color lipstick = rl::Color::Rgb(rl::princess::Colours().lipsticks[0]);
    int onLip = 0;
    for (double f : {0.35, 0.45, 0.5, 0.55, 0.65}) onLip += Near(At(*painted, lip.x + lip.w * f, lipY), lipstick);
    EXPECT_GE(onLip, 4) << "the window shows the lipstick on her lower lip";
    ASSERT_NO_FATAL_FAILURE(Tap(kControls + "backButtonFace"));
    ASSERT_NO_FATAL_FAILURE(Tap(kControls + "backButtonMain"));

    // Her hand, a polish, and a stroke over her middle nail.
    ASSERT_NO_FATAL_FAILURE(Tap(kControls + "mainButtons/Open 6"));
    const int polish = 1;
    ASSERT_NO_FATAL_FAILURE(Tap(kControls + "editHandButtons/View/Content/Item " + std::to_string(polish)));
    const std::string nail = "Princess/Hand/Nail 2";
    ASSERT_NO_FATAL_FAILURE(WaitSettled(nail));
    const Rect n = *RectOf(nail);
    // Back and forth across the nail, from its tip down.
    std::vector<std::pair<double, double>> across;
    for (int row = 0; row < 6; ++row) {
        const double y = n.y + n.h * (0.2 + 0.12 * row), side = row % 2 ? 0.25 : 0.75;
        across.emplace_back(n.x + n.w * (1 - side), y);
        across.emplace_back(n.x + n.w * side, y);
    }
    ASSERT_NO_FATAL_FAILURE(Paint("brushNails", {n.x - n.w * 2, n.y + n.h * 3, 0, 0}, across));
    ASSERT_NO_FATAL_FAILURE(WaitFor("the polish on her nail", [&] {
        return Shown(nail + "/Polish " + std::to_string(polish)) && !Shown("Princess/Brushes/brushNails/brushNails glow");
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    auto nails = Screenshot("06-nail");
    ASSERT_TRUE(nails);
    EXPECT_TRUE(Near(At(*nails, n.cx(), n.cy()), rl::Color::Rgb(rl::princess::Colours().polishes[polish]), 0.15f))
        << "the window shows the polish on her nail";
    ASSERT_NO_FATAL_FAILURE(Tap(kControls + "backButtonSeleccion"));
    ASSERT_NO_FATAL_FAILURE(WaitFor("the main row after the hand", [&] { return Shown(kControls + "mainButtons"); }));

    // The photo mode and a picture into the gallery.
    ASSERT_NO_FATAL_FAILURE(Tap(kControls + "Camera"));
    ASSERT_NO_FATAL_FAILURE(WaitFor("the photo mode", [&] { return Shown("PhotoCanvas") && Clear(); }));
    ASSERT_NO_FATAL_FAILURE(Tap("PhotoCanvas/SafeArea/Shutter"));
    const fs::path album = dir / "gallery" / "Album";
    ASSERT_NO_FATAL_FAILURE(WaitFor("a picture in the gallery, the flash gone", [&] {
        std::error_code ec;
        return fs::is_directory(album, ec) && !fs::is_empty(album, ec) && !Shown("PhotoCanvas/Flash");
    }));
    ASSERT_NO_FATAL_FAILURE(WaitSettled("PhotoCanvas/SafeArea/Polaroid/Picture"));
    Screenshot("07-photo");

    // Back with the back key: out of the photo mode.
    Xdo("key --window " + window + " Escape");
    ASSERT_NO_FATAL_FAILURE(WaitFor("the main row after the photo mode", [&] {
        return !Shown("PhotoCanvas") && Shown(kControls + "mainButtons") && Clear();
    }));
    // Back to the princesses; on this second visit the rating popup asks
    // the grown-up, who says not now.
    ASSERT_NO_FATAL_FAILURE(Tap(kControls + "backButtonSeleccion"));
    ASSERT_NO_FATAL_FAILURE(WaitFor("the princesses again", [&] {
        return InScene("MainMenu") && !InScene("PrincessGame") && Shown("Canvas/SelectionMenu") && Clear();
    }));
    ASSERT_NO_FATAL_FAILURE(WaitSettled("RatePopup/Popup/Card/No"));
    Screenshot("08-rate-popup");
    ASSERT_NO_FATAL_FAILURE(Tap("RatePopup/Popup/Card/No"));
    ASSERT_NO_FATAL_FAILURE(WaitFor("the popup closed", [&] { return !Shown("RatePopup/Popup"); }));
    ASSERT_NO_FATAL_FAILURE(Tap("Canvas/SelectionMenu/SafeArea/Back"));
    ASSERT_NO_FATAL_FAILURE(
        WaitFor("the title again", [&] { return Shown("Canvas/Title/SafeArea/Play") && !Shown("Canvas/SelectionMenu") && Clear(); }));
    auto again = Screenshot("09-title-again");
    ASSERT_TRUE(again);
    EXPECT_GT(Colours(*again, RectOf("Canvas/Title/SafeArea/Play")->cy()), 4);

    // Closing the game ends it cleanly.
    const double total = Elapsed();
    game.Stop();
    EXPECT_EQ(game.ExitCode(), 0) << "the game ends with status 0 when asked to close";
    std::printf("walkthrough: %.1f s in the window;", total);
    for (auto& [name, at] : timings) std::printf(" %s %.1f s", name.c_str(), at);
    std::printf("\nscreenshots in %s\n", shots.c_str());
}

}  // namespace
