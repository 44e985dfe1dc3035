#pragma once
// The door from other threads into game state.
//
// MainThread::Post may be called from any thread; the closures run on the
// main thread in posting order during the next frame (after the input
// snapshot, before Start). MessageBridge delivers a message to a scene
// object's method by names, the way the Android side reaches the game.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace rl {

class MainThreadQueue {
public:
    void Post(std::function<void()> fn);
    // Runs everything posted so far, in order. Closures posted while it runs
    // wait for the next drain.
    void Drain();
    size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> items_;
};

class MainThread {
public:
    static void Post(std::function<void()> fn);
};

class MessageBridge {
public:
    // Delivers arg to the method of that name on the components of the first
    // active object named objectName, on the main thread. Unknown object or
    // method: a warning in the log.
    static void Send(const std::string& objectName, const std::string& method, const std::string& arg);
    // Delivery itself (main thread); true when some component took it.
    static bool Deliver(const std::string& objectName, const std::string& method, const std::string& arg);
};

}  // namespace rl
