#include "platform/engine/MainThreadDoor.h"

#include "platform/engine/Engine.h"

namespace rl {
namespace {
// The door of the engine that runs now. Guarded, so that a stray call from a
// worker cannot tear it; doors are only opened on the main thread.
std::mutex g_doorMutex;
std::shared_ptr<MainThreadDoor> g_door;
}  // namespace

// Held by the door's stage hook, which the engine owns: it is destroyed with
// the engine's hooks, and that is what closes the door.
struct MainThreadDoor::Closer {
    std::shared_ptr<MainThreadDoor> door;
    explicit Closer(std::shared_ptr<MainThreadDoor> d) : door(std::move(d)) {}
    Closer(const Closer&) = delete;
    Closer& operator=(const Closer&) = delete;
    ~Closer() { door->Close(); }
};

MainThreadDoor::MainThreadDoor(Engine& engine) : engine_(&engine), mainThread_(std::this_thread::get_id()) {}

std::shared_ptr<MainThreadDoor> MainThreadDoor::Current() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    std::lock_guard lock(g_doorMutex);
    // A closed door belonged to an engine that is gone, even when the new one
    // happens to live at the same address.
    if (g_door && g_door->open() && g_door->engine_ == engine) return g_door;
    g_door = std::make_shared<MainThreadDoor>(*engine);
    auto closer = std::make_shared<Closer>(g_door);
    engine->AddStageHook(Stage::Input, [closer] { closer->door->Pump(); });
    return g_door;
}

bool MainThreadDoor::Post(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        if (open_) {
            waiting_.push_back(std::move(fn));
            return true;
        }
    }
    return false;  // fn is released here, outside the lock
}

bool MainThreadDoor::open() const {
    std::lock_guard lock(mutex_);
    return open_;
}

void MainThreadDoor::Admit(std::weak_ptr<Tenant> tenant) {
    if (!open()) {
        if (auto t = tenant.lock()) t->DoorClosed();
        return;
    }
    // Sweep out the tenants that are gone whenever the list has doubled, so a
    // long run with many short operations keeps it small.
    if (tenants_.size() >= 2 * tenantsAtLastSweep_ + 16) {
        std::erase_if(tenants_, [](const std::weak_ptr<Tenant>& w) { return w.expired(); });
        tenantsAtLastSweep_ = tenants_.size();
    }
    tenants_.push_back(std::move(tenant));
}

// Runs in the engine's input stage: what arrived since the last frame goes to
// the main-thread queue, which runs it right after.
void MainThreadDoor::Pump() {
    std::vector<std::function<void()>> arrived;
    {
        std::lock_guard lock(mutex_);
        arrived.swap(waiting_);
    }
    for (auto& fn : arrived) engine_->mainQueue().Post(std::move(fn));
}

void MainThreadDoor::Close() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        open_ = false;
        dropped.swap(waiting_);
    }
    dropped.clear();
    auto tenants = std::move(tenants_);
    tenants_.clear();
    for (auto& w : tenants)
        if (auto t = w.lock()) t->DoorClosed();
    std::lock_guard lock(g_doorMutex);
    if (g_door.get() == this) g_door.reset();
}

}  // namespace rl
