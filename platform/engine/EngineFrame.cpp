// The frame: the order of one Step, and the per-frame hooks.
#include "platform/engine/Engine.h"

namespace rl {

void Engine::Step(float dt) {
    inFrame_ = true;
    ++frame_;
    // A paused application lives in real time only: the input stage still
    // runs (the resume comes through it), as do the main-thread queue,
    // real-time waits and drawing.
    delta_ = paused_ ? 0.f : dt * timeScale_;
    time_ += delta_;
    if (!paused_) unscaledTime_ += dt;
    if (stepClock_) *stepClock_ += dt;

    RunHooks(Stage::Input);
    mainQueue_.Drain();
    // A pause delivered by this frame's input counts from here on.
    if (!paused_) {
        RunStarts();
        RunHooks(Stage::Physics);
        RunUpdates(false);
        RunTimedCalls();
    }
    ResumeRoutines(false);
    if (!paused_) RunUpdates(true);
    RunHooks(Stage::Render);
    RunHooks(Stage::Overlay);
    ResumeRoutines(true);
    RunHooks(Stage::EndOfFrame);
    RunDestroys();
    RunSceneLoads();
    CompactRegistry();
    inFrame_ = false;
}

void Engine::RunFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
}

void Engine::RunStarts() {
    auto now = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& r : now) {
        Component* c = r.Get();
        if (!c || c->started_ || !c->enabled_ || !c->owner_->activeInHierarchy_ || c->IsDestroying()) continue;
        c->started_ = true;
        c->Start();
    }
}

void Engine::RunUpdates(bool late) {
    if (hookListsDirty_) {
        updateList_.clear();
        lateList_.clear();
        for (size_t i = 0; i < registry_.size(); ++i) {
            Component* c = registry_[i];
            if (!c) continue;
            if (c->uses_ & Component::kUsesUpdate) updateList_.push_back(i);
            if (c->uses_ & Component::kUsesLateUpdate) lateList_.push_back(i);
        }
        hookListsDirty_ = false;
    }
    // The list is read by position: components that come during the pass
    // join from the next frame, ones that go leave a null slot behind.
    const auto& list = late ? lateList_ : updateList_;
    const unsigned char wanted = late ? Component::kUsesLateUpdate : Component::kUsesUpdate;
    const size_t n = list.size();
    for (size_t k = 0; k < n && !paused_; ++k) {
        Component* c = registry_[list[k]];
        if (!c || !(c->uses_ & wanted) || !c->started_ || !c->enabled_ || !c->objectActive_) continue;
        if (late) c->LateUpdate();
        else c->Update();
    }
}

void Engine::Forget(Component* c) {
    if (c->registryIndex_ == SIZE_MAX) return;
    if (c->registryIndex_ < registry_.size() && registry_[c->registryIndex_] == c) {
        registry_[c->registryIndex_] = nullptr;
        ++registryHoles_;
    }
    c->registryIndex_ = SIZE_MAX;
}

void Engine::CompactRegistry() {
    if (registryHoles_ < 64 || registryHoles_ * 4 < registry_.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < registry_.size(); ++r) {
        if (!registry_[r]) continue;
        registry_[w] = registry_[r];
        registry_[w]->registryIndex_ = w;
        ++w;
    }
    registry_.resize(w);
    registryHoles_ = 0;
    hookListsDirty_ = true;
}

}  // namespace rl
