#include "platform/android/HangWatcher.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"

namespace rl::android {

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

struct WatcherState {
    std::mutex mutex;  // options, reports, the thread's start and stop
    std::condition_variable wake;
    HangWatcher::Options options;
    std::vector<HangWatcher::Report> reports;
    std::thread thread;
    bool stop = false;

    std::atomic<int64_t> lastTickNs{0};
    std::atomic<uint64_t> frames{0};

    Engine* engine = nullptr;  // where the tick hook lives; cleared when that engine goes
    int hook = 0;
    uint64_t generation = 0;  // which Start the hook belongs to
};

WatcherState& State() {
    static WatcherState* s = new WatcherState();  // the thread may outlive static destruction order
    return *s;
}

void Debug(const std::string& target, const std::string& text) { MessageBridge::Send(target, "DebugFromJava", text); }

void Watch(double threshold, std::string target) {
    auto& s = State();
    const auto poll = std::chrono::milliseconds(std::clamp<int64_t>(static_cast<int64_t>(threshold * 1000 / 20), 5, 100));
    const auto thresholdNs = static_cast<int64_t>(threshold * 1e9);
    uint64_t reportedAt = UINT64_MAX;  // frame count of the stall already reported
    std::unique_lock lock(s.mutex);
    while (!s.stop) {
        s.wake.wait_for(lock, poll);
        if (s.stop) break;
        int64_t now = NowNs();
        if (Device::IsPaused()) {
            // A paused app runs no frames on purpose.
            s.lastTickNs = now;
            continue;
        }
        uint64_t frames = s.frames.load();
        int64_t stalled = now - s.lastTickNs.load();
        if (stalled < thresholdNs || reportedAt == frames) continue;
        reportedAt = frames;
        HangWatcher::Report r{stalled / 1e9, frames};
        s.reports.push_back(r);
        std::string text = fmt::format("Main thread has not finished a frame for {:.2f} s (threshold {:.2f} s); {} frames finished before the stall",
                                       r.stallSeconds, threshold, frames);
        Log::Warning("HangWatcher: {}", text);
        // Sent under the lock: an engine being destroyed stops this thread
        // (see Start) before its queue goes, so the message lands in a live
        // queue or is not sent at all.
        MessageBridge::Send(target, "ANRDetected", text);
    }
}

// Ends the thread; false when none was running.
bool StopThread(WatcherState& s) {
    std::thread t;
    {
        std::lock_guard lock(s.mutex);
        s.stop = true;
        t = std::move(s.thread);
    }
    s.wake.notify_all();
    if (!t.joinable()) return false;
    t.join();
    return true;
}

void RemoveHook(WatcherState& s) {
    Engine* engine = s.engine;
    int hook = s.hook;
    s.engine = nullptr;
    s.hook = 0;
    if (engine) engine->RemoveStageHook(hook);
}

}  // namespace

void HangWatcher::Configure(const Options& options) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.options = options;
    if (!(s.options.thresholdSeconds > 0)) s.options.thresholdSeconds = 5;
    if (s.options.stallSeconds < 0) s.options.stallSeconds = 0;
}

void HangWatcher::SetTarget(const std::string& objectName) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.options.target = objectName;
}

HangWatcher::Options HangWatcher::Current() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.options;
}

void HangWatcher::Create() {
    auto& s = State();
    std::string target;
    {
        std::lock_guard lock(s.mutex);
        s.reports.clear();
        target = s.options.target;
    }
    Debug(target, "SystemControlKRV created");
}

void HangWatcher::Start() {
    auto& s = State();
    Options o = Current();
    if (Running()) {
        Debug(o.target, "SystemControlKRV already watching");
        return;
    }
    s.lastTickNs = NowNs();
    s.frames = 0;
    if (auto* engine = Engine::CurrentOrNull()) {
        // The hook owns a token; the engine destroys its hooks with itself, so
        // the token's end tells that the frames that fed the watcher are over.
        uint64_t generation = ++s.generation;
        std::shared_ptr<int> token(new int(0), [generation](int* p) {
            delete p;
            auto& st = State();
            if (st.generation != generation) return;
            st.engine = nullptr;
            st.hook = 0;
            StopThread(st);
        });
        s.engine = engine;
        s.hook = engine->AddStageHook(Stage::EndOfFrame, [token] { HangWatcher::Tick(); });
    } else {
        Log::Warning("HangWatcher: started without an engine; frames must call HangWatcher::Tick");
    }
    {
        std::lock_guard lock(s.mutex);
        s.stop = false;
        s.thread = std::thread(Watch, o.thresholdSeconds, o.target);
    }
    Debug(o.target, fmt::format("SystemControlKRV watching the main thread, threshold {:.2f} s", o.thresholdSeconds));
}

void HangWatcher::ForceStall() {
    Options o = Current();
    double seconds = o.stallSeconds > 0 ? o.stallSeconds : o.thresholdSeconds + 1;
    Debug(o.target, fmt::format("forceANR: blocking the main thread for {:.2f} s", seconds));
    Log::Warning("HangWatcher: blocking the main thread for {:.2f} s on request", seconds);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void HangWatcher::Stop() {
    auto& s = State();
    StopThread(s);
    RemoveHook(s);
}

bool HangWatcher::Running() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.thread.joinable();
}

void HangWatcher::Tick() {
    auto& s = State();
    s.lastTickNs = NowNs();
    ++s.frames;
}

std::vector<HangWatcher::Report> HangWatcher::Reports() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.reports;
}

}  // namespace rl::android
