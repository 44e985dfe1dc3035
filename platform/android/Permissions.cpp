/*
 * Plays the user's side of permission requests and remembers the outcome. Request gives the
 * callback a due time and the current generation, and AnswerWhenDue reposts itself on the main
 * thread until that time, then settles the answer, updates the sets, records it and calls back.
 * All of it shares one state without a lock, hence the main thread rule.
 */
#include "platform/android/Permissions.h"

#include <memory>
#include <set>

#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"

namespace rl::android {

namespace {

// A permission counts as granted unless its name is in denied. A name in refusedForGood gets
// DeniedAndDontAskAgain at each later request, whatever answer says.
struct PermissionState {
    std::set<std::string> denied;
    PermissionAnswer answer = PermissionAnswer::Granted;
    double delaySeconds = 0;
    std::set<std::string> refusedForGood;
    uint64_t generation = 0;  // Reset drops answers still on their way
};

PermissionState& State() {
    static PermissionState s;
    return s;
}

// Posts itself each frame until the answer is due.
void AnswerWhenDue(std::string permission, double due, uint64_t generation, std::shared_ptr<Permissions::Callback> cb) {
    MainThread::Post([permission = std::move(permission), due, generation, cb]() mutable {
        auto& s = State();
        if (generation != s.generation) return;
        auto* engine = Engine::CurrentOrNull();
        // With a delay of 0.5 s, a request at 10.0 is due at 10.5: a run at 10.4 posts itself
        // again, one at 10.5 answers. If the engine is gone, the wait ends and the answer is given
        // at once.
        if (engine && engine->unscaledTime() < due) {
            AnswerWhenDue(std::move(permission), due, generation, cb);
            return;
        }
        // Read when due, not when requested, so a Configure made in between still changes the
        // answer.
        PermissionAnswer a = s.answer;
        if (s.refusedForGood.count(permission)) a = PermissionAnswer::DeniedAndDontAskAgain;
        if (a == PermissionAnswer::Granted) s.denied.erase(permission);
        if (a == PermissionAnswer::DeniedAndDontAskAgain) s.refusedForGood.insert(permission);
        Records::Note("permission_requests", {{"permission", permission}, {"answer", ToString(a)}});
        Log::Info("Permissions: {} {}", permission, ToString(a));
        // Called after the sets are updated, so IsGranted inside the callback already sees a
        // grant. An empty callback is allowed.
        if (*cb) (*cb)(permission, a);
    });
}

}  // namespace

const char* ToString(PermissionAnswer a) {
    switch (a) {
        case PermissionAnswer::Granted: return "granted";
        case PermissionAnswer::Denied: return "denied";
        default: return "denied_always";
    }
}

bool Permissions::IsGranted(const std::string& permission) { return State().denied.count(permission) == 0; }

void Permissions::Request(const std::string& permission, Callback answer) {
    auto& s = State();
    auto* engine = Engine::CurrentOrNull();
    if (!engine) {
        Log::Error("Permissions: request for {} without a running engine; no answer will come", permission);
        return;
    }
    // Fixed at the request; a later change of the delay does not move answers already waiting.
    double due = engine->unscaledTime() + s.delaySeconds;
    AnswerWhenDue(permission, due, s.generation, std::make_shared<Callback>(std::move(answer)));
}

// Keys that are absent leave their settings alone, and names under "denied" are added to those
// already there. Call Reset first for a fresh start.
void Permissions::Configure(const nlohmann::json& section) {
    auto& s = State();
    if (!section.is_object()) return;
    if (auto it = section.find("denied"); it != section.end()) {
        if (!it->is_array()) Log::Warning("Permissions: 'denied' must be a list of permission names");
        else
            for (auto& p : *it) {
                if (p.is_string()) s.denied.insert(p.get<std::string>());
                else Log::Warning("Permissions: ignored a 'denied' entry that is not a text: {}", p.dump());
            }
    }
    if (auto it = section.find("answer"); it != section.end()) {
        std::string a = it->is_string() ? it->get<std::string>() : "";
        if (a == "grant") s.answer = PermissionAnswer::Granted;
        else if (a == "deny") s.answer = PermissionAnswer::Denied;
        else if (a == "deny_always") s.answer = PermissionAnswer::DeniedAndDontAskAgain;
        else Log::Warning("Permissions: 'answer' must be grant, deny or deny_always, got {}", it->dump());
    }
    if (auto it = section.find("answer_delay_seconds"); it != section.end()) {
        if (it->is_number() && it->get<double>() >= 0) s.delaySeconds = it->get<double>();
        else Log::Warning("Permissions: 'answer_delay_seconds' must be a number of seconds, got {}", it->dump());
    }
}

void Permissions::Reset() {
    auto& s = State();
    // The generation must survive the reset. If it fell back to 0, an answer posted under
    // generation 0 would match again and reach its callback.
    uint64_t next = s.generation + 1;
    s = PermissionState();
    s.generation = next;
}

}  // namespace rl::android
