#include "platform/android/SharedPreferences.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Files.h"

namespace rl::android {

namespace {

namespace fs = std::filesystem;

struct Prefs {
    std::optional<std::string> loadedFrom;  // the folder the values came from
    std::map<std::string, std::string> values;
};

Prefs& State() {
    static Prefs p;
    return p;
}

std::string PathIn(const std::string& folder) { return folder.empty() ? std::string() : folder + "/" + SharedPreferences::kFileName; }

void Load(Prefs& p, const std::string& folder) {
    p.loadedFrom = folder;
    p.values.clear();
    std::string path = PathIn(folder);
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec)) return;
    std::string problem;
    std::ifstream in(path, std::ios::binary);
    if (!in) problem = "cannot be read";
    else {
        std::stringstream buf;
        buf << in.rdbuf();
        try {
            auto j = nlohmann::json::parse(buf.str());
            if (!j.is_object()) throw std::runtime_error("not a JSON object");
            for (auto& [k, v] : j.items()) {
                if (!v.is_string()) throw std::runtime_error("value of '" + k + "' is not a text");
                p.values[k] = v.get<std::string>();
            }
        } catch (const std::exception& e) {
            problem = e.what();
        }
    }
    if (problem.empty()) return;
    p.values.clear();
    std::string aside = path + ".corrupt";
    fs::rename(path, aside, ec);
    if (ec) Log::Error("SharedPreferences: {} is unusable ({}) and could not be moved aside ({}); starting empty", path, problem, ec.message());
    else Log::Error("SharedPreferences: {} is unusable ({}); kept as {}; starting empty", path, problem, aside);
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
    return it == p.values.end() ? def : it->second;
}

bool SharedPreferences::SaveString(const std::string& key, const std::string& value) {
    // The platform's strings are Unicode; bytes that are not UTF-8 would be
    // changed on the way to the file, so they are refused rather than saved altered.
    try {
        (void)nlohmann::json({{key, value}}).dump();
    } catch (const nlohmann::json::exception&) {
        Log::Error("SharedPreferences: '{}' not saved: the key or value is not valid UTF-8", key);
        return false;
    }
    auto& p = Loaded();
    p.values[key] = value;
    std::string path = PathIn(*p.loadedFrom);
    if (path.empty()) return true;
    nlohmann::json j(p.values);
    std::string err = WriteFileAtomically(path, j.dump(2) + "\n", 0600);
    if (!err.empty()) {
        Log::Error("SharedPreferences: '{}' not saved: {}", key, err);
        return false;
    }
    return true;
}

void SharedPreferences::Forget() {
    auto& p = State();
    p.loadedFrom.reset();
    p.values.clear();
}

}  // namespace rl::android
