/*
 * Steps a real Engine through frames and checks when component hooks run, when destroyed things
 * go, and how the object tree, type lookup and application events answer. An Engine is made before
 * any object, since objects are created without naming one and land in its active scene. Probe
 * components write each hook to a Journal as tag and hook name, and the tests compare the joined
 * lines or count one of them. Awake, OnEnable and OnDisable run inside the call that causes them,
 * while Start, the updates and deferred destroys wait for Step or RunFrames. Ref handles tell
 * whether something is gone without touching freed memory.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/platform/engine/Probe.h"

using namespace rl;
using rl::testing::Journal;
using rl::testing::Probe;

namespace {

// The batch ends as the function returns, so with an active object the caller finds Awake and
// OnEnable already in the journal. With an inactive one nothing is written until it is activated.
Probe* AddProbe(GameObject* g, Journal& j, const std::string& tag) {
    BuildBatch batch;  // fields first, then Awake, as a scene builder does
    auto* p = g->AddComponent<Probe>();
    p->journal = &j;
    p->tag = tag;
    return p;
}

TEST(Lifecycle, HooksRunInFrameOrder) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    AddProbe(GameObject::Create("a"), j, "a");
    EXPECT_EQ(j.Joined(), "a.Awake a.OnEnable");
    engine.Step(0.016f);
    EXPECT_EQ(j.Joined(), "a.Awake a.OnEnable a.Start a.Update a.LateUpdate");
    engine.Step(0.016f);
    // Start belongs to the first frame only; the second adds just another Update and LateUpdate.
    EXPECT_EQ(j.Count("a.Start"), 1);
    EXPECT_EQ(j.Count("a.Update"), 2);
}

TEST(Lifecycle, ComponentOnInactiveObjectAwakesOnFirstActivation) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", parent);
    // The child's own flag stays on. An inactive parent is enough to hold back Awake.
    parent->SetActive(false);
    AddProbe(child, j, "c");
    engine.Step(0.016f);
    EXPECT_TRUE(j.lines.empty()) << j.Joined();
    EXPECT_FALSE(child->activeInHierarchy());

    // Waking happens inside SetActive, before any frame runs, but Start still waits for the next
    // Step.
    parent->SetActive(true);
    EXPECT_EQ(j.Joined(), "c.Awake c.OnEnable");
    engine.Step(0.016f);
    EXPECT_EQ(j.Joined(), "c.Awake c.OnEnable c.Start c.Update c.LateUpdate");

    // Going dark and back repeats only the OnDisable and OnEnable pair. Counting the first
    // activation, that makes one disable and two enables.
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(j.Count("c.Awake"), 1);
    EXPECT_EQ(j.Count("c.OnDisable"), 1);
    EXPECT_EQ(j.Count("c.OnEnable"), 2);
}

TEST(Lifecycle, DisabledComponentAwakesButDoesNotStartOrUpdate) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    auto* g = GameObject::Create("g");
    Probe* p;
    {
        BuildBatch batch;
        p = g->AddComponent<Probe>();
        p->journal = &j;
        // Disabled before the batch ends, so the component wakes already disabled: Awake runs,
        // OnEnable waits for SetEnabled(true), and Start for the frame after that.
        p->SetEnabled(false);
    }
    engine.Step(0.016f);
    EXPECT_EQ(j.Joined(), "p.Awake");
    p->SetEnabled(true);
    EXPECT_EQ(j.Joined(), "p.Awake p.OnEnable");
    engine.Step(0.016f);
    EXPECT_EQ(j.Count("p.Start"), 1);
    EXPECT_EQ(j.Count("p.Update"), 1);
}

TEST(Lifecycle, ComponentCreatedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        Journal* j;
        bool done = false;
        Spawner() { UseUpdate(); }
        void Update() override {
            if (done) return;
            // One Probe only; a new one in each frame would blur the counts of "late" lines.
            done = true;
            auto* p = gameObject().AddComponent<Probe>();
            p->journal = j;
            p->tag = "late";
        }
    };
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    auto* s = GameObject::Create("s")->AddComponent<Spawner>();
    s->j = &j;
    engine.Step(0.016f);
    // Awake ran inside AddComponent, before the journal was set: only later hooks show.
    EXPECT_EQ(j.Count("late.Update"), 0);
    engine.Step(0.016f);
    EXPECT_EQ(j.Count("late.Start"), 1);
    EXPECT_EQ(j.Count("late.Update"), 1);
}

// The phases run across all components: both Starts, then both Updates, then both LateUpdates,
// rather than one component finishing its hooks before the next begins.
TEST(Lifecycle, UpdatesFollowCreationOrder) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    auto* second = GameObject::Create("second");
    auto* first = GameObject::Create("first");
    AddProbe(second, j, "1");
    AddProbe(first, j, "2");
    j.lines.clear();
    engine.Step(0.016f);
    EXPECT_EQ(j.Joined(), "1.Start 2.Start 1.Update 2.Update 1.LateUpdate 2.LateUpdate");
}

TEST(Destroy, DeferredToEndOfFrameAndHandlesGoEmpty) {
    struct SelfDestroy : Component {
        bool seenAfterDestroy = false;
        SelfDestroy() { UseUpdate(); }
        void Update() override {
            rl::Destroy(&gameObject());
            seenAfterDestroy = gameObject().GetComponent<SelfDestroy>() == this;
        }
    };
    Engine engine;
    auto* g = GameObject::Create("g");
    auto* s = g->AddComponent<SelfDestroy>();
    // Raw `g` and `s` dangle once the frame has ended, so only these handles may be looked at
    // after the Step.
    Ref<GameObject> handle(g);
    Ref<SelfDestroy> comp(s);
    engine.Step(0.016f);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(comp);
    EXPECT_TRUE(handle == nullptr);
}

TEST(Destroy, ImmediateRunsHooksAtOnceAndChildrenGoToo) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", parent);
    AddProbe(parent, j, "p");
    AddProbe(child, j, "c");
    engine.Step(0.016f);
    j.lines.clear();
    Ref<GameObject> c(child);
    // Everything happens inside this call. No Step follows, yet the hooks are in the journal, the
    // child is gone and the scene has no roots.
    DestroyImmediate(parent);
    EXPECT_FALSE(c);
    EXPECT_EQ(j.Count("p.OnDisable"), 1);
    EXPECT_EQ(j.Count("p.OnDestroy"), 1);
    EXPECT_EQ(j.Count("c.OnDestroy"), 1);
    EXPECT_TRUE(engine.ActiveScene()->roots().empty());
}

TEST(Destroy, WithDelayWaitsForGameTime) {
    Engine engine;
    auto* g = GameObject::Create("g");
    Ref<GameObject> h(g);
    // At 0.02 s a frame, 20 frames make 0.4 s and the object lives on; 26 make 0.52 s, which is
    // past the delay.
    Destroy(g, 0.5f);
    engine.RunFrames(20, 0.02f);  // 0.4 s
    EXPECT_TRUE(h);
    engine.RunFrames(6, 0.02f);
    EXPECT_FALSE(h);
}

TEST(Destroy, DestroyingAComponentKeepsItsObject) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    auto* g = GameObject::Create("g");
    auto* p = AddProbe(g, j, "p");
    Destroy(p);
    engine.Step(0.016f);
    EXPECT_EQ(g->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(j.Count("p.OnDestroy"), 1);
    EXPECT_TRUE(Ref<GameObject>(g));
}

TEST(Hierarchy, ActiveInHierarchyAndWorldTransforms) {
    Engine engine;
    auto* root = GameObject::Create("root");
    auto* child = GameObject::Create("child", root);
    root->transform().SetLocalPosition({10, 0, 0});
    root->transform().SetLocalRotation(90);
    root->transform().SetLocalScale({2, 2, 1});
    child->transform().SetLocalPosition({1, 0, 0});
    // The local (1, 0, 0) is scaled by 2 to (2, 0, 0), turned 90 degrees to (0, 2, 0) and moved by
    // the root's position to (10, 2, 0).
    Vec3 w = child->transform().position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    // A world position has to be worked back through the parent: (-10, 0) from the root, turned
    // back to (0, 10), halved to a local (0, 5).
    child->transform().SetPosition({0, 0, 0});
    EXPECT_NEAR(child->transform().position().x, 0, 1e-4);
    EXPECT_NEAR(child->transform().position().y, 0, 1e-4);

    // Reparenting with the world position kept.
    child->transform().SetParent(nullptr);
    EXPECT_NEAR(child->transform().localPosition().x, 0, 1e-4);
    EXPECT_EQ(child->parent(), nullptr);
    // A child without a parent becomes a root of the scene, next to "root".
    EXPECT_EQ(engine.ActiveScene()->roots().size(), 2u);

    root->SetActive(false);
    child->transform().SetParent(&root->transform());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(child->Path(), "root/child");
    // The scene's path lookup reaches the child although its root is inactive, whereas
    // GameObject::Find passes over inactive objects, as the lookup test shows.
    EXPECT_EQ(engine.ActiveScene()->Find("root/child"), child);
}

TEST(Hierarchy, SiblingIndexReorders) {
    Engine engine;
    auto* p = GameObject::Create("p");
    for (auto n : {"a", "b", "c"}) GameObject::Create(n, p);
    // The order goes from a, b, c to c, a, b, and the later SetAsLastSibling turns it back into a,
    // b, c.
    p->transform().GetChild(2).SetSiblingIndex(0);
    EXPECT_EQ(p->transform().GetChild(0).gameObject().name(), "c");
    EXPECT_EQ(p->transform().GetChild(1).gameObject().name(), "a");
    p->transform().GetChild(0).SetAsLastSibling();
    EXPECT_EQ(p->transform().GetChild(2).gameObject().name(), "c");
}

TEST(TypeLookup, FindsFirstIncludingInactiveUnlessAsked) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    auto* hidden = GameObject::Create("hidden");
    hidden->SetActive(false);
    auto* p1 = AddProbe(hidden, j, "1");
    auto* p2 = AddProbe(GameObject::Create("shown"), j, "2");
    // Inactive objects are included by default, even one whose component has never woken; passing
    // false leaves them out.
    EXPECT_EQ(FindFirstObjectOfType<Probe>(), p1);
    EXPECT_EQ(FindFirstObjectOfType<Probe>(false), p2);
    EXPECT_EQ(FindObjectsOfType<Probe>(true).size(), 2u);
    EXPECT_EQ(GameObject::Find("hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("shown"), &p2->gameObject());
}

TEST(ApplicationEvents, ReachComponentsOfActiveObjects) {
    struct Listener : Component {
        std::vector<std::string> seen;
        void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
        void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
    };
    Engine engine;
    auto* on = GameObject::Create("on")->AddComponent<Listener>();
    auto* offObj = GameObject::Create("off");
    auto* off = offObj->AddComponent<Listener>();
    offObj->SetActive(false);
    // Both events arrive inside the Send calls, with no frame in between.
    engine.SendApplicationPause(true);
    engine.SendApplicationFocus(false);
    EXPECT_EQ(on->seen, (std::vector<std::string>{"pause", "blur"}));
    EXPECT_TRUE(off->seen.empty());
}

}  // namespace
