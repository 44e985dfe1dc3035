#pragma once
// A stand-in service's own thread: the service does its work there and calls
// the game back from there, as the phone SDKs do from their threads.
//
//   auto thread = rl::sdk::ServiceThread::ForCurrentEngine("firebase");
//   thread->After(0.5, [] { /* on the service thread, half a second later */ });
//
// A delay is counted in unscaled game seconds by the main thread, so that a
// headless run (whose time is the sum of its steps) replays exactly; once it
// is due the job goes to the service thread, where jobs run one at a time in
// the order they became due. Each engine has its own thread per service; it
// stops while the engine goes, dropping what has not run (a job that is
// running then finishes first).
//
// When the engine's real time is the sum of its steps (headless runs,
// tests), the end of each frame waits until the thread has done what it was
// handed, so its answers come in the same frame of every replay. Jobs are
// short and never wait for the main thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/engine/MainThreadDoor.h"

namespace rl::sdk {

class ServiceThread : public MainThreadDoor::Tenant, public std::enable_shared_from_this<ServiceThread> {
public:
    using Job = std::function<void()>;

    // The current engine's thread for the service of that name; null when no
    // engine runs. Main thread.
    static std::shared_ptr<ServiceThread> ForCurrentEngine(const std::string& service);

    explicit ServiceThread(std::string service);
    ~ServiceThread() override;
    ServiceThread(const ServiceThread&) = delete;
    ServiceThread& operator=(const ServiceThread&) = delete;

    // Main thread: runs `job` on the service thread once `delaySeconds` of
    // unscaled game time have passed (at the start of a later frame, never
    // inside this call, even for 0).
    void After(double delaySeconds, Job job);
    // Any thread: runs `job` on the service thread as soon as the jobs before
    // it are done. Dropped once the thread has stopped.
    void Run(Job job);

    // True on this service's thread (for checks in tests and asserts).
    bool OnThread() const;
    // Blocks until no job is queued or running (tests). Not from the service
    // thread itself.
    void WaitIdle();
    const std::string& service() const { return service_; }

    void DoorClosed() override { Stop(); }

private:
    void CountDown(double due, Job job);
    void Loop();
    void Stop();

    std::string service_;
    std::weak_ptr<MainThreadDoor> door_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> queue_;
    std::thread thread_;
    std::thread::id threadId_;
    bool busy_ = false;
    bool stopping_ = false;
};

}  // namespace rl::sdk
