// Frame routines: coroutines owned by a component, resumed by the frame loop.
#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace rl {

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!owner->owner_->activeInHierarchy_) {
        Log::Warning("{}: a routine cannot start while {} is inactive", owner->TypeName(), owner->owner_->name());
        h.destroy();
        return {};
    }
    uint64_t id = nextRoutineId_++;
    routines_.push_back({id, Ref<Component>(owner), h});
    ++owner->routineCount_;
    ResumeSlot(routines_.size() - 1);
    return RoutineHandle{id};
}

void Engine::ResumeSlot(size_t index) {
    uint64_t id = routines_[index].id;
    Routine::Handle h = routines_[index].handle;
    routines_[index].running = true;
    h.resume();
    // The slot usually stays where it was; search only if the routine's own
    // step started or stopped others.
    auto it = index < routines_.size() && routines_[index].id == id
                  ? routines_.begin() + static_cast<long>(index)
                  : std::find_if(routines_.begin(), routines_.end(), [id](auto& r) { return r.id == id; });
    if (it == routines_.end()) return;
    it->running = false;
    if (h.done() || it->stopRequested) EraseRoutine(static_cast<size_t>(it - routines_.begin()));
    else it->waiting = h.promise().wait.kind;  // read while the frame is at hand
}

void Engine::EraseRoutine(size_t i) {
    auto& r = routines_[i];
    if (Component* o = r.owner.Get()) --o->routineCount_;
    r.handle.destroy();
    routines_.erase(routines_.begin() + static_cast<long>(i));
}

void Engine::StopRoutine(RoutineHandle rh) {
    auto it = std::find_if(routines_.begin(), routines_.end(), [&](auto& r) { return r.id == rh.id; });
    if (it == routines_.end()) return;
    if (it->running) { it->stopRequested = true; return; }
    EraseRoutine(static_cast<size_t>(it - routines_.begin()));
}

void Engine::StopRoutinesOf(const Component* owner) {
    if (owner && owner->routineCount_ == 0) return;
    for (size_t i = 0; i < routines_.size();) {
        auto& r = routines_[i];
        Component* o = r.owner.Get();
        if (o == owner || (!o && owner == nullptr)) {
            if (r.running) { r.stopRequested = true; ++i; continue; }
            EraseRoutine(i);
        } else {
            ++i;
        }
    }
}

bool Engine::RoutineRunning(RoutineHandle h) const {
    if (!h) return false;
    for (auto& r : routines_)
        if (r.id == h.id && !r.stopRequested) return true;
    return false;
}

size_t Engine::RunningRoutines() const { return routines_.size(); }

void Engine::ResumeRoutines(bool endOfFrame) {
    if (routines_.empty()) return;
    using K = RoutineWait::Kind;
    // Only the routines whose kind of wait this pass can end are looked at
    // closely; the kind each waits on is kept in its slot, so the others
    // cost no visit to their coroutine frames. While paused only waits on
    // real time go on.
    auto candidate = [&](const RoutineSlot& r) {
        if (paused_) return !endOfFrame && r.waiting == K::RealSeconds;
        return endOfFrame == (r.waiting == K::EndOfFrame);
    };
    std::vector<uint64_t> ids;
    for (auto& r : routines_)
        if (candidate(r)) ids.push_back(r.id);
    if (ids.empty()) return;
    const double real = realtime();
    size_t hint = 0;
    for (uint64_t id : ids) {
        // Slots keep their order (ids grow): search on from where the last
        // one was found, and from the start only if a step reordered them.
        size_t i = routines_.size();
        for (size_t k = std::min(hint, routines_.size()); k < routines_.size(); ++k)
            if (routines_[k].id == id) { i = k; break; }
        if (i == routines_.size())
            for (size_t k = 0; k < std::min(hint, routines_.size()); ++k)
                if (routines_[k].id == id) { i = k; break; }
        if (i == routines_.size()) continue;
        hint = i + 1;
        RoutineSlot& slot = routines_[i];
        if (!slot.owner) {
            EraseRoutine(i);
            hint = i;
            continue;
        }
        const RoutineWait& w = slot.handle.promise().wait;
        bool ready = false;
        if (paused_ && w.kind != K::RealSeconds) continue;
        if (endOfFrame) {
            ready = w.kind == K::EndOfFrame;
        } else {
            switch (w.kind) {
                case K::EndOfFrame: ready = false; break;
                case K::Seconds: ready = frame_ > w.afterFrame && time_ + kTimeSlack >= w.until; break;
                case K::RealSeconds: ready = frame_ > w.afterFrame && real >= w.until; break;
                case K::Frame: case K::None: ready = frame_ > w.afterFrame; break;
                case K::Until: ready = frame_ > w.afterFrame && w.condition && w.condition(); break;
                case K::Operation: ready = !w.operation || w.operation->isDone; break;
            }
        }
        if (!ready) continue;
        size_t before = routines_.size();
        ResumeSlot(i);
        if (routines_.size() < before) hint = i;
    }
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("Routine stopped by an exception: {}", e.what());
    } catch (...) {
        Log::Error("Routine stopped by an unknown exception");
    }
}

}  // namespace rl
