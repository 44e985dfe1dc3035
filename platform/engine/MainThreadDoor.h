#pragma once
// The way back to the main thread for work that finishes on another thread,
// bound to one engine.
//
// MainThread::Post finds whichever engine runs when it is called. Work that
// outlives its engine (a download still running when a test's engine goes)
// must neither reach into the engine being destroyed nor land in the next
// one, so it posts through the door of the engine it started under:
//
//   auto door = rl::MainThreadDoor::Current();      // main thread
//   std::thread([door] { ...; door->Post([] { /* main thread */ }); });
//
// While the engine runs, posted closures reach its main-thread queue at the
// start of the next frame and run there in posting order. Once the engine is
// destroyed the door is closed: later posts are dropped on the posting
// thread, and the closures still waiting are dropped on the main thread.
// Workers never touch the engine itself, so the order in which the engine
// tears down its members does not matter.
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rl {

class Engine;

class MainThreadDoor {
public:
    // Something that holds work for the main thread and must let go of it
    // while the engine goes (operations drop their callbacks, worker pools
    // stop and join). Told once, on the main thread.
    class Tenant {
    public:
        virtual void DoorClosed() = 0;

    protected:
        virtual ~Tenant() = default;
    };

    // The current engine's door, opened on first use; null when no engine
    // runs. Main thread.
    static std::shared_ptr<MainThreadDoor> Current();

    // Any thread. False (and `fn` destroyed here) once the door is closed.
    bool Post(std::function<void()> fn);
    bool open() const;
    // Main thread. A tenant that is gone by then is skipped; admitting one
    // into a closed door tells it at once.
    void Admit(std::weak_ptr<Tenant> tenant);
    bool onMainThread() const { return std::this_thread::get_id() == mainThread_; }

    MainThreadDoor(Engine& engine);
    MainThreadDoor(const MainThreadDoor&) = delete;
    MainThreadDoor& operator=(const MainThreadDoor&) = delete;

private:
    struct Closer;
    void Pump();
    void Close();

    Engine* engine_;  // read on the main thread only, while open
    std::thread::id mainThread_;
    mutable std::mutex mutex_;
    bool open_ = true;
    std::vector<std::function<void()>> waiting_;
    std::vector<std::weak_ptr<Tenant>> tenants_;  // main thread only
    size_t tenantsAtLastSweep_ = 0;
};

}  // namespace rl
