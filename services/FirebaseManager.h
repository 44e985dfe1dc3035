#pragma once
// FirebaseManager: the game's one door to the analytics service.
//
// It starts the service when it first runs and tells the rest of the game
// when the service is ready (OnFirebaseInitialized, raised once). General
// events (LogEvent) logged before then wait in a queue and are sent, in the
// order they were logged, the moment it is ready; button taps are sent only
// once it is ready and dropped before. A failed readiness check leaves it
// not ready for the rest of the run. It also carries the mark that remote
// configuration has been fetched (isRemoteReady_), which the ads manager
// waits for.
//
// Threads: the service ends its readiness check on its own thread; the
// manager hands the readiness step to the main thread, so the listeners of
// OnFirebaseInitialized run there. LogEvent may be called from any thread:
// the ready flag and the queue are kept under one lock, and the queue is
// sent under it in the same step that sets the flag, so no event is
// appended while it is being sent, none is lost between the flag and the
// flush, and none overtakes the queued ones.
//
// Found through ISingleton<FirebaseManager>::Instance(); it registers nothing.
#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/sdk/firebase/Firebase.h"
#include "services/ISingleton.h"

namespace rl {

using AnalyticsParameter = sdk::firebase::Parameter;

struct FirebaseEvent {
    std::string eventName;
    std::vector<AnalyticsParameter> parameters;
    FirebaseEvent(std::string name, std::vector<AnalyticsParameter> params)
        : eventName(std::move(name)), parameters(std::move(params)) {}
};

class FirebaseManager : public ISingleton<FirebaseManager> {
public:
    static Event<> OnFirebaseInitialized;

    // Set by remote configuration once its values are fetched and active;
    // only ever goes from false to true.
    std::atomic<bool> isRemoteReady_{false};

    void Start() override;

    // ---- events (any thread) ----
    // Sent now when ready, otherwise queued.
    void LogEvent(const std::string& eventName, const std::vector<AnalyticsParameter>& parameters);
    void LogEvent(const std::string& eventName, const std::string& parameterName, const std::string& parameterValue);
    // Sent only when ready, with one to three parameters; otherwise lost.
    void FirebaseEventMultiParam(const std::string& evento,
                                 const std::vector<std::pair<std::string, std::string>>& paramameters);
    // "button_tap" with its button and screen, only when ready.
    void FirebaseButtonTapEvent(const std::string& value1, const std::string& value2);

    bool IsFireBaseReady() const { return isFirebaseReady_.load(std::memory_order_acquire); }
    // The events waiting for readiness (tests, diagnostics).
    size_t QueuedEvents() const;

    // The readiness step, on the main thread (also how tests drive it).
    void OnDependenciesChecked(sdk::firebase::DependencyStatus status);

private:
    std::atomic<bool> isFirebaseReady_{false};
    mutable std::mutex eventsMutex_;
    std::vector<FirebaseEvent> eventList;  // guarded by eventsMutex_
};

}  // namespace rl
