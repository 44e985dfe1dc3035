/*
 * Jobs wait in one queue that a few threads drain; a thread is added only when a submission finds
 * none idle. The mutex guards the queue, the thread list, the idle count and the set of transfers
 * in progress. Stop sets its flag under that mutex, so a transfer is either refused in Run or
 * already in the set and woken.
 */
#include "platform/net/Workers.h"

#include <curl/curl.h>

namespace rl::net::detail {

std::shared_ptr<Workers> Workers::ForCurrentEngine() {
    static std::shared_ptr<Workers> current;
    static std::weak_ptr<MainThreadDoor> currentDoor;
    auto door = MainThreadDoor::Current();
    if (!door) return nullptr;
    if (!current || currentDoor.lock() != door) {
        current = std::make_shared<Workers>();
        currentDoor = door;
        door->Admit(current);
    }
    return current;
}

Workers::Workers() {
    // Not thread-safe in every libcurl build: done once, on the main thread,
    // before any worker exists.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

Workers::~Workers() { Stop(); }

void Workers::Submit(Job job) {
    std::lock_guard lock(mutex_);
    if (stopping()) return;  // the job (and its promise) goes with the engine
    queue_.push_back(std::move(job));
    if (idle_ == 0 && threads_.size() < kThreads) threads_.emplace_back([this] { Loop(); });
    else wake_.notify_one();
}

Fetched Workers::Run(Transfer& transfer, const std::string& url, const RequestOptions& options,
                     const Transfer::StopCheck& stop) {
    {
        std::lock_guard lock(mutex_);
        if (stopping()) return Fetched{false, NetError::Cancelled, url + ": cancelled", {}};
        running_.insert(&transfer);
    }
    Fetched f = transfer.Run(url, options, stop);
    std::lock_guard lock(mutex_);
    // The entry goes before Run returns and the transfer can be destroyed, so Stop cannot wake a
    // dead one.
    running_.erase(&transfer);
    return f;
}

void Workers::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping() || !queue_.empty(); });
        --idle_;
        if (stopping()) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // The job runs unlocked, since Run takes mutex_ again and other threads need it to fetch
        // work.
        lock.unlock();
        job(*this);
        job = nullptr;  // what the job holds is released before the next wait
        lock.lock();
    }
}

void Workers::Stop() {
    // Both lists are emptied under the lock but joined and destroyed outside it, because a worker
    // needs mutex_ to leave Loop. A second Stop finds them empty, so the destructor may follow
    // DoorClosed.
    std::deque<Job> dropped;
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_.store(true, std::memory_order_release);
        for (Transfer* t : running_) t->Wake();
        dropped.swap(queue_);
        threads.swap(threads_);
    }
    wake_.notify_all();
    for (auto& t : threads) t.join();
}

}  // namespace rl::net::detail
