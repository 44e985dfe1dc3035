/*
 * Keeps int32, float and text values in one map and exchanges them with a JSON file through
 * StoreFile. Loading hands the file's members to Take, which fits each into the variant or returns
 * why not; the setters check their input and go through Put, and saving runs the other way, from
 * Object() to the file. warnedReads_ goes with values_: whatever changes or removes a value also
 * forgets that its odd read was reported. deferring_ and due_ turn several Save() calls into one
 * write at the next flush.
 */
#include "platform/engine/Settings.h"

#include <cfloat>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Utf8.h"

namespace rl {

namespace {

// Every float in [-2^31, 2^31) converts to int32 without undefined behaviour;
// both bounds are exact in a float.
constexpr float kIntFloor = -2147483648.0f;
constexpr float kIntCeiling = 2147483648.0f;

bool FitsInt(float f) { return f >= kIntFloor && f < kIntCeiling; }  // false for NaN too

}  // namespace

void SettingsStore::Open(const std::string& path) {
    values_.clear();
    warnedReads_.clear();
    // Load returns nothing: with a missing or unusable file Take is not called, and the store
    // stays as empty as the clears above left it.
    file_.Load(path, [this](const std::string& key, const nlohmann::json& value) { return Take(key, value); });
}

std::string SettingsStore::Read(std::string_view text, const std::string& source) {
    values_.clear();
    warnedReads_.clear();
    return file_.Read(text, source, [this](const std::string& key, const nlohmann::json& value) { return Take(key, value); });
}

// A member of the file becomes a value, or is refused with the reason.
// Integers must fit int32 as they are; nothing wraps or narrows silently.
std::string SettingsStore::Take(const std::string& key, const nlohmann::json& v) {
    // The unsigned test comes first because is_number_integer() is true for unsigned values too.
    // Read as int64, 18446744073709551615 would turn into -1 and pass the range check below.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) return v.dump() + " does not fit a 32-bit integer";
        values_[key] = static_cast<int32_t>(v.get<uint64_t>());
    } else if (v.is_number_integer()) {
        auto n = v.get<int64_t>();
        if (n < INT32_MIN || n > INT32_MAX) return v.dump() + " does not fit a 32-bit integer";
        values_[key] = static_cast<int32_t>(n);
    } else if (v.is_number_float()) {
        auto d = v.get<double>();
        // The range is checked as a double, before the cast: 1e39 is finite here but beyond
        // FLT_MAX, about 3.4e38. Digits a float cannot hold are rounded without a refusal.
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return v.dump() + " does not fit a 32-bit float";
        values_[key] = static_cast<float>(d);
    } else if (v.is_string()) {
        values_[key] = v.get<std::string>();
    } else {
        return std::string(KindOf(v)) + ", not a number or a text";
    }
    return {};
}

int32_t SettingsStore::GetInt(const std::string& key, int32_t def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* i = std::get_if<int32_t>(&it->second)) return *i;
    if (auto* f = std::get_if<float>(&it->second)) {
        // The cast drops the fraction toward zero: 2.9 reads as 2, -2.9 as -2. 3e9 fails the test
        // and takes the default.
        if (FitsInt(*f)) return static_cast<int32_t>(*f);
        // Read each frame by some callers: one line says it, not one per frame.
        if (warnedReads_.insert(key).second)
            Log::Warning("Settings: '{}' holds {}, which is not a 32-bit integer; reading {} instead", Printable(key), static_cast<double>(*f), def);
        return def;
    }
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
    // Above 2^24 a float cannot hold every whole number, so 16777217 reads as 16777216.
    if (auto* i = std::get_if<int32_t>(&it->second)) return static_cast<float>(*i);
    return def;
}

// The file is JSON: it holds UTF-8 keys and texts and finite numbers only.
// What it cannot hold is refused here, where the caller is, rather than
// failing every later save.
bool SettingsStore::Refuse(const std::string& key, const char* why) {
    Log::Warning("Settings: '{}' not set: {}; the old value stays", Printable(key), why);
    return false;
}

