#include "platform/sdk/consent/Consent.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/device/Device.h"
#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadDoor.h"
#include "platform/sdk/ModalCard.h"
#include "platform/sdk/consent/ConsentBehaviour.h"

namespace rl::sdk::consent {

namespace {

using json = nlohmann::json;
using Status = PrivacyOptionsRequirementStatus;

constexpr const char* kStream = "consent";
// A due time within this much counts as reached: game time adds up float steps.
constexpr double kTimeSlack = 1e-6;
constexpr int kConsentButton = 0, kRejectButton = 1;
const FormError kAlreadyShowing{3, "a consent form is already on screen"};

// The form on the phone is a page of the service's own; this is its gist.
ModalCard::Content FormContent() {
    return {"Your privacy",
            {"With your consent, we and our partners use data from this device to choose and measure the ads you "
             "see.",
             "Without it, ads are still shown, but they are not chosen from that data."},
            {"Consent", "Do not consent"}};
}

// A form on screen, waiting for the player. It belongs to the engine it was
// shown under: when that engine goes, so does the form, and nobody is told.
class FormOnScreen : public MainThreadDoor::Tenant {
public:
    ModalCard card;
    ConsentForm::DismissCallback onDismissed;
    std::weak_ptr<MainThreadDoor> door;

    void DoorClosed() override;
};

struct State {
    std::mutex mutex;  // the behaviour: the services file may be read on any thread
    ConsentBehaviour behaviour;

    // What the last successful update found (any thread reads them).
    std::atomic<Status> status{Status::Unknown};
    std::atomic<bool> canRequestAds{false};

