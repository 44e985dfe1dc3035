#pragma once
// The consent service, as its SDK offers it to the game: it keeps the
// player's privacy consent on the device, decides whether a consent form is
// required, shows that form, and says whether ads may be requested.
//
//   ConsentRequestParameters request;
//   request.TagForUnderAgeOfConsent = true;
//   ConsentInformation::Update(request, [](std::optional<FormError> error) { ... });
//   ConsentForm::LoadAndShowConsentFormIfRequired([](std::optional<FormError> error) { ... });
//   ConsentForm::Load([](ConsentFormPtr form, std::optional<FormError> error) {
//       if (form) form->Show([](std::optional<FormError> error) { ... });
//   });
//
// Every answer comes on the main thread, in a later frame, never inside the
// call that asked for it; an answer due when its engine has gone is dropped.
//
// On the desktop it is a stand-in that behaves as the services file's
// "consent" section says (see docs/services.md): the requirement status the
// update reports, errors of the update and of the form, whether ads may be
// requested, and how many loads of a reopened form fail first. A required
// form is drawn over the game in a window, with its two choices, and waits
// for the player; a headless run answers it from the services file. Every
// request, with its under-age tag, and every answer is recorded in the
// "consent" stream (memory only).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Math.h"

namespace rl::sdk::consent {

struct FormError {
    int ErrorCode = 0;
    std::string Message;
};

struct ConsentRequestParameters {
    bool TagForUnderAgeOfConsent = false;
};

// Whether the player must be offered a way to change their choice later.
enum class PrivacyOptionsRequirementStatus { Unknown, NotRequired, Required };
// "Unknown", "NotRequired", "Required".
const char* ToString(PrivacyOptionsRequirementStatus s);

class ConsentInformation {
public:
    using UpdateCallback = std::function<void(std::optional<FormError> error)>;

    // Main thread. Asks for the consent information of this player; the
    // answer (an error, or none) comes once.
    static void Update(const ConsentRequestParameters& request, UpdateCallback onUpdated);
    // What the last successful update found; Unknown before one. Any thread.
    static PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus();
    // Whether ads may be requested now (false before a successful update).
    // Any thread: the ad networks ask from theirs.
    static bool CanRequestAds();
};

class ConsentForm;
using ConsentFormPtr = std::shared_ptr<ConsentForm>;

class ConsentForm {
public:
    using LoadCallback = std::function<void(ConsentFormPtr form, std::optional<FormError> error)>;
    using DismissCallback = std::function<void(std::optional<FormError> error)>;

    // Main thread. When the last update found a form required and the
    // player has not answered it yet, loads and shows it and calls back once
    // it is dismissed; otherwise calls back at once (in a later frame) with
    // no error.
    static void LoadAndShowConsentFormIfRequired(DismissCallback onDismissed);
    // Main thread. Loads the form to show again (the player changing their
    // choice): the form, or an error.
    static void Load(LoadCallback onLoaded);
    // Main thread. Shows this form; calls back once it is dismissed (or at
    // once with an error when it cannot be shown).
    void Show(DismissCallback onDismissed);

    virtual ~ConsentForm() = default;

protected:
    ConsentForm() = default;
};

// The stand-in's own controls.
class ConsentStandIn {
public:
    static nlohmann::json Defaults();
    // Applies the services file's "consent" section (already checked for
    // its keys' kinds); a bad value is a warning and keeps the default.
    static void Configure(const nlohmann::json& section);
    // A new run: nothing asked or answered yet, answers on their way
    // dropped; the configured behaviour stays.
    static void Start();
    // Start, and the default behaviour (tests).
    static void Reset();

    // A form is on screen, waiting for the player (tests, the monkey).
    static bool FormShowing();
    // Answers the form on screen as the player would: true for consent.
    // False when no form is showing.
    static bool AnswerForm(bool consent);
    // Where the form's choice lies on screen, in game-view pixels (origin
    // bottom left); nullopt when no form is showing (tests, the monkey).
    static std::optional<Rect> FormButtonRect(bool consent);
};

}  // namespace rl::sdk::consent
