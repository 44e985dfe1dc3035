// Hooks that destroy, add, create or deactivate things while the engine is
// itself destroying or deactivating. The memory faults among these show
// under the asan preset; the others as skipped or doubled hooks.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Log.h"
#include "platform/engine/SingleInstance.h"
#include "tests/platform/engine/Probe.h"

using namespace rl;
using rl::testing::Journal;
using rl::testing::Probe;

namespace {

// A component whose hooks do what the case says, and write to the journal.
struct Hooked : Component {
    // While this is null, Note() writes nothing, so hooks that run before it is set leave no line.
    Journal* journal = nullptr;
    std::string tag = "h";
    // Empty unless a test fills one in, and Run() skips the empty ones, so a case sets just the
    // hook it is about.
    std::function<void(Hooked&)> awake, onDisable, onDestroy, update;
    Hooked() { UseUpdate(); }
    void Awake() override { Run("Awake", awake); }
    void OnEnable() override { Note("OnEnable"); }
    void Update() override { Run("Update", update); }
    void OnDisable() override { Run("OnDisable", onDisable); }
    void OnDestroy() override { Run("OnDestroy", onDestroy); }
    // Writes a line in each frame for as long as it lives. A tick count that stops growing is how
    // the tests see that the engine has stopped the routine.
    Routine Forever() {
        for (;;) {
            Note("tick");
            co_await NextFrame();
        }
    }

private:
    void Note(const char* what) {
        if (journal) journal->Add(tag + "." + what);
    }
    void Run(const char* what, const std::function<void(Hooked&)>& fn) {
        // Written before the call, so the hook shows in the journal even when the function
        // destroys this component. Nothing after the call may touch a member.
        Note(what);
        // A copy: the hook may free this component, and the function with it.
        if (auto f = fn) f(*this);
    }
};

// `hook` points to one of the function members above, and `fn` goes into it inside the batch, so
// even an `awake` function is in place before the component wakes. If that function destroys the
// component, the returned pointer must not be used once the hook has run.
Hooked* AddHooked(GameObject* g, Journal& j, std::string tag, std::function<void(Hooked&)> Hooked::*hook = nullptr,
                  std::function<void(Hooked&)> fn = {}) {
    BuildBatch batch;
    auto* h = g->AddComponent<Hooked>();
    h->journal = &j;
    h->tag = std::move(tag);
    if (hook) h->*hook = std::move(fn);
    return h;
}

// The ways a tree comes to die.
enum class Death { Immediate, EndOfFrame, SceneLoad, EngineGone };
const char* Name(Death d) {
    switch (d) {
        case Death::Immediate: return "immediate";
        case Death::EndOfFrame: return "end of frame";
        case Death::SceneLoad: return "scene load";
        case Death::EngineGone: return "engine gone";
    }
    return "?";
}

}  // namespace

