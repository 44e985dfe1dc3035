/*
 * Checks calls scheduled by name and coroutines by stepping an engine by hand, so time and frame
 * numbers come from the test and not from a clock. Components note what ran, either in a Journal
 * or in a list of their own. A test creates the engine, then its objects, starts a call or
 * routine, and moves time on with Step or RunFrames before it reads the notes. Along the way it
 * asks the engine or component what is still pending, since stopped work has to be gone and not
 * just silent.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "tests/platform/engine/Probe.h"

using namespace rl;
using rl::testing::Journal;
using rl::testing::Probe;

namespace {

// A delay such as 0.25 falls between the frames at 0.2 and 0.3, so a rounding error in the summed
// time cannot move it to another frame.
constexpr float kStep = 0.1f;

// The probe keeps a plain pointer to the journal, so the caller's journal has to live as long as
// the probe does.
Probe* MakeProbe(Journal& j, const std::string& name = "g") {
    auto* p = GameObject::Create(name)->AddComponent<Probe>();
    p->journal = &j;
    return p;
}

TEST(TimedCalls, CallByNameAfterDelayAndQueries) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    auto* p = MakeProbe(j);
    p->Invoke("Ping", 0.25f);
    EXPECT_TRUE(p->IsInvoking("Ping"));
    EXPECT_TRUE(p->IsInvoking());
    engine.Step(kStep);
    engine.Step(kStep);
    EXPECT_EQ(j.Count("p.Ping"), 0);
    engine.Step(kStep);  // t = 0.3
    EXPECT_EQ(j.Count("p.Ping"), 1);
    EXPECT_FALSE(p->IsInvoking("Ping"));
}

TEST(TimedCalls, NotStoppedByDeactivationButByDestroyOrCancel) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    auto* p = MakeProbe(j);
    p->Invoke("Ping", 0.1f);
    p->gameObject().SetActive(false);
    engine.Step(kStep);
    EXPECT_EQ(j.Count("p.Ping"), 1) << "deactivation must not stop timed calls";

    p->Invoke("Ping", 0.1f);
    p->CancelInvoke("Ping");
    engine.Step(kStep);
    EXPECT_EQ(j.Count("p.Ping"), 1);

    p->Invoke("Ping", 0.1f);
    // p points to a destroyed component from here on, so the checks below ask the journal and the
    // engine only.
    DestroyImmediate(&p->gameObject());
    engine.Step(kStep);
    EXPECT_EQ(j.Count("p.Ping"), 1);
    EXPECT_EQ(engine.PendingTimedCalls(), 0u);
}

TEST(TimedCalls, UnknownNameIsLoggedOnceAndIgnored) {
    Journal j;
    Engine engine;
    LogCapture log;
    auto* p = MakeProbe(j);
    p->Invoke("NoSuchMethod", 0.1f);
    // A different delay but the same missing name, so it adds no second line.
    p->Invoke("NoSuchMethod", 0.2f);
    engine.RunFrames(5, kStep);
    EXPECT_EQ(log.Count("no method named 'NoSuchMethod'"), 1);
    EXPECT_FALSE(p->IsInvoking());
}

TEST(TimedCalls, RepeatingAndOrderOfDueCalls) {
    struct Order : Component {
        std::string seen;
        void A() { seen += "A"; }
        void B() { seen += "B"; }
        // Invoke takes a name, and this table is what ties "A" and "B" to the member functions.
        // Being static, it is built once for the type.
        const MethodTable& Methods() const override {
            static const auto t = MethodTable::Of<Order>({{"A", &Order::A}, {"B", &Order::B}});
            return t;
        }
    };
    Engine engine;
    auto* o = GameObject::Create("o")->AddComponent<Order>();
    // B is asked for first but falls due later. The one step of 0.25 s passes both times, so "AB"
    // shows that due calls run by time and not by the order of asking.
    o->Invoke("B", 0.2f);
    o->Invoke("A", 0.15f);
    engine.Step(0.25f);
    EXPECT_EQ(o->seen, "AB");
    o->seen.clear();
    // The first call comes after 0.1 s and the next ones 0.1 s apart, which makes one per frame
    // and five in five frames.
    o->InvokeRepeating("A", 0.1f, 0.1f);
    engine.RunFrames(5, kStep);
    EXPECT_EQ(o->seen, "AAAAA");
    o->CancelInvoke();
    engine.RunFrames(3, kStep);
    EXPECT_EQ(o->seen, "AAAAA");
}

// A component whose routine writes each step it reaches.
struct Stepper : Component {
    std::vector<std::string> steps;
    bool flag = false;
    // Shared with the test, which finishes the operation from outside while Frames is waiting for
    // it.
    std::shared_ptr<AsyncOperation> op = std::make_shared<AsyncOperation>();
    Routine Seconds() {
        steps.push_back("begin@" + std::to_string(Time::frameCount()));
        co_await WaitForSeconds(0.3f);
        steps.push_back("after0.3@" + std::to_string(Time::frameCount()));
    }
    Routine Frames() {
        co_await NextFrame();
        steps.push_back("frame@" + std::to_string(Time::frameCount()));
        co_await WaitUntil([this] { return flag; });
        steps.push_back("flag@" + std::to_string(Time::frameCount()));
        co_await Await(op);
        steps.push_back("op@" + std::to_string(Time::frameCount()));
    }
    // Both pointers lead to variables of the test, which have to stay alive until the routine has
    // resumed.
    Routine EndOfFrame(int* order, int* renderedAt) {
        co_await WaitForEndOfFrame();
        *order = *renderedAt;
    }
    // Has no end of its own, so a test that sees it stop knows that something outside stopped it.
    // The first tick is written at the start, before any wait.
    Routine Forever() {
        for (;;) {
            steps.push_back("tick");
            co_await NextFrame();
        }
    }
};

TEST(Routines, WaitForSecondsFramesConditionsAndOperations) {
    Engine engine;
    auto* s = GameObject::Create("s")->AddComponent<Stepper>();
    engine.Step(kStep);  // frame 1
    s->StartCoroutine(s->Seconds());
    ASSERT_EQ(s->steps.size(), 1u) << "a routine runs at once up to its first wait";
    engine.Step(kStep);
    engine.Step(kStep);
    EXPECT_EQ(s->steps.size(), 1u);
    engine.Step(kStep);  // t = 0.4 >= 0.1 + 0.3
    ASSERT_EQ(s->steps.size(), 2u);
    EXPECT_EQ(s->steps[1], "after0.3@4");

    s->steps.clear();
    auto h = s->StartCoroutine(s->Frames());
    EXPECT_TRUE(engine.RoutineRunning(h));
    engine.Step(kStep);  // 5
    engine.Step(kStep);  // 6
    // Set between frames 6 and 7, so the condition is first found true in frame 7. The operation
    // is marked done between frames 8 and 9 in the same way.
    s->flag = true;
    engine.Step(kStep);  // 7
    engine.Step(kStep);  // 8
    s->op->isDone = true;
    engine.Step(kStep);  // 9
    EXPECT_EQ(s->steps, (std::vector<std::string>{"frame@5", "flag@7", "op@9"}));
    EXPECT_FALSE(engine.RoutineRunning(h));
}

TEST(Routines, EndOfFrameRunsAfterRendering) {
    Engine engine;
    auto* s = GameObject::Create("s")->AddComponent<Stepper>();
    int rendered = 0, seen = -1;
    engine.AddStageHook(Stage::Render, [&] { ++rendered; });
    s->StartCoroutine(s->EndOfFrame(&seen, &rendered));
    engine.Step(kStep);
    // 1 means that the routine read the counter after the drawing. It would be 0 if it had resumed
    // before, and still -1 if it had not resumed at all.
    EXPECT_EQ(seen, 1);
}

// A routine that changes what it waits for from step to step is resumed in
// the right pass each time, beside many that only wait for frames.
TEST(Routines, EachStepIsResumedInThePassOfItsWait) {
    struct Mixed : Component {
        std::vector<std::string>* log = nullptr;
        Routine Steps() {
            for (int round = 0; round < 2; ++round) {
                co_await NextFrame();
                log->push_back("frame@" + std::to_string(Time::frameCount()));
                co_await WaitForEndOfFrame();
                log->push_back("end@" + std::to_string(Time::frameCount()));
                co_await WaitForSeconds(0.25f);
                log->push_back("seconds@" + std::to_string(Time::frameCount()));
            }
        }
        Routine Frames() {
            for (;;) co_await NextFrame();
        }
    };
    Engine engine;
    std::vector<std::string> log;
    auto* g = GameObject::Create("g");
    // These routines share one object with the one under test and wait for a frame over and over,
    // so the engine has many others to handle in the pass where that one changes its kind of wait.
    for (int i = 0; i < 50; ++i) {
        auto* busy = g->AddComponent<Mixed>();
        busy->StartCoroutine(busy->Frames());
    }
    auto* m = g->AddComponent<Mixed>();
    m->log = &log;
    int rendered = 0;
    engine.AddStageHook(Stage::Render, [&] {
        ++rendered;
        log.push_back("render");
    });
    m->StartCoroutine(m->Steps());
    // The second round follows the same sum: its wait starts in frame 5 at 0.5 s, is due at 0.75
    // s, and so ends in frame 8 at 0.8 s. The routine is then finished, and frames 9 and 10 only
    // draw.
    engine.RunFrames(10, kStep);
    // Frame 1 wakes it, its end of frame follows that frame's drawing; the
    // 0.25 s wait from 0.1 s ends in frame 4 (0.4 s), and the next frame wait
    // in frame 5.
    EXPECT_EQ(log, (std::vector<std::string>{"frame@1", "render", "end@1", "render", "render", "seconds@4", "render",
                                             "frame@5", "render", "end@5", "render", "render", "seconds@8", "render",
                                             "render", "render"}));
    EXPECT_EQ(rendered, 10);
}

TEST(Routines, StoppedByDeactivationDestroyAndHandle) {
    Engine engine;
    auto* s = GameObject::Create("s")->AddComponent<Stepper>();
    s->StartCoroutine(s->Forever());
    engine.Step(kStep);
    EXPECT_EQ(s->steps.size(), 2u);
    s->gameObject().SetActive(false);
    // No step lies between the deactivation and this check, so the routines have to be stopped at
    // once and not at the next frame.
    EXPECT_EQ(engine.RunningRoutines(), 0u);
    s->gameObject().SetActive(true);
    engine.Step(kStep);
    EXPECT_EQ(s->steps.size(), 2u) << "a deactivated object's routines do not come back";

    auto h = s->StartCoroutine(s->Forever());
    s->StopCoroutine(h);
    engine.Step(kStep);
    // The new routine wrote one tick as it started, which takes the count from 2 to 3. Stopped by
    // its handle, it adds none in the frame that follows.
    EXPECT_EQ(s->steps.size(), 3u);

    s->StartCoroutine(s->Forever());
    // The check waits until a frame has run, as Destroy, unlike DestroyImmediate, need not take
    // effect within the call.
    Destroy(s);
    engine.Step(kStep);
    EXPECT_EQ(engine.RunningRoutines(), 0u);
}

TEST(Routines, CannotStartOnInactiveObject) {
    Engine engine;
    LogCapture log;
    auto* s = GameObject::Create("s")->AddComponent<Stepper>();
    s->gameObject().SetActive(false);
    auto h = s->StartCoroutine(s->Forever());
    EXPECT_FALSE(h);
    // A routine normally runs up to its first wait inside StartCoroutine. The empty list shows
    // that on an inactive object not even that part runs.
    EXPECT_TRUE(s->steps.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "inactive"));
}

TEST(Routines, RoutineMayStopItselfAndDestroyItsObject) {
    struct Suicidal : Component {
        Routine Run() {
            co_await NextFrame();
            // The routine destroys the object that owns it while its own body is still running, so
            // the engine has to cope with an owner that is gone when control comes back from the
            // resume.
            rl::DestroyImmediate(&gameObject());
        }
    };
    Engine engine;
    auto* s = GameObject::Create("s")->AddComponent<Suicidal>();
    // Taken before the step because s points to nothing valid afterwards; the handle can still be
    // asked whether the object exists.
    Ref<GameObject> h(&s->gameObject());
    s->StartCoroutine(s->Run());
    engine.Step(kStep);
    EXPECT_FALSE(h);
    EXPECT_EQ(engine.RunningRoutines(), 0u);
}

}  // namespace
