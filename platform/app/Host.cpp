#include "platform/app/Host.h"

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/app/AssetsFolder.h"
#include "platform/app/CommandLine.h"
#include "platform/app/FramePacer.h"
#include "platform/app/RunLimits.h"
#include "platform/engine/Clock.h"
#include "platform/app/Monkey.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/SceneDump.h"
#include "platform/android/JavaBridge.h"
#include "platform/audio/Audio.h"
#include "platform/device/Device.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/render/Display.h"
#include "platform/render/ParticleSystem.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/admob/MobileAds.h"
#include "platform/sdk/consent/Consent.h"
#include "platform/sdk/firebase/Firebase.h"
#include "platform/sdk/gallery/Gallery.h"
#include "platform/sdk/levelplay/LevelPlay.h"
#include "platform/render/Renderer.h"

namespace rl::app {

namespace {

// Taken while the program's globals are set up, before main: the start of
// the program's own work, after the system has loaded it.
const std::chrono::steady_clock::time_point g_started = std::chrono::steady_clock::now();

double MillisSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_started).count();
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

int Run(int argc, const char* const* argv, const GameDefinition& game) {
#ifdef __GLIBC__
    // The game makes and drops big buffers all along (a bake's read-back, a
    // photo, a scene's pictures). The allocator would otherwise raise its
    // threshold for mapping them after the first few and carve them from the
    // heap instead, where the freed ones linger: keep every big buffer
    // mapped on its own, so it goes back to the system when it is dropped.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    Options opt;
    ParseResult parsed = ParseCommandLine(argc, argv, opt);
    if (parsed.outcome == ParseResult::Outcome::Exit) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    // A bad script stops the run before anything happens.
    std::optional<InputScript> script;
    if (!opt.inputScript.empty()) {
        std::string error;
        script = InputScript::Parse(opt.inputScript, error);
        if (!script) {
            std::fprintf(stderr, "rosalume: --input: %s\n", error.c_str());
            return 2;
        }
    }
    // Fixed before the engine exists, the wall clock moves from the engine's
    // first step. Without an offset the reading depends on this machine's
    // zone, so only here can it turn out to lie outside the years shown.
    if (opt.clock) {
        std::string error;
        if (!Clock::Set(*opt.clock, error)) {
            std::fprintf(stderr, "rosalume: --clock: %s\n", error.c_str());
            return 2;
        }
    }
    std::unique_ptr<Monkey> monkey;
    if (opt.monkeySeed && !(monkey = Monkey::Create(opt))) return 2;
    if (!opt.headless && !HasDisplay()) opt.headless = true;
    if (opt.quiet) Log::SetConsoleLevel(LogLevel::Warning);
    if (!opt.logFile.empty() && !Log::OpenFile(opt.logFile)) return 2;
    {
        AssetsLookup lookup;
        lookup.option = opt.assetsDir;
        if (const char* env = std::getenv("ROSALUME_ASSETS"); env && *env) lookup.environment = env;
        lookup.executable = ExecutablePath();
        lookup.sourceTree = std::string(ROSALUME_SOURCE_DIR) + "/assets";
        const std::string assets = ChooseAssetsFolder(lookup);
        std::error_code ec;
        if (!std::filesystem::is_directory(assets, ec)) {
            std::fprintf(stderr, "rosalume: no assets folder at %s: give its place with --assets DIR\n", assets.c_str());
            return 2;
        }
        Resources::SetRoot(assets);
    }

    std::error_code ec;
    std::filesystem::create_directories(opt.dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "rosalume: cannot create the data folder %s: %s\n", opt.dataDir.c_str(), ec.message().c_str());
        return 2;
    }

    if (!opt.servicesFile.empty()) {
        std::string error;
        if (!Services::Load(opt.servicesFile, error)) {
            std::fprintf(stderr, "rosalume: --services: %s\n", error.c_str());
            return 2;
        }
    }

    Engine engine;
    engine.settings().Open(opt.dataDir + "/settings.json");