    // Main thread.
    bool formAnswered = false;
    int loads = 0;            // reopened forms loaded this run
    uint64_t generation = 0;  // a new run drops the answers on their way
    std::shared_ptr<FormOnScreen> showing;
};

// Never destroyed: a form may still be on screen when the process ends, and
// closing it then would reach into the input module's own statics.
State& TheState() {
    static State* s = new State();
    return *s;
}

ConsentBehaviour Behaviour() {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.behaviour;
}

void Note(json entry) { Records::Note(kStream, entry); }

// ---------------------------------------------------------------- answers later

// Posts itself through the door each frame until `due` (unscaled game time).
void WhenDue(const std::shared_ptr<MainThreadDoor>& door, double due, uint64_t generation, std::function<void()> fn) {
    std::weak_ptr<MainThreadDoor> weak = door;
    door->Post([weak, due, generation, fn = std::move(fn)]() mutable {
        if (generation != TheState().generation) return;
        auto door = weak.lock();
        Engine* engine = Engine::CurrentOrNull();
        if (!door || !engine) return;
        if (engine->unscaledTime() + kTimeSlack < due) return WhenDue(door, due, generation, std::move(fn));
        fn();
    });
}

// Runs `fn` on the main thread once `delay` unscaled seconds have passed, in
// a later frame, never inside this call. It is dropped when a new run
// starts first or when the engine goes. False (and an error naming `what`)
// without an engine.
bool Later(const char* what, double delay, std::function<void()> fn) {
    auto door = MainThreadDoor::Current();
    if (!door) {
        Log::Error("Consent: {} without a running engine; no answer will come", what);
        return false;
    }
    WhenDue(door, Engine::Current().unscaledTime() + delay, TheState().generation, std::move(fn));
    return true;
}

template <class Callback, class... Args>
void Call(const Callback& cb, Args&&... args) {
    if (cb) cb(std::forward<Args>(args)...);
}

void LogError(const char* what, const FormError& e) {
    Log::Warning("Consent: {} failed with error {}: {}", what, e.ErrorCode, e.Message);
}

// ---------------------------------------------------------------- the form on screen

void FormOnScreen::DoorClosed() {
    auto& s = TheState();
    if (s.showing.get() == this) s.showing.reset();  // the door's lock keeps this alive until it returns
}

void Answered(bool consent) {
    auto& s = TheState();
    std::shared_ptr<FormOnScreen> form = std::move(s.showing);
    if (!form) return;
    s.formAnswered = true;
    Note({{"call", "form_answer"}, {"consent", consent}});
    Log::Info("Consent: the player answered the consent form: {}", consent ? "consent" : "do not consent");
    auto door = form->door.lock();
    if (!door) return;
    uint64_t generation = s.generation;
    door->Post([generation, cb = std::move(form->onDismissed)] {
        if (generation == TheState().generation) Call(cb, std::nullopt);
    });
}

// Shows the form now; the player's answer dismisses it. An error, when it
// cannot be shown, comes in a later frame.
void ShowForm(ConsentForm::DismissCallback onDismissed) {
    auto& s = TheState();
    auto fail = [&](const FormError& e) {
        LogError("showing the consent form", e);
        Later("showing the consent form", 0, [cb = std::move(onDismissed), e] { Call(cb, e); });
    };
    if (s.showing) return fail(kAlreadyShowing);
    auto door = MainThreadDoor::Current();
    if (!door) {
        Log::Error("Consent: showing the consent form without a running engine; no answer will come");
        return;
    }
    auto form = std::make_shared<FormOnScreen>();
    form->onDismissed = std::move(onDismissed);
    form->door = door;
    if (!form->card.Open(FormContent(), [](int button) { Answered(button == kConsentButton); })) {
        onDismissed = std::move(form->onDismissed);
        return fail({3, "the consent form could not take the screen"});
    }
    s.showing = form;
    door->Admit(form);
    Note({{"call", "form_shown"}});
    Log::Info("Consent: the consent form is on screen");

    if (!Device::IsHeadless()) return;  // the player answers
    ConsentBehaviour b = Behaviour();
    std::weak_ptr<FormOnScreen> shown = form;
    Later("answering the consent form", b.answerDelaySeconds, [shown, consent = b.headlessConsents] {
        auto form = shown.lock();
        if (form && form == TheState().showing) form->card.Choose(consent ? kConsentButton : kRejectButton);
    });
}

class StandInForm final : public ConsentForm {};

}  // namespace

const char* ToString(PrivacyOptionsRequirementStatus s) {
    switch (s) {
        case Status::NotRequired: return "NotRequired";
        case Status::Required: return "Required";
        default: return "Unknown";
    }
}

// ---------------------------------------------------------------- consent information

void ConsentInformation::Update(const ConsentRequestParameters& request, UpdateCallback onUpdated) {
    Note({{"call", "update"}, {"under_age", request.TagForUnderAgeOfConsent}});
    Later("the consent information update", Behaviour().answerDelaySeconds, [cb = std::move(onUpdated)] {
        ConsentBehaviour b = Behaviour();
        if (b.infoError) {
            LogError("the consent information update", *b.infoError);
            return Call(cb, b.infoError);
        }
        auto& s = TheState();
        s.status = b.requirement;
        s.canRequestAds = b.canRequestAds;
        Log::Info("Consent: updated; the form is {}, ads {} be requested",
                  b.requirement == Status::Required ? "required" : ToString(b.requirement),
                  b.canRequestAds ? "may" : "may not");
        Call(cb, std::nullopt);
    });
}

PrivacyOptionsRequirementStatus ConsentInformation::GetPrivacyOptionsRequirementStatus() { return TheState().status; }

bool ConsentInformation::CanRequestAds() { return TheState().canRequestAds; }

// ---------------------------------------------------------------- forms

void ConsentForm::LoadAndShowConsentFormIfRequired(DismissCallback onDismissed) {
    auto& s = TheState();
    Note({{"call", "load_and_show"}});
    const char* what = "loading and showing the consent form";
    if (s.status != Status::Required || s.formAnswered) {
        Later(what, 0, [cb = std::move(onDismissed)] { Call(cb, std::nullopt); });
        return;
    }
    ConsentBehaviour b = Behaviour();
    if (b.formError) {
        Later(what, b.answerDelaySeconds, [cb = std::move(onDismissed), e = *b.formError] {
            LogError("loading the consent form", e);
            Call(cb, e);
        });
        return;
    }
    // The form loads for a frame, then shows unless it was answered meanwhile.
    Later(what, 0, [cb = std::move(onDismissed)]() mutable {
        if (TheState().formAnswered) return Call(cb, std::nullopt);
        ShowForm(std::move(cb));
    });
}

void ConsentForm::Load(LoadCallback onLoaded) {
    auto& s = TheState();
    Note({{"call", "load"}});
    if (!Engine::CurrentOrNull()) {
        Log::Error("Consent: loading the consent form without a running engine; no answer will come");
        return;
    }
    int load = ++s.loads;
    Later("loading the consent form", Behaviour().answerDelaySeconds, [cb = std::move(onLoaded), load] {
        ConsentBehaviour b = Behaviour();
        if (load <= b.reopenLoadFailures) {
            LogError("loading the consent form", b.loadError);
            return Call(cb, nullptr, b.loadError);
        }
        Call(cb, std::make_shared<StandInForm>(), std::nullopt);
    });
}

void ConsentForm::Show(DismissCallback onDismissed) {
    Note({{"call", "show"}});
    if (auto e = Behaviour().showError) {
        LogError("showing the consent form", *e);
        Later("showing the consent form", 0, [cb = std::move(onDismissed), e = *e] { Call(cb, e); });
        return;
    }
    ShowForm(std::move(onDismissed));
}

// ---------------------------------------------------------------- the stand-in

nlohmann::json ConsentStandIn::Defaults() { return ConsentBehaviour::Defaults(); }

void ConsentStandIn::Configure(const nlohmann::json& section) {
    ConsentBehaviour b = ConsentBehaviour::Read(section);
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.behaviour = std::move(b);
}

void ConsentStandIn::Start() {
    auto& s = TheState();
    ++s.generation;
    s.status = Status::Unknown;
    s.canRequestAds = false;
    s.formAnswered = false;
    s.loads = 0;
    s.showing.reset();  // off the screen, and nobody is told
}

void ConsentStandIn::Reset() {
    Configure(Defaults());
    Start();
}

bool ConsentStandIn::FormShowing() { return TheState().showing != nullptr; }

bool ConsentStandIn::AnswerForm(bool consent) {
    auto form = TheState().showing;
    return form && form->card.Choose(consent ? kConsentButton : kRejectButton);
}

std::optional<Rect> ConsentStandIn::FormButtonRect(bool consent) {
    auto& form = TheState().showing;
    if (!form) return std::nullopt;
    return form->card.ButtonRect(consent ? kConsentButton : kRejectButton);
}

}  // namespace rl::sdk::consent
