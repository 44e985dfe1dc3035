// The analytics manager: events wait for the service's readiness and then go
// out in order, button taps only count once it is ready, the type lookup,
// and events logged from several threads while readiness arrives.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "platform/engine/Log.h"
#include "tests/services/ServicesFixture.h"

using namespace rl;
using nlohmann::json;
using rl::testing::ServicesWorld;

namespace {

// Covers both ways to log, one name and value or a list of pairs, and checks that they share one
// queue: the three records must come out in the order of the calls.
TEST(FirebaseManager, EventsLoggedBeforeReadinessGoOutInOrderRightAfterIt) {
    LogCapture log;
    // Half a second in place of the fixture's default of 0 keeps the manager unready through the
    // first step and the three calls below.
    ServicesWorld w(json{{"ready_after_s", 0.5}});
    FirebaseManager* m = w.AddFirebase();
    w.Step();
    m->LogEvent("ANR", "count", "1");
    m->LogEvent("low_memory", {{"memory", "512"}, {"model", "Desktop"}, {"action", "none"}});
    m->LogEvent("ANR", "count", "2");
    EXPECT_EQ(m->QueuedEvents(), 3u);
    EXPECT_TRUE(w.Sent().empty()) << "nothing goes out before the service is ready";

    // The condition runs between frames, so the flag has to remember a record seen while the
    // manager was still unready; it is checked once the wait is over.
    bool sentBeforeReady = false;
    ASSERT_TRUE(w.StepUntil([&] {
        sentBeforeReady |= !m->IsFireBaseReady() && !w.Sent().empty();
        return m->IsFireBaseReady();
    }));
    EXPECT_FALSE(sentBeforeReady);
    EXPECT_EQ(m->QueuedEvents(), 0u);
    auto sent = w.Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], json({{"event", "ANR"}, {"params", {{"count", "1"}}}}));
    EXPECT_EQ(sent[1], json({{"event", "low_memory"}, {"params", {{"memory", "512"}, {"model", "Desktop"}, {"action", "none"}}}}));
    EXPECT_EQ(sent[2], json({{"event", "ANR"}, {"params", {{"count", "2"}}}}));

    auto lines = log.Lines();
    // Gives the index of the first line with exactly this text, or -1. As the first check proves
    // an index of at least 0, the second also fails when the ready line is missing: -1 is not
    // greater.
    auto at = [&](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text == text) return static_cast<int>(i);
        return -1;
    };
    EXPECT_GE(at("InitFirebaseSDK"), 0);
    EXPECT_GT(at("FIREBASE IS READY!"), at("InitFirebaseSDK"));

    // Once ready, an event goes out at once.
    m->LogEvent("ANR", "count", "3");
    EXPECT_EQ(w.Sent().size(), 4u);
    EXPECT_EQ(m->QueuedEvents(), 0u);
}

TEST(FirebaseManager, ReadinessIsAnnouncedOnceOnTheMainThread) {
    ServicesWorld w;
    FirebaseManager* m = w.AddFirebase();
    int raised = 0;
    bool onMain = false;
    const auto main = std::this_thread::get_id();
    // The address alone identifies the listener for Add and Remove, so the value is left unset and
    // is not read.
    int key;
    FirebaseManager::OnFirebaseInitialized.Add(&key, [&] {
        ++raised;
        onMain = std::this_thread::get_id() == main;
        // A listener already sees the manager ready and its queue sent.
        EXPECT_TRUE(FirebaseManager::Instance()->IsFireBaseReady());
        EXPECT_EQ(w.Sent().size(), 1u);
    });
    // Logged before the first step, so it is the one record the listener above expects to find
    // already sent.
    m->LogEvent("ANR", "count", "1");
    ASSERT_TRUE(w.StepUntil([&] { return m->IsFireBaseReady(); }));
    // Five more frames give a second announcement the chance to show up in the count.
    w.Step(5);
    // A second report of the same status changes nothing.
    m->OnDependenciesChecked(sdk::firebase::DependencyStatus::Available);
    // The event is static and outlives this test, while the listener refers to its locals, so it
    // has to be removed before they go.
    FirebaseManager::OnFirebaseInitialized.Remove(&key);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(w.Sent().size(), 1u);
}

