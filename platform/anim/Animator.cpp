/*
 * Plays one clip at a time on its object and moves between named states. LateUpdate hands the
 * frame time to Advance, which moves the clock, applies the pose, fires the events passed and then
 * takes at most one transition through Enter. Events run arbitrary component methods, which may
 * destroy or disable this animator or switch its state. Send detects that through a handle and the
 * entry_ counter, and the false it returns makes FireEvents and Advance stop at once. States are
 * only ever appended, so their indices stay valid while references to them may not.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace rl {

namespace {

// Float frame steps add up to a hair under round times: 0.1 s three times is
// 0.30000000447 in doubles and 0.3f is 0.30000001192. Within this, a moment
// counts as reached.
constexpr double kTimeSlack = 1e-5;
// A looping clip far shorter than a frame calls each event at most this many
// times in one frame.
constexpr int kMaxCyclesPerFrame = 64;

// currentState returns a reference, so the empty name needs an object that outlives the call.
const std::string kNoState;

}  // namespace

// ---------------------------------------------------------------- transitions

Animator::Transition& Animator::Transition::WhenBool(std::string name, bool value) {
    bools.emplace_back(std::move(name), value);
    return *this;
}

Animator::Transition& Animator::Transition::OnTrigger(std::string name) {
    triggers.push_back(std::move(name));
    return *this;
}

Animator::Transition& Animator::Transition::AtEnd() {
    atEnd = true;
    return *this;
}

// ---------------------------------------------------------------- building

void Animator::AddState(std::string name, AnimationClip clip) {
    if (FindState(name) >= 0) {
        Log::Error("Animator on '{}': a second state named '{}' is ignored", gameObject().name(), name);
        return;
    }
    State s{std::move(name), std::move(clip), {}};
    // The event list is taken once here, with times already limited to the clip's length, so
    // FireEvents need not rebuild it each frame.
    s.events = s.clip.Events();
    states_.push_back(std::move(s));
}

void Animator::SetDefaultState(std::string_view name) {
    int i = FindState(name);
    if (i < 0) {
        Log::Error("Animator on '{}': no state '{}' to start in", gameObject().name(), name);
        return;
    }
    defaultState_ = i;
}

// Names are not checked here, because the states may be added later; see CheckTransitions. The
// order of adding sets the priority in PickTransition.
Animator::Transition& Animator::AddTransition(std::string from, std::string to) {
    transitions_.push_back({std::move(from), std::move(to), {}, {}, false});
    return transitions_.back();
}

void Animator::AddParameter(std::string name) { declared_.insert(std::move(name)); }

// ---------------------------------------------------------------- parameters

bool Animator::KnownParameter(std::string_view name) const {
    if (declared_.count(name)) return true;
    for (auto& t : transitions_) {
        for (auto& b : t.bools)
            if (b.first == name) return true;
        for (auto& tr : t.triggers)
            if (tr == name) return true;
    }
    return false;
}

// A misspelt parameter is the usual reason an animation never plays; say so
// once per name.
void Animator::WarnUnknown(std::string_view name) {
    // warned_ also holds the "clip/method" keys that Send adds.
    if (KnownParameter(name) || warned_.count(name)) return;
    warned_.emplace(name);
    Log::Warning("Animator on '{}': no transition uses the parameter '{}'", gameObject().name(), name);
}

void Animator::SetBool(std::string_view name, bool value) {
    WarnUnknown(name);
    auto it = bools_.find(name);
    if (it == bools_.end()) bools_.emplace(std::string(name), value);
    else it->second = value;
}

bool Animator::GetBool(std::string_view name) const {
    auto it = bools_.find(name);
    // A bool that was never set reads as false, so WhenBool(name, false) holds from the start.
    return it != bools_.end() && it->second;
}

void Animator::SetTrigger(std::string_view name) {
    WarnUnknown(name);
    triggers_.emplace(name);
}

void Animator::ResetTrigger(std::string_view name) {
    if (auto it = triggers_.find(name); it != triggers_.end()) triggers_.erase(it);
}

bool Animator::IsTriggerSet(std::string_view name) const { return triggers_.count(name) != 0; }

// ---------------------------------------------------------------- playing

int Animator::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Playing the current state restarts it. Called from an event, this also drops the rest of that
// frame's events, since Enter changes entry_.
void Animator::Play(std::string_view state) {
    int i = FindState(state);
    if (i < 0) {
        Log::Error("Animator on '{}': no state '{}' to play", gameObject().name(), state);
        return;
    }
    Enter(i);
}

const std::string& Animator::currentState() const {
    return current_ >= 0 ? states_[static_cast<size_t>(current_)].name : kNoState;
}

float Animator::normalizedTime() const {
    if (current_ < 0) return 0;
    float len = states_[static_cast<size_t>(current_)].clip.length();
    // The clock of a clip that doesn't loop runs on past the end: 0.75 s into a 0.5 s clip gives
    // 1.5. A clip of zero length counts as ended.
    return len > 0 ? static_cast<float>(time_ / len) : 1.f;
}

// Transitions may name states added later; by the first entry all are there.
void Animator::CheckTransitions() {
    // This only reports. PickTransition skips transitions whose target is unknown.
    checked_ = true;
    for (auto& t : transitions_) {
        if (t.from != kAnyState && FindState(t.from) < 0)
            Log::Error("Animator on '{}': a transition leaves the unknown state '{}'", gameObject().name(), t.from);
        if (FindState(t.to) < 0)
            Log::Error("Animator on '{}': a transition leads to the unknown state '{}'", gameObject().name(), t.to);
    }
}

// Needs a valid index. Begin comes before Apply because it reads the starting values from the
// object as the previous state left it. Events at time 0 are not called here but in the next
// Advance, through eventsFromStart_.
void Animator::Enter(int state) {
    if (!checked_) CheckTransitions();
    current_ = state;
    time_ = 0;
    eventsFromStart_ = true;
    ++entry_;
    State& s = states_[static_cast<size_t>(state)];
    s.clip.Begin(gameObject());
    s.clip.Apply(0);
}

void Animator::OnEnable() {
    // If no states exist yet when the component is enabled, Advance makes the first entry.
    if (!states_.empty()) Enter(defaultState_);
}

void Animator::OnDisable() {
    bools_.clear();
    triggers_.clear();
}

void Animator::LateUpdate() { Advance(Engine::Current().deltaTime()); }

void Animator::Advance(float dt) {
    if (states_.empty()) return;
    if (current_ < 0) Enter(defaultState_);
    State& s = states_[static_cast<size_t>(current_)];
    const double from = time_;
    const bool includeFrom = eventsFromStart_;
    // Cleared before the events run, as a callback that enters a state sets it again for that
    // state.
    eventsFromStart_ = false;
    time_ += static_cast<double>(std::max(0.f, dt * speed));
    const double len = s.clip.length();
    // For a clip of 0.5 s, a clock going from 0.45 to 0.55 shows the pose at 0.05 when looping and
    // at 0.5 otherwise.
    double poseTime = time_;
    if (s.clip.looping() && len > 0) poseTime = std::fmod(time_, len);
    else poseTime = std::min(time_, len);
    s.clip.Apply(static_cast<float>(poseTime));

    const bool looping = s.clip.looping();  // `s` may move: callbacks can add states
    // On false the animator may be destroyed or in another state, so no member may be touched
    // after this.
    if (!FireEvents(from, time_, includeFrom)) return;
    // Keep a looping clip's clock small; the events above used the full one.
    if (looping && len > 0 && time_ >= len) time_ = std::fmod(time_, len);

    if (const Transition* t = PickTransition()) {
        // Only the triggers of the chosen transition are used up; others stay set for later
        // frames.
        for (auto& tr : t->triggers) ResetTrigger(tr);
        Enter(FindState(t->to));
    }
}

// Calls the events after `from` and up to `to`. The slack is added at both ends so that none fires
// twice: at a clock of 0.30000000447 an event at 0.3f is called early, and the next frame,
// starting from that clock, skips it because it lies within the slack of `from`.
bool Animator::FireEvents(double from, double to, bool includeFrom) {
    const State& s = states_[static_cast<size_t>(current_)];
    if (s.events.empty()) return true;
    const double len = s.clip.length();
    auto due = [&](double at) { return (at > from || (includeFrom && at >= from)) && at <= to + kTimeSlack; };
    auto dueFirstTime = [&](double at) { return at > from + kTimeSlack || (includeFrom && at >= from); };
    const std::string clip = s.clip.name();
    const auto events = s.events;  // a callback may add states or transitions

    if (!s.clip.looping() || len <= 0) {
        for (auto& e : events)
            if (due(e.time) && dueFirstTime(e.time) && !Send(e, clip)) return false;
        return true;
    }
    // Event times are laid out cycle by cycle on the unwrapped clock. With a length of 0.5, events
    // at 0 and 0.4 and a step from 0.45 to 1.05, cycles 0 to 2 give calls at 0.5, 0.9 and 1.0.
    const auto firstCycle = static_cast<long long>(std::floor(from / len));
    const auto lastCycle = std::min(static_cast<long long>(std::floor((to + kTimeSlack) / len)), firstCycle + kMaxCyclesPerFrame);
    for (long long k = firstCycle; k <= lastCycle; ++k)
        for (auto& e : events) {
            double at = static_cast<double>(k) * len + e.time;
            if (due(at) && dueFirstTime(at) && !Send(e, clip)) return false;
        }
    return true;
}

// Calls the event's method on every component of this object that offers it.
bool Animator::Send(const ClipEvent& e, const std::string& clip) {
    Ref<Animator> self(this);
    const uint64_t entry = entry_;
    // Handles are collected first, because a called method may add or remove components while the
    // loop runs.
    std::vector<Ref<Component>> targets;
    for (auto& c : gameObject().components()) targets.emplace_back(c.get());
    bool offered = false;
    for (auto& t : targets) {
        Component* c = t.Get();
        if (!c || c->IsDestroying() || !c->Methods().Find(e.method)) continue;
        offered = true;
        c->CallMethod(e.method, e.arg);
        // The handle is tested first; the other two checks read members and need a living
        // animator.
        if (!self || !isActiveAndEnabled() || entry_ != entry) return false;
    }
    if (!offered) {
        std::string key = clip + "/" + e.method;
        if (!warned_.count(key)) {
            warned_.insert(key);
            Log::Error("Animator on '{}': clip '{}' calls '{}', which no component of the object offers",
                       gameObject().name(), clip, e.method);
        }
    }
    return true;
}

bool Animator::ConditionsHold(const Transition& t, bool atEnd) const {
    // AtEnd adds to the other conditions rather than replacing them: with a bool as well, both
    // must hold.
    if ((t.atEnd || (t.bools.empty() && t.triggers.empty())) && !atEnd) return false;
    for (auto& [name, value] : t.bools)
        if (GetBool(name) != value) return false;
    for (auto& tr : t.triggers)
        if (!IsTriggerSet(tr)) return false;
    return true;
}

const Animator::Transition* Animator::PickTransition() const {
    const State& s = states_[static_cast<size_t>(current_)];
    const double len = s.clip.length();
    // A looping clip has no end, so transitions that wait for it don't leave such a state.
    const bool atEnd = !s.clip.looping() ? time_ + kTimeSlack >= len : false;
    // Transitions from any state come first; one into the current state needs
    // a trigger, or it would restart the state every frame.
    for (auto& t : transitions_)
        if (t.from == kAnyState && FindState(t.to) >= 0 && (t.to != s.name || !t.triggers.empty()) && ConditionsHold(t, atEnd))
            return &t;
    for (auto& t : transitions_)
        if (t.from == s.name && FindState(t.to) >= 0 && ConditionsHold(t, atEnd)) return &t;
    return nullptr;
}

}  // namespace rl
