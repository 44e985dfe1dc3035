#include "platform/app/Monkey.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

#include <fmt/format.h>

#include "platform/app/Host.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"

// Under a sanitizer the heap is its allocator's, which counts for itself.
#if defined(__SANITIZE_ADDRESS__)
#define RL_MONKEY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RL_MONKEY_ASAN 1
#endif
#endif
#if defined(RL_MONKEY_ASAN) || defined(__SANITIZE_THREAD__)
#define RL_MONKEY_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RL_MONKEY_SANITIZER_HEAP 1
#endif
#endif
#ifdef RL_MONKEY_SANITIZER_HEAP
// The sanitizer runtime's own count (GCC installs no header declaring it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace rl::app {
namespace {

// Parts of error lines that a monkey's play may rightly cause, each with
// why. Keep it short: an entry here is a fault the monkey no longer reports.
// None so far.
const std::vector<std::string_view> kExpectedErrors = {};

bool Expected(std::string_view line) {
    for (auto e : kExpectedErrors)
        if (line.find(e) != std::string_view::npos) return true;
    return false;
}

// Each scene is visited this long before anything is measured.
constexpr float kVisitSeconds = 1;
// A measuring point leaves the freshly loaded scene alone this long: the
// title's timed steps, fades and short sounds play out, and what a scene
// throws away after a while (brush dabs, finished sources) is gone.
constexpr float kSettleSeconds = 4;
// A measuring point whose scene the game replaced on its own (a load it had
// asked for before the point) is taken again, this many times at most.
constexpr int kPointAttempts = 3;

// Memory is read two ways at each point. What the heap has handed out and
// not been given back ("in use") is the sharp one: at the same scene state
// it comes back to within a few kilobytes, so its margin only has room for
// what caches keep of the play (labels and art rasterised at new sizes).
// Resident memory is what the system sees, but the allocator keeps freed
// pages at its whim, so it gets a wider margin; under AddressSanitizer it
// also holds freed memory back in its quarantine (256 MB unless set
// otherwise) before reusing any, which the margin makes room for.
// Leaks grow with the frames and outgrow both margins; caches do not.
long HeapMarginKb(long warmKb) { return std::max(4L * 1024, warmKb / 32); }
long ResidentMarginKb(long warmKb) {
    long margin = std::max(32L * 1024, warmKb / 8);
#ifdef RL_MONKEY_ASAN
    margin += 256L * 1024;
#endif
    return margin;
}

long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long HeapInUseKb() {
#ifdef RL_MONKEY_SANITIZER_HEAP
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
#endif
}

double Mb(long kb) { return static_cast<double>(kb) / 1024.0; }

// What tells one load of a scene from another: the id of its first root
// (ids are never reused). A scene loaded again has a new one.
uint64_t LoadStamp(const Engine& engine) {
    Scene* s = engine.ActiveScene();
    return s && !s->roots().empty() ? s->roots().front()->Id() : 0;
}

}  // namespace

std::unique_ptr<Monkey> Monkey::Create(Options& o) {
    std::unique_ptr<Monkey> m(new Monkey());
    m->seed_ = *o.monkeySeed;
    m->framesPerScene_ = o.monkeyFrames;
    m->fps_ = o.fps;
    m->onlyScene_ = o.scene;
    // Only the fixed step replays a seed exactly.
    o.headless = true;
    // Mesa's software rasteriser draws on threads that take their work from
    // a pool which grows whenever they fall behind: tens of megabytes that
    // come and go with the machine's load, not with the game. Drawing on the
    // main thread keeps the heap a matter of the input alone. (A setting
    // given by the caller stands; other drivers ignore it.)
    setenv("LP_NUM_THREADS", "0", 0);
    if (o.dataDir.empty() || o.galleryDir.empty()) {
        std::error_code ec;
        auto tmp = std::filesystem::temp_directory_path(ec);
        std::string pattern = (ec ? std::string("/tmp") : tmp.string()) + "/rosalume-monkey-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "rosalume: --monkey: cannot make a scratch folder %s: %s\n", pattern.c_str(),
                         std::strerror(errno));
            return nullptr;
        }
        m->scratch_ = pattern;
        if (o.dataDir.empty()) o.dataDir = m->scratch_ + "/data";
        if (o.galleryDir.empty()) o.galleryDir = m->scratch_ + "/gallery";
    }
    return m;
}

Monkey::~Monkey() {
    if (input_) Input::RemoveSource(input_);
    if (!scratch_.empty() && !keepScratch_) {
        std::error_code ec;
        std::filesystem::remove_all(scratch_, ec);
    }
}

