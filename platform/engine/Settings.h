#pragma once
// Stored settings: integers, floats and strings under string keys.
//
// A write changes memory only; Save() writes the whole store to its file
// atomically, so a crash leaves either the old file or the new one. Values
// the file could not hold are refused at the write (a float that is not
// finite, text that is not UTF-8) and the old value stays. Reading the file
// drops only what is odd in it; what happens to a file that cannot be read
// or is not JSON is told in StoreFile.h.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/engine/StoreFile.h"

namespace rl {

class SettingsStore {
public:
    // Opens (or starts) the store kept in this file. Without a file the store
    // lives in memory only and Save() succeeds without writing.
    void Open(const std::string& path);
    // Replaces the values with those in a settings file's text, as Open does
    // with the file's bytes, without touching any file; source names the text
    // in log lines. Returns why the text is unusable (the store is then
    // empty), or empty.
    std::string Read(std::string_view text, const std::string& source);
    // The text Save() writes. The store holds only what JSON can hold (the
    // writes refuse the rest), so there is always one.
    std::string Text() const;
    const std::string& path() const { return file_.path(); }

    // A float outside the integers' range reads as the default, with a warning.
    int32_t GetInt(const std::string& key, int32_t def = 0) const;
    std::string GetString(const std::string& key, const std::string& def = {}) const;
    float GetFloat(const std::string& key, float def = 0) const;
    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    // False, with a warning naming the key, when the value was refused.
    bool SetInt(const std::string& key, int32_t v);
    bool SetString(const std::string& key, const std::string& v);
    bool SetFloat(const std::string& key, float v);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes the store; false when it could not (the cause is logged once).
    // Never throws. While saves are deferred it only marks the store due and
    // returns true: the write happens at the next FlushDeferred.
    bool Save();
    // The host defers saves through each frame and flushes them once the
    // frame is shown, so that no frame waits on the disk and several saves
    // in one frame are one write. Turning deferral off flushes what is due.
    void DeferSaves(bool on);
    // Writes the store when a deferred save is due; false when that write
    // failed (logged as Save does), true otherwise.
    bool FlushDeferred();
    // How many times Save() wrote the file (tests).
    int saves() const { return saves_; }

private:
    using Value = std::variant<int32_t, float, std::string>;
    std::string Take(const std::string& key, const nlohmann::json& value);
    nlohmann::json Object() const;
    bool Refuse(const std::string& key, const char* why);
    void Put(const std::string& key, Value v);

    std::map<std::string, Value> values_;
    StoreFile file_{"Settings"};
    mutable std::set<std::string> warnedReads_;  // keys whose odd value was already reported
    int saves_ = 0;
    bool deferring_ = false;
    bool due_ = false;
};

// The running engine's store.
class Settings {
public:
    static int32_t GetInt(const std::string& key, int32_t def = 0);
    static std::string GetString(const std::string& key, const std::string& def = {});
    static float GetFloat(const std::string& key, float def = 0);
    static bool HasKey(const std::string& key);
    static bool SetInt(const std::string& key, int32_t v);
    static bool SetString(const std::string& key, const std::string& v);
    static bool SetFloat(const std::string& key, float v);
    static void DeleteKey(const std::string& key);
    static bool Save();
    static SettingsStore& Store();
};

}  // namespace rl
