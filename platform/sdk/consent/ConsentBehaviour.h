#pragma once
// How the consent stand-in behaves in this run: the services file's
// "consent" section, checked (see docs/services.md).
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/sdk/consent/Consent.h"

namespace rl::sdk::consent {

struct ConsentBehaviour {
    // What a successful update finds.
    PrivacyOptionsRequirementStatus requirement = PrivacyOptionsRequirementStatus::NotRequired;
    bool canRequestAds = true;
    // Errors the service answers with instead; none by default.
    std::optional<FormError> infoError;  // the update
    std::optional<FormError> formError;  // loading a required form to show it
    std::optional<FormError> showError;  // showing a reopened form
    // The first loads of a reopened form fail with loadError.
    int reopenLoadFailures = 0;
    FormError loadError{1, "the consent form could not be loaded"};
    // How long the service and, headless, the player take (unscaled game seconds).
    double answerDelaySeconds = 0.3;
    bool headlessConsents = true;

    static nlohmann::json Defaults();
    // The section's values over the defaults. A bad value is a warning in
    // the log naming its key, and the default stays.
    static ConsentBehaviour Read(const nlohmann::json& section);
};

}  // namespace rl::sdk::consent