void Monkey::Start(Engine& engine) {
    engine_ = &engine;
    started_ = std::chrono::steady_clock::now();
    // The kernel's memory pressure would warn at moments no seed decides;
    // the hand gives its own warnings.
    Device::SetPressureFile("");

    std::vector<std::string> scenes;
    for (auto& name : engine.SceneNames())
        if (name != kEmptyScene) scenes.push_back(name);
    if (!onlyScene_.empty()) runs_.push_back(SceneRun{onlyScene_, {}, {}, false});
    else
        for (auto& name : scenes) runs_.push_back(SceneRun{name, {}, {}, false});
    hand_ = std::make_unique<MonkeyHand>(1.f / static_cast<float>(fps_), scenes);

    const int visit = std::max(1, static_cast<int>(kVisitSeconds * static_cast<float>(fps_)));
    const int settle = std::max(1, static_cast<int>(kSettleSeconds * static_cast<float>(fps_)));
    const int warm = std::max(1, framesPerScene_ / 3);
    const int play = std::max(1, framesPerScene_ - warm);
    for (auto& name : scenes) plan_.push_back({Step::Visit, name, 0, visit});
    for (size_t r = 0; r < runs_.size(); ++r) {
        const std::string& name = runs_[r].name;
        plan_.push_back({Step::Start, name, r, warm});
        plan_.push_back({Step::WarmUpPoint, name, r, settle});
        plan_.push_back({Step::Play, name, r, play});
        plan_.push_back({Step::EndPoint, name, r, settle});
    }

    Vec2 view = Renderer::ViewSize();
    std::string names;
    for (auto& run : runs_) names += (names.empty() ? "" : ", ") + run.name;
    std::printf("monkey: seed %llu, %d frames per scene at %d fps, %gx%g view; scenes: %s\n",
                static_cast<unsigned long long>(seed_), framesPerScene_, fps_, view.x, view.y,
                names.empty() ? "(none)" : names.c_str());
    std::fflush(stdout);
    if (runs_.empty()) Fail("scenes", "the game registers no scene to play");
    input_ = Input::AddSource([this] { Tick(); });
}

// ---------------------------------------------------------------- the run

// Runs first thing in each frame's input stage: after the previous frame's
// destruction and scene loads, before this frame's input is applied.
void Monkey::Tick() {
    ++frames_;
    while (phase_ < plan_.size() && at_ == plan_[phase_].frames) {
        if (!End(plan_[phase_])) {
            at_ = 0;  // the same phase again
            break;
        }
        ++phase_;
        at_ = 0;
    }
    if (finished()) return;
    const Phase& p = plan_[phase_];
    if (at_ == 0 && !Begin(p)) return;
    if (at_ == 1) stamp_ = LoadStamp(*engine_);
    // A run's first frame only asks for its scene, which comes at the
    // frame's end: the hand starts on the new scene, not the old one.
    if ((p.step == Step::Start && at_ > 0) || p.step == Step::Play) hand_->Play();
    ++at_;
}

// False while the phase cannot start yet (it is asked again next frame).
bool Monkey::Begin(const Phase& p) {
    switch (p.step) {
        case Step::Visit: SceneManager::LoadScene(p.scene); return true;
        case Step::Start:
            hand_->Reseed(StreamSeed(seed_, p.scene));
            SceneManager::LoadScene(p.scene);
            return true;
        case Step::Play: return true;
        case Step::WarmUpPoint:
        case Step::EndPoint:
            if (!resting_) {
                ++attempts_;
                hand_->Rest();
                resting_ = true;
            }
            // Input applies one press or lift per frame, so a quick double
            // tap may still be queued: it must land before the load, not
            // on the scene being measured.
            if (Input::pending() > 0) return false;
            resting_ = false;
            SceneManager::LoadScene(p.scene);
            return true;
    }
    return true;
}

// False when a measuring point must be taken again.
bool Monkey::End(const Phase& p) {
    switch (p.step) {
        case Step::Visit:
            if (phase_ + 1 < plan_.size() && plan_[phase_ + 1].step != Step::Visit) CheckLog("while visiting the scenes");
            return true;
        case Step::Start:
        case Step::Play: return true;
        case Step::WarmUpPoint:
        case Step::EndPoint: break;
    }
    Scene* active = engine_->ActiveScene();
    bool same = active && active->name() == p.scene && LoadStamp(*engine_) == stamp_;
    if (!same) {
        std::printf("monkey: %s: the game loaded '%s' by itself; measuring again\n", p.scene.c_str(),
                    active ? active->name().c_str() : "no scene");
        SceneRun& run = runs_[p.run];
        // A scene already found to hand over by itself is not tried again.
        if (attempts_ < kPointAttempts && !run.passesThrough) return false;
        attempts_ = 0;
        if (!active || active->name() == p.scene) {
            Fail("scene", fmt::format("could not measure '{}': after {} tries the game was in '{}'", p.scene,
                                      kPointAttempts, active ? active->name() : std::string("no scene")));
        } else if (!run.passesThrough) {
            // A scene that always hands over to another by itself within the
            // settling time (a logo) has no resting state to measure: it is
            // played and its log checked, its memory is not compared.
            run.passesThrough = true;
            std::printf("monkey: %s hands over to '%s' by itself; its memory is not compared\n", p.scene.c_str(),
                        active->name().c_str());
        }
        CheckLog(fmt::format("in the run of '{}'", run.name));
        return true;
    }
    attempts_ = 0;
    SceneRun& run = runs_[p.run];
    bool warm = p.step == Step::WarmUpPoint;
    (warm ? run.warm : run.end) = Read();
    const Reading& r = warm ? run.warm : run.end;
    std::printf("monkey: %s %s at frame %llu: %zu objects, %.1f MB resident, %.1f MB in use\n", run.name.c_str(),
                warm ? "warm-up" : "end", static_cast<unsigned long long>(r.frame), r.objects, Mb(r.residentKb),
                Mb(r.heapKb));
    std::fflush(stdout);
    CheckLog(fmt::format("in the {} of '{}'", warm ? "warm-up" : "run", run.name));
    if (!warm && same) {
        run.measured = true;
        CompareReadings(run);
    }
    return true;
}

