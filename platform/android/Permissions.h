#pragma once
// Android runtime permissions ("android.permission.WRITE_EXTERNAL_STORAGE").
//
// On the desktop every permission is granted unless the services file says
// otherwise:
//   "permissions": {
//     "denied": ["android.permission.WRITE_EXTERNAL_STORAGE"],  // not granted at start
//     "answer": "grant",          // what a request answers: grant, deny, deny_always
//     "answer_delay_seconds": 0.5 // how long the user takes (unscaled game time)
//   }
// A request answers on the main thread, in a later frame, never inside the
// call. A granted permission stays granted for the run.
// Main thread only.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace rl::android {

enum class PermissionAnswer { Granted, Denied, DeniedAndDontAskAgain };
const char* ToString(PermissionAnswer a);

class Permissions {
public:
    using Callback = std::function<void(const std::string& permission, PermissionAnswer answer)>;

    static bool IsGranted(const std::string& permission);
    static void Request(const std::string& permission, Callback answer = {});

    // Applies the services file's "permissions" section (already checked
    // for its keys and types); a bad value is a warning and keeps the default.
    static void Configure(const nlohmann::json& section);
    // Everything granted, no delay, nothing pending (tests, Shutdown).
    static void Reset();
};

}  // namespace rl::android