// Events logged before and after the failed check must both stay queued, hence the expected count
// of 2.
TEST(FirebaseManager, AFailedCheckLeavesItNotReadyAndTheQueueGrowing) {
    LogCapture log;
    ServicesWorld w(json{{"dependency_status", "UnavailableMissing"}});
    FirebaseManager* m = w.AddFirebase();
    auto* remote = GameObject::Create("Remote")->AddComponent<RemoteConfigManager>();
    m->LogEvent("ANR", "count", "1");
    // Readiness cannot serve as the end of the wait here, as it stays false; the logged error
    // marks the end of the check instead.
    ASSERT_TRUE(w.StepUntil([&] { return log.Contains("Could not resolve all Firebase dependencies"); }));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not resolve all Firebase dependencies: UnavailableMissing"));
    w.Step(30);
    m->LogEvent("ANR", "count", "2");
    EXPECT_FALSE(m->IsFireBaseReady());
    EXPECT_EQ(m->QueuedEvents(), 2u);
    EXPECT_TRUE(w.Sent().empty());
    // Remote configuration waits for a readiness that never comes.
    EXPECT_FALSE(log.Contains("initRemote"));
    EXPECT_FALSE(m->isRemoteReady_);
    EXPECT_FALSE(remote->m_crossPromoInfoLoaded);
}

TEST(FirebaseManager, ButtonTapsCountOnlyOnceReady) {
    LogCapture log;
    ServicesWorld w(json{{"ready_after_s", 0.2}});
    FirebaseManager* m = w.AddFirebase();
    w.Step();
    // Unlike LogEvent, which queues while the manager is unready, these two calls drop the event.
    // Both are tried, as each is its own way in.
    m->FirebaseButtonTapEvent("rate_yes", "rate_popup");
    m->FirebaseEventMultiParam("button_tap", {{"button_name", "x"}});
    EXPECT_EQ(m->QueuedEvents(), 0u) << "a tap before readiness is not queued";
    EXPECT_FALSE(log.Contains("FIREBASE_EVENT"));

    ASSERT_TRUE(w.StepUntil([&] { return m->IsFireBaseReady(); }));
    EXPECT_TRUE(w.Sent().empty()) << "nor sent later";

    m->FirebaseButtonTapEvent("rate_yes", "rate_popup");
    ASSERT_EQ(w.Sent().size(), 1u);
    EXPECT_EQ(w.Sent()[0], json({{"event", "button_tap"},
                                 {"params", {{"button_name", "rate_yes"}, {"button_screen_name", "rate_popup"}}}}));
    // The capture spans the whole test, so a count of 1 belongs to the tap made after readiness.
    // The line lists the pairs in the order given, joined by a comma.
    EXPECT_EQ(log.Count("FIREBASE_EVENT button_tap // button_name: rate_yes, button_screen_name: rate_popup"), 1);
}

// Tries 0 to 4 pairs: 1, 2 and 3 each send one event, while an empty list and a list of four send
// nothing.
TEST(FirebaseManager, MultiParameterEventsCarryOneToThreePairsInListOrder) {
    ServicesWorld w;
    FirebaseManager* m = w.AddFirebase();
    ASSERT_TRUE(w.StepUntil([&] { return m->IsFireBaseReady(); }));
    const std::vector<std::pair<std::string, std::string>> pairs{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}};
    for (size_t count = 0; count <= 4; ++count) {
        SCOPED_TRACE(count);
        // Emptied on each round, so that Sent() holds this round's event alone.
        Records::Clear();
        // Passes the first `count` pairs; a count of 2 gives a=1 and b=2.
        m->FirebaseEventMultiParam("multi", {pairs.begin(), pairs.begin() + static_cast<long>(count)});
        auto sent = w.Sent();
        if (count == 0 || count == 4) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]["event"], "multi");
        ASSERT_EQ(sent[0]["params"].size(), count);
        // Looked up by key, so a value that ended up under another name is caught; the size check
        // above rules out extra parameters.
        for (size_t i = 0; i < count; ++i) EXPECT_EQ(sent[0]["params"][pairs[i].first], pairs[i].second);
    }
}