// What a dying tree's hooks add or create dies with the tree: it gets no
// hooks, the frame loop never meets it, and nothing is left behind.
TEST(Reentrancy, WhatIsAddedUnderADyingTreeDiesWithIt) {
    using Hook = std::function<void(Hooked&)> Hooked::*;
    struct Addition {
        const char* name;
        std::function<void(Hooked&, Journal&)> add;
    };
    const Addition additions[] = {
        {"component on its own object", [](Hooked& h, Journal& j) {
             BuildBatch batch;  // the journal is set before it could wake
             auto* p = h.gameObject().AddComponent<Probe>();
             p->journal = &j;
             p->tag = "added";
         }},
        {"child object with a component", [](Hooked& h, Journal& j) {
             BuildBatch batch;
             auto* child = GameObject::Create("late child", &h.gameObject());
             auto* p = child->AddComponent<Probe>();
             p->journal = &j;
             p->tag = "added";
         }},
    };
    // Two hooks, two additions and four deaths make sixteen runs, each with its own journal and
    // engine so that nothing carries over.
    for (Hook hook : {&Hooked::onDisable, &Hooked::onDestroy})
        for (const auto& addition : additions)
            for (Death death : {Death::Immediate, Death::EndOfFrame, Death::SceneLoad, Death::EngineGone}) {
                SCOPED_TRACE(std::string(hook == &Hooked::onDisable ? "OnDisable" : "OnDestroy") + " adds a " +
                             addition.name + ", " + Name(death));
                // Kept outside the engine's block: for EngineGone the tree dies at the closing
                // brace, and the counts are read after it.
                Journal j;
                {
                    Engine engine;
                    // The scene to load builds nothing, so a component still alive after the load
                    // can only be a leftover of the old tree.
                    SceneManager::Register("Next", [](Scene&) {});
                    auto* root = GameObject::Create("root");
                    auto* inner = GameObject::Create("inner", root);
                    // The hook sits on the inner object while the root is the one destroyed, so
                    // the addition comes in the middle of the engine's walk through the tree.
                    AddHooked(inner, j, "h", hook, [&j, add = addition.add](Hooked& h) { add(h, j); });
                    engine.Step(0.016f);
                    switch (death) {
                        case Death::Immediate: DestroyImmediate(root); break;
                        case Death::EndOfFrame: Destroy(root); break;
                        case Death::SceneLoad: SceneManager::LoadScene("Next"); break;
                        case Death::EngineGone: break;
                    }
                    if (death != Death::EngineGone) {
                        // A deferred destroy and a scene load need frames to happen at all. The
                        // frames after them would call Update on an added component that had
                        // slipped into the loop.
                        engine.RunFrames(3, 0.016f);
                        EXPECT_EQ(engine.LiveComponents(), 0u);
                    }
                }
                // Awake is the first hook a component gets, so a zero here means that the addition
                // was never woken, not merely cut short.
                EXPECT_EQ(j.Count("added.Awake"), 0) << j.Joined();
                EXPECT_EQ(j.Count("added.Update"), 0) << j.Joined();
                EXPECT_EQ(j.Count("h.OnDestroy"), 1) << j.Joined();
            }
}