    SceneManager::Register(kEmptyScene, [](Scene&) {});
    if (game.applyOptions) game.applyOptions(opt);
    if (game.registerScenes) game.registerScenes();
    std::string first = opt.scene.empty() ? game.firstScene : opt.scene;
    if (first.empty()) first = kEmptyScene;
    if (!SceneManager::Has(first)) {
        std::fprintf(stderr, "rosalume: --scene: no scene named '%s'\n", first.c_str());
        return 2;
    }

    // The first scene readies itself on a worker (its sounds, its art at the
    // size the view will have) while the screen is made.
    Renderer::ExpectViewSize(opt.width > 0 ? opt.width : 1280, opt.height > 0 ? opt.height : 720);
    SceneManager::PrepareAhead(first);

    // The screen: a window when asked and possible, otherwise offscreen.
    std::string displayError;
    std::unique_ptr<Display> display;
    if (!opt.headless) {
        display = CreateWindowDisplay(opt.width, opt.height, displayError);
        if (!display) {
            Log::Warning("No window ({}); running headless", displayError);
            opt.headless = true;
        }
    }
    if (!display) display = CreateHeadlessDisplay(opt.width, opt.height, displayError);
    if (!display) {
        std::fprintf(stderr, "rosalume: no screen to draw on: %s\n", displayError.c_str());
        return 1;
    }
    Renderer::Install(engine, *display);
    const double displayReady = MillisSinceStart();
    // Headless real time is the sum of the steps, so that a run replays
    // exactly; the run's limits and tasks count it (see RunLimits.h).
    engine.SetRealtimeFromSteps(opt.headless);
    ParticleSystem::SetReplaySeeds(opt.headless);

    DeviceConfig device;
    device.screenWidth = display->width();
    device.screenHeight = display->height();
    device.displayDpi = display->dpi();
    device.displayRefreshRate = display->refreshRate();
    device.headless = opt.headless;
    device.dataDir = opt.dataDir;
    device.language = opt.language;
    device.country = opt.country;
    device.memoryMB = opt.memoryMb;
    device.model = opt.model;
    if (opt.dpi) device.dpi = static_cast<float>(*opt.dpi);
    device.safeArea = opt.safeArea;
    if (std::string error; !Device::Configure(device, error)) {
        std::fprintf(stderr, "rosalume: %s\n", error.c_str());
        return 2;
    }
    Device::Attach(engine);  // memory-pressure warnings
    sdk::Gallery::Start(opt.galleryDir);
    sdk::firebase::FirebaseStandIn::Start();
    sdk::consent::ConsentStandIn::Start();
    sdk::admob::AdmobStandIn::Start();
    sdk::levelplay::LevelPlayStandIn::Start();
    Audio::Install(engine, opt.headless);
    Physics2D::Install(engine);
    Input::Install(engine);

    bool quit = false;
    int failures = 0;

    // The input script's way back into the host.
    struct PlayerHost : ScriptHost {
        Display* display;
        bool* quit;
        int* failures;
        bool Screenshot(const std::string& path, std::string& error) override { return display->Screenshot(path, error); }
        void Quit() override { *quit = true; }
        void LowMemory() override { Device::RaiseLowMemory(); }
        void Fail(const std::string& message) override {
            std::fprintf(stderr, "rosalume: --input: %s\n", message.c_str());
            ++*failures;
            *quit = true;
        }
    } playerHost;
    playerHost.display = display.get();
    playerHost.quit = &quit;
    playerHost.failures = &failures;
    std::unique_ptr<ScriptPlayer> player;
    if (script) {
        player = std::make_unique<ScriptPlayer>(std::move(*script));
        player->Install(engine, playerHost);
    }
    if (monkey) monkey->Start(engine);
    std::vector<TimedTask> tasks;
    for (auto& s : opt.screenshotsAt)
        tasks.push_back({s.seconds, [&failures, &display, file = s.file] {
            std::string err;
            if (display->Screenshot(file, err)) Log::Info("Screenshot written to {}", file);
            else {
                Log::Error("Screenshot {} not written: {}", file, err);
                ++failures;
            }
        }});
    for (auto& d : opt.dumpsAt)
        tasks.push_back({d.seconds, [&failures, file = d.file] {
            std::string err;
            if (WriteSceneDump(file, err)) Log::Info("Scene dump written to {}", file);
            else {
                Log::Error("Dump {} not written: {}", file, err);
                ++failures;
            }
        }});

