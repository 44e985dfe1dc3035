/*
 * Fills a ReviewBehaviour from a JSON section, one key at a time. Read starts from the struct's
 * own member defaults, and a key that is present replaces its field only once its type and value
 * check out. A bad value goes to Warn and leaves that field alone, so one mistake does not spoil
 * the rest, while an absent key passes in silence.
 */
#include "platform/sdk/review/ReviewBehaviour.h"

#include <cmath>
#include <string>

#include "platform/engine/Log.h"

namespace rl::sdk::review {

namespace {

using json = nlohmann::json;

constexpr double kMaxSeconds = 3600;

void Warn(const char* key, const char* must, const json& got) {
    Log::Warning("Review: 'review.{}' must be {}, got {}; the default is kept", key, must, got.dump());
}

// "none", or the name of an error other than NoError.
void ReadError(const json& section, const char* key, std::optional<ReviewErrorCode>& out) {
    auto it = section.find(key);
    if (it == section.end()) return;
    // Asking the JSON library for a string from another type would throw, so the type is tested
    // first.
    const std::string name = it->is_string() ? it->get<std::string>() : std::string();
    if (name == "none") {
        out.reset();
        return;
    }
    auto code = ParseErrorCode(name);
    if (!code || *code == ReviewErrorCode::NoError)
        return Warn(key,
                    "\"none\" or an error's name (PlayStoreNotFound, InvalidRequest, ErrorRequestingFlow, "
                    "ErrorLaunchingFlow, ErrorInternal)",
                    *it);
    out = code;
}

void ReadSeconds(const json& section, const char* key, double& out) {
    auto it = section.find(key);
    if (it == section.end()) return;
    // Both ends are allowed: 0 and 3600 are taken, -0.5 and 3601 are warned about. The type test
    // has to come first, as get<double> throws on a string.
    if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= 0 && it->get<double>() <= kMaxSeconds)
        out = it->get<double>();
    else Warn(key, "a number of seconds from 0 to 3600", *it);
}

}  // namespace

// Read does not use this table; it relies on the member initialisers in the header, so a changed
// default has to be changed in both places.
json ReviewBehaviour::Defaults() {
    return {{"request_error", "none"}, {"launch_error", "none"},     {"request_after_s", 0.2}, {"launch_after_s", 0.2},
            {"dialog", true},          {"dialog_answer", "submit"}, {"dialog_seconds", 1.5}};
}

ReviewBehaviour ReviewBehaviour::Read(const json& section) {
    ReviewBehaviour b;
    if (!section.is_object()) return b;
    ReadError(section, "request_error", b.requestError);
    ReadError(section, "launch_error", b.launchError);
    ReadSeconds(section, "request_after_s", b.requestAfterSeconds);
    ReadSeconds(section, "launch_after_s", b.launchAfterSeconds);
    ReadSeconds(section, "dialog_seconds", b.dialogSeconds);
    if (auto it = section.find("dialog"); it != section.end()) {
        if (it->is_boolean()) b.dialog = it->get<bool>();
        else Warn("dialog", "true or false", *it);
    }
    if (auto it = section.find("dialog_answer"); it != section.end()) {
        const std::string v = it->is_string() ? it->get<std::string>() : std::string();
        if (v == "submit" || v == "not_now") b.headlessSubmits = v == "submit";
        else Warn("dialog_answer", "\"submit\" or \"not_now\"", *it);
    }
    return b;
}

}  // namespace rl::sdk::review
