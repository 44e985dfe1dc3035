#pragma once
// The store's in-app review service, as its client library offers it to the
// game: ask for a review flow, then launch it with what the request gave.
//
//   ReviewManager manager;
//   auto request = manager.RequestReviewFlow();
//   co_await Await(request);
//   if (request.Error() != ReviewErrorCode::NoError) { /* open the store page */ }
//   auto launch = manager.LaunchReviewFlow(request.GetResult());
//   co_await Await(launch);
//
// Both calls return at once with an operation that ends later: done, with an
// error code (NoError on success) and, for a request, the review info. An
// operation ends on the main thread, at the start of a later frame, never
// inside the call that made it; its Completed listeners run then, in the
// order they were added. A launch that succeeds says only that the flow is
// over: as on the phone, it does not tell whether a review was written, nor
// even whether the review dialog came up (the store decides that by itself).
// While the dialog is up it has the application's focus: the components hear
// OnApplicationFocus(false) as it shows and OnApplicationFocus(true) as it
// closes; the game is not paused.
//
// On the desktop it is a stand-in that behaves as the services file's
// "review" section says (see docs/services.md): errors of the request and of
// the launch, their delays, and whether a launch shows the review dialog (a
// card drawn over the game with five stars, "Submit" and "Not now"). A
// headless run answers the dialog from the services file. Every request,
// launch and answer is recorded in the "review" stream (review.jsonl in the
// data folder).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Math.h"
#include "platform/engine/Operation.h"

namespace rl::sdk::review {

enum class ReviewErrorCode {
    NoError = 0,
    PlayStoreNotFound,    // no store app on the device
    InvalidRequest,       // a launch with review info that no request gave
    ErrorRequestingFlow,  // the store could not prepare a flow
    ErrorLaunchingFlow,   // the flow could not be started
    ErrorInternal,        // anything else
};
// "NoError", "PlayStoreNotFound", ... (the enumerator's name).
const char* ToString(ReviewErrorCode code);
// The code of a name as ToString gives it; nullopt for any other text.
std::optional<ReviewErrorCode> ParseErrorCode(const std::string& name);

// What a successful request gives, to be handed to a launch. One made by
// default (not by a request) is not valid.
class PlayReviewInfo {
public:
    PlayReviewInfo() = default;
    bool valid() const { return id_ != 0; }
    uint64_t id() const { return id_; }

private:
    friend class ReviewManager;
    explicit PlayReviewInfo(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

// A launch has no result of its own.
struct VoidResult {};

// One request or launch; copies see the same operation. Main thread.
template <class T>
class ReviewOperation {
public:
    using Listener = std::function<void(const ReviewOperation&)>;

    ReviewOperation() = default;
    explicit ReviewOperation(Operation<T> op) : op_(std::move(op)) {}

    bool IsDone() const { return op_.done(); }
    bool IsSuccessful() const { return op_.succeeded(); }
    // NoError while pending and on success. An operation the service let go
    // of without an answer (its engine went) reads ErrorInternal.
    ReviewErrorCode Error() const {
        if (!op_.done() || op_.succeeded()) return ReviewErrorCode::NoError;
        const int code = op_.error().code;
        if (code > 0 && code <= static_cast<int>(ReviewErrorCode::ErrorInternal)) return static_cast<ReviewErrorCode>(code);
        return ReviewErrorCode::ErrorInternal;
    }
    // The failure's text; empty unless it failed.
    std::string ErrorMessage() const { return op_.failed() ? op_.error().text : std::string(); }
    // The result once successful; a default one otherwise.
    T GetResult() const { return op_.succeeded() ? op_.value() : T{}; }

    // `listener` runs once the operation is over (in a later frame when it
    // is over already).
    const ReviewOperation& Completed(Listener listener) const {
        if (listener) op_.Then([listener = std::move(listener)](const Operation<T>& done) { listener(ReviewOperation(done)); });
        return *this;
    }

    // What a routine waits on.
    std::shared_ptr<AsyncOperation> waitable() const { return op_.waitable(); }

private:
    Operation<T> op_;
};

// co_await Await(operation): resumes once it is over.
template <class T>
detail::WaitAwaiter Await(const ReviewOperation<T>& op) {
    return rl::Await(op.waitable());
}

class ReviewManager {
public:
    // Main thread. Asks the store for a review flow: the review info, or an
    // error.
    ReviewOperation<PlayReviewInfo> RequestReviewFlow();
    // Main thread. Starts the flow; ends once it is over (after the dialog,
    // when one came up), or with an error.
    ReviewOperation<VoidResult> LaunchReviewFlow(const PlayReviewInfo& info);
};

// The stand-in's own controls.
class ReviewStandIn {
public:
    static nlohmann::json Defaults();
    // Applies the services file's "review" section (already checked for its
    // keys' kinds); a bad value is a warning and keeps the default.
    static void Configure(const nlohmann::json& section);
    // A new run: answers on their way dropped, the dialog taken away; the
    // configured behaviour stays.
    static void Start();
    // Start, and the default behaviour (tests).
    static void Reset();

    // The review dialog is on screen, waiting for the player (tests, the monkey).
    static bool DialogShowing();
    // Answers the dialog as the player would: true for "Submit". False when
    // no dialog is showing.
    static bool AnswerDialog(bool submit);
    // Where the dialog's choice lies, in game-view pixels (origin bottom
    // left); nullopt when no dialog is showing.
    static std::optional<Rect> DialogButtonRect(bool submit);
};

}  // namespace rl::sdk::review
