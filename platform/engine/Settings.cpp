#include "platform/engine/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"

namespace rl {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- store

void SettingsStore::Open(const std::string& path) {
    path_ = path;
    values_.clear();
    if (path.empty()) return;
    std::error_code ec;
    if (!fs::exists(path, ec)) return;

    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    std::string problem;
    if (!in) problem = "cannot be read";
    else {
        buf << in.rdbuf();
        try {
            auto j = nlohmann::json::parse(buf.str());
            if (!j.is_object()) throw std::runtime_error("not a JSON object");
            for (auto& [k, v] : j.items()) {
                if (v.is_number_integer()) {
                    auto n = v.get<int64_t>();
                    if (n < INT32_MIN || n > INT32_MAX) throw std::runtime_error("value of '" + k + "' out of range");
                    values_[k] = static_cast<int32_t>(n);
                } else if (v.is_number_float()) {
                    values_[k] = v.get<float>();
                } else if (v.is_string()) {
                    values_[k] = v.get<std::string>();
                } else {
                    throw std::runtime_error("value of '" + k + "' is neither a number nor a text");
                }
            }
        } catch (const std::exception& e) {
            problem = e.what();
        }
    }
    if (problem.empty()) return;
    values_.clear();
    std::string aside = path + ".corrupt";
    fs::rename(path, aside, ec);
    if (ec) Log::Error("Settings: {} is unusable ({}) and could not be moved aside ({}); starting empty", path, problem, ec.message());
    else Log::Error("Settings: {} is unusable ({}); kept as {}; starting empty", path, problem, aside);
}

int32_t SettingsStore::GetInt(const std::string& key, int32_t def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* i = std::get_if<int32_t>(&it->second)) return *i;
    if (auto* f = std::get_if<float>(&it->second)) return static_cast<int32_t>(*f);
    return def;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return def;
}

float SettingsStore::GetFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    if (auto* i = std::get_if<int32_t>(&it->second)) return static_cast<float>(*i);
    return def;
}

void SettingsStore::SetInt(const std::string& key, int32_t v) { values_[key] = v; }
void SettingsStore::SetString(const std::string& key, const std::string& v) { values_[key] = v; }
void SettingsStore::SetFloat(const std::string& key, float v) { values_[key] = v; }
void SettingsStore::DeleteKey(const std::string& key) { values_.erase(key); }
void SettingsStore::DeleteAll() { values_.clear(); }

bool SettingsStore::Save() {
    if (path_.empty()) return true;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int32_t>(&v)) j[k] = *i;
        else if (auto* f = std::get_if<float>(&v)) j[k] = *f;
        else j[k] = std::get<std::string>(v);
    }
    std::string err = WriteFileAtomically(path_, j.dump(2) + "\n", 0600);
    if (!err.empty()) {
        Log::Error("Settings: not saved: {}", err);
        return false;
    }
    ++saves_;
    return true;
}

// ---------------------------------------------------------------- statics

SettingsStore& Settings::Store() { return Engine::Current().settings(); }
int32_t Settings::GetInt(const std::string& key, int32_t def) { return Store().GetInt(key, def); }
std::string Settings::GetString(const std::string& key, const std::string& def) { return Store().GetString(key, def); }
float Settings::GetFloat(const std::string& key, float def) { return Store().GetFloat(key, def); }
bool Settings::HasKey(const std::string& key) { return Store().HasKey(key); }
void Settings::SetInt(const std::string& key, int32_t v) { Store().SetInt(key, v); }
void Settings::SetString(const std::string& key, const std::string& v) { Store().SetString(key, v); }
void Settings::SetFloat(const std::string& key, float v) { Store().SetFloat(key, v); }
void Settings::DeleteKey(const std::string& key) { Store().DeleteKey(key); }
bool Settings::Save() { return Store().Save(); }

}  // namespace rl