// A destroy asked for while the same destroy is under way does nothing more.
TEST(Reentrancy, DestroyFromInsideItsOwnDestructionRunsEachHookOnce) {
    struct Case {
        const char* name;
        std::function<void(Hooked&)> Hooked::*hook;
        std::function<void(Hooked&)> act;
        bool destroyObject;  // the test destroys the object, else the component
    };
    auto self = [](Hooked& h) { DestroyImmediate(&h); };
    auto owner = [](Hooked& h) { DestroyImmediate(&h.gameObject()); };
    // This one only queues the destroy. When the queue is worked off the object is already gone,
    // and the entry must then do nothing.
    auto later = [](Hooked& h) { Destroy(&h.gameObject()); };
    const Case cases[] = {
        {"component destroys itself in OnDestroy", &Hooked::onDestroy, self, false},
        {"component destroys its object in OnDestroy", &Hooked::onDestroy, owner, false},
        {"object destroyed, component destroys it again in OnDestroy", &Hooked::onDestroy, owner, true},
        {"object destroyed, component destroys itself in OnDestroy", &Hooked::onDestroy, self, true},
        {"component destroys its object in OnDisable", &Hooked::onDisable, owner, false},
        {"object destroyed, a later destroy asked in OnDisable", &Hooked::onDisable, later, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal j;
        Engine engine;
        auto* g = GameObject::Create("g");
        // A Ref, because the component is freed below and a raw pointer could not be asked whether
        // it is gone.
        Ref<Hooked> h = AddHooked(g, j, "h", c.hook, c.act);
        Ref<GameObject> object(g);
        engine.Step(0.016f);
        if (c.destroyObject) DestroyImmediate(g);
        else DestroyImmediate(h.Get());
        // Gives the destroy queued by `later` a frame in which to come due.
        engine.RunFrames(2, 0.016f);
        EXPECT_FALSE(h);
        EXPECT_EQ(j.Count("h.OnDisable"), 1) << j.Joined();
        EXPECT_EQ(j.Count("h.OnDestroy"), 1) << j.Joined();
        // Zero also holds where only the component was destroyed and the object lives on, as this
        // was the only component made.
        EXPECT_EQ(engine.LiveComponents(), 0u);
    }
}

TEST(Reentrancy, OnDisableThatDestroysItsObjectDuringDeactivation) {
    Journal j;
    Engine engine;
    auto* panel = GameObject::Create("panel");
    auto* item = GameObject::Create("item", panel);
    Ref<GameObject> itemRef(item);
    // "a" destroys the whole item while the panel's deactivation is still walking through it. "b"
    // on the same item could then miss its OnDisable, or get it twice, once from the destroy and
    // once from the deactivation.
    AddHooked(item, j, "a", &Hooked::onDisable, [](Hooked& h) { DestroyImmediate(&h.gameObject()); });
    AddHooked(item, j, "b");
    AddHooked(panel, j, "panel");
    engine.Step(0.016f);
    panel->SetActive(false);
    engine.Step(0.016f);
    EXPECT_FALSE(itemRef);
    EXPECT_EQ(j.Count("a.OnDisable"), 1) << j.Joined();
    EXPECT_EQ(j.Count("b.OnDisable"), 1) << j.Joined();
    EXPECT_EQ(j.Count("b.OnDestroy"), 1) << j.Joined();
    EXPECT_EQ(j.Count("panel.OnDisable"), 1) << j.Joined();
    // The panel's own component is left: going inactive does not destroy it.
    EXPECT_EQ(engine.LiveComponents(), 1u);
}

// A hook that removes its own component or object must not make the engine
// skip the next sibling, in any of the loops that walk siblings.
TEST(Reentrancy, ASelfRemovingSiblingSkipsNobody) {
    // Removing the component shortens the object's component list, and removing the object
    // shortens its parent's child list. In a plain index loop, taking out entry 0 moves the next
    // one into its place while the loop goes on to 1, so that one is missed.
    auto removeComponent = [](Hooked& h) { DestroyImmediate(&h); };
    auto removeObject = [](Hooked& h) { DestroyImmediate(&h.gameObject()); };

    {
        SCOPED_TRACE("components waking when their object turns active");
        Journal j;
        Engine engine;
        auto* g = GameObject::Create("g");
        // Inactive while both are added, so that neither wakes early and both wake in the same
        // walk.
        g->SetActive(false);
        AddHooked(g, j, "first", &Hooked::awake, removeComponent);
        AddHooked(g, j, "second");
        g->SetActive(true);
        EXPECT_EQ(j.Count("second.Awake"), 1) << j.Joined();
        EXPECT_EQ(j.Count("second.OnEnable"), 1) << j.Joined();
    }
    {
        SCOPED_TRACE("components waking at the end of a build batch");
        Journal j;
        Engine engine;
        auto* g = GameObject::Create("g");
        {
            // One batch spans both additions. AddHooked would end its own batch after the first,
            // which would then wake and remove itself before the second existed.
            BuildBatch batch;
            auto* first = g->AddComponent<Hooked>();
            first->journal = &j;
            first->tag = "first";
            first->awake = removeComponent;
            auto* second = g->AddComponent<Hooked>();
            second->journal = &j;
            second->tag = "second";
        }
        EXPECT_EQ(j.Count("second.Awake"), 1) << j.Joined();
    }
    {
        SCOPED_TRACE("components going dark with their object");
        Journal j;
        Engine engine;
        auto* g = GameObject::Create("g");
        AddHooked(g, j, "first", &Hooked::onDisable, removeComponent);
        Ref<Hooked> second = AddHooked(g, j, "second");
        // Started to check that going dark also stops routines, which a skipped component would
        // keep running.
        second->StartCoroutine(second->Forever());
        engine.Step(0.016f);
        g->SetActive(false);
        EXPECT_EQ(j.Count("second.OnDisable"), 1) << j.Joined();
        // Counted once the object is dark, so any growth over the next frames comes from a routine
        // that is still alive.
        const int ticks = j.Count("second.tick");
        engine.RunFrames(3, 0.016f);
        EXPECT_EQ(j.Count("second.tick"), ticks) << "the routine of an inactive object must stop";
    }
    {
        SCOPED_TRACE("children turning active with their parent");
        Journal j;
        Engine engine;
        auto* panel = GameObject::Create("panel");
        panel->SetActive(false);
        // Waking destroys this child's whole object while the panel is still going through its
        // children; `next` comes right after it.
        AddHooked(GameObject::Create("resizer", panel), j, "resizer", &Hooked::awake, removeObject);
        auto* next = GameObject::Create("next", panel);
        AddHooked(next, j, "next");
        panel->SetActive(true);
        EXPECT_TRUE(next->activeInHierarchy());
        EXPECT_EQ(j.Count("next.OnEnable"), 1) << j.Joined();
    }
    {
        SCOPED_TRACE("children going dark with their parent");
        Journal j;
        Engine engine;
        auto* panel = GameObject::Create("panel");
        // The same removal on the way down: the first child destroys its object as it goes dark,
        // and the walk must still reach `next`.
        AddHooked(GameObject::Create("first", panel), j, "first", &Hooked::onDisable, removeObject);
        auto* next = GameObject::Create("next", panel);
        Ref<Hooked> nextProbe = AddHooked(next, j, "next");
        nextProbe->StartCoroutine(nextProbe->Forever());
        engine.Step(0.016f);
        panel->SetActive(false);
        EXPECT_FALSE(next->activeInHierarchy());
        EXPECT_EQ(j.Count("next.OnDisable"), 1) << j.Joined();
        const int ticks = j.Count("next.tick");
        engine.RunFrames(2, 0.016f);
        EXPECT_EQ(j.Count("next.tick"), ticks);
    }
}

// Destroying and deactivating a tree call OnDisable in one order: leaves
// first. A destroy then calls OnDestroy in the same order.
TEST(Reentrancy, DestroyAndDeactivateShareOneOrder) {
    // Components are added from the parent down, the reverse of the order expected below, so the
    // result cannot simply follow creation.
    auto build = [](Journal& j) {
        auto* parent = GameObject::Create("parent");
        auto* child = GameObject::Create("child", parent);
        auto* grandchild = GameObject::Create("grandchild", child);
        AddHooked(parent, j, "p");
        AddHooked(child, j, "c");
        AddHooked(grandchild, j, "g");
        return parent;
    };
    Journal j;
    Engine engine;
    auto* a = build(j);
    engine.Step(0.016f);
    j.lines.clear();
    a->SetActive(false);
    EXPECT_EQ(j.Joined(), "g.OnDisable c.OnDisable p.OnDisable");

    // The first tree stays in the scene but is already dark, so it adds no lines while the second
    // is destroyed.
    j.lines.clear();
    auto* b = build(j);
    engine.Step(0.016f);
    j.lines.clear();
    DestroyImmediate(b);
    // The destroy makes two passes over the tree: every OnDisable comes before the first
    // OnDestroy, instead of each object finishing both in turn.
    EXPECT_EQ(j.Joined(), "g.OnDisable c.OnDisable p.OnDisable g.OnDestroy c.OnDestroy p.OnDestroy");
}

TEST(Reentrancy, AnUpdateOverrideThatCallsItsBaseKeepsBeingCalled) {
    struct Base : Component {
        int baseCalls = 0;
        // The request made here also covers Derived, whose constructor runs this one first.
        Base() { UseUpdate(); }
        void Update() override { ++baseCalls; }
    };
    struct Derived : Base {
        int calls = 0;
        void Update() override {
            // Both counters must reach 5 in five frames: calling the base version must not be
            // taken as a sign that Update is not wanted.
            Base::Update();
            ++calls;
        }
    };
    struct Plain : Component {
        int calls = 0;
        // Overriding Update is not enough; without UseUpdate() the engine does not call it.
        void Update() override { ++calls; }
    };
    Engine engine;
    auto* d = GameObject::Create("d")->AddComponent<Derived>();
    auto* root = GameObject::Create("root")->AddComponent<Base>();
    auto* plain = GameObject::Create("plain")->AddComponent<Plain>();
    engine.RunFrames(5, 0.016f);
    EXPECT_EQ(d->calls, 5);
    EXPECT_EQ(d->baseCalls, 5);
    EXPECT_EQ(root->baseCalls, 5);
    EXPECT_EQ(plain->calls, 0) << "a component that did not ask for Update gets none";

    // The request can be changed at run time. Over the next two frames Derived stays at 5 while
    // Plain goes from 0 to 2.
    d->UseUpdate(false);
    plain->UseUpdate();
    engine.RunFrames(2, 0.016f);
    EXPECT_EQ(d->calls, 5);
    EXPECT_EQ(plain->calls, 2);
}

// The first manager to wake takes Instance. For one that wakes while it is taken, the
// DestroyComponent choice removes the component from inside its own Awake and leaves its object in
// place.
struct DuplicateManager : Hooked {
    static inline Ref<DuplicateManager> Instance;
    void Awake() override {
        // Runs first so that the duplicate's Awake still reaches the journal; after
        // RegisterInstance the component may be gone.
        Hooked::Awake();
        RegisterInstance(Instance, this, Duplicates::DestroyComponent);
    }
    void Start() override {
        if (journal) journal->Add(tag + ".Start");
    }
};

TEST(Reentrancy, ADuplicateThatDestroysItsComponentDoesNothingMore) {
    using Manager = DuplicateManager;
    Journal j;
    Engine engine;
    // Instance is static and outlives each engine, so it is cleared here and again at the end to
    // keep tests apart.
    Manager::Instance.Reset();
    for (const char* tag : {"first", "second"}) {
        // The batch ends with each pass, so "first" has woken and taken Instance before "second"
        // is created.
        BuildBatch batch;
        auto* m = GameObject::Create(tag)->AddComponent<Manager>();
        m->journal = &j;
        m->tag = tag;
    }
    engine.RunFrames(2, 0.016f);
    EXPECT_EQ(j.Count("first.OnEnable"), 1) << j.Joined();
    EXPECT_EQ(j.Count("second.Awake"), 1) << j.Joined();
    // The duplicate was destroyed during Awake, so the hooks that would normally follow, from
    // OnEnable to Update, must not come.
    EXPECT_EQ(j.Count("second.OnEnable"), 0) << j.Joined();
    EXPECT_EQ(j.Count("second.Start"), 0) << j.Joined();
    EXPECT_EQ(j.Count("second.Update"), 0) << j.Joined();
    EXPECT_TRUE(GameObject::Find("second")) << "only the component goes";
    EXPECT_EQ(FindObjectsOfType<Manager>().size(), 1u);
    Manager::Instance.Reset();
}

// A listener that never removed itself is not called once it is gone.
TEST(Reentrancy, AnEventForgetsDestroyedListeners) {
    struct Listener : Component {
        int* calls = nullptr;
        void OnValue(int) { ++*calls; }
    };
    // Declared before the engine, so the event outlives its listeners and still holds their
    // entries when they are gone.
    Event<int> event;
    int methodCalls = 0, lambdaCalls = 0;
    Engine engine;
    auto* g = GameObject::Create("listener");
    auto* l = g->AddComponent<Listener>();
    l->calls = &methodCalls;
    // A method and a lambda are both added with `l` as owner, and both must fall silent with it.
    // The lambda touches nothing of `l`, so only the owner can tell the event that it is out of
    // date.
    event.Add(l, &Listener::OnValue);
    event.Add(l, [&lambdaCalls](int) { ++lambdaCalls; });
    event.Raise(1);
    EXPECT_EQ(methodCalls, 1);
    EXPECT_EQ(lambdaCalls, 1);

    DestroyImmediate(g);
    event.Raise(2);
    EXPECT_EQ(methodCalls, 1);
    EXPECT_EQ(lambdaCalls, 1);
    EXPECT_TRUE(event.Empty());

    // One listener destroying another during a raise.
    auto* killer = GameObject::Create("killer")->AddComponent<Listener>();
    auto* victim = GameObject::Create("victim")->AddComponent<Listener>();
    int killerCalls = 0, victimCalls = 0;
    killer->calls = &killerCalls;
    victim->calls = &victimCalls;
    // The killer was added first, so the victim is destroyed before the raise gets to it. Whether
    // a listener is alive must be checked just before its call, not once at the start of the
    // raise.
    event.Add(killer, [&, victim](int) {
        ++killerCalls;
        DestroyImmediate(&victim->gameObject());
    });
    event.Add(victim, &Listener::OnValue);
    event.Raise(3);
    EXPECT_EQ(killerCalls, 1);
    EXPECT_EQ(victimCalls, 0);
    // The victim's entry no longer counts; the killer's is the one left.
    EXPECT_EQ(event.Count(), 1u);
}

// While paused no game time passes and nothing of the game runs; real time
// and the input stage go on.
TEST(Pause, StopsGameTimeUpdatesTimedCallsAndGameRoutines) {
    struct Player : Component {
        int updates = 0, lateUpdates = 0, timed = 0, gameTicks = 0, realTicks = 0;
        std::vector<bool> pauses;
        Player() {
            UseUpdate();
            UseLateUpdate();
        }
        void Update() override { ++updates; }
        void LateUpdate() override { ++lateUpdates; }
        void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
        void Tick() { ++timed; }
        // InvokeRepeating is given its method as a string, and this table is what turns "Tick"
        // into a call. Being static, it is built once, on first use.
        const MethodTable& Methods() const override {
            static const auto t = MethodTable::Of<Player>({{"Tick", &Player::Tick}});
            return t;
        }
        Routine GameClock() {
            for (;;) {
                co_await WaitForSeconds(0.1f);
                ++gameTicks;
            }
        }
        Routine RealClock() {
            for (;;) {
                // A wait of zero real seconds is over by the next frame that looks at it, so the
                // count does not depend on how fast the machine runs the frames.
                co_await WaitForSecondsRealtime(0.0f);
                ++realTicks;
            }
        }
    };
    Engine engine;
    auto* p = GameObject::Create("p")->AddComponent<Player>();
    p->InvokeRepeating("Tick", 0.1f, 0.1f);
    p->StartCoroutine(p->GameClock());
    p->StartCoroutine(p->RealClock());
    // Sixty frames make one second, enough for the 0.1 s timers to fire several times before the
    // pause.
    engine.RunFrames(60, 1.f / 60);
    const double time = engine.time();
    // Snapshots from just before the pause. All but the real-time count must still hold after it.
    const int updates = p->updates, late = p->lateUpdates, timed = p->timed, ticks = p->gameTicks, real = p->realTicks;
    EXPECT_GT(timed, 0);
    EXPECT_GT(ticks, 0);

    engine.SendApplicationPause(true);
    engine.SendApplicationPause(true);  // said twice, told once
    // Five seconds of frames. If game time leaked through the pause, the 0.1 s timers would add
    // about fifty calls.
    engine.RunFrames(300, 1.f / 60);
    EXPECT_DOUBLE_EQ(engine.time(), time);
    EXPECT_EQ(engine.deltaTime(), 0.f);
    EXPECT_EQ(p->updates, updates);
    EXPECT_EQ(p->lateUpdates, late);
    EXPECT_EQ(p->timed, timed);
    EXPECT_EQ(p->gameTicks, ticks);
    EXPECT_GT(p->realTicks, real) << "waits on real time go on";

    engine.SendApplicationPause(false);
    engine.RunFrames(60, 1.f / 60);
    // One second of frames adds one second of game time, and the five paused seconds are not made
    // up for. The tolerance covers the rounding of sixty added steps.
    EXPECT_NEAR(engine.time(), time + 1.0, 1e-3) << "game time resumes where it stopped";
    EXPECT_EQ(p->updates, updates + 60);
    // One second at 0.1 s apart gives ten more calls; one either way allows for where in an
    // interval the count started.
    EXPECT_NEAR(p->timed, timed + 10, 1);
    // The repeated pause left no entry of its own, so there is one true and one false.
    EXPECT_EQ(p->pauses, (std::vector<bool>{true, false}));
}
