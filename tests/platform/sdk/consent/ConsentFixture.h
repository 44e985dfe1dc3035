#pragma once
// An engine with input, the consent stand-in at its defaults, and helpers
// that record what the service answers and in which frame.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/Device.h"
#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/consent/Consent.h"

namespace rl::testing {

using namespace rl::sdk::consent;

constexpr float kConsentStep = 0.125f;  // exact in binary: frame counts below are exact

// One answer of the service, as the callback saw it.
struct ConsentAnswer {
    int calls = 0;
    std::optional<FormError> error;
    ConsentFormPtr form;
    uint64_t frame = 0;
    std::thread::id thread;

    bool came() const { return calls > 0; }
    int code() const { return error ? error->ErrorCode : 0; }
};

class ConsentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Services::Reset();
        ConsentStandIn::Reset();
        Records::Clear();
        Device::Reset();
        engine = std::make_unique<Engine>();
        engine->SetRealtimeFromSteps(true);
        Input::Install(*engine);
    }
    void TearDown() override {
        Input::Uninstall();
        ConsentStandIn::Reset();
        engine.reset();
        Services::Reset();
        Device::Reset();
        Records::Clear();
    }

    // The services file holds this "consent" section (and no other).
    void Configure(const nlohmann::json& section) {
        std::string error;
        ASSERT_TRUE(Services::LoadText(nlohmann::json{{"consent", section}}.dump(), "test.json", error)) << error;
    }
    static void Headless() {
        DeviceConfig config;
        config.headless = true;
        std::string error;
        ASSERT_TRUE(Device::Configure(config, error)) << error;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->Step(kConsentStep);
    }
    // Steps until the answer comes (at most `limit` frames); the frames it took.
    int StepUntil(const ConsentAnswer& a, int limit = 200) {
        int frames = 0;
        while (!a.came() && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }

    // Callbacks that fill an answer.
    auto OnError(ConsentAnswer& a) {
        return [&a, this](std::optional<FormError> error) {
            ++a.calls;
            a.error = error;
            a.frame = engine->frameCount();
            a.thread = std::this_thread::get_id();
        };
    }
    auto OnLoaded(ConsentAnswer& a) {
        return [&a, this](ConsentFormPtr form, std::optional<FormError> error) {
            ++a.calls;
            a.form = std::move(form);
            a.error = error;
            a.frame = engine->frameCount();
            a.thread = std::this_thread::get_id();
        };
    }

    // A successful update, waited for.
    void UpdateAndWait(bool underAge = true) {
        ConsentAnswer a;
        ConsentInformation::Update({underAge}, OnError(a));
        StepUntil(a);
        ASSERT_TRUE(a.came());
        ASSERT_FALSE(a.error) << a.error->Message;
    }
    // A reopened form, loaded and waited for.
    ConsentFormPtr LoadAndWait() {
        ConsentAnswer a;
        ConsentForm::Load(OnLoaded(a));
        StepUntil(a);
        EXPECT_TRUE(a.came());
        return a.form;
    }

    // The "consent" records of one call.
    static std::vector<nlohmann::json> Records(const std::string& call) {
        std::vector<nlohmann::json> out;
        for (auto& r : rl::Records::Read("consent"))
            if (r.value("call", "") == call) out.push_back(r);
        return out;
    }

    std::unique_ptr<Engine> engine;
};

}  // namespace rl::testing