Monkey::Reading Monkey::Read() const {
    return {static_cast<uint64_t>(frames_), Object::LiveCount(), ResidentKb(), HeapInUseKb()};
}

// ---------------------------------------------------------------- checks

void Monkey::CompareReadings(const SceneRun& run) {
    if (run.end.objects > run.warm.objects)
        Fail("objects", fmt::format("'{}' holds {} live objects after its run, {} at its warm-up point (+{})", run.name,
                                    run.end.objects, run.warm.objects, run.end.objects - run.warm.objects));
    auto memory = [&](const char* what, long warm, long end, long margin) {
        if (end > warm + margin)
            Fail("memory", fmt::format("'{}' ends its run with {:.1f} MB {}, {:.1f} MB at its warm-up point "
                                       "(more than {:.1f} MB of growth)",
                                       run.name, Mb(end), what, Mb(warm), Mb(margin)));
    };
    memory("in use", run.warm.heapKb, run.end.heapKb, HeapMarginKb(run.warm.heapKb));
    memory("resident", run.warm.residentKb, run.end.residentKb, ResidentMarginKb(run.warm.residentKb));
}

void Monkey::CheckLog(const std::string& where) {
    std::map<std::string, int> unexpected;
    for (auto& line : log_.Take()) {
        if (line.level != LogLevel::Error) continue;
        if (Expected(line.text)) ++expectedErrors_;
        else ++unexpected[line.text];
    }
    for (auto& [text, count] : unexpected) {
        unexpectedErrors_ += count;
        Fail("log", fmt::format("{}: error logged{}: {}", where, count > 1 ? fmt::format(" {} times", count) : "", text));
    }
}

void Monkey::Fail(const std::string& check, const std::string& what) {
    failures_.push_back(check);
    std::fprintf(stderr, "monkey: FAILED %s check: %s\n", check.c_str(), what.c_str());
    std::fflush(stderr);
}

// ---------------------------------------------------------------- the end

bool Monkey::Finish() {
    if (!finished())
        Fail("run", fmt::format("the run stopped after {} frames, before every scene had its run", frames_));
    CheckLog("at the end of the run");
    PrintSummary();
    bool passed = failures_.empty();
    keepScratch_ = !passed;
    if (passed) std::printf("monkey: passed\n");
    else {
        std::string checks;
        for (auto& f : failures_)
            if (checks.find(f) == std::string::npos) checks += (checks.empty() ? "" : ", ") + f;
        std::printf("monkey: FAILED (%zu failed checks: %s)%s%s\n", failures_.size(), checks.c_str(),
                    scratch_.empty() ? "" : "; the run's files are kept in ", scratch_.c_str());
    }
    std::fflush(stdout);
    return passed;
}

void Monkey::PrintSummary() const {
    const MonkeyTally& t = hand_ ? hand_->tally() : MonkeyTally{};
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    std::printf("monkey: seed %llu, %d frames per scene, %ld frames in all, %.1f s of wall time\n",
                static_cast<unsigned long long>(seed_), framesPerScene_, frames_, wall);
    std::string acts;
    for (int i = 0; i < kMonkeyActs; ++i)
        acts += fmt::format("{}{} {}", i ? ", " : "", ToString(static_cast<MonkeyAct>(i)), t.acts[static_cast<size_t>(i)]);
    std::printf("monkey: acts: %s\n", acts.c_str());
    std::printf("monkey: %ld input events fed, fingerprint %016llx\n", t.events,
                static_cast<unsigned long long>(t.fingerprint));
    std::printf("monkey: %-14s %-20s %-22s %s\n", "scene", "objects", "resident MB", "in use MB");
    std::printf("monkey: %-14s %-20s %-22s %s\n", "", "warm-up -> end", "warm-up -> end", "warm-up -> end");
    for (auto& run : runs_) {
        if (!run.measured) {
            std::printf("monkey: %-14s (%s)\n", run.name.c_str(),
                        run.passesThrough ? "passes through to another scene" : "not measured");
            continue;
        }
        std::printf("monkey: %-14s %-20s %-22s %s\n", run.name.c_str(),
                    fmt::format("{} -> {}", run.warm.objects, run.end.objects).c_str(),
                    fmt::format("{:.1f} -> {:.1f}", Mb(run.warm.residentKb), Mb(run.end.residentKb)).c_str(),
                    fmt::format("{:.1f} -> {:.1f}", Mb(run.warm.heapKb), Mb(run.end.heapKb)).c_str());
    }
    std::printf("monkey: error lines: %ld unexpected, %ld expected\n", unexpectedErrors_, expectedErrors_);
}

}  // namespace rl::app
