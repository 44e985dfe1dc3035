// The animator as the game uses it: a fade overlay that hides itself at its
// end, a popup opened and closed by triggers, a camera that zooms on bool
// parameters, and events at named moments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using namespace rl;

namespace {

// Runs the animator on small state machines with a fixed 0.1 s frame, so expected values can be
// worked out from frame counts. A test fills in states, clips and transitions inside Rig::Build,
// steps the engine, and reads the result from a transform, from a number written by a float track,
// or from the calls a Listener noted. Parameters set between steps are acted on in a following
// step. Clip events reach components by method name, and their callbacks may hide or destroy the
// object or add states while the animator is still in its update.
constexpr float kDt = 0.1f;

// The receiving end of clip events.
class Listener : public Component {
public:
    std::vector<std::string> calls;
    bool destroyOnCall = false;

    void Disable() {
        calls.push_back("Disable");
        gameObject().SetActive(false);
    }
    void Mark(const std::string& arg) {
        calls.push_back("Mark:" + arg);
        // The listener goes with its object, so nothing after this line may touch a member.
        if (destroyOnCall) DestroyImmediate(&gameObject());
    }
    int Count(const std::string& s) const { return static_cast<int>(std::count(calls.begin(), calls.end(), s)); }

    const MethodTable& Methods() const override {
        static const auto t = MethodTable::Of<Listener>({{"Disable", &Listener::Disable}, {"Mark", &Listener::Mark}});
        return t;
    }
};

// Something with a value that is not a transform: an image's alpha, a camera's size.
struct Dial {
    float value = 0;
};

// The order of the members matters: the engine must exist before the object is created and is
// destroyed last, and the listener's initializer uses object.
struct Rig {
    Engine engine;
    GameObject* object = GameObject::Create("overlay");
    Listener* listener = object->AddComponent<Listener>();
    Animator* animator = nullptr;

