// A stand-in service's thread and its tasks: delays counted in unscaled game
// seconds by the frames, jobs run on the service's own thread in the order
// they became due, continuations there too and never inside the call that
// adds them, and nothing runs once the engine has gone.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/sdk/ServiceThread.h"
#include "platform/sdk/firebase/Task.h"

using namespace rl;
using namespace rl::sdk;
using namespace rl::sdk::firebase;

namespace {

// What jobs and continuations saw, written on the service thread and read on
// the main thread.
class Journal {
public:
    void Add(std::string what) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(what));
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class ServiceThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        engine->SetRealtimeFromSteps(true);
        thread = ServiceThread::ForCurrentEngine("test_service");
        ASSERT_TRUE(thread);
    }
    void TearDown() override {
        thread.reset();
        engine.reset();
    }
    // Steps frames, then lets the service thread finish what became due.
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) engine->Step(dt);
        thread->WaitIdle();
    }

    std::unique_ptr<Engine> engine;
    std::shared_ptr<ServiceThread> thread;
    Journal journal;
};

TEST_F(ServiceThreadTest, OneThreadPerServiceAndEngine) {
    EXPECT_EQ(ServiceThread::ForCurrentEngine("test_service"), thread);
    auto other = ServiceThread::ForCurrentEngine("other_service");
    ASSERT_TRUE(other);
    EXPECT_NE(other, thread);
    EXPECT_EQ(other->service(), "other_service");

    std::shared_ptr<ServiceThread> old = std::move(thread);
    engine.reset();
    EXPECT_EQ(ServiceThread::ForCurrentEngine("test_service"), nullptr) << "no engine, no thread";
    engine = std::make_unique<Engine>();
    thread = ServiceThread::ForCurrentEngine("test_service");
    ASSERT_TRUE(thread);
    EXPECT_NE(thread, old) << "a new engine does not inherit the stopped thread";
    std::atomic<bool> ran{false};
    thread->Run([&ran] { ran = true; });
    thread->WaitIdle();
    EXPECT_TRUE(ran);
}

TEST_F(ServiceThreadTest, AfterCountsUnscaledSecondsThenRunsOnTheServiceThread) {
    engine->SetTimeScale(0);  // game time stands still; unscaled time does not
    const auto mainThread = std::this_thread::get_id();
    std::atomic<bool> ran{false}, onServiceThread{false}, offMainThread{false};
    thread->After(0.5, [&] {
        onServiceThread = thread->OnThread();
        offMainThread = std::this_thread::get_id() != mainThread;
        ran = true;
    });
    EXPECT_FALSE(thread->OnThread());
    Frames(3, 0.125f);
    EXPECT_FALSE(ran) << "0.375 s of 0.5 s";
    Frames(1, 0.125f);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(onServiceThread);
    EXPECT_TRUE(offMainThread);
}

TEST_F(ServiceThreadTest, ZeroDelayWaitsForTheNextFrame) {
    std::atomic<bool> ran{false};
    for (double delay : {0.0, -1.0}) {
        ran = false;
        thread->After(delay, [&ran] { ran = true; });
        thread->WaitIdle();
        EXPECT_FALSE(ran) << "delay " << delay << " ran inside the call";
        Frames(1, 1 / 60.f);
        EXPECT_TRUE(ran) << "delay " << delay;
    }
}

// Frame times are floats added up; a step of 0.02 s is a little less than
// 0.02 in binary, so 25 of them fall just short of 0.5. The engine's own
// waits count that as reached, and so must a service's delay.
TEST_F(ServiceThreadTest, FloatStepsReachTheDelayOnTheFrameThatAddsUpToIt) {
    struct Case {
        double delay;
        float dt;
        int frames;
    } cases[] = {{0.5, 0.02f, 25}, {0.3, 0.1f, 3}, {0.5, 1 / 60.f, 30}, {1.0, 1 / 30.f, 30}, {0.7, 0.7f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.delay << " s in steps of " << c.dt);
        std::atomic<bool> ran{false};
        thread->After(c.delay, [&ran] { ran = true; });
        Frames(c.frames - 1, c.dt);
        EXPECT_FALSE(ran) << "one frame early";
        Frames(1, c.dt);
        EXPECT_TRUE(ran) << "not on the frame that reaches the delay";
        Frames(1, c.dt);  // let a late job run before `ran` goes
    }
}

TEST_F(ServiceThreadTest, JobsRunInTheOrderTheyBecameDue) {
    thread->After(0.5, [this] { journal.Add("after 0.5"); });
    thread->After(0.25, [this] { journal.Add("after 0.25"); });
    thread->After(0.25, [this] { journal.Add("after 0.25, second"); });
    thread->Run([this] { journal.Add("run"); });
    Frames(4, 0.125f);
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"run", "after 0.25", "after 0.25, second", "after 0.5"}));
}

