/*
 * Serves preferences from a map in memory and hands the whole map to the store file at each save.
 * Both reads and writes go through Loaded, which reads the file at first use and again whenever
 * the data folder has changed.
 */
#include "platform/android/SharedPreferences.h"

#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/StoreFile.h"
#include "platform/engine/Utf8.h"

namespace rl::android {

namespace {

struct Prefs {
    // No value means nothing has been loaded yet; an empty folder name means loaded without a data
    // folder, so values are kept in memory only.
    std::optional<std::string> loadedFrom;  // the folder the values came from
    std::map<std::string, std::string> values;
    StoreFile file{"SharedPreferences"};
};

Prefs& State() {
    static Prefs p;
    return p;
}

std::string PathIn(const std::string& folder) { return folder.empty() ? std::string() : folder + "/" + SharedPreferences::kFileName; }

void Load(Prefs& p, const std::string& folder) {
    // Set before the file is read, so a failed read is not tried again at each access.
    p.loadedFrom = folder;
    p.values.clear();
    p.file.Load(PathIn(folder), [&p](const std::string& key, const nlohmann::json& value) -> std::string {
        if (!value.is_string()) return std::string(KindOf(value)) + ", not a text";
        p.values[key] = value.get<std::string>();
        return {};
    });
}

Prefs& Loaded() {
    auto& p = State();
    std::string folder = Device::DataDir();
    if (!p.loadedFrom || *p.loadedFrom != folder) Load(p, folder);
    return p;
}

}  // namespace

std::string SharedPreferences::GetString(const std::string& key, const std::string& def) {
    auto& p = Loaded();
    auto it = p.values.find(key);
    // The default is for absent keys only; a stored empty text is returned as it is.
    return it == p.values.end() ? def : it->second;
}

bool SharedPreferences::SaveString(const std::string& key, const std::string& value) {
    // The platform's strings are Unicode; bytes that are not UTF-8 would be
    // changed on the way to the file, so they are refused rather than saved altered.
    if (!IsValidUtf8(key) || !IsValidUtf8(value)) {
        Log::Error("SharedPreferences: '{}' not saved: the key or value is not valid UTF-8", Printable(key));
        return false;
    }
    auto& p = Loaded();
    // Goes into the map first, because Save is given the map as a whole.
    p.values[key] = value;
    return p.file.Save(nlohmann::json(p.values), "'" + key + "'");
}

void SharedPreferences::Forget() {
    // Values that never reached the file are lost here.
    auto& p = State();
    p.loadedFrom.reset();
    p.values.clear();
}

}  // namespace rl::android
