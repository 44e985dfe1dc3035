#pragma once
// The app's Android shared preferences: texts under text keys, kept in
// <data folder>/shared_prefs.json. Each write replaces the file atomically,
// so a crash leaves the old preferences or the new ones. Without a data
// folder they live in memory only. A corrupt file is logged, kept aside as
// shared_prefs.json.corrupt, and the preferences start empty.
// Main thread only.
#include <string>

namespace rl::android {

class SharedPreferences {
public:
    static std::string GetString(const std::string& key, const std::string& def);
    // False (and an error in the log) when the file could not be written,
    // the value is then kept in memory for the run; or when the key or value
    // is not valid UTF-8, which is refused.
    static bool SaveString(const std::string& key, const std::string& value);
    // Reads the file again at the next use (a new run, for tests).
    static void Forget();

    static constexpr const char* kFileName = "shared_prefs.json";
};

}  // namespace rl::android