    Log::Info("{} {} starting ({}, scene '{}', assets from {})", ROSALUME_PRODUCT_NAME, ROSALUME_VERSION,
              opt.headless ? "headless" : "windowed", first, Resources::Root());
    if (Clock::IsFixed()) {
        LocalDate d = Clock::LocalNow();
        int off = std::abs(d.utcOffsetMinutes);
        Log::Info("Wall clock fixed at {:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{:02}:{:02}", d.year, d.month, d.day, d.hour,
                  d.minute, d.second, d.utcOffsetMinutes < 0 ? '-' : '+', off / 60, off % 60);
    }
    SceneManager::LoadScene(first);
    const double sceneReady = MillisSinceStart();

    const float step = 1.f / static_cast<float>(opt.fps);
    // A monkey run ends when the monkey has played every scene.
    const RunLimits limits = monkey ? RunLimits{}
                                    : RunLimits::For(opt, player ? std::optional<double>(player->script().EndTime())
                                                                 : std::nullopt);
    uint64_t framesRun = 0;
    engine.settings().DeferSaves(true);
    auto lastFrame = std::chrono::steady_clock::now();
    SteadyTime deadline = lastFrame;
    std::vector<DisplayEvent> events;
    while (!quit && !(monkey && monkey->finished()) && !limits.Reached(framesRun, engine.realtime())) {
        float dt = step;
        if (!opt.headless) {
            auto now = std::chrono::steady_clock::now();
            // A stall (a dragged window, a debugger) must not become one huge step.
            dt = std::min(0.1f, std::chrono::duration<float>(now - lastFrame).count());
            lastFrame = now;
            if (dt <= 0) dt = 1e-4f;
        }
        events.clear();
        display->PollEvents(events);
        for (auto& ev : events) {
            using K = DisplayEvent::Kind;
            if (ev.kind == K::Quit) quit = true;
            if (ev.kind == K::Resized) Device::SetScreen(static_cast<int>(ev.x), static_cast<int>(ev.y));
            // The hang watcher must not count time spent in the background.
            if (ev.kind == K::Pause || ev.kind == K::Resume) Device::NotePaused(ev.kind == K::Pause);
            if (ev.kind == K::FocusLost || ev.kind == K::FocusGained) Device::NoteFocused(ev.kind == K::FocusGained);
        }
        Input::Feed(events);
        engine.Step(dt);
        ++framesRun;
        display->Present();
        if (framesRun == 1) {
            // What start-up costs, as a developer reads it; the first-frame
            // benchmark waits for this line.
            display->Finish();
            Log::Info("First frame shown {:.1f} ms after start (screen ready at {:.1f} ms, first scene at {:.1f} ms)",
                      MillisSinceStart(), displayReady, sceneReady);
        }
        engine.settings().FlushDeferred();
        RunDueTasks(tasks, engine.realtime());
        if (!opt.headless) {
            auto period = FramePeriod(Device::TargetFrameRate(), Device::IsPaused());
            deadline = NextFrameDeadline(deadline, std::chrono::steady_clock::now(), period);
            std::this_thread::sleep_until(deadline);
        }
    }
    for (auto& t : tasks)
        if (!t.done) {
            Log::Warning("The run ended at {:.2f} s, before the task due at {:.2f} s", engine.realtime(), t.at);
            ++failures;
        }
    engine.settings().DeferSaves(false);
    engine.settings().Save();
    if (monkey && !monkey->Finish()) ++failures;
    player.reset();
    Input::Uninstall();
    android::Shutdown();
    sdk::Gallery::Stop();  // photos still being written land before the run ends
    Device::Detach();
    Audio::Shutdown();
    Renderer::Uninstall();
    Log::Info("{} stopped after {} frames, {:.2f} game seconds, {:.2f} s run time", ROSALUME_PRODUCT_NAME, framesRun,
              engine.time(), engine.realtime());
    Log::Shutdown();
    Clock::Reset();
    return failures ? 1 : 0;
}

}  // namespace rl::app
