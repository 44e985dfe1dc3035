// Static events, single instances, optional printing, the main-thread queue
// and the message bridge.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Log.h"
#include "platform/engine/Optional.h"
#include "platform/engine/SingleInstance.h"
#include "tests/platform/engine/Probe.h"

using namespace rl;
using rl::testing::Journal;
using rl::testing::Probe;

namespace {

// Records what it is sent. Also stores ten times the value, so calls to two methods of the same
// object can be told apart in one list.
struct Listener {
    std::vector<int> got;
    Event<int>* other = nullptr;
    Listener* victim = nullptr;
    void On(int v) { got.push_back(v); }
    // Changes the event from inside its own raise. With other or victim left null it only records
    // the value.
    void OnAndRemoveVictim(int v) {
        got.push_back(v);
        if (other && victim) other->Remove(victim, &Listener::On);
    }
    void Also(int v) { got.push_back(v * 10); }
};

TEST(Events, AddRemoveByObjectAndMethod) {
    Event<int> e;
    e.Raise(1);  // empty: nothing happens
    Listener a, b;
    e.Add(&a, &Listener::On);
    e.Add(&a, &Listener::Also);
    e.Add(&b, &Listener::On);
    e.Raise(2);
    e.Remove(&a, &Listener::On);  // only that method of that object
    e.Raise(3);
    // The raise of 2 reaches both methods of a in the order they were added, giving 2 and 20.
    // After On is removed, the raise of 3 adds just 30.
    EXPECT_EQ(a.got, (std::vector<int>{2, 20, 30}));
    EXPECT_EQ(b.got, (std::vector<int>{2, 3}));
    e.Remove(&a, &Listener::On);  // absent: no effect
    EXPECT_EQ(e.Count(), 2u);
}

TEST(Events, ChangesDuringRaiseAreSafe) {
    Event<int> e;
    Listener first, victim, late;
    first.other = &e;
    first.victim = &victim;
    // Added before victim, so the removal happens before victim's turn comes. Also is added after
    // victim, and its 10 shows that the removal does not make the raise skip the listener behind
    // it.
    e.Add(&first, &Listener::OnAndRemoveVictim);
    e.Add(&victim, &Listener::On);
    e.Add(&first, &Listener::Also);
    // A listener that adds another during the raise.
    e.Add(&late, [&](int) { e.Add(&late, &Listener::On); });
    e.Raise(1);
    EXPECT_TRUE(victim.got.empty()) << "removed during the raise: not called";
    EXPECT_EQ(first.got, (std::vector<int>{1, 10}));
    EXPECT_TRUE(late.got.empty()) << "added during the raise: called from the next one";
    e.Raise(2);
    // The lambda adds late once more during this raise, but that addition waits as well. The
    // single 2 comes from the one made in the first raise.
    EXPECT_EQ(late.got, (std::vector<int>{2}));
}

// Instance is static and outlives the engine of a test, so the tests reset it before and after
// use; otherwise a registration could reach into the next case.
struct Manager : Component {
    static inline Ref<Manager> Instance;
    Duplicates policy = Duplicates::KeepFirst;
    bool registered = false;
    bool laterStep = false;
    void Awake() override {
        // With DestroyObjectNow a duplicate is gone once this returns false:
        // nothing of it may be touched afterwards.
        const Duplicates p = policy;
        const bool mine = RegisterInstance(Instance, this, p);
        if (!mine && p == Duplicates::DestroyObjectNow) return;
        registered = mine;
        laterStep = true;
    }
};

struct Made {
    Ref<Manager> manager;
    Ref<GameObject> object;
};

// Handles, not pointers: a duplicate may be gone once its Awake has run.
Made MakeManager(Duplicates policy, const char* name) {
    Made made;
    // Awake reads policy, so it must not run before the assignment below. The batch spans both the
    // creation and the assignment.
    BuildBatch batch;
    auto* m = GameObject::Create(name)->AddComponent<Manager>();
    m->policy = policy;
    made.manager = m;
    made.object = &m->gameObject();
    return made;
}

TEST(SingleInstances, FourPolicies) {
    // What becomes of the second manager: DestroyObjectNow takes object and component,
    // DestroyComponent leaves the bare object, KeepFirst leaves both but unregistered, and
    // RegisterLast puts it in the first one's place.
    struct Case {
        Duplicates policy;
        bool secondRegistered;
        bool secondObjectSurvives;
        bool secondComponentSurvives;
    };
    for (Case c : {Case{Duplicates::DestroyObjectNow, false, false, false},
                   Case{Duplicates::DestroyComponent, false, true, false},
                   Case{Duplicates::KeepFirst, false, true, true},
                   Case{Duplicates::RegisterLast, true, true, true}}) {
        Engine engine;
        Manager::Instance.Reset();
        Manager* first = MakeManager(c.policy, "first").manager.Get();
        auto [secondRef, secondObj] = MakeManager(c.policy, "second");
        engine.Step(0.016f);
        SCOPED_TRACE(static_cast<int>(c.policy));
        // The extra test of secondRef matters when the second manager is gone: its handle then
        // gives null, and an empty Instance would compare equal to it.
        EXPECT_EQ(Manager::Instance.Get() == secondRef.Get() && secondRef, c.secondRegistered);
        if (!c.secondRegistered) {
            EXPECT_EQ(Manager::Instance.Get(), first);
        }
        EXPECT_EQ(bool(secondObj), c.secondObjectSurvives);
        EXPECT_EQ(bool(secondRef), c.secondComponentSurvives);
        Manager::Instance.Reset();
    }
}

TEST(SingleInstances, RegistrationClearsWhenTheInstanceIsDestroyed) {
    Engine engine;
    Manager::Instance.Reset();
    auto m = MakeManager(Duplicates::KeepFirst, "m");
    EXPECT_TRUE(Manager::Instance);
    DestroyImmediate(m.object.Get());
    EXPECT_FALSE(Manager::Instance) << "a handle to a destroyed instance is empty";
    // DestroyObjectNow is the strictest choice here: if the destroyed instance still counted as
    // registered, the new one would be removed as a duplicate.
    auto again = MakeManager(Duplicates::DestroyObjectNow, "again");
    EXPECT_EQ(Manager::Instance.Get(), again.manager.Get());
    EXPECT_TRUE(again.manager);
    Manager::Instance.Reset();
}

enum class Phase { NO_ADS, HIGH_CPM };
// Kept in the same namespace as Phase, where argument-dependent lookup finds it from inside a
// template.
const char* ToString(Phase p) { return p == Phase::NO_ADS ? "NO_ADS" : "HIGH_CPM"; }

TEST(OptionalText, EmptyPrintsAsEmptyText) {
    EXPECT_EQ(OptionalText(std::optional<Phase>{}), "");
    EXPECT_EQ(OptionalText(std::optional<Phase>{Phase::HIGH_CPM}), "HIGH_CPM");
    EXPECT_EQ(OptionalText(std::optional<int>{7}), "7");
}

TEST(MainThreadQueue, ManyProducersDrainedInPostingOrderOncePerFrame) {
    Engine engine;
    // 8 threads with 500 closures each put 4000 in the queue before the first frame.
    constexpr int kThreads = 8, kEach = 500;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen] {
            // The producers only post. The push_back calls run later, inside Step on the main
            // thread, so the vectors need no lock. t and i are copied because the loops go on
            // changing them.
            for (int i = 0; i < kEach; ++i) MainThread::Post([t, i, &seen] { seen[t].push_back(i); });
        });
    for (auto& th : threads) th.join();
    // A closure posted while draining waits for the next frame.
    int later = 0;
    MainThread::Post([&] { MainThread::Post([&] { ++later; }); });
    engine.Step(0.016f);
    EXPECT_EQ(later, 0);
    engine.Step(0.016f);
    EXPECT_EQ(later, 1);
    // Order is checked within each thread only; how the threads interleave is left open.
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i);
    }
}

TEST(MessageBridge, DeliversOnMainThreadByNames) {
    // Declared before the engine and so destroyed after it, because the probe holds a plain
    // pointer to it.
    Journal j;
    Engine engine;
    LogCapture log;
    auto* p = GameObject::Create("Receiver")->AddComponent<Probe>();
    p->journal = &j;
    std::thread sender([] {
        MessageBridge::Send("Receiver", "Say", "hello");
        MessageBridge::Send("Nobody", "Say", "x");
        MessageBridge::Send("Receiver", "Shout", "x");
    });
    // Joining first means that all three messages have been sent before the check below, so an
    // empty journal shows they are waiting for the frame and not merely late.
    sender.join();
    EXPECT_TRUE(j.lines.empty() || j.lines.back() != "p.Say:hello") << "nothing before the frame";
    engine.Step(0.016f);
    EXPECT_EQ(j.Count("p.Say:hello"), 1);
    // The two bad messages fail at different lookups, one at the object's name and one at the
    // method's, and neither stops the good one.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no active object named 'Nobody'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Receiver' has no method 'Shout'"));
}

}  // namespace
