#pragma once
// An engine with the analytics service's stand-in set up as a test says,
// and the frame stepping that waits for the service's thread and the web
// workers. The frame limit only keeps a broken build from hanging; the tests
// measure nothing by it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/firebase/Firebase.h"
#include "services/FirebaseManager.h"
#include "services/RemoteConfigManager.h"

namespace rl::testing {

struct ServicesWorld {
    static constexpr float kDt = 1.f / 60;
    Engine engine;

    // `firebase`: the services file's "firebase" section; delays default to
    // none, so that a test waits only for what it is about.
    explicit ServicesWorld(nlohmann::json firebase = nlohmann::json::object()) {
        engine.SetRealtimeFromSteps(true);
        sdk::firebase::FirebaseStandIn::Reset();
        nlohmann::json section = {{"ready_after_s", 0}, {"fetch_after_s", 0}};
        section.update(firebase);
        sdk::firebase::FirebaseStandIn::Configure(section);
        Records::SetFolder("");
        Records::Clear();
    }
    ~ServicesWorld() { sdk::firebase::FirebaseStandIn::Reset(); }

    FirebaseManager* AddFirebase(const std::string& name = "Firebase") {
        return GameObject::Create(name)->AddComponent<FirebaseManager>();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kDt);
    }
    // Steps until `done` holds, giving the other threads a moment between
    // frames. False when it never did.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine.Step(kDt);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    static std::vector<nlohmann::json> Sent() { return Records::Read("analytics"); }
    static std::vector<std::string> SentNames() {
        std::vector<std::string> out;
        for (auto& e : Sent()) out.push_back(e["event"]);
        return out;
    }
};

}  // namespace rl::testing
