/*
 * Turns the "consent" section of the services file into a ConsentBehaviour. Read starts from a
 * default-built object and overwrites a field only when its key is present and its value passes
 * the check, so a bad value costs a warning and that one setting, never the whole section.
 * ReadError does the same for the settings that hold an error, where null means none. Defaults
 * gives the section as JSON, which ConsentStandIn::Reset passes back through Read.
 */
#include "platform/sdk/consent/ConsentBehaviour.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/engine/Log.h"

namespace rl::sdk::consent {

namespace {

using json = nlohmann::json;

void Warn(const std::string& key, const char* must, const json& got) {
    Log::Warning("Consent: 'consent.{}' must be {}, got {}; the default is kept", key, must, got.dump());
}

// null: no error. An object {"code": N, "message": "..."}, either key left
// out for its default: that error.
void ReadError(const json& section, const char* key, const std::string& defaultMessage, std::optional<FormError>& out) {
    auto it = section.find(key);
    if (it == section.end() || it->is_null()) return;
    if (!it->is_object()) return Warn(key, "null or an object {\"code\": N, \"message\": \"...\"}", *it);
    // An empty object is already an error: {} gives code 1 with the default message.
    FormError error{1, defaultMessage};
    for (auto& [name, value] : it->items()) {
        if (!name.empty() && name[0] == '_') continue;  // a comment
        std::string where = std::string(key) + "." + name;
        if (name == "code") {
            // The range is checked on 64 bits before narrowing to int, so 3000000000 is refused
            // instead of becoming some other code. The return drops the whole error, even a good
            // message read before it.
            if (!value.is_number_integer() || value.get<int64_t>() < std::numeric_limits<int>::min() ||
                value.get<int64_t>() > std::numeric_limits<int>::max())
                return Warn(where, "a whole number", value);
            error.ErrorCode = value.get<int>();
        } else if (name == "message") {
            if (!value.is_string()) return Warn(where, "a text", value);
            error.Message = value.get<std::string>();
        } else {
            Log::Warning("Consent: unknown key 'consent.{}' (an error has a \"code\" and a \"message\")", where);
        }
    }
    // Written only here, after the loop, so a refused object leaves the caller's value as it was.
    // An unknown key only warns and does not stop the error from being set.
    out = error;
}

}  // namespace

// Keys and values must stay ones that Read accepts, or a reset would log warnings.
json ConsentBehaviour::Defaults() {
    return {{"requirement", "not_required"},
            {"info_error", nullptr},
            {"form_error", nullptr},
            {"show_error", nullptr},
            {"load_error", nullptr},
            {"can_request_ads", true},
            {"reopen_load_failures", 0},
            {"answer_delay_s", 0.3},
            {"headless_answer", "consent"}};
}

ConsentBehaviour ConsentBehaviour::Read(const json& section) {
    ConsentBehaviour b;
    if (!section.is_object()) return b;
    // A text of a few names; empty when the value is not a text.
    auto name = [](const json& v) { return v.is_string() ? v.get<std::string>() : std::string(); };

    if (auto it = section.find("requirement"); it != section.end()) {
        // A value that is not a text becomes an empty one, matches no name and ends in the
        // warning.
        std::string v = name(*it);
        if (v == "not_required") b.requirement = PrivacyOptionsRequirementStatus::NotRequired;
        else if (v == "required") b.requirement = PrivacyOptionsRequirementStatus::Required;
        else if (v == "unknown") b.requirement = PrivacyOptionsRequirementStatus::Unknown;
        else Warn("requirement", "\"not_required\", \"required\" or \"unknown\"", *it);
    }
    ReadError(section, "info_error", "the consent information could not be updated", b.infoError);
    ReadError(section, "form_error", "the consent form could not be loaded", b.formError);
    ReadError(section, "show_error", "the consent form could not be shown", b.showError);
    // The load error is a plain FormError, always there for the loads that are made to fail, so
    // null cannot clear it: it is read into an optional and copied only if one was given.
    std::optional<FormError> loadError;
    ReadError(section, "load_error", b.loadError.Message, loadError);
    if (loadError) b.loadError = *loadError;
    if (auto it = section.find("can_request_ads"); it != section.end()) {
        if (it->is_boolean()) b.canRequestAds = it->get<bool>();
        else Warn("can_request_ads", "true or false", *it);
    }
    // Loads are counted from 1 and fail while the count is within this number: with 2, the first
    // two fail and the third gives a form.
    if (auto it = section.find("reopen_load_failures"); it != section.end()) {
        if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= std::numeric_limits<int>::max())
            b.reopenLoadFailures = it->get<int>();
        else Warn("reopen_load_failures", "a whole number, 0 or more", *it);
    }
    // 0 is allowed, since even then the answer is posted to a later frame.
    if (auto it = section.find("answer_delay_s"); it != section.end()) {
        if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= 0)
            b.answerDelaySeconds = it->get<double>();
        else Warn("answer_delay_s", "a number of seconds, 0 or more", *it);
    }
    if (auto it = section.find("headless_answer"); it != section.end()) {
        std::string v = name(*it);
        if (v == "consent" || v == "reject") b.headlessConsents = v == "consent";
        else Warn("headless_answer", "\"consent\" or \"reject\"", *it);
    }
    return b;
}

}  // namespace rl::sdk::consent