    template <class F>
    void Build(F&& f) {
        // Stays open until Build returns, so the animator is added and given its states before it
        // starts.
        BuildBatch batch;
        animator = object->AddComponent<Animator>();
        f(*animator);
    }
    void Step(int frames = 1) { engine.RunFrames(frames, kDt); }
};

TEST(Animator, FadeClipHidesItsObjectAtTheEndOnceEachActivation) {
    Rig rig;
    Dial alpha;
    rig.Build([&](Animator& a) {
        AnimationClip fade("Fade");
        // Keys are pairs of time and value: up to 1 in 0.2 s, then down to 0 in 0.3 s. The getter
        // may be null because the first key states its value and nothing has to be read back.
        fade.Float([&](float v) { alpha.value = v; }, nullptr, {{0, 0.f}, {0.2f, 1.f}, {0.5f, 0.f}}).OnEnd("Disable");
        a.AddState("Fade", std::move(fade));
    });
    EXPECT_EQ(alpha.value, 0.f) << "the first pose is applied when the animator starts";

    // One value per 0.1 s: half of the rise, the top, then thirds of the fall, since each frame
    // covers 0.1 of its 0.3 s.
    const std::vector<float> expected = {0.5f, 1.f, 2 / 3.f, 1 / 3.f, 0.f};
    for (size_t i = 0; i < expected.size(); ++i) {
        rig.Step();
        EXPECT_NEAR(alpha.value, expected[i], 1e-4) << "frame " << i + 1;
    }
    EXPECT_EQ(rig.listener->Count("Disable"), 1);
    EXPECT_FALSE(rig.object->activeSelf());
    // Frames that pass while the object is hidden must not count: once shown, the clip needs its
    // full five frames again, and the first four bring no Disable.
    rig.Step(5);

    rig.object->SetActive(true);
    EXPECT_EQ(alpha.value, 0.f);
    rig.Step(4);
    EXPECT_EQ(rig.listener->Count("Disable"), 1) << "not before the end";
    rig.Step();
    EXPECT_EQ(rig.listener->Count("Disable"), 2);
}

TEST(Animator, EndCallbackOfAClipThatStaysOnFiresOnce) {
    Rig rig;
    rig.Build([](Animator& a) {
        AnimationClip hold("Hold");
        // The clip has no tracks, so its length comes from SetLength alone. Three frames land
        // right on the end, and the event has to fire in that frame, not the next.
        hold.SetLength(0.3f).OnEnd("Mark", "end");
        a.AddState("Hold", std::move(hold));
    });
    rig.Step(3);
    EXPECT_EQ(rig.listener->calls, (std::vector<std::string>{"Mark:end"})) << "0.1 s three times reaches 0.3 s";
    rig.Step(20);
    EXPECT_EQ(rig.listener->Count("Mark:end"), 1);
    EXPECT_GE(rig.animator->normalizedTime(), 1.f);
}

TEST(Animator, TriggersReachTheirClipsAndAreUsedUp) {
    Rig rig;
    rig.Build([](Animator& a) {
        a.AddState("Open", AnimationClip("Open").LocalScale(AnimationClip::Tween<Vec3>(Vec3{0, 0, 1}, {1, 1, 1}, 0.2f)));
        // Close gives no start value (nullopt), so its tween begins at the scale found when the
        // state is entered.
        a.AddState("Close", AnimationClip("Close")
                                .LocalScale(AnimationClip::Tween<Vec3>(std::nullopt, {0, 0, 1}, 0.2f))
                                .OnEnd("Mark", "closed"));
        a.AddTransition("Open", "Close").OnTrigger("Close");
        a.AddTransition(Animator::kAnyState, "Open").OnTrigger("Open");
    });
    rig.Step(3);
    EXPECT_EQ(rig.object->transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_TRUE(rig.animator->IsInState("Open"));

    rig.animator->SetTrigger("Close");
    // This step takes the transition and uses up the trigger, but Close's own time starts with the
    // next one: 0.1 of 0.2 s gives a scale of 0.5, and the step after that reaches the end and its
    // event.
    rig.Step();
    EXPECT_TRUE(rig.animator->IsInState("Close"));
    EXPECT_FALSE(rig.animator->IsTriggerSet("Close"));
    EXPECT_EQ(rig.object->transform().localScale(), (Vec3{1, 1, 1})) << "the close starts from where the popup is";
    rig.Step();
    EXPECT_NEAR(rig.object->transform().localScale().x, 0.5f, 1e-4);
    rig.Step();
    EXPECT_EQ(rig.listener->calls, (std::vector<std::string>{"Mark:closed"}));

    // A trigger no transition of the current state uses waits for one.
    rig.animator->SetTrigger("Close");
    rig.Step(3);
    EXPECT_TRUE(rig.animator->IsTriggerSet("Close"));
    rig.animator->SetTrigger("Open");
    // Both triggers are pending, yet this step goes only as far as Open; the waiting Close is
    // taken in the next.
    rig.Step();
    EXPECT_TRUE(rig.animator->IsInState("Open"));
    rig.Step();
    EXPECT_TRUE(rig.animator->IsInState("Close")) << "the waiting trigger is used as soon as it can be";
    EXPECT_FALSE(rig.animator->IsTriggerSet("Close"));
}

// A popup closed by its trigger and hidden, then shown again, opens and
// stays open: switching the animator off forgets its parameters.
TEST(Animator, ParametersStartAfreshWhenTheAnimatorIsShownAgain) {
    Rig rig;
    rig.Build([](Animator& a) {
        a.AddState("Open", AnimationClip("Open").LocalScale(AnimationClip::Tween<Vec3>(Vec3{0, 0, 1}, {1, 1, 1}, 0.2f)));
        a.AddState("Close", AnimationClip("Close").LocalScale(AnimationClip::Tween<Vec3>(std::nullopt, {0, 0, 1}, 0.2f)));
        a.AddTransition("Open", "Close").OnTrigger("CloseTrigger");
    });
    rig.Step(3);
    // Closed while a second close is already asked for (a double tap), and
    // a bool left on.
    rig.animator->SetTrigger("CloseTrigger");
    rig.Step();
    // The step above used up the first trigger. This one stays pending, as Close has no transition
    // that takes it, and if it outlived the hiding it would close the popup again just after it
    // was shown.
    rig.animator->SetTrigger("CloseTrigger");
    rig.animator->SetBool("held", true);
    rig.object->SetActive(false);
    rig.object->SetActive(true);
    EXPECT_FALSE(rig.animator->IsTriggerSet("CloseTrigger"));
    EXPECT_FALSE(rig.animator->GetBool("held"));
    // Half a second is longer than the 0.2 s opening, so a leftover trigger would have had time to
    // act.
    rig.Step(5);
    EXPECT_TRUE(rig.animator->IsInState("Open"));
    EXPECT_EQ(rig.object->transform().localScale(), (Vec3{1, 1, 1}));
}

TEST(Animator, BoolParametersMoveTheCameraFromWhereItIs) {
    Rig rig;
    Dial size{5};
    // The tween has no start value, so the getter supplies the current size when a state is
    // entered. That is what lets a zoom be interrupted without a jump.
    auto zoom = [&](const char* name, float to) {
        return AnimationClip(name).Float([&](float v) { size.value = v; }, [&] { return size.value; },
                                         AnimationClip::Tween<float>(std::nullopt, to, 0.4f, Ease::InOutQuad));
    };
    rig.Build([&](Animator& a) {
        a.AddState("Idle", zoom("Idle", 5));
        a.AddState("Face", zoom("Face", 2));
        a.AddState("Crown", zoom("Crown", 3));
        a.AddTransition("Idle", "Face").WhenBool("cameraFace", true);
        a.AddTransition("Idle", "Crown").WhenBool("cameraCrown", true);
        a.AddTransition("Face", "Idle").WhenBool("cameraFace", false);
        a.AddTransition("Crown", "Idle").WhenBool("cameraCrown", false);
    });
    rig.Step();
    rig.animator->SetBool("cameraFace", true);
    rig.Step();
    EXPECT_TRUE(rig.animator->IsInState("Face"));
    rig.Step(4);
    EXPECT_FLOAT_EQ(size.value, 2);

    rig.animator->SetBool("cameraFace", false);
    // Idle plays 0.1 of its 0.4 s here. InOutQuad at 0.25 gives 2 * 0.25 * 0.25 = 0.125, so the
    // size is 2 + 3 * 0.125 = 2.375.
    rig.Step(2);  // enter Idle, then halfway back to 5
    EXPECT_NEAR(size.value, 2.375f, 1e-4);
    rig.animator->SetBool("cameraCrown", true);
    rig.Step();  // Idle -> Crown after Idle's next step
    EXPECT_TRUE(rig.animator->IsInState("Crown"));
    // Idle has reached the middle of its way from 2 to 5, so start is 3.5. Crown's first 0.1 s
    // then covers 0.125 of the 0.5 left to 3, about 0.06; starting again from 5 or 2 would break
    // the 0.2 limit.
    const float start = size.value;
    rig.Step();
    EXPECT_LT(std::fabs(size.value - start), 0.2f) << "no jump when the zoom changes its mind";
    rig.Step(4);
    EXPECT_FLOAT_EQ(size.value, 3);
    // A bool keeps its value after a transition has acted on it, unlike a trigger, which is used
    // up.
    EXPECT_TRUE(rig.animator->GetBool("cameraCrown"));
}

TEST(Animator, EventsFireOncePerPassAndEachLoop) {
    Rig rig;
    rig.Build([](Animator& a) {
        AnimationClip shimmer("Shimmer");
        // The length is 0.4 s, so the event at 9 s lies beyond it and counts as the end of the
        // pass.
        shimmer.SetLength(0.4f).Loop().Event(0, "Mark", "start").Event(0.25f, "Mark", "mid").Event(9, "Mark", "late");
        a.AddState("Shimmer", std::move(shimmer));
    });
    rig.Step();
    EXPECT_EQ(rig.listener->calls, (std::vector<std::string>{"Mark:start"}));
    rig.Step(2);
    EXPECT_EQ(rig.listener->Count("Mark:mid"), 1);
    rig.Step(9);  // 1.2 s in all: three passes
    EXPECT_EQ(rig.listener->Count("Mark:start"), 4) << "0, 0.4, 0.8 and 1.2 s";
    // The middle event falls at 0.25, 0.65 and 1.05 s. The one at 0 fires once more than that,
    // because 1.2 s ends the third pass and opens the fourth.
    EXPECT_EQ(rig.listener->Count("Mark:mid"), 3);
    EXPECT_EQ(rig.listener->Count("Mark:late"), 3) << "an event past the length fires at each pass's end";
    EXPECT_LT(rig.animator->stateTime(), 0.4f + 1e-4f);
}

TEST(Animator, ClipsChainAtTheirEnd) {
    Rig rig;
    rig.Build([](Animator& a) {
        a.AddState("Intro", AnimationClip("Intro")
                                .LocalPosition(AnimationClip::Tween<Vec3>(Vec3{0, 0, 0}, {10, 0, 0}, 0.2f))
                                .OnEnd("Mark", "intro"));
        a.AddState("Rest", AnimationClip("Rest").LocalPosition({{0, Vec3{0, 5, 0}}}));
        a.AddTransition("Intro", "Rest");  // no condition: at the end
    });
    rig.Step();
    EXPECT_NEAR(rig.object->transform().localPosition().x, 5, 1e-4);
    // Reaching 0.2 s fires the end event, moves on to Rest and applies its first pose, all in this
    // one step; that is why the position is Rest's and not 10, 0, 0.
    rig.Step();
    EXPECT_EQ(rig.listener->Count("Mark:intro"), 1);
    EXPECT_TRUE(rig.animator->IsInState("Rest"));
    EXPECT_EQ(rig.object->transform().localPosition(), (Vec3{0, 5, 0}));
}

TEST(Animator, TracksOnChildrenByPath) {
    LogCapture log;
    Rig rig;
    auto* panel = GameObject::Create("Panel", rig.object);
    auto* icon = GameObject::Create("Icon", panel);
    rig.Build([](Animator& a) {
        a.AddState("Spin", AnimationClip("Spin")
                               .LocalRotation(AnimationClip::Tween<float>(0.f, 90.f, 0.2f), "Panel/Icon")
                               .LocalScale({{0, Vec3{2, 2, 1}}}, "Panel/Missing"));
    });
    rig.Step(2);
    EXPECT_FLOAT_EQ(icon->transform().localRotation(), 90);
    // Had the missing path fallen back to the animator's own object, its scale would now be 2. The
    // warning comes once although the clip ran for two steps.
    EXPECT_EQ(rig.object->transform().localScale(), (Vec3{1, 1, 1})) << "a missing child animates nothing else";
    EXPECT_EQ(log.Count("has no child 'Panel/Missing'"), 1);
}

TEST(Animator, MistakesAreReportedOnce) {
    LogCapture log;
    Rig rig;
    rig.Build([](Animator& a) {
        a.AddState("A", AnimationClip("A").SetLength(0.1f).Loop().Event(0.05f, "NoSuchMethod"));
        a.AddState("A", AnimationClip("A2"));
        a.AddTransition("A", "B").OnTrigger("Go");  // B never exists
    });
    rig.animator->SetTrigger("Clsoe");
    rig.animator->SetTrigger("Clsoe");
    // A transition does use "Go", so the name is not reported as unused; what is reported is that
    // the transition leads nowhere, and the animator stays in A.
    rig.animator->SetTrigger("Go");
    // The clip loops every 0.1 s, so the unknown method comes due about five times and still gives
    // one line.
    rig.Step(5);
    EXPECT_TRUE(rig.animator->IsInState("A"));
    EXPECT_EQ(log.Count("no transition uses the parameter 'Clsoe'"), 1);
    EXPECT_EQ(log.Count("no transition uses the parameter 'Go'"), 0);
    EXPECT_EQ(log.Count("calls 'NoSuchMethod', which no component"), 1);
    EXPECT_EQ(log.Count("a second state named 'A'"), 1);
    EXPECT_EQ(log.Count("a transition leads to the unknown state 'B'"), 1);
    rig.animator->Play("Nowhere");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no state 'Nowhere' to play"));
}

// A callback that builds more states (the vector of states grows under the
// running one) must not leave the animator reading a moved state.
class Grower : public Component {
public:
    void Grow() {
        // The event returns on each loop, so without this guard every pass would try to add the
        // same 64 names again.
        if (grown_) return;
        grown_ = true;
        auto* a = GetComponent<Animator>();
        for (int i = 0; i < 64; ++i) a->AddState("Extra" + std::to_string(i), AnimationClip("Extra"));
    }
    const MethodTable& Methods() const override {
        static const auto t = MethodTable::Of<Grower>({{"Grow", &Grower::Grow}});
        return t;
    }

private:
    bool grown_ = false;
};

TEST(Animator, CallbacksMayAddStates) {
    Rig rig;
    rig.object->AddComponent<Grower>();
    rig.Build([](Animator& a) { a.AddState("Loop", AnimationClip("Loop").SetLength(0.15f).Loop().Event(0.1f, "Grow")); });
    rig.Step(2);
    EXPECT_TRUE(rig.animator->IsInState("Loop"));
    // Two frames make 0.2 s, and 0.2 - 0.15 leaves 0.05. The wrap needs the running clip's length
    // after the callback has added its states.
    EXPECT_NEAR(rig.animator->stateTime(), 0.05f, 1e-4) << "the looping clock wrapped after the callback";
}

TEST(Animator, CallbacksMayDestroyTheObject) {
    Rig rig;
    rig.listener->destroyOnCall = true;
    rig.Build([](Animator& a) {
        // Both events are due at the same moment. The first destroys the object, and the animator
        // with it, so the second must not be attempted on what is gone.
        a.AddState("Boom", AnimationClip("Boom").Event(0.1f, "Mark", "a").Event(0.1f, "Mark", "b"));
    });
    // A Ref turns false once its object is destroyed, which the plain pointer in rig cannot show;
    // that pointer must not be followed after the steps.
    Ref<GameObject> object(rig.object);
    rig.Step(3);
    EXPECT_FALSE(object);
}

TEST(Animator, PlayJumpsAndSpeedScalesTime) {
    Rig rig;
    rig.Build([](Animator& a) {
        a.AddState("Still", AnimationClip("Still").SetLength(1));
        a.AddState("Slide", AnimationClip("Slide").LocalPosition(AnimationClip::Tween<Vec3>(Vec3{}, {4, 0, 0}, 1)));
    });
    rig.Step();
    rig.animator->speed = 2;
    // Play changes the state at once, with no transition and without waiting for a step.
    rig.animator->Play("Slide");
    EXPECT_TRUE(rig.animator->IsInState("Slide"));
    rig.Step();
    // One 0.1 s frame at speed 2 is 0.2 s of a 1 s clip, so x is 0.2 * 4 = 0.8.
    EXPECT_NEAR(rig.object->transform().localPosition().x, 0.8f, 1e-4);
    EXPECT_NEAR(rig.animator->normalizedTime(), 0.2f, 1e-5);
}

}  // namespace
