#pragma once
// How the review stand-in behaves in this run: the services file's "review"
// section, checked (see docs/services.md).
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/sdk/review/Review.h"

namespace rl::sdk::review {

struct ReviewBehaviour {
    // The errors a request and a launch end with instead; none by default.
    std::optional<ReviewErrorCode> requestError;
    std::optional<ReviewErrorCode> launchError;
    // How long the store takes (unscaled game seconds).
    double requestAfterSeconds = 0.2;
    double launchAfterSeconds = 0.2;
    // Whether a successful launch shows the dialog; the store may decide not
    // to (its quota), and the flow then just ends.
    bool dialog = true;
    // A headless player's answer, and how long they take to give it.
    bool headlessSubmits = true;
    double dialogSeconds = 1.5;

    static nlohmann::json Defaults();
    // The section's values over the defaults. A bad value is a warning in
    // the log naming its key, and the default stays.
    static ReviewBehaviour Read(const nlohmann::json& section);
};

}  // namespace rl::sdk::review
