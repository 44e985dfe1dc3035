#pragma once
// The timed steps of a stand-in that decides everything on the main thread,
// inside frames, from the engine's clocks: a run timed by its steps replays
// exactly.
//
//   StandInSteps steps;                                   // one per stand-in, for good
//   steps.Later(StepClock::Unscaled, 0.5, [] { ... });    // main thread, half a second later
//
// A step runs on the main thread of the engine it was asked under, in a
// frame after the one it was asked in (never inside the call that asked),
// once its time has come. A new run drops the steps on their way, and so
// does the engine's end (its door closes).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "platform/engine/MainThreadDoor.h"

namespace rl::sdk {

// Game seconds that stop while the application is paused, or the run's own
// seconds that go on (a shown full-screen ad pauses the game and must still
// end).
enum class StepClock { Unscaled, Run };

class StandInSteps {
public:
    // A new run: what is on its way is dropped. Main thread.
    void NewRun();
    uint64_t Generation() const { return generation_.load(); }  // any thread

    // Main thread: the current engine's door (null without one), remembered
    // so that other threads can reach the main thread through it.
    std::shared_ptr<MainThreadDoor> Door();
    // Any thread: whether this is the main thread of the engine last seen.
    bool OnMainThread();
    // Any thread: `fn` runs on that engine's main thread in its next frame.
    // False (and `fn` dropped) when no engine runs there any more.
    bool PostToMainThread(std::function<void()> fn);

    // Main thread: runs `step` once `delay` seconds of `clock` have passed,
    // in a later frame. False without an engine.
    bool Later(StepClock clock, double delay, std::function<void()> step);

private:
    struct Due;
    static void WhenDue(std::shared_ptr<Due> due);

    std::mutex mutex_;  // the door and the main thread
    std::weak_ptr<MainThreadDoor> door_;
    std::thread::id mainThread_;
    std::atomic<uint64_t> generation_{0};
};

// A draw from 0 up to (not including) 1 that is the same on every standard
// library: 53 random bits as a fraction.
inline double DrawFraction(std::mt19937_64& draws) { return static_cast<double>(draws() >> 11) * 0x1.0p-53; }

// An ad stand-in's run: its behaviour (an AdBehaviour), the draws from its
// seed that decide which requests are filled, and its steps. The behaviour
// and the draws may be reached from any thread.
template <class Behaviour>
class StandInRun {
public:
    Behaviour behaviour() const {
        std::lock_guard lock(mutex_);
        return behaviour_;
    }
    // The draws start again from the new seed.
    void SetBehaviour(Behaviour behaviour) {
        std::lock_guard lock(mutex_);
        behaviour_ = std::move(behaviour);
        draws_.seed(behaviour_.seed);
    }
    // A new run: the steps on their way are dropped, the draws start again.
    void NewRun() {
        steps.NewRun();
        std::lock_guard lock(mutex_);
        draws_.seed(behaviour_.seed);
    }
    // What a request comes to: filled by the fill rate, after the load time,
    // or failed with the behaviour's error.
    struct Draw {
        double delay = 0;
        bool filled = true;
        int failCode = 0;
        std::string failMessage;
    };
    Draw DrawRequest() {
        std::lock_guard lock(mutex_);
        const bool filled = DrawFraction(draws_) < behaviour_.fillRate;
        return {behaviour_.loadAfterSeconds, filled, behaviour_.failCode, behaviour_.failMessage};
    }

    StandInSteps steps;

private:
    mutable std::mutex mutex_;
    Behaviour behaviour_;
    std::mt19937_64 draws_{Behaviour().seed};
};

}  // namespace rl::sdk
