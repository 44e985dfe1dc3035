/*
 * Plays the analytics and remote-configuration service from a configured script, kept with the
 * rest of its state behind one mutex for the whole process. A dependency check or a fetch takes
 * its delay and the current generation at the call, waits on the service's thread, then reads the
 * outcome there, notes it and ends its task. Start raises the generation, so work begun before it
 * ends cancelled. A fetch needs an earlier check that ended Available, while valid events are
 * recorded regardless. GetValue looks in the map a completed fetch filled, then in the defaults.
 */
#include "platform/sdk/firebase/Firebase.h"

#include <array>
#include <cctype>
#include <mutex>
#include <utility>

#include "platform/device/Records.h"
#include "platform/engine/Log.h"

namespace rl::sdk::firebase {

namespace {

using json = nlohmann::json;

constexpr const char* kService = "firebase";
constexpr const char* kDefaultFetchError = "the remote configuration could not be fetched";

enum class FetchOutcome { Completed, Faulted, Cancelled };

// Configure replaces this as a whole. The initial values are repeated in
// FirebaseStandIn::Defaults, so the two must change together.
struct Behaviour {
    DependencyStatus status = DependencyStatus::Available;
    double readyAfterSeconds = 0.5;
    FetchOutcome fetch = FetchOutcome::Completed;
    double fetchAfterSeconds = 0.5;
    std::string fetchError = kDefaultFetchError;
    std::map<std::string, std::string> remote;
};

struct State {
    std::mutex mutex;
    Behaviour behaviour;
    bool available = false;  // a check has ended Available
    bool warnedEarlyEvent = false;
    // Both maps are replaced, not merged: a key absent from the newly given map is gone from it.
    std::map<std::string, std::string> defaults, active;
    uint64_t generation = 0;  // Reset drops what is on its way
};

State& TheState() {
    static State s;
    return s;
}

// Serves lookups in both directions and the list in the warning. The size must match the entries:
// a larger one would add pairs with a null name, from which StatusNames would build a string.
constexpr std::array<std::pair<DependencyStatus, const char*>, 8> kStatusNames{{
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
}};

std::string StatusNames() {
    std::string out;
    for (auto& [s, n] : kStatusNames) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// The service's thread for this engine; the tasks' continuations run there.
std::shared_ptr<ServiceThread> Thread() { return ServiceThread::ForCurrentEngine(kService); }

// A task the service cannot start (no engine): it ends faulted at once.
template <class T>
Task<T> FaultedNow(const std::string& why) {
    // The source has no thread behind it, so a continuation added to the returned task is dropped.
    // Without an engine the caller learns of the fault only by reading the task.
    Log::Error("Firebase: {}", why);
    TaskSource<T> source{std::weak_ptr<ServiceThread>()};
    source.Fault(why);
    return source.task();
}

}  // namespace

const char* ToString(DependencyStatus s) {
    for (auto& [status, name] : kStatusNames)
        if (status == s) return name;
    // Reached only by a value outside the table, such as one cast from an integer.
    return "UnavailableOther";
}

// The match is exact, case included. On failure out keeps its value, which Configure relies on to
// keep the default status.
bool ParseDependencyStatus(std::string_view name, DependencyStatus& out) {
    for (auto& [status, n] : kStatusNames)
        if (name == n) {
            out = status;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- readiness

Task<DependencyStatus> FirebaseApp::CheckAndFixDependenciesAsync() {
    auto thread = Thread();
    if (!thread) return FaultedNow<DependencyStatus>("the dependency check needs a running engine");
    auto& s = TheState();
    double delay;
    uint64_t generation;
    {
        std::lock_guard lock(s.mutex);
        // The delay is fixed here but the status is read when the wait is over, so a Configure in
        // between changes the answer and not the wait.
        delay = s.behaviour.readyAfterSeconds;
        generation = s.generation;
    }
    TaskSource<DependencyStatus> source(thread);
    Task<DependencyStatus> task = source.task();
    // The captured source shares its state with the task returned below, so ending the copy ends
    // the caller's task.
    thread->After(delay, [source, generation]() mutable {
        auto& s = TheState();
        DependencyStatus status;
        {
            std::lock_guard lock(s.mutex);
            if (generation != s.generation) {
                source.Cancel();
                return;
            }
            status = s.behaviour.status;
            // Set before the task ends, so that whoever sees it completed can fetch straight away.
            // A later check with another status does not clear it; Start does.
            if (status == DependencyStatus::Available) s.available = true;
        }
        Records::Note("remote_config", {{"call", "check_dependencies"}, {"status", ToString(status)}});
        // Complete runs the waiting continuations right here. The lock has been released by now,
        // so they may call GetValue, which takes the same mutex.
        source.Complete(status);
    });
    return task;
}

// ---------------------------------------------------------------- analytics

std::string FirebaseAnalytics::NameProblem(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > kMaxNameLength) return "the name is longer than " + std::to_string(kMaxNameLength) + " characters";
    // The cast matters: passing a negative char to isalpha is undefined behaviour. The empty name
    // was turned away above, so name[0] exists.
    if (!std::isalpha(static_cast<unsigned char>(name[0]))) return "the name does not start with a letter";
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return "the name holds a character other than letters, digits and '_'";
    // substr stops at the end of a shorter name, so "ga" is compared as it is and passes.
    // "game_over" passes too, while "ga_start" is refused.
    for (std::string_view prefix : {"firebase_", "google_", "ga_"})
        if (name.substr(0, prefix.size()) == prefix) return "the name starts with the reserved \"" + std::string(prefix) + "\"";
    return {};
}

void FirebaseAnalytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    if (auto why = NameProblem(name); !why.empty()) {
        Log::Error("Firebase: event \"{}\" dropped: {}", name, why);
        return;
    }
    if (parameters.size() > kMaxParameters) {
        Log::Error("Firebase: event \"{}\" dropped: {} parameters, at most {}", name, parameters.size(), kMaxParameters);
        return;
    }
    // One bad parameter name drops the whole event; nothing is recorded in part.
    for (auto& p : parameters)
        if (auto why = NameProblem(p.name); !why.empty()) {
            Log::Error("Firebase: event \"{}\" dropped: parameter \"{}\": {}", name, p.name, why);
            return;
        }
    auto& s = TheState();
    {
        std::lock_guard lock(s.mutex);
        // An early event only earns a warning, once until the next Start, and is still recorded
        // below.
        if (!s.available && !s.warnedEarlyEvent) {
            s.warnedEarlyEvent = true;
            Log::Warning("Firebase: event \"{}\" sent before the dependencies were found available", name);
        }
    }
    // Starting from an object makes an event without parameters record {} rather than null. If a
    // parameter name occurs twice, the later value wins.
    json params = json::object();
    for (auto& p : parameters) params[p.name] = p.value;
    Records::Append("analytics", {{"event", name}, {"params", std::move(params)}});
}

void FirebaseAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                 const std::string& parameterValue) {
    LogEvent(name, std::vector<Parameter>{{parameterName, parameterValue}});
}

// ---------------------------------------------------------------- remote configuration

VoidTask FirebaseRemoteConfig::SetDefaultsAsync(const std::map<std::string, std::string>& defaults) {
    auto thread = Thread();
    if (!thread) return FaultedNow<std::monostate>("setting defaults needs a running engine");
    auto& s = TheState();
    {
        std::lock_guard lock(s.mutex);
        // The defaults count from this point, so GetValue sees them even before the task has
        // ended.
        s.defaults = defaults;
    }
    Records::Note("remote_config", {{"call", "set_defaults"}, {"defaults", defaults}});
    TaskSource<std::monostate> source(thread);
    VoidTask task = source.task();
    thread->Run([source]() mutable { source.Complete({}); });
    return task;
}

Task<bool> FirebaseRemoteConfig::FetchAndActivateAsync() {
    auto thread = Thread();
    if (!thread) return FaultedNow<bool>("fetching needs a running engine");
    auto& s = TheState();
    double delay;
    uint64_t generation;
    bool available;
    {
        std::lock_guard lock(s.mutex);
        delay = s.behaviour.fetchAfterSeconds;
        generation = s.generation;
        // Readiness is judged at the call: a check that ends during the delay does not rescue a
        // fetch made too early.
        available = s.available;
    }
    TaskSource<bool> source(thread);
    Task<bool> task = source.task();
    if (!available) {
        Records::Note("remote_config", {{"call", "fetch"}, {"result", "faulted"}});
        // The fault goes through the service's thread so that continuations run there, and with
        // this fixed text rather than the configured fetch error.
        thread->Run([source]() mutable { source.Fault("Firebase is not initialized: check its dependencies first"); });
        return task;
    }
    thread->After(delay, [source, generation]() mutable {
        auto& s = TheState();
        FetchOutcome outcome;
        std::string error;
        bool changed = false;
        {
            std::lock_guard lock(s.mutex);
            if (generation != s.generation) {
                source.Cancel();
                return;
            }
            outcome = s.behaviour.fetch;
            error = s.behaviour.fetchError;
            if (outcome == FetchOutcome::Completed) {
                // The comparison must come before the assignment. With remote {"a": "1"} the first
                // fetch after Start reports true and the next one false, as the maps are then
                // equal. A faulted or cancelled fetch leaves the active values alone.
                changed = s.active != s.behaviour.remote;
                s.active = s.behaviour.remote;
            }
        }
        const char* result = outcome == FetchOutcome::Completed ? "completed"
                             : outcome == FetchOutcome::Faulted ? "faulted"
                                                                : "cancelled";
        Records::Note("remote_config", {{"call", "fetch"}, {"result", result}});
        if (outcome == FetchOutcome::Completed) source.Complete(changed);
        else if (outcome == FetchOutcome::Faulted) source.Fault(error);
        else source.Cancel();
    });
    return task;
}

// With active {"a": "1"} and defaults {"a": "0", "b": "2"}, "a" gives "1" as RemoteValue, "b"
// gives "2" as DefaultValue and "c" gives empty text as StaticValue. A remote value that is empty
// text still hides the default.
ConfigValue FirebaseRemoteConfig::GetValue(const std::string& key) {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    if (auto it = s.active.find(key); it != s.active.end()) return {it->second, ValueSource::RemoteValue};
    if (auto it = s.defaults.find(key); it != s.defaults.end()) return {it->second, ValueSource::DefaultValue};
    return {};
}

// ---------------------------------------------------------------- the stand-in

json FirebaseStandIn::Defaults() {
    return {{"dependency_status", "Available"},
            {"ready_after_s", 0.5},
            {"fetch", "completed"},
            {"fetch_after_s", 0.5},
            {"fetch_error", kDefaultFetchError},
            {"remote", json::object()}};
}

void FirebaseStandIn::Configure(const json& section) {
    // Starts from the defaults, not the current behaviour, so a key missing from the section loses
    // any earlier setting.
    Behaviour b;
    if (section.is_object()) {
        if (auto it = section.find("dependency_status"); it != section.end()) {
            // The kind is tested first because get<std::string>() throws on a value that is not a
            // string.
            if (!it->is_string() || !ParseDependencyStatus(it->get<std::string>(), b.status))
                Log::Warning("Firebase: 'firebase.dependency_status' must be one of {}, got {}", StatusNames(), it->dump());
        }
        auto seconds = [&](const char* key, double& out) {
            auto it = section.find(key);
            if (it == section.end()) return;
            // Both ends are allowed: 0 and 3600 are taken, while -1 or 3601 warns and leaves the
            // default.
            if (it->is_number() && it->get<double>() >= 0 && it->get<double>() <= 3600) out = it->get<double>();
            else Log::Warning("Firebase: 'firebase.{}' must be a number of seconds from 0 to 3600, got {}", key, it->dump());
        };
        seconds("ready_after_s", b.readyAfterSeconds);
        seconds("fetch_after_s", b.fetchAfterSeconds);
        if (auto it = section.find("fetch"); it != section.end()) {
            std::string v = it->is_string() ? it->get<std::string>() : "";
            if (v == "completed") b.fetch = FetchOutcome::Completed;
            else if (v == "faulted") b.fetch = FetchOutcome::Faulted;
            else if (v == "cancelled") b.fetch = FetchOutcome::Cancelled;
            else Log::Warning("Firebase: 'firebase.fetch' must be completed, faulted or cancelled, got {}", it->dump());
        }
        if (auto it = section.find("fetch_error"); it != section.end() && it->is_string()) b.fetchError = it->get<std::string>();
        if (auto it = section.find("remote"); it != section.end() && it->is_object())
            for (auto& [key, value] : it->items()) {
                if (!key.empty() && key[0] == '_') continue;
                // Remote values are texts; anything else is given as its JSON
                // text, so that "AdSettings" may be written as an object.
                b.remote[key] = value.is_string() ? value.get<std::string>() : value.dump();
            }
    }
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.behaviour = std::move(b);
}

void FirebaseStandIn::Start() {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.available = false;
    s.warnedEarlyEvent = false;
    s.defaults.clear();
    s.active.clear();
    // Checks and fetches still waiting hold the old number and compare it when their delay is
    // over.
    ++s.generation;
}

void FirebaseStandIn::Reset() {
    {
        // The inner scope releases the mutex before Start, which locks it again; std::mutex cannot
        // be locked twice by one thread.
        auto& s = TheState();
        std::lock_guard lock(s.mutex);
        s.behaviour = Behaviour();
    }
    Start();
}

}  // namespace rl::sdk::firebase
