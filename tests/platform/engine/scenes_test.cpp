/*
 * Checks scene loading, prefab instantiation and text resources against a live Engine that the
 * tests step by hand. Scenes and templates are registered as callbacks under a name, then loaded
 * by that name, and the outcome is read from GameObject::Find, the journal, the captured log or
 * the returned operation. SceneManager, Prefabs and Resources are reached through static calls, so
 * an Engine is constructed before anything is registered. Background preparations run beside the
 * test thread; atomics let a test hold one back and count how often it ran.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "tests/platform/engine/Probe.h"

using namespace rl;
using rl::testing::Journal;
using rl::testing::Probe;

namespace {

// Registers two scenes: A, whose probe writes to the journal, and B, which leaves the journal
// alone, so entries added after a switch to B come from A's teardown. The callback for A captures
// this, so a Fixture must stay at its address while A can still be loaded.
struct Fixture {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    Fixture() {
        SceneManager::Register("A", [this](Scene&) {
            auto* p = GameObject::Create("a-root")->AddComponent<Probe>();
            p->journal = &j;  // set before Awake: the scene is built in a batch
            p->tag = "a";
        });
        SceneManager::Register("B", [](Scene&) { GameObject::Create("b-root"); });
    }
};

TEST(Scenes, LoadReplacesEverythingButSurvivors) {
    Fixture f;
    SceneManager::LoadScene("A");
    // Outside a frame the load has finished when LoadScene returns. No frame has been stepped yet,
    // so only the wake-up calls are in the journal.
    EXPECT_EQ(f.j.Joined(), "a.Awake a.OnEnable");
    auto* keeper = GameObject::Create("keeper");
    // Only the parent is marked to survive; finding the child after the load shows that survival
    // covers the hierarchy below a marked object.
    GameObject::Create("keeper-child", keeper);
    DontDestroyOnLoad(keeper);
    auto* local = GameObject::Create("local");
    // A Ref turns false once its object is destroyed, whereas the raw pointer would dangle and
    // could not be tested.
    Ref<GameObject> localRef(local);

    SceneManager::LoadScene("B");
    EXPECT_FALSE(localRef);
    EXPECT_EQ(f.j.Count("a.OnDestroy"), 1);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    EXPECT_NE(GameObject::Find("keeper-child"), nullptr);
    EXPECT_NE(GameObject::Find("b-root"), nullptr);
    EXPECT_EQ(SceneManager::ActiveScene()->name(), "B");
}

TEST(Scenes, LoadDuringFrameHappensAtItsEnd) {
    // Requests the load inside Update, then looks for the old scene's root at once. A hit proves
    // that the request was only queued and the old scene still stands for the rest of the frame.
    struct Loader : Component {
        bool seenOld = false;
        Loader() { UseUpdate(); }
        void Update() override {
            SceneManager::LoadScene("B");
            seenOld = GameObject::Find("a-root") != nullptr;
        }
    };
    Fixture f;
    SceneManager::LoadScene("A");
    auto* keeper = GameObject::Create("keeper");
    // The loader must outlive the scene change, because seenOld is read through its pointer after
    // the step.
    DontDestroyOnLoad(keeper);
    auto* loader = keeper->AddComponent<Loader>();
    f.engine.Step(0.016f);
    EXPECT_TRUE(loader->seenOld);
    EXPECT_EQ(GameObject::Find("a-root"), nullptr);
    EXPECT_NE(GameObject::Find("b-root"), nullptr);
}

TEST(Scenes, LoadNamedByAnObjectThatTheLoadDestroys) {
    // A scene-jump button passes its own field; outside a frame the load runs
    // at once and frees the button while the name is still in use.
    struct Jumper : Component {
        std::string target = "B";
        void Go() { SceneManager::LoadScene(target); }
    };
    Fixture f;
    SceneManager::LoadScene("A");
    GameObject::Create("jumper")->AddComponent<Jumper>()->Go();
    EXPECT_NE(GameObject::Find("b-root"), nullptr);
    // The jumper being gone confirms that the load did destroy the owner of the name it was given.
    EXPECT_EQ(GameObject::Find("jumper"), nullptr);
}

TEST(Scenes, UnknownSceneIsLoggedAndNothingChanges) {
    Fixture f;
    LogCapture log;
    SceneManager::LoadScene("A");
    SceneManager::LoadScene("Nowhere");
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_NE(GameObject::Find("a-root"), nullptr);
    // One message comes from the immediate load and one from the background load.
    EXPECT_EQ(log.Count("no scene named 'Nowhere'"), 2);
}

TEST(Scenes, BackgroundLoadHeldAtNinetyPercentUntilAllowed) {
    Engine engine;
    std::atomic<bool> release{false};
    std::atomic<int> prepared{0};
    // The first callback builds the scene, the second prepares it. This preparation spins until
    // released, so the three frames below could not finish if it ran on the stepping thread.
    SceneManager::Register("Heavy", SceneRecipe{
        [](Scene&) { GameObject::Create("heavy-root"); },
        [&] {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++prepared;
        }});
    auto op = SceneManager::LoadSceneAsync("Heavy");
    ASSERT_NE(op, nullptr);
    // Set before the first step, so that no frame can activate the scene as soon as its
    // preparation ends.
    op->allowSceneActivation = false;
    engine.RunFrames(3, 0.016f);
    EXPECT_LT(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    release = true;
    // Progress is looked at after each step, while the worker ends at its own pace. The bound
    // makes a stuck load fail the check below after at least 400 ms of sleeping, not hang the
    // test.
    for (int i = 0; i < 200 && op->progress < 0.9f; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        engine.Step(0.016f);
    }
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    engine.RunFrames(5, 0.016f);
    EXPECT_FLOAT_EQ(op->progress, 0.9f) << "held activation stops at 0.9";
    EXPECT_EQ(GameObject::Find("heavy-root"), nullptr);
    op->allowSceneActivation = true;
    engine.Step(0.016f);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.f);
    EXPECT_NE(GameObject::Find("heavy-root"), nullptr);
    // The frames spent held at 0.9 must not start the preparation again.
    EXPECT_EQ(prepared.load(), 1);
}

// The host prepares the first scene on a worker while it makes the screen:
// the load then waits for that preparation instead of preparing again, sees
// what it threw, and a preparation made for another scene goes unused.
TEST(Scenes, APreparationAheadIsWhatTheNextLoadOfThatSceneWaitsFor) {
    Engine engine;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> prepared{0};
    std::atomic<bool> onWorker{false}, release{false};
    SceneManager::Register("First", SceneRecipe{[](Scene&) { GameObject::Create("first-root"); },
                                                [&] {
                                                    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                                    // Stored before the count goes up, so whoever sees
                                                    // the new count also sees this run's flag. Each run
                                                    // overwrites it, so it tells only about the latest
                                                    // one.
                                                    onWorker = std::this_thread::get_id() != mainThread;
                                                    ++prepared;
                                                }});
    SceneManager::Register("Other", [](Scene&) { GameObject::Create("other-root"); });
    SceneManager::Register("Broken", SceneRecipe{[](Scene&) { GameObject::Create("broken-root"); },
                                                 [] { throw std::runtime_error("no art"); }});

    SceneManager::PrepareAhead("First");
    // Has to come before the load: LoadScene blocks this thread until the preparation ends, and
    // nothing else would release it.
    release = true;
    SceneManager::LoadScene("First");
    EXPECT_EQ(prepared.load(), 1) << "prepared once, ahead";
    EXPECT_TRUE(onWorker.load());
    EXPECT_NE(GameObject::Find("first-root"), nullptr);

    // Ahead for one scene, then another loaded: the next load of the first
    // prepares it afresh.
    release = false;
    SceneManager::PrepareAhead("First");
    // The preparation for First is still spinning here, so this call returning at all shows that
    // loading another scene does not wait for it.
    SceneManager::LoadScene("Other");
    EXPECT_NE(GameObject::Find("other-root"), nullptr);
    release = true;
    while (prepared.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // it ends on its worker
    SceneManager::LoadScene("First");
    // One run ahead for the first load, one that went unused, and one made afresh by this load.
    EXPECT_EQ(prepared.load(), 3);
    EXPECT_FALSE(onWorker.load()) << "the unused preparation does not count for a later load";

    SceneManager::PrepareAhead("Broken");
    // The exception thrown by the preparation reaches the caller of LoadScene, where it can be
    // handled.
    EXPECT_THROW(SceneManager::LoadScene("Broken"), std::runtime_error);
    LogCapture log;
    SceneManager::PrepareAhead("Nowhere");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no scene named 'Nowhere'"));
}

// A headless run takes its time from the steps: a background load is ready
// after the same number of frames however long (or short) its preparation
// takes on this machine, so the scene always comes in the same frame.
TEST(Scenes, WithTimeFromTheStepsABackgroundPreparationTakesAFixedNumberOfFrames) {
    Engine engine;
    engine.SetRealtimeFromSteps(true);
    std::atomic<int> prepared{0};
    SceneManager::Register("Slow", SceneRecipe{[](Scene&) { GameObject::Create("slow-root"); },
                                               [&] {
                                                   std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                                   ++prepared;
                                               }});
    SceneManager::Register("Quick", SceneRecipe{[](Scene&) { GameObject::Create("quick-root"); }, [] {}});
    auto quick = SceneManager::LoadSceneAsync("Quick");
    quick->allowSceneActivation = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // long done
    // Starts at 1 and so runs one frame short of the limit: if the constant were 4, this would
    // step three times and the step after the loop would be the fourth.
    for (int f = 1; f < Engine::kStepPreparationFrames; ++f) engine.Step(1.f / 60);
    EXPECT_LT(quick->progress, 0.9f) << "not ready before its frames, however soon it was done";
    engine.Step(1.f / 60);
    EXPECT_FLOAT_EQ(quick->progress, 0.9f);

    // Quick is still held at this point; starting a later load cancels it, so it cannot activate
    // in the frames below.
    auto op = SceneManager::LoadSceneAsync("Slow");
    op->allowSceneActivation = false;
    // Starts at 0 and so runs the full number of frames. The steps do not sleep, so the last one
    // has to block until the 50 ms preparation is over.
    for (int f = 0; f < Engine::kStepPreparationFrames; ++f) engine.Step(1.f / 60);
    EXPECT_EQ(prepared.load(), 1) << "waited for at the last of its frames";
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    op->allowSceneActivation = true;
    engine.Step(1.f / 60);
    EXPECT_TRUE(op->isDone);
    EXPECT_NE(GameObject::Find("slow-root"), nullptr);
}

// A background load waiting for its activation is cancelled by any later
// load: it must not replace the later scene when activation comes.
TEST(Scenes, ALaterLoadCancelsAHeldBackgroundLoad) {
    // Each kind of later load gets its own engine and registrations, so the first pass leaves no
    // scene or pending load to the second.
    for (bool laterIsBackground : {false, true}) {
        SCOPED_TRACE(laterIsBackground ? "later background load" : "later immediate load");
        Engine engine;
        std::atomic<bool> release{false};
        SceneManager::Register("Held", SceneRecipe{[](Scene&) { GameObject::Create("held-root"); },
                                                   [&] {
                                                       while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                                   }});
        SceneManager::Register("Later", [](Scene&) { GameObject::Create("later-root"); });
        auto held = SceneManager::LoadSceneAsync("Held");
        held->allowSceneActivation = false;
        engine.RunFrames(2, 0.016f);
        std::shared_ptr<AsyncOperation> later;
        if (laterIsBackground) later = SceneManager::LoadSceneAsync("Later");
        else SceneManager::LoadScene("Later");
        // A cancelled operation also reports done, so code that polls isDone does not wait
        // forever; it must read cancelled to learn that the scene never came.
        EXPECT_TRUE(held->isDone);
        EXPECT_TRUE(held->cancelled);
        // Permission and the end of the preparation both arrive after the cancellation, which is
        // everything the held load was waiting for. The frames that follow would show its root if
        // it were still alive.
        held->allowSceneActivation = true;
        release = true;  // the cancelled preparation ends on its worker
        engine.RunFrames(5, 0.016f);
        EXPECT_EQ(SceneManager::ActiveScene()->name(), "Later");
        EXPECT_NE(GameObject::Find("later-root"), nullptr);
        EXPECT_EQ(GameObject::Find("held-root"), nullptr);
        // Stays null in the pass with the immediate load, which returns no operation.
        if (later) {
            EXPECT_FALSE(later->cancelled);
        }
    }
}

TEST(Prefabs, InstantiateBuildsBeforeAwake) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    // The journal is set after AddComponent returns, so the template relies on Awake being put off
    // until the whole callback has run. If Awake ran inside AddComponent, its entry would be
    // missing from the journal.
    Prefabs::Register("Piece", [&](GameObject& root) {
        auto* p = root.AddComponent<Probe>();
        p->journal = &j;
        p->tag = "piece";
        GameObject::Create("child", &root);
    });
    auto* parent = GameObject::Create("parent");
    auto* made = Instantiate(Prefabs::Find("Piece"), Vec3{3, 4, 0}, &parent->transform());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "Piece(Clone)");
    EXPECT_EQ(made->parent(), parent);
    EXPECT_EQ(j.Joined(), "piece.Awake piece.OnEnable");
    EXPECT_FLOAT_EQ(made->transform().position().x, 3);
    EXPECT_EQ(made->transform().childCount(), 1);
    LogCapture log;
    // An unknown template gives a null object and a log line, so callers have to check the result.
    EXPECT_EQ(Instantiate(Prefabs::Find("Missing")), nullptr);
    EXPECT_TRUE(log.Contains("no template named 'Missing'"));
}

TEST(Resources, TextByNameAndRefusedNames) {
    Engine engine;
    // The process id keeps two checkouts testing at once apart.
    auto dir = ::testing::TempDir() + "/assets-test-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    { std::ofstream(dir + "/Hello.csv") << "Code,EN\nHI,Hello\n"; }
    // The root is shared by the whole process, so the old one is kept and put back for later
    // tests.
    std::string old = Resources::Root();
    Resources::SetRoot(dir);
    // The name carries no extension, though the file on disk is Hello.csv; the lookup supplies it.
    auto text = Resources::LoadText("Hello");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "Code,EN\nHI,Hello\n");
    EXPECT_FALSE(Resources::LoadText("Missing"));
    LogCapture log;
    EXPECT_FALSE(Resources::ReadFile("../etc/passwd"));
    // A file that is merely absent gives a false result as well, so the log line is what shows
    // that the path climbing out of the root was turned down.
    EXPECT_TRUE(log.Contains("refusing"));
    Resources::SetRoot(old);
    std::filesystem::remove_all(dir);
}

}  // namespace
