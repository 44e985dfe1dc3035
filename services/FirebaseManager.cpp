#include "services/FirebaseManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadDoor.h"

namespace rl {

using sdk::firebase::DependencyStatus;
using sdk::firebase::FirebaseAnalytics;
using sdk::firebase::Task;

Event<> FirebaseManager::OnFirebaseInitialized;

void FirebaseManager::Start() {
    Log::Info("InitFirebaseSDK");
    // The check ends on the service's thread; the step that follows changes
    // game state, so it goes to the main thread, and only while this manager
    // still exists.
    std::weak_ptr<MainThreadDoor> door = MainThreadDoor::Current();
    Ref<FirebaseManager> self(this);
    sdk::firebase::FirebaseApp::CheckAndFixDependenciesAsync().ContinueWith(
        [door, self](const Task<DependencyStatus>& task) {
            DependencyStatus status = task.IsCompletedSuccessfully() ? task.Result() : DependencyStatus::UnavailableOther;
            if (auto d = door.lock())
                d->Post([self, status] {
                    if (FirebaseManager* m = self.Get()) m->OnDependenciesChecked(status);
                });
        });
}

void FirebaseManager::OnDependenciesChecked(DependencyStatus status) {
    if (status != DependencyStatus::Available) {
        // No retry: the queue stays, and keeps what is logged later.
        Log::Error("Could not resolve all Firebase dependencies: {}", sdk::firebase::ToString(status));
        return;
    }
    if (IsFireBaseReady()) return;  // the step comes once per run
    Log::Info("FIREBASE IS READY!");
    {
        // The flag and the flush in one step under the lock: an event logged
        // meanwhile on another thread waits, then finds the flag set and goes
        // out after the queued ones.
        std::lock_guard lock(eventsMutex_);
        isFirebaseReady_.store(true, std::memory_order_release);
        for (const FirebaseEvent& e : eventList) FirebaseAnalytics::LogEvent(e.eventName, e.parameters);
        eventList.clear();
    }
    OnFirebaseInitialized.Raise();
}

void FirebaseManager::LogEvent(const std::string& eventName, const std::vector<AnalyticsParameter>& parameters) {
    std::lock_guard lock(eventsMutex_);
    if (IsFireBaseReady()) FirebaseAnalytics::LogEvent(eventName, parameters);
    else eventList.emplace_back(eventName, parameters);
}

void FirebaseManager::LogEvent(const std::string& eventName, const std::string& parameterName,
                               const std::string& parameterValue) {
    LogEvent(eventName, std::vector<AnalyticsParameter>{{parameterName, parameterValue}});
}

void FirebaseManager::FirebaseEventMultiParam(const std::string& evento,
                                              const std::vector<std::pair<std::string, std::string>>& paramameters) {
    if (!IsFireBaseReady()) return;
    if (paramameters.empty() || paramameters.size() > 3) return;
    std::vector<AnalyticsParameter> parameters;
    for (auto& [key, value] : paramameters) parameters.push_back({key, value});
    FirebaseAnalytics::LogEvent(evento, parameters);
}

void FirebaseManager::FirebaseButtonTapEvent(const std::string& value1, const std::string& value2) {
    if (!IsFireBaseReady()) return;
    FirebaseEventMultiParam("button_tap", {{"button_name", value1}, {"button_screen_name", value2}});
    Log::Info("FIREBASE_EVENT button_tap // button_name: {}, button_screen_name: {}", value1, value2);
}

size_t FirebaseManager::QueuedEvents() const {
    std::lock_guard lock(eventsMutex_);
    return eventList.size();
}

}  // namespace rl
