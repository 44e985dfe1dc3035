#pragma once
// A small state machine of animation clips, driven by bool parameters and
// triggers.
//
//   auto* anim = popup->AddComponent<rl::Animator>();
//   anim->AddState("Open", OpenClip());          // the first state is the default
//   anim->AddState("Close", CloseClip().OnEnd("Disable"));
//   anim->AddTransition("Open", "Close").OnTrigger("Close");
//   anim->AddTransition(rl::Animator::kAnyState, "Open").OnTrigger("Open");
//
// Each frame, after Update and the timed calls (in LateUpdate), the current
// state's clip advances by the frame's game time, its pose is applied, the
// events it passed are called, and then one transition whose conditions hold
// may switch to its target, which starts from time 0 with its pose applied at
// once. A trigger stays set until a transition uses it. Enabling the animator
// (activating its object) starts the default state again.
//
// Events call a method by name (see Methods.h) on every component of the
// animator's object that offers it.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/engine/Component.h"

namespace rl {

class Animator : public Component {
public:
    static constexpr const char* kAnyState = "*";

    struct Transition {
        std::string from, to;
        std::vector<std::pair<std::string, bool>> bools;
        std::vector<std::string> triggers;
        bool atEnd = false;

        Transition& WhenBool(std::string name, bool value);
        Transition& OnTrigger(std::string name);
        // Only once the current clip has played to its end. A transition
        // without conditions always waits for the end.
        Transition& AtEnd();
    };

    float speed = 1;  // clip time per game second; 0 or less holds the pose

    // ---- building ----
    void AddState(std::string name, AnimationClip clip);
    void SetDefaultState(std::string_view name);
    // The transition is kept by the animator; the reference stays valid until
    // the next AddTransition.
    Transition& AddTransition(std::string from, std::string to);
    // Declares parameters that no transition names (no warning when set).
    void AddParameter(std::string name);

    // ---- parameters ----
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    // ---- playing ----
    // Switches to a state now, from time 0.
    void Play(std::string_view state);
    const std::string& currentState() const;
    bool IsInState(std::string_view name) const { return currentState() == name; }
    float stateTime() const { return static_cast<float>(time_); }
    // Share of the current clip played; 1 or more once a clip has ended.
    float normalizedTime() const;

    Animator() { UseLateUpdate(); }
    void OnEnable() override;
    // Parameters go back to their defaults: a panel closed by a trigger and
    // shown again must not close again at once.
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct State {
        std::string name;
        AnimationClip clip;
        std::vector<ClipEvent> events;
    };

    int FindState(std::string_view name) const;
    bool KnownParameter(std::string_view name) const;
    void WarnUnknown(std::string_view name);
    void CheckTransitions();
    void Enter(int state);
    void Advance(float dt);
    // False when the animator stopped (destroyed, disabled, or sent elsewhere).
    bool FireEvents(double from, double to, bool includeFrom);
    bool Send(const ClipEvent& e, const std::string& clip);
    const Transition* PickTransition() const;
    bool ConditionsHold(const Transition& t, bool atEnd) const;

    std::vector<State> states_;
    int defaultState_ = 0;
    std::vector<Transition> transitions_;
    std::map<std::string, bool, std::less<>> bools_;
    std::set<std::string, std::less<>> triggers_;
    std::set<std::string, std::less<>> declared_;
    std::set<std::string, std::less<>> warned_;

    int current_ = -1;
    double time_ = 0;
    bool eventsFromStart_ = false;  // events at time 0 of the entered state are due
    uint64_t entry_ = 0;            // counts state entries, so callbacks can tell
    bool checked_ = false;
};

}  // namespace rl
