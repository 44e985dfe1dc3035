#include "platform/sdk/admob/AdmobSession.h"

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdk/ServiceThread.h"

namespace rl::sdk::admob {

namespace {

using json = nlohmann::json;

constexpr const char* kService = "admob";
constexpr const char* kStream = "ads";
// Game time adds up float steps, which may fall a little short of their
// decimal values; a due time within this much counts as reached.
constexpr double kTimeSlack = 1e-5;

struct Session {
    std::mutex mutex;  // everything below but the generation
    AdmobBehaviour behaviour;
    RequestConfiguration configuration;
    std::mt19937_64 draws{AdmobBehaviour().seed};
    std::weak_ptr<MainThreadDoor> door;
    std::thread::id mainThread;

    std::atomic<uint64_t> generation{0};
};

// Never destroyed: jobs on a service thread may still read it while the
// process ends.
Session& TheSession() {
    static Session* s = new Session();
    return *s;
}

double Now(const Engine& engine, session::Clock clock) {
    return clock == session::Clock::Unscaled ? engine.unscaledTime() : engine.realtime();
}

// Posts itself through the door each frame until `due`.
void WhenDue(const std::weak_ptr<MainThreadDoor>& weak, session::Clock clock, double due, uint64_t generation,
             std::function<void()> step) {
    auto door = weak.lock();
    if (!door) return;
    door->Post([weak, clock, due, generation, step = std::move(step)]() mutable {
        if (generation != session::Generation()) return;
        Engine* engine = Engine::CurrentOrNull();
        if (!engine) return;
        if (Now(*engine, clock) + kTimeSlack < due) return WhenDue(weak, clock, due, generation, std::move(step));
        step();
    });
}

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

AdmobBehaviour Behaviour() {
    auto& s = TheSession();
    std::lock_guard lock(s.mutex);
    return s.behaviour;
}

void SetBehaviour(AdmobBehaviour behaviour) {
    auto& s = TheSession();
    std::lock_guard lock(s.mutex);
    s.behaviour = std::move(behaviour);
    s.draws.seed(s.behaviour.seed);
}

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

void NewRun() {
    auto& s = TheSession();
    ++s.generation;
    std::lock_guard lock(s.mutex);
    s.configuration = {};
    s.draws.seed(s.behaviour.seed);
    s.mainThread = std::this_thread::get_id();
}

uint64_t Generation() { return TheSession().generation.load(); }

std::shared_ptr<MainThreadDoor> Door() {
    auto door = MainThreadDoor::Current();
    auto& s = TheSession();
    std::lock_guard lock(s.mutex);
    s.mainThread = std::this_thread::get_id();
    if (door) s.door = door;
    return door;
}

bool OnMainThread() {
    auto& s = TheSession();
    std::lock_guard lock(s.mutex);
    if (auto door = s.door.lock(); door && door->open()) return door->onMainThread();
    return s.mainThread == std::this_thread::get_id();
}

bool PostToMainThread(std::function<void()> fn) {
    std::shared_ptr<MainThreadDoor> door;
    if (OnMainThread()) {
        door = Door();
    } else {
        auto& s = TheSession();
        std::lock_guard lock(s.mutex);
        door = s.door.lock();
    }
    return door && door->Post(std::move(fn));
}

bool Later(Clock clock, double delay, std::function<void()> step) {
    auto door = Door();
    if (!door) return false;
    WhenDue(door, clock, Now(Engine::Current(), clock) + (delay > 0 ? delay : 0), Generation(), std::move(step));
    return true;
}

void Deliver(std::function<void()> callback) {
    if (!callback) return;
    auto thread = ServiceThread::ForCurrentEngine(kService);
    if (!thread) return;
    const uint64_t generation = Generation();
    thread->Run([generation, callback = std::move(callback)] {
        if (generation == Generation()) callback();
    });
}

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
    if (extra.is_object()) entry.update(extra);
    Record(entry);

    if (!Initialised()) return {0, AdError{0, "the Mobile Ads SDK is not initialised: call MobileAds::Initialize first"}};
    if (unit.empty()) return {0, AdError{1, "invalid request: the ad unit id is empty"}};
    auto& s = TheSession();
    std::lock_guard lock(s.mutex);
    // 53 random bits as a fraction below 1: the same on every library.
    const double draw = static_cast<double>(s.draws() >> 11) * 0x1.0p-53;
    const AdmobBehaviour& b = s.behaviour;
    if (draw < b.fillRate) return {b.loadAfterSeconds, std::nullopt};
    return {b.loadAfterSeconds, AdError{b.failCode, b.failMessage}};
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
