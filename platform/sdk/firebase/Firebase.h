#pragma once
// The analytics and remote-configuration service, as its SDK offers it to
// the game: a readiness check of its own dependencies, analytics events, and
// remote values with defaults and a fetch.
//
// On the desktop it is a stand-in that behaves as the services file says:
//   "firebase": {
//     "dependency_status": "Available",   // or a failure status, e.g. "UnavailableMissing"
//     "ready_after_s": 0.5,               // how long the check takes
//     "fetch": "completed",               // or "faulted", "cancelled"
//     "fetch_after_s": 0.5,               // how long a fetch takes
//     "fetch_error": "...",               // a faulted fetch's error text
//     "remote": { "AdSettings": "{...}", "cross_promo_img_android": "https://..." }
//   }
// Delays are unscaled game seconds counted from the call; the check and the
// fetch then end on the service's own thread, where their continuations run
// (see Task.h), as they do on the phone.
//
// Every event sent is recorded in the "analytics" stream (Records.h), so in
// <data>/analytics.jsonl: {"event": name, "params": {name: value}}. Event
// names follow the service's rules (1 to 40 letters, digits or '_', starting
// with a letter, no "firebase_", "google_" or "ga_" prefix) and carry at most
// 25 parameters; the service drops any other event with an error in the log,
// and so does the stand-in. The remote-configuration calls are noted in the
// "remote_config" stream (memory only).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sdk/firebase/Task.h"

namespace rl::sdk::firebase {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* ToString(DependencyStatus s);
// False when the name is none of the statuses.
bool ParseDependencyStatus(std::string_view name, DependencyStatus& out);

class FirebaseApp {
public:
    // Main thread. Ends after "ready_after_s" with the configured status, on
    // the service's thread. Only a check that ends Available makes the
    // service usable; the game is expected to check once.
    static Task<DependencyStatus> CheckAndFixDependenciesAsync();
};

struct Parameter {
    std::string name;
    std::string value;
};

class FirebaseAnalytics {
public:
    // Any thread. Sent (recorded) at once.
    static void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);
    static void LogEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue);

    static constexpr size_t kMaxNameLength = 40;
    static constexpr size_t kMaxParameters = 25;
    // Why the service would drop an event of that name; empty when it is valid.
    static std::string NameProblem(std::string_view name);
};

enum class ValueSource { StaticValue, DefaultValue, RemoteValue };

struct ConfigValue {
    std::string stringValue;
    ValueSource source = ValueSource::StaticValue;
    const std::string& StringValue() const { return stringValue; }
};

class FirebaseRemoteConfig {
public:
    // Main thread. The defaults replace any given before; the task ends on
    // the service's thread once they are set.
    static VoidTask SetDefaultsAsync(const std::map<std::string, std::string>& defaults);
    // Main thread. Ends after "fetch_after_s" as "fetch" says; completed, it
    // has made the remote values active and its result says whether any
    // value changed. Faulted at once (on the service's thread) while the
    // dependencies have not been found available.
    static Task<bool> FetchAndActivateAsync();
    // Any thread. The active remote value, else the default, else empty text
    // (source StaticValue).
    static ConfigValue GetValue(const std::string& key);
};

// The stand-in's own controls.
class FirebaseStandIn {
public:
    static nlohmann::json Defaults();
    // Applies the services file's "firebase" section (already checked for
    // its keys' kinds); a bad value is a warning and keeps the default.
    static void Configure(const nlohmann::json& section);
    // A new run of the app: nothing checked, fetched or set yet, results
    // still on their way dropped; the configured behaviour stays.
    static void Start();
    // Start, and the default behaviour (tests).
    static void Reset();
};

}  // namespace rl::sdk::firebase
