#pragma once
// Stored settings: integers and strings under string keys.
//
// A write changes memory only; Save() writes the whole store to its file
// atomically (temporary file in the same folder, fsync, rename, fsync of the
// folder), so a crash leaves either the old file or the new one. A corrupt
// file is logged, moved aside and replaced by an empty store.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace rl {

class SettingsStore {
public:
    // Opens (or starts) the store kept in this file. Without a file the store
    // lives in memory only and Save() succeeds without writing.
    void Open(const std::string& path);
    const std::string& path() const { return path_; }

    int32_t GetInt(const std::string& key, int32_t def = 0) const;
    std::string GetString(const std::string& key, const std::string& def = {}) const;
    float GetFloat(const std::string& key, float def = 0) const;
    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    void SetInt(const std::string& key, int32_t v);
    void SetString(const std::string& key, const std::string& v);
    void SetFloat(const std::string& key, float v);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes the store; false (and an error in the log) when it could not.
    bool Save();
    // How many times Save() wrote the file (tests).
    int saves() const { return saves_; }

private:
    using Value = std::variant<int32_t, float, std::string>;
    std::map<std::string, Value> values_;
    std::string path_;
    int saves_ = 0;
};

// The running engine's store.
class Settings {
public:
    static int32_t GetInt(const std::string& key, int32_t def = 0);
    static std::string GetString(const std::string& key, const std::string& def = {});
    static float GetFloat(const std::string& key, float def = 0);
    static bool HasKey(const std::string& key);
    static void SetInt(const std::string& key, int32_t v);
    static void SetString(const std::string& key, const std::string& v);
    static void SetFloat(const std::string& key, float v);
    static void DeleteKey(const std::string& key);
    static bool Save();
    static SettingsStore& Store();
};

}  // namespace rl
