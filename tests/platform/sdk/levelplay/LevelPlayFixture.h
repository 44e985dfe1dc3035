/*
 * The tests here call LevelPlay, step the engine until the SDK has answered, then compare what was
 * raised and what was recorded. Raised subscribes to the SDK's static events under its own address
 * and turns each into a line of text, with the frame, the thread and whether a marked call was
 * running. LevelPlayTest builds a Raised on the engine that its base class sets up and drops it
 * before that base is torn down. Raised keeps what it heard until clear() is called, so a test
 * clears it once its preparation is done.
 */
#pragma once
// An engine with input and the LevelPlay stand-in at its defaults, and a
// listener on every event of the SDK that notes what was raised, in which
// frame and on which thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/Device.h"
#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/levelplay/LevelPlay.h"
#include "tests/platform/sdk/StandInFixture.h"

namespace rl::testing {

using namespace rl::sdk::levelplay;

// Every event the SDK raised, in order, as "banner loaded", "rewarded
// rewarded coins 10", ...
class Raised {
public:
    struct Entry {
        std::string what;
        uint64_t frame;
        bool mainThread;
        bool insideCall;  // raised while a test marked a call of its own as running
    };

    // Subscribes with `this` as the key that the destructor hands to Remove, and takes the
    // constructing thread as the main one, so build it on the thread that steps the engine. An
    // event with data is flattened into its text: code 509 for a banner load becomes "banner load
    // failed 509".
    explicit Raised(const Engine& engine) : engine_(engine), main_(std::this_thread::get_id()) {
        using L = LevelPlayEvents;
        using B = LevelPlayBannerEvents;
        using I = LevelPlayInterstitialEvents;
        using R = LevelPlayRewardedVideoEvents;
        L::OnInitializationCompleted.Add(this, [this] { Add("initialized"); });
        L::OnImpressionDataReady.Add(this, [this](const ImpressionData& d) {
            impressions.push_back(d);
            Add("impression " + d.adUnit);
        });
        B::OnAdLoaded.Add(this, [this] { Add("banner loaded"); });
        // A banner's failure is noted by its code alone and not kept in `errors`; a test that
        // wants the description adds a listener of its own.
        B::OnAdLoadFailed.Add(this, [this](const LevelPlayError& e) { Add("banner load failed " + std::to_string(e.code)); });
        B::OnAdClicked.Add(this, [this] { Add("banner clicked"); });
        B::OnAdScreenPresented.Add(this, [this] { Add("banner screen presented"); });
        B::OnAdScreenDismissed.Add(this, [this] { Add("banner screen dismissed"); });
        B::OnAdLeftApplication.Add(this, [this] { Add("banner left application"); });
        I::OnAdReady.Add(this, [this] { Add("interstitial ready"); });
        I::OnAdLoadFailed.Add(this, [this](const LevelPlayError& e) {
            errors.push_back(e);
            Add("interstitial load failed " + std::to_string(e.code));
        });
        I::OnAdOpened.Add(this, [this] { Add("interstitial opened"); });
        I::OnAdClicked.Add(this, [this] { Add("interstitial clicked"); });
        I::OnAdShowSucceeded.Add(this, [this] { Add("interstitial show succeeded"); });
        I::OnAdShowFailed.Add(this, [this](const LevelPlayError& e) {
            errors.push_back(e);
            Add("interstitial show failed " + std::to_string(e.code));
        });
        I::OnAdClosed.Add(this, [this] { Add("interstitial closed"); });
        R::OnAdOpened.Add(this, [this] { Add("rewarded opened"); });
        R::OnAdClosed.Add(this, [this] { Add("rewarded closed"); });
        R::OnAdAvailable.Add(this, [this] { Add("rewarded available"); });
        R::OnAdUnavailable.Add(this, [this] { Add("rewarded unavailable"); });
        R::OnAdShowFailed.Add(this, [this](const LevelPlayError& e) {
            errors.push_back(e);
            Add("rewarded show failed " + std::to_string(e.code));
        });
        R::OnAdRewarded.Add(this, [this](const Placement& p) {
            Add("rewarded rewarded " + p.placementName + " " + p.rewardName + " " + std::to_string(p.rewardAmount));
        });
        R::OnAdClicked.Add(this, [this](const Placement& p) { Add("rewarded clicked " + p.placementName); });
    }
    // The events are static and outlive this object while their lambdas hold `this`, so an event
    // added in the constructor needs its Remove here.
    ~Raised() {
        using L = LevelPlayEvents;
        using B = LevelPlayBannerEvents;
        using I = LevelPlayInterstitialEvents;
        using R = LevelPlayRewardedVideoEvents;
        L::OnInitializationCompleted.Remove(this);
        L::OnImpressionDataReady.Remove(this);
        B::OnAdLoaded.Remove(this);
        B::OnAdLoadFailed.Remove(this);
        B::OnAdClicked.Remove(this);
        B::OnAdScreenPresented.Remove(this);
        B::OnAdScreenDismissed.Remove(this);
        B::OnAdLeftApplication.Remove(this);
        // The interstitial events without arguments share one type, so their addresses fit in one
        // list; those that carry data have other types and are removed singly.
        for (auto* e : {&I::OnAdReady, &I::OnAdOpened, &I::OnAdClicked, &I::OnAdShowSucceeded, &I::OnAdClosed})
            e->Remove(this);
        I::OnAdLoadFailed.Remove(this);
        I::OnAdShowFailed.Remove(this);
        for (auto* e : {&R::OnAdOpened, &R::OnAdClosed, &R::OnAdAvailable, &R::OnAdUnavailable}) e->Remove(this);
        R::OnAdShowFailed.Remove(this);
        R::OnAdRewarded.Remove(this);
        R::OnAdClicked.Remove(this);
    }
    // The lambdas and the keys hold this object's address, so a copy would hear nothing.
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

