#include "platform/audio/Audio.h"

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/detail/SdlOutput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace rl {

namespace {

// Main thread only; the audio thread sees nothing but the mixer.
struct Server {
    Engine* engine = nullptr;
    int hookId = 0;
    bool silent = true;
    std::unique_ptr<Mixer> mixer;
    detail::SdlOutput output;  // closed before the mixer goes (declared after it)
    // The device opens on a worker from the installation on (a sound system
    // can take a tenth of a second to answer, or to say there is none);
    // sounds started meanwhile wait in the mixer and start when it is open.
    std::future<bool> opening;
    std::string openError;
    double pendingFrames = 0;
    std::vector<float> scratch;
};

std::unique_ptr<Server> g_server;
bool g_warnedNotInstalled = false;

void Close() {
    auto server = std::move(g_server);  // a re-entrant Close sees nothing left
    if (!server) return;
    if (server->opening.valid()) server->opening.wait();
    server->output.Close();
    if (server->hookId && Engine::CurrentOrNull() == server->engine) server->engine->RemoveStageHook(server->hookId);
}

// Lives inside the engine's stage hook: when the engine drops its hooks (it is
// going away), the server goes with it, and the next engine starts clean.
struct EngineBond {
    const Server* server;
    ~EngineBond() {
        if (g_server.get() == server) {
            g_server->hookId = 0;  // the engine is already dropping it
            Close();
        }
    }
};

void UseSilent(Server& s) {
    s.silent = true;
    if (!s.mixer) s.mixer = std::make_unique<Mixer>(Audio::kSilentRate);
}

Mixer* EnsureMixer() {
    if (!g_server) {
        Engine* engine = Engine::CurrentOrNull();
        if (!engine) return nullptr;
        if (!g_warnedNotInstalled) {
            g_warnedNotInstalled = true;
            Log::Warning("Audio: no back end was installed; sounds play on the silent one");
        }
        Audio::Install(*engine, true);
    }
    Server& s = *g_server;
    if (!s.mixer) UseSilent(s);
    return s.mixer.get();
}

// Main thread, each frame while the device is opening: once it has answered,
// the mixer plays through it, or on the silent back end when there is none.
void FinishOpening(Server& s) {
    if (!s.opening.valid() || s.opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    if (s.opening.get()) {
        s.output.Run(s.mixer.get());
        Log::Info("Audio: sound device open at {} Hz", s.output.rate());
    } else {
        Log::Warning("Audio: no sound device ({}); sounds play silently", s.openError);
        s.silent = true;
    }
}

// Silent back end: mix this frame's game time into a scratch buffer.
void AdvanceSilent(Server& s) {
    if (!s.silent || !s.mixer) return;
    // Float frame steps add up to a hair under whole frames; 1e-3 frames of
    // slack keeps a 0.1 s step from losing a sample every time.
    s.pendingFrames += static_cast<double>(s.engine->deltaTime()) * s.mixer->rate();
    auto frames = static_cast<long long>(std::floor(s.pendingFrames + 1e-3));
    if (frames <= 0) return;
    s.pendingFrames = std::max(0.0, s.pendingFrames - static_cast<double>(frames));
    constexpr int kBlock = 1024;
    s.scratch.resize(2 * kBlock);
    while (frames > 0) {
        int n = static_cast<int>(std::min<long long>(frames, kBlock));
        s.mixer->Render(s.scratch.data(), n);
        frames -= n;
    }
}

}  // namespace

void Audio::Install(Engine& engine, bool silent) {
    Close();
    auto server = std::make_unique<Server>();
    server->engine = &engine;
    server->silent = silent;
    auto bond = std::make_shared<EngineBond>(EngineBond{server.get()});
    // The input stage runs first in the frame: sources started last frame have
    // advanced by this frame's time when components look at them.
    server->hookId = engine.AddStageHook(Stage::Input, [bond] {
        if (g_server.get() != bond->server) return;
        FinishOpening(*g_server);
        AdvanceSilent(*g_server);
    });
    if (!silent) {
        // The device's rate is fixed (SDL converts for the hardware), so the
        // mixer can take sounds before the device is open.
        server->mixer = std::make_unique<Mixer>(detail::SdlOutput::kRate);
        server->opening = std::async(std::launch::async, [s = server.get()] { return s->output.Open(s->openError); });
    }
    g_server = std::move(server);
}

void Audio::Shutdown() { Close(); }

bool Audio::Installed() { return g_server != nullptr; }
bool Audio::Silent() { return !g_server || g_server->silent; }
int Audio::SampleRate() { return g_server && g_server->mixer ? g_server->mixer->rate() : 0; }
float Audio::LastPeak() { return g_server && g_server->mixer ? g_server->mixer->LastPeak() : 0.f; }
size_t Audio::ActiveVoices() { return g_server && g_server->mixer ? g_server->mixer->ActiveVoices() : 0; }

VoiceId Audio::Start(AudioClipPtr clip, float gain, bool loop, double startSeconds) {
    Mixer* m = EnsureMixer();
    return m ? m->Start(std::move(clip), gain, loop, startSeconds) : kNoVoice;
}

void Audio::Stop(VoiceId id) {
    if (g_server && g_server->mixer) g_server->mixer->Stop(id);
}

void Audio::SetGain(VoiceId id, float gain) {
    if (g_server && g_server->mixer) g_server->mixer->SetGain(id, gain);
}

void Audio::SetLoop(VoiceId id, bool loop) {
    if (g_server && g_server->mixer) g_server->mixer->SetLoop(id, loop);
}

Mixer::State Audio::Query(VoiceId id) {
    if (g_server && g_server->mixer) return g_server->mixer->Query(id);
    return {};
}

}  // namespace rl
