/*
 * Holds the one process-wide session behind the ad formats and passes their work through it. A
 * request is drawn at once into a delay and an outcome, which the caller can schedule with Later;
 * results, failures and impressions are written to the "ads" stream. Events go out through Raise,
 * which queues them as steps, so listeners run after the call that caused them has returned.
 */
#include "platform/sdk/levelplay/LevelPlaySession.h"

#include <cstdio>

#include "platform/device/Device.h"
#include "platform/device/Records.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace rl::sdk::levelplay {

using json = nlohmann::json;

const LevelPlayError kNotInitialised{
    1, "the SDK is not initialised: call LevelPlay::Init and wait for OnInitializationCompleted"};
const LevelPlayError kScreenTaken{3, "the screen is taken: another full-screen ad or a card is showing"};

namespace {

constexpr const char* kStream = "ads";
constexpr const char* kNetworkName = "levelplay_standin";

struct Session {
    StandInRun<LevelPlayBehaviour> run;
    uint64_t impressions = 0;  // main thread; counts on across runs, so auction ids stay unique
};

// Never destroyed: steps may still name it while the process ends.
Session& TheSession() {
    static Session* s = new Session();
    return *s;
}

// Unique in this process, and across runs by the wall clock (which a
// replayed run fixes, so its ids replay too).
std::string NextAuctionId() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::UtcNow().time_since_epoch()).count();
    char id[64];
    // The counter goes up before it is printed, so the first id ends in -000001 and two
    // impressions in the same millisecond still differ. Past 999999 the number grows wider instead
    // of being cut.
    std::snprintf(id, sizeof id, "%013lld-%06llu", static_cast<long long>(ms),
                  static_cast<unsigned long long>(++TheSession().impressions));
    return id;
}

}  // namespace

std::string LevelPlayError::ToString() const {
    return "code: " + std::to_string(code) + ", description: " + description;
}

namespace session {

LevelPlayBehaviour Behaviour() { return TheSession().run.behaviour(); }

void SetBehaviour(LevelPlayBehaviour behaviour) { TheSession().run.SetBehaviour(std::move(behaviour)); }

void NewRun() { TheSession().run.NewRun(); }

bool Later(StepClock clock, double delay, std::function<void()> step) {
    return TheSession().run.steps.Later(clock, delay, std::move(step));
}

void Raise(std::function<void()> raise, std::function<bool()> still) {
    // A delay of 0 still queues a step. The check runs when the step does, not here, so it sees
    // the state of that moment; an empty one counts as yes. Later's false is dropped, so callers
    // who need to know ask Running first.
    Later(StepClock::Run, 0, [raise = std::move(raise), still = std::move(still)] {
        if (!still || still()) raise();
    });
}

bool Running(const char* call) {
    if (TheSession().run.steps.Door()) return true;
    Log::Error("LevelPlay: {} without a running engine; no event will come of it", call);
    return false;
}

void Record(json entry) {
    // Replaces a "network" key the caller may have set.
    entry["network"] = "levelplay";
    Records::Append(kStream, entry);
}

Outcome Request() {
    // One draw settles both delay and outcome, so a failure waits its drawn time just as a fill
    // does.
    const auto draw = TheSession().run.DrawRequest();
    if (draw.filled) return {draw.delay, std::nullopt};
    return {draw.delay, LevelPlayError{draw.failCode, draw.failMessage}};
}

void RecordResult(const char* format, const std::optional<LevelPlayError>& error, json extra) {
    json entry = {{"call", error ? "load_failed" : "loaded"}, {"format", format}};
    if (error) {
        entry["code"] = error->code;
        entry["message"] = error->description;
        Log::Info("LevelPlay: the {} failed to load: {}", format, error->ToString());
    }
    // The default extra is null, not an object, and adds nothing. Keys in a given object win over
    // those set above.
    if (extra.is_object()) entry.update(extra);
    Record(entry);
}

void RecordFailure(const char* call, const char* format, const LevelPlayError& error) {
    Record({{"call", call}, {"format", format}, {"code", error.code}, {"message", error.description}});
    Log::Warning("LevelPlay: {} of the {}: {}", call, format, error.ToString());
}

void Impression(const char* adUnit, const char* placement, std::function<bool()> still) {
    // One copy serves the whole call, so a change of behaviour cannot split it.
    const LevelPlayBehaviour b = Behaviour();
    ImpressionData d;
    d.auctionId = NextAuctionId();
    d.adUnit = adUnit;
    d.adNetwork = kNetworkName;
    d.instanceId = std::string("standin-") + adUnit;
    d.instanceName = std::string("LevelPlay stand-in ") + adUnit;
    d.placement = placement;
    d.country = Device::Country();
    d.precision = "BID";
    // Micros to whole currency units: 2500 becomes 0.0025. Left unset, revenue is recorded as null
    // rather than 0.
    if (b.revenueKnown) d.revenue = static_cast<double>(b.paidValueMicros) / 1e6;
    Record({{"call", "impression"},
            {"format", adUnit},
            {"auction_id", d.auctionId},
            {"placement", placement},
            {"country", d.country},
            {"precision", d.precision},
            {"revenue", d.revenue ? json(*d.revenue) : json()}});
    // The record is already written, so an impression whose event is dropped still appears there
    // and has used up its id.
    Raise([d] { LevelPlayEvents::OnImpressionDataReady.Raise(d); }, std::move(still));
}

}  // namespace session

}  // namespace rl::sdk::levelplay
