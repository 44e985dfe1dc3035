#pragma once
// A running engine with the silent sound server and, optionally, a stored
// settings file, plus the game manager and audio manager as a scene sets
// them up (the audio manager on a child of the game manager's object).
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"
#include "shell/AudioManager.h"
#include "shell/GameManager.h"

namespace rl::testing {

inline AudioClipPtr Tone(const std::string& name, float seconds, float hz = 440) {
    constexpr int kRate = 8000;
    std::vector<float> s(static_cast<size_t>(std::lround(seconds * kRate)));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(2 * 3.14159265f * hz * static_cast<float>(i) / kRate);
    return AudioClip::FromSamples(name, std::move(s), kRate);
}

// A folder of its own under the system's temporary folder, removed at the end.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps two checkouts testing at once apart.
        std::string name = std::string("rl-shell-") + info->test_suite_name() + "-" + info->name() + "-" +
                           std::to_string(::getpid());
        for (char& c : name)
            if (c == '/') c = '_';
        path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }
};

struct ShellWorld {
    static constexpr float kDt = 1.f / 60;
    Engine engine;

    explicit ShellWorld(const std::string& settingsFile = {}) {
        if (!settingsFile.empty()) engine.settings().Open(settingsFile);
        Audio::Install(engine, true);
    }

    // The game manager's object with its audio manager child, built in one
    // batch as a scene builder would.
    GameManager* AddManagers(const std::string& name = "GameManager") {
        BuildBatch batch;
        auto* object = GameObject::Create(name);
        auto* gm = object->AddComponent<GameManager>();
        gm->gliterSoundLoop = glitter;
        gm->buttonClip = click;
        gm->backgroundMusic = music;
        auto* fade = GameObject::Create("Fade", object);
        fade->SetActive(false);
        gm->fade = fade;
        GameObject::Create("AudioManager", object)->AddComponent<AudioManager>();
        return gm;
    }

    void Run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kDt));
        engine.RunFrames(frames, kDt);
    }
    // Steps until game time reaches `t` (inclusive of the frame that passes it).
    void RunUntil(double t) {
        while (engine.time() + 1e-9 < t) engine.Step(kDt);
    }

    AudioClipPtr glitter = Tone("glitter", 2, 2000);
    AudioClipPtr click = Tone("click", 0.1f, 1500);
    AudioClipPtr music = Tone("music", 10, 330);
};

}  // namespace rl::testing
