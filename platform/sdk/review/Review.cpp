#include "platform/sdk/review/Review.h"

#include <mutex>
#include <utility>

#include "platform/device/Device.h"
#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadDoor.h"
#include "platform/sdk/ModalCard.h"
#include "platform/sdk/review/ReviewBehaviour.h"

namespace rl::sdk::review {

namespace {

using json = nlohmann::json;

constexpr const char* kStream = "review";
// A due time within this much counts as reached: game time adds up float steps.
constexpr double kTimeSlack = 1e-6;
constexpr int kSubmitButton = 0, kNotNowButton = 1;
constexpr int kStars = 5;

struct Names {
    ReviewErrorCode code;
    const char* name;
};
constexpr Names kNames[] = {
    {ReviewErrorCode::NoError, "NoError"},
    {ReviewErrorCode::PlayStoreNotFound, "PlayStoreNotFound"},
    {ReviewErrorCode::InvalidRequest, "InvalidRequest"},
    {ReviewErrorCode::ErrorRequestingFlow, "ErrorRequestingFlow"},
    {ReviewErrorCode::ErrorLaunchingFlow, "ErrorLaunchingFlow"},
    {ReviewErrorCode::ErrorInternal, "ErrorInternal"},
};

const char* Message(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::PlayStoreNotFound: return "the store is not installed on this device";
        case ReviewErrorCode::InvalidRequest: return "the review info was not given by a review flow request";
        case ReviewErrorCode::ErrorRequestingFlow: return "the store could not prepare a review flow";
        case ReviewErrorCode::ErrorLaunchingFlow: return "the review flow could not be started";
        case ReviewErrorCode::ErrorInternal: return "the store failed";
        case ReviewErrorCode::NoError: break;
    }
    return "";
}

using LaunchPromise = std::shared_ptr<Promise<VoidResult>>;

// The store's dialog on the phone is a page of its own; this is its gist.
ModalCard::Content DialogContent() {
    ModalCard::Content c{"Rate " + std::string(Device::ProductName()),
                         {"\u2605 \u2605 \u2605 \u2605 \u2605", "Tell others what you think. Reviews are public."},
                         {"Submit", "Not now"}};
    c.backButton = kNotNowButton;
    return c;
}

// A dialog on screen, waiting for the player, with the launch it ends. It
// belongs to the engine it was shown under: when that engine goes, so does
// the dialog, and nobody is told.
class DialogOnScreen : public MainThreadDoor::Tenant {
public:
    ModalCard card;
    LaunchPromise launch;
    uint64_t info = 0;

    void DoorClosed() override;
};

struct State {
    std::mutex mutex;  // the behaviour: the services file may be read on any thread
    ReviewBehaviour behaviour;

    // Main thread.
    uint64_t generation = 0;  // a new run drops the answers on their way
    uint64_t lastInfo = 0;
    std::shared_ptr<DialogOnScreen> showing;
};

// Never destroyed: a dialog may still be on screen when the process ends,
// and closing it then would reach into the input module's own statics.
State& TheState() {
    static State* s = new State();
    return *s;
}

ReviewBehaviour Behaviour() {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.behaviour;
}

void Note(json entry) { Records::Append(kStream, entry); }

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
// a later frame, never inside this call. Dropped (and with it any promise it
// holds, whose operation then ends without an answer) when a new run starts
// first or when the engine goes.
void Later(double delay, std::function<void()> fn) {
    auto door = MainThreadDoor::Current();
    if (!door) return;
    WhenDue(door, Engine::Current().unscaledTime() + delay, TheState().generation, std::move(fn));
}

void Fail(Promise<VoidResult>& promise, ReviewErrorCode code, const char* message, uint64_t info) {
    Note({{"call", "launch_done"}, {"info", info}, {"error", ToString(code)}});
    Log::Warning("Review: launching the review flow failed: {}: {}", ToString(code), message);
    promise.Fail(static_cast<int>(code), message);
}

// ---------------------------------------------------------------- the dialog

void DialogOnScreen::DoorClosed() {
    auto& s = TheState();
    if (s.showing.get() != this) return;
    auto self = s.showing;  // the door's lock keeps this alive too
    s.showing.reset();
    card.Close();
    // The engine that lost its focus is gone; the device has it back.
    Device::NoteFocused(true);
}

void Answered(bool submit) {
    auto& s = TheState();
    std::shared_ptr<DialogOnScreen> dialog = std::move(s.showing);
    if (!dialog) return;
    json answer = {{"call", "dialog_answer"}, {"info", dialog->info}, {"answer", submit ? "submit" : "not_now"}};
    if (submit) answer["stars"] = kStars;
    Note(answer);
    Log::Info("Review: the player answered the review dialog: {}", submit ? "submit" : "not now");
    Device::SetApplicationFocused(true);
    Note({{"call", "launch_done"}, {"info", dialog->info}, {"error", "NoError"}, {"dialog", true}});
    dialog->launch->Succeed({});
}

// Puts the dialog up; the player's answer ends the launch.
void ShowDialog(LaunchPromise launch, uint64_t info) {
    auto& s = TheState();
    if (s.showing) return Fail(*launch, ReviewErrorCode::ErrorLaunchingFlow, "a review dialog is already on screen", info);
    auto door = MainThreadDoor::Current();
    if (!door) return;
    auto dialog = std::make_shared<DialogOnScreen>();
    dialog->launch = std::move(launch);
    dialog->info = info;
    if (!dialog->card.Open(DialogContent(), [](int button) { Answered(button == kSubmitButton); }))
        return Fail(*dialog->launch, ReviewErrorCode::ErrorLaunchingFlow, "the review dialog could not take the screen",
                    info);
    s.showing = dialog;
    door->Admit(dialog);
    Note({{"call", "dialog_shown"}, {"info", info}});
    Log::Info("Review: the review dialog is on screen");
    // The store's page comes over the game as another app would.
    Device::SetApplicationFocused(false);

    if (!Device::IsHeadless()) return;  // the player answers
    ReviewBehaviour b = Behaviour();
    std::weak_ptr<DialogOnScreen> shown = dialog;
    Later(b.dialogSeconds, [shown, submit = b.headlessSubmits] {
        auto d = shown.lock();
        if (d && d == TheState().showing) d->card.Choose(submit ? kSubmitButton : kNotNowButton);
    });
}

}  // namespace

