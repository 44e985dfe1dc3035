#pragma once
// An engine with input and the AdMob stand-in at its defaults, and helpers
// that note what the SDK tells the game, and on which thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/sdk/ServiceThread.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/admob/MobileAds.h"
#include "tests/platform/sdk/StandInFixture.h"

namespace rl::testing {

using namespace rl::sdk::admob;

constexpr float kAdStep = kStandInStep;

// What the SDK told the game, in order; written on whichever thread it came.
class Heard {
public:
    explicit Heard(std::shared_ptr<sdk::ServiceThread> thread) : thread_(std::move(thread)) {}

    void Add(const std::string& what) {
        // Asked on the calling thread, before the lock, because the answer is about whoever
        // delivers the event. With a null thread_ everything counts as off the SDK's thread.
        const bool onSdkThread = thread_ && thread_->OnThread();
        std::lock_guard lock(mutex_);
        said_.push_back(what);
        if (!onSdkThread) offThread_.push_back(what);
    }
    std::vector<std::string> said() const {
        std::lock_guard lock(mutex_);
        return said_;
    }
    // What came on any thread but the SDK's.
    std::vector<std::string> offThread() const {
        std::lock_guard lock(mutex_);
        return offThread_;
    }
    size_t count(const std::string& what) const {
        std::lock_guard lock(mutex_);
        return static_cast<size_t>(std::count(said_.begin(), said_.end(), what));
    }
    void clear() {
        std::lock_guard lock(mutex_);
        said_.clear();
        offThread_.clear();
    }

    // Every event of an ad object, by name.
    void Listen(AdEvents& ad) {
        ad.OnAdFullScreenContentOpened = [this] { Add("opened"); };
        ad.OnAdFullScreenContentClosed = [this] { Add("closed"); };
        ad.OnAdFullScreenContentFailed = [this](const AdError& e) { Add("failed " + std::to_string(e.GetCode())); };
        ad.OnAdImpressionRecorded = [this] { Add("impression"); };
        ad.OnAdClicked = [this] { Add("clicked"); };
        ad.OnAdPaid = [this](const AdValue& v) { Add("paid " + std::to_string(v.Value) + " " + v.CurrencyCode); };
    }
    void Listen(BannerView& banner) {
        // The cast picks the AdEvents overload; passing the banner as it is would call this same
        // function again without end.
        Listen(static_cast<AdEvents&>(banner));
        banner.OnBannerAdLoaded = [this] { Add("loaded"); };
        banner.OnBannerAdLoadFailed = [this](const LoadAdError& e) {
            Add("load failed " + std::to_string(e.GetCode()) + " " + e.GetMessage());
        };
    }
    std::function<void(const Reward&)> OnReward() {
        // The amount is cut to a whole number, so an amount of 10.0 is noted as "10" and not as
        // "10.000000".
        return [this](const Reward& r) { Add("reward " + r.Type + " " + std::to_string(static_cast<int>(r.Amount))); };
    }

private:
    std::shared_ptr<sdk::ServiceThread> thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> said_, offThread_;
};

// The answer of one full-screen load, written on the SDK's thread.
template <class Ad>
struct Loaded {
    std::mutex mutex;
    int calls = 0;
    std::shared_ptr<Ad> ad;
    std::optional<LoadAdError> error;

    typename Ad::LoadCallback Callback() {
        // Captures this, so the Loaded must stay at its address until the answer has come or been
        // dropped.
        return [this](std::shared_ptr<Ad> a, std::optional<LoadAdError> e) {
            std::lock_guard lock(mutex);
            ++calls;
            ad = std::move(a);
            error = std::move(e);
        };
    }
    int count() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

class AdmobTest : public StandInTest {
protected:
    AdmobTest() : StandInTest("admob", &AdmobStandIn::Reset) {}
    void SetUp() override {
        StandInTest::SetUp();
        heard = std::make_unique<Heard>(Thread());
    }

    static std::shared_ptr<sdk::ServiceThread> Thread() { return sdk::ServiceThread::ForCurrentEngine("admob"); }

    void Initialise() {
        std::atomic<bool> done{false};
        MobileAds::Initialize([&done](const InitializationStatus&) { done = true; });
        // Gives up after StepUntil's 400 frames, which is 50 s of engine time at 0.125 s each; a
        // longer init_after_s fails the assertion below.
        StepUntil([&] { return done.load(); });
        ASSERT_TRUE(done);
    }
    template <class Ad>
    std::shared_ptr<Ad> LoadAndWait(const std::string& unit = "ca-app-pub-test/1") {
        Loaded<Ad> loaded;
        Ad::Load(unit, {}, loaded.Callback());
        StepUntil([&] { return loaded.count() > 0; });
        // Declared after loaded, so the lock is released before the mutex it holds is destroyed.
        // The returned pointer is copied out while the lock is still held.
        std::lock_guard lock(loaded.mutex);
        EXPECT_EQ(loaded.calls, 1);
        // The message is read only when the expectation fails, and then error is known to hold a
        // value.
        EXPECT_FALSE(loaded.error) << loaded.error->message;
        return loaded.ad;
    }

    // The "ads" records of one call.
    static std::vector<nlohmann::json> Records(const std::string& call) {
        std::vector<nlohmann::json> out;
        // A record without a "call" reads as an empty name and is passed over instead of throwing.
        for (auto& r : rl::Records::Read("ads"))
            if (r.value("call", "") == call) out.push_back(r);
        return out;
    }

    std::unique_ptr<Heard> heard;
};

}  // namespace rl::testing
