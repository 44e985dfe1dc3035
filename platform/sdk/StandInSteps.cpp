#include "platform/sdk/StandInSteps.h"

#include "platform/engine/Engine.h"

namespace rl::sdk {

namespace {

// Game time adds up float steps, which may fall a little short of their
// decimal values; a due time within this much counts as reached.
constexpr double kTimeSlack = 1e-5;

double Now(const Engine& engine, StepClock clock) {
    return clock == StepClock::Unscaled ? engine.unscaledTime() : engine.realtime();
}

}  // namespace

struct StandInSteps::Due {
    const StandInSteps* steps;
    std::weak_ptr<MainThreadDoor> door;
    StepClock clock;
    double at;
    uint64_t askedInFrame;
    uint64_t generation;
    std::function<void()> step;
};

// Posts itself through the door each frame until it is due. A post made in
// the input stage may come back in that same frame: the frame stamp keeps
// it for a later one.
void StandInSteps::WhenDue(std::shared_ptr<Due> due) {
    auto door = due->door.lock();
    if (!door) return;
    door->Post([due = std::move(due)]() mutable {
        if (due->generation != due->steps->Generation()) return;
        Engine* engine = Engine::CurrentOrNull();
        if (!engine) return;
        if (engine->frameCount() <= due->askedInFrame || Now(*engine, due->clock) + kTimeSlack < due->at)
            return WhenDue(std::move(due));
        auto step = std::move(due->step);
        due.reset();
        step();
    });
}

void StandInSteps::NewRun() {
    ++generation_;
    std::lock_guard lock(mutex_);
    mainThread_ = std::this_thread::get_id();
}

std::shared_ptr<MainThreadDoor> StandInSteps::Door() {
    auto door = MainThreadDoor::Current();
    std::lock_guard lock(mutex_);
    mainThread_ = std::this_thread::get_id();
    if (door) door_ = door;
    return door;
}

bool StandInSteps::OnMainThread() {
    std::lock_guard lock(mutex_);
    if (auto door = door_.lock(); door && door->open()) return door->onMainThread();
    return mainThread_ == std::this_thread::get_id();
}

bool StandInSteps::PostToMainThread(std::function<void()> fn) {
    std::shared_ptr<MainThreadDoor> door;
    if (OnMainThread()) {
        door = Door();
    } else {
        std::lock_guard lock(mutex_);
        door = door_.lock();
    }
    return door && door->Post(std::move(fn));
}

bool StandInSteps::Later(StepClock clock, double delay, std::function<void()> step) {
    auto door = Door();
    if (!door) return false;
    const Engine& engine = Engine::Current();
    WhenDue(std::make_shared<Due>(Due{this, door, clock, Now(engine, clock) + (delay > 0 ? delay : 0),
                                      engine.frameCount(), Generation(), std::move(step)}));
    return true;
}

}  // namespace rl::sdk
