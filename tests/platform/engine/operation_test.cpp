// Operations that finish later: completed from workers, seen on the main
// thread, cancelled, outlived by their owners and by their engine.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Operation.h"

using namespace rl;

namespace {

constexpr float kStep = 1.f / 60;

// Folds status, value and error into one string, so a single comparison covers the whole outcome:
// code 7 with "no network" reads "failed:7:no network". The value is read only after a success and
// the error only after a failure.
std::string Describe(const Operation<std::string>& op) {
    switch (op.status()) {
        case OperationStatus::Pending: return "pending";
        case OperationStatus::Succeeded: return "succeeded:" + op.value();
        case OperationStatus::Failed: return "failed:" + std::to_string(op.error().code) + ":" + op.error().text;
        case OperationStatus::Cancelled: return "cancelled";
    }
    return "?";
}

// Waits for an operation in a routine and in a callback, noting what each saw
// and on which thread.
struct Waiter : Component {
    Operation<std::string> op;
    std::string routineSaw, callbackSaw;
    std::thread::id routineThread, callbackThread;
    int callbackCalls = 0;

    void Watch(Operation<std::string> o) {
        // Stored before the routine starts, because Wait() reads the member rather than an
        // argument.
        op = o;
        // The lambda holds a raw `this`. Passing the component as owner is what keeps the callback
        // from running after the component is destroyed.
        op.Then(this, [this](const Operation<std::string>& done) {
            ++callbackCalls;
            callbackSaw = Describe(done);
            callbackThread = std::this_thread::get_id();
        });
        StartCoroutine(Wait());
    }
    Routine Wait() {
        // Success, failure and cancel all resume the routine, so the line below has to cope with
        // each of them.
        co_await Await(op);
        routineSaw = Describe(op);
        routineThread = std::this_thread::get_id();
    }
};

struct OutcomeCase {
    const char* label;
    std::function<void(Promise<std::string>&)> complete;  // on a worker; null: cancel on the main thread
    std::string expected;
};
// GoogleTest finds this through the argument's namespace and prints the label in place of the
// struct's raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.label; }

class OperationOutcome : public ::testing::TestWithParam<OutcomeCase> {};

// Follows one outcome from the producer to both kinds of waiter. A worker answers through the
// promise, the main thread takes the answer in during the next Step, and only then do the routine
// and the callback see it. A cancel goes the other way, from the main thread to the worker.
TEST_P(OperationOutcome, ReachesWaitingRoutineAndCallbackOnMainThread) {
    const OutcomeCase& c = GetParam();
    Engine engine;
    auto* w = GameObject::Create("w")->AddComponent<Waiter>();
    Promise<std::string> promise;
    w->Watch(promise.operation());
    engine.Step(kStep);
    EXPECT_TRUE(w->op.pending());

    std::atomic<bool> producerSawCancel{false};
    if (c.complete) {
        std::thread worker([&c, p = std::move(promise)]() mutable { c.complete(p); });
        // Joined first, so the answer has certainly been given. An operation still pending after
        // that shows that the worker did not change it directly.
        worker.join();
        EXPECT_TRUE(w->op.pending()) << "a completion is seen only when the main thread takes it in";
    } else {
        // The worker spins until the cancel shows, so its Succeed is sure to come second. The wait
        // ends only because the main thread cancels before it joins.
        std::thread worker([&producerSawCancel, p = std::move(promise)]() mutable {
            while (!p.cancelRequested()) std::this_thread::yield();
            producerSawCancel = true;
            EXPECT_FALSE(p.Succeed("too late")) << "a completion after the cancel is refused";
        });
        EXPECT_TRUE(w->op.Cancel());
        EXPECT_TRUE(w->op.cancelled()) << "a cancel shows at once";
        worker.join();
        EXPECT_TRUE(producerSawCancel);
        EXPECT_EQ(w->callbackCalls, 0) << "callbacks never run inside Cancel()";
    }
    // One frame is enough in both branches: it takes in the worker's answer, or runs the callback
    // that Cancel() left waiting.
    engine.Step(kStep);

    EXPECT_EQ(Describe(w->op), c.expected);
    EXPECT_EQ(w->routineSaw, c.expected);
    EXPECT_EQ(w->callbackSaw, c.expected);
    EXPECT_EQ(w->callbackCalls, 1);
    EXPECT_EQ(w->routineThread, std::this_thread::get_id());
    EXPECT_EQ(w->callbackThread, std::this_thread::get_id());

    // Further frames would show an outcome that is delivered again.
    engine.RunFrames(3, kStep);
    EXPECT_EQ(w->callbackCalls, 1) << "an operation ends once";
    EXPECT_FALSE(w->op.Cancel()) << "cancelling an ended operation changes nothing";
    EXPECT_EQ(Describe(w->op), c.expected);
}

// In the dropped case the promise moves into a local that dies unanswered. Its end fails the
// operation with code -1, so nobody waits forever on a producer that gave up.
INSTANTIATE_TEST_SUITE_P(
    Operations, OperationOutcome,
    ::testing::Values(
        OutcomeCase{"success", [](Promise<std::string>& p) { EXPECT_TRUE(p.Succeed("picture")); }, "succeeded:picture"},
        OutcomeCase{"failure", [](Promise<std::string>& p) { EXPECT_TRUE(p.Fail(7, "no network")); }, "failed:7:no network"},
        OutcomeCase{"second answer ignored",
                    [](Promise<std::string>& p) {
                        // The first answer wins. The later calls return false, and code 3 with
                        // "first" stays in place.
                        EXPECT_TRUE(p.Fail(3, "first"));
                        EXPECT_FALSE(p.Succeed("second"));
                        EXPECT_FALSE(p.Fail(4, "third"));
                    },
                    "failed:3:first"},
        OutcomeCase{"promise dropped unanswered", [](Promise<std::string>& p) { Promise<std::string> gone = std::move(p); },
                    "failed:-1:the operation ended without an answer"},
        OutcomeCase{"cancelled", nullptr, "cancelled"}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "second answer
        // ignored" becomes "second_answer_ignored". The cast is needed because isalnum is
        // undefined for negative char values.
        std::string s = info.param.label;
        for (char& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

TEST(Operations, CompletionArrivingAfterCancelIsDropped) {
    Engine engine;
    Promise<std::string> promise;
    auto op = promise.operation();
    std::vector<std::string> seen;
    op.Then([&](const Operation<std::string>& o) { seen.push_back(Describe(o)); });
    // The answer is on its way (posted) when the game cancels.
    std::thread([p = std::move(promise)]() mutable { EXPECT_TRUE(p.Succeed("late")); }).join();
    // Succeed returned true on the worker, but its answer still waits for a frame. The operation
    // is therefore pending here, the cancel wins, and the queued answer is dropped when its turn
    // comes.
    EXPECT_TRUE(op.Cancel());
    engine.RunFrames(3, kStep);
    EXPECT_EQ(seen, std::vector<std::string>{"cancelled"});
    EXPECT_TRUE(op.cancelled());
}

TEST(Operations, CancelHandlerRunsOnceOnMainThreadOrAtOnceWhenLate) {
    Engine engine;
    Promise<std::string> promise;
    auto op = promise.operation();
    std::vector<std::thread::id> calls;
    // The handler runs inside the first Cancel(), on the thread that called it. The second
    // Cancel() finds the operation over and calls nobody.
    promise.OnCancel([&] { calls.push_back(std::this_thread::get_id()); });
    op.Cancel();
    op.Cancel();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::this_thread::get_id());
    promise.OnCancel([&] { calls.push_back(std::this_thread::get_id()); });
    EXPECT_EQ(calls.size(), 2u) << "a handler added after the cancel runs at once";

    Promise<std::string> answered;
    bool called = false;
    answered.OnCancel([&] { called = true; });
    auto answeredOp = answered.operation();
    answered.Succeed("done");
    // This Step is what ends the operation. Without it the answer would still be waiting, and the
    // cancel below would succeed as in the test above.
    engine.Step(kStep);
    EXPECT_FALSE(answeredOp.Cancel());
    EXPECT_FALSE(called);
}

TEST(Operations, CallbackOfAGoneOwnerIsNotCalled) {
    Engine engine;
    auto* kept = GameObject::Create("kept")->AddComponent<Waiter>();
    auto* gone = GameObject::Create("gone")->AddComponent<Waiter>();
    auto* later = GameObject::Create("later")->AddComponent<Waiter>();
    Promise<std::string> promise;
    int unowned = 0;
    auto op = promise.operation();
    kept->Watch(op);
    gone->Watch(op);
    later->Watch(op);
    op.Then([&](const Operation<std::string>&) { ++unowned; });
    // Two ways for an owner to go before the answer comes: at once here, and at the end of the
    // frame below. Their callbacks must be dropped, while `kept` and the callback without an owner
    // are still served.
    DestroyImmediate(&gone->gameObject());
    Destroy(&later->gameObject());  // at the end of this frame, before the answer
    engine.Step(kStep);

    std::thread([p = std::move(promise)]() mutable { p.Succeed("x"); }).join();
    engine.Step(kStep);
    EXPECT_EQ(kept->callbackCalls, 1);
    EXPECT_EQ(unowned, 1);
    EXPECT_EQ(kept->routineSaw, "succeeded:x");
    // `gone` and `later` cannot be read any more; reaching here under the
    // address sanitizer shows their callbacks did not run.
}

TEST(Operations, CallbacksAddedWhenOverRunInTheNextFrameNotInsideThen) {
    Engine engine;
    // An operation that is over from the start, with no promise behind it.
    auto op = Operation<std::string>::Failure(2, "refused");
    EXPECT_TRUE(op.failed()) << "a failure known at once shows at once";
    std::vector<std::string> seen;
    op.Then([&](const Operation<std::string>& o) {
        seen.push_back("first " + Describe(o));
        // Then() on an ended operation queues for the following frame even when called from a
        // callback, so "added inside" needs a second Step.
        o.Then([&](const Operation<std::string>&) { seen.push_back("added inside"); });
    });
    EXPECT_TRUE(seen.empty());
    engine.Step(kStep);
    EXPECT_EQ(seen, std::vector<std::string>{"first failed:2:refused"});
    engine.Step(kStep);
    EXPECT_EQ(seen, (std::vector<std::string>{"first failed:2:refused", "added inside"}));

    auto ok = Operation<std::string>::Success("known");
    EXPECT_EQ(ok.value(), "known");
}

TEST(Operations, EmptyHandleReadsAsFailedNeverWaitsNorCallsBack) {
    Engine engine;
    struct Reader : Component {
        bool resumed = false;
        Routine Run(Operation<int> op) {
            co_await Await(op);
            resumed = true;
        }
    };
    // A handle without an operation behind it. It counts as over, so awaiting it lets the routine
    // go on, but unlike a real ended operation it drops callbacks. The code kOperationEmpty tells
    // it from a producer's own failure.
    Operation<int> empty;
    auto* r = GameObject::Create("r")->AddComponent<Reader>();
    r->StartCoroutine(r->Run(empty));
    bool called = false;
    empty.Then([&](const Operation<int>&) { called = true; });
    EXPECT_FALSE(empty.Cancel());
    engine.RunFrames(2, kStep);
    EXPECT_TRUE(r->resumed);
    EXPECT_FALSE(called);
    EXPECT_FALSE(empty.pending());
    EXPECT_TRUE(empty.failed());
    EXPECT_EQ(empty.status(), OperationStatus::Failed);
    EXPECT_EQ(empty.error().code, kOperationEmpty);
}

TEST(Operations, ManyWorkersCompleteConcurrently) {
    constexpr int kThreads = 8, kEach = 40;
    Engine engine;
    std::vector<Operation<std::string>> ops;
    std::vector<std::vector<Promise<std::string>>> work(kThreads);
    // Plain ints are enough: the workers never touch them, as only callbacks on the main thread
    // write here.
    std::vector<int> calls(kThreads * kEach, 0);
    for (int i = 0; i < kThreads * kEach; ++i) {
        Promise<std::string> p;
        ops.push_back(p.operation());
        ops.back().Then([&calls, i](const Operation<std::string>&) { ++calls[i]; });
        // Deals the promises out in turn: operations 0, 8, 16 and so on go to worker 0, which
        // gives each worker 40.
        work[i % kThreads].push_back(std::move(p));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&work, t] {
            // Each worker uses only its own list, so the lists need no lock. With k from 0 to 39,
            // every third promise fails: 14 failures and 26 successes.
            for (size_t k = 0; k < work[t].size(); ++k)
                if (k % 3 == 0) work[t][k].Fail(int(k), "odd");
                else work[t][k].Succeed(std::to_string(k));
        });
    // Frames run while the workers answer, so arrivals interleave with drains.
    for (int f = 0; f < 4; ++f) engine.Step(kStep);
    for (auto& th : threads) th.join();
    // Takes in whatever arrived after the last of the four frames; with the workers joined,
    // nothing more can come.
    engine.Step(kStep);
    for (int i = 0; i < kThreads * kEach; ++i) {
        EXPECT_EQ(calls[i], 1) << "operation " << i;
        EXPECT_TRUE(ops[i].done());
    }
}

TEST(Operations, EngineGoneFirstDropsTheAnswerAndReleasesCallbacks) {
    Promise<std::string> promise;
    std::atomic<bool> stopAsked{false};
    // Declared outside the engine's block because the thread has to outlive the engine.
    std::thread worker;
    {
        Engine engine;
        // Replaced now that an engine exists; the promise above was made when there was none.
        promise = Promise<std::string>();
        auto op = promise.operation();
        // A callback that holds its own operation: released when the engine
        // goes, or the leak sanitizer reports it.
        op.Then([op](const Operation<std::string>&) { ADD_FAILURE() << "called after its engine went"; });
        promise.OnCancel([&] { stopAsked = true; });
        // The loop ends only when the engine's destruction at the closing brace requests the
        // cancel. If that never came, the join below would hang.
        worker = std::thread([p = std::move(promise)]() mutable {
            while (!p.cancelRequested()) std::this_thread::yield();
            EXPECT_FALSE(p.Succeed("nobody listens"));
        });
        engine.Step(kStep);
    }
    worker.join();
    EXPECT_TRUE(stopAsked) << "the producer is told to stop when the engine goes";

    // An answer on its way when its engine goes never reaches the next one.
    {
        Engine first;
        Promise<std::string> p;
        p.operation().Then([](const Operation<std::string>&) { ADD_FAILURE() << "delivered after its engine went"; });
        // The answer is posted, but no Step takes it in before `first` is destroyed. The frames of
        // `second` would show it if it had stayed in a queue that engines share.
        std::thread([p = std::move(p)]() mutable { EXPECT_TRUE(p.Fail(1, "late")); }).join();
    }
    Engine second;
    second.RunFrames(2, kStep);
}

}  // namespace
