#pragma once
// A headless run for the rating prompt: stored settings in a file of their
// own, the silent sound server, input, analytics and the store review
// stand-in as a services file sets them, and a scene "Rate" that holds only
// what the rating popup's builder adds (plus analytics), loaded anew for
// each visit as "MainMenu" is.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/scenes/RatePopup.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/input/Input.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/firebase/Firebase.h"
#include "platform/sdk/review/Review.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "services/FirebaseManager.h"
#include "shell/RateController.h"
#include "shell/RateFunctions.h"
#include "shell/RateNativo.h"
#include "tests/shell/ShellFixture.h"

namespace rl::testing {

inline const std::string kStorePage = std::string(RateNativo::kStoreDetailsPrefix) + ROSALUME_APP_ID;

struct RateWorld {
    static constexpr float kDt = 1.f / 60;
    TempDir dir;
    Engine engine;
    std::string settingsFile = dir.File("settings.json");

    // `review`: the services file's "review" section over quick answers;
    // `firebase` likewise over an analytics service that is ready at once.
    explicit RateWorld(nlohmann::json review = nlohmann::json::object(),
                       nlohmann::json firebase = nlohmann::json::object()) {
        engine.SetRealtimeFromSteps(true);
        engine.settings().Open(settingsFile);
        Audio::Install(engine, true);
        Input::Install(engine);
        EventSystem::Current().Reset();
        DeviceConfig device;
        device.headless = true;  // addresses are recorded, not opened
        std::string error;
        EXPECT_TRUE(Device::Configure(device, error)) << error;
        Records::Clear();
        Services::Reset();
        sdk::firebase::FirebaseStandIn::Reset();
        sdk::review::ReviewStandIn::Reset();
        nlohmann::json r = {{"request_after_s", 0.1}, {"launch_after_s", 0.1}, {"dialog_seconds", 0.5}};
        r.update(review);
        nlohmann::json f = {{"ready_after_s", 0}, {"fetch_after_s", 0}};
        f.update(firebase);
        EXPECT_TRUE(Services::LoadText(nlohmann::json{{"review", r}, {"firebase", f}}.dump(), "test.json", error)) << error;
        SceneManager::Register("Rate", [](Scene&) {
            rosalume::AddRatePopup();
            GameObject::Create("Services")->AddComponent<FirebaseManager>();
        });
    }
    ~RateWorld() {
        Input::Uninstall();
        EventSystem::Current().Reset();
        sdk::review::ReviewStandIn::Reset();
        sdk::firebase::FirebaseStandIn::Reset();
        Services::Reset();
        Device::Reset();
        Records::Clear();
    }

    // A visit: the scene anew, with analytics ready unless it is told otherwise.
    void Visit(bool waitForAnalytics = true) {
        SceneManager::LoadScene("Rate");
        Step();
        if (!waitForAnalytics) return;
        EXPECT_TRUE(StepUntil([] {
            FirebaseManager* f = FirebaseManager::Instance();
            return f && f->IsFireBaseReady();
        }));
    }
    // An occasion of the selection menu's timer.
    void Occasion() {
        ASSERT_TRUE(RateController::Instance);
        RateController::Instance->ShowRate();
    }
    // An occasion on which the popup opens, run until it has started.
    void Open() {
        Settings::SetInt("PP_TRIEDSHOW", 1);
        Occasion();
        ASSERT_TRUE(Popup()->activeSelf());
        Step(2);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kDt);
    }
    void Run(float seconds) { Step(static_cast<int>(seconds / kDt + 0.5f)); }
    // Steps until `done` holds, giving the services' threads a moment
    // between frames. False when it never did.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            engine.Step(kDt);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    GameObject* Find(const std::string& path) {
        for (Scene* s : SceneManager::LoadedScenes())
            if (GameObject* g = s->Find(path)) return g;
        ADD_FAILURE() << "no object at " << path;
        return nullptr;
    }
    GameObject* Popup() { return Find("RatePopup/Popup"); }
    RateFunctions* Functions() { return Popup()->GetComponent<RateFunctions>(); }
    Button* ButtonAt(const std::string& name) { return Find("RatePopup/Popup/Card/" + name)->GetComponent<Button>(); }
    AudioSource* ClickSource() { return Popup()->GetComponent<AudioSource>(); }

    // Runs `fn` inside the next frame's input stage, after the snapshot, as
    // a tap's handler would run.
    void InNextInputStage(std::function<void()> fn) {
        auto once = std::make_shared<std::function<void()>>(std::move(fn));
        const int hook = engine.AddStageHook(Stage::Input, [once] {
            if (*once) std::exchange(*once, nullptr)();
        });
        Step();
        engine.RemoveStageHook(hook);
    }
    static void PressBack() { Input::Feed(DisplayEvent{DisplayEvent::Kind::Back}); }

    // The analytics taps sent: button and screen.
    static std::vector<std::pair<std::string, std::string>> Taps() {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& e : Records::Read("analytics"))
            if (e["event"] == "button_tap") out.emplace_back(e["params"]["button_name"], e["params"]["button_screen_name"]);
        return out;
    }
    static std::vector<std::string> OpenedUrls() {
        std::vector<std::string> out;
        for (auto& e : Records::Read("opened_urls")) out.push_back(e["url"]);
        return out;
    }
    static size_t ReviewCalls(const std::string& call) {
        size_t n = 0;
        for (auto& e : Records::Read("review")) n += e["call"] == call;
        return n;
    }
    // What the settings file holds for a key (null when absent).
    nlohmann::json Stored(const std::string& key) const {
        std::ifstream in(settingsFile);
        if (!in) return nullptr;
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        return j.is_object() && j.contains(key) ? j[key] : nlohmann::json();
    }
};

}  // namespace rl::testing