// Replaces a value of whatever kind was there. Forgetting the key in warnedReads_ lets a new
// out-of-range float be reported in its turn.
void SettingsStore::Put(const std::string& key, Value v) {
    values_[key] = std::move(v);
    warnedReads_.erase(key);
}

bool SettingsStore::SetInt(const std::string& key, int32_t v) {
    if (!IsValidUtf8(key)) return Refuse(key, "the key is not valid UTF-8");
    Put(key, v);
    return true;
}

bool SettingsStore::SetString(const std::string& key, const std::string& v) {
    if (!IsValidUtf8(key)) return Refuse(key, "the key is not valid UTF-8");
    if (!IsValidUtf8(v)) return Refuse(key, "the text is not valid UTF-8");
    Put(key, v);
    return true;
}

bool SettingsStore::SetFloat(const std::string& key, float v) {
    if (!IsValidUtf8(key)) return Refuse(key, "the key is not valid UTF-8");
    // JSON has no NaN or infinity; the library would write null, which Take refuses on the next
    // load, and the value would be lost.
    if (!std::isfinite(v)) return Refuse(key, std::isnan(v) ? "NaN is not a number the store keeps" : "an infinite float is not a number the store keeps");
    Put(key, v);
    return true;
}

void SettingsStore::DeleteKey(const std::string& key) {
    values_.erase(key);
    warnedReads_.erase(key);
}

void SettingsStore::DeleteAll() {
    values_.clear();
    warnedReads_.clear();
}

nlohmann::json SettingsStore::Object() const {
    nlohmann::json j = nlohmann::json::object();
    for (auto& entry : values_) {
        const std::string& key = entry.first;  // a structured binding cannot be captured before C++20 in every compiler
        std::visit([&j, &key](auto& x) { j[key] = x; }, entry.second);
    }
    return j;
}

std::string SettingsStore::Text() const { return StoreFile::Text(Object()); }

bool SettingsStore::Save() {
    if (deferring_) {
        due_ = true;
        return true;
    }
    // Cleared here because this write carries the whole store and so covers any save still due.
    due_ = false;
    if (!file_.Save(Object())) return false;
    // A store without a path also gets true from StoreFile::Save but writes nothing, so it is not
    // counted.
    if (!file_.path().empty()) ++saves_;
    return true;
}

void SettingsStore::DeferSaves(bool on) {
    deferring_ = on;
    if (!on) FlushDeferred();
}

bool SettingsStore::FlushDeferred() {
    if (!due_) return true;
    const bool wasDeferring = deferring_;
    // With deferral on, Save() would only set due_ again. It is off for this one call and then
    // restored, so the host's deferral goes on.
    deferring_ = false;
    const bool ok = Save();
    deferring_ = wasDeferring;
    return ok;
}

// ---------------------------------------------------------------- statics

SettingsStore& Settings::Store() { return Engine::Current().settings(); }
int32_t Settings::GetInt(const std::string& key, int32_t def) { return Store().GetInt(key, def); }
std::string Settings::GetString(const std::string& key, const std::string& def) { return Store().GetString(key, def); }
float Settings::GetFloat(const std::string& key, float def) { return Store().GetFloat(key, def); }
bool Settings::HasKey(const std::string& key) { return Store().HasKey(key); }
bool Settings::SetInt(const std::string& key, int32_t v) { return Store().SetInt(key, v); }
bool Settings::SetString(const std::string& key, const std::string& v) { return Store().SetString(key, v); }
bool Settings::SetFloat(const std::string& key, float v) { return Store().SetFloat(key, v); }
void Settings::DeleteKey(const std::string& key) { Store().DeleteKey(key); }
bool Settings::Save() { return Store().Save(); }

}  // namespace rl