TEST_F(ServiceThreadTest, NothingRunsOnceTheEngineHasGone) {
    std::atomic<int> runs{0};
    thread->After(0, [&runs] { ++runs; });     // still at the door
    thread->After(0.5, [&runs] { ++runs; });   // counting down on the main queue
    engine->Step(0.125f);
    thread->WaitIdle();  // the first one has run
    thread->After(0.125, [&runs] { ++runs; });
    engine.reset();
    thread->Run([&runs] { ++runs; });
    thread->After(0, [&runs] { ++runs; });
    thread->WaitIdle();
    EXPECT_EQ(runs, 1) << "only the job that was due before the engine went";

    engine = std::make_unique<Engine>();
    for (int i = 0; i < 8; ++i) engine->Step(0.125f);
    thread->WaitIdle();
    EXPECT_EQ(runs, 1) << "the next engine does not run the old engine's jobs";
}

// ---------------------------------------------------------------- tasks

class TaskTest : public ServiceThreadTest {};

TEST_F(TaskTest, EndsOnceInTheFirstWay) {
    struct Case {
        const char* name;
        TaskStatus status;
        int result;
        const char* exception;
    } cases[] = {{"completed", TaskStatus::RanToCompletion, 7, ""},
                 {"faulted", TaskStatus::Faulted, 0, "broken"},
                 {"cancelled", TaskStatus::Canceled, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskSource<int> source(thread);
        Task<int> task = source.task();
        EXPECT_EQ(task.Status(), TaskStatus::Running);
        EXPECT_FALSE(task.IsCompleted());
        bool first = c.status == TaskStatus::RanToCompletion ? source.Complete(7)
                     : c.status == TaskStatus::Faulted       ? source.Fault("broken")
                                                             : source.Cancel();
        EXPECT_TRUE(first);
        EXPECT_FALSE(source.Complete(9));
        EXPECT_FALSE(source.Fault("later"));
        EXPECT_FALSE(source.Cancel());
        EXPECT_EQ(task.Status(), c.status);
        EXPECT_TRUE(task.IsCompleted()) << "any end counts as completed";
        EXPECT_EQ(task.IsCompletedSuccessfully(), c.status == TaskStatus::RanToCompletion);
        EXPECT_EQ(task.IsFaulted(), c.status == TaskStatus::Faulted);
        EXPECT_EQ(task.IsCanceled(), c.status == TaskStatus::Canceled);
        EXPECT_EQ(task.Result(), c.result);
        EXPECT_EQ(task.Exception(), c.exception);
    }
}

TEST_F(TaskTest, ContinuationRunsOnTheServiceThreadRightAfterTheEnd) {
    TaskSource<int> source(thread);
    std::atomic<bool> onServiceThread{false};
    std::atomic<int> seen{-1};
    source.task().ContinueWith([&](const Task<int>& t) {
        onServiceThread = thread->OnThread();
        seen = t.Result();
        journal.Add("continuation");
    });
    thread->After(0.25, [&source, this] {
        source.Complete(5);
        journal.Add("after the end");
    });
    Frames(1, 0.125f);
    EXPECT_EQ(seen, -1);
    Frames(1, 0.125f);
    EXPECT_EQ(seen, 5);
    EXPECT_TRUE(onServiceThread);
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"continuation", "after the end"}));
}

TEST_F(TaskTest, ContinuationOnAnEndedTaskRunsLaterNeverInsideTheCall) {
    TaskSource<int> source(thread);
    source.Complete(3);
    Task<int> task = source.task();

    // From the main thread: it runs on the service thread.
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> onServiceThread{false}, onCaller{true};
    std::atomic<int> seen{-1};
    task.ContinueWith([&](const Task<int>& t) {
        onServiceThread = thread->OnThread();
        onCaller = std::this_thread::get_id() == caller;
        seen = t.Result();
    });
    thread->WaitIdle();
    EXPECT_EQ(seen, 3);
    EXPECT_TRUE(onServiceThread);
    EXPECT_FALSE(onCaller);

    // From the service thread itself: as its next job, after the one adding it.
    thread->Run([&] {
        task.ContinueWith([this](const Task<int>&) { journal.Add("continuation"); });
        journal.Add("ContinueWith returned");
    });
    thread->WaitIdle();
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"ContinueWith returned", "continuation"}));
}

TEST_F(TaskTest, ContinuationsAreDroppedOnceTheServiceHasStopped) {
    TaskSource<int> ended(thread);
    ended.Complete(1);
    std::atomic<int> runs{0};
    engine.reset();
    ended.task().ContinueWith([&runs](const Task<int>&) { ++runs; });
    thread->WaitIdle();
    EXPECT_EQ(runs, 0);

    // A task whose service never had a thread cannot call anyone back either.
    TaskSource<int> orphan{std::weak_ptr<ServiceThread>()};
    orphan.Fault("no engine");
    orphan.task().ContinueWith([&runs](const Task<int>&) { ++runs; });
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(orphan.task().IsFaulted());
}

}  // namespace