TEST(FirebaseManager, TheLookupKeepsSearchingUntilAManagerExists) {
    ServicesWorld w;
    EXPECT_EQ(FirebaseManager::Instance(), nullptr);
    // Asked twice on purpose: an empty result must not be remembered, or the manager added below
    // would not be found.
    EXPECT_EQ(FirebaseManager::Instance(), nullptr);
    // Inactive objects count.
    GameObject* object = GameObject::Create("Later");
    // Switched off before the component is added, so the manager is on an inactive object from the
    // start.
    object->SetActive(false);
    auto* m = object->AddComponent<FirebaseManager>();
    EXPECT_EQ(FirebaseManager::Instance(), m);
    auto* second = w.AddFirebase("Second");
    EXPECT_EQ(FirebaseManager::Instance(), m) << "the one found first is kept";
    // Takes effect within the call, so the next lookup, with no frame in between, must already
    // drop the kept manager and search again.
    DestroyImmediate(object);
    EXPECT_EQ(FirebaseManager::Instance(), second);
    DestroyImmediate(&second->gameObject());
    EXPECT_EQ(FirebaseManager::Instance(), nullptr);
}

TEST(FirebaseManager, AManagerGoneBeforeTheCheckEndsIsLeftAlone) {
    LogCapture log;
    ServicesWorld w(json{{"ready_after_s", 0.1}});
    FirebaseManager* m = w.AddFirebase();
    w.Step();
    // One step after its start, with the check still under way, the manager goes. The ready line
    // would appear in the log if the result were still handled by it.
    DestroyImmediate(&m->gameObject());
    w.Step(30);
    EXPECT_FALSE(log.Contains("FIREBASE IS READY!"));
}

// Events logged on other threads while readiness arrives: every one goes
// out exactly once, and each thread's in its own order. The threads go on
// until each has seen the manager ready, so events land on both sides of it.
TEST(FirebaseManager, EventsFromSeveralThreadsAroundReadinessAreNeitherLostNorDuplicated) {
    ServicesWorld w(json{{"ready_after_s", 0.05}});
    FirebaseManager* m = w.AddFirebase();
    w.Step();
    // Four threads of at most 800 events give no more than 3200 records. A thread normally stops
    // earlier, after 40 events logged with the manager ready.
    constexpr int kThreads = 4, kAfterReady = 40, kMaxEach = 800;  // within what the record keeps in memory
    // Holds the threads back until all of them exist, so that they start logging together.
    std::atomic<bool> go{false};
    std::atomic<int> finished{0}, loggedBefore{0}, total{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            int after = 0, i = 0;
            for (; i < kMaxEach && after < kAfterReady; ++i) {
                // Read before logging, so readiness may arrive between the two lines. Such an
                // event counts as early even if it went straight out, which is why the exact check
                // uses `total` and not this split.
                const bool ready = m->IsFireBaseReady();
                m->LogEvent("thread_event", {{"thread", std::to_string(t)}, {"index", std::to_string(i)}});
                if (ready) ++after;
                else ++loggedBefore;
                // Spreads a thread's 800 possible events over at least 0.8 s, so that readiness,
                // due after 0.05 s, falls among them.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The loop raises i after each call, so on leaving it i is the number of events this
            // thread logged.
            total += i;
            ++finished;
        });
    go = true;
    // The threads wait for a readiness that needs frames to arrive, so this thread steps the
    // engine before it joins them.
    const bool done = w.StepUntil([&] { return finished == kThreads; });
    // Joined before the assertion, because leaving the test with a joinable thread would end the
    // whole process.
    for (auto& t : threads) t.join();
    ASSERT_TRUE(done);

    EXPECT_GT(loggedBefore.load(), 0) << "no event was queued, so the test showed nothing";
    EXPECT_EQ(m->QueuedEvents(), 0u);
    auto sent = w.Sent();
    ASSERT_EQ(sent.size(), static_cast<size_t>(total.load()));
    // A missing entry starts at 0, the first index of each thread. Together with the size check
    // and the set below, this shows that no index is skipped, repeated or out of turn.
    std::map<std::string, int> next;
    std::set<std::string> seen;
    for (auto& e : sent) {
        const std::string t = e["params"]["thread"], i = e["params"]["index"];
        EXPECT_TRUE(seen.insert(t + "/" + i).second) << "sent twice: " << t << "/" << i;
        EXPECT_EQ(std::stoi(i), next[t]++) << "thread " << t << " out of order";
    }
}

}  // namespace
