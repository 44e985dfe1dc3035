#pragma once
// What the ad stand-ins' flow tests share: an engine whose real time is the
// sum of its steps (so every run replays), with input installed, over a
// fresh services file, device and record; helpers that step frames, give the
// services file one section, set the device up and tap the game view.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/device/Device.h"
#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/sdk/Services.h"

namespace rl::testing {

inline constexpr float kStandInStep = 0.125f;  // exact in binary: frame counts are exact

class StandInTest : public ::testing::Test {
protected:
    // `section`: the stand-in's section of the services file; `reset` puts
    // the stand-in back to its defaults.
    StandInTest(std::string section, void (*reset)()) : section_(std::move(section)), reset_(reset) {}

    void SetUp() override {
        Services::Reset();
        reset_();
        Records::Clear();
        Device::Reset();
        engine = std::make_unique<Engine>();
        engine->SetRealtimeFromSteps(true);
        Input::Install(*engine);
    }
    void TearDown() override {
        Input::Uninstall();
        reset_();
        engine.reset();
        Services::Reset();
        Device::Reset();
        Records::Clear();
    }

    // The services file holds this section of the stand-in's (and no other).
    void Configure(const nlohmann::json& section) {
        std::string error;
        ASSERT_TRUE(Services::LoadText(nlohmann::json{{section_, section}}.dump(), "test.json", error)) << error;
    }
    static void SetDevice(bool headless, float dpi = 160, const std::string& country = "") {
        DeviceConfig config;
        config.headless = headless;
        config.dpi = dpi;
        if (!country.empty()) config.country = country;
        std::string error;
        ASSERT_TRUE(Device::Configure(config, error)) << error;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->Step(kStandInStep);
    }
    // Steps until `done` holds (at most `limit` frames); the frames it took.
    template <class Done>
    int StepUntil(Done done, int limit = 400) {
        int frames = 0;
        while (!done() && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }
    // Feeds a press and a lift at `p` (game-view pixels, origin bottom left).
    void Tap(Vec2 p) {
        Input::Feed({DisplayEvent{DisplayEvent::Kind::PointerDown, p.x, p.y},
                     DisplayEvent{DisplayEvent::Kind::PointerUp, p.x, p.y}});
        Step(3);  // the press, the lift, and the frame the game is told in
    }

    std::unique_ptr<Engine> engine;

private:
    std::string section_;
    void (*reset_)();
};

}  // namespace rl::testing