const char* ToString(ReviewErrorCode code) {
    for (const Names& n : kNames)
        if (n.code == code) return n.name;
    return "ErrorInternal";
}

std::optional<ReviewErrorCode> ParseErrorCode(const std::string& name) {
    for (const Names& n : kNames)
        if (name == n.name) return n.code;
    return std::nullopt;
}

// ---------------------------------------------------------------- the client

ReviewOperation<PlayReviewInfo> ReviewManager::RequestReviewFlow() {
    Note({{"call", "request"}});
    if (!MainThreadDoor::Current()) {
        Log::Error("Review: a review flow requested without a running engine; it ends at once");
        return {};
    }
    auto promise = std::make_shared<Promise<PlayReviewInfo>>();
    ReviewOperation<PlayReviewInfo> op(promise->operation());
    Later(Behaviour().requestAfterSeconds, [promise] {
        ReviewBehaviour b = Behaviour();
        if (b.requestError) {
            const ReviewErrorCode code = *b.requestError;
            Note({{"call", "request_done"}, {"error", ToString(code)}});
            Log::Warning("Review: the review flow request failed: {}: {}", ToString(code), Message(code));
            promise->Fail(static_cast<int>(code), Message(code));
            return;
        }
        const uint64_t id = ++TheState().lastInfo;
        Note({{"call", "request_done"}, {"error", "NoError"}, {"info", id}});
        promise->Succeed(PlayReviewInfo(id));
    });
    return op;
}

ReviewOperation<VoidResult> ReviewManager::LaunchReviewFlow(const PlayReviewInfo& info) {
    Note({{"call", "launch"}, {"info", info.id()}});
    if (!MainThreadDoor::Current()) {
        Log::Error("Review: a review flow launched without a running engine; it ends at once");
        return {};
    }
    auto promise = std::make_shared<Promise<VoidResult>>();
    ReviewOperation<VoidResult> op(promise->operation());
    const uint64_t id = info.id();
    if (!info.valid()) {
        Later(0, [promise, id] {
            Fail(*promise, ReviewErrorCode::InvalidRequest, Message(ReviewErrorCode::InvalidRequest), id);
        });
        return op;
    }
    Later(Behaviour().launchAfterSeconds, [promise, id] {
        ReviewBehaviour b = Behaviour();
        if (b.launchError) return Fail(*promise, *b.launchError, Message(*b.launchError), id);
        if (b.dialog) return ShowDialog(promise, id);
        // The store chose not to show the dialog; the flow is over all the same.
        Note({{"call", "launch_done"}, {"info", id}, {"error", "NoError"}, {"dialog", false}});
        promise->Succeed({});
    });
    return op;
}

// ---------------------------------------------------------------- the stand-in

nlohmann::json ReviewStandIn::Defaults() { return ReviewBehaviour::Defaults(); }

void ReviewStandIn::Configure(const nlohmann::json& section) {
    ReviewBehaviour b = ReviewBehaviour::Read(section);
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.behaviour = b;
}

void ReviewStandIn::Start() {
    auto& s = TheState();
    ++s.generation;
    // Off the screen without an answer; its launch ends without one.
    if (auto dialog = std::move(s.showing)) {
        dialog->card.Close();
        Device::SetApplicationFocused(true);
    }
}

void ReviewStandIn::Reset() {
    Configure(Defaults());
    Start();
}

bool ReviewStandIn::DialogShowing() { return TheState().showing != nullptr; }

bool ReviewStandIn::AnswerDialog(bool submit) {
    auto dialog = TheState().showing;
    return dialog && dialog->card.Choose(submit ? kSubmitButton : kNotNowButton);
}

std::optional<Rect> ReviewStandIn::DialogButtonRect(bool submit) {
    auto& dialog = TheState().showing;
    if (!dialog) return std::nullopt;
    return dialog->card.ButtonRect(submit ? kSubmitButton : kNotNowButton);
}

}  // namespace rl::sdk::review
