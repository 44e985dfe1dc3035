/*
 * Checks single values of a JSON section and copies the good ones into the caller's variables.
 * Each reader goes through Find, returns silently when the key is absent, and sends a value of the
 * wrong type or range to Warn without touching `out`.
 */
#include "platform/sdk/BehaviourReader.h"

#include <cmath>

#include "platform/engine/Log.h"

namespace rl::sdk {

using json = nlohmann::json;

// The section is kept by reference, so it must outlive the reader.
BehaviourReader::BehaviourReader(const json& section, std::string who, std::string name)
    : section_(section), who_(std::move(who)), name_(std::move(name)) {}

// Null also when the section isn't an object, so a missing section leaves the defaults without a
// warning.
const json* BehaviourReader::Find(const char* key) const {
    if (!section_.is_object()) return nullptr;
    auto it = section_.find(key);
    return it == section_.end() ? nullptr : &*it;
}

void BehaviourReader::Warn(const char* key, const char* must, const json& got) const {
    Log::Warning("{}: '{}.{}' must be {}, got {}; the default is kept", who_, name_, key, must, got.dump());
}

void BehaviourReader::Number(const char* key, double low, double high, bool lowIncluded, const char* must,
                             double& out) const {
    const json* v = Find(key);
    if (!v) return;
    if (!v->is_number()) return Warn(key, must, *v);
    double n = v->get<double>();
    // `high` itself is accepted; with `low` 0 not included, 0 is refused and 0.001 passes.
    if (!std::isfinite(n) || n > high || n < low || (!lowIncluded && n == low)) return Warn(key, must, *v);
    out = n;
}

void BehaviourReader::Text(const char* key, bool (*good)(const std::string&), const char* must,
                           std::string& out) const {
    const json* v = Find(key);
    if (!v) return;
    // The type is tested first because `get_ref` throws on anything but a string.
    if (!v->is_string() || (good && !good(v->get_ref<const std::string&>()))) return Warn(key, must, *v);
    out = v->get<std::string>();
}

void BehaviourReader::Flag(const char* key, bool& out) const {
    const json* v = Find(key);
    if (!v) return;
    if (!v->is_boolean()) return Warn(key, "true or false", *v);
    out = v->get<bool>();
}

}  // namespace rl::sdk
