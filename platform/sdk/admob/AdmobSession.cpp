#include "platform/sdk/admob/AdmobSession.h"

#include <mutex>

#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdk/ServiceThread.h"

namespace rl::sdk::admob {

namespace {

using json = nlohmann::json;

constexpr const char* kService = "admob";
constexpr const char* kStream = "ads";

// The mutex guards the configuration alone; `run` does its own locking, so its calls are made
// without this mutex.
struct Session {
    std::mutex mutex;  // the configuration
    RequestConfiguration configuration;
    StandInRun<AdmobBehaviour> run;
};

// Never destroyed: jobs on a service thread may still read it while the
// process ends.
Session& TheSession() {
    static Session* s = new Session();
    return *s;
}

// Unspecified becomes a JSON null, so a record tells "not given" apart from false.
json Tag(TagForChildDirectedTreatment t) {
    if (t == TagForChildDirectedTreatment::Unspecified) return nullptr;
    return t == TagForChildDirectedTreatment::True;
}
json Tag(TagForUnderAgeOfConsent t) {
    if (t == TagForUnderAgeOfConsent::Unspecified) return nullptr;
    return t == TagForUnderAgeOfConsent::True;
}

}  // namespace

const char* FormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::RewardedInterstitial: return "rewarded_interstitial";
        case AdFormat::AppOpen: return "app_open";
    }
    return "banner";
}

namespace session {

AdmobBehaviour Behaviour() { return TheSession().run.behaviour(); }

void SetBehaviour(AdmobBehaviour behaviour) { TheSession().run.SetBehaviour(std::move(behaviour)); }

RequestConfiguration Configuration() {
    auto& s = TheSession();
    std::lock_guard lock(s.mutex);
    return s.configuration;
}

void SetConfiguration(const RequestConfiguration& configuration) {
    auto& s = TheSession();
    std::lock_guard lock(s.mutex);
    s.configuration = configuration;
}

// Raising the generation drops steps and callbacks still waiting. The configuration goes back to
// its defaults, but the behaviour stays and its seed restarts the draws.
void NewRun() {
    auto& s = TheSession();
    s.run.NewRun();
    std::lock_guard lock(s.mutex);
    s.configuration = {};
}

uint64_t Generation() { return TheSession().run.steps.Generation(); }

std::shared_ptr<MainThreadDoor> Door() { return TheSession().run.steps.Door(); }

bool OnMainThread() { return TheSession().run.steps.OnMainThread(); }

bool PostToMainThread(std::function<void()> fn) { return TheSession().run.steps.PostToMainThread(std::move(fn)); }

bool Later(Clock clock, double delay, std::function<void()> step) {
    return TheSession().run.steps.Later(clock, delay, std::move(step));
}

void Deliver(std::function<void()> callback) {
    if (!callback) return;
    auto thread = ServiceThread::ForCurrentEngine(kService);
    if (!thread) return;
    // The generation is taken when the callback is handed over and compared when it runs, so a new
    // run started in between drops it.
    const uint64_t generation = Generation();
    thread->Run([generation, callback = std::move(callback)] {
        if (generation == Generation()) callback();
    });
}

// A delay of 0 still waits for a later frame. Run time is used because it goes on while the game
// is paused.
void DeliverNextFrame(std::function<void()> callback) {
    if (!callback) return;
    Later(Clock::Run, 0, [callback = std::move(callback)]() mutable { Deliver(std::move(callback)); });
}

json Tags(const RequestConfiguration& c) {
    return {{"child_directed", Tag(c.TagForChildDirectedTreatment)},
            {"under_age", Tag(c.TagForUnderAgeOfConsent)},
            {"max_ad_content_rating", ToString(c.MaxAdContentRating)}};
}

void Record(json entry) {
    entry["network"] = "admob";
    Records::Append(kStream, entry);
}

Outcome Request(AdFormat format, const std::string& unit, const AdRequest& request, json extra) {
    json entry = {{"call", "load"}, {"format", FormatName(format)}, {"unit", unit}, {"extras", request.Extras}};
    entry.update(Tags(Configuration()));
    // `extra` is null when the caller leaves it out, and update accepts only an object. Fields in
    // `extra` overwrite those of the same name.
    if (extra.is_object()) entry.update(extra);
    Record(entry);

    // The load is already recorded here, so refused requests show up too. These two refusals
    // return before DrawRequest and use up no draw, leaving the fill sequence for later requests
    // unchanged.
    if (!Initialised()) return {0, AdError{0, "the Mobile Ads SDK is not initialised: call MobileAds::Initialize first"}};
    if (unit.empty()) return {0, AdError{1, "invalid request: the ad unit id is empty"}};
    // A draw lies from 0 up to but not including 1 and fills when below the fill rate: a rate of 1
    // always fills and 0 never does.
    const auto draw = TheSession().run.DrawRequest();
    if (draw.filled) return {draw.delay, std::nullopt};
    return {draw.delay, AdError{draw.failCode, draw.failMessage}};
}

void RecordResult(AdFormat format, const std::string& unit, const std::optional<AdError>& error, json extra) {
    json entry = {{"call", error ? "load_failed" : "loaded"}, {"format", FormatName(format)}, {"unit", unit}};
    if (error) {
        entry["code"] = error->code;
        entry["message"] = error->message;
        Log::Info("AdMob: {} ad {} failed to load: error {}: {}", FormatName(format), unit, error->code, error->message);
    } else {
        entry["adapter"] = kAdapterClassName;
    }
    if (extra.is_object()) entry.update(extra);
    Record(entry);
}

// The amount is in micros, so 2500 stands for 0.0025 of the currency unit. Each call adds a "paid"
// entry to the record, so it belongs to one impression only.
AdValue Paid(AdFormat format, const std::string& unit) {
    const AdmobBehaviour b = Behaviour();
    AdValue value{AdValue::PrecisionType::Precise, b.paidValueMicros, b.paidCurrency};
    Record({{"call", "paid"},
            {"format", FormatName(format)},
            {"unit", unit},
            {"value_micros", value.Value},
            {"currency", value.CurrencyCode},
            {"precision", "precise"}});
    return value;
}

}  // namespace session

}  // namespace rl::sdk::admob
