#pragma once
// The worker threads that web requests run on: a few per engine, started as
// requests come, stopped and joined while the engine goes (a transfer still
// running then is aborted at once). Inside platform/net only.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/engine/MainThreadDoor.h"
#include "platform/engine/Operation.h"
#include "platform/net/Transfer.h"

namespace rl::net::detail {

class Workers : public MainThreadDoor::Tenant {
public:
    using Job = std::function<void(Workers&)>;
    static constexpr size_t kThreads = 4;

    // The current engine's workers; null when no engine runs. Main thread.
    static std::shared_ptr<Workers> ForCurrentEngine();

    Workers();
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Main thread. Jobs run in the order given, on the first free thread.
    void Submit(Job job);

    // From a job: fetches for `promise`, stopping when it is cancelled or the
    // workers stop.
    template <class T>
    Fetched Fetch(const std::string& url, const RequestOptions& options, Promise<T>& promise) {
        auto transfer = std::make_shared<Transfer>();
        promise.OnCancel([transfer] { transfer->Wake(); });
        return Run(*transfer, url, options, [this, &promise] { return stopping() || promise.cancelRequested(); });
    }
    bool stopping() const { return stopping_.load(std::memory_order_acquire); }

    void DoorClosed() override { Stop(); }

private:
    Fetched Run(Transfer& transfer, const std::string& url, const RequestOptions& options, const Transfer::StopCheck& stop);
    void Loop();
    void Stop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    std::set<Transfer*> running_;
    std::atomic<bool> stopping_{false};
};

}  // namespace rl::net::detail
