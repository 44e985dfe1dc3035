#pragma once
// The app's Android shared preferences: texts under text keys, kept in
// <data folder>/shared_prefs.json. Each write replaces the file atomically,
// so a crash leaves the old preferences or the new ones. Without a data
// folder they live in memory only. The file is read as StoreFile.h tells:
// a value that is not a text is dropped and named in the log, a file that is
// not JSON is kept aside as shared_prefs.json.corrupt, and one that cannot be
// read is left as it is and not replaced during the run.
// Main thread only.
#include <string>

namespace rl::android {

class SharedPreferences {
public:
    static std::string GetString(const std::string& key, const std::string& def);
    // False when the file could not be written (each cause is logged once),
    // the value is then kept in memory for the run; or when the key or value
    // is not valid UTF-8, which is refused.
    static bool SaveString(const std::string& key, const std::string& value);
    // Reads the file again at the next use (a new run, for tests).
    static void Forget();

    static constexpr const char* kFileName = "shared_prefs.json";
};

}  // namespace rl::android