    // Runs `call` as a call of the test's: whatever is raised meanwhile was
    // raised inside it.
    template <class Fn>
    void Call(Fn&& call) {
        inside_ = true;
        call();
        inside_ = false;
    }

    std::vector<std::string> said() const {
        std::vector<std::string> out;
        for (auto& e : entries) out.push_back(e.what);
        return out;
    }
    size_t count(const std::string& what) const {
        return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](auto& e) { return e.what == what; }));
    }
    // The frame `what` was first raised in; 0 when it was not.
    uint64_t frameOf(const std::string& what) const {
        for (auto& e : entries)
            if (e.what == what) return e.frame;
        return 0;
    }
    void clear() {
        entries.clear();
        impressions.clear();
        errors.clear();
    }

    std::vector<Entry> entries;
    std::vector<ImpressionData> impressions;
    // Failures of interstitial loads and of interstitial and rewarded shows, in the order raised.
    std::vector<LevelPlayError> errors;

private:
    void Add(const std::string& what) {
        entries.push_back({what, engine_.frameCount(), std::this_thread::get_id() == main_, inside_});
    }
    const Engine& engine_;
    // The thread Raised was built on; an entry's `mainThread` is measured against it.
    std::thread::id main_;
    bool inside_ = false;
};

class LevelPlayTest : public StandInTest {
protected:
    LevelPlayTest() : StandInTest("levelplay", &LevelPlayStandIn::Reset) {}
    // The base goes first, because Raised needs its engine.
    void SetUp() override {
        StandInTest::SetUp();
        raised = std::make_unique<Raised>(*engine);
    }
    void TearDown() override {
        // Raised holds a reference to the engine, so it goes before the base is torn down.
        raised.reset();
        StandInTest::TearDown();
    }

    void Initialise(const std::string& key = "app-key-1") {
        LevelPlay::Init(key);
        // Init is answered by an event while the engine steps. An "initialized" left over from an
        // earlier Init would end this wait at once, so clear `raised` before initialising a second
        // time.
        StepUntil([&] { return raised->count("initialized") > 0; });
        ASSERT_TRUE(LevelPlayStandIn::Initialised());
    }
    // The "ads" records of LevelPlay of one call (and of one format, when given).
    static std::vector<nlohmann::json> Records(const std::string& call, const std::string& format = "") {
        std::vector<nlohmann::json> out;
        // Read afresh at each call, so a result kept by a test does not grow. A key that a record
        // lacks reads as "" and the record is passed over instead of throwing.
        for (auto& r : rl::Records::Read("ads"))
            if (r.value("network", "") == "levelplay" && r.value("call", "") == call &&
                (format.empty() || r.value("format", "") == format))
                out.push_back(r);
        return out;
    }

    std::unique_ptr<Raised> raised;
};

}  // namespace rl::testing
