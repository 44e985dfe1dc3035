#include "platform/sdk/ServiceThread.h"

#include <map>

#include "platform/engine/Engine.h"

namespace rl::sdk {

namespace {
// Unscaled time adds up float steps, which may fall a little short of their
// decimal values (25 steps of 0.02 s make 0.49999999 s); a due time within
// this much counts as reached, as the engine's own waits count it.
constexpr double kTimeSlack = 1e-5;
}  // namespace

std::shared_ptr<ServiceThread> ServiceThread::ForCurrentEngine(const std::string& service) {
    struct Entry {
        std::weak_ptr<MainThreadDoor> door;
        std::shared_ptr<ServiceThread> thread;
    };
    static std::map<std::string, Entry> current;  // main thread only
    auto door = MainThreadDoor::Current();
    if (!door) return nullptr;
    Entry& e = current[service];
    if (!e.thread || e.door.lock() != door) {
        e.thread = std::make_shared<ServiceThread>(service);
        e.thread->door_ = door;
        e.door = door;
        door->Admit(e.thread);
        // A run whose time is the sum of its steps replays exactly only if
        // what the service does in a frame is over by the frame's end: its
        // answers then land in the same frame however busy the machine is.
        std::weak_ptr<ServiceThread> weak = e.thread;
        Engine::Current().AddStageHook(Stage::EndOfFrame, [weak] {
            auto thread = weak.lock();
            Engine* engine = Engine::CurrentOrNull();
            if (thread && engine && engine->realtimeFromSteps()) thread->WaitIdle();
        });
    }
    return e.thread;
}

ServiceThread::ServiceThread(std::string service) : service_(std::move(service)) {}

ServiceThread::~ServiceThread() { Stop(); }

void ServiceThread::After(double delaySeconds, Job job) {
    Engine* engine = Engine::CurrentOrNull();
    const double due = (engine ? engine->unscaledTime() : 0) + (delaySeconds > 0 ? delaySeconds : 0);
    CountDown(due, std::move(job));
}

// Looks at the clock once a frame, through the door, until the job is due.
void ServiceThread::CountDown(double due, Job job) {
    auto door = door_.lock();
    if (!door) return;
    std::weak_ptr<ServiceThread> weak = weak_from_this();
    door->Post([weak, due, job = std::move(job)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        Engine* engine = Engine::CurrentOrNull();
        if (engine && engine->unscaledTime() + kTimeSlack < due) self->CountDown(due, std::move(job));
        else self->Run(std::move(job));
    });
}

void ServiceThread::Run(Job job) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;  // dropped with the service
    queue_.push_back(std::move(job));
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { Loop(); });
        threadId_ = thread_.get_id();
    }
    wake_.notify_one();
}

bool ServiceThread::OnThread() const {
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == threadId_;
}

void ServiceThread::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (queue_.empty() && !busy_) || stopping_; });
}

void ServiceThread::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        job();
        job = nullptr;  // what the job holds goes before the next wait
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

void ServiceThread::Stop() {
    std::deque<Job> dropped;
    std::thread t;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(queue_);
        t = std::move(thread_);
    }
    wake_.notify_all();
    idle_.notify_all();
    if (t.joinable()) {
        // Jobs hold the thread only weakly, so its last owner is never the
        // thread itself; a thread cannot join itself in any case.
        if (t.get_id() == std::this_thread::get_id()) t.detach();
        else t.join();
    }
}

}  // namespace rl::sdk
